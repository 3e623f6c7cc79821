// GameCommand::Execute and the one table that maps command types to their handlers.
#include "commands/CommandExecutor.h"

#include <array>

#include "commands/handlers/AuctionCommands.h"
#include "commands/handlers/BuildingCommands.h"
#include "commands/handlers/ConstructionCommands.h"
#include "commands/handlers/ConvoyCommands.h"
#include "commands/handlers/LoanCommands.h"
#include "commands/handlers/LobbyCommands.h"
#include "commands/handlers/OfficeCommands.h"
#include "commands/handlers/RouteCommands.h"
#include "commands/handlers/SetupCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "commands/handlers/MilitaryCommands.h"
#include "commands/handlers/TavernCommands.h"
#include "commands/handlers/TradeCommands.h"
#include "seabattle/BattleTable.h"
#include "seabattle/BattleSettlement.h"
#include "world/ExpeditionTrade.h"
#include "world/LeagueAffairs.h"
#include "world/TradeOffer.h"

namespace {
// Runs a game command by using its type number as an index into an array of function pointers. The
// handlers are written down as a readable list of pairs, which BuildTable spreads into the array
// at compile time, so running a command costs one range check and one lookup, however long the
// list is. Execute and GetCommandHandler both read that same constant array, and nothing changes
// it while the game runs. Execute does not ask who sent the command; that rule is held separately
// by MaySendCommand. The count is the last type plus one because type 0 has a slot too.
constexpr uint32_t kHandlerCount = CMD_LAST_GAME_COMMAND + 1; // 193

// One row of the list: a type number and the function that runs it. Rows exist only as input for
// BuildTable; dispatch never searches them. Adding a command therefore means adding a row here,
// with its type no higher than CMD_LAST_GAME_COMMAND.
struct HandlerEntry {
    // Becomes the slot number in the finished table. The place of a row in the list has no
    // meaning, so rows can stay grouped by subject instead of being sorted by number.
    uint32_t type;
    // Null is allowed and has the same effect as leaving the type out of the list, as the row for
    // type 20 shows. A function may stand in several rows: types 25 and 26 both lead to
    // ExecuteConvoyTrade, which gets the whole record and so can still tell the two apart.
    CommandHandler handler;
};

// Every type with a handler, listed once. Types that share a handler (25/26, 33/34, 45/46,
// 170/171) are listed with the same function, which reads the type to choose. The types
// 20, 115, 156..158, 161, 185..188 and 190 never get one: they only travel through the queue.
constexpr HandlerEntry kHandlerList[] = {
    {CMD_NOP_20, nullptr},
    {CMD_FORM_CONVOY, ExecuteFormConvoy},
    {CMD_DISSOLVE_CONVOY, ExecuteDissolveConvoy},
    {CMD_LEAVE_CONVOY, ExecuteLeaveConvoy},
    {CMD_JOIN_CONVOY, ExecuteJoinConvoy},
    {CMD_SAIL_CONVOY, ExecuteSailConvoy},
    {CMD_REPAIR_CONVOY, ExecuteRepairConvoy},
    {CMD_START_EXPEDITION, ExecuteStartExpedition},
    {CMD_EXPEDITION_WAYPOINT, ExecuteExpeditionWaypoint},
    {CMD_CONVOY_DESTINATION, ExecuteConvoyDestination},
    {CMD_ROUTE_START_STOP, ExecuteRouteStartStop},
    {CMD_ROUTE_GOOD_ORDER, ExecuteRouteGoodOrder},
    {CMD_ROUTE_STOP_EDIT, ExecuteRouteStopEdit},
    {CMD_ROUTE_EDIT, ExecuteRouteMoveStop},
    {CMD_ROUTE_CREATE, ExecuteRouteCreate},
    {CMD_ROUTE_STOP_FLAGS, ExecuteRouteStopFlags},
    {CMD_ADD_BUILDING_MATERIALS, ExecuteAddBuildingMaterials},
    {CMD_ORDER_SHIP, ExecuteOrderShip},
    {CMD_CANCEL_SHIPYARD_JOB, ExecuteCancelShipyardJob},
    {CMD_DONATE_FOOD, ExecuteDonateFood},
    {CMD_CHURCH_EXTENSION, ExecuteChurchExtension},
    {CMD_DONATE_POOR_FUND, ExecuteDonatePoorFund},
    {CMD_PLACE_WEATHER, ExecutePlaceWeather},
    {CMD_CONSTRUCT_BY_LETTER, ExecuteConstruct},
    {CMD_CONSTRUCT_BY_TYPE, ExecuteConstruct},
    {CMD_PLACE_BUILDING, ExecutePlaceBuildingOnFreePlot},
    {CMD_START_NEXT_CONSTRUCTION, ExecuteStartNextConstruction},
    {CMD_SUPPLY_CONSTRUCTION, ExecuteSupplyConstruction},
    {CMD_DEMOLISH_BUILDING, ExecuteDemolishBuilding},
    {CMD_BUILD_KONTOR, ExecuteBuildKontor},
    {CMD_DISBAND_GUARD, ExecuteDisbandGuard},
    {CMD_FORM_GUARD, ExecuteFormGuard},
    {CMD_SMITHY_GOOD, ExecuteSmithyGood},
    {CMD_TAVERN_SELLERS, ExecuteTavernSellers},
    {CMD_TAVERN_VISITOR, ExecuteTavernVisitor},
    {CMD_BANK_LOAN_REQUEST, ExecuteBankLoanRequest},
    {CMD_START_PLAGUE, ExecuteStartPlague},
    {CMD_START_FIRE, ExecuteStartFire},
    {CMD_SCHEDULE_TOWN_LOGIC, ExecuteScheduleTownLogic},
    {CMD_FREEZE_HARBOURS, ExecuteFreezeHarbours},
    {CMD_PEPPER_EVENT, ExecutePepperEvent},
    {CMD_SHIP_SELL, ExecuteShipSell},
    {CMD_SHIP_BUY, ExecuteShipBuy},
    {CMD_SHIP_KONTOR_GOODS, ExecuteShipKontorGoods},
    {CMD_SHIP_KONTOR_WEAPONS, ExecuteShipKontorWeapons},
    {CMD_CONVOY_SELL, ExecuteConvoyTrade},
    {CMD_CONVOY_BUY, ExecuteConvoyTrade},
    {CMD_CONVOY_KONTOR_GOODS, ExecuteConvoyKontorGoods},
    {CMD_OVERLAND_TRIP, ExecuteOverlandTrip},
    {CMD_SMITHY_ITEM, ExecuteSmithyItem},
    {CMD_KONTOR_SELL, ExecuteKontorSell},
    {CMD_KONTOR_BUY, ExecuteKontorBuy},
    {CMD_PRODUCTIVITY, ExecuteProductivity},
    {CMD_KONTOR_LIMITS, ExecuteKontorLimits},
    {CMD_KONTOR_SMITHY_ITEMS, ExecuteKontorSmithyItems},
    {CMD_KONTOR_ADMINISTRATOR, ExecuteKontorAdministrator},
    {CMD_KONTOR_AUTO_TRADE, ExecuteKontorAutoTrade},
    {CMD_KONTOR_OPTION, ExecuteKontorOption},
    {CMD_KONTOR_SELL_MASK, ExecuteKontorSellMask},
    {CMD_PROMOTE_ADMINISTRATOR, ExecutePromoteAdministrator},
    {CMD_BATTLE_ADVANCE, ExecuteBattleAdvance},
    {CMD_BATTLE_COMMAND, ExecuteBattlePlayerControl},
    {CMD_BATTLE_CAPTURE_CHANCE, ExecuteBattleCaptureChance},
    {CMD_TRADE_OFFER, ExecuteTradeOffer},
    {CMD_TOWN_FEAST, ExecuteTownFeast},
    {CMD_TRADE_OFFER_ANSWER, ExecuteTradeOfferAnswer},
    {CMD_CREATE_ALDERMAN_TASK, ExecuteCreateAldermanTask},
    {CMD_CLOSE_ALDERMAN_TASKS, ExecuteCloseAldermanTasks},
    {CMD_EXPEDITION_GOAL, ExecuteExpeditionGoal},
    {CMD_RESET_GAME, ExecuteResetGame},
    {CMD_ADD_TOWN, ExecuteAddTown},
    {CMD_TOWN_NAME, ExecuteTownNamePiece},
    {CMD_END_CONDITION, ExecuteEndCondition},
    {CMD_PRODUCTION_ORDER, ExecuteProductionOrder},
    {CMD_POPULATE_MERCHANTS, ExecutePopulateMerchants},
    {CMD_MERCHANT_IN_TOWN, ExecuteMerchantInTown},
    {CMD_CREATE_MERCHANTS, ExecuteCreateMerchants},
    {CMD_PERSON_NAME, ExecutePersonName},
    {CMD_FIRST_NAME_PIECE, ExecuteNamePiece},
    {CMD_FAMILY_NAME_PIECE, ExecuteNamePiece},
    {CMD_PREPARE_MERCHANTS, ExecutePrepareMerchants},
    {CMD_CREATE_OWN_MERCHANTS, ExecuteCreateOwnMerchants},
    {CMD_CREATE_PLAYER_MERCHANT, ExecuteCreatePlayerMerchant},
    {CMD_TAKE_OVER_MERCHANT, ExecuteTakeOverMerchant},
    {CMD_LOBBY_SLOT_NAME, ExecuteLobbySlotName},
    {CMD_LOBBY_CHAT, ExecuteLobbyChat},
    {CMD_LOBBY_SLOTS, ExecuteLobbySlots},
    {CMD_LOBBY_LEAVE, ExecuteLobbyLeave},
    {CMD_ASSIGN_MERCHANTS, ExecuteSlotMerchants},
    {CMD_STATE_CHECK, ExecuteStateCheck},
    {CMD_SYNC_FAILURE, ExecuteSyncFailure},
    {CMD_SHIP_GROUP_LIST, ExecuteShipGroupList},
    {CMD_SAIL_SHIP, ExecuteSailShip},
    {CMD_SHIP_REPAIR, ExecuteShipRepair},
    {CMD_HIRE_SAILORS, ExecuteHireSailors},
    {CMD_DISMISS_SAILORS, ExecuteDismissSailors},
    {CMD_HIRE_CAPTAIN, ExecuteHireCaptain},
    {CMD_DISMISS_CAPTAIN, ExecuteDismissCaptain},
    {CMD_REMOVE_SHIP, ExecuteRemoveShip},
    {CMD_SHIP_WAYPOINTS, ExecuteShipWaypoints},
    {CMD_UPGRADE_SHIP, ExecuteUpgradeShip},
    {CMD_PIRATE_MODE, ExecutePirateMode},
    {CMD_ATTACK_SHIP, ExecuteAttackShip},
    {CMD_SWAP_CAPTAINS, ExecuteSwapCaptains},
    {CMD_MOVE_SAILORS, ExecuteMoveSailors},
    {CMD_MOVE_SMALL_ARMS, ExecuteMoveSmallArms},
    {CMD_CAPTAIN_EXPERIENCE, ExecuteCaptainExperience},
    {CMD_CAPTAIN_NOTICE, ExecuteCaptainNotice},
    {CMD_NAME_SHIP, ExecuteShipName},
    {CMD_EXTEND_SHIP_NAME, ExecuteShipName},
    {CMD_CAPTURE_SHIP, ExecuteCaptureShip},
    {CMD_GRANT_LOAN, ExecuteGrantLoan},
    {CMD_REPAY_LOAN, ExecuteRepayLoan},
    {CMD_TRADE_SHARES, ExecuteTradeShares},
    {CMD_AUCTION_BID, ExecuteAuctionBid},
    {CMD_AUCTION_JOIN, ExecuteAuctionJoin},
    {CMD_HOTSEAT_BID, ExecuteHotseatBid},
    {CMD_SCHEDULE_SHIP_AUCTION, ExecuteScheduleShipAuction},
    {CMD_HOUSE_AUCTION_OFFER, ExecuteHouseToAuction},
    {CMD_SHIP_AUCTION_OFFER, ExecuteShipToAuction},
    {CMD_SCHEDULE_HOUSE_AUCTION, ExecuteScheduleHouseAuction},
    {CMD_REPLACE_BANKRUPT, ExecuteReplaceBankrupt},
    {CMD_IMPOUND, ExecuteImpound},
    {CMD_JOIN_GUILD, ExecuteJoinGuild},
    {CMD_BATH_HOUSE_VISIT, ExecuteBathHouseVisit},
    {CMD_ALDERMAN_DELIVERY, ExecuteAldermanDelivery},
    {CMD_MOVE_HOME_TOWN, ExecuteMoveHomeTown},
    {CMD_CAST_VOTE, ExecuteCastVote},
    {CMD_ACCEPT_BRIBE, ExecuteAcceptBribe},
    {CMD_REFUSE_BRIBE, ExecuteRefuseBribe},
    {CMD_SHIP_TO_TOWN_SERVICE, ExecuteShipToTownService},
    {CMD_ELECTION_CANDIDATE, ExecuteElectionCandidate},
    {CMD_INSTALL_MAYOR, ExecuteInstallMayor},
    {CMD_TOWN_TREASURY, ExecuteTownTreasury},
    {CMD_COUNCIL_MATTER, ExecuteCouncilMatter},
    {CMD_COUNCIL_VOTE, ExecuteCouncilVote},
    {CMD_CALL_DIET, ExecuteCallDiet},
    {CMD_ALDERMAN_TASK, ExecuteTakeAldermanTask},
    {CMD_BUY_REGION_KNOWLEDGE, ExecuteBuyRegionKnowledge},
    {CMD_ACCUSATION_VALUES, ExecuteAccusationValues},
    {CMD_ACCUSE, ExecuteAccuse},
    {CMD_DIET_REASON, ExecuteDietReason},
    {CMD_ACCEPT_DELIVERY_ORDER, ExecuteAcceptDeliveryOrder},
    {CMD_TAVERN_TRADER_BUY, ExecuteTavernTraderBuy},
    {CMD_HIRE_PIRATE_CAPTAIN, ExecuteHirePirateCaptain},
    {CMD_HIRE_BURGLAR, ExecuteHireBurglar},
    {CMD_WEAPONS_DEALER_BUY, ExecuteWeaponsDealer},
    {CMD_DELIVERY_ORDER_GOODS, ExecuteDeliveryOrderGoods},
    {CMD_TAVERN_PERSONS, ExecuteTavernPersons},
    {CMD_SEND_TRAVELLER, ExecuteSendTraveller},
    {CMD_TRAVELLER_SHIP, ExecuteTravellerShip},
    {CMD_BUY_MISSION_MAP, ExecuteBuyMissionMap},
    {CMD_FIX_WEDDING, ExecuteFixWedding},
    {CMD_SCHEDULE_BURGLARY, ExecuteScheduleBurglary},
    {CMD_LETTER_READ, ExecuteLetterRead},
    {CMD_LETTER_DELETE, ExecuteLetterDelete},
    {CMD_LETTER_OPTIONS, ExecuteLetterOptions},
    {CMD_LETTERS_EXPIRE, ExecuteLettersExpire},
    {CMD_MATCHMAKER_ANSWER, ExecuteMatchmakerAnswer},
    {CMD_MISSION_ENTRY, ExecuteMissionEntry},
    {CMD_TAVERN_MISSION, ExecuteTavernMission},
    {CMD_CHILD_BIRTH, ExecuteChildBirth},
    {CMD_SIEGE_TAX, ExecuteSiegeTax},
    {CMD_SIEGE_ANSWER, ExecuteSiegeAnswer},
    {CMD_BATTLE_FIRE, ExecuteBattleFire},
    {CMD_BATTLE_ATTACK, ExecuteBattleAttackTarget},
    {CMD_BATTLE_COURSE, ExecuteBattleCourse},
    {CMD_ENGAGE_CONVOYS, ExecuteEngageConvoys},
    {CMD_MISSION_PIRATE, ExecuteMissionPirate},
    {CMD_PRINCE_PRESENT, ExecutePrincePresent},
    {CMD_PRINCE_SELL, ExecutePrinceSell},
    {CMD_PRINCE_AGREEMENT, ExecutePrinceAgreement},
    {CMD_PRINCE_LOAN_OFFER, ExecutePrinceLoanOffer},
    {CMD_PRINCE_LOAN_GRANT, ExecutePrinceLoanGrant},
    {CMD_PRINCE_LOAN_DELIVER, ExecutePrinceLoanDeliver},
    {CMD_PRINCE_SIEGE, ExecutePrinceSiege},
    {CMD_BATTLE_FLEE, ExecuteBattleFlee},
    {CMD_BATTLE_ORDER_MODE, ExecuteBattleBoardingMode},
    {CMD_BATTLE_ACTOR_SETTING, ExecuteBattleSails},
    {CMD_BATTLE_HOLD, ExecuteBattleStrikeSails},
    {CMD_BATTLE_PENDING_ORDER, ExecuteBattleFleeOrder},
    {CMD_TOWN_ATTACK, ExecuteTownAttack},
    {CMD_TOWN_ATTACK_ORDER, ExecuteTownAttackOrder},
};

// Turns the list into an array indexed by type. The empty braces set every slot to null first, and
// both lookups depend on this: a type that no row names, such as 115, must read as null and not as
// a leftover value. Being constexpr, the function can run entirely in the compiler and fill
// kHandlers without any start-up code.
constexpr std::array<CommandHandler, kHandlerCount> BuildTable() {
    std::array<CommandHandler, kHandlerCount> table{};
    // Rows are applied from top to bottom, so if two rows named the same type, the later one would
    // silently replace the earlier. A row whose type is 193 or higher is skipped by the range
    // test, without a compile error, and its handler would then never be reached through the
    // table.
    for (const HandlerEntry& e : kHandlerList)
        if (e.type < kHandlerCount) table[e.type] = e.handler;
    // The array is returned by value, so the result holds its own 193 pointers and keeps no link
    // to the local variable or to the list.
    return table;
}

// Declaring the table constexpr forces BuildTable to be evaluated during compilation. The table is
// thus complete before any constructor of a global object runs, and a command executed that early
// would still find its handler. It also makes the table read-only, so handlers cannot be swapped
// at run time.
constexpr std::array<CommandHandler, kHandlerCount> kHandlers = BuildTable();
} // namespace

// Lets other code look up a handler without running it. The range test comes first because the
// array's index operator does not check bounds: 192 reads the last slot, while 193 gives null
// without touching the table. A null result does not tell the caller whether the type was out of
// range or merely has no handler.
CommandHandler GetCommandHandler(uint32_t type) {
    return type < kHandlerCount ? kHandlers[type] : nullptr;
}

// Runs this record's handler at once, in the caller's thread of control. Nothing is returned, so a
// caller cannot learn from here whether a handler ran or a type was passed over.
void GameCommand::Execute() {
    // Session messages (193..212), the empty record and anything beyond are not game commands.
    if (type > CMD_LAST_GAME_COMMAND) return;
    // The early return above keeps this index within the table, so the two lines must stay in this
    // order. A type in range but without a handler, such as 20, yields null and the command ends
    // with no effect. The handler receives the record itself and not a copy, so changes it makes
    // to the parameters remain in this object after the call.
    if (CommandHandler handler = kHandlers[type]) handler(*this);
}
