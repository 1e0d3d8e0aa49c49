#include "setup/Fsetup.h"

#include "setup/Fsetupactions.h"
#include "setup/Fsetupconfirmations.h"
#include "setup/setupini.h"

#include "program/programcontext.h"
#include "callbook/Fonlinesettings.h"
#include "host/Fwindowhost.h"
#include "host/Fwindowservices.h"
#include "country/countrydata.h"
#include "geo/bearing.h"
#include "logstore/Ftext.h"
#include "logstore/fileio.h"
#include "logstore/paths.h"
#include "station/Fdaemonchooser.h"
#include "station/Fportchooser.h"
#include "station/rotator.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>

#include <charconv>
#include <cmath>

namespace vellum {

namespace {

class QtSetupFileChooser : public SetupFileChooser {
public:
    QString IniToWrite(QWidget *parent, const QString &proposed) override
    {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Write INI File"), proposed,
                                            QStringLiteral("INI files (*.ini *.INI)"));
    }
    QString IniToMerge(QWidget *parent, const QString &dir) override
    {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Merge INI file"), dir,
                                            QStringLiteral("INI files (*.ini *.INI)"));
    }
};

/// A real number as a person writes it: at most `decimals` decimals, no trailing zeros, no float noise.
QString realText(double number, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::isfinite(number * scale) ? std::round(number * scale) / scale : number;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

/// A position in degrees as the Personal page shows it.
QString coordinateText(double degrees) { return realText(degrees, 6); }

/// Shows a real setting rounded for reading, remembering the text so that a
/// field left as shown keeps the exact value stored.
void showReal(QLineEdit *edit, double number, int decimals)
{
    const QString text = realText(number, decimals);
    edit->setText(text);
    edit->setProperty("shownText", text);
}

bool realEdited(const QLineEdit *edit) { return edit->text() != edit->property("shownText").toString(); }

/// Whether a name goes into a text field's setting whole: within its capacity and
/// in the characters the settings store.
bool fitsTextField(const QLineEdit *field, const QString &text)
{
    const std::string stored = CoreText(text);
    return static_cast<int>(stored.size()) <= field->maxLength() && ScreenText(stored) == text;
}

std::optional<double> realOf(const QString &text)
{
    bool ok = false;
    double number = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<std::int64_t> integerOf(const QString &text)
{
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(number) : std::nullopt;
}

/// The number typed into an integer field: hexadecimal where the control says so.
std::optional<std::int64_t> integerOf(const SetupControl &control, const QString &text)
{
    return control.hex ? ParseHexText(CoreText(text)) : integerOf(text);
}

/// Shows a text in the form its rule stores as it is typed: an own callsign in
/// upper case, a locator as "JO62qm". Whether the text is taken is checked when
/// the field is left.
class RuleFormValidator : public QValidator {
public:
    RuleFormValidator(const TextRule &rule, QObject *parent) : QValidator(parent), m_rule(rule) {}
    State validate(QString &input, int &position) const override
    {
        const QString formed = ScreenText(m_rule.stored(CoreText(input)));
        if (formed.trimmed() != input.trimmed()) {
            input = formed;
            position = std::min(position, static_cast<int>(input.size()));
        }
        return Acceptable;
    }

private:
    const TextRule &m_rule;
};

/// The controls of the Screen page inside the "Screen Fonts / Scale" group.
bool inFontGroup(const std::string &name) { return name.starts_with("F_Font") || name == "F_FormScale"; }

const char *const SpotClassNames[] = {"New Country", "New Mode", "New band / mode", "Not cnf, different call",
                                      "Nothing special", "No interest"};

QColor colourOf(std::int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
std::int32_t bgrOf(const QColor &colour) { return colour.red() | (colour.green() << 8) | (colour.blue() << 16); }

} // namespace

TSetupDialog::TSetupDialog(WindowHost &host, SetupFileChooser *chooser, QWidget *parent)
    : QDialog(parent), m_host(host), m_copy(host.Context().Config()),
      m_confirmations(std::make_unique<SetupConfirmations>(host.Context().Awards()))
{
    setObjectName(QStringLiteral("SetupDialog"));
    setWindowTitle(QStringLiteral("Setup Parameters"));
    if (!chooser)
        m_defaultChooser = std::make_unique<QtSetupFileChooser>();
    m_chooser = chooser ? chooser : m_defaultChooser.get();
    m_pages = SetupPages(FindSetupChoices(m_copy), m_copy.DefQSO_ShowBandMHz);
    std::vector<std::string> problems; // the ports dialog tells them
    m_ports = m_portsShown = PortMap::Load(problems);
    m_daemons = m_daemonsShown = LoadDaemonSettings(DaemonSettingsFileName());
    buildPages();
    for (int page = 0; page < static_cast<int>(m_pages.size()); ++page)
        loadPage(page);
    m_radioNotes = ScreenText(ReadRadioSummary(m_copy.Hardware_RadioType.str()).notes);
    if (auto *notes = findChild<QPlainTextEdit *>(QStringLiteral("F_RadioNotes")))
        notes->setPlainText(m_radioNotes);
    showRadioDefaults();
    showDaemonGroups();
    host.Windows().ApplyWindowStyle(this);
    fitPageList();
}

TSetupDialog::~TSetupDialog()
{
    // The fields lose the focus while the dialog's widgets are torn down: their checks
    // must not run on a dialog that is no longer one.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        disconnect(edit, nullptr, this, nullptr);
}

// --- building ---------------------------------------------------------------------------

void TSetupDialog::buildPages()
{
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SetupPages"));
    // Sixteen tabs do not fit one row of a usual screen: the list at the side chooses the page.
    m_tabs->tabBar()->hide();
    m_bound.resize(m_pages.size());
    for (const SetupPage &page : m_pages)
        m_tabs->addTab(buildPage(page), QString::fromStdString(page.caption));
    auto *pages = new QHBoxLayout;
    pages->addWidget(buildPageList());
    pages->addWidget(m_tabs, 1);
    layout->addLayout(pages);
    showSpotColours(); // the samples are found once their page is in the dialog
    connect(m_tabs, &QTabWidget::currentChanged, this, &TSetupDialog::pageChanged);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const char *caption, void (TSetupDialog::*slot)()) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("WriteIni", "Write INI File", &TSetupDialog::WriteIniFile);
    button("MergeIni", "Merge INI file", &TSetupDialog::MergeIniFile);
    buttons->addStretch();
    // Return saves, as in any dialog; a field that takes Return itself (an open drop-down, a memo) keeps it.
    button("SaveExit", "Save Changes and Exit", &TSetupDialog::SaveAndExit)->setDefault(true);
    button("CancelExit", "Cancel Changes and Exit", &TSetupDialog::CancelAndExit);
    layout->addLayout(buttons);
}

QWidget *TSetupDialog::buildPageList()
{
    m_pageList = new QListWidget(this);
    m_pageList->setObjectName(QStringLiteral("SetupPageList"));
    for (int page = 0; page < m_tabs->count(); ++page)
        m_pageList->addItem(m_tabs->tabText(page));
    m_pageList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageList->setCurrentRow(0);
    connect(m_pageList, &QListWidget::currentRowChanged, m_tabs, &QTabWidget::setCurrentIndex);
    connect(m_tabs, &QTabWidget::currentChanged, m_pageList, [this](int page) { m_pageList->setCurrentRow(page); });
    m_pageList->installEventFilter(this); // fitted again when the window style gives it a font
    fitPageList();
    return m_pageList;
}

void TSetupDialog::fitPageList()
{
    // Every caption in view: as wide as the widest, as high as all rows together.
    const int frame = 2 * m_pageList->frameWidth();
    int height = frame;
    for (int row = 0; row < m_pageList->count(); ++row)
        height += m_pageList->sizeHintForRow(row);
    m_pageList->setMinimumHeight(height);
    m_pageList->setFixedWidth(m_pageList->sizeHintForColumn(0) + frame + 2 * m_pageList->spacing() + 24);
}

QWidget *TSetupDialog::buildPage(const SetupPage &page)
{
    const auto index = static_cast<std::size_t>(&page - m_pages.data());
    auto *pageWidget = new QWidget;
    pageWidget->setObjectName(QString::fromStdString(page.caption));
    auto *form = new QFormLayout(pageWidget);
    QFormLayout *fontForm = nullptr;
    for (const SetupControl &control : page.controls) {
        QFormLayout *target = form;
        if (page.caption == "Screen" && inFontGroup(control.name)) {
            if (!fontForm) {
                auto *group = new QGroupBox(QStringLiteral("Screen Fonts / Scale"), pageWidget);
                group->setObjectName(QStringLiteral("ScreenFonts"));
                group->setEnabled(m_copy.Personal_UserLevel >= 2);
                fontForm = new QFormLayout(group);
                form->addRow(group);
            }
            target = fontForm;
        }
        QWidget *widget = makeWidget(control, target->parentWidget());
        if (control.kind == ControlKind::Check)
            target->addRow(QString(), widget);
        else
            target->addRow(QString::fromStdString(control.caption), widget);
        m_bound[index].push_back({&control, widget});
    }
    addExtras(page, pageWidget);
    return pageWidget;
}

QWidget *TSetupDialog::makeWidget(const SetupControl &control, QWidget *parent)
{
    const QString name = QString::fromStdString(control.name);
    QWidget *widget = nullptr;
    switch (control.kind) {
    case ControlKind::Text: {
        auto *edit = new QLineEdit(parent);
        edit->setMaxLength(static_cast<int>(control.capacity));
        if (control.rule) {
            edit->setValidator(new RuleFormValidator(*control.rule, edit));
            connect(edit, &QLineEdit::editingFinished, this, [this, &control, edit] { checkField(control, edit); });
        }
        widget = edit;
        break;
    }
    case ControlKind::Integer:
    case ControlKind::Real: {
        auto *edit = new QLineEdit(parent);
        connect(edit, &QLineEdit::editingFinished, this, [this, &control, edit] { checkField(control, edit); });
        widget = edit;
        break;
    }
    case ControlKind::Choice:
    case ControlKind::TextChoice: {
        auto *box = new QComboBox(parent);
        for (const std::string &item : control.items)
            box->addItem(ScreenText(item));
        widget = box;
        break;
    }
    case ControlKind::Check: widget = new QCheckBox(QString::fromStdString(control.caption), parent); break;
    case ControlKind::CheckList: {
        auto *list = new QListWidget(parent);
        for (const std::string &item : control.items) {
            auto *row = new QListWidgetItem(QString::fromStdString(item), list);
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(Qt::Unchecked);
        }
        list->setMaximumHeight(120);
        widget = list;
        break;
    }
    }
    widget->setObjectName(name);
    return widget;
}

void TSetupDialog::addExtras(const SetupPage &page, QWidget *pageWidget)
{
    auto *form = static_cast<QFormLayout *>(pageWidget->layout());
    // The page is not in the dialog yet: its controls are found on it.
    const auto field = [pageWidget](const char *name) { return pageWidget->findChild<QWidget *>(QString::fromLatin1(name)); };
    if (page.caption == "Personal") {
        for (auto [name, caption, slot] : {std::tuple{"CalcFromGrid", "Calculate from Grid", &TSetupDialog::CalculateFromGrid},
                                           std::tuple{"CalcFromLongLat", "Calculate from Long/Lat",
                                                      &TSetupDialog::CalculateFromLongLat}}) {
            auto *b = new QPushButton(QString::fromLatin1(caption), pageWidget);
            b->setObjectName(QString::fromLatin1(name));
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, slot);
            form->addRow(QString(), b);
        }
        watchPosition(pageWidget);
    } else if (page.caption == "QSO") {
        auto *band = static_cast<QComboBox *>(field("Personal_band"));
        connect(band, &QComboBox::currentIndexChanged, this, &TSetupDialog::cutoffBandChanged);
    } else if (page.caption == "Radio") {
        auto *notes = new QPlainTextEdit(pageWidget);
        notes->setObjectName(QStringLiteral("F_RadioNotes"));
        notes->setReadOnly(true);
        notes->setMaximumHeight(60);
        form->addRow(QStringLiteral("Notes"), notes);
        connect(static_cast<QComboBox *>(field("Hardware_RadioType")), &QComboBox::currentIndexChanged, this,
                &TSetupDialog::radioTypeChanged);
        connect(static_cast<QCheckBox *>(field("hardware_defaultrate")), &QCheckBox::toggled, this,
                &TSetupDialog::showRadioDefaults);
        addDeviceChooser(pageWidget, "Hardware_RadioCOMPort", "RadioDevice");
        m_rigDaemon = new TDaemonChooser(DaemonKind::Radio, QStringLiteral("Rig"));
        m_rigDaemon->Show(m_daemons.radio);
        QWidget *group = addDaemonGroup(pageWidget, "RigDaemonGroup", "Rig daemon (rigctld)", m_rigDaemon);
        m_rigAddress = new QLineEdit(QString::fromStdString(m_daemons.radio.address), group);
        m_rigAddress->setObjectName(QStringLiteral("RigAddress"));
        m_rigAddress->setPlaceholderText(QStringLiteral("host:port (empty: the radio definition's)"));
        static_cast<QFormLayout *>(group->layout())->addRow(QStringLiteral("Daemon address"), m_rigAddress);
    } else if (page.caption == "Station") {
        addDeviceChooser(pageWidget, "Rotator_port", "RotatorDevice");
        m_rotatorDaemon = new TDaemonChooser(DaemonKind::Rotator, QStringLiteral("Rot"));
        m_rotatorDaemon->Show(m_daemons.rotator);
        addDaemonGroup(pageWidget, "RotatorDaemonGroup", "Rotator daemon (rotctld)", m_rotatorDaemon);
        connect(static_cast<QComboBox *>(field("Rotator_type")), &QComboBox::currentIndexChanged, this,
                &TSetupDialog::showDaemonGroups);
    } else if (page.caption == "Packet1") {
        field("Packet_OkPrefixes")->installEventFilter(this);
    } else if (page.caption == "Packet2") {
        addSpotColours(pageWidget);
    } else if (page.caption == "Screen" || page.caption == "Rep/Lab" || page.caption == "Ext Data") {
        for (const char *name : {"F_FontBName", "F_FontIName", "F_FontLName", "F_RepFontName", "F_ExtQSLProg"})
            if (QWidget *w = field(name))
                w->installEventFilter(this);
        if (page.caption == "Ext Data")
            addOnlineSettings(pageWidget);
    }
    m_confirmations->AddTo(page.caption, *form);
}

