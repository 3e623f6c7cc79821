// Every global singleton of the simulation, in the order the start-up builds them: being in one
// file fixes that order. The interface's own follow in app/Globals.cpp; none of these depends on
// them. Each has its own reset, which the tests use to start clean.
#include "2DLib/FrameClock.h"
#include "2DLib/IniCache.h"
#include "commands/GameSettings.h"
#include "commands/LobbyRoster.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "seabattle/BattleTable.h"
#include "world/ExplorationMask.h"
#include "world/MissionCatalogue.h"
#include "world/NameLists.h"
#include "world/PriceTable.h"
#include "world/ProductionSlot.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

CIniCache g_IniCache;
CPriceTable g_priceTable;
WorkerDemandQueue g_workerDemandQueue{};
CWorld g_World;
TownMapInfo townMapInfoTable[TOWN_SLOTS];
CNameLists g_NameLists;
ExplorationMask g_SharedExploration{ExplorationMask::SharedTag{}};
CMissionCatalogue g_MissionCatalogue;
CFleetManager g_FleetManager;
CRouteStore g_RouteStore;
CSeaNavigation* g_SeaNavigation = nullptr;
CEventQueue g_EventQueue;
CMessageQueue g_MessageQueue;
GameSettings g_GameSettings;
CSession g_Session;
CLobbyRoster g_LobbyRoster;
CStatHistory g_StatHistory;
CBattleTable g_BattleTable;
CFrameClock g_FrameClock;
