#include "commands/Compressor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Shorter buffers are always stored.
constexpr uint32_t kMinPackSize = 16;
// The stored form's size field is a negated s32.
constexpr uint32_t kMaxStoredSize = 0x7FFFFFFF;
// Distances run from 1 to 510: the dictionary remembers the last 510 positions.
constexpr int32_t kWindow = 510;
// Chain links are kept per position modulo a power of two above the window, so the
// link of every position inside the window is still the one written when it went in.
constexpr uint32_t kLinkSlots = 512;
constexpr uint32_t kLinkMask = kLinkSlots - 1;
constexpr uint32_t kHeads = 65536;
// A chain end lies outside the window of every position.
constexpr int32_t kNoPosition = -kWindow - 1;

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

inline uint32_t Load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void Store32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t Store(const uint8_t* src, uint8_t* dst, uint32_t n) {
    Store32(dst, uint32_t(-int32_t(n)));
    if (n) std::memcpy(dst + 4, src, n);
    return n + 4;
}

// Count of equal bytes of a and b from index k on, never looking at index limit or beyond.
inline uint32_t EqualBytes(const uint8_t* a, const uint8_t* b, uint32_t k, uint32_t limit) {
    while (limit - k >= 8) {
        uint64_t diff = Load64(a + k) ^ Load64(b + k);
        if (diff) return k + uint32_t(std::countr_zero(diff) >> 3);
        k += 8;
    }
    while (k < limit && a[k] == b[k])
        ++k;
    return k;
}

// First index from k on (before n) whose byte is not value, or n.
inline uint32_t RunEnd(const uint8_t* src, uint32_t k, uint32_t n, uint8_t value) {
    const uint64_t pattern = 0x0101010101010101ull * value;
    while (n - k >= 8) {
        uint64_t diff = Load64(src + k) ^ pattern;
        if (diff) return k + uint32_t(std::countr_zero(diff) >> 3);
        k += 8;
    }
    while (k < n && src[k] == value)
        ++k;
    return k;
}

// Writes fields least significant bit first into 32-bit little-endian words. Once a
// completed word brings the output to n bytes or more, packing cannot win: it stops
// writing and reports full, and the caller stores the buffer instead.
class BitWriter {
public:
    BitWriter(uint8_t* out, uint32_t n) : m_out(out), m_n(n) {}

    // width <= 32, value < 2^width.
    void Put(uint32_t value, uint32_t width) {
        m_acc |= uint64_t(value) << m_bits;
        m_bits += width;
        if (m_bits >= 32) {
            if (!m_full) {
                Store32(m_out + m_written, uint32_t(m_acc));
                m_written += 4;
                m_full = m_written >= m_n;
            }
            m_acc >>= 32;
            m_bits -= 32;
        }
    }

    bool Full() const { return m_full; }

    // The last word goes out even when it holds no bit; it is not checked against n,
    // so the result stays below n + 4 bytes.
    uint32_t Finish() {
        Store32(m_out + m_written, uint32_t(m_acc));
        return m_written + 4;
    }

private:
    uint8_t* m_out;
    uint32_t m_n;
    uint32_t m_written = 0;
    uint64_t m_acc = 0;
    uint32_t m_bits = 0;
    bool m_full = false;
};

// Literal: bit 0, then the byte.
inline void PutLiteral(BitWriter& out, uint8_t value) {
    out.Put(uint32_t(value) << 1, 9);
}

// The length chain of a match: fields of widths 2, 3, 4, ... each adding its value; a
// field of all ones continues the chain.
struct LengthCode {
    uint32_t bits;
    uint32_t width;
};

// Codes of the lengths below 2 + 119 (fields up to width 6, at most 20 bits), so that
// with the head (at most 12 bits) a usual match is one write.
constexpr uint32_t kShortLengths = 119;
constexpr auto kLengthCodes = [] {
    std::array<LengthCode, kShortLengths> codes{};
    for (uint32_t rest = 0; rest < kShortLengths; ++rest) {
        uint32_t value = rest, width = 2, bits = 0, used = 0;
        while (value >= (1u << width) - 1) {
            bits |= ((1u << width) - 1) << used;
            used += width;
            value -= (1u << width) - 1;
            ++width;
        }
        codes[rest] = {bits | value << used, used + width};
    }
    return codes;
}();

