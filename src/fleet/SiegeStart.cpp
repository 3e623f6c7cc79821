// The start of a siege: the army's size, the gate it attacks, the buildings it burns on the
// way and how long each phase lasts. Chance comes from the town's own figures so that every
// machine decides alike.
#include <algorithm>
#include <cmath>

#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/Siege.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {

// Each row leaves out one of the kinds 1 to 3. The figures are multiplied by the unit in Begin and
// shifted right by 16, so they are fractions of 65536, not head counts.
constexpr uint32_t kArmy[3][5] = {
    {262, 131, 99, 0, 55},
    {262, 131, 0, 87, 55},
    {262, 0, 99, 87, 55},
};
constexpr uint32_t kMaxUnits[5] = {40, 22, 18, 15, 6};
// For the soldiers these are 5/3 of the weights in AttackStrength (120 to 72, 45 to 27), but for
// the engines 378 to 280, so initialAttack and AttackStrength are not on one scale.
constexpr uint32_t kUnitWorth[5] = {120, 30, 40, 45, 378};
constexpr uint8_t kFisherman = 5;
constexpr uint8_t kBombard = 50;
constexpr uint8_t kCannon = 51;
constexpr uint32_t kSiegeVideo = 21;

bool IsGateType(uint8_t type) {
    return type == 52 || type == 53 || type == 55 || type == 56;
}
bool IsTypeA(uint8_t type) {
    return type == 55 || type == 52;
}

// Within reach of a gate at (gx, gy): the defences that guard it.
bool InReach(const BuildingEntry& gate, const BuildingEntry& b) {
    // Columns count double, and the centre lies two rows above the gate's own cell. A gun four
    // columns away gives 64: with dy 2 the sum is 68 and it reaches, with dy 3 it is 73 and it
    // does not.
    const int32_t dx = 2 * (gate.x - b.x);
    const int32_t dy = gate.y - b.y - 2;
    return dx * dx + dy * dy < 73;
}

int32_t Rounded(double d) {
    // Adding a half rounds to nearest only for values of zero or more, which the square root from
    // IsoDistance always is.
    return static_cast<int32_t>(d + 0.5);
}

// Columns weigh twice as much as rows: from (0, 0) to column 3, row 8 is the root of 36 + 64, so
// 10.
int32_t IsoDistance(int32_t c1, int32_t r1, int32_t c2, int32_t r2) {
    const double dr = r1 - r2;
    const double dc = 2.0 * (c1 - c2);
    return Rounded(std::sqrt(dr * dr + dc * dc));
}

int32_t CornerDistance(int32_t c, int32_t r) {
    static constexpr int32_t kCorners[4][2] = {{0, 0}, {127, 0}, {0, 225}, {127, 225}};
    int32_t best = INT32_MAX;
    for (const auto& k : kCorners)
        best = std::min(best, IsoDistance(c, r, k[0], k[1]));
    return best;
}

uint16_t Duration(int64_t length) {
    // About 16 ticks per unit of length, held between 2304 and 4864. A length of 200 gives 3250;
    // 141 or less gives the lower limit, 300 or more the upper, so the result is never zero and
    // fits 16 bits.
    return static_cast<uint16_t>(std::clamp<int64_t>(length * 65 >> 2, 0x900, 0x1300));
}

} // namespace

// Walks the defences list and, once that ends, the construction queue, which is linked through the
// same next field. Gates are taken in list order up to three; slots without one keep
// SIEGE_NO_GATE.
bool CFuerst::FindGates(const CTown& t) {
    gates[0] = gates[1] = gates[2] = SIEGE_NO_GATE;
    const uint8_t marker = static_cast<uint8_t>(255 - t.GetExpansionStage());
    uint32_t found = 0;
    bool wrapped = false;
    uint32_t i = t.defencesHead;
    // The step limit ends the walk even if the links run in a circle.
    for (uint32_t steps = 0; found < 3 && steps <= 2u * t.buildingCount; ++steps) {
        if (i >= t.buildingCount) {
            if (wrapped) break;
            wrapped = true;
            i = t.constructionQueueHead;
            continue;
        }
        const BuildingEntry& b = t.buildings[i];
        if (IsGateType(b.type) && b.owner == marker) gates[found++] = i;
        i = b.next;
    }
    return found > 0;
}

