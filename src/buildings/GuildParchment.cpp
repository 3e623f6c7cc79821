#include "buildings/GuildParchment.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "2DLib/RynFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "app/AnimationPopup.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "commands/handlers/LoanCommands.h"
#include "events/EventQueue.h"
#include "gamescreen/TextBlockView.h"
#include "sidemenus/BuildingSideMenu.h"
#include "sidemenus/SideMenu_Guild.h"
#include "townview/LightningView.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Shipyard.h"
#include "world/Town.h"
#include "world/World.h"

bool IsGuildMember(uint32_t town, uint32_t merchant) {
    const CMerchant* m = g_World.GetMerchant(merchant);
    return m && m->IsResidentIn(town);
}

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
constexpr int32_t kPageNone = 255;
constexpr int32_t kTickPicture = 20008;

CMerchant* LocalMerchant() {
    const uint16_t m = g_Session.localMerchantIndex;
    return m < g_World.merchantCount && g_World.merchants ? &g_World.merchants[m] : nullptr;
}

const char* TownName(uint32_t town) {
    const char* name = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
    return name ? name : "";
}

const char* Caption(int32_t page) {
    switch (page) {
    case 0:
    case 7:
        return "Join";
    case 1:
        return "Auctions";
    case 2:
    case 6:
        return "Auction hall";
    case 3:
        return "public convoys";
    case 4:
        return "Members";
    case 5:
        return "discovered trading centres";
    case 8:
        return "Trade Contracts in the Mediterranean";
    default:
        return nullptr;
    }
}

// "\f1_Offered will be one hulk, 2 cogs and one crayer."
std::string ShipOffer(const AuctionListing& a) {
    static const char* const kPlural[SHIP_TYPE_COUNT] = {"snaikkas", "crayers", "cogs", "hulks"};
    std::string text = "\\f1_Offered will be";
    int32_t groups = 0;
    for (int32_t t = SHIP_TYPE_COUNT - 1; t >= 0; --t)
        if (a.shipsOfType[t]) ++groups;
    int32_t done = 0;
    for (int32_t t = SHIP_TYPE_COUNT - 1; t >= 0; --t) {
        const uint8_t n = a.shipsOfType[t];
        if (!n) continue;
        char group[64];
        if (n == 1)
            std::snprintf(group, sizeof group, " one %s", g_ShipTypeNames[t]);
        else
            std::snprintf(group, sizeof group, " %u %s", n, kPlural[t]);
        text += group;
        ++done;
        const int32_t left = groups - done;
        text += left >= 2 ? "," : left == 1 ? " and" : ".";
    }
    if (groups == 0) {
        int32_t items = 0;
        for (uint16_t item : a.items)
            if (item != 0xFFFF) ++items;
        char group[64];
        std::snprintf(group, sizeof group, items == 1 ? " one building." : " %i buildings.", items);
        text += group;
    }
    return text;
}

} // namespace

CGuildParchment::CGuildParchment() : CBuildingScreen("Gildeparchment", 0, false, true) {}

CGuildParchment::~CGuildParchment() {
    ReleaseControls();
}

const char* CGuildParchment::GuildName(uint32_t town) {
    static char name[96];
    std::snprintf(name, sizeof name, "%s Guild", TownName(town));
    return name;
}

bool CGuildParchment::Load(const char* file, int32_t number) {
    CBuildingScreen::Load(file, number);
    m_join.Load(kButtonFile, 4);
    m_join.SetText("join");
    m_join.SetTextColors(m_join.GetTextColor(), m_join.GetHighlightColor(), 0xFF404040);
    for (CQuorlenButton& b : m_notes) {
        b.Load(kButtonFile, 0);
        b.SetText("");
    }
    return true;
}

void CGuildParchment::ReleaseControls() {
    m_join.Init();
    for (CQuorlenButton& b : m_notes)
        b.Init();
    m_auctions.clear();
    CBuildingScreen::ReleaseControls();
}

