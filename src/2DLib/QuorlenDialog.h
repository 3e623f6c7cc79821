#pragma once
// A screen that paints itself as a framed panel: a translucent fill with up to four one-pixel
// edge lines, its children on top. It never ends a modal loop by itself; derived screens
// supply the result.
#include <cstdint>

#include "2DLib/Screen.h"

class CQuorlenDialog : public CScreen {
public:
    CQuorlenDialog();
    ~CQuorlenDialog() override = default;

    using CScreen::Draw;
    CString GetClassName() const override;
    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return false; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    int32_t GetModalResult() override { return -1; }

    // The screen's defaults, then the panel's colours and frame.
    void Init();

    void SetDarkColor(uint32_t c) { m_dark = c; }
    uint32_t GetDarkColor() const { return m_dark; }
    void SetLightColor(uint32_t c) { m_light = c; }
    uint32_t GetLightColor() const { return m_light; }
    void SetBackground(uint32_t c) { m_background = c; }
    uint32_t GetBackground() const { return m_background; }
    // Fields: bits 0-3 left, 4-7 right, 8-11 top, 12-15 bottom; a side is drawn when not 0.
    void SetDecoration(uint16_t word) { m_decoration = word; }
    uint16_t GetDecoration() const { return m_decoration; }
    // -1 to 5; others refused.
    bool SetNumber(int32_t v);
    int32_t GetNumber() const { return m_number; }

private:
    uint32_t m_dark = 0xff000000u;
    uint32_t m_light = 0xffaaaaaau;
    uint32_t m_background = 0xe6000000u;
    int32_t m_number = 0;
    uint16_t m_decoration = 0x2121;
};
