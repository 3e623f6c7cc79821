/*
 * Shows the menu of one dwelling, whoever owns it, and lets the local owner change the rent,
 * demolish the house or auction it. Show stores the town and cell, and Refresh then finds the
 * house there and gathers the figures; Update repeats Refresh while the menu is open and redraws
 * only after a change. Draw works from these stored figures, apart from the rent levels, which it
 * reads from the owner's kontor. Nothing in the world is altered here directly: rent clicks and
 * confirmed questions are sent as session commands. The question members carry a pending demolish
 * or auction question across to the static answer callback.
 */
#include "sidemenus/SideMenu_Dwelling.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "buildings/ScreenDrawing.h"
#include "commands/Session.h"
#include "commands/handlers/ConstructionCommands.h"
#include "commands/handlers/TradeCommands.h"
#include "events/EventQueue.h"
#include "gamescreen/DialogParchment.h"
#include "sidemenus/BuildingSideMenu.h"
#include "townview/LightningView.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr const char* kLayoutFile = "./scripts/BuildingParchment.ini";
// The least room between a line's text and a column beside it.
constexpr int32_t kColumnGap = 8;
// Indexed by the kind that KindOf returns. The trailing space is needed because Draw joins the
// prefix directly to "house" or "houses".
constexpr const char* kPrefixes[3] = {"Merchants' ", "Gabled ", "Half-timbered "};
// Indexed by rent level, 0 to 4; the limits in WeeklyRent, Update and Draw must change along with
// this list.
constexpr const char* kRentNames[5] = {"No rent", "Low rent", "Normal rent", "High rent", "Very high rent"};
// The menu lists the kinds poorest first.
constexpr int32_t kListOrder[3] = {2, 1, 0};

CScreen* ActiveScreen() {
    return g_ScreenList.GetActiveScreen();
}

// Adds the control only if the active screen does not hold it yet, so attaching twice leaves one
// child entry.
void Attach(CDrawable& d) {
    if (CScreen* s = ActiveScreen(); s && s->FindChild(&d) < 0) s->AddChild(&d);
}

// Tries the main screen as well as the active one, because the active screen may have changed
// since the control was attached.
void Detach(CDrawable& d) {
    for (CScreen* s : {ActiveScreen(), g_Parchments.services.mainScreen})
        if (s) s->RemoveChild(&d);
}

} // namespace

CSideMenu_Dwelling::CSideMenu_Dwelling() = default;

// The buttons are members of this menu, so they must leave the screens before they are destroyed
// with it.
CSideMenu_Dwelling::~CSideMenu_Dwelling() {
    ReleaseControls();
}

bool CSideMenu_Dwelling::Load(const char* /*file*/, int32_t /*number*/) {
    m_demolish.Load(kLayoutFile, 3);
    m_auction.Load(kLayoutFile, 4);
    // Both rent buttons use the same layout entry and differ only in their caption and, later,
    // their position.
    m_minus.Load("./scripts/buttons.ini", 0);
    m_plus.Load("./scripts/buttons.ini", 0);
    m_minus.SetText("-");
    m_plus.SetText("+");
    m_minus.SetType(kButtonNormal);
    m_plus.SetType(kButtonNormal);
    PlaceActionButtons();
    return true;
}

// Places both buttons from the menu's origin, the auction button a seventh of the area width
// further right. With a width of 280 they stand at origin + 9 and origin + 49.
void CSideMenu_Dwelling::PlaceActionButtons() {
    const Point3 o = GetOrigin();
    m_demolish.SetPosition(o.x + 9, o.y, 100);
    m_auction.SetPosition(o.x + 9 + g_MenuBase.areaWidth / 7, o.y, 100);
}

// The product is fixed-point with 15 fraction bits and is cut to a whole number before the
// multiplication by 7, so the rent is a multiple of 7. A product of 60000 gives 60000 >> 15 = 1
// and a rent of 7, where multiplying first would give 12. The 64-bit step keeps the product from
// overflowing, and a level or kind out of range yields 0.
int32_t CSideMenu_Dwelling::WeeklyRent(int32_t level, int32_t tenants, int32_t kind) {
    if (level < 0 || level > 4 || kind < 0 || kind > 2) return 0;
    return 7 *
           static_cast<int32_t>((static_cast<int64_t>(kRentFactor[level]) * tenants * kBaseRent[kind]) >> 15);
}

