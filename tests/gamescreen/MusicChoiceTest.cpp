// The hub's music and ambience choice on the silent dummy audio driver: which title each
// place draws, the wait that keeps a title from repeating, the ambience beneath the music, and
// what a change of place keeps or restarts.
#include "app/SoundTestFixture.h"

#include "2DLib/ScreenList.h"
#include "Rand.h"
#include "app/OptionsScreen.h"
#include "commands/GameSettings.h"
#include "gamescreen/FastForwardScreen.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameScreenObjects.h"
#include "gamescreen/MusicChoice.h"
#include "maps/NavMap.h"
#include "seabattle/BattleTable.h"
#include "townview/LightningView.h"
#include "townview/TownAtmosphere.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>

namespace {

// Every file a distinct length, so that the stream that plays tells which one it is.
constexpr int32_t kTitleMs = 30000;    // title i lasts kTitleMs + 1000 i
// Ambience i lasts 50000 + 1000 i ms: 0 clear town, 1 winter, 2 rain, 3 sea, 4 sea in winter, 5
// battle. The range 50000 to 55000 stays clear of the titles' 30000 to 37000.
constexpr int32_t kTownAtmoMs = 50000; // + 1000 per ambience below
// Lies between the two ranges, so a length of 45000 can only mean the sea title.
constexpr int32_t kSeaTitleMs = 45000;

// Regions 0..5 hold 1, 2, 1, 0, 1 and 1 titles; titles 6 and 7 lie beyond every region.
constexpr const char* kSoundIni = "[Region]\nTitel=8\nRegion0=1\nRegion1=2\nRegion2=1\nRegion3=0\nRegion4=1\n"
                                  "Region5=1\nRegion6=3\n"
                                  "Titel0=musik/t0.wav\nTitel1=musik/t1.wav\nTitel2=musik/t2.wav\n"
                                  "Titel3=musik/t3.wav\nTitel4=musik/t4.wav\nTitel5=musik/t5.wav\n"
                                  "Titel6=musik/t6.wav\nTitel7=musik/t7.wav\nLoudness2=70\n"
                                  "[TownMapAtmo]\nTitel0=musik/atmo0.wav\nTitel1=musik/atmo1.wav\n"
                                  "Titel2=musik/atmo2.wav\nLoudness2=60\n"
                                  "[SeaMap]\nTitel=1\nTitel0=musik/s0.wav\n"
                                  "[SeaMapAtmo]\nTitel0=musik/atmo3.wav\nTitel1=musik/atmo4.wav\n"
                                  "[SeeschlachtAtmo]\nTitel0=musik/atmo5.wav\nLoudness0=90\n";

// Gives the full length of a stream, not its position. A null stream gives 0, so comparing with 0
// also checks that nothing plays.
int32_t TotalMs(HSTREAM stream) {
    int32_t total = 0;
    if (stream) AIL_stream_ms_position(stream, &total, nullptr);
    return total;
}

// A visible town in clear weather with the music on, as the base that the cases alter. Town 1 lies
// below the count of 3, and month 5, counted from 0, is outside the winter months of the sea
// ambience.
MusicPlace Town(uint32_t region) {
    MusicPlace place;
    place.viewTown = 1;
    place.townCount = 3;
    place.townRegion = region;
    place.month = 5;
    return place;
}

// Writes silent-driver test streams and a sound file into the working directory and loads a choice
// from them. Tests move time by writing the frame clock, so no wait takes real time.
class MusicChoiceTest : public SoundSystemFixture {
protected:
    void SetUp() override {
        SoundSystemFixture::SetUp();
        for (int32_t i = 0; i < 8; ++i)
            TempDir::Write("musik/t" + std::to_string(i) + ".wav",
                           MakeWav(1000, 1, static_cast<uint32_t>(kTitleMs + 1000 * i)));
        for (int32_t i = 0; i < 6; ++i)
            TempDir::Write("musik/atmo" + std::to_string(i) + ".wav",
                           MakeWav(1000, 1, static_cast<uint32_t>(kTownAtmoMs + 1000 * i)));
        TempDir::Write("musik/s0.wav", MakeWav(1000, 1, kSeaTitleMs));
        TempDir::Write("musik/short.wav", MakeWav(1000, 1, 8000));
        TempDir::Write("scripts/sound.ini", kSoundIni);
        // The choice plays through this global. It only borrows the system that the base fixture
        // owns, so TearDown clears it before the base fixture goes on.
        g_pSoundSystem = system.get();
        SeedMusicRandom(7);
        choice.LoadTables("scripts/sound.ini");
    }
    void TearDown() override {
        g_pSoundSystem = nullptr;
        SoundSystemFixture::TearDown();
    }

    // Replaces the tables with those of the given text. The cache has to be emptied first, since
    // repeated calls write different text under the same file name.
    void LoadIni(const std::string& text) {
        g_IniCache.Clear();
        TempDir::Write("scripts/other.ini", text);
        choice.LoadTables("scripts/other.ini");
    }
    uint32_t Now() const { return g_FrameClock.frameTime; }

