#pragma once
// Flags on masts: they point with the wind and flutter faster in a stronger wind. Warning
// signs mark a cell while the view keeps refreshing them.
#include <cstdint>
#include <vector>

#include "townview/Creature.h"

class CFlagOwner;

class CFahne : public CMultiCreature {
public:
    ~CFahne() override;
    CCreatureVars* GetAnimSet() override { return &s_set; }
    void DrawInCell(uint8_t linkSlot) override;
    bool IsPickable() override { return false; }
    void RemoveFromScene() override { Invalidate(); }
    void SetPosition(int32_t x, int32_t y, uint8_t direction) override;
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;

    uint32_t nextStep = 0;
    uint32_t owner = 0; // handle of the owner
    static CCreatureVars s_set;
};

class CWarnZeichen : public CMultiCreature {
public:
    ~CWarnZeichen() override;
    CCreatureVars* GetAnimSet() override { return &s_set; }
    void ReleaseAnimSet() override;
    void DrawInCell(uint8_t linkSlot) override;
    bool IsPickable() override { return false; }
    void SetPosition(int32_t, int32_t, uint8_t) override {}
    void Place(int32_t x, int32_t y, uint8_t direction, int16_t index, uint32_t parameter) override;
    bool Update() override;

    static bool Refresh(int32_t column, int32_t row, uint8_t kind);
    static void DrawAll();
    static void RemoveExpired();

    int32_t column = -1, row = -1;
    uint8_t stale = 0;
    uint8_t kind = 255;
    uint32_t nextStep = 0;
    static CCreatureVars s_set;
    static std::vector<CWarnZeichen*> s_signs;
};

// The wind the view's flags follow (direction on the 256-step circle, strength).
void SetFigureWind(uint8_t direction, uint8_t strength);
uint8_t FigureWindDirection();
uint8_t FigureWindStrength();
// The colour the view sets before a pass of figures (a ship's name colour for its flag).
void SetFigureColour(uint32_t colour);
uint32_t FigureColour();
