/*
 * Runs the League's boycott, blockade and war fleet as one state machine, whose state byte and due
 * tick live in the scheduled event. A run of HandleLeagueMeasure does one step and returns 1 after
 * setting the next due tick, or 0 when the measure is over. States 0 to 2 are shared: call the
 * merchants, gather a convoy, then penalise those still listed. The boycott goes on through 3 and
 * 6, the blockade through 4, and both end in 5; the war fleet takes 7 to 10. The event stores the
 * convoy's number, and the war fleet's steps also need the convoy to name the event's slot.
 */
#include "events/LeagueFleetEvents.h"

#include <algorithm>
#include <cstdio>

#include "commands/Session.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueue.h"
#include "events/EventSupport.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "fleet/Convoy.h"
#include "fleet/PersonRecord.h"
#include "fleet/PirateNest.h"
#include "fleet/SeaRoute.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/ViewNotify.h"

using namespace events;

namespace {

constexpr uint32_t kUnderWay = 0x400;
constexpr uint32_t kBlockadeFlag = 0x200;
constexpr uint32_t kBlockadeDialog = 42;
constexpr uint32_t kVideoBlockade = 23;
constexpr uint8_t kNone = 255;
constexpr uint16_t kNoConvoy = 0xFFFF;
constexpr uint8_t kShipLyingBusy = 3;
constexpr uint32_t kAccusedOffence = 1;

// Kind number for the letters: 0 boycott, 1 blockade, 2 for anything else, which here is the war
// fleet.
uint8_t MeasureKind(uint16_t type) {
    return type == EREIGNIS_BOYKOTT ? 0 : type == EREIGNIS_BLOCKADE ? 1 : 2;
}

// The alderman's home town, or the stored seat town when there is no such merchant or his home is
// not a valid town index.
uint8_t AldermanTown() {
    CWorld& w = g_World;
    if (const CMerchant* m = MerchantAt(w.alderman))
        if (m->homeTown < w.townCount) return m->homeTown;
    return w.aldermanSeatTown;
}

// Building a std::string from a null pointer is undefined, so a missing name becomes empty text.
std::string Text(const char* s) {
    return s ? s : "";
}

// Only the first satisfaction entry counts. A blockade gives up at -21 or lower, a boycott in
// state 6 below -10.
int32_t TownMood(const CTown& t) {
    return t.satisfaction[0];
}

// The captain of the first town attack that has one: the pirate the war fleet hunts.
bool AttackPirate(uint8_t& first, uint8_t& family) {
    // Both outputs stay untouched when no attacker has a captain, so callers preset them to 0. The
    // guard ends the walk if the ship links form a ring.
    CFleetManager& fm = g_FleetManager;
    for (const auto& nest : fm.townAttacks) {
        if (!nest) continue;
        uint32_t guard = 0;
        for (uint16_t s = nest->firstShip; s < fm.shipCapacity && guard++ <= fm.shipCapacity;
             s = fm.ships[s].nextOfOwner) {
            if (const PersonRecord* p = fm.GetPerson(fm.ships[s].captain)) {
                first = p->firstName;
                family = p->familyName;
                return true;
            }
        }
    }
    return false;
}

// The result can exceed 1, because CallOnMerchants may give one merchant two of the eight places
// in a blockade or war fleet.
uint32_t TimesCalled(const ScheduledEvent& e, uint32_t merchant) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < 8; ++i)
        n += e.U8(kMeasureMerchants + i) == merchant;
    return n;
}

// The League's call on merchant i, as his letters name it.
LeagueCallLetter CallOf(const ScheduledEvent& e, uint32_t merchant, uint8_t town) {
    const CMerchant& m = g_World.merchants[merchant];
    LeagueCallLetter call;
    call.kind = MeasureKind(e.type);
    call.town = town;
    call.rank = m.GetHomeTownRank();
    call.first = m.firstName;
    call.family = m.familyName;
    call.called = static_cast<uint8_t>(TimesCalled(e, merchant));
    return call;
}

