/*
 * Loads the expedition points from a data file, records in bit masks which points and trading
 * centres are known, and derives the fog map and the next destination from those bits. A position
 * is first turned into the index of the nearest point, and that index picks the bit. A merchant
 * with a residence marks the shared mask as well as his own, and his view is the union of both.
 * Marking a point needs the points in memory, so access to them tries the load first.
 */
#include "world/ExplorationMask.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "2DLib/CurrentArchive.h"
#include "Archiver.h"
#include "commands/ByteStream.h"
#include "world/ExpeditionTrade.h"
#include "world/Merchant.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {
// The data file is bounded: more points than this are not a list of expedition points.
constexpr uint32_t kMaxFilePoints = 0x10000;

struct PointStore {
    std::vector<ExplorationPoint> points;
    bool loaded = false;
    bool tried = false;
    uint32_t triedContainer = 0;
};

// Being a function-local static, the store exists as soon as a mask built during start-up asks for
// it, whatever the order in which globals are created.
PointStore& Store() {
    static PointStore store;
    return store;
}

void TryLoadPoints() {
    PointStore& s = Store();
    const uint32_t container = GetCurrentArchive();
    // A missing file is looked for again only in another container.
    if (s.loaded || (s.tried && s.triedContainer == container)) return;
    s.tried = true;
    s.triedContainer = container;
    const void* data = nullptr;
    uint32_t size = 0;
    const uint32_t mapping = arc_CreateMemMapped(container, EXPLORATION_DATA_FILE, &data, &size);
    if (!mapping) return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Four bytes make a point, low byte first; a remainder is ignored, so 4003 bytes give 1000
    // points.
    const uint32_t count = p ? std::min(size / 4, kMaxFilePoints) : 0;
    s.points.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        s.points[i].x = static_cast<uint16_t>(p[4 * i] | p[4 * i + 1] << 8);
        s.points[i].y = static_cast<uint16_t>(p[4 * i + 2] | p[4 * i + 3] << 8);
    }
    arc_ReleaseMemMapped(container, mapping);
    // Set even when the file gave no points: an empty list is not read again until the store is
    // reset.
    s.loaded = true;
}

struct SpotShape {
    int32_t radius;
    int32_t falloff;
};

void ApplySpot(uint8_t* image, int32_t x, int32_t y, SpotShape spot) {
    const int32_t r = spot.radius;
    // The square of 2r by 2r pixels is pushed back inside the image, so a point at or beyond the
    // border still gets a whole spot and no write leaves the buffer: with r = 5, x = 398 gives
    // left = 390.
    const int32_t left = std::min(std::max(0, x - r), EXPLORATION_MAP_WIDTH - 2 * r);
    const int32_t cy = std::min(std::max(y, r), EXPLORATION_MAP_HEIGHT - r);
    for (int32_t k = 0; k < r; ++k) {
        const int32_t dy = k - r;
        // Upper and lower half are drawn together from the outside in with the same dy, which
        // makes the spot symmetrical about the line between rows cy - 1 and cy.
        const int32_t rows[2] = {cy - r + k, cy + r - 1 - k};
        for (int32_t row : rows) {
            uint8_t* line = image + row * EXPLORATION_MAP_WIDTH + left;
            for (int32_t dx = -r; dx < r; ++dx) {
                const int32_t product = spot.falloff * (dx * dx + dy * dy);
                const int32_t value = product < 256 ? 255 - product : 0;
                uint8_t& px = line[dx + r];
                // With falloff 8, dx = 0 and dy = -1 take 247 off and clear the fog of 200 to 0,
                // while dy = -5 takes off 55 and leaves 145. Overlapping spots add up, with 0 as
                // the floor.
                px = static_cast<uint8_t>(std::max(px - value, 0));
            }
        }
    }
}

bool IsValidMerchant(uint32_t index) {
    return g_World.merchants && index < g_World.merchantCount;
}
} // namespace

const std::vector<ExplorationPoint>& GetExpeditionPoints() {
    TryLoadPoints();
    return Store().points;
}

void ResetExpeditionPoints() {
    Store() = PointStore{};
}

