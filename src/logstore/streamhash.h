#pragma once
// A fast 64-bit hash of a byte stream that does not depend on how the stream
// is cut into pieces, and a stream that hashes what passes through it. Tells
// whether two files are the same bytes; not for security.

#include "fileio.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vellum {

class StreamHash64 {
public:
    void Update(std::span<const std::uint8_t> bytes);
    void Update(const void *data, std::size_t count)
    {
        Update(std::span<const std::uint8_t>(static_cast<const std::uint8_t *>(data), count));
    }
    /// The hash of every byte given so far (the object can go on taking bytes).
    std::uint64_t Value() const;

private:
    void mix(std::uint64_t word);
    /// Four lanes take the words in turn, so that the multiplications of one word
    /// need not wait for the last one's.
    std::uint64_t m_state[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                0x85EBCA77C2B2AE63ull};
    std::uint64_t m_words = 0;
    std::uint64_t m_length = 0;
    std::uint8_t m_tail[8] = {};
    std::size_t m_tailLength = 0;
};

/// A stream over another that hashes every byte read from it or written to it.
/// Seeking is not allowed (throws EFileError): the hash is of the bytes in order.
class HashingStream : public TStream {
public:
    explicit HashingStream(TStream &inner) : m_inner(inner) {}
    std::size_t ReadSome(void *out, std::size_t count) override;
    void Write(const void *data, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::int64_t Position() const override { return m_inner.Position(); }
    std::int64_t Size() const override { return m_inner.Size(); }
    /// Reads what is left of the inner stream, so that the hash covers it all.
    void ReadToEnd();
    std::uint64_t Hash() const { return m_hash.Value(); }

private:
    TStream &m_inner;
    StreamHash64 m_hash;
};

} // namespace vellum
