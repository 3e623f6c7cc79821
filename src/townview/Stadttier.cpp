/*
 * Moves free-roaming animals through the town view, with town and forest kinds sharing one path
 * and differing through IsForest, Sets and Records. Placement picks a variant, which also selects
 * the 20-word record that steers turning and prints. Update steps the figure, advances its
 * sequence, leaves prints and, when the step counter changes, tests the way ahead. TurnWhenBlocked
 * or ChooseGait then settles direction and wanted gait, and ChooseNextSequence turns that wish
 * into sequence codes. Positions are 16.16 fixed point, and a visible change to a placed animal
 * belongs between BeginCreatureMove and EndCreatureMove.
 */
#include "townview/Stadttier.h"

#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/RecordedSets.h"

CCreatureVarsList CStadttier::s_sets;
std::vector<AnimalRecord> CStadttier::s_records;
CCreatureVarsList CWaldtier::s_sets;
std::vector<AnimalRecord> CWaldtier::s_records;

namespace {

int32_t Rand() {
    return ViewRandom().Next();
}

} // namespace

// The words are kept twice: in the set's own block and in m_pending, which Load passes on together
// with the record list. A failed read returns before either is touched.
bool CAnimal::ReadClassBlock(LcrCursor& c, CCreatureVars& set) {
    AnimalRecord r{};
    if (!ReadClassWords(c, r.data(), static_cast<uint32_t>(r.size()))) return false;
    set.classBlock.assign(r.begin(), r.end());
    m_pending = r;
    return true;
}

bool CAnimal::Load(const char* fileName) {
    return LoadSetWithRecord(*this, fileName, Sets(), Records(), m_pending, variant);
}

void CAnimal::ReleaseAnimSet() {
    Sets().Clear();
    Records().clear();
}

// px and py arrive here already in 16.16 fixed point, unlike in SetPosition, which takes whole
// pixels. Parameter 0 passes -1 in place of a variant number; parameter 3 asks for variant 2.
void CAnimal::Place(int32_t px, int32_t py, uint8_t d, int16_t ownIndex, uint32_t parameter) {
    variant = PickSetVariant(parameter ? static_cast<uint8_t>(parameter - 1) : -1, Sets().Count());
    if (IsForest())
        Init(20, false, true, false);
    else
        Init(10, false, false, false);
    CCreatureVars* set = GetAnimSet();
    const uint8_t p = StartSequence(set, 2);
    phase = p == 255 ? 0 : p;
    nextStep = 0;
    AllocLinksForSet(set);
    x = px;
    y = py;
    direction = d;
    index = ownIndex;
    // Position, direction and links must be set by now. No Begin call comes first, since the
    // figure had no earlier place to leave.
    EndCreatureMove(set, *this, nullptr);
}

void CAnimal::SetPosition(int32_t px, int32_t py, uint8_t d) {
    if (px == IntX() && py == IntY() && d == direction) return;
    CCreatureVars* set = GetAnimSet();
    // Begin has to see the old position and End the new one, so the fields change only between the
    // two.
    BeginCreatureMove(set, *this, nullptr);
    x = px << 16;
    y = py << 16;
    direction = d;
    EndCreatureMove(set, *this, nullptr);
}

// A sequence counts only if its first frame lies within the current direction's frame count: with
// 40 frames there, a first frame of 39 passes and 40 fails.
bool CAnimal::Has(const CCreatureVars* set, uint8_t k) const {
    const uint8_t e = FindSequence(set, k);
    if (e == 255) return false;
    const uint32_t d = DirectionIndex(direction, set->directions);
    return set->sequences[e].first < set->frameCounts[d];
}

// Expects the way straight ahead to be blocked already, as d itself is not tested. Sides are tried
// at 32, 64, 96 and 128, yet d moves only 32 toward the free one. With d 0 and only 64 free, d
// becomes 32 and later calls finish the turn.
bool CAnimal::TurnWhenBlocked(uint8_t& d) {
    const AnimalRecord& r = Records()[variant < Records().size() ? variant : 0];
    // The count is redrawn even for a trapped animal: r[0] 10 and r[1] 4 give 7 to 10. The max
    // avoids a division by zero.
    counter = static_cast<uint8_t>(r[0] - static_cast<uint32_t>(Rand()) % std::max<uint32_t>(r[1], 1));
    for (int k = 32; k <= 128; k += 32) {
        const bool right = IsWayFree(*this, *this, static_cast<uint8_t>(d + k), true, true);
        const bool left = IsWayFree(*this, *this, static_cast<uint8_t>(d - k), true, true);
        if (!right && !left) continue;
        if (!right)
            d = static_cast<uint8_t>(d - 32);
        else if (left)
            d = static_cast<uint8_t>(d + ((Rand() & 1) ? -32 : 32));
        else
            d = static_cast<uint8_t>(d + 32);
        return true;
    }
    return false;
}

