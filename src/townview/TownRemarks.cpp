#include "townview/TownRemarks.h"

#include <cstdio>

namespace TownRemarks {

namespace {

const char* const kGoods[24] = {"grain",      "meat",    "fish",  "beer",  "salt",      "honey",
                                "spices",     "wine",    "cloth", "skins", "whale oil", "timber",
                                "iron goods", "leather", "wool",  "pitch", "pig iron",  "hemp",
                                "pottery",    "bricks",  "sword", "bow",   "crossbow",  "carbine"};
const char* const kClassLower[3] = {"the poor citizens", "the wealthy citizens", "the rich citizens"};
const char* const kClassUpper[3] = {"The poor citizens", "The wealthy citizens", "The rich citizens"};

std::string Format(const char* pattern, const char* word) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, word);
    return buffer;
}

int32_t Pick(int32_t random, size_t n) {
    return n ? static_cast<int32_t>(static_cast<uint32_t>(random) % n) : 0;
}

} // namespace

std::string Crier(uint32_t crisis, int32_t pick) {
    const uint32_t good = (crisis >> 18) & 31;
    // 31 is none; values past the goods list name nothing either.
    if (good >= 24) return "We have enough goods";
    static const char* const kSayings[3] = {"There is a shortage of %s", "What we need most is %s",
                                            "If only we had more %s"};
    return Format(kSayings[Pick(pick, 3)], kGoods[good]);
}

std::string Juggler(int32_t mood) {
    if (mood < 0) return "I am having a very hard time here";
    if (mood <= 10) return "A few people here are pleased with me";
    return "This is a very satisfied town";
}

std::vector<const char*> CitizenTroubles(const CitizenTown& t) {
    std::vector<const char*> out;
    const struct {
        uint32_t bit;
        const char* text;
    } bits[] = {{0x1000, "The famine is causing us a lot of problems"},
                {0x8, "The black death hangs over the town"},
                {0x10, "Will we survive the siege?"},
                {0x800, "Pirates sail in the Harbour!"},
                {0x8000, "Fire! Fire!"},
                {0x4000000, "Hopefully, the sea route will be free again soon"},
                {0x200, "The Hanseatic League bans us from trading"},
                {0x400, "The Hanseatic League bans us from trading"},
                {0x2000, "The harvest is very bad at the moment"},
                {0x4000, "At last, another good harvest!"}};
    for (const auto& b : bits)
        if (t.crisis & b.bit) out.push_back(b.text);
    if (static_cast<int64_t>(t.wells) * 1000 < t.population) out.push_back("There are not enough wells");
    if (t.ticksSinceCelebration > 7168) out.push_back("We have not had a good celebration for a long time");
    if (t.needsHospitals) out.push_back("We need more hospitals");
    // A town without roads has nothing to smell.
    if (t.roads > 0 && static_cast<int64_t>(t.pavedRoads) * 4 / t.roads < 3)
        out.push_back("The stench on the streets is unbearable");
    if (t.churchStage < 3) out.push_back("The church could do with an extension");
    if (static_cast<int64_t>(t.inhabitants) * 100 > static_cast<int64_t>(t.dwellings) * 95)
        out.push_back("There is shortage of living space");
    if (t.needsChapels) out.push_back("We need more chapels");
    return out;
}

std::string AboutPlayer(int32_t cls, const PlayerStanding& s) {
    cls = cls < 0 ? 0 : cls > 2 ? 2 : cls;
    if (s.lordMayor)
        return Format(s.rivalMoreRespected ? "%s have doubts about you" : "%s are convinced about you",
                      kClassUpper[cls]);
    const int32_t r = s.reputation;
    if (r > 40) {
        const int32_t d = s.mayorReputation - r;
        if (d >= 10) return Format("Many of %s are grateful to you", kClassLower[cls]);
        if (d >= 0) return Format("At %s, you are well thought of", kClassLower[cls]);
        return Format("%s see you as the Lord Mayor", kClassUpper[cls]);
    }
    if (r < 0) return Format("None of %s wants to have anything to do with you", kClassLower[cls]);
    if (r < 7) return Format("Hardly anyone of %s knows you", kClassLower[cls]);
    if (r < 25) return Format("A few of %s know you", kClassLower[cls]);
    return Format("Many of %s know you", kClassLower[cls]);
}

std::string Citizen(int32_t cls, const CitizenTown& t, const PlayerStanding& s, int32_t random,
                    int32_t random2) {
    if (random % 2 == 0) {
        const std::vector<const char*> items = CitizenTroubles(t);
        if (!items.empty()) return items[static_cast<size_t>(Pick(random2, items.size()))];
    }
    return AboutPlayer(cls, s);
}

std::vector<const char*> SoldierTroubles(const SoldierTown& t) {
    std::vector<const char*> out;
    if (t.beer < t.beerNeed) out.push_back("There is not enough beer");
    if (t.wallLength < t.wallNeeded / 2) out.push_back("The town wall is too small");
    if (t.harbourDefences < 2) out.push_back("The harbour is badly protected");
    if (t.gateDefences < 3) out.push_back("The town gates are hardly protected");
    if (t.guardPosts > 0 && t.units[3] * 50 / t.guardPosts + t.units[2] + t.units[1] < 2)
        out.push_back("The city walls are hardly manned");
    // A town without inhabitants needs no guard.
    if (t.population > 0 && static_cast<int64_t>(t.units[0]) * 2000 / t.population < 2)
        out.push_back("We are too few");
    return out;
}

std::string Soldier(const SoldierTown& t, int32_t random) {
    const std::vector<const char*> items = SoldierTroubles(t);
    if (items.empty()) return "Everything is all right";
    return items[static_cast<size_t>(Pick(random, items.size()))];
}

int32_t CBubbles::Show(uint32_t figure, const std::string& text, uint32_t now) {
    if (figure == 0) return -1;
    for (const Bubble& b : m_bubbles)
        if (b.figure == figure) return -1;
    int32_t slot = -1;
    for (int32_t i = 0; i < 4 && slot < 0; ++i)
        if (m_bubbles[static_cast<size_t>(i)].figure == 0) slot = i;
    if (slot < 0) {
        slot = 0;
        for (int32_t i = 1; i < 4; ++i)
            if (static_cast<int32_t>(m_bubbles[static_cast<size_t>(i)].shown -
                                     m_bubbles[static_cast<size_t>(slot)].shown) < 0)
                slot = i;
    }
    m_bubbles[static_cast<size_t>(slot)] = Bubble{figure, text, now, 0, 0, 0, 0, 0, 0};
    return slot;
}

int32_t CBubbles::Update(uint32_t now) {
    int32_t dropped = 0;
    for (size_t i = 0; i < m_bubbles.size();) {
        const Bubble& b = m_bubbles[i];
        if (b.figure == 0 || now - b.shown <= kLifeMs) {
            ++i;
            continue;
        }
        for (size_t j = i; j + 1 < m_bubbles.size(); ++j)
            m_bubbles[j] = m_bubbles[j + 1];
        m_bubbles.back() = Bubble{};
        ++dropped;
    }
    return dropped;
}

} // namespace TownRemarks
