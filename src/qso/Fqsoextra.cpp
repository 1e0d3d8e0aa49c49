#include "Fqsoextra.h"

#include "logstore/Ftext.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vellum {

namespace {

/// The panel's rows: the worked station and the own station; LoTW and SIG; eQSL and
/// SIG info; the park and summit references.
constexpr int RowEnds[] = {4, 9, 14, ExtraPanelFieldCount};
/// The widest text a line of the panel shows in full, in digits; longer texts scroll.
constexpr int WidestShown = 12;

QHBoxLayout *newRow(QVBoxLayout *rows)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    rows->addLayout(row);
    return row;
}

/// A caption before a control, the pair added to a row.
void addCaptioned(QHBoxLayout *row, const QString &caption, QWidget *control)
{
    auto *label = new QLabel(caption, control->parentWidget());
    label->setBuddy(control);
    row->addWidget(label);
    row->addWidget(control);
}

} // namespace

TQsoExtraPanel::TQsoExtraPanel(QsoEntry &entry, QWidget *parent) : QWidget(parent), m_entry(entry)
{
    setObjectName(QString::fromLatin1(ExtraPanelControl));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 0);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(2);
    outer->addLayout(rows, 0);
    int field = 0;
    for (int end : RowEnds) {
        QHBoxLayout *row = newRow(rows);
        for (; field < end; ++field) {
            addCaptioned(row, QString::fromLatin1(ExtraPanelField(field).caption), makeControl(field));
            if (ExtraPanelField(field).name == ExtraField::Qth) {
                addCaptioned(row, QStringLiteral("Grid"), makeGrid());
                row->addSpacing(6);
            }
        }
        row->addStretch(1);
    }
    rows->addStretch(1);
    outer->addWidget(makeTable(), 1);
}

QWidget *TQsoExtraPanel::makeControl(int panelField)
{
    const ExtraFieldSpec &field = ExtraPanelField(panelField);
    QWidget *control = nullptr;
    if (std::vector<std::string> choices = ExtraChoices(field.kind); !choices.empty()) {
        auto *box = new QComboBox(this);
        for (const std::string &choice : choices)
            box->addItem(ScreenText(choice));
        connect(box, &QComboBox::currentIndexChanged, this, [this, panelField, box] {
            if (!m_showing)
                m_entry.EditExtra(panelField, CoreText(box->currentText()));
        });
        control = box;
    } else {
        auto *edit = new QLineEdit(this);
        edit->setMaxLength(field.maxLength);
        connect(edit, &QLineEdit::textEdited, this,
                [this, panelField](const QString &text) { m_entry.TypeExtra(panelField, text.toStdString()); });
        connect(edit, &QLineEdit::returnPressed, this, [this] { m_entry.EnterPressed(); }); // as in the form's fields
        control = edit;
    }
    control->setObjectName(QString::fromLatin1(field.control));
    m_controls[static_cast<std::size_t>(panelField)] = control;
    return control;
}

QWidget *TQsoExtraPanel::makeGrid()
{
    // Beside name and QTH where the grid is typed with them; the form's field at
    // the smaller window sizes is hidden.
    m_grid = new QLineEdit(this);
    m_grid->setObjectName(QString::fromLatin1(ExtraGridControl));
    m_grid->setMaxLength(m_entry.MaxLength(QsoField::Grid));
    connect(m_grid, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_entry.Edit(QsoField::Grid, CoreText(text)); });
    connect(m_grid, &QLineEdit::editingFinished, this, [this] {
        if (!m_showing)
            m_entry.Leave(QsoField::Grid);
    });
    connect(m_grid, &QLineEdit::returnPressed, this, [this] { m_entry.EnterPressed(); });
    return m_grid;
}

QWidget *TQsoExtraPanel::makeTable()
{
    auto *box = new QWidget(this);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableWidget(0, 2, box);
    m_table->setObjectName(QString::fromLatin1(ExtraTableControl));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Other field"), QStringLiteral("Value")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setTabKeyNavigation(false); // Tab leaves the table; arrows move in it
    m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height() + 4 * m_table->verticalHeader()->defaultSectionSize() + 4);
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_showing)
            tableEdited(item->row());
    });
    layout->addWidget(m_table, 1);
    auto *buttons = new QVBoxLayout;
    auto *add = new QPushButton(QStringLiteral("&Add"), box);
    add->setObjectName(QString::fromLatin1(ExtraAddRowControl));
    auto *remove = new QPushButton(QStringLiteral("Re&move"), box);
    remove->setObjectName(QString::fromLatin1(ExtraRemoveRowControl));
    connect(add, &QPushButton::clicked, this, [this] { addRow(); });
    connect(remove, &QPushButton::clicked, this, [this] { removeRow(); });
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return box;
}

// --- showing the entry ------------------------------------------------------------------

