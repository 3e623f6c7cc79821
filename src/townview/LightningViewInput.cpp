// The view's mouse: a click on a building opens its side menu or dialog, the trading quay
// trades, a drag selects ships, and while a building is being placed a click orders it.
// Nothing here changes the game: menus and dialogs open, commands are posted.
#include <algorithm>
#include <vector>
#include <cstdio>
#include <cstdlib>

#include "2DLib/DoubleClick.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "app/SoundSystem.h"
#include "buildings/ArsenalDialog.h"
#include "buildings/CelebrationDialog.h"
#include "buildings/ChapelDialog.h"
#include "buildings/HospitalDialog.h"
#include "buildings/MintDialog.h"
#include "buildings/RivalKontorDialog.h"
#include "buildings/SchoolDialog.h"
#include "buildings/TownInfoDialog.h"
#include "buildings/WellDialog.h"
#include "commands/Session.h"
#include "commands/handlers/ConstructionCommands.h"
#include "commands/handlers/ConvoyCommands.h"
#include "fleet/FleetManager.h"
#include "gamescreen/CrewTransferParchment.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameScreenObjects.h"
#include "maps/NavMap.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "townview/IsoShip.h"
#include "world/TownMapInfo.h"
#include "gamescreen/TradeParchment.h"
#include "townview/TownMap.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenu_Bank.h"
#include "sidemenus/SideMenu_BathHouse.h"
#include "sidemenus/SideMenu_Business.h"
#include "sidemenus/SideMenu_Church.h"
#include "sidemenus/SideMenu_Dwelling.h"
#include "sidemenus/SideMenu_Guild.h"
#include "sidemenus/SideMenu_Kontor.h"
#include "sidemenus/SideMenu_LandTrade.h"
#include "sidemenus/SideMenu_MarketHall.h"
#include "sidemenus/SideMenu_Ship.h"
#include "sidemenus/SideMenu_Shipyard.h"
#include "sidemenus/SideMenu_Smithy.h"
#include "sidemenus/SideMenu_Tavern.h"
#include "sidemenus/SideMenu_TownGate.h"
#include "sidemenus/SideMenu_TownHall.h"
#include "sidemenus/SideMenu_Warehouse.h"
#include "townview/Creature.h"
#include "townview/IsoBuildings.h"
#include "townview/LightningView.h"
#include "townview/SiegeSoldier.h"
#include "sidemenus/SideMenu_Build.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

constexpr const char* kNeedOffice = "\\f1_\n\nIn order to trade, you must at least have a trading office, "
                                    "a selected ship or a selected convoy in "
                                    "the town.";
constexpr const char* kNeedSingle =
    "\\f1_\n\nIn order to trade, you must select a single ship or convoy in this town.";

bool CtrlHeld() {
    return (g_KeyTable[VK_CONTROL & 0xFF] & 2) != 0;
}

// A building menu: laid out again, then shown with the plot cell packed into its parameter.
void ShowMenu(CMenuBase* menu, uint32_t parameter = 0) {
    // A menu that does not exist is passed over, so callers need not test for it.
    if (!menu) return;
    if (auto* b = dynamic_cast<CBuildingSideMenu*>(menu)) b->InvalidateLayout();
    menu->Show(parameter);
}

// Opens a dialog on a building. The anchor must come from new[]: it is handed to the dialog, or
// freed here when there is none, so the caller must not use it afterwards.
void OpenInfo(CInfoDialog* dialog, int32_t* anchor) {
    if (!dialog) {
        delete[] anchor;
        return;
    }
    dialog->SetAnchor(anchor);
    dialog->Open();
}

// Tells whether the local merchant has a kontor in the town. The final false asks for a lookup
// without creating one, since a question must not change the world.
bool HasOffice(uint8_t town) {
    const uint16_t local = g_Session.localMerchantIndex;
    return local < g_World.merchantCount && g_World.GetOrCreateKontor(local, town, false) != nullptr;
}

void ClearShipSelection() {
    if (g_pSideMenuShip) g_pSideMenuShip->SetSelection(ShipSelection{});
}

// The type code of open water, used by IsWaterAt and by the right click that sends ships.
constexpr uint32_t kWaterType = 14;

// Ships in these states are no ships of the sea: bought, offered, on the stocks, on an expedition.
bool Selectable(const CShip* s) {
    return s && s->state != SHIP_BOUGHT && s->state != SHIP_OFFERED && s->state != SHIP_BUILDING &&
           s->state != SHIP_EXPEDITION;
}

// A missing ship counts as not local, so callers can pass a lookup's result directly.
bool IsLocalShip(const CShip* s) {
    return s && s->owner == g_Session.localMerchantIndex;
}

// A sample number of 0 or less means there is no sound to play.
void PlayShipSelected(int32_t sound) {
    if (g_pSoundSystem && sound > 0) g_pSoundSystem->PlaySample(sound, false, false, 127, 64, false, false);
}

