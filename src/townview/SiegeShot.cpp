/*
 * Flies raised missiles over the town view: shots towards a target cell, splinters thrown in a
 * direction, and a ball whose position is set from outside. Load fills class-wide picture sets,
 * Place picks a set, decodes a packed parameter and links the figure, and Update then advances a
 * 16.16 progress until it returns false at the landing. The ground point x, y decides the cell
 * chain, while `raise` lifts the picture only while it is drawn or measured. A move therefore
 * takes the old bounds, unlinks, changes the fields, links again and invalidates both areas. Sets
 * are shared by all figures of a class, so temporary changes to a frame must be undone.
 */
#include "townview/SiegeShot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/SoundSystem.h"
#include "townview/CreatureAnimation.h"
#include "townview/IsoObject.h"
#include "townview/LightningView.h"
#include "townview/SiegeEngine.h"
#include "townview/SiegeScene.h"
#include "townview/SingleAnim.h"

CCreatureVarsList CSchuss::s_sets;
CCreatureVarsList CSplinter::s_sets;
CCreatureVars CCannonBall::s_set;

namespace {

constexpr int32_t kEffectType = 18;
constexpr int32_t kSplashSound = 60050, kStoneSound = 61080;

int32_t Rand() {
    return ViewRandom().Next();
}

// Built once, on the first call. Entry i is sin(i * pi / 128) in 16.16, so entry 0 is 0, entry 32
// is 46341 and entry 64 is 65536. The end entry is stored so that the mirrored quarters can reach
// the full peak.
const std::array<int32_t, 65>& QuarterWave() {
    static const std::array<int32_t, 65> table = [] {
        std::array<int32_t, 65> t{};
        for (int i = 0; i <= 64; ++i)
            t[static_cast<size_t>(i)] =
                static_cast<int32_t>(std::lround(std::sin(i * 3.14159265358979323846 / 128.0) * 65536.0));
        return t;
    }();
    return table;
}

// Reads 0 for a missing set or a class block that is too short, so callers need no checks of their
// own.
uint32_t ClassValue(const CCreatureVars* set, size_t i) {
    return set && i < set->classBlock.size() ? set->classBlock[i] : 0;
}

bool IsWater(uint8_t ground) {
    return ground == 14 || ground == 19;
}

// The landing: a splash on water, dust and the stone's thud on land; false outside the map.
bool Land(int32_t px, int32_t py, bool stone, bool sounds, uint32_t dustParameter, uint32_t splashParameter) {
    CLightningView* v = g_pLightningView;
    if (!v) return false;
    int32_t c, r;
    if (!v->ScreenToTile(px, py, c, r) || c < 0 || r < 0 || c >= v->GetCols() || r >= v->GetRows())
        return false;
    // Effects and sound need `stone`; any other missile lands without a trace but still returns
    // true when its cell is on the map.
    if (IsWater(v->GroundKind(c, r))) {
        if (stone) {
            if (sounds) PlaySiegeSound(px, py, kSplashSound);
            SpawnEffect(px << 16, py << 16, splashParameter, 32);
        }
    } else if (stone) {
        if (sounds) PlaySiegeSound(px, py, kStoneSound);
        SpawnEffect(px << 16, py << 16, dustParameter, 32);
    }
    return true;
}

} // namespace

bool LoadVariantSet(CCreatureLoader& loader, CCreatureVarsList& sets, uint8_t& variant,
                    const char* fileName) {
    CCreatureVars loaded;
    const bool ok = LoadCreatureAnimation(loader, fileName, loaded, 0);
    // A set that is loaded is kept even when the loader reported a failure; the result then still
    // says false.
    if (!loaded.IsLoaded()) return false;
    const uint32_t n = sets.AddSet();
    *sets.Get(n - 1) = loaded;
    variant = static_cast<uint8_t>(n - 1);
    return ok;
}

// Folds the full circle onto the quarter wave. For example 96 reads entry 32 and gives 46341, and
// 160 reads the same entry negated.
int32_t SiegeSin(uint8_t d) {
    const auto& q = QuarterWave();
    if (d <= 64) return q[d];
    if (d <= 128) return q[static_cast<size_t>(128 - d)];
    if (d <= 192) return -q[static_cast<size_t>(d - 128)];
    return -q[static_cast<size_t>(256 - d)];
}

int32_t SiegeCos(uint8_t d) {
    // The sum must wrap as a byte: 224 + 64 becomes 32, which gives 46341.
    return SiegeSin(static_cast<uint8_t>(d + 64));
}

