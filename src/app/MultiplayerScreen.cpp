#include "app/MultiplayerScreen.h"

namespace {
constexpr int32_t kPictureSection = 4;
} // namespace

CMultiplayerScreen::CMultiplayerScreen() : CFrontEndScreen(kPictureSection, "Multiplayer", false) {
    SetNotice("(no network games found)");
}

void CMultiplayerScreen::Reset(int32_t netMode, int32_t playerCount, uint32_t hostAddress) {
    m_netMode = netMode;
    m_playerCount = playerCount;
    m_hostAddress = hostAddress;
    Invalidate();
}

bool CMultiplayerScreen::SendToMatcher(int32_t, bool, const char*) {
    return false;
}
