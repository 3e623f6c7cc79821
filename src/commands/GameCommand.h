#pragma once
// The game command: the only way the game state changes. Every machine executes the same
// commands in the same order. The record is 20 bytes, a type and four parameter words A..D
// (offsets 4, 8, 12, 16), copied into command blocks and sent to peers unchanged; its bytes
// are always little-endian whatever the machine. The builders below are the only places
// that pack parameters, so the layout of each type lives here.
#include <cstdint>
#include <cstring>

// Command types. 0..192 are game commands run by GameCommand::Execute; 193..212 are session
// messages handled by the lockstep loop.
enum : uint32_t {
    CMD_SAIL_SHIP = 0,
    CMD_SHIP_SELL = 1,
    CMD_SHIP_BUY = 2,
    CMD_SHIP_REPAIR = 3,
    CMD_HIRE_SAILORS = 4,
    CMD_DISMISS_SAILORS = 5,
    CMD_HIRE_CAPTAIN = 6,
    CMD_DISMISS_CAPTAIN = 7,
    CMD_SHIP_KONTOR_GOODS = 8,
    CMD_SHIP_KONTOR_WEAPONS = 9,
    CMD_REMOVE_SHIP = 10,
    CMD_SHIP_WAYPOINTS = 11,
    CMD_UPGRADE_SHIP = 12,
    CMD_PIRATE_MODE = 13,
    CMD_ATTACK_SHIP = 14,
    CMD_SWAP_CAPTAINS = 15,
    CMD_MOVE_SAILORS = 16,
    CMD_MOVE_SMALL_ARMS = 17,
    CMD_CAPTAIN_EXPERIENCE = 18,
    CMD_CAPTAIN_NOTICE = 19,
    CMD_NOP_20 = 20,
    CMD_FORM_CONVOY = 21,
    CMD_DISSOLVE_CONVOY = 22,
    CMD_LEAVE_CONVOY = 23,
    CMD_JOIN_CONVOY = 24,
    CMD_CONVOY_SELL = 25,
    CMD_CONVOY_BUY = 26,
    CMD_CONVOY_KONTOR_GOODS = 27,
    CMD_SAIL_CONVOY = 28,
    CMD_REPAIR_CONVOY = 29,
    CMD_START_EXPEDITION = 30,
    CMD_EXPEDITION_WAYPOINT = 31,
    CMD_CONVOY_DESTINATION = 32,
    CMD_CONSTRUCT_BY_LETTER = 33,
    CMD_CONSTRUCT_BY_TYPE = 34,
    CMD_PLACE_BUILDING = 35,
    CMD_START_NEXT_CONSTRUCTION = 36,
    CMD_SUPPLY_CONSTRUCTION = 37,
    CMD_DEMOLISH_BUILDING = 38,
    CMD_ADD_BUILDING_MATERIALS = 39,
    CMD_HOUSE_AUCTION_OFFER = 40,
    CMD_GRANT_LOAN = 41,
    CMD_REPAY_LOAN = 42,
    CMD_TRADE_SHARES = 43,
    CMD_ORDER_SHIP = 44,
    CMD_NAME_SHIP = 45,
    CMD_EXTEND_SHIP_NAME = 46,
    CMD_CANCEL_SHIPYARD_JOB = 47,
    CMD_DONATE_FOOD = 48,
    CMD_CHURCH_EXTENSION = 49,
    CMD_DONATE_POOR_FUND = 50,
    CMD_AUCTION_BID = 51,
    CMD_AUCTION_JOIN = 52,
    CMD_HOTSEAT_BID = 53,
    CMD_SHIP_AUCTION_OFFER = 54,
    CMD_JOIN_GUILD = 55,
    CMD_SCHEDULE_SHIP_AUCTION = 56,
    CMD_BATH_HOUSE_VISIT = 57,
    CMD_OVERLAND_TRIP = 58,
    CMD_ALDERMAN_DELIVERY = 59,
    CMD_SCHEDULE_HOUSE_AUCTION = 60,
    CMD_ACCEPT_DELIVERY_ORDER = 61,
    CMD_MOVE_HOME_TOWN = 62,
    CMD_CAST_VOTE = 63,
    CMD_DISBAND_GUARD = 64,
    CMD_FORM_GUARD = 65,
    CMD_ACCEPT_BRIBE = 66,
    CMD_REFUSE_BRIBE = 67,
    CMD_SHIP_TO_TOWN_SERVICE = 68,
    CMD_ELECTION_CANDIDATE = 69,
    CMD_INSTALL_MAYOR = 70,
    CMD_TOWN_TREASURY = 71,
    CMD_COUNCIL_MATTER = 72,
    CMD_COUNCIL_VOTE = 73,
    CMD_CALL_DIET = 74,
    CMD_ALDERMAN_TASK = 75,
    CMD_BUY_REGION_KNOWLEDGE = 76,
    CMD_TAVERN_TRADER_BUY = 77,
    CMD_HIRE_PIRATE_CAPTAIN = 78,
    CMD_HIRE_BURGLAR = 79,
    CMD_WEAPONS_DEALER_BUY = 80,
    CMD_DELIVERY_ORDER_GOODS = 81,
    CMD_TAVERN_PERSONS = 82,
    CMD_SEND_TRAVELLER = 83,
    CMD_TRAVELLER_SHIP = 84,
    CMD_BUY_MISSION_MAP = 85,
    CMD_SMITHY_ITEM = 86,
    CMD_SMITHY_GOOD = 87,
    CMD_KONTOR_SELL = 88,
    CMD_KONTOR_BUY = 89,
    CMD_PRODUCTIVITY = 90,
    CMD_KONTOR_LIMITS = 91,
    CMD_KONTOR_SMITHY_ITEMS = 92,
    CMD_BUILD_KONTOR = 93,
    CMD_KONTOR_ADMINISTRATOR = 94,
    CMD_TRADE_OFFER = 95,
    CMD_FIX_WEDDING = 96,
    CMD_TOWN_FEAST = 97,
    CMD_KONTOR_AUTO_TRADE = 98,
    CMD_KONTOR_OPTION = 99,
    CMD_SCHEDULE_BURGLARY = 100,
    CMD_REPLACE_BANKRUPT = 101,
    CMD_KONTOR_SELL_MASK = 102,
    CMD_PROMOTE_ADMINISTRATOR = 103,
    CMD_ROUTE_START_STOP = 104,
    CMD_ROUTE_GOOD_ORDER = 105,
    CMD_ROUTE_STOP_EDIT = 106,
    CMD_ROUTE_EDIT = 107,
    CMD_ROUTE_CREATE = 108,
    CMD_ROUTE_STOP_FLAGS = 109,
    CMD_LETTER_READ = 110,
    CMD_LETTER_DELETE = 111,
    CMD_LETTER_OPTIONS = 112,
    CMD_LETTERS_EXPIRE = 113,
    CMD_MATCHMAKER_ANSWER = 114,
    CMD_NOP_115 = 115,
    CMD_MISSION_ENTRY = 116,
    CMD_TRADE_OFFER_ANSWER = 117,
    CMD_TAVERN_MISSION = 118,
    CMD_IMPOUND = 119,
    CMD_PLACE_WEATHER = 120,
    CMD_TAVERN_SELLERS = 121,
    CMD_TAVERN_VISITOR = 122,
    CMD_BANK_LOAN_REQUEST = 123,
    CMD_START_PLAGUE = 124,
    CMD_START_FIRE = 125,
    CMD_SCHEDULE_TOWN_LOGIC = 126,
    CMD_FREEZE_HARBOURS = 127,
    CMD_ACCUSATION_VALUES = 128,
    CMD_ACCUSE = 129,
    CMD_MISSION_PIRATE = 130,
    CMD_PEPPER_EVENT = 131,
    CMD_DIET_REASON = 132,
    CMD_CREATE_ALDERMAN_TASK = 133,
    CMD_CLOSE_ALDERMAN_TASKS = 134,
    CMD_CHILD_BIRTH = 135,
    CMD_PRINCE_PRESENT = 136,
    CMD_PRINCE_SELL = 137,
    CMD_PRINCE_AGREEMENT = 138,
    CMD_PRINCE_LOAN_OFFER = 139,
    CMD_PRINCE_LOAN_GRANT = 140,
    CMD_PRINCE_LOAN_DELIVER = 141,
    CMD_PRINCE_SIEGE = 142,
    CMD_SIEGE_TAX = 143,
    CMD_SIEGE_ANSWER = 144,
    CMD_CAPTURE_SHIP = 145,
    CMD_BATTLE_FIRE = 146,
    CMD_BATTLE_ATTACK = 147,
    CMD_BATTLE_ADVANCE = 148,
    CMD_BATTLE_COURSE = 149,
    CMD_BATTLE_COMMAND = 150,
    CMD_BATTLE_ORDER_MODE = 151,
    CMD_BATTLE_ACTOR_SETTING = 152,
    CMD_ENGAGE_CONVOYS = 153,
    CMD_BATTLE_HOLD = 154,
    CMD_BATTLE_PENDING_ORDER = 155,
    CMD_NOP_156 = 156,
    CMD_NOP_157 = 157,
    CMD_NOP_158 = 158,
    CMD_BATTLE_CAPTURE_CHANCE = 159,
    CMD_BATTLE_FLEE = 160,
    CMD_NOP_161 = 161,
    CMD_LOBBY_SLOT_NAME = 162,
    CMD_LOBBY_CHAT = 163,
    CMD_LOBBY_SLOTS = 164,
    CMD_LOBBY_LEAVE = 165,
    CMD_ASSIGN_MERCHANTS = 166,
    CMD_CREATE_PLAYER_MERCHANT = 167,
    CMD_TAKE_OVER_MERCHANT = 168,
    CMD_CREATE_OWN_MERCHANTS = 169,
    CMD_FIRST_NAME_PIECE = 170,
    CMD_FAMILY_NAME_PIECE = 171,
    CMD_END_CONDITION = 172,
    CMD_EXPEDITION_GOAL = 173,
    CMD_PRODUCTION_ORDER = 174,
    CMD_ADD_TOWN = 175,
    CMD_TOWN_NAME = 176,
    CMD_POPULATE_MERCHANTS = 177,
    CMD_MERCHANT_IN_TOWN = 178,
    CMD_CREATE_MERCHANTS = 179,
    CMD_TOWN_ATTACK = 180,
    CMD_TOWN_ATTACK_ORDER = 181,
    CMD_PERSON_NAME = 182,
    CMD_RESET_GAME = 183,
    CMD_STATE_CHECK = 184,
    CMD_CHECK_VALUES_185 = 185,
    CMD_CHECK_VALUES_186 = 186,
    CMD_CHECK_VALUES_187 = 187,
    CMD_CHECK_VALUES_188 = 188,
    CMD_SYNC_FAILURE = 189,
    CMD_CHECK_VALUES_190 = 190,
    CMD_SHIP_GROUP_LIST = 191,
    CMD_PREPARE_MERCHANTS = 192,

