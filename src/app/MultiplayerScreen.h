#pragma once
// The multiplayer lobby. No network game can be found or hosted from it yet; "Back" or Escape
// leave with -2. The matchmaking program is never found on this system, so nothing is sent
// to it.
#include <cstdint>

#include "app/FrontEndScreen.h"

class CMultiplayerScreen : public CFrontEndScreen {
public:
    CMultiplayerScreen();
    // Called before every run with the net mode (0 choose, 1 host, 2 join), the player count
    // and the host address.
    void Reset(int32_t netMode, int32_t playerCount, uint32_t hostAddress);
    // Tells the matchmaking program; false when it is not there.
    bool SendToMatcher(int32_t number, bool force, const char* text);

    int32_t GetNetMode() const { return m_netMode; }
    int32_t GetPlayerCount() const { return m_playerCount; }

private:
    int32_t m_netMode = 0;
    int32_t m_playerCount = 8;
    uint32_t m_hostAddress = 0;
};

extern CMultiplayerScreen* g_pMultiplayerScreen;