void CFuerst::Begin(uint8_t composition, uint8_t bonus, bool present) {
    CTown* tp = Town();
    // A siege that is running, or an army still on its way off, must not be overwritten, so the
    // call then changes nothing.
    if (!tp || IsActive() || retreatTimer != 0) return;
    CTown& t = *tp;
    CWorld& w = g_World;
    composition = std::min<uint8_t>(composition, 2);

    // The local merchant differs from machine to machine, so it may decide only what is shown
    // here, never anything the siege reckons with.
    const uint16_t local = g_Session.localMerchantIndex;
    if (local < w.merchantCount && (w.merchants[local].homeTown == town || t.lordMayor == local))
        ViewNotify().EventVideo(kSiegeVideo, town, 0);

    FreeViewState();
    FreeGateDefences();
    gateOpen = 0;
    princePresent = present ? 1 : 0;
    const uint8_t stage = t.GetExpansionStage();
    ViewNotify().SiegeCampStruck(town);
    startDay = w.tick / 256;

    // The army grows with the town and the level.
    const int32_t level = g_GameSettings.detail6;
    // Multiplied out in 64 bits before the division so that little is lost. Level 0, bonus 0 and
    // 5000 people give 2 * 765 * 5000 / 2550 = 3000.
    const int64_t unit = ((static_cast<int64_t>(level) + 2) * 765 + bonus * 2) * t.population / 2550;
    for (int k = 0; k < 5; ++k) {
        // 0x7FFF rounds to the nearest unit. With a unit of 3000 and composition 0 this gives 12,
        // 6, 5, 0 and 3. The clamp also turns a negative result into 0.
        const int64_t v = static_cast<int64_t>(kArmy[composition][k]) * unit + 0x7FFF;
        const uint32_t count = static_cast<uint32_t>(std::clamp<int64_t>(v >> 16, 0, kMaxUnits[k]));
        attackers[k] = UnitValue(count);
    }
    for (int k = 0; k < 4; ++k)
        defenders[k] = UnitValue(t.guardUnits[k]);
    defenders[4] = 0;
    // DecideFighting sends an army without swordsmen home at once, so even the smallest one gets
    // three.
    if (Units(attackers[SIEGE_SWORDSMEN]) < 3) attackers[SIEGE_SWORDSMEN] = UnitValue(3);

    PlayerMessage letter;
    letter.type = BRIEFSINN_BELAGERUNGSANFANG;
    letter.subject = town;
    uint32_t soldiers = 0;
    for (int k = 0; k < 4; ++k)
        soldiers += Units(attackers[k]);
    // The letter counts five men to a unit and leaves out the engines: 12 + 6 + 5 units are
    // reported as 115.
    letter.SetU32(8, 5 * soldiers);
    g_MessageQueue.Post(MESSAGE_TO_NEWS, letter);

    if (stage == 255) {
        // No wall to storm: the army walks in and the battle is fought at once.
        ramHealth = 0;
        decided = 1;
        gateOpen = 1;
        gateHealth = 0;
        attackers[SIEGE_ENGINES] = UnitValue(0);
        assaultCol = assaultRow = SIEGE_NO_CELL;
        waypointCount = 0;
        marchDuration = 1;
        marchTimer = 0;
        marchMark = 0;
        // The retreat timer is set to twice this, so after the battle the army is gone within two
        // ticks.
        retreatDuration = 1;
        attackDuration = attackTimer = SIEGE_NO_WALL_BATTLE;
        chosenGate = static_cast<uint8_t>(std::max(t.population, 0) % 3);
        nextWaypoint = SIEGE_NO_WAYPOINT;
    } else {
        // The ram's blow takes 23 a tick, so alone it needs 2850 ticks to break a full gate; every
        // other hit on the gate shortens that.
        ramHealth = gateHealth = 65536;
        decided = 0;
        FindGates(t);

        // The gate with the fewest guns and no pitch shoot is attacked.
        uint32_t bestScore = UINT32_MAX, bestCount = 0, ties = 1;
        // Stays 0 even when no gate was found, which is why the methods that use chosenGate first
        // check its entry against buildingCount.
        chosenGate = 0;
        for (uint8_t g = 0; g < 3; ++g) {
            if (gates[g] >= t.buildingCount) continue;
            const BuildingEntry& gate = t.buildings[gates[g]];
            // The lowest score wins: a pitch shoot costs 1, a bombard 2, a cannon 3. A gate with a
            // pitch shoot and no guns (1) is preferred to a plain one with a bombard (2), and one
            // cannon (3) to two bombards (4).
            uint32_t score = (gate.type == 52 || gate.type == 53) ? 1 : 0;
            uint32_t count = 0;
            uint32_t steps = 0;
            for (uint32_t i = t.defencesHead; i < t.buildingCount && steps++ < t.buildingCount;
                 i = t.buildings[i].next) {
                const BuildingEntry& b = t.buildings[i];
                if ((b.type == kBombard || b.type == kCannon) && InReach(gate, b)) {
                    score += b.type == kBombard ? 2 : 3;
                    ++count;
                }
            }
            if (score < bestScore) {
                bestScore = score;
                bestCount = count;
                chosenGate = g;
                ties = 1;
            } else if (score == bestScore) {
                ++ties;
                // The second gate of equal score replaces the first if the population is even, the
                // third if it divides by three. With 9 people and three equal gates, the first
                // survives the second but loses to the third.
                if (std::max(t.population, 0) % ties == 0) {
                    bestCount = count;
                    chosenGate = g;
                }
            }
        }
        // Only an upper limit: guns with work left were counted too. CollectGateDefences reads it,
        // skips those guns and writes back the true number, so it must run after this line.
        defenders[4] = UnitValue(bestCount);
        CollectGateDefences();
        ComputeGatePositions();

        // The buildings outside the wall nearest the attacked gate burn on the army's way.
        waypointCount = 0;
        const std::vector<uint16_t> outside = t.ListBuildingsOutsideWall();
        std::vector<uint32_t> route;
        for (size_t n = 1; n < outside.size(); ++n) {
            const uint32_t e = outside[n];
            if (e >= t.buildingCount || t.buildings[e].type == kFisherman) continue;
            const BuildingEntry& b = t.buildings[e];
            int64_t best = INT64_MAX;
            int nearest = -1;
            for (int g = 0; g < 3; ++g) {
                if (gates[g] >= t.buildingCount) continue;
                const int64_t dx = t.buildings[gates[g]].x - b.x;
                const int64_t dy = t.buildings[gates[g]].y - b.y;
                // With equal distances the gate found first keeps the building.
                if (dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    nearest = g;
                }
            }
            if (nearest == chosenGate) route.push_back(e);
        }
        const uint32_t rich = static_cast<uint32_t>(std::max(t.classes[CLASS_RICH], 0));
        uint32_t count = static_cast<uint32_t>(route.size());
        // Five buildings and 7 rich citizens give 7 % 5 + 5 / 4 + 1 = 4 to keep.
        const uint32_t keep = std::min(count, rich % 5 + count / 4 + 1);
        for (uint32_t k = 0; k < count;) {
            // Exactly keep entries remain, because the test always passes once no more than needed
            // are left, and always fails once enough are kept. For those five, remainders 2, 3, 1,
            // 1, 0 against 4, 3, 3, 2, 1 drop only the second.
            if (static_cast<int64_t>(rich % (count - k)) < static_cast<int64_t>(keep) - k) {
                ++k;
            } else {
                // The last entry fills the gap and k stays put, so the moved entry is tested next.
                route[k] = route[count - 1];
                --count;
            }
        }
        route.resize(std::min<size_t>(count, SIEGE_MAX_WAYPOINTS));

        // Ordered so that each next building lies on from the one before, seen from the gate.
        auto vec = [&](uint32_t e, int64_t& vx, int64_t& vy) {
            vx = 2 * (static_cast<int64_t>(assaultCol) - t.buildings[e].x);
            vy = static_cast<int64_t>(assaultRow) - t.buildings[e].y;
        };
        for (size_t i = 0; i < route.size(); ++i) {
            int64_t px = 0, py = 0;
            if (i > 0) vec(route[i - 1], px, py);
            size_t best = i;
            int64_t bestValue = INT64_MIN;
            for (size_t j = i; j < route.size(); ++j) {
                int64_t vx, vy;
                vec(route[j], vx, vy);
                // The first stop is the building farthest from the assault cell. Each later one
                // has the greatest dot product with its predecessor: after (10, 0), a building at
                // (8, 0) scores 80 and goes before one at (0, 9), which scores 0.
                const int64_t value = i == 0 ? vx * vx + vy * vy : vx * px + vy * py;
                if (value > bestValue) {
                    bestValue = value;
                    best = j;
                }
            }
            std::swap(route[i], route[best]);
        }
        waypointCount = static_cast<uint8_t>(route.size());
        for (size_t i = 0; i < route.size(); ++i)
            waypoints[i].entry = route[i];

        // Timing from the length of the route.
        auto at = [&](size_t i, int32_t& c, int32_t& r) {
            c = t.buildings[route[i]].x;
            r = t.buildings[route[i]].y;
        };
        const int32_t toGate = CornerDistance(assaultCol, assaultRow);
        int64_t total = 0;
        int32_t first = 0;
        if (route.empty()) {
            total = toGate + 30;
        } else {
            int32_t c, r, pc, pr;
            at(0, c, r);
            first = CornerDistance(c, r);
            total = first;
            for (size_t i = 1; i < route.size(); ++i) {
                at(i - 1, pc, pr);
                at(i, c, r);
                total += IsoDistance(pc, pr, c, r) + 10;
            }
            at(route.size() - 1, c, r);
            // Each stop adds 10 to the length, and the 30 on top is the stretch before marchMark.
            // A route without buildings gets the same 30, so total is never zero when divided by
            // below.
            total += IsoDistance(c, r, assaultCol, assaultRow) + 40;
        }
        marchDuration = Duration(total);
        marchTimer = marchDuration;
        retreatDuration = Duration(toGate);
        // Stage 0 gives 2560 ticks and stage 1 gives 5120; 16 bits hold this up to stage 24.
        attackDuration = static_cast<uint16_t>((stage + 1) * 0xA00);
        // marchTimer counts down, so the mark is reached after the first 30 parts of the total:
        // with 3250 ticks and a total of 200 it is 3250 - 487 = 2763.
        marchMark = static_cast<uint16_t>(marchDuration - marchDuration * 30 / total);
        if (route.empty()) {
            nextWaypoint = SIEGE_NO_WAYPOINT;
        } else {
            // Marks are timer values and fall along the route. With first 100, 60 from the
            // building to the gate and total 200, the timer stands at 2763 - 1625 = 1138 on
            // arrival; the stop of 10 out of the remaining 70 takes 162 more, so the mark is 976.
            int64_t tm = marchMark - marchMark * first / (total - 30);
            int64_t rest = total - 30 - first;
            for (size_t i = 0; i < route.size(); ++i) {
                int64_t d = 10;
                if (i > 0) {
                    int32_t c, r, pc, pr;
                    at(i - 1, pc, pr);
                    at(i, c, r);
                    d = IsoDistance(pc, pr, c, r) + 10;
                }
                // Each leg takes its share of the time still left, not of the whole, so rest has
                // to shrink in step with tm.
                if (rest > 0) tm -= tm * d / rest;
                rest -= d;
                waypoints[i].mark = static_cast<uint16_t>(std::max<int64_t>(tm, 0));
            }
            nextWaypoint = 0;
        }
    }

    initialAttack = 0;
    for (int k = 0; k < 5; ++k)
        initialAttack += kUnitWorth[k] * Units(attackers[k]);
    initialDefence = 0;
    for (int k = 0; k < 4; ++k)
        initialDefence += kUnitWorth[k] * Units(defenders[k]);
    for (const GateDefence& d : gateDefences) {
        if (d.entry >= t.buildingCount || t.buildings[d.entry].work != 0) continue;
        initialDefence += t.buildings[d.entry].type == kBombard ? 720 : 1800;
    }

    SelectTargetDefence();
    const uint32_t soldiersOnField =
        Units(attackers[0]) + Units(attackers[1]) + Units(attackers[2]) + Units(attackers[3]);
    // One camp for every six units without the engines, at least one and at most six: 23 units
    // make 3.
    campCount = static_cast<uint8_t>(std::clamp<uint32_t>(soldiersOnField / 6, 1, 6));
    t.flags |= TOWN_BESIEGED_LAND;
    if (ViewNotify().ShownTown() == town) ViewNotify().SiegeEntersView(town);
    nearestEngine = 255;
    nextSmokeMs = 0xFFFFFFFFu;
    lastSmokeMs = 0;
    // TownFires adds this to the pitch used and takes a unit from stock for each full 256.
    // Starting at 255, the first use costs a unit at once: 255 + 40 is one unit with 39 carried
    // over.
    pitchRemainder = 255;
}

