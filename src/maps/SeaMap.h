#pragma once
// The sea map window of the hub's sea-map mode, with one marker per town.
#include <cstdint>

#include "2DLib/Drawable.h"

class CSeaMap : public CDrawable {
public:
    CString GetClassName() const override { return "CSeaMap"; }
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return false; }
    void InitTownMarkers();
    void FreeMarkers() { m_markerCount = 0; }
    void Release() { FreeMarkers(); }
    uint32_t GetMarkerCount() const { return m_markerCount; }

private:
    uint32_t m_markerCount = 0;
};

extern CSeaMap* g_pSeaMap;
