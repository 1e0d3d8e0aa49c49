#pragma once
// The fonts the tests measure text in: the project's own fontconfig file
// (src/testsupport/fonts.conf, fonts-dejavu-core only), so that page breaks and
// label capacities do not depend on the fonts a machine happens to have.

namespace vellum::test {

/// The fontconfig file of the tests.
const char *TestFontConfigFile();

/// Points FONTCONFIG_FILE at TestFontConfigFile() unless it is set already (CTest
/// sets it for every test); call it before the first font is looked up, e.g. from
/// a namespace-scope initializer of a test file. Always true.
bool PinTestFonts();

} // namespace vellum::test
