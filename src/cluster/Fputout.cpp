#include "Fputout.h"

#include "Fcluster.h"

#include "program/programcontext.h"
#include "host/Fnamedaction.h"
#include "host/Fwindowhost.h"
#include "host/Fwindowservices.h"
#include "config/configrecord.h"
#include "logstore/Ftext.h"
#include "logstore/daytime.h"
#include "logstore/fileio.h"
#include "logstore/outputpath.h"
#include "logstore/qsotables.h"
#include "logstore/services.h"
#include "qso/qsoentry.h"
#include "station/keyerservice.h"
#include "station/radioservice.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QShowEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

namespace vellum {

namespace {

constexpr int ColumnCount = 7;
const char *const ColumnNames[ColumnCount] = {"Freq", "Callsign", "Time", "QSX", "Remarks", "Spotter", "Date"};
constexpr int ColumnChars[ColumnCount] = {10, 12, 5, 10, 30, 12, 8};
constexpr Qt::Alignment ColumnAlignment[ColumnCount] = {Qt::AlignRight, Qt::AlignLeft, Qt::AlignHCenter,
                                                        Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft};
constexpr int OldSpotMinutes = 120;
const char *const AwardColours[3] = {"DXCC colors", "WAZ colors", "WPX colors"};
const AwardIndex ColourAwards[3] = {AwardDXCC, AwardWAZ, AwardWPX};

QColor colourOf(std::int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QString kiloHertz(double kHz, bool thousands)
{
    QString text = QString::number(kHz, 'f', 1);
    if (!thousands)
        return text;
    int point = static_cast<int>(text.indexOf('.'));
    for (int at = point - 3; at > 0 && text[at - 1].isDigit(); at -= 3)
        text.insert(at, ',');
    return text;
}

} // namespace

// --- the table ---------------------------------------------------------------------------

SpotTableModel::SpotTableModel(const SpotList &list, const TConfigRecord &config, QObject *parent)
    : QAbstractTableModel(parent), m_list(list), m_config(config)
{
}

int SpotTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_list.Count());
}

int SpotTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString SpotTableModel::text(const TSpotRecord &spot, int column) const
{
    switch (column) {
    case 0: return kiloHertz(spot.Freq, true);
    case 1: return ScreenText(spot.Call.view());
    case 2: return QString::fromStdString(FormatTime(spot.Time.get() * 60, false));
    case 3: return spot.Qsx.get() == 0 ? QString() : kiloHertz(spot.Qsx, false);
    case 4: return ScreenText(spot.Remarks.view()); // cp1252, as the spot record holds it
    case 5: return ScreenText(spot.Spotter.view());
    case 6: {
        auto format = static_cast<DateFormat>(std::clamp<int>(m_config.Personal_DateFormat, 1, 3));
        return QString::fromStdString(FormatDate(spot.Date, format, true));
    }
    }
    return {};
}

QVariant SpotTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TSpotRecord &spot = m_list.At(static_cast<std::size_t>(index.row()));
    int rank = spot.ClassNumber();
    QColor classColour = colourOf(m_config.SpotColors[static_cast<std::size_t>(rank - 1)]);
    bool inverted = rank <= 2; // new countries and modes stand out
    switch (role) {
    case Qt::DisplayRole: return text(spot, index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ColumnAlignment[index.column()] | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return inverted ? QVariant(QApplication::palette().color(QPalette::Base)) : QVariant(classColour);
    case Qt::BackgroundRole: return inverted ? QVariant(classColour) : QVariant();
    case Qt::UserRole: return rank;
    }
    return {};
}

