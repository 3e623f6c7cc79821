/*
 * Turns one "Campaign_" section of the missions ini into a list of quests and starts the selected
 * one, as a campaign game of one mission or as a tutorial chapter. Prepare fills the entry list
 * and m_missions in step, so one index serves both, and Start picks the path by the number stored
 * there. Both paths load a prepared game through the shared load/save screen and set up play on
 * the loaded world afterwards. The result is -3 once the game is ready and -1 when the load
 * failed.
 */
#include "app/MissionScreen.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "2DLib/IniCache.h"
#include "2DLib/ScreenList.h"
#include "app/LoadSaveScreen.h"
#include "app/OptionsScreen.h"
#include "app/SoundSystem.h"
#include "app/TutorialWindow.h"
#include "commands/GameSettings.h"
#include "commands/NewGameSetup.h"
#include "commands/Session.h"
#include "events/ScheduledEvent.h"
#include "maps/NavMap.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/MissionCatalogue.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {
std::string IniString(const char* section, const std::string& key) {
    // The text is copied out of the buffer up to its first null, so the result outlives the
    // buffer.
    std::vector<char> buffer(4096);
    g_IniCache.GetString(section, key.c_str(), "", buffer.data(), static_cast<uint32_t>(buffer.size()),
                         kMissionsIni);
    return std::string(buffer.data());
}
} // namespace

CMissionScreen::CMissionScreen() : CQuestChoiceScreen(10, "Choose mission", false) {}

bool CMissionScreen::Load(const char* file, int32_t number) {
    const bool ok = CQuestChoiceScreen::Load(file, number);
    // Forgets the section shown last, so the next Prepare selects entry 0 again even for the same
    // section.
    m_lastSection = -1;
    return ok;
}

void CMissionScreen::Prepare(int32_t section) {
    LoadMissionPictures();
    ShowLoadingWidgets(false);
    const std::string name = "Campaign_" + std::to_string(section);
    m_title = IniString(name.c_str(), "Name");
    // The count is held to 0 to 1000: -5 gives an empty list, 5000 reads 1000 quests.
    const int32_t count = std::clamp(g_IniCache.GetInt(name.c_str(), "QuestCount", 0, kMissionsIni), 0, 1000);
    std::vector<QuestEntry> quests;
    m_missions.clear();
    for (int32_t j = 0; j < count; ++j) {
        const std::string n = std::to_string(j);
        // The game settings keep the section's number in one byte.
        const int32_t mission =
            g_IniCache.GetInt(name.c_str(), ("QuestMission_" + n).c_str(), 0, kMissionsIni);
        // A number is pushed for every quest, which keeps the indices equal to those of the
        // entries. Numbers outside 1 to 255 become 0 and so mean a chapter; 300 would turn into 44
        // in StartMission's one-byte cast.
        m_missions.push_back(mission >= 1 && mission <= 255 ? mission : 0);
        quests.push_back(MakeQuestEntry(
            IniString(name.c_str(), "QuestName_" + n), IniString(name.c_str(), "QuestText_" + n),
            g_IniCache.GetInt(name.c_str(), ("QuestTexture_" + n).c_str(), -1, kMissionsIni)));
    }
    SetEntries(std::move(quests));
    // Entry 0 is selected only when the section changes; preparing the same section again leaves
    // the selection alone here.
    if (section != m_lastSection) SelectEntry(0);
    m_lastSection = section;
    ResetParts();
}

int32_t CMissionScreen::GetQuestMission(int32_t quest) const {
    // An index off the list, such as -1 or any index of an empty list, gives 0.
    return quest >= 0 && quest < static_cast<int32_t>(m_missions.size())
               ? m_missions[static_cast<size_t>(quest)]
               : 0;
}

int32_t CMissionScreen::Start() {
    const int32_t mission = GetQuestMission(m_selected);
    return mission ? StartMission(mission) : StartChapter();
}