// Takes defenders[4] as the most guns to gather and leaves it equal to the length of the list.
// RemoveFallenGuns burns guns while the list is longer than that number, so the two must agree.
void CFuerst::CollectGateDefences() {
    const uint32_t size = Units(defenders[4]);
    gateDefences.clear();
    if (size == 0) return;
    CTown* tp = Town();
    if (!tp || gates[chosenGate] >= tp->buildingCount) {
        defenders[4] = UnitValue(0, defenders[4]);
        gateDefenceArray = true;
        return;
    }
    const CTown& t = *tp;
    gateDefenceArray = true;
    gateDefences.reserve(size);
    const BuildingEntry& gate = t.buildings[gates[chosenGate]];
    uint32_t steps = 0;
    for (uint32_t i = t.defencesHead;
         i < t.buildingCount && steps++ < t.buildingCount && gateDefences.size() < size;
         i = t.buildings[i].next) {
        const BuildingEntry& b = t.buildings[i];
        // Guns are taken in the order of the town's list, and index has to match the position in
        // gateDefences.
        if ((b.type == kBombard || b.type == kCannon) && b.work == 0 && InReach(gate, b)) {
            GateDefence d;
            d.index = static_cast<uint8_t>(gateDefences.size());
            d.nextShotMs = 0;
            d.entry = i;
            gateDefences.push_back(d);
        }
    }
    defenders[4] = UnitValue(static_cast<uint32_t>(gateDefences.size()), defenders[4]);
}

