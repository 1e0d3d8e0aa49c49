#pragma once
// The network side of the QRZ.com logbook's confirmations: the FETCH requests of
// every page of the user's logbook (qrzconfirm.h) posted one after the other with
// QNetworkAccessManager, each answer read by the service's reader
// (serviceprotocol.h). Asynchronous, cancellable, a time limit for each request;
// a failure comes back as one sentence that never holds the API key.

#include "qrzconfirmfetch.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace vellum {

class QrzFetcher : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QrzFetchResult &result)>;
    explicit QrzFetcher(QObject *parent = nullptr);
    ~QrzFetcher() override;

    /// Fetches every page of the logbook; done is called once, later. A fetch
    /// still running is dropped without an answer.
    void Fetch(const QrzFetchSettings &settings, Done done);
    bool Busy() const { return m_reply != nullptr; }
    /// Ends the fetch: done is called with cancelled set.
    void Cancel();

private:
    void postNextPage();
    void answered();
    void fail(std::string error);
    void finish(QrzFetchResult result);
    void drop();
    std::string connectionFailure(const QNetworkReply &reply) const;

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QrzFetchSettings m_settings;
    std::unique_ptr<QrzFetchPages> m_pages;
    Done m_done;
};

} // namespace vellum
