#pragma once
// "Setup Parameters": the sixteen pages of settings, built from the control
// table of setupcontrols.h (each widget's object name is its control name).
// The dialog edits a copy of the configuration; "Save Changes and Exit" puts
// the copy in force (SetupSaver), "Cancel Changes and Exit" drops it. "Write
// INI File" and "Merge INI file" exchange the copy with an INI text file.
//
// Buttons: "SaveExit", "CancelExit", "WriteIni", "MergeIni", "CalcFromGrid",
// "CalcFromLongLat"; the pages "SetupPages" (a tab widget whose tab bar is
// hidden) with their list at the side "SetupPageList", where every page is in
// view without scrolling; the spot colour samples
// "SpotColor1".."SpotColor6"; the font group of the Screen page "ScreenFonts";
// the online callbook's settings on the "Ext Data" page "OnlineCallbook"
// (saved with "Save Changes and Exit" to their own file, never to an INI file).
// Beside the radio's and the rotator's COM port the device of that port
// ("RadioDevice", "RotatorDevice", saved to the ports file); for a radio that
// talks to the rig-control daemon the group "RigDaemonGroup" (the daemon's
// model "RigModelFilter", "RigModel", speed "RigSpeed" and address "RigAddress"),
// for the rotator daemon "RotatorDaemonGroup" ("RotModelFilter", "RotModel",
// "RotSpeed"), saved to the daemon settings file. On the award pages (and for
// VUCC on the Station page) the confirmations the award counts
// ("AwardConfirmations_DXCC", "AwardConfirmations_DXCC_Eqsl", ...), the same
// choice as File > "Award Confirmations...", saved to its own file.

#include "setup/setupcontrols.h"

#include "callbook/onlinecallbook.h"
#include "setup/setupchanges.h"
#include "station/daemonsetup.h"
#include "station/portmap.h"

#include <QDialog>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QWidget;

namespace vellum {

struct GeoPoint;
class TDaemonChooser;
class TOnlineSettingsEditor;
class TPortChooser;
class SetupConfirmations;
class WindowHost;

/// The file dialogs of the setup dialog; tests script them.
class SetupFileChooser {
public:
    virtual ~SetupFileChooser() = default;
    /// The INI file to write, starting from proposed; empty when cancelled.
    virtual QString IniToWrite(QWidget *parent, const QString &proposed) = 0;
    /// The INI file to merge, starting in dir; empty when cancelled.
    virtual QString IniToMerge(QWidget *parent, const QString &dir) = 0;
};

class TSetupDialog : public QDialog {
    Q_OBJECT
public:
    /// Shows the settings of host's configuration; chooser null: the standard file dialogs.
    explicit TSetupDialog(WindowHost &host, SetupFileChooser *chooser = nullptr, QWidget *parent = nullptr);
    ~TSetupDialog() override;

    /// Makes the page with this caption the current one (the first page when none has it).
    void ShowPage(const QString &caption);
    /// The dialog's copy of the settings, with the page shown stored into it.
    const TConfigRecord &Copy();

    void SaveAndExit();
    void CancelAndExit();
    void WriteIniFile();
    void MergeIniFile();
    void CalculateFromGrid();
    void CalculateFromLongLat();
    /// Whether the home position follows the grid locator as it is typed: until
    /// the user types a position, when the position is the locator's (or the
    /// built-in one).
    bool PositionFollowsGrid() const { return m_positionFollowsGrid && !m_positionTyped; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Bound {
        const SetupControl *control;
        QWidget *widget;
    };
    void buildPages();
    QWidget *buildPageList();
    void fitPageList();
    QWidget *buildPage(const SetupPage &page);
    QWidget *makeWidget(const SetupControl &control, QWidget *parent);
    void addExtras(const SetupPage &page, QWidget *pageWidget);
    void addSpotColours(QWidget *pageWidget);
    void addOnlineSettings(QWidget *pageWidget);
    void saveOnlineSettings();
    void addDeviceChooser(QWidget *pageWidget, const char *comField, const char *name);
    QWidget *addDaemonGroup(QWidget *pageWidget, const char *name, const char *title, TDaemonChooser *chooser);
    void showDaemonGroups();
    /// Writes the ports and daemon files when they changed; what they changed restarts.
    SetupChanges saveOutsideSettings();
    void pageChanged(int index);
    void loadPage(int index);
    void storePage(int index);
    void loadControl(const Bound &bound);
    void storeControl(const Bound &bound);
    /// Why a field refuses what it shows (a number out of range, a callsign or
    /// locator that is none); nothing when it is taken.
    std::optional<std::string> fieldProblem(const SetupControl &control, const QWidget *field) const;
    /// Says why the field refuses its value; whether it is taken.
    bool checkField(const SetupControl &control, QWidget *field);
    /// The first field of the shown page that refuses its value; null when none does.
    const Bound *refusedField() const;
    void cutoffBandChanged(int item);
    void watchPosition(QWidget *pageWidget);
    void gridTyped(const QString &text);
    void showPosition(const GeoPoint &point);
    void radioTypeChanged();
    void showRadioDefaults();
    void chooseFont(QWidget *nameField);
    void chooseSpotColour(int colourClass);
    void showSpotColours();
    void chooseQslProgram();
    void appendCountryPrefix();
    QWidget *field(const char *name) const;

    WindowHost &m_host;
    SetupFileChooser *m_chooser;
    std::unique_ptr<SetupFileChooser> m_defaultChooser;
    TConfigRecord m_copy;
    std::vector<SetupPage> m_pages;
    std::vector<std::vector<Bound>> m_bound; ///< the widgets of each page
    QTabWidget *m_tabs = nullptr;
    QListWidget *m_pageList = nullptr;
    int m_shownPage = 0;
    int m_cutoffBand = 1; ///< the band whose CW cutoff the QSO page shows
    bool m_merged = false;
    bool m_positionFollowsGrid = false; ///< the stored position is the grid's (or the built-in one)
    bool m_positionTyped = false;       ///< the user typed longitude or latitude in this dialog
    bool m_loading = false;
    QString m_radioNotes;
    TOnlineSettingsEditor *m_online = nullptr;
    PortMap m_ports, m_portsShown;                    ///< as edited, as read from their file
    DaemonSettingsFile m_daemons, m_daemonsShown;     ///< the same
    TDaemonChooser *m_rigDaemon = nullptr, *m_rotatorDaemon = nullptr;
    QLineEdit *m_rigAddress = nullptr;
    OnlineCallbookSettings m_onlineShown; ///< as read from their file
    std::unique_ptr<SetupConfirmations> m_confirmations; ///< the award pages' confirmation choices
};

} // namespace vellum
