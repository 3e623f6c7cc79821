#pragma once
// Handlers of the orders given to single ships: sailing, repair and upgrade, crews and
// captains, hand weapons between ships, the pirate flag, attacks, names, the removal of a
// sunk ship and the capture after a boarding. Each checks its parameters before it changes
// anything, so a refused command leaves the game exactly as it was on every machine.
#include <cstdint>
#include <string>
#include <vector>

#include "commands/GameCommand.h"

// Map bounds a sea point or a course point must lie within.
constexpr int32_t SHIP_MAP_MAX_X = 2400;
constexpr int32_t SHIP_MAP_MAX_Y = 1800;
// The longest waypoint course a merchant may build (entries of 16 bits, header included).
constexpr uint32_t SHIP_COURSE_MAX_ENTRIES = 0x4000;
// Longest ship name the name commands build (a 45 and its 46 pieces).
constexpr uint32_t SHIP_NAME_PIECE = 12;
constexpr uint32_t SHIP_NAME_MAX_TEXT = 30;

void ExecuteSailShip(GameCommand& command);          // 0
void ExecuteShipRepair(GameCommand& command);        // 3
void ExecuteHireSailors(GameCommand& command);       // 4
void ExecuteDismissSailors(GameCommand& command);    // 5
void ExecuteHireCaptain(GameCommand& command);       // 6
void ExecuteDismissCaptain(GameCommand& command);    // 7
void ExecuteRemoveShip(GameCommand& command);        // 10
void ExecuteShipWaypoints(GameCommand& command);     // 11
void ExecuteUpgradeShip(GameCommand& command);       // 12
void ExecutePirateMode(GameCommand& command);        // 13
void ExecuteAttackShip(GameCommand& command);        // 14
void ExecuteSwapCaptains(GameCommand& command);      // 15
void ExecuteMoveSailors(GameCommand& command);       // 16
void ExecuteMoveSmallArms(GameCommand& command);     // 17
void ExecuteCaptainExperience(GameCommand& command); // 18
void ExecuteCaptainNotice(GameCommand& command);     // 19
void ExecuteShipName(GameCommand& command);          // 45 and 46
void ExecuteCaptureShip(GameCommand& command);       // 145

// The sail order itself, for the convoy and route handlers that run it with their own
// target: true when the ship was given its new route.
bool SailShip(uint32_t ship, uint32_t town, int32_t x, int32_t y);

// ---- Builders ----

// 0: A ship, B target town (a value not below the town count means the sea point C, D).
inline GameCommand MakeSailShipCommand(uint32_t ship, uint32_t town, int32_t x = 0, int32_t y = 0) {
    return command_detail::Make(CMD_SAIL_SHIP, ship, town, static_cast<uint32_t>(x),
                                static_cast<uint32_t>(y));
}
// 3: A ship.
inline GameCommand MakeShipRepairCommand(uint32_t ship) {
    return command_detail::Make(CMD_SHIP_REPAIR, ship);
}
// 4 and 5: A ship, B count.
inline GameCommand MakeHireSailorsCommand(uint32_t ship, uint32_t count) {
    return command_detail::Make(CMD_HIRE_SAILORS, ship, count);
}
inline GameCommand MakeDismissSailorsCommand(uint32_t ship, uint32_t count) {
    return command_detail::Make(CMD_DISMISS_SAILORS, ship, count);
}
// 6: A the captain record, B ship, C the town whose tavern he comes from.
inline GameCommand MakeHireCaptainCommand(uint32_t record, uint32_t ship, uint32_t town) {
    return command_detail::Make(CMD_HIRE_CAPTAIN, record, ship, town);
}
// 7: A ship.
inline GameCommand MakeDismissCaptainCommand(uint32_t ship) {
    return command_detail::Make(CMD_DISMISS_CAPTAIN, ship);
}
// 10: A ship, B its owner.
inline GameCommand MakeRemoveShipCommand(uint32_t ship, uint32_t owner) {
    return command_detail::Make(CMD_REMOVE_SHIP, ship, owner);
}
// 11: A ship, B point number (0 starts a course, -1 sails it), C and D the point.
inline GameCommand MakeShipWaypointCommand(uint32_t ship, int32_t n, uint16_t x = 0, uint16_t y = 0) {
    return command_detail::Make(CMD_SHIP_WAYPOINTS, ship, static_cast<uint32_t>(n), x, y);
}
// 12: A ship, B the extension option (non-zero).
inline GameCommand MakeUpgradeShipCommand(uint32_t ship, uint32_t option) {
    return command_detail::Make(CMD_UPGRADE_SHIP, ship, option);
}
// 13: A ship, B 1 = hoist the pirate flag, 0 = sail as a civil ship.
inline GameCommand MakePirateModeCommand(uint32_t ship, bool pirate) {
    return command_detail::Make(CMD_PIRATE_MODE, ship, pirate ? 1u : 0u);
}
// 14: A ship, B target ship.
inline GameCommand MakeAttackShipCommand(uint32_t ship, uint32_t target) {
    return command_detail::Make(CMD_ATTACK_SHIP, ship, target);
}
// 15: A and B the two ships.
inline GameCommand MakeSwapCaptainsCommand(uint32_t shipA, uint32_t shipB) {
    return command_detail::Make(CMD_SWAP_CAPTAINS, shipA, shipB);
}
// 16 and 17: A from ship, B to ship, C count.
inline GameCommand MakeMoveSailorsCommand(uint32_t from, uint32_t to, uint32_t count) {
    return command_detail::Make(CMD_MOVE_SAILORS, from, to, count);
}
inline GameCommand MakeMoveSmallArmsCommand(uint32_t from, uint32_t to, uint32_t count) {
    return command_detail::Make(CMD_MOVE_SMALL_ARMS, from, to, count);
}
// 18: A ship, byte 8 the gain of the first skill, byte 12 that of the other two.
inline GameCommand MakeCaptainExperienceCommand(uint32_t ship, uint8_t a, uint8_t b) {
    GameCommand c = command_detail::Make(CMD_CAPTAIN_EXPERIENCE, ship);
    c.SetByte(8, a);
    c.SetByte(12, b);
    return c;
}
// 19: A ship, B its captain's record.
inline GameCommand MakeCaptainNoticeCommand(uint32_t ship, uint32_t record) {
    return command_detail::Make(CMD_CAPTAIN_NOTICE, ship, record);
}
// 45 then 46..: the name in pieces of 12 characters at bytes 4..15, D the ship.
inline std::vector<GameCommand> MakeShipNameCommands(uint32_t ship, const std::string& name) {
    std::vector<GameCommand> out;
    const size_t length = name.size() < SHIP_NAME_MAX_TEXT ? name.size() : SHIP_NAME_MAX_TEXT;
    size_t at = 0;
    do {
        GameCommand c = command_detail::Make(out.empty() ? CMD_NAME_SHIP : CMD_EXTEND_SHIP_NAME);
        const std::string piece =
            name.substr(at, length - at < SHIP_NAME_PIECE ? length - at : SHIP_NAME_PIECE);
        c.SetChars(4, SHIP_NAME_PIECE, piece.c_str());
        c.params[3] = ship;
        out.push_back(c);
        at += SHIP_NAME_PIECE;
    } while (at < length);
    return out;
}
// 145: A the capturing ship, B the captured one.
inline GameCommand MakeCaptureShipCommand(uint32_t captor, uint32_t prize) {
    return command_detail::Make(CMD_CAPTURE_SHIP, captor, prize);
}