// Stores the chosen merchants in the event before writing any letter, because CallOf counts a
// merchant's places from there. Each human merchant gets the letter, with a count of 0 if he was
// not called.
void CallMerchants(ScheduledEvent& e) {
    CWorld& w = g_World;
    const bool boycott = e.type == EREIGNIS_BOYKOTT;
    const uint8_t town = e.U8(kMeasureTown);
    // Indexed by merchant number. Merchants who are not human keep 0, and CallOnMerchants passes
    // over counts below 1.
    std::vector<uint32_t> counts(w.merchantCount, 0), ships(w.merchantCount, 0);
    for (uint32_t i = 0; i < w.merchantCount; ++i) {
        const CMerchant& m = w.merchants[i];
        if (!IsHuman(m)) continue;
        counts[i] = m.CountUsableShips(town, boycott);
        ships[i] = m.activeShips;
    }
    // A boycott has two places and takes a merchant at most once; the other measures have eight
    // and may name him twice.
    const std::vector<uint8_t> called = CallOnMerchants(counts, ships, boycott ? 2 : 8, boycott);
    for (uint32_t i = 0; i < 8; ++i)
        e.SetU8(kMeasureMerchants + i, i < called.size() ? called[i] : kNone);
    uint8_t first = 0, family = 0;
    const bool pirate = e.type == EREIGNIS_KRIEGSFLOTTE && AttackPirate(first, family);
    for (uint32_t i = 0; i < w.merchantCount; ++i) {
        const CMerchant& m = w.merchants[i];
        if (!IsHuman(m)) continue;
        PlayerMessage l;
        l.type = BRIEFSINN_BOYKOTTBEFEHL;
        l.subject = AldermanTown();
        LeagueCallLetter call = CallOf(e, i, town);
        if (pirate) {
            call.pirateFirst = first;
            call.pirateFamily = family;
        }
        call.WriteTo(l);
        g_MessageQueue.Post(static_cast<int32_t>(i), l);
    }
}

// Sends each human merchant his own version of the report: the outcome is the same for all, but
// the ship lines cover only his ships. Must run before the slot's fleet list is released.
void Report(ScheduledEvent& e, CEventQueue& queue, uint16_t slot) {
    CWorld& w = g_World;
    const std::vector<WarFleetEntry>* list = queue.GetWarFleet(slot);
    static const std::vector<WarFleetEntry> kNoShips;
    const uint8_t town = e.U8(kMeasureTown);
    const std::string townName = town < NAME_TOWN_SLOTS ? Text(g_NameLists.townNameOf[town]) : std::string();
    const std::string first = Text(g_NameLists.GetFirstName(e.U8(kMeasurePirateFirst)));
    const std::string family = Text(g_NameLists.GetFamilyName(e.U8(kMeasurePirateFamily)));
    for (uint32_t i = 0; i < w.merchantCount; ++i) {
        if (!IsHuman(w.merchants[i])) continue;
        LetterBlocks blocks;
        blocks.text = WarFleetReport(e.U8(kMeasureOutcome), first.c_str(), family.c_str(),
                                     list ? *list : kNoShips, i, townName.c_str());
        blocks.header[8] = 0xFF;
        blocks.header[9] = 0xFF;
        blocks.header[13] = town;
        PlayerMessage l;
        l.type = BRIEFSINN_MISSION_AMTLICH;
        l.subject = town;
        g_MessageQueue.Post(static_cast<int32_t>(i), l, &blocks);
    }
}

