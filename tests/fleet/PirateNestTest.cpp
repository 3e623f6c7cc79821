#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "world/LeagueAffairs.h"
#include "events/MessageQueue.h"
#include "fleet/Encounters.h"
#include "fleet/FleetTestSupport.h"
#include "fleet/PirateNest.h"
#include "seabattle/BattleTable.h"
#include "seabattle/BattleTestSupport.h"
#include "seabattle/TownBattle.h"
#include "seabattle/SeaBattle.h"
#include "world/WorldTestSupport.h"

namespace {

class PirateNestTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpFleetWorld(6, 3);
        g_World.GetMerchant(1)->aiKind = 1;
        g_World.GetMerchant(2)->aiKind = 1;
        saved = g_GameSettings;
        g_GameSettings.pirateLevel = 0;
        g_GameSettings.detail4 = 0;
        g_MessageQueue.Reset();
        g_World.tick = 100000;
    }
    void TearDown() override {
        g_GameSettings = saved;
        g_FleetManager.Reset(0, 0);
        g_MessageQueue.Reset();
    }
    TempDir dir;
    CFleetManager& fm = g_FleetManager;
    GameSettings saved;

    std::vector<uint16_t> Chain(uint16_t head, bool byOwnerLink) const {
        std::vector<uint16_t> out;
        for (uint16_t i = head; i < fm.shipCapacity && out.size() < 1000;
             i = byOwnerLink ? fm.ships[i].nextOfOwner : fm.ships[i].next)
            out.push_back(i);
        return out;
    }
    std::vector<uint8_t> UsedUnitKinds(const CPirateNest& n) const {
        std::vector<uint8_t> kinds;
        for (uint16_t u = 0; u < n.units.size() && kinds.size() < 100; u = n.units[u].next)
            kinds.push_back(n.units[u].kind);
        return kinds;
    }
    CPirateNest& NewNest(uint32_t slot, uint32_t seed, uint8_t strength, uint32_t bits) {
        fm.townAttacks[slot] = std::make_unique<CPirateNest>();
        fm.townAttacks[slot]->Setup(seed, strength, bits);
        return *fm.townAttacks[slot];
    }
};

TEST_F(PirateNestTest, SetupBuildsBuildingsAndDamagedFirstShips) {
    struct Row {
        uint8_t strength;
        uint32_t bits;
        uint8_t seaSide;
        uint8_t kind;
        std::vector<uint8_t> otherTypes; // the ships after the captain's crayer
    };
    const Row rows[] = {
        {0, 0, 0, 0, {}},
        {1, 1, 0, 2, {2}},              // bits 1: kind 1 + 1, then a cog
        {2, 0b1110, 0, 3, {2, 3}},      // bits 14 mod 3 = 2: kind 3; 0b10 then 0b11
        {3, 0b000111, 4, 1, {3, 2, 1}}, // a site facing the open sea always has kind 1
    };
    for (const Row& r : rows) {
        SetUp();
        const uint32_t seed = 7;
        const uint8_t site = CPirateNest::PickSite(seed);
        townMapInfoTable[site].seaSide = r.seaSide;
        CPirateNest& n = NewNest(0, seed, r.strength, r.bits);
        EXPECT_EQ(n.site, site);
        EXPECT_EQ(n.kind, r.kind);
        EXPECT_EQ(n.strengthClass, r.strength);
        EXPECT_EQ(n.hoard, 1000);
        EXPECT_EQ(n.finished, 0);
        EXPECT_EQ(n.convoy, SHIP_NONE);

        std::vector<uint8_t> kinds = {NEST_UNIT_TREASURE};
        kinds.insert(kinds.end(), r.strength, NEST_UNIT_TOWER);
        kinds.insert(kinds.end(), 3, NEST_UNIT_HUT);
        EXPECT_EQ(UsedUnitKinds(n), kinds);
        const size_t hut = 1 + r.strength;
        EXPECT_EQ(n.units[hut].orientation, 224);
        EXPECT_EQ(n.units[hut + 1].orientation, 32);
        EXPECT_EQ(n.units[hut + 2].orientation, 224);

        const std::vector<uint16_t> fleet = Chain(n.firstShip, true);
        ASSERT_EQ(fleet.size(), r.strength + 1u);
        EXPECT_EQ(Chain(n.firstMoored, false), fleet);
        // Built at the head of the chains: the captain's ship, built first, is last.
        const CShip& first = fm.ships[fleet.back()];
        EXPECT_EQ(first.type & 3, 1);
        EXPECT_NE(fm.GetPerson(first.captain), nullptr);
        for (size_t k = 0; k < r.otherTypes.size(); ++k) {
            const CShip& s = fm.ships[fleet[fleet.size() - 2 - k]];
            EXPECT_EQ(s.type & 3, r.otherTypes[k]) << int(r.strength) << " ship " << k;
            EXPECT_EQ(fm.GetPerson(s.captain), nullptr);
        }
        for (uint16_t i : fleet) {
            const CShip& s = fm.ships[i];
            EXPECT_EQ(s.condition, 1);
            EXPECT_EQ(s.owner, MERCHANT_NONE);
            EXPECT_EQ(s.MapX(), townMapInfoTable[site].approachX);
            EXPECT_EQ(s.MapY(), townMapInfoTable[site].approachY);
            EXPECT_GT(s.crew, 0);
        }
        TearDown();
    }
}

