// The sender table. Each row names the parameter through which a command acts for a merchant;
// rows are listed for every type in order, so the table shows at a glance what each type does.
#include "commands/CommandSenders.h"

#include "commands/handlers/LoanCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "world/Town.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {
constexpr SenderField F(uint8_t kind, uint8_t offset, uint8_t width, uint8_t mask = 0xFF) {
    SenderField f;
    f.kind = kind;
    f.offset = offset;
    f.width = width;
    f.mask = mask;
    return f;
}
constexpr SenderField M(uint8_t offset, uint8_t width = SENDER_U32, uint8_t mask = 0xFF) {
    return F(SENDER_MERCHANT, offset, width, mask);
}
constexpr SenderField S(uint8_t offset, uint8_t width = SENDER_U32) {
    return F(SENDER_SHIP, offset, width);
}
constexpr SenderField C(uint8_t offset, uint8_t width = SENDER_U32) {
    return F(SENDER_CONVOY, offset, width);
}
constexpr SenderField K(uint8_t offset, uint8_t width = SENDER_U32) {
    return F(SENDER_KONTOR, offset, width);
}
constexpr SenderField P(uint8_t offset, uint8_t width = SENDER_U32) {
    return F(SENDER_PLAYER, offset, width);
}
constexpr SenderField Mayor(uint8_t offset, uint8_t width = SENDER_U32) {
    return F(SENDER_MAYOR, offset, width);
}
constexpr SenderField Alderman() {
    return F(SENDER_ALDERMAN, 4, SENDER_U32);
}
constexpr SenderField Proposer(uint8_t offset) {
    return F(SENDER_PROPOSER, offset, SENDER_U8);
}
constexpr SenderField Stop(uint8_t offset) {
    return F(SENDER_ROUTE_STOP, offset, SENDER_U32);
}
constexpr SenderField Stop16(uint8_t offset) {
    return F(SENDER_ROUTE_STOP, offset, SENDER_U16);
}
constexpr SenderField Letter(uint8_t offset) {
    return F(SENDER_LETTER, offset, SENDER_U32);
}
constexpr SenderField Lender(uint8_t offset) {
    return F(SENDER_LOAN_LENDER, offset, SENDER_U32);
}
constexpr SenderField N() {
    return SenderField{};
}

constexpr CommandSender Row(uint32_t type, SenderField actor, uint8_t host = HOST_NEVER) {
    CommandSender r;
    r.type = type;
    r.actor = actor;
    r.host = host;
    return r;
}
constexpr CommandSender Either(uint32_t type, SenderField a, SenderField b) {
    CommandSender r = Row(type, a);
    r.other = b;
    return r;
}
constexpr CommandSender Both(uint32_t type, SenderField a, SenderField b) {
    CommandSender r = Either(type, a, b);
    r.both = 1;
    return r;
}
constexpr CommandSender Three(uint32_t type, SenderField a, SenderField b, SenderField c) {
    CommandSender r = Both(type, a, b);
    r.also = c;
    return r;
}
constexpr CommandSender Flagged(uint32_t type, SenderField a, uint8_t flagOffset, uint8_t flagWidth) {
    CommandSender r = Row(type, a, HOST_WHEN_FLAG);
    r.flagOffset = flagOffset;
    r.flagWidth = flagWidth;
    return r;
}
constexpr CommandSender Host(uint32_t type, SenderField a = N()) {
    return Row(type, a, HOST_ALWAYS);
}
constexpr CommandSender Phased(uint32_t type, SenderField a, uint8_t phase) {
    CommandSender r = Row(type, a);
    r.phase = phase;
    return r;
}
} // namespace

