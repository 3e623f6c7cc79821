/*
 * Fills and refreshes a dialog with two views, facts about a town or the guards of a pirate nest.
 * OpenTown picks the view, takes a first reading through Watch and opens the frame. While the
 * dialog shows, Update takes new readings and asks for a redraw when the number differs.
 * DrawContent prints from that stored number, so m_watched has to match m_hideout: a population,
 * or ships and towers packed together. In the same way m_subject is a town index in one view and a
 * nest slot in the other.
 */
#include "buildings/TownInfoDialog.h"

#include <cstdio>

#include "2DLib/RynFont.h"
#include "app/Application.h"
#include "buildings/ScreenDrawing.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "fleet/Ship.h"
#include "gamescreen/TextBlockView.h"
#include "townview/LightningView.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr uint32_t kCouncilTownFlags = 0xE0;

// A slot counts as empty when it has no nest object or when the nest's site is 255, so callers
// need one null test for both.
const CPirateNest* NestAt(uint8_t slot) {
    if (slot >= PIRATE_NEST_SLOTS) return nullptr;
    const CPirateNest* n = g_FleetManager.townAttacks[slot].get();
    return n && n->site != 255 ? n : nullptr;
}

// Follows the ship links until an index at or above shipCapacity ends the chain. The limit on the
// count stops the walk if the links form a loop.
int32_t ChainLength(uint16_t first) {
    int32_t n = 0;
    for (uint16_t s = first; s < g_FleetManager.shipCapacity && n < g_FleetManager.shipCapacity;
         s = g_FleetManager.ships[s].next)
        ++n;
    return n;
}

} // namespace

// 2387 people show as 2300 while the town view is hidden. Update compares this rounded figure, so
// changes within the same hundred cause no redraw.
int32_t CTownInfoDialog::ShownPopulation(int32_t population, bool viewShown) {
    return viewShown ? population : population - population % 100;
}

// Goods 0 to 19 use the table, higher ones below kGoodCount give 3, and a good outside the range
// gives 0. ProductionClass lists nothing for businesses 0 to 3.
uint8_t CTownInfoDialog::ProducingBusiness(uint8_t good) {
    static const uint8_t kBusiness[20] = {9,   10, 5, 6,  13, 8,  0,  16, 12, 4,
                                          255, 11, 7, 10, 15, 19, 14, 20, 17, 18};
    if (good < 20) return kBusiness[good];
    return good < kGoodCount ? 3 : 0;
}

int32_t CTownInfoDialog::ProductionClass(uint8_t good, int32_t rate) {
    const uint8_t business = ProducingBusiness(good);
    // The whaling rate has its own scale: 1001 is effective, 1000 is low and 0 is left out. For
    // other goods 901 is effective and 500 low, while 200 is not listed.
    if (business == 255) return rate > 1000 ? 2 : rate > 0 ? 1 : 0;
    if (business <= 3) return 0;
    if (rate > 900) return 2;
    return rate > 200 && rate < 900 ? 1 : 0;
}

const char* CTownInfoDialog::StatusText(uint32_t flags) {
    // The order decides when several bits are set: 0x40 wins over 0x80, and 0x80 over 0x20.
    if (flags & 0x40) return "\\f0_Hanseatic town";
    if (flags & 0x80) return "\\f0_Hanseatic trading office";
    if (flags & 0x20) return "\\f0_Hanseatic trading station";
    return "\\f0_Hanseatic settlement";
}

std::string CTownInfoDialog::HeadLine(uint8_t town) {
    const CTown* t = g_World.GetTown(town);
    if (!t) return {};
    char line[256];
    const uint8_t head = t->lordMayor;
    if (head < g_World.merchantCount && g_World.merchants) {
        CMerchant& m = g_World.merchants[head];
        m.UpdateFirstName();
        m.UpdateFamilyName();
        const char* format = (t->flags & kCouncilTownFlags) ? "\\f1_Lord Mayor: %s %s %s %s"
                             : m.male                       ? "\\f1_Town Manager: %s %s %s %s"
                                                            : "\\f1_Town Manageress: %s %s %s %s";
        std::snprintf(line, sizeof line, format, "the", InfoRankAdjective(m.GetRank()),
                      m.firstNameText ? m.firstNameText : "", m.familyNameText ? m.familyNameText : "");
    } else {
        // Values count down from 255 onto four entries: 255 gives 0, 254 gives 1 and 252 gives 3.
        const uint8_t k = static_cast<uint8_t>((255 - head) % 4);
        std::snprintf(line, sizeof line, "\\f1_Lord Mayor: %s %s %s %s", "the",
                      InfoRankAdjective(t->GetMayorRank(head)),
                      g_NameLists.GetFirstName(t->councilFirstNames[k]),
                      g_NameLists.GetFamilyName(t->councilFamilyNames[k]));
    }
    return line;
}

std::string CTownInfoDialog::PortLine(int32_t towers, int32_t ships) {
    // With no towers and no ships no branch writes anything, and this empty text is returned.
    char line[128] = "";
    if (towers == 0) {
        if (ships == 1)
            std::snprintf(line, sizeof line, "A ship is guarding the port.");
        else if (ships >= 2)
            std::snprintf(line, sizeof line, "%d ships are guarding the port.", ships);
    } else if (towers == 1) {
        if (ships == 0)
            std::snprintf(line, sizeof line, "A watchtower protects the port.");
        else if (ships == 1)
            std::snprintf(line, sizeof line, "One watchtower and a ship protect the port.");
        else
            std::snprintf(line, sizeof line, "One watchtower and %d ships protect the port.", ships);
    } else if (ships == 0) {
        std::snprintf(line, sizeof line, "%d watchtowers protect the port.", towers);
    } else if (ships == 1) {
        std::snprintf(line, sizeof line, "%d watchtowers and one ship protect the port.", towers);
    } else {
        std::snprintf(line, sizeof line, "%d watchtowers and %d ships protect the port.", towers, ships);
    }
    return line;
}

