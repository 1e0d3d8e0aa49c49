#include "online/outboxentry.h"

namespace vellum {

std::string QsoKey::Text() const
{
    std::string text;
    for (const std::string *part : {&call, &date, &time, &band, &mode}) {
        if (!text.empty())
            text += ' ';
        text += *part;
    }
    return text;
}

std::string_view OutboxActionName(OutboxAction action)
{
    switch (action) {
    case OutboxAction::Add: return "add";
    case OutboxAction::Change: return "change";
    case OutboxAction::Delete: return "delete";
    }
    return "";
}

std::string_view OutboxStateName(OutboxState state)
{
    switch (state) {
    case OutboxState::Queued: return "queued";
    case OutboxState::Sending: return "sending";
    case OutboxState::Sent: return "sent";
    case OutboxState::Failed: return "failed";
    }
    return "";
}

} // namespace vellum
