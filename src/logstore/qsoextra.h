#pragma once
// Extended QSO data: any number of further fields of a QSO beyond its 75-byte
// stored record, named and valued as ADIF names them (FREQ, NAME, LOTW_QSL_RCVD,
// APP_X_Y, ...). They live in memory with the record (TQsoRec::Extra), travel
// with it through every change of the log and its journal, and are stored in
// the extended data file beside the log file (extrafile.h).
//
// Values are texts in the program's code page (cp1252), at most
// ExtraValueCapacity bytes; names are ADIF field names held in upper case.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vellum {

inline constexpr std::size_t ExtraNameCapacity = 64;
inline constexpr std::size_t ExtraValueCapacity = 65535;

/// The names of extended fields the program itself reads or writes.
namespace ExtraField {
inline constexpr std::string_view Freq = "FREQ";       ///< MHz, as ADIF writes it
inline constexpr std::string_view FreqRx = "FREQ_RX";  ///< MHz
inline constexpr std::string_view Name = "NAME";
inline constexpr std::string_view Qth = "QTH";
inline constexpr std::string_view MyGrid = "MY_GRIDSQUARE";
inline constexpr std::string_view TxPower = "TX_PWR";
inline constexpr std::string_view StationCall = "STATION_CALLSIGN";
inline constexpr std::string_view Operator = "OPERATOR";
inline constexpr std::string_view DateOff = "QSO_DATE_OFF";
inline constexpr std::string_view TimeOff = "TIME_OFF";
inline constexpr std::string_view Sig = "SIG";
inline constexpr std::string_view SigInfo = "SIG_INFO";
inline constexpr std::string_view PotaRef = "POTA_REF";
inline constexpr std::string_view SotaRef = "SOTA_REF";
inline constexpr std::string_view WwffRef = "WWFF_REF";
inline constexpr std::string_view MyPotaRef = "MY_POTA_REF";
inline constexpr std::string_view MySotaRef = "MY_SOTA_REF";
inline constexpr std::string_view MySig = "MY_SIG";
inline constexpr std::string_view MySigInfo = "MY_SIG_INFO";
inline constexpr std::string_view LotwSent = "LOTW_QSL_SENT";
inline constexpr std::string_view LotwSentDate = "LOTW_QSLSDATE";
inline constexpr std::string_view LotwRcvd = "LOTW_QSL_RCVD";
inline constexpr std::string_view LotwRcvdDate = "LOTW_QSLRDATE";
inline constexpr std::string_view EqslSent = "EQSL_QSL_SENT";
inline constexpr std::string_view EqslSentDate = "EQSL_QSLSDATE";
inline constexpr std::string_view EqslRcvd = "EQSL_QSL_RCVD";
inline constexpr std::string_view EqslRcvdDate = "EQSL_QSLRDATE";
inline constexpr std::string_view QslRcvd = "QSL_RCVD";
inline constexpr std::string_view QslRcvdDate = "QSLRDATE";
inline constexpr std::string_view QslSent = "QSL_SENT";
inline constexpr std::string_view Mode = "MODE";       ///< the exact ADIF mode when the record's mode is not it
inline constexpr std::string_view Submode = "SUBMODE";
inline constexpr std::string_view Dxcc = "DXCC";
inline constexpr std::string_view CqZone = "CQZ";
inline constexpr std::string_view ItuZone = "ITUZ";
inline constexpr std::string_view Continent = "CONT";
inline constexpr std::string_view Country = "COUNTRY";
inline constexpr std::string_view State = "STATE";    ///< kept here when the country tables do not cover it
inline constexpr std::string_view County = "CNTY";
inline constexpr std::string_view Comment = "COMMENT";
inline constexpr std::string_view Email = "EMAIL";
inline constexpr std::string_view QslVia = "QSL_VIA";
inline constexpr std::string_view RxPower = "RX_PWR";
inline constexpr std::string_view Contest = "CONTEST_ID";
inline constexpr std::string_view Srx = "SRX";
inline constexpr std::string_view Stx = "STX";
inline constexpr std::string_view PropMode = "PROP_MODE";
inline constexpr std::string_view SatName = "SAT_NAME";
inline constexpr std::string_view MyRig = "MY_RIG";
inline constexpr std::string_view MyAntenna = "MY_ANTENNA";
// What a confirmation service confirmed (the credit fields of its report), kept
// apart from what the log says so that nothing of the QSO is replaced.
inline constexpr std::string_view LotwDxcc = "APP_VELLUM_LOTW_DXCC";
inline constexpr std::string_view LotwCqZone = "APP_VELLUM_LOTW_CQZ";
inline constexpr std::string_view LotwItuZone = "APP_VELLUM_LOTW_ITUZ";
inline constexpr std::string_view LotwGrid = "APP_VELLUM_LOTW_GRIDSQUARE";
inline constexpr std::string_view LotwState = "APP_VELLUM_LOTW_STATE";
inline constexpr std::string_view LotwCounty = "APP_VELLUM_LOTW_CNTY";
inline constexpr std::string_view LotwIota = "APP_VELLUM_LOTW_IOTA";
// A QRZ.com logbook confirmation (ADIF has no field for it; its QRZCOM_QSO_DOWNLOAD_*
// fields say a QSO was downloaded, not that it was confirmed), and QRZ's id of the
// QSO in the user's QRZ logbook, by which it is deleted there.
inline constexpr std::string_view QrzRcvd = "APP_VELLUM_QRZCOM_QSL_RCVD";
inline constexpr std::string_view QrzRcvdDate = "APP_VELLUM_QRZCOM_QSLRDATE";
inline constexpr std::string_view QrzSent = "QRZCOM_QSO_UPLOAD_STATUS";
inline constexpr std::string_view QrzSentDate = "QRZCOM_QSO_UPLOAD_DATE";
inline constexpr std::string_view QrzLogId = "APP_QRZLOG_LOGID";
// The error text an import put in front of the QSO's note ("Error:Band=4m, ..."):
// the note's own part is the QSO's comment, the error text is not.
inline constexpr std::string_view ImportErrors = "APP_VELLUM_IMPORT_ERRORS";
} // namespace ExtraField

