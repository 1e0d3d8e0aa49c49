#pragma once
// Requests of the outbox tests: a QSO numbered n and its ADIF record.

#include "online/outboxentry.h"

#include <string>

namespace vellum::test {

inline QsoKey KeyOf(int n, std::string band = "20M")
{
    return {"K" + std::to_string(n) + "AA", "20260314", "1203", std::move(band), "CW"};
}

inline std::string RecordOf(int n)
{
    std::string call = "K" + std::to_string(n) + "AA";
    return "<CALL:" + std::to_string(call.size()) + ">" + call +
           " <QSO_DATE:8>20260314 <TIME_ON:4>1203 <BAND:3>20M <MODE:2>CW <EOR>";
}

inline OutboxRequest AddOf(int n) { return {OutboxAction::Add, KeyOf(n), {}, RecordOf(n)}; }

} // namespace vellum::test