// Match: bit 1, distance class c (3 bits), c + 1 offset bits, then the length chain.
void PutMatch(BitWriter& out, uint32_t distance, uint32_t length) {
    const uint32_t c = uint32_t(std::bit_width(distance + 1)) - 2;
    const uint32_t offset = distance - 1 - ((2u << c) - 2);
    const uint32_t head = 1u | c << 1 | offset << 4;
    uint32_t rest = length - 2;
    if (rest < kShortLengths) {
        const LengthCode code = kLengthCodes[rest];
        out.Put(head | code.bits << (5 + c), 5 + c + code.width);
        return;
    }
    out.Put(head, 5 + c);
    for (uint32_t width = 2;; ++width) {
        const uint32_t ones = (1u << width) - 1;
        if (rest < ones) {
            out.Put(rest, width);
            return;
        }
        out.Put(ones, width);
        rest -= ones;
    }
}

// The candidates for a position are the earlier positions of the window that share its
// first two bytes. Only those that also share the third byte can be longer than 2, so
// they are chained by their first three bytes; the others matter only when none of those
// exists, and then the newest of them wins, which a table of the newest position of
// every two-byte value gives directly.
constexpr uint32_t kHashBits = 13;
constexpr uint32_t kHashSize = 1u << kHashBits;

struct Dictionary {
    int32_t newest[kHeads];
    int32_t heads[kHashSize];
    int32_t links[kLinkSlots];
};

inline uint32_t Key2(const uint8_t* p) {
    return p[0] | uint32_t(p[1]) << 8;
}

