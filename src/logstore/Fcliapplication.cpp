#include "logstore/cliapplication.h"

#include <QCoreApplication>

namespace vellum {

void EnsureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "vellum-cli";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

} // namespace vellum
