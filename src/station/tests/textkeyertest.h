#pragma once
// What the tests of the text keyers share: the event loop run until a condition
// holds, and what a keyer told its owner.

#include "station/textkeyer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstddef>
#include <string>
#include <vector>

namespace vellum::test {

/// Runs the event loop until done() or the time is up (generous: a loaded machine
/// running sanitized builds may be slow, and a condition that holds ends the wait).
template <typename Done>
bool pumpUntil(Done done, int milliseconds = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

/// What a keyer told through its events.
struct KeyerReports {
    std::size_t sent = 0;
    std::vector<std::string> status;
    std::vector<bool> busy;

    TextKeyerEvents Events()
    {
        return {[this](const std::string &problem) { status.push_back(problem); },
                [this](std::size_t characters) { sent += characters; }, nullptr, nullptr,
                [this](bool isBusy) { busy.push_back(isBusy); }};
    }
    std::string LastStatus() const { return status.empty() ? "(none)" : status.back(); }
};

} // namespace vellum::test
