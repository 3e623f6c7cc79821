/*
 * Holds the debug window's menu tables, decides which entries are enabled and carries out those
 * that force events or change the game. RunDebugCommand takes a fresh DebugEnableState, asks
 * IsDebugEntryEnabled and then switches to a handler, which applies its own checks. Handlers act
 * in two ways: some build a GameCommand for PostCommand, others write the records on this machine
 * or call Execute at once, and such direct changes are left out in a networked context. Entries
 * that show a listing have no handler here; GetDebugListingOfEntry turns their id into a mode
 * number for the display.
 */
#include "debug/DebugCommands.h"

#include <algorithm>
#include <cstring>

#include "Rand.h"
#include "commands/Session.h"
#include "commands/handlers/BuildingCommands.h"
#include "commands/handlers/ConstructionCommands.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/handlers/OfficeCommands.h"
#include "commands/handlers/TradeCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "2DLib/FrameClock.h"
#include "world/BuildingTypes.h"
#include "world/TownConstructionSupport.h"
#include "world/Kontor.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// The building type of an overland trade office.

// clang-format off
const DebugMenuEntry kFileEntries[] = {
    {ID_DEBUG_TOOLBAR, "&Symbolleiste"},
    {ID_DEBUG_EMPTY, ""},
    {ID_DEBUG_NETTEST, "Nur im Netzwerktest!!"},
    {ID_DEBUG_NETRESTART, "Netzwertneustart"},
};
const DebugMenuEntry kHelpEntries[] = {
    {ID_DEBUG_TRADERLIST, "H\xE4ndlerliste"},
    {ID_DEBUG_TRADERINFO, "Gegnerinfo"},
    {0, nullptr},
    {ID_DEBUG_KONTORTRADE, "Kontor&autohandel"},
};
// Texts are code page 1252 bytes written as hex escapes. A hex escape takes in as many hex digits
// as follow, so "\xDC" "bersicht" must stay two literals: joined, the b and e would become part of
// the escape.
const DebugMenuEntry kViewEntries[] = {
    {ID_DEBUG_TOWNGOODS, "Waren der Stadt"},
    {ID_DEBUG_TOWNBUILDINGS, "Geb\xE4ude der Stadt"},
    {ID_DEBUG_CONSTRUCTIONS, "Geb\xE4ude im Bau"},
    {ID_DEBUG_MERCHANTBUILDINGS, "Geb\xE4ude des H\xE4ndlers"},
    {ID_DEBUG_KONTORGOODS, "Waren im H\xE4ndlerkontor"},
    {ID_DEBUG_SHORTAGES, "Mangelwaren"},
    {0, nullptr},
    {ID_DEBUG_INHABITANTS, "Welt-Einwohner"},
    {ID_DEBUG_TRADEAMOUNTS, "Welt-Handelsmengen"},
    {ID_DEBUG_BALANCING, "Welt-Ausgleichsmengen"},
    {0, nullptr},
    {ID_DEBUG_OVERVIEW, "\xDC" "bersicht"},
    {ID_DEBUG_TRADETABLE, "Handelsgewinne"},
    {ID_DEBUG_GOODSKG, "Waren der Stadt in kg"},
    {ID_DEBUG_REPUTATION, "mein Ansehen"},
    {ID_DEBUG_NEXT, "Weiter"},
    {0, nullptr},
    {ID_DEBUG_PIRATES, "Piraten"},
    {ID_DEBUG_SHIPWATCH, "Schiffsbeobachtung"},
    {ID_DEBUG_PLOTS, "Baupl\xE4tze"},
    {ID_DEBUG_EVENTS, "Ereignisse"},
    {ID_DEBUG_CONVOYS, "Konvois"},
    {ID_DEBUG_TREASURY, "Stadtkasse"},
    {ID_DEBUG_TRAVEL, "Reisedauer"},
    {ID_DEBUG_LETTERS, "Briefe"},
    {ID_DEBUG_COUNCILLORS, "Ratsherren"},
    {0, nullptr},
    {ID_DEBUG_BUSINESSCHECK, "Betriebecheck"},
};
const DebugMenuEntry kSettingsEntries[] = {
    {ID_DEBUG_TIMEFLOW, "Zeitablauf"},
    {ID_DEBUG_TOWN, "aktueller Ort"},
    {ID_DEBUG_SHIP, "Schiff ausw\xE4hlen"},
    {ID_DEBUG_CONVOY, "Konvoi ausw\xE4hen"},
    {0, nullptr},
    {ID_DEBUG_MAYOR, "B\xFCrgermeister"},
    {ID_DEBUG_COUNCIL, "Ratsherren"},
    {ID_DEBUG_GOODLIFE, "gute Lebensqualitaet"},
    {ID_DEBUG_POORLIFE, "miese Lebensqualit\xE4t"},
    {ID_DEBUG_FIRE, "Feuer"},
    {ID_DEBUG_PLAGUE, "Pest"},
    {ID_DEBUG_CAPTAIN, "Kapit\xE4n"},
    {ID_DEBUG_WEAPONS, "Neue Waffen"},
    {ID_DEBUG_PIRATE, "Piratenangriff"},
    {ID_DEBUG_SIEGE, "Belagerung"},
    {ID_DEBUG_BEER, "Biertransport"},
    {ID_DEBUG_GIFT, "Geschenk"},
    {ID_DEBUG_AUTOBUILD, "Automatischer Bau"},
    {ID_DEBUG_FINISHWALL, "Mauer fertigstellen"},
    {ID_DEBUG_FREEZE, "Hafen einfrieren"},
    {ID_DEBUG_FOG, "Nebel an/aus"},
    {ID_DEBUG_OVERLAND, "Landhandel fertigstellen"},
    {0, nullptr},
    {ID_DEBUG_TREASURE, "Schatzkarte"},
    {ID_DEBUG_NEWTOWN, "NeueStadt"},
    {ID_DEBUG_ALDERMANCANDIDATE, "Eldermann-Anw\xE4rter"},
    {ID_DEBUG_ALDERMAN, "Eldermann"},
    {ID_DEBUG_RECRUITER, "Werberbrief"},
};
const DebugMenuEntry kMissionEntries[] = {
    {ID_DEBUG_WEDDING, "Hochzeitsfeier"},
    {ID_DEBUG_RIVALRY, "Konkurrenzkampf"},
    {ID_DEBUG_BURGLAR, "Einbrecher"},
    {ID_DEBUG_DONATION, "Spende"},
    {ID_DEBUG_MAPCONTEST, "Wettbewerb Karte"},
};
// clang-format on

