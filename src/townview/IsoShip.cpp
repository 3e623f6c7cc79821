// Ships in the town view.
#include "townview/IsoShip.h"

#include <algorithm>
#include <cmath>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/CreatureAnimation.h"
#include "townview/Fahne.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"

CCreatureVars CIsoShip::s_sets[80];
int32_t CIsoShip::s_labelHeight[4] = {};
std::vector<POINT> CIsoShip::s_mastPoints[4];
ShipMarkerSet CIsoShip::s_markers[5];
uint8_t CIsoShip::s_bounce = 0;
bool CIsoShip::s_bounceRising = true;
uint32_t CIsoShip::s_nextBounce = 0;
CIsoShip* CIsoShip::s_head = nullptr;
const uint16_t* CIsoShip::s_lastSelection = nullptr;

namespace {

constexpr int32_t kWake[4] = {52, 60, 40, 46};

uint32_t Now() {
    return g_FrameClock.frameTime;
}

int32_t Rand() {
    return ViewRandom().Next();
}

CShip* RecordOf(uint16_t ship) {
    return ship == 0xFFFF ? nullptr : g_FleetManager.GetShip(ship);
}

bool Bobs(uint16_t state) {
    return state == 0 || state == 1 || state == 6 || state == 7 || state == 8 || state == 9 || state == 12;
}

// The trailer's sprite set: value table, three header values, frames, an optional picture.
bool ReadMarkerSet(LcrCursor& c, ShipMarkerSet& out, uint32_t texture) {
    uint32_t a = 0, h[3] = {}, b = 0, size = 0;
    if (!c.Read32(a) || a > c.Left() / 4) return false;
    out.values.resize(a);
    for (int32_t& v : out.values) {
        uint32_t u;
        c.Read32(u);
        v = static_cast<int32_t>(u);
    }
    for (uint32_t& v : h)
        if (!c.Read32(v)) return false;
    b = h[2];
    if (b > c.Left() / 16) return false;
    out.frames.resize(b);
    for (CreatureFrame& f : out.frames) {
        uint32_t v[4];
        for (uint32_t& x : v)
            c.Read32(x);
        f = CreatureFrame{uint16_t(v[0]), uint16_t(v[1]), uint16_t(v[2]), uint16_t(v[3]), 0, 0};
    }
    if (!c.Read32(size) || size > c.Left()) return false;
    // Pictures of their own are not used by our files: the set draws from the ship's sheet.
    if (size > 0 && !c.Skip(size_t(size) + 4)) return false;
    out.texture = texture;
    return true;
}

} // namespace

// ---- course arrow ----

void CCourseArrow::SetLine(float fromX, float fromY, float toX, float toY) {
    static const float kTemplate[14] = {-10, 0, -10, 0, -20, 0, 0, -20, 20, 0, 10, 0, 10, 0};
    const float dx = toX - fromX, dy = toY - fromY;
    const float length = std::sqrt(dx * dx + dy * dy);
    float angle = 0;
    if (length > 0) {
        if (fromY >= toY)
            angle = std::acos(dx / length) - static_cast<float>(M_PI / 2);
        else
            angle = std::acos(-dx / length) + static_cast<float>(M_PI) - static_cast<float>(M_PI / 2);
    }
    std::array<float, 14> p;
    std::copy(kTemplate, kTemplate + 14, p.begin());
    if (length > 20)
        for (int i = 1; i <= 5; ++i)
            p[2 * i + 1] -= length - 20;
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 7; ++i) {
        const float x = p[2 * i], y = p[2 * i + 1];
        points[2 * i] = c * x + s * y + fromX;
        points[2 * i + 1] = c * y - s * x + fromY;
    }
}

void CCourseArrow::Draw(int32_t sx, int32_t sy) const {
    for (int i = 0; i < 7; ++i) {
        const int j = (i + 1) % 7;
        ryn_DrawLine(points[2 * i] - sx, points[2 * i + 1] - sy, points[2 * j] - sx, points[2 * j + 1] - sy);
    }
}

