#pragma once
// A one-line text banner whose background is assembled from five pieces of a texture (left
// cap, left joint, middle tile, right joint, right cap). Stacked banners of different widths
// join into one shape: each is drawn with the extent of the banner above it, where its
// joints go. The hub's news lines are made of it.
#include <cstdint>
#include <string>

#include "2DLib/Drawable.h"

class CPackedTexture;

class CDynamicTextBox : public CDrawable {
public:
    CDynamicTextBox() = default;
    ~CDynamicTextBox() override = default;

    CString GetClassName() const override { return CString("CDrawable"); }
    // Section "DYNGFXTEXTBOX%u": "TexID"; then the minimum size.
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    using CDrawable::SetSize;
    // Width at least four left joints; height that of the left joint.
    bool SetSize(const Point3& size) override;
    // The box redraws only what its owner asks for.
    void Invalidate() override {}
    // Adds the rectangle, moved by the box's position, to the redraw region.
    void SetDirtyRect(const RECT& rect) override;
    void Release();
    // Draws at the parent offset (x, y, z), joined to the banner above that spans
    // left .. right on the screen.
    void DrawWithExtent(int32_t dest, int32_t x, int32_t y, int32_t z, int32_t left, int32_t right);

    CPackedTexture* textureSet = nullptr;
    int32_t fontId = 0;
    std::string text;

private:
    // False when the set holds fewer than the five pieces.
    bool Pieces(int32_t widths[5], int32_t& height) const;
};
