#include "textkeyerwaiting.h"

#include "logstore/cliapplication.h"

#include "Ftextkeyers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace vellum {

KeyedText WaitForKeyedText(const KeyerChoice &choice, const TConfigRecord &config, const std::string &text,
                           int timeoutSeconds)
{
    EnsureCoreApplication();
    KeyedText result;
    result.characters = text.size();
    std::unique_ptr<TextKeyer> keyer = MakeTextKeyer(choice, config, result.problem);
    if (!keyer) {
        if (result.problem.empty())
            result.problem = "the key line keys only in the program (choose winkeyer, cwdaemon or radio)";
        return result;
    }
    QEventLoop loop;
    TextKeyerEvents events;
    events.status = [&](const std::string &problem) {
        if (problem.empty())
            return;
        result.problem = problem;
        loop.quit();
    };
    events.sent = [&](std::size_t characters) {
        result.keyed += characters;
        if (result.keyed >= result.characters)
            loop.quit();
    };
    keyer->SetEvents(std::move(events));
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        result.problem = "the keyer had not keyed the text after " + std::to_string(timeoutSeconds) + " s";
        loop.quit();
    });
    limit.start(timeoutSeconds * 1000);
    keyer->Open();
    keyer->Send(text);
    if (result.problem.empty() && result.keyed < result.characters)
        loop.exec();
    if (!result.problem.empty())
        keyer->Abort();
    keyer->Close();
    result.keyed = std::min(result.keyed, result.characters);
    return result;
}

} // namespace vellum