RECT CCourseArrow::Bounds(int32_t sx, int32_t sy) const {
    float l = points[0], t = points[1], r = points[0], b = points[1];
    for (int i = 1; i < 7; ++i) {
        l = std::min(l, points[2 * i]), r = std::max(r, points[2 * i]);
        t = std::min(t, points[2 * i + 1]), b = std::max(b, points[2 * i + 1]);
    }
    return RECT{static_cast<LONG>(std::floor(l)) - sx, static_cast<LONG>(std::floor(t)) - sy,
                static_cast<LONG>(std::ceil(r)) - sx + 1, static_cast<LONG>(std::ceil(b)) - sy + 1};
}

// ---- the ship ----

uint32_t CIsoShip::GreyOf(uint8_t level) {
    static const uint32_t kGrey[5] = {135, 165, 195, 225, 255};
    const uint32_t g = kGrey[std::min<uint8_t>(level, 4)];
    return 0xFF000000u | g << 16 | g << 8 | g;
}

uint32_t CIsoShip::ConditionPercent(int32_t condition, int32_t maxCondition) {
    if (maxCondition <= 0 || condition <= 0) return 0;
    int64_t p = int64_t(condition) * 100 / maxCondition;
    if (p != 0) --p;
    return static_cast<uint32_t>(std::min<int64_t>(p, 99));
}

CIsoShip::~CIsoShip() {
    if (flagHandle) ReleaseFlagOwner(flagHandle);
}

bool CIsoShip::Load(const char* fileName) {
    std::vector<uint8_t> bytes;
    if (!ReadIsoFile(fileName, bytes) || bytes.size() < 33) return false;
    LcrCursor c{bytes.data() + 29, bytes.data() + bytes.size()};
    uint32_t count = 0, v[4] = {};
    c.Read32(count);
    for (uint32_t i = 0; i < std::min<uint32_t>(count, 4); ++i)
        if (!c.Read32(v[i])) return false;
    const uint32_t kind = v[0] & 3, stage = std::min<uint32_t>(v[1], 4),
                   look = count >= 4 ? std::min<uint32_t>(v[3], 3) : 0;
    setIndex = static_cast<uint8_t>(kind * 20 + look * 5 + stage);
    s_labelHeight[kind] = static_cast<int32_t>(v[2]);
    const bool ok = LoadCreatureAnimationBytes(*this, bytes.data(), bytes.size(), s_sets[setIndex], 0);
    // Markers without a picture of their own draw from the ship's sheet; the mast points
    // become relative to the anchor by each direction's first frame.
    for (ShipMarkerSet& m : s_markers)
        if (!m.Empty() && !m.texture) m.texture = s_sets[setIndex].texture;
    const CCreatureVars& set = s_sets[setIndex];
    std::vector<POINT>& points = s_mastPoints[kind];
    if (!m_rawMast.empty() && set.IsLoaded()) {
        points.assign(m_rawMast.size(), POINT{0, 0});
        for (size_t d = 0; d < m_rawMast.size() && d < set.directions; ++d) {
            if (set.frames[d].empty()) continue;
            const CreatureFrame& f0 = set.frames[d][0];
            points[d] = POINT{m_rawMast[d].sx + (f0.dx - f0.sx), m_rawMast[d].sy + (f0.dy - f0.sy)};
        }
    }
    m_rawMast.clear();
    return ok;
}

bool CIsoShip::ReadTrailer(LcrCursor& c) {
    uint32_t kind = 0;
    if (!c.Read32(kind)) return false;
    // The trailer is read before the set takes its texture: the sheet's name is found again.
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
        return ReadMarkerSet(c, s_markers[kind == 5 ? 4 : kind], 0);
    case 4: {
        ShipMarkerSet mast;
        if (!ReadMarkerSet(c, mast, 0)) return false;
        m_rawMast = mast.frames;
        return true;
    }
    default:
        return CCreatureLoader::ReadTrailer(c);
    }
}

