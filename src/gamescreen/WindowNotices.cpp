/*
 * Passes each notice on to the window, map or scene it concerns, reached through global pointers
 * that are tested on every call. Most methods only forward; the larger ones switch between town
 * view and sea chart, or fill a text request and hand it to the dialog window. Queries answer from
 * the same pointers, so a missing window gives a definite "no" instead of an error. The harbour
 * scene is a global object and needs no such test. Nothing is queued: a notice that finds no
 * window is not repeated when one appears later.
 */
#include "gamescreen/WindowNotices.h"

#include <cstdio>

#include "2DLib/ParchmentBase.h"
#include "app/MessageBoxScreen.h"
#include "app/MultiplayerScreen.h"
#include "app/SoundSystem.h"
#include "app/VideoParchment.h"
#include "buildings/GuildParchment.h"
#include "buildings/TownHallParchment.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "maps/NavMap.h"
#include "maps/SeaMap.h"
#include "seabattle/HarbourScene.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenu_Infos.h"
#include "sidemenus/SideMenu_Ship.h"
#include "sidemenus/SideMenu_Statistik.h"
#include "townview/Kutsche.h"
#include "townview/LightningView.h"

namespace {
// Code of a ship that left its owner or the world.
constexpr uint32_t kShipGone = 23;
// The new-letter sound and its place in the middle.
constexpr int32_t kLetterSample = 6000;
// Passed to PlaySample by PlayLetterSound as the sound's position between left and right.
constexpr int16_t kCentrePan = 64;
// Town-view places from this index on are sea-battle places.
constexpr uint8_t kFirstBattlePlace = 128;
} // namespace

uint8_t CWindowNotices::ShownTown() const {
    return g_pLightningView ? g_pLightningView->GetTownIndex() : kNoShownTown;
}

// The coordinates are taken to belong to the town on show; no town number comes with them, so the
// sender has to compare with ShownTown first.
void CWindowNotices::ShownBuildingPlaced(uint32_t x, uint32_t y, uint32_t kind, int32_t value,
                                         uint32_t owner) {
    if (g_pLightningView) g_pLightningView->PlaceBuilding(x, y, kind, value, owner);
}

void CWindowNotices::ShownBuildingProgress(uint32_t x, uint32_t y, int32_t done, int32_t total) {
    // The closing 0 marks ordinary building progress; ShownBuildingBurning uses the same call with
    // 1.
    if (g_pLightningView) g_pLightningView->SetBuildingProgress(x, y, done, total, 0);
}

void CWindowNotices::ShownBuildingRemoved(uint32_t x, uint32_t y) {
    if (g_pLightningView) g_pLightningView->ShowBuildingCollapse(x, y);
}

void CWindowNotices::ShownTownChanged() {
    if (g_pLightningView) g_pLightningView->RedrawAll();
}

void CWindowNotices::ShownSiteMarkers(const std::vector<SiteMarker>& markers) {
    if (g_pLightningView) g_pLightningView->SetSiteMarkers(markers);
}

void CWindowNotices::SiegeEntersView(uint8_t town) {
    // Compared with the town the view shows, because the siege has yet to be entered. The two camp
    // notices below compare with the siege's own town instead.
    if (g_pLightningView && g_pLightningView->GetTownIndex() == town) g_pLightningView->Siege().Enter(town);
}

void CWindowNotices::SiegeCampShown(uint8_t town, bool pitched) {
    // A camp notice for a town other than the one the siege display was entered for is ignored.
    if (g_pLightningView && g_pLightningView->Siege().Town() == town)
        g_pLightningView->Siege().ShowCamp(pitched);
}

void CWindowNotices::SiegeCampStruck(uint8_t town) {
    if (g_pLightningView && g_pLightningView->Siege().Town() == town) g_pLightningView->Siege().StrikeCamp();
}

void CWindowNotices::HarbourTick() {
    g_HarbourScene.Tick();
    // Trips are synchronised only while at least one wagon is in the list.
    if (CKutsche::Head()) CKutsche::SyncTripProgress();
}