TEST_F(PirateNestTest, ClearFreesTheNestAndMakesMerchantsForgetIt) {
    CPirateNest& n = NewNest(1, 3, 2, 0);
    const std::vector<uint16_t> moored = Chain(n.firstMoored, false);
    ASSERT_EQ(moored.size(), 3u);
    const uint8_t site = n.site;
    CMerchant* knows = g_World.GetMerchant(0);
    knows->knownNestSite = site;
    knows->knownNestByte = 1;
    g_World.GetMerchant(2)->knownNestSite = static_cast<uint8_t>(site + 1);

    n.Clear();
    EXPECT_TRUE(n.units.empty());
    EXPECT_EQ(n.hoard, 0);
    EXPECT_EQ(n.firstMoored, SHIP_NONE);
    EXPECT_EQ(n.site, 255);
    EXPECT_EQ(n.strengthClass, 255);
    for (uint16_t i : moored)
        EXPECT_EQ(fm.ships[i].state, SHIP_FREE);
    EXPECT_EQ(knows->knownNestSite, 255);
    EXPECT_EQ(knows->knownNestByte, 255);
    EXPECT_EQ(g_World.GetMerchant(2)->knownNestSite, site + 1);
}

TEST_F(PirateNestTest, RaidSailsWithTheCaptainsShipAndFullShipsWithoutCaptain) {
    CPirateNest& n = NewNest(0, 5, 3, 0);
    const std::vector<uint16_t> moored = Chain(n.firstMoored, false);
    ASSERT_EQ(moored.size(), 4u);
    const uint16_t captained = moored.back();
    fm.GetPerson(fm.ships[captained].captain)->activity = 100;

    // Nothing is ready while every ship lies damaged.
    const std::vector<uint8_t> before = SaveFleet();
    n.LaunchRaid(3, 200);
    EXPECT_EQ(SaveFleet(), before);

    for (uint16_t i : moored)
        fm.ships[i].condition = fm.ships[i].maxCondition;
    fm.ships[moored[0]].condition -= 1; // not quite mended: stays home
    n.LaunchRaid(3, 200);
    const CConvoy* c = fm.GetConvoy(n.convoy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(fm.activeConvoysHead, n.convoy);
    EXPECT_EQ(c->firstShip, captained);
    EXPECT_EQ(c->owner, MERCHANT_NONE);
    EXPECT_EQ(c->state, SHIP_PIRATE);
    EXPECT_EQ(c->kind, 2);
    const std::vector<uint16_t> raiders = Chain(c->firstShip, false);
    EXPECT_EQ(raiders, (std::vector<uint16_t>{captained, moored[1], moored[2]}));
    EXPECT_EQ(Chain(n.firstMoored, false), (std::vector<uint16_t>{moored[0]}));
    for (uint16_t i : raiders) {
        const CShip& s = fm.ships[i];
        EXPECT_EQ(s.state, SHIP_PIRATE);
        EXPECT_EQ(s.convoy, n.convoy);
        EXPECT_EQ(s.owner, MERCHANT_NONE);
        EXPECT_EQ(s.currentTown, TOWN_NONE);
        EXPECT_EQ(s.morale, 1792);
        EXPECT_EQ(s.arrivalTick, 0x7FFFFFFFu);
        EXPECT_EQ(s.posX, townMapInfoTable[n.site].approachX << 16);
    }

    // A second raid waits until the first is home.
    const std::vector<uint8_t> out = SaveFleet();
    n.LaunchRaid(3, 200);
    EXPECT_EQ(SaveFleet(), out);
}

TEST_F(PirateNestTest, ACapturedMerchantShipIsSoldOffInsteadOfRaiding) {
    CPirateNest& n = NewNest(0, 5, 0, 0);
    const uint16_t leader = n.firstMoored;
    CShip& s = fm.ships[leader];
    fm.GetPerson(s.captain)->activity = 100;
    s.condition = s.maxCondition;
    s.formerOwner = 0;
    s.builtTick = g_World.tick - 1;
    n.LaunchRaid(1, 100);
    EXPECT_EQ(fm.GetConvoy(n.convoy), nullptr);
    EXPECT_EQ(fm.ships[leader].state, SHIP_FREE);
    EXPECT_EQ(n.firstMoored, SHIP_NONE);
    EXPECT_EQ(n.firstShip, SHIP_NONE);
    EXPECT_EQ(CountLetters(BRIEFSINN_SEESCHLACHTINFO), 1u);
    const PostedMessage& news = g_MessageQueue.posted.back();
    EXPECT_EQ(news.recipient, MESSAGE_TO_NEWS);
    const CMerchant* m = g_World.GetMerchant(1);
    const CMerchant* m2 = g_World.GetMerchant(2);
    EXPECT_TRUE(news.letter.U8(11) == m->firstName || news.letter.U8(11) == m2->firstName);
}

TEST_F(PirateNestTest, OutfittingMansThePirateByTheGameLevel) {
    struct Row {
        uint8_t level;
        bool captain;
        uint32_t percent;
    };
    const Row rows[] = {{0, true, 70},  {1, true, 85},  {2, true, 100},
                        {0, false, 50}, {1, false, 70}, {5, false, 90}};
    for (const Row& r : rows) {
        SetUp();
        g_GameSettings.detail4 = r.level;
        uint16_t i;
        CShip* s = fm.CreateShip(i, 0, SHIPKIND_OWNERLESS);
        g_World.GetTown(0)->InitShipSize(*s, 2);
        s->cargo[3] = 4000;
        s->captain = r.captain ? fm.CreatePirate(1) : SHIP_NONE;
        uint32_t budget = 100;
        OutfitPirateShip(i, budget);
        s = &fm.ships[i];
        EXPECT_EQ(budget, (r.level + 4u) * 100u / 4u);
        EXPECT_EQ(s->crew, (s->MaxCrew() * r.percent + 99) / 100) << int(r.level) << r.captain;
        EXPECT_LE(s->armedSailors, s->crew);
        EXPECT_EQ(s->cargo[3], 0);
        TearDown();
    }
}

TEST_F(PirateNestTest, OutfittingForTheAverageTakesTheMerchantsArmedShips) {
    for (int32_t strength : {30, 50, 0}) {
        uint16_t i;
        CShip* s = fm.CreateShip(i, 0, SHIPKIND_IN_PORT);
        s->owner = 0;
        s->weaponStrength = strength;
    }
    uint16_t p;
    fm.CreateShip(p, 0, SHIPKIND_OWNERLESS);
    uint32_t budget = 0xFFFFFFFFu;
    OutfitPirateShip(p, budget);
    EXPECT_EQ(budget, 40u);
}

TEST_F(PirateNestTest, SpawnedPirateSailsAloneFromItsNest) {
    const uint16_t p = fm.SpawnPirate(SHIP_NONE, 3);
    ASSERT_NE(p, SHIP_NONE);
    const CShip& s = fm.ships[p];
    EXPECT_EQ(s.MapX(), 978);
    EXPECT_EQ(s.MapY(), 791);
    EXPECT_EQ(s.posX & 0xFFFF, 0x7FFF);
    EXPECT_EQ(s.state, SHIP_PIRATE);
    EXPECT_EQ(s.owner, MERCHANT_NONE);
    EXPECT_EQ(s.type & 3, 0);
    EXPECT_EQ(s.routeFlags & 0xC0, 0xC0);
    // Mended before it was enlarged by a level.
    EXPECT_GT(s.condition, 0);
    EXPECT_LT(s.condition, s.maxCondition);
    EXPECT_EQ(s.level, 1);
    const PersonRecord* captain = fm.GetPerson(s.captain);
    ASSERT_NE(captain, nullptr);
    EXPECT_EQ(captain->skillC, 102);
    const CConvoy* c = fm.GetConvoy(s.convoy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(fm.activeConvoysHead, s.convoy);
    EXPECT_EQ(c->firstShip, p);
    EXPECT_NE(c->kind & 0x40, 0);
    EXPECT_EQ(c->stateCounter, 0);
    // No nest was there: one is set up in the last slot and takes the ship.
    ASSERT_TRUE(fm.townAttacks[4]);
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_FALSE(fm.townAttacks[k]);
    const std::vector<uint16_t> fleet = Chain(fm.townAttacks[4]->firstShip, true);
    EXPECT_EQ(fleet.back(), p);
    EXPECT_EQ(fm.ships[p].GetAttackSlot(), 4);
}

TEST_F(PirateNestTest, SpawnedPirateTypeAndNestFollowTheReferenceShip) {
    NewNest(1, 2, 0, 0);
    NewNest(3, 9, 0, 0);
    const ShelterZone& z = g_ShelterZones[0];
    struct Row {
        int16_t x, y;
        uint16_t variant;
        uint8_t type;
    };
    const Row rows[] = {
        {100, 100, 5, 3},                                               // the open sea: a hulk
        {static_cast<int16_t>(z.x0), static_cast<int16_t>(z.y0), 5, 1}, // sheltered water: a crayer
        {static_cast<int16_t>(z.x0), static_cast<int16_t>(z.y0), 4, 1},
    };
    for (const Row& r : rows) {
        uint16_t near;
        CShip* n = fm.CreateShip(near, 0, SHIPKIND_IN_PORT);
        n->state = SHIP_AT_SEA;
        n->posX = int32_t{r.x} << 16;
        n->posY = int32_t{r.y} << 16;
        const uint16_t p = fm.SpawnPirate(near, r.variant);
        ASSERT_NE(p, SHIP_NONE);
        const CShip& s = fm.ships[p];
        EXPECT_EQ(s.type & 3, r.type) << r.x;
        EXPECT_EQ(s.MapX(), r.x);
        EXPECT_EQ(s.sighted[0], near);
        EXPECT_EQ(s.sighted[1], near);
        EXPECT_EQ(s.GetAttackSlot(), 1); // the first nest there is
        EXPECT_EQ(Chain(fm.townAttacks[1]->firstShip, true).back(), p);
    }
    EXPECT_FALSE(fm.townAttacks[4]);
}

} // namespace

namespace {
// The game commands of the type this machine has posted so far.
std::vector<GameCommand> Posted(uint32_t type) {
    std::vector<GameCommand> out;
    for (const CommandBlock* b = &g_Session.outgoing; b; b = b->next)
        for (uint32_t i = 0; i < b->count; ++i)
            if (b->commands[i].type == type) out.push_back(b->commands[i]);
    return out;
}

class PirateNestLifeTest : public PirateNestTest {
protected:
    void SetUp() override {
        PirateNestTest::SetUp();
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
        g_Session.localPlayerId = 0;
        g_World.startedWithDate = 0;
    }
    void TearDown() override {
        g_Session.outgoing.FreeChain();
        g_Session.outgoing.Init();
        g_EventQueue.Clear();
        PirateNestTest::TearDown();
    }
    // The nest's entry of the given kind, in chain order.
    static uint16_t EntryOfKind(const CPirateNest& n, uint8_t kind) {
        for (uint16_t u = 0, guard = 0; u < n.units.size() && guard++ < 100; u = n.units[u].next)
            if (n.units[u].kind == kind) return u;
        return 0xFFFF;
    }
    static uint32_t Huts(const CPirateNest& n) {
        uint32_t huts = 0;
        for (uint16_t u = 0, guard = 0; u < n.units.size() && guard++ < 100; u = n.units[u].next)
            huts += n.units[u].kind == NEST_UNIT_HUT ? 1 : 0;
        return huts;
    }
};

TEST_F(PirateNestLifeTest, TowerValuesAndHitsDownToTheCollapse) {
    CPirateNest& n = NewNest(0, 3, 2, 0);
    const uint16_t tower = EntryOfKind(n, NEST_UNIT_TOWER);
    ASSERT_NE(tower, 0xFFFF);
    n.units[tower].x = 12;
    n.units[tower].y = 9;
    struct Row {
        uint8_t kind;
        uint8_t damage;
        uint32_t value;
    };
    for (const Row& r :
         {Row{NEST_UNIT_STRONG_TOWER, 0, 490000}, Row{NEST_UNIT_TOWER, 100, 98000},
          Row{NEST_UNIT_TOWER, 199, 980}, Row{NEST_UNIT_TOWER, 200, 0}, Row{NEST_UNIT_HUT, 0, 0}}) {
        n.units[tower].kind = r.kind;
        n.units[tower].damage = r.damage;
        EXPECT_EQ(n.UnitValue(tower), r.value) << int(r.kind) << " " << int(r.damage);
    }
    EXPECT_EQ(n.UnitValue(static_cast<uint16_t>(n.units.size())), 0u);

    n.units[tower].kind = NEST_UNIT_TOWER;
    n.units[tower].damage = 0;
    EXPECT_FALSE(n.HitTower(0, 13, 9)); // no tower there
    EXPECT_TRUE(n.HitTower(0, 12, 9));
    EXPECT_EQ(n.units[tower].damage, 201); // the first hit breaks it at once
    EXPECT_EQ(n.UnitValue(tower), 0u);
    // Four points heal a day while the fleet is at home.
    n.DailyUpdate(0);
    EXPECT_EQ(n.units[tower].damage, 197);
    uint32_t hits = 1;
    while (n.HitTower(0, 12, 9))
        ++hits;
    EXPECT_EQ(n.units[tower].damage, 250);
    EXPECT_EQ(hits, 50u); // 201 again, then one more a hit up to 250
    for (uint16_t u = 0, guard = 0; u < n.units.size() && guard++ < 100; u = n.units[u].next)
        EXPECT_NE(u, tower); // out of the used chain
    EXPECT_FALSE(n.HitTower(0, 12, 9));
}

// A tower hit in the nest's harbour battle burns down through its fire event, a hit a tick.
TEST_F(PirateNestLifeTest, ATowerFireAtTheNestBurnsTheTowerDown) {
    CPirateNest& n = NewNest(2, 3, 2, 0);
    const uint16_t tower = EntryOfKind(n, NEST_UNIT_TOWER);
    ASSERT_NE(tower, 0xFFFF);
    n.units[tower].x = 12;
    n.units[tower].y = 9;
    n.units[tower].damage = 0;
    g_World.tick = 9000;
    uint16_t slot = EVENT_NONE;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_TURMFEUER, &slot);
    e->SetU16(8, 0xFFFF);
    e->SetU16(12, 12);
    e->SetU16(14, 9);
    e->SetU8(16, 254 - 2);
    e->SetU8(17, 1);
    uint32_t runs = 0;
    while (g_EventQueue.GetEvent(slot)->type == EREIGNIS_TURMFEUER && runs < 100) {
        g_EventQueue.Dispatch(g_World.tick);
        ++runs;
        ++g_World.tick;
    }
    EXPECT_EQ(runs, 50u);
    EXPECT_EQ(n.units[tower].damage, 250);
    for (uint16_t u = 0, guard = 0; u < n.units.size() && guard++ < 100; u = n.units[u].next)
        EXPECT_NE(u, tower) << "fallen";
    // A fire at an empty slot goes out at once.
    e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_TURMFEUER, &slot);
    e->SetU8(16, 254 - 4);
    e->SetU8(17, 1);
    g_EventQueue.Dispatch(g_World.tick);
    EXPECT_EQ(g_EventQueue.GetEvent(slot)->type, EVENT_FREE);
}

