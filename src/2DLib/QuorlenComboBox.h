#pragma once
// A drop-down choice: a display field showing the chosen entry, a drop button at the
// field's left or right end and a drop-down list that opens below the field when the button
// is clicked and closes when an entry is picked or the combo box loses the focus. The combo
// box keeps its own copies of the entries; the list shows them in its first column.
#include <cstdint>
#include <memory>
#include <vector>

#include "2DLib/2DAnimation.h"
#include "2DLib/ComboListBox.h"
#include "2DLib/Drawable.h"
#include "2DLib/QuorlenButton.h"
#include "2DLib/TextEntry.h"

class CQuorlenComboBox : public CDrawable {
public:
    CQuorlenComboBox();
    ~CQuorlenComboBox() override = default;

    CString GetClassName() const override;
    // Always true; a part that fails to load hides the combo box.
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return true; }
    void OnMouseEvent(POINT pt, int32_t code) override;
    // The field and the button, and the list while it is open.
    bool Contains(const Point3& p) override;
    void GetSize(Point3& size) const override;
    using CDrawable::SetSize;
    bool SetSize(const Point3& size) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void AddToRedrawRegion(const Point3& origin) override;
    bool KillFocus() override;
    void ClearChanged() override;
    void Init();

    int32_t AddEntry(const CTextEntry& entry) { return InsertEntry(GetEntryCount() + 1, entry); }
    int32_t InsertEntry(int32_t index, const CTextEntry& entry);
    // The last entry for an index beyond the count; null while there are no entries.
    CTextEntry* GetEntry(int32_t index) const;
    int32_t SetEntry(int32_t index, const CTextEntry& entry);
    int32_t FindEntry(const char* text) const;
    int32_t GetEntryCount() const { return m_list.GetRowCount(); }
    int32_t GetSelected() const { return m_list.GetSelectedRow(); }
    int32_t Select(int32_t index);
    int32_t GetChosen() const { return m_chosen; }
    void Clear();
    void SetHotSpotLeft(bool left);
    bool IsHotSpotLeft() const { return m_buttonLeft; }

    bool IsOpen() const { return m_list.IsVisible(); }
    void Open(bool open);
    CQuorlenButton& GetButton() { return m_button; }
    CComboListBox& GetList() { return m_list; }
    C2DAnimation& GetField() { return m_field; }
    int32_t GetFontId() const { return m_font; }
    uint32_t GetTextColor() const { return m_textColour; }
    const Point3& GetTextOffset() const { return m_textOffset; }

private:
    void Layout();
    // Where the list's parent coordinates start, relative to the combo box's parent: the
    // list opens right below the field.
    Point3 ListOrigin() const;
    POINT ToList(POINT local) const;
    void FieldSize(int32_t& width, int32_t& height) const;

    CQuorlenButton m_button;
    bool m_buttonLeft = false;
    CComboListBox m_list;
    C2DAnimation m_field;
    Point3 m_textOffset{};
    uint32_t m_textColour = 0xff80f300;
    std::vector<std::unique_ptr<CTextEntry>> m_entries;
    int32_t m_chosen = -1;
    int32_t m_font = 0;
};
