#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "commands/ByteStream.h"
#include "commands/GameSettings.h"
#include "commands/handlers/MilitaryCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "events/ScheduledEvent.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "seabattle/BattleTestSupport.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/PlotMapTestSupport.h"
#include "world/TownMapInfo.h"
#include "world/WorldTestSupport.h"

namespace {

constexpr uint8_t kTown = 1;
constexpr uint32_t kNow = 300000 * 256 / 256 + 0x10;
constexpr uint16_t kNone = 0xFFFF;

// A small view map: ground 16 everywhere, objects where set.
class TestMap : public CSiegeMapSource {
public:
    TestMap(uint16_t w, uint16_t h, uint8_t object)
        : width(w), height(h), objects(size_t(w) * h, object), grounds(size_t(w) * h, 16) {}
    uint16_t MapWidth() const override { return width; }
    uint16_t MapHeight() const override { return height; }
    uint8_t GroundKind(uint16_t col, uint16_t row) const override {
        return grounds[size_t(row) * width + col];
    }
    uint8_t ObjectKind(uint16_t col, uint16_t row) const override {
        return objects[size_t(row) * width + col];
    }
    uint16_t OriginCol() const override { return originCol; }
    uint16_t OriginRow() const override { return originRow; }
    bool RamCell(uint16_t& col, uint16_t& row) const override {
        col = row = 1;
        return ramShown;
    }
    void Set(uint16_t col, uint16_t row, uint8_t object) { objects[size_t(row) * width + col] = object; }

    uint16_t width, height;
    std::vector<uint8_t> objects;
    std::vector<uint8_t> grounds;
    uint16_t originCol = 0, originRow = 0;
    bool ramShown = false;
};

// Building entries of the walled test town, in chain order.
enum Entry : uint16_t { GATE_A = 0, GATE_B, GATE_PITCH, CANNON, BOMBARD, FIRST_FREE };

class SiegeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpBattleWorld();
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
        g_Session.outgoing.Init();
        g_Session.localPlayerId = 0;
        g_World.tick = kNow;
        g_World.startedWithDate = 0;
        g_GameSettings.detail6 = 1;
        MakeWalledTown();
    }
    void TearDown() override {
        TearDownBattleWorld();
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
        g_Session.outgoing.Init();
        g_GameSettings = GameSettings{};
    }

    static CTown& Town() { return g_World.towns[kTown]; }
    static CPrinceRelations& Prince() { return g_World.princeRelations[kTown]; }
    static CFuerst& Siege() { return *Prince().GetSiege(); }

    static uint16_t Add(uint8_t x, uint8_t y, uint8_t type, uint8_t owner = 255) {
        CTown& t = Town();
        t.buildings.push_back(BuildingEntry{x, y, owner, type, kNone, 0, 0});
        t.buildingCount = static_cast<uint16_t>(t.buildings.size());
        return static_cast<uint16_t>(t.buildings.size() - 1);
    }
    static void Chain(uint16_t& head, const std::vector<uint16_t>& entries) {
        head = entries.empty() ? kNone : entries[0];
        for (size_t i = 0; i < entries.size(); ++i)
            Town().buildings[entries[i]].next = i + 1 < entries.size() ? entries[i + 1] : kNone;
    }

    // A town of 1000 with three gates on the wall row 100; the pitch-shoot gate is guarded by a
    // cannon and a bombard. Everything from row 100 down lies inside the wall.
    static void MakeWalledTown(bool walled = true) {
        CTown& t = Town();
        t.population = 1000;
        t.classes[CLASS_RICH] = 7;
        t.classes[CLASS_POOR] = 3;
        t.guardUnits[0] = 5;
        t.guardUnits[1] = 2;
        t.guardUnits[2] = 1;
        t.guardUnits[3] = 0;
        t.buildingFlags |= TB_MARKET_OPEN;
        t.flags &= ~static_cast<uint32_t>(TOWN_BESIEGED_LAND);
        t.goods.stock[GOOD_PITCH] = 100000;
        t.plotMap = MakePlotMap(128, 226, 0);
        for (int x = 0; x < 128; ++x)
            for (int y = 100; y < 226; ++y)
                PlotCellAt(t.plotMap, x, y) |= 0x80;
        t.plotMap.wallStageStart[0] = walled ? PlotSite{} : PlotSite{10, 10};
        t.plotMap.wallStageStart[1] = PlotSite{10, 10};
        t.plotMap.wallStageStart[2] = PlotSite{10, 10};
        t.buildings.clear();
        t.buildingCount = 0;
        t.freeBuildingHead = kNone;
        t.wallPlanHead = kNone;
        t.townBuildingsHead = kNone;
        t.damagedDefencesHead = kNone;
        t.constructionQueueHead = kNone;
        Add(20, 100, 55);
        Add(60, 100, 56);
        Add(100, 100, 52);
        Add(102, 97, 51);
        Add(100, 98, 50);
        Chain(t.defencesHead, {GATE_A, GATE_B, GATE_PITCH, CANNON, BOMBARD});
        for (uint32_t k = 0; k < g_World.kontorCapacity; ++k)
            if (g_World.kontors[k].town == kTown) g_World.kontors[k].firstBusiness = kNone;
        Prince().siege.reset();
        Prince().goodwill = 0;
    }

    // Businesses of merchant 0 outside the wall, in the kontor's chain.
    static std::vector<uint16_t> AddOutsideBusinesses(const std::vector<std::pair<uint8_t, uint8_t>>& cells,
                                                      uint8_t type = 1) {
        CKontor* k = g_World.GetOrCreateKontor(0, kTown, true);
        EXPECT_NE(k, nullptr);
        std::vector<uint16_t> entries;
        for (auto [x, y] : cells)
            entries.push_back(Add(x, y, type, 0));
        Chain(k->firstBusiness, entries);
        return entries;
    }

    static void Start(uint8_t composition = 0, uint8_t bonus = 0, bool present = false) {
        MakePrinceSiegeCommand(kTown, composition, bonus, present).Execute();
    }
    static void Ticks(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            ++g_World.tick;
            Prince().TickSiege();
        }
    }
    static std::vector<const PostedMessage*> Letters(uint8_t type) {
        std::vector<const PostedMessage*> out;
        for (const PostedMessage& p : g_MessageQueue.posted)
            if (p.letter.type == type) out.push_back(&p);
        return out;
    }
    static std::vector<const ScheduledEvent*> Events(uint16_t type) {
        std::vector<const ScheduledEvent*> out;
        for (uint16_t s = 0; s < g_EventQueue.GetCapacity(); ++s)
            if (g_EventQueue.GetEvent(s)->type == type) out.push_back(g_EventQueue.GetEvent(s));
        return out;
    }
    static std::vector<uint8_t> WorldBytes() {
        ByteWriter out;
        g_World.Save(out);
        return out.Data();
    }
    // The test world takes its saved form once; from then on a save and load keep it.
    static void TakeSavedForm() {
        const std::vector<uint8_t> first = WorldBytes();
        ByteReader in(first.data(), first.size());
        ASSERT_TRUE(g_World.Load(in, SAVE_VERSION));
    }
    // The world saved now and loaded plays the next ticks as the world never saved.
    static void ExpectLoadedSiegePlaysOnAlike(uint32_t ticks) {
        const std::vector<uint8_t> saved = WorldBytes();
        Ticks(ticks);
        const std::vector<uint8_t> straight = WorldBytes();
        const uint32_t gate = Siege().gateHealth;
        ByteReader in(saved.data(), saved.size());
        ASSERT_TRUE(g_World.Load(in, SAVE_VERSION));
        Ticks(ticks);
        EXPECT_EQ(Siege().gateHealth, gate);
        EXPECT_TRUE(WorldBytes() == straight);
    }
    // The army's march ends at once and the fight begins with the given sides.
    static void SetSides(std::initializer_list<uint32_t> attack, std::initializer_list<uint32_t> guards) {
        CFuerst& s = Siege();
        s.marchTimer = 0;
        s.nextWaypoint = SIEGE_NO_WAYPOINT;
        size_t i = 0;
        for (uint32_t a : attack)
            s.attackers[i++] = UnitValue(a);
        i = 0;
        for (uint32_t d : guards)
            Town().guardUnits[i++] = static_cast<uint8_t>(d);
    }

    TempDir dir;
};

