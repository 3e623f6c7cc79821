/*
 * Drives the fast-forward overview as a modal run that is polled: Load fits the chart to the
 * display, Initialise sets the sea-to-screen scales, and GetModalResult refreshes markers and
 * texts and invalidates their areas, which Draw then paints. Markers store screen positions, so
 * they hold only for the scales they were built with. Mouse and keys merely raise a stop flag;
 * GetModalResult turns it into the end of the run and the request for normal time flow. Initialise
 * must come before each run, as nothing else clears that flag or sets the scales.
 */
#include "gamescreen/FastForwardScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "2DLib/FormatPositional.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextBlock.h"
#include "2DLib/TextureList.h"
#include "commands/GameCommand.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "gamescreen/GameScreen.h"
#include "maps/NavMap.h"
#include "world/Merchant.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {

// The merchant of an index, null when there is none: the world's own accessor does not check.
CMerchant* MerchantAt(uint32_t index) {
    return index < g_World.merchantCount && g_World.merchants ? &g_World.merchants[index] : nullptr;
}

// The left and right insets count from the display's right edge: at a width of 1024 the
// invalidated box spans x 724 to 984 and y 40 to 75.
constexpr int32_t kBoxLeftInset = 300;
constexpr int32_t kBoxRightInset = 40;
constexpr int32_t kBoxTop = 40;
constexpr int32_t kBoxBottom = 75;
constexpr uint32_t kLight = 0xffefd7c0u;
constexpr uint32_t kDark = 0xff000000u;
// The ship kinds' marker colours where the sea chart has no picture of a ship.
constexpr uint32_t kMarkerColours[4] = {0xffe0e0e0u, 0xffc0d8ffu, 0xffffe090u, 0xffffa0a0u};

// The sea chart's picture of a ship kind heading one way, when it has one.
bool ShipPicture(const CShipOverviewScreen::Marker& m, uint32_t* texture, TextureRect* r) {
    return g_pNavMap && g_pNavMap->GetShipFrame(m.kind, m.frame, texture, r);
}

bool Hotseat() {
    return g_GameSettings.gameKind == GAMEKIND_HOTSEAT;
}

// Draws nothing when the piece cannot be found. The render target and colour are the caller's to
// set; the source is put back afterwards.
void BlitPiece(int32_t textureNumber, int32_t piece, int32_t x, int32_t y) {
    uint32_t texture = 0;
    TextureRect r{0, 0, 0, 0};
    if (!g_TextureList.GetPiece(textureNumber, piece, &texture, &r)) return;
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(texture));
    ryn_DrawBitmapRect(r.x, r.y, x, y, r.width, r.height);
    ryn_SetRenderSource(previous);
}

} // namespace

void COverviewChart::Draw(int32_t dest, int32_t x, int32_t y, int32_t) {
    if (!IsVisible() || GetFrameCount() == 0) return;
    const int32_t frame = GetCurrentFrame();
    int32_t drawnW = 0, drawnH = 0;
    // A positive extent is required here because sx and sy divide by it.
    if (!GetFrameExtent(frame, drawnW, drawnH) || drawnW <= 0 || drawnH <= 0) return;
    const int32_t shownW = m_shownWidth > 0 ? m_shownWidth : drawnW;
    const int32_t shownH = m_shownHeight > 0 ? m_shownHeight : drawnH;
    // Picture x to screen x; each piece's edges are scaled, so neighbouring pieces meet.
    const auto sx = [&](int32_t v) { return static_cast<int32_t>(int64_t(v) * shownW / drawnW); };
    const auto sy = [&](int32_t v) { return static_cast<int32_t>(int64_t(v) * shownH / drawnH); };
    const int32_t ox = m_pos.x + x, oy = m_pos.y + y;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_SetConstantColor(0xffffffffu);
    for (int32_t i = 0; i < GetElementCount(frame); ++i) {
        AnimElement e{};
        CPackedTexture* packed = nullptr;
        int32_t piece = 0;
        if (!GetElement(frame, i, e) || !GetElementTexture(frame, i, packed, piece)) continue;
        uint32_t texture = 0;
        TextureRect r{0, 0, 0, 0};
        if (!g_TextureList.GetPiece(GetElementTextureNumber(frame, i), piece, &texture, &r)) continue;
        const int32_t left = ox + sx(e.x), top = oy + sy(e.y);
        const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
        // The size is the difference of two scaled edges, not a scaled size. With 1000 stretched
        // to 1500, a piece at x 3 of width 3 runs from 4 to 9 and its neighbour starts at 9;
        // scaling the width alone would give 4 and leave a gap.
        ryn_StretchBitmapRect(r.x, r.y, e.width, e.height, left, top, ox + sx(e.x + e.width) - left,
                              oy + sy(e.y + e.height) - top);
        ryn_SetRenderSource(previousSource);
    }
    ryn_SetConstantColor(previousColour);
    ryn_SetRenderDest(previousDest);
}