// Gates of types 55 and 52 mirror the other two, so column offsets change sign between them.
// Without a valid gate all positions keep their former values.
void CFuerst::ComputeGatePositions() {
    CTown* tp = Town();
    if (!tp || gates[chosenGate] >= tp->buildingCount) return;
    const CTown& t = *tp;
    const BuildingEntry& g = t.buildings[gates[chosenGate]];
    const bool a = IsTypeA(g.type);
    const int32_t col = g.x, row = g.y;
    assaultRow = static_cast<uint16_t>(row - 3);
    // The column shifts with the parity of the assault row. A type 55 gate at column 40, row 21
    // has assault row 18 and column 41; at row 20 the assault row is 17 and the column stays 40.
    if (a && assaultRow % 2 == 0)
        assaultCol = static_cast<uint16_t>(col + 1);
    else if (!a && assaultRow % 2 == 1)
        assaultCol = static_cast<uint16_t>(col - 1);
    else
        assaultCol = static_cast<uint16_t>(col);
    outsideGateACol = static_cast<uint16_t>(a ? col + 2 : col - 2);
    outsideGateARow = static_cast<uint16_t>(row - 4);
    outsideGateBCol = static_cast<uint16_t>(col);
    outsideGateBRow = static_cast<uint16_t>(row);
    besideGateCol = static_cast<uint16_t>(col);
    besideGateRow = static_cast<uint16_t>(row - 4);
    // Whether the cell four rows up lies inside the wall tells which way the gate faces. The row
    // is tested first so that no negative one is looked up.
    if (row >= 4 && t.plotMap.IsInsideWall(col, row - 4)) {
        gateDirection = a ? 224 : 32;
        gateCellACol = static_cast<uint16_t>(a ? col + 1 : col - 1);
        gateCellARow = static_cast<uint16_t>(row);
        gateCellBCol = static_cast<uint16_t>(a ? col + 3 : col - 3);
        gateCellBRow = static_cast<uint16_t>(row - 4);
    } else {
        // Replaces the values set above and builds on assaultCol, which therefore has to be worked
        // out first.
        besideGateCol = static_cast<uint16_t>(a ? assaultCol + 1 : assaultCol - 1);
        besideGateRow = static_cast<uint16_t>(row - 1);
        gateDirection = a ? 96 : 160;
        gateCellACol = static_cast<uint16_t>(a ? assaultCol - 1 : assaultCol + 1);
        gateCellARow = assaultRow;
        gateCellBCol = static_cast<uint16_t>(a ? assaultCol + 1 : assaultCol - 1);
        gateCellBRow = static_cast<uint16_t>(assaultRow - 4);
    }
}

