#pragma once
// What townsfolk say when clicked: the crier's news of the goods, the juggler's mood, the
// citizens' troubles and their view of the player, the soldiers' worries; and the four speech
// bubbles that show the remarks for a while.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace TownRemarks {

// The crier: the good most missed is in bits 18 to 22 of the crisis word (31 none); `pick`
// chooses one of the three sayings.
std::string Crier(uint32_t crisis, int32_t pick);
std::string Juggler(int32_t mood);

// What a citizen of class 0 poor, 1 wealthy or 2 rich may complain about.
struct CitizenTown {
    uint32_t crisis = 0;
    int32_t wells = 0;
    int32_t population = 0;
    uint32_t ticksSinceCelebration = 0;
    bool needsHospitals = false;
    int32_t pavedRoads = 0;
    int32_t roads = 0;
    int32_t churchStage = 0;
    int32_t inhabitants = 0; // of the speaker's class
    int32_t dwellings = 0;   // places of the speaker's class
    bool needsChapels = false;
};
std::vector<const char*> CitizenTroubles(const CitizenTown& t);

// What a citizen thinks of the local player.
struct PlayerStanding {
    bool lordMayor = false;
    bool rivalMoreRespected = false; // another merchant with an office here stands higher
    int32_t reputation = 0;
    int32_t mayorReputation = 0;
};
std::string AboutPlayer(int32_t cls, const PlayerStanding& s);
// A citizen's remark: `random` even speaks of troubles (when there are any), odd of the player.
std::string Citizen(int32_t cls, const CitizenTown& t, const PlayerStanding& s, int32_t random,
                    int32_t random2);

struct SoldierTown {
    int32_t beer = 0, beerNeed = 0;
    int32_t wallLength = 0, wallNeeded = 0;
    int32_t harbourDefences = 0, gateDefences = 0;
    int32_t guardPosts = 0;
    int32_t units[4] = {}; // swordsmen, archers, crossbowmen, musketeers
    int32_t population = 0;
};
std::vector<const char*> SoldierTroubles(const SoldierTown& t);
std::string Soldier(const SoldierTown& t, int32_t random);

// The four speech bubbles: who speaks (0 free), what and since when.
struct Bubble {
    uint32_t figure = 0;
    std::string text;
    uint32_t shown = 0;
    // Its box in scene pixels, and where the figure stood when it was placed.
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t figureX = 0, figureY = 0;
};
class CBubbles {
public:
    static constexpr uint32_t kLifeMs = 3500;
    // The bubble index that now shows `text` for `figure`; -1 when the figure already speaks.
    int32_t Show(uint32_t figure, const std::string& text, uint32_t now);
    // Drops bubbles older than 3.5 s (the later ones move up); the number dropped.
    int32_t Update(uint32_t now);
    const std::array<Bubble, 4>& All() const { return m_bubbles; }
    std::array<Bubble, 4>& All() { return m_bubbles; }
    void Clear() { m_bubbles = {}; }

private:
    std::array<Bubble, 4> m_bubbles{};
};

} // namespace TownRemarks