CCreature* SpawnEffect(int32_t x, int32_t y, uint32_t parameter, uint8_t direction) {
    // Only the low byte is checked against the loaded kinds; the whole parameter goes on to the
    // new figure. 0x80020, for instance, is kind 32 with further data above it.
    const uint8_t kind = static_cast<uint8_t>(parameter);
    if (!g_pLightningView || std::find(CSingleAnim::s_kinds.begin(), CSingleAnim::s_kinds.end(), kind) ==
                                 CSingleAnim::s_kinds.end())
        return nullptr;
    return g_pLightningView->SpawnCreature(x, y, kEffectType, parameter, direction);
}

void PlaySiegeSound(int32_t x, int32_t y, int32_t group) {
    if (!g_pLightningView || !g_pSoundSystem) return;
    // The siege's lists are read when first heard.
    static std::vector<int32_t> tried;
    if (g_pSoundSystem->GetSoundListSize(group) <= 0 &&
        std::find(tried.begin(), tried.end(), group) == tried.end()) {
        // The group is noted before loading, so a list that stays empty is not read from disk
        // again at each sound.
        tried.push_back(group);
        g_pSoundSystem->LoadSoundList("./scripts/sound.ini", group);
    }
    const int32_t n = g_pSoundSystem->GetSoundListSize(group);
    if (n <= 0) return;
    g_pLightningView->PlayTileSound(x, y, group + Rand() % n);
}

// The arc term is a parabola that vanishes at both ends, since 128 * 128 is 16384. With arc 40, l
// = 0 gives the full 40 and l = 64 gives 40 - 10 = 30. Halfway between end heights 10 and 30 the
// line adds 20, so the top lies at 60.
int32_t ArcHeight(int32_t arc, int32_t l, int32_t startHeight, int32_t endHeight, int32_t flown,
                  int32_t length) {
    length = std::max(length, 1);
    return arc - l * l * arc / 16384 + startHeight + (endHeight - startHeight) * flown / length;
}

// A vector snaps to an axis when one part is more than 12/5 of the other, about 22.6 degrees to
// either side. (100, -30) gives 64 because 360 < 500, while (100, 50) gives 96. A zero vector
// falls through to 32.
uint8_t ShotFacing(int32_t g, int32_t h) {
    const int32_t ag = std::abs(g), ah = std::abs(h);
    if (5 * ah > 12 * ag) return h > 0 ? 128 : 0;
    if (12 * ah < 5 * ag) return g > 0 ? 64 : 192;
    if (g >= 0) return h > 0 ? 96 : 32;
    return h > 0 ? 160 : 224;
}

int32_t ShotLength(int32_t g, int32_t h) {
    const double d = std::sqrt(double(g) * g + double(h) * h);
    // At least 1, because the flight divides by the length.
    return std::max<int32_t>(static_cast<int32_t>(d), 1);
}

// The arc grows with the square root of the length: 400 pixels with value 64 give 20 * 64 / 32 =
// 40. The result is a byte, so root * arcValue has to stay below 8192.
uint8_t ShotArc(int32_t length, uint8_t arcValue) {
    const int32_t root = static_cast<int32_t>(std::sqrt(double(std::max(length, 0))));
    return static_cast<uint8_t>(root * arcValue / 32);
}

// 4096 / 625 is 65536 / 10000 in lowest terms, which leaves more room in 32 bits. 50 ms at speed
// 2000 give 655360, or 10 pixels. The product e * speed has to stay below 1048576.
uint32_t FlightStep(uint32_t e, uint32_t speed) {
    return e * speed * 4096u / 625u;
}

// ---- raised drawing ----

namespace {

// Runs fn with the current frame (or overlay) lifted by dy and moved by dx.
template <class Fn> void WithShift(const CreatureFrame* cf, int32_t dx, int32_t dy, Fn fn) {
    // The frame belongs to the shared set, so the shift lasts only for the call and the copy is
    // put back afterwards. Without a frame fn still runs, unshifted.
    auto* f = const_cast<CreatureFrame*>(cf);
    if (!f || (dx == 0 && dy == 0)) {
        fn();
        return;
    }
    const CreatureFrame keep = *f;
    f->dx = static_cast<int16_t>(f->dx + dx);
    f->dy = static_cast<int16_t>(f->dy + dy);
    fn();
    *f = keep;
}

} // namespace