// ---- Goodwill ----

TEST_F(SiegeTest, DailyGoodwillStepByLevelAndTown) {
    struct Row {
        const char* name;
        uint8_t level;
        int32_t population;
        uint8_t purchaseWait;
        uint16_t step;
    };
    const Row rows[] = {
        {"level 1", 1, 1000, 0, 49},   {"level 0", 0, 1000, 0, 34},
        {"level 2", 2, 1000, 0, 74},   {"no merchant living there", 1, 1000, 255, 41},
        {"small town", 1, 800, 0, 41},
    };
    g_World.day = 2;
    g_World.dayOfYear = 2;
    for (const Row& r : rows) {
        g_GameSettings.detail6 = r.level;
        Town().population = r.population;
        Prince().purchaseWait = r.purchaseWait;
        Prince().goodwill = 10000;
        Prince().DailyUpdate();
        EXPECT_EQ(Prince().goodwill, 10000 - r.step) << r.name;
    }
}

TEST_F(SiegeTest, RunningOutOrdersASiegeFromTheHostOnly) {
    g_World.day = 2;
    g_World.dayOfYear = 2;
    g_World.year = 1420;
    // Nobody plundered lately.
    for (uint32_t t = 0; t < g_World.townCount; ++t)
        g_World.princeRelations[t].lastPlunderTick = kNow - 8000;

    Prince().goodwill = 10;
    Prince().DailyUpdate();
    EXPECT_EQ(Prince().goodwill, 0);
    ASSERT_EQ(g_Session.outgoing.count, 1u);
    const GameCommand& c = g_Session.outgoing.commands[0];
    EXPECT_EQ(c.type, uint32_t(CMD_PRINCE_SIEGE));
    EXPECT_EQ(c.params[0], kTown);
    EXPECT_LT(c.GetByte(8), 3);
    EXPECT_EQ(c.params[3], 1u);

    // At 0 the countdown waits for the siege.
    g_Session.outgoing.Init();
    Prince().DailyUpdate();
    EXPECT_EQ(Prince().goodwill, 0);
    EXPECT_EQ(g_Session.outgoing.count, 0u);

    // Another machine runs the countdown out as well but leaves the order to the host.
    g_Session.localPlayerId = 1;
    Prince().goodwill = 10;
    Prince().DailyUpdate();
    EXPECT_EQ(Prince().goodwill, 0);
    EXPECT_EQ(g_Session.outgoing.count, 0u);
}

TEST_F(SiegeTest, CountdownWaitsWhileTheRegionIsBusy) {
    g_World.day = 2;
    g_World.dayOfYear = 2;
    for (uint32_t t = 0; t < g_World.townCount; ++t) {
        g_World.princeRelations[t].lastPlunderTick = kNow - 8000;
        townMapInfoTable[g_World.townLetters[t]].region = static_cast<uint8_t>(t);
    }
    // A town of the same region plundered five days ago.
    townMapInfoTable[g_World.townLetters[3]].region = townMapInfoTable[g_World.townLetters[kTown]].region;
    g_World.princeRelations[3].lastPlunderTick = kNow - 5 * 256;
    Prince().goodwill = 10;
    Prince().DailyUpdate();
    EXPECT_EQ(Prince().goodwill, 1);
    EXPECT_EQ(g_Session.outgoing.count, 0u);

    // Elsewhere it takes level + 1 such towns: one is not enough at level 1, two are.
    townMapInfoTable[g_World.townLetters[3]].region = 200;
    Prince().DailyUpdate();
    EXPECT_EQ(Prince().goodwill, 0);
    Prince().goodwill = 10;
    g_World.princeRelations[4].lastPlunderTick = kNow - 256;
    Prince().DailyUpdate();
    EXPECT_EQ(Prince().goodwill, 1);
}

TEST_F(SiegeTest, MoodAfterSiegeAndMerchantsMoving) {
    Prince().purchaseWait = 0;
    Prince().goodwill = 0;
    Prince().AfterSiege(true);
    EXPECT_EQ(Prince().goodwill, 0x2FFF);
    Prince().goodwill = 0;
    Prince().AfterSiege(false);
    EXPECT_EQ(Prince().goodwill, 0x1FFF);
    Prince().purchaseWait = 255;
    Prince().AfterSiege(false);
    EXPECT_EQ(Prince().goodwill, (1000u * kNow) % 40961 + 10240);

    // The last human leaves, the first comes back.
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        if (g_World.merchants[m].homeTown == kTown) g_World.merchants[m].homeTown = 0;
    Prince().CountMerchantsAtTown(false);
    EXPECT_EQ(Prince().purchaseWait, 255);
    g_World.merchants[0].homeTown = kTown;
    Prince().CountMerchantsAtTown(true);
    EXPECT_EQ(Prince().purchaseWait, 0);
    EXPECT_EQ(Prince().goodwill, (1000u * kNow) % 12289 + 6144);

    Prince().ResetForNewGame();
    EXPECT_EQ(Prince().goodwill, 0x3FFF);
    EXPECT_EQ(Prince().purchaseWait, 0);
    g_World.merchants[0].homeTown = 0;
    Prince().ResetForNewGame();
    EXPECT_EQ(Prince().purchaseWait, 255);
    EXPECT_EQ(Prince().goodwill, (1000u * kNow) % 40961 + 0x4800);
}

