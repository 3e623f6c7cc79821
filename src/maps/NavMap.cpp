#include "maps/NavMap.h"

#include <cstring>

#include "commands/Session.h"
#include "gamescreen/GameScreen.h"

bool CNavMap::SetVisible(bool visible) {
    if (visible && !IsVisible() && g_pGameScreen) g_pGameScreen->SwitchMusic(kMusicSituationSea, true, false);
    return CDrawable::SetVisible(visible);
}

void CNavMap::InitKontorTowns() {
    g_Session.MarkKontorTowns(m_kontorTowns, kNavMapTowns);
}

void CNavMap::ResetState() {
    m_centreX = m_centreY = 0;
    m_fullRefresh = true;
}