// The merchant's ships in the measure's fleet convoy.
uint32_t ShipsInFleet(const ScheduledEvent& e, uint32_t merchant) {
    // Counts through the convoy's ship list, so the result is 0 once the convoy is gone.
    CFleetManager& fm = g_FleetManager;
    const CConvoy* c = fm.GetConvoy(e.U16(kMeasureConvoy));
    uint32_t n = 0, guard = 0;
    if (c)
        for (uint16_t s = c->firstShip; s < fm.shipCapacity && guard++ <= fm.shipCapacity;
             s = fm.ships[s].next)
            n += fm.ships[s].owner == merchant;
    return n;
}

// Closes a boycott or blockade: letters first, then the town's flags, then the convoy. The letters
// state how many ships each merchant has in the fleet, so dissolving the convoy earlier would make
// those counts 0.
void EndMeasure(ScheduledEvent& e) {
    CWorld& w = g_World;
    const uint8_t town = e.U8(kMeasureTown);
    for (uint32_t i = 0; i < w.merchantCount; ++i) {
        const CMerchant& m = w.merchants[i];
        if (!IsHuman(m)) continue;
        PlayerMessage l;
        l.type = BRIEFSINN_BOYKOTTENDE;
        l.subject = AldermanTown();
        MeasureEndLetter end;
        // One field carries both town and kind: a blockade adds a fixed offset to the town number,
        // a boycott leaves it plain.
        end.town =
            static_cast<uint16_t>(town + (e.type == EREIGNIS_BLOCKADE ? MeasureEndLetter::kBlockade : 0));
        end.ships = static_cast<uint16_t>(ShipsInFleet(e, i));
        end.first = m.firstName;
        end.family = m.familyName;
        end.WriteTo(l);
        g_MessageQueue.Post(static_cast<int32_t>(i), l);
    }
    if (town < w.townCount) w.towns[town].flags &= ~(kUnderWay | kBlockadeFlag);
    const uint16_t convoy = e.U16(kMeasureConvoy);
    if (g_FleetManager.GetConvoy(convoy)) g_FleetManager.DissolveConvoy(convoy);
}

// ---- The war fleet at sea ----

constexpr uint32_t kAssembleTicks = 63;
constexpr uint32_t kHuntTicks = 7936;

// The war fleet's convoy while it still serves this event, else null.
CConvoy* FleetConvoy(const ScheduledEvent& e, uint16_t slot) {
    CFleetManager& fm = g_FleetManager;
    CConvoy* c = fm.GetConvoy(e.U16(kMeasureConvoy));
    // The convoy must still name this slot, or it belongs to something else. Checking first ship
    // and leader here lets the callers index the ship array with them directly.
    if (!c || c->eventId != slot || c->firstShip >= fm.shipCapacity || c->leader >= fm.shipCapacity)
        return nullptr;
    return c;
}

// Keeps the convoy and its ships in step: state and counter are written to both, and each ship is
// marked as changed even when its state was already the same.
void SetConvoyState(CConvoy& c, uint16_t state, uint16_t counter) {
    CFleetManager& fm = g_FleetManager;
    c.state = state;
    c.stateCounter = counter;
    uint32_t guard = 0;
    for (uint16_t s = c.firstShip; s < fm.shipCapacity && guard++ <= fm.shipCapacity; s = fm.ships[s].next) {
        fm.ships[s].state = state;
        fm.ships[s].stateCounter = counter;
        fm.ships[s].changeMarks |= SHIPCHG_STATE;
    }
}

// Goes from town number to its letter and from there into the map table, checking both indexes. x
// and y are left alone on failure.
bool TownPoint(uint8_t town, int32_t& x, int32_t& y) {
    if (town >= g_World.townCount || g_World.townLetters[town] >= TOWN_SLOTS) return false;
    x = townMapInfoTable[g_World.townLetters[town]].approachX;
    y = townMapInfoTable[g_World.townLetters[town]].approachY;
    return true;
}

