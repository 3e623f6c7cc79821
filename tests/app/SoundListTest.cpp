// Sound lists, the sample table and cache, and playing samples on the dummy audio driver.
#include "app/SoundTestFixture.h"

#include "2DLib/ParchmentBase.h"

#include <set>
#include <string>

namespace {

// Writes a small set of sound files and ini lists into the temporary folder, loads the lists, and
// checks what reaches the sample table, the cache and the driver's handles. Four lists make the
// shared start state, and their load order fixes where each id stands in the table. Tests that
// rewrite an ini file that was already read empty the ini cache first. A null handle from
// PlaySample means that nothing was started, and the driver's own status, volume and pan calls
// tell what really happened to a handle.
class SoundListTest : public SoundSystemFixture {
protected:
    void SetUp() override {
        SoundSystemFixture::SetUp();
        // Ten seconds each, so that started samples are still playing when looked at.
        std::string ini = "[SoundList1]\nCount=24\nFiles=scripts/samples.ini\nIDs=";
        // Both ini texts grow side by side: the first holds the lists with their ids, the second
        // one section per id with the file it plays.
        std::string samples;
        for (int32_t id = 1; id <= 24; ++id) {
            ini += std::to_string(id) + (id < 24 ? " " : "\n");
            samples += "[SAMPLE" + std::to_string(id) + "]\nSampleFile=sfx/s" + std::to_string(id) + ".wav\n";
            TempDir::Write("sfx/s" + std::to_string(id) + ".wav", MakeWav(1000, 1, 10000));
        }
        ini += "[SoundList6000]\nCount=2\nFiles=scripts/samples.ini\nIDs=6000 7100\n";
        samples += "[SAMPLE6000]\nSampleFile=sfx/s1.wav\n[SAMPLE7100]\nSampleFile=sfx/s2.wav\n";
        ini += "[SoundList50]\nCount=2\nFiles=scripts/samples.ini\nIDs=50 51\n";
        // Sample 51 names a file that is not written, so the table gets an entry with no data
        // behind it, next to sample 50 at half loudness.
        samples += "[SAMPLE50]\nSampleFile=sfx/s1.wav\nLoudness=50\n[SAMPLE51]\nSampleFile=sfx/none.wav\n";
        ini += "[SoundList60]\nCount=1\nFiles=scripts/samples.ini\nIDs=60\n";
        samples += "[SAMPLE60]\nSampleFile=sfx/junk.wav\n";
        TempDir::Write("sfx/junk.wav", "this is no sound file at all");
        TempDir::Write("scripts/sound.ini", ini);
        TempDir::Write("scripts/samples.ini", samples);
        // This order gives the table positions the tests rely on: list 1 fills 0 to 23, list 6000
        // takes 24 and 25, list 50 takes 26 and 27, and list 60 takes 28.
        for (int32_t list : {1, 6000, 50, 60})
            system->LoadSoundList("scripts/sound.ini", list);
    }

    // Turns a handle back into its slot number, since the held and filtered marks are asked for by
    // slot. The result is -1 for a handle in none of the slots, null included as long as all slots
    // are open.
    int32_t HandleIndexOf(HSAMPLE handle) const {
        for (int32_t i = 0; i < kSoundSampleHandles; ++i)
            if (system->GetSampleHandle(i) == handle) return i;
        return -1;
    }
};

} // namespace

TEST_F(SoundListTest, ListsAreReadIntoTheSampleTable) {
    EXPECT_EQ(system->GetSoundListSize(1), 24);
    EXPECT_EQ(system->GetSoundListSize(6000), 2);
    // A list that was never loaded has size 0 rather than being an error.
    EXPECT_EQ(system->GetSoundListSize(99), 0);
    const auto& table = system->GetSampleTable();
    ASSERT_EQ(table.size(), 24u + 2 + 2 + 1);
    EXPECT_EQ(table[0].id, 1);
    EXPECT_EQ(table[0].file, "sfx/s1.wav");
    // The size is that of the whole file, header included, not of the sound data alone.
    EXPECT_EQ(table[0].size, static_cast<int32_t>(MakeWav(1000, 1, 10000).size()));
    // Without a Loudness key a sample counts as full, 100 percent.
    EXPECT_EQ(table[0].loudness, 100);
    EXPECT_EQ(table[26].id, 50);
    EXPECT_EQ(table[26].loudness, 50);
    EXPECT_EQ(table[27].id, 51);
    EXPECT_EQ(table[27].size, 0); // not in the data
}

