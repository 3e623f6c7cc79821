/*
 * Pins down the packed stream of CCompressor bit for bit and checks that unpacking refuses damaged
 * input. Expected streams come from two sources that share no code with the class: StreamBuilder,
 * which writes tokens by hand, and ReferencePack, a slow packer that searches by brute force. The
 * tests compare these with what the class packs, unpack the result again, or walk its tokens with
 * ReadTokens to see which matches were chosen. A stream opens with a signed 32-bit size: positive
 * for packed data, negative for bytes stored as they are, 0 for empty input. Inputs are generated
 * from fixed seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "commands/Compressor.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a stream field by field, least significant bit first into 32-bit little-endian
// words, the way the format describes it; the last word is written even when empty.
class StreamBuilder {
public:
    // Returns the builder itself so that fields can be chained in stream order.
    StreamBuilder& Put(uint64_t value, unsigned width) {
        for (unsigned i = 0; i < width; ++i)
            PutBit((value >> i) & 1);
        return *this;
    }
    // A literal costs 9 bits, a 0 flag and the byte, so data without repeats grows when packed.
    StreamBuilder& Literal(uint8_t value) { return Put(0, 1).Put(value, 8); }
    // Class and offset given directly, so distances are encoded from the rules here.
    StreamBuilder& MatchHead(unsigned distanceClass, unsigned offset) {
        // Class c covers 2 << c distances starting at (2 << c) - 1, and its offset takes c + 1
        // bits. Distance 8 is class 2 with offset 1, since 6 + 1 + 1 = 8.
        return Put(1, 1).Put(distanceClass, 3).Put(offset, distanceClass + 1);
    }
    // The length less 2 is spread over fields of 2, 3, 4 and more bits, and a field of all ones
    // means that another follows. Length 5 leaves 3, which fills the 2-bit field, so a 3-bit 0 has
    // to close the chain. A length below 2 cannot be expressed and would wrap around.
    StreamBuilder& Length(uint32_t length) {
        uint32_t rest = length - 2;
        for (unsigned width = 2;; ++width) {
            uint32_t ones = (1u << width) - 1;
            if (rest < ones) return Put(rest, width);
            Put(ones, width);
            rest -= ones;
        }
    }
    Bytes Finish() const {
        Bytes out = m_bytes;
        // The division makes a full last word gain an empty one: 63 bits give 8 bytes, 64 bits
        // give 12.
        out.resize((m_bits / 32 + 1) * 4, 0);
        return out;
    }
    uint64_t Bits() const { return m_bits; }

private:
    void PutBit(unsigned bit) {
        // Filling bytes from their lowest bit gives the same layout as filling little-endian
        // 32-bit words from theirs, so no word buffer is needed.
        if (m_bits % 8 == 0) m_bytes.push_back(0);
        m_bytes.back() |= uint8_t(bit << (m_bits % 8));
        ++m_bits;
    }
    Bytes m_bytes;
    uint64_t m_bits = 0;
};

Bytes StoredStream(const Bytes& data) {
    StreamBuilder s;
    s.Put(uint32_t(-int32_t(data.size())), 32);
    Bytes out = s.Finish();
    // Finish adds an empty word behind the 32 header bits, and a stored stream has none, so it is
    // cut back to the 4 header bytes before the data follows.
    out.resize(4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A second packer written straight from the token rules: every position scans the last
// 510 positions newest first. Slow, but independent of the chained dictionary.
Bytes ReferencePack(const Bytes& in) {
    const uint32_t n = uint32_t(in.size());
    if (n < 16) return StoredStream(in);
    Bytes out;
    uint32_t word = 0, bits = 0;
    bool abandoned = false;
    // Bits are gathered in a word, unlike in StreamBuilder, because the decision to give up falls
    // at the moment a word is completed.
    auto putBit = [&](uint32_t bit) {
        word |= bit << bits;
        if (++bits == 32) {
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(word >> (8 * i)));
            // The 4 header bytes count towards this size. The final word is appended after the
            // loop without the test, so a packed stream may still come out exactly n bytes long.
            if (out.size() >= n) abandoned = true;
            word = 0;
            bits = 0;
        }
    };
    auto put = [&](uint32_t value, uint32_t width) {
        for (uint32_t i = 0; i < width; ++i)
            putBit((value >> i) & 1);
    };
    auto literal = [&](uint8_t v) {
        put(0, 1);
        put(v, 8);
    };
    auto match = [&](uint32_t distance, uint32_t length) {
        static const uint32_t base[8] = {0, 2, 6, 14, 30, 62, 126, 254};
        // Picks the highest class whose base does not exceed distance - 1. For distance 8 that is
        // 7, which lies below base 14 and at or above base 6, giving class 2 and offset 1. Base 0
        // always stops the search, as a distance is at least 1.
        uint32_t c = 7;
        while (base[c] > distance - 1)
            --c;
        put(1, 1);
        put(c, 3);
        put(distance - 1 - base[c], c + 1);
        uint32_t rest = length - 2;
        for (uint32_t width = 2;; ++width) {
            uint32_t ones = (1u << width) - 1;
            uint32_t field = std::min(rest, ones);
            put(field, width);
            rest -= field;
            // When the rest exactly fills a field, the loop goes round once more and writes a 0,
            // which the reader needs to see the end of the chain.
            if (field != ones) break;
        }
    };
    put(n, 32);
    literal(in[0]);
    uint32_t p = 1;
    // Both searches below look at the byte after p, so the loop stops before the last byte. If no
    // match has covered that byte, it is written as a literal afterwards.
    while (p < n - 1 && !abandoned) {
        if (in[p] == in[p + 1]) {
            uint32_t r = 1;
            while (p + 1 + r < n && in[p + 1 + r] == in[p + r])
                ++r;
            // Three or more equal bytes become a literal and a match at distance 1, and this goes
            // ahead of any longer match further back. With 1000 equal bytes, byte 0 is a literal,
            // then p = 1 finds r = 998: one more literal and one match to the end.
            if (r >= 2) {
                literal(in[p]);
                match(1, r);
                p += 1 + r;
                continue;
            }
        }
        uint32_t best = 0, bestDistance = 0;
        for (uint32_t d = 1; d <= 510 && d <= p; ++d) {
            uint32_t q = p - d;
            // A candidate must share two bytes, the shortest length a match can have.
            if (in[q] != in[p] || in[q + 1] != in[p + 1]) continue;
            uint32_t len = 2;
            // The compared stretch may run past p into the bytes being matched, so a match can be
            // longer than its distance. This is how a short period is copied in one token.
            while (p + len < n && in[q + len] == in[p + len])
                ++len;
            // No match can be longer than one that reaches the end of the input, so the nearest of
            // that kind ends the search.
            if (p + len == n) {
                best = len;
                bestDistance = d;
                break;
            }
            // Only a strictly longer match replaces the best one, so the nearest of equally long
            // matches wins. A different tie rule would still unpack correctly but would not give
            // the same bytes as the class.
            if (len > best) {
                best = len;
                bestDistance = d;
            }
        }
        if (best == 0) {
            literal(in[p]);
            ++p;
        } else {
            match(bestDistance, best);
            p += best;
        }
    }
    if (!abandoned && p == n - 1) literal(in[p]);
    if (abandoned) return StoredStream(in);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(word >> (8 * i)));
    return out;
}

// A literal is recorded with length 1, so the lengths of all tokens add up to the bytes produced.
struct Token {
    uint32_t distance; // 0 for a literal
    uint32_t length;
};

// Walks a packed stream's tokens without producing bytes: used to check which
// distances the packer chose and that the padding after the last token is zero.
bool ReadTokens(const Bytes& stream, std::vector<Token>& tokens, uint64_t& endBit) {
    // Starts behind the header and expects a packed stream, since stored bytes would be misread as
    // tokens. It answers false when the bits run out, but does not check that a distance stays
    // inside the output.
    uint64_t bit = 32;
    auto get = [&](unsigned width, uint32_t& value) {
        value = 0;
        for (unsigned i = 0; i < width; ++i, ++bit) {
            if (bit / 8 >= stream.size()) return false;
            value |= uint32_t((stream[bit / 8] >> (bit % 8)) & 1) << i;
        }
        return true;
    };
    uint32_t n;
    std::memcpy(&n, stream.data(), 4);
    uint64_t produced = 0;
    while (produced < n) {
        uint32_t flag, v;
        if (!get(1, flag)) return false;
        if (!flag) {
            if (!get(8, v)) return false;
            tokens.push_back({0, 1});
            ++produced;
            continue;
        }
        uint32_t c, offset;
        if (!get(3, c) || !get(c + 1, offset)) return false;
        uint32_t length = 2;
        for (unsigned width = 2;; ++width) {
            if (!get(width, v)) return false;
            length += v;
            if (v != (1u << width) - 1) break;
        }
        // The reverse of the encoding in MatchHead. The largest value, class 7 with offset 255,
        // gives 254 + 255 + 1 = 510, which is the reach of the format.
        tokens.push_back({(2u << c) - 2 + offset + 1, length});
        produced += length;
    }
    endBit = bit;
    return true;
}

Bytes Pack(const Bytes& in) {
    // The 16 extra bytes hold a known pattern, so a write past the promised n + 4 shows up in the
    // check below.
    Bytes out(in.size() + 4 + 16, 0xCD);
    CCompressor c;
    uint32_t size = c.Pack(in.data(), out.data(), uint32_t(in.size()));
    // Nothing past the n + 4 bytes the caller provides may be touched.
    for (size_t i = in.size() + 4; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xCD) << "byte " << i;
    out.resize(size);
    return out;
}

// Unpacks into a buffer of exactly the size the header asks for.
bool Unpack(const Bytes& stream, Bytes& out) {
    int32_t size = CCompressor::UnpackedSize(stream.data(), uint32_t(stream.size()));
    if (size < 0) return false;
    out.assign(size_t(size), 0);
    CCompressor c;
    int32_t got = c.Unpack(stream.data(), uint32_t(stream.size()), out.data(), uint32_t(out.size()));
    return got == size;
}

// The present size of `out` is the capacity offered and is left unchanged, so a test can offer too
// much or too little room and see the raw result.
int32_t UnpackInto(const Bytes& stream, Bytes& out) {
    CCompressor c;
    return c.Unpack(stream.data(), uint32_t(stream.size()), out.data(), uint32_t(out.size()));
}

// The stream must hold at least 4 bytes. The sign tells a packed stream from a stored one.
int32_t Header(const Bytes& stream) {
    int32_t n;
    std::memcpy(&n, stream.data(), 4);
    return n;
}

// ---- inputs -----------------------------------------------------------------------

Bytes RandomBytes(uint32_t seed, size_t size, unsigned alphabet = 256) {
    // The engine's raw output is reduced by hand: the standard fixes the sequence of mt19937 but
    // not that of its distributions, so these bytes are the same with every library.
    std::mt19937 gen(seed);
    Bytes out(size);
    for (auto& b : out)
        b = uint8_t(gen() % alphabet);
    return out;
}

// Fixed-size records like a saved world: indices, names, small counters, zero padding.
Bytes SaveLike(uint32_t seed, size_t size) {
    static const char* names[] = {"Luebeck", "Hamburg", "Bremen", "Danzig", "Riga",  "Stockholm", "Visby",
                                  "Bergen",  "Koeln",   "Brugge", "London", "Reval", "Rostock",   "Stettin"};
    std::mt19937 gen(seed);
    Bytes out;
    for (uint32_t record = 0; out.size() < size; ++record) {
        uint8_t r[72] = {};
        r[0] = uint8_t(record);
        r[1] = uint8_t(record >> 8);
        r[2] = uint8_t(gen() % 4);
        const char* name = names[gen() % 14];
        std::memcpy(r + 4, name, std::strlen(name));
        for (int i = 0; i < 16; ++i) {
            // About seven counters in eight are 0, and the others stay below 300, so the high byte
            // is sometimes used as well.
            uint32_t v = gen() % 8 == 0 ? gen() % 300 : 0;
            r[24 + 2 * i] = uint8_t(v);
            r[25 + 2 * i] = uint8_t(v >> 8);
        }
        uint32_t gold = 1000 + gen() % 5000;
        std::memcpy(r + 56, &gold, 4);
        r[60] = 0xFF;
        r[61] = uint8_t(gen() % 2);
        out.insert(out.end(), r, r + sizeof r);
    }
    out.resize(size);
    return out;
}

Bytes Text(uint32_t seed, size_t size) {
    static const char* words[] = {"the ",  "ship ", "sails ", "to ",  "town ",  "with ", "cloth ",
                                  "beer ", "fish ", "salt ",  "and ", "grain ", "from ", "a "};
    std::mt19937 gen(seed);
    std::string s;
    while (s.size() < size)
        s += words[gen() % 14];
    s.resize(size);
    return Bytes(s.begin(), s.end());
}

// A pattern of the given period drawn from a small alphabet, so short matches are
// everywhere and only the period gives long ones.
Bytes Periodic(uint32_t seed, size_t period, size_t size) {
    // With four letters, two neighbouring bytes match by chance at many distances, so the packer
    // has plenty of short candidates to reject in favour of the full period.
    Bytes unit = RandomBytes(seed, period, 4);
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = unit[i % period];
    return out;
}

Bytes Mixed(uint32_t seed, size_t size) {
    std::mt19937 gen(seed);
    Bytes out;
    while (out.size() < size) {
        // Pieces of 1 to 300 bytes put runs, text, records and noise side by side, so matches and
        // runs begin and end at irregular places.
        size_t chunk = 1 + gen() % 300;
        Bytes part;
        switch (gen() % 4) {
        case 0:
            part = Bytes(chunk, uint8_t(gen()));
            break;
        case 1:
            part = Text(gen(), chunk);
            break;
        case 2:
            part = SaveLike(gen(), chunk);
            break;
        default:
            part = RandomBytes(gen(), chunk, 1 + gen() % 256);
            break;
        }
        out.insert(out.end(), part.begin(), part.end());
    }
    out.resize(size);
    return out;
}

struct Input {
    std::string name;
    Bytes data;
};

std::vector<Input> Inputs(const std::vector<size_t>& sizes) {
    std::vector<Input> inputs;
    // The seed moves on with each generated input, so the same kind of data differs from size to
    // size.
    uint32_t seed = 1;
    for (size_t size : sizes) {
        inputs.push_back({"random", RandomBytes(seed++, size)});
        inputs.push_back({"alphabet4", RandomBytes(seed++, size, 4)});
        inputs.push_back({"savelike", SaveLike(seed++, size)});
        inputs.push_back({"text", Text(seed++, size)});
        inputs.push_back({"zeros", Bytes(size, 0)});
        inputs.push_back({"mixed", Mixed(seed++, size)});
        inputs.push_back({"ab", Periodic(seed++, 2, size)});
    }
    return inputs;
}

std::string Describe(const Input& in) {
    return in.name + " of " + std::to_string(in.data.size());
}

// ---- worked examples ----------------------------------------------------------------

TEST(CompressorTest, ShortBuffersAreStored) {
    Bytes data = RandomBytes(7, 15);
    Bytes packed = Pack(data);
    // The header is -15 as a 32-bit number, 0xFFFFFFF1, with its lowest byte first.
    Bytes expected = {0xF1, 0xFF, 0xFF, 0xFF};
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(packed, expected);
    EXPECT_EQ(packed.size(), 19u);

    // Even 15 equal bytes are stored: below 16 bytes the size alone decides, not how well the data
    // would pack.
    EXPECT_EQ(Pack(Bytes(15, 0x41)), StoredStream(Bytes(15, 0x41)));
    EXPECT_EQ(Pack(Bytes{}), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Pack(Bytes{9}), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 9}));
}

TEST(CompressorTest, LongRunIsTwoLiteralsAndOneMatch) {
    Bytes data(1000, 0x41);
    StreamBuilder s;
    // The first byte has nothing behind it to copy and the second opens the run, hence two
    // literals. Header, literals and match head take 55 bits and the length fields 44. These 99
    // bits fill three words and part of a fourth, 16 bytes in all.
    s.Put(1000, 32).Literal(0x41).Literal(0x41).MatchHead(0, 0);
    // Length 998 = 2 + 3 + 7 + 15 + 31 + 63 + 127 + 255 + 495.
    s.Put(3, 2).Put(7, 3).Put(15, 4).Put(31, 5).Put(63, 6).Put(127, 7).Put(255, 8).Put(495, 9);
    const Bytes expected = {0xE8, 0x03, 0x00, 0x00, 0x82, 0x04, 0x85, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xBF, 0x07, 0x00, 0x00, 0x00};
    ASSERT_EQ(s.Finish(), expected);
    Bytes packed = Pack(data);
    EXPECT_EQ(packed, expected);
    EXPECT_EQ(uint32_t(Header(packed)), 1000u);
    Bytes out;
    ASSERT_TRUE(Unpack(packed, out));
    EXPECT_EQ(out, data);
}

TEST(CompressorTest, LastWordIsWrittenEvenWhenEmpty) {
    // 32 header bits + 9 + 9 + 5 + length 18 (fields 3, 7, 6: 9 bits) = exactly 64 bits.
    StreamBuilder s;
    s.Put(20, 32).Literal(0x41).Literal(0x41).MatchHead(0, 0).Put(3, 2).Put(7, 3).Put(6, 4);
    ASSERT_EQ(s.Bits(), 64u);
    const Bytes expected = {0x14, 0, 0, 0, 0x82, 0x04, 0x85, 0x6F, 0, 0, 0, 0};
    ASSERT_EQ(s.Finish(), expected);
    EXPECT_EQ(Pack(Bytes(20, 0x41)), expected);
}

TEST(CompressorTest, StoresOnlyWhenACompletedWordReachesN) {
    // 116 bits: three completed words (12 bytes) and the last word make exactly n bytes.
    const std::string fits = "abcdefghabcdefgh";
    StreamBuilder s;
    s.Put(16, 32);
    for (char ch : fits.substr(0, 8))
        s.Literal(uint8_t(ch));
    // The count runs 32 header bits, 72 for eight literals, 7 for the match head and 5 for the
    // length, 116 in all. The output stands at 12 bytes when the third word completes, below n =
    // 16, so the stream is kept.
    s.MatchHead(2, 1).Length(8); // distance 8 = 6 + 1 + 1
    Bytes expected = s.Finish();
    ASSERT_EQ(expected.size(), 16u);
    EXPECT_EQ(Pack(Bytes(fits.begin(), fits.end())), expected);

    // 134 bits: the fourth completed word brings the output to 16 bytes, so it is stored.
    const std::string overflows = "abcdefghijabcdef";
    Bytes data(overflows.begin(), overflows.end());
    // Here ten literals take 90 bits, and the match of 6 at distance 10 takes 7 + 5. The word
    // completed at bit 128 brings the output to 16 bytes, which is n.
    EXPECT_EQ(Pack(data), StoredStream(data));
}

TEST(CompressorTest, RandomDataIsStored) {
    Bytes data = RandomBytes(42, 4096);
    Bytes packed = Pack(data);
    EXPECT_EQ(packed, StoredStream(data));
    EXPECT_EQ(Header(packed), -4096);
    Bytes out;
    ASSERT_TRUE(Unpack(packed, out));
    EXPECT_EQ(out, data);
}

TEST(CompressorTest, EmptyStreamUnpacksToNothing) {
    const Bytes stream = {0, 0, 0, 0};
    EXPECT_EQ(CCompressor::UnpackedSize(stream.data(), 4), 0);
    CCompressor c;
    // With nothing to write, a null destination of capacity 0 is accepted and the result is 0, not
    // the -1 of a failure.
    EXPECT_EQ(c.Unpack(stream.data(), 4, nullptr, 0), 0);
    uint8_t guard = 0x5A;
    EXPECT_EQ(c.Unpack(stream.data(), 4, &guard, 1), 0);
    EXPECT_EQ(guard, 0x5A);
}

TEST(CompressorTest, APrefixUnpacksToTheStartOfTheWhole) {
    // A header reader unpacks only the first bytes: they must be those of the whole stream,
    // for packed and stored streams, and a prefix longer than the stream gives the stream.
    Bytes text;
    // The phrase repeats every 21 bytes, but each letter moves up by one after every 500, so the
    // text packs well without being a single long match.
    for (int i = 0; i < 3000; ++i)
        text.push_back(uint8_t("a saved game's bytes "[i % 21] + (i / 500)));
    for (const Bytes& data : {text, RandomBytes(7, 600)}) {
        const Bytes packed = Pack(data);
        // The counts fall short of, meet and pass both sizes, 600 and 3000. At 5000 the whole data
        // is expected and its size is returned instead of the count.
        for (uint32_t count : {1u, 80u, 599u, 600u, 2999u, 5000u}) {
            SCOPED_TRACE(count);
            const uint32_t n = std::min<uint32_t>(count, uint32_t(data.size()));
            Bytes out(count + 1, 0x5A);
            CCompressor c;
            ASSERT_EQ(c.UnpackPrefix(packed.data(), uint32_t(packed.size()), out.data(), count), int32_t(n));
            EXPECT_TRUE(std::equal(data.begin(), data.begin() + n, out.begin()));
            // The buffer has one byte more than the count, so there is always a marked byte right
            // behind the prefix to show a write too far.
            EXPECT_EQ(out[n], 0x5A);
        }
    }
    // A damaged stream still fails.
    Bytes damaged = Pack(text);
    // Only the header and one word of tokens remain, far too few for the 3000 bytes asked for. The
    // answer has to be -1, not the part that could be decoded.
    damaged.resize(8);
    Bytes out(3000);
    CCompressor c;
    EXPECT_EQ(c.UnpackPrefix(damaged.data(), uint32_t(damaged.size()), out.data(), 3000), -1);
}

// ---- hand-built streams ---------------------------------------------------------------

TEST(CompressorTest, LengthFieldsDecode) {
    struct Case {
        uint32_t length;
        std::vector<std::pair<uint32_t, unsigned>> fields;
    };
    const Case cases[] = {
        {2, {{0, 2}}},
        {4, {{2, 2}}},
        {5, {{3, 2}, {0, 3}}},
        {9, {{3, 2}, {4, 3}}},
        {12, {{3, 2}, {7, 3}, {0, 4}}},
        {26, {{3, 2}, {7, 3}, {14, 4}}},
        {27, {{3, 2}, {7, 3}, {15, 4}, {0, 5}}},
        // A long chain: every width up to 12 all ones, then 100.
        {2 + 3 + 7 + 15 + 31 + 63 + 127 + 255 + 511 + 1023 + 2047 + 4095 + 100,
         {{3, 2},
          {7, 3},
          {15, 4},
          {31, 5},
          {63, 6},
          {127, 7},
          {255, 8},
          {511, 9},
          {1023, 10},
          {2047, 11},
          {4095, 12},
          {100, 13}}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.length);
        // Two literals and a match at distance 2 yield A and B in turn, so the output shows
        // directly whether the length was decoded correctly.
        const uint32_t n = 2 + tc.length;
        StreamBuilder s;
        s.Put(n, 32).Literal('A').Literal('B').MatchHead(0, 1); // distance 2
        for (auto [value, width] : tc.fields)
            s.Put(value, width);
        Bytes stream = s.Finish();
        // The builder's own length encoder agrees with the hand-written fields.
        StreamBuilder t;
        t.Put(n, 32).Literal('A').Literal('B').MatchHead(0, 1).Length(tc.length);
        // The fields written out in the table and those worked out by Length must agree, so a slip
        // in the builder cannot hide behind a matching slip in a test.
        EXPECT_EQ(t.Finish(), stream);

        Bytes expected(n);
        for (uint32_t i = 0; i < n; ++i)
            expected[i] = (i % 2) ? 'B' : 'A';
        Bytes out;
        ASSERT_TRUE(Unpack(stream, out));
        EXPECT_EQ(out, expected);
        // "ABAB..." packs into exactly this stream once it is long enough to pack.
        if (n >= 16) {
            // The packer finds no match for A or B, then from position 2 the nearest candidate, at
            // distance 2, reaches the end. That gives the same three tokens as above.
            EXPECT_EQ(Pack(expected), stream);
        }
    }
}

TEST(CompressorTest, DistanceClassesDecode) {
    for (unsigned c = 0; c < 8; ++c) {
        // The two offsets are the ends of each class: class 0 gives distances 1 and 2, class 7
        // gives 255 and 510. A wrong base or offset width shows at one end or the other.
        for (unsigned offset : {0u, (2u << c) - 1}) {
            const uint32_t distance = (2u << c) - 2 + offset + 1;
            SCOPED_TRACE(distance);
            // As many literals as the largest distance, so even a distance of 510 reaches back to
            // the very first byte.
            const uint32_t literals = 510;
            const uint32_t n = literals + 7;
            StreamBuilder s;
            s.Put(n, 32);
            Bytes expected;
            for (uint32_t i = 0; i < literals; ++i) {
                // Multiples of 7 alone repeat after 256 bytes. Adding i / 256 shifts the second
                // round, so a distance that is off by 256 would copy different bytes.
                uint8_t v = uint8_t(i * 7 + i / 256);
                s.Literal(v);
                expected.push_back(v);
            }
            s.MatchHead(c, offset).Length(7);
            for (int i = 0; i < 7; ++i)
                expected.push_back(expected[expected.size() - distance]);
            Bytes out;
            ASSERT_TRUE(Unpack(s.Finish(), out));
            EXPECT_EQ(out, expected);
        }
    }
}

TEST(CompressorTest, LastMatchRunningPastNStopsAtN) {
    StreamBuilder s;
    // The match claims 40 bytes, but only 8 are left of the 10 announced. The buffer has room for
    // 42, so it must be the announced size that stops the copy.
    s.Put(10, 32).Literal('x').Literal('y').MatchHead(0, 1).Length(40);
    Bytes stream = s.Finish();
    Bytes out(64, 0xEE);
    EXPECT_EQ(UnpackInto(stream, out), 10);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 10), "xyxyxyxyxy");
    EXPECT_TRUE(std::all_of(out.begin() + 10, out.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST(CompressorTest, DamagedStreamsFail) {
    // Puts the size header in front of the tokens a case writes, so the claimed size and the
    // actual content can disagree.
    auto packed = [](uint32_t n, auto build) {
        StreamBuilder s;
        s.Put(n, 32);
        build(s);
        return s.Finish();
    };
    struct Case {
        const char* what;
        Bytes stream;
        uint32_t capacity;
    };
    // The header claims 16 stored bytes, 0xFFFFFFF0 being -16, while 15 follow.
    Bytes storedShort = {0xF0, 0xFF, 0xFF, 0xFF};
    storedShort.resize(4 + 15, 1);
    // Each row breaks one rule. INT32_MIN has no positive counterpart in 32 bits, so it cannot be
    // turned into a size. Class 1 with offset 0 is distance 3, one more than the two bytes written
    // before it, and distance 510 after 509 bytes is the same mistake at the far end of the range.
    const Case cases[] = {
        {"no header", {}, 64},
        {"short header", {5, 0, 0}, 64},
        {"stored shorter than claimed", storedShort, 64},
        {"stored larger than capacity", StoredStream(Bytes(20, 3)), 19},
        {"stored size of INT32_MIN", {0, 0, 0, 0x80}, 64},
        {"packed larger than capacity", packed(65, [](StreamBuilder& s) { s.Literal(1).Literal(2); }), 64},
        {"packed above the size mask", {0, 0, 0, 0x40}, 0xFFFFFFFF},
        {"packed n of 0x7FFFFFFF", {0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFFFFFF},
        {"first token a match", packed(8, [](StreamBuilder& s) { s.MatchHead(0, 0).Length(8); }), 64},
        {"distance beyond the output",
         packed(8, [](StreamBuilder& s) { s.Literal(1).Literal(2).MatchHead(1, 0).Length(2); }), 64},
        {"distance 510 after 509 bytes",
         packed(600,
                [](StreamBuilder& s) {
                    for (int i = 0; i < 509; ++i)
                        s.Literal(uint8_t(i));
                    s.MatchHead(7, 255).Length(5);
                }),
         600},
        {"bit stream ends early", packed(20, [](StreamBuilder& s) { s.Literal(1).Literal(2); }), 64},
        {"length chain never ends",
         packed(5000,
                [](StreamBuilder& s) {
                    s.Literal(1).MatchHead(0, 0);
                    for (unsigned w = 2; w < 12; ++w)
                        s.Put((1u << w) - 1, w);
                }),
         5000},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // The buffer is capped at 64 KiB although some cases claim a capacity of 0xFFFFFFFF, so
        // those have to be refused before anything is written beyond it.
        Bytes out(std::min<uint32_t>(tc.capacity, 1 << 16), 0);
        CCompressor c;
        EXPECT_EQ(c.Unpack(tc.stream.data(), uint32_t(tc.stream.size()), out.data(), tc.capacity), -1);
    }
    EXPECT_EQ(CCompressor::UnpackedSize(nullptr, 4), -1);
    EXPECT_EQ(CCompressor::UnpackedSize(storedShort.data(), uint32_t(storedShort.size())), -1);
    // The largest packed size the header may hold. The 4 bytes given are enough because the size
    // of a packed stream is read from its header, whereas a stored one is also checked against the
    // bytes present, as the line above shows.
    const Bytes maskLimit = {0xFF, 0xFF, 0xFF, 0x3F};
    EXPECT_EQ(CCompressor::UnpackedSize(maskLimit.data(), 4), 0x3FFFFFFF);
}

// ---- round trips and the reference packer ---------------------------------------------

TEST(CompressorTest, RoundTripsAcrossSizes) {
    // The sizes gather around the points where behaviour can change: 16, below which data is
    // stored, word boundaries, the 510-byte window and its double, and 65536.
    const std::vector<size_t> sizes = {0,    1,    2,    3,    5,    14,   15,    16,    17,    18,
                                       20,   31,   32,   33,   100,  509,  510,   511,   512,   513,
                                       1021, 1022, 1023, 4096, 4097, 9999, 65535, 65536, 65537, 70000};
    for (const Input& in : Inputs(sizes)) {
        SCOPED_TRACE(Describe(in));
        Bytes packed = Pack(in.data);
        const uint32_t n = uint32_t(in.data.size());
        ASSERT_LE(packed.size(), n + 4u);
        // Packing must pay: a packed stream is shorter than the n + 4 bytes of a stored one and
        // consists of whole words. Everything else must be exactly the stored form.
        if (Header(packed) > 0) {
            EXPECT_LT(packed.size(), n + 4u);
            EXPECT_EQ(uint32_t(Header(packed)), n);
            EXPECT_EQ(packed.size() % 4, 0u);
        } else {
            EXPECT_EQ(packed, StoredStream(in.data));
        }
        Bytes out;
        ASSERT_TRUE(Unpack(packed, out));
        EXPECT_EQ(out, in.data);
        // A larger destination takes the same bytes; a smaller one is refused.
        Bytes roomy(n + 9, 0x77);
        EXPECT_EQ(UnpackInto(packed, roomy), int32_t(n));
        EXPECT_TRUE(std::equal(in.data.begin(), in.data.end(), roomy.begin()));
        EXPECT_TRUE(std::all_of(roomy.begin() + n, roomy.end(), [](uint8_t b) { return b == 0x77; }));
        if (n > 0) {
            Bytes tight(n - 1);
            EXPECT_EQ(UnpackInto(packed, tight), -1);
        }
    }
}

TEST(CompressorTest, MatchesReferencePacker) {
    // Starts at 16, since smaller inputs are stored without any search and would compare nothing
    // of interest.
    const std::vector<size_t> sizes = {16, 17, 19, 40, 257, 510, 511, 512, 600, 1100, 3000, 8192, 20000};
    for (const Input& in : Inputs(sizes)) {
        SCOPED_TRACE(Describe(in));
        EXPECT_EQ(Pack(in.data), ReferencePack(in.data));
    }
    for (uint32_t seed = 100; seed < 400; ++seed) {
        std::mt19937 gen(seed);
        Bytes data = Mixed(seed, 16 + gen() % 3000);
        SCOPED_TRACE(seed);
        // Equal bytes mean that the class makes the same choice at every position as the
        // exhaustive search, which a round trip alone would not show.
        ASSERT_EQ(Pack(data), ReferencePack(data));
    }
}

TEST(CompressorTest, WindowEndsAtDistance510) {
    for (size_t period : {509u, 510u, 511u, 512u, 1000u}) {
        SCOPED_TRACE(period);
        Bytes data = Periodic(uint32_t(period), period, 6000);
        Bytes packed = Pack(data);
        ASSERT_EQ(packed, ReferencePack(data));
        ASSERT_GT(Header(packed), 0);
        std::vector<Token> tokens;
        uint64_t endBit = 0;
        ASSERT_TRUE(ReadTokens(packed, tokens, endBit));
        uint32_t farthest = 0, longest = 0;
        for (const Token& t : tokens) {
            farthest = std::max(farthest, t.distance);
            longest = std::max(longest, t.length);
        }
        EXPECT_LE(farthest, 510u);
        if (period <= 510) {
            // Within the window the period is found and copied to the end in one match.
            EXPECT_EQ(tokens.back().distance, period);
            // A period of at most 510 leaves at least 5490 of the 6000 bytes behind its first
            // copy. The bound of 5000 allows for a chance match across the start of the second.
            EXPECT_GT(tokens.back().length, 5000u);
        } else {
            // Beyond it only the chance repeats of a four-letter alphabet are left.
            EXPECT_LT(longest, 64u);
        }
    }
}

TEST(CompressorTest, PositionsCoveredByALongMatchStayFindable) {
    // R R T: the second R is one match of distance 510 ending at 1020, and T repeats the
    // bytes at 510 + s, which that match covered 510 - s positions back.
    const Bytes r = RandomBytes(21, 510);
    for (uint32_t s : {1u, 2u, 5u, 9u, 30u}) {
        SCOPED_TRACE(s);
        // The match of the second R goes on past 1020 if the byte there, r[s], equals the one 510
        // back, r[0]. It would then take the first bytes of T, and the last token would no longer
        // be the one expected.
        if (r[s] == r[0]) continue;
        Bytes data = r;
        data.insert(data.end(), r.begin(), r.end());
        data.insert(data.end(), r.begin() + s, r.begin() + s + 40);
        Bytes packed = Pack(data);
        ASSERT_EQ(packed, ReferencePack(data));
        std::vector<Token> tokens;
        uint64_t endBit = 0;
        ASSERT_TRUE(ReadTokens(packed, tokens, endBit));
        ASSERT_GE(tokens.size(), 2u);
        EXPECT_EQ(tokens[tokens.size() - 2].distance, 510u);
        // T starts at 1020 and its bytes also stand at 510 + s, which is 510 - s back. The older
        // copy at s is 1020 - s back and outside the window, so the packer has to find a position
        // inside the long match.
        EXPECT_EQ(tokens.back().distance, 510 - s);
        EXPECT_EQ(tokens.back().length, 40u);
    }

    // U U U[0..20) U[10..50): a match of distance 500 covers 500..1019; the tail repeats the
    // bytes at 510, exactly 510 back, longer than the newer copy at 1010 does.
    const Bytes u = RandomBytes(22, 500);
    // With these two bytes equal, the match at distance 500 would run on past 1020 into the tail,
    // and the lengths checked below would shift.
    ASSERT_NE(u[10], u[20]);
    Bytes data = u;
    data.insert(data.end(), u.begin(), u.end());
    data.insert(data.end(), u.begin(), u.begin() + 20);
    data.insert(data.end(), u.begin() + 10, u.begin() + 50);
    Bytes packed = Pack(data);
    ASSERT_EQ(packed, ReferencePack(data));
    std::vector<Token> tokens;
    uint64_t endBit = 0;
    ASSERT_TRUE(ReadTokens(packed, tokens, endBit));
    ASSERT_GE(tokens.size(), 2u);
    EXPECT_EQ(tokens[tokens.size() - 2].distance, 500u);
    EXPECT_EQ(tokens[tokens.size() - 2].length, 520u);
    // The copy at 1010 is only 10 back but agrees for just 10 bytes, because u[20] then meets
    // u[10]. The one at 510 agrees for all 40, and it lies at the very edge of the window.
    EXPECT_EQ(tokens.back().distance, 510u);
    EXPECT_EQ(tokens.back().length, 40u);
}

TEST(CompressorTest, PaddingAfterLastTokenIsZero) {
    for (const Input& in : Inputs({40, 700, 5000})) {
        SCOPED_TRACE(Describe(in));
        Bytes packed = Pack(in.data);
        // Stored streams hold no tokens and therefore no padding.
        if (Header(packed) <= 0) continue;
        std::vector<Token> tokens;
        uint64_t endBit = 0;
        ASSERT_TRUE(ReadTokens(packed, tokens, endBit));
        EXPECT_EQ(packed.size(), (endBit / 32 + 1) * 4);
        for (uint64_t bit = endBit; bit < packed.size() * 8; ++bit)
            ASSERT_EQ((packed[bit / 8] >> (bit % 8)) & 1, 0) << "bit " << bit;
    }
}

// ---- hostile input ---------------------------------------------------------------------

TEST(CompressorTest, TruncatedStreamsFailOrUnpackCorrectly) {
    // Three of these inputs pack and the random one is stored, so cuts are tried on both kinds of
    // stream.
    for (const Bytes& data : {SaveLike(3, 3000), Text(4, 700), Bytes(500, 9), RandomBytes(5, 100)}) {
        Bytes packed = Pack(data);
        for (size_t cut = 0; cut < packed.size(); ++cut) {
            Bytes stream(packed.begin(), packed.begin() + cut);
            Bytes out(data.size());
            CCompressor c;
            // A heap copy of exactly cut bytes, so a read past it is caught by the sanitizer.
            std::unique_ptr<uint8_t[]> exact(new uint8_t[cut]);
            std::copy(stream.begin(), stream.end(), exact.get());
            int32_t got = c.Unpack(exact.get(), uint32_t(cut), out.data(), uint32_t(out.size()));
            // A cut is allowed to succeed, as the last word may hold padding only, but then the
            // whole data must come out. A shorter count or different bytes would be a failure that
            // went unreported.
            if (got != -1) {
                ASSERT_EQ(got, int32_t(data.size())) << "cut at " << cut;
                ASSERT_EQ(out, data) << "cut at " << cut;
            }
        }
    }
}

TEST(CompressorTest, CorruptStreamsNeverOverrun) {
    std::mt19937 gen(99);
    Bytes data = Mixed(8, 4000);
    Bytes packed = Pack(data);
    ASSERT_GT(Header(packed), 0);
    for (int round = 0; round < 3000; ++round) {
        Bytes stream = packed;
        if (round < 1500) {
            // Flipped bits in a valid stream, header left alone.
            for (int k = 0; k < 1 + round % 4; ++k) {
                // The offset of 32 keeps the flips out of the size header, so the damage hits
                // tokens and not the announced size.
                size_t bit = 32 + gen() % ((stream.size() - 4) * 8);
                stream[bit / 8] ^= uint8_t(1 << (bit % 8));
            }
        } else {
            // Garbage behind a plausible header.
            stream = RandomBytes(uint32_t(round), 4 + gen() % 200);
            // A size from 1 to 3000 is positive, so the garbage behind it is read as tokens rather
            // than as stored bytes.
            uint32_t n = 1 + gen() % 3000;
            std::memcpy(stream.data(), &n, 4);
        }
        const uint32_t n = std::min<uint32_t>(uint32_t(Header(stream)), 5000);
        std::unique_ptr<uint8_t[]> out(new uint8_t[n + 1]);
        std::unique_ptr<uint8_t[]> in(new uint8_t[stream.size()]);
        std::copy(stream.begin(), stream.end(), in.get());
        CCompressor c;
        int32_t got = c.Unpack(in.get(), uint32_t(stream.size()), out.get(), n);
        // Damage may go unnoticed, since a flipped literal still decodes. What may not happen is a
        // count between failure and the full size.
        ASSERT_TRUE(got == -1 || got == int32_t(n)) << "round " << round << " got " << got;
    }
}

TEST(CompressorTest, PackRefusesSizesNoStreamCanHold) {
    uint8_t in[4] = {}, out[8] = {};
    CCompressor c;
    // The source has only 4 bytes, so the refusal must come before the input is read. A result of
    // 0 is unambiguous, because even empty input packs into a 4-byte header.
    EXPECT_EQ(c.Pack(in, out, 0x80000000u), 0u);
    EXPECT_EQ(c.Pack(in, out, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(c.Pack(in, nullptr, 4), 0u);
}

TEST(CompressorTest, SeparateInstancesPackConcurrently) {
    Bytes a = SaveLike(11, 200000), b = Text(12, 150000);
    // The expected streams are packed one after the other before the threads start. The Pack
    // helper makes its own CCompressor on each call, so any difference later would point to state
    // shared between instances.
    Bytes expectA = Pack(a), expectB = Pack(b);
    Bytes gotA, gotB;
    std::thread ta([&] {
        for (int i = 0; i < 3; ++i)
            gotA = Pack(a);
    });
    std::thread tb([&] {
        for (int i = 0; i < 3; ++i) {
            gotB = Pack(b);
            Bytes out;
            // A failed round trip empties the result, so the comparison after the join reports it
            // on the main thread.
            if (!Unpack(gotB, out) || out != b) gotB.clear();
        }
    });
    // Both threads must have ended before their results are read, since nothing else synchronises
    // access to them.
    ta.join();
    tb.join();
    EXPECT_EQ(gotA, expectA);
    EXPECT_EQ(gotB, expectB);
}

} // namespace
