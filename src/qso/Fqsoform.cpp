// The QSO window's form: its rows of fields and lists, their pictures, the Tab
// order and the window size steps.

#include "Fqso.h"

#include "Fqsoextra.h"
#include "fieldkeys.h"

#include "logstore/Ftext.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace vellum {

/// One control of the form: a field, a list or one of the two panels, with its caption.
struct FormControl {
    enum Kind { Field, List, CountryPanel, DirectionPanel } kind;
    int id;
    const char *caption;
};

namespace {

constexpr FormControl field(QsoField f, const char *caption)
{
    return {FormControl::Field, static_cast<int>(f), caption};
}
constexpr FormControl list(QsoList l, const char *caption) { return {FormControl::List, static_cast<int>(l), caption}; }

/// The rows of the form from the top; the window size steps show rows from the top.
/// The reports stand in the call's row: the smallest size step (a new user's) logs a
/// whole QSO. The country and the bearing stand in a line of their own below the
/// call's row, shown at every size step.
const std::vector<std::vector<FormControl>> FormRows = {
    {field(QsoField::Call, "Callsign"), field(QsoField::Prefix, "Prefix"), field(QsoField::Date, "Date"),
     field(QsoField::Time, "Time"), list(QsoList::Mode, "Mode"), list(QsoList::Band, "Band"),
     field(QsoField::Freq, "kHz"), field(QsoField::RstSent, "rstS"), field(QsoField::RstRcvd, "rstR")},
    {field(QsoField::Recvd, "Recvd"), field(QsoField::Zone, "Zone"), field(QsoField::State, "State"),
     field(QsoField::County, "County"), field(QsoField::Grid, "Grid")},
    {field(QsoField::CallNotes, "Notes for this Call")},
    {field(QsoField::Manager, "QSL Mgr"), field(QsoField::QsoNote, "Notes for this QSO")},
    {field(QsoField::Iota, "IOTA"), list(QsoList::Label, "Label"), field(QsoField::QslDate, "QSL Date"),
     list(QsoList::QslMethod, "Method"), list(QsoList::Confirmed, "Cnfm"), list(QsoList::Qrp, "QRP"),
     list(QsoList::Yl, "YLop"), list(QsoList::Satellite, "Satellite")},
    {list(QsoList::AwardType, "Custom award"), field(QsoField::AwardValue, "Value"),
     list(QsoList::AwardValueList, "Value"), field(QsoField::Group, "Group"), list(QsoList::ValidDx, "ValidDX")},
};

QWidget *newRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    parent->layout()->addWidget(row);
    return row;
}

/// A caption above a control, the pair added to a row.
template <typename Control>
Control *captioned(QWidget *row, const QString &caption, const char *name)
{
    auto *box = new QWidget(row);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto *label = new QLabel(caption, box);
    // Named, so the window style gives the captions the heading font.
    label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Caption"));
    auto *control = new Control(box);
    control->setObjectName(QString::fromLatin1(name));
    label->setBuddy(control);
    layout->addWidget(label);
    layout->addWidget(control);
    row->layout()->addWidget(box);
    return control;
}

QLabel *addPanel(QWidget *row, const char *name, int width)
{
    auto *label = new QLabel(row);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(width);
    row->layout()->addWidget(label);
    return label;
}

} // namespace

QStringList TQSOForm::screenTexts(const std::vector<std::string> &texts)
{
    QStringList list;
    for (const std::string &text : texts)
        list << ScreenText(text);
    return list;
}

// --- building the form ---------------------------------------------------------------

QLineEdit *TQSOForm::addLine(QWidget *row, QsoField field, const QString &caption)
{
    auto *edit = captioned<QLineEdit>(row, caption, ControlName(field));
    edit->setMaxLength(m_entry.MaxLength(field));
    edit->installEventFilter(this);
    m_fields[static_cast<std::size_t>(field)] = edit;
    connectField(field);
    return edit;
}

QComboBox *TQSOForm::addList(QWidget *row, QsoList list, const QString &caption)
{
    auto *box = captioned<QComboBox>(row, caption, ControlName(list));
    box->addItems(screenTexts(m_entry.Items(list)));
    box->installEventFilter(this);
    m_lists[static_cast<std::size_t>(list)] = box;
    connect(box, &QComboBox::currentIndexChanged, this, [this, list](int index) {
        if (!m_showing)
            m_entry.Select(list, entryIndex(index));
    });
    connect(box, &QComboBox::activated, this, [this, list](int index) {
        if (!m_showing)
            m_entry.Choose(list, entryIndex(index));
    });
    return box;
}

void TQSOForm::addControl(QWidget *row, const FormControl &control)
{
    QString caption = QString::fromLatin1(control.caption);
    switch (control.kind) {
    case FormControl::Field: addLine(row, static_cast<QsoField>(control.id), caption); break;
    case FormControl::List: addList(row, static_cast<QsoList>(control.id), caption); break;
    case FormControl::CountryPanel: m_countryName = addPanel(row, CountryNameControl, 180); break;
    case FormControl::DirectionPanel: m_dirDist = addPanel(row, DirectionControl, 200); break;
    }
}