inline uint32_t Hash3(const uint8_t* p) {
    const uint32_t v = p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

class Packer {
public:
    Packer(const uint8_t* src, uint32_t n, Dictionary& dict) : m_src(src), m_n(n), m_dict(dict) {
        std::fill_n(m_dict.newest, kHeads, kNoPosition);
        std::fill_n(m_dict.heads, kHashSize, kNoPosition);
        std::fill_n(m_dict.links, kLinkSlots, kNoPosition);
    }

    // Returns the packed size, or 0 when the stored form must be written instead.
    uint32_t Run(uint8_t* dst) {
        const uint8_t* src = m_src;
        const uint32_t n = m_n;
        const uint32_t last = n - 1;
        BitWriter out(dst, n);
        out.Put(n, 32);
        PutLiteral(out, src[0]);
        Insert(0);
        uint32_t p = 1;
        while (p < last && !out.Full()) {
            const uint8_t value = src[p];
            if (src[p + 1] == value) {
                // A run of three or more equal bytes: its first byte as a literal and
                // the rest as a match of distance 1.
                const uint32_t end = RunEnd(src, p + 2, n, value);
                if (end - p >= 3) {
                    PutLiteral(out, value);
                    PutMatch(out, 1, end - p - 1);
                    InsertRange(p, end);
                    p = end;
                    continue;
                }
            }
            const uint32_t limit = n - p;
            const uint8_t* here = src + p;
            uint32_t best = 2;
            int32_t bestPos = kNoPosition;
            if (limit >= 3) {
                // Newest first; a later candidate must be strictly longer to win, so it
                // must at least agree at the byte where the best one stopped. Positions
                // that only share the hash fail the comparison.
                int32_t q = m_dict.heads[Hash3(here)];
                while (int32_t(p) - q <= kWindow) {
                    const uint8_t* there = src + q;
                    if (there[best] == here[best]) {
                        const uint32_t length = EqualBytes(there, here, 0, limit);
                        if (length > best) {
                            best = length;
                            bestPos = q;
                            if (length == limit) break;
                        }
                    }
                    q = m_dict.links[uint32_t(q) & kLinkMask];
                }
            }
            if (bestPos == kNoPosition) {
                const int32_t q = m_dict.newest[Key2(here)];
                if (int32_t(p) - q <= kWindow) bestPos = q;
            }
            if (bestPos == kNoPosition) {
                PutLiteral(out, value);
                Insert(p);
                ++p;
            } else {
                PutMatch(out, p - uint32_t(bestPos), best);
                InsertRange(p, p + best);
                p += best;
            }
        }
        if (out.Full()) return 0;
        if (p == last) PutLiteral(out, src[last]);
        if (out.Full()) return 0;
        return out.Finish();
    }

private:
    // The last position has no two-byte key, the one before it no three-byte key.
    void Insert(uint32_t q) {
        const uint8_t* at = m_src + q;
        m_dict.newest[Key2(at)] = int32_t(q);
        if (q + 2 < m_n) {
            int32_t& head = m_dict.heads[Hash3(at)];
            m_dict.links[q & kLinkMask] = head;
            head = int32_t(q);
        }
    }

    // Positions [from, to); the last position of the input is never looked up after it
    // goes in. Positions that will have left the window before the next look-up can be
    // skipped: nothing reaches them any more.
    void InsertRange(uint32_t from, uint32_t to) {
        if (to > m_n - 1) to = m_n - 1;
        if (to > kLinkSlots && from < to - kLinkSlots) from = to - kLinkSlots;
        for (uint32_t q = from; q < to; ++q)
            Insert(q);
    }

    const uint8_t* m_src;
    uint32_t m_n;
    Dictionary& m_dict;
};

// Reads fields least significant bit first from the bytes between next and end.
class BitReader {
public:
    BitReader(const uint8_t* next, const uint8_t* end) : m_next(next), m_end(end) {}

    // Tops the buffer up to at least 56 bits while the input lasts.
    void Fill() {
        if (m_count >= 32) return;
        if (m_end - m_next >= 8) {
            // Bits above the count are the true bits of the next byte, so or-ing that
            // byte in again later changes nothing.
            m_acc |= Load64(m_next) << m_count;
            m_next += (63 - m_count) >> 3;
            m_count |= 56;
        } else {
            while (m_count <= 56 && m_next < m_end) {
                m_acc |= uint64_t(*m_next++) << m_count;
                m_count += 8;
            }
        }
    }

    uint32_t Count() const { return m_count; }
    uint64_t Peek() const { return m_acc; }

    // width <= Count().
    void Drop(uint32_t width) {
        m_acc >>= width;
        m_count -= width;
    }

    // width <= 32. False when the stream ends first.
    bool Get(uint32_t width, uint32_t& value) {
        if (m_count < width) {
            Fill();
            if (m_count < width) return false;
        }
        value = uint32_t(m_acc & ((uint64_t(1) << width) - 1));
        Drop(width);
        return true;
    }

private:
    const uint8_t* m_next;
    const uint8_t* m_end;
    uint64_t m_acc = 0;
    uint32_t m_count = 0;
};

// Copies length bytes from distance bytes back, as a byte-by-byte copy would, so an
// overlapping match repeats its pattern. room is the space left before the end of the
// output; with 8 bytes to spare a short copy may write whole words past its end, which
// later tokens overwrite.
inline void CopyMatch(uint8_t* out, uint32_t distance, uint32_t length, uint32_t room) {
    const uint8_t* from = out - distance;
    if (distance >= 8 && length <= 32 && room - length >= 8) {
        // Each word reads only bytes written before it, distance being at least 8.
        for (uint32_t i = 0; i < length; i += 8) {
            uint64_t word;
            std::memcpy(&word, from + i, 8);
            std::memcpy(out + i, &word, 8);
        }
    } else if (distance >= length) {
        std::memcpy(out, from, length);
    } else if (distance == 1) {
        std::memset(out, *from, length);
    } else {
        // The bytes between from and out repeat with the period distance, so each
        // pass may copy everything produced so far.
        uint32_t done = 0;
        while (done < length) {
            const uint32_t chunk = std::min(uint32_t(out + done - from), length - done);
            std::memcpy(out + done, from, chunk);
            done += chunk;
        }
    }
}

int32_t UnpackBits(const uint8_t* src, uint32_t sourceLength, uint8_t* dst, uint32_t n) {
    BitReader in(src + 4, src + sourceLength);
    uint32_t produced = 0;
    uint32_t field;
    while (produced < n) {
        in.Fill();
        uint32_t distance;
        if (in.Count() >= 12) {
            // The longest token head is at hand: decode it without further checks.
            const uint64_t bits = in.Peek();
            if ((bits & 1) == 0) {
                dst[produced++] = uint8_t(bits >> 1);
                in.Drop(9);
                continue;
            }
            const uint32_t c = uint32_t(bits >> 1) & 7;
            distance = (2u << c) - 1 + (uint32_t(bits >> 4) & ((2u << c) - 1));
            in.Drop(5 + c);
        } else {
            if (!in.Get(1, field)) return -1;
            if (field == 0) {
                if (!in.Get(8, field)) return -1;
                dst[produced++] = uint8_t(field);
                continue;
            }
            uint32_t c, offset;
            if (!in.Get(3, c) || !in.Get(c + 1, offset)) return -1;
            distance = (2u << c) - 1 + offset;
        }
        if (distance > produced) return -1;
        // Once the length covers the rest of the output, what follows cannot change
        // it: a last match running past n stops at n.
        const uint32_t rest = n - produced;
        uint32_t length = 2;
        for (uint32_t width = 2; length < rest; ++width) {
            if (!in.Get(width, field)) return -1;
            length += field;
            if (field != (1u << width) - 1) break;
        }
        length = std::min(length, rest);
        CopyMatch(dst + produced, distance, length, rest);
        produced += length;
    }
    return int32_t(n);
}

} // namespace