void CIsoShip::ReleaseAnimSet() {
    CMultiCreature::ReleaseAnimSet();
    s_head = nullptr;
    s_lastSelection = nullptr;
    for (ShipMarkerSet& m : s_markers)
        m = ShipMarkerSet{};
    for (auto& p : s_mastPoints)
        p.clear();
    s_bounce = 0;
    s_nextBounce = 0;
    s_bounceRising = true;
}

void CIsoShip::ComputeNameColour() {
    const CShip* s = RecordOf(ship);
    if (s && s->owner == g_Session.localMerchantIndex)
        nameColour = 0xFF0000FF;
    else if (s && s->state == 18)
        nameColour = 0xFF282828;
    else
        nameColour = 0xFFFFFFFF;
}

void CIsoShip::UpdateStateMarker() {
    const CShip* s = RecordOf(ship);
    const uint8_t shown =
        s && (s->state == 6 || s->state == 7 || s->state == 12 || s->state == 13 || (s->changeMarks & 1));
    if (shown != stateMarker) {
        stateMarker = shown;
        Invalidate();
    }
}

void CIsoShip::Place(int32_t px, int32_t py, uint8_t d, int16_t ownIndex, uint32_t parameter) {
    ship = static_cast<uint16_t>(parameter & 0xFFFF);
    ComputeNameColour();
    const uint32_t kind = (parameter >> 16) & 3, lookStage = std::min<uint32_t>((parameter >> 24) & 0xFF, 19);
    setIndex = static_cast<uint8_t>(kind * 20 + lookStage);
    uint32_t largest = 1;
    for (uint32_t i = 0; i < 20; ++i)
        largest = std::max(largest, s_sets[kind * 20 + i].largestParts);
    AllocLinks(largest);
    placedX = px >> 16;
    placedY = py >> 16;
    x = px;
    y = py;
    direction = d;
    phase = 0;
    index = ownIndex;
    EndCreatureMove(GetAnimSet(), *this, nullptr);
    next = s_head;
    s_head = this;
    UpdateStateMarker();
    flagHandle = RegisterFlagOwner(this);
    SpawnFlag();
    SyncCondition();
}

void CIsoShip::GetMastPoint(int32_t& mx, int32_t& my) {
    const std::vector<POINT>& points = s_mastPoints[Kind() % 4];
    const CCreatureVars* set = GetAnimSet();
    const uint32_t d = set->directions ? DirectionIndex(direction, set->directions) : 0;
    const POINT p = d < points.size() ? points[d] : POINT{0, -20};
    mx = (IntX() + p.x + bobX) << 16;
    my = (IntY() + p.y + bobY) << 16;
}

void CIsoShip::SpawnFlag() {
    if (flag || !g_pLightningView || Look() == 3) return;
    int32_t mx, my;
    GetMastPoint(mx, my);
    flag = g_pLightningView->SpawnCreature(
        mx, my, 30, flagHandle, 64, g_pLightningView->Creatures().FindFreeSlot(static_cast<uint32_t>(index)));
}

void CIsoShip::DropFlag() {
    if (!flag) return;
    CMultiCreature* f = flag;
    flag = nullptr;
    if (g_pLightningView) g_pLightningView->Creatures().OnCreatureFinished(f);
}

void CIsoShip::MoveFlag() {
    if (!flag) return;
    int32_t mx, my;
    GetMastPoint(mx, my);
    flag->SetPosition(mx, my, 64);
}

void CIsoShip::SyncCondition() {
    const CShip* s = RecordOf(ship);
    if (!s) return;
    const uint32_t p = ConditionPercent(s->condition, s->maxCondition);
    const bool detailed = g_pLightningView && g_pLightningView->GetDetailedDamage();
    const uint8_t look = detailed ? static_cast<uint8_t>(3 - p / 25) : 0;
    const uint8_t level = detailed ? 4 : static_cast<uint8_t>(std::min<uint32_t>(p / 10, 4));
    if (look != Look()) {
        RECT old;
        BeginCreatureMove(GetAnimSet(), *this, &old);
        setIndex = static_cast<uint8_t>(Kind() * 20 + look * 5 + setIndex % 5);
        EndCreatureMove(GetAnimSet(), *this, &old);
        if (look == 3)
            DropFlag();
        else
            SpawnFlag();
    }
    if (level != conditionLevel) {
        conditionLevel = level;
        Invalidate();
    }
}

