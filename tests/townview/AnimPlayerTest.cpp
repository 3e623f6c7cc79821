// The players of building animation channels, stepped on a fake clock with a seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "townview/AnimPlayer.h"

namespace {

CAnimFrameSet Clip(std::vector<int32_t> header, int32_t frames) {
    CAnimFrameSet c;
    c.header = std::move(header);
    for (int32_t f = 0; f < frames; ++f)
        c.frames.push_back(IsoRect{static_cast<uint16_t>(f * 8), 0, 8, 8});
    return c;
}

struct PlayerRun {
    CAnimChannel channel;
    CAnimPlayer player;
    IsoRect strip{0, 0, 34, 60};
    explicit PlayerRun(int32_t kind) : player(kind) { ViewRandom().Seed(5); }
    void Step(uint32_t now, bool allowed = true) { player.Step(channel, 0, 0, strip, allowed, now); }
};

TEST(AnimPlayerTest, ChannelsGetAPlayerOnlyForKnownHeadersAndSoundData) {
    CIsoGraphic g;
    g.channels.resize(6);
    g.channels[0].clips = {Clip({100, 0}, 3)};                  // kind 2
    g.channels[1].clips = {Clip({100, 0, 0}, 3)};               // three values: no kind
    g.channels[2].clips = {Clip({0, 0}, 3)};                    // no time per frame
    g.channels[3].clips = {Clip({100, 0, 500, 0, 0}, 3)};       // kind 5 with h3 = 0
    g.channels[4].clips = {Clip({100, 0, 500, 2, 0, 1, 7}, 3)}; // kind 7: group 7 holds no clip
    const auto players = CreateChannelPlayers(g);
    ASSERT_EQ(players.size(), 6u);
    ASSERT_TRUE(players[0]);
    EXPECT_EQ(players[0]->Kind(), 2);
    for (size_t i = 1; i < 6; ++i)
        EXPECT_FALSE(players[i]) << i;
}

TEST(AnimPlayerTest, ALoopPlaysThereAndBackAndStartsAgain) {
    PlayerRun run(2);
    run.channel.clips = {Clip({100, 1}, 3)};
    run.Step(1000); // starts
    EXPECT_FALSE(run.player.IsHidden());
    EXPECT_EQ(run.player.frame, 0);
    std::vector<int32_t> frames;
    for (uint32_t t = 1000; t <= 1600; t += 100) {
        run.Step(t);
        frames.push_back(run.player.frame);
    }
    // 0 (the start frame held), 1, 2, turning round on 2, back to 0, where it finishes.
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 2, 1, 0, 0}));
}

TEST(AnimPlayerTest, ALateStepSkipsTheFramesItMissed) {
    PlayerRun run(2);
    run.channel.clips = {Clip({100, 0}, 8)};
    run.Step(1000);
    run.Step(1000);
    run.Step(1300); // three frame times late: 1300 - 1100 = 200, two more than one step
    EXPECT_EQ(run.player.frame, 3);
}

TEST(AnimPlayerTest, AStoppedBuildingHidesItsPlayerAtTheNextChange) {
    PlayerRun run(2);
    run.channel.clips = {Clip({100, 0}, 4)};
    run.Step(1000);
    run.Step(1000);
    run.Step(1050, false); // no frame change yet
    EXPECT_FALSE(run.player.IsHidden());
    run.Step(1100, false);
    EXPECT_TRUE(run.player.IsHidden());
    run.Step(1200, true); // working again: it starts at once
    EXPECT_FALSE(run.player.IsHidden());
    EXPECT_EQ(run.player.frame, 0);
}

TEST(AnimPlayerTest, AChainWithoutChanceFollowsItsNextClip) {
    PlayerRun run(4);
    run.channel.clips = {Clip({100, 0, 1, 0}, 2), Clip({100, 0, 0, 0}, 2)};
    run.Step(1000);
    EXPECT_EQ(run.player.Clip(), 1); // from the waiting start: clip 0's next is 1
    std::vector<int32_t> clips;
    for (uint32_t t = 1000; t <= 2000; t += 100) {
        run.Step(t);
        clips.push_back(run.player.Clip());
    }
    // Each clip runs two frames and hands over to the other.
    for (size_t i = 1; i < clips.size(); ++i)
        EXPECT_TRUE(clips[i] == 0 || clips[i] == 1);
    EXPECT_NE(std::count(clips.begin(), clips.end(), 0), 0);
}

TEST(AnimPlayerTest, RepeatsThenHoldsAndTakesTheNextGroup) {
    PlayerRun run(9);
    // Group 0: one clip played twice (h7 2, h8 0), then 500 ms hold and group 1.
    run.channel.clips = {Clip({100, 0, 50, 1, 500, 0, 1, 2, 0}, 2),
                         Clip({100, 0, 50, 1, 500, 1, 0, 1, 0}, 2)};
    run.player.nextTime = 0;
    run.Step(1000); // h3 = 1: every attempt starts
    EXPECT_EQ(run.player.Clip(), 0);
    EXPECT_EQ(run.player.repeats, 2);
    uint32_t t = 1000;
    int32_t restarts = 0;
    for (; t < 2000 && !(run.player.flags & CAnimPlayer::kWaiting); t += 100) {
        run.Step(t);
        if (run.player.state == 3) ++restarts;
    }
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(run.player.flags & CAnimPlayer::kWaiting);
    EXPECT_EQ(run.player.group, 1);
    // Held for h4 before the next attempt picks the group-1 clip.
    run.Step(t + 100);
    EXPECT_TRUE(run.player.flags & CAnimPlayer::kWaiting);
    run.Step(t + 600);
    EXPECT_EQ(run.player.Clip(), 1);
}

} // namespace