const CommandSender g_CommandSenders[SENDER_TABLE_SIZE] = {
    Row(0, S(4)),                                   // sail order
    Row(1, S(10, SENDER_U16)),                      // ship sells
    Row(2, S(10, SENDER_U16)),                      // ship buys
    Row(3, S(4)),                                   // repair
    Row(4, S(4)),                                   // hire sailors
    Row(5, S(4)),                                   // dismiss sailors
    Row(6, S(8)),                                   // hire captain
    Row(7, S(4)),                                   // dismiss captain
    Row(8, S(8, SENDER_U16)),                       // goods ship and kontor
    Row(9, S(12)),                                  // weapons ship and kontor
    Row(10, S(4)),                                  // remove ship
    Row(11, S(4)),                                  // waypoint course
    Row(12, S(4)),                                  // upgrade
    Row(13, S(4)),                                  // pirate flag
    Row(14, S(4)),                                  // attack
    Both(15, S(4), S(8)),                           // swap captains
    Both(16, S(4), S(8)),                           // move sailors
    Both(17, S(4), S(8)),                           // move hand weapons
    Row(18, S(4)),                                  // captain experience
    Row(19, S(4)),                                  // captain gives notice
    Row(20, N()),                                   // no operation
    Row(21, S(4)),                                  // form convoy
    Row(22, C(4)),                                  // dissolve convoy
    Row(23, S(4)),                                  // leave convoy
    Row(24, S(4)),                                  // join convoy
    Row(25, M(12, SENDER_U16)),                     // convoy sells
    Row(26, M(12, SENDER_U16)),                     // convoy buys
    Row(27, M(12, SENDER_U16)),                     // convoy and kontor
    Row(28, C(4, SENDER_U16)),                      // convoy sail order
    Row(29, C(4)),                                  // repair convoy
    Row(30, C(8, SENDER_U16)),                      // start expedition
    Row(31, C(4, SENDER_U16)),                      // expedition waypoint
    Row(32, C(4)),                                  // convoy destination
    Row(33, M(4, SENDER_U8)),                       // construct by code letter
    Row(34, M(4, SENDER_U8)),                       // construct by type
    Host(35),                                       // the town places a building
    Host(36),                                       // the town's next construction
    Host(37),                                       // the town pays a construction
    Row(38, M(8)),                                  // demolish
    Host(39),                                       // building materials for a town
    Row(40, M(8)),                                  // house to auction
    Either(41, M(16, SENDER_U8), M(17, SENDER_U8)), // loan: lender or borrower
    Row(42, M(4)),                                  // repay a loan
    Either(43, M(6, SENDER_U8), M(7, SENDER_U8)),   // shares: seller or buyer
    Flagged(44, M(8, SENDER_U8), 16, SENDER_U8),    // order a ship; pay-anyway only from the host
    Row(45, S(16)),                                 // name ship
    Row(46, S(16)),                                 // extend ship name
    Row(47, M(4)),                                  // cancel yard job
    Row(48, M(4, SENDER_U8)),                       // food for the poor
    Row(49, M(4)),                                  // church extension
    Row(50, M(4)),                                  // poor fund
    Row(51, M(4)),                                  // bid
    Row(52, M(4)),                                  // take part in an auction
    Host(53),                                       // hotseat bid: run at once on its machine
    Row(54, S(4)),                                  // ship to auction
    Row(55, M(4)),                                  // join the guild
    Host(56),                                       // schedule a ship auction
    Row(57, M(4)),                                  // bath-house visit
    Row(58, M(6, SENDER_U8)),                       // overland wagon trip
    Row(59, M(9, SENDER_U8)),                       // Alderman task delivery
    Host(60),                                       // schedule a house auction
    Row(61, M(18, SENDER_U8)),                      // accept a delivery order
    Row(62, M(4)),                                  // move home
    Row(63, M(4)),                                  // vote
    Row(64, Mayor(8)),                              // disband guard unit
    Row(65, Mayor(8)),                              // form guard unit
    Row(66, M(8)),                                  // bribe accepted
    Row(67, M(8)),                                  // bribe refused
    Row(68, S(8)),                                  // ship at the town's service
    Row(69, M(4)),                                  // candidacy
    Flagged(70, M(4), 16, SENDER_U32),              // install Lord Mayor; the override only from the host
    Both(71, M(4), Mayor(8)),                       // treasury: the Lord Mayor's own
    Row(72, Proposer(16)),                          // council matter
    Row(73, M(4)),                                  // council vote
    Row(74, Alderman()),                            // Hanseatic diet
    Row(75, M(4)),                                  // take an Alderman task
    Row(76, M(4)),                                  // buy town knowledge
    Row(77, M(17, SENDER_U8)),                      // tavern trader: the buyer
    Row(78, S(8)),                                  // hire a pirate captain
    Row(79, M(12, SENDER_U16)),                     // hire the burglar: the employer
    Row(80, M(13, SENDER_U8)),                      // weapons dealer
    Row(81, M(4)),                                  // deliver for a delivery order
    Row(82, M(8)),                                  // tavern persons
    Row(83, S(4, SENDER_U16)),                      // send a traveller
    Row(84, S(4, SENDER_U16)),                      // ship for a tavern mission
    Row(85, M(4)),                                  // mission map
    Row(86, M(4)),                                  // smithy item
    Row(87, Mayor(4)),                              // smithy weapon good
    Row(88, M(10, SENDER_U16)),                     // kontor sells
    Row(89, M(10, SENDER_U16)),                     // kontor buys
    Row(90, M(4, SENDER_U16)),                      // productivity
    Row(91, K(12)),                                 // trade limits
    Row(92, M(8, SENDER_U16)),                      // smithy items for a kontor
    Row(93, M(4)),                                  // build kontor
    Row(94, M(4, SENDER_U16)),                      // administrator
    Row(95, M(12, SENDER_U8)),                      // trade offer: the sender
    Row(96, M(17, SENDER_U8)),                      // wedding
    Row(97, M(4)),                                  // town feast
    Row(98, M(4)),                                  // automatic trade setting
    Row(99, M(4)),                                  // kontor option byte
    Host(100),                                      // burglary: the control step's draw
    Host(101),                                      // replace a bankrupt computer merchant
    Row(102, M(8, SENDER_U16)),                     // sell mask
    Host(103, M(8, SENDER_U16)),                    // administrator promoted (the control step)
    Row(104, S(4)),                                 // route start or stop
    Both(105, Stop16(4), M(6, SENDER_U16)),         // good order at a stop
    Both(106, Stop(4), S(16)),                      // route stop edit
    Three(107, S(4), Stop(8), Stop(12)),            // move a stop
    Row(108, S(4)),                                 // create a route
    Row(109, Stop(4)),                              // stop flags
    Row(110, M(4)),                                 // letter read
    Row(111, M(4)),                                 // delete letter
    Row(112, M(4, SENDER_U16)),                     // letter options
    Row(113, M(4)),                                 // expire letters
    Row(114, M(15, SENDER_U8)),                     // answer a matchmaker
    Row(115, N()),                                  // no operation
    Row(116, Letter(16)),                           // mission entry: the answered letter
    Either(117, M(8), M(12)),                       // answer a trade offer
    Row(118, M(16)),                                // accept a tavern mission
    Row(119, Lender(4)),                            // impound a debtor: the lender
    Host(120),                                      // weather cell
    Host(121),                                      // tavern sellers
    Host(122),                                      // tavern traveller
    Host(123),                                      // loan request of a town
    Host(124),                                      // plague
    Host(125),                                      // fire
    Host(126),                                      // town logic
    Host(127),                                      // frozen harbours
    Host(128),                                      // accusation's random values
    Host(129),                                      // accuse a merchant: the control step's draw
    Host(130),                                      // mission pirate
    Host(131),                                      // pepper
    Host(132),                                      // reason for a diet
    Host(133),                                      // create an Alderman task
    Host(134),                                      // close stale tasks
    Row(135, M(4, SENDER_U8)),                      // birth of a child
    Row(136, Mayor(4)),                             // present to the prince
    Row(137, M(13, SENDER_U8)),                     // sell goods to the prince
    Row(138, M(13, SENDER_U8)),                     // delivery agreement
    Row(139, M(10, SENDER_U8)),                     // offer a goods loan
    Row(140, M(8, SENDER_U8)),                      // goods loan granted
    Row(141, M(8, SENDER_U8)),                      // deliver loan goods
    Host(142),                                      // siege starts
    Host(143),                                      // siege tax
    Row(144, Mayor(8, SENDER_U8)),                  // answer to a siege
    Row(145, S(4)),                                 // capture
    Row(146, N()),                                  // battle: fire
    Row(147, N()),                                  // battle: attack target
    Host(148),                                      // advance all battles
    Row(149, N()),                                  // battle: course
    Row(150, N()),                                  // battle: command
    Row(151, N()),                                  // battle: order mode
    Row(152, N()),                                  // battle: actor setting
    Row(153, S(4)),                                 // engage: the two ships
    Row(154, N()),                                  // battle: hold
    Row(155, N()),                                  // battle: pending order
    Row(156, N()),                                  // no operation
    Row(157, N()),                                  // no operation
    Row(158, N()),                                  // no operation
    Row(159, N()),                                  // battle: capture chance
    Row(160, N()),                                  // battle: flee
    Row(161, N()),                                  // no operation
    Row(162, P(4, SENDER_U8)),                      // lobby slot and name piece
    Row(163, P(4, SENDER_U8)),                      // lobby chat piece
    Host(164),                                      // open and close slots
    Row(165, P(4)),                                 // a player leaves the lobby
    Host(166),                                      // merchants of the slots
    Phased(167, P(4), PHASE_OWN_SETUP),             // create a player's merchant
    Phased(168, P(4), PHASE_BEFORE_RUNNING),        // take over a merchant
    Host(169),                                      // each machine creates its merchant
    Row(170, M(4, SENDER_U16)),                     // first-name piece
    Row(171, M(4, SENDER_U16)),                     // family-name piece
    Host(172),                                      // end condition
    Host(173),                                      // expedition goal
    Host(174),                                      // production order
    Host(175),                                      // add a town
    Host(176),                                      // town name piece
    Host(177),                                      // computer merchants in every town
    Host(178),                                      // computer merchant in a town
    Host(179),                                      // computer merchants in Hanseatic towns
    Host(180),                                      // start a town attack
    Host(181),                                      // town attack order
    Host(182, M(4)),                                // reserve a player's names
    Host(183),                                      // reset
    Host(184),                                      // state-check pass
    Row(185, N()),                                  // check values
    Row(186, N()),                                  // check values
    Row(187, N()),                                  // check values
    Row(188, N()),                                  // check values
    Host(189),                                      // synchronisation failure
    Row(190, N()),                                  // check values
    Row(191, M(4, SENDER_U8, 0x7F)),                // ship-group list
    Host(192),                                      // prepare the merchants and missions
};

