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
#include "app/CampaignScreen.h"
#include "app/CreditsScreen.h"
#include "app/GameEndScreen.h"
#include "app/GameSettingsScreen.h"
#include "app/HomeTownScreen.h"
#include "app/LoadSaveScreen.h"
#include "app/MainMenuScreen.h"
#include "app/MessageBoxScreen.h"
#include "app/MissionScreen.h"
#include "app/MultiplayerScreen.h"
#include "app/NewGameScreen.h"
#include "app/OptionsScreen.h"
#include "app/SoundSystem.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/AutoRoute.h"
#include "fleet/FleetManager.h"
#include "fleet/SeaNavigation.h"
#include "gamescreen/AutoTradeParchment.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/TradeParchment.h"
#include "maps/NavMap.h"
#include "maps/SeaMap.h"
#include "seabattle/BattleTable.h"
#include "seabattle/HarbourScene.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenuBase.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "world/ExplorationMask.h"
#include "world/MissionCatalogue.h"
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
ExplorationMask g_SharedExploration{ExplorationMask::SharedTag{}};
CMissionCatalogue g_MissionCatalogue;
CFleetManager g_FleetManager;
CRouteStore g_RouteStore;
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
// Created by the session loop after start-up.
CSoundSystem* g_pSoundSystem = nullptr;
// Goods indices in the order lists show them; the start-up sorts them by name.
uint8_t GoodsDisplayOrder[24] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
// The game's own message box, created by the main menu's load.
CMessageBoxScreen* g_pMessageBoxScreen = nullptr;
// The main window's main menu, set by the start-up.
CMainMenuScreen* g_pMainMenu = nullptr;
// The other front-end screens, created by the main menu's load; the tooltips option's mirror.
COptionsScreen* g_pOptionsScreen = nullptr;
CLoadSaveScreen* g_pLoadSaveScreen = nullptr;
CCreditsScreen* g_pCreditsScreen = nullptr;
CMissionScreen* g_pMissionScreen = nullptr;
CCampaignScreen* g_pCampaignScreen = nullptr;
CGameEndScreen* g_pGameEndScreen = nullptr;
CMultiplayerScreen* g_pMultiplayerScreen = nullptr;
uint8_t g_TooltipsEnabled = 1;
// The new-game screen and the screens it opens, created by the main menu's load.
CNewGameScreen* g_pNewGameScreen = nullptr;
CGameSettingsScreen* g_pGameSettingsScreen = nullptr;
CHometownScreen* g_pHometownScreen = nullptr;
// The in-game hub (start-up to shutdown) and the in-game windows it creates per game.
CGameScreen* g_pGameScreen = nullptr;
CQuorlenButton g_DialogButtons[6];
int32_t* g_pClose2DOffs = nullptr;
CPackedTexture* g_HubIcons[kHubIconCount] = {};
CLightningView* g_pLightningView = nullptr;
CSeaMap* g_pSeaMap = nullptr;
CTownMap* g_pTownMap = nullptr;
CNavMap* g_pNavMap = nullptr;
CShipList* g_pShipList = nullptr;
CSideMenu_Ship* g_pSideMenuShip = nullptr;
// The parchments' shared look, the text parchment and the side menus' shared state.
DialogStyle g_DialogStyle;
CDialogParchment* g_pDialogParchment = nullptr;
CTradeParchment* g_pTradeParchment = nullptr;
CAutoTradeParchment* g_pAutoTradeParchment = nullptr;
MenuBaseShared g_MenuBase;
