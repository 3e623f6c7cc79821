/*
 * Runs one-shot and looping effect figures on the town view: loads their animation sets, places
 * them, advances phase, movement and fading, and draws them with their shadows. Loaded sets are
 * shared by all effects, and each figure holds only the index of its set, from which its kind
 * follows. The kind's bits steer everything else: 64 keeps an effect out of the cell chains and in
 * the view's own list, 32 gives it a height, 16 draws it additively. An effect in the cells must
 * be unlinked before its position or phase changes and linked again afterwards.
 */
#include "townview/SingleAnim.h"

#include <algorithm>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "townview/CreatureAnimation.h"
#include "townview/Fahne.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/SiegeScene.h"
#include "townview/SiegeSoldier.h"
#include "townview/TownPopulation.h"
#include "world/Town.h"
#include "world/World.h"

// Entry i here and entry i of s_kinds describe the same set, so both lists must grow and be
// cleared together.
CCreatureVarsList CSingleAnim::s_sets;
std::vector<uint8_t> CSingleAnim::s_kinds;

namespace {

int32_t Rand() {
    return ViewRandom().Next();
}

// For these kinds, bits 8 to 15 of Place's parameter narrow the choice of set; for others those
// bits are ignored.
bool Filtered(uint8_t k) {
    return (k >= 4 && k <= 7) || (k >= 64 && k <= 67) || k == 80 || k == 128 || k == 176 || k == 199;
}

// Kinds drawn with a shadow in the overlay pass.
bool Shadowed(uint8_t k) {
    return (k >= 32 && k <= 34) || k == 36 || k == 37;
}

// A splash rings the water round its point.
constexpr uint8_t kSplashHeight = 160;

// Pixels by which the figure's y lies below the point it was placed at. Place and SetPosition add
// them and Shifted takes them off the frame again, so the picture stays put while linking works
// from the lower y.
int32_t AnchorOffset(uint8_t k) {
    if (k == 17 || k == 36 || k == 48 || k == 176) return 48;
    return k == 129 ? 11 : 0;
}

} // namespace

// Finds the guard whose effect handle names this figure, searching guard lists 1 to 3. Null for
// kinds other than 40 to 42, for an index of zero or below, and when no guard holds the effect.
CSoldierCreature* CSingleAnim::PouringGuard() {
    const uint8_t k = Kind();
    if (k < 40 || k > 42 || !g_pLightningView || index <= 0) return nullptr;
    const uint32_t self = FigureHandle(*this);
    CSiegeScene& scene = g_pLightningView->Siege();
    for (uint8_t list = 1; list <= 3; ++list)
        for (CSoldierCreature* s : scene.GuardList(list))
            if (s->effect == self) return s;
    return nullptr;
}

uint8_t CSingleAnim::Kind() const {
    return variant < s_kinds.size() ? s_kinds[variant] : 0;
}

bool CSingleAnim::IsLowDetailGround() const {
    const uint8_t k = Kind();
    return k >= 64 && k <= 67 && g_pLightningView && !g_pLightningView->GetDetailFlag();
}

// Keeps only the first word of the block as the kind, or 0 for an empty block, but skips all count
// words so the cursor ends behind them. Dividing the bytes left by 4 checks the count without a
// multiplication that could overflow.
bool CSingleAnim::ReadClassBlock(LcrCursor& c, CCreatureVars& set) {
    uint32_t count = 0;
    if (!c.Read32(count) || count > c.Left() / 4) return false;
    const uint8_t* start = c.p;
    uint32_t kind = 0;
    if (count >= 1) c.Read32(kind);
    c.p = start + size_t(count) * 4;
    set.classBlock = {kind};
    m_pendingKind = static_cast<uint8_t>(kind);
    return true;
}

bool CSingleAnim::Load(const char* fileName) {
    // The kind decides the texture flags: read it first.
    std::vector<uint8_t> bytes;
    if (!ReadIsoFile(fileName, bytes) || bytes.size() < 37) return false;
    const uint8_t kind = bytes[33];
    CCreatureVars loaded;
    // Bit 16 of the kind, the one that selects additive drawing in DrawInCell, also changes the
    // flags passed to the loader.
    const bool ok =
        LoadCreatureAnimationBytes(*this, bytes.data(), bytes.size(), loaded, (kind & 16) ? 0x3000000u : 0u);
    // Only a set that is not loaded at all is dropped. One that is loaded although the loader
    // reported failure is still registered, and the caller gets false.
    if (!loaded.IsLoaded()) return false;
    const uint32_t n = s_sets.AddSet();
    *s_sets.Get(n - 1) = loaded;
    s_kinds.push_back(m_pendingKind);
    variant = static_cast<uint8_t>(n - 1);
    return ok;
}