// Aims at bombards as long as one is intact, then at cannons. targetDefence is a position in
// gateDefences, so it must be chosen again whenever a gun leaves the list.
void CFuerst::SelectTargetDefence() {
    if (gateDefences.empty()) return;
    CTown* tp = Town();
    if (!tp) return;
    const CTown& t = *tp;
    auto intactOf = [&](uint8_t type, uint32_t& count) {
        count = 0;
        for (const GateDefence& d : gateDefences)
            if (d.entry < t.buildingCount && t.buildings[d.entry].type == type &&
                t.buildings[d.entry].work == 0)
                ++count;
    };
    uint32_t bombards, cannons;
    intactOf(kBombard, bombards);
    intactOf(kCannon, cannons);
    const uint8_t type = bombards ? kBombard : kCannon;
    const uint32_t n = bombards ? bombards : cannons;
    // Nothing intact is left to aim at.
    if (n == 0) return;
    // The target is not saved: a loaded game chooses it again, so it is drawn from what the save
    // holds (the siege's start day and the guns left), never from the town's changing citizens.
    uint32_t r = startDay % n;
    for (size_t i = 0; i < gateDefences.size(); ++i) {
        const GateDefence& d = gateDefences[i];
        if (d.entry >= t.buildingCount || t.buildings[d.entry].type != type || t.buildings[d.entry].work != 0)
            continue;
        if (r-- == 0) {
            targetDefence = static_cast<uint8_t>(i);
            return;
        }
    }
}
