#pragma once
// The small map of the shown town beside the view: ground and buildings as coloured pixels
// by kind and owner, and a frame around what the view shows. A press scrolls the view there.
#include <cstdint>
#include <vector>

#include "2DLib/Drawable.h"

class CCreature;

class CTownMap : public CDrawable {
public:
    ~CTownMap() override;
    CString GetClassName() const override { return "CTownMap"; }
    // "TownMapSize" of the layout's hub section gives its size.
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void OnMouseEvent(POINT pt, int32_t code) override;
    void Update() override;
    bool SetPosition(int32_t x, int32_t y, int32_t z) override;
    using CDrawable::SetPosition;
    bool SetVisible(bool visible) override;
    // A press whose release went elsewhere is over too.
    bool KillFocus() override {
        m_pressed = false;
        return CDrawable::KillFocus();
    }

    void Release();
    bool IsLoaded() const { return m_loaded; }
    // Paints the picture of the town the view shows.
    void Rebuild();
    // Marks the plot cells a building being placed may take (x + y * width non-zero) in the
    // colour given, over the map; an empty mask removes the marks.
    void SetSiteOverlay(const std::vector<uint8_t>& mask, int32_t width, int32_t originCol, int32_t originRow,
                        uint32_t colour);
    const std::vector<uint32_t>& OverlayPixels() const { return m_overlayPixels; }
    // The colour of a cell holding an object of `type` owned by `owner`; `keep` when the
    // pixel keeps its colour.
    static uint32_t CellColor(uint32_t type, uint8_t owner, bool townShown, bool& keep);
    // The map picture (map width x map height), for tests.
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    int32_t MapWidth() const { return m_mapW; }
    int32_t MapHeight() const { return m_mapH; }
    int32_t OriginX() const { return m_originX; }
    int32_t OriginY() const { return m_originY; }
    // The window pixel of a view cell.
    void MapPixel(int32_t column, int32_t row, int32_t& x, int32_t& y) const;
    // The view frame (left, top, right, bottom) in window pixels.
    const RECT& Frame() const { return m_frame; }
    // The 3 x 3 window rectangle of a figure's mark on the map.
    void GetMarkerRect(const CCreature& figure, RECT& out) const;
    // Adds a window rectangle (a mark) to what is redrawn; nothing while the map is hidden.
    void InvalidateMarker(const RECT& rect);
    // The grey the selected ships' marks blink in, 0..255.
    uint8_t BlinkGrey() const { return m_blinkGrey; }
    bool IsPressed() const { return m_pressed; }

private:
    void UpdateFrame();
    void PlaceOrigin();
    // A picture of one pixel pair per view cell, shrunk to the map size, as a texture.
    uint32_t MakeTexture(std::vector<uint32_t>& pixels, int32_t w, int32_t h) const;
    void FreeOverlay();
    // Stretches the ground's picture over the map (w x h pixels), tones it down and lays it
    // over what the map holds.
    static void LayTonedGround(uint32_t ground, std::vector<uint32_t>& map, int32_t w, int32_t h);
    bool m_loaded = false;
    bool m_pressed = false;
    uint32_t m_texture = 0;
    std::vector<uint32_t> m_pixels;
    uint32_t m_overlay = 0;
    std::vector<uint32_t> m_overlayPixels;
    int32_t m_mapW = 0, m_mapH = 0, m_cols = 0, m_rows = 0;
    int32_t m_originX = 0, m_originY = 0;
    RECT m_frame{0, 0, 0, 0};
    uint32_t m_nextBlink = 0;
    uint8_t m_blinkGrey = 0;
    int32_t m_blinkStep = 30;
};

extern CTownMap* g_pTownMap;
