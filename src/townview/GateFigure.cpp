/*
 * Shows a town gate's wings as one animated figure driven by the state of the siege. Place decides
 * whether the wings start closing or are already shut, and Update then follows the siege each
 * frame: closing, shut, breaking, opening, gone. Update hands a new phase to Show, which swaps the
 * drawn frame. Scene moves run through Shifted, so that linking uses the same depth offset as
 * GetDepthKey.
 */
#include "townview/GateFigure.h"

#include "2DLib/FrameClock.h"
#include "fleet/PrinceRelations.h"
#include "fleet/Siege.h"
#include "townview/CreatureAnimation.h"
#include "townview/LightningView.h"
#include "townview/PathCreature.h"
#include "townview/SiegeEngine.h"
#include "townview/SiegeScene.h"
#include "townview/SiegeShot.h"
#include "world/World.h"

CCreatureVarsList CStadttorCr::s_sets;

namespace {

constexpr uint8_t kClose = 238, kShut = 206, kOpen = 142, kGone = 174, kGoneToo = 177, kBreak = 145;
constexpr uint8_t kBreakSequence = 17;
constexpr int32_t kCrashSound = 60030;

const CFuerst* SiegeOf(uint8_t town) {
    if (!g_World.princeRelations || town >= g_World.townCount) return nullptr;
    return g_World.princeRelations[town].GetSiege();
}

bool UnderSiege(uint8_t town) {
    return g_World.princeRelations && town < g_World.townCount &&
           g_World.princeRelations[town].IsUnderSiege();
}

uint8_t FirstPhaseOf(const CCreatureVars* set, uint8_t sequence) {
    const uint8_t e = CAnimSequencer::FindSequence(set, sequence);
    return e == 255 ? 0 : static_cast<uint8_t>(set->sequences[e].first);
}

} // namespace

bool CStadttorCr::Load(const char* fileName) {
    CCreatureVars loaded;
    const bool ok = LoadCreatureAnimation(*this, fileName, loaded, 0);
    if (!loaded.IsLoaded()) return false;
    // Anything that was loaded is kept, even if the reader reported a failure, which is still
    // passed on. The result of AddSet is used as a count, hence n - 1 below.
    const uint32_t n = s_sets.AddSet();
    *s_sets.Get(n - 1) = loaded;
    return ok;
}

int32_t CStadttorCr::DepthShift() const {
    if (direction == 32 || direction == 224) return 11;
    if (direction == 96 || direction == 160) return -11;
    return 0;
}

// The frame belongs to the shared animation set, so its dy is changed only while fn runs and then
// put back; otherwise the shift would add up with every call. Because fn works on that frame, it
// must not release or reload the set.
template <class Fn> void CStadttorCr::Shifted(Fn fn) {
    auto* f = const_cast<CreatureFrame*>(CurrentFrame(GetAnimSet(), *this));
    if (!f) {
        fn();
        return;
    }
    const CreatureFrame keep = *f;
    f->dy = static_cast<int16_t>(f->dy + DepthShift());
    fn();
    *f = keep;
}

uint32_t CStadttorCr::GetDepthKey() {
    return static_cast<uint32_t>(static_cast<int32_t>(GetDepthKeyOf(GetAnimSet(), *this)) + DepthShift());
}

bool CStadttorCr::WalkerOnGatePath() const {
    if (!g_pLightningView) return false;
    for (int32_t k = 0; k < 4; ++k) {
        const CLightningView::PathWalkerList& list = g_pLightningView->PathWalkers(k);
        // The end is cut to the list's real size, so that start and onPath cannot lead past it.
        const size_t end = std::min<size_t>(list.walkers.size(), size_t(list.start) + list.onPath);
        for (size_t i = list.start; i < end; ++i) {
            const auto* w = dynamic_cast<const CPathCreature*>(list.walkers[i]);
            if (w && w->pathState != 0 && w->pathNumber == gateNumber) return true;
        }
    }
    return false;
}

void CStadttorCr::Place(int32_t px, int32_t py, uint8_t dir, int16_t ownIndex, uint32_t parameter) {
    variant = 0;
    // The parameter packs three values: 0x10102 means town 2, already broken, and starting shut.
    town = static_cast<uint8_t>(parameter & 0xFF);
    broken = ((parameter >> 8) & 0xFF) != 0 ? 1 : 0;
    crashPlayed = 0;
    CCreatureVars* set = GetAnimSet();
    uint8_t code = (parameter & 0x10000) ? kShut : kClose;
    index = ownIndex;
    x = px, y = py;
    direction = dir;
    nextStep = 0;
    // The road through the gate gives its number; no cart on it, no need to wait.
    gateNumber = 0;
    if (g_pLightningView) {
        int32_t gc, gr;
        g_pLightningView->ScreenToTile(px >> 16, py >> 16, gc, gr);
        const auto& paths = g_pLightningView->NodeList(1);
        bool found = false;
        for (size_t i = 0; i < 3 && i < paths.size() && !found; ++i)
            for (const auto& p : paths[i]) {
                // Road points are scene pixels.
                int32_t pc, pr;
                g_pLightningView->ScreenToTile(p[0], p[1], pc, pr);
                const int32_t dr = pr - gr, dc = 2 * (pc - gc);
                // Columns count double. A road point 2 columns and 3 rows away gives 16 + 9 = 25
                // and is accepted; with 4 rows it is 32 and refused. The first road with such a
                // point wins, even if a later one runs closer.
                if (dr * dr + dc * dc < 26) {
                    gateNumber = static_cast<uint8_t>(i);
                    found = true;
                    break;
                }
            }
    }
    if (code == kClose && !WalkerOnGatePath()) code = kShut;
    const uint8_t p = StartSequence(set, code);
    phase = p == 255 ? 0 : p;
    AllocLinksForSet(set);
    if (Shown()) Shifted([&] { EndCreatureMove(set, *this, nullptr); });
}