    CMusicChoice choice;
};

} // namespace

// Region titles form one flat list in region order, and a region's start is the sum of the counts
// before it: region 5 starts at 1 + 2 + 1 + 0 + 1 = 5.
TEST_F(MusicChoiceTest, TheTablesComeFromTheSoundFile) {
    const MusicTables& t = choice.GetTables();
    ASSERT_EQ(t.regionTitles.size(), 8u);
    EXPECT_EQ(t.regionTitles[2].file, "musik/t2.wav");
    EXPECT_EQ(t.regionTitles[2].loudness, 70);
    // Titel3 has no Loudness entry and gets the default of 100.
    EXPECT_EQ(t.regionTitles[3].loudness, 100);
    // Region6 keeps its count of 3 although only titles 6 and 7 are left for it. Loading does not
    // cut the counts down to the list.
    const uint8_t counts[kMusicRegions] = {1, 2, 1, 0, 1, 1, 3};
    for (int32_t i = 0; i < kMusicRegions; ++i)
        EXPECT_EQ(t.regionCounts[i], counts[i]) << i;
    EXPECT_EQ(t.RegionStart(5), 5);
    EXPECT_EQ(t.townAtmo[kTownAtmoRain].file, "musik/atmo2.wav");
    EXPECT_EQ(t.townAtmo[kTownAtmoRain].loudness, 60);
    ASSERT_EQ(t.seaTitles.size(), 1u);
    EXPECT_EQ(t.seaAtmo[1].file, "musik/atmo4.wav");
    EXPECT_EQ(t.battleAtmo.loudness, 90);
    choice.FreeTables();
    EXPECT_TRUE(choice.GetTables().regionTitles.empty());
    EXPECT_TRUE(choice.GetTables().seaTitles.empty());
}

// A sea screen in front outranks the town, and a valid town outranks a shown battle. Without a
// valid town the title comes from region 5. For region 2 the start is 1 + 2 = 3, hence title 3
// with 33000 ms.
TEST_F(MusicChoiceTest, EachPlacePlaysTheTitleOfItsRegionOrSituation) {
    struct Case {
        const char* what;
        MusicPlace place;
        int32_t title;    // the current title afterwards
        int32_t lengthMs; // of the music that plays, 0 for none
    };
    MusicPlace noTown = Town(0);
    noTown.viewTown = kViewNoTown;
    MusicPlace pastTheTowns = Town(0);
    pastTheTowns.viewTown = 3; // not below the town count
    MusicPlace atSea = Town(2);
    atSea.seaScreen = true;
    MusicPlace battleInTown = Town(4);
    battleInTown.battleShown = true; // the town's region still picks the title
    const Case cases[] = {
        {"town of region 0", Town(0), 0, kTitleMs},
        {"town of region 2", Town(2), 3, kTitleMs + 3000},
        {"town of region 4", Town(4), 4, kTitleMs + 4000},
        {"region above 4", Town(7), 0, kTitleMs},
        {"no town shown", noTown, 5, kTitleMs + 5000},
        {"location past the towns", pastTheTowns, 5, kTitleMs + 5000},
        {"sea screen in front", atSea, 0, kSeaTitleMs},
        {"battle before a town", battleInTown, 4, kTitleMs + 4000},
        {"region without titles", Town(3), -1, 0},
    };
    for (const Case& c : cases) {
        // An open stream would keep the next title from starting, so it is stopped before each
        // case.
        system->StopMusicAndAmbience();
        // Forgets the last title and its waiting time. The two cases without a valid town both
        // draw title 5, and without the reset the second would count as a repeat and stay silent.
        choice.Reset();
        choice.Update(c.place, Now());
        // At sea the number counts within the sea titles, so title 0 there and title 0 of region 0
        // differ only in the length checked next.
        EXPECT_EQ(choice.GetCurrentTitle(), c.title) << c.what;
        EXPECT_EQ(TotalMs(system->GetMusicStream()), c.lengthMs) << c.what;
        if (c.lengthMs == 0) {
            // A draw that finds no title is tried again after 20 seconds, not on the next frame.
            EXPECT_EQ(choice.GetNextTitleTime(), Now() + 20000) << c.what;
        }
    }
}

// Region 1 starts at title 1 and holds two. 200 draws are enough to see both, and the exact set
// also catches an index that slips into a neighbouring region.
TEST_F(MusicChoiceTest, ARegionWithTwoTitlesDrawsBothAndNothingElse) {
    std::set<int32_t> drawn;
    for (int32_t i = 0; i < 200; ++i)
        drawn.insert(choice.DrawTitle(Town(1)));
    EXPECT_EQ(drawn, (std::set<int32_t>{1, 2}));
}