/// The process-wide table of extended field names: each name a small number,
/// given once and kept for the whole run (the program's own names first, so
/// that they have the smallest numbers). Safe to use from any thread.
class ExtraFieldNames {
public:
    /// The name's number, given now when the name is new; nothing for a name
    /// that is not a valid ADIF field name (empty, too long, a blank, "<", ">",
    /// ":", "," or a character outside printable ASCII), or when the table is full.
    static std::optional<std::uint16_t> Id(std::string_view name);
    /// The number of a name seen before; nothing otherwise.
    static std::optional<std::uint16_t> Find(std::string_view name);
    /// The name of a number given out (upper case); empty for any other.
    static std::string_view Name(std::uint16_t id);
    /// Whether the text is a valid field name (see Id).
    static bool IsValidName(std::string_view name);
};

/// The extended fields of one QSO. Holds nothing (one null pointer) when the QSO
/// has none; otherwise one compact block: the fields sorted by their name's number,
/// each as varint number, varint length, value bytes.
class ExtraFields {
public:
    ExtraFields() = default;
    ExtraFields(const ExtraFields &other);
    ExtraFields &operator=(const ExtraFields &other);
    ExtraFields(ExtraFields &&) noexcept = default;
    ExtraFields &operator=(ExtraFields &&) noexcept = default;

    bool empty() const { return !m_block; }
    /// The number of fields.
    std::size_t size() const;
    /// The value of the field, if it is there.
    std::optional<std::string_view> Find(std::string_view name) const;
    /// The value of the field; empty when it is not there.
    std::string_view Value(std::string_view name) const { return Find(name).value_or(std::string_view()); }
    bool Has(std::string_view name) const { return Find(name).has_value(); }
    /// Sets the field (the name in any case); a blank value removes it. Values are
    /// cut to ExtraValueCapacity. Returns false for a name Id() refuses.
    bool Set(std::string_view name, std::string_view value);
    void Remove(std::string_view name) { Set(name, {}); }
    void Clear() { m_block.reset(); }
    /// Every field as (name, value), in the order of the names' numbers.
    std::vector<std::pair<std::string, std::string>> Fields() const;
    /// Calls visit(name, value) for every field, in the order of the names' numbers.
    template <class Visit>
    void ForEach(Visit &&visit) const
    {
        for (Cursor c(*this); c.next();)
            visit(ExtraFieldNames::Name(c.id), c.value);
    }

