/*
 * Checks the collision scene, which keeps boxes sorted along the axes and reports overlapping
 * pairs through onCollision. Adding, moving or removing a box reports nothing by itself;
 * updateColl does the sweep, and it reports a pair again on each sweep for as long as the overlap
 * lasts.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "seabattle/ShipScene.h"

namespace {
// Reports pile up over several sweeps, so a test clears them before it counts those of the next
// one.
class RecordingScene : public CShipScene {
public:
    void onCollision(uint16_t a, uint16_t b) override { reports.emplace_back(a, b); }
    std::vector<std::pair<uint16_t, uint16_t>> reports;
};
} // namespace

TEST(ShipSceneTest, OverlappingPairIsReportedTwiceInOrder) {
    RecordingScene s;
    const uint16_t a = s.addObjectToColl(0, 0, 0, 0, 100, 100);
    const uint16_t b = s.addObjectToColl(0, 1, 50, 50, 150, 150);
    const uint16_t c = s.addObjectToColl(0, 2, 1000, 1000, 1100, 1100);
    s.updateColl();
    EXPECT_EQ(s.reports, (std::vector<std::pair<uint16_t, uint16_t>>{{a, b}, {b, a}}));
    (void)c;
    s.reports.clear();
    s.updateColl();
    EXPECT_EQ(s.reports.size(), 2u);
}

TEST(ShipSceneTest, FarBoxEndsWithoutOverlap) {
    RecordingScene s;
    s.addObjectToColl(0, 0, 0, 0, 10, 10);
    s.addObjectToColl(0, 1, 20, 0, 30, 10);
    s.updateColl();
    // All three boxes share the same y range, so only the x axis keeps them apart.
    const uint16_t far = s.addObjectToColl(0, 2, 5000, 0, 5010, 10);
    s.updateColl();
    EXPECT_TRUE(s.reports.empty());
    EXPECT_FALSE(s.ObjectOverlapsX(far, 0));
    EXPECT_FALSE(s.ObjectOverlapsX(far, 1));
}

TEST(ShipSceneTest, TouchingBoxesKeepTheirListOrder) {
    // Added on the right of a touching box: overlapping on that axis.
    RecordingScene right;
    right.addObjectToColl(0, 0, 0, 0, 10, 10);
    right.updateColl();
    right.addObjectToColl(0, 1, 10, 0, 20, 10);
    right.updateColl();
    // Both scenes end with the same pair of ranges, 0 to 10 and 10 to 20. The answer for touching
    // boxes therefore depends on the side from which the new one came.
    EXPECT_TRUE(right.ObjectOverlapsX(0, 1));
    // Added on the left: not overlapping.
    RecordingScene left;
    left.addObjectToColl(0, 0, 10, 0, 20, 10);
    left.updateColl();
    left.addObjectToColl(0, 1, 0, 0, 10, 10);
    left.updateColl();
    EXPECT_FALSE(left.ObjectOverlapsX(0, 1));
}

TEST(ShipSceneTest, RemovalStopsReportsAndLowersTheEndOnlyAtTheTop) {
    RecordingScene s;
    for (uint16_t i = 0; i < 3; ++i)
        s.addObjectToColl(0, static_cast<uint8_t>(i), 0, 0, 100, 100);
    EXPECT_EQ(s.collEnd, 3);
    s.updateColl();
    // Three boxes that all overlap make three pairs, each reported in both orders.
    EXPECT_EQ(s.reports.size(), 6u);
    s.removeObjectFromColl(1);
    EXPECT_EQ(s.collEnd, 3);
    s.reports.clear();
    s.updateColl();
    EXPECT_EQ(s.reports, (std::vector<std::pair<uint16_t, uint16_t>>{{0, 2}, {2, 0}}));
    s.removeObjectFromColl(2);
    // collEnd is one past the highest index in use. Index 1 left a gap and kept it at 3; removing
    // index 2 lowers it by one.
    EXPECT_EQ(s.collEnd, 2);
    // The freed index comes back first.
    EXPECT_EQ(s.addObjectToColl(0, 9, 0, 0, 1, 1), 2);
}

TEST(ShipSceneTest, MovedBoxesAreSortedByTheNextSweep) {
    RecordingScene s;
    s.addObjectToColl(0, 0, 0, 0, 10, 10);
    s.addObjectToColl(0, 1, 500, 500, 510, 510);
    s.updateColl();
    EXPECT_TRUE(s.reports.empty());
    s.moveObjectInColl(1, 5, 5, 15, 15);
    s.updateColl();
    EXPECT_EQ(s.reports.size(), 2u);
    s.reports.clear();
    s.moveObjectInColl(1, 500, 500, 510, 510);
    s.updateColl();
    EXPECT_TRUE(s.reports.empty());
}

TEST(ShipSceneTest, WorldGrowsInBlocksOf32) {
    RecordingScene s;
    for (int i = 0; i < 40; ++i)
        s.addObjectToColl(0, 0, static_cast<int16_t>(i * 100), 0, static_cast<int16_t>(i * 100 + 10), 10);
    // Forty objects need a second block, 2 * 32 = 64 places.
    EXPECT_EQ(s.collCapacity, 64);
    EXPECT_EQ(s.blockCount, 2);
    // Object 39 covers x 3900 to 3910, so the new box, index 40, overlaps that one alone.
    s.addObjectToColl(0, 0, 3905, 0, 3950, 10); // overlaps object 39 across the block border
    s.updateColl();
    EXPECT_EQ(s.reports, (std::vector<std::pair<uint16_t, uint16_t>>{{39, 40}, {40, 39}}));
}

TEST(ShipSceneTest, RemoveActorOnEmptySlotChangesNothing) {
    RecordingScene s;
    s.AllocateSlots(3);
    EXPECT_FALSE(s.RemoveActor(1));
    EXPECT_EQ(s.firstFree, 0);
    // Index 7 lies beyond the three slots and is refused just like an empty one.
    EXPECT_FALSE(s.RemoveActor(7));
}
