/*
 * Runs a menu with two faces: four or five peacetime pages, or three answers to a siege.
 * ChooseButtons decides which of the eight buttons are present, UpdateButtonStates which are
 * enabled and what reason a shut one gives, and PlaceButtons closes up the rows. Siege facts are
 * read anew for each pass, so Update can switch faces while the menu is open. Draw adds a message
 * when MenuText has something to say to this player.
 */
#include "sidemenus/SideMenu_TownGate.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"
#include "buildings/ScreenDrawing.h"
#include "buildings/TownGateParchment.h"
#include "commands/Session.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueue.h"
#include "fleet/PrinceRelations.h"
#include "townview/LightningView.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Why a page of the gate is shut.
constexpr int32_t kTipGateNoAccess = 20304;
constexpr int32_t kTipGateMayorOnly = 20305;
constexpr int32_t kTipGateNoAgreement = 20306;
constexpr int32_t kTipGateNoLoan = 20307;
constexpr int32_t kTipGateSiegeMayor = 20308;
constexpr int32_t kTipGateNoGuard = 20309;

} // namespace

CSideMenu_TownGate::CSideMenu_TownGate()
    : CBuildingSideMenu({"Presents", "Goods for sale", "Delivery agreements", "Loan", "Overland route", "Attack",
                         "Surrender", "Buy freedom"},
                        4, true, "Town gate") {}

CBuildingScreen* CSideMenu_TownGate::Screen() const {
    return g_pTownGateParchment;
}

// Without a valid town or relations table the default facts are returned, so callers need no check
// of their own.
SiegeFacts CSideMenu_TownGate::CurrentSiege() const {
    if (m_town >= g_World.townCount || !g_World.princeRelations) return SiegeFacts{};
    return ReadSiegeFacts(g_World.princeRelations[m_town]);
}

// Two rows are taken off before halving, so three buttons start at the middle itself. Five buttons
// with a height of 400 and headlines of 30 start at 200 - 30 = 170.
CBuildingSideMenu::RowPlan CSideMenu_TownGate::Rows() const {
    const int32_t h = m_buttons.empty() ? 0 : m_buttons[0].GetHeight();
    // Around the middle; all eight rows of a layout not yet chosen must fit as well.
    return FitRows(GetHeight() / 2 - ((m_presentCount - 2) / 2) * m_headlineHeight, h + h / 4,
                   m_presentCount);
}

int32_t CSideMenu_TownGate::FirstRowY(int32_t top) const {
    return top + Rows().first;
}

int32_t CSideMenu_TownGate::RowStep() const {
    return Rows().step;
}

// Plans for all eight rows until ChooseButtons sets the real count.
bool CSideMenu_TownGate::InvalidateLayout() {
    m_presentCount = 8;
    return CBuildingSideMenu::InvalidateLayout();
}

// The siege face outlasts the siege facts while the parchment still has an outcome pending.
bool CSideMenu_TownGate::IsSiegeMode(const SiegeFacts& siege) const {
    return siege.Undecided() || (g_pTownGateParchment && g_pTownGateParchment->IsOutcomePending());
}

bool CSideMenu_TownGate::HasRouteTaskHere() const {
    const uint16_t task = FindAldermanTaskOfMerchant(g_EventQueue, g_Session.localMerchantIndex);
    const ScheduledEvent* e = task != EVENT_NONE ? g_EventQueue.GetEvent(task) : nullptr;
    // The task's first two data bytes are compared with this town, and a match with either one is
    // enough.
    return e && e->U8(TASK_KIND) == TASK_OVERLAND_ROUTE &&
           (e->U8(TASK_DATA) == m_town || e->U8(TASK_DATA + 1) == m_town);
}

// Peacetime shows buttons 0 to 3, plus 4 with a route task; a siege shows 5 to 7. The count must
// agree with the flags, because the row spacing is worked out from it.
void CSideMenu_TownGate::ChooseButtons(const SiegeFacts& siege) {
    const bool siegeMode = IsSiegeMode(siege);
    const bool route = !siegeMode && HasRouteTaskHere();
    for (int32_t i = 0; i < 8; ++i)
        m_present[i] = siegeMode ? i >= 5 : (i < 4 || (i == 4 && route));
    m_presentCount = siegeMode ? 3 : (route ? 5 : 4);
}

