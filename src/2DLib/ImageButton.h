#pragma once
// A button whose caption moves by a small shift while it is pressed, so the face looks pushed
// in; it also shows its own picture while disabled.
#include <cstdint>

#include "2DLib/QuorlenButton.h"

class CImageButton : public CQuorlenButton {
public:
    CImageButton();
    ~CImageButton() override = default;

    // As the button's, but keeps the disabled colour, the armed flag and the repeat fields,
    // enables the button and sets the pressed shift to 1 1.
    void Init() override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void CopyTo(CQuorlenButton& target) const override;

    void SetPressedShift(int32_t x, int32_t y) {
        m_shiftX = x;
        m_shiftY = y;
    }
    int32_t GetPressedShiftX() const { return m_shiftX; }
    int32_t GetPressedShiftY() const { return m_shiftY; }

private:
    int32_t m_shiftX = 1;
    int32_t m_shiftY = 1;
    int32_t m_third = 1;
};