// ---- The start ----

TEST_F(SiegeTest, RefusedSieges) {
    struct Case {
        const char* name;
        void (*prepare)();
    };
    const Case cases[] = {
        {"market not open", [] { Town().buildingFlags &= ~static_cast<uint32_t>(TB_MARKET_OPEN); }},
        {"two fortifications", [] { Town().buildings[GATE_A].type = 54; }},
        {"two gates and a gun",
         [] {
             Chain(Town().defencesHead, {GATE_A, GATE_B, CANNON});
         }},
    };
    for (const Case& c : cases) {
        MakeWalledTown();
        c.prepare();
        const std::vector<uint8_t> before = WorldBytes();
        Start();
        EXPECT_EQ(Prince().GetSiege(), nullptr) << c.name;
        EXPECT_FALSE(Prince().IsUnderSiege()) << c.name;
        EXPECT_EQ(WorldBytes(), before) << c.name;
    }
    // A pitch shoot under construction counts as the third.
    MakeWalledTown();
    Chain(Town().defencesHead, {GATE_A, GATE_B, CANNON});
    Town().buildings[GATE_PITCH].next = kNone;
    Town().constructionQueueHead = GATE_PITCH;
    Start();
    EXPECT_TRUE(Prince().IsUnderSiege());
    // A second order changes nothing.
    const std::vector<uint8_t> before = WorldBytes();
    Start(2, 255, true);
    EXPECT_EQ(WorldBytes(), before);
}

TEST_F(SiegeTest, BeginRaisesTheArmyAndChoosesTheGate) {
    Prince().siegeDecision = 0;
    Start(0, 0, false);
    ASSERT_TRUE(Prince().IsUnderSiege());
    const CFuerst& s = Siege();
    // unit = 3 * 765 * 1000 / 2550 = 900; kinds 262, 131, 99, 0, 55 of it, rounded.
    const uint32_t army[5] = {4, 2, 1, 0, 1};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(Units(s.attackers[k]), army[k]) << k;
        EXPECT_EQ(s.attackers[k] & 0xFFFF, 0xFFFFu) << k;
    }
    EXPECT_EQ(Units(s.defenders[0]), 5u);
    EXPECT_EQ(Units(s.defenders[1]), 2u);
    EXPECT_EQ(Prince().siegeDecision, 2);
    EXPECT_TRUE(Town().flags & TOWN_BESIEGED_LAND);
    EXPECT_EQ(s.startDay, kNow / 256);
    // The two plain gates tie at 0; with an even population the later one is taken.
    EXPECT_EQ(s.chosenGate, 1);
    EXPECT_EQ(s.gates[0], uint32_t(GATE_A));
    EXPECT_EQ(s.gates[2], uint32_t(GATE_PITCH));
    EXPECT_TRUE(s.GateDefences().empty());
    EXPECT_EQ(s.ramHealth, 65536u);
    EXPECT_EQ(s.gateHealth, 65536u);
    // Type 56 on an odd assault row shifts the assault point west.
    EXPECT_EQ(s.assaultRow, 97);
    EXPECT_EQ(s.assaultCol, 59);
    EXPECT_EQ(s.gateDirection, 160);
    EXPECT_GE(s.marchDuration, 0x900);
    EXPECT_LE(s.marchDuration, 0x1300);
    EXPECT_EQ(s.marchTimer, s.marchDuration);
    EXPECT_EQ(s.attackDuration, 0xA00);
    EXPECT_EQ(s.initialAttack, 120u * 4 + 30 * 2 + 40 * 1 + 378 * 1);
    EXPECT_EQ(s.initialDefence, 120u * 5 + 30 * 2 + 40 * 1);
    EXPECT_EQ(s.campCount, 1);
    const auto begun = Letters(BRIEFSINN_BELAGERUNGSANFANG);
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0]->letter.subject, kTown);
    EXPECT_EQ(begun[0]->letter.U32(8), 5u * 7);

    // With an odd population the first of the tied gates stays.
    MakeWalledTown();
    Town().population = 1001;
    Start();
    EXPECT_EQ(Siege().chosenGate, 0);
}

TEST_F(SiegeTest, TheGunsOfTheChosenGateAreTargetedBombardFirst) {
    // Only the pitch-shoot gate is left on the wall ring's stage.
    Town().buildings[GATE_A].owner = 200;
    Town().buildings[GATE_B].owner = 200;
    Start();
    CFuerst& s = Siege();
    EXPECT_EQ(s.gates[0], uint32_t(GATE_PITCH));
    EXPECT_EQ(s.gates[1], SIEGE_NO_GATE);
    EXPECT_EQ(s.chosenGate, 0);
    ASSERT_EQ(s.GateDefences().size(), 2u);
    EXPECT_EQ(Units(s.defenders[4]), 2u);
    EXPECT_EQ(s.GateDefences()[0].entry, uint32_t(CANNON));
    EXPECT_EQ(s.targetDefence, 1);
    EXPECT_EQ(s.initialDefence, 120u * 5 + 30 * 2 + 40 + 720 + 1800);
    // Pitch is poured once the army stands before a pitch-shoot gate.
    EXPECT_EQ(Prince().SiegePitchUse(), 0u);
    s.marchTimer = 0;
    EXPECT_EQ(s.GetPitchShootUse(), 400u);
    EXPECT_EQ(Prince().SiegePitchUse(), 400u + 40u * 3);
}

TEST_F(SiegeTest, TownWithoutWallIsStormedAtOnce) {
    MakeWalledTown(false);
    Start();
    CFuerst& s = Siege();
    EXPECT_EQ(s.attackTimer, 7680);
    EXPECT_EQ(s.attackDuration, 7680);
    EXPECT_EQ(s.decided, 1);
    EXPECT_EQ(s.gateOpen, 1);
    EXPECT_EQ(s.ramHealth, 0u);
    EXPECT_EQ(Units(s.attackers[4]), 0u);
    EXPECT_EQ(s.assaultCol, SIEGE_NO_CELL);
    EXPECT_EQ(s.marchTimer, 0);
    EXPECT_EQ(s.chosenGate, 1000 % 3);
    Ticks(3840);
    EXPECT_FALSE(Town().flags & TOWN_BESIEGED_LAND);
    ASSERT_EQ(Letters(BRIEFSINN_BELAGERUNGSENDE).size(), 1u);
    Ticks(3840);
    EXPECT_EQ(s.retreatTimer, 2);
    // The two ticks of the retreat, and the record is gone.
    Ticks(2);
    EXPECT_EQ(Prince().GetSiege(), nullptr);
}