void CAnimal::ChooseGait(const CCreatureVars* set, uint8_t& d) {
    const bool run = Has(set, 11), stand = Has(set, 3);
    const uint8_t s = currentCode;
    const int32_t r = Rand();
    // An odd counter tries d - 32 first and then d + 32; an even one tries only d + 32. If neither
    // is free, d stays.
    auto turn = [&] {
        if ((counter & 1) && IsWayFree(*this, *this, static_cast<uint8_t>(d - 32), true, true))
            d = static_cast<uint8_t>(d - 32);
        else if (IsWayFree(*this, *this, static_cast<uint8_t>(d + 32), true, true))
            d = static_cast<uint8_t>(d + 32);
    };
    if (s == 2) {
        // With both other gaits present, a town animal draws from 4: 0 turns, 1 and 2 stand, 3
        // runs. A forest animal draws from 10: 0 turns, 1 to 8 stand, 9 runs.
        const int32_t n = 1 + (run ? 1 : 0) + (stand ? (IsForest() ? 8 : 2) : 0);
        const int32_t g = r % n;
        if (g == 0)
            turn();
        else if (g < n - (run ? 1 : 0) || !run)
            wantedGait = stand ? 3 : 11;
        else
            wantedGait = 11;
    } else if (s == 3 || s == 133 || s == 135 || s == 67 || s == 99 || s == 142 || s == 197 || s == 238) {
        // A standing forest animal stays standing in four draws of five.
        if (IsForest() && r % 5 != 0) {
            wantedGait = 3;
        } else {
            const int32_t n = run ? 2 : 1;
            wantedGait = (IsForest() ? Rand() : r) % n != 0 ? 11 : 2;
        }
    } else if (s == 11 || s == 137 || s == 138) {
        const int32_t n = stand ? (IsForest() ? 9 : 3) : 1;
        wantedGait = r % n != 0 ? 3 : 2;
    }
}

// Goes from the current code toward wantedGait, through a transition code where the set has one
// and directly otherwise. From 3 to 11 with 135 and 137 present, the codes run 135, 137, 11; from
// 11 to 3 with 138 and 133, they run 138, 133, 3.
uint8_t CAnimal::ChooseNextSequence(const CCreatureVars* set) {
    const uint8_t w = wantedGait;
    auto pick = [&](uint8_t a, uint8_t b) { return Has(set, a) ? a : b; };
    switch (currentCode) {
    case 2:
        if (IsForest()) {
            int32_t c, r;
            g_pLightningView->ScreenToTile(IntX(), IntY(), c, r);
            const uint8_t k = g_pLightningView->GroundKind(c, r);
            // On other ground kinds a walking forest animal keeps its queued code, whatever gait
            // it wants.
            if (k != 40 && k != 0) return queuedCode;
            if (w == 2) {
                if (Has(set, 3) && (Rand() & 7) == 0 && Has(set, 14)) return QueueSequence(142);
                return queuedCode;
            }
        }
        if (w == 3) return QueueSequence(pick(133, 3));
        if (w == 11) return QueueSequence(pick(137, 11));
        return queuedCode;
    case 3:
        if (w == 2) return QueueSequence(pick(135, 2));
        if (w == 11) return QueueSequence(Has(set, 135) ? 135 : pick(137, 11));
        return queuedCode;
    case 11:
        if (w == 2) return QueueSequence(pick(138, 2));
        if (w == 3) return QueueSequence(Has(set, 138) ? 138 : pick(133, 3));
        return queuedCode;
    case 133:
        return QueueSequence(IsForest() && !Has(set, 135) ? 67 : 3);
    case 135:
    case 197:
        return QueueSequence(w == 2 ? 2 : w == 3 ? 133 : pick(137, 11));
    case 137:
        return QueueSequence(11);
    case 138:
    case 238:
        if (w == 2) return QueueSequence(2);
        if (w == 3) return QueueSequence(pick(133, 3));
        return queuedCode;
    case 142:
        return QueueSequence(238);
    case 99:
        return w == 3 ? queuedCode : QueueSequence(197);
    default:
        return queuedCode;
    }
}