void CSingleAnim::ReleaseAnimSet() {
    s_sets.Clear();
    s_kinds.clear();
}

// Runs fn with the current frame raised by height plus anchor offset, then puts the frame back.
// The frame belongs to the shared set, so a change left behind would move every effect using it.
// Without a frame, fn runs unshifted.
template <class Fn> void CSingleAnim::Shifted(Fn fn, bool drawing) {
    CCreatureVars* set = GetAnimSet();
    CreatureFrame* f = const_cast<CreatureFrame*>(CurrentFrame(set, *this));
    if (!f) {
        fn();
        return;
    }
    const CreatureFrame keep = *f;
    const uint8_t k = Kind();
    const int32_t up = height + AnchorOffset(k);
    f->dy = static_cast<int16_t>(f->dy - up);
    // A wide effect's strips go up with it: each is linked and drawn where the frame is.
    auto* parts = const_cast<CreaturePartList*>(CurrentParts(set, *this));
    if (parts)
        for (CreatureFrame& p : parts->parts)
            p.dy = static_cast<int16_t>(p.dy - up);
    // A raised effect's shadow lies below it and aside: its cells and rectangle reach out to
    // the shadow, while the effect itself is drawn only raised.
    if (!drawing) {
        // The added height brings the lower edge back to where it was before raising: with height
        // 20, dy drops by 20 and h grows by 20. The sideways fifth matches the shadow offset in
        // DrawOverlayInCell.
        if (height && ((set && set->overlayTexture) || Shadowed(k))) {
            f->h = static_cast<uint16_t>(f->h + height);
            f->dx = static_cast<int16_t>(f->dx + height / 5);
        }
        if (k == 36) {
            f->h = static_cast<uint16_t>(f->h + 48);
            f->dx = static_cast<int16_t>(f->dx + 2 * phase / 5);
        }
    }
    fn();
    *f = keep;
    if (parts)
        for (CreatureFrame& p : parts->parts)
            p.dy = static_cast<int16_t>(p.dy + up);
}

void CSingleAnim::Invalidate() {
    Shifted([&] { InvalidateCreature(nullptr, GetAnimSet(), *this); });
}

// Kinds with bit 64 have no cell links, so for them both directions only mark the area for
// redrawing.
void CSingleAnim::Link(bool link) {
    if (Kind() & 64) {
        Invalidate();
        return;
    }
    Shifted([&] {
        if (link)
            EndCreatureMove(GetAnimSet(), *this, nullptr);
        else
            BeginCreatureMove(GetAnimSet(), *this, nullptr);
    });
}

// Here px and py are 16.16 fixed point, unlike the whole pixels of SetPosition. The parameter
// holds the kind in bits 0 to 7, the set filter in 8 to 15 and the height in 16 to 23.
void CSingleAnim::Place(int32_t px, int32_t py, uint8_t d, int16_t ownIndex, uint32_t parameter) {
    const uint8_t c = static_cast<uint8_t>(parameter & 0xFF);
    const uint8_t v = Filtered(c) ? static_cast<uint8_t>((parameter >> 8) & 0xFF) : 0;
    const bool detail = g_pLightningView && g_pLightningView->GetDetailFlag();
    // If nothing matches, variant stays 0 and the effect takes the first set together with that
    // set's kind.
    variant = 0;
    uint32_t matches = 0;
    for (uint32_t i = 0; i < s_sets.Count() && i < s_kinds.size(); ++i) {
        if (s_kinds[i] != c || (v != 0 && s_sets.Get(i)->parameter != v)) continue;
        ++matches;
        if (!detail) {
            if (matches == 1) variant = static_cast<uint8_t>(i);
            continue;
        }
        // Picks evenly among the matches in one pass: the m-th replaces the choice with chance
        // 1/m. With three, the last wins with 1/3, and the second with 1/2 times 2/3, also 1/3.
        // Without the detail flag the first match is taken.
        if (static_cast<uint32_t>(Rand()) % matches == 0) variant = static_cast<uint8_t>(i);
    }
    CCreatureVars* set = GetAnimSet();
    const uint8_t p = StartSequence(set, 2);
    phase = p == 255 ? 0 : p;
    nextStep = g_FrameClock.frameTime + (set ? set->period : 1);
    AllocLinksForSet(set);
    index = ownIndex;
    x = px;
    y = py + (AnchorOffset(Kind()) << 16);
    direction = d;
    height = (Kind() & 32) ? static_cast<uint16_t>((parameter >> 16) & 0xFF) : 0;
    // Low-detail ground is set up but neither linked nor listed; the other methods test the same
    // condition and skip their linking too.
    if (IsLowDetailGround()) return;
    if (Kind() & 64) {
        Invalidate();
        if (g_pLightningView) g_pLightningView->AddAnimatedObject(this);
    } else {
        Link(true);
    }
    if ((Kind() == 0 || Kind() == 2) && g_pLightningView) {
        const int32_t ix = IntX(), iy = IntY();
        g_pLightningView->DisturbWater(ix, iy, kSplashHeight);
        g_pLightningView->DisturbWater(ix - 1, iy, kSplashHeight);
        g_pLightningView->DisturbWater(ix, iy - 1, kSplashHeight);
        g_pLightningView->DisturbWater(ix - 1, iy - 1, kSplashHeight);
    }
}

