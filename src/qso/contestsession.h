#pragma once
// The contest the station takes part in: contest mode, its start (dupes count
// from there), the next serial number and the text each QSO's note takes.

#include "program/qsomode.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vellum {

struct StationState;
struct TConfigRecord;
class TQsoData;

/// The contest settings as the Contest Mode dialog shows them.
struct ContestTexts {
    bool enabled = false;
    std::string date, time, number, note;
};

/// The contest settings of the configuration and the serial numbers they hand out.
class ContestSession {
public:
    ContestSession(TConfigRecord &config, const TQsoData &log) : m_config(config), m_log(log) {}

    /// The serial number shown while adding in real time in contest mode; 0 when none is shown.
    int ShownNumber(QsoWindowMode mode) const;
    /// The next QSO takes the following number.
    void NumberTaken();
    /// A QSO's note with the contest text appended in contest mode: "##" is the serial number (when
    /// one is shown), "$$" the radio's frequency (with a radio connected).
    std::string NoteWith(const std::string &note, QsoWindowMode mode, const StationState &station) const;
    /// Whether contest dupes are looked for while in this mode.
    bool FindsDupes(QsoWindowMode mode) const;
    std::uint16_t StartDate() const;
    std::int32_t StartTime() const;

    ContestTexts Texts() const;
    /// Takes the dialog's texts, checked in full first; the message of the first wrong one
    /// (nothing changed then), or nothing.
    std::optional<std::string> Apply(const ContestTexts &texts);

private:
    TConfigRecord &m_config;
    const TQsoData &m_log;
};

} // namespace vellum
