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

private:
    void Init2ndBackground();

    // The drop-down's own background, the content once loaded: the second background texture
    // inside a black ring.
    CFilledRect m_ownBackground;
};