void CGuildParchment::OpenWidgets() {
    CScreen* screen = g_ScreenList.GetActiveScreen();
    auto attach = [&](CQuorlenButton& b) {
        if (screen && screen->FindChild(&b) < 0) screen->AddChild(&b);
        b.SetVisible(false);
    };
    attach(m_join);
    m_join.SetPosition(m_pos.x + (m_size.x - m_join.GetWidth()) / 2,
                       m_pos.y + m_size.y - 5 * m_join.GetHeight() - 3, 100);
    const CRynFont* f = GetFont(1);
    const int32_t noteWidth = f ? f->GetTextWidth("Note") : 30;
    for (int32_t i = 0; i < 4; ++i) {
        attach(m_notes[i]);
        m_notes[i].SetPosition(m_pos.x + 255 + noteWidth, m_pos.y + 107 + 102 * i, 100);
    }
}

void CGuildParchment::CloseWidgets() {
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen}) {
        if (!screen) continue;
        screen->RemoveChild(&m_join);
        for (CQuorlenButton& b : m_notes)
            screen->RemoveChild(&b);
    }
    m_join.SetState(kStateNormal);
}

void CGuildParchment::Open() {
    CBuildingScreen::Open();
    m_page = kPageNone;
    m_auctions.clear();
}

void CGuildParchment::Close() {
    CBuildingScreen::Close();
    m_auctions.clear();
}