void CWindowNotices::HarbourConvoysChanged(uint16_t town) {
    // A member freed from its convoy may take a berth the convoy's rule kept it out of.
    if (town >= HARBOUR_NO_TOWN || g_HarbourScene.town != town) return;
    // The scene leaves the town and takes it up again, so the berths are given out anew instead of
    // the scene being asked for the town it already has. The order matters: the other way round it
    // would end without a town.
    g_HarbourScene.SetTown(HARBOUR_NO_TOWN, 1);
    g_HarbourScene.SetTown(town, 0);
}

void CWindowNotices::ShipSailsOut(uint16_t ship, uint8_t mode) {
    g_HarbourScene.SailShipOut(ship, mode);
}

void CWindowNotices::ShipSailsIn(uint16_t ship) {
    g_HarbourScene.SailShipIn(ship);
}

void CWindowNotices::ShipAnchored(uint16_t ship) {
    g_HarbourScene.AnchorShip(ship);
}

void CWindowNotices::ShipRemoved(uint16_t ship) {
    // The ship menu and the ship list are told separately, since either may exist without the
    // other.
    if (g_pSideMenuShip) g_pSideMenuShip->OnShipRemoved(ship, kShipGone);
    if (g_pShipList) g_pShipList->OnShipEvent(ship, kShipGone);
}

void CWindowNotices::ExplorationChanged(uint32_t merchant) {
    if (g_pGuildParchment) g_pGuildParchment->OnExplorationChanged(merchant);
}

void CWindowNotices::ShipMenuSelectionChanged() {
    if (g_pSideMenuShip) g_pSideMenuShip->RefreshSelection();
}

void CWindowNotices::ShipRouteEdited() {
    if (g_pSideMenuShip) g_pSideMenuShip->InvalidateList();
}

void CWindowNotices::ConvoyRemoved(uint16_t convoy) {
    if (g_pSideMenuShip) g_pSideMenuShip->OnConvoyRemoved(convoy);
}

void CWindowNotices::ShipStateChanged(uint16_t ship, uint32_t state) {
    // Uses the same entry as ShipRemoved, so a state of 23 would be read by the list as a ship
    // that is gone.
    if (g_pShipList) g_pShipList->OnShipEvent(ship, state);
}

void CWindowNotices::ShipRouteDropped(uint16_t ship) {
    if (g_pNavMap) g_pNavMap->DropShipRoute(ship);
}

void CWindowNotices::SeaViewChanged() {
    if (g_pNavMap) g_pNavMap->InvalidateView();
}

bool CWindowNotices::EventVideosShown() const {
    return g_pVideoParchment != nullptr;
}

void CWindowNotices::EventVideo(uint32_t kind, uint32_t first, uint32_t second) {
    // Goes through the variant with texts, so the range check on the kind stands in one place.
    EventVideoTexts(kind, first, second, "", "");
}

void CWindowNotices::EventVideoTexts(uint32_t kind, uint32_t first, uint32_t second, const char* text1,
                                     const char* text2) {
    // The kind is compared while still unsigned, so a huge value cannot slip through as a negative
    // number. kVideoFilmKind itself is still accepted. The other two values are cut to 16 bits,
    // which callers have to allow for: 65541 would arrive as 5.
    if (g_pVideoParchment && kind <= static_cast<uint32_t>(kVideoFilmKind))
        g_pVideoParchment->RequestEventVideo(static_cast<int32_t>(kind), static_cast<uint16_t>(first),
                                             static_cast<uint16_t>(second), text1, text2);
}

void CWindowNotices::GameEnded(bool won, uint32_t winner) {
    // The end video hands the player's choice to the game-end screen; without the video window
    // the end screen shows the outcome and the game goes on afterwards with its clock stopped.
    if (g_pVideoParchment) return;
    if (g_pGameScreen) g_pGameScreen->RequestGameEnd(won, static_cast<uint8_t>(winner), false, true);
}

