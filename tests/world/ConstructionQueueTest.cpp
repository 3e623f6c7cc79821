// The construction queue: its order, the builders' daily work, and where a finished building
// goes by its owner and type.
#include <algorithm>
#include <vector>

#include "events/PlayerMessage.h"
#include "world/ProductionSlot.h"
#include "world/ConstructionSupport.h"
#include "world/WorldTestSupport.h"

namespace {

// The tests put entries straight into the queue with Queue(), past quotes, costs and plots, so
// that only the order of the queue, the daily work and the completion are at play.
class ConstructionQueueTest : public ConstructionWorld {};

TEST_F(ConstructionQueueTest, DailyWorkTakesAtMostFivePerEntryInQueueOrder) {
    struct Case {
        std::vector<uint8_t> works;
        int32_t capacity;
        std::vector<int32_t> after; // -1: finished and gone from the queue
    };
    // In the first case entry one takes the 3 units it needs and the other 4 go to the next: 100 -
    // 4 = 96. Twelve units over three long jobs split into 5, 5 and 2. In {6, 2} the first entry
    // stops at five and keeps 1, although 13 of the 20 units are left over.
    const Case cases[] = {
        {{3, 100}, 7, {-1, 96}}, {{100, 100, 100}, 12, {95, 95, 98}},
        {{5, 5}, 5, {-1, 5}},    {{6, 2}, 20, {1, -1}},
        {{0, 50}, 3, {-1, 47}}, // a type without work is done at once
    };
    for (const Case& c : cases) {
        // Each case needs a fresh town, because entries left in the queue by the case before would
        // take part of the capacity.
        SetUp();
        std::vector<uint16_t> entries;
        for (uint8_t w : c.works)
            entries.push_back(Queue(24, 255, w));
        T().AdvanceConstruction(c.capacity);
        const std::vector<uint16_t> queue = Chain(T().constructionQueueHead);
        for (size_t i = 0; i < entries.size(); ++i) {
            const bool queued = std::find(queue.begin(), queue.end(), entries[i]) != queue.end();
            // A finished entry has left the queue for another chain or the free list, so its work
            // is not looked at.
            if (c.after[i] < 0) {
                EXPECT_FALSE(queued) << "capacity " << c.capacity << " entry " << i;
            } else {
                EXPECT_TRUE(queued);
                EXPECT_EQ(T().buildings[entries[i]].work, c.after[i])
                    << "capacity " << c.capacity << " entry " << i;
            }
        }
        TearDown();
    }
}

// Two wall pieces in a row open a gap: the house slips in between them and the second wall waits
// behind it. The bombard and the gate are simply added at the end.
TEST_F(ConstructionQueueTest, BuildingsWaitBehindAWallRunAndDefencesGoLast) {
    const uint16_t wall1 = Queue(54, 254, 25);
    const uint16_t wall2 = Queue(54, 254, 25);
    const uint16_t bombard = Queue(48, 255, 200);
    const uint16_t house = Queue(24, 255, 100);
    const uint16_t gate = Queue(55, 254, 50);
    EXPECT_EQ(Chain(T().constructionQueueHead), (std::vector<uint16_t>{wall1, house, wall2, bombard, gate}));

    // Without two wall pieces in a row an ordinary building goes to the end.
    SetUp();
    const uint16_t a = Queue(54, 254, 25);
    const uint16_t b = Queue(48, 255, 200);
    const uint16_t c = Queue(9, 1, 50);
    EXPECT_EQ(Chain(T().constructionQueueHead), (std::vector<uint16_t>{a, b, c}));
}

TEST_F(ConstructionQueueTest, SiegeHoldsBuildingsOutsideTheWall) {
    T().flags |= TOWN_BESIEGED_LAND;
    // Clearing the top bit turns the open ground 0xBF into 0x3F, which counts as outside the wall.
    Cell(1, 1) &= 0x7F; // (1, 1) lies outside the wall
    const uint16_t outside = Queue(24, 255, 100, 1, 1);
    const uint16_t inside = Queue(24, 255, 100, 5, 5);
    // The held entry is first in the queue but uses up no capacity: all five units reach the one
    // behind it.
    T().AdvanceConstruction(5);
    EXPECT_EQ(T().buildings[outside].work, 100);
    EXPECT_EQ(T().buildings[inside].work, 95);
}

TEST_F(ConstructionQueueTest, FinishedBuildingsJoinTheirOwnersChains) {
    CTown& t = T();
    // Seven entries of 5 units need 35, so a single day with a capacity of 100 finishes them all,
    // in the order queued.
    const uint16_t farm = Queue(9, 1, 5);
    const uint16_t house = Queue(21, 1, 5);
    const uint16_t well = Queue(40, 1, 5);
    const uint16_t church = Queue(31, 255, 5);
    const uint16_t townFarm = Queue(9, 255, 5);
    const uint16_t townHouse = Queue(27, 255, 5);
    const uint16_t bombard = Queue(48, 255, 5);
    t.AdvanceConstruction(100);

    EXPECT_EQ(t.constructionQueueHead, 0xFFFF);
    EXPECT_EQ(Chain(K().firstBusiness), (std::vector<uint16_t>{farm}));
    EXPECT_EQ(Chain(K().firstHouse), (std::vector<uint16_t>{house}));
    // New entries go to the head of the chain, so the building finished last, the town house,
    // comes first.
    EXPECT_EQ(Chain(t.townBuildingsHead), (std::vector<uint16_t>{townHouse, church, well}));
    EXPECT_EQ(Chain(t.defencesHead), (std::vector<uint16_t>{bombard}));
    EXPECT_EQ(t.buildings[well].owner, 1) << "a merchant's well stays his";
    // The town keeps no production of its own: the entry goes back with every field 255.
    EXPECT_EQ(t.freeBuildingHead, townFarm);
    EXPECT_EQ(t.buildings[townFarm].type, 255);
    EXPECT_EQ(t.buildings[townFarm].work, 255);
    EXPECT_EQ(K().buildingCount, 1);

    // One completion letter per merchant building, naming the type and the entry.
    std::vector<std::pair<uint16_t, uint16_t>> letters;
    // Bytes 8 and 10 of the letter carry the type and the entry. The letters follow the order of
    // completion, and the buildings of owner 255 add none.
    for (const PostedMessage& p : g_MessageQueue.posted)
        if (p.letter.type == BRIEFSINN_NEUESHAUS) {
            EXPECT_EQ(p.recipient, 1);
            EXPECT_EQ(p.letter.subject, kTown);
            letters.emplace_back(p.letter.U16(8), p.letter.U16(10));
        }
    EXPECT_EQ(letters, (std::vector<std::pair<uint16_t, uint16_t>>{{9, farm}, {21, house}, {40, well}}));
}

TEST_F(ConstructionQueueTest, RepairDockOfAMerchantStaffsTheDockAndBringsPeople) {
    CTown& t = T();
    t.population = 3000;
    t.classes[CLASS_POOR] = 2000;
    const uint16_t dock = Queue(1, 1, 0);
    t.AdvanceConstruction(5);
    EXPECT_TRUE(t.buildingFlags & TB_REPAIR_DOCK_DONE);
    EXPECT_EQ(t.slots[BUSINESS_REPAIR_DOCK].workers, 1);
    EXPECT_EQ(t.population, 3004);
    EXPECT_EQ(t.classes[CLASS_POOR], 2004);
    // The dock lives on as a flag and a worker slot of the town, so its entry is given back.
    EXPECT_EQ(t.freeBuildingHead, dock);
}

TEST_F(ConstructionQueueTest, FinishingAllAtOnceWritesNoLettersAndCountsNothing) {
    CTown& t = T();
    t.population = 3000;
    // A known value to compare with: the two wall pieces finished below must not raise it.
    t.defenceStrength = 1;
    Queue(1, 1, 250);
    Queue(46, 1, 0);
    Queue(9, 1, 50);
    Queue(54, 1, 25);
    Queue(55, 1, 50);
    const uint16_t townYard = Queue(46, 255, 0);
    // Completes everything at once whatever work is left, even the 250 units of the dock. Unlike a
    // normal day it brings no four new people and no dock worker, but the done flags are set and
    // the chains filled all the same.
    t.FinishAllConstructions();
    EXPECT_EQ(t.constructionQueueHead, 0xFFFF);
    EXPECT_EQ(CountLetters(BRIEFSINN_NEUESHAUS), 0u);
    EXPECT_EQ(t.population, 3000);
    EXPECT_EQ(t.slots[BUSINESS_REPAIR_DOCK].workers, 0);
    EXPECT_EQ(t.defenceStrength, 1);
    EXPECT_EQ(t.buildingFlags & (TB_REPAIR_DOCK_DONE | TB_SHIPYARD_DONE),
              TB_REPAIR_DOCK_DONE | TB_SHIPYARD_DONE);
    EXPECT_EQ(t.buildings[townYard].type, 255);
    EXPECT_EQ(Chain(K().firstBusiness).size(), 1u);
    EXPECT_EQ(Chain(t.defencesHead).size(), 2u);
}

TEST_F(ConstructionQueueTest, PitchShootTurnsTheGatesOfItsCell) {
    CTown& t = T();
    const uint16_t gate = t.AllocBuildingEntry();
    // The fields are x, y, owner, type, next, work and variant; 0xFFFF as next ends the chain.
    t.buildings[gate] = BuildingEntry{7, 9, 255, 56, 0xFFFF, 0, 224};
    t.defencesHead = gate;
    const uint16_t shoot = Queue(53, 1, 0, 7, 9);
    t.AdvanceConstruction(5);
    // The shoot is not added as a piece of its own. The gate on the same cell (7, 9) takes over
    // its type, and the entry of the shoot is freed.
    EXPECT_EQ(t.buildings[gate].type, 53);
    EXPECT_EQ(t.freeBuildingHead, shoot);
}

TEST_F(ConstructionQueueTest, DefenceRecountCountsPiecesAndProduction) {
    CTown& t = T();
    // A town without pieces or production has a base of 1 for both values.
    t.RecountAllDefences();
    EXPECT_EQ(t.defenceStrength, 1);
    EXPECT_EQ(t.productionTotal, 1);
    const uint8_t types[] = {48, 49, 50, 51, 54, 55, 56, 52};
    for (uint8_t type : types) {
        const uint16_t e = t.AllocBuildingEntry();
        t.buildings[e] = BuildingEntry{3, 3, 255, type, t.defencesHead, 0, 0};
        // The new piece already points to the old head, so moving the head last keeps the chain
        // whole.
        t.defencesHead = e;
    }
    const uint16_t farm = t.AllocBuildingEntry();
    t.buildings[farm] = BuildingEntry{3, 3, 1, 9, 0xFFFF, 0, 0};
    K().firstBusiness = farm;
    t.RecountAllDefences();
    EXPECT_EQ(t.cannonCount, 4);
    // The sum is 12 for eight pieces, so they do not all weigh the same.
    EXPECT_EQ(t.defenceStrength, 2 + 1 + 3 * 3);
    // The recount starts afresh each time: 1 as base and 1 for the farm. Adding to the result of
    // the first recount would give 3.
    EXPECT_EQ(t.productionTotal, 2);
    EXPECT_EQ(t.productionInside, 2);
}

TEST_F(ConstructionQueueTest, FreeingAChainReturnsEveryEntry) {
    CTown& t = T();
    const uint16_t a = t.AllocBuildingEntry();
    const uint16_t b = t.AllocBuildingEntry();
    t.buildings[a] = BuildingEntry{2, 2, 1, 24, b, 0, 32};
    t.buildings[b] = BuildingEntry{8, 2, 1, 24, 0xFFFF, 0, 32};
    // Frees the entry and everything linked behind it. a goes onto the free list first and b on
    // top of it, so b is the new head and points to a.
    t.FreeBuildingEntry(a);
    EXPECT_EQ(t.freeBuildingHead, b);
    EXPECT_EQ(t.buildings[b].next, a);
    for (uint16_t e : {a, b}) {
        EXPECT_EQ(t.buildings[e].type, 255);
        EXPECT_EQ(t.buildings[e].work, 0);
    }
    // An entry somebody links to is kept; a lost one is taken back.
    const uint16_t c = t.AllocBuildingEntry();
    const uint16_t d = t.AllocBuildingEntry();
    t.buildings[c] = BuildingEntry{1, 1, 1, 24, d, 0, 0};
    t.buildings[d] = BuildingEntry{1, 1, 1, 24, 0xFFFF, 0, 0};
    // c links to d, so d is in use and its own index comes back. Nothing links to c, so the second
    // call puts c on the free list.
    EXPECT_EQ(t.ValidateBuildingEntry(d), d);
    EXPECT_EQ(t.buildings[d].type, 24);
    t.ValidateBuildingEntry(c);
    EXPECT_EQ(t.freeBuildingHead, c);
}

TEST_F(ConstructionQueueTest, NthSpecialBuildingWalksTownThenKontorChains) {
    CTown& t = T();
    uint32_t x = 0, y = 0;
    // Positions count from 1, and 255 is the answer when there is no such building.
    t.GetNthSpecialBuildingPos(x, y, 1);
    EXPECT_EQ(x, 255u);
    const uint16_t church = t.AllocBuildingEntry(); // not special
    t.buildings[church] = BuildingEntry{1, 1, 255, 31, 0xFFFF, 0, 0};
    const uint16_t hospital = t.AllocBuildingEntry();
    t.buildings[hospital] = BuildingEntry{4, 5, 255, 41, church, 0, 0};
    t.townBuildingsHead = hospital;
    const uint16_t farm = t.AllocBuildingEntry();
    t.buildings[farm] = BuildingEntry{6, 7, 1, 9, 0xFFFF, 0, 0};
    K().firstBusiness = farm;
    // The hospital is number one. The church behind it is passed over without being counted, so
    // number two is the farm in the kontor's chain, at (6, 7).
    t.GetNthSpecialBuildingPos(x, y, 2);
    EXPECT_EQ(x, 6u);
    EXPECT_EQ(y, 7u);
    t.GetNthSpecialBuildingPos(x, y, 1);
    EXPECT_EQ(x, 4u);
    // With only two special buildings the third does not exist; x must be overwritten with 255 and
    // not keep the 4 of the call before.
    t.GetNthSpecialBuildingPos(x, y, 3);
    EXPECT_EQ(x, 255u);
}

} // namespace