    bool operator==(const ExtraFields &other) const;

    // --- the block itself (the extended data file, the journal) ---
    /// The fields as stored in memory (empty when there are none).
    std::span<const std::uint8_t> Block() const;
    /// Makes the fields of a block written with other numbers: remap[n] is this run's
    /// number of the block's number n (0 = the name was refused: the field is dropped).
    /// Returns false, and holds nothing, when the block is damaged (a cut field, a
    /// number out of remap's range, a number twice or out of order).
    bool AssignBlock(std::span<const std::uint8_t> block, std::span<const std::uint16_t> remap);

    // --- typed fields the program uses ---
    /// FREQ / FREQ_RX in Hz; nothing when absent or not a frequency.
    std::optional<std::uint64_t> FrequencyHz() const;
    std::optional<std::uint64_t> RxFrequencyHz() const;
    /// Sets FREQ (nothing removes it), written in MHz with the digits it needs.
    void SetFrequencyHz(std::optional<std::uint64_t> hz);
    void SetRxFrequencyHz(std::optional<std::uint64_t> hz);
    /// QSO_DATE_OFF as a day number (0 when absent or invalid) and TIME_OFF in
    /// seconds (-1 when absent or invalid).
    std::uint16_t DateOff() const;
    std::int32_t TimeOff() const;
    void SetDateOff(std::uint16_t dayNumber);
    void SetTimeOff(std::int32_t seconds);

private:
    struct Cursor {
        explicit Cursor(const ExtraFields &fields);
        bool next();
        const std::uint8_t *at;
        const std::uint8_t *end;
        std::uint16_t id = 0;
        std::string_view value;
        const std::uint8_t *fieldStart = nullptr;
    };
    void setBlock(std::span<const std::uint8_t> bytes);
    std::optional<std::string_view> findId(std::uint16_t id) const;

    /// u32 length, then the fields; null when there are none.
    std::unique_ptr<std::uint8_t[]> m_block;
};

/// The QSL services whose states and dates the extended fields hold. QRZ.com's
/// "sent" state is its upload status (QRZCOM_QSO_UPLOAD_STATUS, Y/N/M).
enum class QslService { Lotw, Eqsl, Paper, Qrz };

/// A QSL state as ADIF writes it: 'Y' yes, 'N' no, 'R' requested, 'Q' queued,
/// 'I' ignore or invalid, 'V' verified (received only); 0 when absent.
char QslState(const ExtraFields &fields, QslService service, bool received);
void SetQslState(ExtraFields &fields, QslService service, bool received, char state);
/// The date of the state (LOTW_QSLRDATE, ...) as a day number, 0 when absent.
std::uint16_t QslServiceDate(const ExtraFields &fields, QslService service, bool received);
void SetQslServiceDate(ExtraFields &fields, QslService service, bool received, std::uint16_t dayNumber);
/// Whether the service confirmed the QSO (received 'Y' or 'V').
bool ConfirmedBy(const ExtraFields &fields, QslService service);

/// "14.074" MHz (a decimal comma is taken too) in Hz; nothing for text that is
/// no positive frequency.
std::optional<std::uint64_t> ParseFrequencyMHz(std::string_view text);
/// Hz as MHz with the digits it needs ("14.074", "7.0305", "144.0").
std::string FormatFrequencyMHz(std::uint64_t hz);
/// "14074.5" kHz (as hams type it; a decimal comma taken, blanks around) in Hz.
std::optional<std::uint64_t> ParseFrequencyKHz(std::string_view text);
/// Hz as kHz with the decimals it needs ("14074", "7030.5", "144300.123").
std::string FormatFrequencyKHz(std::uint64_t hz);

/// ADIF dates and times: "20240317" as a day number, "1345" or "134512" in seconds.
std::optional<std::uint16_t> ParseAdifDate(std::string_view text);
std::string FormatAdifDate(std::uint16_t dayNumber);
std::optional<std::int32_t> ParseAdifTime(std::string_view text);
std::string FormatAdifTime(std::int32_t seconds);

} // namespace vellum
