// Every global singleton of the program, in the order the start-up builds them: being in one
// file fixes that order. Each has its own reset, which the tests use to start clean.
#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/QuorlenEditBox.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/SoundEffectList.h"
#include "2DLib/TextureCollection.h"
#include "2DLib/TextureList.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "seabattle/BattleTable.h"
#include "seabattle/HarbourScene.h"
#include "world/NameLists.h"
#include "world/PriceTable.h"
#include "world/ProductionSlot.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

CIniCache g_IniCache;
DisplaySettings g_DisplaySettings;
CPriceTable g_priceTable;
WorkerDemandQueue g_workerDemandQueue{};
CWorld g_World;
TownMapInfo townMapInfoTable[TOWN_SLOTS];
CNameLists g_NameLists;
CFleetManager g_FleetManager;
CSeaNavigation* g_SeaNavigation = nullptr;
CEventQueue g_EventQueue;
CMessageQueue g_MessageQueue;
GameSettings g_GameSettings;
CSession g_Session;
CStatHistory g_StatHistory;
CBattleTable g_BattleTable;
CHarbourScene g_HarbourScene;
CFrameClock g_FrameClock;
FrameState g_FrameState;
uint8_t g_KeyTable[256] = {};
POINT g_MousePos{0, 0};
POINT g_LastPressPos{-1, -1};
CScreenList g_ScreenList;
bool g_TextInputActive = false;
CTextureList g_TextureList;
CRynFont g_Fonts[kFontCount];
CTextureCollection g_DecorativeLetters;
ParchmentState g_Parchments;
// Published and created by the sound system when it opens its output.
HDIGDRIVER g_InterfaceSoundDriver = nullptr;
CSoundEffectList* g_pSoundEffectList = nullptr;
