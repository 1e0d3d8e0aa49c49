/*
 * Converts values of UTF-8 comma-separated files to and from the log's cp1252. Reading reports
 * whether characters were replaced. Writing lets ExactText choose between the kept UTF-8 field and
 * the cp1252 text.
 */
#include "delimitedtext.h"

#include "adifinput.h"
#include "delimitedline.h"
#include "importfilter.h"

#include "logstore/cp1252.h"
#include "logstore/exacttext.h"
#include "logstore/qsoextra.h"

namespace vellum {

bool ReadsUtf8(const ImportFilter &filter)
{
    return IsDelimitedFilter(filter) && filter.Charset == FilterCharset::Utf8;
}

std::string KeptUtf8Name(int field)
{
    if (field < 0 || field >= ImportFieldCount)
        return ExactTextFieldName("");
    return ExactTextFieldName(ImportFieldNames[static_cast<std::size_t>(field)].name);
}

ImportedText TextFromUtf8File(std::string_view value)
{
    // ASCII reads alike in both charsets, and bytes that are not well-formed UTF-8 stay as they
    // are, so neither case is lossy.
    if (IsAscii(value) || !IsWellFormedUtf8(value))
        return {std::string(value), false};
    int replaced = 0;
    std::string text = Utf8ToCp1252(value, &replaced);
    return {std::move(text), replaced > 0};
}

std::string TextForUtf8File(std::string_view cp1252, int field, const ExtraFields &extra)
{
    std::string_view name =
        field >= 0 && field < ImportFieldCount ? ImportFieldNames[static_cast<std::size_t>(field)].name : "";
    return ExactText(extra, name, cp1252);
}

} // namespace vellum