void CWindowNotices::MissionText(const char* text) {
    // Unlike ShowPlayerText this does not ask whether the dialog is already showing, so a mission
    // text is handed over even then.
    if (!g_pDialogParchment || !text) return;
    ParchmentTextRequest request;
    request.text = text;
    g_pDialogParchment->ShowText(request);
}

void CWindowNotices::OpenLettersAtUnread() {
    if (g_pSideMenuInfos) g_pSideMenuInfos->OpenAtUnread();
}

void CWindowNotices::ShownBuildingBurning(uint32_t x, uint32_t y, int32_t strength) {
    // The strength takes the place of the work done, on a fixed scale of 50: a strength of 25 is
    // passed as half.
    if (g_pLightningView) g_pLightningView->SetBuildingProgress(x, y, strength, 50, 1);
}

void CWindowNotices::ShownBuildingBurntDown(uint32_t, uint32_t) {
    // The place is not used; the whole view is redrawn rather than the one building.
    if (g_pLightningView) g_pLightningView->RedrawAll();
}

void CWindowNotices::WagonShown(uint16_t trip) {
    // The trip number is the wagon's link to its owner, and WagonReleased later uses that number
    // to undo the link.
    if (g_pLightningView) g_pLightningView->SpawnCreature(0, 0, CKutsche::kType, trip, 0);
}

void CWindowNotices::WagonReleased(uint16_t trip) {
    CKutsche::DropOwner(trip);
}

void CWindowNotices::ShipLostFromSight(uint16_t ship) {
    if (g_pNavMap) g_pNavMap->AddEventMarker(ship);
}

void CWindowNotices::ShipSighted(uint16_t ship, int16_t x, int16_t y, bool withSound) {
    // The sound needs the navigation map and the caller's wish; the marker on the sea map below
    // depends on neither.
    if (g_pNavMap && withSound) g_pNavMap->PlayMapSound(2, ship, x, y, 0);
    if (g_pSeaMap) g_pSeaMap->AddEventMarker(x, y);
}

void CWindowNotices::ShipCapacityChanged(uint32_t count) {
    if (g_pNavMap) g_pNavMap->ResizeShipRouteCache(count);
}

void CWindowNotices::TownAdded() {
    // The navigation map's tables and the sea map's marker are updated independently, so one map
    // alone is also kept up to date.
    if (g_pNavMap) g_pNavMap->GrowTownTables();
    if (g_pSeaMap) g_pSeaMap->AddNewestTownMarker();
}

bool CWindowNotices::BattleMarkerSet(uint32_t battle, int32_t x, int32_t y) {
    // Tells the caller that no marker was set, so it does not count on one. When one is set, the
    // battle number is the key by which BattleMarkerRemoved finds it.
    if (!g_pNavMap) return false;
    g_pNavMap->AddBattleMarker(static_cast<int32_t>(battle), x, y);
    return true;
}

void CWindowNotices::BattleMarkerRemoved(uint32_t battle) {
    if (g_pNavMap) g_pNavMap->RemoveMarker(static_cast<int32_t>(battle));
}

void CWindowNotices::LobbySlotChanged(uint32_t slot) {
    if (g_pMultiplayerScreen) g_pMultiplayerScreen->InvalidateSlotRow(slot);
}

void CWindowNotices::LobbyPlayerPanelChanged() {
    if (g_pMultiplayerScreen) g_pMultiplayerScreen->InvalidatePlayerPanel();
}

void CWindowNotices::LobbyMerchantTaken(uint32_t slot) {
    if (g_pMultiplayerScreen) g_pMultiplayerScreen->OnMerchantTaken(slot);
}

void CWindowNotices::LobbyRosterChanged() {
    if (g_pMultiplayerScreen) g_pMultiplayerScreen->UpdateStartButton();
}

void CWindowNotices::LobbyChatLineAdded(bool droppedOldest) {
    if (g_pMultiplayerScreen) g_pMultiplayerScreen->OnChatLineAdded(droppedOldest);
}

