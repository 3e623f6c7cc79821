#pragma once
// A convoy's voyage, step by step: leaving port, sailing with its leader, arriving or being
// turned away, working a stop of its automatic trade route, waiting at anchor, and leaving the
// map on an expedition and coming back. The steps are CConvoy members (ConvoyVoyage.cpp); the
// fleet tick calls them by the convoy's state.
#include <cstdint>

// Dialog kinds a voyage asks the owner with.
constexpr uint8_t VOYAGE_ASK_CLOSED_HARBOUR = 3;
constexpr uint8_t VOYAGE_ASK_EXPEDITION_BACK = 4;
constexpr uint8_t VOYAGE_ASK_EXPEDITION_LOSSES = 29;
constexpr uint8_t VOYAGE_ASK_CANNOT_SAIL = 34;
constexpr uint8_t VOYAGE_ASK_ROUTE_EXHAUSTED = 37;

// Expedition waters: a leader ending its route west of x 130 between y 1400 and 1800 leaves.
constexpr int16_t EXPEDITION_EDGE_X = 130;
constexpr int16_t EXPEDITION_EDGE_Y_MIN = 1400;
constexpr int16_t EXPEDITION_EDGE_Y_MAX = 1800;
constexpr int16_t EXPEDITION_RETURN_X = 118;
constexpr int16_t EXPEDITION_RETURN_Y = 1600;
