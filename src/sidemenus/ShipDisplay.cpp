/*
 * Works out what is shown about a ship: its figures, whether the local player can see it, and its
 * status line, icons and markers. The player's own ships show true figures, while other ships' are
 * shifted by a percentage fixed by the ship's index, so repeated calls agree as long as the ship
 * is unchanged. Functions that take an index go through ShipAt and return an empty or negative
 * answer for a ship that is not live. Those that take a ship and shift its figures need a record
 * inside the fleet's array, because the index is derived from its address.
 */
#include "sidemenus/ShipDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "2DLib/ScreenList.h"
#include "commands/Session.h"
#include "commands/handlers/ConvoyCommands.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

namespace {

constexpr uint32_t kTicksPerDay = 256;
// The strength of the lightest weapon: the rating counts from it.
constexpr int32_t kLightestWeapon = 9;

const CShip* ShipAt(uint16_t index) {
    return IsLiveShip(index) ? g_FleetManager.GetShip(index) : nullptr;
}

uint16_t Local() {
    return g_Session.localMerchantIndex;
}

bool IsOwn(const CShip& s) {
    return s.owner == Local();
}

// The subtraction is only defined for an element of the fleet's own array. A copy of a ship must
// not be passed here, nor to the GetShown functions that call it.
uint16_t IndexOf(const CShip& s) {
    return static_cast<uint16_t>(&s - g_FleetManager.ships.get());
}

const char* TownName(uint32_t town) {
    const char* name = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
    return name ? name : "";
}

// Walks the local merchant's ships through nextOfOwner until an index lies beyond the fleet. The
// guard ends the walk after shipCapacity + 1 steps, so a chain that loops back cannot hang the
// game.
bool OwnShipInTown(uint32_t town) {
    const CMerchant* m = Local() < g_World.merchantCount ? g_World.GetMerchant(Local()) : nullptr;
    if (!m) return false;
    uint32_t guard = 0;
    for (uint16_t i = m->firstShip; i < g_FleetManager.shipCapacity && guard++ <= g_FleetManager.shipCapacity;
         i = g_FleetManager.ships[i].nextOfOwner) {
        const CShip& s = g_FleetManager.ships[i];
        // The comparison relies on the order of the state values: those up to SHIP_PARKED count as
        // being in the town.
        if (s.state <= SHIP_PARKED && s.currentTown == town) return true;
    }
    return false;
}

bool OwnShipNames(uint16_t target) {
    // Without this test, a sighted entry that holds SHIP_NONE would count as a match.
    if (target == SHIP_NONE) return false;
    const CMerchant* m = Local() < g_World.merchantCount ? g_World.GetMerchant(Local()) : nullptr;
    if (!m) return false;
    uint32_t guard = 0;
    for (uint16_t i = m->firstShip; i < g_FleetManager.shipCapacity && guard++ <= g_FleetManager.shipCapacity;
         i = g_FleetManager.ships[i].nextOfOwner) {
        const CShip& s = g_FleetManager.ships[i];
        if (s.sighted[0] == target || s.sighted[1] == target) return true;
    }
    return false;
}

} // namespace

// Returns a percentage of the value that depends only on the index. Modulus 20 gives -10 to 9
// percent; callers subtract the result, so a negative one raises the figure. For value 80 and
// index 3 the spread is -7, which gives -5.6, rounded down to -6, and 86 is shown.
int32_t ShownDelta(int32_t value, uint32_t modulus, uint32_t index) {
    if (modulus == 0) return 0;
    // Both sides are widened to signed 64 bits first, since an unsigned subtraction would wrap for
    // the lower half of the range.
    const int64_t spread = static_cast<int64_t>(index % modulus) - static_cast<int64_t>(modulus / 2);
    // Kept in 64 bits: a large load times 65536 would overflow 32.
    const int64_t q = static_cast<int64_t>(value) * 65536 * spread / 100;
    // Division truncates towards zero, so negative values are rounded down by hand: -5.6 becomes
    // -6, while 5.6 becomes 5.
    const int64_t whole = q >= 0 ? q / 65536 : -((-q + 65535) / 65536);
    return static_cast<int32_t>(whole);
}

