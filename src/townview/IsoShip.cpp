// Ships in the town view.
#include "townview/IsoShip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "commands/Session.h"
#include "2DLib/RynFont.h"
#include "fleet/FleetManager.h"
#include "maps/NavMapShared.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "sidemenus/ShipDisplay.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/SiegeShot.h"
#include "townview/CreatureAnimation.h"
#include "townview/Fahne.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"

// Keeps the ships of the town view and draws them with their flags, markers, labels and course
// arrows. Load fills sprite sets shared by all ships, and Place, which sizes its links from those
// sets, ties a figure to a fleet record and adds it to the list at s_head. After that Update polls
// the record for condition, owner and marks, while MoveTo changes position and heading. Both
// invalidate the old and new screen rectangles, and the drawing methods then paint from the stored
// state. RemoveFromScene takes the figure out of the list again.
CCreatureVars CIsoShip::s_sets[80];
// One height per kind, in pixels above the ship's position. Every file of a kind writes it, so the
// last one loaded counts for all its looks and stages.
int32_t CIsoShip::s_labelHeight[4] = {};
// Per kind, one point for each direction, relative to the ship's position. GetMastPoint uses a
// fixed point for directions that have none here.
std::vector<POINT> CIsoShip::s_mastPoints[4];
// Slot 0 is the selection marker and slots 1 to 4 are the state markers that StateMarkerSet
// chooses from.
ShipMarkerSet CIsoShip::s_markers[5];
// Height of the bouncing selection marker in pixels, shared so that all selected ships bounce in
// step.
uint8_t CIsoShip::s_bounce = 0;
bool CIsoShip::s_bounceRising = true;
uint32_t CIsoShip::s_nextBounce = 0;
// Head of the singly linked list of placed ships, newest first. The static passes over all ships
// walk it, so a ship must leave it before it is destroyed.
CIsoShip* CIsoShip::s_head = nullptr;
// The side menu's array as SyncSelection last saw it. It is only compared as an address and not
// read through.
const uint16_t* CIsoShip::s_lastSelection = nullptr;

