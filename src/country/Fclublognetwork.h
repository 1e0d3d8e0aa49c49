#pragma once
// Club Log's country data fetched with the user's API key (Qt Network, no widgets).
// A failure is one sentence that never holds the key.

#include "clublogdownload.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace vellum {

class ClubLogDownloader : public QObject {
    Q_OBJECT
public:
    /// The file's bytes, or (bytes empty) why there are none.
    using Done = std::function<void(std::vector<std::uint8_t> bytes, std::string failure)>;
    explicit ClubLogDownloader(QObject *parent = nullptr);
    ~ClubLogDownloader() override;

    /// Fetches the current file with the settings' key; done is called once, later.
    void Download(const ClubLogSettings &settings, Done done);
    bool Busy() const { return m_reply != nullptr; }

private:
    void answered();
    std::string failure(const QNetworkReply &reply) const;

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    std::string m_apiKey;
    int m_timeoutSeconds = 120;
    Done m_done;
};

} // namespace vellum
