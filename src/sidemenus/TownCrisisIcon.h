#pragma once
// The small icons near the top right corner of the screen that tell which crises the shown
// town suffers from: plague, siege, blockade, boycott, pirates, famine, fire and ice. Each icon
// shows one picture of the sea map's event pictures and a tooltip, chosen by its town flag.
#include <cstdint>

#include "2DLib/Drawable.h"

class CScreen;
class CPackedTexture;
struct TextureRect;

inline constexpr int32_t kCrisisIcons = 8;
// The town flags the icons stand for, in the order the hub places them.
extern const uint32_t g_CrisisIconKinds[kCrisisIcons];

class CTownCrisisIcon : public CDrawable {
public:
    CTownCrisisIcon();
    ~CTownCrisisIcon() override;

    bool Load(const char*, int32_t) override { return true; }
    bool Save(const char*) override { return false; }
    void Draw(int32_t dest, int32_t x = 0, int32_t y = 0, int32_t z = 0) override;
    using CDrawable::GetTooltipText;
    void GetTooltipText(CString& out, int32_t stateIndex) const override;

    void Reset();
    // Takes the picture's size; keeps the size when there is no picture.
    void SetKind(int32_t kind);
    int32_t GetKind() const { return m_kind; }
    // False (outputs untouched) when the kind has no picture.
    bool GetPicture(CPackedTexture*& texture, TextureRect& rect) const;

    // The tooltip of a kind; empty for a kind without one.
    static const char* TooltipOf(int32_t kind);
    // The event picture's sub-image of a kind, -1 for none.
    static int32_t SubImageOf(int32_t kind);

private:
    int32_t m_kind = -1;
};

// The hub's eight icons: added to the screen, placed for its width, shown by the flags of
// the shown town (none: all hidden), and taken off again.
void AddCrisisIcons(CScreen& screen);
void PlaceCrisisIcons(int32_t screenWidth);
void ShowCrisisIcons(bool townShown, uint32_t townFlags);
void RemoveCrisisIcons(CScreen& screen);
CTownCrisisIcon& GetCrisisIcon(int32_t i);
