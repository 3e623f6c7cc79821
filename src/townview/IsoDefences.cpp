// The defence guns' towers with their flags and target markers, and the repair dock that shows
// the town's repair work.
#include <algorithm>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "fleet/FleetManager.h"
#include "townview/CreatureArray.h"
#include "townview/Fahne.h"
#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"
#include "world/Town.h"
#include "world/ProductionSlot.h"
#include "world/TownBusiness.h"
#include "world/World.h"

namespace {

// Where the flag stands on each of the ten gun looks, from the look's sprite top left.
struct GunClass {
    // Looks from 10 up have no entry here, and the code that places their flags falls back to an
    // offset of zero.
    POINT offsets[10]{};
    // Placed guns, each listed once and not owned; a gun takes itself out in its destructor.
    std::vector<CDefenceGun*> guns;
};

GunClass& Guns() {
    static GunClass guns;
    return guns;
}

// The flag's type in the creature factory.
constexpr int kFlagType = 30;

} // namespace

// Only the low 24 bits reach the screen: DrawLitFlag puts its own alpha in the top byte.
uint32_t CDefenceGun::s_tint = 0xFFFFFFFF;

// The flag goes first, while the owner handle it was spawned with is still registered. A gun that
// never raised a flag has handle 0 and nothing to release.
CDefenceGun::~CDefenceGun() {
    LowerFlag();
    std::vector<CDefenceGun*>& guns = Guns().guns;
    guns.erase(std::remove(guns.begin(), guns.end(), this), guns.end());
    if (m_handle) ReleaseFlagOwner(static_cast<uint32_t>(m_handle));
}

const std::vector<CDefenceGun*>& CDefenceGun::All() {
    return Guns().guns;
}

// Drops the flag offsets as well as the list, so flags raised before the looks are read again
// stand at offset zero. The guns themselves are not deleted.
void CDefenceGun::ClearAll() {
    Guns() = GunClass{};
}

void CDefenceGun::SetOwnerTint(uint32_t tint) {
    if (tint == s_tint) return;
    s_tint = tint;
    // The flags show the new colour.
    for (CDefenceGun* g : Guns().guns)
        if (CCreature* f = g->FlagFigure()) f->Invalidate();
}

// Takes block type 3 alone, comparing the four little-endian bytes without moving the cursor. On
// false p is untouched and the LET reader skips the block. An offset is kept relative to the
// sprite: a set at x 120 in a sprite that starts at x 100 stores 20.
bool CDefenceGun::ReadBlock(const uint8_t*& p, const uint8_t* end, CIsoGraphic& g) {
    if (end - p < 4 || p[0] != 3 || p[1] || p[2] || p[3]) return false;
    const uint8_t* q = p + 4;
    CAnimFrameSet set;
    if (!set.Read(q, end, g.mainTexture, g.snow)) return false;
    if (look < 10) Guns().offsets[look] = POINT{set.offX - g.sprite[0], set.offY - g.sprite[1]};
    p = q;
    return true;
}

// Looks the flag up by index at each use instead of keeping a pointer. The type test rejects an
// index that by now belongs to another kind of creature.
CCreature* CDefenceGun::FlagFigure() const {
    if (!m_flag || !g_pLightningView) return nullptr;
    CCreature* f = g_pLightningView->Creatures().Get(m_flag);
    return f && f->GetType() == kFlagType ? f : nullptr;
}

void CDefenceGun::Place(int32_t x, int32_t y) {
    std::vector<CDefenceGun*>& guns = Guns().guns;
    // Placing the same gun again only moves it; a second entry would make SetOwnerTint invalidate
    // its flag twice.
    if (std::find(guns.begin(), guns.end(), this) == guns.end()) guns.push_back(this);
    m_screenX = x;
    m_screenY = y;
    // Placed, the flag stands a half tile lower than once the gun has been rebuilt.
    if (CBuildState::GetBuildPhase() == 0) RaiseFlag(x, y, 2);
}

