#pragma once
// The talk the local player can buy in a tavern: a piece of a mission map, or a rumour put
// together from what the player does not know yet of the towns of the traveller's region.
// Only the local player's screen uses it, so it may draw from the unsynchronised generator.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CTown;

constexpr int32_t TALK_MAP_OFFER = 85;
constexpr int32_t TALK_RUMOUR = 76;
constexpr uint32_t TRAVELLER_ROWS = 20;
constexpr uint32_t RUMOUR_TOWNS = 40;

struct TavernTalk {
    int32_t kind = TALK_RUMOUR;
    int32_t player = 0;
    int32_t subject = 0xFFFF;
    int32_t price = 0;
    int32_t extra = 0xFFFF;
    uint16_t travellerA = 0;
    uint16_t travellerB = 0;
    std::string text;
};

// Columns: region a, region b (the rumours' region), values c and d.
extern const uint8_t g_TravellerTable[TRAVELLER_ROWS][4];

// One ship of a raiding pirate, where it is seen.
struct PirateSighting {
    uint8_t firstName = 0;
    uint8_t familyName = 0;
    uint16_t captain = 0;
    uint8_t town = 0; // the town nearest by route
};

// What the composition reads besides the world: the local player's knowledge of the towns,
// his mission map letter, the pirate sightings and the unsynchronised generator.
struct RumourSources {
    uint16_t player = 0;
    uint32_t knownFlags[RUMOUR_TOWNS] = {};
    uint8_t infoAge[RUMOUR_TOWNS] = {};
    bool hasMapLetter = false;
    uint16_t mapLetter = 0;
    uint16_t mapValueB = 0;
    std::vector<PirateSighting> pirates;
    // The unsynchronised generator, asked only when a choice needs it; none gives 0.
    std::function<uint32_t()> draw;
};

// The region the tavern's traveller reports on (0 without a traveller).
uint8_t GetRumourRegion(const CTown& tavern);
// The composition from gathered sources (CTown::ComposeTavernRumour gathers them).
void ComposeRumour(const CTown& tavern, const RumourSources& sources, TavernTalk& out);
