#include <gtest/gtest.h>

#include <vector>

#include "commands/GameSettings.h"
#include "events/MessageQueue.h"
#include "fleet/Encounters.h"
#include "fleet/FleetTestSupport.h"
#include "fleet/PirateNest.h"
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
