#pragma once
// "Club Log Country Data" (File > Databases): takes a cty.xml (plain or gzip) into
// the program directory, read on a worker thread; then resolution follows it and
// the open log is resolved again, with the list of what moved shown and savable.

#include "Fclublognetwork.h"
#include "Freference.h"
#include "clublogfile.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vellum {

class CountryResolver;
class WindowHost;

/// What the window changes: the resolver the program resolves with and the open log.
struct ClubLogTargets {
    const CountryResolver &resolver;
    /// Puts a newly read file in force on resolver (and keeps it as long as resolver uses it).
    std::function<void(std::unique_ptr<ClubLogResolution>)> useFile;
    TQsoData *log = nullptr; ///< the open log, resolved again after the file; null: none
};

class TClubLogDialog : public QDialog {
    Q_OBJECT
public:
    TClubLogDialog(ClubLogTargets targets, ReferenceServices services, QWidget *parent = nullptr);
    ~TClubLogDialog() override;

    /// Reads fileName on the worker thread; the answer arrives through fileRead.
    void TakeIn(const QString &fileName);
    /// Fetches the current file with the stored API key (a key typed in the window
    /// is stored first, then cleared from it), then takes it in as TakeIn does.
    void Download();
    /// Whether a file is being fetched or read.
    bool Busy() const { return m_reader.joinable() || m_downloader.Busy() || m_downloading; }

signals:
    void fileRead();

private:
    void chooseFile();
    /// Makes the Club Log data of the bytes fetch gives on the worker thread (name: for messages).
    void readOnWorker(std::function<std::vector<std::uint8_t>()> fetch, std::string name);
    void setRunning(const QString &what);
    void takeReadFile();
    void showResult(const ClubLogResolution &dated, const ReResolution *moved);
    void saveList();

    ClubLogTargets m_targets;
    ReferenceServices m_services;
    std::thread m_reader;
    ClubLogDownloader m_downloader;
    bool m_downloading = false;
    std::vector<std::uint8_t> m_bytes;         ///< the file read (worker, then this thread)
    std::unique_ptr<ClubLogResolution> m_read; ///< what the worker made of it
    std::string m_failure;                     ///< why it could not be read
    QLabel *m_status;
    QPlainTextEdit *m_list;
    QLineEdit *m_apiKey;
    QPushButton *m_open;
    QPushButton *m_download;
    QPushButton *m_save;
};

/// Registers "Club Log Country Data..." in the Databases menu of host.
void RegisterClubLogItem(WindowHost &host);

} // namespace vellum