// The second test keeps an index that names no merchant from counting as an owner, among them 255,
// which stands for the town.
bool CSideMenu_Dwelling::IsLocalOwner() const {
    return m_owner == g_Session.localMerchantIndex && m_owner < g_World.merchantCount;
}

// Town and cell must be set before Refresh, which looks the house up by them. Refresh in turn sets
// the owner that Open and OnOpened test.
void CSideMenu_Dwelling::Show(uint32_t parameter) {
    m_town = g_pLightningView ? g_pLightningView->GetTownIndex() : 0;
    m_anchor = AnchorCell::FromParameter(parameter);
    CMenuBase::Show(parameter);
    Refresh();
}

// Rebuilds the stored figures from the world. The house counts are cleared first because the chain
// walks below add to them; if the town index is invalid, the other figures keep their last values.
void CSideMenu_Dwelling::Refresh() {
    m_underConstruction = false;
    std::fill(std::begin(m_ownerHouses), std::end(m_ownerHouses), 0);
    if (m_town >= g_World.townCount) return;
    const CTown& town = g_World.towns[m_town];
    const EntryAt hit = FindEntryAt(town, m_anchor.x, m_anchor.y);
    if (hit.index >= 0) {
        m_owner = hit.owner;
        m_type = hit.type;
        m_entry = hit.index;
        m_underConstruction = hit.unfinished;
    } else {
        // A house no chain holds any more reads as the town's.
        m_owner = 255;
    }
    // Folds an owner index that names no merchant into 255, so the rest of the code has a single
    // value for the town.
    if (m_owner >= g_World.merchantCount) m_owner = 255;
    // Follows a chain of building entries by index and counts the finished dwellings of each kind.
    // An index past the town's buildings ends the walk, and the step limit ends it even if the
    // chain runs in a circle.
    auto countHouses = [&](uint32_t head) {
        uint32_t steps = 0;
        for (uint32_t e = head;
             e < town.buildingCount && e < town.buildings.size() && steps < town.buildingCount; ++steps) {
            const BuildingEntry& b = town.buildings[e];
            const int32_t k = KindOf(b.type);
            if (b.work == 0 && k >= 0) ++m_ownerHouses[k];
            e = b.next;
        }
    };
    // Stays null when the town owns the house or the merchant has no kontor here; a merchant's
    // tenants and places then read as 0.
    const CKontor* ownerKontor = nullptr;
    if (m_owner == 255) {
        countHouses(town.townBuildingsHead);
    } else if ((ownerKontor = g_World.GetOrCreateKontor(m_owner, m_town, false)) != nullptr) {
        countHouses(ownerKontor->firstHouse);
        // The business chain is walked too; KindOf gives a negative kind for what is not a
        // dwelling, and such entries are not counted.
        countHouses(ownerKontor->firstBusiness);
    }
    m_state = ConstructionStateOf(town, m_entry);
    for (int32_t k = 0; k < 3; ++k) {
        // The town's total starts with the tenants of its own houses and adds those of each kontor
        // in the town's chain: 40 in town houses and 25 and 10 with two merchants make 75.
        int32_t tenants = town.houseOccupants[k];
        uint32_t steps = 0;
        for (uint32_t i = town.kontorChainHead; i < g_World.kontorCapacity && steps < g_World.kontorCapacity;
             ++steps) {
            tenants += g_World.kontors[i].tenants[k];
            i = g_World.kontors[i].nextInTown;
        }
        m_townTenants[k] = tenants;
        m_townPlaces[k] = town.houseCapacity[k];
        // The number of houses is derived from the places, not counted, so Update need not compare
        // it separately when it looks for changes.
        m_townHouses[k] = m_townPlaces[k] / kPlacesPerHouse[k];
        // The town has no kontor to keep its places, so they come from the houses just counted; a
        // merchant's are read from his kontor.
        if (m_owner == 255) {
            m_ownerTenants[k] = town.houseOccupants[k];
            m_ownerPlaces[k] = kPlacesPerHouse[k] * m_ownerHouses[k];
        } else {
            m_ownerTenants[k] = ownerKontor ? ownerKontor->tenants[k] : 0;
            m_ownerPlaces[k] = ownerKontor ? ownerKontor->housePlaces[k] : 0;
        }
    }
}