TEST_F(SiegeTest, BuildingsOutsideTheWallBurnOnTheMarch) {
    // Ten businesses beside the attacked gate (B at column 60), and a fisherman's house.
    std::vector<std::pair<uint8_t, uint8_t>> cells;
    for (uint8_t i = 0; i < 10; ++i)
        cells.push_back({static_cast<uint8_t>(55 + i), static_cast<uint8_t>(40 + 4 * i)});
    cells.push_back({61, 90});
    const std::vector<uint16_t> entries = AddOutsideBusinesses(cells);
    Town().buildings[entries.back()].type = 5;
    // Far from the gate: nearer gate A.
    Start();
    CFuerst& s = Siege();
    // 7 rich citizens: at most min(10, 7 mod 5 + 10 / 4 + 1) = 5 kept.
    EXPECT_EQ(s.WaypointCount(), 5u);
    EXPECT_EQ(s.nextWaypoint, 0);
    for (size_t i = 0; i < s.WaypointCount(); ++i) {
        EXPECT_NE(s.WaypointAt(i).entry, uint32_t(entries.back()));
        if (i > 0) {
            EXPECT_LE(s.WaypointAt(i).mark, s.WaypointAt(i - 1).mark);
        }
        EXPECT_LT(s.WaypointAt(i).mark, s.marchMark);
    }
    // The farthest kept one from the assault point burns first.
    EXPECT_EQ(s.WaypointAt(0).entry, uint32_t(entries[1]));
    EXPECT_EQ(s.GetSaveSize(), 82u + 8 * 5);

    const uint16_t march = s.marchTimer;
    Ticks(march);
    EXPECT_EQ(s.marchTimer, 0);
    EXPECT_EQ(s.nextWaypoint, SIEGE_NO_WAYPOINT);
    const auto fires = Events(EREIGNIS_BELAGERUNGSFEUER);
    ASSERT_EQ(fires.size(), 5u);
    for (const ScheduledEvent* e : fires) {
        EXPECT_EQ(e->U8(16), kTown);
        EXPECT_EQ(e->U8(17), 1);
    }
    EXPECT_EQ(s.GetSaveSize(), 82u);
}

// ---- The fight ----

TEST_F(SiegeTest, TheRamBreaksAnIntactGateAfter2850Ticks) {
    Start();
    SetSides({10, 0, 0, 0, 0}, {5, 0, 0, 0});
    Ticks(2849);
    EXPECT_EQ(Siege().gateOpen, 0);
    EXPECT_EQ(Siege().gateHealth, 65536u - 2849 * 23);
    Ticks(1);
    EXPECT_EQ(Siege().gateOpen, 1);
    EXPECT_EQ(Siege().gateHealth, 0u);
    EXPECT_EQ(Siege().ramHealth, 65536u);
}

TEST_F(SiegeTest, PitchShootWearsTheRamButNeverBreaksIt) {
    Town().buildings[GATE_A].owner = 200;
    Town().buildings[GATE_B].owner = 200;
    Start();
    CFuerst& s = Siege();
    SetSides({10, 0, 0, 0, 3}, {5, 0, 0, 0});
    s.ramHealth = 60;
    const int32_t pitch = Town().goods.stock[GOOD_PITCH];
    Ticks(1);
    EXPECT_EQ(s.ramHealth, 33u);
    Ticks(3);
    EXPECT_EQ(s.ramHealth, 1u);
    EXPECT_LT(Town().goods.stock[GOOD_PITCH], pitch);

    // Without pitch the shoot stays cold and the ram keeps its strength.
    Town().goods.stock[GOOD_PITCH] = 0;
    s.ramHealth = 500;
    Ticks(3);
    EXPECT_EQ(s.ramHealth, 500u);
    EXPECT_EQ(Town().goods.stock[GOOD_PITCH], 0);
}

TEST_F(SiegeTest, OnlySwordsmenLeftAndStrongerSallyForth) {
    Start();
    SetSides({3, 0, 0, 0, 0}, {5, 0, 0, 0});
    const uint32_t gate = Siege().gateHealth;
    Ticks(1);
    EXPECT_EQ(Siege().gateOpen, 1);
    EXPECT_EQ(Siege().gateHealth, gate - 23);
    EXPECT_EQ(Siege().attackTimer, 0);
    EXPECT_TRUE(Prince().IsUnderSiege());
}

TEST_F(SiegeTest, AWeakArmyGivesUp) {
    Start(0, 0, true);
    Prince().purchaseWait = 0;
    SetSides({3, 0, 0, 0, 0}, {20, 20, 0, 0});
    const int16_t before = Town().satisfaction[2];
    Ticks(1);
    CFuerst& s = Siege();
    EXPECT_EQ(s.retreatTimer, 2 * s.retreatDuration);
    EXPECT_EQ(s.gateOpen, 1);
    EXPECT_FALSE(Town().flags & TOWN_BESIEGED_LAND);
    EXPECT_EQ(Town().satisfaction[2], before + 20);
    EXPECT_EQ(Prince().goodwill, 0x1FFF);
    const auto end = Letters(BRIEFSINN_BELAGERUNGSENDE);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0]->letter.U16(10), 0xFFFF);
    EXPECT_EQ(end[0]->letter.U16(12), 0xFFFF);
    EXPECT_EQ(end[0]->letter.U16(8), 1);
    // Half the retreat on, the siege no longer counts; at its end the record goes.
    Ticks(s.retreatDuration);
    EXPECT_FALSE(Prince().IsUnderSiege());
    Ticks(s.retreatDuration);
    EXPECT_EQ(Prince().GetSiege(), nullptr);
}

TEST_F(SiegeTest, GatesOpenAndNoSwordsmenLeftStartsTheFinalBattle) {
    Start();
    SetSides({10, 0, 0, 0, 0}, {0, 0, 0, 0});
    Siege().gateOpen = 1;
    Ticks(1);
    EXPECT_EQ(Siege().attackTimer, Siege().attackDuration);
    EXPECT_EQ(Siege().decided, 1);
    // The town raises one swordsman unit when both sides' swordsmen fall together.
    MakeWalledTown();
    Start();
    SetSides({1, 0, 0, 0, 0}, {1, 0, 0, 0});
    Siege().attackers[0] = UnitValue(1, 5);
    Siege().defenders[0] = UnitValue(1, 10);
    Siege().gateOpen = 1;
    Ticks(1);
    EXPECT_EQ(Town().guardUnits[0], 1);
    EXPECT_EQ(Units(Siege().defenders[0]), 1u);
    // Without swordsmen the army withdraws.
    EXPECT_EQ(Siege().retreatTimer, 2 * Siege().retreatDuration);
}

