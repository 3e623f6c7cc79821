/*
 * Rolls a side menu down over the empty area when it opens, up again when it closes, and hands the
 * area from one menu to the next. Request decides what a switch means in the current state, Open
 * and Close start a roll, and UpdateScroll moves the offset from the elapsed time until the roll
 * is complete. OnClosed then passes control to the requested menu, if one waits. During a roll
 * Draw shows a picture of the menu, taken once by RenderToScrollTexture, instead of its live
 * contents. State, offset and start time belong to each menu; the pointers, textures and scroll
 * time in g_MenuBase are shared.
 */
#include "sidemenus/SideMenuBase.h"

#include <algorithm>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ScreenList.h"
#include "2DLib/Screen.h"
#include "commands/Session.h"
#include "gamescreen/GameScreen.h"
#include "sidemenus/SideMenu_Ship.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

// The merchant of an index, null when there is none: the world's own accessor does not check.
CMerchant* MerchantAt(uint32_t index) {
    return index < g_World.merchantCount && g_World.merchants ? &g_World.merchants[index] : nullptr;
}

// Starts and elapsed times of rolls are all taken from this one clock, so they can be subtracted
// from each other.
uint32_t Now() {
    return g_FrameClock.frameTime;
}

// A negative scroll time from the ini counts as 0, which makes a roll finish at its next step.
uint32_t ScrollTime() {
    return g_MenuBase.scrollMs > 0 ? static_cast<uint32_t>(g_MenuBase.scrollMs) : 0u;
}

// A texture that did not load, or a rectangle without size, draws nothing. The render source is
// put back, so callers may blit in the middle of their own drawing.
void Blit(const CPackedTexture& texture, int32_t srcX, int32_t srcY, int32_t x, int32_t y, int32_t w,
          int32_t h) {
    if (!texture.texture || w <= 0 || h <= 0) return;
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(texture.texture));
    ryn_DrawBitmapRect(srcX, srcY, x, y, w, h);
    ryn_SetRenderSource(previous);
}

// Without rectangles the result has no size, and Blit then skips the picture.
TextureRect FirstRect(const CPackedTexture& texture) {
    return texture.rects.empty() ? TextureRect{0, 0, 0, 0} : texture.rects[0];
}

} // namespace

// Unlike CMenuBase::Reset, which only drops the pointers, this also frees the textures and clears
// the area and the strip. The menu objects themselves are not touched.
void ResetMenuBase() {
    MenuBaseShared& s = g_MenuBase;
    s.requested = nullptr;
    s.current = nullptr;
    if (s.scrollTexture) ryn_FreeMemoryTexture(s.scrollTexture);
    s.scrollTexture = 0;
    s.scrollMs = 0;
    s.area = Point3{};
    s.rawX = s.rawY = s.areaWidth = 0;
    s.rowOrigin = Point3{};
    s.strip.Init();
    s.parchment.Free();
    s.background.Free();
    s.shadow.Free();
    s.separator.Free();
    s.fallback = 1;
}

CMenuBase::CMenuBase() : CMenuBase("CMenuBase") {}

// Reset also clears the shared pointers, so constructing any menu forgets the current and the
// requested one. Create the menus before SetInitial or Request names one of them.
CMenuBase::CMenuBase(const char* className) {
    (void)className;
    Reset();
}

// The shared pointers do not own their menus; without this they would dangle once a menu is
// destroyed.
CMenuBase::~CMenuBase() {
    if (g_MenuBase.current == this) g_MenuBase.current = nullptr;
    if (g_MenuBase.requested == this) g_MenuBase.requested = nullptr;
}

CString CMenuBase::GetClassName() const {
    return CString("CMenuBase");
}

void CMenuBase::Reset() {
    m_menuState = kMenuClosed;
    m_offset = 0;
    m_startTime = 0;
    m_parameter = 0;
    m_previousOffset = 0;
    m_shadow = 1;
    g_MenuBase.requested = nullptr;
    g_MenuBase.current = nullptr;
    // The texture itself stays with the style; only the shared pointers are forgotten.
    g_MenuBase.fallback = 1;
}

