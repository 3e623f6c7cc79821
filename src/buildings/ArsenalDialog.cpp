/*
 * Shows a town's guard units with their weekly costs and turns the mayor's clicks into commands
 * that form or dismiss a unit. Open picks the town and readies the two buttons; Update then copies
 * the town's counts into members, decides whether the player is mayor, and sends the commands.
 * Mouse events only change the hovered and selected row, which Update and DrawContent read. The
 * counts are not changed here when a command is sent: they follow the town's data on a later
 * Update.
 */
#include "buildings/ArsenalDialog.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "commands/handlers/BuildingCommands.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
// One of these bits is enough to make a council town, where the guard is capped by the town's
// guardLimit.
constexpr uint32_t kCouncilTownFlags = 0xE0;
// The index is the unit kind, shared with kGuardCostPerDay, the town's unit arrays and the weapon
// goods counted from GOOD_SWORD; all of them must keep the same order.
constexpr const char* kKindNames[4] = {"Town watch", "Archers", "Cross bowers", "Musketeers"};
constexpr int32_t kWeaponsPerUnit = 50;
constexpr int32_t kBeggarsPerUnit = 20;

} // namespace

CArsenalDialog::~CArsenalDialog() {
    m_form.Init();
    m_dismiss.Init();
}

// Units in training cost as much as those on duty. For kind 1 with 2 on duty and 1 in training: 3
// * 26 * 7 = 546. An unknown kind costs 0.
int32_t CArsenalDialog::WeeklyCost(uint8_t kind, int32_t onDuty, int32_t inTraining) {
    return kind < 4 ? (onDuty + inTraining) * kGuardCostPerDay[kind] * 7 : 0;
}

uint8_t CArsenalDialog::FormCheck(int32_t weapons, int32_t beggars, bool councilTown, int32_t units,
                                  int32_t authorised) {
    // Later tests overwrite earlier ones, so only one obstacle is reported. With 10 weapons and 5
    // beggars the answer is 1; with 10 weapons, 30 beggars and a council's limit reached it is 2.
    uint8_t message = kNoArsenalRow;
    if (weapons < kWeaponsPerUnit) message = 0;
    if (beggars < kBeggarsPerUnit)
        message = 1;
    else if (councilTown && units >= authorised)
        message = 2;
    return message;
}

void CArsenalDialog::Open() {
    if (IsVisible()) return;
    m_town = ShownTown();
    if (!OpenFrame(kInfoDialogColumns, 13)) return;
    CScreen* screen = g_ScreenList.GetActiveScreen();
    struct Placed {
        CQuorlenButton* button;
        const char* caption;
    };
    for (const Placed& p : {Placed{&m_form, "Form unit"}, Placed{&m_dismiss, "Dismiss unit"}}) {
        // Pictures are loaded only when absent, which is the case after RemoveControls has reset
        // the buttons. The child test keeps a button from being added to the screen twice.
        if (!p.button->GetPicture(kStateNormal)) p.button->Load(kButtonFile, 4);
        p.button->SetTextColors(0xFF404040u, p.button->GetHighlightColor(), p.button->GetDisabledColor());
        p.button->SetText(p.caption);
        if (screen && screen->FindChild(p.button) < 0) screen->AddChild(p.button);
        p.button->SetVisible(true);
        p.button->Enable(false);
    }
    m_form.SetPosition(m_pos.x + m_size.x / 2 - m_form.GetWidth() - 5, m_pos.y + m_size.y - 80, 100);
    m_dismiss.SetPosition(m_pos.x + m_size.x / 2 + 5, m_pos.y + m_size.y - 80, 100);
    // Starting as false makes the first Update notice a mayor as a change and redraw the page with
    // the table.
    m_mayor = false;
    const CTown* t = g_World.GetTown(m_town);
    m_message = t && (t->flags & kCouncilTownFlags) ? 3 : kNoArsenalRow;
    m_selected = kNoArsenalRow;
}

void CArsenalDialog::Update() {
    CInfoDialog::Update();
    if (!IsVisible()) return;
    CTown* t = g_World.GetTown(m_town);
    const uint16_t local = g_Session.localMerchantIndex;
    // The range test keeps a local index that stands for no merchant from matching an equal value
    // in the town. A true result also proves that t is not null, which the code after the early
    // return relies on.
    const bool mayor = t && t->lordMayor == local && local < g_World.merchantCount;
    bool redraw = mayor != m_mayor;
    m_mayor = mayor;
    if (!mayor) {
        m_form.SetVisible(false);
        m_dismiss.SetVisible(false);
        if (redraw) Redraw();
        return;
    }
    for (int32_t k = 0; k < 4; ++k) {
        if (m_onDuty[k] != t->guardUnits[k] || m_training[k] != t->formedGuardUnits[k]) redraw = true;
        m_onDuty[k] = t->guardUnits[k];
        m_training[k] = t->formedGuardUnits[k];
    }
    m_form.SetVisible(true);
    m_dismiss.SetVisible(true);
    // No selection is stored as 255, so the test against 4 disables both buttons and also keeps
    // that value from being used as an index into m_onDuty.
    m_form.Enable(m_selected < 4);
    m_dismiss.Enable(m_selected < 4 && m_onDuty[m_selected] > 0);
    const bool council = (t->flags & kCouncilTownFlags) != 0;
    if (m_form.WasClicked() && m_selected < 4) {
        const uint32_t weapon = GOOD_SWORD + m_selected;
        // Weapons are counted in the player's trading office; where he has none, the town's own
        // stock is counted.
        const CKontor* k = g_World.GetOrCreateKontor(local, m_town, false);
        const int32_t weapons = k ? k->goods.stock[weapon] : t->goods.stock[weapon];
        int32_t units = 0;
        // Units in training count towards the council's limit as well as those on duty.
        for (int32_t i = 0; i < 4; ++i)
            units += m_onDuty[i] + m_training[i];
        m_message = FormCheck(weapons, t->classes[CLASS_BEGGARS], council, units, t->guardLimit);
        if (m_message == kNoArsenalRow) {
            g_Session.SendCommand(MakeGuardUnitCommand(true, m_selected, m_town));
            if (council) m_message = 3;
        }
        redraw = true;
    }
    if (m_dismiss.WasClicked() && m_selected < 4) {
        m_message = council ? 3 : kNoArsenalRow;
        g_Session.SendCommand(MakeGuardUnitCommand(false, m_selected, m_town));
        redraw = true;
    }
    if (redraw) Redraw();
}

