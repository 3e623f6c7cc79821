#include <gtest/gtest.h>

#include <iterator>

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