bool CMenuBase::LoadStyle() {
    MenuBaseShared& s = g_MenuBase;
    g_TextureList.Load(kSideMenuFile, kSideMenuTextureOwner);
    const char* section = "MENUBASE0";
    char files[512];
    if (g_IniCache.GetString(section, "Files", "./scripts/default.ini", files, sizeof files, kSideMenuFile) ==
        0)
        return false;
    const int32_t parchmentId = g_IniCache.GetInt(section, "ParchmentTexID", 0, kSideMenuFile);
    const int32_t backgroundId = g_IniCache.GetInt(section, "BackgroundTexID", 0, kSideMenuFile);
    const int32_t shadowId = g_IniCache.GetInt(section, "ShadowTexID", 0, kSideMenuFile);
    const int32_t separatorId = g_IniCache.GetInt(section, "SeparatorTexID", 0, kSideMenuFile);
    s.scrollMs = g_IniCache.GetInt(section, "ScrollMS", 0, kSideMenuFile);
    int32_t rx = 0, ry = 0, rz = 0;
    // When the triple cannot be read, the row origin keeps the value it had.
    if (ReadIniTriple(rx, ry, rz, section, "MenuRow2DPos", kSideMenuFile)) s.rowOrigin = Point3{rx, ry, rz};

    const std::string file = ini2d::Unquote(files);
    // Each result goes into its own variable, so one picture that fails does not keep the others
    // from loading; the && at the end only reports.
    const bool parchment = s.parchment.Load(file.c_str(), parchmentId);
    const bool background = s.background.Load(file.c_str(), backgroundId);
    const bool shadow = s.shadow.Load(file.c_str(), shadowId);
    const bool separator = s.separator.Load(file.c_str(), separatorId);
    s.strip.Load(kSideMenuFile, 1);
    if (CScreen* screen = g_ScreenList.GetActiveScreen()) screen->AddChild(&s.strip);
    return parchment && background && shadow && separator;
}

// The strip is taken off both the active screen and the game screen, since the active one may have
// changed after LoadStyle. Freeing the scroll texture also lets SetInitial work again.
void CMenuBase::UnloadStyle() {
    MenuBaseShared& s = g_MenuBase;
    if (CScreen* screen = g_ScreenList.GetActiveScreen()) screen->RemoveChild(&s.strip);
    if (g_pGameScreen) g_pGameScreen->RemoveChild(&s.strip);
    s.strip.Init();
    s.parchment.Free();
    s.background.Free();
    s.shadow.Free();
    s.separator.Free();
    if (s.scrollTexture) ryn_FreeMemoryTexture(s.scrollTexture);
    s.scrollTexture = 0;
    g_TextureList.Unload(kSideMenuFile, kSideMenuTextureOwner);
    s.scrollMs = 0;
}

// Works only until the first menu with a size has opened, because Open creates the scroll texture.
// The menu becomes current and visible but stays closed: nothing rolls until a Request.
void CMenuBase::SetInitial(CMenuBase* menu) {
    if (g_MenuBase.scrollTexture || !menu) return;
    g_MenuBase.current = menu;
    menu->SetVisible(true);
}

void CMenuBase::SetBasePosition(int32_t x, int32_t y, int32_t width) {
    MenuBaseShared& s = g_MenuBase;
    s.rawX = x;
    s.rawY = y;
    s.areaWidth = width;
    // The area begins below the strip, so the strip has to be loaded before its height can count
    // here.
    s.area = Point3{x, y + GetStripHeight(), 0};
    // The menu waiting to roll down goes along, or it would open at the old place.
    for (CMenuBase* m : {s.current, s.requested}) {
        // Both pointers can name the same menu, when it was requested again with another
        // parameter. Relayout then runs twice and must give the same result both times.
        if (!m) continue;
        m->CDrawable::SetPosition(s.area);
        m->Relayout();
    }
}

Point3 CMenuBase::GetOrigin() {
    const MenuBaseShared& s = g_MenuBase;
    return Point3{s.area.x + s.rowOrigin.x, s.area.y + s.rowOrigin.y, s.area.z + s.rowOrigin.z};
}

int32_t CMenuBase::GetStripHeight() {
    return g_MenuBase.strip.GetHeight();
}