void CArsenalDialog::OnMouseEvent(POINT pt, int32_t event) {
    CInfoDialog::OnMouseEvent(pt, event);
    if (!IsVisible()) return;
    const int32_t x = m_pos.x, y = m_pos.y;
    const bool inside = pt.x > x + 20 && pt.x < x + 350 && pt.y > y + 120 && pt.y < y + 200;
    const uint8_t before = m_hover, selected = m_selected;
    if (inside) {
        // The strict bounds leave offsets 1 to 79 below the first row, so the division gives rows
        // 0 to 3 only; offset 45 is row 2.
        m_hover = static_cast<uint8_t>((pt.y - (y + 120)) / 20);
        if (event == kMouseLeftUp) m_selected = m_hover;
    } else {
        m_hover = kNoArsenalRow;
        if (event == kMouseLeftUp) m_selected = kNoArsenalRow;
    }
    if (before != m_hover || selected != m_selected) Redraw();
}

void CArsenalDialog::DrawContent(int32_t dest) {
    const int32_t x = m_pos.x, y = m_pos.y, width = m_size.x;
    if (!m_mayor) {
        ScreenBlock("\\f1_You have to be Lord Mayor in order to carry out activities in the arsenal.", x + 40,
                    y + m_size.y / 2, width - 80);
        return;
    }
    ScreenText(dest, 0, x + 170, y + 80, "Duty", kScreenInk, RYN_TEXT_CENTRE);
    ScreenText(dest, 0, x + 250, y + 80, "Training", kScreenInk, RYN_TEXT_CENTRE);
    ScreenText(dest, 0, x + 330, y + 80, "Costs", kScreenInk, RYN_TEXT_CENTRE);
    int32_t total = 0;
    char text[64];
    for (uint8_t k = 0; k < 4; ++k) {
        const int32_t row = y + 120 + 20 * k;
        const uint32_t colour = k == m_selected ? 0xFF0020CCu : k == m_hover ? 0xFFF16800u : 0xFF000000u;
        ScreenText(dest, 1, x + 20, row, kKindNames[k], colour, RYN_TEXT_LEFT);
        std::snprintf(text, sizeof text, "%i", m_onDuty[k]);
        ScreenText(dest, 1, x + 170, row, text, colour, RYN_TEXT_CENTRE);
        std::snprintf(text, sizeof text, "%i", m_training[k]);
        ScreenText(dest, 1, x + 250, row, text, colour, RYN_TEXT_CENTRE);
        const int32_t cost = WeeklyCost(k, m_onDuty[k], m_training[k]);
        total += cost;
        std::snprintf(text, sizeof text, "%i", cost);
        ScreenText(dest, 1, x + 330, row, text, colour, RYN_TEXT_CENTRE);
    }
    std::snprintf(text, sizeof text, "\\f1_Total costs per week: %i\\C", total);
    const int32_t below = ScreenBlock(text, x + 20, y + 220, width - 40);
    static const char* const kMessages[3] = {
        "\\f1_The weapons needed by this unit are not available in your trading office.",
        "\\f1_You cannot train this unit because there are not enough beggars in the town.",
        "\\f1_You can't train this unit as the town council has not authorised further units."};
    const CTown* t = g_World.GetTown(m_town);
    // Values 0 to 2 index the refusals from FormCheck, 3 shows the council's limit, and 255 draws
    // nothing.
    if (m_message < 3) {
        ScreenBlock(kMessages[m_message], x + 40, below + 20, width - 80);
    } else if (m_message == 3) {
        char limit[128];
        std::snprintf(limit, sizeof limit, "\\f1_The town council has authorised a total of %u units.",
                      t ? static_cast<unsigned>(t->guardLimit) : 0u);
        ScreenBlock(limit, x + 40, below + 20, width - 80);
    }
}

void CArsenalDialog::RemoveControls() {
    // The active screen may no longer be the one the buttons were added to, so the main screen is
    // cleared too.
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
        if (screen)
            for (CQuorlenButton* b : {&m_form, &m_dismiss})
                screen->RemoveChild(b);
    m_form.Init();
    m_dismiss.Init();
}
