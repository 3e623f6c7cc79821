// Memory blocks and whole-file reads of the sound library.
#include "Ail.h"
#include "Mixer.h"
#include "sound/SoundTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(SoundMemory, BlocksKnowTheirBounds) {
    void* block = AIL_mem_alloc_lock(100);
    ASSERT_NE(block, nullptr);
    size_t available = 0;
    EXPECT_TRUE(snd::BlockBound(block, available));
    EXPECT_EQ(available, 100u);
    // An address inside a block counts too, and the answer is what is left from there: 100 - 60 =
    // 40.
    EXPECT_TRUE(snd::BlockBound(static_cast<char*>(block) + 60, available));
    EXPECT_EQ(available, 40u);
    // One past the end is already outside, even though it would leave 0 bytes.
    EXPECT_FALSE(snd::BlockBound(static_cast<char*>(block) + 100, available));
    int onStack = 0;
    EXPECT_FALSE(snd::BlockBound(&onStack, available));
    AIL_mem_free_lock(block);
    // Freeing takes the block out of the lookup, so the old address is no longer found.
    EXPECT_FALSE(snd::BlockBound(block, available));
    AIL_mem_free_lock(nullptr);  // harmless
    AIL_mem_free_lock(&onStack); // not ours: ignored
}

TEST(SoundMemory, FilesAreReadWholeWhateverTheCaseOfTheirPath) {
    TempDir dir;
    TempDir::Write("Sound/Click.WAV", "0123456789");
    // The path differs from the written one in case and in its separator, and both must be
    // matched.
    EXPECT_EQ(AIL_file_size("sound\\click.wav"), 10);
    void* image = AIL_file_read(".\\SOUND\\click.wav", nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::memcmp(image, "0123456789", 10), 0);
    size_t available = 0;
    ASSERT_TRUE(snd::BlockBound(image, available));
    // The block is exactly as long as the file, with no room added for a terminator.
    EXPECT_EQ(available, 10u);
    // Into a block of the caller: only when it is large enough.
    void* small = AIL_mem_alloc_lock(5);
    // Ten bytes do not fit into five, so the read is refused, not cut short.
    EXPECT_EQ(AIL_file_read("sound/click.wav", small), nullptr);
    void* large = AIL_mem_alloc_lock(64);
    EXPECT_EQ(AIL_file_read("sound/click.wav", large), large);
    EXPECT_EQ(std::memcmp(large, "0123456789", 10), 0);
    char foreign[64];
    // The array is large enough, but it is not a library block, so its bound is unknown and
    // nothing is read into it.
    EXPECT_EQ(AIL_file_read("sound/click.wav", foreign), nullptr);
    EXPECT_EQ(AIL_file_read("sound/missing.wav", nullptr), nullptr);
    EXPECT_NE(std::string(AIL_last_error()), "");
    EXPECT_EQ(AIL_file_size("sound/missing.wav"), -1);
    EXPECT_EQ(AIL_file_read("sound", nullptr), nullptr); // a folder
    AIL_mem_free_lock(image);
    AIL_mem_free_lock(small);
    AIL_mem_free_lock(large);
}