std::string GroupThousands(int32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%i", value);
    std::string rest = digits;
    std::string sign;
    // The sign is set aside so that it does not count as a digit; otherwise -123 would become
    // "-.123".
    if (!rest.empty() && rest[0] == '-') {
        sign = "-";
        rest.erase(0, 1);
    }
    std::string groups;
    // Groups are cut from the right: 1234567 leaves "1234" and ".567", then "1" and ".234.567".
    // Exactly three digits stay whole, so no dot ever leads.
    while (rest.size() > 3) {
        groups = "." + rest.substr(rest.size() - 3) + groups;
        rest.erase(rest.size() - 3);
    }
    return sign + rest + groups;
}

bool CShipOverviewScreen::Load(const char* file, int32_t number) {
    const bool ok = CScreen::Load(file, number);
    // The overview covers the whole display, whatever size its layout was drawn for; its
    // markers are scaled to the display as well.
    SetPosition(Point3{0, 0, GetZ()});
    SetSize(GetDisplayWidth(), GetDisplayHeight(), 1);
    SetID(kOverviewScreenId);
    char section[32];
    FormatPositional(section, sizeof section, "Screen%u", static_cast<uint32_t>(number));
    const int32_t anim = g_IniCache.GetInt(section, "AnimBGID", 0, file);
    m_font = g_IniCache.GetInt(section, "FontID", 0, file);
    m_layout = number;
    m_background.Load(file, anim);
    m_background.SetShownSize(GetDisplayWidth(), GetDisplayHeight());
    // Taken out before it is put in, so a repeated Load does not list the chart twice. Index 0
    // puts it beneath the other children.
    RemoveChild(&m_background);
    InsertChild(0, &m_background);
    return ok;
}

void CShipOverviewScreen::Initialise() {
    m_stop = 0;
    m_markers.clear();
    // Both factors are floating point and independent, so the sea is stretched to the display's
    // shape: 1200 pixels of width give 0.5 across, whatever the height gives.
    m_scaleX = GetDisplayWidth() / kSeaWidth;
    m_scaleY = GetDisplayHeight() / kSeaHeight;
    // The chart spans the display as the scales do.
    m_background.SetShownSize(GetDisplayWidth(), GetDisplayHeight());
    m_dateTick = 0xFFFFFFFFu;
    // Forces the first poll to format the cash and invalidate the status box, even when the amount
    // is unchanged or 0 and the date text is the same as in the last run.
    m_cashShown = false;
}

void CShipOverviewScreen::Release() {
    m_markers.clear();
    m_markers.shrink_to_fit();
    // The chart is unhooked before it is reset; the next Load inserts it again.
    RemoveChild(&m_background);
    m_background.Reset();
}

void CShipOverviewScreen::OnMouseEvent(POINT pt, int32_t code) {
    CScreen::OnMouseEvent(pt, code);
    // Acts on the button's release, and only raises the flag that the next GetModalResult reads.
    // In a hotseat game clicks do not end the run.
    if ((code == kMouseRightUp || code == kMouseLeftUp) && !Hotseat()) m_stop = 1;
}

void CShipOverviewScreen::Update() {
    g_FleetManager.ClearChangeFlags();
    g_Session.RunLockstep(static_cast<uint32_t>(g_FrameClock.frameTotal));
    CScreen::Update();
}

POINT CShipOverviewScreen::ToScreen(double seaX, double seaY) const {
    // Adding 0.5 rounds positions from zero upward to the nearest pixel: 801 at scale 0.5 gives
    // 401, where plain truncation would give 400.
    return POINT{static_cast<int32_t>(seaX * m_scaleX + 0.5), static_cast<int32_t>(seaY * m_scaleY + 0.5)};
}

RECT CShipOverviewScreen::MarkerRect(const Marker& m) const {
    // The 6 by 6 square is the starting value for when there is no sea chart to ask; a marker at x
    // 100 then covers 97 to 103. Draw uses this same rectangle, so the painted and the invalidated
    // areas agree.
    TextureRect r{0, 0, kShipMarkerSize, kShipMarkerSize};
    ShipPicture(m, nullptr, &r);
    const int32_t left = m.x - r.width / 2, top = m.y - r.height / 2;
    return RECT{left, top, left + r.width, top + r.height};
}

void CShipOverviewScreen::InvalidateMarkers() {
    for (const Marker& m : m_markers)
        g_ScreenList.InvalidateRect(MarkerRect(m));
}