TEST_F(PirateNestLifeTest, TheHoardAllowsHuts) {
    CPirateNest& n = NewNest(0, 3, 0, 0);
    struct Row {
        uint16_t hoard;
        uint32_t huts;
    };
    for (const Row& r : {Row{1000, 3}, Row{1400, 5}, Row{6799, 31}, Row{6800, 32}, Row{60000, 32}}) {
        n.hoard = r.hoard;
        for (int k = 0; k < 40; ++k)
            n.AddHut();
        EXPECT_EQ(Huts(n), r.huts) << r.hoard;
    }
    // Not while the raid is out.
    CPirateNest& m = NewNest(1, 4, 0, 0);
    m.hoard = 2000;
    fm.GetPerson(fm.ships[m.firstMoored].captain)->activity = 100;
    fm.ships[m.firstMoored].condition = fm.ships[m.firstMoored].maxCondition;
    m.LaunchRaid(1, 100);
    ASSERT_TRUE(m.HasFleetOut());
    m.AddHut();
    EXPECT_EQ(Huts(m), 3u);
}

TEST_F(PirateNestLifeTest, GrowthAddsHoardAndStrengthensOrRebuildsTowers) {
    CPirateNest& n = NewNest(0, 3, 3, 0);
    // With strength 3 the draws decide; over many ticks towers get strengthened, then a
    // destroyed tower among the first entries is rebuilt.
    const uint16_t first = n.hoard;
    uint32_t steps = 0;
    for (uint32_t tick = 1000; EntryOfKind(n, NEST_UNIT_TOWER) != 0xFFFF && steps < 2000;
         tick += 7, ++steps) {
        g_World.tick = tick;
        n.Grow();
    }
    EXPECT_EQ(EntryOfKind(n, NEST_UNIT_TOWER), 0xFFFF);
    EXPECT_NE(EntryOfKind(n, NEST_UNIT_STRONG_TOWER), 0xFFFF);
    EXPECT_EQ(n.hoard, std::min<uint32_t>(first + 200 * steps, 0xFFFF));
    // Knock down entry 1 and grow until it stands again.
    n.units[1].kind = NEST_UNIT_TOWER;
    n.units[1].x = 5;
    n.units[1].y = 5;
    while (n.HitTower(0, 5, 5)) {
    }
    ASSERT_EQ(n.units[1].damage, 250);
    for (uint32_t tick = 5000; EntryOfKind(n, NEST_UNIT_TOWER) != 1 && tick < 600000; tick += 7) {
        g_World.tick = tick;
        n.Grow();
    }
    EXPECT_EQ(n.units[0].next, 1);
    EXPECT_EQ(n.units[1].damage, 100);
}

