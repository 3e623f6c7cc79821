/*
 * Flies birds across the scene and leaves them out of the cell chains. Place picks a variant and
 * height, and Update then moves the 16.16 position by the elapsed time, steps the animation and
 * returns false once the bird is off the scene. The frame is drawn and measured with a height
 * shift while the shadow keeps the ground position, so both rectangles are invalidated on a move.
 * Variants index the shared sets and the shared records side by side.
 */
#include "townview/Bird.h"

#include <cmath>

#include "2DLib/GraphicsBinding.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/RecordedSets.h"

CCreatureVarsList CBird::s_sets;
std::vector<BirdRecord> CBird::s_records;

namespace {

int32_t Rand() {
    return ViewRandom().Next();
}

// Runs fn with the frame's dx, dy shifted by the height, and restores them.
template <class Fn> void WithHeight(CCreatureVars* set, const CCreaturePlacement& pl, uint8_t height, Fn fn) {
    // The frame belongs to a set that birds of the same variant share, so a shift left in place
    // would add up from call to call. A height of 50 moves the frame 10 left and 50 up. Without a
    // frame fn still runs, and the drawing helpers cope with that themselves.
    CreatureFrame* f = const_cast<CreatureFrame*>(CurrentFrame(set, pl));
    if (!f) {
        fn();
        return;
    }
    const int16_t dx = f->dx, dy = f->dy;
    f->dx = static_cast<int16_t>(dx - height / 5);
    f->dy = static_cast<int16_t>(dy - height);
    fn();
    f->dx = dx;
    f->dy = dy;
}

} // namespace

void CBird::Rects(RECT& frame, RECT& shadow) {
    CCreatureVars* set = GetAnimSet();
    // GetCreatureRects leaves the overlay rectangle untouched when the set has no overlay, so both
    // start out empty.
    frame = shadow = RECT{0, 0, 0, 0};
    WithHeight(set, *this, height, [&] { GetCreatureRects(&frame, nullptr, set, *this); });
    RECT unused;
    GetCreatureRects(&unused, &shadow, set, *this);
}

void CBird::Invalidate() {
    RECT f, s;
    Rects(f, s);
    if (g_pLightningView) {
        g_pLightningView->InvalidateSceneRect(f);
        g_pLightningView->InvalidateSceneRect(s);
    }
}

void CBird::RemoveFromScene() {
    Invalidate();
}

void CBird::Place(int32_t px, int32_t py, uint8_t d, int16_t ownIndex, uint32_t parameter) {
    const uint32_t count = s_sets.Count();
    if (parameter != 0) {
        // The height sits in the low byte and the variant in bits 16 to 23: 0x0002003C means
        // height 60, variant 2.
        height = static_cast<uint8_t>(parameter & 0xFF);
        variant = static_cast<uint8_t>((parameter >> 16) & 0xFF);
    } else {
        variant = count ? static_cast<uint8_t>(static_cast<uint32_t>(Rand()) % count) : 0;
        const BirdRecord r = variant < s_records.size() ? s_records[variant] : BirdRecord{};
        // A base of 40 and a range of 20 give heights from 40 to 59; a range of 0 counts as 1 to
        // keep the remainder defined.
        height = static_cast<uint8_t>(r.heightBase +
                                      static_cast<uint32_t>(Rand()) % std::max<uint32_t>(r.heightRange, 1));
    }
    if (variant >= count) variant = 0;
    x = px;
    y = py;
    direction = d;
    index = ownIndex;
    StartFirstSequence(*this, *this, GetAnimSet(), 0);
    Invalidate();
}

// Sequence 225 leads back to 0, the state in which Update may turn the bird.
uint8_t CBird::ChooseNextSequence(const CCreatureVars*) {
    if (currentCode == 225) return QueueSequence(0);
    return queuedCode;
}

