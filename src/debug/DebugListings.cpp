/*
 * Turns the state of the game world into pages of positioned text and lines for the debug window.
 * BuildDebugPage picks a painter by the selection's mode, after drawing a common header and the
 * selected ship or convoy for modes below 4. The painters read the global tables directly, append
 * items to the page they are given, and leave early when the town, merchant or ship they need is
 * not valid. A running y carries the position from one row or block to the next, and helpers that
 * paint rows advance it through a captured reference or a return value. Linked records are
 * followed with a step limit, so that damaged links end a listing and do not hang it.
 * RecountKontorBuildings paints nothing and only has the kontors recount their buildings.
 */
#include "debug/DebugListings.h"

#include <cstdarg>
#include <algorithm>
#include <cstdio>

#include "commands/Session.h"
#include "debug/DebugNames.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "sidemenus/SideMenu_BathHouse.h"
#include "world/BuildingTypes.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/ProductionSlot.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/PriceTable.h"
#include "fleet/PirateNest.h"
#include "fleet/PrinceRelations.h"
#include "seabattle/BattleTable.h"
#include "world/TownMapInfo.h"
#include "world/Shipyard.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char* MonthName(uint32_t month) {
    // The world counts months from 1.
    return month >= 1 && month <= 12 ? kMonths[month - 1] : "";
}

bool TownValid(uint32_t town) {
    return town < g_World.GetTownCount();
}

bool MerchantValid(uint32_t merchant) {
    return merchant < g_World.merchantCount;
}

// Also serves as the end test for ship chains: a link at or above the ship count ends the walk.
bool ShipValid(uint32_t ship) {
    return ship < g_FleetManager.GetShipCount();
}

// The town count and the size of the name table are separate limits, so both are tested. The
// result is never null and can be passed to %s.
const char* TownName(uint32_t town) {
    if (!TownValid(town) || town >= NAME_TOWN_SLOTS) return "";
    const char* name = g_NameLists.townNameOf[town];
    return name ? name : "";
}

const char* ShipTypeName(uint32_t type) {
    return type < SHIP_TYPE_COUNT ? g_ShipTypeNames[type] : "";
}

const char* FirstName(const CMerchant& m) {
    return m.firstNameText ? m.firstNameText : "";
}

const char* FamilyName(const CMerchant& m) {
    return m.familyNameText ? m.familyNameText : "";
}

// F stands for Fass (barrel) and L for Last (load), matching the factors in PerUnit.
char UnitLetter(uint32_t good) {
    return IsBarrelGood(good) ? 'F' : 'L';
}

// Converts stock units to 200 per barrel or 2000 per load: 2000 units give 10 barrels or 1 load.
// The parameter has 64 bits so that callers can pass a difference of two widened stocks.
double PerUnit(uint32_t good, int64_t amount) {
    return static_cast<double>(amount) * (IsBarrelGood(good) ? 0.005 : 0.0005);
}

// Rounds down, so 2 of 3 gives 66. Widening comes before the multiplication by 100, and a ship
// without a maximum shows 0 instead of dividing by it.
int32_t ConditionPercent(const CShip& s) {
    return s.maxCondition > 0 ? static_cast<int32_t>(int64_t(s.condition) * 100 / s.maxCondition) : 0;
}

const char* ShipName(const CShip& s) {
    return s.name;
}

// Walks stop after as many steps as the record array holds, whatever the links say.
template <typename Fn> void WalkOwnerShips(uint16_t first, Fn fn) {
    uint16_t i = first;
    for (uint32_t n = 0; ShipValid(i) && n < g_FleetManager.GetShipCount(); ++n) {
        const CShip& s = *g_FleetManager.GetShip(i);
        // The callback returns false to end the walk early. The link to the next ship is read only
        // after it returns.
        if (!fn(i, s)) return;
        i = s.nextOfOwner;
    }
}

} // namespace

// Text beyond 1023 characters is cut off by vsnprintf. The arguments must match the format
// exactly, as in any printf call, and for that reason callers cast narrow or differently signed
// fields. Names belong behind a %s and never in the format itself, where a percent sign would be
// taken as a conversion.
void DebugPage::Text(int32_t x, int32_t y, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    items.push_back(DebugTextItem{x, y, buffer});
}

// Searches in the order of painting and returns the first item that contains the part; an empty
// part matches the first item there is. The pointer leads into items, so use it before more text
// is added.
const DebugTextItem* DebugPage::Find(const std::string& part) const {
    for (const DebugTextItem& item : items)
        if (item.text.find(part) != std::string::npos) return &item;
    return nullptr;
}

// Takes a copy of the session's values, so painters depend on the view they are handed and not on
// the session itself.
DebugSessionView GetDebugSessionView() {
    DebugSessionView v;
    v.merchant = g_Session.localMerchantIndex;
    v.playerId = g_Session.localPlayerId;
    v.networked = g_Session.IsNetworked();
    return v;
}

// The low eight bits of the tick serve as the time of day: tick 0x1234 shows 52.
std::string DebugDateLine() {
    char text[96];
    std::snprintf(text, sizeof text, "%u. %s %u:: %i", g_World.day, MonthName(g_World.month), g_World.year,
                  static_cast<int32_t>(g_World.tick & 255));
    return text;
}

// Made of two independent parts: the merchant's ships and totals need a valid merchant, the
// inhabitants and the prince need a valid town. With neither, only the date line appears.
void PaintHeader(const DebugSelection& sel, const DebugSessionView& session, DebugPage& page, bool withShip) {
    page.Text(3, 3, "%u. %s %u (ID %u) (Nr %u)", g_World.day, MonthName(g_World.month), g_World.year,
              static_cast<uint32_t>(session.playerId), session.merchant);
    if (MerchantValid(session.merchant)) {
        const CMerchant& m = *g_World.GetMerchant(session.merchant);
        uint32_t listed = 0, inTown = 0;
        // The callback returns true even after five rows, so the walk goes on and inTown counts
        // every ship in the town. With eight ships there, five are listed and the count reads 8.
        WalkOwnerShips(m.firstShip, [&](uint16_t i, const CShip& s) {
            if (s.currentTown != sel.town) return true;
            ++inTown;
            if (listed < 5) {
                const int32_t y = 138 + 18 * static_cast<int32_t>(listed);
                page.Text(650, y, "%s  %s  %i%c  ( %.1f L / %.0f L )", ShipName(s), ShipTypeName(s.type),
                          ConditionPercent(s), '%', s.load / 2000.0, s.capacity / 2000.0);
                // The stars mark the selected ship, so they can appear only when it is among the
                // five listed.
                if (withShip && i == sel.ship) page.Text(620, y, "***");
                ++listed;
            }
            return true;
        });
        // The string is split after the umlaut because a hex escape takes in every hex digit that
        // follows, and the f of the next syllable is one.
        page.Text(300, 3,
                  "%i G   - %u S. in H\xE4"
                  "fen   - %u S. auf See  - %u S. gesamt",
                  m.cash, static_cast<uint32_t>(g_FleetManager.localShipsInPort),
                  static_cast<uint32_t>(g_FleetManager.localShipsAtSea), static_cast<uint32_t>(m.shipCount));
        if (TownValid(sel.town)) page.Text(620, 120, "Anzahl der eigenen Schiffe im Ort: %u", inTown);
    }
    if (!TownValid(sel.town)) return;
    const CTown& t = *g_World.GetTown(sel.town);
    // The growth figures form a ring of eight entries, one for each 256 ticks: tick 2600 gives 10,
    // and 10 modulo 8 reads entry 2.
    page.Text(3, 23, "%s  mit %i Einwohnern (Zuwachs %i)", TownName(sel.town), t.population,
              t.beggarDeltas[(g_World.tick / 256) % 8]);
    const char* const labels[4] = {"reich", "normal", "arm", "Bettler"};
    for (int32_t c = 0; c < 4; ++c) {
        const int32_t y = 23 + 18 * c;
        page.Text(620, y, "%s", labels[c]);
        page.Text(700, y, "%u", static_cast<uint32_t>(t.classes[c]));
        // Satisfaction is stored in halves, so 7 shows as 3.5.
        page.Text(800, y, "LQ %.1f", t.satisfaction[c] / 2.0);
        page.Text(900, y, "Vers %i", t.satisfactionTarget[c]);
    }
    page.Text(620, 100, "F\xFCrst");
    // The relations table may be absent, so it is tested first. Goodwill is scaled by 4096, which
    // makes 2048 show as 0.500.
    if (g_World.princeRelations)
        page.Text(800, 100, "Laune %.3f", g_World.princeRelations[sel.town].goodwill / 4096.0);
}

// Lists at most the first five goods on board in the order of the goods table, not by amount. It
// uses the right-hand columns that PaintHeader leaves free below its ship list.
void PaintShipCargo(uint16_t ship, DebugPage& page) {
    if (!ShipValid(ship)) return;
    const CShip& s = *g_FleetManager.GetShip(ship);
    page.Text(620, 290, "Warenliste des selektierten Schiffes");
    if (const PersonRecord* p = g_FleetManager.GetPerson(s.captain))
        page.Text(650, 308, "Kapit\xE4n: %s %s", g_NameLists.GetFirstName(p->firstName),
                  g_NameLists.GetFamilyName(p->familyName));
    int32_t y = 326, rows = 0;
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount) && g < SHIP_GOODS && rows < 5; ++g) {
        if (s.cargo[g] <= 0) continue;
        page.Text(650, y, IsBarrelGood(g) ? "%.0f Fass %s" : "%.0f Last %s", PerUnit(g, s.cargo[g]),
                  g_goods[g].name);
        y += 18;
        ++rows;
    }
    if (rows == 5) y -= 18;
    page.Text(650, y, "%u", static_cast<uint32_t>(s.armedSailors));
    // xPrev is painted as number 1 and xNext as number 2. The position moves only for a valid
    // link, so a missing first one leaves no gap, while the second keeps its number.
    const uint16_t linked[2] = {s.xPrev, s.xNext};
    for (int32_t k = 0; k < 2; ++k)
        if (ShipValid(linked[k])) {
            y += 18;
            page.Text(650, y, "%i. Schiff %u - %s", k + 1, linked[k],
                      ShipName(*g_FleetManager.GetShip(linked[k])));
        }
}