QVariant SpotTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(ColumnNames[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void SpotTableModel::Reset()
{
    beginResetModel();
    endResetModel();
}

// --- talk messages -----------------------------------------------------------------------

TFTalkMessages::TFTalkMessages(SpotIntake &intake, QWidget *parent) : QWidget(parent, Qt::Window), m_intake(intake)
{
    setObjectName(QStringLiteral("TalkMessages"));
    setWindowTitle(QStringLiteral("Talk messages and announcements"));
    auto *layout = new QVBoxLayout(this);
    m_lines = new QListWidget(this);
    m_lines->setObjectName(QStringLiteral("TalkLines"));
    auto *clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("ClearTalk"));
    connect(clear, &QPushButton::clicked, this, [this] {
        m_intake.ClearTalk();
        ShowLines();
    });
    layout->addWidget(m_lines);
    layout->addWidget(clear);
    resize(520, 260);
}

void TFTalkMessages::ShowLines()
{
    m_lines->clear();
    for (const std::string &line : m_intake.TalkList())
        m_lines->addItem(ScreenText(line));
    m_lines->scrollToBottom();
}

// --- the spot list -------------------------------------------------------------------------

TPutoutW::TPutoutW(TClusterStation &station, TSpotListService &service, QWidget *parent)
    : QWidget(parent, Qt::Window), m_station(station), m_service(service), m_config(station.Config()),
      m_notifier(station.Notifier()), m_list(service.List()), m_ranker(service.Ranker())
{
    setObjectName(QStringLiteral("SpotList"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_model = new SpotTableModel(m_list, station.Config(), this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("SpotTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->setWordWrap(false);
    m_table->setContextMenuPolicy(Qt::NoContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { selectionMoved(); });
    // A double click grabs the spot the button went down on (see eventFilter), not the
    // row that lies under the pointer once new spots have moved the rows.
    m_table->viewport()->installEventFilter(this);
    m_table->installEventFilter(this);
    buildMenu();
    connect(&service, &TSpotListService::aboutToChange, this, [this] { m_kept = selectedArrival(); });
    connect(&service, &TSpotListService::changed, this, [this](bool added) { showList(added); });
    connect(&service, &TSpotListService::talked, this, [this] { talk(); });
    m_model->Reset();
    listChanged(true);
}

TPutoutW::~TPutoutW() { storeLayout(); }

void TPutoutW::showList(bool added)
{
    m_model->Reset();
    if (!added || m_holding)
        selectArrival(m_kept); // holding keeps the spot the user chose, wherever it went
    if (added)
        listChanged(!m_holding);
}

void TPutoutW::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_columnsSized)
        return;
    // The columns are sized once the window has its fonts: stored widths when all
    // seven are there, else the initial widths in characters.
    m_columnsSized = true;
    const TConfigRecord &config = m_config;
    bool stored = std::all_of(config.PACKETCOL.begin(), config.PACKETCOL.end(), [](const LeU16 &w) { return w.get() != 0; });
    int charWidth = m_table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    int total = 0;
    for (int column = 0; column < ColumnCount; ++column) {
        int width = stored ? config.PACKETCOL[static_cast<std::size_t>(column)].get() : ColumnChars[column] * charWidth + 12;
        m_table->setColumnWidth(column, width);
        total += width;
    }
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    resize(total + 24, height());
}

void TPutoutW::storeLayout()
{
    TConfigRecord &config = m_config;
    for (int column = 0; column < ColumnCount; ++column)
        config.PACKETCOL[static_cast<std::size_t>(column)] =
            static_cast<std::uint16_t>(std::clamp(m_table->columnWidth(column), 1, 65535));
}

void TPutoutW::HoldDisplay(bool hold) { m_table->setUpdatesEnabled(!hold); }

// --- selection and view ---------------------------------------------------------------------------

std::optional<TSpotRecord> TPutoutW::Selected() const
{
    int row = m_table->currentIndex().row();
    if (row < 0 || row >= static_cast<int>(m_list.Count()))
        return std::nullopt;
    return m_list.At(static_cast<std::size_t>(row));
}

std::optional<std::int32_t> TPutoutW::selectedArrival() const
{
    std::optional<TSpotRecord> spot = Selected();
    return spot ? std::optional<std::int32_t>(spot->Arrival.get()) : std::nullopt;
}

void TPutoutW::selectArrival(std::optional<std::int32_t> arrival)
{
    if (arrival)
        if (std::optional<std::size_t> row = m_list.RowOfArrival(*arrival))
            SelectRow(static_cast<int>(*row));
}

void TPutoutW::SelectRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_list.Count()))
        return;
    m_table->setCurrentIndex(m_model->index(row, 0));
    m_table->scrollTo(m_model->index(row, 0));
    selectionMoved();
}

void TPutoutW::listChanged(bool selectLast)
{
    if (selectLast && m_list.Count() > 0) {
        SelectRow(static_cast<int>(m_list.Count()) - 1);
        m_table->scrollToBottom();
    }
    updateCaption();
}

void TPutoutW::selectionMoved()
{
    std::optional<TSpotRecord> spot = Selected();
    if (!spot || spot->Arrival.get() == m_shownArrival)
        return;
    m_shownArrival = spot->Arrival;
    if (QsoEntry *entry = m_station.Host().Entry())
        entry->SpotCall(spot->Call.str(), spot->Date);
    if (m_config.Packet_ShowOnApp)
        QGuiApplication::setApplicationDisplayName(QString::fromLatin1(spot->Call.data(), static_cast<int>(spot->Call.size())));
}