// The selected ships are sent to the town as if the player had clicked it on the chart, when one
// of them lies elsewhere.
void SendShipsToShownTown(uint8_t town) {
    // Sends the whole selection to the town by way of the chart's own click handling. Nothing
    // happens when the ships are all there already or nothing is selected.
    if (!g_pSideMenuShip || !g_pNavMap || town >= g_World.townCount) return;
    const uint16_t* ships = nullptr;
    const uint16_t n = g_pSideMenuShip->GetSelection(&ships, nullptr, true);
    bool elsewhere = false;
    // One ship elsewhere is enough, so the search stops at the first. An index without a ship is
    // passed over.
    for (uint16_t i = 0; i < n && !elsewhere; ++i)
        if (const CShip* s = g_FleetManager.GetShip(ships[i])) elsewhere = s->currentTown != town;
    // The town's letter is the index into the map table, so it is checked against the table's size
    // before use.
    const uint8_t letter = g_World.townLetters[town];
    if (!elsewhere || letter >= TOWN_SLOTS) return;
    const TownMapInfo& info = townMapInfoTable[letter];
    // The table gives the approach point in chart coordinates, while the click handler expects a
    // place in the window.
    g_pNavMap->HandleMapClick(g_pNavMap->ToWindow(info.approachX, info.approachY));
}

} // namespace

// Enters the next or previous town in which the local merchant has a kontor and opens the kontor
// menu there. The order is that of the merchant's chain, and it wraps round: with towns 4, 9, 2,
// forward from 2 leads to 4 and backward from 4 leads to 2.
void CLightningView::GoToNextKontor(bool backwards) {
    const uint16_t local = g_Session.localMerchantIndex;
    const CMerchant* m = local < g_World.merchantCount ? g_World.GetMerchant(local) : nullptr;
    if (!m) return;
    std::vector<uint8_t> towns;
    // An index past the capacity ends the chain. The size test ends it as well if the links ran in
    // a circle.
    for (uint16_t k = m->kontorHead; k < g_World.kontorCapacity && towns.size() < g_World.kontorCapacity;
         k = g_World.kontors[k].nextOfMerchant)
        towns.push_back(g_World.kontors[k].town);
    if (towns.empty()) return;
    const auto at = std::find(towns.begin(), towns.end(), GetTownIndex());
    uint8_t town;
    // From a town without a kontor of his, forward begins at the first town and backward at the
    // last.
    if (at == towns.end())
        town = backwards ? towns.back() : towns.front();
    else if (backwards)
        town = at == towns.begin() ? towns.back() : *(at - 1);
    else
        town = at + 1 == towns.end() ? towns.front() : *(at + 1);

    CSideMenu_Kontor* menu = g_pSideMenu_Kontor;
    // The checked page is noted before the menu is closed and the town changes; -1 means no page
    // was checked.
    int32_t checked = -1;
    for (int32_t i = 0; menu && i < menu->GetButtonCount(); ++i)
        if (menu->GetButton(i).IsChecked()) checked = i;
    CMenuBase::Request(nullptr, 0);
    EnterTown(town, false, true, true, true);
    if (!menu) return;
    ShowMenu(menu);
    // The page shown before stays checked in the next town.
    menu->ReleaseButtons();
    if (checked >= 0) menu->GetButton(checked).SetChecked(true);
}

// Names what a left click on a building type opens, or null for types that open nothing. It
// mirrors the switch in OnBuildingClick, so a type added to one has to be added to the other. Type
// 95 lies between the two business ranges and is left out of both.
const char* CLightningView::ClickTarget(uint32_t type) {
    switch (type) {
    case 0:
        return "CSideMenu_MarketHall";
    case 1:
    case 27:
        return "CSideMenu_Shipyard";
    case 2:
        return "CSideMenu_Tavern";
    case 3:
        return "CSideMenu_TownHall";
    case 4:
        return "CSideMenu_Church";
    case 5:
        return "CSideMenu_Bank";
    case 6:
        return "CCelebrationDialog";
    case 7:
        return "CSideMenu_Guild";
    case 8:
        return "CSideMenu_Smithy";
    case 9:
        return "CSideMenu_BathHouse";
    case 10:
    case 55:
        return "CTownInfoDialog";
    case 11:
        return "CArsenalDialog";
    case 21:
        return "CShipList";
    case 22:
        return "Trade";
    case 42:
    case 80:
    case 81:
        return "CSideMenu_Dwelling";
    case 44:
        return "CSideMenu_Kontor";
    case 45:
        return "CRivalKontorDialog";
    case 47:
        return "CSideMenu_TownGate";
    case 51:
        return "CSideMenu_LandTrade";
    case 82:
        return "CWellDialog";
    case 101:
        return "CHospitalDialog";
    case 102:
        return "CSideMenu_Warehouse";
    case 103:
        return "CMintDialog";
    case 104:
        return "CSchoolDialog";
    case 105:
        return "CChapelDialog";
    default:
        if ((type >= 83 && type <= 94) || (type >= 96 && type <= 100)) return "CSideMenu_Business";
        return nullptr;
    }
}