// A pirate leading a raid of the town attacks: the fleet's quarry; SHIP_NONE when none is out.
uint16_t Quarry() {
    // Returns the index of the raid convoy's leading ship. A leader in any state but SHIP_PIRATE
    // is passed over and the next attack is tried.
    CFleetManager& fm = g_FleetManager;
    for (const auto& nest : fm.townAttacks) {
        const CConvoy* c = nest ? fm.GetConvoy(nest->convoy) : nullptr;
        if (c && c->leader < fm.shipCapacity && fm.ships[c->leader].state == SHIP_PIRATE) return c->leader;
    }
    return SHIP_NONE;
}

uint32_t Assemble(ScheduledEvent& e, uint16_t slot) {
    CConvoy* c = FleetConvoy(e, slot);
    e.due += 1;
    if (!c) {
        e.SetU8(kMeasureState, 10);
        return 1;
    }
    // The first run sets the counter to 0 and each later run adds 1, with one tick between runs.
    // At 64 it exceeds kAssembleTicks and the fleet may sail. If something else changed the
    // convoy's state in between, the count starts over.
    const uint16_t counter = c->state == SHIP_CONVOY_WAITING ? static_cast<uint16_t>(c->stateCounter + 1) : 0;
    SetConvoyState(*c, SHIP_CONVOY_WAITING, counter);
    if (counter > kAssembleTicks) e.SetU8(kMeasureState, 8);
    return 1;
}

// Puts the whole fleet at the town's approach point and opens the hunt. Without a convoy or a
// valid town it goes straight to state 10, where the measure is wound up.
uint32_t SetSail(ScheduledEvent& e, uint16_t slot) {
    CFleetManager& fm = g_FleetManager;
    CConvoy* c = FleetConvoy(e, slot);
    int32_t x = 0, y = 0;
    if (!c || !TownPoint(e.U8(kMeasureTown), x, y)) {
        e.SetU8(kMeasureState, 10);
        e.due += 1;
        return 1;
    }
    CShip& leader = fm.ships[c->leader];
    // Ship positions hold the map coordinate in the upper 16 bits, so map x 100 is stored as
    // 6553600.
    leader.posX = x * 0x10000;
    leader.posY = y * 0x10000;
    SetConvoyState(*c, SHIP_MISSION_AT_SEA, 0);
    uint32_t guard = 0;
    for (uint16_t s = c->firstShip; s < fm.shipCapacity && guard++ <= fm.shipCapacity; s = fm.ships[s].next) {
        fm.ships[s].posX = leader.posX;
        fm.ships[s].posY = leader.posY;
    }
    // The deadline depends on the convoy's number: convoy 4 gets 300 extra ticks, 8236 in all from
    // this due tick.
    e.SetU32(kMeasureEnd, e.due + kHuntTicks + 75u * e.U16(kMeasureConvoy));
    e.SetU8(kMeasureState, 9);
    e.due += 1;
    return 1;
}

// Where the hunting fleet sails for the quarry: the point it is making for, so the fleet cuts it
// off, except on every eighth tick (or when it has no route) its position, so it is not lost.
RoutePoint HuntPoint(const CShip& target) {
    const SeaRoute* r = target.GetRoute();
    if ((g_World.tick & 7) != 0 && r && target.routeIndex < r->Count()) return r->points[target.routeIndex];
    return RoutePoint{static_cast<int16_t>(target.MapX()), static_cast<int16_t>(target.MapY())};
}

