// Fuzz target: the bytes a WinKeyer sends. The first bytes choose the text queued
// (and whether the keyer is in WK2 mode); the rest reach the session as the keyer's
// answers, with bytes handed to the keyer in between. Any bytes must be taken without
// a crash, and the session must never count more characters sent than were queued,
// nor keep more bytes in the keyer than its window.

#include "station/winkeyer.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vellum::winkeyer;
    if (size < 2)
        return 0;
    std::size_t textLength = data[0] % 48;
    bool wk2Mode = (data[1] & 1) != 0;
    data += 2, size -= 2;
    textLength = std::min(textLength, size);
    std::string_view text(reinterpret_cast<const char *>(data), textLength);
    constexpr std::size_t Window = 16;
    KeyerSession session(Window, wk2Mode);
    session.Queue(text);
    session.Queue("CQ TEST *!");
    std::size_t queued = session.QueuedCharacters();
    if (queued != text.size() + 10)
        std::abort(); // a character lost or counted twice on the way in
    std::size_t sent = 0;
    for (std::size_t i = textLength; i < size; ++i) {
        (void)session.TakeBytesToSend();
        sent += session.TakeSent();
        if (session.BytesInKeyer() > Window)
            std::abort();
        KeyerSession::Effects effects = session.Receive(data[i]);
        sent += effects.sent;
        if (effects.breakIn)
            queued = sent; // the rest is given up, never counted
        if (sent > queued || sent + session.QueuedCharacters() > queued)
            std::abort();
    }
    (void)ReadKeyerByte(size > 0 ? data[size - 1] : 0, wk2Mode);
    return 0;
}
