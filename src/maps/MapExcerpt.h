#pragma once
// The picture of a map letter: a threefold enlarged piece of the sea chart around the letter's
// point, aged like old paper, with the point marked and the pieces the player lacks cut away.
#include <cstdint>

struct PlayerMessage;

// Size of the excerpt on the chart; the picture is three times as large, in 3 x 3 pieces.
inline constexpr int32_t kExcerptChartWidth = 136;
inline constexpr int32_t kExcerptChartHeight = 132;
inline constexpr int32_t kExcerptScale = 3;
inline constexpr int32_t kExcerptWidth = kExcerptChartWidth * kExcerptScale;
inline constexpr int32_t kExcerptHeight = kExcerptChartHeight * kExcerptScale;
inline constexpr int32_t kExcerptPieceWidth = kExcerptWidth / 3;
inline constexpr int32_t kExcerptPieceHeight = kExcerptHeight / 3;

struct MapExcerptPlace {
    int32_t left = 0; // chart point of the excerpt's top-left corner
    int32_t top = 0;
    int32_t markX = 0; // picture point of the letter's point
    int32_t markY = 0;
};

// Where the excerpt around (x, y) lies on a chart of the given size: centred on the point,
// moved inward so that it never reaches past the chart's edge.
MapExcerptPlace PlaceMapExcerpt(int32_t x, int32_t y, int32_t chartWidth, int32_t chartHeight);

// The aged colour of a chart pixel (alpha kept).
uint32_t AgedMapColour(uint32_t argb);

// A new picture (memory texture) for a map letter (types 70 and 110: piece mask at +10, point at
// +12, +14); the caller frees it. 0 when the chart cannot be had.
uint32_t DrawMapExcerpt(const PlayerMessage& letter);