template <size_t N> constexpr DebugPopup Popup(const char* title, const DebugMenuEntry (&entries)[N]) {
    // N is deduced from the array, so the count follows the table when entries are added.
    // Separators are included in it.
    return DebugPopup{title, entries, static_cast<uint32_t>(N)};
}

// Pairs a menu id with the mode number of the listing it shows.
struct ListingEntry {
    uint32_t id;
    int32_t mode;
};
// The modes follow neither the menu order nor the id order, so each pair is written out. An entry
// that is absent here, such as ID_DEBUG_NEXT, shows no listing.
constexpr ListingEntry kListings[] = {
    {ID_DEBUG_TOWNGOODS, 0},      {ID_DEBUG_TOWNBUILDINGS, 1},
    {ID_DEBUG_CONSTRUCTIONS, 24}, {ID_DEBUG_MERCHANTBUILDINGS, 2},
    {ID_DEBUG_KONTORGOODS, 3},    {ID_DEBUG_SHORTAGES, 22},
    {ID_DEBUG_INHABITANTS, 4},    {ID_DEBUG_TRADEAMOUNTS, 5},
    {ID_DEBUG_BALANCING, 6},      {ID_DEBUG_OVERVIEW, 7},
    {ID_DEBUG_TRADETABLE, 9},     {ID_DEBUG_GOODSKG, 8},
    {ID_DEBUG_REPUTATION, 20},    {ID_DEBUG_PIRATES, 19},
    {ID_DEBUG_SHIPWATCH, 15},     {ID_DEBUG_PLOTS, 16},
    {ID_DEBUG_EVENTS, 18},        {ID_DEBUG_CONVOYS, 21},
    {ID_DEBUG_TREASURY, 23},      {ID_DEBUG_TRAVEL, 25},
    {ID_DEBUG_LETTERS, 26},       {ID_DEBUG_COUNCILLORS, 28},
    {ID_DEBUG_BUSINESSCHECK, 27},
};

// Indexes are unsigned, so one comparison with the count is the whole range check; with no towns
// loaded every index fails.
bool TownValid(uint32_t town) {
    return town < g_World.GetTownCount();
}
bool MerchantValid(uint32_t merchant) {
    return merchant < g_World.merchantCount;
}

// With ctx.posted set, the command is only appended to that list and nothing reaches the session,
// so the caller can look at or send it later.
void PostCommand(const DebugCommandContext& ctx, const GameCommand& command) {
    if (ctx.posted)
        ctx.posted->push_back(command);
    else
        g_Session.SendCommand(command);
}