// A campaign of one mission: the prepared game named after the section, its letters and
// mission events cleared, then the section's missions scheduled afresh. As a campaign game it
// is saved and loaded with the campaigns, never over the prepared games.
int32_t CMissionScreen::StartMission(int32_t section) {
    if (g_pSoundSystem) g_pSoundSystem->FadeOutMusic();
    ShowLoadingWidgets(true);
    if (g_pLoadSaveScreen) {
        g_pLoadSaveScreen->ShowLoadingPicture(0);
        g_pLoadSaveScreen->SetSource(4);
    }
    // Section 7 loads the prepared game named "7".
    const std::string name = std::to_string(section);
    int32_t speed = static_cast<int32_t>(g_GameSettings.gameSpeed);
    // The speed goes through the options: stored before the load and read back after it, so what
    // the option holds then is what counts. Without an options screen the present speed is used.
    if (g_pOptionsScreen) g_pOptionsScreen->GetOptions()[OPT_ZEIT] = speed;
    // A missing load screen counts as a failed load.
    if (!g_pLoadSaveScreen || !g_pLoadSaveScreen->LoadGame(name.c_str(), GAMEKIND_MISSION)) {
        ReportFailedStart();
        return -1;
    }
    if (g_pOptionsScreen) speed = g_pOptionsScreen->GetOption(OPT_ZEIT);
    // Must follow LoadGame, since the missions are scheduled in the loaded world. The cast loses
    // nothing, because Prepare lets only 1 to 255 through.
    StartCampaignGame(static_cast<uint8_t>(section), static_cast<uint32_t>(speed));
    ApplyNewGameSettings(&g_GameSettings);
    return -3;
}

int32_t CMissionScreen::StartChapter() {
    if (g_pSoundSystem) g_pSoundSystem->FadeOutMusic();
    ShowLoadingWidgets(true);
    if (g_pLoadSaveScreen) g_pLoadSaveScreen->ShowLoadingPicture(0);

    // The global owns the strip, so that of an earlier chapter is deleted before it is replaced;
    // deleting null does nothing.
    delete g_pTutorialWindow;
    g_pTutorialWindow = new CTutorialWindow();
    // The selected row is also the chapter's number, so the quests of the section and the chapters
    // of the tutorial file must stand in the same order.
    const std::string name = CTutorialWindow::GetSaveGame(kTutorialIni, m_selected);
    const bool chapterLoaded = g_pTutorialWindow->Load(kTutorialIni, m_selected);
    if (g_pLoadSaveScreen) g_pLoadSaveScreen->SetSource(3);
    // The tests run in this order so that a chapter that did not load never reaches LoadGame.
    if (!chapterLoaded || !g_pLoadSaveScreen ||
        !g_pLoadSaveScreen->LoadGame(name.c_str(), GAMEKIND_MISSION)) {
        // Nothing of the tutorial stays behind a start that did not happen.
        delete g_pTutorialWindow;
        g_pTutorialWindow = nullptr;
        ReportFailedStart();
        return -1;
    }
    g_GameSettings.gameKind = GAMEKIND_MISSION;
    g_GameSettings.byte20 = 0;
    g_pTutorialWindow->StartChapterMission();

    const uint16_t local = g_Session.localMerchantIndex;
    if (local < g_World.merchantCount) {
        const uint8_t town = g_World.merchants[local].homeTown;
        if (g_pLightningView && !g_pLightningView->IsTownShown() && town < g_World.townCount)
            g_pLightningView->EnterTown(town, false, false, true, true);
        // The map is centred even when the town view is absent or already open; the index need
        // only lie within the table.
        if (g_pNavMap && town < TOWN_SLOTS)
            g_pNavMap->CenterOn(townMapInfoTable[town].eventSymbolX, townMapInfoTable[town].eventSymbolY);
    }
    g_pTutorialWindow->Show();
    return -3;
}
