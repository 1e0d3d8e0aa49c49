#include "testsupport/Fqsowindowtest.h"

namespace vellum::test {

void QsoWindowTest::SetHomeInBerlin()
{
    config.LASTLOG = "<none>";
    config.Personal_Latitude = 52.52;
    config.Personal_Longitude = 13.405;
    config.Personal_DateFormat = 3;
}

void QsoWindowTest::StartWithNewLog(const std::vector<WindowRegistration> &registrations)
{
    program.Start(registrations);
    chooser.file = QString::fromStdString(program.SaveFile("TEST.VLL"));
    main->NewClick();
    form = dynamic_cast<TQSOForm *>(main->QsoWindow());
    ASSERT_NE(form, nullptr);
    form->show();
}

} // namespace vellum::test