// Entries that change the game: disabled in every networked session, posted or not, since a
// change made on one machine alone would split the game.
bool ChangesGame(uint32_t id) {
    // Ids without a case count as harmless to a networked game. A new entry that alters the game
    // therefore needs its case here, or IsDebugEntryEnabled will not block it by this rule.
    switch (id) {
    case ID_DEBUG_KONTORTRADE:
    case ID_DEBUG_TIMEFLOW:
    case ID_DEBUG_MAYOR:
    case ID_DEBUG_GOODLIFE:
    case ID_DEBUG_POORLIFE:
    case ID_DEBUG_FIRE:
    case ID_DEBUG_PLAGUE:
    case ID_DEBUG_CAPTAIN:
    case ID_DEBUG_WEAPONS:
    case ID_DEBUG_PIRATE:
    case ID_DEBUG_SIEGE:
    case ID_DEBUG_BEER:
    case ID_DEBUG_GIFT:
    case ID_DEBUG_AUTOBUILD:
    case ID_DEBUG_FINISHWALL:
    case ID_DEBUG_FREEZE:
    case ID_DEBUG_FOG:
    case ID_DEBUG_OVERLAND:
    case ID_DEBUG_TREASURE:
    case ID_DEBUG_NEWTOWN:
    case ID_DEBUG_ALDERMANCANDIDATE:
    case ID_DEBUG_ALDERMAN:
    case ID_DEBUG_RECRUITER:
    case ID_DEBUG_WEDDING:
    case ID_DEBUG_RIVALRY:
    case ID_DEBUG_BURGLAR:
    case ID_DEBUG_DONATION:
    case ID_DEBUG_MAPCONTEST:
        return true;
    default:
        return false;
    }
}

} // namespace

// The order here is the order of the popups. The size is fixed by kDebugPopupCount: a sixth popup
// does not compile until the constant grows, while a missing one would leave an element with null
// title and entries.
const DebugPopup g_DebugPopups[kDebugPopupCount] = {
    Popup("&Datei", kFileEntries),       Popup("&?", kHelpEntries),
    Popup("Ansicht", kViewEntries),      Popup("Einstellungen", kSettingsEntries),
    Popup("Missionen", kMissionEntries),
};

// Mode 0 is a real listing (the town's goods), so callers have to compare with -1 and not test for
// zero.
int32_t GetDebugListingOfEntry(uint32_t id) {
    for (const ListingEntry& e : kListings)
        if (e.id == id) return e.mode;
    return -1;
}

// Collects a snapshot for the enable rules. It is not kept up to date, so it has to be taken anew
// whenever town, merchant or game state may have changed. With an invalid merchant both chain
// walks are skipped and kontorOwned and merchantHasShip stay false.
DebugEnableState GetDebugEnableState(uint16_t town, uint16_t merchant, bool networked) {
    DebugEnableState s;
    s.networked = networked;
    s.shipCount = g_FleetManager.GetShipCount();
    s.merchantCount = g_World.merchantCount;
    s.merchantValid = MerchantValid(merchant);
    s.townValid = TownValid(town);
    // The list counts as empty when its head index leads to no convoy.
    s.convoysActive = g_FleetManager.GetConvoy(g_FleetManager.activeConvoysHead) != nullptr;
    if (s.merchantValid) {
        CMerchant& m = *g_World.GetMerchant(merchant);
        uint16_t k = m.kontorHead;
        // Follows the merchant's kontor chain until an index leads to no kontor. The step limit is
        // the capacity, so a chain that loops back on itself still ends.
        for (uint32_t n = 0; n < g_World.kontorCapacity; ++n) {
            CKontor* kontor = g_World.GetKontor(k);
            if (!kontor) break;
            if (kontor->town == town) s.kontorOwned = true;
            k = kontor->nextOfMerchant;
        }
        uint16_t i = m.firstShip;
        // An index at or above the ship count ends the owner's chain; the second condition limits
        // the steps to the number of ships for the same reason as above.
        for (uint32_t n = 0; i < g_FleetManager.GetShipCount() && n < g_FleetManager.GetShipCount(); ++n) {
            const CShip& ship = *g_FleetManager.GetShip(i);
            if (ship.state < 4 || ship.state == 15) s.merchantHasShip = true;
            i = ship.nextOfOwner;
        }
    }
    return s;
}

// The network rule comes first and overrides the rules per entry. Ids without a case are enabled,
// which does not promise success: the fire entry is enabled with an invalid town, for instance,
// and DebugFire then returns false.
bool IsDebugEntryEnabled(uint32_t id, const DebugEnableState& s) {
    if (s.networked && ChangesGame(id)) return false;
    switch (id) {
    case ID_DEBUG_EMPTY:
    case ID_DEBUG_NETTEST:
    case ID_DEBUG_NETRESTART:
    case ID_DEBUG_TRADERLIST:
    case ID_DEBUG_TOOLBAR:
        return false;
    case ID_DEBUG_TRADERINFO:
        return s.merchantCount > 0;
    case ID_DEBUG_KONTORTRADE:
        return s.merchantValid && s.townValid && s.kontorOwned;
    case ID_DEBUG_SHIPWATCH:
        return s.shipCount > 0;
    case ID_DEBUG_SHIP:
        return s.merchantValid && s.merchantHasShip;
    case ID_DEBUG_CONVOY:
        return s.merchantValid && s.convoysActive;
    case ID_DEBUG_WEAPONS:
    case ID_DEBUG_GIFT:
    case ID_DEBUG_FREEZE:
    case ID_DEBUG_AUTOBUILD:
    case ID_DEBUG_FINISHWALL:
        return s.townValid;
    default:
        return true;
    }
}