const CommandSender* GetCommandSender(uint32_t type) {
    return type < SENDER_TABLE_SIZE ? &g_CommandSenders[type] : nullptr;
}

namespace {
uint32_t ReadField(const GameCommand& c, uint8_t offset, uint8_t width) {
    switch (width) {
    case SENDER_U8:
        return c.GetByte(offset);
    case SENDER_U16:
        return c.GetU16(offset);
    default:
        return c.GetU16(offset) | (static_cast<uint32_t>(c.GetU16(offset + 2)) << 16);
    }
}

int32_t MerchantOrNone(uint32_t owner) {
    return owner < g_World.merchantCount ? static_cast<int32_t>(owner) : -1;
}
} // namespace

int32_t TownLordMayorMerchant(uint32_t town) {
    const CTown* t = town < g_World.townCount ? g_World.GetTown(town) : nullptr;
    return t && t->IsLordMayorMerchant() ? MerchantOrNone(t->lordMayor) : -1;
}

bool MayProposeCouncilMatter(uint32_t town, int32_t merchant) {
    const CTown* t = town < g_World.townCount ? g_World.GetTown(town) : nullptr;
    if (!t || merchant < 0 || merchant >= static_cast<int32_t>(g_World.merchantCount)) return false;
    if ((t->flags & 0xE0u) == 0) return t->lordMayor == static_cast<uint32_t>(merchant);
    return town < MERCHANT_TOWNS && g_World.merchants[merchant].careerStage[town] >= 4;
}

