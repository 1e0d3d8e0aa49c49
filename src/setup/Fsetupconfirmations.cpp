#include "setup/Fsetupconfirmations.h"

#include "awards/Fconfirmations.h"
#include "awards/awardmodel.h"
#include "logstore/fileio.h"
#include "logstore/services.h"

#include <QFormLayout>

#include <optional>

namespace vellum {

namespace {

/// The award whose choice a page shows: the award pages by their caption, VUCC on "Station".
std::optional<AwardKind> awardOfPage(const std::string &caption)
{
    if (caption == "Station")
        return AwardKind::Vucc;
    const std::optional<AwardKind> kind = AwardKindOfKey(caption);
    if (kind && *kind <= AwardKind::Wpx) // the awards with pages of their own
        return kind;
    return std::nullopt;
}

} // namespace

SetupConfirmations::SetupConfirmations(TAwardModel &awards) : m_awards(awards), m_shown(awards.Confirmations()) {}

void SetupConfirmations::AddTo(const std::string &pageCaption, QFormLayout &form)
{
    const std::optional<AwardKind> kind = awardOfPage(pageCaption);
    if (!kind)
        return;
    auto *choice = new TAwardConfirmationChoice(*kind, form.parentWidget());
    choice->Show(m_shown.Of(*kind));
    form.addRow(*kind == AwardKind::Vucc ? QStringLiteral("VUCC confirmed by") : QStringLiteral("Confirmed by"),
                choice);
    m_choices.push_back(choice);
}

void SetupConfirmations::Refresh()
{
    const ConfirmationPolicy &inForce = m_awards.Confirmations();
    for (TAwardConfirmationChoice *choice : m_choices)
        if (choice->Choice() == m_shown.Of(choice->Kind())) {
            choice->Show(inForce.Of(choice->Kind()));
            m_shown.Set(choice->Kind(), inForce.Of(choice->Kind()));
        }
}

bool SetupConfirmations::PutInForce(UserNotifier &notifier)
{
    ConfirmationPolicy policy = m_awards.Confirmations();
    for (const TAwardConfirmationChoice *choice : m_choices)
        if (choice->Choice() != m_shown.Of(choice->Kind()))
            policy.Set(choice->Kind(), choice->Choice());
    if (policy == m_awards.Confirmations())
        return false;
    try {
        SaveConfirmationPolicy(policy, ConfirmationPolicyFileName());
    } catch (const EFileError &e) {
        notifier.error(std::string("The award confirmations could not be saved:\r") + e.what());
        return false;
    }
    m_awards.SetConfirmations(policy);
    m_shown = policy;
    return true;
}

} // namespace vellum