TEST_F(SiegeTest, FallingGunBurnsAndTheNextIsTargeted) {
    Town().buildings[GATE_A].owner = 200;
    Town().buildings[GATE_B].owner = 200;
    Start();
    CFuerst& s = Siege();
    SetSides({40, 0, 0, 0, 6}, {5, 0, 0, 0});
    ASSERT_EQ(s.targetDefence, 1);
    // The bombard has just a blow left in it.
    s.defenders[4] = UnitValue(2, 10);
    Ticks(1);
    ASSERT_EQ(s.GateDefences().size(), 1u);
    EXPECT_EQ(s.GateDefences()[0].entry, uint32_t(CANNON));
    EXPECT_EQ(s.targetDefence, 0);
    const auto fires = Events(EREIGNIS_TURMFEUER);
    ASSERT_EQ(fires.size(), 1u);
    EXPECT_EQ(fires[0]->U16(8), 0xFFFF);
    EXPECT_EQ(fires[0]->U16(12), 100);
    EXPECT_EQ(fires[0]->U16(14), 98);
    EXPECT_EQ(fires[0]->U8(16), kTown);
}

TEST_F(SiegeTest, LostGuardUnitsLeaveTheTown) {
    Start();
    SetSides({40, 22, 18, 0, 6}, {5, 2, 1, 0});
    Siege().gateOpen = 1;
    // The town's swordsmen are down to their last blows.
    Siege().defenders[0] = UnitValue(5, 100);
    Ticks(1);
    EXPECT_EQ(Town().guardUnits[0], 4);
}

// ---- The town's answers ----

TEST_F(SiegeTest, AnswersThroughTheGateCommand) {
    // Buying freedom books the ransom and sends the army home.
    Start();
    const int32_t treasury = Town().treasury;
    MakeSiegeAnswerCommand(5000, kTown, false, false, false).Execute();
    CFuerst& s = Siege();
    EXPECT_EQ(Town().treasury, treasury - 5000);
    EXPECT_EQ(s.retreatTimer, 2 * s.retreatDuration);
    EXPECT_EQ(s.decided, 1);
    EXPECT_EQ(s.gateOpen, 1);
    EXPECT_EQ(s.marchTimer, 0);
    EXPECT_FALSE(Town().flags & TOWN_BESIEGED_LAND);
    ASSERT_EQ(Letters(BRIEFSINN_BELAGERUNGSENDE).size(), 1u);
    // No second ransom for a withdrawing army.
    Ticks(s.retreatDuration);
    MakeSiegeAnswerCommand(5000, kTown, false, false, false).Execute();
    EXPECT_EQ(Town().treasury, treasury - 5000);

    // Opening the gate waits for the march to end.
    MakeWalledTown();
    Start();
    MakeSiegeAnswerCommand(0, kTown, false, false, false).Execute();
    EXPECT_EQ(Siege().gateOpen, 0);
    Siege().marchTimer = 0;
    MakeSiegeAnswerCommand(0, kTown, false, false, false).Execute();
    EXPECT_EQ(Siege().gateOpen, 1);

    // The sortie begins the final battle where the army stands.
    MakeWalledTown();
    AddOutsideBusinesses({{55, 40}, {56, 60}, {57, 80}});
    Start();
    Siege().nextWaypoint = 1;
    MakeSiegeAnswerCommand(0, kTown, false, false, true).Execute();
    EXPECT_EQ(Siege().attackTimer, Siege().attackDuration);
    EXPECT_EQ(Siege().waypointCount, 1);
    EXPECT_EQ(Siege().nextWaypoint, SIEGE_NO_WAYPOINT);
    EXPECT_EQ(Siege().decided, 1);
    // A second sortie during the battle changes nothing.
    Ticks(5);
    const uint16_t timer = Siege().attackTimer;
    MakeSiegeAnswerCommand(0, kTown, false, false, true).Execute();
    EXPECT_EQ(Siege().attackTimer, timer);
}

TEST_F(SiegeTest, PaidSiegeFreesTheGoodsLoans) {
    Start();
    CPrinceRelations& lender = g_World.princeRelations[2];
    ASSERT_TRUE(lender.AddGoodsLoan(0, 40, 40, 20, 40, 20, kTown, kNow + 5376));
    MakeSiegeAnswerCommand(5000, kTown, false, false, false).Execute();
    EXPECT_EQ(lender.GoodsLoan(0)[LOAN_TOWN_FREED], 1);
}

// ---- Saving ----

TEST_F(SiegeTest, SaveBlockSizesAndRoundTripInEveryPhase) {
    AddOutsideBusinesses({{55, 40}, {56, 60}, {57, 80}, {58, 70}, {59, 50}});
    TakeSavedForm();
    Start();
    struct Phase {
        const char* name;
        uint32_t ticks;
    };
    // March with waypoints, siege, final battle, retreat.
    const Phase phases[] = {{"march", 10}, {"siege", 0}, {"battle", 0}, {"retreat", 0}};
    for (const Phase& p : phases) {
        if (std::string(p.name) == "siege") SetSides({10, 0, 0, 0, 0}, {5, 0, 0, 0});
        if (std::string(p.name) == "battle") {
            Siege().gateOpen = 1;
            MakeSiegeAnswerCommand(0, kTown, false, false, true).Execute();
        }
        if (std::string(p.name) == "retreat") Siege().attackTimer = 1;
        Ticks(std::max<uint32_t>(p.ticks, 1));
        const std::vector<uint8_t> saved = WorldBytes();
        ByteReader in(saved.data(), saved.size());
        ASSERT_TRUE(g_World.Load(in, SAVE_VERSION)) << p.name;
        ASSERT_NE(Prince().GetSiege(), nullptr) << p.name;
        const std::vector<uint8_t> again = WorldBytes();
        ASSERT_EQ(again.size(), saved.size()) << p.name;
        EXPECT_EQ(std::mismatch(again.begin(), again.end(), saved.begin()).first - again.begin(),
                  static_cast<ptrdiff_t>(again.size()))
            << p.name;
    }
    // A truncated record fails and changes nothing.
    const std::vector<uint8_t> saved = WorldBytes();
    for (size_t cut : {size_t{1}, size_t{40}}) {
        std::vector<uint8_t> shortened(saved.begin(), saved.end() - static_cast<ptrdiff_t>(cut));
        ByteReader in(shortened.data(), shortened.size());
        EXPECT_FALSE(g_World.Load(in, SAVE_VERSION));
        EXPECT_EQ(WorldBytes(), saved);
    }
}

