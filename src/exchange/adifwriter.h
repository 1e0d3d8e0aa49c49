#pragma once
// Writing ADIF: the header line of an export and one QSO as a record.

#include "logstore/qsorec.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellum {

class TCountryData;
class TNotes;
class PrefixMap;

/// Where a record's texts come from besides the QSO.
struct AdifSources {
    const TCountryData &countries; ///< prefixes, states and counties
    const TNotes &notes;           ///< the notes per callsign
    const PrefixMap *prefixMap = nullptr; ///< DXCC numbers of the prefixes; none: no dxcc tag
    const std::vector<std::string> *groupNames = nullptr; ///< the log's group names; none: groups by number
};

/// One field a record writes: the name as written, the value, and the type
/// indicator of the tag (0 for none).
struct AdifOutField {
    std::string_view name;
    std::string value;
    char type = 0;
};

/// The fields the QSO's stored record gives, in the order of the export (see
/// WriteAdifRecord), without the extended fields.
std::vector<AdifOutField> AdifRecordFields(const TQsoRec &qso, const AdifSources &sources);

/// Keeps as extended fields those of `held` (name upper case, value) whose value the
/// record does not write under the same name; the last of a name counts. NOTES is
/// left out: the import compares it with the call's note.
void KeepUnwrittenFields(TQsoRec &qso, const std::vector<std::pair<std::string, std::string>> &held,
                         const AdifSources &sources);

/// Whether the QSO's note begins with the error text of its import
/// (ExtraField::ImportErrors), which is the note's and not the QSO's comment.
bool NoteHoldsImportErrors(const TQsoRec &qso);
/// The QSO's note without the error text of its import: what the QSO's comment is.
std::string_view QsoNoteComment(const TQsoRec &qso);

/// Whether two values of a field are the same, as ADIF compares them: blanks
/// around ignored, names of enumerations in any case, numbers by their value.
bool SameAdifValue(std::string_view a, std::string_view b);

/// The program's own fields of the export, which the import reads into the record.
namespace AdifOwnField {
inline constexpr std::string_view Mode = "APP_VELLUM_MODE";
inline constexpr std::string_view QslMethod = "APP_VELLUM_QSL_METHOD";
inline constexpr std::string_view Group = "APP_VELLUM_GROUP";
inline constexpr std::string_view Satellite = "APP_VELLUM_SATELLITE";
inline constexpr std::string_view Award = "APP_VELLUM_AWARD";
inline constexpr std::string_view AwardValue = "APP_VELLUM_AWARD_VALUE";
inline constexpr std::string_view AwardFlags = "APP_VELLUM_AWARD_FLAGS";
inline constexpr std::string_view Flags = "APP_VELLUM_FLAGS";
inline constexpr std::string_view PrintNumber = "APP_VELLUM_PRTSEQNR";
} // namespace AdifOwnField

/// The header field of the export saying that the program's own fields are written
/// only where they hold something (its value "N": no presets for the others).
inline constexpr std::string_view OwnFieldsHeader = "APP_VELLUM_PRESETS";

/// The letters of APP_VELLUM_FLAGS: L label, Q QRP, Y YL operator, X not valid
/// for DXCC; empty for none of them.
std::string AdifFlagLetters(std::uint8_t qslFlags);
/// The QSL flags the letters give, the others of `flags` kept.
std::uint8_t QslFlagsOfLetters(std::string_view letters, std::uint8_t flags);

/// The header of an export: one line naming this program, ending with <EOH>.
/// The program identifier tells a later import that the values are cp1252;
/// APP_VELLUM_PRESETS N that a QSO without one of the program's own fields has
/// none (rather than the import's presets).
std::string AdifHeaderLine();

/// Appends one QSO as an ADIF record: tags "<name:length>value" separated by a
/// blank, a new line before a tag that would bring the line to 80 columns, the
/// record ending with "<eor>" and a line break. Tags: qso_date, time_on, call,
/// dxcc, mode, submode, band, rst_sent, rst_rcvd, SRX, cqz, state, cnty,
/// gridsquare, iota, qsl_rcvd, qsl_sent and qslsdate, comment (the QSO's note),
/// notes (the call's note), ten_ten, and the program's own fields
/// (APP_VELLUM_QSL_METHOD, _GROUP, _FLAGS, _SATELLITE, _AWARD, _AWARD_VALUE,
/// _AWARD_FLAGS, _PRTSEQNR), each where the QSO has a value for it; then
/// every extended field of a name not written yet, in the order of the names'
/// numbers. A QSO without a date, time, band or mode leaves that tag out rather
/// than write a value no reader takes; a dB report without a figure writes no
/// report. Extended fields that say more than the record (a MODE and SUBMODE
/// that read back as the record's mode, an 8-character grid that begins with
/// the record's, a longer comment or SRX that begins with the record's, a QSL state
/// of the record's yes or no, the QSO's own NOTES) are written instead of the
/// record's value.
void WriteAdifRecord(std::string &out, const TQsoRec &qso, const AdifSources &sources);

} // namespace vellum