// Replans the leader's route on each run until the deadline passes or the convoy is lost. The
// deadline is tested before the fight, so time can run out during a battle; ReturnHome then waits
// for the battle's state to pass.
uint32_t Hunt(ScheduledEvent& e, uint16_t slot) {
    CFleetManager& fm = g_FleetManager;
    CConvoy* c = FleetConvoy(e, slot);
    if (!c || e.due > e.U32(kMeasureEnd)) {
        e.SetU8(kMeasureState, 10);
        e.due += 1;
        return 1;
    }
    if (c->state == SHIP_ATTACKING) {
        e.due += 64;
        return 1;
    }
    CShip& leader = fm.ships[c->leader];
    const uint16_t quarry = Quarry();
    if (quarry == SHIP_NONE) {
        // With no pirate out, the fleet heads for its home town but stays in this state, so it
        // takes up the chase if one appears before the deadline.
        leader.PlanRoute(e.U8(kMeasureTown), 0, 0, c->leader);
        e.due += 32;
        return 1;
    }
    const CShip& target = fm.ships[quarry];
    const RoutePoint aim = HuntPoint(target);
    leader.PlanRoute(255, aim.x, aim.y, c->leader);
    const int32_t dx = target.MapX() - leader.MapX();
    // The wait until the next replan follows the horizontal distance only. With dx = 0 it is 1
    // tick, with -30 it is 31, and with 200 it is cut to 107; a target more than 70 to the west
    // gives 70.
    e.due += dx < -70 ? 70u : static_cast<uint32_t>(std::clamp(std::abs(dx) + 1, 1, 107));
    return 1;
}

// True once the fleet is home (or gone) and reports.
bool ReturnHome(ScheduledEvent& e, uint16_t slot) {
    CFleetManager& fm = g_FleetManager;
    CConvoy* c = FleetConvoy(e, slot);
    // A fleet sunk or scattered has nothing more to wait for.
    if (!c) return true;
    // Something else, such as a battle, still controls the ships. Look again later without
    // touching their route.
    if (c->state != SHIP_MISSION_AT_SEA) {
        e.due += 64;
        return false;
    }
    CShip& leader = fm.ships[c->leader];
    int32_t x = 0, y = 0;
    if (!TownPoint(e.U8(kMeasureTown), x, y)) return true;
    leader.PlanRoute(e.U8(kMeasureTown), 0, 0, c->leader);
    // Half the sum of both distances: 60 across and 20 down give 40, so the next look is 33 ticks
    // later. Above 70 the wait is a flat 70, and at 10 or less the fleet counts as home.
    const int32_t d = (std::abs(x - leader.MapX()) + std::abs(y - leader.MapY())) / 2;
    if (d > 70) {
        e.due += 70;
        return false;
    }
    if (d > 10) {
        e.due += static_cast<uint32_t>(d - 7);
        return false;
    }
    // The state goes through the ship list while the convoy is still tied to the event; once
    // eventId is cleared, FleetConvoy no longer finds it for this slot.
    SetConvoyState(*c, SHIP_AT_SEA, 0);
    // The slot will serve other events: the convoy no longer names it.
    c->eventId = EVENT_NONE;
    return true;
}

} // namespace

// Ranks merchants by usable ships and fills the places from the top. A merchant with two or more
// usable ships and over ten in all is entered again with half his total. Counts {3, 5} with totals
// {12, 4} give entries 6 for merchant 0, 5 for merchant 1 and 3 for merchant 0. Eight places then
// yield 0, 1, 0; a boycott yields 0, 1.
std::vector<uint8_t> CallOnMerchants(const std::vector<uint32_t>& counts,
                                     const std::vector<uint32_t>& shipCounts, uint32_t places,
                                     bool oncePerMerchant) {
    struct Entry {
        uint32_t count;
        uint8_t merchant;
    };
    std::vector<Entry> list;
    // Stopping before 255 keeps the number within a byte and clear of kNone, which marks an empty
    // place.
    for (uint32_t i = 0; i < counts.size() && i < 255; ++i) {
        if (counts[i] < 1) continue;
        list.push_back({counts[i], static_cast<uint8_t>(i)});
        const uint32_t ships = i < shipCounts.size() ? shipCounts[i] : 0;
        if (counts[i] >= 2 && ships > 10) list.push_back({ships / 2, static_cast<uint8_t>(i)});
    }
    // A stable sort settles equal counts by merchant number, lowest first, so the order does not
    // depend on the library's sort.
    std::stable_sort(list.begin(), list.end(),
                     [](const Entry& a, const Entry& b) { return a.count > b.count; });
    std::vector<uint8_t> out;
    for (const Entry& e : list) {
        if (out.size() >= places) break;
        if (oncePerMerchant && std::find(out.begin(), out.end(), e.merchant) != out.end()) continue;
        out.push_back(e.merchant);
    }
    return out;
}