// A title that equals the current one is not played again; the choice puts off the next draw by 20
// seconds. A region with a single title therefore stays silent until the place changes.
TEST_F(MusicChoiceTest, ALoneTitleWaitsInsteadOfRepeatingUntilThePlaceChanges) {
    choice.Update(Town(0), Now());
    ASSERT_EQ(choice.GetCurrentTitle(), 0);
    const uint32_t next = choice.GetNextTitleTime();
    // Length, then 40 to 55 seconds of quiet before the next draw.
    EXPECT_GE(next, Now() + kTitleMs + 40000);
    // With the 30000 ms title the next draw falls 70000 to just under 85000 ms after the start.
    EXPECT_LT(next, Now() + kTitleMs + 55000);

    // The title has ended; each draw hits it again and waits 20 s.
    system->StopMusicAndAmbience();
    // Two rounds, because the repeat has to be refused again after the first wait and not just
    // once.
    for (int32_t round = 0; round < 2; ++round) {
        g_FrameClock.frameTime = choice.GetNextTitleTime() + 1;
        choice.Update(Town(0), Now());
        EXPECT_EQ(choice.GetNextTitleTime(), Now() + 20000) << round;
        EXPECT_EQ(system->GetMusicStream(), nullptr) << round;
    }
    // Another region has other titles.
    g_FrameClock.frameTime = choice.GetNextTitleTime() + 1;
    // Region 2 draws title 3, which differs from the current title 0, so it starts at once.
    choice.Update(Town(2), Now());
    EXPECT_EQ(choice.GetCurrentTitle(), 3);
    EXPECT_EQ(TotalMs(system->GetMusicStream()), kTitleMs + 3000);
}

TEST_F(MusicChoiceTest, NoNewTitleStartsWhileOneStillPlays) {
    choice.Update(Town(0), Now());
    HSTREAM first = system->GetMusicStream();
    // The frame clock jumps past the due time while the stream itself has hardly advanced, which
    // makes a draw due with the first title still open.
    g_FrameClock.frameTime = choice.GetNextTitleTime() + 1;
    choice.Update(Town(2), Now());
    // The draw counts, but the sound system keeps the open stream.
    EXPECT_EQ(choice.GetCurrentTitle(), 3);
    EXPECT_EQ(system->GetMusicStream(), first);
}

// Order of precedence in a visible town: battle, then rain, then winter stages 2 to 5, then a dark
// sky, which means silence, and last the clear-weather loop. With the view hidden the sea ambience
// applies, and months 11 and 0 take its winter loop.
TEST_F(MusicChoiceTest, TheAmbienceFollowsViewWeatherAndSeason) {
    struct Case {
        const char* what;
        MusicPlace place;
        const char* file; // "" for none
    };
    // Takes the place by value and returns the changed copy, so a case can state just what differs
    // from the plain town.
    auto with = [](MusicPlace p, auto change) {
        change(p);
        return p;
    };
    const Case cases[] = {
        {"clear town", Town(0), "musik/atmo0.wav"},
        {"battle shown", with(Town(0), [](MusicPlace& p) { p.battleShown = p.rainShown = true; }),
         "musik/atmo5.wav"},
        {"rain", with(Town(0), [](MusicPlace& p) { p.rainShown = p.tinted = true; }), "musik/atmo2.wav"},
        {"winter stage 2", with(Town(0), [](MusicPlace& p) { p.winterStage = 2; }), "musik/atmo1.wav"},
        {"winter stage 5", with(Town(0), [](MusicPlace& p) { p.winterStage = 5; }), "musik/atmo1.wav"},
        {"winter stage 1", with(Town(0), [](MusicPlace& p) { p.winterStage = 1; }), "musik/atmo0.wav"},
        {"winter stage 6", with(Town(0), [](MusicPlace& p) { p.winterStage = 6; }), "musik/atmo0.wav"},
        {"dark sky", with(Town(0), [](MusicPlace& p) { p.tinted = true; }), ""},
        {"map in December", with(Town(0), [](MusicPlace& p) { p.viewVisible = false, p.month = 11; }),
         "musik/atmo4.wav"},
        {"map in January", with(Town(0), [](MusicPlace& p) { p.viewVisible = false, p.month = 0; }),
         "musik/atmo4.wav"},
        {"map in February", with(Town(0), [](MusicPlace& p) { p.viewVisible = false, p.month = 1; }),
         "musik/atmo3.wav"},
        {"map in November", with(Town(0), [](MusicPlace& p) { p.viewVisible = false, p.month = 10; }),
         "musik/atmo3.wav"},
    };
    for (const Case& c : cases) {
        // ChooseAmbience only selects and starts no stream. Null means silence and is compared as
        // an empty file name.
        const MusicTitle* chosen = choice.ChooseAmbience(c.place);
        EXPECT_EQ(chosen ? chosen->file : std::string(), c.file) << c.what;
    }
}