void CWindowNotices::NetworkGameStarted() {
    if (g_pMultiplayerScreen) g_pMultiplayerScreen->StartGame();
}

void CWindowNotices::LobbyLeft(int32_t errorCode) {
    if (!g_pMultiplayerScreen) return;
    // A negative code means leaving without a message. The error is shown before Leave, while the
    // lobby screen is still in place.
    if (errorCode >= 0) g_pMultiplayerScreen->ShowNetworkError(errorCode);
    g_pMultiplayerScreen->Leave();
}

void CWindowNotices::SaveFailed(const char* name) {
    if (!g_pMessageBoxScreen) return;
    // The fixed words take 32 characters and the end mark one, so a name of up to 31 characters
    // fits whole; a longer one is cut by snprintf and takes the end of the sentence with it.
    char line2[64];
    std::snprintf(line2, sizeof line2, "The savegame '%s' was not written.", name ? name : "");
    g_pMessageBoxScreen->SetMessage("The game has not been saved!", line2, kMessageBoxOk);
    g_pMessageBoxScreen->DoModal();
}

void CWindowNotices::GameSaved(const char* name) {
    if (!g_pGameScreen) return;
    // Here the fixed words take 17 characters, which leaves room for a name of up to 46.
    char line[64];
    std::snprintf(line, sizeof line, "Game saved as '%s'.", name ? name : "");
    g_pGameScreen->AddNewsLine(line);
}

bool CWindowNotices::PlayerViewsExist() const {
    // Both views are required; one alone counts as not ready.
    return g_pNavMap && g_pLightningView;
}

bool CWindowNotices::NavMapShown() const {
    return g_pNavMap && g_pNavMap->IsVisible();
}

void CWindowNotices::RemoveNewestNews(uint32_t count) {
    if (!g_pGameScreen) return;
    // Takes away one line per round, so a count of 0 changes nothing.
    for (uint32_t i = 0; i < count; ++i)
        g_pGameScreen->RemoveNewsLine();
}

void CWindowNotices::KontorTownsChanged() {
    if (g_pNavMap) g_pNavMap->InitKontorTowns();
}

void CWindowNotices::KontorTownsCleared() {
    if (g_pNavMap) g_pNavMap->ClearKontorTowns();
}

void CWindowNotices::ShowSeaPosition(int32_t x, int32_t y) {
    // The town view is hidden and disabled before the chart comes up, so the two are not both
    // active.
    if (g_pLightningView) {
        g_pLightningView->SetVisible(false);
        g_pLightningView->Enable(false);
    }
    if (g_pNavMap) {
        // Showing the chart switches the hub to its sea-map mode.
        g_pNavMap->SetVisible(true);
        g_pNavMap->Enable(true);
        // Only the chart can be centred. In the branch below the hub merely changes to the sea map
        // and the position is dropped.
        g_pNavMap->CenterOn(x, y);
    } else if (g_pGameScreen) {
        g_pGameScreen->ShowSeaMap();
    }
}

void CWindowNotices::ShowTownPlace(uint8_t town, bool newPlayer) {
    // The reverse of ShowSeaPosition: the chart gives way before the town view takes over.
    if (g_pNavMap) {
        g_pNavMap->SetVisible(false);
        g_pNavMap->Enable(false);
    }
    if (g_pLightningView) {
        // A new player sees his own buildings and ships: the scene is built again.
        g_pLightningView->EnterTown(town, newPlayer, true, true, true);
        // The view has already entered the new town when it becomes visible, so the former town
        // does not appear first.
        g_pLightningView->SetVisible(true);
        g_pLightningView->Enable(true);
        if (newPlayer) g_pLightningView->RedrawAll();
    }
    // The hub is told even when there is no town view, so its own display still follows the town.
    if (g_pGameScreen) g_pGameScreen->ShowTown(town);
    if (newPlayer && g_pSideMenuStatistik) g_pSideMenuStatistik->Deactivate();
}

