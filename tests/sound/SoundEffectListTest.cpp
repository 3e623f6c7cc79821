// The interface sound list on an output of the dummy driver.
#include "2DLib/DisplaySetup.h"
#include "2DLib/Drawable.h"
#include "2DLib/SoundEffectList.h"
#include "Archiver.h"
#include "Path.h"
#include "sound/SoundTestSupport.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every sound of the table on disk in the working folder; long ones keep their voices busy.
void WriteSounds(uint32_t frames, const std::vector<int32_t>& skip = {}) {
    CSoundEffectList names; // without a driver: only its names are used
    for (int32_t i = 0; i < kSoundEffectCount; ++i) {
        // Sounds 2 to 6 share one file name, hawk.wav, so that file is missing only if all five
        // indices are in skip; leaving out just one would still let the others write it.
        if (std::find(skip.begin(), skip.end(), i) != skip.end()) continue;
        std::string path = names.GetName(i);
        // The table spells some names with backslashes, which are ordinary characters in a file
        // name here; as slashes they become folders.
        for (char& c : path)
            if (c == '\\') c = '/';
        TempDir::Write(path, MakeWav(22050, 1, frames));
    }
}

// Adds clean global state around the open output of the base fixture: the one sound list, the
// archives and the display settings outlive a test unless they are reset. The temporary folder is
// a member, so it goes only after TearDown has run.
class SoundEffectListTest : public SoundOutputTest {
protected:
    // The base goes first, so the driver member is open by the time a test hands it to
    // SetInterfaceSoundDriver.
    void SetUp() override {
        SoundOutputTest::SetUp();
        ResetSoundEffectList();
        ResetDisplaySetup();
    }
    // Runs in the reverse order of SetUp: the global list goes while the library is still up,
    // because the base TearDown calls AIL_shutdown. Lists local to a test body are already
    // destroyed by then.
    void TearDown() override {
        ResetSoundEffectList();
        CloseArchives();
        ResetDisplaySetup();
        SoundOutputTest::TearDown();
    }
    static constexpr uint32_t kLong = 22050 * 10; // 10 s: still playing when the test ends
    TempDir dir;
};

// A drawable with nothing to load or save.
class PlainDrawable : public CDrawable {
public:
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return true; }
};

// Gives the status of the voices in voice order, so that one comparison also shows which voice
// took a sound.
std::vector<uint32_t> Statuses(const CSoundEffectList& list) {
    std::vector<uint32_t> s;
    for (int32_t v = 0; v < kSoundEffectVoices; ++v)
        s.push_back(AIL_sample_status(list.GetVoice(v)));
    return s;
}

} // namespace

// Needs no driver, as the names are there without one. From 7 on, the index is the file's number
// plus 5: 7 is sound02, 15 is sound10 and 19 is sound14, which the other tests rely on. An index
// outside the table, on either side, gives an empty name rather than a null pointer.
TEST_F(SoundEffectListTest, TheTableNamesTwentySounds) {
    CSoundEffectList list;
    EXPECT_EQ(list.GetCount(), 20);
    EXPECT_STREQ(list.GetName(0), "musik\\MenueSounds\\okbottun_menu.WAV");
    EXPECT_STREQ(list.GetName(1), "musik\\MenueSounds\\alleButtons.WAV");
    for (int32_t i = 2; i <= 6; ++i)
        EXPECT_STREQ(list.GetName(i), "musik\\SeekarteWaves\\hawk.wav");
    EXPECT_STREQ(list.GetName(7), "sound/sound02.wav");
    EXPECT_STREQ(list.GetName(19), "sound/sound14.wav");
    EXPECT_STREQ(list.GetName(20), "");
    EXPECT_STREQ(list.GetName(-1), "");
    EXPECT_EQ(std::string(list.GetClassName()), "CSoundEffectList");
}

