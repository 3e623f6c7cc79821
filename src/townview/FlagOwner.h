#pragma once
// What carries a flag (a ship): the flag asks it to draw its own part over the flag again
// where the flag blows behind the pole. The flag's 32-bit spawn parameter names its owner by a
// handle in a small table, so that no pointer has to fit into 32 bits.
#include <cstdint>

class CFlagOwner {
public:
    virtual ~CFlagOwner();
    // The flag's call after drawing itself: the rectangle (x, y, width, height) relative to the
    // flag's position is where the owner lies in front of it.
    virtual void CoverFlag(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void DrawOverFlag(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // The colour the flag is drawn in (a ship's name colour).
    virtual uint32_t FlagColour() const { return 0xFFFFFFFF; }
};

// A handle (never 0) for an owner, its owner (none once released), and release.
uint32_t RegisterFlagOwner(CFlagOwner* owner);
CFlagOwner* FlagOwnerOf(uint32_t handle);
void ReleaseFlagOwner(uint32_t handle);
