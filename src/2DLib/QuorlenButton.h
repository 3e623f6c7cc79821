#pragma once
// The push button of the widget set: four animated state pictures, an optional motion path,
// a caption with a colour per state, and three behaviours (normal, check, permanent with
// auto-repeat). Owners poll WasClicked once a frame.
#include <cstdint>
#include <memory>

#include "2DLib/2DAnimation.h"
#include "2DLib/2DMotion.h"
#include "2DLib/Drawable.h"
#include "CString.h"

inline constexpr int32_t kButtonNormal = 0;
inline constexpr int32_t kButtonCheck = 1;
inline constexpr int32_t kButtonPermanent = 2;

inline constexpr int32_t kAlignLeft = 1;
inline constexpr int32_t kAlignRight = 2;
inline constexpr int32_t kAlignCentre = 3;

class CTextEntry;

class CQuorlenButton : public CDrawable {
public:
    CQuorlenButton();
    // The class name is answered by GetClassName; the argument only mirrors the derived
    // classes' constructors.
    explicit CQuorlenButton(const char* className);
    ~CQuorlenButton() override;

    CString GetClassName() const override;
    // Always true; a missing motion section hides the button.
    bool Load(const char* file, int32_t number) override;
    bool Save(const char*) override { return true; }
    void OnMouseEvent(POINT pt, int32_t code) override;
    bool SetState(int32_t state) override;
    bool Enable(bool enable) override;
    using CDrawable::GetPosition;
    // The drawable's position plus the motion's current offset.
    void GetPosition(Point3& pos) const override;
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;

    virtual void Init();
    virtual int32_t GetVisualState() const;
    virtual bool IsChecked() const;
    // False without an attached entry; else the previous checked state.
    virtual bool SetChecked(bool checked);
    virtual const CString& GetCheckTextPtr() const { return m_checkCaption; }
    virtual bool SetCheckTextFromResource(uint32_t id);
    virtual void SetCheckText(const char* text);
    virtual void CopyTo(CQuorlenButton& target) const;

    void SetText(const char* text);
    bool SetTextFromResource(uint32_t id);
    const CString& GetTextPtr() const { return m_caption; }
    // A click is reported once; a held permanent button reports at once, after the first
    // repeat delay and then every repeat interval.
    bool WasClicked();
    // Values 0 to 2; others are ignored.
    void SetType(int32_t type);
    int32_t GetType() const { return m_type; }

    int32_t GetAlign() const { return m_align; }
    void SetAlign(int32_t align) { m_align = align; }
    int32_t GetFontId() const { return m_font; }
    void SetFontId(int32_t font) { m_font = font; }
    uint32_t GetTextColor() const { return m_textColour; }
    uint32_t GetHighlightColor() const { return m_highlightColour; }
    uint32_t GetDisabledColor() const { return m_disabledColour; }
    void SetTextColors(uint32_t normal, uint32_t highlight, uint32_t disabled) {
        m_textColour = normal;
        m_highlightColour = highlight;
        m_disabledColour = disabled;
    }
    const Point3& GetTextOffset() const { return m_textOffset; }
    int32_t GetRepeatInterval() const { return m_repeatInterval; }
    int32_t GetFirstRepeatDelay() const { return m_firstRepeatDelay; }
    void SetRepeat(int32_t interval, int32_t firstDelay) {
        m_repeatInterval = interval;
        m_firstRepeatDelay = firstDelay;
    }
    bool IsArmed() const { return m_armed; }
    C2DAnimation* GetPicture(int32_t state) const {
        return state >= 0 && state < 4 ? m_pictures[state].get() : nullptr;
    }
    C2DMotion* GetMotion() const { return m_motion.get(); }

protected:
    CTextEntry* Entry() const { return static_cast<CTextEntry*>(GetUserData()); }
    // The caption colour of a visual state.
    uint32_t ColourOfState(int32_t state) const;
    // The drawing shared with the image button: clip test even with force-redraw, the
    // picture also while disabled, and a caption shift while pressed.
    void DrawButton(int32_t dest, int32_t x, int32_t y, int32_t z, bool alwaysClip, bool pictureWhenDisabled,
                    int32_t pressedShiftX, int32_t pressedShiftY);

    std::unique_ptr<C2DAnimation> m_pictures[4];
    std::unique_ptr<C2DMotion> m_motion;
    CString m_caption;
    CString m_checkCaption;
    int32_t m_align = kAlignCentre;
    int32_t m_font = 0;
    int32_t m_type = kButtonNormal;
    bool m_clicked = false;
    // A permanent button's press not yet reported; survives a release in the same frame.
    bool m_pressUnread = false;
    bool m_armed = false;
    uint32_t m_textColour = 0xff000000;
    uint32_t m_highlightColour = 0xff000000;
    uint32_t m_disabledColour = 0xff000000;
    Point3 m_textOffset{};
    uint32_t m_nextRepeat = 0;
    int32_t m_repeatInterval = 0;
    int32_t m_firstRepeatDelay = 0;
    int32_t m_repeatCount = 0;
};

// Reads the "Text"-style value of a key: cut to its quotes, and "#id" replaced by the
// string-table entry.
CString ReadIniText(const char* section, const char* key, const char* file);
// Parses two integers ("%i %i" or "%d %d"); false when fewer than two parse.
bool ParseIntPair(const char* text, bool anyBase, int32_t& a, int32_t& b);