// Once the gate's guns have all fallen the army's archers still aim at them, not at the gate.
TEST_F(SiegeTest, AfterTheLastGateGunFellALoadedSiegeBreaksTheGateAsTheSavedOne) {
    Town().buildings[GATE_A].owner = 200;
    Town().buildings[GATE_B].owner = 200;
    TakeSavedForm();
    Start();
    CFuerst& s = Siege();
    SetSides({40, 40, 0, 0, 2}, {5, 0, 0, 0});
    ASSERT_EQ(s.GateDefences().size(), 2u);
    uint32_t ticks = 0;
    while (!s.GateDefences().empty() && ticks++ < 5000)
        Ticks(1);
    ASSERT_TRUE(s.GateDefences().empty());
    ASSERT_EQ(s.gateOpen, 0);
    const uint32_t gate = s.gateHealth;
    ExpectLoadedSiegePlaysOnAlike(100);
    // The ram and the trebuchets strike the gate, the archers' arrows do not.
    EXPECT_EQ(Siege().gateHealth, gate - 100 * (23 + 4 * 2));
}

// The army's choice of gun is not saved: a game loaded in the middle of a siege aims at the guns
// the running one aims at, in the same order, though the town's citizens changed since the last
// choice and a fallen gun left the middle of the list.
TEST_F(SiegeTest, ALoadedSiegeShootsTheGateGunsDownInTheOrderTheSavedOneDoes) {
    Town().buildings[GATE_A].owner = 200;
    Town().buildings[GATE_B].owner = 200;
    const uint16_t second = Add(99, 96, 50), third = Add(101, 95, 50), fourth = Add(98, 99, 50);
    Chain(Town().defencesHead, {GATE_A, GATE_B, GATE_PITCH, BOMBARD, CANNON, second, third, fourth});
    TakeSavedForm();
    // A day on which the army aims at a gun in the middle of the list, not at its last.
    g_World.tick += 256;
    Start();
    SetSides({40, 0, 0, 0, 6}, {5, 0, 0, 0});
    ASSERT_EQ(Siege().GateDefences().size(), 5u);
    // The loaded game has a siege record of its own.
    auto listed = [] {
        std::vector<uint32_t> out;
        for (const auto& d : Siege().GateDefences())
            out.push_back(d.entry);
        return out;
    };
    // The guns in the order they fall, the fires they start burning as the game runs them.
    auto fallen = [&](uint32_t ticks) {
        std::vector<uint32_t> order;
        for (uint32_t i = 0; i < ticks && !Siege().GateDefences().empty(); ++i) {
            const std::vector<uint32_t> before = listed();
            Ticks(1);
            g_EventQueue.Dispatch(g_World.tick);
            const std::vector<uint32_t> after = listed();
            for (uint32_t e : before)
                if (std::find(after.begin(), after.end(), e) == after.end()) order.push_back(e);
        }
        return order;
    };
    // The first bombard has just a blow left in it; its fire is lit before the save.
    Siege().defenders[4] = UnitValue(5, 10);
    ASSERT_EQ(fallen(2).size(), 1u);
    Town().classes[CLASS_POOR] += 1;
    const std::vector<uint8_t> world = WorldBytes();
    ByteWriter events;
    g_EventQueue.Save(events);

    const std::vector<uint32_t> straight = fallen(200000);
    ASSERT_GE(straight.size(), 3u);
    const std::vector<uint8_t> straightWorld = WorldBytes();

    ByteReader in(world.data(), world.size());
    ASSERT_TRUE(g_World.Load(in, SAVE_VERSION));
    ByteReader eventsIn(events.Data().data(), events.Size());
    ASSERT_TRUE(g_EventQueue.Load(eventsIn));
    EXPECT_EQ(fallen(200000), straight);
    EXPECT_TRUE(WorldBytes() == straightWorld);
}

// A gate the ram broke stays open in a loaded game while the town's swordsmen hold it.
TEST_F(SiegeTest, AGateBrokenBeforeTheFinalBattleStaysOpenInALoadedGame) {
    TakeSavedForm();
    Start();
    SetSides({10, 0, 0, 0, 0}, {6, 0, 0, 0});
    Ticks(2850);
    ASSERT_EQ(Siege().gateOpen, 1);
    ASSERT_EQ(Siege().attackTimer, 0);
    ExpectLoadedSiegePlaysOnAlike(50);
    EXPECT_EQ(Siege().gateOpen, 1);
    EXPECT_EQ(Siege().attackTimer, 0);
}

// A block as older versions wrote it.
std::vector<uint8_t> OldBlock(uint32_t version, uint16_t attackTimer) {
    ByteWriter out;
    out.Put(uint32_t{65536}); // ram
    out.Put(uint32_t{30000}); // gate
    out.Put(uint32_t{1000});  // initial attack
    out.Put(uint32_t{900});   // initial defence
    if (version < 87) out.Put(uint32_t{0x1234});
    out.Put(uint32_t{kNow / 256}); // start day
    out.Put(uint16_t{0});          // march
    out.Put(uint16_t{0x900});
    out.Put(attackTimer);
    out.Put(uint16_t{0xA00});
    out.Put(uint16_t{0}); // retreat
    out.Put(uint16_t{0x900});
    out.Put(uint16_t{0x800});
    out.Put(uint8_t{0}); // gate open
    out.Put(uint8_t{1}); // chosen gate
    if (version >= 75) out.Put(uint8_t{3});
    if (version == 86) {
        out.Put(uint16_t{0x2222});
        out.Put(uint8_t{1});
    }
    if (version >= 86) out.Put(uint8_t{0});
    if (version >= 96) out.Put(uint8_t{17});
    for (int i = 0; i < 5; ++i) {
        out.Put(UnitValue(i == 0 ? 8 : 1));
        out.Put(UnitValue(i == 4 ? 0 : 2));
    }
    out.Put(uint8_t{0});
    out.Put(uint8_t{SIEGE_NO_WAYPOINT});
    return out.Data();
}

