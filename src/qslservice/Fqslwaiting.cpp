#include "qslwaiting.h"

#include "logstore/cliapplication.h"

#include "Fqrzfetch.h"
#include "Fqslnetwork.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>
#include <optional>

namespace vellum {

namespace {

/// Runs the event loop until done is set.
template <class T>
T waitFor(std::optional<T> &done, QEventLoop &loop)
{
    if (!done)
        loop.exec();
    return *done;
}

} // namespace

QslDownload WaitForQslDownload(QslService service, const QslServiceSettings &settings)
{
    EnsureCoreApplication();
    QslDownloader downloader;
    std::optional<QslDownload> result;
    QEventLoop loop;
    downloader.Download(service, settings, [&](const QslDownload &given) {
        result = given;
        loop.quit();
    });
    return waitFor(result, loop);
}

QrzFetchResult WaitForQrzFetch(const QrzFetchSettings &settings)
{
    EnsureCoreApplication();
    QrzFetcher fetcher;
    std::optional<QrzFetchResult> result;
    QEventLoop loop;
    fetcher.Fetch(settings, [&](const QrzFetchResult &given) {
        result = given;
        loop.quit();
    });
    return waitFor(result, loop);
}

TqslRun WaitForProgram(const std::string &program, const std::vector<std::string> &arguments)
{
    EnsureCoreApplication();
    TqslRunner runner;
    std::optional<TqslRun> run;
    QEventLoop loop;
    runner.Run(program, arguments, [&](const TqslRun &given) {
        run = given;
        loop.quit();
    });
    return waitFor(run, loop);
}

} // namespace vellum