// Builds the letter text as bytes: title, a zero, the body, then four zeros. Ships of other
// merchants and entries with outcome 255 are left out, and an outcome above 3 uses the texts of
// outcome 0.
std::vector<uint8_t> WarFleetReport(uint8_t outcome, const char* pirateFirst, const char* pirateFamily,
                                    const std::vector<WarFleetEntry>& fleet, uint32_t merchant,
                                    const char* town) {
    static const char* const kTitles[4] = {"Flop", "Victory", "Success", "Abject Failure"};
    static const char* const kBodies[4] = {
        "Flop\n\n\\l\\dThe pirate %s %s was not tracked down despite a 30 day long hunt. He was probably "
        "warned "
        "of the Hanseatic League's intentions by a spy.\n",
        "Successful Pirate Hunt\n\n\\l\\dThe hunt for the pirate %s %s was successful. The proud ships of "
        "the Hanse "
        "were able to prove once again that the League doesn't just have economic clout.\n",
        "Pirate Fled\n\n\\l\\dDespite the fact that the pirate %s %s was tracked down, he was not vanquished "
        "in "
        "battle, as he fled like some yellow-livered cur. However it is hoped that this will be a lesson to "
        "him and "
        "will disuade him from further attacks in the Hanseatic Leagues region.\n",
        "Abject Failure\n\n\\l\\dThe pirate %s %s was able to defeat our fleet.\n",
    };
    const uint8_t o = outcome < 4 ? outcome : 0;
    std::string body;
    char line[1024];
    // Each body has exactly two %s, for first and family name; a text with another number of them
    // would break this call. snprintf cuts a line that outgrows the buffer.
    std::snprintf(line, sizeof line, kBodies[o], pirateFirst, pirateFamily);
    body += line;
    std::vector<const WarFleetEntry*> lost;
    for (const WarFleetEntry& s : fleet) {
        if (s.merchant != merchant || s.outcome == 255) continue;
        const std::string name = Text(g_NameLists.GetShipName(static_cast<uint16_t>(s.nameIndex)));
        if (s.outcome == 3) {
            std::snprintf(line, sizeof line, "The %s was seized by crew in your service.\n", name.c_str());
            body += line;
        } else if (s.outcome <= 2) {
            // Losses are gathered first because the wording depends on their number: one ship gets
            // a full sentence, several get a list. The pointers lead into the caller's fleet,
            // which is not changed here.
            lost.push_back(&s);
        }
    }
    if (lost.size() == 1) {
        static const char* const kOne[3] = {
            "Your ship %s fought bravely, but did in the end sink to the bottom of the stormy ocean.\n",
            "Your ship %s was returning in good condition, however unfortunately it was seized.\n",
            "Your ship %s sank in heavy weather.\n"};
        // Only outcomes 0 to 2 reach the lost list, so the index stays within the three sentences.
        std::snprintf(line, sizeof line, kOne[lost[0]->outcome],
                      Text(g_NameLists.GetShipName(static_cast<uint16_t>(lost[0]->nameIndex))).c_str());
        body += line;
    } else if (lost.size() > 1) {
        body += "The following ships of yours did not see the end of the hunt:\n";
        for (const WarFleetEntry* s : lost) {
            body += Text(g_NameLists.GetShipName(static_cast<uint16_t>(s->nameIndex)));
            // The list is coarser than the single sentence: outcomes 0 and 2, battle and weather,
            // both read as sunk.
            body += s->outcome == 1 ? " (Seized)\n" : " (Sunk)\n";
        }
    }
    std::snprintf(
        line, sizeof line,
        "The ships will shortly be returning home to the port of %s and will be handed back to their "
        "owners.\n\n\\rThe Hanseatic League Council",
        town);
    body += line;
    std::vector<uint8_t> text(kTitles[o], kTitles[o] + std::char_traits<char>::length(kTitles[o]));
    text.push_back(0);
    text.insert(text.end(), body.begin(), body.end());
    text.insert(text.end(), 4, 0);
    return text;
}

