#include "maps/NavMap.h"

#include <cstring>

#include "commands/Session.h"

void CNavMap::InitKontorTowns() {
    g_Session.MarkKontorTowns(m_kontorTowns, kNavMapTowns);
}

void CNavMap::ResetState() {
    m_centreX = m_centreY = 0;
    m_fullRefresh = true;
}
