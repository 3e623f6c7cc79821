#pragma once
// A rectangle painted in a solid colour or with one of two stretched background textures,
// with up to two bevel rings of coloured edges around it: the background of the list boxes.
// It never takes input.
#include <cstdint>

#include "2DLib/Drawable.h"

class CPackedTexture;

// The texture numbers of the two background pictures (default.ini, apart from the cursor and
// interface textures) and the fill values that select them.
inline constexpr int32_t kFillTexture0 = 15005;
inline constexpr int32_t kFillTexture1 = 15006;
inline constexpr uint32_t kFillSelectTexture0 = 0x80000000u;
inline constexpr uint32_t kFillSelectTexture1 = 0xB2000000u;

class CFilledRect : public CDrawable {
public:
    CFilledRect();
    ~CFilledRect() override = default;

    CString GetClassName() const override;
    bool Load(const char*, int32_t) override { return false; }
    bool Save(const char*) override { return false; }
    bool Enable(bool) override { return true; }
    bool IsEnabled() const override { return false; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;

    void SetRing0Colors(uint16_t word) { m_rings[0] = word; }
    uint16_t GetRing0Colors() const { return m_rings[0]; }
    bool SetRingColors(int32_t ring, uint16_t word);
    uint16_t GetRingColors(int32_t ring) const;
    bool SetRingCount(int32_t count);
    int32_t GetRingCount() const { return m_ringCount; }
    void SetFill(uint32_t value);
    uint32_t GetFillColor() const { return m_fillColour; }
    int32_t GetFillMode() const { return m_fillMode; }
    // The fill texture of a mode as the texture list holds it now; null when it is not loaded.
    CPackedTexture* GetFillTexture(int32_t mode) const;

private:
    uint16_t m_rings[3] = {0x2121, 0x3333, 0x2222};
    int32_t m_ringCount = 1;
    uint32_t m_fillColour = 0x80000000u;
    int32_t m_fillMode = 0;
};