// The ambience is checked 5 seconds before the music should end. If the title still has longer to
// go, the check moves on; once no music plays, the ambience starts.
TEST_F(MusicChoiceTest, TheAmbienceTakesOverWhenTheTitleRunsOut) {
    choice.Update(Town(0), Now());
    const uint32_t check = choice.GetAmbienceCheckTime();
    // 30000 - 5000: the first check is due 25 seconds after the title started.
    EXPECT_EQ(check, Now() + kTitleMs - 5000);

    // The title still has most of its length left: the check moves on by what remains.
    g_FrameClock.frameTime = check + 1;
    choice.Update(Town(0), Now());
    EXPECT_EQ(system->GetAmbienceStream(), nullptr);
    // The clock jumped but the stream did not, so nearly 30000 ms remain and the new check lies
    // about 25000 ms further on. The bound of 20000 leaves room for what has played meanwhile.
    EXPECT_GT(choice.GetAmbienceCheckTime(), check + kTitleMs - 10000);

    // Once it has ended the town's ambience starts somewhere inside its loop.
    system->StopMusicAndAmbience();
    g_FrameClock.frameTime = choice.GetAmbienceCheckTime() + 1;
    choice.Update(Town(0), Now());
    EXPECT_EQ(TotalMs(system->GetAmbienceStream()), kTownAtmoMs);
    EXPECT_EQ(choice.GetAmbienceLength(), kTownAtmoMs);
    EXPECT_GE(choice.GetAmbienceStart(), 0);
    EXPECT_LT(choice.GetAmbienceStart(), kTownAtmoMs);
    // Only the rest of the loop counts: from a start at 12000 ms, 38000 remain and the next check
    // is due in 33000.
    EXPECT_EQ(choice.GetAmbienceCheckTime(), Now() + (kTownAtmoMs - choice.GetAmbienceStart()) - 5000);
}

// Musical titles are skipped without touching their timer or the current title. The ambience then
// needs no random entry point and begins at 0.
TEST_F(MusicChoiceTest, WithTheMusicOptionOffNoTitleIsDrawnAndTheAmbiencePlaysFromItsStart) {
    MusicPlace place = Town(0);
    place.musicOn = false;
    const uint32_t next = choice.GetNextTitleTime();
    // Several frames, so that a title started on a later update would show as well.
    for (int32_t frame = 0; frame < 3; ++frame) {
        choice.Update(place, Now());
        g_FrameClock.frameTime += 20;
    }
    EXPECT_EQ(system->GetMusicStream(), nullptr);
    EXPECT_EQ(choice.GetNextTitleTime(), next);
    EXPECT_EQ(choice.GetCurrentTitle(), -1);
    EXPECT_EQ(TotalMs(system->GetAmbienceStream()), kTownAtmoMs);
    EXPECT_EQ(choice.GetAmbienceStart(), 0);
}

// While a video's sound plays, Update returns without drawing. The current title stays -1, so the
// place can still draw any of its titles afterwards.
TEST_F(MusicChoiceTest, AVideoSoundHoldsTheChoice) {
    TempDir::Write("musik/video.wav", MakeWav(1000, 1, 20000));
    system->PlayVideoSound("musik/video.wav", 100);
    ASSERT_TRUE(system->IsVideoSoundPlaying());
    choice.Update(Town(0), Now());
    EXPECT_EQ(system->GetMusicStream(), nullptr);
    EXPECT_EQ(choice.GetCurrentTitle(), -1);
}

