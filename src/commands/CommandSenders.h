#pragma once
// For every game command type 0..192: which parameter names the merchant the command acts for
// (directly, or through the ship, convoy or kontor it names), and whether only the host may
// send it. The network transport uses it so that a client's commands act only for the
// client's own merchant.
#include <cstdint>

#include "commands/GameCommand.h"

enum SenderKind : uint8_t {
    SENDER_NONE = 0,         // acts for no merchant (the world, the clock, a battle, a town)
    SENDER_MERCHANT = 1,     // a merchant index
    SENDER_SHIP = 2,         // the owner of a ship
    SENDER_CONVOY = 3,       // the owner of a convoy's leading ship
    SENDER_KONTOR = 4,       // the owner of a kontor
    SENDER_PLAYER = 5,       // a player slot or player id of the session
    SENDER_MAYOR = 6,        // a town: its Lord Mayor, when a merchant holds the office
    SENDER_ALDERMAN = 7,     // the League's Alderman, when a merchant holds the office
    SENDER_PROPOSER = 8,     // a merchant who may put a matter before the council of the town at +12
    SENDER_ROUTE_STOP = 9,   // the owner of the ships whose route holds a stop
    SENDER_LETTER = 10,      // the merchant whose letters hold a letter slot
    SENDER_LOAN_LENDER = 11, // the lending merchant of a loan event
};

enum SenderWidth : uint8_t { SENDER_U8 = 1, SENDER_U16 = 2, SENDER_U32 = 4 };

// When in the game a client may send the command at all.
enum SenderPhase : uint8_t {
    PHASE_ANY = 0,
    PHASE_OWN_SETUP = 1,      // only while the set-up awaits this client's merchant, once
    PHASE_BEFORE_RUNNING = 2, // only before the game runs
};

enum SenderHost : uint8_t {
    HOST_NEVER = 0,     // any machine may send it
    HOST_ALWAYS = 1,    // only the host sends it (set-up, decisions the host takes for the world)
    HOST_WHEN_FLAG = 2, // only the host when the flag parameter is non-zero
};

// Where one actor stands in the record.
struct SenderField {
    uint8_t kind = SENDER_NONE;
    uint8_t offset = 0; // record offset 4..19
    uint8_t width = SENDER_U32;
    uint8_t mask = 0xFF; // for byte fields: the bits that hold the index
};

struct CommandSender {
    uint32_t type = 0;
    // The command acts for the merchant of `actor`, or, where a second field is given, for
    // the merchant of either (a trade between two merchants may be sent by either side).
    SenderField actor;
    SenderField other;
    // With `both`, the two fields must both name the sender's merchant (two ships of his).
    uint8_t both = 0;
    // A further thing the command names that must be the sender's too, whatever the others give.
    SenderField also;
    uint8_t host = HOST_NEVER;
    uint8_t flagOffset = 0; // HOST_WHEN_FLAG: record offset of the flag word
    uint8_t flagWidth = SENDER_U32;
    uint8_t phase = PHASE_ANY;
};

// What the host knows of a client's place besides its merchant. The defaults are those of a
// place in a running game, the narrowest rights.
struct SenderPlace {
    // The set-up asked every machine for its merchant and this place has sent none yet.
    bool awaitsMerchant = false;
    bool gameRunning = true;
};

constexpr uint32_t SENDER_TABLE_SIZE = CMD_LAST_GAME_COMMAND + 1;
extern const CommandSender g_CommandSenders[SENDER_TABLE_SIZE];

// The row of a type; null above 192.
const CommandSender* GetCommandSender(uint32_t type);

// The merchant a field names in the current game state; -1 when the field names no merchant
// (no actor, an index out of range, a ship, convoy or kontor without a merchant owner, a town
// whose Lord Mayor is no merchant).
int32_t ResolveSenderField(const GameCommand& command, const SenderField& field);

// The merchant who is the town's Lord Mayor, -1 when none is (or no such town). The screens
// offer the Lord Mayor's dealings by the same rule the host checks them with.
int32_t TownLordMayorMerchant(uint32_t town);
// Whether the merchant may put a matter before the town: he heads a town without a council, or
// sits in the council (career stage 4 or more) of a town that has one. The town hall offers the
// motions by the same rule.
bool MayProposeCouncilMatter(uint32_t town, int32_t merchant);

// The owner of the ships whose route ring holds the stop; -1 when no ship's route holds it, or
// when ships of different merchants share it.
int32_t RouteStopOwner(uint32_t stop);

// True when the command may be sent by the machine whose merchant is `merchant` (player id
// `player`, its place as `place` describes): the host may send anything; a client only what
// names its own merchant (or no merchant at all), is not reserved to the host and belongs to
// the game's present phase. Every command from another machine passes here.
bool MaySendCommand(const GameCommand& command, int32_t player, int32_t merchant,
                    const SenderPlace& place = SenderPlace{});

// True when only the host may send this command (with its parameters).
bool IsHostOnlyCommand(const GameCommand& command);