int32_t RouteStopOwner(uint32_t stop) {
    const CRouteStore& store = g_RouteStore;
    if (stop >= store.stopCount) return -1;
    const CFleetManager& fm = g_FleetManager;
    int32_t owner = -1;
    for (uint32_t i = 0; i < fm.shipCapacity; ++i) {
        const CShip& ship = fm.ships[i];
        if (ship.state == SHIP_FREE || ship.routeStop >= store.stopCount) continue;
        // The ring from the ship's current stop, bounded so that a broken ring ends too.
        uint16_t s = ship.routeStop;
        bool holds = false;
        for (uint32_t n = 0; n <= store.stopCount; ++n) {
            if (s == stop) {
                holds = true;
                break;
            }
            s = store.stops[s].next;
            if (s >= store.stopCount || s == ship.routeStop) break;
        }
        if (!holds) continue;
        const int32_t m = MerchantOrNone(ship.owner);
        if (m < 0 || (owner >= 0 && owner != m)) return -1;
        owner = m;
    }
    return owner;
}

int32_t ResolveSenderField(const GameCommand& command, const SenderField& field) {
    uint32_t value = ReadField(command, field.offset, field.width);
    if (field.width == SENDER_U8) value &= field.mask;
    CFleetManager& fm = g_FleetManager;
    switch (field.kind) {
    case SENDER_MERCHANT:
        return MerchantOrNone(value);
    case SENDER_SHIP: {
        if (value >= fm.shipCapacity) return -1;
        const CShip& s = fm.ships[value];
        return s.state == SHIP_FREE ? -1 : MerchantOrNone(s.owner);
    }
    case SENDER_CONVOY: {
        const CConvoy* c = value < fm.convoyCapacity ? fm.GetConvoy(static_cast<uint16_t>(value)) : nullptr;
        if (!c || c->leader >= fm.shipCapacity) return -1;
        return MerchantOrNone(fm.ships[c->leader].owner);
    }
    case SENDER_KONTOR: {
        const CKontor* k = g_World.GetKontor(value);
        return k ? MerchantOrNone(k->owner) : -1;
    }
    case SENDER_MAYOR:
        return TownLordMayorMerchant(value);
    case SENDER_ALDERMAN:
        return MerchantOrNone(g_World.alderman);
    case SENDER_ROUTE_STOP:
        return RouteStopOwner(value);
    case SENDER_LETTER:
        return g_MessageQueue.FindLetterOwner(value);
    case SENDER_LOAN_LENDER: {
        const ScheduledEvent* e = g_EventQueue.GetEvent(value);
        return e && e->type == EREIGNIS_KREDITE ? MerchantOrNone(e->U8(LOAN_LENDER)) : -1;
    }
    case SENDER_PROPOSER: {
        const int32_t m = MerchantOrNone(value);
        return MayProposeCouncilMatter(ReadField(command, 12, SENDER_U8), m) ? m : -1;
    }
    default:
        return -1;
    }
}

