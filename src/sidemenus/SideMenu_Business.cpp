/*
 * Runs the side menu of one business: it shows the building at a town cell and lets its owner set
 * the productivity, or ask for demolition or an auction. Show stores town and cell, and FillInfo
 * turns them into m_info, the snapshot that the other methods read. Open attaches the controls to
 * the active screen, OnOpened reveals those that the owner may use, and OnClosed detaches them
 * again. While the menu is open, Update refreshes the snapshot, polls the buttons and sends the
 * changes as session commands. Draw only reads this state.
 */
#include "sidemenus/SideMenu_Business.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "commands/handlers/TradeCommands.h"
#include "sidemenus/BuildingSideMenu.h"
#include "sidemenus/SideMenu_Dwelling.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr const char* kLayoutFile = "./scripts/BuildingParchment.ini";

int32_t ParchmentWidth(const char* text) {
    const CRynFont* f = GetFont(1);
    return f ? f->GetTextWidth(text) : 0;
}

CScreen* ActiveScreen() {
    return g_ScreenList.GetActiveScreen();
}

// The FindChild test keeps a control from being added twice when the menu is opened again on the
// same screen. Without an active screen nothing is attached.
void Attach(CDrawable& d) {
    if (CScreen* s = ActiveScreen(); s && s->FindChild(&d) < 0) s->AddChild(&d);
}

// The active screen may have changed since Attach ran, so the main screen is searched as well. If
// both are the same screen, RemoveChild runs twice for the control.
void Detach(CDrawable& d) {
    for (CScreen* s : {ActiveScreen(), g_Parchments.services.mainScreen})
        if (s) s->RemoveChild(&d);
}

} // namespace

CSideMenu_Business::CSideMenu_Business() {
    m_info.Clear();
}

CSideMenu_Business::~CSideMenu_Business() {
    ReleaseControls();
}

bool CSideMenu_Business::Load(const char* /*file*/, int32_t /*number*/) {
    m_minus.Load("./scripts/buttons.ini", 0);
    // The copy is taken before the captions are set, so both buttons share one layout and differ
    // only in their text.
    m_minus.CopyTo(m_plus);
    m_minus.SetText("-");
    m_plus.SetText("+");
    m_minus.SetType(kButtonPermanent);
    m_plus.SetType(kButtonPermanent);
    m_demolish.Load(kLayoutFile, 3);
    m_auction.Load(kLayoutFile, 4);
    m_field.Load(kLayoutFile, 1);
    m_field.SetFont(0);
    m_field.SetLimits(0, 100);
    m_field.SetAllowedChars("0123456789");
    // Three digits are just enough for the upper limit of 100.
    m_field.maxLength = 3;
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_demolish, &m_auction, &m_field})
        d->SetVisible(false);
    PlaceActionButtons();
    return true;
}

void CSideMenu_Business::PlaceActionButtons() {
    const Point3 o = GetOrigin();
    m_demolish.SetPosition(o.x + 9, o.y, 100);
    // The offset is a seventh of the menu area: with an area width of 280 the auction button
    // starts 40 pixels right of the demolish button.
    m_auction.SetPosition(o.x + 9 + g_MenuBase.areaWidth / 7, o.y, 100);
}

// The productivity row on a line of its own, centred, with the "%" between the box and "+":
// beside the workers line, in the menu's right half, "+" would reach past the menu's edge.
void CSideMenu_Business::PlaceWageRow() {
    // The percent sign is drawn text and not a control, so its room has to be counted here. In a
    // menu 300 wide, a row of 120 starts 90 pixels from the left edge.
    const int32_t width = m_minus.GetWidth() + m_field.GetWidth() + PercentRoom() + m_plus.GetWidth();
    const int32_t x = m_pos.x + (m_size.x - width) / 2, y = m_pos.y + kWageRowY;
    m_minus.SetPosition(x, y, 100);
    m_field.SetPosition(x + m_minus.GetWidth(), y, 100);
    // Reads the field's position back, so the field must be placed first.
    m_plus.SetPosition(m_field.GetX() + m_field.GetWidth() + PercentRoom(), y, 100);
}

