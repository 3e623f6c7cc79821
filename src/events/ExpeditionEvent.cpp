// An expedition overseas: the first run works out the voyage's length, the second, at the
// return, settles it: explored points, discoveries, trade and contracts, wear, storms and
// pirates, the convoy's return and the report to a human owner.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/PersonRecord.h"
#include "fleet/Ship.h"
#include "world/ExpeditionTrade.h"
#include "world/ExplorationMask.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/TradingCentre.h"
#include "world/World.h"

using namespace world_events;

namespace {

// Marks an event whose voyage length is still to be worked out; the first run replaces it with
// kUnderWay, so the next run settles the voyage.
constexpr uint16_t kStarted = 0xFFFF;
constexpr uint16_t kUnderWay = 4;
constexpr int32_t kUnusedWaypoint = 0x7FFF;
// Condition lost by each ship per day at sea: ten days cost 6400.
constexpr int32_t kWearPerDay = 640;
// Counts the closing zero, so the text itself has at most 3999 characters.
constexpr size_t kReportMax = 4000;

struct Waypoint {
    int32_t x, y;
};

// Each waypoint takes four bytes, x before y and low byte first: 0x34, 0x12 give 0x1234. Reading
// stops at the first x marked unused, so entries behind a gap are ignored.
uint32_t ReadWaypoints(const CConvoy& c, Waypoint out[4]) {
    uint32_t n = 0;
    for (uint32_t k = 0; k < 4; ++k) {
        const int32_t x = c.expeditionData[4 * k] | (c.expeditionData[4 * k + 1] << 8);
        const int32_t y = c.expeditionData[4 * k + 2] | (c.expeditionData[4 * k + 3] << 8);
        if (x >= kUnusedWaypoint) break;
        out[n++] = {x, y};
    }
    return n;
}

// The next link is read after f has run, so f must not take the ship out of the chain. The guard
// ends the walk if the chain loops.
template <class F> void ForEachShip(const CConvoy& c, F&& f) {
    CFleetManager& fm = g_FleetManager;
    uint32_t guard = 0;
    for (uint16_t s = c.firstShip; s < fm.GetShipCount() && guard++ <= fm.GetShipCount();
         s = fm.ships[s].next)
        f(fm.ships[s]);
}

// Works in 64 bits and stops at zero; the handler later takes a condition of zero to mean that the
// ship is lost.
void Wear(CShip& ship, int64_t damage) {
    ship.condition = static_cast<int32_t>(std::max<int64_t>(int64_t{ship.condition} - damage, 0));
}

// Gives an empty string for a position without a name, so the report can append the result without
// a null test.
const char* PlaceName(uint8_t position) {
    return position < CENTRE_POSITIONS && g_CentrePositions[position].name ? g_CentrePositions[position].name
                                                                           : "";
}

std::string Money(uint32_t amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%u\\C", amount);
    return text;
}

// A report that does not fit the letter's block is cut after its last whole line.
std::string CutReport(std::string text) {
    // The extra one is the closing zero, which the handler appends after the cut.
    if (text.size() + 1 <= kReportMax) return text;
    text.resize(kReportMax - 1);
    const size_t line = text.rfind('\n');
    // Without any line break the text stays cut at 3999 characters.
    if (line != std::string::npos) text.resize(line + 1);
    return text;
}

} // namespace