// The fraction is dropped, so 199 of 200 gives 99. A maximum of zero or less gives 0 instead of a
// division by zero.
int32_t ShipConditionPercent(const CShip& ship) {
    if (ship.maxCondition <= 0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(ship.condition) * 100 / ship.maxCondition);
}

int32_t GetShownShipCondition(const CShip& ship) {
    const int32_t v = ShipConditionPercent(ship);
    if (IsOwn(ship)) return v;
    // The shift is a share of the percentage itself, not a number of points. A full 100 can move
    // to 110, which the clamp brings back to 100.
    return std::clamp(v - ShownDelta(v, 20, IndexOf(ship)), 0, 100);
}

int32_t GetShownShipCrew(const CShip& ship) {
    const int32_t v = ship.crew;
    if (IsOwn(ship)) return v;
    // Modulus 40 widens the shift to between -20 and 19 percent. At least one man is shown on a
    // foreign ship, even when its crew is 0.
    int32_t shown = std::max(v - ShownDelta(v, 40, IndexOf(ship)), 1);
    // The upper limit applies only if it is positive; otherwise the shifted crew stands as it is.
    const int32_t limit = static_cast<int32_t>(ship.MaxCrew());
    if (limit > 0 && shown > limit) shown = limit;
    return shown;
}

int32_t GetShownShipStrength(const CShip& ship) {
    const int32_t v = ship.weaponStrength;
    if (IsOwn(ship)) return v;
    return std::max(v - ShownDelta(v, 20, IndexOf(ship)), 0);
}

int32_t GetShownShipLoad(const CShip& ship) {
    if (IsOwn(ship)) return ship.load;
    const int64_t barrels = ship.load / 200;
    // The shift is worked out in whole units of 200 and scaled back. A load of 10000 on ship 0 is
    // 50 units, and -35 percent of that rounds to -18, so 13600 is shown if the capacity allows
    // it. A load below 200 has no whole unit and is not shifted.
    const int64_t shown =
        static_cast<int64_t>(ship.load) -
        200 * static_cast<int64_t>(ShownDelta(static_cast<int32_t>(barrels), 70, IndexOf(ship)));
    // std::clamp needs an upper bound no smaller than the lower one, so a negative capacity is
    // raised to 0 first.
    return static_cast<int32_t>(std::clamp<int64_t>(shown, 0, std::max(ship.capacity, 0)));
}

// Null covers both cases: no battle is on screen, or the ship takes no part in it.
CShipActor* ShownBattleActorOf(uint16_t ship) {
    CSeaBattle* b = g_BattleTable.GetBattle(g_BattleTable.shownBattle);
    return b ? b->FindActorOfShip(ship) : nullptr;
}

bool IsValidMenuConvoy(uint16_t convoy) {
    return IsLiveConvoy(convoy);
}

