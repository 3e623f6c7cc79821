/*
 * Moves fish and rats that roam without a goal. Each Update works out the next position, phase and
 * heading in local copies, checks the way when Advance has changed the counter, and stores the
 * copies once it knows the figure stays; false ends the figure. CRoamer holds what both share: the
 * animation variant, the step and the turning at obstacles. Fish fade in and out as animated
 * objects of the view, while rats depend on the shown town and its plague.
 */
#include "townview/Fisch.h"

#include <algorithm>

#include "2DLib/GraphicsBinding.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/RecordedSets.h"
#include "townview/TownPopulation.h"
#include "world/Town.h"
#include "world/World.h"

CCreatureVarsList CFisch::s_sets;
std::vector<CounterRecord> CFisch::s_records;
CCreatureVarsList CPestratte::s_sets;
std::vector<CounterRecord> CPestratte::s_records;

namespace {

int32_t Rand() {
    return ViewRandom().Next();
}

bool Outside(int32_t x, int32_t y) {
    CLightningView* v = g_pLightningView;
    // The unsigned cast turns -1 into 4294967295, so one comparison catches both sides. Both
    // callers have tested the view for null before.
    return static_cast<uint32_t>(x >> 16) > static_cast<uint32_t>(v->SceneWidth()) ||
           static_cast<uint32_t>(y >> 16) > static_cast<uint32_t>(v->SceneHeight());
}

} // namespace

// ---- shared ----

CounterRecord CRoamer::Record() const {
    auto& records = const_cast<CRoamer*>(this)->Records();
    return variant < records.size() ? records[variant] : CounterRecord{};
}

void CRoamer::PlaceRoamer(int32_t px, int32_t py, uint8_t d, int16_t ownIndex, uint32_t parameter) {
    variant = PickSetVariant(parameter ? static_cast<uint8_t>(parameter - 1) : -1, Sets().Count());
    CCreatureVars* set = GetAnimSet();
    StartFirstSequence(*this, *this, set, 2);
    AllocLinksForSet(set);
    x = px;
    y = py;
    direction = d;
    index = ownIndex;
}

void CRoamer::Step(int32_t& nx, int32_t& ny) const {
    const CCreatureVars* set = const_cast<CRoamer*>(this)->GetAnimSet();
    // The product is widened to 64 bits because it can pass 32. With 1000 ms and speed 50 it gives
    // 50000 * 4096 / 625 = 327680, which is 5 pixels in 16.16.
    const uint32_t h =
        static_cast<uint32_t>(uint64_t(g_pLightningView->GetFigureElapsed()) * set->speed * 4096 / 625);
    StepInDirection(direction, h, nx, ny);
}

bool CRoamer::Free(uint8_t d, bool checkArmy) {
    return IsWayFree(*this, *this, d, checkArmy, true);
}

bool CRoamer::TurnWhenBlocked(uint8_t& d, bool checkArmy) {
    const CounterRecord r = Record();
    // The counter is refilled whether or not a side is free: base 20 and range 8 give 13 to 20.
    counter = static_cast<uint8_t>(r.base - static_cast<uint32_t>(Rand()) % std::max<uint32_t>(r.range, 1));
    return TurnTowardFreeSide(d, [&](uint8_t to) { return Free(to, checkArmy); });
}

bool CRoamer::ChanceTurn(uint8_t& d, bool checkArmy) {
    // An odd counter tries the left first, an even one only the right. Headings wrap in a byte, so
    // 0 - 32 is 224. When no side is free, d keeps its value.
    if ((counter & 1) && Free(static_cast<uint8_t>(d - 32), checkArmy)) {
        d = static_cast<uint8_t>(d - 32);
        return true;
    }
    if (Free(static_cast<uint8_t>(d + 32), checkArmy)) {
        d = static_cast<uint8_t>(d + 32);
        return true;
    }
    return false;
}

// ---- fish ----

void CFisch::Place(int32_t px, int32_t py, uint8_t d, int16_t ownIndex, uint32_t parameter) {
    PlaceRoamer(px, py, d, ownIndex, parameter);
    Init(20, false, false, false);
    turnsLeft = static_cast<uint8_t>(Rand() % 3 + 3);
    alpha = 0;
    fadingIn = 1;
    Invalidate();
    if (g_pLightningView) g_pLightningView->AddAnimatedObject(this);
}

void CFisch::RemoveFromScene() {
    Invalidate();
    // Undoes the AddAnimatedObject of Place; it must happen before the figure is deleted, or the
    // view would be left with a pointer to it.
    if (g_pLightningView) g_pLightningView->RemoveAnimatedObject(this);
}

void CFisch::SetPosition(int32_t px, int32_t py, uint8_t d) {
    if (px == IntX() && py == IntY() && d == direction) return;
    Invalidate();
    x = px << 16, y = py << 16, direction = d;
    Invalidate();
}