// Count decides how many entries are made, and the IDs line only supplies them: too few ids repeat
// the last one, too many are cut off. An id too large for 32 bits is held at INT32_MAX, and a
// negative one is kept.
TEST_F(SoundListTest, IdsRepeatTheLastOneAndBrokenListsAddNothing) {
    struct Case {
        const char* section;
        std::vector<int32_t> ids; // empty: nothing loaded
    };
    const Case cases[] = {
        {"[SoundList7]\nCount=3\nFiles=scripts/samples.ini\nIDs=3001 3002\n", {3001, 3002, 3002}},
        {"[SoundList7]\nCount=1\nFiles=scripts/samples.ini\nIDs=3001 3002\n", {3001}},
        {"[SoundList7]\nCount=2\nFiles=scripts/samples.ini\nIDs=99999999999 -5\n", {INT32_MAX, -5}},
        {"[SoundList7]\nCount=0\nFiles=scripts/samples.ini\nIDs=1\n", {}},
        {"[SoundList7]\nFiles=scripts/samples.ini\nIDs=1\n", {}},                   // Count missing: -1
        {"[SoundList7]\nCount=3\nIDs=1 2 3\n", {}},                                 // no Files
        {"[SoundList7]\nCount=3\nFiles=scripts/samples.ini\n", {}},                 // no IDs
        {"[SoundList7]\nCount=2000000000\nFiles=scripts/samples.ini\nIDs=1\n", {}}, // absurd count
    };
    for (const Case& c : cases) {
        // Every round writes the same path, so the ini cache is emptied first; otherwise the text
        // of an earlier round could be read again.
        g_IniCache.Clear();
        TempDir::Write("scripts/list.ini", c.section);
        // The table is not emptied between rounds, so sizes are compared with those just before
        // the load: 29 entries at first, then 32, 33 and 35, where the broken lists leave it.
        const size_t before = system->GetSampleTable().size();
        const size_t listsBefore = system->GetSoundLists().size();
        system->LoadSoundList("scripts/list.ini", 7);
        const auto& table = system->GetSampleTable();
        ASSERT_EQ(table.size(), before + c.ids.size()) << c.section;
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(table[before + i].id, c.ids[i]) << c.section;
            EXPECT_EQ(table[before + i].size, 0) << c.section; // no such SAMPLE section
        }
        // Loading number 7 again adds a further list instead of replacing the earlier one; a
        // broken list adds none.
        EXPECT_EQ(system->GetSoundLists().size(), listsBefore + (c.ids.empty() ? 0 : 1)) << c.section;
    }
}

// The output volume is the sample's loudness in percent of the sound volume scaled by the
// requested volume, cut to a whole number at each step. Loudness 50 at full volume gives 50 x 127
// / 100 = 63.
TEST_F(SoundListTest, VolumeAndPanOnTheOutput) {
    struct Case {
        int32_t id;
        int32_t soundVolume;
        int32_t requested;
        bool swapped;
        int16_t pan;
        int32_t volume;
        int32_t outPan;
    };
    const Case cases[] = {
        {1, 80, -1, false, 64, 80, 64},      // -1 is full: 100 x (80 x 127 / 127) / 100
        {1, 127, 127, false, 0, 127, 0},     // full
        {50, 127, 127, false, 127, 63, 127}, // loudness 50
        {1, 80, 64, false, 10, 40, 10},      // 100 x (80 x 64 / 127 = 40) / 100
        {1, 0, 127, false, 64, 0, 64},       // sound volume 0: plays, silently
        {1, 127, 127, true, 0, 127, 127},    // swapped speakers mirror the pan
        {1, 127, 127, true, 64, 127, 63},    {1, 127, 127, true, 127, 127, 0},
        {1, 127, 127, false, 300, 127, 127}, // pan kept on the dial
    };
    for (const Case& c : cases) {
        system->StopAllSamples();
        // Volume and speaker order are set before the start, so the values read below come from
        // PlaySample itself and not from a later correction.
        system->SetSoundVolume(c.soundVolume);
        system->SetSpeakersSwapped(c.swapped);
        HSAMPLE s = system->PlaySample(c.id, false, false, c.requested, c.pan, false, false);
        ASSERT_NE(s, nullptr) << c.id << " " << c.requested;
        EXPECT_EQ(AIL_sample_volume(s), c.volume) << c.id << " " << c.requested;
        EXPECT_EQ(AIL_sample_pan(s), c.outPan) << c.pan << " " << c.swapped;
        EXPECT_EQ(AIL_sample_status(s), kAilPlaying);
    }
    system->SetSpeakersSwapped(false);
    system->SetSoundVolume(127);
    HSAMPLE s = system->PlaySample(50, false, false, 127, 64, false, false);
    system->SetSampleVolume(s, 64); // 50 x (64 x 127 / 127) / 100
    EXPECT_EQ(AIL_sample_volume(s), 32);
    system->SetSamplePan(s, 0);
    EXPECT_EQ(AIL_sample_pan(s), 0);
    system->SetSpeakersSwapped(true);
    // The same pan is set again after the swap and now comes out mirrored: 127 - 0 = 127.
    system->SetSamplePan(s, 0);
    EXPECT_EQ(AIL_sample_pan(s), 127);
    // Changing the sound volume rescales what sounds: 32 x 64 / 127.
    system->SetSoundVolume(64);
    EXPECT_EQ(AIL_sample_volume(s), 16);
}

