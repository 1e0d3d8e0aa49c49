#pragma once
// The spot list of the run without a window: the list with its file
// (SAVE/VELLUM.PUT), the ranking against the award standing, the queue of received
// lines worked through at idle time, and the announcements of new spots. The
// cluster makes it while a terminal feeds it; the "DX spots" window only shows it.

#include "spotintake.h"
#include "spotlist.h"
#include "spotservice.h"

#include <QObject>

#include <cstddef>
#include <string>

namespace vellum {

class TClusterStation;
class UserNotifier;

class TSpotListService : public QObject {
    Q_OBJECT
public:
    /// Reads the spot file (warning about one it cannot use) and restores the sort order.
    explicit TSpotListService(TClusterStation &station);
    /// Writes the spot file when the list changed and stores the sort order in the settings.
    ~TSpotListService() override;

    /// A received line; dropped while the log is being read.
    void Receive(const std::string &line);
    /// Works through the waiting lines (at idle time, while the keyer is idle).
    void ProcessQueue();
    /// A spot decoded by another program: ranked and added as a received spot is.
    void AddDecodedSpot(const DecodedSpotReport &report);
    /// Reads a file of spot lines as if received.
    void FeedFile(const std::string &fileName);
    /// Every spot's class again (the log or its standing changed).
    void Rerank();
    /// The next idle step ranks every spot again.
    void RequestRerank() { m_rankDue = true; }
    /// The list follows a new capacity from the settings.
    void SettingsChanged();
    /// The list was edited by its window (a spot deleted, the list cleared).
    void MarkChanged() { m_changed = true; }
    /// Writes the spot file when the list changed; false when the write failed.
    bool SaveSpotFile();
    bool Changed() const { return m_changed; }
    void CancelAnnouncements();
    /// Spots announced since the list was made (by beep, CW or sound).
    std::size_t Announced() const { return m_announced; }

    SpotList &List() { return m_list; }
    const SpotList &List() const { return m_list; }
    SpotRanker &Ranker() { return m_ranker; }
    SpotIntake &Intake() { return m_intake; }

signals:
    /// The list is about to change: a window notes the spot it shows.
    void aboutToChange();
    /// The list changed; added: new spots came in (else the same spots, ranked again).
    void changed(bool added);
    /// Talk messages or announcements matched a warning pattern.
    void talked();

private:
    void loadSpotFile();
    void afterAdding(bool added);
    void announce(const TSpotRecord &spot);

    TClusterStation &m_station;
    // Held from the start: the list may go while the program is being taken down.
    TConfigRecord &m_config;
    UserNotifier &m_notifier;
    SpotList m_list;
    SpotRanker m_ranker;
    SpotIntake m_intake;
    bool m_suspended = true;
    bool m_changed = false;
    bool m_rankDue = false;
    std::size_t m_announced = 0;
};

/// The spot file of the program: SAVE/VELLUM.PUT.
std::string SpotFileName();

} // namespace vellum
