#pragma once
// The spot list window "DX spots": a view of the spot list service - its spots,
// ranked against the award standing and coloured by class, with the commands that
// tune the radio to a spot, hand it to the QSO window or keep it in a scanner
// channel; and the window of talk messages and announcements. Closing the window
// hides it; the list goes on.

#include "Fspotlistservice.h"
#include "spotintake.h"
#include "spotlist.h"

#include "station/radioservice.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QListWidget;
class QMenu;
class QMouseEvent;
class QTableView;

namespace vellum {

class TClusterStation;
class Tsndthread;
class UserNotifier;

/// The list as a table: only the rows shown are formatted.
class SpotTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SpotTableModel(const SpotList &list, const TConfigRecord &config, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Reset();

private:
    QString text(const TSpotRecord &spot, int column) const;
    const SpotList &m_list;
    const TConfigRecord &m_config;
};

/// "Talk messages and announcements".
class TFTalkMessages : public QWidget {
    Q_OBJECT
public:
    explicit TFTalkMessages(SpotIntake &intake, QWidget *parent = nullptr);
    void ShowLines();

private:
    SpotIntake &m_intake;
    QListWidget *m_lines;
};

class TPutoutW : public QWidget {
    Q_OBJECT
public:
    TPutoutW(TClusterStation &station, TSpotListService &service, QWidget *parent = nullptr);
    /// Stores the column widths in the settings.
    ~TPutoutW() override;

    /// Page mode holds the display while a page is read.
    void HoldDisplay(bool hold);

    TSpotListService &Service() const { return m_service; }
    const SpotList &List() const { return m_list; }
    SpotIntake &Intake() { return m_service.Intake(); }
    QTableView *Table() const { return m_table; }
    std::optional<TSpotRecord> Selected() const;
    void SelectRow(int row);

    bool Holding() const { return m_holding; }
    void SetHolding(bool holding);
    void SetOrder(SpotOrder order);
    void SetAward(AwardIndex award);
    bool FollowsRadio() const { return m_list.Order() == SpotOrder::Frequency; }
    /// The radio's frequency while the list follows it: the nearest spot is selected.
    void RadioFrequency(double kHz);

    // The commands of the popup menu.
    void DeleteSelected();
    void Grab(bool tuneRadio);
    void Listen();
    void Monitor();
    void ReturnToLastFrequency();
    void ClearAll();
    void DeleteOld();
    bool WriteSpots(const std::string &fileName);
    void ViewAnnouncements();
    void CancelAnnouncements();

    QString Caption() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildMenu();
    /// A key of the popup menu's commands; true when it ran one.
    bool commandKey(QKeyEvent *event);
    void storeLayout();
    /// The service's list changed: shown again, the selection kept or on the newest spot.
    void showList(bool added);
    void listChanged(bool selectLast);
    void selectionMoved();
    /// The arrival number of the selected spot, and the selection back on that spot.
    std::optional<std::int32_t> selectedArrival() const;
    void selectArrival(std::optional<std::int32_t> arrival);
    void talk();
    /// Hands a spot to the QSO window, tuning the radio first when asked (or when no QSO window takes it).
    void grabSpot(const TSpotRecord &spot, bool tuneRadio);
    /// The spot on the row at a position of the table's viewport.
    std::optional<TSpotRecord> spotAt(const QPoint &viewportPosition) const;
    /// A double click grabs the spot that was under the pointer when the button first went down.
    void pressed(const QMouseEvent &event);
    void doubleClicked(const QMouseEvent &event);
    /// The radio when one runs; null otherwise.
    RadioService *runningRadio() const;
    bool radioRunning() const;
    /// Asks the radio to go to the spot (its QSX in split); false when no radio runs or
    /// the spot lies beyond its range.
    bool tune(const TSpotRecord &spot, bool checkRange);
    void chooseFileAndWrite();
    void updateCaption();

    TClusterStation &m_station;
    TSpotListService &m_service;
    // Held from the start: the window may close while the program is being taken down.
    TConfigRecord &m_config;
    UserNotifier &m_notifier;
    SpotList &m_list;
    SpotRanker &m_ranker;
    SpotTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QMenu *m_menu = nullptr;
    QPointer<TFTalkMessages> m_talk;
    bool m_holding = false;
    bool m_columnsSized = false;
    std::optional<std::int32_t> m_kept; ///< the spot shown when the list began to change
    struct PressedSpot {
        std::optional<TSpotRecord> spot; ///< the spot under the pointer when the left button went down
        quint64 timestamp = 0;
    };
    PressedSpot m_lastPress, m_previousPress;
    std::int32_t m_shownArrival = -1;
    std::optional<RadioState> m_returnTo;
};

} // namespace vellum
