#include "logstore/settinglines.h"

#include "logstore/cp1252.h"
#include "logstore/trim.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace vellum {

void ReadSettingLines(const std::string &fileName,
                      const std::function<void(std::string_view key, const std::string &value)> &visit)
{
    std::ifstream file(fileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream in(DecodeTextFile(bytes).utf8);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto equals = line.find('=');
        if (equals != std::string::npos)
            visit(Trim(std::string_view(line).substr(0, equals)),
                  std::string(TrimRight(std::string_view(line).substr(equals + 1))));
    }
}

} // namespace vellum