// The office goes through a command, but the reliability is written straight into the local record
// and is therefore left out in a networked game. When the command is only collected in ctx.posted,
// the reliability changes at once all the same.
bool DebugMayor(const DebugCommandContext& ctx) {
    if (!MerchantValid(ctx.merchant) || !TownValid(ctx.town)) return false;
    PostCommand(ctx, MakeInstallMayorCommand(ctx.merchant, ctx.town, MAYOR_OVERRIDE_VALUE));
    if (!ctx.networked) g_World.GetMerchant(ctx.merchant)->SetReliability(DEBUG_RELIABILITY);
    return true;
}

// Acts as a floor: a satisfaction of 35 becomes 60, one of 80 stays 80.
bool DebugGoodLife(const DebugCommandContext& ctx) {
    if (ctx.networked || !TownValid(ctx.town)) return false;
    CTown& t = *g_World.GetTown(ctx.town);
    for (int16_t& q : t.satisfaction)
        q = std::max<int16_t>(q, 60);
    return true;
}

// The counterpart of DebugGoodLife, a ceiling: 5 becomes -20, while -45 stays as it is.
bool DebugPoorLife(const DebugCommandContext& ctx) {
    if (ctx.networked || !TownValid(ctx.town)) return false;
    CTown& t = *g_World.GetTown(ctx.town);
    for (int16_t& q : t.satisfaction)
        q = std::min<int16_t>(q, -20);
    return true;
}

// Sets fire to the first building in the town's chain whose type lies in 21 to 30, a range that
// includes the house types 21, 24 and 27 built by DebugAutoBuild. The fire is dated ten ticks
// ahead. Without such a building nothing is posted and the result is false.
bool DebugFire(const DebugCommandContext& ctx) {
    if (!TownValid(ctx.town)) return false;
    const CTown& t = *g_World.GetTown(ctx.town);
    uint16_t i = t.townBuildingsHead;
    // The chain ends at an index without an entry; the number of buildings limits the steps.
    for (size_t n = 0; n < t.buildings.size(); ++n) {
        const BuildingEntry* b = t.GetBuildingEntry(i);
        if (!b) break;
        if (b->type >= 21 && b->type <= 30) {
            PostCommand(ctx, MakeStartFireCommand(g_World.tick + 10, 0, 20, b->x, b->y,
                                                  static_cast<uint8_t>(ctx.town)));
            return true;
        }
        i = b->next;
    }
    return false;
}

bool DebugPlague(const DebugCommandContext& ctx) {
    if (!TownValid(ctx.town)) return false;
    uint8_t severity[4];
    // The mask gives 0 to 31, so each of the four values lands between 49 and 80.
    for (uint8_t& s : severity)
        s = static_cast<uint8_t>((crt::rand() & 31) + 49);
    const CTown& t = *g_World.GetTown(ctx.town);
    // The third argument scales with the town: a population of 4000 gives 4000 / 40 = 100, and
    // below 40 it is 0.
    PostCommand(ctx, MakeStartPlagueCommand(
                         severity, g_World.tick + 7680, static_cast<uint16_t>(t.population / 40),
                         static_cast<uint16_t>(g_World.dayOfYear + 1), static_cast<uint8_t>(ctx.town)));
    return true;
}

bool DebugCaptain(const DebugCommandContext& ctx) {
    if (ctx.networked || !TownValid(ctx.town)) return false;
    g_World.GetTown(ctx.town)->AddNewCaptain(0);
    return true;
}

// Tops up the town's weapons without ever lowering them: ship weapons to at least 80000 of each
// kind, hand weapons to at least 1000.
bool DebugNewWeapons(const DebugCommandContext& ctx) {
    if (ctx.networked || !TownValid(ctx.town)) return false;
    CTown& t = *g_World.GetTown(ctx.town);
    for (int32_t& w : t.goods.shipWeapons)
        w = std::max(w, 80000);
    if (static_cast<uint32_t>(t.goods.handWeapons) < 1000u) t.goods.handWeapons = 1000;
    return true;
}