// Only the local owner gets the action buttons. The rent buttons wait for OnOpened, as they are
// placed by the menu's own position and size.
void CSideMenu_Dwelling::Open() {
    if (IsLocalOwner()) {
        Attach(m_demolish);
        Attach(m_auction);
        m_demolish.SetVisible(true);
        m_demolish.Enable(true);
        m_auction.SetVisible(true);
        m_auction.Enable(m_town < g_World.townCount && (g_World.towns[m_town].buildingFlags & TB_GUILD_HALL));
        const CKontor* k = g_World.GetOrCreateKontor(m_owner, m_town, false);
        const int32_t kind = KindOf(m_type);
        // Read before the first drawing so that the right rent name appears at once; without a
        // kontor or a known kind it is 0.
        m_rentLevel = k && kind >= 0 ? k->rentLevel[kind] : 0;
    }
    PlaceActionButtons();
    CMenuBase::Open();
    CParchmentBase::CloseAll(false);
}

// Called from OnOpened, and from Update when the house is finished while the menu is open. The
// minus button stands 20 from the left edge and the plus button 20 from the right.
void CSideMenu_Dwelling::AttachRentButtons() {
    Attach(m_minus);
    Attach(m_plus);
    m_minus.SetPosition(m_pos.x + 20, m_pos.y + 58, 100);
    m_plus.SetPosition(m_pos.x + m_size.x - m_plus.GetWidth() - 20, m_pos.y + 58, 100);
    for (CQuorlenButton* b : {&m_minus, &m_plus}) {
        b->SetVisible(true);
        b->Enable(true);
    }
}

void CSideMenu_Dwelling::OnOpened() {
    Invalidate();
    if (!IsLocalOwner()) return;
    m_demolish.SetVisible(true);
    m_demolish.Enable(true);
    m_auction.SetVisible(true);
    m_auction.Enable(m_town < g_World.townCount && (g_World.towns[m_town].buildingFlags & TB_GUILD_HALL));
    if (!m_underConstruction) AttachRentButtons();
}

// Scrolling goes on in every state, while the rest waits until the menu is fully open. Clicks on
// demolish and auction are handled before Refresh, so they apply to the house as last shown.
void CSideMenu_Dwelling::Update() {
    UpdateScroll();
    if (m_menuState != kMenuOpen || m_town >= g_World.townCount) return;
    const CTown& town = g_World.towns[m_town];
    const uint16_t local = g_Session.localMerchantIndex;
    const bool demolish = MayDemolish(town, m_anchor.x, m_anchor.y, m_entry);
    const CMerchant* me = local < g_World.merchantCount ? &g_World.merchants[local] : nullptr;
    const bool member = me && ((me->residenceMask >> (m_town % 32)) & 1u);
    m_demolish.Enable(demolish);
    // Auctioning asks for more than demolishing: construction state 0, the local merchant's bit
    // for this town in residenceMask, and a guild hall.
    m_auction.Enable(m_state == 0 && member && demolish && (town.buildingFlags & TB_GUILD_HALL));
    BuildingQuestion q;
    q.cell = m_anchor;
    q.owner = m_owner;
    q.town = m_town;
    q.entry = static_cast<uint16_t>(std::max(m_entry, 0));
    if (IsLocalOwner() && m_demolish.IsVisible() && m_demolish.WasClicked()) AskDemolish(q);
    if (IsLocalOwner() && m_auction.IsVisible() && m_auction.WasClicked() && m_state == 0) AskAuction(q);

    const int32_t stateBefore = m_state;
    const bool buildingBefore = m_underConstruction;
    // Holds five sets of three figures in slots 0 to 14 and the owner in slot 15. The copies below
    // must use the same order in both arrays, or each pass would look like a change.
    int32_t before[16];
    std::copy(std::begin(m_ownerHouses), std::end(m_ownerHouses), before);
    std::copy(std::begin(m_ownerTenants), std::end(m_ownerTenants), before + 3);
    std::copy(std::begin(m_townTenants), std::end(m_townTenants), before + 6);
    std::copy(std::begin(m_ownerPlaces), std::end(m_ownerPlaces), before + 9);
    std::copy(std::begin(m_townPlaces), std::end(m_townPlaces), before + 12);
    before[15] = m_owner;
    Refresh();
    int32_t after[16];
    std::copy(std::begin(m_ownerHouses), std::end(m_ownerHouses), after);
    std::copy(std::begin(m_ownerTenants), std::end(m_ownerTenants), after + 3);
    std::copy(std::begin(m_townTenants), std::end(m_townTenants), after + 6);
    std::copy(std::begin(m_ownerPlaces), std::end(m_ownerPlaces), after + 9);
    std::copy(std::begin(m_townPlaces), std::end(m_townPlaces), after + 12);
    after[15] = m_owner;
    bool changed = stateBefore != m_state || buildingBefore != m_underConstruction ||
                   !std::equal(std::begin(before), std::end(before), std::begin(after));
    // OnOpened leaves the rent buttons out for an unfinished house, so they are added here once it
    // is completed.
    if (buildingBefore && !m_underConstruction && IsLocalOwner()) AttachRentButtons();
    if (IsLocalOwner()) {
        const CKontor* k = g_World.GetOrCreateKontor(local, m_town, false);
        const int32_t kind = KindOf(m_type);
        const uint8_t level = k && kind >= 0 ? k->rentLevel[kind] : 0;
        if (level != m_rentLevel) changed = true;
        m_rentLevel = level;
        // The click only sends the wanted level; m_rentLevel follows when a later pass reads the
        // new value from the kontor. The limits keep the level sent within 0 to 4.
        if (kind >= 0 && m_minus.IsVisible() && m_minus.WasClicked() && m_rentLevel > 0)
            g_Session.SendCommand(
                MakeKontorAutoTradeCommand(local, m_town, m_rentLevel - 1u, static_cast<uint32_t>(kind)));
        if (kind >= 0 && m_plus.IsVisible() && m_plus.WasClicked() && m_rentLevel < 4)
            g_Session.SendCommand(
                MakeKontorAutoTradeCommand(local, m_town, m_rentLevel + 1u, static_cast<uint32_t>(kind)));
        m_minus.Enable(m_rentLevel > 0);
        m_plus.Enable(m_rentLevel < 4);
    }
    if (changed) Invalidate();
}

