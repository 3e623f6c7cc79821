#include "seabattle/BattleTable.h"

void CBattleTable::CountDownRecentSights(uint32_t) {}