TEST_F(SiegeTest, OlderSaveBlocks) {
    struct Row {
        uint32_t version;
        uint8_t campCount;
        uint8_t present;
        uint8_t pitch;
        uint16_t goodwill;
        uint32_t lastPlunder;
    };
    const Row rows[] = {
        {74, 2, 1, 255, 0x3FFF, 0x1234},
        {86, 3, 0, 255, 0x2222, 0x1234},
        {95, 3, 0, 255, 0x1000, 0},
        {138, 3, 0, 17, 0x1000, 0},
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> bytes;
        if (r.version >= 87) {
            ByteWriter head;
            CPrinceRelations p;
            p.town = kTown;
            p.goodwill = 0x1000;
            p.Save(head);
            bytes = head.Data();
            bytes.back() = 1; // a siege follows
        }
        const std::vector<uint8_t> block = OldBlock(r.version, 0);
        bytes.insert(bytes.end(), block.begin(), block.end());
        CPrinceRelations loaded;
        loaded.town = kTown;
        ByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(loaded.Load(in, r.version)) << r.version;
        EXPECT_EQ(in.Remaining(), 0u) << r.version;
        ASSERT_NE(loaded.GetSiege(), nullptr);
        const CFuerst& s = *loaded.GetSiege();
        EXPECT_EQ(s.campCount, r.campCount) << r.version;
        EXPECT_EQ(s.princePresent, r.present) << r.version;
        EXPECT_EQ(s.pitchRemainder, r.pitch) << r.version;
        EXPECT_EQ(loaded.goodwill, r.goodwill) << r.version;
        EXPECT_EQ(loaded.lastPlunderTick, r.lastPlunder) << r.version;
        EXPECT_EQ(Units(s.attackers[0]), 8u);
        EXPECT_EQ(s.gateHealth, 30000u);
        // Truncated blocks fail cleanly.
        for (size_t cut = 1; cut < block.size(); cut += 9) {
            CPrinceRelations broken;
            broken.town = kTown;
            ByteReader shortIn(bytes.data(), bytes.size() - cut);
            EXPECT_FALSE(broken.Load(shortIn, r.version)) << r.version << " cut " << cut;
            EXPECT_EQ(broken.GetSiege(), nullptr);
        }
    }
}

TEST_F(SiegeTest, LoadingDuringTheBattleReopensTheGate) {
    const std::vector<uint8_t> block = OldBlock(96, 0x500);
    ByteWriter head;
    CPrinceRelations p;
    p.town = kTown;
    p.Save(head);
    std::vector<uint8_t> bytes = head.Data();
    bytes.back() = 1;
    bytes.insert(bytes.end(), block.begin(), block.end());
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(Prince().Load(in, 96));
    Prince().AfterWorldLoaded();
    EXPECT_EQ(Siege().gateOpen, 1);
    EXPECT_EQ(Siege().decided, 1);
    EXPECT_EQ(Siege().chosenGate, 1);
    EXPECT_EQ(Siege().assaultRow, 97);

    // A malformed block: more waypoints than the army can hold.
    std::vector<uint8_t> bad = bytes;
    bad[bad.size() - 2] = 101;
    CPrinceRelations broken;
    ByteReader badIn(bad.data(), bad.size());
    EXPECT_FALSE(broken.Load(badIn, 96));
}

// A whole siege from the command to its end runs the same every time.
TEST_F(SiegeTest, InTheRetreatTheCampIsStruckOnceEveryFigureHasFallenAndTheRamIsGone) {
    Start(0, 200, false);
    ASSERT_TRUE(Prince().IsUnderSiege());
    CFuerst& s = Siege();
    // The view's map lies off the town's plot by its origin; the army flees to its camp.
    TestMap map(128, 226, 0);
    map.originCol = 7, map.originRow = 9;
    s.AttachMap(&map);
    s.campCol = 20, s.campRow = 30;
    s.rallyCol = 24, s.rallyRow = 40;
    s.retreatDuration = 50;
    s.retreatTimer = 100;
    s.marchTimer = 0;
    const auto struck = [&] { return s.sourceCol == 24 + 7 && s.sourceRow == 40 + 9; };
    // The ram is still shown: the camp stands.
    map.ramShown = true;
    s.BuildDistanceMap(s.campCol + 7, s.campRow + 9, false);
    ASSERT_EQ(s.mapValid, 1);
    Ticks(1);
    EXPECT_FALSE(struck());
    // No figure of the army left and no ram: the army's way leads to the rally point, the camp
    // is struck.
    map.ramShown = false;
    Ticks(1);
    EXPECT_TRUE(struck());
    s.DetachMap();
}

