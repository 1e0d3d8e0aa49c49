#include "exacttext.h"

#include "cp1252.h"
#include "qsoextra.h"
#include "trim.h"

namespace vellum {

namespace {
constexpr std::string_view Prefix = "APP_VELLUM_UTF8_";
} // namespace

std::string ExactTextFieldName(std::string_view field)
{
    std::string name(Prefix);
    for (char c : field) {
        bool digit = c >= '0' && c <= '9', upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
        name += lower ? static_cast<char>(c - 'a' + 'A') : (digit || upper) ? c : '_';
    }
    return name;
}

bool IsExactTextField(std::string_view name)
{
    return name.size() > Prefix.size() && name.substr(0, Prefix.size()) == Prefix;
}

bool LosesCharactersInCp1252(std::string_view utf8)
{
    if (IsAscii(utf8))
        return false;
    int replaced = 0;
    (void)Utf8ToCp1252(utf8, &replaced);
    return replaced > 0;
}

std::string KeepExactText(ExtraFields &extra, std::string_view field, std::string_view utf8)
{
    if (IsAscii(utf8)) {
        extra.Remove(ExactTextFieldName(field));
        return std::string(utf8);
    }
    int replaced = 0;
    std::string cp1252 = Utf8ToCp1252(utf8, &replaced);
    if (replaced > 0)
        extra.Set(ExactTextFieldName(field), utf8);
    else
        extra.Remove(ExactTextFieldName(field));
    return cp1252;
}

std::string ExactText(const ExtraFields &extra, std::string_view field, std::string_view cp1252)
{
    if (!extra.empty())
        if (std::optional<std::string_view> kept = extra.Find(ExactTextFieldName(field))) {
            // The field may hold the text trimmed, as the record's fields do.
            std::string keptCp1252 = Utf8ToCp1252(*kept);
            if (keptCp1252 == cp1252)
                return std::string(*kept);
            if (Trim(keptCp1252) == Trim(cp1252) && Trim(cp1252) == cp1252)
                return std::string(Trim(*kept));
        }
    return IsAscii(cp1252) ? std::string(cp1252) : Cp1252ToUtf8(cp1252);
}

} // namespace vellum
