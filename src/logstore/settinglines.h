#pragma once
// Small settings files of "key=value" lines (the callbook's, the QSL services',
// the online logbooks', the keyer's).

#include <functional>
#include <string>
#include <string_view>

namespace vellum {

/// Calls visit(key, value) for every "key=value" line of a settings file (the key
/// trimmed, the value without trailing blanks) in UTF-8: a file that is no UTF-8
/// is read as cp1252. Nothing for a missing file.
void ReadSettingLines(const std::string &fileName,
                      const std::function<void(std::string_view key, const std::string &value)> &visit);

} // namespace vellum
