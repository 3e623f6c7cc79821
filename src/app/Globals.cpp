// Every global singleton of the interface, in the order the start-up builds them: being in one
// file fixes that order. The simulation's own are in world/SimulationGlobals.cpp. Each has its
// own reset, which the tests use to start clean.
#include "2DLib/DisplaySetup.h"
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
#include "app/TutorialWindow.h"
#include "app/MultiplayerScreen.h"
#include "app/NewGameScreen.h"
#include "app/OptionsScreen.h"
#include "app/SoundSystem.h"
#include "app/AnimationPopup.h"
#include "app/InteriorAnimation.h"
#include "app/VideoParchment.h"
#include "gamescreen/AutoTradeParchment.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/TradeParchment.h"
#include "maps/NavMap.h"
#include "maps/SeaMap.h"
#include "seabattle/HarbourScene.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenuBase.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "buildings/ArsenalDialog.h"
#include "buildings/BankParchment.h"
#include "buildings/BathHouseParchment.h"
#include "buildings/CelebrationDialog.h"
#include "buildings/ChapelDialog.h"
#include "buildings/ChurchParchment.h"
#include "buildings/ExpeditionParchment.h"
#include "buildings/GuildParchment.h"
#include "buildings/HospitalDialog.h"
#include "buildings/KontorParchment.h"
#include "buildings/LandTradeParchment.h"
#include "buildings/MarketHallParchment.h"
#include "buildings/MintDialog.h"
#include "buildings/RivalKontorDialog.h"
#include "buildings/SchoolDialog.h"
#include "buildings/ShipyardParchment.h"
#include "buildings/SmithyParchment.h"
#include "buildings/TavernParchment.h"
#include "buildings/TownGateParchment.h"
#include "buildings/TownHallParchment.h"
#include "buildings/TownInfoDialog.h"
#include "buildings/WellDialog.h"
#include "gamescreen/GameScreenObjects.h"
#include "sidemenus/SideMenu_Bank.h"
#include "sidemenus/SideMenu_BathHouse.h"
#include "sidemenus/SideMenu_Build.h"
#include "sidemenus/SideMenu_Business.h"
#include "sidemenus/SideMenu_Church.h"
#include "sidemenus/SideMenu_Dwelling.h"
#include "sidemenus/SideMenu_Guild.h"
#include "sidemenus/SideMenu_Infos.h"
#include "sidemenus/SideMenu_Kontor.h"
#include "sidemenus/SideMenu_LandTrade.h"
#include "sidemenus/SideMenu_MarketHall.h"
#include "sidemenus/SideMenu_Shipyard.h"
#include "sidemenus/SideMenu_Smithy.h"
#include "sidemenus/SideMenu_Statistik.h"
#include "sidemenus/SideMenu_Tavern.h"
#include "sidemenus/SideMenu_TownGate.h"
#include "sidemenus/SideMenu_TownHall.h"
#include "sidemenus/SideMenu_Warehouse.h"

DisplaySettings g_DisplaySettings;
CHarbourScene g_HarbourScene;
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
// The tutorial strip while a tutorial game runs, created by the mission choice.
CTutorialWindow* g_pTutorialWindow = nullptr;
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
// The rest of the in-game windows the hub creates per game (null outside a game).
CCreateConvoyParchment* g_pCreateConvoyParchment = nullptr;
CCrewTransferParchment* g_pCrewTransferParchment = nullptr;
CCitizenStatsParchment* g_pCitizenStatsParchment = nullptr;
CShipNamingDialog* g_pShipNamingDialog = nullptr;
CShipOverviewScreen* g_pShipOverviewScreen = nullptr;
CAnimationPopup* g_pAnimationPopup = nullptr;
CVideoParchment* g_pVideoParchment = nullptr;
CInteriorAnimation* g_pInteriorAnimation = nullptr;
CSideMenu_Build* g_pSideMenu_Build = nullptr;
CSideMenu_Shipyard* g_pSideMenu_Shipyard = nullptr;
CSideMenu_Dwelling* g_pSideMenu_Dwelling = nullptr;
CSideMenu_Kontor* g_pSideMenu_Kontor = nullptr;
CSideMenu_Business* g_pSideMenu_Business = nullptr;
CSideMenu_MarketHall* g_pSideMenu_MarketHall = nullptr;
CSideMenu_Tavern* g_pSideMenu_Tavern = nullptr;
CSideMenu_Guild* g_pSideMenu_Guild = nullptr;
CSideMenu_Bank* g_pSideMenu_Bank = nullptr;
CSideMenu_TownHall* g_pSideMenu_TownHall = nullptr;
CSideMenu_BathHouse* g_pSideMenu_BathHouse = nullptr;
CSideMenu_Smithy* g_pSideMenu_Smithy = nullptr;
CSideMenu_Church* g_pSideMenu_Church = nullptr;
CSideMenu_TownGate* g_pSideMenu_TownGate = nullptr;
CSideMenu_LandTrade* g_pSideMenu_LandTrade = nullptr;
CSideMenu_Warehouse* g_pSideMenu_Warehouse = nullptr;
CShipyardParchment* g_pShipyardParchment = nullptr;
CChurchParchment* g_pChurchParchment = nullptr;
CTavernParchment* g_pTavernParchment = nullptr;
CMarketHallParchment* g_pMarketHallParchment = nullptr;
CKontorParchment* g_pKontorParchment = nullptr;
CBankParchment* g_pBankParchment = nullptr;
CExpeditionParchment* g_pExpeditionParchment = nullptr;
CGuildParchment* g_pGuildParchment = nullptr;
CTownHallParchment* g_pTownHallParchment = nullptr;
CBathHouseParchment* g_pBathHouseParchment = nullptr;
CSmithyParchment* g_pSmithyParchment = nullptr;
CTownGateParchment* g_pTownGateParchment = nullptr;
CLandTradeParchment* g_pLandTradeParchment = nullptr;
CArsenalDialog* g_pArsenalDialog = nullptr;
CTownInfoDialog* g_pTownInfoDialog = nullptr;
CRivalKontorDialog* g_pRivalKontorDialog = nullptr;
CCelebrationDialog* g_pCelebrationDialog = nullptr;
CHospitalDialog* g_pHospitalDialog = nullptr;
CWellDialog* g_pWellDialog = nullptr;
CSchoolDialog* g_pSchoolDialog = nullptr;
CChapelDialog* g_pChapelDialog = nullptr;
CMintDialog* g_pMintDialog = nullptr;
// The messages and statistics side menus: built with the hub and kept until it goes.
CSideMenu_Infos* g_pSideMenuInfos = nullptr;
CSideMenu_Statistik* g_pSideMenuStatistik = nullptr;