// Needs only a ship, neither town nor merchant. The context's default of 0xFFFF stands for no ship
// and fails the range check as long as fewer ships exist.
bool DebugPirateAttack(const DebugCommandContext& ctx) {
    if (ctx.ship >= g_FleetManager.GetShipCount()) return false;
    PostCommand(ctx, MakeMissionPirateCommand(ctx.ship, 45, 80, 0xFFFF, 0, 1, 0));
    return true;
}

bool DebugSiege(const DebugCommandContext& ctx) {
    const uint32_t count = g_World.GetTownCount();
    if (count == 0) return false;
    // The town index wraps instead of being refused: with 24 towns, index 30 hits town 6. The
    // check for zero towns above has to come first, as the remainder would otherwise divide by
    // zero.
    PostCommand(ctx, MakePrinceSiegeCommand(ctx.town % count, 0, 127, false));
    return true;
}

bool DebugBeerTransport(const DebugCommandContext& ctx) {
    // Integer arithmetic gives 8 to 16: a draw of 0 yields 40 / 5 = 8, 128 yields (20 + 40) / 5 =
    // 12 and 255 yields 80 / 5 = 16.
    const uint16_t days = static_cast<uint16_t>(((crt::rand() & 255) * 40 / 255 + 40) / 5);
    PostCommand(ctx, MakeOverlandTripCommand(0, 6, static_cast<uint8_t>(ctx.merchant), 1, 20, 500, days,
                                             GOOD_BEER, 75));
    return true;
}

bool DebugGift(const DebugCommandContext& ctx) {
    if (ctx.networked || !TownValid(ctx.town) || !MerchantValid(ctx.merchant)) return false;
    uint16_t type = 1;
    // SpawnShip answers 0xFFFF when no ship was made, which becomes false here.
    return g_FleetManager.SpawnShip(type, 80, static_cast<uint8_t>(ctx.town),
                                    static_cast<uint8_t>(ctx.merchant)) != 0xFFFF;
}

bool DebugFreezeHarbour(const DebugCommandContext& ctx) {
    if (ctx.networked || !TownValid(ctx.town)) return false;
    // Toggles the flag, so running the entry a second time thaws the harbour again.
    g_World.GetTown(ctx.town)->flags ^= TOWN_FLAG_HARBOUR_FROZEN;
    return true;
}

// Posts a new town under the lowest letter that no present town uses. The town count is passed
// along too; it is the first index past the existing towns.
bool DebugNewTown(const DebugCommandContext& ctx) {
    const uint32_t count = g_World.GetTownCount();
    if (count >= MAX_TOWNS) return false;
    uint8_t letter = 0;
    // With letters 0, 1 and 3 in use, 0 and 1 are found taken and 2 is free. The break leaves
    // before the loop's increment; ending through the loop condition instead would step on to 3.
    for (bool taken = true; taken; ++letter) {
        taken = false;
        for (uint32_t i = 0; i < count; ++i)
            if (g_World.GetTown(i)->letter == letter) taken = true;
        if (!taken) break;
    }
    PostCommand(ctx, MakeAddTownCommand(0, 2471, 1024, letter, 0, static_cast<uint8_t>(count), 0));
    return true;
}

// Makes the merchant alderman directly, with his home town as the seat. Only the lowest office
// flag is added and the others are kept, unlike DebugAldermanCandidate, which clears them.
bool DebugAlderman(const DebugCommandContext& ctx) {
    if (ctx.networked || !MerchantValid(ctx.merchant)) return false;
    CMerchant& m = *g_World.GetMerchant(ctx.merchant);
    g_World.alderman = static_cast<uint8_t>(ctx.merchant);
    g_World.aldermanSeatTown = m.homeTown;
    m.officeFlags |= 1;
    return true;
}

// Posts a recruiter's letter with random contents to the merchant. The town count is checked for
// zero because the subject is drawn as a remainder of it.
bool DebugRecruiterLetter(const DebugCommandContext& ctx) {
    if (ctx.networked || !MerchantValid(ctx.merchant) || g_World.GetTownCount() == 0) return false;
    PlayerMessage letter;
    letter.type = BRIEFSINN_WERBER_1STBRIEF;
    letter.subject = static_cast<uint8_t>(crt::rand() % static_cast<int>(g_World.GetTownCount()));
    // An empty name list would make the remainder below divide by zero; with a minimum of 1 the
    // drawn index is simply 0.
    const int males = std::max<int>(g_NameLists.maleCount, 1);
    const int families = std::max<int>(g_NameLists.familyCount, 1);
    letter.SetU16(8, static_cast<uint16_t>(crt::rand() % males));
    letter.SetU16(10, static_cast<uint16_t>(crt::rand() % families));
    // Yields a multiple of 1000 from 3000 to 8000.
    letter.SetU16(12, static_cast<uint16_t>((crt::rand() % 6 + 3) * 1000));
    // Two weeks after the current day.
    letter.SetU16(14, static_cast<uint16_t>(g_World.dayOfYear + 14));
    g_MessageQueue.Post(ctx.merchant, letter);
    return true;
}