// The steps build on each other: each one starts with the streams the one before left behind, so
// their order matters. The frame clock stands still, and the times are measured from one moment.
TEST_F(MusicChoiceTest, AChangeOfPlaceKeepsOrRestartsTheStreamsBySituation) {
    const uint32_t now = Now();
    // Town without music: the town's ambience starts, the first title follows in 15 to 20 s.
    choice.Switch(kMusicSituationTown, true, false, Town(0), now);
    HSTREAM ambience = system->GetAmbienceStream();
    EXPECT_EQ(TotalMs(ambience), kTownAtmoMs);
    const uint32_t wait = choice.GetNextTitleTime() - now;
    EXPECT_GE(wait, 15000u);
    EXPECT_LT(wait, 20000u);
    // The loop lasts at least until that title.
    EXPECT_GE(kTownAtmoMs - choice.GetAmbienceStart(), static_cast<int32_t>(wait));
    EXPECT_EQ(choice.GetAmbienceCheckTime(), now + (kTownAtmoMs - choice.GetAmbienceStart()) - 5000);

    // With music playing, town and sea switches keep both streams and wait for the title's end.
    system->PlayMusic("musik/t0.wav", 100, false, false, false);
    HSTREAM music = system->GetMusicStream();
    ambience = system->GetAmbienceStream();
    for (int32_t situation : {kMusicSituationTown, kMusicSituationSea}) {
        choice.Switch(situation, true, false, Town(0), now);
        EXPECT_EQ(system->GetMusicStream(), music) << situation;
        const int32_t remaining = system->GetMusicRemainingMs();
        const int32_t check = static_cast<int32_t>(choice.GetAmbienceCheckTime() - now);
        // With 30000 ms left the check is due in about 25000. The tolerance of 500 ms covers what
        // the stream plays between the switch and this reading.
        EXPECT_NEAR(check, remaining - 5000, 500) << situation;
        const int32_t next = static_cast<int32_t>(choice.GetNextTitleTime() - now);
        // The next title follows 10 to 20 seconds after the current one ends, so it may come up to
        // 500 ms below the bound for the same reason.
        EXPECT_GE(next, remaining + 10000 - 500) << situation;
        EXPECT_LT(next, remaining + 20000) << situation;
    }

    // Forced (the weather changed): the town's ambience starts again over the music.
    choice.Switch(kMusicSituationTown, false, true, Town(0), now);
    EXPECT_NE(system->GetAmbienceStream(), nullptr);
    EXPECT_NE(system->GetAmbienceStream(), ambience);
    EXPECT_EQ(system->GetMusicStream(), nullptr); // fading out
    EXPECT_EQ(system->GetFadingMusicStream(), music);

    // The map opened from the open sea restarts the sea ambience even while music plays.
    system->PlayMusic("musik/t1.wav", 100, true, false, false);
    MusicPlace openSea = Town(0);
    openSea.viewTown = kViewNoTown;
    // December, so the winter loop of the sea is expected, which at 54000 ms differs from the town
    // loop and the usual sea loop.
    openSea.month = 11;
    choice.Switch(kMusicSituationSea, true, false, openSea, now);
    EXPECT_EQ(TotalMs(system->GetAmbienceStream()), kTownAtmoMs + 4000);

    // A battle plays its title at once and cuts the ambience.
    choice.Switch(kMusicSituationBattle, true, false, Town(0), now);
    EXPECT_EQ(TotalMs(system->GetMusicStream()), kTitleMs + 5000);
    EXPECT_EQ(system->GetAmbienceStream(), nullptr);
    EXPECT_EQ(choice.GetCurrentTitle(), 5);
    // This wait counts from the switch, not from the end of the title. It is over long before the
    // 35000 ms title is, and the open stream then keeps a new one from starting.
    const uint32_t battleWait = choice.GetNextTitleTime() - now;
    EXPECT_GE(battleWait, 15000u);
    EXPECT_LT(battleWait, 20000u);

    // Other situations change nothing.
    const uint32_t next = choice.GetNextTitleTime(), check = choice.GetAmbienceCheckTime();
    music = system->GetMusicStream();
    // Unknown situations are ignored even with the force flag set; streams and both timers stay as
    // they were.
    choice.Switch(3, true, true, Town(0), now);
    choice.Switch(-1, true, true, Town(0), now);
    EXPECT_EQ(system->GetMusicStream(), music);
    EXPECT_EQ(choice.GetNextTitleTime(), next);
    EXPECT_EQ(choice.GetAmbienceCheckTime(), check);
}

// A dark sky has no ambience to switch to. The old loop is faded out, not cut, so it leaves the
// current slot and is found in the fading one.
TEST_F(MusicChoiceTest, ATownUnderADarkSkySilencesTheAmbience) {
    choice.Switch(kMusicSituationTown, true, false, Town(0), Now());
    HSTREAM old = system->GetAmbienceStream();
    ASSERT_NE(old, nullptr);
    MusicPlace dark = Town(0);
    dark.tinted = true;
    choice.Switch(kMusicSituationTown, true, false, dark, Now());
    EXPECT_EQ(system->GetAmbienceStream(), nullptr);
    EXPECT_EQ(system->GetFadingAmbienceStream(), old);
}

// The loop lasts 8000 ms, less than the shortest wait of 15000, so no start could cover the wait
// and it begins at 0.
TEST_F(MusicChoiceTest, AnAmbienceShorterThanTheWaitStartsFromItsBeginning) {
    LoadIni("[TownMapAtmo]\nTitel0=musik/short.wav\n[SeaMapAtmo]\nTitel0=musik/short.wav\n");
    for (int32_t situation : {kMusicSituationTown, kMusicSituationSea}) {
        for (int32_t round = 0; round < 20; ++round) {
            // Forced, so that each round starts the loop anew. Twenty rounds, because the start is
            // otherwise drawn at random.
            choice.Switch(situation, false, true, Town(0), Now());
            EXPECT_EQ(choice.GetAmbienceStart(), 0) << situation;
            EXPECT_EQ(choice.GetAmbienceLength(), 8000) << situation;
        }
    }
}

