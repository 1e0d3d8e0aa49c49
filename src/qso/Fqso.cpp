#include "Fqso.h"

#include "Fbulkcommands.h"

#include "Fmastercomp.h"
#include "Fpicklist.h"
#include "Fqsodialogs.h"
#include "Fqsoextra.h"
#include "Fsamecal.h"
#include "Fxsummary.h"
#include "fieldkeys.h"
#include "formrules.h"

#include "program/programcontext.h"
#include "logstore/Ftext.h"
#include "host/Fmenulayout.h"
#include "host/Fwindowhost.h"
#include "host/Fwindowservices.h"
#include "config/configrecord.h"
#include "logstore/Fdaterange.h"
#include "logstore/Fselect.h"
#include "logstore/qsodata.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

namespace vellum {

namespace {

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

/// The QSO window's messages and questions: once a box is answered the window is
/// active again with the focus where it was (the entry may then move it to the
/// field the message was about), so the next call typed lands in the form and not
/// in the window under the box.
class FocusReturningNotifier : public UserNotifier {
public:
    FocusReturningNotifier(UserNotifier &boxes, QWidget &window) : m_boxes(boxes), m_window(window) {}
    Answer show(MessageKind kind, std::string_view text, Buttons buttons) override
    {
        return returning([&] { return m_boxes.show(kind, text, buttons); });
    }
    Answer showTitled(MessageKind kind, std::string_view caption, std::string_view text, Buttons buttons) override
    {
        return returning([&] { return m_boxes.showTitled(kind, caption, text, buttons); });
    }

private:
    Answer returning(const std::function<Answer()> &ask)
    {
        QPointer<QWidget> had = m_window.focusWidget();
        bool wasActive = m_window.isActiveWindow();
        Answer answer = ask();
        // A message asked from another window leaves the focus there; a dialog of
        // the window still open (the contest settings) keeps it.
        if (!wasActive || !m_window.isVisible() || QApplication::activeModalWidget())
            return answer;
        m_window.activateWindow();
        if (had && had->isVisible() && had->isEnabled())
            had->setFocus(Qt::OtherFocusReason);
        return answer;
    }

    UserNotifier &m_boxes;
    QWidget &m_window;
};

} // namespace

TQSOForm::TQSOForm(TQsoData &log, WindowHost &host, QsoLookups *lookups)
    : TQsoWindowBase(nullptr), m_host(host), m_entry(host.Context(), log, lookups),
      m_notifier(std::make_unique<FocusReturningNotifier>(host.Context().Notifier(), *this))
{
    setObjectName(QStringLiteral("QSOForm"));
    m_entry.SetNotifier(m_notifier.get());
    m_entry.SetDateRangeAsker([this](std::uint16_t around) {
        TDateRangeForm dialog(around, around, m_entry.Log().settings().dateFormat(), m_host.Notifier(), this);
        if (dialog.exec() != QDialog::Accepted)
            return std::pair<std::uint16_t, std::uint16_t>{around, around};
        return std::pair<std::uint16_t, std::uint16_t>{dialog.StartDate(),
                                                        dialog.EndDate() ? dialog.EndDate() : OpenEndDate};
    });
    buildForm();
    buildMenus();
    shareLogCommands();
    checkControlNames();
    host.Windows().RestoreWindowPos(this, WindowIndex::QSO);
    host.Windows().ApplyWindowStyle(this);
    applyWindowSize();
    host.Handle(HostMessage::QsoEntryChanged, this, [this] { m_entry.RefreshCustomAwards(); });
    if (QScrollBar *bar = host.ScrollBar())
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int) { m_entry.GoTo(bar->sliderPosition()); });
    m_entry.SetEvents(this);
    m_entry.Start();
}

TQSOForm::~TQSOForm()
{
    // Fields losing the focus while they are destroyed emit editingFinished: the
    // entry must not hear from a window that is half gone.
    m_entry.SetEvents(nullptr);
    m_entry.SetNotifier(nullptr);
    delete m_extraPanel; // before the entry it edits is gone
    for (QLineEdit *edit : m_fields)
        disconnect(edit, nullptr, this, nullptr);
    for (QComboBox *box : m_lists)
        disconnect(box, nullptr, this, nullptr);
    if (QScrollBar *bar = m_host.ScrollBar()) {
        disconnect(bar, nullptr, this, nullptr);
        bar->hide();
    }
    m_host.Windows().SaveWindowPos(this, WindowIndex::QSO);
}