// Follows the ships by next, the link within the convoy, and not by nextOfOwner, which joins the
// ships of one merchant. Ships of several owners can therefore appear, and each row names its
// owner.
void PaintConvoyShips(uint16_t convoy, DebugPage& page) {
    CConvoy* c = g_FleetManager.GetConvoy(convoy);
    if (!c) return;
    page.Text(620, 290, "Schiffsliste des selektierten Konvois");
    int32_t y = 326;
    uint16_t i = c->firstShip;
    for (uint32_t n = 0; ShipValid(i) && n < g_FleetManager.GetShipCount(); ++n) {
        const CShip& s = *g_FleetManager.GetShip(i);
        // Rows start at 326 and are 18 apart, so ten of them fit before 498. Further ships are
        // walked but not painted, and the counter below then stands at 506.
        if (y < 498) {
            const char* owner = MerchantValid(s.owner) ? FamilyName(*g_World.GetMerchant(s.owner)) : "";
            page.Text(650, y, "%s %s ( %s )  %s", ShipTypeName(s.type), ShipName(s), owner,
                      i == c->leader ? "F\xFChrer" : "Konvoi");
            y += 18;
        }
        i = s.next;
    }
    page.Text(620, y, "%i", static_cast<int32_t>(c->stateCounter));
    // The leader's captain goes to the fixed line above the list, so it does not matter that it is
    // painted last. Leader and captain are both checked, since either can be missing.
    if (ShipValid(c->leader))
        if (const PersonRecord* p = g_FleetManager.GetPerson(g_FleetManager.GetShip(c->leader)->captain))
            page.Text(650, 308, "Konvoif\xFChrer: %s %s", g_NameLists.GetFirstName(p->firstName),
                      g_NameLists.GetFamilyName(p->familyName));
}

// Amounts are cut to whole sale units, so a stock below one unit shows 0.
void PaintTownGoods(uint16_t town, DebugPage& page) {
    if (!TownValid(town)) return;
    const CTown& t = *g_World.GetTown(town);
    page.Text(3, 50, "Warenliste der Stadt");
    page.Text(100, 70, "Bestand");
    page.Text(180, 70, "Verbrauch");
    page.Text(260, 70, "Produktion");
    page.Text(340, 70, "Kaufpreis");
    page.Text(420, 70, "Verkaufspreis");
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
        const int32_t y = 88 + 18 * static_cast<int32_t>(g);
        const int32_t unit = GetSaleUnit(g);
        const char u = UnitLetter(g);
        page.Text(10, y, "%s", g_goods[g].name);
        page.Text(100, y, "%i %c", t.goods.stock[g] / unit, u);
        // Both consumption figures are added before the division, so their fractions can make up a
        // unit: 1200 and 1200 with a unit of 2000 show 1, where dividing each first would show 0.
        page.Text(180, y, "%i %c", (t.consumedToday[g] + t.goods.demand[g]) / unit, u);
        page.Text(260, y, "%i %c", t.goods.produced[g] / unit, u);
        // A price to buy is shown only when the town holds at least one full unit to sell.
        if (t.goods.stock[g] < unit)
            page.Text(340, y, "-/-");
        else
            page.Text(340, y, "%i G", GetPurchasePrice(g, t, unit));
        page.Text(420, y, "%i G", g_priceTable.GetSaleRevenue(g, t, unit));
    }
}

namespace {
// The listing's title over the merchant's kontor in the town; null (after saying so) when he
// has none there, or when town or merchant is not valid.
const CKontor* KontorListingHead(uint16_t town, uint16_t merchant, const char* title, DebugPage& page) {
    // Invalid input returns before the title is painted. A merchant without a kontor gets the
    // title and a message, so the two cases look different on the page.
    if (!TownValid(town) || !MerchantValid(merchant)) return nullptr;
    page.Text(3, 50, "%s", title);
    const CKontor* k = g_World.GetOrCreateKontor(merchant, town, false);
    if (!k) page.Text(3, 70, "Der Spieler besitzt kein Kontor");
    return k;
}
} // namespace

// Shows fractions where PaintTownGoods shows whole units, because a kontor often moves less than a
// unit a day. Prices come from the town, as the kontor has no market of its own.
void PaintKontorGoods(uint16_t town, uint16_t merchant, DebugPage& page) {
    const CKontor* k = KontorListingHead(town, merchant, "Warenliste des Spielerkontors", page);
    if (!k) return;
    const CTown& t = *g_World.GetTown(town);
    page.Text(100, 70, "Bestand");
    page.Text(180, 70, "Verbrauch");
    page.Text(260, 70, "Produktion");
    page.Text(340, 70, "Kaufpreis");
    page.Text(420, 70, "Verkaufspreis");
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
        const int32_t y = 88 + 18 * static_cast<int32_t>(g);
        const char u = UnitLetter(g);
        page.Text(10, y, "%s", g_goods[g].name);
        page.Text(100, y, "%.0f %c", PerUnit(g, k->goods.stock[g]), u);
        page.Text(180, y, "%.2f %c", PerUnit(g, k->goods.demand[g]), u);
        page.Text(260, y, "%.2f %c", PerUnit(g, k->goods.produced[g]), u);
        // Both prices are asked for 2000 stock units whatever the good, which is one load or ten
        // barrels.
        page.Text(340, y, "%.0f G", static_cast<double>(GetPurchasePrice(g, t, 2000)));
        page.Text(420, y, "%.0f G", static_cast<double>(g_priceTable.GetSaleRevenue(g, t, 2000)));
    }
}

// The left half lists each town's inhabitants by class with totals and percentages; the right half
// sums every good over all towns. The two halves use separate y values and do not affect each
// other.
void PaintWorldInhabitants(DebugPage& page) {
    page.Text(3, 3, "%s", DebugDateLine().c_str());
    const char* heads[] = {"Stadt", "Einwohner", "Reiche", "Mittel", "Arme", "Bettler", "Schiffe"};
    const int32_t xs[] = {10, 100, 200, 300, 400, 500, 580};
    for (int32_t i = 0; i < 7; ++i)
        page.Text(xs[i], 23, "%s", heads[i]);
    // The sums are kept in 64 bits, mainly so that the multiplication by 100 for the percentages
    // cannot overflow.
    int64_t total = 0, classTotal[4] = {};
    int32_t y = 53;
    for (uint32_t i = 0; i < g_World.GetTownCount(); ++i, y += 20) {
        const CTown& t = *g_World.GetTown(i);
        page.Text(10, y, "%s", TownName(i));
        page.Text(100, y, "%i", t.population);
        total += t.population;
        for (int32_t c = 0; c < 4; ++c) {
            page.Text(200 + 100 * c, y, "%i", t.classes[c]);
            page.Text(245 + 100 * c, y, "%.1f", t.satisfaction[c] / 2.0);
            classTotal[c] += t.classes[c];
        }
    }
    y += 10;
    page.Text(100, y, "%i", static_cast<int32_t>(total));
    for (int32_t c = 0; c < 4; ++c)
        page.Text(200 + 100 * c, y, "%i", static_cast<int32_t>(classTotal[c]));
    y += 20;
    page.Text(100, y, "%i", 100);
    // A world without inhabitants has no shares to show, and the test avoids dividing by zero. 250
    // of 1000 inhabitants give 25.
    if (total != 0)
        for (int32_t c = 0; c < 4; ++c)
            page.Text(200 + 100 * c, y, "%i", static_cast<int32_t>(classTotal[c] * 100 / total));
    const char* right[] = {"Ware", "Menge", "Verbrauch", "Produktion", "ProdKapaz.", "Verh\xE4ltnis"};
    const int32_t rx[] = {660, 750, 820, 890, 960, 1030};
    for (int32_t i = 0; i < 6; ++i)
        page.Text(rx[i], 23, "%s", right[i]);
    // The arrays have 24 entries and are read below up to kGoodCount, so that constant must not
    // exceed 24.
    int32_t produced[24] = {}, need[24] = {}, potential[24] = {};
    g_World.SumGoodsStatistics(produced, need, potential);
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
        const int32_t gy = 53 + 20 * static_cast<int32_t>(g);
        // Only the stocks of the towns count here; goods in kontors and on ships are not included.
        int64_t stock = 0;
        for (uint32_t i = 0; i < g_World.GetTownCount(); ++i)
            stock += g_World.GetTown(i)->goods.stock[g];
        const int32_t unit = GetSaleUnit(g);
        const char* f = IsBarrelGood(g) ? "%i F" : "%i L";
        page.Text(660, gy, "%s", g_goods[g].name);
        page.Text(750, gy, f, static_cast<int32_t>(stock / unit));
        page.Text(820, gy, f, need[g] / unit);
        page.Text(890, gy, f, produced[g] / unit);
        page.Text(960, gy, f, potential[g] / unit);
        // The ratio compares what could be produced with what is needed: 3000 over 2000 shows
        // 1.50. A need of 0 or 1 gives a dash, which also keeps the division valid.
        if (need[g] < 2)
            page.Text(1030, gy, "-/-");
        else
            page.Text(1030, gy, "%.2f", static_cast<double>(potential[g]) / need[g]);
    }
}

// Measures each good against thresholds[1]. A surplus of five units or more goes to the left
// column, a lack of more than one to the right column without its sign, and anything between stays
// blank so that only notable amounts stand out.
void PaintTownSurplus(const DebugSelection& sel, const DebugSessionView& session, DebugPage& page) {
    PaintHeader(sel, session, page, true);
    if (!TownValid(sel.town)) return;
    const CTown& t = *g_World.GetTown(sel.town);
    page.Text(3, 45, "%i", static_cast<int32_t>(g_World.tick));
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
        const int32_t y = 62 + 20 * static_cast<int32_t>(g);
        const char u = UnitLetter(g);
        page.Text(10, y, "%s", g_goods[g].name);
        // One operand is widened first, so the difference is made in 64 bits. For a barrel good, a
        // stock of 3000 over a threshold of 1000 gives 10.
        const double surplus = PerUnit(g, int64_t(t.goods.stock[g]) - t.thresholds[g][1]);
        if (surplus >= 5)
            page.Text(100, y, "%.0f %c", surplus, u);
        else if (surplus < -1)
            page.Text(175, y, "%.0f %c", -surplus, u);
        // Shows how many days one sale unit lasts. The added 1.0 keeps the divisor above zero when
        // nothing is used: a unit of 2000 with a use of 399 gives 5.0.
        page.Text(250, y, "%.1f d/%c",
                  static_cast<double>(GetSaleUnit(g)) / (t.consumedToday[g] + t.goods.demand[g] + 1.0), u);
        page.Text(350, y, "Pos.: %.3f", GetStockBandPosition(g, t));
    }
}

// Prints the raw stock units without conversion, so small daily changes stay visible that
// PaintTownGoods would round away.
void PaintTownSupply(uint16_t town, DebugPage& page) {
    if (!TownValid(town)) return;
    const CTown& t = *g_World.GetTown(town);
    page.Text(3, 0, "%s", TownName(town));
    page.Text(3, 20, "%i", static_cast<int32_t>(g_World.tick));
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
        const int32_t y = 40 + 20 * static_cast<int32_t>(g);
        page.Text(3, y, "%s", g_goods[g].name);
        page.Text(100, y, "%i", t.goods.stock[g]);
        page.Text(250, y, "%i", t.goods.produced[g]);
        page.Text(400, y, "%i", t.goods.demand[g]);
    }
}

