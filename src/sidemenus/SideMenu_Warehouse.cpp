/*
 * Shows one warehouse site with its owner's figures in that town, and offers the local owner the
 * demolish button. Show stores the town and the anchor cell, and Recount derives the rest from the
 * world; Update repeats Recount, redraws when a figure changed and closes the menu once the
 * building is gone. The button is a child of the active screen rather than of the menu, so opening
 * adds it and closing or destruction has to take it out again. The demolition question itself is
 * put by the dwelling's side menu.
 */
#include "sidemenus/SideMenu_Warehouse.h"

#include <cstdio>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "sidemenus/BuildingSideMenu.h"
#include "sidemenus/SideMenu_Dwelling.h"
#include "townview/LightningView.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

CSideMenu_Warehouse::~CSideMenu_Warehouse() {
    // The button is a member of this object, so the screens must drop it before it is destroyed.
    ReleaseControls();
}

bool CSideMenu_Warehouse::Load(const char* /*file*/, int32_t /*number*/) {
    m_demolish.Load("./scripts/BuildingParchment.ini", 3);
    const Point3 o = GetOrigin();
    m_demolish.SetPosition(o.x + 9, o.y, 100);
    m_demolish.SetVisible(false);
    return true;
}

bool CSideMenu_Warehouse::IsLocalOwner() const {
    return m_owner == g_Session.localMerchantIndex && m_owner < g_World.merchantCount;
}

bool CSideMenu_Warehouse::Recount() {
    if (m_town >= g_World.townCount) return false;
    const CTown& town = g_World.towns[m_town];
    const EntryAt hit = FindEntryAt(town, m_anchor.x, m_anchor.y);
    // The cell must still hold a warehouse. On failure the function returns before writing, so the
    // old figures stay.
    if (hit.index < 0 || hit.type != kWarehouseKind) return false;
    m_entry = hit.index;
    m_owner = hit.owner;
    const CKontor* k =
        m_owner < g_World.merchantCount ? g_World.GetOrCreateKontor(m_owner, m_town, false) : nullptr;
    // The first 50 units of capacity belong to the office itself and each warehouse adds 200: a
    // capacity of 650 gives 3. Without an office, or below 50, the count is 0.
    m_ready = k && k->storageCapacity >= 50 ? (k->storageCapacity - 50) / 200 : 0;
    m_building = k ? k->capacityUnderConstruction / 200 : 0;
    // Seven days at 40 per ready warehouse and 10 per guard: 3 warehouses and 2 guards cost 7 *
    // (120 + 20) = 980.
    m_weeklyCost = 7 * (40 * m_ready + 10 * (k ? k->guards : 0));
    // State 0 stands for a finished building; Draw chooses between the construction lines and the
    // figures by it.
    m_state = hit.unfinished ? ConstructionStateOf(town, m_entry) : 0;
    return true;
}

void CSideMenu_Warehouse::Show(uint32_t parameter) {
    m_town = g_pLightningView ? g_pLightningView->GetTownIndex() : 0;
    m_anchor = AnchorCell::FromParameter(parameter);
    if (!Recount()) {
        CMenuBase::Request(nullptr, 0);
        return;
    }
    CMenuBase::Show(parameter);
}

void CSideMenu_Warehouse::Open() {
    if (IsLocalOwner()) {
        // The search before adding keeps the button from being entered twice when the menu is
        // opened again.
        if (CScreen* s = g_ScreenList.GetActiveScreen(); s && s->FindChild(&m_demolish) < 0)
            s->AddChild(&m_demolish);
        m_demolish.SetVisible(true);
        m_demolish.Enable(true);
    }
    const Point3 o = GetOrigin();
    m_demolish.SetPosition(o.x + 9, o.y, 100);
    CMenuBase::Open();
    CParchmentBase::CloseAll(false);
}

void CSideMenu_Warehouse::OnOpened() {
    if (IsLocalOwner()) {
        m_demolish.SetVisible(true);
        m_demolish.Enable(true);
    }
    Invalidate();
}

void CSideMenu_Warehouse::Update() {
    UpdateScroll();
    if (m_menuState != kMenuOpen && m_menuState != kMenuScrollingIn) return;
    // Recount overwrites the members, so the old figures are saved first for the comparison below.
    const int32_t before[4] = {m_ready, m_building, m_weeklyCost, m_state};
    if (!Recount()) {
        // The warehouse is gone.
        CMenuBase::Request(nullptr, 0);
        return;
    }
    if (m_menuState != kMenuOpen) return;
    if (before[0] != m_ready || before[1] != m_building || before[2] != m_weeklyCost || before[3] != m_state)
        Invalidate();
    const CTown& town = g_World.towns[m_town];
    m_demolish.Enable(MayDemolish(town, m_anchor.x, m_anchor.y, -1));
    if (IsLocalOwner() && g_pSideMenu_Dwelling && m_demolish.IsVisible() && m_demolish.WasClicked()) {
        BuildingQuestion q;
        q.cell = m_anchor;
        q.owner = m_owner;
        q.town = m_town;
        g_pSideMenu_Dwelling->AskDemolish(q);
    }
}

void CSideMenu_Warehouse::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t z) {
    if (!IsVisible()) return;
    CMenuBase::Draw(dest, ox, oy, z);
    if (m_menuState != kMenuOpen) return;
    const int32_t left = m_pos.x + ox, top = m_pos.y + oy, W = m_size.x;
    const int32_t previousDest = ryn_SetRenderDest(dest);
    DrawMenuHeadline(dest, BuildingKindName(kWarehouseKind), left + W / 2, top);
    char text[256];
    const int32_t col = left + 20, width = W - 40;
    int32_t y = top + 60;
    if (!IsLocalOwner() && m_owner < g_World.merchantCount) {
        FormatOwnerLine(text, sizeof text, m_owner, "\\f1\\c");
        y = ScreenBlock(text, col, y, width);
    }
    if (m_state != 0) {
        DrawConstructionLines(m_state, false, col + 20, y + 20, width - 40);
    } else {
        if (!IsLocalOwner()) y = ScreenBlock("\\f1_Further warehouses of this owner:", col, y, width);
        // The label's return value is dropped on purpose: y stays put and the figure lands on the
        // same row.
        ScreenBlock("\\f1_Ready:", col, y, width);
        std::snprintf(text, sizeof text, "\\r\\f1_%d (%d\\L)", m_ready, m_ready * 200);
        y = ScreenBlock(text, col, y, width);
        if (m_building > 0) {
            ScreenBlock("\\f1_Under Construction:", col, y, width);
            std::snprintf(text, sizeof text, "\\r\\f1_%d (%d\\L)", m_building, m_building * 200);
            y = ScreenBlock(text, col, y, width);
        }
        if (IsLocalOwner()) {
            std::snprintf(text, sizeof text, "\\f1_Total cost per week: %i\\C", m_weeklyCost);
            ScreenBlock(text, col, y, width);
        }
    }
    ryn_SetRenderDest(previousDest);
}

void CSideMenu_Warehouse::OnClosed() {
    // The active screen may have changed since Open, so the main screen is asked as well.
    for (CScreen* s : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
        if (s) s->RemoveChild(&m_demolish);
    CMenuBase::OnClosed();
}

void CSideMenu_Warehouse::ReleaseControls() {
    for (CScreen* s : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen})
        if (s) s->RemoveChild(&m_demolish);
    m_demolish.Init();
}
