// The windows' side of a shown sea battle: the town view's figures, water and sounds, the
// battle's text box, the battle keys and the ship side menu's selection.
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "Rand.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "app/SoundSystem.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/WindowNotices.h"
#include "maps/NavMap.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/Creature.h"
#include "townview/CreatureArray.h"
#include "townview/IsoShip.h"
#include "townview/LightningView.h"
#include "townview/SiegeShot.h"
#include "townview/SingleAnim.h"
#include "townview/Wolke.h"

namespace {
// Null without a town view or a matching figure. Callers that need one kind pass its number, and a
// dynamic_cast of null is null again, so their single test covers a missing figure and a wrong
// class alike.
CCreature* Figure(uint32_t handle, uint8_t type = 0) {
    return g_pLightningView ? FigureOfHandle(g_pLightningView->Creatures(), handle, type) : nullptr;
}

// The box's text and caption live as long as it is shown.
std::string g_boxText, g_boxButton;
bool g_boxOwned = false;
} // namespace

namespace {
// The town view comes to the front for a shown battle; the chart and the tooltip go.
void ShowBattleView(uint16_t place) {
    // The view is used here without a test; both uses of it rely on the caller having returned
    // early when there is none.
    g_pLightningView->SetVisible(true);
    g_pLightningView->Enable(true);
    if (g_pNavMap) {
        g_pNavMap->SetVisible(false);
        g_pNavMap->Enable(false);
    }
    if (g_pGameScreen) g_pGameScreen->ShowSeaBattle(place);
    if (CScreen* s = g_ScreenList.GetActiveScreen()) s->ShowTooltip(false);
}
} // namespace

// Without a town view nothing changes, so the chart is not hidden with nothing to take its place.
// The view enters the battle first and is made visible after that.
void CWindowNotices::EnterTownSeaBattle(uint8_t location) {
    if (!g_pLightningView) return;
    g_pLightningView->EnterTownSeaBattle(location);
    // The hub is told the location without the view's battle flag.
    ShowBattleView(location);
}

void CWindowNotices::EnterOpenSeaBattle(int32_t width, int32_t height) {
    if (!g_pLightningView) return;
    g_pLightningView->EnterOpenSeaBattle(width, height);
    g_pLightningView->SetVisible(true);
    g_pLightningView->Enable(true);
    if (g_pNavMap) {
        g_pNavMap->SetVisible(false);
        g_pNavMap->Enable(false);
    }
    // The caller gives only a size, so the place is read back from the view. That works only after
    // EnterOpenSeaBattle has set it, which is why the hub is told last.
    if (g_pGameScreen) g_pGameScreen->ShowSeaBattle(static_cast<uint16_t>(g_pLightningView->GetTownIndex()));
    if (CScreen* s = g_ScreenList.GetActiveScreen()) s->ShowTooltip(false);
}

void CWindowNotices::LeaveSeaBattleView() {
    // Only an index from 128 up, other than kNoShownTown, has its scene torn down. With an
    // ordinary index such as 5 the scene stays loaded and the view is merely hidden below.
    if (g_pLightningView && g_pLightningView->GetTownIndex() >= 128 &&
        g_pLightningView->GetTownIndex() != kNoShownTown) {
        g_pLightningView->LeaveLocation();
        g_pLightningView->ClearScene();
    }
    // With no chart to return to, the town view stays visible and enabled; the scene has already
    // been cleared by then if it was a battle.
    if (!g_pNavMap) return;
    g_pNavMap->SetVisible(true);
    g_pNavMap->Enable(true);
    if (g_pLightningView) {
        g_pLightningView->SetVisible(false);
        g_pLightningView->Enable(false);
    }
    if (g_pGameScreen) g_pGameScreen->ShowSeaMap();
}

void CWindowNotices::PlaceBattleObject(uint16_t column, uint16_t row, uint16_t a, uint16_t b, bool slowing) {
    if (g_pLightningView) g_pLightningView->PlaceBattleObject(column, row, a, b, slowing);
}

