// Every global singleton of the program, in the order the start-up builds them: being in one
// file fixes that order. Each has its own reset, which the tests use to start clean.
#include "2DLib/DisplaySetup.h"
#include "2DLib/IniCache.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleTable.h"
#include "seabattle/HarbourScene.h"
#include "world/PriceTable.h"
#include "world/ProductionSlot.h"
#include "world/World.h"

CIniCache g_IniCache;
DisplaySettings g_DisplaySettings;
CPriceTable g_priceTable;
WorkerDemandQueue g_workerDemandQueue{};
CWorld g_World;
CFleetManager g_FleetManager;
CEventQueue g_EventQueue;
CMessageQueue g_MessageQueue;
CSession g_Session;
CStatHistory g_StatHistory;
CBattleTable g_BattleTable;
CHarbourScene g_HarbourScene;