bool IsHostOnlyCommand(const GameCommand& command) {
    const CommandSender* row = GetCommandSender(command.type);
    if (!row) return false;
    if (row->host == HOST_ALWAYS) return true;
    if (row->host == HOST_WHEN_FLAG) return ReadField(command, row->flagOffset, row->flagWidth) != 0;
    return false;
}

namespace {
constexpr uint32_t kActorsPerSide = 64;

// Where a battle order names its block of actors, and takes its two actor masks from.
struct BattleOrder {
    uint32_t type;
    uint8_t sideOffset;
    uint8_t lowMask;  // parameter word of the mask for slots 0..31 of the side
    uint8_t highMask; // and for slots 32..63
};
constexpr BattleOrder kBattleOrders[] = {
    {CMD_BATTLE_FIRE, 6, 2, 1},          {CMD_BATTLE_ATTACK, 5, 2, 1},        {CMD_BATTLE_COURSE, 5, 3, 2},
    {CMD_BATTLE_ORDER_MODE, 7, 2, 1},    {CMD_BATTLE_ACTOR_SETTING, 6, 2, 1}, {CMD_BATTLE_HOLD, 5, 2, 1},
    {CMD_BATTLE_PENDING_ORDER, 6, 2, 1},
};

// A side of a battle, and every actor an order addresses on it, must be the sender's.
bool IsOwnSide(const CSeaBattle* battle, uint32_t side, int32_t merchant) {
    if (!battle) return true; // an order for an empty slot does nothing
    if (side >= BATTLE_MAX_PARTICIPANTS) return false;
    return merchant >= 0 && battle->sideOwner[side] == static_cast<uint32_t>(merchant);
}

bool MaySendBattleOrder(const GameCommand& c, int32_t merchant, bool& handled) {
    handled = true;
    if (c.type == CMD_BATTLE_COMMAND || c.type == CMD_BATTLE_FLEE) {
        const uint32_t side = c.type == CMD_BATTLE_COMMAND ? c.GetU16(8) : c.GetByte(8);
        return IsOwnSide(g_BattleTable.GetBattle(c.params[0]), side, merchant);
    }
    for (const BattleOrder& o : kBattleOrders) {
        if (o.type != c.type) continue;
        // The order names actors by number in blocks of 64; each must fight for the sender.
        const CSeaBattle* battle = g_BattleTable.GetBattle(c.GetByte(4));
        if (!battle) return true; // an order for an empty slot does nothing
        const uint32_t block = c.GetByte(o.sideOffset);
        const uint64_t mask =
            static_cast<uint64_t>(c.params[o.lowMask]) | (static_cast<uint64_t>(c.params[o.highMask]) << 32);
        for (uint32_t k = 0; k < kActorsPerSide; ++k) {
            if (!(mask & (uint64_t{1} << k))) continue;
            const CShipActor* actor = battle->GetActor(block * kActorsPerSide + k);
            if (!actor) continue;
            const CShip* ship = actor->Ship();
            const int32_t owner = ship ? ship->owner : battle->sideOwner[actor->side];
            if (owner != merchant || merchant < 0) return false;
        }
        return true;
    }
    handled = false;
    return true;
}
} // namespace

