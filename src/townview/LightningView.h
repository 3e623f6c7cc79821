#pragma once
// The town view: the isometric scene of the shown town or battle place. This holds what the
// in-game screen needs of it so far: its place, its detail flags and its redraw requests.
#include <cstdint>

#include "2DLib/Drawable.h"

inline constexpr int32_t kViewDetailFlags = 7;
inline constexpr uint8_t kViewNoTown = 0xFF;

class CLightningView : public CDrawable {
public:
    CString GetClassName() const override { return "CLightningView"; }
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return false; }

    // The scene of the current town; nothing is kept across games yet.
    bool LoadScene();
    void ApplyOptions(const uint8_t flags[kViewDetailFlags]);
    const uint8_t* GetOptions() const { return m_options; }
    // Forgets the scene; the place becomes "no town".
    void Reset();

    // The shown place: a town index, 128 and above for battle places, 255 none.
    uint8_t GetTownIndex() const { return m_town; }
    void SetTownIndex(uint8_t town) { m_town = town; }
    void ScrollToCurrent() { Invalidate(); }
    void RedrawAll() { Invalidate(); }
    void EnterCurrentTown() { Invalidate(); }
    void ToggleOwnerHighlight() { m_ownerHighlight = !m_ownerHighlight; }
    bool IsOwnerHighlight() const { return m_ownerHighlight; }
    void StampUpdateClock(int32_t now) { m_updateClock = now; }
    // Weather the hub's ambience follows. Rain needs a town (the battle before a town counts
    // as the town) and the rain particles on screen; the view spawns none yet.
    bool IsRainShown() const;
    uint8_t GetWinterStage() const { return m_winterStage; }
    void SetWinterStage(uint8_t stage) { m_winterStage = stage; }
    // The scene tint, current or target, is not fully transparent (a dark or foggy sky).
    bool IsAtmosphereTinted() const { return (m_sceneTint >> 24) != 0 || (m_sceneTintTarget >> 24) != 0; }
    // A building handed over by the shown town, and its construction progress. The scene keeps
    // no objects of its own yet, so a change only asks for a redraw.
    void PlaceBuilding(uint32_t, uint32_t, uint32_t, int32_t, uint32_t) { Invalidate(); }
    void SetBuildingProgress(uint32_t, uint32_t, int32_t, int32_t, uint32_t) { Invalidate(); }

private:
    uint8_t m_options[kViewDetailFlags] = {};
    uint8_t m_town = kViewNoTown;
    bool m_ownerHighlight = false;
    int32_t m_updateClock = 0;
    uint8_t m_winterStage = 0;
    int32_t m_weatherParticles = 0;
    uint32_t m_sceneTint = 0;
    uint32_t m_sceneTintTarget = 0;
};

extern CLightningView* g_pLightningView;