// Returns the figure's handle, or 0 for every failure: no view, no figure, or an index that is not
// positive. Positions carry 16 fraction bits, which are dropped for type 20: x = 0x00058000
// becomes 5.
uint32_t CWindowNotices::SpawnBattleFigure(int32_t x, int32_t y, uint8_t type, uint32_t parameter,
                                           uint8_t direction) {
    if (!g_pLightningView) return 0;
    // Clouds are placed by whole pixels.
    if (type == 20) x >>= 16, y >>= 16;
    CCreature* f = g_pLightningView->SpawnCreature(x, y, type, parameter, direction);
    if (!f || f->index <= 0) return 0;
    return FigureHandle(*f);
}

void CWindowNotices::ReleaseBattleFigure(uint32_t figure) {
    // The view needs no test of its own, since Figure finds nothing without one. A handle that no
    // longer resolves is ignored.
    if (CCreature* f = Figure(figure)) g_pLightningView->Creatures().Remove(static_cast<uint32_t>(f->index));
}

void CWindowNotices::MoveShipFigure(uint32_t figure, int32_t x, int32_t y, uint8_t direction, uint8_t sails) {
    if (auto* s = dynamic_cast<CIsoShip*>(Figure(figure, 13))) s->MoveTo(x, y, direction, sails);
}

// The -1 marks a missing figure and cannot be confused with direction 0.
int32_t CWindowNotices::FigureDirection(uint32_t figure) const {
    const CCreature* f = Figure(figure);
    return f ? f->direction : -1;
}

void CWindowNotices::SetShipTrail(uint32_t figure, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY,
                                  bool fades) {
    if (auto* s = dynamic_cast<CIsoShip*>(Figure(figure, 13)))
        s->SetTrail(static_cast<float>(fromX), static_cast<float>(fromY), static_cast<float>(toX),
                    static_cast<float>(toY), fades ? 1u : 0u);
}

// An effect that is gone gives -1, which a caller can tell from frame 0.
int32_t CWindowNotices::EffectFrame(uint32_t figure) const {
    const CCreature* f = Figure(figure, 18);
    return f ? f->phase : -1;
}

void CWindowNotices::MoveEffect(uint32_t figure, int32_t x, int32_t y) {
    // The present direction is handed back in, so a move never turns the effect.
    if (CCreature* f = Figure(figure, 18)) f->SetPosition(x, y, f->direction);
}

void CWindowNotices::SetEffectDrift(uint32_t figure, int32_t vx, int32_t vy) {
    // Stores the speeds only; the position is not touched here.
    if (auto* f = dynamic_cast<CSingleAnim*>(Figure(figure, 18))) {
        f->vx = vx;
        f->vy = vy;
    }
}

void CWindowNotices::SetCannonBall(uint32_t figure, int32_t x, int32_t y, uint8_t direction, int32_t height) {
    if (auto* f = dynamic_cast<CCannonBall*>(Figure(figure, 14))) f->SetPosition(x, y, direction, height);
}

void CWindowNotices::SetCloud(uint32_t figure, int32_t vx, int32_t vy, uint16_t wrapW, uint16_t wrapH) {
    if (auto* c = dynamic_cast<CWolke*>(Figure(figure, 20))) {
        c->baseX = vx;
        c->baseY = vy;
        c->wrapW = wrapW;
        c->wrapH = wrapH;
    }
}

void CWindowNotices::DrawCloud(uint32_t figure, bool shadow, uint32_t colour) {
    CCreature* c = Figure(figure, 20);
    if (!c) return;
    // The constant colour is state shared by later drawing, so the old value is kept and put back
    // after the cloud. The early return above comes before the change and has nothing to restore.
    const uint32_t previous = ryn_SetConstantColor(colour);
    if (shadow)
        c->DrawOverlayInCell(0);
    else
        c->DrawInCell(0);
    ryn_SetConstantColor(previous);
}

void CWindowNotices::DisturbWater(int32_t x, int32_t y) {
    if (g_pLightningView) g_pLightningView->DisturbWater(x, y, 128);
}