// A request for volume 0 returns null like a refusal, yet it loads the file, so it can be used to
// fetch data ahead of time. The newest data stands at cache entry 0.
TEST_F(SoundListTest, RequestedVolumeZeroStartsNothingButKeepsTheDataCached) {
    EXPECT_EQ(system->PlaySample(3, false, false, 0, 64, false, false), nullptr);
    EXPECT_EQ(system->GetCacheEntry(0).id, 3);
    EXPECT_NE(system->GetCacheEntry(0).buffer, nullptr);
    EXPECT_EQ(system->CountPlayingSamples(), 0);
    // From the cache now, even with the file gone.
    std::filesystem::remove("sfx/s3.wav");
    EXPECT_NE(system->PlaySample(3, false, false, -1, 64, false, false), nullptr);
}

TEST_F(SoundListTest, TheTwentyFirstSampleAndASecondSample6000AreRefused) {
    // Only ids 1 to 3 are used, so the handles run out while the cache still has plenty of room.
    for (int32_t i = 0; i < kSoundSampleHandles; ++i)
        ASSERT_NE(system->PlaySample(1 + i % 3, false, false, -1, 64, false, false), nullptr) << i;
    EXPECT_EQ(system->CountPlayingSamples(), kSoundSampleHandles);
    // Sample 4 has a good file and is not sounding, so the refusal can only come from the lack of
    // a free handle.
    EXPECT_EQ(system->PlaySample(4, false, false, -1, 64, false, true), nullptr);

    system->StopAllSamples();
    EXPECT_EQ(system->CountPlayingSamples(), 0);
    ASSERT_NE(system->PlaySample(kSampleNeverTwice, false, false, -1, 64, false, false), nullptr);
    EXPECT_EQ(system->PlaySample(kSampleNeverTwice, false, false, -1, 64, false, true), nullptr);
    // Other ids may sound several times at once, each on its own handle.
    HSAMPLE a = system->PlaySample(5, false, false, -1, 64, false, false);
    HSAMPLE b = system->PlaySample(5, false, false, -1, 64, false, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // One sample 6000 and the two of id 5; the refused second 6000 took no handle.
    EXPECT_EQ(system->CountPlayingSamples(), 3);
}

TEST_F(SoundListTest, Sample7100CanBeAskedFor) {
    EXPECT_FALSE(system->IsSample7100Playing());
    HSAMPLE s = system->PlaySample(kSampleAskable, false, false, -1, 64, false, false);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(system->IsSample7100Playing());
    // The sample is ended through the driver and not through the sound system, so the answer below
    // has to follow the handle's real state.
    AIL_end_sample(s);
    EXPECT_FALSE(system->IsSample7100Playing());
}

TEST_F(SoundListTest, MissingOrBrokenFilesAreRefusedAndChangeNothing) {
    struct Case {
        const char* what;
        int32_t id;
    };
    const Case cases[] = {{"not in the table", 999}, {"file not in the data", 51}, {"no sound", 60}};
    for (const Case& c : cases) {
        EXPECT_EQ(system->PlaySample(c.id, false, false, -1, 64, false, false), nullptr) << c.what;
        EXPECT_EQ(system->CountPlayingSamples(), 0) << c.what;
    }
    // A file that shrank since the list was read: the short read is refused.
    TempDir::Write("sfx/s9.wav", "RIFF");
    EXPECT_EQ(system->PlaySample(9, false, false, -1, 64, false, false), nullptr);
    for (int32_t i = 0; i < kSoundSampleCacheSize; ++i)
        EXPECT_NE(system->GetCacheEntry(i).id, 9);
}

TEST_F(SoundListTest, HeldSamplesKeepTheirHandleAndTheirCacheEntry) {
    // Sample 1 is held without being started; 2..20 fill the cache without sounding.
    HSAMPLE held = system->PlaySample(1, true, true, -1, 64, true, false);
    ASSERT_NE(held, nullptr);
    const int32_t heldIndex = HandleIndexOf(held);
    EXPECT_TRUE(system->IsSampleHeld(heldIndex));
    EXPECT_TRUE(system->IsSampleFiltered(heldIndex));
    EXPECT_NE(AIL_sample_status(held), kAilPlaying); // deferred start
    // Volume 0 loads each file without using a handle. With sample 1 that makes 20 entries, which
    // pushes sample 1 to the last place, the next to be given up.
    for (int32_t id = 2; id <= 20; ++id)
        EXPECT_EQ(system->PlaySample(id, false, false, 0, 64, false, false), nullptr);
    EXPECT_EQ(system->GetCacheEntry(kSoundSampleCacheSize - 1).id, 1);
    // The oldest cache entry belongs to a held sample: the new one is refused.
    EXPECT_EQ(system->PlaySample(21, false, false, -1, 64, false, false), nullptr);
    // A new sample never takes the held handle.
    HSAMPLE other = system->PlaySample(2, false, false, -1, 64, false, false);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, held);

    system->ForgetSample(held);
    EXPECT_FALSE(system->IsSampleHeld(heldIndex));
    EXPECT_FALSE(system->IsSampleFiltered(heldIndex));
    // The same request that failed above now succeeds, because forgetting the handle also frees
    // the cache entry of sample 1 to be replaced.
    HSAMPLE fresh = system->PlaySample(21, false, false, -1, 64, false, false);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(system->GetCacheEntry(0).id, 21);
    std::set<int32_t> ids;
    for (int32_t i = 0; i < kSoundSampleCacheSize; ++i)
        ids.insert(system->GetCacheEntry(i).id);
    EXPECT_EQ(ids.count(1), 0u); // evicted
}