// Counts and files that do not fit together must lead to silence, never to an access past the
// lists. Both ways in are tried, Update for the places and Switch for the situations.
TEST_F(MusicChoiceTest, MissingSectionsAndEmptyCountsPlayNothing) {
    struct Case {
        const char* what;
        const char* ini;
    };
    // In the fourth case Region1 uses up the only title, so region 5 would start at index 1 of a
    // list of one. In the last, the titles are counted but have no file names.
    const Case cases[] = {
        {"no sections", "[Other]\nTitel=3\n"},
        {"counts 0", "[Region]\nTitel=0\nRegion0=1\nRegion5=1\n[SeaMap]\nTitel=0\n"},
        {"negative count", "[Region]\nTitel=-4\nRegion0=1\nRegion5=1\n[SeaMap]\nTitel=0\n"},
        {"regions beyond the list", "[Region]\nTitel=1\nRegion1=1\nRegion5=9\nTitel0=musik/t0.wav\n"},
        {"titles without files", "[Region]\nTitel=2\nRegion0=1\nRegion5=1\n[SeaMap]\nTitel=1\n"},
    };
    MusicPlace noTown = Town(0);
    noTown.viewTown = kViewNoTown;
    MusicPlace atSea = Town(0);
    atSea.seaScreen = true;
    for (const Case& c : cases) {
        LoadIni(c.ini);
        system->StopMusicAndAmbience();
        for (const MusicPlace& place : {Town(0), noTown, atSea}) {
            // 60 seconds are more than the 20 second wait after a fruitless draw. Without the step
            // the second and third place would only be waiting, and their silence would prove
            // nothing.
            g_FrameClock.frameTime += 60000;
            choice.Update(place, Now());
            EXPECT_EQ(system->GetMusicStream(), nullptr) << c.what;
        }
        choice.Switch(kMusicSituationBattle, true, false, noTown, Now());
        choice.Switch(kMusicSituationTown, true, false, Town(0), Now());
        choice.Switch(kMusicSituationSea, true, false, noTown, Now());
        EXPECT_EQ(system->GetMusicStream(), nullptr) << c.what;
        EXPECT_EQ(system->GetAmbienceStream(), nullptr) << c.what;
    }
    // A huge count is bounded.
    LoadIni("[Region]\nTitel=99999999\n");
    EXPECT_EQ(choice.GetTables().regionTitles.size(), static_cast<size_t>(kMusicMaxTitles));
}

// ---- The hub's side: what it reads of the game, and the town's own title ----------------------

namespace {

// Adds the game state that the hub reads: a world with three towns, their map records, the
// settings and a town view showing town 1.
class HubMusicTest : public MusicChoiceTest {
protected:
    void SetUp() override {
        MusicChoiceTest::SetUp();
        g_World.Reset(0);
        ASSERT_TRUE(g_World.CreateTowns(3));
        // Town 1 uses record 7, of region 2, while record 1 has region 4. A lookup by town number
        // instead of the assigned record would give a different region and be noticed.
        g_World.townLetters[1] = 7;
        g_World.townLetters[2] = 200; // no record
        g_World.month = 4;
        townMapInfoTable[1].region = 4;
        townMapInfoTable[7].region = 2;
        townMapInfoTable[7].musicName = "musik/t6.wav";
        townMapInfoTable[7].musicVolume = 45;
        g_BattleTable.shownBattle = BATTLE_NONE;
        g_GameSettings.options[2] = 80;
        view.EnterTown(1, true, false, true, false);
        g_pLightningView = &view;
    }
    // The map, screens and hub are locals of the tests and already gone here, so the globals that
    // pointed to them are cleared before anything else can use them.
    void TearDown() override {
        g_pLightningView = nullptr;
        g_pNavMap = nullptr;
        g_pOptionsScreen = nullptr;
        g_pGameScreen = nullptr;
        g_ScreenList.Reset();
        g_World.Reset(0);
        std::fill(std::begin(g_World.townLetters), std::end(g_World.townLetters), uint8_t{0});
        ResetTownMapInfoTable();
        g_GameSettings = GameSettings{};
        MusicChoiceTest::TearDown();
    }

    CLightningView view;
};

} // namespace

// ReadMusicPlace collects the game state into the plain record that the choice works on. Each part
// is changed in turn and read again.
TEST_F(HubMusicTest, ThePlaceIsReadFromTheViewTheWorldAndTheScreensInFront) {
    MusicPlace place = ReadMusicPlace();
    EXPECT_FALSE(place.seaScreen);
    EXPECT_TRUE(place.viewVisible);
    EXPECT_EQ(place.viewTown, 1u);
    EXPECT_EQ(place.townCount, 3u);
    // The region of the record the world assigns to the town, not of the record with its index.
    EXPECT_EQ(place.townRegion, 2u);
    EXPECT_EQ(place.month, 4);
    EXPECT_TRUE(place.musicOn);
    EXPECT_FALSE(place.battleShown || place.rainShown || place.tinted);

    // Town 2 is assigned 200, which has no record. The region must then lie above 4, the range
    // that falls back to title 0.
    view.EnterTown(2, true, false, true, false);
    EXPECT_GT(ReadMusicPlace().townRegion, 4u); // draws the first title
    // A music volume of 0 counts as music switched off.
    g_GameSettings.options[2] = 0;
    g_BattleTable.shownBattle = 3;
    place = ReadMusicPlace();
    EXPECT_FALSE(place.musicOn);
    EXPECT_TRUE(place.battleShown);
    g_BattleTable.shownBattle = BATTLE_NONE;

    // The navigation map shown, or the options in front, count as the sea.
    CNavMap nav;
    // Hidden first, so that the test shows that a map that merely exists does not count as the
    // sea.
    nav.SetVisible(false);
    g_pNavMap = &nav;
    EXPECT_FALSE(ReadMusicPlace().seaScreen);
    nav.SetVisible(true);
    EXPECT_TRUE(ReadMusicPlace().seaScreen);
    nav.SetVisible(false);
    COptionsScreen options;
    g_pOptionsScreen = &options;
    // The options screen exists but is not on the screen list yet; only pushing it makes the place
    // the sea.
    EXPECT_FALSE(ReadMusicPlace().seaScreen);
    g_ScreenList.PushScreen(&options);
    EXPECT_TRUE(ReadMusicPlace().seaScreen);
    // Taken off before the local screen is destroyed, or the list would keep a pointer to it.
    g_ScreenList.RemoveScreen(&options);
}