bool DebugTreasureMap(const DebugCommandContext& ctx) {
    if (ctx.networked || !MerchantValid(ctx.merchant)) return false;
    PlayerMessage letter;
    letter.type = BRIEFSINN_MISSIONSKARTENEU;
    letter.subject = static_cast<uint8_t>(ctx.town);
    letter.SetU16(8, 0);
    letter.SetU16(10, static_cast<uint16_t>(crt::rand() & 31));
    // Folds a draw of 0 to 127 into the index range 0 to 99: 100 becomes 0 and 127 becomes 27.
    // Positions 0 to 27 therefore come up twice as often as the rest.
    uint32_t i = static_cast<uint32_t>(crt::rand() & 127);
    if (i > 99) i -= 100;
    letter.SetU16(12, static_cast<uint16_t>(g_TreasureMapPositions[i][0]));
    letter.SetU16(14, static_cast<uint16_t>(g_TreasureMapPositions[i][1]));
    g_MessageQueue.Post(ctx.merchant, letter);
    return true;
}

// Works in two steps, since the pairs name towns by letter while the placement wants indexes:
// first the partner's letter is looked up in g_OverlandPairs, then the town that carries it.
bool DebugFinishOverland(const DebugCommandContext& ctx) {
    if (ctx.networked || !TownValid(ctx.town)) return false;
    const uint8_t letter = g_World.GetTown(ctx.town)->letter;
    uint32_t partnerLetter = 255;
    // The town may stand on either side of a pair, so both are compared. 255 marks that no partner
    // was found yet, and the first match ends the search.
    for (const OverlandPair& p : g_OverlandPairs) {
        if (p.letterA == letter) partnerLetter = p.letterB;
        if (p.letterB == letter) partnerLetter = p.letterA;
        if (partnerLetter != 255) break;
    }
    // Also catches the 255 of a town that belongs to no pair.
    if (partnerLetter >= 40) return false;
    // The town count serves as the mark for not found. It stops the loop at the first match and is
    // tested again afterwards, because the partner town need not exist in this world.
    uint32_t partner = g_World.GetTownCount();
    for (uint32_t i = 0; i < g_World.GetTownCount() && partner == g_World.GetTownCount(); ++i)
        if (g_World.GetTown(i)->letter == partnerLetter) partner = i;
    if (partner >= g_World.GetTownCount()) return false;
    return g_World.PlaceOverlandOffices(ctx.town, partner, false) != 0;
}

// Finds the first queued mission event with this number, removes it and schedules a copy one day
// ahead. False when no such mission is waiting, so the entry cannot start a mission that was not
// already scheduled.
bool DebugStartMissionEarly(uint16_t mission, const DebugCommandContext& ctx) {
    if (ctx.networked) return false;
    uint16_t slot = g_EventQueue.GetHead();
    const uint16_t capacity = g_EventQueue.GetCapacity();
    // An index at or above the capacity marks the end of the queue; n limits the steps to the
    // number of slots.
    for (uint32_t n = 0; slot < capacity && n < capacity; ++n) {
        const ScheduledEvent& e = *g_EventQueue.GetEvent(slot);
        if (e.type == EREIGNIS_MISSION && e.U16(MISSION_NUMBER) == mission) break;
        slot = e.next;
    }
    if (slot >= capacity) return false;
    // The event is copied by value and its word array into a vector before RemoveMission, because
    // the slot and the array belong to the event being removed and must not be read through the
    // old pointers afterwards.
    ScheduledEvent copy = *g_EventQueue.GetEvent(slot);
    std::vector<uint32_t> words;
    const uint16_t count = copy.U16(MISSION_WORD_COUNT);
    if (const uint32_t* w = g_EventQueue.GetMissionWords(slot)) words.assign(w, w + count);
    g_EventQueue.RemoveMission(mission);
    uint16_t fresh = 0;
    ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick + TICKS_PER_DAY, EREIGNIS_MISSION, &fresh);
    if (!e) return false;
    std::memcpy(e->params, copy.params, sizeof e->params);
    // The copied handle belonged to the removed event: the new one gets its own array.
    e->SetU32(MISSION_WORDS, 0);
    e->SetU16(MISSION_WORD_COUNT, 0);
    if (!words.empty())
        g_EventQueue.SetMissionWords(fresh, words.data(), static_cast<uint16_t>(words.size()));
    return true;
}