// Does nothing while a flag is up, so repeated calls are harmless. A smaller `less` moves the flag
// further left and up: with tiles 34 wide and a look 2 tiles wide, less 2 shifts it by 0 pixels
// and less 1 by 17 to the left.
void CDefenceGun::RaiseFlag(int32_t x, int32_t y, int32_t less) {
    const CIsoGraphic* g = GetGraphic();
    if (FlagFigure() || !g || g->strips.empty() || !g_pLightningView) return;
    // The handle is registered once, at the first flag, and reused by later ones until the gun is
    // destroyed.
    if (!m_handle) m_handle = static_cast<int32_t>(RegisterFlagOwner(this));
    const POINT off = look < 10 ? Guns().offsets[look] : POINT{0, 0};
    // The sprite's top left, from the anchor tile's bottom corner.
    const int32_t w = g->tilesW;
    int32_t fx = x + off.x - g_pLightningView->GetTileW() / 2 * (w - less);
    int32_t fy =
        y + off.y - (g_pLightningView->GetTileH() + 1) / 2 * (w - less) - g->strips[0].h - g->strips[0].y;
    g_pLightningView->ViewToScene(fx, fy);
    // Positions go to the creature in 16.16 fixed point, hence the shifts. When no creature can be
    // had, m_flag stays as it was and a later call tries again.
    if (CCreature* f = g_pLightningView->SpawnCreature(fx << 16, fy << 16, kFlagType,
                                                       static_cast<uint32_t>(m_handle), 64))
        m_flag = static_cast<uint16_t>(f->index);
}

void CDefenceGun::LowerFlag() {
    // Fetch the figure before clearing m_flag, because FlagFigure searches by that index.
    CCreature* f = FlagFigure();
    m_flag = 0;
    if (f && g_pLightningView) g_pLightningView->OnCreatureFinished(f);
}

// A nonzero `flag` leaves the town flag alone. Otherwise the flag is down while d is below t and
// goes up once d reaches t.
void CDefenceGun::SetProgress(int32_t d, int32_t t, int32_t x, int32_t y, int32_t flag) {
    CIsoBuilding::SetProgress(d, t, x, y, flag);
    if (flag) return;
    if (d >= t) {
        m_screenX = x;
        m_screenY = y;
        RaiseFlag(x, y, 1);
    } else {
        LowerFlag();
    }
}

void CDefenceGun::CoverFlag(int32_t dx, int32_t dy, int32_t w, int32_t h) {
    DrawOverFlag(dx, dy, w, h);
}

void CDefenceGun::DrawOverFlag(int32_t dx, int32_t dy, int32_t w, int32_t h) {
    DrawPoleOverFlag(dx, dy, w, h, 0xFFFFFFFF);
}

// Draws the flag again in the owner's colour at the given strength. Alpha is capped before the
// shift: 300 would otherwise lose its high bit and come out as 44.
void CDefenceGun::DrawLitFlag(int32_t alpha) {
    CCreature* f = FlagFigure();
    if (!f || alpha <= 0 || !g_pLightningView) return;
    const uint32_t previous =
        ryn_SetConstantColor((s_tint & 0x00FFFFFFu) | static_cast<uint32_t>(std::min(alpha, 255)) << 24);
    DrawCreatureFrame(f->GetAnimSet(), *f);
    ryn_SetConstantColor(previous);
    // Where the flag blows behind the pole, the pole stays in front, as dark as the town.
    const uint8_t d = f->direction;
    // Directions run round a byte circle, so the two tests together form one arc through zero, 193
    // to 255 and 0 to 63. The piece redrawn is 3 by 9 pixels and starts one pixel left of the
    // flag's position.
    if (d > 192 || d < 64) DrawPoleOverFlag(-1, 0, 3, 9, g_pLightningView->SceneTint() | 0xFF000000u);
}