// Joins the picture's bounds at the ground and at its height, then widens them to the right for
// the shifted shadow, so one rectangle covers everything that has to be redrawn.
RECT CRaisedMissile::RaisedBounds() {
    const CCreatureVars* set = GetAnimSet();
    RECT ground{0, 0, 0, 0}, up{0, 0, 0, 0};
    GetCreatureBounds(ground, set, *this);
    WithShift(CurrentFrame(set, *this), 0, -raise, [&] { GetCreatureBounds(up, set, *this); });
    RECT r = UnionRect(ground, up);
    r.right += ShadowShift();
    return r;
}

void CRaisedMissile::LinkRaised() {
    LinkCreatureParts(GetAnimSet(), *this);
    const RECT r = RaisedBounds();
    if (g_pLightningView && !IsRectEmpty(r)) g_pLightningView->InvalidateSceneRect(r);
}

void CRaisedMissile::MoveRaised(int32_t nx, int32_t ny, uint8_t nphase, int32_t nheight) {
    const CCreatureVars* set = GetAnimSet();
    // Old bounds and unlinking both depend on the current position and phase, so they must come
    // before the assignment. The union then erases the old picture and shows the new one.
    const RECT old = RaisedBounds();
    UnlinkCreatureParts(set, *this);
    x = nx, y = ny, phase = nphase, raise = nheight;
    LinkCreatureParts(set, *this);
    const RECT r = UnionRect(old, RaisedBounds());
    if (g_pLightningView && !IsRectEmpty(r)) g_pLightningView->InvalidateSceneRect(r);
}

void CRaisedMissile::RemoveFromScene() {
    const RECT r = RaisedBounds();
    UnlinkCreatureParts(GetAnimSet(), *this);
    if (g_pLightningView && !IsRectEmpty(r)) g_pLightningView->InvalidateSceneRect(r);
}

void CRaisedMissile::DrawInCell(uint8_t linkSlot) {
    const CCreatureVars* set = GetAnimSet();
    WithShift(CurrentFrame(set, *this), 0, -raise, [&] { DrawCreatureFrame(set, *this); });
    // Runs after the frame is restored; otherwise other figures of the chain that use the same
    // frame would be lifted too.
    DrawNextInCell(linkSlot);
}

void CRaisedMissile::DrawOverlayInCell(uint8_t linkSlot) {
    CCreatureVars* set = GetAnimSet();
    // The overlay gets no lift, only a move to the right. A shot at height 50 has its shadow 10
    // pixels aside.
    WithShift(CurrentOverlay(set, *this), ShadowShift(), 0, [&] { DrawCreatureOverlay(set, *this); });
    DrawNextOverlayInCell(linkSlot);
}

// ---- shot ----

bool CSchuss::Load(const char* fileName) {
    return LoadVariantSet(*this, s_sets, variant, fileName);
}

uint8_t CSchuss::Kind() const {
    const CCreatureVars* set = s_sets.Get(variant);
    return set ? static_cast<uint8_t>(ClassValue(set, 0)) : 255;
}

// The parameter packs, from the top byte down, target column, target row, start height and end
// height: 0x0C22281E is cell 12, 34 with heights 40 and 30.
void CSchuss::Place(int32_t px, int32_t py, uint8_t kind, int16_t ownIndex, uint32_t parameter) {
    variant = 0;
    uint32_t matches = 0;
    for (uint32_t i = 0; i < s_sets.Count(); ++i) {
        if (ClassValue(s_sets.Get(i), 0) != kind) continue;
        ++matches;
        // Picks evenly among the matching sets in one pass: the first match is always taken, the
        // second replaces it with chance 1/2, the third with 1/3. Without a match variant 0 stays.
        if (static_cast<uint32_t>(Rand()) % matches == 0) variant = static_cast<uint8_t>(i);
    }
    CCreatureVars* set = GetAnimSet();
    startX = static_cast<uint16_t>(std::max(px >> 16, 0));
    startY = static_cast<uint16_t>(std::max(py >> 16, 0));
    targetCol = static_cast<int32_t>(parameter >> 24);
    targetRow = static_cast<int32_t>((parameter >> 16) & 0xFF);
    // Without a view the target stays at the start, and the length becomes 1.
    int32_t tx = startX, ty = startY;
    if (g_pLightningView) g_pLightningView->TileToScreen(targetCol, targetRow, tx, ty);
    targetX = static_cast<uint16_t>(std::max(tx, 0));
    targetY = static_cast<uint16_t>(std::max(ty, 0));
    const int32_t g = targetX - startX;
    // Stretches the foreshortened vertical to ground scale, so 44 screen pixels count as 68.
    const int32_t h = (targetY - startY) * 34 / 22;
    length = static_cast<uint16_t>(std::min(ShotLength(g, h), 0xFFFF));
    progress = 0;
    startHeight = static_cast<uint8_t>(parameter >> 8);
    endHeight = static_cast<uint8_t>(parameter);
    const uint32_t range = ClassValue(set, 2);
    const uint8_t value =
        static_cast<uint8_t>(ClassValue(set, 1) + (range ? static_cast<uint32_t>(Rand()) % range : 0));
    arc = ShotArc(length, value);
    height = startHeight;
    const uint8_t p = StartSequence(set, 0);
    phase = p == 255 ? 0 : p;
    nextStep = 0;
    AllocLinksForSet(set);
    index = ownIndex;
    x = px, y = py;
    direction = ShotFacing(g, h);
    raise = height;
    LinkRaised();
}

