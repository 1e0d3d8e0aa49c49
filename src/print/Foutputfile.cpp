#include "Foutputfile.h"

namespace vellum {

TemporaryOutputFile::TemporaryOutputFile(const std::string &target) : m_target(target)
{
    try {
        m_writer = std::make_unique<SafeFileWriter>(target);
    } catch (const EFileError &error) {
        m_failure = error.what();
    }
    open(QIODevice::WriteOnly);
}

TemporaryOutputFile::~TemporaryOutputFile() = default;

qint64 TemporaryOutputFile::readData(char *, qint64) { return -1; }

qint64 TemporaryOutputFile::writeData(const char *data, qint64 size)
{
    if (!m_failure.empty())
        return -1;
    try {
        m_writer->Stream().Write(data, static_cast<std::size_t>(size));
        m_wroteAny = m_wroteAny || size > 0;
        return size;
    } catch (const EFileError &error) {
        // The message names the temporary file; the user knows the target.
        const std::string why = error.what();
        m_failure = "Cannot write " + m_target + ": " + why.substr(why.rfind(": ") + 2);
        setErrorString(QString::fromStdString(m_failure));
        return -1;
    }
}

void TemporaryOutputFile::Commit()
{
    close();
    if (!m_failure.empty())
        throw EFileError(m_failure);
    if (!m_wroteAny)
        throw EFileError("Cannot write " + m_target + ": nothing was printed into it");
    m_writer->Commit(false);
}

} // namespace vellum