CCompressor::~CCompressor() = default;

uint32_t CCompressor::Pack(const void* source, void* destination, uint32_t n) {
    const uint8_t* src = static_cast<const uint8_t*>(source);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    if (n > kMaxStoredSize || !dst || (n && !src)) return 0;
    if (n < kMinPackSize || n > kMaxPackedSize) return Store(src, dst, n);
    // Without memory for the dictionary the stored form still makes a valid stream.
    std::unique_ptr<Dictionary> dict(new (std::nothrow) Dictionary);
    if (!dict) return Store(src, dst, n);
    const uint32_t packed = Packer(src, n, *dict).Run(dst);
    return packed ? packed : Store(src, dst, n);
}

int32_t CCompressor::UnpackedSize(const void* source, uint32_t sourceLength) {
    if (!source || sourceLength < 4) return -1;
    const int32_t n = int32_t(Load32(static_cast<const uint8_t*>(source)));
    if (n < 0) {
        if (n == INT32_MIN) return -1;
        return uint32_t(-n) <= sourceLength - 4 ? -n : -1;
    }
    return uint32_t(n) <= kMaxPackedSize ? n : -1;
}

int32_t CCompressor::Unpack(const void* source, uint32_t sourceLength, void* destination, uint32_t capacity) {
    const int32_t size = UnpackedSize(source, sourceLength);
    if (size <= 0) return size;
    if (uint32_t(size) > capacity || !destination) return -1;
    const uint8_t* src = static_cast<const uint8_t*>(source);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    if (int32_t(Load32(src)) < 0) {
        std::memcpy(dst, src + 4, uint32_t(size));
        return size;
    }
    return UnpackBits(src, sourceLength, dst, uint32_t(size));
}

int32_t CCompressor::UnpackPrefix(const void* source, uint32_t sourceLength, void* destination,
                                  uint32_t count) {
    const int32_t size = UnpackedSize(source, sourceLength);
    if (size <= 0) return size;
    const uint32_t n = std::min(uint32_t(size), count);
    if (n == 0) return 0;
    if (!destination) return -1;
    const uint8_t* src = static_cast<const uint8_t*>(source);
    if (int32_t(Load32(src)) < 0) {
        std::memcpy(destination, src + 4, n);
        return int32_t(n);
    }
    return UnpackBits(src, sourceLength, static_cast<uint8_t*>(destination), n);
}