// Copies a piece of the gun's own sprite back over the flag. The same dx and dy are added to
// source and target, so the pixels land where the tower already shows them. Colour and render
// source are put back afterwards because they are shared drawing state.
void CDefenceGun::DrawPoleOverFlag(int32_t dx, int32_t dy, int32_t w, int32_t h, uint32_t tint) {
    const CIsoGraphic* g = GetGraphic();
    CCreature* f = FlagFigure();
    if (!g || !f || !g->texture || !g_pLightningView || w <= 0 || h <= 0) return;
    POINT at{};
    f->GetPosition(at);
    const POINT off = look < 10 ? Guns().offsets[look] : POINT{0, 0};
    const uint32_t colour = ryn_SetConstantColor(tint);
    const int32_t previous = ryn_SetRenderSource(static_cast<int32_t>(g->texture));
    ryn_DrawBitmapRect(g->sprite[0] + off.x + dx, g->sprite[1] + off.y + dy,
                       at.x + dx + g_pLightningView->FigureOffsetX(),
                       at.y + dy + g_pLightningView->FigureOffsetY(), w, h);
    ryn_SetRenderSource(previous);
    ryn_SetConstantColor(colour);
}

RECT CDefenceGun::TargetMarkerRect() const {
    if (!g_pLightningView) return RECT{};
    int32_t l = m_markerX, t = m_markerY;
    // Scene to screen.
    l += g_pLightningView->GetX() - g_pLightningView->GetSceneOriginX();
    t += g_pLightningView->GetY() - g_pLightningView->GetSceneOriginY();
    return RECT{l, t, l + kMarkerW, t + kMarkerH};
}

void CDefenceGun::ShowTargetMarker(int32_t x, int32_t y) {
    const CIsoGraphic* g = GetGraphic();
    if (CBuildState::GetBuildPhase() != 0 || !g || g->strips.empty() || !g_pLightningView) return;
    // The old rectangle must be invalidated before the coordinates change, or the marker would
    // leave its image behind.
    if (m_marker.IsShown()) g_pLightningView->InvalidateSceneRect(TargetMarkerRect());
    m_marker.Show(g_FrameClock.frameTime);
    m_markerX = x - kMarkerW / 2;
    // The marker's lower edge rests on the top of the front corner's strip, the last one counted
    // in tilesW.
    m_markerY = y - kMarkerH - g->strips[static_cast<size_t>(g->tilesW - 1)].h;
    g_pLightningView->InvalidateSceneRect(TargetMarkerRect());
}

void CDefenceGun::StepTargetMarker() {
    if (!m_marker.Step(g_FrameClock.frameTime) || !g_pLightningView) return;
    g_pLightningView->InvalidateSceneRect(TargetMarkerRect());
}

void CDefenceGun::DrawTargetMarker(int32_t ox, int32_t oy) const {
    if (!m_marker.IsShown()) return;
    const RECT r = TargetMarkerRect();
    // The bars are 2 pixels thick and stop 4 pixels short of the corners, which makes the frame
    // look round.
    const int32_t l = r.left + ox, t = r.top + oy, cx = l + kMarkerW / 2, cy = t + kMarkerH / 2;
    // A red ring with a cross, fading in and out.
    const uint32_t previous = ryn_SetConstantColor(static_cast<uint32_t>(m_marker.alpha) << 24 | 0x00E02010u);
    ryn_FillSolidRect(l + 4, t, kMarkerW - 8, 2);
    ryn_FillSolidRect(l + 4, t + kMarkerH - 2, kMarkerW - 8, 2);
    ryn_FillSolidRect(l, t + 4, 2, kMarkerH - 8);
    ryn_FillSolidRect(l + kMarkerW - 2, t + 4, 2, kMarkerH - 8);
    ryn_FillSolidRect(cx - 1, t + 3, 2, kMarkerH - 6);
    ryn_FillSolidRect(l + 3, cy - 1, kMarkerW - 6, 2);
    ryn_SetConstantColor(previous);
}

// ---- repair dock ----

