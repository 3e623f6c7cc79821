#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "commands/ByteStream.h"

TEST(ByteStreamTest, WritesLittleEndianAndReadsBack) {
    ByteWriter w;
    w.Put<uint8_t>(0x12);
    w.Put<int16_t>(-2);
    w.Put<uint32_t>(0xA1B2C3D4u);
    w.Put<int64_t>(-1234567890123LL);
    w.Put(1.5f);
    w.Put(true);
    const std::vector<uint8_t> expectedHead = {0x12, 0xFE, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1};
    ASSERT_GE(w.Size(), expectedHead.size());
    EXPECT_TRUE(std::equal(expectedHead.begin(), expectedHead.end(), w.Data().begin()));

    ByteReader r(w.Data().data(), w.Size());
    EXPECT_EQ(r.Read<uint8_t>(), 0x12);
    EXPECT_EQ(r.Read<int16_t>(), -2);
    EXPECT_EQ(r.Read<uint32_t>(), 0xA1B2C3D4u);
    EXPECT_EQ(r.Read<int64_t>(), -1234567890123LL);
    EXPECT_EQ(r.Read<float>(), 1.5f);
    EXPECT_TRUE(r.Read<bool>());
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteStreamTest, ShortInputFailsAndStaysFailed) {
    const uint8_t bytes[] = {1, 2, 3};
    ByteReader r(bytes, sizeof bytes);
    uint16_t a = 0;
    uint32_t b = 99;
    EXPECT_TRUE(r.Get(a));
    EXPECT_FALSE(r.Get(b));
    EXPECT_EQ(b, 0u);
    EXPECT_FALSE(r.Ok());
    // The byte that was left is not handed out after a failure.
    uint8_t c = 7;
    EXPECT_FALSE(r.Get(c));
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteStreamTest, SkipAndBytesAreBounded) {
    const uint8_t bytes[] = {1, 2, 3, 4};
    ByteReader r(bytes, sizeof bytes);
    EXPECT_TRUE(r.Skip(3));
    uint8_t buf[4] = {9, 9, 9, 9};
    EXPECT_FALSE(r.GetBytes(buf, 2));
    EXPECT_EQ(buf[0], 0);
    EXPECT_FALSE(r.Skip(static_cast<size_t>(-1)));
}

TEST(ByteStreamTest, PutAtPatchesInsideOnly) {
    ByteWriter w;
    w.Put<uint32_t>(0);
    w.Put<uint16_t>(5);
    w.PutAt<uint32_t>(0, 0x11223344u);
    w.PutAt<uint32_t>(4, 0xFFFFFFFFu); // would run past the end: ignored
    ByteReader r(w.Data().data(), w.Size());
    EXPECT_EQ(r.Read<uint32_t>(), 0x11223344u);
    EXPECT_EQ(r.Read<uint16_t>(), 5);
}

// A whole array goes in as the same bytes as its values put one by one, after what stood before.
TEST(ByteStreamTest, AnArrayIsWrittenAsItsValuesOneByOne) {
    const int32_t signedValues[] = {0, -1, 0x7FFFFFFF, -0x12345678, 42};
    const uint16_t shortValues[] = {0xFFFF, 0x1234, 0};
    const float floatValues[] = {1.5f, -0.25f};
    ByteWriter whole, single;
    for (ByteWriter* w : {&whole, &single})
        w->Put<uint8_t>(0xAB);
    whole.PutArray(signedValues, std::size(signedValues));
    whole.PutArray(shortValues, std::size(shortValues));
    whole.PutArray(floatValues, std::size(floatValues));
    for (int32_t v : signedValues)
        single.Put(v);
    for (uint16_t v : shortValues)
        single.Put(v);
    for (float v : floatValues)
        single.Put(v);
    EXPECT_EQ(whole.Data(), single.Data());
    EXPECT_EQ(whole.Size(), 1u + sizeof signedValues + sizeof shortValues + sizeof floatValues);
}