void CSideMenu_Dwelling::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t z) {
    if (!IsVisible()) return;
    CMenuBase::Draw(dest, ox, oy, z);
    if (m_menuState != kMenuOpen) return;
    const int32_t left = m_pos.x + ox, top = m_pos.y + oy, W = m_size.x, middle = left + W / 2;
    // Each return after this line must restore the previous render destination, as the
    // construction branch does.
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const int32_t kind = std::max(KindOf(m_type), 0);
    char text[256];
    std::snprintf(text, sizeof text, "%s%s", kPrefixes[kind], "house");
    // The demolish and auction buttons stand in the headline's row.
    const CQuorlenButton* corner = m_auction.IsVisible()    ? &m_auction
                                   : m_demolish.IsVisible() ? &m_demolish
                                                            : nullptr;
    // The headline begins right of the outermost visible button. Auction stands right of demolish
    // and is therefore tested first; with neither shown, the headline starts at the left edge.
    DrawMenuHeadlineBeside(dest, text, left, W, top,
                           corner ? corner->GetX() + ox + corner->GetWidth() : left);
    // An unfinished house shows only its owner and the state of construction, without size, rent
    // or tenants.
    if (m_underConstruction) {
        if (m_owner == 255)
            std::snprintf(text, sizeof text, "%s", "This building belongs to the town");
        else
            FormatOwnerLine(text, sizeof text, m_owner, "\\c\\f1_");
        int32_t y = ScreenBlock(text, left + 20, top + 80, W - 40);
        DrawConstructionLines(m_state, false, left + 40, y + 20, W - 80);
        ryn_SetRenderDest(previousDest);
        return;
    }
    // Type numbers run on from kind to kind in steps of three, so a type 25 of kind 1 reads as
    // size 25 - 20 - 3 = 2.
    std::snprintf(text, sizeof text, "Size %i", static_cast<int32_t>(m_type) - 20 - 3 * kind);
    ScreenText(dest, 0, middle, top + 40, text, kScreenInk, RYN_TEXT_CENTRE);
    int32_t y = top + 80;
    if (IsLocalOwner()) {
        ScreenText(dest, 1, middle, top + 60, kRentNames[std::min<uint8_t>(m_rentLevel, 4)], kScreenInk,
                   RYN_TEXT_CENTRE);
        ScreenText(dest, 1, left + 20, y, "Dwellings in this town:");
        const CKontor* k = g_World.GetOrCreateKontor(m_owner, m_town, false);
        bool first = true;
        int32_t houses = 0;
        for (int32_t k2 : kListOrder) {
            houses += m_ownerHouses[k2];
            if (m_ownerHouses[k2] == 0) continue;
            y += kRowHeight;
            std::snprintf(text, sizeof text, "%s%s: %i", kPrefixes[k2], "houses", m_ownerHouses[k2]);
            // The rent heading is written once, beside the first kind listed. The 30 are the left
            // margin of 20 and the right one of 10: with a width of 260 and a heading of 70, 160
            // remain, so a name 155 wide plus the gap of 8 pushes the figures down a line.
            if (first) {
                ScreenText(dest, 1, left + W - 10, y, "Rent / week", kScreenInk, RYN_TEXT_RIGHT);
                // Beside a long kind name the heading keeps a line of its own.
                if (ScreenTextWidth(1, text) + kColumnGap > W - 30 - ScreenTextWidth(1, "Rent / week"))
                    y += kRowHeight;
            }
            ScreenText(dest, 1, left + 20, y, text);
            first = false;
            y += kRowHeight;
            std::snprintf(text, sizeof text, "%i (max. %i)", m_ownerTenants[k2], m_ownerPlaces[k2]);
            ScreenText(dest, 1, left + 20, y, text);
            const int32_t level = k ? k->rentLevel[k2] : 0;
            std::snprintf(text, sizeof text, "%i", WeeklyRent(level, m_ownerTenants[k2], k2));
            ScreenAmount(dest, 1, left + 220, y, text, CoinSymbol());
        }
        y += kRowHeight;
        // The tax counts houses of all three kinds alike and ignores their tenants: 3 houses give
        // 840.
        std::snprintf(text, sizeof text, "\\f1_Basic tax per week: %i\\C", 280 * houses);
        ScreenBlock(text, left + 20, y, W - 40);
    } else {
        if (m_owner == 255)
            std::snprintf(text, sizeof text, "%s", "This building belongs to the town");
        else
            FormatOwnerLine(text, sizeof text, m_owner, "");
        ScreenText(dest, 1, middle, top + 60, text, kScreenInk, RYN_TEXT_CENTRE);
        // Headings fall back to the small font, and the figures stand right of the longest
        // kind name, where the menu is narrow for them.
        auto heading = [&](const char* line) {
            ScreenText(dest, ScreenTextWidth(0, line) <= W - 30 ? 0 : 1, left + 20, y, line);
        };
        // One column serves both lists below, at least 120 from the text margin and wider if the
        // longest kind name needs it, so the figures line up.
        int32_t column = 120;
        for (const char* prefix : kPrefixes) {
            std::snprintf(text, sizeof text, "%s%s:", prefix, "houses");
            column = std::max(column, ScreenTextWidth(1, text) + 8);
        }
        const int32_t figures = left + 20 + column;
        heading("Further dwellings of this owner:");
        for (int32_t k2 : kListOrder) {
            if (m_ownerHouses[k2] == 0) continue;
            y += kRowHeight;
            std::snprintf(text, sizeof text, "%s%s:", kPrefixes[k2], "houses");
            ScreenText(dest, 1, left + 20, y, text);
            // An owner without places of this kind would otherwise cause a division by zero; 30
            // tenants in 40 places give 75.
            const int32_t pct = m_ownerPlaces[k2] > 0 ? m_ownerTenants[k2] * 100 / m_ownerPlaces[k2] : 0;
            std::snprintf(text, sizeof text, "%i (%i%%)", m_ownerHouses[k2], pct);
            ScreenText(dest, 1, figures, y, text);
        }
        y += kRowHeight;
        heading("All dwellings in this town");
        for (int32_t k2 : kListOrder) {
            // Skipping kinds without places also protects the percentage below from dividing by
            // zero.
            if (m_townPlaces[k2] == 0) continue;
            y += kRowHeight;
            std::snprintf(text, sizeof text, "%s%s:", kPrefixes[k2], "houses");
            ScreenText(dest, 1, left + 20, y, text);
            std::snprintf(text, sizeof text, "%i (%i%%)", m_townHouses[k2],
                          m_townTenants[k2] * 100 / m_townPlaces[k2]);
            ScreenText(dest, 1, figures, y, text);
        }
    }
    ryn_SetRenderDest(previousDest);
}