TEST_F(PirateNestLifeTest, TheDailyUpdateBuildsShipsAndOrdersRaids) {
    CPirateNest& n = NewNest(2, 3, 1, 0);
    // Two damaged ships at home: mended a thousand a day, no raid before the captain's is full.
    const std::vector<uint16_t> moored = Chain(n.firstMoored, false);
    ASSERT_EQ(moored.size(), 2u);
    n.DailyUpdate(2);
    EXPECT_EQ(fm.ships[moored[0]].condition, 1001);
    EXPECT_TRUE(Posted(CMD_TOWN_ATTACK_ORDER).empty());
    for (uint16_t i : moored)
        fm.ships[i].condition = fm.ships[i].maxCondition - 5;
    n.DailyUpdate(2);
    const std::vector<GameCommand> orders = Posted(CMD_TOWN_ATTACK_ORDER);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].params[0], 2u);
    EXPECT_EQ(orders[0].GetU16(8), 220); // 100 x class + 120
    EXPECT_EQ(orders[0].GetU16(12), 2);  // class + 1 ships
    for (uint16_t i : Chain(n.firstShip, true))
        EXPECT_EQ(fm.ships[i].attackSlot, 2);

    // Only the host orders, and not in a game started from a date.
    g_Session.outgoing.FreeChain();
    g_Session.outgoing.Init();
    g_Session.localPlayerId = 1;
    n.DailyUpdate(2);
    g_Session.localPlayerId = 0;
    g_World.startedWithDate = 1;
    n.DailyUpdate(2);
    g_World.startedWithDate = 0;
    EXPECT_TRUE(Posted(CMD_TOWN_ATTACK_ORDER).empty());

    // A captured ship that is mended is sold off alone.
    fm.ships[moored[1]].formerOwner = 0;
    n.DailyUpdate(2);
    ASSERT_EQ(Posted(CMD_TOWN_ATTACK_ORDER).size(), 1u);
    EXPECT_EQ(Posted(CMD_TOWN_ATTACK_ORDER)[0].GetU16(12), 1);

    // An empty nest builds a ship every fourth day, ready for sea.
    CPirateNest& e = NewNest(3, 9, 0, 0);
    const uint16_t only = e.firstMoored;
    e.firstMoored = SHIP_NONE;
    for (uint16_t day : {13, 14, 15, 16}) {
        g_World.dayOfYear = day;
        e.DailyUpdate(3);
    }
    const std::vector<uint16_t> built = Chain(e.firstMoored, false);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_NE(built[0], only);
    const CShip& b = fm.ships[built[0]];
    EXPECT_EQ(b.level, 2);
    EXPECT_EQ(b.condition, b.maxCondition);
    EXPECT_GT(b.crew, 0);
}