// A missing sound system and an empty or negative list size all become 0, so callers have one
// value to test before dividing by the count.
uint32_t CWindowNotices::SoundVariants(int32_t id) const {
    const int32_t n = g_pSoundSystem ? g_pSoundSystem->GetSoundListSize(id) : 0;
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

uint8_t CWindowNotices::PlayBattleSound(int32_t x, int32_t y, int32_t id) {
    return g_pLightningView && g_pLightningView->PlayTileSound(x, y, id) ? 1 : 0;
}

// Picks one of n consecutive ids starting at the given one. With sound 40, three variants and a
// random value of 7, 7 % 3 = 1 gives id 41. The unsigned cast keeps the remainder from being
// negative, and n = 0 is skipped because it cannot be a divisor.
void CWindowNotices::BattleSound(uint32_t sound, int32_t x, int32_t y) {
    const int32_t id = static_cast<int32_t>(sound);
    const uint32_t n = SoundVariants(id);
    if (n > 0) PlayBattleSound(x, y, id + static_cast<int32_t>(static_cast<uint32_t>(crt::rand()) % n));
}

bool CWindowNotices::AmbientFiguresShown() const {
    return g_pLightningView && g_pLightningView->GetDetailFlag();
}

// Gives -1 without a view or when the point maps to no tile; c and r are read only after the
// conversion has succeeded.
int32_t CWindowNotices::ViewTileKind(int32_t x, int32_t y) const {
    if (!g_pLightningView) return -1;
    int32_t c, r;
    if (!g_pLightningView->ScreenToTile(x, y, c, r)) return -1;
    return g_pLightningView->GroundKind(c, r);
}

bool CWindowNotices::ShowBattleBox(const char* text, const char* button, uint8_t style, float proportion,
                                   uint16_t width) {
    if (!g_pDialogParchment) return false;
    // The request carries bare pointers, so the texts are copied into strings that outlive this
    // call. The next box overwrites them.
    g_boxText = text ? text : "";
    g_boxButton = button ? button : "";
    // Static for the same reason: the request points at this array, not just at the caption in it.
    static const char* caption[1];
    caption[0] = g_boxButton.c_str();
    ParchmentTextRequest r;
    r.text = g_boxText.c_str();
    r.style = style;
    // A null button means a box without one, while an empty string still gives a button, with a
    // blank caption.
    r.buttonCount = button ? 1 : 0;
    r.captions = button ? caption : nullptr;
    r.ratio = proportion;
    r.fixedWidth = width;
    g_boxOwned = g_pDialogParchment->ShowText(r);
    return g_boxOwned;
}

bool CWindowNotices::BattleBoxVisible() const {
    return g_pDialogParchment && g_pDialogParchment->IsShowing();
}

uint8_t CWindowNotices::BattleBoxResult() const {
    return g_pDialogParchment ? static_cast<uint8_t>(g_pDialogParchment->GetResult()) : 0;
}

void CWindowNotices::CloseBattleBox() {
    // Close is called only on a parchment that is showing, so a repeated call does nothing.
    if (g_pDialogParchment && g_pDialogParchment->IsShowing()) g_pDialogParchment->Close();
}

bool CWindowNotices::TakeBattleKey(uint32_t key) {
    // Tested before the key is consumed, so while a parchment is open the press is not used up by
    // the battle.
    if (CParchmentBase::IsAnyOpen()) return false;
    return ConsumeKeyPress(static_cast<int32_t>(key));
}

uint32_t CWindowNotices::ShipMenuSelection(std::vector<uint16_t>& ships) {
    // Emptied first, so the caller never keeps an old selection when there is no menu or no list.
    ships.clear();
    if (!g_pSideMenuShip) return 0;
    const uint16_t* list = nullptr;
    uint8_t flags = 0;
    const uint16_t n = g_pSideMenuShip->GetSelection(&list, &flags, true);
    if (list) ships.assign(list, list + n);
    // The added 1 keeps 0 free to mean that there is no menu: a change count of 0 is returned as
    // 1.
    return g_pSideMenuShip->GetChangeCount() + 1;
}

void CWindowNotices::ShowMenuSails(uint8_t sails) {
    if (g_pSideMenuShip) g_pSideMenuShip->ShowSails(sails);
}