void CSideMenu_Dwelling::RenderToScrollTexture() {
    CMenuBase::RenderToScrollTexture();
}

// The rent buttons leave here, the demolish and auction buttons only in OnClosed.
void CSideMenu_Dwelling::Close() {
    Detach(m_minus);
    Detach(m_plus);
    CMenuBase::Close();
}

void CSideMenu_Dwelling::OnClosed() {
    Detach(m_demolish);
    Detach(m_auction);
    CMenuBase::OnClosed();
}

// Besides freeing the buttons this drops a pending question: with m_asking false,
// OnQuestionAnswered ignores an answer that still arrives.
void CSideMenu_Dwelling::ReleaseControls() {
    for (CQuorlenButton* b : {&m_demolish, &m_auction, &m_minus, &m_plus}) {
        Detach(*b);
        b->Init();
    }
    m_asking = false;
}

// Only one question can be pending, whether to demolish or to auction. The house is copied into
// m_question, so the answer applies to the house asked about even if the menu has moved on to
// another.
void CSideMenu_Dwelling::AskDemolish(const BuildingQuestion& q) {
    if (m_asking || !g_pDialogParchment) return;
    CParchmentBase::CloseAll(false);
    m_question = q;
    m_question.kind = 0;
    m_asking = true;
    static const char* const kAnswers[2] = {"Yes", "No"};
    ParchmentTextRequest r;
    r.text = "\\f1_\n\nDo you really want to demolish this building?";
    r.buttonCount = 2;
    r.captions = kAnswers;
    r.ratio = 0.4f;
    r.callback = &CSideMenu_Dwelling::OnQuestionAnswered;
    // Each question gets a new serial, by which the callback tells its answer from that of an
    // earlier one.
    r.userData = ++m_serial;
    // If the parchment does not open, the flag must be cleared, or no further question could be
    // asked.
    if (!g_pDialogParchment->ShowText(r)) m_asking = false;
}

