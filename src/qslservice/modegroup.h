#pragma once
// The mode groups LoTW matches by: CW, PHONE, DATA and IMAGE. A QSO and a
// confirmation match when their modes fall into the same group.

#include <string_view>

namespace vellum {

enum class ModeGroup { None, Cw, Phone, Data, Image };

/// The group of one of the program's modes (ATV, FSTV and SSTV are IMAGE; the other
/// phone modes PHONE; CW; every other mode DATA); None for no mode.
ModeGroup ModeGroupOfMode(int mode);
/// The group of an ADIF MODE and SUBMODE: the program's mode when it knows the name,
/// else by the ADIF names (FAX and the image modes IMAGE, voice modes PHONE); any
/// other non-blank mode is DATA, a blank one None.
ModeGroup ModeGroupOfAdif(std::string_view mode, std::string_view submode);
/// APP_LoTW_MODEGROUP's value ("CW", "PHONE", "DATA", "IMAGE", any case); None otherwise.
ModeGroup ParseModeGroup(std::string_view text);
/// "CW", "PHONE", "DATA", "IMAGE"; "" for None.
std::string_view ModeGroupName(ModeGroup group);

} // namespace vellum