    CMD_LAST_GAME_COMMAND = 192,
    CMD_FIRST_SESSION_MESSAGE = 193,

    MSG_START_HOTSEAT = 193,
    MSG_SAVE = 194,
    MSG_ANNOUNCE = 195,
    MSG_CLOCK = 196,
    MSG_TRANSFER_CREDIT = 197,
    MSG_START_RUNNING = 198,
    MSG_PLAYER_LEAVES = 199,
    MSG_TIME_FLOW = 200,
    MSG_SPEED_STEP = 201,
    MSG_CLOCK_OFF = 202,
    MSG_MAP_ENTRY = 203,
    MSG_TOWN_NAME_PIECE = 204,
    MSG_CHAT_PIECE = 205,
    MSG_PASSWORD_PIECE = 206,
    MSG_PASSWORD_CONSUMED = 207,
    MSG_JOIN_ANSWER = 208,
    MSG_INFO_REQUEST = 209,
    MSG_INFO_LINE = 210,
    MSG_CONNECTION_BROKEN = 211,
    MSG_SYNC_CHECK = 212,

    CMD_LAST_SESSION_MESSAGE = 212,
    CMD_EMPTY = 0xFFFFFFFFu,
};

// Longest save name a save command carries (B..D, NUL-padded).
constexpr uint32_t SAVE_NAME_MAX = 12;