// Width of the sign plus a gap on either side; without a font only the two gaps remain. Draw puts
// the sign one gap to the right of the field, so both must use the same gap.
int32_t CSideMenu_Business::PercentRoom() {
    return ParchmentWidth("%") + 2 * kPercentGap;
}

// The range check on the owner matters when the local index is itself no valid merchant: two equal
// but invalid indices must not count as ownership.
bool CSideMenu_Business::IsOwnFinished() const {
    return m_info.owner == g_Session.localMerchantIndex && m_info.owner < g_World.merchantCount &&
           m_info.constructionState == 0;
}

// Returns false when there is no building data to show. Negative cells are refused before the
// casts, since -1 would become 4294967295.
bool CSideMenu_Business::FillInfo() {
    if (m_town >= g_World.townCount || m_anchor.x < 0 || m_anchor.y < 0) {
        m_info.Clear();
        return false;
    }
    return g_World.towns[m_town].GetBuildingInfo(m_info, static_cast<uint32_t>(m_anchor.x),
                                                 static_cast<uint32_t>(m_anchor.y));
}

void CSideMenu_Business::Show(uint32_t parameter) {
    m_town = g_pLightningView ? g_pLightningView->GetTownIndex() : 0;
    m_anchor = AnchorCell::FromParameter(parameter);
    m_editing = false;
    CMenuBase::Show(parameter);
}

void CSideMenu_Business::Open() {
    FillInfo();
    m_field.SetValue(m_info.productivity);
    Attach(m_minus);
    Attach(m_plus);
    Attach(m_field);
    const bool own = m_info.owner == g_Session.localMerchantIndex && m_info.owner < g_World.merchantCount;
    if (own) {
        Attach(m_demolish);
        Attach(m_auction);
        m_demolish.SetVisible(true);
        m_demolish.Enable(true);
        m_auction.SetVisible(true);
        m_auction.Enable(false);
    }
    // The wage controls stay hidden and disabled until OnOpened, which shows them only for the
    // player's own finished building.
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_minus, &m_plus, &m_field}) {
        d->SetVisible(false);
        d->Enable(false);
    }
    PlaceWageRow();
    PlaceActionButtons();
    CMenuBase::Open();
    CParchmentBase::CloseAll(false);
}

void CSideMenu_Business::OnOpened() {
    Invalidate();
    if (IsOwnFinished())
        for (CDrawable* d : std::initializer_list<CDrawable*>{&m_minus, &m_plus, &m_field}) {
            d->SetVisible(true);
            d->Enable(true);
        }
    if (m_info.owner == g_Session.localMerchantIndex && m_info.owner < g_World.merchantCount) {
        m_demolish.SetVisible(true);
        m_demolish.Enable(true);
        m_auction.SetVisible(true);
        m_auction.Enable(m_town < g_World.townCount && (g_World.towns[m_town].buildingFlags & TB_GUILD_HALL));
    }
}

// The command names owner, town and kind of business but no cell, so it does not single out the
// building shown.
void CSideMenu_Business::SendProductivity() {
    g_Session.SendCommand(MakeProductivityCommand(m_info.owner, m_town, m_info.kind,
                                                  static_cast<uint32_t>(m_field.GetValue())));
}