namespace {

// Reach of the wake in pixels, by kind. DropWake divides by it to get a remainder, so no entry may
// be zero.
constexpr int32_t kWake[4] = {52, 60, 40, 46};
constexpr uint8_t kWakeHeight = 160;
// The scene's rows run 11/17 of the columns' pitch.
constexpr double kVerticalScale = 11.0 / 17.0;
// Names, info boxes: the view's label font.
constexpr int32_t kLabelFont = 1;

// Null also when the font exists but has no handle yet. The helpers below then fall back to a
// height of 12 and 6 pixels a character, so rectangles can still be worked out, while Text draws
// nothing.
const CRynFont* LabelFont() {
    const CRynFont* f = GetFont(kLabelFont);
    return f && f->GetHandle() ? f : nullptr;
}

int32_t LabelFontHeight() {
    const CRynFont* f = LabelFont();
    return f ? std::max<int32_t>(f->GetHeight(), 1) : 12;
}

RECT Empty() {
    return RECT{0, 0, 0, 0};
}

// Blend mode and colour are put back afterwards, so callers may mix this with tinted drawing.
void FillBox(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    const uint32_t blend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
    const uint32_t previous = ryn_SetConstantColor(colour);
    ryn_FillSolidRect(x, y, w, h);
    ryn_SetConstantColor(previous);
    ryn_SetBlendMode(blend);
}

// A one-pixel frame round the box (x, y, w, h).
void FrameBox(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    FillBox(x, y, w, 1, colour);
    FillBox(x, y + h - 1, w, 1, colour);
    // The sides leave out the first and last row, which the horizontal lines already cover. With a
    // translucent colour the corners would otherwise be blended twice and come out darker.
    FillBox(x, y + 1, 1, h - 2, colour);
    FillBox(x + w - 1, y + 1, 1, h - 2, colour);
}

void Text(int32_t x, int32_t y, const char* text, uint32_t colour) {
    const CRynFont* f = LabelFont();
    if (!f) return;
    const uint32_t previous = ryn_SetConstantColor(colour);
    ryn_SetFont(f->GetHandle());
    ryn_SetTextMode(RYN_TEXT_LEFT);
    ryn_DrawText(x, y, text);
    ryn_SetConstantColor(previous);
}

int32_t TextWidth(const char* text) {
    const CRynFont* f = LabelFont();
    return f ? f->GetTextWidth(text) : static_cast<int32_t>(std::strlen(text)) * 6;
}

uint32_t Now() {
    return g_FrameClock.frameTime;
}

int32_t Rand() {
    return ViewRandom().Next();
}

// 0xFFFF stands for no ship. Callers test the result for null before they use the record.
CShip* RecordOf(uint16_t ship) {
    return ship == 0xFFFF ? nullptr : g_FleetManager.GetShip(ship);
}

// Ships in other states keep the offset they last had, since only MoveTo sets it back to zero.
bool Bobs(uint16_t state) {
    return state == 0 || state == 1 || state == 6 || state == 7 || state == 8 || state == 9 || state == 12;
}

// The trailer's sprite set: value table, three header values, frames, an optional picture.
bool ReadMarkerSet(LcrCursor& c, ShipMarkerSet& out, uint32_t texture) {
    uint32_t a = 0, h[3] = {}, b = 0, size = 0;
    // Each value takes four bytes, so the count is held against the bytes left before the table is
    // resized. A damaged count can't ask for a huge table, and the reads in the loop need no check
    // of their own.
    if (!c.Read32(a) || a > c.Left() / 4) return false;
    out.values.resize(a);
    for (int32_t& v : out.values) {
        uint32_t u;
        c.Read32(u);
        v = static_cast<int32_t>(u);
    }
    for (uint32_t& v : h)
        if (!c.Read32(v)) return false;
    // The third header value is the number of frames. A frame takes 16 bytes, hence the division
    // in the next check.
    b = h[2];
    if (b > c.Left() / 16) return false;
    out.frames.resize(b);
    for (CreatureFrame& f : out.frames) {
        uint32_t v[4];
        for (uint32_t& x : v)
            c.Read32(x);
        // The file gives only four numbers per frame; the offsets stay zero, and marker positions
        // are worked out from the ship instead.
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
    // Seven points of an arrow pointing up: the tail at both ends of the list, the head in the
    // middle. Tail and neck coincide until the shaft is stretched.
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
    // Points 1 to 5, the head and neck, move out by the length beyond 20, so the head keeps its
    // size and the tip lands on the target. Lines of 20 or less keep the bare head, whose tip then
    // lies 20 from the start.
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

// Rounds outwards and adds one pixel right and bottom, because the rectangle's far edges are
// exclusive and the line's last pixel must be covered too. sx and sy are subtracted as in Draw, so
// both must get the same values.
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
    // Level 4 is full white and leaves the sprite's colours as they are; lower levels darken it.
    // Higher levels are taken as 4.
    static const uint32_t kGrey[5] = {135, 165, 195, 225, 255};
    const uint32_t g = kGrey[std::min<uint8_t>(level, 4)];
    return 0xFF000000u | g << 16 | g << 8 | g;
}

// Gives 0 to 99, one less than the true percentage, so that dividing by 25 yields 0 to 3 and can
// index a look. 100 of 100 gives 99, 50 of 100 gives 49, and 1 of 100 gives 0. The product is 64
// bits wide to keep large conditions from overflowing.
uint32_t CIsoShip::ConditionPercent(int32_t condition, int32_t maxCondition) {
    if (maxCondition <= 0 || condition <= 0) return 0;
    int64_t p = int64_t(condition) * 100 / maxCondition;
    if (p != 0) --p;
    return static_cast<uint32_t>(std::min<int64_t>(p, 99));
}

CIsoShip::~CIsoShip() {
    if (flagHandle) ReleaseFlagOwner(flagHandle);
}

// The class block is read first because it decides which shared set the animation is loaded into.
// While the animation loads, the trailer leaves markers without textures and mast points in sheet
// coordinates; both are completed here once the set is there.
bool CIsoShip::Load(const char* fileName) {
    // Kind, stage, label height and look: which of the shared sets the file fills.
    std::vector<uint32_t> block;
    if (!ReadLcrClassBlock(fileName, block)) return false;
    // A short block leaves the rest at zero, so older fields such as the look may be absent.
    uint32_t v[4] = {};
    std::copy_n(block.begin(), std::min<size_t>(block.size(), 4), v);
    const uint32_t kind = v[0] & 3, stage = std::min<uint32_t>(v[1], 4),
                   look = block.size() >= 4 ? std::min<uint32_t>(v[3], 3) : 0;
    // Each kind has 20 sets, four looks of five stages. Kind 2, look 1, stage 3 gives 40 + 5 + 3 =
    // 48; the largest index is 60 + 15 + 4 = 79.
    setIndex = static_cast<uint8_t>(kind * 20 + look * 5 + stage);
    s_labelHeight[kind] = static_cast<int32_t>(v[2]);
    const bool ok = LoadCreatureAnimation(*this, fileName, s_sets[setIndex], 0);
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
            // Taking off the frame's corner on the sheet and adding its drawing offset turns a
            // sheet position into one relative to the ship. With a mast at 230, a frame at 200 and
            // an offset of -40, the result is -10.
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
        // Trailer kind 5 goes to slot 4, because kind 4 holds the mast points and is no marker.
        // The slots are shared, so a later file's marker replaces an earlier one.
        return ReadMarkerSet(c, s_markers[kind == 5 ? 4 : kind], 0);
    case 4: {
        ShipMarkerSet mast;
        if (!ReadMarkerSet(c, mast, 0)) return false;
        // Kept aside in raw form, as Load needs the set's frames to convert them.
        m_rawMast = mast.frames;
        return true;
    }
    default:
        return CCreatureLoader::ReadTrailer(c);
    }
}

// Clears state shared by all ships, not only this one. The list is dropped without touching the
// ships in it, and the markers go too because they borrow textures from the ships' sheets.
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

// The order of the tests matters: the player's own ship is blue whatever its state, and state 18
// wins over the red of other human players. The colour tints the selection marker; the name label
// itself is written in black.
void CIsoShip::ComputeNameColour() {
    const CShip* s = RecordOf(ship);
    if (s && s->owner == g_Session.localMerchantIndex)
        nameColour = 0xFF0000FF;
    else if (s && s->state == 18)
        nameColour = 0xFF282828;
    else if (s && navmap::IsHumanMerchant(s->owner))
        nameColour = 0xFFFF0000;
    else
        nameColour = 0xFFFFFFFF;
}

bool CIsoShip::IsOwn() const {
    const CShip* s = RecordOf(ship);
    return s && s->owner == g_Session.localMerchantIndex;
}

// Looks the actor up again at each call instead of trusting the stored pointer, which may outlive
// its battle. Once the ship isn't found the pointer stays null, since only Place sets it anew.
CShipActor* CIsoShip::Actor() {
    if (!battleActor) return nullptr;
    CShipActor* a = nullptr;
    if (g_pLightningView && g_pLightningView->IsSeaBattleShown())
        if (CSeaBattle* b = g_BattleTable.GetBattle(g_BattleTable.shownBattle)) a = b->FindActorOfShip(ship);
    battleActor = a;
    return a;
}

void CIsoShip::UpdateStateMarker() {
    const CShip* s = RecordOf(ship);
    // The hub clears the fleet's change marks every frame: a name mark set now, on the ship or
    // on its convoy's leader, marks the ship for this frame.
    bool shown =
        s && (s->state == 6 || s->state == 7 || s->state == 12 || s->state == 13 || (s->changeMarks & 1));
    if (!shown && s && s->convoy != 0xFFFF)
        if (const CConvoy* c = g_FleetManager.GetConvoy(s->convoy))
            if (const CShip* leader = RecordOf(c->leader)) shown = (leader->changeMarks & 1) != 0;
    if (!shown)
        if (const CShipActor* a = Actor()) shown = (a->flags & 0x20) != 0;
    if (shown != (stateMarker != 0)) {
        // The rectangle is empty while the marker is off, so taking it before and after the switch
        // covers both appearing and vanishing.
        const RECT before = StateMarkerRect();
        stateMarker = shown;
        if (g_pLightningView) g_pLightningView->InvalidateSceneRect(UnionRect(before, StateMarkerRect()));
    }
}

// States 6 and 7 come before the battle flag, and that before states 12 and 13; slot 3 serves what
// remains, such as a name mark. Null for an empty set lets callers take frame 0 without another
// check.
const ShipMarkerSet* CIsoShip::StateMarkerSet() {
    const CShip* s = RecordOf(ship);
    const uint16_t state = s ? s->state : 0;
    const CShipActor* a = Actor();
    const ShipMarkerSet* m = nullptr;
    if (state == 6 || state == 7)
        m = &s_markers[1];
    else if (a && (a->flags & 0x20))
        m = &s_markers[4];
    else if (state == 12 || state == 13)
        m = &s_markers[2];
    else
        m = &s_markers[3];
    return m->Empty() ? nullptr : m;
}

RECT CIsoShip::StateMarkerRect() const {
    if (!stateMarker || !g_pLightningView) return Empty();
    const ShipMarkerSet* m = const_cast<CIsoShip*>(this)->StateMarkerSet();
    if (!m) return Empty();
    const int32_t ox = g_pLightningView->FigureOffsetX(), oy = g_pLightningView->FigureOffsetY();
    const int32_t y0 = IntY() - s_labelHeight[Kind() % 4] + bobY + oy;
    const CreatureFrame& f = m->frames[0];
    // Hangs one frame height below the label line, centred on the ship, and follows its bob.
    const int32_t left = IntX() + bobX - f.w / 2 + ox, top = y0 + f.h;
    return RECT{left, top, left + f.w, top + f.h};
}

RECT CIsoShip::NameLabelRect() const {
    const CShip* s = RecordOf(ship);
    if (!g_pLightningView || !s || !IsOwn()) return Empty();
    const int32_t ox = g_pLightningView->FigureOffsetX(), oy = g_pLightningView->FigureOffsetY();
    const int32_t y0 = IntY() - s_labelHeight[Kind() % 4] + bobY + oy;
    // One byte more than the stored name and zeroed, so a name that fills its field still ends in
    // a null.
    char name[SHIP_NAME_SIZE + 1] = {};
    std::memcpy(name, s->name, SHIP_NAME_SIZE);
    // A name being changed may grow: room for the longest.
    const int32_t w = (s->changeMarks & 0x401) ? 108 : TextWidth(name), h = LabelFontHeight();
    // Two pixels wider on each side than the text, to match the frame that DrawNameLabel draws.
    // Both must change together.
    const int32_t left = IntX() - w / 2 + bobX + ox - 2;
    return RECT{left, y0 - 2, left + w + 4, y0 - 2 + h + 4};
}

// A fixed width of 175 pixels spares measuring the contents. The bob is left out, as it is in
// DrawInfoBox, so the box stays still while the ship rocks.
RECT CIsoShip::InfoBoxRect() const {
    if (!g_pLightningView || !battleActor) return Empty();
    const int32_t ox = g_pLightningView->FigureOffsetX(), oy = g_pLightningView->FigureOffsetY();
    const int32_t h = LabelFontHeight();
    const int32_t top = IntY() - s_labelHeight[Kind() % 4] + oy + 4 * h / 3 - 2;
    return RECT{IntX() + ox - 87, top, IntX() + ox + 88, top + h + 4};
}

// Everything drawn beside the hull. Callers take it before and after a change, as each part
// depends on position, bob and state.
RECT CIsoShip::MarkerRects() const {
    RECT r = UnionRect(NameLabelRect(), InfoBoxRect());
    r = UnionRect(r, StateMarkerRect());
    if (selection) r = UnionRect(r, SelectionMarkerRect());
    return r;
}

// The parameter packs the ship in its low 16 bits, the kind in bits 16 and 17, and look and stage
// together in the top byte. 0x07020012 means ship 18, kind 2 and set 40 + 7 = 47, that is look 1,
// stage 2. Positions are 16.16 fixed point.
void CIsoShip::Place(int32_t px, int32_t py, uint8_t d, int16_t ownIndex, uint32_t parameter) {
    ship = static_cast<uint16_t>(parameter & 0xFFFF);
    ComputeNameColour();
    const uint32_t kind = (parameter >> 16) & 3, lookStage = std::min<uint32_t>((parameter >> 24) & 0xFF, 19);
    setIndex = static_cast<uint8_t>(kind * 20 + lookStage);
    // Links are allocated for the largest of the kind's 20 sets, so a later change of look or
    // stage never needs more than there are.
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
    // Enters the figure in the scene, so position, direction and set must be final by now.
    EndCreatureMove(GetAnimSet(), *this, nullptr);
    next = s_head;
    s_head = this;
    // A ship already selected in the side menu shows its marker from the start.
    if (g_pSideMenuShip) {
        const uint16_t* ships = nullptr;
        const uint16_t count = g_pSideMenuShip->GetSelection(&ships, nullptr, false);
        if (ships && std::find(ships, ships + count, ship) != ships + count) {
            selection = 1;
            markerAlpha = 255;
        }
    }
    // The one place where a battle actor is first attached. It comes before the state marker,
    // which looks at the actor's flags.
    if (g_pLightningView && g_pLightningView->IsSeaBattleShown())
        if (CSeaBattle* b = g_BattleTable.GetBattle(g_BattleTable.shownBattle))
            battleActor = b->FindActorOfShip(ship);
    UpdateStateMarker();
    if (g_pLightningView) g_pLightningView->InvalidateSceneRect(MarkerRects());
    // The handle must exist before SpawnFlag, which passes it to the new flag. It is kept until
    // the destructor, so the flag can go and come back under the same handle.
    flagHandle = RegisterFlagOwner(this);
    SpawnFlag();
    SyncCondition();
}

void CIsoShip::GetMastPoint(int32_t& mx, int32_t& my) {
    const std::vector<POINT>& points = s_mastPoints[Kind() % 4];
    const CCreatureVars* set = GetAnimSet();
    const uint32_t d = set->directions ? DirectionIndex(direction, set->directions) : 0;
    // Without a point for this direction the flag sits 20 pixels above the ship's position.
    const POINT p = d < points.size() ? points[d] : POINT{0, -20};
    mx = (IntX() + p.x + bobX) << 16;
    my = (IntY() + p.y + bobY) << 16;
}

// Does nothing if a flag is already there, so it may be called after any change of look. Look 3,
// the worst damage, carries no flag.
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
    // Cleared before the view is told, so that nothing reached from that call finds the old
    // pointer here.
    flag = nullptr;
    if (g_pLightningView) g_pLightningView->Creatures().OnCreatureFinished(f);
}

