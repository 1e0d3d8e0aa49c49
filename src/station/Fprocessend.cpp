#include "Fprocessend.h"

#include <QProcess>

namespace vellum {

void EndProcess(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(1000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

} // namespace vellum
