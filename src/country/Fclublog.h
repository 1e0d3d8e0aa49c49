#pragma once
// "Club Log Country Data" (File > Databases): takes a cty.xml (plain or gzip) into
// the program directory, read on a worker thread; then resolution follows it and
// the open log is resolved again, with the list of what moved shown and savable.

#include "Freference.h"
#include "clublogfile.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <thread>

class QLabel;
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
    /// Whether a file is being read.
    bool Busy() const { return m_reader.joinable(); }

signals:
    void fileRead();

private:
    void chooseFile();
    void takeReadFile();
    void showResult(const ClubLogResolution &dated, const ReResolution *moved);
    void saveList();

    ClubLogTargets m_targets;
    ReferenceServices m_services;
    std::thread m_reader;
    std::vector<std::uint8_t> m_bytes;         ///< the file read (worker, then this thread)
    std::unique_ptr<ClubLogResolution> m_read; ///< what the worker made of it
    std::string m_failure;                     ///< why it could not be read
    QLabel *m_status;
    QPlainTextEdit *m_list;
    QPushButton *m_open;
    QPushButton *m_save;
};

/// Registers "Club Log Country Data..." in the Databases menu of host.
void RegisterClubLogItem(WindowHost &host);

} // namespace vellum