bool CSchuss::Update() {
    const CCreatureVars* set = GetAnimSet();
    const uint32_t e = g_pLightningView ? g_pLightningView->GetFigureElapsed() : 0;
    // Capped at the full length, so f cannot pass the target however long the frame took.
    progress = std::min<uint32_t>(progress + FlightStep(e, set ? set->speed : 0), uint32_t(length) << 16);
    const int32_t f = static_cast<int32_t>(progress >> 16);
    // Interpolated from the start each time rather than added up, so rounding does not build up on
    // the way.
    const int32_t gx = startX + (targetX - startX) * f / length;
    const int32_t gy = startY + (targetY - startY) * f / length;
    // Maps progress to -128..128: with length 200, 100 pixels flown give 128 - 128 = 0, the top of
    // the arc.
    const int32_t l = static_cast<int32_t>(progress / (uint32_t(length) * 256u)) - 128;
    const int32_t nh = std::clamp(ArcHeight(arc, l, startHeight, endHeight, f, length), 0, 255);
    uint8_t p = phase;
    const uint32_t d = set ? DirectionIndex(direction, set->directions) : 0;
    if (set && set->frameCounts.size() > d && set->frameCounts[d] >= 2) {
        const uint8_t want = nh > height ? 0 : nh == height ? 1 : 2;
        // The phase never goes back, so a shot that has begun to fall keeps that picture even
        // while its whole-pixel height stands still.
        p = std::max(phase, want);
    } else {
        p = 0;
    }
    if (f >= length) {
        // Where it lands the army decides whom it hits; the shot itself names no victim.
        const bool stone = Kind() == 3;
        // The dust parameter carries the end height above kind 32, so height 30 gives 0x1E0020.
        // Shots of other kinds also claim a figure here, but a landing outside the map claims
        // none.
        if (Land(targetX, targetY, stone, true, uint32_t(endHeight) * 65536u + 32u, 0) && g_pLightningView)
            g_pLightningView->Siege().Engines().ClaimNearbyFigure(town, targetX, targetY);
        return false;
    }
    if (gx != IntX() || gy != IntY() || p != phase || nh != height) {
        height = static_cast<uint8_t>(nh);
        MoveRaised(gx << 16, gy << 16, p, nh);
    }
    return true;
}

// ---- splinter ----

bool CSplinter::Load(const char* fileName) {
    return LoadVariantSet(*this, s_sets, variant, fileName);
}

