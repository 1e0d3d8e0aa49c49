#pragma once
// The confirmations each award counts, on the award pages of the setup dialog
// (DXCC, WAS, WAZ, WPX; VUCC's on the Station page). The choice is the one that
// File > "Award Confirmations..." edits: it lives in the program's award model and
// beside the configuration (SAVE/CONFIRM.CFG), not in the configuration record.
// The pages show what is in force; saving puts in force only the awards changed
// on them, so a choice made meanwhile in the other dialog is kept.

#include "awards/confirmationpolicy.h"

#include <string>
#include <vector>

class QFormLayout;

namespace vellum {

class TAwardConfirmationChoice;
class TAwardModel;
class UserNotifier;

class SetupConfirmations {
public:
    explicit SetupConfirmations(TAwardModel &awards);

    /// Adds the choice of the page's award as a row "Confirmed by" of its form;
    /// nothing on a page without one.
    void AddTo(const std::string &pageCaption, QFormLayout &form);
    /// Shows again what is in force for the awards not changed on the pages.
    void Refresh();
    /// Writes the choices changed on the pages and puts them in force; whether
    /// anything changed. A file that cannot be written is reported through
    /// notifier and changes nothing.
    bool PutInForce(UserNotifier &notifier);

private:
    TAwardModel &m_awards;
    ConfirmationPolicy m_shown; ///< what the choices showed when last shown
    std::vector<TAwardConfirmationChoice *> m_choices;
};

} // namespace vellum