void CRepairDock::Update(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    // Update comes once per strip, but the work below is done for the front corner strip only, so
    // players step once a frame: in a look 3 tiles wide that is strip 2. A true result from the
    // build state ends the step here.
    if (CBuildState::Update(x, y, strip, g) || !g || strip != g->tilesW - 1 || !g_pLightningView) return;
    const uint8_t town = g_pLightningView->GetTownIndex();
    if (!g_pLightningView->IsTownShown() || town >= g_World.townCount) return;
    const CTown& t = g_World.towns[town];
    const IsoRect& s = g->strips[static_cast<size_t>(strip)];
    const int32_t left = x;
    // Gives null for a channel that is absent, has no clips or whose first clip has no frames, so
    // the callers need no checks of their own.
    auto firstClip = [&](size_t channel) -> const CAnimFrameSet* {
        return channel < g->channels.size() && !g->channels[channel].clips.empty() &&
                       !g->channels[channel].clips[0].frames.empty()
                   ? &g->channels[channel].clips[0]
                   : nullptr;
    };
    auto invalidate = [&](const CAnimFrameSet* clip, uint32_t frame) {
        int32_t r[4];
        if (!clip) return;
        clip->FrameRect(left, y, s, frame, r);
        if (r[2] > r[0]) g_pLightningView->InvalidateSceneRect(RECT{r[0], r[1], r[2], r[3]});
    };
    // The dock works while the yard holds a ship it builds or repairs, or a convoy parked for
    // repair.
    const bool busy = t.constructionChain < g_FleetManager.GetShipCount() ||
                      t.repairChain < g_FleetManager.GetShipCount() ||
                      t.parkedConvoys < g_FleetManager.convoyCapacity;
    // The still picture of channel 0 appears or vanishes with m_busy, so its area is redrawn only
    // when the state flips.
    if (busy != m_busy) {
        invalidate(firstClip(0), 0);
        m_busy = busy;
    }
    const bool working = IsAnimating() && m_busy;
    if (IsAnimating()) {
        int32_t sx = x, sy = y;
        g_pLightningView->ViewToScene(sx, sy);
        g_pLightningView->RequestBuildingSound(sx, sy, g->typeCode);
    }
    const uint32_t now = g_FrameClock.frameTotal;
    for (size_t i : {size_t{1}, size_t{2}, size_t{4}}) {
        if (i >= m_players.size() || !m_players[i] || i >= g->channels.size()) continue;
        // Channel 4 may run on after the work ends until it is back at frame 0, so its movement is
        // never cut off halfway. Channels 1 and 2 stop at once.
        const bool allowed = i == 4 ? m_busy || m_players[i]->frame != 0 : working;
        m_players[i]->Step(g->channels[i], left, y, s, allowed, now);
    }
    // The more hands at the dock, the more of its scaffolding stands.
    const CAnimFrameSet* activity = firstClip(3);
    const int32_t frame = BuildingEffects::RepairActivityFrame(
        t.slots[BUSINESS_REPAIR_DOCK].workers, activity ? static_cast<int32_t>(activity->frames.size()) : 0);
    // m_activity is one more than the frame drawn: 0 draws nothing, and 3 draws frame 2.
    if (frame != m_activity) {
        invalidate(activity, 0);
        m_activity = static_cast<uint8_t>(frame);
    }
}

void CRepairDock::DrawPlayers(int32_t x, int32_t y, int32_t strip) {
    const CIsoGraphic* g = GetGraphic();
    if (!g || CBuildState::GetBuildPhase() != 0 || strip < 0 ||
        static_cast<size_t>(strip) >= g->strips.size())
        return;
    const IsoRect& s = g->strips[static_cast<size_t>(strip)];
    // Strips right of the front corner start one strip width further right than the x passed in.
    const int32_t left = strip < g->tilesW ? x : x + s.w;
    auto clipOf = [&](size_t channel, uint32_t frame) {
        if (channel < g->channels.size() && !g->channels[channel].clips.empty())
            g->channels[channel].clips[0].DrawFrameInStrip(left, y, s, frame);
    };
    // The order of these calls is the stacking order, later channels covering earlier ones.
    // Channel 4 is drawn without a hidden test, so it also shows while it rests at frame 0.
    if (m_busy) clipOf(0, 0);
    for (size_t i : {size_t{1}, size_t{2}})
        if (i < m_players.size() && m_players[i] && !m_players[i]->IsHidden()) clipOf(i, m_players[i]->frame);
    if (m_activity != 0) clipOf(3, m_activity - 1u);
    if (m_players.size() > 4 && m_players[4]) clipOf(4, m_players[4]->frame);
}