bool MaySendCommand(const GameCommand& command, int32_t player, int32_t merchant, const SenderPlace& place) {
    const CommandSender* row = GetCommandSender(command.type);
    // Session messages are the transport's own business.
    if (!row) return true;
    // The host orders every command and sends the computer merchants' decisions itself.
    if (player == 0) return true;
    if (IsHostOnlyCommand(command)) return false;
    // A player's merchant is made once, when the set-up asks for it; a merchant is taken over
    // only before the game runs.
    if (row->phase == PHASE_OWN_SETUP && !place.awaitsMerchant) return false;
    if (row->phase == PHASE_BEFORE_RUNNING && place.gameRunning) return false;
    bool battleOrder = false;
    const bool battleOk = MaySendBattleOrder(command, merchant, battleOrder);
    if (battleOrder) return battleOk;
    auto fieldOk = [&](const SenderField& f) {
        if (f.kind == SENDER_NONE) return true;
        if (f.kind == SENDER_PLAYER)
            return static_cast<int32_t>(ReadField(command, f.offset, f.width)) == player;
        return merchant >= 0 && ResolveSenderField(command, f) == merchant;
    };
    if (!fieldOk(row->also)) return false;
    if (command.type == CMD_MISSION_ENTRY) {
        // The answer to a mission letter writes only the entry that letter asks for.
        const uint8_t* h = g_MessageQueue.GetMissionHeader(command.params[3]);
        if (!h || static_cast<uint32_t>(h[8] | h[9] << 8) != command.params[0] || h[10] != command.params[1])
            return false;
    }
    if (row->other.kind == SENDER_NONE) return fieldOk(row->actor);
    if (row->both) return fieldOk(row->actor) && fieldOk(row->other);
    return fieldOk(row->actor) || fieldOk(row->other);
}
