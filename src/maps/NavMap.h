#pragma once
// The navigation map window: shown instead of the town view when the player leaves a town.
#include <cstdint>

#include "2DLib/Drawable.h"

inline constexpr uint32_t kNavMapTowns = 40;

class CNavMap : public CDrawable {
public:
    CString GetClassName() const override { return "CNavMap"; }
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return false; }

    // Opening the map switches the hub to the sea music.
    bool SetVisible(bool visible) override;
    // Marks every town where the local player has a kontor.
    void InitKontorTowns();
    const uint8_t* GetKontorTowns() const { return m_kontorTowns; }
    void Recenter() { Invalidate(); }
    void InvalidateView() { Invalidate(); }
    // The map keeps no drawing of a ship's route between frames: a dropped route only asks
    // for a redraw.
    void DropShipRoute(uint16_t ship) {
        (void)ship;
        Invalidate();
    }
    void InvalidateBackground() {
        m_fullRefresh = true;
        Invalidate();
    }
    void CenterOn(int32_t x, int32_t y) {
        m_centreX = x;
        m_centreY = y;
        Invalidate();
    }
    int32_t GetCentreX() const { return m_centreX; }
    int32_t GetCentreY() const { return m_centreY; }
    void ResetState();
    void ReleaseResources() { ResetState(); }
    bool IsFullRefresh() const { return m_fullRefresh; }
    void SetFullRefresh(bool on) { m_fullRefresh = on; }

private:
    uint8_t m_kontorTowns[kNavMapTowns] = {};
    int32_t m_centreX = 0;
    int32_t m_centreY = 0;
    bool m_fullRefresh = false;
};

extern CNavMap* g_pNavMap;
