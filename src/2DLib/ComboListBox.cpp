/*
 * Builds a drop-down list on CQuorlenListBox and adds a second background. Init styles that
 * background, SetSize keeps it as large as the list, and a successful Load makes it the list's
 * content.
 */
#include "2DLib/ComboListBox.h"

#include "2DLib/DisplaySetup.h"
#include "2DLib/GraphicsBinding.h"

CComboListBox::CComboListBox() {
    // Qualified because a virtual call from a constructor would not reach a further derived
    // override anyway.
    CComboListBox::Init();
}

CString CComboListBox::GetClassName() const {
    return CString("CComboListBox");
}

void CComboListBox::Init() {
    CQuorlenListBox::Init();
    Init2ndBackground();
}

bool CComboListBox::Load(const char* file, int32_t number) {
    const bool loaded = CQuorlenListBox::Load(file, number);
    if (loaded) SetContent(&m_ownBackground);
    return loaded;
}

void CComboListBox::Init2ndBackground() {
    m_ownBackground.SetFill(kFillSelectTexture1);
    m_ownBackground.SetRingCount(2);
    m_ownBackground.SetRingColors(0, 0x2222);
}

bool CComboListBox::SetSize(const Point3& size) {
    m_ownBackground.SetSize(size);
    return CQuorlenListBox::SetSize(size);
}

bool CComboListBox::SetPosition(const Point3& pos) {
    // The background stays at the list's origin: the base draws its content relative to it.
    return CDrawable::SetPosition(pos);
}
