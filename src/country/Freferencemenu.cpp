#include "Freferencemenu.h"

#include "Faddress.h"
#include "Fclublog.h"
#include "Fiota.h"
#include "Fmanagers.h"

#include "host/Fwindowhost.h"
#include "program/programcontext.h"

namespace vellum {

namespace {

/// Runs one of the reference editors, modal; it writes the country file itself when saved.
template <typename Editor>
void runEditor(WindowHost &host)
{
    ProgramContext &context = host.Context();
    ReferenceServices services{host.Notifier(), context.Settings(), context.Services().progress, nullptr};
    Editor(context.Countries(), services, host.MainWindow()).exec();
}

} // namespace

void RegisterReferenceEditors(WindowHost &host)
{
    const QString databases = QStringLiteral("&Databases");
    host.AddMenuItem({databases, QStringLiteral("IOTA1"), QStringLiteral("&IOTA"), {}, [&host] {
                          runEditor<TEditIOTADialog>(host);
                      }});
    host.AddMenuItem({databases, QStringLiteral("QSLManagers1"), QStringLiteral("&QSL Managers"), {}, [&host] {
                          runEditor<TEditQSLMgrDialog>(host);
                      }});
    host.AddMenuItem({databases, QStringLiteral("ManagerAddresses1"), QStringLiteral("Manager Addresses"), {}, [&host] {
                          runEditor<TEditAddressDialog>(host);
                      }});
    RegisterClubLogItem(host);
}

} // namespace vellum