// Follows one ship by its typed number and compares its start town with its destination and final
// town, good by good. An invalid number still paints the date and the number, so the user sees
// what was typed.
void PaintShipWatch(uint16_t typedShip, DebugPage& page) {
    page.Text(10, 10, "%i  %i.%i", g_World.year, g_World.dayOfYear, static_cast<int32_t>(g_World.tick & 255));
    page.Text(10, 30, "Schiff Nr. %i", typedShip);
    if (!ShipValid(typedShip)) return;
    const CShip& s = *g_FleetManager.GetShip(typedShip);
    page.Text(10, 48, "%s", ShipName(s));
    // An owner out of range is shown as merchant 0. The second check covers a world with no
    // merchants at all.
    const uint32_t ownerIndex = MerchantValid(s.owner) ? s.owner : 0;
    if (MerchantValid(ownerIndex)) {
        const CMerchant& o = *g_World.GetMerchant(ownerIndex);
        page.Text(200, 48, "%s %s aus %s", FirstName(o), FamilyName(o), TownName(o.homeTown));
    }
    const char* labels[5] = {"Startort:", "akt. Ort:", "Zielort:", "Endziel:", "Heimat:"};
    const uint32_t towns[5] = {s.lastTown, s.currentTown, s.destinationTown, s.targetTown, s.baseTown};
    for (int32_t r = 0; r < 5; ++r) {
        const int32_t y = 68 + 18 * r;
        page.Text(10, y, "%s", labels[r]);
        page.Text(150, y, "%i", static_cast<int32_t>(towns[r]));
        if (TownValid(towns[r])) page.Text(200, y, "%s", TownName(towns[r]));
    }
    page.Text(400, 68, "Koll_high: %i", static_cast<int32_t>(s.xNext));
    page.Text(500, 68, "Pos X: %i", s.MapX());
    page.Text(400, 86, "Koll_low:  %i", static_cast<int32_t>(s.xPrev));
    page.Text(500, 86, "Pos Y: %i", s.MapY());
    const uint32_t start = s.lastTown, dest = s.destinationTown, final = s.targetTown;
    page.Text(200, 167, "Schiff");
    if (TownValid(start)) page.Text(300, 167, "%s", TownName(start));
    if (TownValid(dest)) page.Text(360, 167, "%s", TownName(dest));
    // The final town gets a column only when it differs from the destination; otherwise both
    // columns would show the same figures. The calls at the end of the goods loop follow the same
    // rule.
    if (TownValid(final) && final != dest) page.Text(420, 167, "%s", TownName(final));
    page.Text(520, 167, "Ziel");
    page.Text(620, 167, "Endziel");
    page.Text(720, 167, "Angebot");
    page.Text(800, 167, "Zielbedarf");
    page.Text(880, 167, "Endzielbedarf");
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount) && g < SHIP_GOODS; ++g) {
        const int32_t y = 185 + 18 * static_cast<int32_t>(g);
        page.Text(10, y, "%s", g_goods[g].name);
        if (s.cargo[g] != 0) page.Text(200, y, "%i kg", s.cargo[g]);
        const CTown* st = TownValid(start) ? g_World.GetTown(start) : nullptr;
        if (st) {
            page.Text(300, y, "%.4f", GetStockBandPosition(g, *st));
            // The offer is the stock above thresholds[1]. The need in the target town is the
            // reverse, the amount missing up to the same threshold there, so a good trade shows a
            // number in both columns.
            const int32_t offer = st->goods.stock[g] - st->thresholds[g][1];
            if (offer > 0)
                page.Text(720, y, "%i kg", offer);
            else
                page.Text(720, y, "-/-");
        } else {
            page.Text(300, y, "?");
        }
        // Paints one target town into the columns given by the three x positions. It captures y, g
        // and st by reference and so belongs to the current row only.
        auto target = [&](uint32_t town, int32_t posX, int32_t needX, int32_t amountX) {
            if (!TownValid(town)) {
                page.Text(posX, y, "?");
                return;
            }
            const CTown& dt = *g_World.GetTown(town);
            page.Text(posX, y, "%.4f", GetStockBandPosition(g, dt));
            const int32_t need = dt.thresholds[g][1] - dt.goods.stock[g];
            if (need > 0)
                page.Text(needX, y, "%i kg", need);
            else
                page.Text(needX, y, "-/-");
            if (st) {
                // Asks first for a transfer from the start to the target. If that gives nothing,
                // the opposite direction is tried and shown as negative: -3000 means that 3000
                // units would go from the target to the start.
                int32_t amount = GetTransferAmount(*st, dt, g, 1);
                if (amount < 1) amount = -GetTransferAmount(dt, *st, g, 1);
                page.Text(amountX, y, "%i kg", amount);
            }
        };
        target(dest, 360, 800, 520);
        if (final != dest) target(final, 420, 880, 620);
    }
}

// Turns a cell byte into one character. The order of the tests matters: bit 0x40 hides all others,
// the bare value 0x20 comes before the other values with that bit, and only what remains reaches
// the letter table.
char PlotCellChar(uint8_t c) {
    if (c & 0x40) return '*';
    if ((c & 0x3F) == 0x20) return (c & 0x80) ? ',' : '.';
    if (c & 0x20) {
        if (c & 0x04) return 't';
        if (c & 0x10) return '8';
        // Bits 0, 1 and 3 make a digit from 0 to 7: for 0x29, bit 3 adds 4 and the low two bits
        // add 1, giving 5.
        return static_cast<char>('0' + ((c & 0x08) ? 4 : 0) + (c & 0x03));
    }
    static const char kLow[32] = {'k', 'p', 'n', 'a', 's', 'm', '#', 'l', 'r', 'q', 'i',
                                  'h', '~', '*', 'f', '&', '%', 'y', 'u', '?', 'd', 'd',
                                  'd', 'd', 'd', 'd', 'd', 'd', 'c', 'd', 'b', 'g'};
    // Five bits index exactly the 32 entries, so no range check is needed. In ASCII, taking 32
    // from a lower-case letter gives the capital, which shows that bit 0x80 is set.
    char ch = kLow[c & 0x1F];
    if (c & 0x80) ch = static_cast<char>(ch - 32);
    return ch;
}

// Draws the town's cells in a slanted grid, one character each. The scroll values are counted in
// cells and are added before scaling, so one step moves the picture by 16 pixels.
void PaintPlotMap(const DebugSelection& sel, DebugPage& page) {
    if (!TownValid(sel.town)) return;
    const CTown& t = *g_World.GetTown(sel.town);
    const CPlotMap& map = t.plotMap;
    const int32_t X = map.width, Y = map.height;
    for (int32_t x = 0; x < X; ++x)
        for (int32_t y = 0; y < Y; ++y) {
            // Cells are stored column after column, y running fastest: with a height of 50, cell
            // (2, 3) is entry 103. An index beyond the vector is skipped, in case width and height
            // do not match its size.
            const size_t at = static_cast<size_t>(x) * static_cast<size_t>(Y) + static_cast<size_t>(y);
            if (at >= map.cells.size()) continue;
            // Integer division rounds y in pairs, which shifts odd rows by half a cell of the
            // slanted grid: y of 0, 1, 2 and 3 adds 0, 16, 16 and 32. Unscrolled, on a map 10
            // wide, cell (2, 3) lands at 64, 144. Simplifying the divisions would lose the
            // stagger.
            const int32_t px = (x + sel.scrollX) * 16 + ((8 + 8 * y) / 16) * 16;
            const int32_t py = ((y / 2) * 2 + (sel.scrollY + X - x) * 2) * 8;
            page.Text(px, py, "%c", PlotCellChar(map.cells[at]));
        }
    page.Text(10, 10, " X=%i    Y=%i   %s (%u)", X, Y, TownName(sel.town), static_cast<uint32_t>(t.region));
    page.Text(10, 30, "x0=%i   y0=%i", sel.scrollX, sel.scrollY);
}

void PaintGoodsGrid(DebugPage& page) {
    page.Text(3, 45, "%i", static_cast<int32_t>(g_World.tick));
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g)
        page.Text(100 + 30 * static_cast<int32_t>(g), 50, "%s", g_goods[g].name);
    for (uint32_t i = 0; i < g_World.GetTownCount(); ++i)
        page.Text(3, 70 + 18 * static_cast<int32_t>(i), "%s", TownName(i));
}

// Walks the queue from its head through the next links, so the rows appear in the order in which
// the queue is linked. The count is taken on the way and painted afterwards at the top.
void PaintEvents(DebugPage& page) {
    page.Text(3, 10, "Jahr");
    page.Text(45, 10, "Tag");
    page.Text(90, 10, "Zeit");
    page.Text(130, 10, "Nummer");
    const uint16_t capacity = g_EventQueue.GetCapacity();
    uint32_t count = 0;
    int32_t y = 30;
    uint16_t slot = g_EventQueue.GetHead();
    // The slot must be below the capacity to be read, and count stops the walk after as many steps
    // as the queue has slots.
    while (slot < capacity && count < capacity) {
        const ScheduledEvent& e = *g_EventQueue.GetEvent(slot);
        page.Text(3, y, "%u", e.due / TICKS_PER_YEAR);
        // The due tick is split in steps: whole years first, then the days within the rest, then
        // the low eight bits as the time of day.
        page.Text(45, y, "%u", (e.due % TICKS_PER_YEAR) / TICKS_PER_DAY);
        page.Text(90, y, "%u", e.due & 255);
        page.Text(130, y, "%u", static_cast<uint32_t>(slot));
        page.Text(200, y, "%s", e.type < kDebugEventNameCount ? g_DebugEventNames[e.type] : "");
        y += 17;
        ++count;
        slot = e.next;
    }
    page.Text(500, 10, "%u Ereignisse", count);
    const uint16_t freeHead = g_EventQueue.GetFreeHead();
    page.Text(500, 27, "FreiEreignis: %u ", static_cast<uint32_t>(freeHead));
    page.Text(500, 44, "CardEreignis: %u ", static_cast<uint32_t>(capacity));
    // The free slots form a second chain. Its head is already shown above, so the arrows begin
    // with the slot after it; with no free head there is nothing to follow.
    if (freeHead < capacity) {
        int32_t fy = 61;
        uint16_t f = g_EventQueue.GetEvent(freeHead)->next;
        for (uint32_t n = 0; f < capacity && n < capacity; ++n) {
            page.Text(500, fy, "-->: %u ", static_cast<uint32_t>(f));
            fy += 17;
            f = g_EventQueue.GetEvent(f)->next;
        }
    }
}