// States that share work differ only in the measure's type, so a new type must be checked against
// each type test below. t is null for an invalid town, and the states have to cope with that.
uint32_t HandleLeagueMeasure(CEventQueue& queue, uint16_t slot) {
    CWorld& w = g_World;
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint8_t town = e->U8(kMeasureTown);
    CTown* t = town < w.townCount ? &w.towns[town] : nullptr;
    const uint32_t now = w.tick;
    switch (e->U8(kMeasureState)) {
    case 0:
        e->SetU8(kMeasureState, 1);
        e->due = NextDayStart(e->due);
        CallMerchants(*e);
        return 1;
    case 1:
        // The war fleet leaves the town without this flag, and its path never runs EndMeasure,
        // which would clear it.
        if (t && e->type != EREIGNIS_KRIEGSFLOTTE) t->flags |= kUnderWay;
        if (e->type == EREIGNIS_BLOCKADE && t) {
            for (uint32_t i = 0; i < w.merchantCount; ++i) {
                if (!IsHuman(w.merchants[i])) continue;
                // With hotseatClock at 0 only the local merchant is shown the dialog; otherwise
                // each human merchant is.
                if (g_Session.hotseatClock == 0 && i != g_Session.localMerchantIndex) continue;
                g_Session.RequestInterruption(static_cast<uint16_t>(i), 0, 0, town, kBlockadeDialog, town);
            }
            ViewNotify().EventVideo(kVideoBlockade, town, 0);
        }
        // The League's fleet gathers in the town; the called merchants' ships join it there.
        {
            const bool boycott = e->type == EREIGNIS_BOYKOTT;
            const bool warFleet = e->type == EREIGNIS_KRIEGSFLOTTE;
            const uint16_t convoy =
                town < w.townCount
                    ? g_FleetManager.SpawnEventConvoy(town, slot, boycott ? 1 : 0, warFleet ? 1 : 0)
                    : kNoConvoy;
            // Fetched again after the spawn, so that the convoy number goes into the slot's
            // current record even if the call changed the queue's storage.
            e = queue.GetEvent(slot);
            e->SetU16(kMeasureConvoy, convoy);
        }
        e->SetU8(kMeasureState, 2);
        e->due += 2304;
        return 1;
    case 2:
        // Whoever is still listed in the event loses standing and gets a letter. A merchant
        // holding two places is handled twice. The list must stay intact through the loop, since
        // CallOf counts his places from it.
        for (uint32_t i = 0; i < 8; ++i) {
            CMerchant* m = MerchantAt(e->U8(kMeasureMerchants + i));
            if (!m) continue;
            m->DecreaseStanding(false);
            PlayerMessage l;
            l.type = BRIEFSINN_BOYKOTTVERGESSEN;
            l.subject = AldermanTown();
            CallOf(*e, e->U8(kMeasureMerchants + i), town).WriteTo(l);
            g_MessageQueue.Post(e->U8(kMeasureMerchants + i), l);
        }
        e = queue.GetEvent(slot);
        if (e->type == EREIGNIS_KRIEGSFLOTTE) {
            uint8_t first = 0, family = 0;
            // The pirate's name is kept now because he may be gone by the time of the report. If
            // none is found, both numbers stay 0.
            AttackPirate(first, family);
            // Clearing four bytes comes before the hunt's own fields are written, so it cannot
            // wipe any of them.
            e->SetU32(kMeasureMerchants, 0);
            e->SetU8(kMeasurePirateFirst, first);
            e->SetU8(kMeasurePirateFamily, family);
            e->SetU8(kMeasureOutcome, 0);
            e->SetU8(kMeasureState, 7);
            e->due += 1;
            return 1;
        }
        for (uint32_t i = 0; i < 8; ++i)
            e->SetU8(kMeasureMerchants + i, kNone);
        if (e->type == EREIGNIS_BLOCKADE) {
            if (t) t->flags |= kBlockadeFlag;
            // The limit counts from the current tick, while the next run counts from the event's
            // due tick.
            e->SetU32(kMeasureEnd, now + kBlockadeLongest);
            e->SetU8(kMeasureState, 4);
            e->due += 2560;
            return 1;
        }
        e->SetU8(kMeasureState, 3);
        e->due += 64;
        e->SetU32(kMeasureEnd, now + 2560);
        return 1;
    case 3:
    case 6: {
        // State 3 skips this test and accuses without regard to the town's mood. State 6 is
        // reached when the next look would fall after the end, or when the town is invalid, which
        // then leads on to state 5.
        if (e->U8(kMeasureState) == 6 && (!t || now > e->U32(kMeasureEnd) || TownMood(*t) < -10)) {
            if (t) t->markedGood = kNone;
            e->SetU8(kMeasureState, 5);
            e->due += 5;
            return 1;
        }
        if (!t) {
            e->SetU8(kMeasureState, 6);
            e->due += 1;
            return 1;
        }
        t->flags |= kUnderWay;
        bool found = false;
        for (uint32_t i = 0; i < w.merchantCount; ++i) {
            const CMerchant& m = w.merchants[i];
            if (!IsHuman(m)) continue;
            bool lies = false;
            ForEachShipOf(m, [&](uint16_t, const CShip& s) {
                // Keeps an earlier hit, so a later ship lying elsewhere does not undo it.
                lies = lies || (s.state == kShipLyingBusy && s.currentTown == town);
            });
            if (!lies) continue;
            found = true;
            // Only the host sends the accusation, but found is set above on every machine, so the
            // due tick comes out the same for all.
            if (IsHost()) Send(MakeAccuseCommand(i, kAccusedOffence, 256, town));
        }
        e = queue.GetEvent(slot);
        // After an accusation the next look waits for a new day, so a ship that stays is not
        // accused at each short interval; otherwise the town is checked again after 69 ticks.
        e->due = found ? NextDayStart(e->due) : e->due + 69;
        if (e->U32(kMeasureEnd) < e->due) e->SetU8(kMeasureState, 6);
        return 1;
    }
    case 4:
        // Looks again every 256 ticks while the mood holds. A mood of -20 carries on, -21 ends the
        // blockade, and so does reaching the time limit.
        if (t && TownMood(*t) > -21 && now < e->U32(kMeasureEnd)) {
            e->due += 256;
            return 1;
        }
        if (t) t->markedGood = kNone;
        e->SetU8(kMeasureState, 5);
        e->due += 1;
        return 1;
    case 5:
        EndMeasure(*e);
        return 0;
    case 7:
        return Assemble(*e, slot);
    case 8:
        return SetSail(*e, slot);
    case 9:
        return Hunt(*e, slot);
    case 10:
    // An unknown state is treated as a fleet on its way home, so the event still comes to an end.
    default:
        // ReturnHome has already moved the due tick when it answers false, so nothing is added
        // here.
        if (!ReturnHome(*e, slot)) return 1;
        // Report and the release below work on the slot's list, so an absent or empty one is first
        // replaced by a single default entry.
        if (queue.GetWarFleet(slot) == nullptr || queue.GetWarFleet(slot)->empty()) {
            std::vector<WarFleetEntry> none(1);
            queue.SetWarFleet(slot, none);
        }
        e = queue.GetEvent(slot);
        Report(*e, queue, slot);
        queue.ReleaseWarFleet(slot);
        return 0;
    }
}
