#include "Fspotlistservice.h"

#include "Fcluster.h"
#include "Fspotsound.h"
#include "spotannounce.h"

#include "program/programcontext.h"
#include "host/Fwindowhost.h"
#include "config/configrecord.h"
#include "logstore/cp1252.h"
#include "logstore/daytime.h"
#include "logstore/paths.h"
#include "logstore/services.h"
#include "station/keyerservice.h"
#include "station/morsesender.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

namespace vellum {

namespace {

constexpr int QueueSliceMs = 50;

} // namespace

std::string SpotFileName() { return SaveDir() + "/VELLUM.PUT"; }

TSpotListService::TSpotListService(TClusterStation &station)
    : QObject(&station), m_station(station), m_config(station.Config()), m_notifier(station.Notifier()),
      m_list(station.Config().Packet_max_putout),
      m_ranker(station.Host().Context().Awards(), station.Config(), [&station] { return station.Host().Context().Log(); }),
      m_intake(m_list, m_ranker, station.Config(), station.Host().Context().Resolver())
{
    setObjectName(QStringLiteral("SpotListService"));
    loadSpotFile();
}

TSpotListService::~TSpotListService()
{
    SaveSpotFile();
    m_config.SpotSortOrder = static_cast<std::uint8_t>(m_list.Order());
}

void TSpotListService::loadSpotFile()
{
    m_suspended = true;
    SpotFileContents contents;
    try {
        contents = ReadSpotFile(SpotFileName());
    } catch (const std::exception &error) {
        m_notifier.error(std::string("The spot file could not be read:\r") + error.what());
    }
    if (contents.state == SpotFileState::Incompatible)
        m_notifier.warning("Incompatible DXSPOT file ignored");
    if (contents.state == SpotFileState::Damaged)
        m_notifier.warning("The spot file is damaged: the spots it held whole were read.\rThe file was kept as " +
                           contents.setAsideAs);
    for (TSpotRecord &spot : contents.spots)
        m_intake.Recompute(spot);
    if (m_config.Packet_IgnoreGray)
        std::erase_if(contents.spots, [](const TSpotRecord &spot) { return spot.Class == '6'; });
    m_list.Load(std::move(contents.spots));
    int order = m_config.SpotSortOrder;
    m_list.SetOrder(order < SpotOrderCount ? static_cast<SpotOrder>(order) : SpotOrder::Time);
    m_changed = contents.state != SpotFileState::Read && contents.state != SpotFileState::Missing;
    m_suspended = false;
}

bool TSpotListService::SaveSpotFile()
{
    if (!m_changed)
        return true;
    try {
        WriteSpotFile(SpotFileName(), m_list.Spots(), m_config.DefQSO_Cycle);
        m_changed = false;
        return true;
    } catch (const std::exception &error) {
        m_notifier.error(std::string("The spot file could not be written:\r") + error.what());
        return false;
    }
}

// --- lines in ---------------------------------------------------------------------------------

void TSpotListService::Receive(const std::string &line)
{
    if (!m_suspended && !m_station.Host().LogReading())
        m_intake.Queue(line);
}

void TSpotListService::FeedFile(const std::string &fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        m_notifier.error("The spot file " + fileName + " could not be read");
        return;
    }
    // A text file like any other: UTF-8 when it is well-formed UTF-8, else cp1252; the spot list takes cp1252.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ForEachTextFileLine(bytes, [this](int, const DecodedText &line) { Receive(line.cp1252); });
}

void TSpotListService::ProcessQueue()
{
    if (m_rankDue)
        Rerank();
    if (m_intake.Waiting() == 0 || m_station.Host().LogReading())
        return;
    emit aboutToChange();
    bool added = false;
    bool talked = false;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(QueueSliceMs);
    std::string line;
    while (std::chrono::steady_clock::now() < until && m_intake.TakeLine(line)) {
        LineOutcome outcome = m_intake.ProcessLine(line);
        talked = talked || outcome.kind == LineKind::Talk;
        if (outcome.added == SpotAdded::Dropped)
            continue;
        added = true;
        if (outcome.announce)
            announce(outcome.spot);
    }
    afterAdding(added);
    if (talked)
        emit this->talked();
    if (m_intake.Waiting() > 0) // more to do: come back after the events that wait
        QTimer::singleShot(0, this, [this] { ProcessQueue(); });
}

void TSpotListService::afterAdding(bool added)
{
    if (!added)
        return;
    m_changed = true;
    m_station.Host().Post(HostMessage::BackupDue);
    emit changed(true);
}

void TSpotListService::AddDecodedSpot(const DecodedSpotReport &report)
{
    if (m_suspended || m_station.Host().LogReading() || !IsSpotCallsign(report.call) || report.call.size() > 12)
        return;
    TSpotRecord spot;
    spot.Freq = report.kHz;
    spot.Call = report.call;
    spot.Spotter = report.spotter;
    spot.Remarks = std::string_view(report.remarks).substr(0, 33);
    spot.Date = TodayDayNumber();
    spot.Time = static_cast<std::uint16_t>(std::clamp(report.minutes, 0, 1439));
    m_intake.Recompute(spot);
    if (spot.Band == 0)
        return;
    if (report.mode > 0) { // the program said which mode it decoded
        spot.Mode = static_cast<std::uint8_t>(report.mode);
        spot.Class = m_ranker.ClassOf(spot);
    }
    emit aboutToChange();
    LineOutcome outcome = m_intake.AddSpot(spot);
    if (outcome.announce)
        announce(outcome.spot);
    afterAdding(outcome.added != SpotAdded::Dropped);
}

void TSpotListService::Rerank()
{
    m_rankDue = false;
    emit aboutToChange();
    m_list.ChangeEach([this](TSpotRecord &spot) { spot.Class = m_ranker.ClassOf(spot); });
    if (m_config.Packet_IgnoreGray)
        m_list.RemoveIf([](const TSpotRecord &spot) { return spot.Class == '6'; });
    emit changed(false);
}

void TSpotListService::SettingsChanged()
{
    std::size_t before = m_list.Count();
    m_list.SetCapacity(m_config.Packet_max_putout);
    if (m_list.Count() != before)
        m_changed = true;
    Rerank();
}

// --- announcements -----------------------------------------------------------------------------

void TSpotListService::announce(const TSpotRecord &spot)
{
    ++m_announced;
    auto voice = static_cast<SpotVoice>(m_config.Packet_DXVoice.get());
    if (voice == SpotVoice::SystemBeep) {
        QApplication::beep();
        return;
    }
    if (voice == SpotVoice::CwAnnounce) {
        if (auto *keyer = m_station.Host().Context().Running().Find<KeyerService>())
            keyer->QueueText(CwAnnouncement(spot));
        return;
    }
    m_station.Announcer().Queue(spot);
}

void TSpotListService::CancelAnnouncements() { m_station.Announcer().Cancel(); }

} // namespace vellum