// The files exist and the output is open, but SetInterfaceSoundDriver is not called, so the list
// has nothing to make voices on. The master volume staying at 127 shows that the list does not
// reach for the open driver by itself.
TEST_F(SoundEffectListTest, WithoutADriverItHasNoVoicesAndPlaysNothing) {
    WriteSounds(100);
    CSoundEffectList list;
    for (int32_t v = 0; v < kSoundEffectVoices; ++v)
        EXPECT_EQ(list.GetVoice(v), nullptr);
    list.Play(0);
    list.SetVolume(50);
    list.SetMasterVolume(10);
    EXPECT_TRUE(list.GetLoadOrder().empty());
    EXPECT_EQ(AIL_digital_master_volume(driver), 127);
}

TEST_F(SoundEffectListTest, StartUpLoadsTheFirstTenSoundsOnFourVoicesAtFullVolume) {
    WriteSounds(100);
    SetInterfaceSoundDriver(driver);
    CSoundEffectList list;
    EXPECT_EQ(list.GetLoadOrder(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int32_t i = 0; i < kSoundEffectCount; ++i)
        EXPECT_EQ(list.IsLoaded(i), i < 10) << i;
    for (int32_t v = 0; v < kSoundEffectVoices; ++v) {
        ASSERT_NE(list.GetVoice(v), nullptr);
        EXPECT_EQ(AIL_sample_status(list.GetVoice(v)), kAilDone);
        EXPECT_EQ(AIL_sample_volume(list.GetVoice(v)), 127);
    }
    // Percent become the library's 0 to 127, rounded down: 50 * 127 / 100 is 63.5, so 63.
    list.SetVolume(50);
    for (int32_t v = 0; v < kSoundEffectVoices; ++v)
        EXPECT_EQ(AIL_sample_volume(list.GetVoice(v)), 63);
    list.SetVolume(250); // beyond 100 percent: full volume
    EXPECT_EQ(AIL_sample_volume(list.GetVoice(0)), 127);
    // Uses the same scale, but acts on the whole driver instead of the list's voices.
    list.SetMasterVolume(50);
    EXPECT_EQ(AIL_digital_master_volume(driver), 63);
    // Reinitialising starts over with new voices.
    list.Reinitialise();
    EXPECT_EQ(list.GetLoadOrder().size(), 10u);
    EXPECT_EQ(AIL_sample_volume(list.GetVoice(0)), 127);
    list.Release();
    EXPECT_EQ(list.GetVoice(0), nullptr);
    EXPECT_TRUE(list.GetLoadOrder().empty());
    list.Play(0); // released: nothing
}

TEST_F(SoundEffectListTest, AFifthSoundWhileFourPlayIsDroppedAndNoneIsCutOff) {
    WriteSounds(kLong);
    SetInterfaceSoundDriver(driver);
    CSoundEffectList list;
    for (int32_t i = 0; i < 5; ++i)
        list.Play(i);
    // Sounds 0 to 3 took the four voices; the fifth call found none free and did nothing.
    EXPECT_EQ(Statuses(list), (std::vector<uint32_t>(4, kAilPlaying)));
    int32_t before[4], after[4];
    for (int32_t v = 0; v < 4; ++v)
        AIL_sample_ms_position(list.GetVoice(v), nullptr, &before[v]);
    // Another sound while all are busy: every voice plays on where it was.
    list.Play(9);
    // Time has to pass before the positions mean anything. Voice 3 is only known to have moved on
    // once this returns, and for the other voices the check below therefore accepts an equal
    // position.
    ASSERT_TRUE(WaitFor([&] {
        int32_t now = 0;
        AIL_sample_ms_position(list.GetVoice(3), nullptr, &now);
        return now > before[3];
    }));
    for (int32_t v = 0; v < 4; ++v) {
        AIL_sample_ms_position(list.GetVoice(v), nullptr, &after[v]);
        EXPECT_GE(after[v], before[v]) << v;
    }
    EXPECT_EQ(Statuses(list), (std::vector<uint32_t>(4, kAilPlaying)));
}

TEST_F(SoundEffectListTest, TheFirstDoneVoiceTakesTheSound) {
    WriteSounds(kLong);
    SetInterfaceSoundDriver(driver);
    CSoundEffectList list;
    for (int32_t i = 0; i < 4; ++i)
        list.Play(i);
    AIL_end_sample(list.GetVoice(2));
    AIL_end_sample(list.GetVoice(3));
    list.Play(7);
    // Voices 2 and 3 were both free; sound 7 took the lower one and left 3 done.
    EXPECT_EQ(Statuses(list), (std::vector<uint32_t>{kAilPlaying, kAilPlaying, kAilPlaying, kAilDone}));
    // A short sound frees its voice by itself when it has finished.
    TempDir::Write("sound/sound14.wav", MakeWav(22050, 1, 1000));
    // Sound 19 is not among the ten loaded at start-up, so its file is read only now and the short
    // version just written is the one played: 1000 frames at 22050 Hz, about 45 ms.
    list.Play(19);
    EXPECT_EQ(AIL_sample_status(list.GetVoice(3)), kAilPlaying);
    EXPECT_TRUE(WaitFor([&] { return AIL_sample_status(list.GetVoice(3)) == kAilDone; }));
    list.Play(8);
    EXPECT_EQ(AIL_sample_status(list.GetVoice(3)), kAilPlaying);
}

TEST_F(SoundEffectListTest, TheEleventhSoundEvictsTheOldestThatIsNotPlaying) {
    WriteSounds(kLong);
    SetInterfaceSoundDriver(driver);
    CSoundEffectList list;
    // Nothing plays: sound 12 pushes out sound 0.
    list.Play(12);
    EXPECT_FALSE(list.IsLoaded(0));
    EXPECT_TRUE(list.IsLoaded(12));
    EXPECT_EQ(list.GetLoadOrder(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 12}));
    // Sounds 1 and 2 play on voices 1 and 2 (voice 0 plays 12): they stay loaded, 3 goes.
    list.Play(1);
    list.Play(2);
    // Ten sounds are loaded, so one must go. The search runs from the oldest: 1 and 2 are passed
    // over because voices are playing them, and 3 is the first that can be dropped.
    list.Play(13);
    EXPECT_EQ(Statuses(list), (std::vector<uint32_t>(4, kAilPlaying)));
    EXPECT_TRUE(list.IsLoaded(1));
    EXPECT_TRUE(list.IsLoaded(2));
    EXPECT_FALSE(list.IsLoaded(3));
    // Sounds 1 and 2 kept their places at the front although they were just played: the order is
    // that of loading, not of last use.
    EXPECT_EQ(list.GetLoadOrder(), (std::vector<int32_t>{1, 2, 4, 5, 6, 7, 8, 9, 12, 13}));
    // Once sound 1's voice is done, it is the oldest one free to go.
    AIL_end_sample(list.GetVoice(1));
    list.Play(14);
    EXPECT_FALSE(list.IsLoaded(1));
    EXPECT_TRUE(list.IsLoaded(2));
    EXPECT_EQ(list.GetLoadOrder(), (std::vector<int32_t>{2, 4, 5, 6, 7, 8, 9, 12, 13, 14}));
    // The voice that still plays sound 2 plays on.
    EXPECT_EQ(Statuses(list), (std::vector<uint32_t>(4, kAilPlaying)));
}

