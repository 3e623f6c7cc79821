/*
 * Animates flags that turn with a shared wind, and signs that mark a cell. A flag finds the object
 * that colours it through a numbered table, asked anew at each draw, so an owner may disappear
 * before its flag does. Signs enter a static list when placed and leave it in their destructor;
 * Refresh, DrawAll and RemoveExpired work on that list. A sign lives only while Refresh keeps
 * clearing the stale mark that its Update sets.
 */
#include "townview/Fahne.h"

#include <algorithm>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "townview/FlagOwner.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"

CCreatureVars CFahne::s_set;
CCreatureVars CWarnZeichen::s_set;
std::vector<CWarnZeichen*> CWarnZeichen::s_signs;

namespace {

uint8_t g_windDirection = 64;
uint8_t g_windStrength = 4;
uint32_t g_figureColour = 0xFFFFFFFF;
// Entry 0 stays null, so handle 0 means no owner.
std::vector<CFlagOwner*> g_flagOwners(1, nullptr);

int32_t Rand() {
    return ViewRandom().Next();
}

uint32_t Now() {
    return g_FrameClock.frameTime;
}

} // namespace

void SetFigureWind(uint8_t direction, uint8_t strength) {
    g_windDirection = direction;
    g_windStrength = strength;
}
uint8_t FigureWindDirection() {
    return g_windDirection;
}
uint8_t FigureWindStrength() {
    return g_windStrength;
}
void SetFigureColour(uint32_t colour) {
    g_figureColour = colour;
}
uint32_t FigureColour() {
    return g_figureColour;
}

// ---- owners ----

CFlagOwner::~CFlagOwner() {
    for (CFlagOwner*& o : g_flagOwners)
        if (o == this) o = nullptr;
}

uint32_t RegisterFlagOwner(CFlagOwner* owner) {
    // Freed entries are handed out again, so a released handle may later name another owner.
    for (size_t i = 1; i < g_flagOwners.size(); ++i)
        if (!g_flagOwners[i]) {
            g_flagOwners[i] = owner;
            return static_cast<uint32_t>(i);
        }
    g_flagOwners.push_back(owner);
    return static_cast<uint32_t>(g_flagOwners.size() - 1);
}

CFlagOwner* FlagOwnerOf(uint32_t handle) {
    return handle < g_flagOwners.size() ? g_flagOwners[handle] : nullptr;
}

void ReleaseFlagOwner(uint32_t handle) {
    if (handle != 0 && handle < g_flagOwners.size()) g_flagOwners[handle] = nullptr;
}

// ---- flag ----

CFahne::~CFahne() = default;

void CFahne::Place(int32_t px, int32_t py, uint8_t, int16_t ownIndex, uint32_t parameter) {
    x = px;
    y = py;
    direction = g_windDirection;
    const uint32_t frames = s_set.frameCounts.empty() ? 0 : s_set.frameCounts[0];
    phase = frames ? static_cast<uint8_t>(static_cast<uint32_t>(Rand()) % frames) : 0;
    index = ownIndex;
    owner = parameter;
    // A random start within one period keeps flags placed together from fluttering in step; the
    // max avoids a modulo by 0 when the period is 0.
    nextStep = Now() + static_cast<uint32_t>(Rand()) % std::max<uint32_t>(s_set.period, 1);
    AllocLinksForSet(&s_set);
    EndCreatureMove(&s_set, *this, nullptr);
}

void CFahne::SetPosition(int32_t px, int32_t py, uint8_t) {
    // The wind is compared as well, so a flag that stays in place still turns with it.
    if (px == x && py == y && direction == g_windDirection) return;
    RECT old;
    BeginCreatureMove(&s_set, *this, &old);
    x = px;
    y = py;
    direction = g_windDirection;
    EndCreatureMove(&s_set, *this, &old);
}

