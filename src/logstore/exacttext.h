#pragma once
// Text the stored record cannot hold exactly. The record and the extended
// fields hold cp1252; a value that arrived as UTF-8 with characters cp1252
// lacks ("Москва", "山田太郎") is stored with "?" for them, and its exact UTF-8
// is kept beside it in an extended field of its own, APP_VELLUM_UTF8_<NAME>.
// Whoever writes the value out as UTF-8 again takes the kept text as long as
// the field still reads as it did: an edit of the field makes the kept text stale,
// and the field's own text wins.

#include <string>
#include <string_view>

namespace vellum {

class ExtraFields;

/// The extended field keeping the exact text of a field: "APP_VELLUM_UTF8_" and
/// the field's name in upper case, characters other than letters and digits as "_".
std::string ExactTextFieldName(std::string_view field);
/// Whether an extended field's name is one of those (it is never a field of its own).
bool IsExactTextField(std::string_view name);

/// Whether UTF-8 text loses characters on its way to cp1252.
bool LosesCharactersInCp1252(std::string_view utf8);

/// The cp1252 form of UTF-8 text for the field; when characters are lost, the
/// exact text is kept beside it in `extra` (and a kept text no longer needed is removed).
std::string KeepExactText(ExtraFields &extra, std::string_view field, std::string_view utf8);

/// The UTF-8 text of a field that holds `cp1252`: the kept exact text while it
/// still reads as `cp1252`, else `cp1252` converted.
std::string ExactText(const ExtraFields &extra, std::string_view field, std::string_view cp1252);

} // namespace vellum