// Shows a notice on the dialog parchment; without that parchment the text is dropped.
void CLightningView::ShowMessage(const char* text) {
    if (!g_pDialogParchment) return;
    ParchmentTextRequest r;
    r.text = text;
    // A notice: the close cross alone ends it; a button without a caption would say nothing.
    r.buttonCount = 0;
    r.ratio = 0.4f;
    g_pDialogParchment->ShowText(r);
}

// Decides whether a mouse event belongs to this view. A release counts only after a press that was
// seen here, so letting go of a button pressed elsewhere does not click a building. m_pressSeen
// holds bit 1 for the left button and bit 2 for the right.
bool CLightningView::TakesMouseEvent(int32_t code) {
    // The screen reports the window's press at once, at the pointer's place; moves with the
    // button held come later and from elsewhere.
    const bool press = code == kMouseLeftDown && GetButtonPressCount() != m_pressNumber &&
                       g_MousePos.x == g_LastPressPos.x && g_MousePos.y == g_LastPressPos.y;
    if (press) {
        // Noting the number makes each press count once; further events of the same press are
        // taken as moves.
        m_pressNumber = GetButtonPressCount();
        // The press right after the one that entered the view, if quick enough, is the second half
        // of a double click. Entered on press 7, a quick press 8 clears the bit, so its moves and
        // release are refused too.
        const bool second = m_pressNumber == m_enteredOnPress + 1 &&
                            GetLastButtonPressTime() - m_enteredAtTime <= kDoubleClickMs;
        m_pressSeen = static_cast<uint8_t>(second ? m_pressSeen & ~1u : m_pressSeen | 1u);
    }
    if (code == kMouseRightDown) m_pressSeen |= 2;
    // Moves with the button held arrive under the same code as the press, so they pass only if the
    // press itself was accepted.
    if (code == kMouseLeftDown) return (m_pressSeen & 1) != 0;
    if (code != kMouseLeftUp && code != kMouseRightUp) return true;
    const uint8_t bit = code == kMouseLeftUp ? 1 : 2;
    const bool seen = (m_pressSeen & bit) != 0;
    // The release uses up its bit, so the next one needs a press of its own.
    m_pressSeen &= static_cast<uint8_t>(~bit);
    // A refused release still ends a drag, or the next press would carry on from the old
    // rectangle.
    if (!seen && code == kMouseLeftUp) {
        m_dragState = 0;
        m_drag = RECT{0, 0, 0, 0};
    }
    return seen;
}