// Shows the separate parts of the reputation beside the combined value that the merchant's own
// method returns, so a surprising total can be traced to its parts.
void PaintReputation(uint16_t merchant, DebugPage& page) {
    if (!MerchantValid(merchant)) return;
    const CMerchant& m = *g_World.GetMerchant(merchant);
    page.Text(10, 10, "Stadt");
    page.Text(100, 10, "Ansehen");
    page.Text(100, 30, "Bleibend");
    page.Text(250, 30, "Abklingend");
    page.Text(400, 30, "Handel");
    page.Text(550, 30, "aktueller Wert");
    int32_t y = 50;
    // The merchant keeps parts for MERCHANT_TOWNS towns only, so the loop has two limits. It
    // leaves y on the first row below the towns, where the totals go.
    for (uint32_t i = 0; i < g_World.GetTownCount() && i < MERCHANT_TOWNS; ++i, y += 17) {
        const ReputationParts& r = m.reputationParts[i];
        page.Text(10, y, "%s", TownName(i));
        page.Text(100, y, "%.3f", r.base);
        page.Text(250, y, "%.3f", r.decaying);
        page.Text(400, y, "%.3f", r.trade);
        page.Text(550, y, "%i", m.GetTownReputationClamped(i));
    }
    page.Text(10, y, "Eldermann-Ansehen");
    page.Text(550, y, "%i", m.GetTotalReputation());
    y += 17;
    page.Text(10, y, "Zuverl\xE4ssigkeit:");
    page.Text(250, y, "%i", m.GetReliability());
}

void PaintConvoys(DebugPage& page) {
    // The month is counted from 0 here, unlike in DebugDateLine: world month 3 shows as 2. The
    // test keeps a month of 0 from wrapping.
    page.Text(10, 10, "%u. %u. %u : %u", g_World.day,
              static_cast<uint32_t>(g_World.month ? g_World.month - 1 : 0), g_World.year, g_World.tick & 255);
    int32_t y = 30;
    uint16_t c = g_FleetManager.activeConvoysHead;
    // Each convoy takes two lines, its data and below them its ships. The walk ends at the first
    // index without a convoy, or after as many steps as there are convoy records.
    for (uint32_t n = 0; n < g_FleetManager.convoyCapacity; ++n) {
        const CConvoy* convoy = g_FleetManager.GetConvoy(c);
        if (!convoy) break;
        page.Text(20, y, "Nr.: %u ( HanNum == %u )", static_cast<uint32_t>(c),
                  static_cast<uint32_t>(convoy->owner));
        if (ShipValid(convoy->leader))
            page.Text(200, y, "F\xFChrer: %u %s", static_cast<uint32_t>(convoy->leader),
                      ShipName(*g_FleetManager.GetShip(convoy->leader)));
        else
            page.Text(200, y, "kein Fuehrer");
        page.Text(450, y, "Status %u in %s", static_cast<uint32_t>(convoy->state),
                  TownValid(convoy->town) ? TownName(convoy->town) : "See");
        // The umlaut is cut off from the rest of the word, since the two letters f after it would
        // be read as part of the hex escape.
        page.Text(650, y, "%s",
                  (convoy->kind & 2) ? "privat"
                                     : "\xF6"
                                       "ffentlich");
        page.Text(800, y, "Ladezeit %u", static_cast<uint32_t>(convoy->stateCounter));
        // The names of all ships go into one string and one text item, so a very long convoy is
        // cut at the limit of DebugPage::Text.
        std::string names;
        uint16_t s = convoy->firstShip;
        for (uint32_t k = 0; ShipValid(s) && k < g_FleetManager.GetShipCount(); ++k) {
            const CShip& ship = *g_FleetManager.GetShip(s);
            names += "[" + std::string(ShipName(ship)) + "] ";
            s = ship.next;
        }
        page.Text(50, y + 16, "%s", names.c_str());
        y += 32;
        c = convoy->next;
    }
}

// Sets the shortage the town has now against what the player knows of it and against the stored
// values of 16 days, all decoded by the same lambda.
void PaintShortages(uint16_t town, uint16_t merchant, DebugPage& page) {
    (void)merchant;
    if (!TownValid(town)) return;
    const CTown& t = *g_World.GetTown(town);
    page.Text(2, 2, "%s", DebugDateLine().c_str());
    page.Text(220, 2, "%s", TownName(town));
    const uint32_t currentGood = (t.flags >> 18) & 31;
    // Bit 17 says whether there is a shortage, and bits 18 to 22 name the good: 0x160000 has bit
    // 17 set and good 5. Five bits reach 31, so numbers from 24 up are reported as wrong and not
    // used as an index.
    auto reading = [&](uint32_t flags) {
        const uint32_t good = (flags >> 18) & 31;
        char text[96];
        if (flags & 0x20000)
            std::snprintf(text, sizeof text, "%s", good < 24 ? g_goods[good].name : "falsche Nummer");
        else if (currentGood < 24)
            std::snprintf(text, sizeof text, "-/- (%s)", g_goods[currentGood].name);
        else
            std::snprintf(text, sizeof text, "-/-");
        return std::string(text);
    };
    page.Text(10, 25, "aktuell:");
    page.Text(150, 25, "%s", reading(t.flags).c_str());
    page.Text(10, 44, "Spieler:");
    page.Text(150, 44, "%s", reading(g_World.knowledge.GetKnownTownFlags(town)).c_str());
    page.Text(450, 44, "Alter: %i Tage", static_cast<int32_t>(g_World.knowledge.GetInfoAge(town)));
    // Adding 16 keeps e - k positive for every k up to 15. On a day whose number ends in 3, e is
    // 19, and five days back gives 14, the ring slot that holds it.
    const uint32_t e = ((g_World.tick / TICKS_PER_DAY) & 15) + 16;
    for (uint32_t k = 0; k < 16; ++k) {
        const int32_t y = 63 + 19 * static_cast<int32_t>(k);
        const uint32_t ring = (e - k) & 15;
        page.Text(10, y, "Tag %u: i=%i", k, static_cast<int32_t>(ring));
        // The unmasked number from 1 to 31 is passed on, while the column to the left shows the
        // masked slot.
        page.Text(150, y, "%s", reading(g_World.knowledge.GetStoredFlags(town, e - k)).c_str());
    }
}

// The names are indexed by the account category, so their order must follow the numbering of the
// categories. The first five are income and the others expenses, which the balance depends on.
void PaintTownTreasury(uint16_t town, DebugPage& page) {
    if (!TownValid(town)) return;
    const CTown& t = *g_World.GetTown(town);
    page.Text(2, 2, "%s", DebugDateLine().c_str());
    page.Text(220, 2, "%s", TownName(town));
    page.Text(50, 25, "Bargeld");
    page.Text(200, 25, "%i", t.treasury);
    const char* const names[kAccountCategories] = {
        "GEWERBESTEUER", "KOPFSTEUER", "SONDERSTEUER", "MEISTERSPENDE", "HANSESTRAFEN", "SOLD",
        "MAUERBAU",      "AUSLIEGER",  "BELAGERUNGEN", "ENTNAHMEN",     "SONSTIGES"};
    int64_t balance[2] = {};
    int32_t y = 75;
    for (uint32_t c = 0; c < kAccountCategories; ++c, y += 25) {
        page.Text(50, y, "%s", names[c]);
        page.Text(200, y, "%u", static_cast<uint32_t>(t.thisMonth[c]));
        page.Text(260, y, "%u", static_cast<uint32_t>(t.lastMonth[c]));
        // Amounts are stored without sign, so the sign comes from the category: 500 of a tax and
        // 200 of pay make a balance of 300. Widening to 64 bits lets the difference go below zero.
        const int32_t sign = c <= 4 ? 1 : -1;
        balance[0] += sign * int64_t(t.thisMonth[c]);
        balance[1] += sign * int64_t(t.lastMonth[c]);
    }
    page.Text(50, y, "Bilanz");
    page.Text(200, y, "%i", static_cast<int32_t>(balance[0]));
    page.Text(260, y, "%i", static_cast<int32_t>(balance[1]));
}

// Follows the town's construction queue, whose entries lie among the buildings and are joined by
// next. The number of building entries limits the walk.
void PaintConstructions(const DebugSelection& sel, const DebugSessionView& session, DebugPage& page) {
    PaintHeader(sel, session, page, false);
    if (!TownValid(sel.town)) return;
    const CTown& t = *g_World.GetTown(sel.town);
    page.Text(3, 50, "Geb\xE4ude im Bau in ");
    int32_t y = 70;
    uint16_t i = t.constructionQueueHead;
    for (size_t n = 0; n < t.buildings.size(); ++n) {
        const BuildingEntry* b = t.GetBuildingEntry(i);
        if (!b) break;
        page.Text(10, y, "1");
        page.Text(30, y, "%s", b->type < kBusinessTypeCount ? g_businessNames[b->type] : "");
        if (MerchantValid(b->owner))
            page.Text(150, y, "%s", FamilyName(*g_World.GetMerchant(b->owner)));
        else
            page.Text(150, y, "Besitzer = %u", static_cast<uint32_t>(b->owner));
        // Types 21 to 29 are three house classes with three levels each. The remainder gives the
        // level: type 25 is 4 above 21, so level 1; the other listings get the class from the
        // quotient, also 1.
        if (b->type >= 21 && b->type <= 29) page.Text(300, y, "Stufe %i", (b->type - 21) % 3);
        page.Text(350, y, "Restbaumenge %u", static_cast<uint32_t>(b->work));
        page.Text(500, y, "X=%i   Y=%i", b->x, b->y);
        y += 18;
        i = b->next;
    }
}

// Prints the distance of every pair of towns, the start by row and the goal by column. Names in
// the head are cut to three letters to fit columns of 50 pixels.
void PaintTravelTimes(const DebugSessionView& session, DebugPage& page) {
    page.Text(3, 3, "%u. %s %u (ID %u) (Nr %u)", g_World.day, MonthName(g_World.month), g_World.year,
              static_cast<uint32_t>(session.playerId), session.merchant);
    const uint32_t n = g_World.GetTownCount();
    for (uint32_t i = 0; i < n; ++i)
        page.Text(100 + 50 * static_cast<int32_t>(i), 30, "%.3s", TownName(i));
    for (uint32_t r = 0; r < n; ++r) {
        const int32_t y = 48 + 18 * static_cast<int32_t>(r);
        page.Text(10, y, "%s", TownName(r));
        for (uint32_t c = 0; c < n; ++c)
            page.Text(100 + 50 * static_cast<int32_t>(c), y, "%u", g_World.GetTownDistance(r, c));
    }
}

// The first figure is the size of the message table, not the number of letters in use. The
// merchant's own letters are counted by walking his list.
void PaintLetters(uint16_t merchant, DebugPage& page) {
    const uint16_t capacity = g_MessageQueue.GetCapacity();
    page.Text(100, 5, "%u Briefe vorhanden", static_cast<uint32_t>(capacity));
    if (!MerchantValid(merchant)) return;
    uint32_t counts[kDebugLetterNameCount] = {};
    uint32_t total = 0;
    uint16_t l = g_World.GetMerchant(merchant)->letterListHead;
    for (uint32_t n = 0; n < capacity; ++n) {
        const PlayerMessage* m = g_MessageQueue.GetMessage(l);
        if (!m) break;
        ++total;
        // A letter whose type has no name is part of the total but gets no row, so the rows can
        // add up to less than the total.
        if (m->type < kDebugLetterNameCount) ++counts[m->type];
        l = m->next;
    }
    page.Text(500, 5, "%u Briefe des Spielers", total);
    int32_t y = 25;
    for (uint32_t type = 0; type < kDebugLetterNameCount; ++type) {
        if (!counts[type]) continue;
        page.Text(10, y, "%u", type);
        page.Text(50, y, "%s", g_DebugLetterNames[type]);
        page.Text(400, y, "%u", counts[type]);
        y += 16;
    }
}

