#pragma once
// A figure that moves only on the four diagonals towards one point after another: its heading
// and its step (16.16 scene pixels per millisecond) from the animation set's speed.
#include <cstdint>

#include "townview/Creature.h"

struct DiagonalWalk {
    int32_t dx = 0, dy = 0;
    uint8_t heading = 0;
    uint16_t targetX = 0, targetY = 0;

    // Sets off from (x, y) towards (toX, toY).
    void WalkTowards(int32_t x, int32_t y, int32_t toX, int32_t toY, const CCreatureVars* set) {
        targetX = static_cast<uint16_t>(toX);
        targetY = static_cast<uint16_t>(toY);
        const uint32_t s = set ? set->speed : 0;
        const int32_t sx = static_cast<int32_t>(2896u * s / 625u), sy = static_cast<int32_t>(31856u * s / 10625u);
        const bool up = targetY < y;
        if (targetX < x) {
            heading = up ? 224 : 160;
            dx = -sx;
        } else {
            heading = up ? 32 : 96;
            dx = sx;
        }
        dy = up ? -sy : sy;
    }
    // True once (x, y) has gone past the target on either axis it moves along.
    bool PassedTarget(int32_t x, int32_t y) const {
        return (x < targetX && dx < 0) || (x > targetX && dx > 0) || (y < targetY && dy < 0) ||
               (y > targetY && dy > 0);
    }
};