TEST_F(PirateNestLifeTest, TooManyShipsLoseAnIdleOneAndACaptainIsFound) {
    CPirateNest& n = NewNest(0, 3, 0, 0);
    // Class 0 keeps at most 4 + 3 of its own ships away from home; with 9 away, an idle one at
    // home without captain is broken up.
    for (int k = 0; k < 10; ++k)
        n.BuildShip(1, false, 50);
    const std::vector<uint16_t> home = Chain(n.firstMoored, false);
    ASSERT_EQ(home.size(), 11u);
    fm.ships[home[1]].next = SHIP_NONE; // the rest are out
    n.DailyUpdate(0);
    EXPECT_EQ(Chain(n.firstShip, true).size(), 10u);
    EXPECT_EQ(Chain(n.firstMoored, false), (std::vector<uint16_t>{home[1]}));
    EXPECT_EQ(fm.ships[home[0]].state, SHIP_FREE);
    // A nest whose captains are all gone gives its first ship at home a new one.
    CPirateNest& m = NewNest(1, 4, 1, 0);
    for (uint16_t i : Chain(m.firstShip, true))
        fm.ReleasePirate(fm.ships[i].captain);
    m.DailyUpdate(1);
    ASSERT_LT(m.firstMoored, fm.shipCapacity);
    const PersonRecord* p = fm.GetPerson(fm.ships[m.firstMoored].captain);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsActive());
}