// A start phase of 255 means no new phase, and the old one is kept.
void CSingleAnim::SetSequence(uint8_t code) {
    CCreatureVars* set = GetAnimSet();
    if (IsLowDetailGround()) {
        const uint8_t p = StartSequence(set, code);
        if (p != 255) phase = p;
        return;
    }
    Link(false);
    const uint8_t p = StartSequence(set, code);
    if (p != 255) phase = p;
    Link(true);
}

void CSingleAnim::PrefetchBattleEffects() {
    for (uint32_t i = 0; i < s_sets.Count() && i < s_kinds.size(); ++i) {
        const uint8_t k = s_kinds[i];
        const CCreatureVars* set = s_sets.Get(i);
        if (!set || !set->IsLoaded() || !set->texture) continue;
        if (k == 0 || k == 2 || k == 17 || k == 33 || k == 36 || k == 37 || k == 48 || k == 176 || k == 192)
            ryn_PrefetchTexture(set->texture);
    }
}

// A fade-in starts at alpha 1; a fade-out goes on from the present alpha.
void CSingleAnim::SetDurationDelta(uint32_t delay, int32_t rate) {
    fadeDelay = delay;
    fadeRate = rate;
    if (rate > 0) alpha = 1;
}

void CSingleAnim::SetPosition(int32_t px, int32_t py, uint8_t d) {
    // IntY already contains the anchor offset, so it must be added before comparing, or an unmoved
    // effect would be relinked on each call.
    const int32_t ny = py + AnchorOffset(Kind());
    if (px == IntX() && ny == IntY() && d == direction) return;
    if (IsLowDetailGround()) {
        x = px << 16, y = ny << 16, direction = d;
        return;
    }
    Link(false);
    x = px << 16, y = ny << 16, direction = d;
    Link(true);
}

void CSingleAnim::RemoveFromScene() {
    if (IsLowDetailGround()) return;
    // The guard pouring this pitch lets go of it.
    if (CSoldierCreature* guard = PouringGuard()) guard->ClearPouringEffect();
    if (Kind() & 64) {
        Invalidate();
        if (g_pLightningView) g_pLightningView->RemoveAnimatedObject(this);
    } else {
        Link(false);
    }
}

// Returns false once the effect is over, either faded out or played through. It is then still
// linked at its old place, so RemoveFromScene can undo that.
bool CSingleAnim::Update() {
    const uint32_t e = g_pLightningView ? g_pLightningView->GetFigureElapsed() : 0;
    if (fadeRate != 0) {
        if (fadeDelay > e) {
            fadeDelay -= e;
        } else {
            const uint32_t oldDelay = fadeDelay;
            fadeDelay = 0;
            // Alpha moves in steps of 16 for each 16000 of rate times elapsed time, and the
            // remainder carries over so short frames lose nothing. At rate -128 a step takes 125
            // time units: 255 falls to 15 after 15 steps, and the sixteenth ends the effect.
            const int32_t s = fadeRate * static_cast<int32_t>(e - oldDelay) + fadeRemainder;
            fadeRemainder = s % 16000;
            const int32_t a = 16 * (s / 16000);
            if (a != 0) {
                if (alpha + a <= 0) return false;
                if (alpha + a < 255) {
                    alpha = static_cast<uint8_t>(alpha + a);
                } else {
                    alpha = 255;
                    fadeRate = 0;
                }
            }
        }
    } else if (Kind() == 199 && g_pLightningView && g_pLightningView->IsTownShown() &&
               !(g_World.towns[g_pLightningView->GetTownIndex() & 0x7F].flags & kCrisisFrozen)) {
        // The harbour thawed: the ice melts away.
        SetDurationDelta(0, -128);
    }
    CCreatureVars* set = GetAnimSet();
    const uint8_t p = Advance(set, *this);
    // The pitch reaches the ladder below.
    if (p == 20 && p != phase)
        if (CSoldierCreature* guard = PouringGuard()) guard->PitchHits();
    if (Kind() == 80 && p != phase) {
        // Waves roll in faster in a strong wind.
        const uint32_t now = g_FrameClock.frameTime;
        // Wind 1 leaves the wait unchanged; wind 10 halves it, as 100 * 9 / 18 is 50.
        nextStep = now + (nextStep - now) * 9 / (FigureWindStrength() + 8u);
    }
    const int32_t nx = x + vx * static_cast<int32_t>(e), ny = y + vy * static_cast<int32_t>(e);
    // Nothing visible changed, so only the fractions of a pixel are stored and the relinking is
    // spared. Slow movement still adds up.
    if (p == phase && alpha == drawnAlpha && (nx >> 16) == IntX() && (ny >> 16) == IntY()) {
        x = nx, y = ny;
        return true;
    }
    // A smaller phase means the sequence began again. Kinds below 128 end there while running code
    // 2; the higher kinds repeat.
    if (p < phase && Kind() < 128 && currentCode == 2) return false;
    if (IsLowDetailGround()) {
        phase = p, x = nx, y = ny;
        return true;
    }
    if (Kind() & 64) {
        RECT old;
        // The old bounds must be taken before phase and position change, so that the area the
        // effect leaves is redrawn as well.
        Shifted([&] { GetCreatureBounds(old, set, *this); });
        phase = p, x = nx, y = ny;
        Shifted([&] { InvalidateCreature(&old, set, *this); });
    } else {
        Link(false);
        phase = p, x = nx, y = ny;
        Link(true);
    }
    drawnAlpha = alpha;
    return true;
}