TEST_F(SoundEffectListTest, ASoundThatCannotBeReadTakesNoPlace) {
    WriteSounds(100, {2, 3, 4, 5, 6, 15}); // no hawk, no sound10
    SetInterfaceSoundDriver(driver);
    CSoundEffectList list;
    // Start-up tries indices 0 to 9 only. The five that fail leave their places empty; 10 and
    // later are not loaded to fill them.
    EXPECT_EQ(list.GetLoadOrder(), (std::vector<int32_t>{0, 1, 7, 8, 9}));
    for (int32_t i = 10; i < 15; ++i) {
        // Five sounds go through four voices here, and a sound that finds no free voice is dropped
        // without being loaded, so each waits for silence.
        ASSERT_TRUE(WaitFor([&] { return Statuses(list) == std::vector<uint32_t>(4, kAilDone); }));
        list.Play(i);
    }
    // With all voices done and ten sounds loaded, sound 15 could have both a voice and a place, so
    // only its missing file can keep it out.
    ASSERT_TRUE(WaitFor([&] { return Statuses(list) == std::vector<uint32_t>(4, kAilDone); }));
    ASSERT_EQ(list.GetLoadOrder().size(), 10u);
    const std::vector<int32_t> before = list.GetLoadOrder();
    list.Play(15);
    EXPECT_FALSE(list.IsLoaded(15));
    EXPECT_EQ(list.GetLoadOrder(), before); // nothing evicted, nothing added
    EXPECT_EQ(Statuses(list), std::vector<uint32_t>(4, kAilDone));
    // A damaged file is read but does not play.
    TempDir::Write("sound/sound10.wav", "RIFF\x04\0\0\0WAVE");
    list.Play(15);
    // Voice 0 is the first free one, so it would be the one playing had the file been accepted.
    EXPECT_EQ(AIL_sample_status(list.GetVoice(0)), kAilDone);
}