void TSetupDialog::addOnlineSettings(QWidget *pageWidget)
{
    m_online = new TOnlineSettingsEditor(pageWidget);
    m_onlineShown = LoadOnlineSettings(OnlineSettingsFileName());
    m_online->Show(m_onlineShown);
    static_cast<QFormLayout *>(pageWidget->layout())->addRow(m_online);
}

void TSetupDialog::saveOnlineSettings()
{
    if (!m_online)
        return;
    OnlineCallbookSettings edited = m_online->Settings();
    if (edited == m_onlineShown)
        return; // unchanged: the file stays as it is (or absent)
    if (SaveOnlineSettingsOrTell(edited, OnlineSettingsFileName(), m_host.Notifier()))
        m_onlineShown = edited;
}

void TSetupDialog::addDeviceChooser(QWidget *pageWidget, const char *comField, const char *name)
{
    auto *form = static_cast<QFormLayout *>(pageWidget->layout());
    auto *com = pageWidget->findChild<QComboBox *>(QString::fromLatin1(comField));
    int row = 0;
    QFormLayout::ItemRole role{};
    form->getWidgetPosition(com, &row, &role);
    auto *device = new TPortChooser(pageWidget);
    device->setObjectName(QString::fromLatin1(name));
    form->insertRow(row + 1, QStringLiteral("Device of the port"), device);
    // The port's device as the ports file has it; a device picked or typed goes to the port shown.
    auto showDevice = [this, com, device] {
        const QSignalBlocker quiet(device);
        device->ShowDevice(QString::fromStdString(m_ports.DevicePath(com->currentIndex() + 1)));
    };
    connect(com, &QComboBox::currentIndexChanged, this, showDevice);
    connect(device, &QComboBox::currentTextChanged, this, [this, com, device] {
        m_ports.SetDevicePath(com->currentIndex() + 1, device->Device().toStdString());
    });
    showDevice();
}

