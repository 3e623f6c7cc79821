// The hub's side of the music choice: what it reads of the place shown, and its three entries.
#include "2DLib/FrameClock.h"
#include "2DLib/ScreenList.h"
#include "app/OptionsScreen.h"
#include "commands/GameSettings.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/FastForwardScreen.h"
#include "gamescreen/GameScreenObjects.h"
#include "gamescreen/MusicChoice.h"
#include "maps/NavMap.h"
#include "seabattle/BattleTable.h"
#include "townview/LightningView.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {

// The byte of the game settings' options that holds the music volume.
constexpr int32_t kMusicVolumeOption = 2;

// The description record the world assigns to a town, or null.
const TownMapInfo* TownRecord(uint32_t town) {
    if (town >= g_World.GetTownCount() || town >= MAX_TOWNS) return nullptr;
    const uint8_t letter = g_World.townLetters[town];
    return letter < TOWN_SLOTS ? &townMapInfoTable[letter] : nullptr;
}

} // namespace

MusicPlace ReadMusicPlace() {
    MusicPlace place;
    const CScreen* front = g_ScreenList.GetActiveScreen();
    const bool frontIsSea = front && (front == g_pOptionsScreen || front == g_pShipOverviewScreen);
    place.seaScreen = frontIsSea || (g_pNavMap && g_pNavMap->IsVisible());
    const CLightningView* view = g_pLightningView;
    place.viewVisible = view && view->IsVisible();
    place.viewTown = view ? view->GetTownIndex() : kViewNoTown;
    place.townCount = g_World.GetTownCount();
    // The region of the shown town's record; a town without one draws the first title.
    const TownMapInfo* record = TownRecord(place.viewTown);
    place.townRegion = record ? record->region : 0xFF;
    place.battleShown = g_BattleTable.shownBattle != BATTLE_NONE;
    place.rainShown = view && view->IsRainShown();
    place.winterStage = view ? view->GetWinterStage() : 0;
    place.tinted = view && view->IsAtmosphereTinted();
    place.month = g_World.month;
    place.musicOn = g_GameSettings.options[kMusicVolumeOption] != 0;
    return place;
}

void CGameScreen::UpdateMusic() {
    m_musicChoice.Update(ReadMusicPlace(), g_FrameClock.frameTime);
}

void CGameScreen::SwitchMusic(int32_t situation, bool stopSamples, bool force) {
    m_musicChoice.Switch(situation, stopSamples, force, ReadMusicPlace(), g_FrameClock.frameTime);
}

void CGameScreen::PlayRegionMusic(uint32_t town) {
    const TownMapInfo* record = TownRecord(town & 0xFF);
    if (!record) return;
    MusicTitle title;
    title.file = record->musicName;
    title.loudness = record->musicVolume;
    m_musicChoice.PlayTownTitle(title, g_FrameClock.frameTime);
}