void CSideMenu_Business::Update() {
    UpdateScroll();
    if (m_menuState != kMenuOpen) return;
    // The old snapshot is kept because FillInfo overwrites m_info, and the comparison below needs
    // both.
    const BuildingInfo before = m_info;
    if (!FillInfo()) {
        CMenuBase::Request(nullptr, 0);
        return;
    }
    if (before.workers != m_info.workers || before.kindCount != m_info.kindCount ||
        before.production != m_info.production || before.weeklyCost != m_info.weeklyCost ||
        before.inputShort[0] != m_info.inputShort[0] || before.inputShort[1] != m_info.inputShort[1] ||
        before.maxWorkers != m_info.maxWorkers || before.produced[0] != m_info.produced[0] ||
        before.produced[1] != m_info.produced[1] || before.constructionState != m_info.constructionState) {
        // Productivity is not among the compared values, so a change in it alone leaves the number
        // in the field as it stands.
        m_field.SetValue(m_info.productivity);
        Invalidate();
    }
    const bool own = IsOwnFinished();
    // Repeated on each update because construction can finish while the menu is open; the row then
    // appears without reopening.
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_minus, &m_plus, &m_field}) {
        d->SetVisible(own);
        d->Enable(own);
    }
    if (own) {
        const int32_t value = m_field.GetValue();
        bool stepped = false;
        if (m_minus.WasClicked() && value > 0) {
            m_field.SetValue(value - 1);
            stepped = true;
        }
        if (m_plus.WasClicked() && value < m_field.GetMax()) {
            m_field.SetValue(value + 1);
            stepped = true;
        }
        // Must follow the loop above, which enables both buttons: at 100 plus is switched off
        // again, at 0 minus.
        m_plus.Enable(m_field.GetValue() < m_field.GetMax());
        m_minus.Enable(m_field.GetValue() > 0);
        const bool editing = m_field.HasFocus();
        // A typed value is sent once, when the typing ends.
        if (stepped || (m_editing && !editing)) {
            SendProductivity();
            Invalidate();
        }
        // Remembers the focus for the next update. With focus on, on, off over three updates, the
        // typed value is sent in the third.
        m_editing = editing;
    }
    if (m_town >= g_World.townCount) return;
    const CTown& town = g_World.towns[m_town];
    // An unfinished building is passed to MayDemolish with index -1 instead of its entry.
    const EntryAt hit = FindEntryAt(town, m_anchor.x, m_anchor.y);
    const bool demolish =
        MayDemolish(town, m_anchor.x, m_anchor.y, m_info.constructionState == 0 ? hit.index : -1);
    m_demolish.Enable(demolish);
    const uint16_t local = g_Session.localMerchantIndex;
    const CMerchant* me = local < g_World.merchantCount ? &g_World.merchants[local] : nullptr;
    // One bit stands for each town, so town 5 tests bit 5; the modulo keeps the shift within the
    // 32 bits.
    const bool member = me && ((me->residenceMask >> (m_town % 32)) & 1u);
    // An auction needs a finished building that may be demolished, a residence of the player in
    // this town, and a guild hall there.
    m_auction.Enable(m_info.constructionState == 0 && member && demolish &&
                     (town.buildingFlags & TB_GUILD_HALL));
    if (!g_pSideMenu_Dwelling || m_info.owner != local) return;
    BuildingQuestion q;
    q.cell = m_anchor;
    q.owner = m_info.owner;
    q.town = m_town;
    // A negative index is raised to 0, since -1 would turn into 65535 in the unsigned field.
    q.entry = static_cast<uint16_t>(std::max(hit.index, 0));
    if (m_demolish.IsVisible() && m_demolish.WasClicked()) g_pSideMenu_Dwelling->AskDemolish(q);
    if (m_auction.IsVisible() && m_auction.WasClicked()) g_pSideMenu_Dwelling->AskAuction(q);
}

