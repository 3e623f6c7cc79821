#pragma once
// The quay wall: its stones glisten in a slow pulse, an overlay cross-faded over the wall.
// The pulse is one for the whole town; each phase's redraw is spread over the phase's time,
// a few strips a frame, and the strips the sweep has not reached yet keep the previous
// phase's look so that the wall never shows a seam that jumps.
#include <cstdint>
#include <vector>

#include "townview/IsoBuildings.h"

class CMauer : public CIsoScenery {
public:
    static constexpr uint8_t kType = 26;
    static constexpr int32_t kPhases = 14;
    static constexpr uint32_t kPhaseTime = 142;
    static constexpr int32_t kStripsPerFrame = 3;

    struct Entry {
        int32_t x, y, strip;
        CMauer* object;
    };

    bool ReadBlock(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) override;
    bool Load(const char* fileName) override;
    // Draws the strip in the pulse's current blend and registers it for the sweep.
    void DrawStrip(int32_t x, int32_t y, int32_t strip) override;
    // Registers a drawn strip (view position) for the sweep.
    void Update(int32_t x, int32_t y, int32_t strip) override;
    void SelectWinterVariant(int32_t index) override;
    void ReleaseGraphic() override;
    uint32_t Overlay(int32_t variant) const { return m_overlays[variant]; }
    uint32_t CurrentOverlay() const { return m_current; }

    // One frame of the pulse; (dx, dy) the view's scroll since the last frame.
    static void StepPulse(int32_t dx, int32_t dy, uint32_t now);
    static void SetPulseEnabled(bool on);
    static bool PulseEnabled() { return s_enabled; }
    // The view's drawing origin: DrawStrip's positions less it are view positions.
    static void SetDrawOrigin(int32_t x, int32_t y) {
        s_originX = x;
        s_originY = y;
    }
    // The blend a strip drawn at view position (x, y) shows now (255 the plain wall).
    static uint8_t AlphaAt(int32_t x, int32_t y);
    static uint8_t Phase() { return s_phase; }
    static uint8_t PreviousPhase() { return s_previous; }
    static size_t Cursor() { return s_cursor; }
    static const std::vector<Entry>& Strips() { return s_strips; }
    static constexpr uint8_t kAlpha[kPhases] = {0, 30, 70, 140, 180, 230, 255, 240, 230, 180, 140, 100, 60, 30};

    // Starts the pulse over at the plain wall with an empty list (a new scene).
    static void ResetPulse();

private:
    static void Register(CMauer* object, int32_t x, int32_t y, int32_t strip);

    uint32_t m_overlays[kWinterVariants] = {};
    uint32_t m_current = 0;

    static inline uint8_t s_phase = 6, s_previous = 6;
    static inline bool s_listReset = true;
    static inline bool s_enabled = false;
    static inline uint32_t s_nextPhase = 0, s_lastSweep = 0;
    static inline size_t s_cursor = 0;
    static inline std::vector<Entry> s_strips;
    static inline int32_t s_originX = 0, s_originY = 0;
};