// Picks a start time that keeps the offset where it is when the direction turns. With a scroll
// time of 400, a roll begun at 1000 and turned at 1100 is a quarter done; the result 2200 - 1000 -
// 400 = 800 makes 300 of 400 elapsed, and three quarters of the way back leaves the same quarter.
// A roll that has already run its full time simply starts now.
uint32_t CMenuBase::ReversedStart(uint32_t start, uint32_t now) {
    const uint32_t t = ScrollTime();
    if (now - start >= t) return now;
    return 2 * now - start - t;
}

// The strip's values follow the scroll time, so both change together: 400 passes 800 and 8.
void CMenuBase::StartStrip() {
    const int32_t t = static_cast<int32_t>(ScrollTime());
    g_MenuBase.strip.PlaySet(0, 2 * t, 0, t / 50, true);
}

// With no current menu the new one opens at once. Otherwise the current menu must roll up first:
// the wanted menu waits in requested, and OnClosed makes the switch. A further request during the
// roll replaces the waiting menu, so the last one wins. The same menu with a different parameter
// takes this way too, so it rolls up and opens again.
void CMenuBase::Request(CMenuBase* menu, uint32_t parameter) {
    MenuBaseShared& s = g_MenuBase;
    CMenuBase* c = s.current;
    const uint32_t now = Now();
    if (!c) {
        // Before the hub set an initial menu there is nothing to roll up.
        s.requested = nullptr;
        if (menu) {
            s.current = menu;
            menu->m_parameter = parameter;
            menu->CDrawable::SetPosition(s.area);
            menu->Relayout();
            menu->SetVisible(true);
            menu->Open();
        }
        return;
    }
    const bool showing = c->m_menuState == kMenuOpen || c->m_menuState == kMenuScrollingIn;
    if (menu == c && showing && parameter == c->m_parameter) return;
    if (menu) {
        Point3 pos;
        menu->GetPosition(pos);
        // Relayout is spared when the menu already stands at the area's position.
        if (static_cast<double>(pos.x) != static_cast<double>(s.area.x) ||
            static_cast<double>(pos.y) != static_cast<double>(s.area.y) ||
            static_cast<double>(pos.z) != static_cast<double>(s.area.z)) {
            menu->CDrawable::SetPosition(s.area);
            menu->Relayout();
        }
    }
    if (menu == c && parameter == c->m_parameter) {
        // Asking for the menu that is just rolling up turns the roll round at its present offset,
        // without taking a new picture.
        if (c->m_menuState == kMenuScrollingOut) {
            c->m_menuState = kMenuScrollingIn;
            c->m_startTime = ReversedStart(c->m_startTime, now);
        } else if (c->m_menuState == kMenuClosed) {
            // The current menu rolled up with nothing requested after it: it rolls down again.
            s.requested = nullptr;
            c->SetVisible(true);
            c->Open();
        }
        return;
    }
    s.requested = menu;
    // A closed menu has nothing to roll, yet the switch still runs through UpdateScroll and
    // OnClosed. A null request leaves it closed.
    if (c->m_menuState == kMenuClosed) {
        if (menu) {
            // Its roll counts as finished: the next step hands over.
            c->m_menuState = kMenuScrollingOut;
            c->m_startTime = now - ScrollTime();
        }
    } else if (showing) {
        c->Close();
    }
    if (menu) menu->m_parameter = parameter;
}

void CMenuBase::Show(uint32_t parameter) {
    Request(this, parameter);
}

// The scroll texture is created on first use with the size of the menu that opens first, and later
// menus share it. The picture is taken before the state changes, so what the menu shows must be
// ready when Open is called.
void CMenuBase::Open() {
    MenuBaseShared& s = g_MenuBase;
    if (!s.scrollTexture && GetWidth() > 0 && GetHeight() > 0)
        s.scrollTexture = ryn_CreateMemoryTexture(GetWidth(), GetHeight(), RYN_TEX_ALPHA);
    if (m_menuState != kMenuClosed) return;
    RenderToScrollTexture();
    StartStrip();
    m_menuState = kMenuScrollingIn;
    m_startTime = Now();
}