RECT CIsoShip::SelectionMarkerRect() const {
    const ShipMarkerSet& m = s_markers[0];
    if (m.Empty() || !g_pLightningView) return RECT{0, 0, 0, 0};
    const int32_t ox = g_pLightningView->FigureOffsetX(), oy = g_pLightningView->FigureOffsetY();
    const int32_t y0 = IntY() - s_labelHeight[Kind() % 4] + bobY + oy;
    const CreatureFrame& f = m.frames[0];
    const int32_t left = IntX() + bobX - f.w / 2 + ox, top = y0 - s_bounce - f.h;
    return RECT{left, top, left + f.w, top + f.h};
}

void CIsoShip::MoveTo(int32_t nx, int32_t ny, uint8_t d, uint8_t stage) {
    stage = std::min<uint8_t>(stage, 4);
    if (nx == IntX() && ny == IntY() && d == direction && stage == setIndex % 5) return;
    RECT marker = selection ? SelectionMarkerRect() : RECT{0, 0, 0, 0};
    if (bobX || bobY) {
        Invalidate();
        bobX = bobY = 0;
    }
    RECT old;
    BeginCreatureMove(GetAnimSet(), *this, &old);
    direction = d;
    x = nx << 16;
    y = ny << 16;
    setIndex = static_cast<uint8_t>(setIndex - setIndex % 5 + stage);
    EndCreatureMove(GetAnimSet(), *this, &old);
    if (selection && g_pLightningView)
        g_pLightningView->InvalidateSceneRect(UnionRect(marker, SelectionMarkerRect()));
    MoveFlag();
}

void CIsoShip::Select() {
    selection = 2;
    if (g_pLightningView) g_pLightningView->InvalidateSceneRect(SelectionMarkerRect());
    markerAlpha = 50;
    nextUpdate = Now() + 20;
}

void CIsoShip::SetTrail(float fromX, float fromY, float toX, float toY, uint32_t fades) {
    if (g_pLightningView) {
        const int32_t sx = -g_pLightningView->FigureOffsetX(), sy = -g_pLightningView->FigureOffsetY();
        if (arrowOpacity) g_pLightningView->InvalidateSceneRect(arrow.Bounds(sx, sy));
        arrow.SetLine(fromX, fromY, toX, toY);
        g_pLightningView->InvalidateSceneRect(arrow.Bounds(sx, sy));
    } else {
        arrow.SetLine(fromX, fromY, toX, toY);
    }
    arrowFades = fades;
    arrowOpacity = 60;
    nextFade = Now() + 40;
}