QWidget *TSetupDialog::addDaemonGroup(QWidget *pageWidget, const char *name, const char *title, TDaemonChooser *chooser)
{
    auto *group = new QGroupBox(QString::fromLatin1(title), pageWidget);
    group->setObjectName(QString::fromLatin1(name));
    auto *form = new QFormLayout(group);
    form->addRow(chooser);
    static_cast<QFormLayout *>(pageWidget->layout())->addRow(group);
    return group;
}

void TSetupDialog::showDaemonGroups()
{
    auto *radio = static_cast<QComboBox *>(field("Hardware_RadioType"));
    const bool daemonRadio = radio->currentIndex() > 0 && ReadRadioSummary(CoreText(radio->currentText())).daemon;
    field("RigDaemonGroup")->setVisible(daemonRadio);
    constexpr int DaemonRotatorItem = static_cast<int>(RotatorKind::Daemon);
    field("RotatorDaemonGroup")->setVisible(static_cast<QComboBox *>(field("Rotator_type"))->currentIndex() == DaemonRotatorItem);
}

SetupChanges TSetupDialog::saveOutsideSettings()
{
    SetupChanges changes;
    m_daemons.radio = m_rigDaemon->Settings();
    m_daemons.radio.address = CoreText(m_rigAddress->text().trimmed());
    m_daemons.rotator = m_rotatorDaemon->Settings();
    changes.radio = m_daemons.radio != m_daemonsShown.radio;
    changes.rotator = m_daemons.rotator != m_daemonsShown.rotator;
    const auto deviceChanged = [this](int com) { return m_ports.DevicePath(com) != m_portsShown.DevicePath(com); };
    changes.radio = changes.radio || deviceChanged(m_copy.Hardware_RadioCOMPort);
    changes.rotator = changes.rotator || deviceChanged(m_copy.Rotator_port);
    try {
        if (m_ports.Text() != m_portsShown.Text())
            m_ports.Save();
        m_portsShown = m_ports;
        if (!(m_daemons == m_daemonsShown))
            SaveDaemonSettings(m_daemons, DaemonSettingsFileName());
        m_daemonsShown = m_daemons;
    } catch (const std::exception &e) {
        m_host.Notifier().error(std::string("The ports or daemon settings could not be saved:\r") + e.what());
    }
    return changes;
}