// Sorts the view's mouse events. Placing a building takes them all; otherwise a press starts a
// possible drag, a sea battle steers and fights, and a release selects the dragged ships or is
// offered in turn to name labels, figures, ships on the water and the building.
void CLightningView::OnMouseEvent(POINT p, int32_t code) {
    CDrawable::OnMouseEvent(p, code);
    m_pointerSeen = true;
    // Asked before the parchment test, so that presses and releases are still tracked while a
    // parchment is open.
    if (!TakesMouseEvent(code)) return;
    if (CParchmentBase::IsAnyOpen()) return;
    const bool inside =
        p.y >= GetY() && p.y < GetY() + GetHeight() && p.x >= GetX() && p.x < GetX() + GetWidth();
    if (m_placeLet) {
        if (!inside) return;
        int32_t c, r;
        ScreenToTile(p.x + m_tileW - m_downX - GetX(), p.y - GetY() + m_tileH - m_downY, c, r);
        // The site is tested again only when the pointer reaches another cell. This comes before
        // the commit, so a click is judged by the cell under it.
        if (c != m_placeCol || r != m_placeRow) {
            Redraw(true);
            m_placeCol = c;
            m_placeRow = r;
            TestPlacementCell();
        }
        if (code == kMouseLeftUp) CommitPlacement();
        // A right click puts the building down unplaced: the build menu goes.
        if (code == kMouseRightUp && g_pSideMenu_Build && CMenuBase::GetCurrent() == g_pSideMenu_Build)
            CMenuBase::Request(nullptr, 0);
        return;
    }
    const int32_t sx = p.x - GetX() + m_sceneX, sy = p.y - GetY() + m_sceneY;
    // A held button begins at state 1 and becomes a drag, state 2, once it moves past the
    // threshold in either direction. With a threshold of 4, a move of 3 is still a click and one
    // of 5 is a drag. State 2 stays even if the pointer returns.
    if (code == 1) {
        if (m_dragState == 0) {
            m_drag = RECT{sx, sy, sx, sy};
            m_dragState = 1;
        } else {
            m_drag.right = sx;
            m_drag.bottom = sy;
            if (std::abs(m_drag.right - m_drag.left) > GetDragThreshold() ||
                std::abs(m_drag.bottom - m_drag.top) > GetDragThreshold())
                m_dragState = 2;
            Redraw(true);
        }
        return;
    }
    if (code == kMouseRightDown && IsSeaBattleShown() && inside) {
        // Remembered so that the release ends the steering even when it happens outside the view.
        m_rightHeld = true;
        SteerBattleShips(p, true);
        return;
    }
    if (code != -2 && code != -3) return;
    // Read before the state is reset below, since both the battle and the ship selection depend on
    // it.
    const bool dragged = m_dragState == 2;
    if (IsSeaBattleShown() && m_rightHeld) {
        m_rightHeld = false;
        SteerBattleShips(p, false);
    }
    // A drag may end outside the view and still count; a plain click has to be inside.
    if (IsSeaBattleShown() && (dragged || inside)) {
        m_dragState = 0;
        OnBattleClick(sx, sy, p, code, dragged);
        m_drag = RECT{0, 0, 0, 0};
        Redraw(true);
        return;
    }
    m_dragState = 0;
    // The drag runs from the press to the release in scene coordinates, so it keeps its place on
    // the map. Its corners may be in any order, which SelectShipsInRect sorts out.
    const RECT drag{m_drag.left, m_drag.top, sx, sy};
    m_drag = RECT{0, 0, 0, 0};
    if (dragged) {
        SelectShipsInRect(drag);
        Redraw(true);
        return;
    }
    if (!inside || m_cols <= 0) return;
    if (IsTownShown()) {
        // A ship's name label stands over everything and names the ship it belongs to.
        if (CIsoShip* labelled = ShipLabelledAt(p.x, p.y); labelled && OnShipFigureClick(labelled, code))
            return;
        // A ship figure answers both buttons, townsfolk the left one alone. A figure that does not
        // use the click lets it through to the building behind.
        if (CCreature* f = PickCreature(p.x, p.y))
            if (OnShipFigureClick(f, code) || (code == -2 && OnTownsfolkClick(f))) return;
    }
    int32_t c, r;
    // The picked cell is written to c and r, and the returned layer says where the building was
    // found.
    const int32_t layer = PickBuilding(p.x, p.y, c, r);
    if (IsTownShown() && (layer == 0 || IsWaterAt(c, r, layer))) {
        // A ship gliding to its berth is drawn ahead of the cell it is counted on: over open
        // water, the ship drawn under the pointer takes the click.
        if (CIsoShip* drawn = ShipDrawnAt(sx, sy); drawn && OnShipFigureClick(drawn, code)) return;
    }
    OnBuildingClick(c, r, layer, code);
}

// Finds the ship whose name label covers a point of the window. The first match in the list is
// taken; null means no label is there.
CIsoShip* CLightningView::ShipLabelledAt(int32_t x, int32_t y) const {
    for (CIsoShip* f = CIsoShip::Head(); f; f = f->next) {
        const RECT r = f->NameLabelRect();
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return f;
    }
    return nullptr;
}

// Finds the ship drawn under a point of the scene by its sprite rectangle alone. Of several, the
// one with the lowest bottom edge is returned: bottoms at 210 and 240 give the second.
CIsoShip* CLightningView::ShipDrawnAt(int32_t sx, int32_t sy) const {
    CIsoShip* best = nullptr;
    int32_t bestBottom = 0;
    for (CIsoShip* f = CIsoShip::Head(); f; f = f->next) {
        RECT r;
        f->GetSpriteRect(r);
        // The one further south stands in front.
        if (sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom &&
            (!best || r.bottom > bestBottom)) {
            best = f;
            bestBottom = r.bottom;
        }
    }
    return best;
}

// A cell without an object also counts as water, so a ship drawn over an empty cell can still be
// clicked.
bool CLightningView::IsWaterAt(int32_t c, int32_t r, int32_t layer) const {
    const IsoCell* cell = Cell(layer, c, r);
    const CIsoObject* o = cell ? GetObject(cell->let) : nullptr;
    return !o || o->GetTypeCode() == kWaterType;
}