void TQsoExtraPanel::FitWidths()
{
    // Room for what a field usually holds, not for its whole length.
    auto fit = [](QLineEdit *edit, int length) {
        int digits = std::min(length, WidestShown) + 2;
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))));
    };
    for (int i = 0; i < ExtraPanelFieldCount; ++i)
        if (auto *edit = qobject_cast<QLineEdit *>(m_controls[static_cast<std::size_t>(i)]))
            fit(edit, ExtraPanelField(i).maxLength);
    fit(m_grid, m_grid->maxLength());
    QFontMetrics header = m_table->horizontalHeader()->fontMetrics();
    int names = std::max(m_table->fontMetrics().horizontalAdvance(QStringLiteral("MY_ANTENNA_XX")),
                         header.horizontalAdvance(QStringLiteral("Other field")) + 16);
    m_table->setColumnWidth(0, names);
    m_table->setMinimumWidth(2 * names + header.horizontalAdvance(QStringLiteral("Value")));
}

void TQsoExtraPanel::ShowEntry()
{
    m_showing = true;
    const QsoExtraEntry &extra = m_entry.Extra();
    for (int i = 0; i < ExtraPanelFieldCount; ++i) {
        QString shown = QString::fromStdString(extra.ShownText(i));
        QWidget *control = m_controls[static_cast<std::size_t>(i)];
        if (auto *box = qobject_cast<QComboBox *>(control)) {
            int index = box->findText(shown);
            if (index < 0) { // a stored state the program does not know: shown as it is
                box->addItem(shown);
                index = box->count() - 1;
            }
            if (box->currentIndex() != index)
                box->setCurrentIndex(index);
        } else if (auto *edit = static_cast<QLineEdit *>(control); edit->text() != shown) {
            int cursor = edit->cursorPosition();
            edit->setText(shown);
            edit->setCursorPosition(std::min(cursor, static_cast<int>(shown.size())));
        }
    }
    showGrid();
    showTable();
    m_showing = false;
}

void TQsoExtraPanel::showGrid()
{
    static const QString errorColour = QStringLiteral("background-color: #ffb4b4;"); // the form's
    QString grid = ScreenText(m_entry.Text(QsoField::Grid));
    if (m_grid->text() != grid) {
        int cursor = m_grid->cursorPosition();
        m_grid->setText(grid);
        m_grid->setCursorPosition(std::min(cursor, static_cast<int>(grid.size())));
    }
    const QString &style = m_entry.FieldFailed(QsoField::Grid) ? errorColour : QString();
    if (m_grid->styleSheet() != style)
        m_grid->setStyleSheet(style);
}

void TQsoExtraPanel::showTable()
{
    const std::vector<QsoExtraEntry::Row> &rows = m_entry.Extra().Rows();
    bool same = m_table->rowCount() == static_cast<int>(rows.size());
    for (int i = 0; same && i < m_table->rowCount(); ++i) {
        const auto &[name, value] = rows[static_cast<std::size_t>(i)];
        same = m_table->item(i, 0) && m_table->item(i, 1) && m_table->item(i, 0)->text() == ScreenText(name) &&
               m_table->item(i, 1)->text() == ScreenText(value);
    }
    if (same)
        return;
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < m_table->rowCount(); ++i) {
        const auto &[name, value] = rows[static_cast<std::size_t>(i)];
        m_table->setItem(i, 0, new QTableWidgetItem(ScreenText(name)));
        m_table->setItem(i, 1, new QTableWidgetItem(ScreenText(value)));
    }
}

void TQsoExtraPanel::FocusProblem(const ExtraProblem &problem)
{
    if (problem.panelField) {
        m_controls.at(static_cast<std::size_t>(*problem.panelField))->setFocus();
    } else if (problem.row && *problem.row < m_table->rowCount()) {
        m_table->setFocus();
        m_table->setCurrentCell(*problem.row, 0);
    }
}

// --- editing the table ----------------------------------------------------------------------

void TQsoExtraPanel::tableEdited(int row)
{
    auto text = [this, row](int column) {
        QTableWidgetItem *item = m_table->item(row, column);
        return item ? CoreText(item->text()) : std::string();
    };
    m_entry.EditExtraRow(row, text(0), text(1));
}

void TQsoExtraPanel::addRow()
{
    int row = m_entry.AddExtraRow(); // the entry's state change shows the row
    m_table->setFocus();
    m_table->setCurrentCell(row, 0);
    if (QTableWidgetItem *item = m_table->item(row, 0))
        m_table->editItem(item);
}

void TQsoExtraPanel::removeRow()
{
    int row = m_table->currentRow();
    if (row < 0)
        return;
    m_entry.RemoveExtraRow(row);
    if (m_table->rowCount() > 0)
        m_table->setCurrentCell(std::min(row, m_table->rowCount() - 1), 0);
}

} // namespace vellum