// --- showing the entry's state ------------------------------------------------------------

void TQSOForm::StateChanged()
{
    // Runs after every change of the entry: widgets are touched only where they differ.
    m_showing = true;
    showReportPicture();
    showFields();
    showSearchBlanks();
    showLists();
    showFieldColours();
    setTextIfChanged(m_countryName, ScreenText(m_entry.CountryName()));
    setTextIfChanged(m_dirDist, ScreenText(m_entry.DirectionText()));
    m_extraPanel->ShowEntry();
    for (QsoList which : {QsoList::Mode, QsoList::Band})
        if (List(which)->isEnabled() != m_entry.ListEnabled(which))
            List(which)->setEnabled(m_entry.ListEnabled(which));
    // The radio that sets the band sets the frequency too.
    Field(QsoField::Freq)->setReadOnly(!m_entry.ListEnabled(QsoList::Band));
    Field(QsoField::AwardValue)->parentWidget()->setVisible(m_entry.AwardValueTyped());
    List(QsoList::AwardValueList)->parentWidget()->setVisible(m_entry.AwardValueListed());
    for (QAction *action : {m_deleteAction, m_updateAction, m_confirmAction})
        action->setEnabled(ShowsLoggedQso(Mode()));
    showScrollBar();
    updateMenuStates();
    if (QString caption = ScreenText(m_entry.Caption()); caption != windowTitle())
        setWindowTitle(caption);
    m_showing = false;
}

void TQSOForm::showFields()
{
    for (int i = 0; i < QsoFieldCount; ++i) {
        QLineEdit *edit = m_fields[static_cast<std::size_t>(i)];
        QString shown = ScreenText(m_entry.Text(static_cast<QsoField>(i)));
        if (edit->text() == shown)
            continue;
        int cursor = edit->cursorPosition();
        edit->setText(shown);
        edit->setCursorPosition(std::min(cursor, static_cast<int>(shown.size())));
    }
}

void TQSOForm::showLists()
{
    int blank = m_blankItems ? 1 : 0;
    for (int i = 0; i < QsoListCount; ++i) {
        auto which = static_cast<QsoList>(i);
        QComboBox *box = m_lists[static_cast<std::size_t>(i)];
        if (which == QsoList::AwardType || which == QsoList::AwardValueList)
            showItems(box, which);
        int shown = m_entry.Index(which) < 0 ? blank - 1 : m_entry.Index(which) + blank;
        if (box->currentIndex() != shown)
            box->setCurrentIndex(shown);
    }
}

void TQSOForm::showSearchBlanks()
{
    bool blanks = ListsOfferBlank(Mode());
    if (blanks == m_blankItems)
        return;
    m_blankItems = blanks;
    for (int i = 0; i < QsoListCount; ++i) {
        auto which = static_cast<QsoList>(i);
        if (which == QsoList::AwardType || which == QsoList::AwardValueList)
            continue; // rebuilt by showItems
        if (blanks)
            List(which)->insertItem(0, QString());
        else
            List(which)->removeItem(0);
    }
    m_shownItems = {};
}

void TQSOForm::showFieldColours()
{
    static const QString errorColour = QStringLiteral("background-color: #ffb4b4;");
    static const QString dupeColour = QStringLiteral("background-color: red;");
    bool dupe = m_entry.CallIsDupe();
    for (int i = 0; i < QsoFieldCount; ++i) {
        auto field = static_cast<QsoField>(i);
        const QString &style = field == QsoField::Call && dupe ? dupeColour
                               : m_entry.FieldFailed(field)    ? errorColour
                                                               : QString();
        if (Field(field)->styleSheet() != style)
            Field(field)->setStyleSheet(style);
    }
}