TEST_F(PirateNestLifeTest, ANestWithoutShipsOrTowersEndsAndAnotherIsOrdered) {
    fm.townAttacks[0] = std::make_unique<CPirateNest>(); // slot 0 taken: the new nest goes to 2
    fm.townAttacks[0]->Setup(1, 0, 0);
    CPirateNest& n = NewNest(1, 3, 1, 0);
    const uint8_t site = n.site;
    g_World.GetMerchant(0)->knownNestSite = site;
    ScheduledEvent* task = g_EventQueue.Schedule(g_World.tick + 1000, EREIGNIS_ELDERMANNAUFGABE);
    ASSERT_NE(task, nullptr);
    task->SetU8(TASK_KIND, TASK_DESTROY_NEST);
    task->SetU8(TASK_DATA, 1);
    task->SetU8(TASK_DATA + 1, site);

    // The players attack: the plan is laid, the fleet sails out as a convoy.
    for (uint16_t i : Chain(n.firstMoored, false))
        fm.ships[i].condition = fm.ships[i].maxCondition;
    n.Start();
    ASSERT_TRUE(n.HasFleetOut());
    EXPECT_EQ(n.firstMoored, SHIP_NONE);
    const std::vector<uint16_t> fleet = Chain(fm.GetConvoy(n.convoy)->firstShip, false);
    EXPECT_EQ(fleet.size(), 2u);

    // One ship survives: the nest lives on, the survivor lies at home again. (Without a plan
    // file here no tower found a plot: they became huts.)
    EXPECT_EQ(EntryOfKind(n, NEST_UNIT_TOWER), 0xFFFF);
    fm.ships[fleet[0]].condition = 0;
    // The survivor was under way in the fight: it comes home stopped and without a route, so that
    // a loaded game leaves it moored off the map as the running one does.
    GiveRoute(fm.ships[fleet[1]], {{900, 900}, {950, 900}});
    fm.ships[fleet[1]].velocity[0] = 3 << 16;
    n.AfterHarbourBattle();
    EXPECT_EQ(n.finished, 0);
    EXPECT_FALSE(n.HasFleetOut());
    EXPECT_EQ(Chain(n.firstMoored, false), (std::vector<uint16_t>{fleet[1]}));
    const CShip& home = fm.ships[fleet[1]];
    EXPECT_FALSE(home.HasRoute());
    EXPECT_EQ(home.velocity[0], 0);
    fm.ReplanAllShipRoutes();
    EXPECT_EQ(home.posX, 0x7FFFFFFF);
    EXPECT_FALSE(fm.IsXLinked(fleet[1]));
    EXPECT_TRUE(Posted(CMD_TOWN_ATTACK).empty());

    // Nothing left standing: the nest ends, another is ordered in the first empty slot.
    fm.ships[fleet[1]].condition = 0;
    n.AfterHarbourBattle();
    EXPECT_EQ(n.finished, 1);
    EXPECT_TRUE(n.HasFleetOut());
    const std::vector<GameCommand> orders = Posted(CMD_TOWN_ATTACK);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].params[0], 2u);
    EXPECT_EQ(orders[0].params[1], 1u);
    EXPECT_EQ(g_World.GetMerchant(0)->knownNestSite, 255);
    EXPECT_EQ(n.plotMap, nullptr);
    EXPECT_EQ(task->U8(TASK_NEST_STATE), 2);
    // The daily update winds it up.
    n.DailyUpdate(1);
    EXPECT_EQ(fm.townAttacks[1], nullptr);
}