void CStadttorCr::Show(uint8_t newPhase) {
    if (newPhase == phase) return;
    if (!Shown()) {
        phase = newPhase;
        return;
    }
    CCreatureVars* set = GetAnimSet();
    RECT old;
    // The phase changes only between the two halves of the move, so the first half handles the old
    // frame and the second the new one.
    Shifted([&] { BeginCreatureMove(set, *this, &old); });
    InvalidateCreature(&old, set, *this);
    phase = newPhase;
    Shifted([&] { EndCreatureMove(set, *this, &old); });
    InvalidateCreature(nullptr, set, *this);
}

void CStadttorCr::SetPosition(int32_t px, int32_t py, uint8_t dir) {
    if (px == IntX() && py == IntY() && dir == direction) return;
    CCreatureVars* set = GetAnimSet();
    // The gate is taken out before the direction changes, because DepthShift depends on it. Here
    // px and py are whole pixels, while Place takes 16.16 values.
    if (Shown()) Shifted([&] { BeginCreatureMove(set, *this, nullptr); });
    x = px << 16, y = py << 16, direction = dir;
    if (Shown()) Shifted([&] { EndCreatureMove(set, *this, nullptr); });
}

void CStadttorCr::RemoveFromScene() {
    if (Shown()) Shifted([&] { BeginCreatureMove(GetAnimSet(), *this, nullptr); });
    if (g_pLightningView) g_pLightningView->Siege().Engines().Forget(this);
}

bool CStadttorCr::Update() {
    CCreatureVars* set = GetAnimSet();
    if (!set) return false;
    const CFuerst* army = SiegeOf(town);
    const bool siege = UnderSiege(town);
    const bool retreats = army && army->retreatTimer != 0;
    const uint32_t now = g_FrameClock.frameTime;
    switch (currentCode) {
    case kGone:
    case kGoneToo:
        return false;
    case kOpen:
        Show(Advance(set, *this));
        return true;
    case kShut:
        if (!siege || retreats) {
            const uint8_t p = StartSequence(set, kOpen);
            Show(p == 255 ? phase : p);
            return true;
        }
        if (!broken) return true;
        {
            // A broken gate goes on into the kBreak case in the same call. If the set lacks the
            // sequence, the gate stays shut.
            const uint8_t p = StartSequence(set, kBreak);
            crashPlayed = 0;
            if (p == 255) return true;
            Show(p);
        }
        [[fallthrough]];
    case kBreak: {
        const uint8_t first = FirstPhaseOf(set, kBreakSequence);
        if (siege && !retreats && army && army->gateHealth == 0) {
            if (!crashPlayed) {
                crashPlayed = 1;
                PlaySiegeSound(IntX(), IntY(), kCrashSound);
                // A quarter of the period, at least 1: 100 becomes 25. crashPlayed keeps the sound
                // and this division from being repeated on every frame.
                set->period = std::max<uint32_t>(set->period / 4, 1);
            }
            Show(Advance(set, *this));
        } else if (siege && !retreats && army && !army->gateOpen) {
            // Health is rounded to units of 65536. At 32768 or less the step is 0 and the second
            // breaking frame shows; above that the first one shows. The later frames wait until
            // the health is 0.
            const int32_t step = static_cast<int32_t>((int64_t(army->gateHealth) + 32767) / 65536);
            // The signed difference keeps the comparison right when the clock wraps around.
            Show(static_cast<uint8_t>(std::max<int32_t>(first + 1 - step, first)));
        } else if (static_cast<int32_t>(now - nextStep) >= 0) {
            // The siege is over: the breaking runs backwards, then the gate opens.
            if (phase <= first) {
                const uint8_t p = StartSequence(set, kOpen);
                Show(p == 255 ? phase : p);
            } else {
                Show(static_cast<uint8_t>(phase - 1));
            }
            nextStep = now + set->period;
        }
        return true;
    }
    case kClose:
    default:
        // The wings wait for a walker only while the march timer is above 511. From 511 down they
        // close whether or not the road is clear.
        if (army && army->IsActive() && army->marchTimer > 511 && WalkerOnGatePath()) return true;
        Show(Advance(set, *this));
        return true;
    }
}