void TSetupDialog::addSpotColours(QWidget *pageWidget)
{
    auto *row = new QHBoxLayout;
    for (int colourClass = 1; colourClass <= 6; ++colourClass) {
        auto *sample = new QLabel(QString::fromLatin1(SpotClassNames[colourClass - 1]), pageWidget);
        sample->setObjectName(QStringLiteral("SpotColor%1").arg(colourClass));
        sample->setProperty("colourClass", colourClass);
        sample->setAutoFillBackground(true);
        sample->setFrameStyle(QFrame::Box);
        sample->installEventFilter(this);
        row->addWidget(sample);
    }
    static_cast<QFormLayout *>(pageWidget->layout())->addRow(QStringLiteral("Spot colours"), row);
}

QWidget *TSetupDialog::field(const char *name) const { return findChild<QWidget *>(QString::fromLatin1(name)); }

// --- pages and the copy -------------------------------------------------------------------

void TSetupDialog::ShowPage(const QString &caption)
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->tabText(i) == caption) {
            m_tabs->setCurrentIndex(i);
            return;
        }
    m_tabs->setCurrentIndex(0);
}

const TConfigRecord &TSetupDialog::Copy()
{
    storePage(m_shownPage);
    return m_copy;
}

void TSetupDialog::pageChanged(int index)
{
    storePage(m_shownPage);
    m_shownPage = index;
    loadPage(index);
    m_confirmations->Refresh(); // a choice made meanwhile under File > "Award Confirmations..."
}

