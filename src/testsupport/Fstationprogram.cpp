#include "testsupport/Fstationprogram.h"

namespace vellum::test {

StationProgramTest::StationProgramTest(std::string_view label) : ProgramTest(VELLUM_DEFAULT_DATA_DIR, label) {}

void StationProgramTest::openLog(const char *logName)
{
    program.Start({RegisterQsoWindows, RegisterStationWindows});
    chooser.file = QString::fromStdString(program.SaveFile(logName));
    main->NewClick();
    QCoreApplication::processEvents(); // QsoWindowOpened
    station = StationOf(main->Host());
    ASSERT_NE(station, nullptr);
}

} // namespace vellum::test