// Carries out a click that no figure took. The right button gives orders to the selected ships,
// the left one opens what belongs to the building. A left click that hits nothing of use clears
// the ship selection unless Ctrl is held.
void CLightningView::OnBuildingClick(int32_t c, int32_t r, int32_t layer, int32_t code) {
    const IsoCell* cell = Cell(layer, c, r);
    const CIsoObject* clicked = cell ? GetObject(cell->let) : nullptr;
    // 255 stands for no object. It matches no case below and so ends in the default branch.
    const uint32_t type = clicked ? clicked->GetTypeCode() : 255;
    // Outside a town there are no buildings to open, so a left click can just clear the selection.
    if (!IsTownShown()) {
        if (code == -2 && !CtrlHeld()) ClearShipSelection();
        return;
    }
    const uint8_t town = static_cast<uint8_t>(m_location & 0x7F);
    if (code == -3) {
        if (type == kWaterType) SendShipsToShownTown(town);
        if (type == 22) {
            const uint16_t* ships = nullptr;
            uint8_t flags = 0;
            const uint16_t n = g_pSideMenuShip ? g_pSideMenuShip->GetSelection(&ships, &flags, false) : 0;
            if (n == 0) return;
            // Several loose ships cannot trade together, but a convoy can, which the flag tells
            // apart.
            if (n >= 2 && !(flags & kSelectConvoy)) {
                ShowMessage(kNeedSingle);
                return;
            }
            if (!g_pSideMenuShip->OpenTradeInTown(town)) ShowMessage(kNeedSingle);
        }
        return;
    }
    if (code != -2) return;
    // The anchor in plot cells, which the menus and dialogs look the building up by.
    int32_t ac = c, ar = r;
    // Moves ac and ar from the clicked tile to the building's anchor, so each tile of a large
    // building leads to the same cell.
    GetBuildingAnchor(ac, ar, layer);
    const int32_t px = ac - m_originCol, py = ar - m_originRow;
    // Column in the low half and row in the high half: plot cell (12, 5) becomes 5 * 65536 + 12 =
    // 327692.
    const uint32_t packed = static_cast<uint32_t>(px & 0xFFFF) | static_cast<uint32_t>(py & 0xFFFF) << 16;
    // A function, so the array is allocated only in the cases that pass it on to OpenInfo, which
    // takes it over.
    auto anchor = [&] { return new int32_t[2]{px, py}; };
    const CIsoObject* building = Cell(layer, ac, ar) ? GetObject(Cell(layer, ac, ar)->let) : nullptr;
    // A building phase above 1 means still under construction. Dwellings and businesses then
    // ignore the click, and the ship selection stays as it is.
    const bool finished = !building || building->GetBuildPhase() <= 1;
    switch (type) {
    case 0:
        ShowMenu(g_pSideMenu_MarketHall);
        break;
    case 1:
    case 27:
        ShowMenu(g_pSideMenu_Shipyard);
        break;
    case 2:
        ShowMenu(g_pSideMenu_Tavern);
        break;
    case 3:
        ShowMenu(g_pSideMenu_TownHall);
        break;
    case 4:
        ShowMenu(g_pSideMenu_Church);
        break;
    case 5:
        ShowMenu(g_pSideMenu_Bank);
        break;
    case 6:
        OpenInfo(g_pCelebrationDialog, anchor());
        break;
    case 7:
        ShowMenu(g_pSideMenu_Guild);
        break;
    case 8:
        ShowMenu(g_pSideMenu_Smithy);
        break;
    case 9:
        ShowMenu(g_pSideMenu_BathHouse);
        break;
    case 10:
    case 55:
        if (g_pTownInfoDialog) g_pTownInfoDialog->OpenTown(GetTownIndex(), false);
        break;
    case 11:
        if (g_pArsenalDialog) g_pArsenalDialog->Open();
        break;
    case 21:
        if (g_pShipList)
            g_pShipList->ShowShips(ShipListSelection{2, town, g_Session.localMerchantIndex, 1, {}});
        break;
    case 22:
        OpenTrade();
        break;
    case 42:
    case 80:
    case 81:
        if (finished) ShowMenu(g_pSideMenu_Dwelling, packed);
        break;
    case 44:
        ShowMenu(g_pSideMenu_Kontor);
        break;
    case 45:
        if (g_pRivalKontorDialog) g_pRivalKontorDialog->Open();
        break;
    case 47:
        ShowMenu(g_pSideMenu_TownGate);
        break;
    case 51:
        ShowMenu(g_pSideMenu_LandTrade);
        break;
    case 82: {
        int32_t* a = anchor();
        // This dialog gets the owner in the first entry in place of the column. The owner is read
        // from the clicked cell, not from the anchor.
        a[0] = OwnerAt(c, r);
        OpenInfo(g_pWellDialog, a);
        break;
    }
    case 101:
        OpenInfo(g_pHospitalDialog, anchor());
        break;
    case 102:
        ShowMenu(g_pSideMenu_Warehouse, packed);
        break;
    case 103:
        OpenInfo(g_pMintDialog, anchor());
        break;
    case 104:
        OpenInfo(g_pSchoolDialog, anchor());
        break;
    case 105:
        OpenInfo(g_pChapelDialog, anchor());
        break;
    default:
        // The same ranges as in ClickTarget.
        if ((type >= 83 && type <= 94) || (type >= 96 && type <= 100)) {
            if (finished) ShowMenu(g_pSideMenu_Business, packed);
        } else if (!CtrlHeld()) {
            ClearShipSelection();
        }
        break;
    }
}