void CSideMenu_Business::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t z) {
    if (!IsVisible()) return;
    CMenuBase::Draw(dest, ox, oy, z);
    if (m_menuState != kMenuOpen) return;
    const int32_t left = m_pos.x + ox, top = m_pos.y + oy, W = m_size.x;
    // The earlier returns come before this switch, so each path that changes the render target
    // also restores it at the end.
    const int32_t previousDest = ryn_SetRenderDest(dest);
    // The demolish and auction buttons stand in the headline's row.
    const CQuorlenButton* corner = m_auction.IsVisible()    ? &m_auction
                                   : m_demolish.IsVisible() ? &m_demolish
                                                            : nullptr;
    // The auction button is preferred as the corner because it stands further right; the headline
    // gets that button's right edge, or the menu's left edge if neither shows.
    DrawMenuHeadlineBeside(dest, BuildingKindName(m_info.kind), left, W, top,
                           corner ? corner->GetX() + ox + corner->GetWidth() : left);
    char text[256];
    const int32_t col = left + 20, width = W - 40;
    const bool mine = m_info.owner == g_Session.localMerchantIndex && m_info.owner < g_World.merchantCount;
    int32_t y = top + 40;
    if (m_info.owner >= g_World.merchantCount) {
        ScreenBlock("\\c\\f1_This building belongs to the town", col, top + 40, width);
        y = top + 60;
    } else if (!mine) {
        FormatOwnerLine(text, sizeof text, m_info.owner, "\\f1\\c");
        ScreenBlock(text, col, top + 60, width);
        y = top + 80;
    }
    if (m_info.constructionState != 0) {
        // y has moved below the owner line, if there is one. With top at 100 these lines start at
        // 160 for the player's building, 180 for the town's and 200 for another merchant's.
        DrawConstructionLines(m_info.constructionState, false, col + 20, y + 20, width - 40);
    } else if (!mine) {
        std::snprintf(text, sizeof text, "\\c\\f1_Businesses of this type: %i", m_info.kindCount);
        y = ScreenBlock(text, col, y + 20, width);
        ScreenBlock(m_info.production ? "\\c\\f1_Production is running" : "\\c\\f1_Production stopped", col,
                    y, width);
    } else {
        const int32_t y0 = top + 40;
        std::snprintf(text, sizeof text, "\\c\\f1_Businesses of this type: %i", m_info.kindCount);
        ScreenBlock(text, col, y0 + 7, width);
        ScreenText(dest, 1, m_field.GetX() + ox + m_field.GetWidth() + kPercentGap, m_field.GetY() + oy + 2,
                   "%", kScreenInk);
        if (m_info.production)
            std::snprintf(text, sizeof text, "\\c\\f1_Production is running (%i%%)", m_info.production);
        else
            std::snprintf(text, sizeof text, "%s", "\\c\\f1_Production stopped");
        ScreenBlock(text, col, y0 + 34, width);
        std::snprintf(text, sizeof text, "\\f1_\\t20017_%i (max. %i)", m_info.workers, m_info.maxWorkers);
        ScreenBlock(text, col, y0 + 61, width);
        std::snprintf(text, sizeof text, "\\f1_Total cost per week: %i\\C", m_info.weeklyCost);
        ScreenBlock(text, col, y0 + 88 + kWageRowHeight, width);
        int32_t row = y0 + 108 + kWageRowHeight;
        // Each heading on a line of its own, the goods indented below it: beside the heading
        // a good's name would run into the heading or into its amount.
        const int32_t nameX = col + 10;
        // Draws one goods block and moves row down, so the next block follows directly. Two goods
        // take three rows with the heading; if both slots are 255 nothing is drawn and row stays
        // put.
        auto list = [&](const char* heading, const uint8_t goods[2], const int32_t amounts[2],
                        const uint8_t* shortFlags) {
            if (goods[0] == 255 && goods[1] == 255) return;
            ScreenText(dest, 0, col, row, heading);
            row += kRowHeight;
            for (int32_t i = 0; i < 2; ++i) {
                if (goods[i] == 255) continue;
                const bool shortOf = shortFlags && shortFlags[i];
                std::snprintf(text, sizeof text, "%s%s", shortOf ? "!" : "", GoodName(goods[i]));
                ScreenText(dest, 1, nameX, row, text, shortOf ? 0xFFFF0000u : kScreenInk);
                // Amounts are held in tenths: 125 is shown as 12.5.
                std::snprintf(text, sizeof text, "%10.1f", amounts[i] / 10.0);
                ScreenAmount(dest, 1, left + W - 10 - 16, row, text, UnitSymbol(goods[i]));
                row += kRowHeight;
            }
        };
        list("Consumption", m_info.inputs, m_info.consumed, m_info.inputShort);
        list("Production", m_info.products, m_info.produced, nullptr);
    }
    ryn_SetRenderDest(previousDest);
}

// The demolish and auction buttons are left alone here and go when OnClosed detaches them.
void CSideMenu_Business::Close() {
    CMenuBase::Close();
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_minus, &m_plus, &m_field}) {
        d->Enable(false);
        d->SetVisible(false);
    }
}

void CSideMenu_Business::OnClosed() {
    for (CDrawable* d :
         std::initializer_list<CDrawable*>{&m_demolish, &m_auction, &m_minus, &m_plus, &m_field})
        Detach(*d);
    CMenuBase::OnClosed();
}

// Also called by the destructor: the screens hold pointers to these members, so each control must
// be detached before it goes away.
void CSideMenu_Business::ReleaseControls() {
    for (CQuorlenButton* b : {&m_minus, &m_plus, &m_demolish, &m_auction}) {
        Detach(*b);
        b->Init();
    }
    Detach(m_field);
    m_field.Init();
}