// Called with the position about to be taken, in 16.16. Prints more than 200 pixels outside the
// visible rectangle are skipped.
void CAnimal::LeavePrints(const AnimalRecord& r, uint8_t p, int32_t nx, int32_t ny) const {
    CLightningView* v = g_pLightningView;
    if (!v) return;
    const int32_t px = nx >> 16, py = ny >> 16;
    const RECT vis = v->GetVisibleScreenRect();
    const int32_t sx = px + v->FigureOffsetX(), sy = py + v->FigureOffsetY();
    if (sx < vis.left - 200 || sx > vis.right + 200 || sy < vis.top - 200 || sy > vis.bottom + 200) return;
    // Hoof and paw prints on either side of the body, a foot's distance below its middle.
    const int32_t f = static_cast<int32_t>(std::min<uint32_t>(r[3], 1000));
    const int32_t q = IsForest() ? 55 * f / 119 : 55 * f / 77;
    int32_t a = 0, b = 0;
    // Rounds to the nearest of eight directions: 20 gives 32, and 240 wraps to 0. With f 14,
    // direction 32 yields (10, -6) in the forest and (10, -10) in town.
    switch (static_cast<uint8_t>((direction + 16) & 0xE0)) {
    case 0:
        a = 0, b = -11 * f / 17;
        break;
    case 32:
        a = 5 * f / 7, b = -q;
        break;
    case 64:
        a = f, b = 0;
        break;
    case 96:
        a = 5 * f / 7, b = q;
        break;
    case 128:
        a = 0, b = 11 * f / 17;
        break;
    case 160:
        a = -5 * f / 7, b = q;
        break;
    case 192:
        a = -f, b = 0;
        break;
    default:
        a = -5 * f / 7, b = -q;
        break;
    }
    const uint32_t first = r[2] == 0 ? 197 : 195, second = r[2] == 0 ? 198 : 196;
    const int32_t cy = py + f;
    // Words 4 to 19 are four groups of four phases: first print at plus and minus the offset, then
    // second print likewise. A phase named in several groups leaves several prints.
    for (size_t k = 0; k < 4; ++k) {
        if (r[4 + k] == p) SpawnFootprint(first, px + a, cy + b, direction, false);
        if (r[8 + k] == p) SpawnFootprint(first, px - a, cy - b, direction, false);
        if (r[12 + k] == p) SpawnFootprint(second, px + a, cy + b, direction, false);
        if (r[16 + k] == p) SpawnFootprint(second, px - a, cy - b, direction, false);
    }
}

bool CAnimal::Update() {
    CLightningView* v = g_pLightningView;
    CCreatureVars* set = GetAnimSet();
    if (!v || !set || !v->GetDetailFlag()) return false;
    const uint8_t code = currentCode;
    int32_t nx = x, ny = y;
    if ((code == 2 || code == 11 || code == 137 || code == 138) &&
        IsWayFree(*this, *this, direction, true, true)) {
        // The factor is 65536 / 10000, so 40 elapsed at speed 500 gives 131072, or 2 << 16. The
        // 64-bit product keeps long frames from overflowing.
        uint32_t h = static_cast<uint32_t>(uint64_t(v->GetFigureElapsed()) * set->speed * 4096 / 625);
        if (code == 11) h *= IsForest() ? 2 : 3;
        StepInDirection(direction, h, nx, ny);
    }
    const uint8_t old = counter;
    const uint8_t p = Advance(set, *this, &counter);
    if (p != phase && !Records().empty())
        LeavePrints(Records()[variant < Records().size() ? variant : 0], p, nx, ny);
    uint8_t d = direction;
    bool trapped = false;
    // The way ahead and the gait are reconsidered only when Advance has changed the counter.
    if (counter != old) {
        const AnimalRecord& r = Records()[variant < Records().size() ? variant : 0];
        if (!IsWayFree(*this, *this, direction, true, true)) {
            // A running town animal keeps running through the turn, while a forest animal always
            // drops back to walking.
            if (!IsForest()) {
                if ((currentCode & 31) != 2 && (currentCode & 31) != 11) StartSequence(set, 2);
                if (queuedCode != 11) QueueSequence(2);
                if (wantedGait != 11) wantedGait = 2;
            } else {
                if ((currentCode & 31) != 2) StartSequence(set, 2);
                QueueSequence(2);
                wantedGait = 2;
            }
            trapped = !TurnWhenBlocked(d);
        } else if (r[0] < counter) {
            counter =
                static_cast<uint8_t>(r[0] - static_cast<uint32_t>(Rand()) % std::max<uint32_t>(r[1], 1));
            ChooseGait(set, d);
        }
    }
    // With the same pixel, phase and direction nothing visible changes, so only the fractions are
    // stored. They add up over frames, which lets slow animals move at all.
    if ((nx >> 16) == IntX() && (ny >> 16) == IntY() && p == phase && d == direction) {
        x = nx, y = ny;
        return !trapped;
    }
    // As unsigned values, negative coordinates become huge and fail the same comparison.
    const uint32_t ix = static_cast<uint32_t>(nx >> 16), iy = static_cast<uint32_t>(ny >> 16);
    if (ix > static_cast<uint32_t>(v->SceneWidth()) || iy > static_cast<uint32_t>(v->SceneHeight()))
        return false;
    // An animal with no way left is done with at once.
    if (trapped) return false;
    RECT oldRect;
    BeginCreatureMove(set, *this, &oldRect);
    x = nx, y = ny, phase = p, direction = d;
    EndCreatureMove(set, *this, &oldRect);
    return true;
}