bool DebugFog(const DebugCommandContext& ctx) {
    if (ctx.networked || !TownValid(ctx.town)) return false;
    // Flips the lowest mark bit only; the town's other event marks are kept.
    g_World.GetTown(ctx.town)->eventMarks ^= 0x1; // fog;
    return true;
}

// Runs in two stages: one attempt at a business for each suitable type, then houses in proportion
// to the number of attempts. Commands are executed on the spot, so ctx.posted receives nothing.
bool DebugAutoBuild(const DebugCommandContext& ctx) {
    if (ctx.networked || !TownValid(ctx.town)) return false;
    CTown& t = *g_World.GetTown(ctx.town);
    const CKontor* kontor = g_World.GetKontor(t.kontorChainHead);
    if (!kontor) return false;
    // The searches start around the middle of the town's ground.
    const int32_t baseX = std::max(t.plotMap.width / 2 - 16, 0),
                  baseY = std::max(t.plotMap.height / 2 - 16, 0);
    uint32_t attempts = 0;
    // The number n is both the index into the town's slots and the building type to construct.
    // Types with a base value of 250 or less are passed over.
    for (uint32_t n = 20; n >= 4; --n) {
        if (t.slots[n].baseValue <= 250) continue;
        // Counted before a plot is looked for, so the housing below also covers businesses that
        // found no place.
        ++attempts;
        int32_t x = baseX + (crt::rand() & 31), y = baseY + (crt::rand() & 31);
        kontor->FindBuilding(x, y, static_cast<uint32_t>(crt::rand() & 3), n);
        uint32_t px = static_cast<uint32_t>(x), py = static_cast<uint32_t>(y);
        // The command holds coordinates as bytes, so anything above 255 is dropped here; 256 would
        // otherwise turn into 0.
        if (!t.plotMap.FindPlot(px, py, n, 0, (t.flags & TOWN_BESIEGED_LAND) ? 1 : 0) || px > 255 || py > 255)
            continue;
        GameCommand c = MakeConstructCommand(false, static_cast<uint8_t>(kontor->owner),
                                             static_cast<uint8_t>(ctx.town), static_cast<uint8_t>(px),
                                             static_cast<uint8_t>(py), static_cast<uint8_t>(n), 0);
        c.Execute();
    }
    if (attempts == 0) return false;
    // Homes for the new workers: tenants per house 80, 140 and 280 by class.
    const struct {
        // perSeven is the number of people per seven attempts. The three classes add up to 840,
        // thus 120 people per business, split 1 : 2 : 4.
        uint32_t type, perSeven, tenants;
    } houses[] = {{21, 120, 80}, {24, 240, 140}, {27, 480, 280}};
    for (const auto& h : houses) {
        const uint32_t people = attempts * h.perSeven / 7;
        // Rounds up to whole houses. Five attempts give 5 * 120 / 7 = 85 people of the first
        // class, and (85 + 79) / 80 = 2 houses.
        for (uint32_t k = 0, count = (people + h.tenants - 1) / h.tenants; k < count; ++k) {
            // Adds the materials of exactly one house to the town's stock before each planning
            // call, so that the houses do not depend on what the town has in store.
            for (uint32_t m = 0; m < kConstructionMaterials; ++m)
                t.goods.stock[kMaterialGoods[m]] += kBuildingTypes[h.type].material[m] * kMaterialUnits[m];
            t.PlanConstruction(h.type, 0);
            // Steps the session after each house, before the next one is planned.
            g_Session.RunLockstep(g_FrameClock.frameTotal);
        }
    }
    return true;
}

bool DebugFinishWall(const DebugCommandContext& ctx) {
    if (ctx.networked || !TownValid(ctx.town)) return false;
    CTown& t = *g_World.GetTown(ctx.town);
    // A head index outside the buildings means that no wall is planned. Only towns at expansion
    // stage 0 or 1 can then get a new plan, for stage 1 or 2; beyond that there is nothing to do.
    if (t.wallPlanHead >= t.buildingCount) {
        const uint8_t stage = t.GetExpansionStage();
        if (stage > 1) return false;
        GameCommand plan = MakePlanWallStageCommand(stage + 1u, ctx.town);
        plan.Execute();
    }
    uint32_t previous = construction::kNoEntry;
    // Each pass handles the piece at the head of the plan. The loop ends when the plan is used up
    // or when the head did not move since the last pass, which would otherwise repeat the same
    // piece; the building count is a further limit.
    for (uint32_t pass = 0;
         pass < t.buildingCount && t.wallPlanHead < t.buildingCount && t.wallPlanHead != previous; ++pass) {
        previous = t.wallPlanHead;
        // Setting the low bits guarantees at least 65535 bricks, 2047 timber and 511 iron goods
        // without lowering a larger non-negative stock: 3000 timber becomes 4095. It is repeated
        // in each pass, so no piece depends on what the previous one left.
        t.goods.stock[GOOD_BRICKS] |= 0xFFFF;
        t.goods.stock[GOOD_TIMBER] |= 0x7FF;
        t.goods.stock[GOOD_IRON_GOODS] |= 0x1FF;
        GameCommand next = MakeNextWallPieceCommand(
            ctx.town, ctx.town, t.buildings[previous].type != construction::kWallPieceType);
        next.Execute();
    }
    // Goes through the town's whole construction queue without looking at the type, so other
    // buildings under construction are shortened along with the wall. Work is cut to 1, not 0,
    // which leaves the last step to the normal construction process.
    for (uint32_t i = t.constructionQueueHead, steps = 0; i < t.buildingCount && steps < t.buildingCount;
         i = t.buildings[i].next, ++steps)
        if (t.buildings[i].work > 1) t.buildings[i].work = 1;
    return true;
}