void TSetupDialog::loadPage(int index)
{
    m_loading = true;
    for (const Bound &bound : m_bound[static_cast<std::size_t>(index)])
        loadControl(bound);
    m_loading = false;
}

void TSetupDialog::storePage(int index)
{
    for (const Bound &bound : m_bound[static_cast<std::size_t>(index)])
        storeControl(bound);
}

void TSetupDialog::loadControl(const Bound &bound)
{
    const SetupControl &control = *bound.control;
    if (control.name == "Personal_band") {
        static_cast<QComboBox *>(bound.widget)->setCurrentIndex(m_cutoffBand - 1);
        return;
    }
    if (control.name == "Personal_CWcutoff") {
        showReal(static_cast<QLineEdit *>(bound.widget), m_copy.Personal_CWcutoff[static_cast<std::size_t>(m_cutoffBand)],
                 control.decimals);
        return;
    }
    const ControlValue value = control.get(m_copy);
    switch (control.kind) {
    case ControlKind::Text: static_cast<QLineEdit *>(bound.widget)->setText(ScreenText(std::get<std::string>(value))); break;
    case ControlKind::Integer: {
        const std::int64_t number = std::get<std::int64_t>(value);
        static_cast<QLineEdit *>(bound.widget)->setText(control.hex ? QString::fromStdString(HexText(number)) : QString::number(number));
        break;
    }
    case ControlKind::Real: showReal(static_cast<QLineEdit *>(bound.widget), std::get<double>(value), control.decimals); break;
    case ControlKind::Choice:
    case ControlKind::TextChoice: static_cast<QComboBox *>(bound.widget)->setCurrentIndex(control.ItemOf(m_copy)); break;
    case ControlKind::Check: static_cast<QCheckBox *>(bound.widget)->setChecked(std::get<std::int64_t>(value) != 0); break;
    case ControlKind::CheckList: {
        auto *list = static_cast<QListWidget *>(bound.widget);
        const auto &marks = std::get<std::vector<bool>>(value);
        for (int i = 0; i < list->count() && i < static_cast<int>(marks.size()); ++i)
            list->item(i)->setCheckState(marks[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
        break;
    }
    }
}

void TSetupDialog::storeControl(const Bound &bound)
{
    const SetupControl &control = *bound.control;
    if (control.name == "Personal_band")
        return; // it only chooses the cutoff shown
    if (control.name == "Personal_CWcutoff") {
        auto *edit = static_cast<QLineEdit *>(bound.widget);
        if (auto kHz = realOf(edit->text()); kHz && realEdited(edit) && control.InRange(*kHz))
            m_copy.Personal_CWcutoff[static_cast<std::size_t>(m_cutoffBand)] = *kHz;
        return;
    }
    switch (control.kind) {
    case ControlKind::Text: {
        // A text its rule refuses was refused when the field was left; the setting keeps its value.
        const std::string typed = CoreText(static_cast<QLineEdit *>(bound.widget)->text());
        if (!control.TextProblem(typed))
            control.set(m_copy, typed);
        break;
    }
    case ControlKind::Integer: {
        auto *edit = static_cast<QLineEdit *>(bound.widget);
        // A value out of range was refused when the field was left; the setting keeps its value.
        if (auto number = integerOf(control, edit->text()); number && !edit->isReadOnly() && control.InRange(static_cast<double>(*number)))
            control.set(m_copy, *number);
        break;
    }
    case ControlKind::Real: {
        auto *edit = static_cast<QLineEdit *>(bound.widget);
        if (auto number = realOf(edit->text()); number && realEdited(edit) && control.InRange(*number))
            control.set(m_copy, *number);
        break;
    }
    case ControlKind::Choice:
    case ControlKind::TextChoice: control.SetItem(m_copy, static_cast<QComboBox *>(bound.widget)->currentIndex()); break;
    case ControlKind::Check:
        control.set(m_copy, std::int64_t{static_cast<QCheckBox *>(bound.widget)->isChecked() ? 1 : 0});
        break;
    case ControlKind::CheckList: {
        auto *list = static_cast<QListWidget *>(bound.widget);
        std::vector<bool> marks;
        for (int i = 0; i < list->count(); ++i)
            marks.push_back(list->item(i)->checkState() == Qt::Checked);
        control.set(m_copy, marks);
        break;
    }
    }
}

std::optional<std::string> TSetupDialog::fieldProblem(const SetupControl &control, const QWidget *widget) const
{
    const auto *edit = qobject_cast<const QLineEdit *>(widget);
    if (!edit || edit->isReadOnly())
        return std::nullopt;
    if (control.kind == ControlKind::Text) {
        const std::optional<std::string> problem = control.TextProblem(CoreText(edit->text()));
        return problem ? std::optional<std::string>(control.caption + " \"" + CoreText(edit->text().trimmed()) +
                                                    "\" is not taken: " + *problem)
                       : std::nullopt;
    }
    if (control.kind != ControlKind::Integer && control.kind != ControlKind::Real)
        return std::nullopt;
    const std::optional<std::int64_t> integer = integerOf(control, edit->text());
    const std::optional<double> number = control.kind == ControlKind::Integer && integer ? static_cast<double>(*integer) : realOf(edit->text());
    const bool whole = control.kind != ControlKind::Integer || integer;
    if (number && whole && control.InRange(*number))
        return std::nullopt;
    return control.hex ? "Value in range " + HexText(control.low) + " to " + HexText(control.high) + " expected"
                       : control.RangeMessage();
}

bool TSetupDialog::checkField(const SetupControl &control, QWidget *field)
{
    const std::optional<std::string> problem = fieldProblem(control, field);
    if (problem)
        m_host.Notifier().warning(*problem);
    return !problem;
}

const TSetupDialog::Bound *TSetupDialog::refusedField() const
{
    for (const Bound &bound : m_bound[static_cast<std::size_t>(m_shownPage)])
        if (fieldProblem(*bound.control, bound.widget))
            return &bound;
    return nullptr;
}

void TSetupDialog::keyPressEvent(QKeyEvent *event)
{
    // Return in a field that holds a value it refuses: the field has said why, and
    // the settings are not saved with the old value behind the user's back.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Bound *refused = enter ? refusedField() : nullptr;
    if (refused && refused->widget == focusWidget()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- paired and dependent controls ------------------------------------------------------------

void TSetupDialog::cutoffBandChanged(int item)
{
    if (m_loading || item < 0)
        return;
    auto *cutoff = static_cast<QLineEdit *>(field("Personal_CWcutoff"));
    if (auto kHz = realOf(cutoff->text()); kHz && realEdited(cutoff) && *kHz >= 0 && *kHz <= 1e9)
        m_copy.Personal_CWcutoff[static_cast<std::size_t>(m_cutoffBand)] = *kHz;
    m_cutoffBand = item + 1;
    showReal(cutoff, m_copy.Personal_CWcutoff[static_cast<std::size_t>(m_cutoffBand)], CwCutoffDecimals);
}

void TSetupDialog::radioTypeChanged()
{
    if (m_loading)
        return;
    auto *radio = static_cast<QComboBox *>(field("Hardware_RadioType"));
    const SetupPage &page = m_pages[static_cast<std::size_t>(m_tabs->indexOf(radio->parentWidget()))];
    const SetupControl *control = page.Find("Hardware_RadioType");
    const int item = radio->currentIndex();
    const std::string name = control && item >= 0 ? control->textValues[static_cast<std::size_t>(item)] : std::string();
    const QString notes = ScreenText(ReadRadioSummary(name).notes);
    static_cast<QPlainTextEdit *>(field("F_RadioNotes"))->setPlainText(notes);
    if (notes != m_radioNotes)
        static_cast<QCheckBox *>(field("hardware_defaultrate"))->setChecked(true);
    m_radioNotes = notes;
    showRadioDefaults();
    showDaemonGroups();
}

void TSetupDialog::showRadioDefaults()
{
    auto *baud = static_cast<QLineEdit *>(field("Hardware_baudrate"));
    const bool useDefault = static_cast<QCheckBox *>(field("hardware_defaultrate"))->isChecked();
    baud->setReadOnly(useDefault);
    if (!useDefault) {
        baud->setText(QString::number(m_copy.Hardware_baudrate)); // the rate of its own again
        return;
    }
    auto *radio = static_cast<QComboBox *>(field("Hardware_RadioType"));
    baud->setText(QString::number(ReadRadioSummary(CoreText(radio->currentIndex() > 0 ? radio->currentText() : QString())).baud));
}

void TSetupDialog::watchPosition(QWidget *pageWidget)
{
    const auto child = [pageWidget](const char *name) { return pageWidget->findChild<QWidget *>(QString::fromLatin1(name)); };
    const auto typed = [this] { m_positionTyped = true; };
    for (const char *name : {"Personal_Longitude", "Personal_Latitude"})
        connect(static_cast<QLineEdit *>(child(name)), &QLineEdit::textEdited, this, typed);
    for (const char *name : {"Personal_longsign", "Personal_latsign"})
        connect(static_cast<QComboBox *>(child(name)), &QComboBox::activated, this, typed);
    connect(static_cast<QLineEdit *>(child("Personal_grid")), &QLineEdit::textEdited, this, &TSetupDialog::gridTyped);
    // A position that is not the locator's was typed once: it stays when the locator changes.
    const GeoPoint home{m_copy.Personal_Latitude, m_copy.Personal_Longitude};
    const TConfigRecord &builtIn = BuiltInConfig();
    m_positionFollowsGrid = GridHolds(m_copy.Personal_grid.view(), home) ||
                            (home.latitude == builtIn.Personal_Latitude && home.longitude == builtIn.Personal_Longitude);
}

void TSetupDialog::gridTyped(const QString &text)
{
    if (!PositionFollowsGrid())
        return;
    if (const std::optional<GeoPoint> point = GridToLatLong(CoreText(text.trimmed())))
        showPosition(*point);
}

void TSetupDialog::showPosition(const GeoPoint &point)
{
    static_cast<QLineEdit *>(field("Personal_Longitude"))->setText(coordinateText(std::fabs(point.longitude)));
    static_cast<QLineEdit *>(field("Personal_Latitude"))->setText(coordinateText(std::fabs(point.latitude)));
    static_cast<QComboBox *>(field("Personal_longsign"))->setCurrentIndex(point.longitude < 0 ? 1 : 0);
    static_cast<QComboBox *>(field("Personal_latsign"))->setCurrentIndex(point.latitude < 0 ? 1 : 0);
}

void TSetupDialog::CalculateFromGrid()
{
    const std::string grid = CoreText(static_cast<QLineEdit *>(field("Personal_grid"))->text().trimmed());
    if (grid.empty())
        return;
    const std::optional<GeoPoint> point = GridToLatLong(grid); // a 2-character field: its centre too
    if (!point) {
        m_host.Notifier().warning("Bad Grid locator");
        return;
    }
    showPosition(*point);
}

void TSetupDialog::CalculateFromLongLat()
{
    const std::optional<double> longitude = realOf(static_cast<QLineEdit *>(field("Personal_Longitude"))->text());
    const std::optional<double> latitude = realOf(static_cast<QLineEdit *>(field("Personal_Latitude"))->text());
    if (!longitude || !latitude)
        return;
    const bool west = static_cast<QComboBox *>(field("Personal_longsign"))->currentIndex() == 1;
    const bool south = static_cast<QComboBox *>(field("Personal_latsign"))->currentIndex() == 1;
    const std::string grid = LatLongToGrid(south ? -*latitude : *latitude, west ? -*longitude : *longitude);
    if (!grid.empty())
        static_cast<QLineEdit *>(field("Personal_grid"))->setText(QString::fromStdString(grid));
}

// --- pickers -----------------------------------------------------------------------------------

bool TSetupDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pageList && event->type() == QEvent::FontChange)
        fitPageList();
    const QString name = watched->objectName();
    if (event->type() == QEvent::KeyPress && name == QLatin1String("Packet_OkPrefixes") &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
        appendCountryPrefix();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (name == QLatin1String("F_ExtQSLProg"))
            chooseQslProgram();
        else if (name.endsWith(QLatin1String("Name")))
            chooseFont(static_cast<QWidget *>(watched));
    }
    if (event->type() == QEvent::MouseButtonPress && name.startsWith(QLatin1String("SpotColor")))
        chooseSpotColour(watched->property("colourClass").toInt());
    return QDialog::eventFilter(watched, event);
}

void TSetupDialog::chooseFont(QWidget *nameField)
{
    // The name field's partners: F_FontBName -> F_FontBSize, F_FontBBold; F_RepFontName -> F_RepFontSize.
    QString stem = nameField->objectName();
    stem.chop(4);
    auto *size = findChild<QLineEdit *>(stem + QStringLiteral("Size"));
    auto *bold = findChild<QCheckBox *>(stem + QStringLiteral("Bold"));
    QFont preset(static_cast<QLineEdit *>(nameField)->text(), size ? size->text().toInt() : 10);
    preset.setBold(bold && bold->isChecked());
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, preset, this);
    if (!chosen)
        return;
    if (!fitsTextField(static_cast<QLineEdit *>(nameField), font.family())) {
        m_host.Notifier().warning("The settings cannot hold the name of the font \"" + CoreText(font.family()) + "\" (at most " +
                                  std::to_string(static_cast<QLineEdit *>(nameField)->maxLength()) +
                                  " characters of the Western alphabet); the font stays as it was.");
        return;
    }
    static_cast<QLineEdit *>(nameField)->setText(font.family());
    if (size)
        size->setText(QString::number(font.pointSize()));
    if (bold)
        bold->setChecked(font.bold());
}

void TSetupDialog::chooseSpotColour(int colourClass)
{
    if (colourClass < 1 || colourClass > 6)
        return;
    LeI32 &stored = m_copy.SpotColors[static_cast<std::size_t>(colourClass - 1)];
    const QColor colour = QColorDialog::getColor(colourOf(stored), this, QString::fromLatin1(SpotClassNames[colourClass - 1]));
    if (!colour.isValid())
        return;
    stored = bgrOf(colour);
    showSpotColours();
}

void TSetupDialog::showSpotColours()
{
    for (int colourClass = 1; colourClass <= 6; ++colourClass) {
        auto *sample = findChild<QLabel *>(QStringLiteral("SpotColor%1").arg(colourClass));
        if (!sample)
            continue;
        const QColor colour = colourOf(m_copy.SpotColors[static_cast<std::size_t>(colourClass - 1)]);
        QPalette palette = sample->palette();
        // The first two classes show their colour as the background, the others as the text.
        palette.setColor(colourClass <= 2 ? QPalette::Window : QPalette::WindowText, colour);
        sample->setPalette(palette);
    }
}

void TSetupDialog::chooseQslProgram()
{
    auto *program = static_cast<QLineEdit *>(field("F_ExtQSLProg"));
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("QSL manager program"), program->text());
    if (!file.isEmpty())
        program->setText(file);
}