TEST_F(SoundListTest, InsideABuildingOnlyForcedSamplesPlayAndStopAllClearsTheMarks) {
    // The lists were read in SetUp, so replacing their ini file loses no samples. The title is
    // there for the interior mode to play.
    TempDir::Write("scripts/sound.ini", "[Gebaeude]\nTitel=1\nTitel0=musik/title.wav\n");
    g_IniCache.Clear();
    system->LoadMusicSettings();
    HSAMPLE held = system->PlaySample(1, true, true, -1, 64, false, false);
    ASSERT_NE(held, nullptr);
    system->SetInteriorMode(true, 0);
    // Entering stopped every sample and cleared the marks.
    EXPECT_EQ(system->CountPlayingSamples(), 0);
    EXPECT_FALSE(system->IsSampleHeld(HandleIndexOf(held)));
    EXPECT_EQ(system->PlaySample(2, false, false, -1, 64, false, false), nullptr);
    // The same sample as just before, now with the second argument true, which lets it through
    // inside a building.
    HSAMPLE forced = system->PlaySample(2, true, false, -1, 64, false, true);
    ASSERT_NE(forced, nullptr);
    EXPECT_TRUE(system->IsSampleFiltered(HandleIndexOf(forced)));
    // Tutorial speech lets samples through.
    system->SetTutorialSpeechMode(true);
    EXPECT_NE(system->PlaySample(3, false, false, -1, 64, false, false), nullptr);
}

TEST_F(SoundListTest, TheParchmentsRefusalSoundPlaysThroughTheStartedSystem) {
    TempDir::Write("scripts/refuse.ini",
                   "[SoundList80]\nCount=1\nFiles=scripts/refuse_samples.ini\nIDs=8001\n");
    TempDir::Write("scripts/refuse_samples.ini", "[SAMPLE8001]\nSampleFile=sfx/s1.wav\n");
    system->LoadSoundList("scripts/refuse.ini", 80);
    // PlayRefuseSound is given no sound system, so the global one is pointed at the system of this
    // test before the call.
    g_pSoundSystem = system.get();
    ASSERT_NE(g_Parchments.services.playSample, nullptr);
    EXPECT_EQ(system->CountPlayingSamples(), 0);
    CParchmentBase::PlayRefuseSound();
    EXPECT_EQ(system->CountPlayingSamples(), 1);
    system->StopAllSamples();
    // A stopped system no longer plays for the parchments.
    system->Shutdown();
    EXPECT_EQ(g_Parchments.services.playSample, nullptr);
    // With the hook gone this call must simply return without playing.
    CParchmentBase::PlayRefuseSound();
    // The global is cleared before the object is destroyed, so that it never points at a dead
    // system.
    g_pSoundSystem = nullptr;
    system.reset();
}
