#pragma once
// What one merchant has explored of the expedition points and the trading centres, the
// expedition points themselves (one data file, loaded once for the run), the exploration map
// drawn from a mask and the choice of an expedition's destination.
#include <cstdint>
#include <vector>

class ByteWriter;
class ByteReader;

// A point of the expedition data file, in the exploration map's units (400 x 150).
struct ExplorationPoint {
    uint16_t x = 0;
    uint16_t y = 0;
};

constexpr uint32_t EXPLORATION_MASK_POINTS = 384; // bits a mask can hold
constexpr uint32_t EXPLORATION_NEAR_POINTS = 100; // points 0..99: the near waters
constexpr int32_t EXPLORATION_MAP_WIDTH = 400;
constexpr int32_t EXPLORATION_MAP_HEIGHT = 150;
constexpr uint8_t EXPLORATION_FOG = 200;
constexpr const char* EXPLORATION_DATA_FILE = "scripts/Expeditionen.dat";

// The points of the data file; loads it on the first call that finds it (a missing file is
// tried again later, so a data set opened after start-up is still seen).
const std::vector<ExplorationPoint>& GetExpeditionPoints();
// Forgets the loaded points (a new data set, or a test).
void ResetExpeditionPoints();
// The point nearest to (x, y) by squared distance, the first on ties; -1 when there are none.
int32_t FindNearestExpeditionPoint(int32_t x, int32_t y);
// The point nearest to (x, y) lies in the far waters of the new world.
bool IsNewWorldPoint(int32_t x, int32_t y);

struct ExplorationMask {
    uint32_t explored[12];
    uint32_t surveyed[12];
    uint32_t centres;

    static constexpr uint32_t SAVE_SIZE = 100;
    bool operator==(const ExplorationMask&) const = default;

    // All bits 0; loads the expedition points when they are not loaded yet.
    ExplorationMask();
    // The shared mask lives from start-up on, before any data set is open: it only clears.
    struct SharedTag {};
    explicit ExplorationMask(SharedTag);

    void Clear();
    void Merge(const ExplorationMask& other);
    // The shared mask after loading a game: the masks of every merchant resident somewhere.
    void MergeFromMerchants();
    void MarkCentre(uint32_t centre);
    // Marks the data-file point nearest to (x, y); true when it lies in the near waters. A
    // point beyond what a mask can hold is not marked.
    bool MarkNearestPoint(int32_t x, int32_t y, bool closely);
    bool IsExplored(uint32_t point) const;
    bool IsSurveyed(uint32_t point) const;
    bool IsCentreKnown(uint32_t centre) const { return centre < 32 && (centres >> centre) & 1u; }
    // Some point of the near waters is explored: the map shows the whole world.
    bool AnyNearExplored() const;

    void Save(ByteWriter& out) const;
    // Saves of version 115 or less lack the surveyed points.
    void Load(ByteReader& in, uint32_t version);
};
static_assert(sizeof(ExplorationMask) == 100);

// The exploration of every merchant who is resident in at least one town.
extern ExplorationMask g_SharedExploration;

// The exploration map as 8-bit fog values, 400 x 150, row by row: 200 where nothing is
// explored, less around every explored point. kind: 1 the zoomed view of the near waters
// (nothing there explored yet), 0 the whole world.
void BuildExplorationPixels(const ExplorationMask& mask, std::vector<uint8_t>& pixels, int16_t& kind);

namespace Expedition {
// A destination for a new expedition: a known trading place when wanted and there is one,
// else an unexplored point of the far waters; (-1, -1) when none is left. False then.
bool PickDestination(const ExplorationMask& mask, int32_t& x, int32_t& y, bool wantCentre, uint8_t seed);
} // namespace Expedition
