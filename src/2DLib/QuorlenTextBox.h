#pragma once
// One line of text in a rectangle: optional background, a one-pixel frame whose sides take
// colours of the frame palette, the text in one font with an optional shadow or outline,
// aligned both ways. Its text lives in its own text entry, attached as user data, so code
// working on any widget's user data reaches the text.
#include <cstdint>

#include "2DLib/Drawable.h"
#include "2DLib/TextEntry.h"
#include "CString.h"

inline constexpr int32_t kVAlignTop = 4;
inline constexpr int32_t kVAlignBottom = 5;
inline constexpr int32_t kVAlignCentre = 6;

inline constexpr uint8_t kSpecialNone = 0;
inline constexpr uint8_t kSpecialShadow = 1;
inline constexpr uint8_t kSpecialOutline = 2;

class CQuorlenTextBox : public CDrawable {
public:
    CQuorlenTextBox();
    explicit CQuorlenTextBox(const char* className);
    ~CQuorlenTextBox() override = default;

    CString GetClassName() const override;
    // Never fails.
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    // Null is ignored; then Layout.
    bool SetUserData(void* data) override;
    using CDrawable::SetSize;
    bool SetSize(const Point3& size) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    // Computes the text position, then invalidates.
    virtual void Layout();
    virtual void DecodeDecoration();

    virtual void Init();
    // Measures and stores a changed text; lays out in any case.
    bool SetText(const char* text);
    const CString& GetText() const;

    void SetDecoration(uint16_t word);
    void SetDecoration(uint16_t low, uint16_t high);
    uint16_t GetDecoration() const { return m_decoration; }
    void SetBackground(uint32_t colour) { m_background = colour; }
    uint32_t GetBackground() const { return m_background; }
    void SetTextColor(uint32_t colour);
    uint32_t GetTextColor() const { return m_textColour; }
    void SetTextHLColor(uint32_t colour);
    uint32_t GetTextHLColor() const { return m_highlightColour; }
    void SetSpecialColor(uint32_t colour) { m_specialColour = colour; }
    uint32_t GetSpecialColor() const { return m_specialColour; }
    void SetFont(int32_t font);
    int32_t GetFont() const { return m_font; }
    // 1 to 3; others refused.
    bool SetHAlign(int32_t align);
    int32_t GetHAlign() const { return m_hAlign; }
    // 4 to 6; others refused.
    bool SetVAlign(int32_t align);
    int32_t GetVAlign() const { return m_vAlign; }
    // 0 to 2; others refused.
    bool SetSpecial(int32_t special);
    uint8_t GetSpecial() const { return m_special; }

    const Point3& GetTextPos() const { return m_textPos; }
    int32_t GetTextWidth() const { return m_textWidth; }
    int32_t GetVerticalLineCount() const { return m_vLines; }
    int32_t GetHorizontalLineCount() const { return m_hLines; }
    // Left, right, top, bottom.
    uint32_t GetFrameColor(int32_t side) const { return side >= 0 && side < 4 ? m_frame[side] : 0; }
    CTextEntry& GetOwnEntry() { return m_entry; }

protected:
    CTextEntry* Entry() const { return static_cast<CTextEntry*>(GetUserData()); }
    int32_t FontHeight() const;

    Point3 m_textPos{};
    uint32_t m_frame[4] = {}; // left, right, top, bottom
    int32_t m_vLines = 0;
    int32_t m_hLines = 0;
    CTextEntry m_entry;
    int32_t m_font = 0;
    uint32_t m_background = 0xffff0000;
    uint32_t m_textColour = 0xff00ff00;
    uint32_t m_highlightColour = 0xff80ff80;
    uint32_t m_specialColour = 0;
    uint16_t m_decoration = 0;
    int32_t m_hAlign = 3;
    int32_t m_vAlign = kVAlignCentre;
    int32_t m_textWidth = 0;
    uint8_t m_special = kSpecialNone;
};
