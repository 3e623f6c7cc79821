#pragma once
// Weather figures of the town view: snow flakes that fall and now and then melt away, and rain
// drops, short streaks that fall and shrink. The view keeps both in a pool it recycles; they
// are not in the map cells and not owned by the creature array.
#include "townview/Creature.h"

struct SnowRecord {
    uint32_t meltChance = 0, meltStep = 0;
};

// The fall step (16.16 pixels) of a signed velocity byte at speed S over e milliseconds.
int32_t FallStep(int32_t velocity, uint32_t speed, uint32_t elapsed);

class CSchneeFlocke : public CMultiCreature {
public:
    CCreatureVars* GetAnimSet() override { return s_sets.Get(variant); }
    bool Load(const char* fileName) override;
    void ReleaseAnimSet() override;
    bool ReadClassBlock(LcrCursor& cursor, CCreatureVars& set) override;
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void DrawInCell(uint8_t linkSlot) override;
    bool IsOwnedByArray() override { return false; }
    bool IsPickable() override { return false; }
    void RemoveFromScene() override { Invalidate(); }
    void SetPosition(int32_t x, int32_t y, uint8_t direction) override;

    uint32_t nextStep = 0;
    uint8_t variant = 0;
    int8_t vx = 0;
    int8_t vy = 0; // while melting: the alpha
    static CCreatureVarsList s_sets;
    static std::vector<SnowRecord> s_records;

private:
    SnowRecord m_pending;
};

class CRegenTropfen : public CMultiCreature {
public:
    CCreatureVars* GetAnimSet() override { return nullptr; }
    void ReleaseAnimSet() override {}
    bool Load(const char*) override { return false; }
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;
    void DrawInCell(uint8_t linkSlot) override;
    void DrawOverlayInCell(uint8_t) override {}
    bool IsOnScreen() override;
    void Invalidate() override;
    uint8_t GetType() override { return 33; }
    uint32_t GetTexture() override { return 0; }
    const CreatureFrame* GetFrame(uint8_t) override;
    uint32_t GetDepthKey() override { return 0; }
    int32_t GetHeight() override { return 0; }
    bool IsOwnedByArray() override { return false; }
    bool IsPickable() override { return false; }
    void RemoveFromScene() override { Invalidate(); }
    void SetPosition(int32_t x, int32_t y, uint8_t direction) override;

    // The streak's alpha for its visible length dy.
    static uint8_t AlphaOf(int32_t dy);
    RECT Box() const;

    int16_t dx = 0, dy = 0; // offsets with the visible pixels in the high byte

private:
    CreatureFrame m_frame;
};