void TQSOForm::connectField(QsoField field)
{
    QLineEdit *edit = Field(field);
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &text) {
        if (!m_showing)
            m_entry.Set(field, CoreText(text));
    });
    connect(edit, &QLineEdit::textEdited, this, [this, field, edit](const QString &text) {
        m_entry.Edit(field, CoreText(text));
        // A field filled to its length passes the focus on (but a report).
        if (MovesOnWhenFull(field) && edit->text().size() >= edit->maxLength() &&
            edit->cursorPosition() == edit->text().size() && edit->maxLength() < 250)
            focusNextChild();
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, field] {
        if (!m_showing)
            m_entry.Leave(field);
    });
    connect(edit, &QLineEdit::inputRejected, this, [this, field, edit] {
        QApplication::beep();
        if (!MovesOnWhenFull(field)) // refused in place, with the reason beside the field
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), ScreenText(m_entry.ReportRoomText()),
                               edit);
    });
}

void TQSOForm::buildForm()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    for (const std::vector<FormControl> &controls : FormRows) {
        QWidget *row = m_rows.emplace_back(newRow(this));
        for (const FormControl &control : controls)
            addControl(row, control);
        if (&controls == &FormRows.front()) {
            QWidget *where = newRow(this); // never hidden by a size step
            addControl(where, {FormControl::CountryPanel, 0, nullptr});
            addControl(where, {FormControl::DirectionPanel, 0, nullptr});
            static_cast<QHBoxLayout *>(where->layout())->addStretch();
            // The award wheels stand right below the call: size step 0 shows the form down to them.
            QWidget *wheels = m_rows.emplace_back(newRow(this));
            for (int wheel = 0; wheel < AwardWheelCount; ++wheel)
                addList(wheels, WheelList(wheel), QString::fromLatin1(AwardWheelTable[wheel].award));
        }
    }
    auto picture = [this](QsoField field, const char *pattern) {
        Field(field)->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), Field(field)));
    };
    picture(QsoField::Zone, "[0-9]{0,2}");
    picture(QsoField::Group, "[0-9]{0,3}");
    picture(QsoField::Freq, "[0-9]{0,9}([.,][0-9]{0,6})?(-[0-9]{0,9}([.,][0-9]{0,6})?)?");
    picture(QsoField::RstSent, "");
    picture(QsoField::RstRcvd, "");
    m_extraPanel = new TQsoExtraPanel(m_entry, this);
    m_extraPanel->hide();
    layout()->addWidget(m_extraPanel);
    applyTabOrder();
    for (QWidget *control : findChildren<QWidget *>()) {
        if (!qobject_cast<QLineEdit *>(control) && !qobject_cast<QComboBox *>(control))
            continue;
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, this, [this, control](const QPoint &at) {
            std::unique_ptr<QMenu> menu(PopupMenu(control));
            if (menu)
                menu->exec(control->mapToGlobal(at));
        });
    }
}

QWidget *TQSOForm::control(const char *name) const { return findChild<QWidget *>(QString::fromLatin1(name)); }

void TQSOForm::applyTabOrder()
{
    // Tab follows the documented order, not the places of the controls on the form.
    const auto &order = QsoTabChain();
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        setTabOrder(control(order[i]), control(order[i + 1]));
}

void TQSOForm::focusAlongTabOrder(QWidget *from, int step)
{
    const auto &order = QsoTabChain();
    int count = static_cast<int>(order.size());
    int at = 0;
    while (at < count && control(order[static_cast<std::size_t>(at)]) != from)
        ++at;
    for (int n = 1; n <= count; ++n) {
        QWidget *next = control(order[static_cast<std::size_t>(((at + step * n) % count + count) % count)]);
        if (next->isVisible() && next->isEnabled() && next->focusPolicy() != Qt::NoFocus) {
            next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void TQSOForm::checkControlNames() const
{
    // The control names are the form's documented interface: a control left out
    // of the form is a programming error, caught at start.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (!m_fields[i])
            throw std::logic_error(std::string("QSO window: no control ") + ControlName(static_cast<QsoField>(i)));
    for (std::size_t i = 0; i < m_lists.size(); ++i)
        if (!m_lists[i])
            throw std::logic_error(std::string("QSO window: no control ") + ControlName(static_cast<QsoList>(i)));
    for (const char *name : TabDisabledControls)
        if (!findChild<QWidget *>(QString::fromLatin1(name)))
            throw std::logic_error(std::string("QSO window: no control ") + name);
}

void TQSOForm::applyWindowSize()
{
    int step = m_entry.WindowSize();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setVisible(step == 5 || static_cast<int>(i) <= step + 1);
    applyTabStops();
    adjustSize();
}

void TQSOForm::applyTabStops()
{
    std::array<bool, 23> disabled = m_entry.TabDisabled();
    for (std::size_t i = 0; i < disabled.size(); ++i)
        findChild<QWidget *>(QString::fromLatin1(TabDisabledControls[i]))
            ->setFocusPolicy(disabled[i] ? Qt::ClickFocus : Qt::StrongFocus);
}

} // namespace vellum
