#pragma once
// The one-line text input: a text box with a fading caret, caret placement by mouse,
// keyboard editing, a set of allowed characters and limits on length and pixel width.
// The numeric edit box keeps its text a number between a minimum and a maximum.
#include <cstdint>

#include "2DLib/QuorlenTextBox.h"
#include "2DLib/TextEntry.h"
#include "CString.h"

// Set while an edit box holds the focus; screens with keyboard shortcuts ignore them then.
extern bool g_TextInputActive;

// True when the key is held or was pressed since it was last read; clears the pressed mark.
bool ReadKeyState(int32_t vk);

class CQuorlenEditBox : public CQuorlenTextBox {
public:
    CQuorlenEditBox();
    // A box destroyed while it holds the focus leaves no text input behind.
    ~CQuorlenEditBox() override;

    CString GetClassName() const override;
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return false; }
    void OnMouseEvent(POINT pt, int32_t code) override;
    void OnKey(UINT character, UINT repeat, UINT flags) override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    void SetFocus() override;
    bool KillFocus() override;
    // A focused box stays dirty, so it is redrawn every frame while its caret fades.
    void ClearDirty() override;
    void ValidateRect(const RECT* rect) override;
    void Layout() override;
    void Init() override;

    bool SetText(const char* text);
    void SetAllowedChars(const char* chars) { m_allowed = chars ? chars : ""; }
    void AddAllowedChars(const char* chars);
    const CString& GetAllowedChars() const { return m_allowed; }
    void SetCursorColor(uint32_t colour);
    uint32_t GetCursorColor() const { return m_caretColour; }
    // Clamped to 100..2000 ms; returns the stored value.
    int32_t SetBlinkPeriod(int32_t ms);
    int32_t GetBlinkPeriod() const { return m_blinkPeriod; }
    // Width -1: 1; height -1: the font height; then width below 0 becomes 1 and a height
    // below 0 or above the box's the font height.
    bool SetCursorSize(int32_t width, int32_t height);
    bool SetCursorSize(const Point3& size);
    void GetCursorSize(Point3& size) const { size = m_caretSize; }
    void GetCursorSize(int32_t& width, int32_t& height) const {
        width = m_caretSize.x;
        height = m_caretSize.y;
    }
    const Point3& GetCursorPos() const { return m_caretPos; }
    uint8_t GetCursorAlpha() const { return m_caretAlpha; }
    int32_t GetCaretIndex() const { return m_caret; }
    void SetCaretIndex(int32_t index) {
        m_caret = index;
        Layout();
    }
    bool IsRefused() const { return m_refused; }
    const CTextEntry& GetEntryAtFocus() const { return m_entryAtFocus; }
    const CTextEntry& GetEntryBeforeEditing() const { return m_entryBefore; }

    // Set directly by owners.
    int32_t maxLength = 0x7fffffff;
    int32_t maxWidth = 0x7fffffff;
    int32_t widthFont = 0;
    bool widthLimit = false;

protected:
    void ResetEditFields();
    // Places the caret at the end of the text when it was not placed yet.
    void PlaceCaretOnFirstKey(CTextEntry& entry);
    int32_t TextWidth(int32_t font, const char* text) const;

    CTextEntry m_entryBefore;
    CTextEntry m_entryAtFocus;
    Point3 m_caretPos{};
    Point3 m_caretSize{1, 0, 0};
    uint32_t m_caretColour = 0xffaaaaaa;
    uint8_t m_caretAlpha = 0xff;
    int32_t m_blinkPeriod = 1000;
    CString m_allowed;
    int32_t m_caret = -1;
    bool m_refused = false;
};

class CNumericEditBox : public CQuorlenEditBox {
public:
    CNumericEditBox();
    ~CNumericEditBox() override = default;

    void OnKey(UINT character, UINT repeat, UINT flags) override;
    void SetFocus() override;
    // Also removes leading zeros.
    bool KillFocus() override;
    void Init() override;

    // Clamped to the limits; the text follows.
    void SetValue(int32_t value);
    int32_t GetValue() const { return m_value; }
    void SetLimits(int32_t minimum, int32_t maximum) {
        m_min = minimum;
        m_max = maximum;
    }
    int32_t GetMin() const { return m_min; }
    int32_t GetMax() const { return m_max; }

    // Set by every key and by a SetValue that changes the value; owners clear it.
    bool changed = false;

private:
    // An empty text becomes "0", a value below the minimum the minimum.
    void FixAfterRemove(CTextEntry& entry);
    void SetTextToNumber(CTextEntry& entry, int32_t value);

    int32_t m_max = 0;
    int32_t m_min = 0;
    int32_t m_value = -1;
};