namespace {

// Names the building of a business type, while WorkerTypeName names the people who work there.
// Both tables take the same index and give an empty text beyond it.
const char* BuildingName(uint32_t type) {
    return type < kBusinessTypeCount ? g_businessNames[type] : "";
}

const char* WorkerTypeName(uint32_t type) {
    return type < kBusinessTypeCount ? g_workerTypeNames[type] : "";
}

// Counts per building type along a chain of the town's building entries; the walk stops after
// as many steps as the town has entries.
void CountChain(const CTown& t, uint16_t head, uint32_t counts[64]) {
    // Adds to what the array already holds, so callers pass it zeroed. Types from 64 up are passed
    // over, as they would fall outside the array.
    uint16_t i = head;
    for (size_t n = 0; n < t.buildings.size(); ++n) {
        const BuildingEntry* b = t.GetBuildingEntry(i);
        if (!b) return;
        if (b->type < 64) ++counts[b->type];
        i = b->next;
    }
}

// Calls `fn` for each production slot of a kontor, in the kontor's chain.
template <class Fn> void ForEachProductionSlot(const CKontor& kontor, Fn fn) {
    uint16_t p = kontor.productionHead;
    // Visits at most as many slots as there are business types, which also ends a chain that runs
    // in a ring.
    for (uint32_t n = 0; n < kBusinessTypeCount && p < g_World.productionSlotCapacity; ++n) {
        const ProductionSlot* slot = g_World.GetProductionSlot(p);
        if (!slot) break;
        fn(*slot);
        p = slot->next;
    }
}

} // namespace

// Lists the town's own buildings first and then every other merchant's kontor with its businesses
// and houses. The given merchant's kontor is left out here, as PaintMerchantBuildings shows it.
void PaintTownBuildings(uint16_t town, uint16_t merchant, DebugPage& page) {
    if (!TownValid(town)) return;
    const CTown& t = *g_World.GetTown(town);
    page.Text(3, 50, "Geb\xE4udeliste der Stadt und der Gegner");
    uint32_t counts[64] = {};
    CountChain(t, t.townBuildingsHead, counts);
    int32_t y = 68;
    for (uint32_t type = 0; type < 57; ++type) {
        if (!counts[type]) continue;
        page.Text(10, y, "%u", counts[type]);
        page.Text(30, y, "%s", BuildingName(type));
        page.Text(150, y, "B\xFCrger");
        if (type >= 21 && type <= 29) {
            // Tenants are kept by class and not by level, so house types 24, 25 and 26 all give
            // class 1 and show the same number of tenants. The places beside it belong to the one
            // type: its count times the places of a house.
            const uint32_t cls = (type - 21) / 3;
            page.Text(350, y, "%i / %i Mieter", t.houseOccupants[cls],
                      static_cast<int32_t>(counts[type] * kHouseDwellingPlaces[cls]));
        }
        y += 18;
    }
    uint16_t k = t.kontorChainHead;
    for (uint32_t n = 0; n < g_World.kontorCapacity; ++n) {
        const CKontor* kontor = g_World.GetKontor(k);
        if (!kontor) break;
        // The test for another owner stands beside the range check, which must hold before the
        // owner's name is read.
        if (kontor->owner != merchant && MerchantValid(kontor->owner)) {
            const CMerchant& o = *g_World.GetMerchant(kontor->owner);
            char owner[96];
            // An empty first name is replaced by a blank, because a zero character would end the
            // string and hide the family name.
            std::snprintf(owner, sizeof owner, "%c. %s", FirstName(o)[0] ? FirstName(o)[0] : ' ',
                          FamilyName(o));
            page.Text(10, y, "1");
            page.Text(30, y, "Kontor");
            page.Text(150, y, "%s", owner);
            y += 18;
            // The lambda holds y by reference, so the rows it adds push down the houses painted
            // after it.
            ForEachProductionSlot(*kontor, [&](const ProductionSlot& slot) {
                page.Text(10, y, "%i", static_cast<int32_t>(slot.GetBuildingCount()));
                page.Text(30, y, "%s", BuildingName(slot.business));
                page.Text(150, y, "%s", owner);
                page.Text(350, y, "%i / %i Mann", static_cast<int32_t>(slot.workers),
                          static_cast<int32_t>(slot.places));
                y += 18;
            });
            // The array is declared inside the loop and so starts at zero for each kontor;
            // CountChain would otherwise add one owner's houses to the next.
            uint32_t own[64] = {};
            CountChain(t, kontor->firstHouse, own);
            for (uint32_t type = 21; type <= 29; ++type) {
                if (!own[type]) continue;
                const uint32_t cls = (type - 21) / 3;
                page.Text(10, y, "%i", static_cast<int32_t>(own[type]));
                page.Text(30, y, "%s", BuildingName(type));
                page.Text(120, y, "St %i", static_cast<int32_t>((type - 21) % 3));
                page.Text(150, y, "%s", owner);
                page.Text(350, y, "%i / %i Mieter", kontor->tenants[cls], kontor->housePlaces[cls]);
                y += 18;
            }
        }
        k = kontor->nextInTown;
    }
}

// Shows one merchant's property in a town: businesses from the production slots, houses from one
// building chain and the remaining buildings from another. KontorListingHead has already checked
// the town, so it can be read without a test.
void PaintMerchantBuildings(uint16_t town, uint16_t merchant, DebugPage& page) {
    const CKontor* k = KontorListingHead(town, merchant, "Geb\xE4udeliste des Spielers", page);
    if (!k) return;
    const CTown& t = *g_World.GetTown(town);
    page.Text(10, 70, "1");
    page.Text(30, 70, "Kontor");
    int32_t y = 88;
    // The kontor's businesses: buildings and the slot's two worker figures.
    ForEachProductionSlot(*k, [&](const ProductionSlot& slot) {
        page.Text(10, y, "%i", static_cast<int32_t>(slot.GetBuildingCount()));
        page.Text(30, y, "%s", BuildingName(slot.business));
        page.Text(150, y, "%i M / %i M", static_cast<int32_t>(slot.workers),
                  static_cast<int32_t>(slot.places));
        y += 18;
    });
    uint32_t houses[64] = {}, others[64] = {};
    CountChain(t, k->firstHouse, houses);
    // The houses and the other buildings hang on separate chains of the kontor and are counted
    // apart, so that a type can be looked up in the right one.
    CountChain(t, k->firstBusiness, others);
    for (uint32_t type = 21; type <= 29; ++type) {
        if (!houses[type]) continue;
        const uint32_t cls = (type - 21) / 3;
        page.Text(10, y, "%i", static_cast<int32_t>(houses[type]));
        page.Text(30, y, "%s", BuildingName(type));
        page.Text(150, y, "%i Mieter / %i", k->tenants[cls], k->housePlaces[cls]);
        y += 18;
    }
    y += 25;
    for (uint32_t type = 0; type <= 20; ++type) {
        if (!others[type]) continue;
        page.Text(10, y, "%s:   %u", BuildingName(type), others[type]);
        y += 18;
    }
    // Type 30 is counted in both chains and the sum is shown. The line is left out when there is
    // none.
    if (others[30] + houses[30]) page.Text(10, y, "Lagerhaus:   %u", others[30] + houses[30]);
}

// Shows for each town how much of the first 20 goods lies above or below thresholds[1]. The bottom
// row shows whether the world as a whole has too much or too little of a good.
void PaintWorldTradeAmounts(DebugPage& page) {
    page.Text(3, 3, "%s", DebugDateLine().c_str());
    page.Text(10, 23, "Stadt");
    for (uint32_t g = 0; g < 20; ++g)
        page.Text(100 + 46 * static_cast<int32_t>(g), 23, "%.4s", g_goods[g].name);
    int64_t sums[20] = {};
    int32_t y = 53;
    for (uint32_t i = 0; i < g_World.GetTownCount(); ++i, y += 20) {
        const CTown& t = *g_World.GetTown(i);
        page.Text(10, y, "%s", TownName(i));
        for (uint32_t g = 0; g < 20; ++g) {
            // The division cuts towards zero, so a lack of 3000 with a unit of 2000 shows -1. The
            // sums use these whole units and therefore match the figures in the column above.
            const int32_t v = (t.goods.stock[g] - t.thresholds[g][1]) / GetSaleUnit(g);
            sums[g] += v;
            page.Text(100 + 46 * static_cast<int32_t>(g), y, "%i", v);
        }
    }
    for (uint32_t g = 0; g < 20; ++g)
        page.Text(100 + 46 * static_cast<int32_t>(g), y, "%i", static_cast<int32_t>(sums[g]));
}

// Shows what would move from the selected town to each other town to level their stocks, with one
// row for each town.
void PaintWorldBalancing(DebugSelection& sel, DebugPage& page) {
    page.Text(3, 3, "%s", DebugDateLine().c_str());
    // The replacement is written back to the selection, so the window continues with town 0. The
    // second test covers a world without towns.
    if (!TownValid(sel.town)) sel.town = 0;
    if (!TownValid(sel.town)) return;
    page.Text(10, 23, "Ausgeleichsmengen f\xFCr %s in Last und Sack; Summe in Last", TownName(sel.town));
    page.Text(10, 53, "Stadt");
    for (uint32_t g = 0; g < 20; ++g)
        page.Text(100 + 46 * static_cast<int32_t>(g), 53, "%.4s", g_goods[g].name);
    const CTown& s = *g_World.GetTown(sel.town);
    int32_t y = 83;
    for (uint32_t i = 0; i < g_World.GetTownCount(); ++i, y += 20) {
        const CTown& t = *g_World.GetTown(i);
        page.Text(10, y, "%s", TownName(i));
        double positive = 0;
        for (uint32_t g = 0; g < 20; ++g) {
            const int32_t amount = GetTransferAmount(s, t, g, 0);
            page.Text(100 + 46 * static_cast<int32_t>(g), y, "%.2f", PerUnit(g, amount));
            // Only positive amounts count, in loads of 2000 units even for barrel goods, so the
            // last column can be compared between towns: 4000 and -2000 give 2.00.
            if (amount > 0) positive += amount / 2000.0;
        }
        page.Text(100 + 46 * 20, y, "%.2f", positive);
    }
}

