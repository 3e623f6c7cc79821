#include "seabattle/BattleTable.h"

CBattleTable g_BattleTable;

void CBattleTable::CountDownRecentSights(uint32_t) {}
