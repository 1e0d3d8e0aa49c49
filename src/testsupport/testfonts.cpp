#include "testfonts.h"

#include <cstdlib>

namespace vellum::test {

const char *TestFontConfigFile() { return VELLUM_TEST_FONTS_CONF; }

bool PinTestFonts()
{
    setenv("FONTCONFIG_FILE", TestFontConfigFile(), 0);
    return true;
}

} // namespace vellum::test