// Opens trading at the quay. A single ship or convoy that can trade here comes first, then the
// merchant's own office; when neither is there, a notice says what is needed.
void CLightningView::OpenTrade() {
    if (!IsTownShown()) return;
    const uint8_t town = static_cast<uint8_t>(m_location & 0x7F);
    const uint16_t local = g_Session.localMerchantIndex;
    const uint16_t* ships = nullptr;
    uint8_t flags = 0;
    const uint16_t n = g_pSideMenuShip ? g_pSideMenuShip->GetSelection(&ships, &flags, false) : 0;
    const bool office = HasOffice(town);
    auto openOffice = [&] {
        if (g_pTradeParchment) g_pTradeParchment->Open(kTradeMarketKontor, local, town);
    };
    if (n == 0) {
        if (office)
            openOffice();
        else
            ShowMessage(kNeedOffice);
        return;
    }
    // For a convoy the first ship answers for all of them.
    if (n == 1 || (flags & kSelectConvoy)) {
        const CShip* s = IsLiveShip(ships[0]) ? g_FleetManager.GetShip(ships[0]) : nullptr;
        // The trade is opened as the last condition, after place, owner and state have passed. If
        // it is refused, the office below still gets its chance.
        if (s && s->currentTown == town && s->owner == local && s->state < 4 &&
            g_pSideMenuShip->OpenTradeInTown(town))
            return;
        if (office) {
            // The selection goes before the office opens, since the trade is then the office's and
            // not that of the ships.
            ClearShipSelection();
            openOffice();
        } else {
            ShowMessage(kNeedOffice);
        }
        return;
    }
    // Several loose ships: the office is used if there is one, otherwise the player has to choose
    // one ship.
    if (office) {
        ClearShipSelection();
        openOffice();
    } else {
        ShowMessage(kNeedSingle);
    }
}

// Starts placing an object, or ends it with 0. While m_placeLet is set, OnMouseEvent gives each
// event it accepts inside the view to the placement. Ending it also forgets the cell, so the next
// object starts without one.
void CLightningView::SetPlacementObject(uint16_t let) {
    if (let == m_placeLet) return;
    m_placeLet = let;
    m_placeTint = kPlaceAllowed;
    if (!let) m_placeCol = m_placeRow = -1;
    Redraw(true);
}

// Takes over a mask of building sites and passes the same mask on to the town map, along with the
// origin that relates it to view cells. A negative width becomes 0.
void CLightningView::SetSiteMask(std::vector<uint8_t> mask, int32_t width) {
    m_siteMask = std::move(mask);
    m_siteMaskWidth = std::max(width, 0);
    if (g_pTownMap)
        g_pTownMap->SetSiteOverlay(m_siteMask, m_siteMaskWidth, m_originCol, m_originRow,
                                   static_cast<uint32_t>(m_siteColor));
    Redraw(true);
}

// A gate (or pitch shoot) handed over as one site is its three parts, two tiles apart along
// its wall, as the placed building is.
void CLightningView::ExpandSiteMarker(const SiteMarker& m, std::vector<SiteMarker>& out) const {
    // A low byte of 255 in the value stands for the whole gate. Other markers, a single gate part
    // included, go through unchanged.
    if (m.kind != 47 || (m.value & 0xFF) != 255) {
        out.push_back(m);
        return;
    }
    // The value holds the part in its lowest byte, the kind in the next and the direction in the
    // third. 0x2001FF is therefore split into 0x200100, 0x200101 and 0x200102.
    const int32_t kind = (m.value >> 8) & 0xFF, orient = (m.value >> 16) & 0xFF;
    const uint32_t dir = orient == 224 ? 224 : 32;
    int32_t c = m.x + m_originCol, r = m.y + m_originRow;
    for (int32_t part = 0; part < 3; ++part) {
        out.push_back(SiteMarker{c - m_originCol, r - m_originRow, 47, part | (kind << 8) | (orient << 16)});
        // Two steps to the next part, because each part takes up two tiles along the wall.
        StepTile(c, r, dir);
        StepTile(c, r, dir);
    }
}

// The markers own their looks, so each is destroyed before the list is emptied.
void CLightningView::ClearSiteMarkers() {
    for (ShownSite& s : m_siteMarkers)
        DestroyIsoObject(s.look);
    m_siteMarkers.clear();
}

// Replaces the shown markers. Whole gates are split first, so that each part is checked against
// the map's edge and gets its own look.
void CLightningView::SetSiteMarkers(const std::vector<SiteMarker>& markers) {
    ClearSiteMarkers();
    std::vector<SiteMarker> parts;
    for (const SiteMarker& m : markers)
        ExpandSiteMarker(m, parts);
    const uint32_t cells =
        static_cast<uint32_t>(std::max(m_cols, 0)) * static_cast<uint32_t>(std::max(m_rows, 0));
    for (const SiteMarker& m : parts) {
        const int32_t c = m.x + m_originCol, r = m.y + m_originRow;
        // Parts beyond the map are dropped one by one, so a gate at the edge can be shown with
        // fewer than three.
        if (m.x < 0 || m.y < 0 || c >= m_cols || r >= m_rows || m.kind >= 256) continue;
        CIsoObject* look = CreateIsoObject(m.kind, static_cast<uint32_t>(m.value), false, m_style, cells);
        // A look without loaded pictures cannot be drawn. It is destroyed here because it never
        // reaches the list that owns the others.
        if (!look || !look->GetGraphic() || !look->GetGraphic()->IsLoaded()) {
            DestroyIsoObject(look);
            continue;
        }
        m_siteMarkers.push_back(ShownSite{c, r, look});
    }
    Redraw(true);
}