TEST_F(SiegeTest, ASiegeRunsToItsEndIdenticallyTwiceAndWithTheViewShowingIt) {
    std::vector<uint8_t> results[3];
    TestMap map(128, 226, 0);
    for (size_t run = 0; run < 3; ++run) {
        std::vector<uint8_t>& result = results[run];
        TearDown();
        SetUp();
        Town().goods.stock[GOOD_PITCH] = 3000;
        AddOutsideBusinesses({{55, 40}, {56, 60}, {57, 80}});
        Start(0, 200, false);
        ASSERT_TRUE(Prince().IsUnderSiege());
        if (run == 2) {
            // The view floods its map as the army moves; the siege must not notice.
            Siege().AttachMap(&map);
            Siege().BuildDistanceMap(10, 10, false);
            ASSERT_EQ(Siege().mapValid, 1);
        }
        uint32_t ticks = 0;
        while (Prince().GetSiege() && ticks < 60000) {
            Ticks(1);
            ++ticks;
            if (ticks == 1000) {
                // Half way through the march the world is saved and loaded.
                const std::vector<uint8_t> saved = WorldBytes();
                ByteReader in(saved.data(), saved.size());
                ASSERT_TRUE(g_World.Load(in, SAVE_VERSION));
                if (run == 2) {
                    Siege().AttachMap(&map);
                    Siege().BuildDistanceMap(10, 10, false);
                }
            }
            if (run == 2 && Prince().GetSiege() && Prince().IsUnderSiege()) {
                EXPECT_EQ(Siege().mapValid, 1);
            }
        }
        EXPECT_EQ(Prince().GetSiege(), nullptr);
        EXPECT_FALSE(Town().flags & TOWN_BESIEGED_LAND);
        EXPECT_EQ(Letters(BRIEFSINN_BELAGERUNGSENDE).size(), 1u);
        result = WorldBytes();
        ByteWriter events;
        g_EventQueue.Save(events);
        result.insert(result.end(), events.Data().begin(), events.Data().end());
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

} // namespace

namespace {

struct MapFixture {
    explicit MapFixture(uint8_t object = 0) : map(20, 40, object) {
        siege.attackers[0] = UnitValue(3);
        siege.assaultCol = 5;
        siege.assaultRow = 5;
        siege.AttachMap(&map);
    }
    ~MapFixture() { siege.DetachMap(); }
    TestMap map;
    CFuerst siege;
};

TEST(SiegeMapTest, DistancesFromASource) {
    MapFixture f;
    f.siege.BuildDistanceMap(5, 10, false);
    ASSERT_EQ(f.siege.mapValid, 1);
    EXPECT_EQ(f.siege.GetDistance(5, 10), 1);
    EXPECT_EQ(f.siege.GetDistance(5, 9), 2); // north-east: an edge
    EXPECT_EQ(f.siege.CellValue(5, 9), 4);
    EXPECT_EQ(f.siege.GetDistance(6, 10), 2); // east: a corner
    EXPECT_EQ(f.siege.CellValue(6, 10), 5);
    // Far cells are flooded when asked for.
    EXPECT_EQ(f.siege.CellValue(15, 30), 0);
    EXPECT_GT(f.siege.GetDistance(15, 30), 10);
    // Outside the map, and without a map.
    EXPECT_EQ(f.siege.GetDistance(20, 3), 0xFFFF);
    f.map.Set(7, 10, 1);
    f.siege.BuildDistanceMap(5, 10, false);
    f.siege.GetDistance(9, 10);
    EXPECT_EQ(f.siege.GetDistance(7, 10), 0x7FFF);
    CFuerst none;
    EXPECT_EQ(none.GetDistance(1, 1), 0xFFFF);
}

TEST(SiegeMapTest, AnImpassableSourceSeedsTheNearestCellsOnItsDiagonals) {
    MapFixture f(1);
    // South-east of (10, 20): ring 3 at (11, 23), ring 4 at (12, 24).
    f.map.Set(11, 23, 0);
    f.siege.BuildDistanceMap(10, 20, false);
    EXPECT_EQ(f.siege.CellValue(11, 23), 2);
    EXPECT_EQ(f.siege.CellValue(10, 21), 0xFFFF);

    f.map.Set(11, 23, 1);
    f.map.Set(12, 24, 0);
    f.siege.BuildDistanceMap(10, 20, false);
    EXPECT_EQ(f.siege.CellValue(12, 24), 0);
    EXPECT_EQ(f.siege.GetDistance(12, 24), 0xFFFF);
    f.siege.BuildDistanceMap(10, 20, true);
    EXPECT_EQ(f.siege.CellValue(12, 24), 2);
}

TEST(SiegeMapTest, BlockingACorridorCell) {
    // An east-west corridor on row 10.
    MapFixture f(1);
    for (uint16_t c = 0; c < 13; ++c)
        f.map.Set(c, 10, 0);
    f.siege.BuildDistanceMap(0, 10, false);
    // Flooded just as far as column 5: the cells behind the block lose their way.
    f.siege.GetDistance(5, 10);
    EXPECT_EQ(f.siege.CellValue(5, 10), 17);
    f.siege.BlockCell(4, 10);
    EXPECT_EQ(f.siege.CellValue(4, 10), 0xFFFF);
    EXPECT_EQ(f.siege.CellValue(5, 10), 0);
    EXPECT_EQ(f.siege.CellValue(3, 10), 11);

    // With a second source at the far end, the cells behind take their value from there.
    f.siege.BuildDistanceMap(0, 10, false);
    f.siege.AddDistanceSource(12, 10, false);
    for (uint16_t c = 0; c < 13; ++c)
        f.siege.GetDistance(c, 10);
    EXPECT_EQ(f.siege.CellValue(7, 10), 17);
    f.siege.BlockCell(3, 10);
    EXPECT_EQ(f.siege.CellValue(5, 10), 23);
    EXPECT_EQ(f.siege.CellValue(7, 10), 17);
    EXPECT_EQ(f.siege.CellValue(2, 10), 8);
}

TEST(SiegeMapTest, CellBitsOnlyWhileTheSiegeIsActive) {
    MapFixture f;
    f.siege.SetCellBits(3, 4, 0x5);
    EXPECT_TRUE(f.siege.CellAtLeast(3, 4, 5));
    EXPECT_FALSE(f.siege.CellAtLeast(3, 4, 6));
    f.siege.ClearCellBits(3, 4, 0x4);
    EXPECT_TRUE(f.siege.CellAtLeast(3, 4, 1));
    EXPECT_FALSE(f.siege.CellAtLeast(3, 4, 2));
    EXPECT_FALSE(f.siege.CellAtLeast(-1, 4, 0));
    f.siege.attackers[0] = 0;
    f.siege.SetCellBits(3, 4, 0x80);
    f.siege.attackers[0] = UnitValue(3);
    EXPECT_FALSE(f.siege.CellAtLeast(3, 4, 0x80));
    f.siege.attackers[0] = 0;
    EXPECT_FALSE(f.siege.CellAtLeast(3, 4, 1));
}

TEST_F(SiegeTest, OnlyTheChosenGateOpensOnTheMap) {
    Start();
    TestMap map(128, 226, 0);
    for (uint16_t c : {20, 21, 60, 61})
        map.Set(c, 100, 47);
    CFuerst& s = Siege();
    s.AttachMap(&map);
    EXPECT_FALSE(s.IsCellPassable(60, 100, false));
    EXPECT_FALSE(s.IsCellPassable(20, 100, false));
    EXPECT_TRUE(s.IsCellPassable(s.gateCellACol, s.gateCellARow, true));
    s.gateOpen = 1;
    EXPECT_TRUE(s.IsCellPassable(61, 100, false));
    EXPECT_FALSE(s.IsCellPassable(21, 100, false));

    // Plaza before the wall: while buildings remain to burn, the ram's way to the gate (no
    // ram shown: 25 cells) is reached only at a cost; inside the wall it is open ground.
    std::fill(map.grounds.begin(), map.grounds.end(), 24);
    s.gateOpen = 0;
    s.nextWaypoint = 0;
    const uint16_t near = static_cast<uint16_t>(s.assaultRow - 10);
    EXPECT_FALSE(s.IsCellPassable(s.assaultCol, near, true));
    EXPECT_TRUE(s.IsCellPassable(s.assaultCol, near, false));
    EXPECT_TRUE(s.IsCellPassable(s.assaultCol, 40, true));
    EXPECT_TRUE(s.IsCellPassable(s.assaultCol, 120, true));
    s.BuildDistanceMap(s.assaultCol, 40, false);
    EXPECT_GE(s.GetDistance(s.assaultCol, near), 128);
    s.nextWaypoint = SIEGE_NO_WAYPOINT;
    s.BuildDistanceMap(s.assaultCol, 40, false);
    EXPECT_LT(s.GetDistance(s.assaultCol, near), 128);
    s.DetachMap();
}

} // namespace