struct GameCommand {
    uint32_t type = CMD_EMPTY;
    uint32_t params[4] = {};

    // Runs the command on the game state at once (CommandExecutor.cpp). Types above 192
    // (session messages and the empty record) do nothing here.
    void Execute();

    // Byte i of the 20-byte record, little-endian (0..3 are the type); 0 beyond the record.
    uint8_t GetByte(uint32_t i) const {
        if (i >= 20) return 0;
        uint32_t word = i < 4 ? type : params[i / 4 - 1];
        return static_cast<uint8_t>(word >> (8 * (i % 4)));
    }
    void SetByte(uint32_t i, uint8_t value) {
        if (i < 4 || i >= 20) return;
        uint32_t& word = params[i / 4 - 1];
        const uint32_t shift = 8 * (i % 4);
        word = (word & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
    }
    // The 16-bit value at an even record offset (low half of a word at the lower offset).
    uint16_t GetU16(uint32_t offset) const {
        return static_cast<uint16_t>(GetByte(offset) | (GetByte(offset + 1) << 8));
    }
    void SetU16(uint32_t offset, uint16_t value) {
        SetByte(offset, static_cast<uint8_t>(value));
        SetByte(offset + 1, static_cast<uint8_t>(value >> 8));
    }
    // Copies up to n characters into the record from offset on, stopping after a NUL; the
    // rest of the range is zero.
    void SetChars(uint32_t offset, uint32_t n, const char* text) {
        bool ended = text == nullptr;
        for (uint32_t k = 0; k < n; ++k) {
            char ch = ended ? '\0' : text[k];
            if (ch == '\0') ended = true;
            SetByte(offset + k, static_cast<uint8_t>(ch));
        }
    }

    // The little-endian 20 bytes and back.
    void ToBytes(uint8_t out[20]) const {
        for (uint32_t i = 0; i < 4; ++i)
            out[i] = static_cast<uint8_t>(type >> (8 * i));
        for (uint32_t i = 4; i < 20; ++i)
            out[i] = GetByte(i);
    }
    static GameCommand FromBytes(const uint8_t in[20]) {
        GameCommand c;
        auto word = [in](uint32_t at) {
            return static_cast<uint32_t>(in[at]) | (static_cast<uint32_t>(in[at + 1]) << 8) |
                   (static_cast<uint32_t>(in[at + 2]) << 16) | (static_cast<uint32_t>(in[at + 3]) << 24);
        };
        c.type = word(0);
        for (uint32_t p = 0; p < 4; ++p)
            c.params[p] = word(4 + 4 * p);
        return c;
    }

    bool operator==(const GameCommand&) const = default;
};
static_assert(sizeof(GameCommand) == 20);

namespace command_detail {
inline GameCommand Make(uint32_t type, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
    GameCommand cmd;
    cmd.type = type;
    cmd.params[0] = a;
    cmd.params[1] = b;
    cmd.params[2] = c;
    cmd.params[3] = d;
    return cmd;
}
} // namespace command_detail

// Command 148: every running battle takes `steps` steps of the battle clock.
inline GameCommand MakeBattleAdvanceCommand(uint32_t steps) {
    return command_detail::Make(CMD_BATTLE_ADVANCE, steps);
}

// Command 189: show the synchronisation failure notice.
inline GameCommand MakeSyncFailureCommand() {
    return command_detail::Make(CMD_SYNC_FAILURE);
}

// Command 191: part of a ship-group list. Byte 4 the merchant (bit 7: the first part, which
// replaces the list), byte 5 the row (bit 7: the list's flag), bytes 6..19 seven ship entries.
inline GameCommand MakeShipGroupListCommand(uint8_t merchantByte, uint8_t rowByte,
                                            const uint16_t entries[7]) {
    GameCommand c = command_detail::Make(CMD_SHIP_GROUP_LIST);
    c.SetByte(4, merchantByte);
    c.SetByte(5, rowByte);
    for (uint32_t i = 0; i < 7; ++i)
        c.SetU16(6 + 2 * i, entries[i]);
    return c;
}

// Command 162: one piece of a lobby entry. Byte 4 player id, byte 5 slot flags, byte 6 a
// further slot byte, byte 7 offset of the piece's first character, bytes 8..19 12 characters.
inline GameCommand MakeLobbyEntryPieceCommand(uint8_t playerId, uint8_t slotFlags, uint8_t slotByte,
                                              uint8_t offset, const char* chars12) {
    GameCommand c = command_detail::Make(CMD_LOBBY_SLOT_NAME);
    c.SetByte(4, playerId);
    c.SetByte(5, slotFlags);
    c.SetByte(6, slotByte);
    c.SetByte(7, offset);
    c.SetChars(8, 12, chars12);
    return c;
}

// Command 163: one piece of a lobby text. Byte 4 player id, byte 5 piece number, bytes 6..19
// 14 characters (zero-filled after the text's end).
inline GameCommand MakeLobbyTextPieceCommand(uint8_t playerId, uint8_t piece, const char* chars14) {
    GameCommand c = command_detail::Make(CMD_LOBBY_CHAT);
    c.SetByte(4, playerId);
    c.SetByte(5, piece);
    c.SetChars(6, 14, chars14);
    return c;
}

// Command 164: A the mask of open slots, B the mode.
inline GameCommand MakeLobbySlotsCommand(uint32_t openMask, uint32_t mode) {
    return command_detail::Make(CMD_LOBBY_SLOTS, openMask, mode);
}

// Command 165: A the slot of the player who leaves the lobby.
inline GameCommand MakeLobbyLeaveCommand(uint32_t slot) {
    return command_detail::Make(CMD_LOBBY_LEAVE, slot);
}

// Command 166: bytes 4..11 one per slot, the slot's merchant (0..254) or SLOT_MERCHANT_NONE; a
// mark of its own, so that odd merchants can be handed to a slot as well as even ones.
constexpr uint8_t SLOT_MERCHANT_NONE = 0xFF;
inline GameCommand MakeSlotMerchantsCommand(const uint8_t merchants[8]) {
    GameCommand c = command_detail::Make(CMD_ASSIGN_MERCHANTS);
    for (uint32_t i = 0; i < 8; ++i)
        c.SetByte(4 + i, merchants[i]);
    return c;
}

// Command 168: A the player slot, B the merchant it takes over.
inline GameCommand MakeTakeOverMerchantCommand(uint32_t slot, uint32_t merchant) {
    return command_detail::Make(CMD_TAKE_OVER_MERCHANT, slot, merchant);
}

// 193: a hotseat game begins.
inline GameCommand MakeStartHotseatMessage() {
    return command_detail::Make(MSG_START_HOTSEAT);
}

// 194: save. A the player id or -1 for an automatic save; B..D the name, up to 12 characters,
// NUL-padded (a longer name is cut).
inline GameCommand MakeSaveMessage(int32_t playerId, const char* name) {
    GameCommand c = command_detail::Make(MSG_SAVE, static_cast<uint32_t>(playerId));
    c.SetChars(8, SAVE_NAME_MAX, name);
    return c;
}
// The name a save message carries, NUL-terminated.
inline void GetSaveMessageName(const GameCommand& c, char out[SAVE_NAME_MAX + 1]) {
    for (uint32_t k = 0; k < SAVE_NAME_MAX; ++k)
        out[k] = static_cast<char>(c.GetByte(8 + k));
    out[SAVE_NAME_MAX] = '\0';
}

// 195: a machine announces itself; A the format version.
inline GameCommand MakeAnnounceMessage(uint32_t version) {
    return command_detail::Make(MSG_ANNOUNCE, version);
}

// 196: advance the clock. A tick at posting, B target tick, C run-while mode (1 a hotseat day).
inline GameCommand MakeClockMessage(uint32_t tick, uint32_t target, uint32_t runWhileMode) {
    return command_detail::Make(MSG_CLOCK, tick, target, runWhileMode);
}

// 197: a joining client may receive more transfer chunks; A its player id.
inline GameCommand MakeTransferCreditMessage(uint32_t playerId) {
    return command_detail::Make(MSG_TRANSFER_CREDIT, playerId);
}

// 198: the game starts running.
inline GameCommand MakeStartRunningMessage() {
    return command_detail::Make(MSG_START_RUNNING);
}

// 199: a player leaves. A player id, B merchant (0xFFFF none), C 1 = offer the place again.
inline GameCommand MakePlayerLeavesMessage(uint32_t playerId, uint32_t merchant, uint32_t offerAgain) {
    return command_detail::Make(MSG_PLAYER_LEAVES, playerId, merchant, offerAgain);
}

// 200: time flow. A normal ms per tick, B fast ms per tick, C mode, D autosave allowed;
// TIME_FLOW_KEEP leaves a value unchanged.
constexpr uint32_t TIME_FLOW_KEEP = 0xFFFFFFFFu;
inline GameCommand MakeTimeFlowMessage(uint32_t normalMs, uint32_t fastMs, uint32_t mode, uint32_t autosave) {
    return command_detail::Make(MSG_TIME_FLOW, normalMs, fastMs, mode, autosave);
}

// 201: speed step. A: 0 faster, 1 slower, 2 stop, 3 resume, 4 stop or resume.
enum : uint32_t { SPEED_FASTER = 0, SPEED_SLOWER = 1, SPEED_STOP = 2, SPEED_RESUME = 3, SPEED_TOGGLE = 4 };
inline GameCommand MakeSpeedStepMessage(uint32_t step) {
    return command_detail::Make(MSG_SPEED_STEP, step);
}

// 202: the clock stops.
inline GameCommand MakeClockOffMessage() {
    return command_detail::Make(MSG_CLOCK_OFF);
}

// 203: one entry of the map definition. A town count; B slot, town record, group and flags
// (bits 0..7, 8..15, 16..23, 24..31); C and D the slot's production masks.
inline GameCommand MakeMapEntryMessage(uint32_t townCount, uint8_t slot, uint8_t record, uint8_t group,
                                       uint8_t flags, uint32_t maskA, uint32_t maskB) {
    const uint32_t b = static_cast<uint32_t>(slot) | (static_cast<uint32_t>(record) << 8) |
                       (static_cast<uint32_t>(group) << 16) | (static_cast<uint32_t>(flags) << 24);
    return command_detail::Make(MSG_MAP_ENTRY, townCount, b, maskA, maskB);
}

// 204: a piece of a town's name. Byte 4 town index (40 or more, or negative: the end mark),
// byte 5 0 first piece or 0x7F continuation, bytes 6..19 up to 14 characters.
constexpr uint8_t TOWN_NAME_CONTINUED = 0x7F;
inline GameCommand MakeTownNamePieceMessage(int8_t town, bool continuation, const char* chars14) {
    GameCommand c = command_detail::Make(MSG_TOWN_NAME_PIECE);
    c.SetByte(4, static_cast<uint8_t>(town));
    c.SetByte(5, continuation ? TOWN_NAME_CONTINUED : 0);
    c.SetChars(6, 14, chars14);
    return c;
}

// 205: a piece of a chat line. Byte 4 player id, byte 5 merchant, bytes 6..19 up to 14 characters.
inline GameCommand MakeChatPieceMessage(uint8_t playerId, uint8_t merchant, const char* chars14) {
    GameCommand c = command_detail::Make(MSG_CHAT_PIECE);
    c.SetByte(4, playerId);
    c.SetByte(5, merchant);
    c.SetChars(6, 14, chars14);
    return c;
}

// 206 (from a joining client) and 207 (consumed by the host): a password piece. Bytes 4..5
// offset, bytes 6..19 up to 14 characters.
inline GameCommand MakePasswordPieceMessage(uint16_t offset, const char* chars14, bool consumed = false) {
    GameCommand c = command_detail::Make(consumed ? MSG_PASSWORD_CONSUMED : MSG_PASSWORD_PIECE);
    c.SetU16(4, offset);
    c.SetChars(6, 14, chars14);
    return c;
}

// 208: the host's answer to a joining player. A player id, B reason.
enum : uint32_t { JOIN_OTHER_VERSION = 0, JOIN_NO_PLACE = 1, JOIN_WRONG_PASSWORD = 2 };
inline GameCommand MakeJoinAnswerMessage(uint32_t playerId, uint32_t reason) {
    return command_detail::Make(MSG_JOIN_ANSWER, playerId, reason);
}

// 209: ask every machine for its info line; A the requester's id.
inline GameCommand MakeInfoRequestMessage(uint32_t requester) {
    return command_detail::Make(MSG_INFO_REQUEST, requester);
}

// 210: info line. A player id, B network address, C merchant, D requester.
inline GameCommand MakeInfoLineMessage(uint32_t playerId, uint32_t address, uint32_t merchant,
                                       uint32_t requester) {
    return command_detail::Make(MSG_INFO_LINE, playerId, address, merchant, requester);
}

// 211: the host lost the connection to a player; A the player id.
inline GameCommand MakeConnectionBrokenMessage(uint32_t playerId) {
    return command_detail::Make(MSG_CONNECTION_BROKEN, playerId);
}

// 212: sync check words; the low 16 bits of B are the tick stamp.
inline GameCommand MakeSyncCheckMessage(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return command_detail::Make(MSG_SYNC_CHECK, a, b, c, d);
}

// ---- Commands the computer traders and the merchants' family events post ----

// 135: a child is born. Byte 4 the merchant, byte 5 the first-name index (bit 7: a daughter),
// bytes 6..9 four values 0..127 of the child's person record.
inline GameCommand MakeChildBirthCommand(uint8_t merchant, uint8_t firstName, const uint8_t values[4]) {
    GameCommand c;
    c.type = CMD_CHILD_BIRTH;
    c.SetByte(4, merchant);
    c.SetByte(5, firstName);
    for (uint32_t i = 0; i < 4; ++i)
        c.SetByte(6 + i, static_cast<uint8_t>(values[i] & 0x7F));
    return c;
}

// 101: a bankrupt computer trader is replaced. Byte 4 the merchant.
inline GameCommand MakeReplaceBankruptCommand(uint8_t merchant) {
    GameCommand c;
    c.type = CMD_REPLACE_BANKRUPT;
    c.SetByte(4, merchant);
    return c;
}

// 40: a building goes to a house auction. A town, B owner, C cell x, D cell y.
inline GameCommand MakeHouseAuctionOfferCommand(uint32_t town, uint32_t owner, uint32_t x, uint32_t y) {
    return command_detail::Make(CMD_HOUSE_AUCTION_OFFER, town, owner, x, y);
}

// 55: a merchant becomes a resident (joins the guild) of a town. A merchant, B town, C fee.
inline GameCommand MakeJoinGuildCommand(uint32_t merchant, uint32_t town, uint32_t fee) {
    return command_detail::Make(CMD_JOIN_GUILD, merchant, town, fee);
}

// 124: a plague in a town. A the four severity bytes, B the end tick, C.w1 the sick count,
// D.w0 the day of the year it starts, D.b2 the town.
inline GameCommand MakeStartPlagueCommand(const uint8_t severity[4], uint32_t endTick, uint16_t sick,
                                          uint16_t startDay, uint8_t town) {
    GameCommand c = command_detail::Make(CMD_START_PLAGUE);
    for (uint32_t i = 0; i < 4; ++i)
        c.SetByte(4 + i, severity[i]);
    c.params[1] = endTick;
    c.SetU16(14, sick);
    c.SetU16(16, startDay);
    c.SetByte(18, town);
    return c;
}

// 125: a fire in a town. A the tick it breaks out, B.w0 and B.w1 its two counters, C.b0 and
// C.b1 the burning building's cell, C.b2 the town.
inline GameCommand MakeStartFireCommand(uint32_t tick, uint16_t b0, uint16_t b1, uint8_t x, uint8_t y,
                                        uint8_t town) {
    GameCommand c = command_detail::Make(CMD_START_FIRE, tick);
    c.SetU16(8, b0);
    c.SetU16(10, b1);
    c.SetByte(12, x);
    c.SetByte(13, y);
    c.SetByte(14, town);
    return c;
}

// 175: a town is added. A its flags, B and C the masks of its businesses at full and three
// quarters productivity, D.b0 its letter, D.b1 region, D.b2 index, D.b3 1 for a set-up town.
inline GameCommand MakeAddTownCommand(uint32_t flags, uint32_t full, uint32_t threeQuarters, uint8_t letter,
                                      uint8_t region, uint8_t index, uint8_t setUp) {
    GameCommand c = command_detail::Make(CMD_ADD_TOWN, flags, full, threeQuarters);
    c.SetByte(16, letter);
    c.SetByte(17, region);
    c.SetByte(18, index);
    c.SetByte(19, setUp);
    return c;
}