// Paints the raw figures behind a town's market: stock, use, production, all four thresholds and
// goods on their way, in stock units. The prices alone are for a whole sale unit.
void PaintTownGoodsDetail(const DebugSelection& sel, const DebugSessionView& session, DebugPage& page) {
    if (!TownValid(sel.town)) return;
    const CTown& t = *g_World.GetTown(sel.town);
    page.Text(3, 3, "%u. %s %u (Uhrzeit %u) (ID %u)", g_World.day, MonthName(g_World.month), g_World.year,
              g_World.tick & 255, static_cast<uint32_t>(session.playerId));
    page.Text(3, 23, "%s  mit %i Einwohnern (Zuwachs %i) %u / %u / %u / %u  Situation = %u",
              TownName(sel.town), t.population, t.beggarDeltas[(g_World.tick / 256) % 8],
              static_cast<uint32_t>(t.classes[0]), static_cast<uint32_t>(t.classes[1]),
              static_cast<uint32_t>(t.classes[2]), static_cast<uint32_t>(t.classes[3]), t.flags);
    page.Text(3, 50, "Warenliste der Stadt");
    const char* heads[] = {"Bestand", "Hunger", "Verbrauch", "Produktion", "Kaufpreis", "Verkaufsp.",
                           "Deckung", "Menge0", "Menge1",    "Menge2",     "Menge3",    "Liefer."};
    for (int32_t i = 0; i < 12; ++i)
        page.Text(100 + 80 * i, 70, "%s", heads[i]);
    int32_t y = 88;
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g, y += 18) {
        page.Text(10, y, "%s", g_goods[g].name);
        page.Text(100, y, "%i", t.goods.stock[g]);
        page.Text(180, y, "%i", t.goods.demand[g]);
        page.Text(260, y, "%i", t.consumedToday[g]);
        page.Text(340, y, "%i", t.goods.produced[g]);
        if (t.goods.stock[g] < GetSaleUnit(g))
            page.Text(420, y, "-/-");
        else
            page.Text(420, y, "%i G", GetPurchasePrice(g, t, GetSaleUnit(g)));
        page.Text(500, y, "%i G", g_priceTable.GetSaleRevenue(g, t, GetSaleUnit(g)));
        page.Text(580, y, "%f", GetStockBandPosition(g, t));
        for (int32_t k = 0; k < 4; ++k)
            page.Text(660 + 80 * k, y, "%i", t.thresholds[g][k]);
        page.Text(980, y, "%i", t.incoming[g]);
    }
    const char* weapons[kShipWeaponCount] = {"small catapult", "small ballista", "large catapult",
                                             "large ballista", "bombardment",    "cannon"};
    // y runs on from the goods, so the weapons follow right below them. The names must stay in the
    // order of the weapon index, which also selects the weight of a piece.
    for (int32_t w = 0; w < kShipWeaponCount; ++w, y += 18) {
        page.Text(10, y, "%s", weapons[w]);
        page.Text(100, y, "%i", t.goods.shipWeapons[w]);
        // Weapons are stored by weight, so the number of pieces is the quotient; an incomplete
        // piece is dropped. Hand weapons below are already kept as pieces.
        page.Text(200, y, "%i Stk", t.goods.shipWeapons[w] / kShipWeaponPieceWeight[w]);
    }
    page.Text(10, y, "Entermesser");
    page.Text(200, y, "%i Stk", t.goods.handWeapons);
}

// Draws one bar for each good and scales it so that thresholds[3] fills its 800 pixels. Goods with
// very different amounts can thus be compared at a glance, but lengths in different rows do not
// stand for equal amounts.
void PaintThresholdBars(DebugSelection& sel, DebugPage& page) {
    // The fallback to town 0 is local; unlike PaintWorldBalancing, the selection stays as it was.
    const uint16_t town = TownValid(sel.town) ? sel.town : 0;
    if (!TownValid(town)) return;
    const CTown& t = *g_World.GetTown(town);
    page.Text(3, 0, "%s", TownName(town));
    int32_t y = 34;
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g, y += 20) {
        page.Text(3, y, "%s", g_goods[g].name);
        page.Line(100, y + 8, 900, y + 8);
        const int64_t t3 = t.thresholds[g][3];
        // Without a positive top threshold there is no scale, so the row keeps its name and base
        // line only.
        if (t3 <= 0) continue;
        for (int32_t k = 0; k < 3; ++k) {
            // A threshold of 3000 with a top of 12000 lies at 100 + 200, so its tick is drawn at x
            // 300.
            const int32_t x = static_cast<int32_t>(100 + t.thresholds[g][k] * 800 / t3);
            page.Line(x, y + 4, x, y + 12);
        }
        // The stock is not limited to the bar: 15000 with a top of 12000 puts the M at 1100,
        // outside the frame that ends at 902.
        page.Text(static_cast<int32_t>(100 + int64_t(t.goods.stock[g]) * 800 / t3), y, "M");
        // Marks the point two thirds of the way from thresholds[1] to thresholds[2]. With 3000,
        // 6000 and a top of 12000 that is 5000, painted at 433. The factor 3 is moved into the
        // divisor so that only one rounding occurs.
        page.Text(static_cast<int32_t>(100 + (int64_t(t.thresholds[g][1]) + 2 * t.thresholds[g][2]) * 800 /
                                                 (3 * t3)),
                  y, "|");
    }
    // The frame comes last because its lower edge is the y reached after the final row.
    page.Line(98, 30, 902, 30);
    page.Line(98, y, 902, y);
    page.Line(98, 30, 98, y);
    page.Line(902, 30, 902, y);
}

namespace {
// Gives one character for each slot, so the position in the text tells the slot. Values 0 to 5
// appear as digits, three others have signs of their own, and everything else becomes a question
// mark.
std::string WeaponChars(const CShip& s) {
    std::string weapons = "Waffen = ";
    for (uint32_t k = 0; k < SHIP_WEAPON_SLOTS; ++k) {
        const uint8_t w = s.weaponSlots[k];
        weapons += w <= 5 ? static_cast<char>('0' + w) : w == 6 ? '#' : w == 7 ? '.' : w == 255 ? 'X' : '?';
    }
    return weapons;
}

// One attacking ship of a nest: two lines from y; the y of the second.
int32_t PaintAttackShip(uint16_t index, const CShip& s, int32_t y, DebugPage& page) {
    page.Text(20, y, "%i: %s", index, ShipName(s));
    page.Text(160, y, "X=%i[%x]", s.MapX(), static_cast<uint32_t>(s.posX & 0xFFFF));
    page.Text(270, y, "Y=%i[%x]", s.MapY(), static_cast<uint32_t>(s.posY & 0xFFFF));
    page.Text(380, y, "Kv=%i", s.convoy);
    page.Text(460, y, "St=%i", s.state);
    page.Text(510, y, "(%6u %6u)", static_cast<uint32_t>(s.condition), static_cast<uint32_t>(s.maxCondition));
    page.Text(620, y, "nx=%i", s.nextOfOwner);
    page.Text(690, y, "li=%i", s.sighted[0]);
    page.Text(760, y, "re=%i", s.sighted[1]);
    page.Text(830, y, "%i Mann(%i)", s.crew, static_cast<int32_t>(s.MaxCrew()));
    page.Text(920, y, "Ld=%iL", s.load / 2000);
    // The free space is what remains after the fixed load and the cargo: 200000 less 20000 and
    // 80000 shows 50 loads.
    page.Text(970, y, "Kp=%iL", (s.capacity - s.fixedLoad - s.load) / 2000);
    if (const PersonRecord* p = g_FleetManager.GetPerson(s.captain))
        page.Text(1020, y, "%s %s", g_NameLists.GetFirstName(p->firstName),
                  g_NameLists.GetFamilyName(p->familyName));
    y += 17;
    page.Text(160, y, "Ww: %u", static_cast<uint32_t>(s.weaponStrength));
    page.Text(240, y, "Em: %u", static_cast<uint32_t>(s.crew));
    page.Text(320, y, "Sp: %u", CBattleTable::ComputeShipSpeed(index));
    page.Text(400, y, "Zl: %u", static_cast<uint32_t>(s.pursuitTarget));
    page.Text(480, y, "Mo: %i", s.morale);
    page.Text(560, y, "%s", WeaponChars(s).c_str());
    // The caller adds one line to this value to place the next ship, so a further line here must
    // also move y.
    return y;
}
} // namespace

// Paints the selected ship in two lines at the top, if it is valid, and then every pirate nest
// with its units and ships. Without that ship the nests move up to y 5.
void PaintPirates(uint16_t ship, DebugPage& page) {
    int32_t y = 5;
    if (ShipValid(ship)) {
        const CShip& s = *g_FleetManager.GetShip(ship);
        page.Text(20, 0, "%i: *** %s ***", ship, ShipName(s));
        page.Text(200, 0, "X= %i (%i)", s.MapX(), s.posX & 0xFFFF);
        page.Text(320, 0, "Y= %i (%i)", s.MapY(), s.posY & 0xFFFF);
        page.Text(400, 0, "Konv= %i", s.convoy);
        page.Text(520, 0, "Status %i", s.state);
        page.Text(160, 17, "Ww: %u", static_cast<uint32_t>(s.weaponStrength));
        page.Text(270, 17, "Em: %u", static_cast<uint32_t>(s.crew));
        page.Text(400, 17, "Mo: %i", s.morale);
        page.Text(480, 17, "%s", WeaponChars(s).c_str());
        y = 39;
    }
    for (uint32_t slot = 0; slot < PIRATE_NEST_SLOTS; ++slot) {
        const CPirateNest* nest = g_FleetManager.townAttacks[slot].get();
        // The site is an index into the town map table, so it is checked before that table is
        // read. An empty slot still gets its line and its distance, which keeps the slot numbers
        // easy to follow.
        if (!nest || nest->site >= TOWN_SLOTS) {
            page.Text(20, y, "Nest %u:  NULL", slot);
            y += 22;
            continue;
        }
        const TownMapInfo& at = townMapInfoTable[nest->site];
        page.Text(20, y, "Nest %u:  Position X=%i  Y=%i Einwohner=%i", slot, at.approachX, at.approachY,
                  static_cast<int32_t>(nest->hoard));
        if (nest->plotMap) {
            std::string units = "Karte ";
            // The used chain starts at the treasure house, entry 0.
            for (size_t i = 0, n = 0; i < nest->units.size() && n <= nest->units.size();
                 i = nest->units[i].next, ++n) {
                const uint8_t kind = nest->units[i].kind;
                units += kind == NEST_UNIT_TREASURE ? "Kn "
                         : kind == NEST_UNIT_TOWER  ? "Tu "
                         : kind == NEST_UNIT_HUT    ? "x"
                                                    : "?? ";
            }
            page.Text(400, y, "%s", units.c_str());
        }
        // The ships of a nest are joined by nextOfOwner, the same link that joins a merchant's
        // fleet.
        uint16_t k = nest->firstShip;
        for (uint32_t n = 0; n < g_FleetManager.shipCapacity && ShipValid(k); ++n) {
            const CShip& s = *g_FleetManager.GetShip(k);
            // The returned y is the second line of the last ship, so adding 17 gives a fresh line
            // each time. Without ships y stays on the nest's line, and the step of 22 after the
            // loop works in both cases.
            y = PaintAttackShip(k, s, y + 17, page);
            k = s.nextOfOwner;
        }
        y += 22;
    }
}