bool CFisch::Update() {
    CCreatureVars* set = GetAnimSet();
    if (!g_pLightningView || !set) return false;
    const uint32_t e = g_pLightningView->GetFigureElapsed();
    // Alpha moves by an eighth of the elapsed time, with the remainder settled by chance: 20 ms
    // gives 2, or 3 in half of the draws, so short frames fade at the same average rate as long
    // ones.
    const uint32_t d8 = (static_cast<uint32_t>(Rand() & 7) < (e & 7)) ? (e >> 3) + 1 : e >> 3;
    uint8_t a = alpha;
    if (d8 > 0) {
        if (fadingIn) {
            a = static_cast<uint8_t>(std::min<uint32_t>(alpha + d8, 255));
        } else {
            if (alpha < d8) return false;
            a = static_cast<uint8_t>(alpha - d8);
        }
    }
    int32_t nx = x, ny = y;
    Step(nx, ny);
    const uint8_t old = counter;
    const uint8_t p = Advance(set, *this, &counter);
    uint8_t d = direction;
    if (counter != old) {
        const CounterRecord r = Record();
        if (!IsWayFree(*this, *this, direction, false, true)) {
            if (!TurnWhenBlocked(d, false)) fadingIn = 0;
        } else if (r.base < counter) {
            // Refills lie at or below base, so a counter above it has run out.
            counter = static_cast<uint8_t>(r.base - static_cast<uint32_t>(Rand()) % r.range);
            // With turnsLeft at 3 the fish may turn twice and starts to fade out the third time.
            if (turnsLeft-- <= 1)
                fadingIn = 0;
            else if (!ChanceTurn(d, false))
                fadingIn = 0;
        }
    }
    if ((nx >> 16) == IntX() && (ny >> 16) == IntY() && p == phase && d == direction && a == alpha) {
        // The fraction of a pixel is kept, otherwise short steps would never add up to a move.
        x = nx, y = ny;
        return true;
    }
    if (Outside(nx, ny)) return false;
    RECT old2;
    GetCreatureBounds(old2, set, *this);
    x = nx, y = ny, phase = p, direction = d, alpha = a;
    InvalidateCreature(&old2, set, *this);
    return true;
}

void CFisch::DrawInCell(uint8_t) {
    // Dark and translucent under the water's surface.
    const uint32_t colour = uint32_t(alpha / 2) << 24 | uint32_t(alpha) << 16 | uint32_t(alpha) << 8 | alpha;
    // Alpha 200 gives 0x64C8C8C8: half of it as opacity, all of it as brightness.
    const uint32_t previous = ryn_SetConstantColor(colour);
    DrawCreatureFrame(GetAnimSet(), *this);
    ryn_SetConstantColor(previous);
}

// ---- rats ----

void CPestratte::Place(int32_t px, int32_t py, uint8_t d, int16_t ownIndex, uint32_t parameter) {
    PlaceRoamer(px, py, d, ownIndex, parameter);
    Init(1, false, false, false);
    EndCreatureMove(GetAnimSet(), *this, nullptr);
    if (g_pLightningView) g_pLightningView->CountRatIn();
}

void CPestratte::SetPosition(int32_t px, int32_t py, uint8_t d) {
    MoveFigureTo(*this, px, py, d);
}

bool CPestratte::Update() {
    CLightningView* v = g_pLightningView;
    CCreatureVars* set = GetAnimSet();
    if (!v || !set || !v->IsTownShown()) return false;
    // Without the plague, rats vanish once out of sight; in it they stay.
    if (!(g_World.towns[v->GetTownIndex() & 0x7F].flags & kCrisisPlague) && !IsOnScreen()) return false;
    int32_t c, r;
    v->ScreenToTile(IntX(), IntY(), c, r);
    if (!v->IsWalkableMark(c, r)) return false;
    int32_t nx = x, ny = y;
    Step(nx, ny);
    const uint8_t old = counter;
    const uint8_t p = Advance(set, *this, &counter);
    uint8_t d = direction;
    bool trapped = false;
    if (counter != old) {
        const CounterRecord rec = Record();
        if (IsWayFree(*this, *this, direction, true, true)) {
            if (rec.base < counter) {
                counter = static_cast<uint8_t>(rec.base - static_cast<uint32_t>(Rand()) % rec.range);
                // Unlike a fish, a rat that finds no free side here simply walks straight on.
                ChanceTurn(d, true);
            }
        } else {
            if ((currentCode & 31) != 2 && (currentCode & 31) != 11) StartSequence(set, 2);
            trapped = !TurnWhenBlocked(d, true);
        }
    }
    if (LooksTheSame(*this, nx, ny, p, d)) {
        x = nx, y = ny;
        return true;
    }
    // Being trapped counts only on a step that alters the picture, as the return above comes
    // first.
    if (Outside(nx, ny) || trapped) return false;
    RedrawFigureAt(*this, set, nx, ny, p, d);
    return true;
}