void CSplinter::Place(int32_t px, int32_t py, uint8_t dir, int16_t ownIndex, uint32_t parameter) {
    const uint32_t count = std::max<uint32_t>(s_sets.Count(), 1);
    // A nonzero low byte fixes the flight: 0x20028 means distance 40 and variant 2, modulo the
    // number of sets. Otherwise both come from chance and the class values.
    if (parameter != 0 && (parameter & 0xFF) != 0) {
        distance = static_cast<uint8_t>(parameter & 0xFF);
        variant = static_cast<uint8_t>(((parameter >> 16) & 0xFF) % count);
    } else {
        const bool detail = g_pLightningView && g_pLightningView->GetDetailFlag();
        variant = detail ? static_cast<uint8_t>(static_cast<uint32_t>(Rand()) % count) : 0;
        // Fetched after the variant is chosen, because GetAnimSet looks the set up by it.
        const CCreatureVars* set = GetAnimSet();
        const uint32_t range = ClassValue(set, 1);
        distance =
            static_cast<uint8_t>(ClassValue(set, 0) + (range ? static_cast<uint32_t>(Rand()) % range : 0));
        // Update divides by the distance, so it must not be 0.
        if (distance == 0) distance = 1;
    }
    CCreatureVars* set = GetAnimSet();
    const uint32_t arcRange = ClassValue(set, 3);
    arc =
        static_cast<uint8_t>(ClassValue(set, 2) + (arcRange ? static_cast<uint32_t>(Rand()) % arcRange : 0));
    progress = 0;
    height = 0;
    const uint8_t p = StartSequence(set, 0);
    phase = p == 255 ? 0 : p;
    nextStep = 0;
    AllocLinksForSet(set);
    index = ownIndex;
    x = px, y = py;
    direction = dir;
    raise = 0;
    LinkRaised();
}

bool CSplinter::Update() {
    CCreatureVars* set = GetAnimSet();
    const uint32_t e = g_pLightningView ? g_pLightningView->GetFigureElapsed() : 0;
    const int32_t s = static_cast<int32_t>(FlightStep(e, set ? set->speed : 0));
    // Dividing the step by 256 first keeps the product with a 16.16 cosine within 32 bits. A step
    // of 10 pixels is 2560 here, and direction 0 gives back the full 655360.
    const int32_t c = (s / 256) * SiegeCos(direction) / 256;
    const int32_t nx = x + (s / 256) * SiegeSin(direction) / 256;
    // Screen y grows downwards and the view is foreshortened, so the cosine part is negated and
    // scaled by 22 / 34: 10 ground pixels upwards move about 6.5 on screen.
    const int32_t ny = y + (-22 * c / 34);
    progress = std::min<uint32_t>(progress + static_cast<uint32_t>(s), uint32_t(distance) << 16);
    const int32_t l = static_cast<int32_t>(progress / (uint32_t(distance) * 256u)) - 128;
    const int32_t nh = std::clamp(arc - l * l * arc / 16384, 0, 255);
    const uint8_t p = Advance(set, *this);
    if (progress >= (uint32_t(distance) << 16)) {
        Land(nx >> 16, ny >> 16, true, true, 0x80020u, 2u);
        return false;
    }
    if ((nx >> 16) != IntX() || (ny >> 16) != IntY() || p != phase || nh != height) {
        height = static_cast<uint8_t>(nh);
        MoveRaised(nx, ny, p, nh);
    } else {
        // The fraction must be kept even when no whole pixel changed, or a slow splinter would
        // never get on. The chains need no update, as the pixel is the same.
        x = nx, y = ny;
    }
    return true;
}

// ---- cannon ball ----

bool CCannonBall::Load(const char* fileName) {
    // Loaded into a local first, so a file that yields no set leaves the earlier one in place.
    CCreatureVars loaded;
    const bool ok = LoadCreatureAnimation(*this, fileName, loaded, 0);
    if (!loaded.IsLoaded()) return false;
    s_set = loaded;
    return ok;
}

void CCannonBall::Place(int32_t px, int32_t py, uint8_t dir, int16_t ownIndex, uint32_t h) {
    CCreatureVars* set = GetAnimSet();
    const uint8_t p = StartSequence(set, 0);
    phase = p == 255 ? 0 : p;
    AllocLinksForSet(set);
    index = ownIndex;
    x = px, y = py;
    direction = dir;
    height = static_cast<int16_t>(h);
    // A negative height is kept in `height` but drawn at ground level.
    raise = std::max<int32_t>(height, 0);
    LinkRaised();
}

void CCannonBall::SetPosition(int32_t px, int32_t py, uint8_t dir, int32_t h) {
    // Takes whole pixels, unlike Place, which gets 16.16 coordinates.
    if (px == IntX() && py == IntY() && dir == direction && h == height) return;
    const RECT old = RaisedBounds();
    UnlinkCreatureParts(GetAnimSet(), *this);
    x = px << 16, y = py << 16, direction = dir;
    height = static_cast<int16_t>(h);
    raise = std::max<int32_t>(height, 0);
    LinkCreatureParts(GetAnimSet(), *this);
    const RECT r = UnionRect(old, RaisedBounds());
    if (g_pLightningView && !IsRectEmpty(r)) g_pLightningView->InvalidateSceneRect(r);
}
