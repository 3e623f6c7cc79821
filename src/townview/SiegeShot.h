#pragma once
// What flies over the town view: the shots of soldiers and trebuchets (arrows, bolts, musket
// balls, stones) on their arcs to a target cell, the splinters of a wrecked engine and the
// balls of a sea battle shown in the view. The missile is drawn raised by its height over the
// ground point it is chained under; its shadow stays on the ground.
#include <cstdint>

#include "townview/AnimSequencer.h"
#include "townview/Creature.h"

// Appends a loaded file's set to a class's variants; `variant` becomes its number.
bool LoadVariantSet(CCreatureLoader& loader, CCreatureVarsList& sets, uint8_t& variant, const char* fileName);

// Sine and cosine of a direction byte in 16.16, from a quarter wave of 65 entries.
int32_t SiegeSin(uint8_t direction);
int32_t SiegeCos(uint8_t direction);

// Spawns a short effect of a kind (the low byte of the parameter) when the view has its
// pictures, so that a missing kind shows nothing rather than another kind's pictures.
CCreature* SpawnEffect(int32_t x, int32_t y, uint32_t parameter, uint8_t direction);

// Plays a random variant of a sound group at a scene pixel of the shown view.
void PlaySiegeSound(int32_t x, int32_t y, int32_t group);

// Height of a missile on an arc: `arc` over the straight line between the two end heights, at
// `flown` of `length` ground pixels, with l the progress byte (-128 start, 0 top, 128 end).
int32_t ArcHeight(int32_t arc, int32_t l, int32_t startHeight, int32_t endHeight, int32_t flown,
                  int32_t length);
// Facing of a shot from its ground vector (g right, h down, the vertical already scaled).
uint8_t ShotFacing(int32_t g, int32_t h);
// Ground length of a flight and the arc top it gets from the variant's arc value.
int32_t ShotLength(int32_t g, int32_t h);
uint8_t ShotArc(int32_t length, uint8_t arcValue);
// 16.16 pixels flown in e milliseconds at a set speed (pixels per ten seconds).
uint32_t FlightStep(uint32_t e, uint32_t speed);

// A figure whose missile is drawn above its ground point.
class CRaisedMissile : public CMultiCreature, public CAnimSequencer {
public:
    void DrawInCell(uint8_t linkSlot) override;
    void DrawOverlayInCell(uint8_t linkSlot) override;
    bool IsPickable() override { return false; }
    uint8_t ChooseNextSequence(const CCreatureVars*) override { return queuedCode; }
    void RemoveFromScene() override;

protected:
    // The frame and overlay rectangles with the raise added.
    RECT RaisedBounds();
    // Moves to the new ground point, phase and height through the cell chains.
    void MoveRaised(int32_t nx, int32_t ny, uint8_t nphase, int32_t nheight);
    void LinkRaised();
    virtual int32_t ShadowShift() const { return 0; }

public:
    int32_t raise = 0; // pixels above the ground point
};

class CSchuss : public CRaisedMissile {
public:
    CCreatureVars* GetAnimSet() override { return s_sets.Get(variant); }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override { s_sets.Clear(); }
    void Place(int32_t x, int32_t y, uint8_t kind, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    // The kind of the variant (0 arrow, 1 bolt, 2 musket ball, 3 stone, 4 and 5 other arrows
    // and bolts); 255 without a set.
    uint8_t Kind() const;

    uint8_t town = 255;
    uint8_t height = 0;
    uint8_t arc = 0;
    uint32_t progress = 0;
    uint16_t length = 1;
    uint8_t variant = 255;
    uint16_t startX = 0, startY = 0, targetX = 0, targetY = 0;
    uint8_t startHeight = 0, endHeight = 0;
    // The cell aimed at (view cells).
    int32_t targetCol = 0, targetRow = 0;
    static CCreatureVarsList s_sets;

protected:
    int32_t ShadowShift() const override { return height / 5; }
};

class CSplinter : public CRaisedMissile {
public:
    CCreatureVars* GetAnimSet() override { return s_sets.Get(variant); }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override { s_sets.Clear(); }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void SetPosition(int32_t, int32_t, uint8_t) override {}

    uint8_t height = 0;
    uint8_t distance = 1;
    uint32_t progress = 0;
    uint8_t arc = 0;
    uint8_t variant = 255;
    static CCreatureVarsList s_sets;
};

class CCannonBall : public CRaisedMissile {
public:
    CCreatureVars* GetAnimSet() override { return s_set.IsLoaded() || s_set.directions ? &s_set : nullptr; }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override { s_set.Release(); }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t height) override;
    bool Update() override { return true; }
    void SetPosition(int32_t x, int32_t y, uint8_t direction) override {
        SetPosition(x, y, direction, height);
    }
    // Whole pixels; nothing happens when all four are unchanged.
    void SetPosition(int32_t x, int32_t y, uint8_t direction, int32_t height);

    int16_t height = 0;
    static CCreatureVars s_set;
};