TEST_F(SoundEffectListTest, SoundsComeFromTheDataArchiveFirst) {
    ZipMembers members;
    CSoundEffectList names;
    for (int32_t i = 0; i < kSoundEffectCount; ++i)
        members.emplace_back(plat::ArchiveName(names.GetName(i)), MakeWav(22050, 1, kLong));
    // Removes members 3 to 6, the repeats of the name that member 2 already has.
    members.erase(members.begin() + 3, members.begin() + 7); // the hawk once is enough
    ASSERT_TRUE(WriteZip("q9arch0_eng.cpr", members));
    TempDir::Write("musik/MenueSounds/okbottun_menu.WAV", "not a sound"); // the archive wins
    g_DisplaySettings.started = 1;
    OpenArchives("q9arch%d_eng.cpr");
    ASSERT_NE(GetCurrentArchive(), 0u);
    SetInterfaceSoundDriver(driver);
    CSoundEffectList list;
    // The only loose file is the unplayable one for sound 0, so the other nine can have come from
    // nowhere but the archive.
    EXPECT_EQ(list.GetLoadOrder().size(), 10u);
    list.Play(0);
    EXPECT_EQ(AIL_sample_status(list.GetVoice(0)), kAilPlaying);
}

TEST_F(SoundEffectListTest, DrawablesPlayThroughTheOneList) {
    WriteSounds(kLong);
    SetInterfaceSoundDriver(driver);
    EXPECT_EQ(GetInterfaceSoundPlayer(), nullptr);
    CSoundEffectList* list = CreateSoundEffectList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(g_pSoundEffectList, list);
    EXPECT_EQ(CreateSoundEffectList(), list); // only one
    PlainDrawable button;
    ASSERT_TRUE(button.SetSound(1, 1));
    // The drawable is never given the list; the sound reaches voice 0 through the player that
    // CreateSoundEffectList put in place.
    button.PlaySound(1);
    EXPECT_EQ(AIL_sample_status(list->GetVoice(0)), kAilPlaying);
    DestroySoundEffectList();
    EXPECT_EQ(g_pSoundEffectList, nullptr);
    EXPECT_EQ(GetInterfaceSoundPlayer(), nullptr);
    button.PlaySound(1); // no list: nothing
}

TEST_F(SoundEffectListTest, TheDataSetHasEveryInterfaceSound) {
    g_DisplaySettings.started = 1;
    OpenArchives(KORVADINE_GAME_DIR "/q9arch%d_eng.cpr");
    ASSERT_NE(GetCurrentArchive(), 0u);
    SetInterfaceSoundDriver(driver);
    CSoundEffectList list;
    ASSERT_EQ(list.GetLoadOrder().size(), 10u);
    for (int32_t i = 0; i < kSoundEffectCount; ++i) {
        // Ending all voices first sends each sound to voice 0, the one checked below, and leaves
        // every loaded sound free to be evicted once index 10 is reached.
        for (int32_t v = 0; v < kSoundEffectVoices; ++v)
            AIL_end_sample(list.GetVoice(v));
        list.Play(i);
        EXPECT_TRUE(list.IsLoaded(i)) << list.GetName(i);
        EXPECT_EQ(AIL_sample_status(list.GetVoice(0)), kAilPlaying) << list.GetName(i);
    }
}
