#pragma once
// The fixed English texts of the lobby and network screens, read by position. Complete
// before the first screen is built; never changed.
#include <cstdint>

enum LobbyText : int32_t {
    LOBBY_NAME = 0,
    LOBBY_PERSONAL_SETTINGS,
    LOBBY_GENDER,
    LOBBY_FIRST_NAME,
    LOBBY_PLAYER,
    LOBBY_SLOT_FREE,
    LOBBY_SLOT_TAKEN,
    LOBBY_TRADER_LIST,
    LOBBY_WHICH_TRADER,
    LOBBY_WAIT_LOADED_1,
    LOBBY_WAIT_LOADED_2,
    LOBBY_READY_BUTTON,
    LOBBY_JOIN_BUTTON,
    LOBBY_READY_STATE,
    LOBBY_LOADED_MARK,
    LOBBY_NETWORK_FAILED_1,
    LOBBY_NETWORK_FAILED_2,
    LOBBY_NO_TCPIP_1,
    LOBBY_NO_TCPIP_2,
    LOBBY_NO_NETWORK_1,
    LOBBY_NO_NETWORK_2,
    LOBBY_NO_MEMORY_1,
    LOBBY_NO_MEMORY_2,
    LOBBY_DELETE_PLAYER_1,
    LOBBY_DELETE_PLAYER_2,
    LOBBY_TEXT_COUNT
};

extern const char* const g_LobbyTexts[LOBBY_TEXT_COUNT];