// The tests go from ownership through shared convoy and shown battle to place, and the first that
// succeeds decides. A state that none of them covers leaves the ship unseen.
bool CanSeeShip(uint16_t index) {
    const CShip* s = ShipAt(index);
    if (!s) return false;
    if (IsOwn(*s)) return true;
    const CConvoy* c = IsValidMenuConvoy(s->convoy) ? g_FleetManager.GetConvoy(s->convoy) : nullptr;
    // A ship sailing in state 16 still belongs to the convoy it names.
    const CConvoy* members = c;
    if (!members && s->state == SHIP_AT_SEA_B && s->convoy < g_FleetManager.convoyCapacity)
        members = g_FleetManager.GetConvoy(s->convoy);
    if (members) {
        // One ship of the local player in the convoy makes all its members visible. The guard
        // bounds the walk as in OwnShipInTown.
        uint32_t guard = 0;
        for (uint16_t m = members->firstShip;
             m < g_FleetManager.shipCapacity && guard++ <= g_FleetManager.shipCapacity;
             m = g_FleetManager.ships[m].next)
            if (g_FleetManager.ships[m].owner == Local()) return true;
    }
    // Whoever fights in the battle on screen sees the ships in it.
    if ((s->state == SHIP_PIRATE || s->state == SHIP_ATTACKING) && ShownBattleActorOf(index)) return true;
    // Inside a live convoy the convoy's own state and town decide, not those of the single ship.
    const uint16_t state = c ? c->state : s->state;
    const uint32_t town = c ? c->town : s->currentTown;
    if (state <= SHIP_PARKED) {
        // A ship in port is visible through an own ship there, an own kontor, or the town being
        // the one on display.
        if (town >= g_World.townCount) return false;
        if (OwnShipInTown(town)) return true;
        if (g_World.GetOrCreateKontor(Local(), town, false)) return true;
        return ViewNotify().ShownTown() == town;
    }
    // At sea a ship must be sighted by one of the player's ships, but a sighting of its convoy's
    // leader serves for every member.
    if (state == SHIP_AT_SEA || state == SHIP_PIRATE)
        return OwnShipNames(index) || (c && OwnShipNames(c->leader));
    return false;
}

std::string ForeignOwnerLine(uint16_t index) {
    const CShip* s = ShipAt(index);
    if (!s) return std::string();
    const CMerchant* m = s->owner < g_World.merchantCount ? g_World.GetMerchant(s->owner) : nullptr;
    // The pirate test comes before the merchant's name is used, so a privateer is shown under a
    // pirate name even when a merchant owns it.
    if (!m || IsPirateShip(*s)) return g_BattleTable.GetPirateName(index);
    const char* first = g_NameLists.GetFirstName(m->firstName);
    const char* family = g_NameLists.GetFamilyName(m->familyName);
    return std::string(m->GetCareerTitle()) + " " + (first ? first : "") + " " + (family ? family : "");
}

// Days count from the start of the current day, not from the current tick. At tick 1000 the day
// began at 768, so an arrival at 1300 is 532 ticks off and gives 2 days. An arrival already past
// gives 0.
int32_t ShipTravelDays(const CShip& ship) {
    const uint32_t today = g_World.tick / kTicksPerDay * kTicksPerDay;
    const int64_t left = static_cast<int64_t>(ship.arrivalTick) - static_cast<int64_t>(today);
    return left > 0 ? static_cast<int32_t>(left / kTicksPerDay) : 0;
}

uint16_t RouteStopOf(uint16_t index) {
    const CShip* s = ShipAt(index);
    if (!s) return ROUTE_STOP_NONE;
    if (IsValidMenuConvoy(s->convoy)) {
        const CConvoy* c = g_FleetManager.GetConvoy(s->convoy);
        // A convoy follows its leader's route, so the leader's stop answers for every member. If
        // the leader is not live, the ship's own stop is used.
        if (const CShip* leader = ShipAt(c->leader)) s = leader;
    }
    return s->routeStop < g_RouteStore.stopCount && !g_RouteStore.IsFree(s->routeStop) ? s->routeStop
                                                                                       : ROUTE_STOP_NONE;
}

bool RunsAutoRoute(uint16_t index) {
    const CShip* s = ShipAt(index);
    if (!s) return false;
    if (IsValidMenuConvoy(s->convoy)) {
        const CConvoy* c = g_FleetManager.GetConvoy(s->convoy);
        if (const CShip* leader = ShipAt(c->leader)) s = leader;
    }
    // The active flag alone is not enough: the stop must also exist and be in use. RouteStopOf
    // makes the same switch to the leader, so flag and stop come from one ship.
    return (s->routeFlags & SHIPROUTE_ACTIVE) != 0 && RouteStopOf(index) != ROUTE_STOP_NONE;
}