bool CFahne::Update() {
    // The signed difference survives the wrap of the clock: with the time at 5 and nextStep at
    // 0xFFFFFFF0 it is 21, so the step is due.
    if (static_cast<int32_t>(Now() - nextStep) < 0) return true;
    RECT old;
    BeginCreatureMove(&s_set, *this, &old);
    const uint32_t d = DirectionIndex(direction, s_set.directions);
    const uint32_t frames = d < s_set.frameCounts.size() ? s_set.frameCounts[d] : 0;
    phase = static_cast<uint8_t>(phase + 1u >= frames ? 0 : phase + 1);
    direction = g_windDirection;
    EndCreatureMove(&s_set, *this, &old);
    // Winds above 20 blow no faster than 20.
    const uint32_t p = s_set.period, s = std::min<uint32_t>(g_windStrength, 20);
    // A period of 200 at strength 4 gives 200 - 40 = 160 ms; at strength 20 the wait is 0 and each
    // call steps.
    nextStep = Now() + p - p * s / 20;
    return true;
}

void CFahne::DrawInCell(uint8_t linkSlot) {
    CFlagOwner* o = FlagOwnerOf(owner);
    const uint32_t previous = ryn_SetConstantColor(o ? o->FlagColour() : g_figureColour);
    DrawCreatureFrame(&s_set, *this);
    ryn_SetConstantColor(previous);
    // The owner is called after the flag's frame, so that what it draws lies over a flag pointing
    // up the scene.
    if ((direction > 192 || direction < 64) && o) o->CoverFlag(-1, 0, 3, 9);
    DrawNextInCell(linkSlot);
}

// ---- warning signs ----

CWarnZeichen::~CWarnZeichen() {
    s_signs.erase(std::remove(s_signs.begin(), s_signs.end(), this), s_signs.end());
}

void CWarnZeichen::ReleaseAnimSet() {
    s_set.Release();
    s_signs.clear();
}

void CWarnZeichen::Place(int32_t px, int32_t py, uint8_t d, int16_t ownIndex, uint32_t parameter) {
    x = px << 16;
    y = py << 16;
    direction = d;
    index = ownIndex;
    // The column is in the low half and the row in the high one: 0x00030005 is column 5, row 3.
    column = static_cast<int32_t>(parameter & 0xFFFF);
    row = static_cast<int32_t>(parameter >> 16);
    nextStep = Now() + static_cast<uint32_t>(Rand()) % std::max<uint32_t>(s_set.period, 1);
    Invalidate();
    s_signs.push_back(this);
}

bool CWarnZeichen::Update() {
    if (stale) return false;
    if (static_cast<int32_t>(Now() - nextStep) < 0) return true;
    const uint32_t frames = s_set.frameCounts.empty() ? 0 : s_set.frameCounts[0];
    phase = static_cast<uint8_t>(phase + 1u >= frames ? 0 : phase + 1);
    nextStep = Now() + s_set.period;
    Invalidate();
    // Unless Refresh clears this first, the next Update answers false at once, without waiting for
    // a period.
    stale = 1;
    return true;
}

void CWarnZeichen::DrawInCell(uint8_t) {
    // The kind fills the green byte: 0 gives red, 0xFFFF0000, and the initial 255 gives yellow,
    // 0xFFFFFF00.
    const uint32_t previous = ryn_SetConstantColor(0xFFFF0000u + kind * 256u);
    DrawCreatureFrame(&s_set, *this);
    ryn_SetConstantColor(previous);
}

bool CWarnZeichen::Refresh(int32_t c, int32_t r, uint8_t k) {
    for (CWarnZeichen* s : s_signs)
        if (s->column == c && s->row == r) {
            if (s->kind != k) {
                s->Invalidate();
                s->kind = k;
            }
            s->stale = 0;
            return true;
        }
    return false;
}

void CWarnZeichen::DrawAll() {
    for (CWarnZeichen* s : s_signs)
        s->DrawInCell(0);
}

void CWarnZeichen::RemoveExpired() {
    for (size_t i = 0; i < s_signs.size();) {
        CWarnZeichen* s = s_signs[i];
        if (!s->Update() && g_pLightningView) {
            // When removal deletes the sign, its destructor takes it out of s_signs and the next
            // one moves to position i, so i must not advance.
            g_pLightningView->Creatures().OnCreatureFinished(s);
            if (i < s_signs.size() && s_signs[i] == s) ++i; // not removed: go on
            continue;
        }
        ++i;
    }
}