// The fleet that meets the attackers at the nest fights them there until the battle is settled:
// the fleet tick does not sail it home to its moorings meanwhile, which left its ships in the
// battle and on the moored chain at once, and let a later fight moor the attackers' own ships.
TEST_F(PirateNestLifeTest, TheNestsFleetStaysInTheBattleAtTheNestUntilItIsSettled) {
    g_BattleTable.Reset();
    CPirateNest& n = NewNest(1, 3, 1, 0);
    const uint16_t attacker = MakeBattleShip(1, 1, 0, 0);
    TakeIntoBattle(attacker);
    n.Start();
    ASSERT_TRUE(n.HasFleetOut());
    const uint16_t nestConvoy = n.convoy;
    const std::vector<uint16_t> fleet = Chain(fm.GetConvoy(nestConvoy)->firstShip, false);
    ASSERT_FALSE(fleet.empty());
    const uint8_t slot = g_BattleTable.CreateShownBattle();
    auto* battle = static_cast<CShownSeaBattle*>(g_BattleTable.GetBattle(slot));
    ASSERT_NE(battle, nullptr);
    battle->SetUp(attacker, 254 - 1);
    // Its ships are worn (the nest's first ships lie damaged), so at sea they would turn home at
    // once, and they lie at home already.
    for (uint32_t k = 0; k < 64; ++k)
        fm.Tick(++g_World.tick);
    EXPECT_EQ(n.convoy, nestConvoy);
    EXPECT_EQ(n.firstMoored, SHIP_NONE);
    EXPECT_EQ(Chain(fm.GetConvoy(nestConvoy)->firstShip, false), fleet);
    // Fought out and settled, the nest's survivors, and only they, lie at home again.
    for (uint32_t k = 0; k < 5000 && g_BattleTable.GetBattle(slot); ++k)
        g_BattleTable.RunSteps(160);
    ASSERT_EQ(g_BattleTable.GetBattle(slot), nullptr);
    EXPECT_EQ(fm.GetConvoy(n.convoy), nullptr);
    for (uint16_t i : Chain(n.firstMoored, false))
        EXPECT_NE(std::find(fleet.begin(), fleet.end(), i), fleet.end()) << i;
    g_BattleTable.Reset();
}