// The hub reads the place anew on each UpdateMusic, so no switch is needed when the options open:
// the next draw that is due already uses the sea titles.
TEST_F(HubMusicTest, OpeningTheOptionsDuringATownViewSwitchesTheNextDrawToTheSea) {
    CGameScreen hub;
    g_pGameScreen = &hub;
    hub.GetMusicChoice().LoadTables("scripts/sound.ini");
    hub.UpdateMusic();
    EXPECT_EQ(TotalMs(system->GetMusicStream()), kTitleMs + 3000); // region 2
    // Ends the town title, which would otherwise stay open and keep the sea title from starting.
    system->StopMusicAndAmbience();

    COptionsScreen options;
    g_pOptionsScreen = &options;
    g_ScreenList.PushScreen(&options);
    g_FrameClock.frameTime = hub.GetMusicChoice().GetNextTitleTime() + 1;
    hub.UpdateMusic();
    EXPECT_EQ(TotalMs(system->GetMusicStream()), kSeaTitleMs);
    g_ScreenList.RemoveScreen(&options);
}

// The title comes from the town's map record, not from the region list, and both timers are set
// from its length.
TEST_F(HubMusicTest, EnteringATownPlaysItsOwnTitle) {
    CGameScreen hub;
    g_pGameScreen = &hub;
    hub.GetMusicChoice().LoadTables("scripts/sound.ini");
    // Not a town: nothing.
    hub.PlayRegionMusic(3);
    hub.PlayRegionMusic(0xFF);
    EXPECT_EQ(system->GetMusicStream(), nullptr);
    // The low byte names the town; its record is the one the world assigns.
    const uint32_t now = Now();
    // The low byte of 0x0101 is town 1, its record is 7, and that names t6.wav with 36000 ms. The
    // ambience check is due after 31000 ms and the next title after 51000 to 56000.
    hub.PlayRegionMusic(0x0101);
    EXPECT_EQ(TotalMs(system->GetMusicStream()), kTitleMs + 6000);
    const CMusicChoice& m = hub.GetMusicChoice();
    EXPECT_EQ(m.GetAmbienceCheckTime(), now + kTitleMs + 6000 - 5000);
    EXPECT_GE(m.GetNextTitleTime(), now + kTitleMs + 6000 + 15000);
    EXPECT_LT(m.GetNextTitleTime(), now + kTitleMs + 6000 + 20000);
}

// The switch happens when the map turns from hidden to shown. Hiding it or showing it again starts
// nothing.
TEST_F(HubMusicTest, OpeningTheNavigationMapSwitchesToTheSeaAmbience) {
    CGameScreen hub;
    g_pGameScreen = &hub;
    hub.GetMusicChoice().LoadTables("scripts/sound.ini");
    CNavMap nav;
    g_pNavMap = &nav;
    nav.SetVisible(false);
    EXPECT_EQ(system->GetAmbienceStream(), nullptr);
    nav.SetVisible(true);
    EXPECT_EQ(TotalMs(system->GetAmbienceStream()), kTownAtmoMs + 3000); // sea, May
    // Showing it again while shown switches nothing.
    HSTREAM ambience = system->GetAmbienceStream();
    nav.SetVisible(true);
    EXPECT_EQ(system->GetAmbienceStream(), ambience);
}