int32_t FindNearestExpeditionPoint(int32_t x, int32_t y) {
    const std::vector<ExplorationPoint>& points = GetExpeditionPoints();
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const int64_t dx = int64_t(points[i].x) - x;
        const int64_t dy = int64_t(points[i].y) - y;
        const int64_t d = dx * dx + dy * dy;
        if (best < 0 || d < bestDistance) {
            best = static_cast<int32_t>(i);
            bestDistance = d;
        }
    }
    return best;
}

ExplorationMask::ExplorationMask() {
    Clear();
    TryLoadPoints();
}

ExplorationMask::ExplorationMask(SharedTag) {
    Clear();
}

void ExplorationMask::Clear() {
    std::memset(explored, 0, sizeof explored);
    std::memset(surveyed, 0, sizeof surveyed);
    centres = 0;
}

void ExplorationMask::Merge(const ExplorationMask& other) {
    for (uint32_t i = 0; i < 12; ++i) {
        explored[i] |= other.explored[i];
        surveyed[i] |= other.surveyed[i];
    }
    centres |= other.centres;
}

void ExplorationMask::MergeFromMerchants() {
    for (uint32_t m = 0; IsValidMerchant(m); ++m)
        if (g_World.merchants[m].residenceMask != 0) Merge(g_World.merchants[m].exploration);
}

void ExplorationMask::MarkCentre(uint32_t centre) {
    if (centre < 32) centres |= 1u << centre;
}

bool IsNewWorldPoint(int32_t x, int32_t y) {
    // The limit is compared as a signed number: without points the index is -1, which an unsigned
    // comparison would turn into a huge value and report as new world.
    return FindNearestExpeditionPoint(x, y) >= static_cast<int32_t>(EXPLORATION_NEAR_POINTS);
}

bool ExplorationMask::MarkNearestPoint(int32_t x, int32_t y, bool closely) {
    const int32_t p = FindNearestExpeditionPoint(x, y);
    if (p < 0 || static_cast<uint32_t>(p) >= EXPLORATION_MASK_POINTS) return false;
    // Point 70 is bit 6 of word 2. The result tells where the point lies, not whether its bit was
    // new.
    explored[p / 32] |= 1u << (p % 32);
    if (closely) surveyed[p / 32] |= 1u << (p % 32);
    return static_cast<uint32_t>(p) < EXPLORATION_NEAR_POINTS;
}

bool ExplorationMask::IsExplored(uint32_t point) const {
    return point < EXPLORATION_MASK_POINTS && (explored[point / 32] >> (point % 32)) & 1u;
}

bool ExplorationMask::IsSurveyed(uint32_t point) const {
    return point < EXPLORATION_MASK_POINTS && (surveyed[point / 32] >> (point % 32)) & 1u;
}

bool ExplorationMask::AnyNearExplored() const {
    // Words 0 to 2 cover points 0..95 and the low four bits of word 3 the points 96..99, so this
    // line has to change with EXPLORATION_NEAR_POINTS.
    return explored[0] || explored[1] || explored[2] || (explored[3] & 0xF);
}

void ExplorationMask::Save(ByteWriter& out) const {
    out.Put(centres);
    out.PutArray(explored, std::size(explored));
    out.PutArray(surveyed, std::size(surveyed));
}

void ExplorationMask::Load(ByteReader& in, uint32_t version) {
    in.Get(centres);
    for (uint32_t& word : explored)
        in.Get(word);
    // Cleared first because an old save brings no survey bits and the object may still hold some.
    for (uint32_t& word : surveyed)
        word = 0;
    if (version > 115)
        for (uint32_t& word : surveyed)
            in.Get(word);
}

void BuildExplorationPixels(const ExplorationMask& mask, std::vector<uint8_t>& pixels, int16_t& kind) {
    pixels.assign(static_cast<size_t>(EXPLORATION_MAP_WIDTH) * EXPLORATION_MAP_HEIGHT, EXPLORATION_FOG);
    const bool full = mask.AnyNearExplored();
    kind = full ? 0 : 1;
    const SpotShape small = full ? SpotShape{5, 8} : SpotShape{9, 3};
    const SpotShape large = full ? SpotShape{7, 5} : SpotShape{13, 2};
    const std::vector<ExplorationPoint>& points = GetExpeditionPoints();
    const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(points.size()), EXPLORATION_MASK_POINTS);
    for (uint32_t p = 0; p < n; ++p) {
        if (!mask.IsExplored(p)) continue;
        int32_t x = points[p].x;
        int32_t y = points[p].y;
        if (!full) {
            // The zoomed view is a window whose corner (186, 16) becomes pixel (0, 0), enlarged by
            // 100 / 53: x = 239 lands on 100. Points outside the window are moved to its border by
            // ApplySpot.
            x = (100 * x - 18600) / 53;
            y = (100 * y - 1600) / 53;
        }
        ApplySpot(pixels.data(), x, y, mask.IsSurveyed(p) ? large : small);
    }
}