// Weights the price gap of a good in PaintTradeTable, so that some goods count for more in the
// choice of the best trade. Goods past the trade goods weigh 0 and can never be chosen.
uint8_t DebugTradeWeight(uint32_t good) {
    switch (good) {
    case GOOD_GRAIN:
    case GOOD_SALT:
        return 16;
    case GOOD_TIMBER:
    case GOOD_IRON_GOODS:
    case GOOD_WOOL:
        return 11;
    case GOOD_PITCH:
    case GOOD_PIG_IRON:
    case GOOD_BRICKS:
        return 8;
    default:
        return good >= static_cast<uint32_t>(kTradeGoodCount) ? 0 : 9;
    }
}

// Compares one town with all others. Each cell holds the amount worth moving and below it the
// weighted gain, the bottom row sums the gains of a town, and the head names the best single trade
// and the town with the best sum.
void PaintTradeTable(uint16_t town, DebugPage& page) {
    if (!TownValid(town)) return;
    const uint32_t n = g_World.GetTownCount();
    const CTown& s = *g_World.GetTown(town);
    // Neighbouring names stand at two heights, because a full name can be wider than a column of
    // 50 pixels.
    for (uint32_t i = 0; i < n; ++i)
        page.Text(100 + 50 * static_cast<int32_t>(i), (i % 2) ? 32 : 16, "%s", TownName(i));
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
        const int32_t y = 47 + 34 * static_cast<int32_t>(g);
        page.Line(0, y, 100 + 50 * static_cast<int32_t>(n), y);
        page.Text(5, y + 1, "%s", g_goods[g].name);
    }
    float best = 0.0f;
    int32_t bestGood = -1, bestTown = -1, bestSumTown = -1;
    bool bestOutward = true;
    float bestSum = 0.0f;
    for (uint32_t c = 0; c < n; ++c) {
        const int32_t x = 100 + 50 * static_cast<int32_t>(c);
        // A town cannot trade with itself, so its own column shows the stock position of each good
        // instead.
        if (c == town) {
            for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g)
                page.Text(x, 47 + 34 * static_cast<int32_t>(g) + 2, "%.4f", GetStockBandPosition(g, s));
            continue;
        }
        const CTown& t = *g_World.GetTown(c);
        // Adding 15 before the division rounds up: a distance of 33 gives 3 days, where plain
        // division would give 2.
        const int32_t days = (g_World.GetTownDistance(town, c) + 15) / 16;
        float sum = 0.0f;
        for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
            const int32_t y = 47 + 34 * static_cast<int32_t>(g) + 2;
            float gap = 0.0f;
            int32_t amount = std::min(g_priceTable.GetProfitableTransferAmount(s, t, g, days, gap), 30000);
            bool outward = true;
            // When nothing is worth sending out, the opposite direction is tried. The gap is set
            // back first so that no value of the first attempt counts, and the amount turns
            // negative to show that the goods would come in.
            if (amount <= 0) {
                gap = 0.0f;
                amount = -std::min(g_priceTable.GetProfitableTransferAmount(t, s, g, 0, gap), 30000);
                outward = false;
            }
            page.Text(x, y, IsBarrelGood(g) ? "%i F" : "%i L", amount / GetSaleUnit(g));
            float gain = gap * DebugTradeWeight(g);
            page.Text(x, y + 14, "%.0f", static_cast<double>(gain) * 1000.0);
            // Amounts under three loads or five barrels count for nothing in the choice.
            const int32_t floor = IsBarrelGood(g) ? 1000 : 6000;
            // The gain is cleared after it has been painted, so a small amount still shows its
            // figure in the cell but affects neither the sum nor the best trade. The test looks at
            // both signs, as incoming amounts are negative.
            if (amount > -floor && amount < floor) gain = 0.0f;
            sum += gain;
            if (gain > best) {
                best = gain;
                bestGood = static_cast<int32_t>(g);
                bestTown = static_cast<int32_t>(c);
                bestOutward = outward;
            }
        }
        page.Text(x, 47 + 34 * kGoodCount + 2, "%.0f", static_cast<double>(sum) * 1000.0);
        // Starting from 0 with a strict comparison leaves the index at -1 when no sum is positive,
        // and the head line is then left out. The best single trade works the same way, and on a
        // tie the earlier one stays.
        if (sum > bestSum) {
            bestSum = sum;
            bestSumTown = static_cast<int32_t>(c);
        }
    }
    if (bestGood >= 0)
        page.Text(0, 0, bestOutward ? "%s  nach %s" : "%s  aus  %s", g_goods[bestGood].name,
                  TownName(bestTown));
    if (bestSumTown >= 0) page.Text(600, 0, "beste Summe bei: %s", TownName(bestSumTown));
}

namespace {

const char* const kTownFlagNames[5] = {" Winter", " Sommer", " Missernte", " gute Ernte", " Eisdecke"};
// Entry k belongs to entry k of the names above, so the two arrays must be changed together.
const uint32_t kTownFlagBits[5] = {0x2, 0x4, 0x2000, 0x4000, 0x4000000};

// Knows two fixed layouts and picks one by labelX: 10 puts the values in the left columns, any
// other value puts them from 700 on. The total population follows in the row below the four
// classes.
void PaintClassRows(const CTown& t, int32_t labelX, int32_t y, int32_t step, DebugPage& page) {
    const char* const labels[4] = {"reich", "normal", "arm", "Bettler"};
    const int32_t valueX = labelX == 10 ? 100 : 700;
    const int32_t lqX = labelX == 10 ? 200 : 800;
    const int32_t supplyX = labelX == 10 ? 300 : 900;
    for (int32_t c = 0; c < 4; ++c, y += step) {
        page.Text(labelX, y, "%s", labels[c]);
        page.Text(valueX, y, "%u", static_cast<uint32_t>(t.classes[c]));
        page.Text(lqX, y, "LQ %.1f", t.satisfaction[c] / 2.0);
        page.Text(supplyX, y, "Vers %i", t.satisfactionTarget[c]);
    }
    page.Text(valueX, y, "%u", static_cast<uint32_t>(t.population));
}

} // namespace

// Puts the town's businesses on the left, the inhabitants below them and the goods with their
// prices on the right. The goods use their own y, so the number of businesses does not move them.
void PaintTownOverview(uint16_t town, DebugPage& page) {
    if (!TownValid(town)) return;
    const CTown& t = *g_World.GetTown(town);
    page.Text(2, 2, "%s", DebugDateLine().c_str());
    page.Text(220, 2, "%s", TownName(town));
    std::string flags = ":";
    for (int32_t k = 0; k < 5; ++k)
        if (t.flags & kTownFlagBits[k]) flags += kTownFlagNames[k];
    page.Text(420, 2, "%s", flags.c_str());
    int32_t y = 23;
    for (uint32_t slot = 0; slot < kTownBusinessCount; ++slot) {
        const TownBusiness& b = t.slots[slot];
        // A business with neither rate nor workers takes no row, so the rows do not stand at fixed
        // heights by slot.
        if (b.rate == 0 && b.workers == 0) continue;
        page.Text(2, y, "%s", WorkerTypeName(slot));
        page.Text(125, y, "%u Mann", static_cast<uint32_t>(b.workers));
        // Rate and base value are scaled by 1024, so 512 shows as 0.500 and 1024 as full.
        page.Text(200, y, "Eff.: %.3f", b.rate / 1024.0);
        page.Text(275, y, "Gpd.: %.3f", b.baseValue / 1024.0);
        page.Text(410, y, "HM: %u M.", static_cast<uint32_t>(b.reserve));
        // Not every business makes a good; a product number outside the goods table leaves this
        // part of the row empty.
        const uint32_t g = g_businessProduct[slot];
        if (g < static_cast<uint32_t>(kGoodCount)) {
            // Compares production with the use that trade does not account for: 3000 made, 2500
            // used and 500 traded give 3000 over 2000, or 1.500. When trade covers the whole use
            // there is nothing to divide by, and the row says so.
            const int64_t net = int64_t{t.consumedToday[g]} - t.averageTrade[g];
            if (net > 0)
                page.Text(550, y, "APV %.3f",
                          static_cast<double>(t.goods.produced[g]) / static_cast<double>(net));
            else
                page.Text(550, y, "Lieferung");
        }
        if (slot >= 4) page.Text(125, y + 15, "%u Pl\xE4tze", static_cast<uint32_t>(b.GetWorkerDemand(t)));
        // Slot 1 has a third line about the shipyard, so it needs 15 pixels more than the 38 of
        // each row.
        if (slot == 1) {
            page.Text(200, y + 30, "Werftqualit\xE4t %.2f   mittlere Qualit\xE4t %.1f [ %.2f ]",
                      t.experience / 2800.0, static_cast<double>(t.skill), t.periodWork / 2800.0);
            y += 15;
        }
        y += 38;
    }
    PaintClassRows(t, 10, y, 20, page);
    page.Text(680, 20, "Bedarfsdeckung");
    page.Text(790, 20, "Kaufpreis");
    page.Text(870, 20, "Verkaufpreis");
    page.Text(950, 20, "Grundpreis");
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
        const int32_t gy = 60 + 20 * static_cast<int32_t>(g);
        const int32_t unit = GetSaleUnit(g);
        page.Text(650, gy, "%s", g_goods[g].name);
        page.Text(740, gy, "%.3f", GetStockBandPosition(g, t));
        page.Text(790, gy, "%i G", GetPurchasePrice(g, t, unit));
        page.Text(870, gy, "%i G", g_priceTable.GetSaleRevenue(g, t, unit));
        // The base price is for one stock unit and is multiplied up to a sale unit, so that it can
        // be compared with the two prices beside it.
        page.Text(950, gy, "%.0f G", static_cast<double>(unit * GetBasePrice(g)));
    }
}

// Gives the place of a stock within its own band in thousandths, starting again at each threshold.
// With thresholds 1000, 3000, 6000 and 12000, a stock of 500, 2000 or 4500 gives 500 each time, so
// the value alone does not name the band. Above the last threshold it is measured against that
// one: 15000 gives 1250.
int64_t DebugBandValue(int64_t s, const int32_t t[4]) {
    if (s <= t[0]) return t[0] > 0 ? s * 1000 / t[0] : 0;
    for (int32_t k = 1; k <= 3; ++k)
        if (s < t[k]) {
            // The widening keeps the width exact for far apart thresholds. The small k in the sum
            // below shifts the result by a few units only, as with 2000 in the example: 1001000
            // over 2000 is still 500.
            const int64_t width = int64_t(t[k]) - t[k - 1];
            // Equal thresholds leave no band to measure in.
            return width > 0 ? (s - t[k - 1] + k) * 1000 / width : 0;
        }
    return t[3] > 0 ? (s + 3) * 1000 / t[3] : 0;
}

