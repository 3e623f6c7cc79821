#pragma once
// Short effects of the town view: footprints in snow, dust, splashes and smoke. One class for
// all of them: each file carries an effect kind, the spawner names the kind it wants, and the
// kind decides where the effect is kept, how it is drawn and when it ends.
#include <vector>

#include "townview/AnimSequencer.h"
#include "townview/Creature.h"

class CSoldierCreature;

class CSingleAnim : public CMultiCreature, public CAnimSequencer {
public:
    CCreatureVars* GetAnimSet() override { return s_sets.Get(variant); }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override;
    bool ReadClassBlock(LcrCursor& cursor, CCreatureVars& set) override;
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void DrawInCell(uint8_t linkSlot) override;
    void DrawOverlayInCell(uint8_t linkSlot) override;
    bool IsPickable() override { return false; }
    void RemoveFromScene() override;
    void SetPosition(int32_t x, int32_t y, uint8_t direction) override;
    void Invalidate() override;
    uint8_t ChooseNextSequence(const CCreatureVars*) override { return queuedCode; }

    void SetDurationDelta(uint32_t delay, int32_t rate);
    // Plays a code through the move protocol (the pitch on a ladder: 140, then 15).
    void SetSequence(uint8_t code);
    // The sea battle's effects decoded before the battle is first drawn.
    static void PrefetchBattleEffects();
    uint8_t Kind() const;
    // Ground effects of kinds 64..67 exist only at full detail.
    bool IsLowDetailGround() const;

    uint8_t variant = 255;
    uint16_t height = 0;
    uint8_t alpha = 255;
    uint8_t drawnAlpha = 255;
    int32_t fadeRate = 0;
    int32_t fadeRemainder = 0;
    uint32_t fadeDelay = 0;
    int32_t vx = 0, vy = 0;

    static CCreatureVarsList s_sets;
    static std::vector<uint8_t> s_kinds;

private:
    // Runs fn with the current frame shifted for the kind (height, anchor offsets); for
    // drawing only raised, for cells and rectangles also reaching out to the shadow.
    template <class Fn> void Shifted(Fn fn, bool drawing = false);
    // The town guard pouring this pitch (kinds 40..42), or none.
    CSoldierCreature* PouringGuard();
    void Link(bool link);
    uint8_t m_pendingKind = 0;
};
