#pragma once
// The debug window's menu: its entries with their ids and texts, the rules that enable them,
// and the entries that force events or change the game for testing. Posted commands go
// through the session like a player's; the direct changes write the records on this machine
// only and are therefore never allowed in a networked game.
#include <cstdint>
#include <vector>

#include "commands/GameCommand.h"
#include "events/MessageQueue.h"

enum DebugMenuId : uint32_t {
    ID_DEBUG_TOOLBAR = 59392,
    ID_DEBUG_EMPTY = 1,
    ID_DEBUG_NETTEST = 32840,
    ID_DEBUG_NETRESTART = 32839,
    ID_DEBUG_TRADERLIST = 57664,
    ID_DEBUG_TRADERINFO = 32818,
    ID_DEBUG_KONTORTRADE = 32784,
    ID_DEBUG_TOWNGOODS = 32774,
    ID_DEBUG_TOWNBUILDINGS = 32777,
    ID_DEBUG_CONSTRUCTIONS = 32845,
    ID_DEBUG_MERCHANTBUILDINGS = 32781,
    ID_DEBUG_KONTORGOODS = 32783,
    ID_DEBUG_SHORTAGES = 32841,
    ID_DEBUG_INHABITANTS = 32785,
    ID_DEBUG_TRADEAMOUNTS = 32810,
    ID_DEBUG_BALANCING = 32815,
    ID_DEBUG_OVERVIEW = 32789,
    ID_DEBUG_TRADETABLE = 32812,
    ID_DEBUG_GOODSKG = 32811,
    ID_DEBUG_REPUTATION = 32827,
    ID_DEBUG_NEXT = 32790,
    ID_DEBUG_PIRATES = 32825,
    ID_DEBUG_SHIPWATCH = 32816,
    ID_DEBUG_PLOTS = 32817,
    ID_DEBUG_EVENTS = 32822,
    ID_DEBUG_CONVOYS = 32830,
    ID_DEBUG_TREASURY = 32844,
    ID_DEBUG_TRAVEL = 32847,
    ID_DEBUG_LETTERS = 32860,
    ID_DEBUG_COUNCILLORS = 32868,
    ID_DEBUG_BUSINESSCHECK = 32865,
    ID_DEBUG_TIMEFLOW = 32791,
    ID_DEBUG_TOWN = 32799,
    ID_DEBUG_SHIP = 32801,
    ID_DEBUG_CONVOY = 32803,
    ID_DEBUG_MAYOR = 32821,
    ID_DEBUG_COUNCIL = 32869,
    ID_DEBUG_GOODLIFE = 32833,
    ID_DEBUG_POORLIFE = 32835,
    ID_DEBUG_FIRE = 32834,
    ID_DEBUG_PLAGUE = 32848,
    ID_DEBUG_CAPTAIN = 32831,
    ID_DEBUG_WEAPONS = 32836,
    ID_DEBUG_PIRATE = 32838,
    ID_DEBUG_SIEGE = 32842,
    ID_DEBUG_BEER = 32846,
    ID_DEBUG_GIFT = 32852,
    ID_DEBUG_AUTOBUILD = 32853,
    ID_DEBUG_FINISHWALL = 32857,
    ID_DEBUG_FREEZE = 32854,
    ID_DEBUG_FOG = 32856,
    ID_DEBUG_OVERLAND = 32858,
    ID_DEBUG_TREASURE = 32837,
    ID_DEBUG_NEWTOWN = 32843,
    ID_DEBUG_ALDERMANCANDIDATE = 32850,
    ID_DEBUG_ALDERMAN = 32855,
    ID_DEBUG_RECRUITER = 32851,
    ID_DEBUG_WEDDING = 32859,
    ID_DEBUG_RIVALRY = 32861,
    ID_DEBUG_BURGLAR = 32863,
    ID_DEBUG_DONATION = 32866,
    ID_DEBUG_MAPCONTEST = 32867,
};

// One entry of a popup; id 0 is a separator.
struct DebugMenuEntry {
    uint32_t id;
    const char* text; // code page 1252
};

struct DebugPopup {
    const char* title;
    const DebugMenuEntry* entries;
    uint32_t count;
};

inline constexpr uint32_t kDebugPopupCount = 5;
// The reliability the mayoralty entries give the local merchant.
inline constexpr int16_t DEBUG_RELIABILITY = 1000;
extern const DebugPopup g_DebugPopups[kDebugPopupCount];

// The listing an entry shows, -1 for entries that show none.
int32_t GetDebugListingOfEntry(uint32_t id);

// What the enable rules look at.
struct DebugEnableState {
    bool networked = false;
    uint32_t shipCount = 0;
    uint32_t merchantCount = 0;
    bool merchantValid = false;
    bool townValid = false;
    bool kontorOwned = false;     // the local merchant has a kontor in the selected town
    bool merchantHasShip = false; // ... a ship in state below 4 or 15
    bool convoysActive = false;   // the list of active convoys is not empty
};

DebugEnableState GetDebugEnableState(uint16_t town, uint16_t merchant, bool networked);
bool IsDebugEntryEnabled(uint32_t id, const DebugEnableState& state);

// What the forcing entries act on. Posted commands go to `posted` when given, else to the
// session.
struct DebugCommandContext {
    uint16_t town = 0;
    uint16_t ship = 0xFFFF;
    uint16_t merchant = 0xFFFF;
    bool networked = false;
    std::vector<GameCommand>* posted = nullptr;
};

// Runs the forcing entry `id`; false when the entry is no forcing entry, is disabled for the
// context, or found nothing to do.
bool RunDebugCommand(uint32_t id, const DebugCommandContext& context);

// The handlers, each also callable alone.
bool DebugMayor(const DebugCommandContext& context);
bool DebugGoodLife(const DebugCommandContext& context);
bool DebugPoorLife(const DebugCommandContext& context);
bool DebugFire(const DebugCommandContext& context);
bool DebugPlague(const DebugCommandContext& context);
bool DebugCaptain(const DebugCommandContext& context);
bool DebugNewWeapons(const DebugCommandContext& context);
bool DebugPirateAttack(const DebugCommandContext& context);
bool DebugSiege(const DebugCommandContext& context);
bool DebugBeerTransport(const DebugCommandContext& context);
bool DebugGift(const DebugCommandContext& context);
bool DebugFreezeHarbour(const DebugCommandContext& context);
bool DebugTreasureMap(const DebugCommandContext& context);
// Builds the overland trade offices of the town and its partner of the overland pairs at once.
bool DebugFinishOverland(const DebugCommandContext& context);
bool DebugNewTown(const DebugCommandContext& context);
bool DebugAlderman(const DebugCommandContext& context);
bool DebugFog(const DebugCommandContext& context);
// Builds a business of every type the town produces well for the owner of its first kontor,
// and homes for their workers.
bool DebugAutoBuild(const DebugCommandContext& context);
// Plans the next wall stage when none is planned and builds it to its last day.
bool DebugFinishWall(const DebugCommandContext& context);
bool DebugAldermanCandidate(const DebugCommandContext& context);
bool DebugRecruiterLetter(const DebugCommandContext& context);
bool DebugTreasureMap(const DebugCommandContext& context);
// Builds the overland trade offices of the town and its partner of the overland pairs at once.
bool DebugFinishOverland(const DebugCommandContext& context);

// Moves the earliest pending mission of that number to one day from now.
bool DebugStartMissionEarly(uint16_t mission, const DebugCommandContext& context);