void TSetupDialog::appendCountryPrefix()
{
    const TCountryData &countries = m_host.Context().Countries();
    QStringList entries;
    for (std::int32_t country = 0; country < countries.CountryCount(); ++country)
        entries << ScreenText(countries.CountryPrefix(country)) + QStringLiteral(" - ") + ScreenText(countries.CountryName(country));
    bool chosen = false;
    const QString entry = QInputDialog::getItem(this, QStringLiteral("Country Listing"), QStringLiteral("Country"),
                                                entries, 0, false, &chosen);
    if (!chosen || entry.isEmpty())
        return;
    auto *prefixes = static_cast<QLineEdit *>(field("Packet_OkPrefixes"));
    const QString prefix = entry.section(QStringLiteral(" - "), 0, 0);
    prefixes->setText(prefixes->text().isEmpty() ? prefix : prefixes->text() + QLatin1Char(',') + prefix);
}

// --- the commands ---------------------------------------------------------------------------------

void TSetupDialog::SaveAndExit()
{
    // A value the shown page refuses is said and kept for the user to mend.
    if (const Bound *refused = refusedField()) {
        checkField(*refused->control, refused->widget);
        refused->widget->setFocus();
        return;
    }
    storePage(m_shownPage);
    saveOnlineSettings(); // before SettingsChanged, which has the lookups read them again
    SetupChanges outside = saveOutsideSettings();
    outside.awards = m_confirmations->PutInForce(m_host.Notifier());
    PutSettingsInForce(m_host, m_copy, m_merged, outside);
    accept();
}