void TPutoutW::SetHolding(bool holding)
{
    m_holding = holding;
    if (!holding && m_list.Count() > 0)
        m_table->scrollToBottom();
    updateCaption();
}

void TPutoutW::SetOrder(SpotOrder order)
{
    std::optional<std::int32_t> selected = selectedArrival();
    m_list.SetOrder(order);
    m_model->Reset();
    selectArrival(selected);
    if (order == SpotOrder::Frequency) {
        m_holding = true;
        if (RadioService *radio = runningRadio())
            radio->RequestPoll();
    }
    m_service.MarkChanged();
    updateCaption();
}

void TPutoutW::SetAward(AwardIndex award)
{
    m_ranker.SetAward(award);
    m_service.Rerank();
    updateCaption();
}

void TPutoutW::RadioFrequency(double kHz)
{
    if (!FollowsRadio())
        return;
    m_holding = true;
    if (std::optional<std::size_t> row = m_list.NearestTo(kHz))
        SelectRow(static_cast<int>(*row));
    updateCaption();
}

QString TPutoutW::Caption() const
{
    const char *award = m_ranker.Award() == AwardWAZ ? "WAZ" : m_ranker.Award() == AwardWPX ? "WPX" : "DXCC";
    QString caption = QStringLiteral("DX spots [%1] sorted by %2")
                          .arg(QString::fromLatin1(award), QString::fromLatin1(SpotOrderNames[static_cast<int>(m_list.Order())]));
    return m_holding ? caption + QStringLiteral(" (HOLDING)") : caption;
}

void TPutoutW::updateCaption() { setWindowTitle(Caption()); }

void TPutoutW::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_holding && m_list.Count() > 0)
        m_table->scrollToBottom();
}

// --- announcements and talk -----------------------------------------------------------------------

void TPutoutW::CancelAnnouncements() { m_service.CancelAnnouncements(); }

void TPutoutW::talk()
{
    int action = m_config.Packet_talkaction;
    if (action == 1 || action == 3)
        QApplication::beep();
    if (action < 2)
        return;
    bool created = !m_talk;
    ViewAnnouncements();
    if (action == 2 && created)
        activateWindow(); // the list keeps the focus
    if (action == 3) {
        if (QWidget *main = m_station.Host().MainWindow())
            main->showNormal();
        m_talk->raise();
    }
}

void TPutoutW::ViewAnnouncements()
{
    if (!m_talk)
        m_talk = new TFTalkMessages(m_service.Intake(), this);
    m_talk->ShowLines();
    m_talk->show();
}

// --- the radio ----------------------------------------------------------------------------------------

RadioService *TPutoutW::runningRadio() const
{
    auto *radio = m_station.Host().Context().Running().Find<RadioService>();
    return radio && radio->Running() ? radio : nullptr;
}

bool TPutoutW::radioRunning() const { return runningRadio() != nullptr; }

bool TPutoutW::tune(const TSpotRecord &spot, bool checkRange)
{
    RadioService *radio = runningRadio();
    if (!radio)
        return false;
    double freq = spot.Freq;
    double qsx = spot.Qsx;
    if (checkRange && (radio->OutOfRange(freq) || (qsx != 0 && radio->OutOfRange(qsx)))) {
        m_notifier.error("Bad frequency for radio");
        return false;
    }
    // Where the radio is now is read first, for "Return to last frequency".
    int mode = spot.Mode;
    radio->Read([self = QPointer<TPutoutW>(this), mode, freq, qsx](bool read) {
        RadioService *radio = self ? self->runningRadio() : nullptr;
        if (!radio)
            return;
        if (read)
            self->m_returnTo = radio->Last();
        bool split = qsx != 0 && qsx != freq;
        radio->Tune(mode, split, split ? qsx : freq, freq);
    });
    return true;
}

void TPutoutW::Grab(bool tuneRadio)
{
    if (std::optional<TSpotRecord> spot = Selected())
        grabSpot(*spot, tuneRadio);
}

void TPutoutW::grabSpot(const TSpotRecord &spot, bool tuneRadio)
{
    QsoEntry *entry = m_station.Host().Entry();
    if (tuneRadio || !entry)
        tune(spot, true);
    if (entry && entry->TakeSpot(spot.Call.str(), spot.Band, spot.Mode, spot.Freq))
        m_station.Host().FocusQsoWindow();
}