TEST_F(PirateNestLifeTest, ReinforcementForATaskFillsTheFleetToThePirateLevel) {
    CPirateNest& n = NewNest(0, 3, 0, 0);
    g_GameSettings.pirateLevel = 1;
    n.ReinforceForTask(static_cast<uint16_t>(n.site + 1)); // another site: nothing
    EXPECT_EQ(Chain(n.firstMoored, false).size(), 1u);
    n.ReinforceForTask(n.site);
    const std::vector<uint16_t> moored = Chain(n.firstMoored, false);
    EXPECT_EQ(moored.size(), 8u);
    for (uint16_t i : moored)
        EXPECT_NE(fm.GetPerson(fm.ships[i].captain), nullptr);
    uint8_t first = 0, family = 0;
    EXPECT_TRUE(n.GetPirateCaptainNames(first, family));
    for (uint16_t i : Chain(n.firstShip, true))
        fm.ReleasePirate(fm.ships[i].captain);
    EXPECT_FALSE(n.GetPirateCaptainNames(first, family));
    EXPECT_EQ(first, '-');
}
TEST_F(PirateNestLifeTest, APlunderPaysThePrivateersShareAndFeedsTheNest) {
    CPirateNest& n = NewNest(1, 3, 0, 0);
    const uint16_t a = n.firstMoored;
    fm.ships[a].SetAttackSlot(1);
    uint16_t victim = SHIP_NONE;
    fm.CreateShip(victim, 0, SHIPKIND_IN_PORT);
    fm.ships[victim].owner = 2;
    fm.ships[victim].type = 3;
    uint16_t head = CONVOY_NONE;
    ASSERT_NE(fm.CreateConvoy(head, a), nullptr);
    CShip& A = fm.ships[a];
    A.formerOwner = 1; // commissioned by merchant 1
    A.nameIndex = 5;
    CMerchant& P = *g_World.GetMerchant(1);
    const PersonRecord& captain = *fm.GetPerson(A.captain);
    struct Row {
        float value;
        int32_t share;
        bool grows;
    };
    for (const Row& r : {Row{100000.0f, 60000, true}, Row{7000.0f, 4550, false}, Row{0.0f, 0, false}}) {
        g_MessageQueue.Reset();
        const int32_t cash = P.cash, misc = P.totalMiscIncome;
        const int16_t standing = P.standingAdjust;
        const uint16_t hoard = n.hoard;
        SharePlunder(a, victim, r.value);
        EXPECT_EQ(P.cash, cash + r.share) << r.value;
        EXPECT_EQ(P.totalMiscIncome, misc + r.share);
        EXPECT_EQ(P.standingAdjust, standing + 65);
        EXPECT_EQ(n.hoard, r.grows ? hoard + 200 : hoard) << r.value;
        ASSERT_EQ(CountLetters(BRIEFSINN_PIRAT_ZAHLT_ANTEIL), r.share > 0 ? 1u : 0u);
        if (r.share == 0) continue;
        const PostedMessage& letter = g_MessageQueue.posted.back();
        EXPECT_EQ(letter.recipient, 1);
        EXPECT_EQ(letter.letter.U8(8), captain.firstName);
        EXPECT_EQ(letter.letter.U8(9), captain.familyName | 0x80);
        EXPECT_EQ(letter.letter.U8(10), g_World.GetMerchant(2)->firstName);
        EXPECT_EQ(letter.letter.U16(12), r.share);
        EXPECT_EQ(letter.letter.U16(14), 3 + 4 * 5);
    }
    // Without a commissioning merchant the whole value counts; a merchant's own ship feeds no nest.
    A.formerOwner = MERCHANT_NONE;
    uint16_t hoard = n.hoard;
    SharePlunder(a, victim, 6000.0f);
    EXPECT_EQ(n.hoard, hoard + 200);
    hoard = n.hoard;
    SharePlunder(victim, a, 90000.0f);
    EXPECT_EQ(n.hoard, hoard);
}

TEST_F(PirateNestLifeTest, TheNextFreeSiteSkipsTownsAndNestsAndWrapsOnce) {
    // Towns take sites 0..5; a nest takes the site it picked.
    CPirateNest& n = NewNest(0, 0, 0, 0);
    const uint8_t nestSite = n.site;
    ASSERT_GE(nestSite, 6);
    EXPECT_EQ(CPirateNest::NextFreeSite(0), nestSite == 6 ? 7u : 6u);
    EXPECT_EQ(CPirateNest::NextFreeSite(nestSite), nestSite + 1u);
    EXPECT_EQ(CPirateNest::NextFreeSite(TOWN_SLOTS - 1), nestSite == TOWN_SLOTS - 1 ? 6u : TOWN_SLOTS - 1u);
    EXPECT_EQ(CPirateNest::NextFreeSite(500), nestSite == 6 ? 7u : 6u); // wrapped to the start
    // River sites count as free here.
    townMapInfoTable[20].onRiver = 1;
    if (nestSite != 20) {
        EXPECT_EQ(CPirateNest::NextFreeSite(20), 20u);
    }
    // With every site taken there is none.
    for (uint32_t t = 0; t < MAX_TOWNS; ++t)
        g_World.townLetters[t] = static_cast<uint8_t>(t);
    g_World.townCount = MAX_TOWNS;
    EXPECT_GE(CPirateNest::NextFreeSite(3), TOWN_SLOTS);
    g_World.townCount = 6;
}
} // namespace