void CIsoShip::MoveFlag() {
    if (!flag) return;
    int32_t mx, my;
    GetMastPoint(mx, my);
    flag->SetPosition(mx, my, 64);
}

// Damage shows in one of two ways. With detailed damage the look changes and the tint stays at
// full brightness; otherwise the look stays 0 and the hull darkens below about 40 percent.
void CIsoShip::SyncCondition() {
    const CShip* s = RecordOf(ship);
    if (!s) return;
    const uint32_t p = ConditionPercent(s->condition, s->maxCondition);
    const bool detailed = g_pLightningView && g_pLightningView->GetDetailedDamage();
    // p of 75 to 99 gives look 0, 50 to 74 look 1, 25 to 49 look 2 and less than 25 look 3. As p
    // is one below the true percentage, exactly 75 percent already shows look 1.
    const uint8_t look = detailed ? static_cast<uint8_t>(3 - p / 25) : 0;
    const uint8_t level = detailed ? 4 : static_cast<uint8_t>(std::min<uint32_t>(p / 10, 4));
    if (look != Look()) {
        RECT old;
        // The set may only change between these two calls: the first takes the figure out with its
        // old frame, the second enters it with the new one. The flag follows afterwards because
        // SpawnFlag tests the new look.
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
    // Sits on top of the label line and rises with s_bounce. It doesn't depend on selection, so it
    // can be invalidated just as well after the marker is switched off.
    const int32_t left = IntX() + bobX - f.w / 2 + ox, top = y0 - s_bounce - f.h;
    return RECT{left, top, left + f.w, top + f.h};
}

RECT CIsoShip::TownMapMarker() const {
    RECT r{0, 0, 0, 0};
    if (g_pTownMap && g_pTownMap->IsVisible()) g_pTownMap->GetMarkerRect(*this, r);
    return r;
}

void CIsoShip::InvalidateTownMapMarker(const RECT& old) const {
    if (g_pTownMap) g_pTownMap->InvalidateMarker(UnionRect(old, TownMapMarker()));
}

void CIsoShip::MoveTo(int32_t nx, int32_t ny, uint8_t d, uint8_t stage) {
    stage = std::min<uint8_t>(stage, 4);
    // Nothing is redrawn when neither position, direction nor stage changes, and the ship then
    // keeps its bob.
    if (nx == IntX() && ny == IntY() && d == direction && stage == setIndex % 5) return;
    // Both rectangles must be taken before anything moves, or the old markers would be left on the
    // screen.
    const RECT mapMarker = TownMapMarker();
    const RECT marker = MarkerRects();
    if (bobX || bobY) {
        // The frame as drawn, off its position by the bob.
        InvalidateCreature(nullptr, GetAnimSet(), BobbedPlacement());
        bobX = bobY = 0;
    }
    RECT old;
    BeginCreatureMove(GetAnimSet(), *this, &old);
    direction = d;
    x = nx << 16;
    y = ny << 16;
    // Replaces only the stage and keeps kind and look: set 48 with stage 1 becomes 48 - 3 + 1 =
    // 46.
    setIndex = static_cast<uint8_t>(setIndex - setIndex % 5 + stage);
    EndCreatureMove(GetAnimSet(), *this, &old);
    if (g_pLightningView) g_pLightningView->InvalidateSceneRect(UnionRect(marker, MarkerRects()));
    // Comes after the bob is cleared and the new direction set, since the mast point depends on
    // both.
    MoveFlag();
    InvalidateTownMapMarker(mapMarker);
}

// Starts the flash that Update runs. selection is 0 for none, 1 for a steady marker, 2 while the
// flash brightens and 3 while it fades.
void CIsoShip::Select() {
    selection = 2;
    if (g_pLightningView) g_pLightningView->InvalidateSceneRect(SelectionMarkerRect());
    markerAlpha = 50;
    nextUpdate = Now() + 20;
}

void CIsoShip::SetTrail(float fromX, float fromY, float toX, float toY, uint32_t fades) {
    if (g_pLightningView) {
        const int32_t sx = -g_pLightningView->FigureOffsetX(), sy = -g_pLightningView->FigureOffsetY();
        // An arrow still showing is invalidated at its old place before SetLine overwrites its
        // points.
        if (arrowOpacity) g_pLightningView->InvalidateSceneRect(arrow.Bounds(sx, sy));
        arrow.SetLine(fromX, fromY, toX, toY);
        g_pLightningView->InvalidateSceneRect(arrow.Bounds(sx, sy));
    } else {
        arrow.SetLine(fromX, fromY, toX, toY);
    }
    // With zero the arrow stays at its starting opacity until it is replaced or the ship changes
    // hands.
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
    if (s && g_pLightningView) {
        // The call to Actor also refreshes battleActor, on which InfoBoxRect relies.
        if (Actor() && (s->changeMarks & (0x2 | 0x100 | 0x400 | 0x10)))
            g_pLightningView->InvalidateSceneRect(InfoBoxRect());
        if (s->changeMarks & 1) g_pLightningView->InvalidateSceneRect(NameLabelRect());
    }
    if (s && (s->changeMarks & 0x400)) {
        ComputeNameColour();
        // Its square on the town map takes the new colour.
        InvalidateTownMapMarker(RECT{0, 0, 0, 0});
        // The ship changed hands: no course arrow, markers afresh.
        if (g_pLightningView) {
            // The arrow's area is invalidated while it still has opacity; after the zero below
            // nothing would show that it had been drawn.
            if (arrowOpacity)
                g_pLightningView->InvalidateSceneRect(
                    arrow.Bounds(-g_pLightningView->FigureOffsetX(), -g_pLightningView->FigureOffsetY()));
            if (selection) g_pLightningView->InvalidateSceneRect(SelectionMarkerRect());
            g_pLightningView->InvalidateSceneRect(NameLabelRect());
        }
        arrowOpacity = 0;
        UpdateStateMarker();
    }
    // Bobbing on the water, with a ripple of the wake.
    if (s && Bobs(s->state) && selection != 2 && selection != 3 &&
        static_cast<int32_t>(now - nextUpdate) >= 0) {
        RECT old;
        GetCreatureBounds(old, GetAnimSet(), BobbedPlacement());
        const RECT oldMarkers = MarkerRects();
        // The offset wanders from its last value and stays within 2 pixels sideways and 1 up or
        // down. x and y aren't touched, so the ship's cell in the scene remains the same.
        bobX = std::clamp(bobX + Rand() % 3 - 1, -2, 2);
        bobY = std::clamp(bobY + Rand() % 3 - 1, -1, 1);
        RECT now2;
        GetCreatureBounds(now2, GetAnimSet(), BobbedPlacement());
        if (g_pLightningView) {
            g_pLightningView->InvalidateSceneRect(UnionRect(old, now2));
            g_pLightningView->InvalidateSceneRect(UnionRect(oldMarkers, MarkerRects()));
        }
        MoveFlag();
        DropWake();
        // A random wait of 0 to 3999 keeps the ships from rocking in step.
        nextUpdate = now + static_cast<uint32_t>(Rand()) % 4000;
    }
    UpdateStateMarker();
    if (arrowOpacity && arrowFades && static_cast<int32_t>(now - nextFade) >= 0) {
        // Makes up for missed steps after a slow frame. Due at 1000 and called at 1090, it counts
        // 1 + 90 / 40 = 3 steps, so 60 drops to 30; the next due time of 1040 has also passed and
        // becomes 1130.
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

void CIsoShip::DropWake() {
    // A ring somewhere along the wake behind the hull, a little to either side.
    const int32_t r = Rand();
    const int32_t d = r % kWake[Kind() % 4];
    const double sn = SiegeSin(direction), cs = SiegeCos(direction);
    const double v = kVerticalScale;
    // The parity of the frame time picks the sign, which mirrors the whole offset through the
    // ship's position.
    const double side = (g_FrameClock.frameTime & 1) ? 1.0 : -1.0;
    // Sine and cosine are scaled by 65536, so d = 50 at full sine gives 50 * 0.8 = 40 pixels. The
    // y part is also shortened by the scene's vertical scale.
    const double wx = IntX() + bobX + side * (r % 10 - 5 + d * sn * 0.8 / 65536.0);
    const double wy = IntY() + bobY - side * (d * cs * v * 0.8 / 65536.0);
    if (g_pLightningView)
        g_pLightningView->DisturbWater(static_cast<int32_t>(std::lround(wx)),
                                       static_cast<int32_t>(std::lround(wy)), kWakeHeight);
}

// The markers are invalidated first, since their rectangles need the actor and the position. The
// flag handle is left to the destructor.
void CIsoShip::RemoveFromScene() {
    if (g_pLightningView) g_pLightningView->InvalidateSceneRect(MarkerRects());
    InvalidateTownMapMarker(RECT{0, 0, 0, 0});
    battleActor = nullptr;
    DropFlag();
    if (arrowOpacity && g_pLightningView)
        g_pLightningView->InvalidateSceneRect(
            arrow.Bounds(-g_pLightningView->FigureOffsetX(), -g_pLightningView->FigureOffsetY()));
    BeginCreatureMove(GetAnimSet(), *this, nullptr);
    // Walking over the links themselves lets the head be removed like any other entry. A ship that
    // isn't in the list changes nothing.
    for (CIsoShip** p = &s_head; *p; p = &(*p)->next)
        if (*p == this) {
            *p = next;
            break;
        }
    next = nullptr;
}

// A copy for drawing and for bounds only. The scene's own placement stays without the bob.
CCreaturePlacement CIsoShip::BobbedPlacement() const {
    CCreaturePlacement at = *this;
    at.x += bobX << 16;
    at.y += bobY << 16;
    return at;
}

void CIsoShip::DrawInCell(uint8_t linkSlot) {
    const CCreatureVars* set = GetAnimSet();
    const uint32_t previous = ryn_SetConstantColor(GreyOf(conditionLevel));
    const CCreaturePlacement at = BobbedPlacement();
    if (set->partsFlag)
        DrawCreaturePart(set, at, linkSlot);
    else
        DrawCreatureFrame(set, at);
    // The tint is taken back before the next figure in the cell is drawn, or the damage shade
    // would spread to it.
    ryn_SetConstantColor(previous);
    DrawNextInCell(linkSlot);
}

void CIsoShip::DrawOverlayInCell(uint8_t linkSlot) {
    CCreaturePlacement at = BobbedPlacement();
    DrawCreatureOverlay(GetAnimSet(), at);
    // Drawing works on a copy, so the flag it updates has to be carried back to the ship.
    overlayPending = at.overlayPending;
    DrawNextOverlayInCell(linkSlot);
}

void CIsoShip::CoverFlag(int32_t fx, int32_t fy, int32_t w, int32_t h) {
    DrawOverFlag(fx, fy, w, h);
}

// Draws the part of the hull that lies over the given rectangle of the flag once more, with the
// same tint as DrawInCell so that the patch doesn't stand out.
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
    // The clipped corner's distance from the frame's corner is added to the source as well. A
    // frame starting at 100 and clipped at 110 is read 10 pixels further into the sheet.
    ryn_DrawBitmapRect(f->sx + (l - fl), f->sy + (t - ft), l + g_pLightningView->FigureOffsetX(),
                       t + g_pLightningView->FigureOffsetY(), r - l, b - t);
    ryn_SetRenderSource(src);
    ryn_SetConstantColor(previous);
}

// Sets no tint, so the hull takes whatever constant colour the caller has set.
void CIsoShip::DrawHull() {
    const CCreatureVars* set = GetAnimSet();
    const CreatureFrame* f = CurrentFrame(set, *this);
    if (!f || !set->texture || !g_pLightningView) return;
    const int32_t src = ryn_SetRenderSource(static_cast<int32_t>(set->texture));
    ryn_DrawBitmapRect(f->sx, f->sy, IntX() + f->dx + bobX + g_pLightningView->FigureOffsetX(),
                       IntY() + f->dy + bobY + g_pLightningView->FigureOffsetY(), f->w, f->h);
    ryn_SetRenderSource(src);
}

void CIsoShip::DrawMarkers() {
    if (stateMarker)
        if (const ShipMarkerSet* m = StateMarkerSet(); m && m->texture) {
            const RECT r = StateMarkerRect();
            const CreatureFrame& f = m->frames[0];
            const uint32_t previous = ryn_SetConstantColor(0xFFFFFFFF);
            const int32_t src = ryn_SetRenderSource(static_cast<int32_t>(m->texture));
            ryn_DrawBitmapRect(f.sx, f.sy, r.left, r.top, f.w, f.h);
            ryn_SetRenderSource(src);
            ryn_SetConstantColor(previous);
        }
    if (Actor()) DrawInfoBox();
    if (!selection || s_markers[0].Empty() || !s_markers[0].texture) return;
    const RECT r = SelectionMarkerRect();
    const CreatureFrame& f = s_markers[0].frames[0];
    // The colour comes from nameColour, but its alpha byte is replaced by markerAlpha, which makes
    // the flash visible.
    const uint32_t previous = ryn_SetConstantColor((nameColour & 0xFFFFFF) | uint32_t(markerAlpha) << 24);
    const int32_t src = ryn_SetRenderSource(static_cast<int32_t>(s_markers[0].texture));
    ryn_DrawBitmapRect(f.sx, f.sy, r.left, r.top, f.w, f.h);
    ryn_SetRenderSource(src);
    ryn_SetConstantColor(previous);
}

void CIsoShip::DrawInfoBox() {
    const CShip* s = RecordOf(ship);
    if (!s || !g_pLightningView) return;
    // Other merchants' ships show what the player can make out of them.
    const bool own = IsOwn();
    // Shown values of foreign ships can be negative; without the lower limit of 0 they would turn
    // into huge unsigned numbers.
    const uint32_t crew =
        static_cast<uint32_t>(std::max(0, own ? static_cast<int32_t>(s->crew) : GetShownShipCrew(*s)));
    // Unlike ConditionPercent this is the plain percentage, so an undamaged ship of one's own
    // reads 100.
    const uint32_t condition =
        own ? (s->maxCondition > 0 ? static_cast<uint32_t>(std::clamp<int64_t>(
                                         int64_t(s->condition) * 100 / s->maxCondition, 0, 100))
                                   : 0)
            : static_cast<uint32_t>(std::max(0, GetShownShipCondition(*s)));
    const int32_t strength = GetShownShipStrength(*s);
    char crewText[16], conditionText[16];
    std::snprintf(crewText, sizeof crewText, "%u", crew);
    std::snprintf(conditionText, sizeof conditionText, "%u", condition);
    const int32_t crewIcon = ShipMenuIconWidth(SHIPTEX_CREW),
                  conditionIcon = ShipMenuIconWidth(SHIPTEX_REPAIR);
    // This first call only measures the icons, as the width is needed to fill the box before
    // anything is put in it. The drawing call comes last.
    const int32_t rating = DrawRatingIcons(0, 0, strength, true, true);
    const int32_t h = LabelFontHeight();
    // 17 covers the margin of 4, the gaps of 1, 5, 1 and 5 between the items and one pixel at the
    // end. A rating adds 6 more.
    const int32_t w = crewIcon + TextWidth(crewText) + conditionIcon + TextWidth(conditionText) + rating +
                      (rating > 0 ? 23 : 17);
    const int32_t ox = g_pLightningView->FigureOffsetX(), oy = g_pLightningView->FigureOffsetY();
    const int32_t left = IntX() + ox - w / 2;
    const int32_t top = IntY() - s_labelHeight[Kind() % 4] + oy + 4 * h / 3;
    FillBox(left, top - 2, w, h + 4, 0x64FFFFFF);
    FrameBox(left, top - 2, w, h + 4, 0x64000000);
    int32_t x = left + 4;
    x += DrawShipMenuIcon(SHIPTEX_CREW, x, top) + 1;
    Text(x, top, crewText, 0xFF000000);
    x += TextWidth(crewText) + 5;
    x += DrawShipMenuIcon(SHIPTEX_REPAIR, x, top) + 1;
    Text(x, top, conditionText, condition < 40 ? 0xFFFF0000 : 0xFF000000);
    x += TextWidth(conditionText) + 5;
    if (rating > 0) DrawRatingIcons(x, top, strength, false, true);
}

void CIsoShip::DrawNameLabel() {
    const CShip* s = RecordOf(ship);
    if (!s || !IsOwn() || !g_pLightningView) return;
    char name[SHIP_NAME_SIZE + 1] = {};
    std::memcpy(name, s->name, SHIP_NAME_SIZE);
    // During a battle box and frame are more transparent, so the label hides less of the scene.
    const bool battle = Actor() != nullptr;
    const int32_t w = TextWidth(name), h = LabelFontHeight();
    const int32_t y0 = IntY() - s_labelHeight[Kind() % 4] + bobY + g_pLightningView->FigureOffsetY();
    const int32_t x = IntX() - w / 2 + bobX + g_pLightningView->FigureOffsetX();
    FillBox(x - 1, y0 - 1, w + 2, h + 2, battle ? 0x64FFFFFF : 0xC8FFFFFF);
    FrameBox(x - 2, y0 - 2, w + 4, h + 4, battle ? 0x64000000 : 0xFF000000);
    Text(x, y0, name, 0xFF000000);
}

void CIsoShip::DrawTrail() {
    if (!arrowOpacity || !g_pLightningView) return;
    const uint32_t previous =
        ryn_SetConstantColor(0xFFFFFFu | uint32_t(std::min<uint16_t>(arrowOpacity, 255)) << 24);
    arrow.Draw(-g_pLightningView->FigureOffsetX(), -g_pLightningView->FigureOffsetY());
    ryn_SetConstantColor(previous);
}

// The frame without its bob, in scene coordinates without the view's offset. With no frame it is
// an empty rectangle at the ship's position.
void CIsoShip::GetSpriteRect(RECT& out) {
    const CreatureFrame* f = CurrentFrame(GetAnimSet(), *this);
    if (!f) {
        out = RECT{IntX(), IntY(), IntX(), IntY()};
        return;
    }
    out = RECT{IntX() + f->dx, IntY() + f->dy, IntX() + f->dx + f->w, IntY() + f->dy + f->h};
}

// One timer moves the markers of all ships. The marker set's first value is the turning height and
// the second the time between steps, with 3 and 80 when they are missing.
void CIsoShip::AnimateSelectionMarkers() {
    const uint32_t now = Now();
    if (static_cast<int32_t>(now - s_nextBounce) < 0) return;
    const ShipMarkerSet& m = s_markers[0];
    const int32_t n = m.values.size() > 0 ? m.values[0] : 3;
    const uint32_t period = m.values.size() > 1 ? static_cast<uint32_t>(std::max(m.values[1], 1)) : 80;
    std::vector<RECT> old;
    // One entry for every ship, selected or not, so that the index in the second loop stays in
    // line with the list. The old rectangles must be taken before s_bounce changes.
    for (CIsoShip* s = s_head; s; s = s->next)
        old.push_back(s->selection ? s->SelectionMarkerRect() : RECT{0, 0, 0, 0});
    // The step is still taken on the call that turns round, so the height goes one past n. With n
    // = 3 it runs 0, 1, 2, 3, 4, 3, 2, 1, 0 and starts again.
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

// Carries the side menu's selection over to the ships. The pass over the list runs only when the
// menu hands out a different array.
void CIsoShip::SyncSelection() {
    if (!g_pSideMenuShip) return;
    const uint16_t* ships = nullptr;
    const uint16_t count = g_pSideMenuShip->GetSelection(&ships, nullptr, false);
    if (ships == s_lastSelection) return;
    s_lastSelection = ships;
    for (CIsoShip* s = s_head; s; s = s->next) {
        const bool selected = ships && std::find(ships, ships + count, s->ship) != ships + count;
        // Skips ships that already agree with the menu. A flashing ship counts as selected here,
        // so its flash isn't cut short while it remains in the selection.
        if ((s->selection == 0) == !selected) continue;
        if (g_pLightningView) g_pLightningView->InvalidateSceneRect(s->SelectionMarkerRect());
        s->InvalidateTownMapMarker(RECT{0, 0, 0, 0});
        s->selection = selected ? 1 : 0;
        if (selected) s->ComputeNameColour();
        s->markerAlpha = 255;
        s->UpdateStateMarker();
    }
}
