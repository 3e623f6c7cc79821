/*
 * Animates snow flakes and rain streaks in 16.16 pixel coordinates. Place unpacks a signed
 * velocity pair from the top two bytes of its parameter; Update moves the figure by FallStep,
 * marks its old and new areas for redraw and returns false once it is finished; DrawInCell tints
 * it through the constant colour. Flakes share static animation sets and melt records, looked up
 * by the variant drawn in Place, so a set must be loaded before Update keeps a flake going. Rain
 * uses no set and is drawn as a line.
 */
#include "townview/SchneeFlocke.h"

#include <algorithm>
#include <cstdlib>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/RecordedSets.h"

CCreatureVarsList CSchneeFlocke::s_sets;
std::vector<SnowRecord> CSchneeFlocke::s_records;

namespace {

int32_t Rand() {
    return ViewRandom().Next();
}

uint32_t Now() {
    return g_FrameClock.frameTime;
}

// Takes two rectangles so that a figure still counts as visible in the frame that carries it over
// the screen edge. Rectangles that merely touch do not meet, and without a view nothing is
// visible.
bool AnyVisible(const RECT& a, const RECT& b) {
    if (!g_pLightningView) return false;
    const RECT v = g_pLightningView->GetVisibleScreenRect();
    auto meets = [&](const RECT& r) {
        return std::max(r.left, v.left) < std::min(r.right, v.right) &&
               std::max(r.top, v.top) < std::min(r.bottom, v.bottom);
    };
    return meets(a) || meets(b);
}

} // namespace

// The sign is put back after the unsigned arithmetic, so equal speeds give equal steps both ways.
// For v 4, speed 12000 and 16 ms: 4 * 12000 / 64 = 750, 16 * 750 * 32 / 312 = 1230, times 32 is
// 39360, about 0.6 pixel.
int32_t FallStep(int32_t v, uint32_t speed, uint32_t e) {
    const uint32_t a = static_cast<uint32_t>(std::abs(v));
    const uint64_t d = (uint64_t(e) * (a * speed / 64) * 32) / 312 * 32;
    return v < 0 ? -static_cast<int32_t>(d) : static_cast<int32_t>(d);
}

// ---- snow ----

bool CSchneeFlocke::ReadClassBlock(LcrCursor& c, CCreatureVars& set) {
    // Without both words the flakes never melt.
    uint32_t w[2] = {};
    const int64_t count = ReadClassBlockWords(c, w, 2);
    if (count < 0) return false;
    SnowRecord r;
    if (count >= 2) r = SnowRecord{w[0], w[1]};
    set.classBlock = {r.meltChance, r.meltStep};
    m_pending = r;
    return true;
}

bool CSchneeFlocke::Load(const char* fileName) {
    return LoadSetWithRecord(*this, fileName, s_sets, s_records, m_pending, variant);
}

// Sets and records go together because both are indexed by variant.
void CSchneeFlocke::ReleaseAnimSet() {
    s_sets.Clear();
    s_records.clear();
}

void CSchneeFlocke::Place(int32_t px, int32_t py, uint8_t, int16_t ownIndex, uint32_t parameter) {
    direction = 0;
    x = px << 16;
    y = py << 16;
    index = ownIndex;
    const uint32_t count = s_sets.Count();
    // The variant has to be drawn before GetAnimSet, which looks the set up by it. With no sets
    // loaded the remainder is skipped, as it would divide by zero.
    variant = count ? static_cast<uint8_t>(static_cast<uint32_t>(Rand()) % count) : 0;
    // A parameter of 0x05FE0000 gives vx -2 and vy 5. A vx byte of 0x80 is reserved: Update and
    // DrawInCell read -128 as melting.
    vx = static_cast<int8_t>((parameter >> 16) & 0xFF);
    vy = static_cast<int8_t>(parameter >> 24);
    const CCreatureVars* set = GetAnimSet();
    const uint32_t frames = set && !set->frameCounts.empty() ? set->frameCounts[0] : 0;
    phase = frames ? static_cast<uint8_t>(static_cast<uint32_t>(Rand()) % frames) : 0;
    nextStep = Now() + (set ? set->period : 100);
}

void CSchneeFlocke::SetPosition(int32_t px, int32_t py, uint8_t) {
    x = px << 16;
    y = py << 16;
}

bool CSchneeFlocke::Update() {
    CCreatureVars* set = GetAnimSet();
    if (!set || !g_pLightningView) return false;
    const SnowRecord r = variant < s_records.size() ? s_records[variant] : SnowRecord{};
    // A melting flake stays where it is and loses meltStep of alpha a period. With a meltStep of
    // 100 it goes 255, 155, 55 and is finished at the next step, before the subtraction could
    // wrap.
    if (vx == -128) {
        // The signed difference keeps the comparison right when the 32-bit clock wraps.
        if (static_cast<int32_t>(Now() - nextStep) < 0) return true;
        Invalidate();
        const uint8_t alpha = static_cast<uint8_t>(vy);
        if (r.meltStep >= alpha) return false;
        vy = static_cast<int8_t>(alpha - r.meltStep);
        nextStep = Now() + set->period;
        return IsOnScreen();
    }
    RECT old;
    GetCreatureBounds(old, set, *this);
    const uint32_t e = g_pLightningView->GetFigureElapsed();
    const int32_t ox = IntX(), oy = IntY();
    const uint8_t op = phase;
    x += FallStep(vx, set->speed, e);
    y += FallStep(vy, set->speed, e);
    if (static_cast<int32_t>(Now() - nextStep) >= 0) {
        const uint32_t frames = set->frameCounts.empty() ? 1 : std::max<uint32_t>(set->frameCounts[0], 1);
        phase = static_cast<uint8_t>(phase + 1u >= frames ? 0 : phase + 1);
        nextStep = Now() + set->period;
        // Melting is skipped where the test's divisor would be 0.
        const uint32_t divisor = static_cast<uint32_t>(g_pLightningView->GetHeight()) * r.meltChance / 558;
        // A larger meltChance makes melting rarer: with a view height of 1116 and a meltChance of
        // 50 the divisor is 100, so about one phase step in a hundred starts it.
        if (r.meltChance != 0 && divisor != 0 && static_cast<uint32_t>(Rand()) % divisor == 0) {
            vx = -128;
            vy = static_cast<int8_t>(255);
        }
    }
    // Steps below a pixel only add to the fraction and cause no redraw; such a frame also skips
    // the visibility test.
    if (IntX() != ox || IntY() != oy || phase != op) {
        RECT now;
        GetCreatureBounds(now, set, *this);
        g_pLightningView->InvalidateSceneRect(old);
        g_pLightningView->InvalidateSceneRect(now);
        return AnyVisible(old, now);
    }
    return true;
}