// An open menu gets a fresh picture, as its contents may have changed since it rolled down. A menu
// still rolling down keeps its picture and turns round where it is. In the other states the call
// does nothing.
void CMenuBase::Close() {
    if (m_menuState == kMenuOpen) {
        RenderToScrollTexture();
        StartStrip();
        m_menuState = kMenuScrollingOut;
        m_startTime = Now();
    } else if (m_menuState == kMenuScrollingIn) {
        m_menuState = kMenuScrollingOut;
        m_startTime = ReversedStart(m_startTime, Now());
    }
}

// Draws the menu as if it were open and without shadow, shifted by its own position so that its
// top left corner falls on the texture's. Draw is virtual, so the contents a derived menu paints
// for the open state are included. m_rendering makes Draw skip the clipping test, which concerns
// the screen. State, shadow, render target and clipping mode are all put back.
void CMenuBase::RenderToScrollTexture() {
    const uint32_t texture = g_MenuBase.scrollTexture;
    if (!texture) return;
    const int32_t previousMode = ryn_Get2dClippingMode();
    ryn_Set2dClippingMode(RYN_CLIP_NONE);
    const int32_t previousDest = ryn_SetRenderDest(static_cast<int32_t>(texture));
    const int32_t state = m_menuState;
    const uint8_t shadow = m_shadow;
    m_menuState = kMenuOpen;
    m_shadow = 0;
    m_rendering = true;
    Draw(static_cast<int32_t>(texture), -m_pos.x, -m_pos.y, 0);
    m_rendering = false;
    m_menuState = state;
    m_shadow = shadow;
    ryn_SetRenderDest(previousDest);
    ryn_Set2dClippingMode(previousMode);
}

// The end of a roll is tested before the offset moves, so the state changes on the call after the
// one that reached the full height or 0.
void CMenuBase::UpdateScroll() {
    if (m_menuState == kMenuScrollingIn && m_offset == GetHeight()) {
        m_menuState = kMenuOpen;
        g_MenuBase.strip.SetFrameSet(0);
        OnOpened();
        return;
    }
    if (m_menuState == kMenuScrollingOut && m_offset == 0) {
        m_menuState = kMenuClosed;
        g_MenuBase.strip.SetFrameSet(0);
        OnClosed();
        return;
    }
    if (m_menuState != kMenuScrollingIn && m_menuState != kMenuScrollingOut) return;
    m_previousOffset = m_offset;
    const int32_t h = GetHeight();
    const uint32_t t = ScrollTime();
    const uint32_t elapsed = Now() - m_startTime;
    // A scroll time of 0 switches at once.
    const int32_t r = t == 0 ? h
                             : static_cast<int32_t>(static_cast<float>(elapsed) / static_cast<float>(t) *
                                                    static_cast<float>(h));
    // At a height of 400 and a scroll time of 800, 200 elapsed give r = 100: the offset is 100 on
    // the way down and 300 on the way up. The clamps catch a late step that overshoots.
    if (m_menuState == kMenuScrollingIn)
        m_offset = std::min(r, h);
    else
        m_offset = std::max(h - r, 0);
    if (m_offset != m_previousOffset) {
        // The larger offset counts, because rolling up must repaint the rows just given back: from
        // 300 to 280 marks rows 0 to 299.
        const int32_t band = std::max(m_offset, m_previousOffset);
        SetDirtyRect(RECT{0, 0, GetWidth() - 1, band - 1});
    }
}

void CMenuBase::OnClosed() {
    MenuBaseShared& s = g_MenuBase;
    if (CMenuBase* r = s.requested) {
        // Hiding comes before showing, since both can be the same menu, which must end up visible.
        // The request is cleared before Open, so this roll does not trigger another switch.
        if (s.current) s.current->SetVisible(false);
        r->SetVisible(true);
        s.current = r;
        s.requested = nullptr;
        r->Open();
        return;
    }
    const bool isShipMenu =
        static_cast<const CDrawable*>(this) == static_cast<const CDrawable*>(g_pSideMenuShip);
    // With nothing waiting, the game screen selects the fallback ship group. The ship menu itself,
    // or a close with the fallback off, only sets the merchant's ship group list.
    if (!isShipMenu && s.fallback) {
        if (g_pGameScreen) g_pGameScreen->SelectShipGroup(kFallbackShipGroup);
    } else if (CMerchant* m = MerchantAt(g_Session.localMerchantIndex)) {
        m->SetShipGroupList(kFallbackShipGroup, 0, nullptr, false, false);
    }
}

