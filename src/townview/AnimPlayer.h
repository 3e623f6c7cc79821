#pragma once
// The players of a building's animation channels. The kind follows the header count of the
// channel's first clip (2 loop, 4 chain, 5 random starts, 7 groups, 9 groups with repeats);
// channels whose data would make a player divide by zero get no player.
#include <cstdint>
#include <memory>
#include <vector>

#include "townview/IsoObject.h"

// Advances a clip's frame by the time passed (ping-pong when the clip's h1 says so); state 3 a
// fresh start, 1 a new frame, 0x81 a new frame on the way back, 2 finished, 0 or 0x80 nothing
// due yet. True when the frame changed or the clip finished.
bool AdvanceClip(const CAnimFrameSet& clip, uint8_t& frame, uint8_t& state, uint32_t& nextTime, uint32_t now);

class CAnimPlayer {
public:
    static constexpr uint8_t kHidden = 0x40;
    static constexpr uint8_t kWaiting = 0x80;

    explicit CAnimPlayer(int32_t kind) : m_kind(kind) {}
    virtual ~CAnimPlayer() = default;
    virtual void Reset();
    // Invalidates the current frame where it is shown (nothing while hidden).
    void InvalidateShown(const CAnimChannel& channel, int32_t x, int32_t y, const IsoRect& strip) const {
        if (!IsHidden()) InvalidateFrame(channel, x, y, strip);
    }
    // Invalidates the current frame and hides the player.
    virtual void Hide(const CAnimChannel& channel, int32_t x, int32_t y, const IsoRect& strip);
    // One step at frame clock `now`; `allowed` is whether the building animates.
    virtual void Step(const CAnimChannel& channel, int32_t x, int32_t y, const IsoRect& strip, bool allowed,
                      uint32_t now);

    int32_t Kind() const { return m_kind; }
    uint32_t nextTime = 0;
    uint8_t frame = 0;
    uint8_t state = 0;
    uint8_t flags = kWaiting | kHidden;
    uint8_t group = 0;
    uint8_t repeats = 1;

    uint8_t Clip() const { return flags & 0x3F; }
    bool IsHidden() const { return flags & kHidden; }

private:
    // Advances the running clip; true when something changed.
    bool Advance(const CAnimFrameSet& clip, int32_t x, int32_t y, const IsoRect& strip, uint32_t now);
    void Start(const CAnimChannel& channel, uint32_t clip, int32_t x, int32_t y, const IsoRect& strip,
               uint32_t now);
    void InvalidateFrame(const CAnimChannel& channel, int32_t x, int32_t y, const IsoRect& strip) const;
    int32_t m_kind;
};

// Makes the players of a look's channels; a null entry for a silent channel.
std::vector<std::unique_ptr<CAnimPlayer>> CreateChannelPlayers(const CIsoGraphic& g);
// Steps every player; draws their visible frames inside a strip.
void StepPlayers(std::vector<std::unique_ptr<CAnimPlayer>>& players, const CIsoGraphic& g, int32_t x,
                 int32_t y, int32_t strip, bool allowed, uint32_t now);
// Invalidates the shown frames of every player, placed for a strip.
void InvalidatePlayers(const std::vector<std::unique_ptr<CAnimPlayer>>& players, const CIsoGraphic& g,
                       int32_t x, int32_t y, int32_t strip);
// `channels` picks the channels drawn, bit i for channel i.
void DrawPlayers(const std::vector<std::unique_ptr<CAnimPlayer>>& players, const CIsoGraphic& g, int32_t x,
                 int32_t y, int32_t strip, uint32_t channels = ~0u);
