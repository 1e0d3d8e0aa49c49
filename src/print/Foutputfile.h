#pragma once
// A file made by a Qt writer (QPdfWriter, QImage::save) that appears whole or not
// at all: a device over the program's SafeFileWriter. Every write goes to a
// temporary file beside the target and is checked (a Qt writer does not look at
// what its writes return: a full disk would leave a cut file); only a file whose
// every write succeeded is synced and renamed over the target.

#include "logstore/fileio.h"

#include <QIODevice>

#include <memory>
#include <string>

namespace vellum {

class TemporaryOutputFile : public QIODevice {
public:
    /// Opens the temporary file beside target (a failure is kept for Commit).
    explicit TemporaryOutputFile(const std::string &target);
    /// Removes the temporary file unless it was committed.
    ~TemporaryOutputFile() override;

    /// Throws EFileError naming the target when a write failed, nothing was written
    /// (a PDF writer that never began a page) or the file cannot be put in place;
    /// the old file then stays as it was.
    void Commit();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    std::string m_target;
    std::unique_ptr<SafeFileWriter> m_writer;
    std::string m_failure; ///< the first failure, empty while all is well
    bool m_wroteAny = false;
};

} // namespace vellum