// Skips the roll: Close runs first so that derived menus can tidy up, then the roll's end state is
// forced and OnClosed called directly. A waiting menu is still opened by it. The fallback is off
// during this call, so no ship group is selected on the game screen, and is on again afterwards.
void CMenuBase::CloseCurrentNow() {
    MenuBaseShared& s = g_MenuBase;
    s.fallback = 0;
    if (CMenuBase* c = s.current) {
        c->Close();
        c->m_offset = 0;
        c->m_previousOffset = 0;
        c->m_menuState = kMenuClosed;
        c->m_startTime -= ScrollTime();
        c->OnClosed();
        c->Invalidate();
    }
    s.strip.SetFrameSet(0);
    s.fallback = 1;
}

void CMenuBase::Invalidate() {
    CDrawable::Invalidate();
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CMenuBase::AddToRedrawRegion(const Point3& origin) {
    const bool rolling = m_menuState == kMenuScrollingIn || m_menuState == kMenuScrollingOut;
    if (!rolling) {
        CDrawable::AddToRedrawRegion(origin);
        return;
    }
    const int32_t left = origin.x + m_pos.x;
    const int32_t top = origin.y + m_pos.y;
    // Uses the larger of the two offsets, as UpdateScroll does, and adds nothing while that is
    // still 0.
    const RynRect band{left, top, left + m_size.x, top + std::max(m_offset, m_previousOffset)};
    if (band.bottom > band.top) ryn_AddClipRect_r(&band);
}

// Closed shows the background and its shadow, open the parchment alone, and any other state the
// rolling picture. The render target and colour are restored for the caller.
void CMenuBase::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t /*z*/) {
    if (!IsVisible()) return;
    const MenuBaseShared& s = g_MenuBase;
    const int32_t x = ox + m_pos.x;
    const int32_t y = oy + m_pos.y;
    const int32_t W = m_size.x;
    const int32_t H = m_size.y;
    if (!m_rendering) {
        const RynRect area{x, y, x + W, y + H};
        if (!ryn_IsRectInClippingRegion(&area)) return;
    }
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_SetConstantColor(0xffffffffu);
    // The pictures are made for the tallest area; a menu draws no further than its own size.
    const auto fit = [W, H](TextureRect r) {
        r.width = std::min(r.width, W);
        r.height = std::min(r.height, H);
        return r;
    };
    const TextureRect bg = fit(FirstRect(s.background));
    const TextureRect shadow = fit(FirstRect(s.shadow));
    switch (m_menuState) {
    case kMenuClosed:
        Blit(s.background, bg.x, bg.y, x, y, bg.width, bg.height);
        if (m_shadow) Blit(s.shadow, shadow.x, shadow.y, x, y, shadow.width, shadow.height);
        break;
    case kMenuOpen: {
        const TextureRect p = fit(FirstRect(s.parchment));
        Blit(s.parchment, p.x, p.y, x, y, p.width, p.height);
        break;
    }
    default: {
        const int32_t o = m_offset;
        if (o > 0 && s.scrollTexture) {
            const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(s.scrollTexture));
            // The lowest o rows of the picture go to the top of the area, so the menu seems to
            // slide down from under the strip. With H = 400 and o = 100, picture rows 300 to 399
            // appear at the top and the background continues from row 100.
            ryn_DrawBitmapRect(0, H - o, x, y, bg.width, o);
            ryn_SetRenderSource(previousSource);
        }
        if (bg.height > o) Blit(s.background, bg.x, bg.y + o, x, y + o, bg.width, bg.height - o);
        if (m_shadow) Blit(s.shadow, shadow.x, shadow.y, x, y, shadow.width, shadow.height);
        break;
    }
    }
    ryn_SetConstantColor(previousColour);
    ryn_SetRenderDest(previousDest);
}