void CLightningView::DrawSiteMarkers(int32_t ox, int32_t oy) {
    // Cells are stored as map cells and become view positions here, so the markers follow the
    // scrolling. The call names CIsoObject's own drawing outright, which bypasses any override in
    // a derived class.
    for (const ShownSite& s : m_siteMarkers) {
        int32_t x, y;
        GetTileViewPos(s.column - m_scrollCol, s.row - m_scrollRow, x, y);
        // Each marker draws its own look: a gate's three parts are three markers already.
        s.look->CIsoObject::DrawTinted(x + ox, y + oy, static_cast<uint32_t>(m_siteColor));
    }
}

// Sets the tint for the cell under the pointer, which CommitPlacement later goes by. It stays at
// allowed unless the build menu's preview is shown and the menu refuses the cell.
void CLightningView::TestPlacementCell() {
    m_placeTint = kPlaceAllowed;
    if (!m_placeLet || m_placeCol < 0 || !IsTownShown()) return;
    if (!g_pSideMenu_Build || !g_pSideMenu_Build->IsPreviewShown()) return;
    // The placement cell counts from the scrolled corner: scroll 40 and cell 5 with the origin at
    // 12 give plot column 33.
    const int32_t px = m_scrollCol + m_placeCol - m_originCol, py = m_scrollRow + m_placeRow - m_originRow;
    const bool ok = g_pSideMenu_Build->CanPlaceAt(static_cast<uint32_t>(m_location & 0x7F), px, py);
    m_placeTint = ok ? kPlaceAllowed : kPlaceRefused;
}

// Orders the building at the tested cell. A refused cell yields its reason as news and no command;
// an allowed one sends the construction command, and the town itself is not altered here.
void CLightningView::CommitPlacement() {
    if (m_placeTint == kPlaceRefused && m_placeLet && m_placeCol >= 0 && IsTownShown() && g_pSideMenu_Build) {
        // A refused click says why, in the news line.
        const int32_t px = m_scrollCol + m_placeCol - m_originCol,
                      py = m_scrollRow + m_placeRow - m_originRow;
        if (const char* why =
                g_pSideMenu_Build->RefusalAt(static_cast<uint32_t>(m_location & 0x7F), px, py)) {
            if (g_pGameScreen) g_pGameScreen->PostWrappedNews(why);
        }
        return;
    }
    if (m_placeTint != kPlaceAllowed || !m_placeLet || !IsTownShown()) return;
    const CIsoObject* o = GetObject(m_placeLet);
    if (!o) return;
    const uint8_t t = o->GetTypeCode();
    // How the building is turned. Types not listed below are sent with 0.
    uint8_t variant = 0;
    // Each type keeps its direction differently. For type 47 the looks come in groups of six, the
    // first three facing 32 and the last three 224: look 4 gives 224, look 7 has remainder 1 and
    // gives 32.
    if (t == 42 || t == 80 || t == 81)
        variant = GetHouseDirection(o);
    else if (t == 95)
        variant = GetMineDirection(o);
    else if (t == 102)
        variant = GetLookIndex(o) ? 224 : 32;
    else if (t == 47)
        variant = GetLookIndex(o) % 6 >= 3 ? 224 : 32;
    // The world speaks plot cells: the view cell less the map's origin.
    const int32_t px = m_scrollCol + m_placeCol - m_originCol, py = m_scrollRow + m_placeRow - m_originRow;
    // The command carries the cell in single bytes, so a column of 256 would arrive as 0; such
    // cells are not sent.
    if (px < 0 || py < 0 || px > 255 || py > 255) return;
    g_Session.SendCommand(MakeConstructCommand(
        true, static_cast<uint8_t>(g_Session.localMerchantIndex), static_cast<uint8_t>(m_location & 0x7F),
        static_cast<uint8_t>(px), static_cast<uint8_t>(py), t, variant));
}

// Makes the given ships the menu's selection; an empty list clears it. The menu receives a pointer
// into the caller's vector, which must live through the call.
void CLightningView::SelectShips(const std::vector<uint16_t>& ships) {
    if (!g_pSideMenuShip) return;
    if (ships.empty()) {
        g_pSideMenuShip->SetSelection(ShipSelection{});
        return;
    }
    // For one ship the menu decides the kind, which may be a convoy. Several ships are passed as
    // loose ones, with flags 0.
    const uint8_t flags = ships.size() == 1 ? g_pSideMenuShip->GetSelectionKindFor(ships[0]) : 0;
    g_pSideMenuShip->SetSelection(ShipSelection{static_cast<uint16_t>(ships.size()), ships.data(), flags});
}