// Prepares the merchant as a candidate for alderman without giving him that office. The mayor
// command runs first and at once, so the values written after it are the ones that stay, including
// the cleared office flags.
bool DebugAldermanCandidate(const DebugCommandContext& ctx) {
    if (ctx.networked || !MerchantValid(ctx.merchant)) return false;
    CMerchant& m = *g_World.GetMerchant(ctx.merchant);
    GameCommand mayor = MakeInstallMayorCommand(ctx.merchant, m.homeTown, MAYOR_OVERRIDE_VALUE);
    mayor.Execute();
    m.SetReliability(DEBUG_RELIABILITY);
    m.officeFlags = 0;
    // The range check guards the array access. The 50 points are added, not set, so repeated runs
    // pile up.
    if (m.homeTown < MERCHANT_TOWNS) m.reputationParts[m.homeTown].decaying += 50.0f;
    m.residenceMask = 0xFFFFFFFFu;
    return true;
}

// Disabled entries are refused here as well, so a caller need not rely on the menu having greyed
// them out. The mission entries share one handler and differ only in the mission number they pass.
bool RunDebugCommand(uint32_t id, const DebugCommandContext& ctx) {
    const DebugEnableState state = GetDebugEnableState(ctx.town, ctx.merchant, ctx.networked);
    if (!IsDebugEntryEnabled(id, state)) return false;
    switch (id) {
    case ID_DEBUG_MAYOR:
        return DebugMayor(ctx);
    case ID_DEBUG_GOODLIFE:
        return DebugGoodLife(ctx);
    case ID_DEBUG_POORLIFE:
        return DebugPoorLife(ctx);
    case ID_DEBUG_FIRE:
        return DebugFire(ctx);
    case ID_DEBUG_PLAGUE:
        return DebugPlague(ctx);
    case ID_DEBUG_CAPTAIN:
        return DebugCaptain(ctx);
    case ID_DEBUG_WEAPONS:
        return DebugNewWeapons(ctx);
    case ID_DEBUG_PIRATE:
        return DebugPirateAttack(ctx);
    case ID_DEBUG_SIEGE:
        return DebugSiege(ctx);
    case ID_DEBUG_BEER:
        return DebugBeerTransport(ctx);
    case ID_DEBUG_GIFT:
        return DebugGift(ctx);
    case ID_DEBUG_FREEZE:
        return DebugFreezeHarbour(ctx);
    case ID_DEBUG_NEWTOWN:
        return DebugNewTown(ctx);
    case ID_DEBUG_ALDERMAN:
        return DebugAlderman(ctx);
    case ID_DEBUG_RECRUITER:
        return DebugRecruiterLetter(ctx);
    case ID_DEBUG_TREASURE:
        return DebugTreasureMap(ctx);
    case ID_DEBUG_OVERLAND:
        return DebugFinishOverland(ctx);
    case ID_DEBUG_FOG:
        return DebugFog(ctx);
    case ID_DEBUG_AUTOBUILD:
        return DebugAutoBuild(ctx);
    case ID_DEBUG_FINISHWALL:
        return DebugFinishWall(ctx);
    case ID_DEBUG_ALDERMANCANDIDATE:
        return DebugAldermanCandidate(ctx);
    case ID_DEBUG_WEDDING:
        return DebugStartMissionEarly(4, ctx);
    case ID_DEBUG_RIVALRY:
        return DebugStartMissionEarly(10, ctx);
    case ID_DEBUG_BURGLAR:
        return DebugStartMissionEarly(22, ctx);
    case ID_DEBUG_DONATION:
        return DebugStartMissionEarly(7, ctx);
    case ID_DEBUG_MAPCONTEST:
        return DebugStartMissionEarly(21, ctx);
    // Enabled entries without a handler, such as the listings, end here and report false.
    default:
        return false;
    }
}
