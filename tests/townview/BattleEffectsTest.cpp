// What the town view shows and plays of a sea battle, on the game's own drawn data: every
// single-shot effect the battle and the sieges ask for finds its animation (and its sub-key
// where the spawner picks by one), obstacles show as rocks and sandbanks, and every battle
// sound list names samples that exist. Dummy video driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/IniCache.h"
#include "2DLib/ScreenTestSupport.h"
#include "app/SoundSystem.h"
#include "gamescreen/WindowNotices.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"
#include "townview/SingleAnim.h"
#include "support/ShownTown.h"
#include "world/MerchantWorldSupport.h"

namespace {

class BattleEffectsTest : public ShownTownTest {
protected:
    void SetUp() override {
        SetUpShownWorld(false);
        ViewRandom().Seed(7);
        g_FrameClock.frameTime = 100000;
        // The view loads its sound lists into the sound system (dummy audio).
        g_pSoundSystem = new CSoundSystem();
        g_pSoundSystem->Startup();
        ASSERT_NO_FATAL_FAILURE(OpenView(600));
        view->CDrawable::SetVisible(true);
    }
    void TearDown() override {
        CloseView();
        ResetSoundSystem();
        TearDownShownWorld();
    }

    // The loaded effect set of the kind (and sub-key, 0 for any), or none.
    static const CCreatureVars* EffectSet(uint8_t kind, int32_t subKey) {
        for (uint32_t i = 0; i < CSingleAnim::s_sets.Count() && i < CSingleAnim::s_kinds.size(); ++i) {
            const CCreatureVars* set = CSingleAnim::s_sets.Get(i);
            if (CSingleAnim::s_kinds[i] == kind && (subKey == 0 || set->parameter == subKey)) return set;
        }
        return nullptr;
    }
};

TEST_F(BattleEffectsTest, EveryEffectTheBattlesAskForHasItsAnimation) {
    struct Case {
        uint8_t kind;
        int32_t subKey;
        uint32_t frames; // at least, in sequence 2
        const char* what;
    };
    std::vector<Case> cases = {{0, 0, 6, "splash"},       {2, 0, 4, "small splash"}, {17, 0, 6, "gun lost"},
                               {32, 0, 6, "impact"},      {33, 0, 4, "muzzle"},      {36, 0, 8, "smoke"},
                               {48, 0, 10, "tower blast"}, {192, 0, 2, "debris"}};
    for (int32_t v = 1; v <= 3; ++v)
        cases.push_back({176, v, 4, "fire"});
    for (uint8_t type = 0; type < 4; ++type)
        for (int32_t d = 1; d <= 8; ++d) {
            cases.push_back({static_cast<uint8_t>(4 + type), d, 20, "sinking hull"});
            // The sinking is staged until the second figure's frame 33.
            cases.push_back({static_cast<uint8_t>(64 + type), d, 34, "sinking water"});
        }
    for (const Case& c : cases) {
        const CCreatureVars* set = EffectSet(c.kind, c.subKey);
        ASSERT_NE(set, nullptr) << c.what << " kind " << int(c.kind) << " sub-key " << c.subKey;
        EXPECT_TRUE(set->IsLoaded());
        EXPECT_NE(set->texture, 0u) << c.what;
        const CreatureSequence* s = nullptr;
        for (const CreatureSequence& q : set->sequences)
            if (q.number == 2) s = &q;
        ASSERT_NE(s, nullptr) << c.what << ": no sequence 2";
        EXPECT_GE(s->last - s->first + 1, c.frames) << c.what << " kind " << int(c.kind);
    }
    // The guns fire in sixteen directions.
    EXPECT_EQ(EffectSet(33, 0)->directions, 16u);
    // The sets fit the figure's one-byte variant.
    EXPECT_LT(CSingleAnim::s_sets.Count(), 256u);
}

TEST_F(BattleEffectsTest, ASpawnedEffectPicksItsKindAndSubKey) {
    view->EnterOpenSeaBattle(4352, 2486);
    struct Case {
        uint32_t parameter;
        uint8_t kind;
        int32_t subKey;
        uint16_t height;
    };
    const Case cases[] = {{0x100020, 32, 0, 16},  {0x80020, 32, 0, 8},       {(28u << 16) + 0x21, 33, 0, 28},
                          {0x11, 17, 0, 0},       {0x4001B0, 176, 1, 64},    {0x4003B0, 176, 3, 64},
                          {(25u << 16) | 36, 36, 0, 25}, {3 * 256 + 4 + 2, 6, 3, 0}, {(128u << 16) | (8 * 256 + 64 + 3), 67, 8, 0}};
    const int32_t x = view->GetSceneOriginX() + 300, y = view->GetSceneOriginY() + 200;
    for (const Case& c : cases) {
        auto* f = dynamic_cast<CSingleAnim*>(view->SpawnCreature(x << 16, y << 16, 18, c.parameter, 32));
        ASSERT_NE(f, nullptr) << std::hex << c.parameter;
        EXPECT_EQ(f->Kind(), c.kind) << std::hex << c.parameter;
        if (c.subKey) {
            EXPECT_EQ(f->GetAnimSet()->parameter, c.subKey) << std::hex << c.parameter;
        }
        EXPECT_EQ(f->height, c.height) << std::hex << c.parameter;
    }
}

TEST_F(BattleEffectsTest, ObstaclesShowAsRocksAndSandbanks) {
    view->EnterOpenSeaBattle(4352, 2486);
    ASSERT_GT(view->GetCols(), 40);
    ASSERT_GT(view->GetRows(), 80);
    EXPECT_EQ(view->GroundKind(20, 60), 14) << "open water first";
    view->PlaceBattleObject(20, 60, 3, 2, false);
    view->PlaceBattleObject(30, 60, 4, 4, true);
    EXPECT_EQ(view->GroundKind(20, 60), 18) << "a rock where the damaging obstacle lies";
    EXPECT_EQ(view->GroundKind(30, 60), 19) << "a sandbank where the slowing one lies";
    // The a x b cells go up to the left and the right of the lowest one, and no further.
    int32_t rocks = 0, banks = 0;
    for (int32_t r = 0; r < view->GetRows(); ++r)
        for (int32_t c = 0; c < view->GetCols(); ++c) {
            rocks += view->GroundKind(c, r) == 18;
            banks += view->GroundKind(c, r) == 19;
        }
    EXPECT_EQ(rocks, 6);
    EXPECT_EQ(banks, 16);
}

TEST_F(BattleEffectsTest, TheViewLoadsTheBattleSoundLists) {
    ASSERT_NE(g_pSoundSystem->GetDriver(), nullptr);
    // Every battle and siege list the data has, with all its voices; the others stay unknown.
    EXPECT_EQ(g_pSoundSystem->GetSoundListSize(60000), 3);
    EXPECT_EQ(g_pSoundSystem->GetSoundListSize(60050), 2);
    EXPECT_EQ(g_pSoundSystem->GetSoundListSize(60100), 1);
    EXPECT_EQ(g_pSoundSystem->GetSoundListSize(61100), 1);
    EXPECT_EQ(g_pSoundSystem->GetSoundListSize(60020), 0);
    // A shown battle's sound is a random voice of its list.
    CWindowNotices& n = notices;
    EXPECT_EQ(n.SoundVariants(60000), 3u);
}

TEST(BattleSoundData, EveryBattleSoundListNamesSamplesThatExist) {
    namespace fs = std::filesystem;
    const std::string data = KORVADINE_DATA_DIR;
    const std::string ini = data + "/scripts/sound.ini";
    // The lists the battles play; 60000 and 60090 among them with several voices.
    for (int32_t id : {60000, 60010, 60030, 60040, 60050, 60060, 60070, 60080, 60090, 60100, 61090, 61100}) {
        const std::string section = "SoundList" + std::to_string(id);
        const int32_t count = g_IniCache.GetInt(section.c_str(), "Count", 0, ini.c_str());
        ASSERT_GE(count, 1) << section;
        char ids[256] = {};
        ASSERT_TRUE(g_IniCache.GetValue(section.c_str(), "IDs", ids, sizeof ids, ini.c_str())) << section;
        int32_t found = 0;
        for (const char* p = ids; *p;) {
            char* end = nullptr;
            const long sample = std::strtol(p, &end, 10);
            if (end == p) break;
            ++found;
            const std::string sampleSection = "SAMPLE" + std::to_string(sample);
            char file[256] = {};
            g_IniCache.GetString(sampleSection.c_str(), "SampleFile", "", file, sizeof file, ini.c_str());
            std::string path = file;
            std::replace(path.begin(), path.end(), '\\', '/');
            EXPECT_FALSE(path.empty()) << sampleSection;
            EXPECT_TRUE(fs::exists(data + "/" + path)) << path;
            p = end;
        }
        EXPECT_EQ(found, count) << section;
    }
}

} // namespace