void CSchneeFlocke::DrawInCell(uint8_t) {
    const uint32_t colour = vx == -128 ? (uint32_t(static_cast<uint8_t>(vy)) << 24 | 0xFFFFFF) : 0xFFFFFFFF;
    const uint32_t previous = ryn_SetConstantColor(colour);
    CCreaturePlacement at = *this;
    at.direction = 0;
    DrawCreatureFrame(GetAnimSet(), at);
    ryn_SetConstantColor(previous);
}

// ---- rain ----

uint8_t CRegenTropfen::AlphaOf(int32_t d) {
    // Length 3 gives 20, 6 gives 140, and anything longer a flat 180; at 2 or less the streak is
    // fully transparent.
    return static_cast<uint8_t>(d > 6 ? 180 : std::clamp(d * 40 - 100, 0, 255));
}

void CRegenTropfen::Place(int32_t px, int32_t py, uint8_t, int16_t ownIndex, uint32_t parameter) {
    x = px << 16;
    y = py << 16;
    index = ownIndex;
    direction = 0;
    phase = 0;
    dx = static_cast<int16_t>(static_cast<int8_t>((parameter >> 16) & 0xFF) * 256);
    dy = static_cast<int16_t>(static_cast<int8_t>(parameter >> 24) * 256);
}

void CRegenTropfen::SetPosition(int32_t px, int32_t py, uint8_t) {
    x = px << 16;
    y = py << 16;
}

// A negative offset moves the left or top edge out to the streak's far end, and the extra 1 takes
// in the end pixel: at x 100 with ddx -3 the box spans 97 to 101, before the view's offset.
RECT CRegenTropfen::Box() const {
    const int32_t ox = g_pLightningView ? g_pLightningView->FigureOffsetX() : 0;
    const int32_t oy = g_pLightningView ? g_pLightningView->FigureOffsetY() : 0;
    const int32_t ddx = dx >> 8, ddy = dy >> 8;
    const int32_t l = IntX() + std::min(ddx, 0) + ox, t = IntY() + std::min(ddy, 0) + oy;
    return RECT{l, t, l + std::abs(ddx) + 1, t + std::abs(ddy) + 1};
}

// The frame is rebuilt in a member at each call, so the pointer shows the drop as it was at the
// latest call.
const CreatureFrame* CRegenTropfen::GetFrame(uint8_t) {
    const int32_t ddx = dx >> 8, ddy = dy >> 8;
    m_frame = CreatureFrame{0,
                            0,
                            uint16_t(std::abs(ddx)),
                            uint16_t(std::abs(ddy)),
                            int16_t(std::min(ddx, 0)),
                            int16_t(std::min(ddy, 0))};
    return &m_frame;
}

bool CRegenTropfen::IsOnScreen() {
    const RECT b = Box();
    return AnyVisible(b, b);
}

void CRegenTropfen::Invalidate() {
    if (g_pLightningView) g_pLightningView->InvalidateSceneRect(Box());
}

bool CRegenTropfen::Update() {
    if (!g_pLightningView) return false;
    const uint32_t e = g_pLightningView->GetFigureElapsed();
    const RECT old = Box();
    const int32_t ox = IntX(), oy = IntY();
    x += FallStep(dx >> 8, 12000, e);
    y += FallStep(dy >> 8, 12000, e);
    if (IntX() == ox && IntY() == oy) return true;
    // A drop loses about 6/256 of its length in each frame that moves it a pixel: 3072 (12 pixels)
    // becomes 3072 - 72 = 3000 (11 pixels).
    dx = static_cast<int16_t>(dx - 6 * (dx >> 8));
    dy = static_cast<int16_t>(dy - 6 * (dy >> 8));
    const RECT now = Box();
    g_pLightningView->InvalidateSceneRect(UnionRect(old, now));
    // A drop ends when its downward length falls to 3 pixels, so the faintest streak still kept
    // has length 4 and alpha 60.
    return AnyVisible(old, now) && (dy >> 8) > 3;
}

void CRegenTropfen::DrawInCell(uint8_t) {
    if (!g_pLightningView) return;
    const int32_t ddx = dx >> 8, ddy = dy >> 8;
    const uint32_t previous = ryn_SetConstantColor(uint32_t(AlphaOf(ddy)) << 24 | 0x969696u);
    const float sx = static_cast<float>(IntX() + g_pLightningView->FigureOffsetX());
    const float sy = static_cast<float>(IntY() + g_pLightningView->FigureOffsetY());
    ryn_DrawLine(sx, sy, sx + static_cast<float>(ddx), sy + static_cast<float>(ddy));
    ryn_SetConstantColor(previous);
}