void CSingleAnim::DrawInCell(uint8_t linkSlot) {
    CCreatureVars* set = GetAnimSet();
    const uint8_t k = Kind();
    bool draw = !IsLowDetailGround();
    if (draw && (k & 64) && g_pLightningView) {
        const RECT v = g_pLightningView->GetVisibleScreenRect();
        const int32_t sx = IntX() + g_pLightningView->FigureOffsetX(),
                      sy = IntY() + g_pLightningView->FigureOffsetY();
        draw = sx > v.left - 200 && sx < v.right + 200 && sy > v.top - 200 && sy < v.bottom + 200;
    }
    if (draw) {
        // Kind 36 fades by darkening its colour, the others by transparency: alpha 128 gives
        // 0xFF808080 against 0x80FFFFFF.
        const uint32_t colour = alpha < 255 ? (k == 36 ? (0xFF000000u | uint32_t(alpha) * 0x10101u)
                                                       : (uint32_t(alpha) << 24 | 0xFFFFFFu))
                                            : 0xFFFFFFFFu;
        const uint32_t previous = ryn_SetConstantColor(colour);
        const uint32_t mode = (k & 16) ? ryn_SetBlendMode(RYN_BLEND_ADD) : 0;
        Shifted(
            [&] {
                if (set && set->partsFlag && !(k & 64))
                    DrawCreaturePart(set, *this, linkSlot);
                else
                    DrawCreatureFrame(set, *this);
            },
            true);
        if (k & 16) ryn_SetBlendMode(mode);
        ryn_SetConstantColor(previous);
    }
    // The chain goes on even if this effect was not drawn, or the figures behind it in the cell
    // would vanish. It runs after Shifted has restored the frame, since they may share the set.
    if (!(k & 64)) DrawNextInCell(linkSlot);
}

void CSingleAnim::DrawOverlayInCell(uint8_t linkSlot) {
    const uint8_t k = Kind();
    CCreatureVars* set = GetAnimSet();
    // Setting a colour returns the former one, so this pair reads the current colour and leaves it
    // in force.
    const uint32_t previous = ryn_SetConstantColor(0xFFFFFFFF);
    ryn_SetConstantColor(previous);
    if (Shadowed(k)) {
        // The effect's own frame in black, thrown down and aside by its height; once a pass.
        CreatureFrame* f = const_cast<CreatureFrame*>(CurrentFrame(set, *this));
        if (f && overlayPending && !IsLowDetailGround()) {
            const CreatureFrame keep = *f;
            f->dx = static_cast<int16_t>(f->dx + height / 5);
            if (k == 36) {
                // The 48 cancels the anchor offset of kind 36, and the shadow then slides with the
                // phase: at phase 20 it lies 40 lower and 8 aside.
                f->dy = static_cast<int16_t>(f->dy + 2 * phase - 48);
                f->dx = static_cast<int16_t>(f->dx + 2 * phase / 5);
            }
            // Shadow strength follows the effect's alpha, reaching 100 of 255 at full alpha.
            ryn_SetConstantColor(uint32_t(alpha * 100 / 255) << 24);
            DrawCreatureFrame(set, *this);
            *f = keep;
            overlayPending = 0;
        }
    } else {
        if (alpha < 255) ryn_SetConstantColor(uint32_t(alpha * 100 / 255) << 24 | 0xFFFFFFu);
        DrawCreatureOverlay(set, *this);
    }
    ryn_SetConstantColor(previous);
    if (!(k & 64)) DrawNextOverlayInCell(linkSlot);
}