void CShipOverviewScreen::InvalidateStatusBox() {
    const int32_t w = GetDisplayWidth();
    g_ScreenList.InvalidateRect(RECT{w - kBoxLeftInset, kBoxTop, w - kBoxRightInset, kBoxBottom});
}

void CShipOverviewScreen::RebuildMarkers() {
    m_markers.clear();
    const CMerchant* merchant = MerchantAt(g_Session.localMerchantIndex);
    if (!merchant) return;
    // The owner chain is bounded by the ship table, so a damaged chain cannot loop.
    uint32_t steps = 0;
    for (uint16_t i = merchant->firstShip; steps < g_FleetManager.shipCapacity; ++steps) {
        const CShip* ship = g_FleetManager.GetShip(i);
        if (!ship) break;
        // The ship's own state decides whether it gets a marker, not its leader's. Convoy members
        // each add one, so a convoy of three yields three markers on the same spot.
        if (ship->state == SHIP_AT_SEA || ship->state == SHIP_AT_SEA_B) {
            // The ship stands for itself unless both its convoy and that convoy's leader can be
            // found.
            const CShip* shown = ship;
            if (ship->convoy != CONVOY_NONE) {
                const CConvoy* convoy = g_FleetManager.GetConvoy(ship->convoy);
                if (const CShip* leader = convoy ? g_FleetManager.GetShip(convoy->leader) : nullptr)
                    shown = leader;
            }
            Marker m;
            m.kind = static_cast<uint8_t>(shown->type & 3);
            m.frame = shown->heading;
            const POINT at = ToScreen(shown->MapX(), shown->MapY());
            m.x = at.x;
            m.y = at.y;
            m_markers.push_back(m);
        }
        // The walk continues from the ship itself, not from the one shown: the leader's link would
        // skip ships or repeat them.
        i = ship->nextOfOwner;
    }
}

int32_t CShipOverviewScreen::GetModalResult() {
    if (g_pGameScreen) g_pGameScreen->UpdateMusic();
    // In a hotseat game the keys are left unread, and only a change of the time mode ends the run.
    if (!Hotseat()) {
        // All three are read so that none stays pending for the hub.
        const bool escape = ReadKeyState(VK_ESCAPE);
        const bool enter = ReadKeyState(VK_RETURN);
        const bool f12 = ReadKeyState(VK_F1 + 11);
        if (escape || enter || f12) m_stop = 1;
    }
    if (g_Session.timeMode != TIME_FLOW_FAST) m_stop = 1;
    if (m_stop) {
        // The return to normal speed goes out as a session command, with the other fields set to
        // keep their values. It is sent only while the clock runs.
        if (g_Session.clockRunning)
            g_Session.SendCommand(
                MakeTimeFlowMessage(TIME_FLOW_KEEP, TIME_FLOW_KEEP, TIME_FLOW_NORMAL, TIME_FLOW_KEEP));
        // Wipes the recorded key states so that the key which ended the run does not act on the
        // next screen too.
        std::memset(g_KeyTable, 0, sizeof g_KeyTable);
        return -3;
    }
    // Invalidated once at the old positions and once at the new ones; without the first call,
    // ships that moved or vanished would leave their pictures behind.
    InvalidateMarkers();
    RebuildMarkers();
    InvalidateMarkers();

    if (g_World.tick != m_dateTick) {
        const std::string date = FormatDate(g_World.tick);
        m_dateTick = g_World.tick;
        // Ticks can change without changing the formatted date, so the box is redrawn only when
        // the text differs.
        if (date != m_dateText) {
            InvalidateStatusBox();
            m_dateText = date;
        }
    }
    const CMerchant* merchant = MerchantAt(g_Session.localMerchantIndex);
    const int32_t cash = merchant ? merchant->cash : 0;
    if (!m_cashShown || cash != m_cash) {
        InvalidateStatusBox();
        m_cash = cash;
        m_cashShown = true;
        m_cashText = GroupThousands(cash);
    }
    g_Session.RunLockstep(static_cast<uint32_t>(g_FrameClock.frameTotal));
    return -1;
}

POINT CShipOverviewScreen::DateAt() const {
    TextureRect box{0, 0, 0, 0};
    g_TextureList.GetPiece(kStatusBoxTexture, 0, nullptr, &box);
    // Must match the position at which Draw prints the date. Without the box texture the width
    // counts as 0, which gives 17 pixels from the right edge.
    return POINT{GetDisplayWidth() - box.width / 2 - 17, 49};
}

void CShipOverviewScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (!IsVisible()) return;
    const int32_t sw = GetDisplayWidth();
    const int32_t sh = GetDisplayHeight();
    const RynRect area{x, y, x + sw, y + sh};
    if (!ryn_IsRectInClippingRegion(&area)) return;
    // The children, the chart among them, are painted first; towns, ships and the status box then
    // go on top in that order.
    CScreen::Draw(dest, x, y, z);

    const int32_t previousDest = ryn_SetRenderDest(dest);
    const uint32_t previousColour = ryn_SetConstantColor(0xffffffffu);
    // Towns: home town, kontor towns, the others.
    // The larger town markers go with the wide chart, on every display it is shrunk to.
    const bool wide = m_layout == kWideOverviewLayout;
    const int32_t markers = wide ? kTownMarkersWide : kTownMarkers;
    // Picks the marker piece by layout: the home town uses 3 and kontor towns 6 on the wide one, 1
    // and 2 otherwise. Piece 0 is for the rest, and a home town with a kontor counts as home.
    const int32_t variant = wide ? 3 : 1;
    uint8_t kontors[MAX_TOWNS] = {};
    g_Session.MarkKontorTowns(kontors, MAX_TOWNS);
    const CMerchant* merchant = MerchantAt(g_Session.localMerchantIndex);
    // Capped at MAX_TOWNS, the size of the kontors array indexed below.
    const uint32_t towns = std::min<uint32_t>(g_World.townCount, MAX_TOWNS);
    for (uint32_t t = 0; t < towns; ++t) {
        int32_t piece = 0;
        if (merchant && merchant->homeTown == t)
            piece = variant;
        else if (kontors[t])
            piece = 2 * variant;
        const TownMapInfo& info = townMapInfoTable[t];
        BlitPiece(markers, piece, static_cast<int32_t>(info.symbolX * m_scaleX),
                  static_cast<int32_t>(info.symbolY * m_scaleY));
    }
    // Ships: the sea chart's picture of each, heading its way.
    for (const Marker& m : m_markers) {
        const RECT at = MarkerRect(m);
        uint32_t texture = 0;
        TextureRect r{0, 0, 0, 0};
        if (ShipPicture(m, &texture, &r)) {
            // Set for every picture, because a plain square drawn before it leaves its own colour
            // behind.
            ryn_SetConstantColor(0xffffffffu);
            const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
            ryn_DrawBitmapRect(r.x, r.y, at.left, at.top, r.width, r.height);
            ryn_SetRenderSource(previousSource);
        } else {
            ryn_SetConstantColor(kMarkerColours[m.kind & 3]);
            ryn_FillSolidRect(at.left, at.top, at.right - at.left, at.bottom - at.top);
        }
    }
    // Status box with its shadow, the date and the cash.
    uint32_t boxTexture = 0;
    TextureRect box{0, 0, 0, 0};
    if (g_TextureList.GetPiece(kStatusBoxTexture, 0, &boxTexture, &box)) {
        const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(boxTexture));
        // The box is drawn twice: first in translucent black, 4 pixels right and down, as the
        // shadow, then in full colour over it.
        ryn_SetConstantColor(0x78000000u);
        ryn_DrawBitmapRect(box.x, box.y, sw - box.width - 36, 44, box.width, box.height);
        ryn_SetConstantColor(0xffffffffu);
        ryn_DrawBitmapRect(box.x, box.y, sw - box.width - 40, 40, box.width, box.height);
        ryn_SetRenderSource(previousSource);
    }
    // Stays 0 when the box texture is missing; the texts are still drawn, only further right.
    const int32_t half = box.width / 2;
    if (const CRynFont* font = GetFont(m_font)) {
        ryn_SetConstantColor(kLight);
        font->DrawText(dest, sw - half - 17, 49, m_dateText.c_str(), RYN_TEXT_LEFT);
        // The dark copy goes over the light one, shifted by a pixel, so a light edge remains
        // around the letters.
        ryn_SetConstantColor(kDark);
        font->DrawText(dest, sw - half - 18, 50, m_dateText.c_str(), RYN_TEXT_LEFT);
        ryn_SetConstantColor(0xffffffffu);
        BlitPiece(kCurrencySymbolTexture, 0, sw - half - 50, 52);
        ryn_SetConstantColor(kLight);
        // Right-aligned at the x where the currency symbol starts, so longer amounts grow
        // leftward, away from the symbol.
        font->DrawText(dest, sw - half - 50, 49, m_cashText.c_str(), RYN_TEXT_RIGHT);
        ryn_SetConstantColor(kDark);
        font->DrawText(dest, sw - half - 50, 50, m_cashText.c_str(), RYN_TEXT_RIGHT);
    }
    ryn_SetConstantColor(previousColour);
    ryn_SetRenderDest(previousDest);
}