bool Expedition::PickDestination(const ExplorationMask& mask, int32_t& x, int32_t& y, bool wantCentre,
                                 uint8_t seed) {
    x = -1;
    y = -1;
    const CWorld& w = g_World;
    if (wantCentre) {
        const uint32_t start = seed % TRADING_CENTRES_USED;
        auto known = [&](uint32_t c) {
            const TradingCentre& t = w.tradingCentres[c];
            // Undiscovered centres carry -1, which as a tick lies after every other.
            return static_cast<uint32_t>(t.discoveryTick) < w.tick && t.position < CENTRE_TRADING_PLACES;
        };
        // Known places are tried from start to the end, then from the beginning; the last pass,
        // from start on, also accepts a place that is not discovered yet.
        int32_t found = -1;
        for (uint32_t c = start; c < TRADING_CENTRES_USED && found < 0; ++c)
            if (known(c)) found = static_cast<int32_t>(c);
        for (uint32_t c = 0; c < TRADING_CENTRES_USED && found < 0; ++c)
            if (known(c)) found = static_cast<int32_t>(c);
        for (uint32_t c = start; c < TRADING_CENTRES_USED && found < 0; ++c)
            if (w.tradingCentres[c].position < CENTRE_TRADING_PLACES) found = static_cast<int32_t>(c);
        if (found >= 0) {
            const CentrePosition& pos = g_CentrePositions[w.tradingCentres[found].position];
            x = pos.x;
            y = pos.y;
            return true;
        }
    }
    // Only points a mask can record are offered, or the same point would come up again and again.
    const uint32_t n =
        std::min<uint32_t>(static_cast<uint32_t>(GetExpeditionPoints().size()), EXPLORATION_MASK_POINTS);
    if (n <= EXPLORATION_NEAR_POINTS) return false;
    // The search goes once round the far points from a seeded start and gives up when it is back
    // there. With 384 points and seed 255 it begins at 355, runs to 383 and goes on at 100.
    const uint32_t first = EXPLORATION_NEAR_POINTS + seed % (n - EXPLORATION_NEAR_POINTS);
    uint32_t i = first;
    while (mask.IsExplored(i)) {
        if (++i >= n) i = EXPLORATION_NEAR_POINTS;
        if (i == first) return false;
    }
    const ExplorationPoint& p = GetExpeditionPoints()[i];
    x = p.x;
    y = p.y;
    return true;
}

// ---- The merchant's side ----

namespace {
// An open exploration map of the merchant is drawn again.
void TellExplorationChanged(const CMerchant& m) {
    const CMerchant* first = g_World.merchants.get();
    // A merchant object outside the world's array, such as a copy, has no index and tells nobody.
    if (first && &m >= first && &m < first + g_World.merchantCount)
        ViewNotify().ExplorationChanged(static_cast<uint32_t>(&m - first));
}
} // namespace

bool CMerchant::MarkExploredArea(int32_t x, int32_t y, bool closely) {
    if (residenceMask != 0) g_SharedExploration.MarkNearestPoint(x, y, closely);
    const ExplorationMask before = exploration;
    const bool marked = exploration.MarkNearestPoint(x, y, closely);
    // The masks are compared as a whole: marking a point a second time causes no redraw, while a
    // first close look at an explored point does.
    if (!(exploration == before)) TellExplorationChanged(*this);
    return marked;
}

void CMerchant::MarkExploredPoint(uint32_t centre) {
    if (residenceMask != 0) g_SharedExploration.MarkCentre(centre);
    const ExplorationMask before = exploration;
    exploration.MarkCentre(centre);
    if (!(exploration == before)) TellExplorationChanged(*this);
}

ExplorationMask CMerchant::GetExplorationView() const {
    ExplorationMask view(ExplorationMask::SharedTag{});
    view.Merge(exploration);
    if (residenceMask != 0) view.Merge(g_SharedExploration);
    return view;
}