bool CBird::Update() {
    CCreatureVars* set = GetAnimSet();
    if (!set || !g_pLightningView) return false;
    const BirdRecord r = variant < s_records.size() ? s_records[variant] : BirdRecord{};
    const uint32_t e = g_pLightningView->GetFigureElapsed();
    // 4096/625 is 65536/10000, so a speed of 10000 covers one whole pixel per unit of elapsed
    // time. The product is taken in 64 bits to keep it from overflowing.
    const uint32_t step = static_cast<uint32_t>(static_cast<uint64_t>(e) * set->speed * 4096 / 625);
    // Vertical and diagonal steps shrink by the tile's height to width ratio, to match the
    // flattened view.
    const double k = double(g_pLightningView->GetTileH() + 1) / g_pLightningView->GetTileW();
    const double fs = static_cast<float>(step);
    const int32_t straight = static_cast<int32_t>(std::trunc(fs * k));
    const int32_t m = static_cast<int32_t>(std::trunc(fs * k + (1 - k) / 2));
    const int32_t s = static_cast<int32_t>(step);
    int32_t nx = x, ny = y;
    switch (direction) {
    case 0:
        ny -= straight;
        break;
    case 128:
        ny += straight;
        break;
    case 64:
        nx += s;
        break;
    case 192:
        nx -= s;
        break;
    case 32:
        nx += m, ny -= m;
        break;
    case 96:
        nx += m, ny += m;
        break;
    case 160:
        nx -= m, ny += m;
        break;
    case 224:
        nx -= m, ny -= m;
        break;
    default:
        break;
    }
    const uint8_t before = counter;
    uint8_t p = Advance(set, *this, &counter);
    uint8_t nd = direction;
    if (counter != before && counter > (r.counterBase & 0xFF)) {
        // With a base of 10 and a range of 4 the counter restarts between 7 and 10, which varies
        // the time to the next decision.
        counter =
            static_cast<uint8_t>((r.counterBase & 0xFF) - static_cast<uint32_t>(Rand()) % r.counterRange);
        if (currentCode == 161) {
            QueueSequence(225);
        } else if (currentCode == 0) {
            // The bird either queues 129 or turns by 32, the counter's parity choosing the side.
            // The cast to a byte wraps the circle, so 224 + 32 becomes 0.
            const uint32_t frames = set->frameCounts[DirectionIndex(direction, set->directions)];
            if (r.flapLimit < frames && (Rand() & 1))
                QueueSequence(129);
            else
                nd = static_cast<uint8_t>(direction + ((counter & 1) ? -32 : 32));
        }
    }
    // Nothing visible changed, so only the fraction of the position is kept and no redraw is asked
    // for.
    if ((nx >> 16) == IntX() && (ny >> 16) == IntY() && p == phase && nd == direction) {
        x = nx, y = ny;
        return true;
    }
    // Rects reads the current position, phase and direction, so the old area must be taken before
    // they are overwritten.
    RECT of, os;
    Rects(of, os);
    x = nx, y = ny, phase = p, direction = nd;
    // A negative coordinate turns into a huge unsigned value, so one comparison per axis covers
    // both edges. The margins equal the height shift, since the raised frame still reaches into
    // the scene from beyond the right or bottom edge.
    const uint32_t ix = static_cast<uint32_t>(IntX()), iy = static_cast<uint32_t>(IntY());
    if (ix > static_cast<uint32_t>(g_pLightningView->SceneWidth() + height / 5) ||
        iy > static_cast<uint32_t>(g_pLightningView->SceneHeight() + height)) {
        g_pLightningView->InvalidateSceneRect(of);
        g_pLightningView->InvalidateSceneRect(os);
        return false;
    }
    RECT nf, ns;
    Rects(nf, ns);
    g_pLightningView->InvalidateSceneRect(UnionRect(of, nf));
    g_pLightningView->InvalidateSceneRect(UnionRect(os, ns));
    return true;
}

// Unlike the base version this does not pass on to a next figure in the cell.
void CBird::DrawInCell(uint8_t) {
    CCreatureVars* set = GetAnimSet();
    WithHeight(set, *this, height, [&] { DrawCreatureFrame(set, *this); });
}

void CBird::DrawOverlayInCell(uint8_t) {
    // The overlay is drawn only while this flag is set, and drawing clears it.
    overlayPending = 1;
    DrawCreatureOverlay(GetAnimSet(), *this);
}