void CGuildParchment::Redraw() {
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CGuildParchment::ShowPage(int32_t page) {
    // The welcome follows only a page of the guild: never a fresh screen's.
    if (page >= 7 && page != 8 && (m_page >= 7 || m_page < 0)) return;
    if (m_page == 0 && page != 0) {
        m_join.SetVisible(false);
        m_join.Enable(false);
    }
    m_auctions.clear();
    for (CQuorlenButton& b : m_notes)
        b.SetVisible(false);
    m_closeButton.SetVisible(true);
    m_page = page;
    uint16_t strip = 0;
    switch (page) {
    case 0:
        m_fee = g_Session.localMerchantIndex < g_World.merchantCount && m_town < g_World.townCount
                    ? g_World.towns[m_town].GetGuildFee(g_Session.localMerchantIndex)
                    : 10000;
        m_join.SetVisible(true);
        m_join.Enable(true);
        strip = static_cast<uint16_t>(m_size.y - 160);
        break;
    case 1:
        m_auctions = ListAuctions(g_EventQueue);
        HandleNotes();
        strip = static_cast<uint16_t>(m_size.y - 150);
        break;
    case 4:
        strip = 200;
        break;
    case 5:
        strip = 300;
        break;
    default:
        break;
    }
    if (g_pAnimationPopup && page < 6) {
        g_pAnimationPopup->SetPictureOnly(false);
        g_pAnimationPopup->SetTextAreaTop(strip);
        g_pAnimationPopup->Invalidate();
    }
    Redraw();
}

void CGuildParchment::Update() {
    if (IsOpen()) {
        if (m_closeButton.WasClicked()) {
            Close();
            return;
        }
        // The view went to another town: the guild closes, and nothing of it runs on.
        if (g_pLightningView && g_pLightningView->GetTownIndex() != m_town) {
            Close();
            return;
        }
    }
    CBuildingScreen::Update();
}

void CGuildParchment::HandlePage() {
    if (m_page == 0)
        HandleJoin();
    else if (m_page == 1)
        HandleNotes();
    else if (m_page == 7 && !IsGuildMember(m_town, g_Session.localMerchantIndex) &&
             g_World.tick > m_joinTick + 1)
        ShowPage(0); // the guild refused him: the offer again
    else if (m_page == 7 && !m_welcomed && IsGuildMember(m_town, g_Session.localMerchantIndex)) {
        m_welcomed = true;
        Redraw();
    }
}

void CGuildParchment::HandleJoin() {
    for (CQuorlenButton& b : m_notes)
        b.SetVisible(false);
    const CMerchant* m = LocalMerchant();
    if (!m || m->cash < m_fee) {
        m_join.Enable(false);
        return;
    }
    if (m_join.IsVisible() && m_join.IsEnabled() && m_join.WasClicked()) {
        g_Session.SendCommand(
            MakeJoinGuildCommand(g_Session.localMerchantIndex, m_town, static_cast<uint32_t>(m_fee)));
        if (g_pSideMenu_Guild) g_pSideMenu_Guild->ReleaseButtons();
        m_joinTick = g_World.tick;
        m_welcomed = false;
        ShowPage(7);
    }
}

void CGuildParchment::HandleNotes() {
    const uint32_t local = g_Session.localMerchantIndex;
    std::vector<AuctionListing> now = ListAuctions(g_EventQueue);
    bool changed = now.size() != m_auctions.size();
    for (size_t i = 0; !changed && i < now.size(); ++i)
        changed = now[i].startTick != m_auctions[i].startTick || now[i].slot != m_auctions[i].slot;
    m_auctions = std::move(now);
    for (size_t i = 0; i < 4; ++i) {
        CQuorlenButton& b = m_notes[i];
        const bool show = i < m_auctions.size() && IsGuildMember(m_auctions[i].town, local);
        b.SetVisible(show);
        if (!show) continue;
        if (b.WasClicked()) {
            const bool bidding = IsBidding(g_EventQueue, m_auctions[i].slot, local);
            g_Session.SendCommand(MakeAuctionJoinCommand(local, m_auctions[i].slot, !bidding));
            changed = true;
        }
    }
    if (changed) Redraw();
}

void CGuildParchment::DrawAuctions(int32_t dest, int32_t left, int32_t top, int32_t width) {
    if (m_auctions.empty()) {
        ScreenText(dest, 1, left, top + 75, "No auctions will take place.");
        return;
    }
    const uint32_t local = g_Session.localMerchantIndex;
    char text[256];
    for (size_t i = 0; i < m_auctions.size() && i < 4; ++i) {
        const AuctionListing& a = m_auctions[i];
        const int32_t y = top + 55 + 104 * static_cast<int32_t>(i);
        const GameDate d = GetDateFromTick(a.startTick);
        std::snprintf(text, sizeof text, "Auction at %s on %i. %s %i", TownName(a.town), d.day,
                      MonthAbbreviation(d.month), d.year);
        ScreenText(dest, 1, left, y + 20, text);
        ScreenBlock(ShipOffer(a).c_str(), left, y + 36, width);
        if (m_notes[i].IsVisible()) {
            ScreenText(dest, 1, left + 200, y + 52, "Note");
            if (IsBidding(g_EventQueue, a.slot, local))
                ScreenPicture(kTickPicture, 0, m_notes[i].GetX() - 4, m_notes[i].GetY());
        }
    }
}

void CGuildParchment::DrawPage(int32_t dest, int32_t x, int32_t y) {
    const char* caption = Caption(m_page);
    if (!caption) return;
    CTextBlockView::DrawCaption(caption, *this);
    const int32_t left = x + 50, width = m_size.x - 100;
    const CMerchant* m = LocalMerchant();
    char text[512];
    switch (m_page) {
    case 0:
        std::snprintf(
            text, sizeof text,
            "\\f1_The %s would like to greet you, %s %s, as a new member. Are you willing to pay the "
            "admission fee of %i\\C ?",
            GuildName(m_town), m && m->firstNameText ? m->firstNameText : "",
            m && m->familyNameText ? m->familyNameText : "", m_fee);
        ScreenBlock(text, left, y + m_size.y - 160, width);
        break;
    case 7:
        if (IsGuildMember(m_town, g_Session.localMerchantIndex)) {
            std::snprintf(
                text, sizeof text,
                "\\f1_The %s welcomes you warm heartedly. The members present are pleased to have %s in "
                "their midst.",
                GuildName(m_town), "such a respected trader");
            ScreenBlock(text, left, y + m_size.y - 160, width);
        }
        break;
    case 1:
        DrawAuctions(dest, left, y, width);
        break;
    default:
        break;
    }
}