std::optional<TSpotRecord> TPutoutW::spotAt(const QPoint &viewportPosition) const
{
    int row = m_table->rowAt(viewportPosition.y());
    if (row < 0 || row >= static_cast<int>(m_list.Count()))
        return std::nullopt;
    return m_list.At(static_cast<std::size_t>(row));
}

void TPutoutW::pressed(const QMouseEvent &event)
{
    m_previousPress = m_lastPress;
    m_lastPress = {spotAt(event.position().toPoint()), event.timestamp()};
}

void TPutoutW::doubleClicked(const QMouseEvent &event)
{
    // The second press of a double click comes with it (same time): the first press
    // is where the user aimed, before new spots may have moved the rows.
    const PressedSpot &aimed = m_lastPress.timestamp == event.timestamp() ? m_previousPress : m_lastPress;
    std::optional<TSpotRecord> spot = aimed.spot ? aimed.spot : spotAt(event.position().toPoint());
    m_previousPress = m_lastPress = {};
    if (!spot)
        return;
    if (std::optional<std::size_t> row = m_list.RowOfArrival(spot->Arrival))
        SelectRow(static_cast<int>(*row));
    grabSpot(*spot, true);
}

void TPutoutW::Listen()
{
    std::optional<TSpotRecord> spot = Selected();
    if (!spot || !radioRunning())
        return;
    SetHolding(true);
    tune(*spot, false);
}

void TPutoutW::Monitor()
{
    std::optional<TSpotRecord> spot = Selected();
    if (!spot || !radioRunning())
        return;
    TConfigRecord &config = m_config;
    for (TScanChannel &channel : config.ScanChannel) {
        if (channel.InUse || !channel.Label.empty())
            continue;
        channel.InUse = true;
        channel.Label = (spot->Call.str() + " " + spot->Remarks.str()).substr(0, 20);
        channel.Freq = spot->Freq.get();
        channel.Freq2 = spot->Qsx.get();
        channel.Mode = static_cast<std::uint8_t>(RadioModeOf(spot->Mode)); // a channel holds a classic mode
        SetHolding(true);
        return;
    }
    m_notifier.warning("No free scanner channel available to monitor");
}

void TPutoutW::ReturnToLastFrequency()
{
    RadioService *radio = runningRadio();
    if (!radio || !m_returnTo)
        return; // nothing was tuned yet: the radio stays where it is
    RadioState back = *m_returnTo;
    radio->Tune(back.mode, back.split, back.secondKHz, back.rxKHz);
}

// --- list commands ----------------------------------------------------------------------------------------

void TPutoutW::DeleteSelected()
{
    int row = m_table->currentIndex().row();
    if (row < 0 || row >= static_cast<int>(m_list.Count()))
        return;
    m_list.Remove(static_cast<std::size_t>(row));
    m_model->Reset();
    m_service.MarkChanged();
    SelectRow(std::min(row, static_cast<int>(m_list.Count()) - 1));
}

void TPutoutW::ClearAll()
{
    m_list.Clear();
    m_model->Reset();
    m_service.MarkChanged();
    updateCaption();
}

void TPutoutW::DeleteOld()
{
    if (m_list.RemoveOlderThan(TodayDayNumber(), static_cast<int>(NowUtcSeconds() / 60), OldSpotMinutes) > 0) {
        m_model->Reset();
        m_service.MarkChanged();
    }
}

bool TPutoutW::WriteSpots(const std::string &fileName)
{
    if (std::optional<OutputRefusal> refusal = OutputGuard().Check(fileName)) {
        m_notifier.error(refusal->Text());
        return false;
    }
    std::error_code error;
    std::filesystem::path parent = std::filesystem::path(fileName).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, error);
    std::string text;
    for (std::size_t row = 0; row < m_list.Count(); ++row)
        text += SpotCsvLine(m_list.At(row)) + "\r\n";
    try {
        WriteWholeFile(fileName, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()), false);
    } catch (const std::exception &failure) {
        m_notifier.error(std::string("The spots could not be written:\r") + failure.what());
        return false;
    }
    m_notifier.information(SpotsWrittenText(m_list.Count()));
    return true;
}

void TPutoutW::chooseFileAndWrite()
{
    if (m_list.Count() == 0)
        return;
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Write spots to File"), QString(),
                                                QStringLiteral("Comma separated (*.csv)"));
    if (!file.isEmpty())
        WriteSpots(file.toStdString());
}