bool CIsoShip::Update() {
    const uint32_t now = Now();
    // The click flash.
    if ((selection == 2 || selection == 3) && static_cast<int32_t>(now - nextUpdate) >= 0) {
        if (selection == 2) {
            markerAlpha = static_cast<uint8_t>(std::min(markerAlpha + 30, 255));
            if (markerAlpha >= 160) selection = 3;
        } else {
            markerAlpha = static_cast<uint8_t>(std::max(markerAlpha - 30, 0));
            if (markerAlpha <= 30) selection = 0;
        }
        if (g_pLightningView) g_pLightningView->InvalidateSceneRect(SelectionMarkerRect());
        nextUpdate = now + 20;
    }
    SyncCondition();
    const CShip* s = RecordOf(ship);
    if (s && (s->changeMarks & 0x400)) ComputeNameColour();
    // Bobbing on the water, with a ripple of the wake.
    if (s && Bobs(s->state) && selection != 2 && selection != 3 &&
        static_cast<int32_t>(now - nextUpdate) >= 0) {
        RECT old;
        GetCreatureBounds(old, GetAnimSet(), *this);
        old.left += bobX, old.right += bobX, old.top += bobY, old.bottom += bobY;
        bobX = std::clamp(bobX + Rand() % 3 - 1, -2, 2);
        bobY = std::clamp(bobY + Rand() % 3 - 1, -1, 1);
        RECT now2;
        GetCreatureBounds(now2, GetAnimSet(), *this);
        now2.left += bobX, now2.right += bobX, now2.top += bobY, now2.bottom += bobY;
        if (g_pLightningView) g_pLightningView->InvalidateSceneRect(UnionRect(old, now2));
        MoveFlag();
        Rand(); // the wake's ripple: the water effect is not shown by this view
        nextUpdate = now + static_cast<uint32_t>(Rand()) % 4000;
    }
    UpdateStateMarker();
    if (arrowOpacity && arrowFades && static_cast<int32_t>(now - nextFade) >= 0) {
        const uint32_t steps = 1 + (now - nextFade) / 40;
        arrowOpacity =
            static_cast<uint16_t>(std::max<int32_t>(0, arrowOpacity - static_cast<int32_t>(10 * steps)));
        nextFade += 40;
        if (static_cast<int32_t>(nextFade - now) <= 0) nextFade = now + 40;
        if (g_pLightningView)
            g_pLightningView->InvalidateSceneRect(
                arrow.Bounds(-g_pLightningView->FigureOffsetX(), -g_pLightningView->FigureOffsetY()));
    }
    return true;
}

void CIsoShip::RemoveFromScene() {
    DropFlag();
    if (arrowOpacity && g_pLightningView)
        g_pLightningView->InvalidateSceneRect(
            arrow.Bounds(-g_pLightningView->FigureOffsetX(), -g_pLightningView->FigureOffsetY()));
    if (selection && g_pLightningView) g_pLightningView->InvalidateSceneRect(SelectionMarkerRect());
    BeginCreatureMove(GetAnimSet(), *this, nullptr);
    for (CIsoShip** p = &s_head; *p; p = &(*p)->next)
        if (*p == this) {
            *p = next;
            break;
        }
    next = nullptr;
}

void CIsoShip::DrawInCell(uint8_t linkSlot) {
    const CCreatureVars* set = GetAnimSet();
    const uint32_t previous = ryn_SetConstantColor(GreyOf(conditionLevel));
    CCreaturePlacement at = *this;
    at.x += bobX << 16;
    at.y += bobY << 16;
    if (set->partsFlag)
        DrawCreaturePart(set, at, linkSlot);
    else
        DrawCreatureFrame(set, at);
    ryn_SetConstantColor(previous);
    DrawNextInCell(linkSlot);
}

void CIsoShip::DrawOverlayInCell(uint8_t linkSlot) {
    CCreaturePlacement at = *this;
    at.x += bobX << 16;
    at.y += bobY << 16;
    DrawCreatureOverlay(GetAnimSet(), at);
    overlayPending = at.overlayPending;
    DrawNextOverlayInCell(linkSlot);
}

void CIsoShip::CoverFlag(int32_t fx, int32_t fy, int32_t w, int32_t h) {
    DrawOverFlag(fx, fy, w, h);
}

void CIsoShip::DrawOverFlag(int32_t fx, int32_t fy, int32_t w, int32_t h) {
    const CCreatureVars* set = GetAnimSet();
    const CreatureFrame* f = CurrentFrame(set, *this);
    if (!f || !flag || !set->texture || !g_pLightningView) return;
    // The rectangle relative to the flag, in scene pixels, clipped to the frame.
    POINT fp;
    flag->GetPosition(fp);
    const int32_t fl = IntX() + bobX + f->dx, ft = IntY() + bobY + f->dy;
    const int32_t l = std::max(fp.x + fx, fl), t = std::max(fp.y + fy, ft);
    const int32_t r = std::min(fp.x + fx + w, fl + f->w), b = std::min(fp.y + fy + h, ft + f->h);
    if (l >= r || t >= b) return;
    const uint32_t previous = ryn_SetConstantColor(GreyOf(conditionLevel));
    const int32_t src = ryn_SetRenderSource(static_cast<int32_t>(set->texture));
    ryn_DrawBitmapRect(f->sx + (l - fl), f->sy + (t - ft), l + g_pLightningView->FigureOffsetX(),
                       t + g_pLightningView->FigureOffsetY(), r - l, b - t);
    ryn_SetRenderSource(src);
    ryn_SetConstantColor(previous);
}