int32_t CTownInfoDialog::HideoutValue(uint8_t slot) {
    const CPirateNest* n = NestAt(slot);
    if (!n) return -1;
    int32_t towers = 0;
    for (uint16_t i = 0; i < n->units.size(); ++i) {
        const NestUnit& u = n->units[i];
        if ((u.kind == NEST_UNIT_TOWER || u.kind == NEST_UNIT_STRONG_TOWER) && n->UnitValue(i) != 0) ++towers;
    }
    int32_t ships = 0;
    if (n->convoy < g_FleetManager.convoyCapacity)
        ships += ChainLength(g_FleetManager.convoys[n->convoy].firstShip);
    ships += ChainLength(n->firstMoored);
    // Three ships and two towers pack to 770, and DrawContent gets them back as 770 / 256 and 770
    // % 256. The limits keep the towers out of the ship part and the largest result at 0x7FFFFFFF.
    return std::min(ships, 0x7FFFFF) * 256 + std::min(towers, 255);
}

void CTownInfoDialog::OpenTown(uint8_t town, bool hideout) {
    if (IsVisible() || town >= 40) return;
    m_hideout = hideout;
    m_town = town;
    m_subject = town;
    if (hideout) {
        m_subject = 0;
        for (uint8_t s = 0; s < PIRATE_NEST_SLOTS; ++s)
            if (const CPirateNest* n = NestAt(s); n && n->site == town) {
                m_subject = s;
                break;
            }
    }
    // The reading is stored before the frame opens, because DrawContent prints m_watched and does
    // not fetch the number itself.
    m_watched = Watch();
    OpenFrame(kInfoDialogColumns, hideout ? kHideoutRows : kTownInfoRows);
}

int32_t CTownInfoDialog::Watch() const {
    if (m_hideout) {
        const int32_t v = HideoutValue(m_subject);
        // If the nest has gone, the old value is returned, so Update sees no change and -1 is not
        // stored, which would spoil the unpacking in DrawContent.
        return v < 0 ? m_watched : v;
    }
    const CTown* t = g_World.GetTown(m_subject);
    if (!t) return m_watched;
    const bool shown = g_pLightningView && g_pLightningView->IsVisible();
    return ShownPopulation(t->population, shown);
}

void CTownInfoDialog::Update() {
    CInfoDialog::Update();
    if (!IsVisible()) return;
    const int32_t v = Watch();
    if (v != m_watched) {
        m_watched = v;
        Redraw();
    }
}

void CTownInfoDialog::DrawContent(int32_t dest) {
    const int32_t x = m_pos.x + 50, width = m_size.x - 100;
    char text[256];
    if (m_hideout) {
        uint8_t first = 0, family = 0;
        const CPirateNest* n = NestAt(m_subject);
        if (n) n->GetPirateCaptainNames(first, family);
        if (n)
            std::snprintf(text, sizeof text, "Hidout of the Pirate King %s %s",
                          g_NameLists.GetFirstName(first), g_NameLists.GetFamilyName(family));
        else
            std::snprintf(text, sizeof text, "Hidout of the Pirate King");
        DrawTitle(dest, text, 30);
        ScreenBlock(PortLine(m_watched % 256, m_watched / 256).c_str(), x, m_pos.y + 96, width);
        return;
    }
    const CTown* t = g_World.GetTown(m_subject);
    if (!t) return;
    const char* name = m_subject < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[m_subject] : nullptr;
    std::snprintf(text, sizeof text, "Information about %s", name ? name : "");
    DrawTitle(dest, text, 30);
    int32_t y = ScreenBlock(StatusText(t->flags), x, m_pos.y + 96, width);
    std::snprintf(text, sizeof text, "\\f1_Population: %i", m_watched);
    y = ScreenBlock(text, x, y, width);
    y = ScreenBlock(HeadLine(m_subject).c_str(), x, y, width) + 20;
    static const char* const kEffective = "\\f0_Production (effective)";
    const CRynFont* font = GetFont(0);
    // The second column starts 20 pixels to the right of the first heading's measured width, with
    // 160 assumed when there is no font.
    const int32_t lowX = x + (font ? font->GetTextWidth(kEffective) : 160) + 20;
    int32_t yEffective = ScreenBlock(kEffective, x, y, width);
    int32_t yLow = ScreenBlock("\\f0_Production (low)", lowX, y, width - (lowX - x));
    for (int32_t i = 0; i < 20; ++i) {
        const uint8_t good = GoodsDisplayOrder[i];
        const uint8_t business = ProducingBusiness(good);
        // Business 255 has no slot, so its rate comes from the town's whaling figure. A number
        // past the slots counts as rate 0, which leaves the good out.
        const int32_t rate = business == 255 ? t->whaling
                             : business < kTownBusinessCount
                                 ? static_cast<int32_t>(t->slots[business].baseValue)
                                 : 0;
        const int32_t c = ProductionClass(good, rate);
        if (c == 0) continue;
        std::snprintf(text, sizeof text, "\\f1_%s", GoodName(good));
        if (c == 2)
            yEffective = ScreenBlock(text, x, yEffective, lowX - x - 10);
        else
            yLow = ScreenBlock(text, lowX, yLow, width - (lowX - x));
    }
}