void CSideMenu_Dwelling::AskAuction(const BuildingQuestion& q) {
    if (m_asking || !g_pDialogParchment || q.town >= g_World.townCount) return;
    CParchmentBase::CloseAll(false);
    m_question = q;
    m_question.kind = 1;
    m_asking = true;
    const CTown& town = g_World.towns[q.town];
    // Whether the house stands inside the town wall enters into the reserve price; if the entry is
    // not found, it counts as outside.
    bool flagged = false;
    if (const BuildingEntry* e = town.GetBuildingEntry(q.entry))
        flagged = town.plotMap.IsInsideWall(e->x, e->y);
    char text[160];
    std::snprintf(text, sizeof text,
                  "\\f1_\n\nDo you really want to auction this building with a reserve price of %d\\C?",
                  GetHouseAuctionPrice(q.town, q.entry, flagged));
    static const char* const kAnswers[2] = {"Yes", "No"};
    ParchmentTextRequest r;
    r.text = text;
    r.buttonCount = 2;
    r.captions = kAnswers;
    r.ratio = 0.4f;
    r.callback = &CSideMenu_Dwelling::OnQuestionAnswered;
    r.userData = ++m_serial;
    if (!g_pDialogParchment->ShowText(r)) m_asking = false;
}

// Being static, the callback reaches the menu through the global pointer. It drops an answer when
// the menu is gone, nothing is pending or the serial is not the latest.
void CSideMenu_Dwelling::OnQuestionAnswered(uint32_t serial) {
    CSideMenu_Dwelling* self = g_pSideMenu_Dwelling;
    if (!self || !self->m_asking || serial != self->m_serial) return;
    self->m_asking = false;
    const BuildingQuestion q = self->m_question;
    // The first button is "Yes"; any other result ends the question without a command.
    if (!g_pDialogParchment || g_pDialogParchment->GetResult() != kParchmentFirstButton) return;
    const uint32_t x = static_cast<uint32_t>(q.cell.x), y = static_cast<uint32_t>(q.cell.y);
    if (q.kind == 0)
        g_Session.SendCommand(MakeDemolishCommand(q.town, q.owner, x, y));
    else
        g_Session.SendCommand(MakeHouseAuctionOfferCommand(q.town, q.owner, x, y));
    CMenuBase::Request(nullptr, 1);
}