void TSetupDialog::CancelAndExit() { reject(); }

void TSetupDialog::WriteIniFile()
{
    storePage(m_shownPage);
    const QString file = m_chooser->IniToWrite(this, QString::fromStdString(DataFileName(DataFile::IniExport)));
    if (file.isEmpty())
        return;
    // Open tool windows write where they are now.
    TConfigRecord &live = m_host.Context().Config();
    for (int id = 0; id < CompanionCount; ++id)
        if (QWidget *window = m_host.Companion(static_cast<CompanionId>(id))) {
            const int k = CompanionPosition(static_cast<CompanionId>(id));
            m_host.Windows().SaveWindowPos(window, k);
            m_copy.WindowPos[static_cast<std::size_t>(k)] = live.WindowPos[static_cast<std::size_t>(k)];
        }
    try {
        WriteSetupIniFile(m_copy, m_pages, CoreText(file));
    } catch (const EFileError &e) {
        m_host.Notifier().error(std::string("The INI file could not be written:\r") + e.what());
    }
}

void TSetupDialog::MergeIniFile()
{
    const QString file = m_chooser->IniToMerge(this, QString::fromStdString(SaveDir()));
    if (file.isEmpty())
        return;
    storePage(m_shownPage);
    const IniMergeReport report = MergeSetupIniFile(m_copy, m_pages, CoreText(file));
    if (!report.Merged()) {
        m_host.Notifier().error(CoreText(file) + "\r" + report.Text());
        return;
    }
    m_merged = true;
    for (int page = 0; page < static_cast<int>(m_pages.size()); ++page)
        loadPage(page);
    showSpotColours();
    showDaemonGroups();
    if (!report.notes.empty())
        m_host.Notifier().warning(CoreText(file) + " was merged; passed over:\r" + report.Text());
}

} // namespace vellum
