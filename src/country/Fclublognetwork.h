#pragma once
// Club Log's country data fetched with the user's API key (Qt Network, no widgets),
// and the settings of the download: SAVE/CLUBLOG.CFG ("key=value" lines, mode 0600
// as it holds the key), with the address configurable. A failure is one sentence
// that never holds the key.

#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace vellum {

inline constexpr const char *DefaultClubLogCtyUrl = "https://cdn.clublog.org/cty.php";

struct ClubLogSettings {
    std::string apiKey;
    std::string url; ///< empty: DefaultClubLogCtyUrl
    int timeoutSeconds = 120;

    std::string Url() const { return url.empty() ? DefaultClubLogCtyUrl : url; }
};

std::string ClubLogSettingsFileName();
/// The settings of the file; the defaults for a file that is missing.
ClubLogSettings LoadClubLogSettings(const std::string &fileName);
/// Throws EFileError when the file cannot be written.
void SaveClubLogSettings(const ClubLogSettings &settings, const std::string &fileName);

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