void TQSOForm::showReportPicture()
{
    // "99" for modes with two-digit reports, "99!" or a dB report ("-12") otherwise;
    // a stored report that does not fit the picture is still shown in full.
    int length = m_entry.ReportLength();
    for (QsoField field : {QsoField::RstSent, QsoField::RstRcvd}) {
        QLineEdit *edit = Field(field);
        int room = std::max(length, static_cast<int>(m_entry.Text(field).size()));
        if (edit->maxLength() != room)
            edit->setMaxLength(room);
        if (length == m_shownReportLength)
            continue;
        auto *validator = static_cast<QRegularExpressionValidator *>(const_cast<QValidator *>(edit->validator()));
        validator->setRegularExpression(QRegularExpression(QString::fromLatin1(ReportPicture(length))));
    }
    m_shownReportLength = length;
}

void TQSOForm::showItems(QComboBox *box, QsoList which)
{
    // The custom award lists follow the QSO; an award item carries its identifier.
    std::vector<std::pair<std::string, std::string>> items = m_entry.AwardChoices();
    if (which == QsoList::AwardValueList) {
        items.clear();
        for (const std::string &name : m_entry.Items(which))
            items.emplace_back(name, std::string());
    }
    if (m_blankItems)
        items.insert(items.begin(), {std::string(), std::string()});
    auto &shown = m_shownItems[which == QsoList::AwardType ? 0 : 1];
    if (items == shown)
        return;
    shown = items;
    box->clear();
    for (const auto &[text, data] : items)
        box->addItem(ScreenText(text), ScreenText(data));
}

void TQSOForm::showScrollBar()
{
    QScrollBar *bar = m_host.ScrollBar();
    if (!bar)
        return;
    bar->setVisible(ShowsLoggedQso(Mode()) && m_entry.Log().Count() > 0);
    QSignalBlocker block(bar);
    bar->setRange(0, std::max(0, m_entry.BrowseCount() - 1));
    bar->setPageStep(10);
    bar->setValue(std::max(0, m_entry.Position()));
}

QRect TQSOForm::KeepClearArea() const
{
    // From the top of the frame (the menu bar) down to the call field's bottom edge.
    QLineEdit *call = Field(QsoField::Call);
    int callBottom = call->mapToGlobal(QPoint(0, call->height() - 1)).y();
    QRect frame = frameGeometry();
    return QRect(frame.topLeft(), QPoint(frame.right(), std::max(frame.top(), callBottom)));
}

void TQSOForm::ShowLocation()
{
    m_entry.ShowLocation();
    m_dirDist->setText(ScreenText(m_entry.DirectionText()));
}

void TQSOForm::Focus(QsoField field)
{
    Field(field)->setFocus();
    if (field == QsoField::Call)
        Field(field)->selectAll();
}

void TQSOForm::Beep() { QApplication::beep(); }
void TQSOForm::CompanionsDue() { m_host.RequestRefreshAll(); }
void TQSOForm::HighlightDue() { m_host.RequestHighlightAll(); }
void TQSOForm::CustomAwardsDue() { m_host.Post(HostMessage::QsoEntryChanged); }
void TQSOForm::LogEdited() { m_host.RequestRefresh(CompanionId::Logbook); }
void TQSOForm::ContestNumber(int number) { m_host.ShowContestNumber(number); }
void TQSOForm::LayoutChanged() { applyWindowSize(); }
void TQSOForm::CallEdited() { m_host.RequestRefresh(CompanionId::MasterCalls); }

void TQSOForm::FocusExtra(const ExtraProblem &problem)
{
    ShowExtraFields(true);
    m_extraPanel->FocusProblem(problem);
}

bool TQSOForm::ExtraFieldsShown() const { return !m_extraPanel->isHidden(); }

void TQSOForm::ShowExtraFields(bool shown)
{
    m_extraAction->setChecked(shown);
    // The focus stays where the user types (the call, mostly); a panel hidden gives it to the call.
    const bool focusInPanel = m_extraPanel->isAncestorOf(focusWidget());
    if (shown != ExtraFieldsShown()) {
        if (shown)
            m_extraPanel->FitWidths();
        m_extraPanel->setVisible(shown);
        adjustSize();
    }
    if (!shown && focusInPanel)
        Field(QsoField::Call)->setFocus();
}

void TQSOForm::ListDue(QsoField field)
{
    // Opened once the focus has moved on, not inside the change that failed.
    QMetaObject::invokeMethod(this, [this, field] { OpenFieldList(field); }, Qt::QueuedConnection);
}

