/*
 * Keeps eight static icons, one for each flag in g_CrisisIconKinds, and draws each from one
 * sub-image of a shared event texture. AddCrisisIcons resets the icons, gives them their kinds and
 * hands their addresses to the screen. PlaceCrisisIcons then sets their positions, and
 * ShowCrisisIcons switches visibility from the town's flag word. They start hidden, so nothing is
 * drawn until ShowCrisisIcons finds a matching flag.
 */
#include "sidemenus/TownCrisisIcon.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/Screen.h"
#include "2DLib/TextureList.h"

// The index decides the place on screen: PlaceCrisisIcons puts index 0 rightmost and gives the
// last two, 0x400 and 0x200, the same spot, so reordering this list moves icons.
const uint32_t g_CrisisIconKinds[kCrisisIcons] = {0x800, 0x8000, 0x8, 0x10, 0x1000, 0x4000000, 0x400, 0x200};

namespace {

struct Crisis {
    int32_t kind;
    int32_t subImage;
    const char* tooltip;
};
// Searched by kind, so the row order is free, but a kind without a row gets no picture and an
// empty tooltip.
const Crisis kCrises[8] = {
    {0x8, 10, "There is an outbreak of the plague in the city"},
    {0x10, 8, "The town is under siege"},
    {0x200, 12, "The harbour is blockaded"},
    {0x400, 13, "The town is being boycotted"},
    {0x800, 9, "The town is being attacked by pirates"},
    {0x1000, 6, "There is famine in the town"},
    {0x8000, 11, "Fire in the town"},
    {0x4000000, 14, "The harbour is frozen solid"},
};

// The sea map's event pictures, named by its layout.
CPackedTexture* EventPicture() {
    const int32_t id = g_IniCache.GetInt("Ereignis", "EreignisID", 0, "./scripts/scrollmaps.ini");
    return id ? g_TextureList.FindTexture(id) : nullptr;
}

CTownCrisisIcon g_Icons[kCrisisIcons];

} // namespace

CTownCrisisIcon::CTownCrisisIcon() {
    Reset();
}

CTownCrisisIcon::~CTownCrisisIcon() {
    m_kind = -1;
}

void CTownCrisisIcon::Reset() {
    CDrawable::Init();
    m_kind = -1;
    SetVisible(false);
}

const char* CTownCrisisIcon::TooltipOf(int32_t kind) {
    for (const Crisis& c : kCrises)
        if (c.kind == kind) return c.tooltip;
    return "";
}

int32_t CTownCrisisIcon::SubImageOf(int32_t kind) {
    for (const Crisis& c : kCrises)
        if (c.kind == kind) return c.subImage;
    return -1;
}

bool CTownCrisisIcon::GetPicture(CPackedTexture*& texture, TextureRect& rect) const {
    const int32_t n = SubImageOf(m_kind);
    CPackedTexture* t = n >= 0 ? EventPicture() : nullptr;
    // The sub-image must exist in the loaded texture: sub-image 14 needs at least 15 rects. The
    // outputs are written only after every check has passed.
    if (!t || !t->texture || static_cast<int32_t>(t->rects.size()) <= n) return false;
    texture = t;
    rect = t->rects[static_cast<size_t>(n)];
    return true;
}

void CTownCrisisIcon::SetKind(int32_t kind) {
    m_kind = kind;
    CPackedTexture* texture = nullptr;
    TextureRect rect{0, 0, 0, 0};
    if (GetPicture(texture, rect)) SetSize(rect.width, rect.height, 0);
}

void CTownCrisisIcon::GetTooltipText(CString& out, int32_t /*stateIndex*/) const {
    out = TooltipOf(m_kind);
}

void CTownCrisisIcon::Draw(int32_t dest, int32_t /*x*/, int32_t /*y*/, int32_t /*z*/) {
    if (!IsVisible()) return;
    CPackedTexture* texture = nullptr;
    TextureRect rect{0, 0, 0, 0};
    if (!GetPicture(texture, rect)) return;
    // Each setter answers the value it replaces, and the three are put back in reverse order below
    // so that later drawing finds the render state unchanged.
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_SetConstantColor(0xFFFFFFFFu);
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture->texture));
    // The screen's offsets are not applied: the icons stand at their own place.
    ryn_DrawBitmapRect(rect.x, rect.y, m_pos.x, m_pos.y, rect.width, rect.height);
    ryn_SetRenderSource(previousSource);
    ryn_SetConstantColor(previousColour);
    ryn_SetRenderDest(previousDest);
}

void AddCrisisIcons(CScreen& screen) {
    for (int32_t i = 0; i < kCrisisIcons; ++i) {
        g_Icons[i].Reset();
        g_Icons[i].SetKind(static_cast<int32_t>(g_CrisisIconKinds[i]));
        screen.AddChild(&g_Icons[i]);
    }
}

void PlaceCrisisIcons(int32_t w) {
    for (int32_t i = 0; i < kCrisisIcons; ++i) {
        // The last one shares the place of the one before it.
        const int32_t slot = i == kCrisisIcons - 1 ? i - 1 : i;
        // With w = 1024, slot 0 stands at 1004, slot 1 at 972, slot 2 at 933 and slot 6 at 777.
        const int32_t x = slot == 0 ? w - 20 : w - 52 - 39 * (slot - 1);
        g_Icons[i].SetPosition(x, 30, g_Icons[i].GetZ());
    }
}

void ShowCrisisIcons(bool townShown, uint32_t flags) {
    for (CTownCrisisIcon& icon : g_Icons) {
        // A kind of -1 must be ruled out first, since as an unsigned mask it has all bits set and
        // would match any nonzero flags.
        const bool show =
            townShown && icon.GetKind() >= 0 && (flags & static_cast<uint32_t>(icon.GetKind())) != 0;
        // Only a change invalidates, so repeated calls with the same flags cause no redraw.
        if (icon.IsVisible() != show) {
            icon.SetVisible(show);
            icon.Invalidate();
        }
    }
}

void RemoveCrisisIcons(CScreen& screen) {
    for (CTownCrisisIcon& icon : g_Icons) {
        screen.RemoveChild(&icon);
        icon.Reset();
    }
}

CTownCrisisIcon& GetCrisisIcon(int32_t i) {
    // An index out of range answers the first icon, so the reference is valid for any argument.
    return g_Icons[i < 0 || i >= kCrisisIcons ? 0 : i];
}