void CWindowNotices::ShowPlayerText(const char* text) {
    // A text already on display is left alone, and the new one is dropped rather than kept for
    // later.
    if (!g_pDialogParchment || !text || g_pDialogParchment->IsShowing()) return;
    ParchmentTextRequest request;
    request.text = text;
    g_pDialogParchment->ShowText(request);
}

void CWindowNotices::OpenShipMenu(uint16_t ship) {
    if (!g_pSideMenuShip) return;
    // A selection of exactly one ship. The pointer refers to this method's parameter and is valid
    // only until the method returns.
    g_pSideMenuShip->SetSelection(ShipSelection{1, &ship, g_pSideMenuShip->GetSelectionKindFor(ship)});
}

bool CWindowNotices::LetterNoticesShown() const {
    return g_pLightningView != nullptr;
}

bool CWindowNotices::SeaBattleShown() const {
    // Index 127 is still a town, while 128 and above count as battle places. The value for "no
    // town" is ruled out separately, so that an empty view is not taken for a battle.
    return g_pLightningView && g_pLightningView->GetTownIndex() >= kFirstBattlePlace &&
           g_pLightningView->GetTownIndex() != kNoShownTown;
}

void CWindowNotices::PlayLetterSound() {
    if (g_pSoundSystem) g_pSoundSystem->PlaySample(kLetterSample, false, false, -1, kCentrePan, false, false);
}

void CWindowNotices::AddLetterNews(const char* text) {
    // The line is passed on as it is; AddEventNews uses the wrapping call instead, which suits
    // longer texts.
    if (g_pGameScreen) g_pGameScreen->AddNewsLine(text);
}

void CWindowNotices::AddEventNews(const char* text) {
    if (g_pGameScreen) g_pGameScreen->PostWrappedNews(text);
}

void CWindowNotices::FlashNews() {
    if (g_pGameScreen) g_pGameScreen->FlashNewsButton();
}

void CWindowNotices::AuctionViewReset() {
    if (g_pGuildParchment) g_pGuildParchment->ResetAuctionView();
}

void CWindowNotices::AuctionViewChanged() {
    if (g_pGuildParchment) g_pGuildParchment->InvalidateIfShown();
}

void CWindowNotices::AuctionResult(uint8_t buyer, uint16_t item, uint32_t price, uint8_t town,
                                   bool building) {
    if (g_pGuildParchment) g_pGuildParchment->AddAuctionResult(buyer, item, price, town, building);
}

void CWindowNotices::AuctionClosed(uint8_t town) {
    (void)town;
    // The town is ignored, so the guild window reacts to the closing of an auction in whichever
    // town it was.
    if (g_pGuildParchment) g_pGuildParchment->OnAuctionClosed();
}

void CWindowNotices::TradingContractsChanged() {
    if (g_pGuildParchment) g_pGuildParchment->OnContractsChanged();
}

void CWindowNotices::TradingCentreDiscovered() {
    // Only sets a flag for the guild window to act on; nothing is redrawn from here.
    if (g_pGuildParchment) g_pGuildParchment->centresChanged = true;
}

void CWindowNotices::LeagueTasksChanged() {
    if (g_pTownHallParchment) g_pTownHallParchment->InvalidateIfShown();
}

void CWindowNotices::GameOutOfStep() {
    // Closing comes before the message, so it cannot sweep the message away. It also happens when
    // there is no dialog window to show the text.
    CParchmentBase::CloseAll(true);
    if (!g_pDialogParchment) return;
    ParchmentTextRequest request;
    request.text =
        "\n\\c\\f0_Network failure\n\n\\l\\f1_A synchronizing error has occured.\nIt is recommended to "
        "stop the current game and to start a new network game by loading the savegame \"network\". This "
        "savegame has been created automatically when the error occured.";
    // The other text requests in this class leave the ratio at its default; this one sets it for
    // the long text.
    request.ratio = 0.75f;
    g_pDialogParchment->ShowText(request);
}