// --- dialogs ---------------------------------------------------------------------------

void TQSOForm::ContestModeDialog()
{
    ContestTexts texts = m_entry.ContestSettings();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ContestDialog"));
    dialog.setWindowTitle(QStringLiteral("Contest Mode"));
    auto *form = new QFormLayout(&dialog);
    auto *enabled = new QCheckBox(QStringLiteral("Contest Mode Enabled"), &dialog);
    enabled->setObjectName(QStringLiteral("ContestEnabled"));
    enabled->setChecked(texts.enabled);
    auto line = [&dialog](const char *name, const std::string &text) {
        auto *edit = new QLineEdit(ScreenText(text), &dialog);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    QLineEdit *date = line("ContestDate", texts.date), *time = line("ContestTime", texts.time);
    QLineEdit *number = line("ContestNumber", texts.number), *note = line("ContestNote", texts.note);
    number->setToolTip(QStringLiteral("Set to 0 if no sequence numbers wanted"));
    note->setMaxLength(static_cast<int>(m_host.Context().Config().ContestNoteText.capacity));
    form->addRow(enabled);
    form->addRow(QStringLiteral("Date"), date);
    form->addRow(QStringLiteral("Time"), time);
    form->addRow(QStringLiteral("Next sequence\nnumber"), number);
    form->addRow(QStringLiteral("Text to add to QSO  note"), note);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A wrong entry is said and the dialog stays open for it to be mended.
    while (dialog.exec() == QDialog::Accepted)
        if (m_entry.ApplyContestSettings({enabled->isChecked(), CoreText(date->text()), CoreText(time->text()),
                                          CoreText(number->text()), CoreText(note->text())}))
            return;
}

void TQSOForm::DisableFieldsDialog()
{
    TTabDisabled dialog(m_entry.TabDisabled(), this);
    if (dialog.exec() == QDialog::Accepted)
        m_entry.SetTabDisabled(dialog.Disabled());
}

void TQSOForm::SelectionDialog()
{
    if (!m_entry.AgreeToLeaveMode())
        return;
    TSelectionForm dialog(m_entry.Log(), m_entry.Log().settings().dateFormat(), m_host.Notifier(), this);
    dialog.exec();
    if (dialog.Result() != TSelectionEditor::Outcome::Cancelled)
        m_entry.SelectionChanged();
}

void TQSOForm::OpenFieldList(QsoField field)
{
    std::optional<FieldChoices> choices = m_entry.ChoicesFor(field);
    if (!choices)
        return;
    int chosen = TPicklist(ScreenText(choices->title), choices->entries, choices->firstChoosable, this).Choose();
    m_entry.ChooseFrom(field, *choices, chosen);
}

void TQSOForm::EditNote(QsoField field)
{
    if (field == QsoField::Manager) {
        std::optional<std::vector<std::string>> lines = m_entry.ManagerAddress();
        if (!lines)
            return;
        QString shown = screenTexts(*lines).join('|');
        TEditNote editor(QStringLiteral("Address for ") + ScreenText(m_entry.Text(QsoField::Manager)).trimmed(), shown,
                         QString(), this);
        if (editor.exec() != QDialog::Accepted || editor.Note() == shown)
            return;
        std::vector<std::string> edited;
        for (const QString &line : editor.Note().split('|'))
            edited.push_back(CoreText(line));
        m_entry.SetManagerAddress(edited);
        return;
    }
    TEditNote editor(field == QsoField::CallNotes ? QStringLiteral("Callsign Notes") : QStringLiteral("QSO Notes"),
                     Field(field)->text(), Field(QsoField::Date)->text(), this,
                     [this] { return ScreenText(m_host.Context().Station().RadioFrequencyText()); });
    if (editor.exec() == QDialog::Accepted)
        m_entry.SetNote(field, CoreText(editor.Note().left(250)));
}

// --- popup menus -----------------------------------------------------------------------

std::optional<OtherQsosOf> TQSOForm::otherQsosOf(QObject *control) const
{
    if (control == Field(QsoField::County))
        return OtherQsosOf::County;
    if (control == List(QsoList::AwardType))
        return OtherQsosOf::CustomAward;
    if (control == List(QsoList::AwardValueList))
        return OtherQsosOf::AwardValueList;
    if (control == Field(QsoField::AwardValue))
        return OtherQsosOf::AwardValueTyped;
    return std::nullopt;
}

QMenu *TQSOForm::PopupMenu(QWidget *control)
{
    std::optional<QsoField> field = fieldOf(control);
    QMenu *menu = field ? Field(*field)->createStandardContextMenu() : new QMenu(this);
    menu->setObjectName(QStringLiteral("FieldMenu"));
    auto add = [this, menu](const QString &caption, const QKeySequence &key, std::function<void()> action) {
        if (menu->actions().size() && !menu->actions().constLast()->isSeparator())
            menu->addSeparator();
        QAction *item = menu->addAction(caption);
        item->setShortcut(key);
        connect(item, &QAction::triggered, this, std::move(action));
    };
    static const std::pair<QsoField, const char *> lists[] = {{QsoField::Prefix, "Select Prefix"},
                                                              {QsoField::State, "Select State"},
                                                              {QsoField::County, "Select County"},
                                                              {QsoField::Iota, "Select IOTA"},
                                                              {QsoField::Group, "Select Group"}};
    for (const auto &[listField, caption] : lists)
        if (field == listField)
            add(QString::fromLatin1(caption), QKeySequence(Qt::Key_F1), [this, f = listField] { OpenFieldList(f); });
    if (control == List(QsoList::AwardValueList))
        add(QStringLiteral("Select Award value"), QKeySequence(Qt::Key_F1), [this] { OpenFieldList(QsoField::AwardValue); });
    if (field == QsoField::CallNotes || field == QsoField::QsoNote) {
        QsoField note = *field;
        add(QStringLiteral("Edit Note"), QKeySequence(Qt::CTRL | Qt::Key_E), [this, note] { EditNote(note); });
        add(QStringLiteral("Add QSO Date"), QKeySequence(Qt::CTRL | Qt::Key_D), [this, note] { m_entry.AppendDate(note, false); });
        add(QStringLiteral("Add Today"), QKeySequence(Qt::CTRL | Qt::Key_T), [this, note] { m_entry.AppendDate(note, true); });
    }
    if (field == QsoField::Manager)
        add(QStringLiteral("Edit Manager Address"), QKeySequence(Qt::CTRL | Qt::Key_E), [this] { EditNote(QsoField::Manager); });
    if (std::optional<OtherQsosOf> what = otherQsosOf(control))
        add(QStringLiteral("Check other QSOs"), QKeySequence(Qt::ALT | Qt::Key_O), [this, w = *what] { m_entry.CheckOtherQsos(w); });
    if (!field && menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

// --- keys --------------------------------------------------------------------------------

std::optional<QsoField> TQSOForm::fieldOf(QObject *watched) const
{
    for (int i = 0; i < QsoFieldCount; ++i)
        if (watched == m_fields[static_cast<std::size_t>(i)])
            return static_cast<QsoField>(i);
    return std::nullopt;
}

namespace {

/// The meaning a key may have in a field beyond typing.
std::optional<FieldKey> fieldKeyOf(const QKeyEvent &key)
{
    if (key.modifiers() == Qt::ControlModifier)
        switch (key.key()) {
        case Qt::Key_E: return FieldKey::Editor;
        case Qt::Key_R: return FieldKey::RadioFrequency;
        case Qt::Key_D: return FieldKey::QsoDate;
        case Qt::Key_T: return FieldKey::Today;
        default: break;
        }
    if (key.key() == Qt::Key_Space && key.modifiers() == Qt::NoModifier)
        return FieldKey::Space;
    if (key.key() == Qt::Key_Up)
        return FieldKey::Up;
    if (key.key() == Qt::Key_Down)
        return FieldKey::Down;
    return std::nullopt;
}

} // namespace

bool TQSOForm::handleKey(QsoField field, const QKeyEvent &key)
{
    std::optional<FieldKey> fieldKey = fieldKeyOf(key);
    switch (fieldKey ? PressFieldKey(m_entry, field, *fieldKey) : KeyOutcome::NotTaken) {
    case KeyOutcome::NotTaken: return false;
    case KeyOutcome::Taken: break;
    case KeyOutcome::OpenEditor: EditNote(field); break;
    case KeyOutcome::MoveOn: focusNextChild(); break;
    }
    return true;
}

void TQSOForm::shareLogCommands()
{
    // Without them here Alt+S and Alt+B would reach the fields ("S" picks "Sat" in Band).
    QWidget *main = m_host.MainWindow();
    for (const char *name : {"Save1", "Backup1"})
        if (auto *action = main ? main->findChild<QAction *>(QLatin1String(name)) : nullptr)
            addAction(action);
}

bool TQSOForm::isWindowCommandKey(const QKeyEvent &key) const
{
    // A text field moves its cursor on Ctrl+Home and Ctrl+End; here they go to the first and last QSO.
    QKeySequence pressed(key.keyCombination());
    for (const char *name : {"First1", "Last1"})
        if (auto *action = findChild<QAction *>(QLatin1String(name)); action && action->shortcut() == pressed)
            return true;
    return false;
}

bool TQSOForm::eventFilter(QObject *watched, QEvent *event)
{
    std::optional<QsoField> field = fieldOf(watched);
    if (event->type() == QEvent::FocusIn && field)
        m_entry.Entered(*field);
    if (event->type() == QEvent::ShortcutOverride && isWindowCommandKey(*static_cast<QKeyEvent *>(event)))
        return true; // not taken by the field: the shortcut acts
    if (event->type() != QEvent::KeyPress)
        return TQsoWindowBase::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (m_host.QsoKeyPressed(*key)) // the function-key macros, stopping the keyer
        return true;
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
        if (field)
            OpenFieldList(*field);
        else if (watched == List(QsoList::AwardValueList))
            OpenFieldList(QsoField::AwardValue);
        return true;
    }
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier)) {
        bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        focusAlongTabOrder(static_cast<QWidget *>(watched), back ? -1 : 1);
        return true;
    }
    if (key->key() == Qt::Key_O && key->modifiers() == Qt::AltModifier) {
        if (std::optional<OtherQsosOf> what = otherQsosOf(watched))
            m_entry.CheckOtherQsos(*what);
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (field)
            m_entry.Leave(*field);
        m_entry.EnterPressed();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        m_entry.EscapePressed();
        return true;
    }
    if (field && handleKey(*field, *key))
        return true;
    if (!field && key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
        focusNextChild(); // Space moves on from the lists too
        return true;
    }
    return TQsoWindowBase::eventFilter(watched, event);
}

