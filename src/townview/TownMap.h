#pragma once
// The small map of the shown town beside the view, placed and loaded by the in-game screen.
#include "2DLib/Drawable.h"

class CTownMap : public CDrawable {
public:
    CString GetClassName() const override { return "CTownMap"; }
    // "TownMapSize" of the layout's hub section gives its size.
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void Release() { m_loaded = false; }
    bool IsLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

extern CTownMap* g_pTownMap;