void CIsoShip::DrawMarkers() {
    if (!selection || s_markers[0].Empty() || !s_markers[0].texture) return;
    const RECT r = SelectionMarkerRect();
    const CreatureFrame& f = s_markers[0].frames[0];
    const uint32_t previous = ryn_SetConstantColor((nameColour & 0xFFFFFF) | uint32_t(markerAlpha) << 24);
    const int32_t src = ryn_SetRenderSource(static_cast<int32_t>(s_markers[0].texture));
    ryn_DrawBitmapRect(f.sx, f.sy, r.left + (g_pLightningView ? 0 : 0), r.top, f.w, f.h);
    ryn_SetRenderSource(src);
    ryn_SetConstantColor(previous);
}

void CIsoShip::DrawTrail() {
    if (!arrowOpacity || !g_pLightningView) return;
    const uint32_t previous =
        ryn_SetConstantColor(0xFFFFFFu | uint32_t(std::min<uint16_t>(arrowOpacity, 255)) << 24);
    arrow.Draw(-g_pLightningView->FigureOffsetX(), -g_pLightningView->FigureOffsetY());
    ryn_SetConstantColor(previous);
}

void CIsoShip::GetSpriteRect(RECT& out) {
    const CreatureFrame* f = CurrentFrame(GetAnimSet(), *this);
    if (!f) {
        out = RECT{IntX(), IntY(), IntX(), IntY()};
        return;
    }
    out = RECT{IntX() + f->dx, IntY() + f->dy, IntX() + f->dx + f->w, IntY() + f->dy + f->h};
}

void CIsoShip::AnimateSelectionMarkers() {
    const uint32_t now = Now();
    if (static_cast<int32_t>(now - s_nextBounce) < 0) return;
    const ShipMarkerSet& m = s_markers[0];
    const int32_t n = m.values.size() > 0 ? m.values[0] : 3;
    const uint32_t period = m.values.size() > 1 ? static_cast<uint32_t>(std::max(m.values[1], 1)) : 80;
    std::vector<RECT> old;
    for (CIsoShip* s = s_head; s; s = s->next)
        old.push_back(s->selection ? s->SelectionMarkerRect() : RECT{0, 0, 0, 0});
    if (s_bounceRising) {
        if (s_bounce >= n) s_bounceRising = false;
        ++s_bounce;
    } else {
        if (s_bounce == 1) s_bounceRising = true;
        if (s_bounce) --s_bounce;
    }
    s_nextBounce = now + period;
    size_t i = 0;
    for (CIsoShip* s = s_head; s; s = s->next, ++i)
        if (s->selection && g_pLightningView)
            g_pLightningView->InvalidateSceneRect(UnionRect(old[i], s->SelectionMarkerRect()));
}

void CIsoShip::SyncSelection() {
    if (!g_pSideMenuShip) return;
    const uint16_t* ships = nullptr;
    const uint16_t count = g_pSideMenuShip->GetSelection(&ships, nullptr, false);
    if (ships == s_lastSelection) return;
    s_lastSelection = ships;
    for (CIsoShip* s = s_head; s; s = s->next) {
        const bool selected = ships && std::find(ships, ships + count, s->ship) != ships + count;
        if ((s->selection == 0) == !selected) continue;
        if (g_pLightningView) g_pLightningView->InvalidateSceneRect(s->SelectionMarkerRect());
        s->selection = selected ? 1 : 0;
        if (selected) s->ComputeNameColour();
        s->markerAlpha = 255;
        s->UpdateStateMarker();
    }
}