// Selects the local merchant's ships whose sprites overlap the dragged rectangle. A drag over none
// of them clears the selection, without a sound.
void CLightningView::SelectShipsInRect(const RECT& rect) {
    // A drag up and to the left has its corners reversed: from (300, 200) to (100, 50) becomes
    // 100, 50, 300, 200, which the overlap test needs.
    const RECT r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                 std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
    std::vector<uint16_t> ships;
    for (CIsoShip* f = CIsoShip::Head(); f; f = f->next) {
        const CShip* s = g_FleetManager.GetShip(f->ship);
        if (!IsLocalShip(s) || !Selectable(s)) continue;
        RECT b;
        f->GetSpriteRect(b);
        // Sprites that merely touch the edge do not count. The search in the list keeps a ship
        // with more than one figure from being selected twice.
        if (b.left < r.right && r.left < b.right && b.top < r.bottom && r.top < b.bottom &&
            std::find(ships.begin(), ships.end(), f->ship) == ships.end())
            ships.push_back(f->ship);
    }
    SelectShips(ships);
    if (!ships.empty()) PlayShipSelected(m_sound.shipSelSound);
}

// Handles a click on a ship and returns true when it is used up. False, for other figures or a
// figure without a ship, lets the caller go on to what lies behind.
bool CLightningView::OnShipFigureClick(CCreature* figure, int32_t code) {
    auto* f = dynamic_cast<CIsoShip*>(figure);
    if (!f || figure->GetType() != 13) return false;
    const CShip* s = g_FleetManager.GetShip(f->ship);
    if (!s) return false;
    const uint16_t* chosen = nullptr;
    const uint16_t n = g_pSideMenuShip ? g_pSideMenuShip->GetSelection(&chosen, nullptr, false) : 0;
    // In a sea battle the right button attacks, so this is settled before the right click's
    // meaning in town.
    if (code == -3 && IsSeaBattleShown()) {
        // The selected ships go for the clicked one.
        if (CSeaBattle* b = g_BattleTable.GetBattle(g_BattleTable.shownBattle))
            b->AttackShipOfCreature(static_cast<uint32_t>(figure->index) | 13u << 24);
        f->Select();
        PlayShipSelected(m_sound.shipSelSound);
        return true;
    }
    if (code == -3) {
        // One ship chosen, another clicked: their crews and captains can be exchanged.
        if (n == 1 && chosen[0] != f->ship && g_pCrewTransferParchment)
            g_pCrewTransferParchment->Open(chosen[0], f->ship);
        return true;
    }
    if (code != -2) return true;
    // A ship the click does not select answers with a flash of its marker.
    if (!Selectable(s)) {
        f->Select();
        return true;
    }
    // A copy to work on, as the changed list is handed back to the menu afterwards. With no
    // selection it starts empty.
    std::vector<uint16_t> ships(chosen, chosen + n);
    const auto at = std::find(ships.begin(), ships.end(), f->ship);
    // With Ctrl a selected ship is taken out; taking out the last one clears the selection. A ship
    // not yet selected is added, but only to the player's own: a foreign ship on either side makes
    // the clicked one the sole selection, as a click without Ctrl does.
    if (CtrlHeld() && at != ships.end()) {
        ships.erase(at);
        f->Select();
    } else if (!CtrlHeld() || !IsLocalShip(s) ||
               (n == 1 && !IsLocalShip(g_FleetManager.GetShip(chosen[0])))) {
        ships.assign(1, f->ship);
    } else {
        ships.push_back(f->ship);
    }
    SelectShips(ships);
    PlayShipSelected(m_sound.shipSelSound);
    return true;
}

// Lets a clicked townsperson speak. True means the click is used up, so the building behind does
// not open; types without a remark give false and let it through.
bool CLightningView::OnTownsfolkClick(CCreature* f) {
    const uint32_t figure = static_cast<uint32_t>(f->index);
    switch (f->GetType()) {
    // These four types share the remarks of group 0, while types 1 and 2 below each bring their
    // own number as group.
    case 0:
    case 3:
    case 4:
    case 24:
        CitizenRemark(0, figure);
        return true;
    case 1:
    case 2:
        CitizenRemark(f->GetType(), figure);
        return true;
    case 5:
        ShowRemark(CrierRemarkText(), figure);
        return true;
    case 6:
        ShowRemark(JugglerRemarkText(), figure);
        return true;
    case 8:
    case 9:
    case 10:
    case 11:
        // Only a guard of the town's own who is not fighting or falling has time to talk.
        if (const auto* s = dynamic_cast<const CSoldierCreature*>(f);
            s && s->IsGuard() && !s->dying && !s->target)
            SoldierRemark(figure);
        // True also for a soldier who stays silent, so clicking into a fight does not open what
        // lies behind him.
        return true;
    default:
        return false;
    }
}