// Maps the ship's state to a text and an icon. A ship that is not live, or a state without a case,
// returns the default status, and some cases set only the text.
ShipStatus GetShipStatus(uint16_t index) {
    ShipStatus out;
    const CShip* s = ShipAt(index);
    if (!s) return out;
    char text[160];
    const auto days = [&text](int32_t n, const char* where) {
        std::snprintf(text, sizeof text, "%u %s %s", static_cast<uint32_t>(n), n == 1 ? "day" : "days",
                      where);
    };
    switch (s->state) {
    case SHIP_PARKED:
    case SHIP_REPAIR: {
        const CTown* t = s->currentTown < g_World.townCount ? g_World.GetTown(s->currentTown) : nullptr;
        // A town that is out of range or a negative repair time shows as 0 days.
        days(t ? std::max(t->GetRepairDays(index, false), 0) : 0, TownName(s->currentTown));
        out.text = text;
        out.icon = s->state == SHIP_PARKED ? STATUS_ICON_REPAIR : STATUS_ICON_REPAIR_WAIT;
        return out;
    }
    case SHIP_HARBOUR_OUT:
    case SHIP_HARBOUR_OUT_MISSION:
        out.text = TownName(s->currentTown);
        out.icon = STATUS_ICON_LAID_UP;
        return out;
    case SHIP_MISSION_TIMED:
    case SHIP_CONVOY_WAITING:
    case SHIP_MISSION_AT_SEA:
        out.text = "Hanseatic League Fleet";
        out.icon = STATUS_ICON_LAID_UP;
        return out;
    case SHIP_BOUGHT:
        out.text = "Auction";
        out.icon = STATUS_ICON_AUCTION;
        return out;
    case SHIP_OFFERED:
        out.text = "Offered";
        out.icon = STATUS_ICON_OFFERED;
        return out;
    case SHIP_LOST:
        out.text = "Sunk";
        out.icon = STATUS_ICON_SUNK;
        return out;
    case SHIP_EXPEDITION:
        out.text = "Expedition";
        return out;
    case SHIP_ATTACKING:
        out.text = "Sea battle";
        return out;
    case SHIP_AT_SEA:
    case SHIP_AT_SEA_B:
        // Only a ship with neither a route stop nor a destination town lies at anchor. Any other
        // goes on to the sailing case below.
        if (RouteStopOf(index) == ROUTE_STOP_NONE && s->destinationTown >= g_World.townCount) {
            out.text = "at sea";
            out.icon = STATUS_ICON_ANCHOR;
            return out;
        }
        [[fallthrough]];
    case SHIP_LEAVING:
    case SHIP_ENTERING:
    case SHIP_PIRATE:
    case SHIP_WEATHER:
        // The destination is tested again because a ship with a route stop may get here without a
        // valid town, as may the other states listed.
        if (s->destinationTown < g_World.townCount)
            days(ShipTravelDays(*s), TownName(s->destinationTown));
        else
            std::snprintf(text, sizeof text, "at sea");
        out.text = text;
        out.icon = STATUS_ICON_SAILING;
        return out;
    default:
        // Later states have no text. The rest that reach this point are shown at anchor in their
        // current town.
        if (s->state > SHIP_MISSION_AT_SEA) return out;
        out.text = TownName(s->currentTown);
        out.icon = STATUS_ICON_ANCHOR;
        return out;
    }
}