// The view calls the hub through its global pointer, so the hub must be registered before the view
// is used. Entering, showing, weather and a battle at sea each ask for different music.
TEST_F(HubMusicTest, TheTownViewAsksForTheMusicOfThePlaceItShows) {
    CGameScreen hub;
    g_pGameScreen = &hub;
    hub.GetMusicChoice().LoadTables("scripts/sound.ini");
    // Entering a town with music plays the town's own title, also when it is shown already.
    view.EnterTown(1, true, true, true, false);
    EXPECT_EQ(TotalMs(system->GetMusicStream()), kTitleMs + 6000);
    // Stopped between the steps, so that each stream found belongs to the call just made.
    system->StopMusicAndAmbience();
    view.EnterTown(1, false, true, true, false);
    EXPECT_EQ(TotalMs(system->GetMusicStream()), kTitleMs + 6000);
    system->StopMusicAndAmbience();
    // The third argument asks for the music. Without it, entering leaves the sound alone.
    view.EnterTown(1, false, false, true, false);
    EXPECT_EQ(system->GetMusicStream(), nullptr);

    // Shown again after hiding: the town situation with its clear-weather ambience.
    view.SetVisible(false);
    EXPECT_EQ(system->GetAmbienceStream(), nullptr);
    view.SetVisible(true);
    EXPECT_EQ(TotalMs(system->GetAmbienceStream()), kTownAtmoMs);

    // Rain over the town switches the ambience at once, although music is playing.
    view.EnterTown(1, true, true, true, false);
    ASSERT_NE(system->GetMusicStream(), nullptr);
    // The rain loop has 52000 ms. Without a forced switch the playing title would have kept the
    // old ambience, as a normal change of place does.
    view.ShowWeather(kWeatherRain, 0, true);
    EXPECT_EQ(TotalMs(system->GetAmbienceStream()), kTownAtmoMs + 2000);

    // A battle at open sea plays a battle title, and the clearing sky there keeps it.
    system->StopMusicAndAmbience();
    // No town is shown here, so the title comes from region 5 with 35000 ms. The weather set on
    // entering must not switch to the town's ambience afterwards.
    view.EnterOpenSeaBattle(1200, 900);
    EXPECT_EQ(TotalMs(system->GetMusicStream()), kTitleMs + 5000);
    EXPECT_EQ(system->GetAmbienceStream(), nullptr);
}

// ---- The data set ------------------------------------------------------------------------------

namespace {

// Takes a copy because it rewrites backslashes in the name to slashes, which separate folders on
// other systems too. An empty name counts as missing.
bool DataFileExists(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return !name.empty() &&
           std::filesystem::is_regular_file(std::filesystem::path(KORVADINE_DATA_DIR) / name);
}

} // namespace

// Checks the real data against what the choice relies on: regions up to the battle region each
// have a title, their counts fit into the list, and the files named exist.
TEST_F(MusicChoiceTest, TheDataSetHasTitlesForEveryRegionAndEveryStreamItNames) {
    const std::filesystem::path data = KORVADINE_DATA_DIR;
    choice.LoadTables((data / "scripts" / "sound.ini").c_str());
    const MusicTables& t = choice.GetTables();
    int32_t sum = 0;
    for (int32_t k = 0; k <= kMusicBattleRegion; ++k) {
        EXPECT_GT(t.regionCounts[k], 0) << "region " << k;
        sum += t.regionCounts[k];
    }
    // The starts are sums of the counts, so a larger sum would put the last regions past the end
    // of the list.
    EXPECT_LE(sum, static_cast<int32_t>(t.regionTitles.size()));
    EXPECT_FALSE(t.seaTitles.empty());
    for (const MusicTitle& title : t.regionTitles)
        EXPECT_TRUE(DataFileExists(title.file)) << title.file;
    for (const MusicTitle& title : t.seaTitles)
        EXPECT_TRUE(DataFileExists(title.file)) << title.file;
    for (const MusicTitle& title : t.townAtmo)
        EXPECT_TRUE(DataFileExists(title.file)) << title.file;
    for (const MusicTitle& title : t.seaAtmo)
        EXPECT_TRUE(DataFileExists(title.file)) << title.file;
    EXPECT_TRUE(DataFileExists(t.battleAtmo.file)) << t.battleAtmo.file;

    // Every town's own title.
    std::filesystem::create_directories("scripts");
    // LoadTownMapInfoTable takes no path, so the file has to lie under scripts in the working
    // directory, and the cache is emptied before it is read.
    std::filesystem::copy_file(data / "scripts" / "StadtDaten.ini", "scripts/StadtDaten.ini");
    g_IniCache.Clear();
    EXPECT_TRUE(LoadTownMapInfoTable());
    for (uint32_t slot = 0; slot < TOWN_SLOTS; ++slot)
        EXPECT_TRUE(DataFileExists(townMapInfoTable[slot].musicName))
            << slot << " " << townMapInfoTable[slot].musicName;
    // The table is global and the TearDown of this fixture does not reset it, unlike that of
    // HubMusicTest.
    ResetTownMapInfoTable();
}

// Asking the overview screen for its modal result also updates the hub's music. With that screen
// in front the place counts as the sea, although the view still shows town 1.
TEST_F(HubMusicTest, TheFastForwardScreenKeepsTheMusicGoingWithTheSeaTitles) {
    CGameScreen hub;
    g_pGameScreen = &hub;
    hub.GetMusicChoice().LoadTables("scripts/sound.ini");
    CShipOverviewScreen overview;
    g_pShipOverviewScreen = &overview;
    g_ScreenList.PushScreen(&overview);
    overview.GetModalResult();
    EXPECT_EQ(TotalMs(system->GetMusicStream()), kSeaTitleMs);
    g_ScreenList.RemoveScreen(&overview);
    g_pShipOverviewScreen = nullptr;
}
