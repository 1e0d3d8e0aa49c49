#include "streamhash.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace vellum {

void StreamHash64::mix(std::uint64_t word)
{
    std::uint64_t &state = m_state[m_words++ & 3];
    state ^= word * 0xFF51AFD7ED558CCDull;
    state = std::rotl(state, 29) * 0xC4CEB9FE1A85EC53ull;
}

namespace {
std::uint64_t loadWord(const std::uint8_t *p)
{
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = (word << 8) | p[i];
    return word;
}
} // namespace

void StreamHash64::Update(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return;
    m_length += bytes.size();
    const std::uint8_t *at = bytes.data();
    std::size_t left = bytes.size();
    if (m_tailLength) {
        std::size_t take = std::min(left, 8 - m_tailLength);
        std::memcpy(m_tail + m_tailLength, at, take);
        m_tailLength += take;
        at += take;
        left -= take;
        if (m_tailLength < 8)
            return;
        mix(loadWord(m_tail));
        m_tailLength = 0;
    }
    for (; left >= 8; at += 8, left -= 8)
        mix(loadWord(at));
    if (left)
        std::memcpy(m_tail, at, left);
    m_tailLength = left;
}

std::uint64_t StreamHash64::Value() const
{
    StreamHash64 copy = *this;
    std::uint8_t last[8] = {};
    std::memcpy(last, m_tail, m_tailLength);
    copy.mix(loadWord(last) ^ (static_cast<std::uint64_t>(m_tailLength) << 56));
    copy.mix(m_length);
    std::uint64_t h = copy.m_state[0];
    for (int lane = 1; lane < 4; ++lane)
        h = std::rotl(h, 17) ^ (copy.m_state[lane] * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

std::size_t HashingStream::ReadSome(void *out, std::size_t count)
{
    std::size_t got = m_inner.ReadSome(out, count);
    m_hash.Update(out, got);
    return got;
}

void HashingStream::Write(const void *data, std::size_t count)
{
    m_inner.Write(data, count);
    m_hash.Update(data, count);
}

std::int64_t HashingStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    if (origin == SeekOrigin::Current && offset == 0)
        return m_inner.Position();
    throw EFileError("a hashed stream cannot seek");
}

void HashingStream::ReadToEnd()
{
    std::vector<std::uint8_t> buffer(65536);
    while (ReadSome(buffer.data(), buffer.size()) > 0) {
    }
}

} // namespace vellum
