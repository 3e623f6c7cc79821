#pragma once
// The harbour water's surface: an overlay on the water cells whose waves move by shifting the
// strip's source through a set of offset frames, and which freezes with the winter stage
// (ice in deep winter, drifting floes at the thaw). Neighbouring cells run out of step, so
// the water glitters rather than pulsing as one sheet.
#include <cstdint>

#include "townview/IsoBuildings.h"

class CWaterSurface : public CIsoScenery {
public:
    static constexpr uint8_t kType = 20;

    bool ReadBlock(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) override;
    bool Load(const char* fileName) override;
    // Finishes loading a LET image already read into the graphic (Load and the tests).
    void AfterLoad();
    void DrawStrip(int32_t x, int32_t y, int32_t strip) override;
    void DrawStripMasked(int32_t x, int32_t y, int32_t strip) override;
    void Update(int32_t x, int32_t y, int32_t strip) override;
    void ReleaseGraphic() override;

    // Enables the waves only where they can move: offset frames loaded, the class switch on,
    // and a texture larger than one frame.
    void CheckAnimation();
    // Steps the wave phase once its time has come; true when it changed.
    bool AdvancePhase(uint32_t now);
    // Shows winter stage `stage` (0..6) of the view; `month` is the world's month (1..12).
    void SelectWinterStage(int32_t stage, int32_t month);
    // The drawn-cells count since the last call (the weight of this surface in the view's
    // round robin), reset.
    uint16_t TakeDrawnCells();

    bool IsAnimated() const { return m_enabled; }
    uint8_t Phase() const { return m_phase; }
    bool PhaseChanged() const { return m_changed; }
    const CAnimFrameSet& Offsets() const { return m_offsets; }
    // The winter table index chosen by the last SelectWinterStage (-1 none yet).
    int32_t WinterIndex() const { return m_winterIndex; }
    uint32_t WinterTexture() const { return m_winterTexture; }

    // The class switch (the view's fourth detail flag).
    static void SetAnimationSwitch(bool on) { s_switch = on; }
    static bool AnimationSwitch() { return s_switch; }
    // The number of the cell the view draws next (grows by 4 from cell to cell along the
    // layer): it sets the cell's wave phase.
    static void SetDrawnCell(uint32_t number) { s_cell = number; }
    // The offset frame a cell of number `cell` shows at phase `phase`.
    uint32_t FrameFor(uint32_t cell) const;

private:
    // The strip from `texture`, its waves at the drawn cell's phase while they move.
    void DrawFrom(uint32_t texture, int32_t x, int32_t y, int32_t strip) const;

    CAnimFrameSet m_offsets;
    uint32_t m_dayTexture = 0, m_winterTexture = 0;
    uint32_t m_nextPhase = 0;
    uint16_t m_drawn = 0;
    int32_t m_winterIndex = -1;
    uint8_t m_phase = 0;
    bool m_changed = false;
    bool m_enabled = false;
    static inline bool s_switch = true;
    static inline uint32_t s_cell = 0;
};