uint32_t HandleExpeditionEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint16_t convoyIndex = e->U16(8);
    CConvoy* c = g_FleetManager.GetConvoy(convoyIndex);
    // Without its convoy the event ends and nothing is settled.
    if (!c) return 0;
    const uint32_t ownerIndex = c->owner;
    CMerchant* owner = MerchantAt(ownerIndex);
    Waypoint points[4];
    const uint32_t count = ReadWaypoints(*c, points);
    const bool explore = c->expeditionIndex == EXPEDITION_EXPLORE;

    if (e->U16(10) == kStarted) {
        // The route runs from home to the first waypoint, on through the others and home from the
        // last; a single waypoint counts its distance twice. Without waypoints the distance is 0
        // and the convoy is settled at once.
        uint64_t d = 0;
        if (count > 0) {
            d = Expedition::DistanceFromHome(points[0].x, points[0].y);
            for (uint32_t k = 1; k < count; ++k)
                d += Expedition::DistanceBetween(points[k - 1].x, points[k - 1].y, points[k].x, points[k].y);
            d += Expedition::DistanceFromHome(points[count - 1].x, points[count - 1].y);
        }
        // A convoy without speed sails at the slowest speed there is.
        const uint64_t speed = std::max<uint32_t>(c->slowestSpeed, 1);
        // A distance of 600 at speed 300 takes 600 * 128 / 300 = 256 ticks, one day. The cap keeps
        // the result, and the half added for exploring, within 32 bits.
        const uint32_t t = static_cast<uint32_t>(std::min<uint64_t>(d * 128 / speed, 0x0FFFFFFF));
        e->due += t;
        // Exploring takes half as long again, 384 ticks instead of 256; the settlement takes this
        // out again before it counts the days of wear.
        if (explore) e->due += t / 2;
        e->SetU16(10, kUnderWay);
        return 1;
    }

    std::string transactions;
    std::string contracts = "\nContracts:\n";
    std::string hazard;
    // 255 means no trading place. A village raises the discovery count but leaves its entry at
    // 255, which is how the report tells the two apart later.
    uint8_t discovered[4] = {255, 255, 255, 255};
    uint32_t discoveries = 0;
    uint32_t unmatched = 0;
    // Taken before trade and pirates can change the stake, because the report sets it against what
    // comes back.
    const uint32_t moneyGiven = static_cast<uint32_t>(std::max(c->expeditionStake, 0));
    bool firstContract = true;
    bool signedOne = false;
    for (uint32_t k = 0; k < count; ++k) {
        if (owner) {
            owner->MarkExploredArea(points[k].x, points[k].y, explore);
            // The first merchant whose expedition reaches the western waters found the new world.
            if (IsNewWorldPoint(points[k].x, points[k].y)) g_World.DeclareWinner(ownerIndex);
        }
        // The count doubles as "no centre found"; otherwise the first centre that accepts the
        // arrival wins.
        uint32_t centre = TRADING_CENTRES_USED;
        for (uint32_t i = 0; i < TRADING_CENTRES_USED; ++i)
            if (Expedition::CheckArrival(g_World.tradingCentres[i], points[k].x, points[k].y, explore)) {
                centre = i;
                break;
            }
        if (centre >= TRADING_CENTRES_USED) {
            ++unmatched;
            continue;
        }
        if (owner) owner->MarkExploredPoint(centre);
        const TradingCentre& tc = g_World.tradingCentres[centre];
        // PostReport stands first in the condition so that it runs for each centre reached,
        // whatever the count of discoveries.
        if (Expedition::PostReport(centre, convoyIndex) && discoveries < 4) {
            if (tc.kind < CENTRE_KIND_VILLAGE) discovered[discoveries] = tc.position;
            ++discoveries;
        }
        // The flag for the first contract stays set until a call reports a signing, so waypoints
        // without one do not use it up.
        if (Expedition::TradeWithTribe(centre, convoyIndex, k, transactions, contracts, c->expeditionIndex,
                                       firstContract)) {
            firstContract = false;
            signedOne = true;
        }
    }
    if (!signedOne) contracts += "No new contracts have been signed.\n";

    // Fetched again after the calls in the loop, so nothing here relies on the old pointer.
    e = queue.GetEvent(slot);
    uint32_t elapsed = e->due - e->U32(12);
    // Undoes the exploring surcharge: 384 ticks become 256, so one day of wear is charged, not one
    // and a half.
    if (explore) elapsed = static_cast<uint32_t>(uint64_t{elapsed} * 100 / 150);
    const uint32_t days = elapsed / 256;
    uint32_t ships = 0;
    ForEachShip(*c, [&](CShip& s) {
        Wear(s, int64_t{days} * kWearPerDay);
        ++ships;
    });

    // The seed is the world's tick, so machines at the same tick draw the same numbers. The order
    // of the draws is part of the result: one added or moved shifts those after it.
    CRandom random;
    random.SetSeed(g_World.tick);
    // 10 brings pirates, 9 a storm, and lower values leave the convoy alone.
    const uint32_t h = random.NextBelow(11);
    if (h == 10 && ships > 0) {
        int64_t strength = 0;
        ForEachShip(*c, [&](CShip& s) { strength += s.weaponStrength; });
        const int64_t average = strength / ships;
        // Convoys weaker than one gun of the lightest kind defend with the base value alone.
        const int64_t defence =
            average < 9
                ? 2800
                : 2800 + static_cast<int64_t>(std::sqrt(static_cast<double>((average - 9) * 54880000 / 5)));
        ForEachShip(*c, [&](CShip& s) {
            // r / 65536 lies between about 30 and 60 percent of the full condition; the defence is
            // then taken off, and a strong convoy may suffer no damage.
            const int64_t r = 19660 + random.NextBelow(19660);
            const int64_t hit = std::max<int64_t>(((int64_t{s.maxCondition} * r) >> 16) - defence, 0);
            Wear(s, hit);
        });
        const uint32_t g = random.NextBelow(11);
        // A draw of 10 robs any convoy, 6 to 9 only those with an average below 12, and lower
        // draws rob none.
        const bool rob = g == 10 || (g >= 6 && g <= 9 && average < 12);
        int64_t stolen = 0;
        if (rob && c->expeditionStake > 5000) {
            // A stake of 10000 gives a root of 5000, of which 20/50 to 49/50 are taken: 2000 to
            // 4900. Stakes up to 5000 are spared.
            const int64_t root = static_cast<int64_t>(std::sqrt(2500.0 * c->expeditionStake));
            stolen = root * (20 + random.NextBelow(30)) / 50;
        }
        stolen = std::min<int64_t>(stolen, std::max(c->expeditionStake, 0));
        c->expeditionStake -= static_cast<int32_t>(stolen);
        char line[160];
        if (stolen > 0)
            std::snprintf(line, sizeof line,
                          "The expedition was successfully attacked by pirates. %d\\C has been stolen.\n",
                          static_cast<int32_t>(stolen));
        else
            std::snprintf(line, sizeof line, "The expedition has been unsuccessfully attacked by pirates.\n");
        hazard = line;
    } else if (h == 9) {
        ForEachShip(*c, [&](CShip& s) {
            // Types 0 and 1 in the low two bits lose about 20 to 40 percent of their full
            // condition, types 2 and 3 about 10 to 20. Weapons do not help here.
            const int64_t r =
                (s.type & 3) < 2 ? 13107 + random.NextBelow(13107) : 6553 + random.NextBelow(6553);
            Wear(s, (int64_t{s.maxCondition} * r) >> 16);
        });
        hazard = "The expedition has been caught by a storm.\n";
    }

    bool anyLeft = false;
    ForEachShip(*c, [&](CShip& s) { anyLeft |= s.condition > 0; });
    const uint32_t startTick = e->U32(12);
    // Checked after wear and hazards together; a convoy with no ship left gets no report.
    if (!anyLeft) {
        c->ReturnExpedition(startTick);
        return 0;
    }
    // The opening is put together before ReturnExpedition because it reads the leader and the
    // towns from the convoy as it stands now; the money left is read early for the same reason.
    std::string report = "\n\\lThe convoy led by the ";
    const CShip* leader = g_FleetManager.GetShip(c->leader);
    report += leader ? std::string(leader->name) : std::string(g_NameLists.GetShipName(0xFFFF));
    report += " has success_fully returned from an expe_dition and is now heading for ";
    const uint32_t towns = std::max<uint32_t>(g_World.townCount, 1);
    // A target outside the town list falls back to the town of departure, reduced to a valid
    // index.
    report += TownName(c->toTown < g_World.townCount ? c->toTown : c->fromTown % towns);
    report += ".";
    const uint32_t moneyLeft = static_cast<uint32_t>(std::max(c->expeditionStake, 0));
    c->ReturnExpedition(startTick);
    c = g_FleetManager.GetConvoy(convoyIndex);
    // Computer merchants' voyages are settled in full up to here; the rest only writes the letter.
    if (!owner || owner->aiKind != 0) return 0;

    if (discoveries == 0) {
        if (unmatched > 0) report += "\nNo new trading centres could be made accessible.";
    } else {
        uint8_t packed[4] = {255, 255, 255, 255};
        uint32_t m = 0;
        // Moves the trading places to the front, so m chooses the wording and packed[0] to
        // packed[m - 1] can be named.
        for (uint32_t i = 0; i < 4; ++i)
            if (discovered[i] < CENTRE_TRADING_PLACES) packed[m++] = discovered[i];
        const std::string opening =
            "\nYou owe to the trained eyes of your lookout and to your captain's nose that "
            "two new, profitable trading possibilities, namely ";
        const std::string closing = " where new and lucrative trade opportunities have been discovered.\n";
        if (m == 4)
            report += opening + PlaceName(packed[0]) + ", " + PlaceName(packed[1]) + ", " +
                      PlaceName(packed[2]) + " and " + PlaceName(packed[3]) + " four" + closing;
        else if (m == 3)
            report += opening + PlaceName(packed[0]) + ", " + PlaceName(packed[1]) + " and " +
                      PlaceName(packed[2]) + " three" + closing;
        else if (m == 2)
            report +=
                opening + PlaceName(packed[0]) + " and " + PlaceName(packed[1]) + ", could be discovered.\n";
        else if (m == 1)
            report += std::string(" The disco_very of ") + PlaceName(packed[0]) +
                      " has brought about new and profi_table possi_bili_ties of trade.";
        // Three discoveries with two trading places leave one village.
        const uint32_t villages = discoveries - m;
        if (villages > 0) {
            report += "\nAfter the strains of a long journey to the new world ";
            if (villages == 1)
                report +=
                    "an Indian village could be discovered that is interested in commercial transactions.\n";
            else if (villages == 2)
                report += "two Indian villages could be discovered that are interested in commercial "
                          "transactions.\n";
            else
                report += std::string("were found in the new world ") + (villages == 3 ? " three" : " four") +
                          " where indian villages interested in trading have been discovered.\n";
        }
    }
    report += transactions + contracts + hazard;
    if (moneyGiven != 0 || moneyLeft != 0) {
        report += "\nYou have given your captain ";
        // The convoy, its leader or the captain may be missing after the return; the sentence then
        // goes without a name.
        const CShip* back = c ? g_FleetManager.GetShip(c->leader) : nullptr;
        if (const PersonRecord* captain = back ? g_FleetManager.GetPerson(back->captain) : nullptr) {
            report += g_NameLists.GetFirstName(captain->firstName);
            report += " ";
            report += g_NameLists.GetFamilyName(captain->familyName);
            report += " ";
        }
        report +=
            Money(moneyGiven) + " to take with him on his voyage. He returns with " + Money(moneyLeft) + " .";
    }
    // Cut last, so an overlong report loses its end, the money first, and keeps the opening.
    report = CutReport(std::move(report));
    LetterBlocks blocks;
    blocks.text.assign(report.begin(), report.end());
    blocks.text.push_back(0);
    g_MessageQueue.Post(static_cast<int32_t>(ownerIndex),
                        Letter(BRIEFSINN_EXPEDITIONSHANDEL, owner->homeTown), &blocks);
    return 0;
}