void TQSOForm::closeEvent(QCloseEvent *event)
{
    // The window never closes by itself: the main window closes the log, and the log takes the window with it.
    event->ignore();
    if (m_entry.AgreeToLeaveMode())
        m_host.Post(HostMessage::CloseLogRequested);
}

// --- registration ---------------------------------------------------------------------

namespace {

/// A companion maker that needs the QSO entry: none is made without a QSO window.
template <typename Make>
WindowHost::CompanionMaker withEntry(Make make)
{
    return [make](WindowHost &host) -> QWidget * {
        QsoEntry *entry = host.Entry();
        return entry ? make(*entry, host) : nullptr;
    };
}

} // namespace

void RegisterQsoWindows(WindowHost &host)
{
    RegisterBulkCommands(host);
    host.SetQsoWindowMaker([](TQsoData &log, WindowHost &h) { return new TQSOForm(log, h); });
    host.RegisterCompanion(CompanionId::SameCall,
                           withEntry([](QsoEntry &entry, WindowHost &h) { return new TSameCall(entry, h); }));
    host.RegisterCompanion(CompanionId::MasterCalls,
                           withEntry([](QsoEntry &entry, WindowHost &h) { return new TMasterCompanion(entry, h); }));
    for (SummaryKind kind : {SummaryKind::Country, SummaryKind::Zone, SummaryKind::State, SummaryKind::Iota,
                             SummaryKind::Grid, SummaryKind::Wpx, SummaryKind::County})
        host.RegisterCompanion(static_cast<CompanionId>(kind), withEntry([kind](QsoEntry &entry, WindowHost &h) {
                                   return new TXSummary(kind, entry, h);
                               }));
}

} // namespace vellum