// --- menu and keys -------------------------------------------------------------------------------------------

void TPutoutW::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("SpotMenu"));
    auto add = [this](const char *name, const char *caption, QKeySequence key, auto handler) {
        // The key is shown in the menu; the keys are taken by keyPressEvent.
        QAction *action = AddNamedMenuAction(m_menu, QString::fromLatin1(name), QString::fromLatin1(caption), key,
                                             Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    add("DeleteSpot", "Delete", QKeySequence(Qt::CTRL | Qt::Key_D), [this] { DeleteSelected(); });
    add("GrabAndSetRadio", "Grab spot and set radio", QKeySequence(Qt::Key_Return), [this] { Grab(true); });
    add("GrabOnly", "Grab spot only", QKeySequence(Qt::ALT | Qt::Key_Return), [this] { Grab(false); });
    QAction *listen = add("Listen", "Listen", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { Listen(); });
    QAction *monitor = add("Monitor", "Monitor", QKeySequence(Qt::CTRL | Qt::Key_M), [this] { Monitor(); });
    QAction *back = add("ReturnToLastFreq", "Return to last Freq", QKeySequence(Qt::CTRL | Qt::Key_Return),
                        [this] { ReturnToLastFrequency(); });
    QMenu *sort = m_menu->addMenu(QStringLiteral("Sort"));
    auto *orders = new QActionGroup(sort);
    for (int order = 0; order < SpotOrderCount; ++order) {
        QAction *action = sort->addAction(QString::fromLatin1(SpotOrderNames[order]));
        action->setObjectName(QStringLiteral("Sort%1").arg(QString::fromLatin1(SpotOrderNames[order])));
        action->setCheckable(true);
        orders->addAction(action);
        connect(action, &QAction::triggered, this, [this, order] { SetOrder(static_cast<SpotOrder>(order)); });
    }
    add("ToggleHolding", "Toggle holding", QKeySequence(Qt::Key_Insert), [this] { SetHolding(!m_holding); });
    add("ViewAnnouncements", "View announcements", QKeySequence(), [this] { ViewAnnouncements(); });
    m_menu->addSeparator();
    auto *awards = new QActionGroup(m_menu);
    for (int i = 0; i < 3; ++i) {
        QAction *action = add(AwardColours[i], AwardColours[i], QKeySequence(), [this, i] { SetAward(ColourAwards[i]); });
        action->setCheckable(true);
        action->setChecked(i == 0);
        awards->addAction(action);
    }
    m_menu->addSeparator();
    add("CancelAnnouncements", "Cancel spot announcements", QKeySequence(Qt::Key_Escape), [this] { CancelAnnouncements(); });
    add("ClearAllSpots", "Clear All Spots", QKeySequence(), [this] { ClearAll(); });
    add("DeleteOldSpots", "Delete old spots (2 Hrs)", QKeySequence(), [this] { DeleteOld(); });
    add("WriteSpotsToFile", "Write spots to File", QKeySequence(), [this] { chooseFileAndWrite(); });
    connect(m_menu, &QMenu::aboutToShow, this, [this, listen, monitor, back, orders] {
        bool radio = radioRunning();
        listen->setEnabled(radio);
        monitor->setEnabled(radio);
        back->setEnabled(radio);
        orders->actions().at(static_cast<int>(m_list.Order()))->setChecked(true);
    });
}

void TPutoutW::contextMenuEvent(QContextMenuEvent *event) { m_menu->popup(event->globalPos()); }

bool TPutoutW::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress && commandKey(static_cast<QKeyEvent *>(event)))
        return true;
    if (watched == m_table->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonPress) {
                pressed(*mouse);
            } else {
                doubleClicked(*mouse);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPutoutW::keyPressEvent(QKeyEvent *event)
{
    if (!commandKey(event))
        QWidget::keyPressEvent(event);
}

bool TPutoutW::commandKey(QKeyEvent *event)
{
    QKeyCombination combination = event->keyCombination();
    if (combination.key() == Qt::Key_Enter) // the keypad's Enter works as Return does
        combination = QKeyCombination(combination.keyboardModifiers() & ~Qt::KeypadModifier, Qt::Key_Return);
    QKeySequence pressed(combination);
    for (QAction *action : m_menu->findChildren<QAction *>())
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
            action->trigger();
            return true;
        }
    return false;
}

} // namespace vellum