// The rating grows with the square root of the strength, in steps of a half, and five small icons
// make one big one. Strength 50 gives 8.5: one big, three small and a half, with a count of 4.
RatingIcons GetRatingIcons(int32_t value) {
    RatingIcons r;
    if (value <= 0) return r;
    // Below the lightest weapon the root has no value: such a ship counts as one light weapon.
    const double v = std::max(value, kLightestWeapon) - kLightestWeapon;
    const double rating = std::trunc(2.0 * (std::sqrt(v * 1.4) + 1.0)) / 2.0;
    r.big = static_cast<int32_t>(rating / 5.0);
    // Strength 421 is the first to reach a rating of 25; from there on five big icons are shown
    // and no small ones.
    if (r.big >= 5) {
        r.big = 5;
        r.count = 5;
        return r;
    }
    const double rest = rating - 5.0 * r.big;
    r.small = static_cast<int32_t>(rest);
    r.half = rest - r.small >= 0.5;
    // The count is the larger of the big icons and the small ones, with a half taking a full
    // place.
    r.count = r.big > r.small ? r.big : r.small + (r.half ? 1 : 0);
    return r;
}

// Each bound is the highest value for its number of icons: 3249 gives 1 and 3250 gives 2. Values
// up to 0 give none, and those above the last bound give 8.
int32_t GoodsValueIconCount(int32_t value) {
    static constexpr int32_t kUpTo[] = {0, 3249, 9249, 21249, 39249, 63249, 93258, 129249};
    for (int32_t n = 0; n < 8; ++n)
        if (value <= kUpTo[n]) return n;
    return 8;
}

bool IsPirateShip(const CShip& ship) {
    return ship.state == SHIP_PIRATE || ship.privateer != 0;
}

// The auto-trade marker comes first, followed by at most one for convoy or pirate. A pirate in a
// live convoy gets the convoy marker in the pirate colour instead of a marker of its own.
std::vector<ShipMarker> GetShipMarkers(uint16_t index) {
    std::vector<ShipMarker> out;
    const CShip* s = ShipAt(index);
    if (!s) return out;
    if (RunsAutoRoute(index)) out.push_back(ShipMarker{MARKER_AUTO_TRADE, 0xFFFFFFFFu});
    const bool pirate = IsPirateShip(*s);
    if (IsValidMenuConvoy(s->convoy)) {
        const CConvoy& c = *g_FleetManager.GetConvoy(s->convoy);
        uint32_t colour = 0xFFFFFFFFu;
        // A mission convoy whose owner is no merchant counts as the league's. The pirate test
        // below still goes first, and a ship that fits no test keeps the default colour.
        const bool league = (c.kind & CONVOY_KIND_MISSION) != 0 && c.owner >= g_World.merchantCount;
        if (pirate)
            colour = 0xFF282828u;
        else if (league)
            colour = 0xFFFFFF00u;
        else if (s->owner == Local())
            colour = 0xFF0000FFu;
        else if (s->owner < g_World.merchantCount && g_World.GetMerchant(s->owner)->aiKind == 0)
            colour = 0xFFFF0000u;
        out.push_back(ShipMarker{c.leader == index ? MARKER_CONVOY_LEADER : MARKER_CONVOY_MEMBER, colour});
    } else if (pirate) {
        out.push_back(ShipMarker{MARKER_PIRATE, 0xFFFFFFFFu});
    }
    return out;
}

// Slots run in groups of four, two for the top row and two for the bottom, so the tables together
// hold each slot from 0 to 23 once.
const uint8_t kDeckTopSlots[12] = {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21};
const uint8_t kDeckBottomSlots[12] = {2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22, 23};

// Value 3 gives picture 9 in the top row and 15 in the bottom one. An empty slot looks the same in
// both, and -1 means there is no picture.
int32_t WeaponSlotPicture(uint8_t value, bool topRow) {
    if (value <= 5) return (topRow ? 6 : 12) + value;
    if (value == SLOT_EMPTY) return 18;
    return -1;
}

// Reads before it clears, and clears bit 0 only. While bit 1 stays set, a further call still
// returns true; if only bit 0 was set, the next call returns false.
bool ConsumeCtrlLatch() {
    const bool down = (g_KeyTable[VK_CONTROL] & 3) != 0;
    g_KeyTable[VK_CONTROL] &= static_cast<uint8_t>(~1u);
    return down;
}
