#pragma once
// The drop-down list of the combo box: a list box with a second background of its own.
#include <cstdint>

#include "2DLib/QuorlenListBox.h"

class CComboListBox : public CQuorlenListBox {
public:
    CComboListBox();
    ~CComboListBox() override = default;

    CString GetClassName() const override;
    void Init() override;
    bool Load(const char* file, int32_t number) override;
    using CQuorlenListBox::SetSize;
    bool SetSize(const Point3& size) override;
    using CDrawable::SetPosition;
    bool SetPosition(const Point3& pos) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;

private:
    void Init2ndBackground();

    // The drop-down's own background, shown once loaded: a dark fill inside a black ring.
    bool m_ownBackground = false;
    uint32_t m_frameFill = 0xB2000000;
    int32_t m_frameRings = 2;
};