void CSideMenu_TownGate::UpdateButtonStates(const SiegeFacts& siege) {
    const bool access = CTownGateParchment::HasAccess(m_town);
    const bool mayor = CTownGateParchment::IsMayorHere(m_town);
    const CPrinceRelations* r =
        m_town < g_World.townCount && g_World.princeRelations ? &g_World.princeRelations[m_town] : nullptr;
    const uint8_t me = static_cast<uint8_t>(g_Session.localMerchantIndex);
    const CTown* town = g_World.GetTown(m_town);
    // An answer is possible only for the mayor, during a siege, and while neither a withdrawal nor
    // a surrender is already under way.
    const bool answer = siege.besieged && siege.withdrawalTime == 0 && siege.surrenderCountdown == 0 && mayor;
    for (int32_t i = 0; i < 8 && i < GetButtonCount(); ++i) {
        bool on = access;
        // Without access that is the reason for every page; else the page's own.
        int32_t reason = kTipGateNoAccess;
        switch (i) {
        case 0:
            on = access && mayor;
            if (access) reason = kTipGateMayorOnly;
            break;
        case 2:
            on = access && r && (r->FindDeliveryAgreement(me) >= 0 || r->PickOfferSlot() != 255);
            if (access) reason = kTipGateNoAgreement;
            break;
        case 3:
            on = access && r && r->NextGoodsLoan(me, -1) >= 0;
            if (access) reason = kTipGateNoLoan;
            break;
        // Needs no access: the button is present only for a merchant whose route task names this
        // town.
        case 4:
            on = true;
            break;
        case 5:
            on = access && answer && town && town->guardUnits[0] != 0;
            // With an answer possible, only the missing guard can be the obstacle; otherwise the
            // siege or the office is.
            if (access) reason = answer ? kTipGateNoGuard : kTipGateSiegeMayor;
            break;
        case 6:
        case 7:
            on = access && answer;
            if (access) reason = kTipGateSiegeMayor;
            break;
        default:
            break;
        }
        EnableWithReason(static_cast<size_t>(i), on, reason);
    }
}

void CSideMenu_TownGate::Show(uint32_t parameter) {
    if (m_menuState != kMenuScrollingOut) m_town = g_pLightningView ? g_pLightningView->GetTownIndex() : 0;
    CBuildingSideMenu::Show(parameter);
    UpdateButtonStates(CurrentSiege());
}

void CSideMenu_TownGate::Open() {
    // The buttons are chosen before the base opens the menu, since FirstRowY and RowStep depend on
    // their count.
    ChooseButtons(CurrentSiege());
    CBuildingSideMenu::Open();
}

void CSideMenu_TownGate::OnOpened() {
    CBuildingSideMenu::OnOpened();
    UpdateButtonStates(CurrentSiege());
}

void CSideMenu_TownGate::RenderToScrollTexture() {
    // Refreshed before drawing, so the rolling picture shows the current button states.
    UpdateButtonStates(CurrentSiege());
    CBuildingSideMenu::RenderToScrollTexture();
}

// Absent buttons take up no row: in a siege, 5, 6 and 7 stand at the first row and one and two
// steps below it.
void CSideMenu_TownGate::PlaceButtons() {
    if (m_buttons.empty()) return;
    const int32_t x = m_pos.x + (GetWidth() - m_buttons[0].GetWidth()) / 2;
    int32_t y = FirstRowY(m_pos.y);
    for (int32_t i = 0; i < 8 && i < GetButtonCount(); ++i) {
        CQuorlenButton& b = m_buttons[static_cast<size_t>(i)];
        if (!m_present[i]) {
            b.SetVisible(false);
            continue;
        }
        b.SetPosition(x, y, 100);
        b.SetVisible(true);
        y += RowStep();
    }
}

void CSideMenu_TownGate::Update() {
    const SiegeFacts siege = CurrentSiege();
    CBuildingSideMenu::Update();
    UpdateButtonStates(siege);
    if (m_menuState != kMenuOpen) return;
    const int32_t before = m_presentCount;
    ChooseButtons(siege);
    PlaceButtons();
    // The three possible sets have 3, 4 and 5 buttons, so comparing the counts notices every
    // change of set. The whole menu is repainted because the remaining rows move as well.
    if (before != m_presentCount) g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

const char* CSideMenu_TownGate::MenuText(const SiegeFacts& siege) const {
    const bool mayor = CTownGateParchment::IsMayorHere(m_town);
    if (IsSiegeMode(siege)) {
        if (siege.princeArmy)
            return mayor ? "\\f1_The town is being besieged by the Prince's army."
                         : "\\f1_The officer in charge of the prince's army will only talk to the Lord Mayor of "
                           "this town!";
        return mayor ? "\\f1_The town is being besieged by mercenaries."
                     : "\\f1_The leader of the mercenaries will only talk to the Lord Mayor of this town!";
    }
    // Outside a siege the mayor gets no message. Others are told first that this is not their home
    // town, and only in their home town that their career stage is below 4.
    const CMerchant* m = g_World.GetMerchant(g_Session.localMerchantIndex);
    if (!mayor && (!m || m->homeTown != m_town))
        return "\\f1_You can only speak to the emissary of the Prince in your hometown.";
    if (m && m->homeTown < MERCHANT_TOWNS && m->careerStage[m->homeTown] < 4 && !mayor)
        return "\\f1_You must be a councillor before I, emissary of the Prince will deign to talk with you.";
    return "";
}

void CSideMenu_TownGate::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t z) {
    CBuildingSideMenu::Draw(dest, ox, oy, z);
    if (!IsVisible() || m_menuState != kMenuOpen) return;
    const char* text = MenuText(CurrentSiege());
    if (!*text) return;
    // ScreenBlock is given no target, so the render destination is switched for it and then put
    // back. The text keeps 15 pixels free on both sides, hence the width less 30.
    const int32_t previousDest = ryn_SetRenderDest(dest);
    ScreenBlock(text, m_pos.x + ox + 15, m_pos.y + oy + 44, m_size.x - 30);
    ryn_SetRenderDest(previousDest);
}