// One table with two widths. With details, four threshold columns are put in and all later columns
// move from 190 to 430, so positions are given relative to e and poolX.
void PaintBusinesses(uint16_t town, bool details, DebugPage& page) {
    if (!TownValid(town)) return;
    const CTown& t = *g_World.GetTown(town);
    page.Text(2, 2, "%s", DebugDateLine().c_str());
    page.Text(300, 3, "%s", TownName(town));
    page.Text(3, 23, "Gewerbe");
    page.Text(130, 23, "Menge");
    if (details)
        for (int32_t k = 0; k < 4; ++k)
            page.Text(190 + 60 * k, 23, "x[%i]", k);
    const int32_t e = details ? 430 : 190;
    page.Text(e, 23, "Pos");
    page.Text(e + 60, 23, "Prod.");
    page.Text(e + 110, 23, "G-Ver.");
    page.Text(e + 160, 23, "M-Ver.");
    page.Text(e + 210, 23, "Anteil");
    page.Text(e + 250, 23, "Export");
    page.Text(e + 300, 23, "akt");
    page.Text(e + 360, 23, "max.");
    page.Text(e + 420, 23, "Gewinn");
    if (details) {
        page.Text(e + 480, 23, "Effiz.");
        page.Text(e + 530, 23, "Subv.");
    }
    const int32_t poolX = details ? e + 580 : e + 480;
    page.Text(poolX, 23, "Pool");
    int32_t y = 43;
    uint32_t workers = 0;
    // Slots below 4 are left out here; PaintTownOverview shows them.
    for (uint32_t slot = 4; slot < kTownBusinessCount; ++slot, y += 22) {
        const TownBusiness& b = t.slots[slot];
        page.Line(0, y - 2, poolX + 60, y - 2);
        page.Text(3, y, "%s", WorkerTypeName(slot));
        const uint32_t g = g_businessProduct[slot];
        // A slot without a product in the goods table keeps its row but leaves the goods columns
        // empty; workers and pool are painted for every slot.
        if (g < static_cast<uint32_t>(kGoodCount)) {
            const int32_t unit = GetSaleUnit(g);
            const char u = UnitLetter(g);
            page.Text(130, y, "%i %c", t.goods.stock[g] / unit, u);
            if (details)
                for (int32_t k = 0; k < 4; ++k)
                    page.Text(190 + 60 * k, y, "%i", t.thresholds[g][k] / unit);
            page.Text(e, y, "%i", static_cast<int32_t>(DebugBandValue(t.goods.stock[g], t.thresholds[g])));
            page.Text(e + 60, y, "%i %c", t.goods.produced[g] / unit, u);
            page.Text(e + 110, y, "%i %c", t.consumedToday[g] / unit, u);
            page.Text(e + 160, y, "%i %c", t.goods.demand[g] / unit, u);
            page.Text(e + 250, y, "%i %c", t.potential[g] / unit, u);
        }
        page.Text(e + 300, y, "%u M", static_cast<uint32_t>(b.workers));
        page.Text(poolX, y, "%u M", static_cast<uint32_t>(b.reserve));
        if (details) page.Text(e + 480, y, "%.3f", b.rate / 1024.0);
        workers += b.workers;
    }
    page.Text(e + 300, y, "%i M", static_cast<int32_t>(workers));
    // This height is fixed at 437, which leaves room for 17 rows of 22 pixels from 43 on. It does
    // not follow y, so more businesses would run into the rows of the classes.
    PaintClassRows(t, 620, 43 + 22 * 17 + 20, 18, page);
}

// Finds businesses that stand where they do poorly. Each building whose type has a base value
// under 400 in its town gets a row, and beside it stand the types with at least 1000 there, as
// candidates for a change.
void PaintBusinessCheck(DebugPage& page) {
    int32_t y = 20;
    // Testing before the decrement lets an unsigned counter run down to 0 and stop: three towns
    // are visited as 2, 1 and 0.
    for (uint32_t ti = g_World.GetTownCount(); ti-- > 0;) {
        const CTown& t = *g_World.GetTown(ti);
        // The business types the town runs at full ratio: where a merchant's business would pay.
        std::string wanted;
        for (uint32_t type = 4; type <= 20; ++type) {
            // Type 5 is kept out of the suggestions whatever its value.
            if (type == 5 || t.slots[type].baseValue < 1000) continue;
            char one[32];
            std::snprintf(one, sizeof one, "%02u: %.4s    ", type, BuildingName(type));
            wanted += one;
        }
        // Paints one row and moves y. It holds the town's text of wanted types by reference, so
        // that text must be complete before the walks begin.
        auto row = [&](uint32_t type) {
            page.Text(5, y, "%s", TownName(ti));
            page.Text(80, y, "%s", BuildingName(type));
            page.Text(200, y, "%s", wanted.c_str());
            y += 17;
        };
        auto walk = [&](uint16_t head) {
            uint16_t i = head;
            for (size_t n = 0; n < t.buildings.size(); ++n) {
                const BuildingEntry* b = t.GetBuildingEntry(i);
                if (!b) return;
                // The type is tested first, so the slots are never read beyond number 20.
                if (b->type <= 20 && t.slots[b->type].baseValue < 400) row(b->type);
                i = b->next;
            }
        };
        uint16_t k = t.kontorChainHead;
        for (uint32_t n = 0; n < g_World.kontorCapacity; ++n) {
            const CKontor* kontor = g_World.GetKontor(k);
            if (!kontor) break;
            walk(kontor->firstBusiness);
            k = kontor->nextInTown;
        }
        // Buildings still under construction are checked in the same way, after those of all
        // kontors in the town.
        walk(t.constructionQueueHead);
    }
}

// Reaches every kontor through the chain of its town, so one that is missing from its chain is not
// recounted.
void RecountKontorBuildings() {
    for (uint32_t ti = 0; ti < g_World.GetTownCount(); ++ti) {
        uint16_t k = g_World.GetTown(ti)->kontorChainHead;
        for (uint32_t n = 0; n < g_World.kontorCapacity; ++n) {
            CKontor* kontor = g_World.GetKontor(k);
            if (!kontor) break;
            kontor->RecountBuildings();
            k = kontor->nextInTown;
        }
    }
}

// Lists the four councillors of each town and, where there is a bath house, which of them are
// shown there. Without the bath house menu only the date is painted, as the visitors are stored in
// it.
void PaintCouncillors(DebugPage& page) {
    page.Text(2, 2, "%s", DebugDateLine().c_str());
    const CSideMenu_BathHouse* bath = g_pSideMenu_BathHouse;
    if (!bath) return;
    int32_t y = 70;
    for (uint32_t ti = 0; ti < g_World.GetTownCount(); ++ti, y += 20) {
        const CTown& t = *g_World.GetTown(ti);
        page.Text(10, y, "%s", TownName(ti));
        for (int32_t k = 0; k < 4; ++k)
            page.Text(100 + 150 * k, y, "Nr. %i: %3u %3u (%3u)", k, t.councilFirstNames[k],
                      t.councilFamilyNames[k], t.boughtVotes[k]);
        // The step of y is in the loop head, so leaving early still moves on to the next town's
        // row.
        if (!(t.buildingFlags & TB_BATH)) {
            page.Text(700, y, "kein Badhaus vorhanden");
            continue;
        }
        int32_t x = 700;
        // A stored tick in the past means that the visitors are out of date. The mark takes 50
        // pixels, and the names move right to make room. Both arrays are read only for the first
        // 40 towns.
        if (ti < 40 && g_World.tick > bath->townTick[ti]) {
            page.Text(700, y, "alt");
            x += 50;
        }
        for (int32_t k = 0; k < 4; ++k)
            if (ti < 40 && (bath->visitorBits[ti] & (2 << k))) {
                page.Text(x, y, "%s", g_NameLists.GetFamilyName(t.councilFamilyNames[k]));
                x += 100;
            }
    }
}

// Paints one page for the selected mode. The selection is not const because PaintWorldBalancing
// may replace its town and an unknown mode is replaced here.
void BuildDebugPage(DebugSelection& sel, const DebugSessionView& session, DebugPage& page) {
    // Only the first four modes share this head. Modes 10 and 24 paint the header themselves, so
    // adding them here would paint it twice.
    if (sel.mode < 4) {
        PaintHeader(sel, session, page, true);
        // A valid ship hides the convoy, since both use the same place on the right. To see the
        // convoy, the ship selection must hold an invalid index.
        if (ShipValid(sel.ship))
            PaintShipCargo(sel.ship, page);
        else if (g_FleetManager.GetConvoy(sel.convoy))
            PaintConvoyShips(sel.convoy, page);
    }
    switch (sel.mode) {
    case 0:
        PaintTownGoods(sel.town, page);
        break;
    case 1:
        PaintTownBuildings(sel.town, session.merchant, page);
        break;
    case 2:
        PaintMerchantBuildings(sel.town, session.merchant, page);
        break;
    case 3:
        PaintKontorGoods(sel.town, session.merchant, page);
        break;
    case 4:
        PaintWorldInhabitants(page);
        break;
    case 5:
        PaintWorldTradeAmounts(page);
        break;
    case 6:
        PaintWorldBalancing(sel, page);
        break;
    case 7:
        PaintTownOverview(sel.town, page);
        break;
    case 11:
    case 12:
        // Both modes use one painter; 11 asks for the detailed columns and 12 for the short table.
        PaintBusinesses(sel.town, sel.mode == 11, page);
        break;
    case 8:
        PaintTownGoodsDetail(sel, session, page);
        break;
    case 9:
        PaintTradeTable(sel.town, page);
        break;
    case 13:
        PaintThresholdBars(sel, page);
        break;
    case 19:
        PaintPirates(sel.ship, page);
        break;
    case 10:
        PaintTownSurplus(sel, session, page);
        break;
    case 14:
        PaintTownSupply(sel.town, page);
        break;
    case 15:
        PaintShipWatch(sel.typedShip, page);
        break;
    case 16:
        PaintPlotMap(sel, page);
        break;
    case 17:
        PaintGoodsGrid(page);
        break;
    case 18:
        PaintEvents(page);
        break;
    case 20:
        PaintReputation(session.merchant, page);
        break;
    case 21:
        PaintConvoys(page);
        break;
    case 22:
        PaintShortages(sel.town, session.merchant, page);
        break;
    case 23:
        PaintTownTreasury(sel.town, page);
        break;
    case 24:
        PaintConstructions(sel, session, page);
        break;
    case 25:
        PaintTravelTimes(session, page);
        break;
    case 26:
        PaintLetters(session.merchant, page);
        break;
    case 27:
        PaintBusinessCheck(page);
        break;
    case 28:
        PaintCouncillors(page);
        break;
    default:
        // Nothing is painted on this call. The corrected mode takes effect when the page is built
        // again with the same selection, and then shows the surplus listing.
        if (sel.mode > 28) sel.mode = 10;
        break;
    }
}