namespace {
// The bytes a writer must hold, built the plain way: each value's bytes low first, appended.
struct PlainImage {
    std::vector<uint8_t> bytes;
    void Put(uint64_t v, size_t n) {
        for (size_t i = 0; i < n; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};
} // namespace

// Whatever order of small values, arrays, runs of bytes and zeros a save writes, with patches of
// earlier values and looks at what stands so far in between, the writer holds the plain bytes:
// none lost or doubled where its own block fills and joins the image, also in a copy or a move.
TEST(ByteStreamTest, AnyMixOfWritesHoldsThePlainBytesAcrossTheWritersBlocks) {
    std::mt19937 random(20261229);
    ByteWriter w;
    PlainImage plain;
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    for (int step = 0; step < 20000; ++step) {
        const uint32_t what = pick(100);
        if (what < 40) {
            const uint32_t v = static_cast<uint32_t>(random());
            switch (v % 4) {
            case 0:
                w.Put(static_cast<uint8_t>(v));
                plain.Put(v & 0xFF, 1);
                break;
            case 1:
                w.Put(static_cast<int16_t>(v));
                plain.Put(v & 0xFFFF, 2);
                break;
            case 2:
                w.Put(v);
                plain.Put(v, 4);
                break;
            default: {
                const int64_t big = -static_cast<int64_t>(v) * 977;
                w.Put(big);
                plain.Put(static_cast<uint64_t>(big), 8);
            }
            }
        } else if (what < 50) {
            const float f = static_cast<float>(static_cast<int32_t>(random())) / 64.0f;
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            w.Put(f);
            plain.Put(bits, 4);
            w.Put(what % 2 == 0);
            plain.Put(what % 2 == 0 ? 1 : 0, 1);
        } else if (what < 65) {
            // Arrays from a few values to more than a block holds.
            std::vector<int32_t> values(pick(what < 60 ? 40 : 1500));
            for (int32_t& v : values) {
                v = static_cast<int32_t>(random());
                plain.Put(static_cast<uint32_t>(v), 4);
            }
            w.PutArray(values.data(), values.size());
        } else if (what < 72) {
            std::vector<float> values(pick(30));
            for (float& v : values) {
                v = static_cast<float>(pick(100000)) * 0.37f;
                uint32_t bits;
                std::memcpy(&bits, &v, 4);
                plain.Put(bits, 4);
            }
            w.PutArray(values.data(), values.size());
        } else if (what < 82) {
            std::vector<uint8_t> run(pick(what < 80 ? 64 : 6000));
            for (uint8_t& b : run)
                b = static_cast<uint8_t>(random());
            w.PutBytes(run.data(), run.size());
            plain.bytes.insert(plain.bytes.end(), run.begin(), run.end());
        } else if (what < 87) {
            const size_t n = pick(300);
            w.PutZeros(n);
            plain.bytes.insert(plain.bytes.end(), n, 0);
        } else if (what < 94) {
            if (plain.bytes.size() < 4) continue;
            // A patch of a word written earlier: in the image already or still in the block.
            const size_t back = std::min<size_t>(plain.bytes.size() - 4, pick(3000));
            const size_t at = plain.bytes.size() - 4 - back;
            const uint32_t v = static_cast<uint32_t>(random());
            w.PutAt(at, v);
            for (size_t i = 0; i < 4; ++i)
                plain.bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
        } else {
            ASSERT_EQ(w.Size(), plain.bytes.size()) << "step " << step;
            ASSERT_EQ(w.Data(), plain.bytes) << "step " << step;
        }
        ASSERT_EQ(w.Size(), plain.bytes.size()) << "step " << step;
    }
    EXPECT_EQ(w.Data(), plain.bytes);

    // A copy and a move taken while bytes wait in the block carry them along, and go on alike.
    w.Put(uint32_t{0xC0FFEE});
    plain.Put(0xC0FFEE, 4);
    ByteWriter copy(w);
    EXPECT_EQ(copy.Data(), plain.bytes);
    copy.Put(uint16_t{0xBEEF});
    w.Put(uint16_t{0xBEEF});
    plain.Put(0xBEEF, 2);
    ByteWriter moved(std::move(w));
    EXPECT_EQ(moved.Data(), plain.bytes);
    EXPECT_EQ(copy.Data(), plain.bytes);
    ByteWriter assigned;
    assigned.Put(uint8_t{1});
    assigned = copy;
    assigned.Put(uint8_t{9});
    copy.Put(uint8_t{9});
    EXPECT_EQ(assigned.Data(), copy.Data());
}

// The image may be taken away and the writer used again: it starts from nothing.
TEST(ByteStreamTest, AWriterWhoseBytesWereTakenStartsAgainFromNothing) {
    ByteWriter w;
    for (uint32_t i = 0; i < 1000; ++i)
        w.Put(i);
    std::vector<uint8_t> taken = std::move(w.Data());
    EXPECT_EQ(taken.size(), 4000u);
    w.Data().clear();
    w.Put(uint16_t{0x0102});
    EXPECT_EQ(w.Data(), (std::vector<uint8_t>{0x02, 0x01}));
    EXPECT_EQ(w.Size(), 2u);
}
