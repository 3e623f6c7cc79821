/*
 * Builds the row lists behind the debug window's choice boxes and keeps the state of its kontor
 * trade dialog. The Build functions read the world and fleet tables and return a DebugChoice whose
 * rows carry record indices as data; the pick comes back through TownOfChoice or IndexOfChoice,
 * which look at the selected row's data and not at its text. DebugKontorTrade holds edits in its
 * own fields: Open finds the kontor and loads the first good, the setters mark a change, and Step
 * sends it before it loads the next good. Walks along linked records stop at an invalid index or
 * after a bounded number of steps, so a ring of links cannot hang the window.
 */
#include "debug/DebugDialogs.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "commands/handlers/TradeCommands.h"

#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/PersonRecord.h"
#include "fleet/Ship.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceTable.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/NameLists.h"
#include "world/Shipyard.h"
#include "world/World.h"

namespace {

// Two limits apply because the name table has its own slot count beside the number of towns. The
// result is never null, so it can go straight into a %s format.
const char* TownName(uint32_t town) {
    if (town >= g_World.GetTownCount() || town >= NAME_TOWN_SLOTS) return "";
    const char* name = g_NameLists.townNameOf[town];
    return name ? name : "";
}

} // namespace

// The row's data is the town index, because a filtered list puts towns at other positions. The
// mask has 32 bits, so towns 32 apart share one: mask 0x2 lists town 1 and, if there are that
// many, town 33.
DebugChoice BuildTownChoice(uint32_t mask, uint16_t currentTown, bool all) {
    DebugChoice c;
    for (uint32_t i = 0; i < g_World.GetTownCount(); ++i) {
        if (!all && !(mask & (1u << (i % 32)))) continue;
        c.rows.push_back({TownName(i), i});
        // The first row sets the selection to 0 and a later match on the current town replaces it.
        // With towns 2, 5 and 7 listed and town 5 current, it goes from 0 to 1 and stays there. An
        // empty list leaves -1.
        if (c.rows.size() == 1 || i == currentTown) c.selected = static_cast<int32_t>(c.rows.size() - 1);
    }
    return c;
}

// Without a selected row the answer is town 0, which a caller cannot tell from a real choice of
// town 0.
uint16_t TownOfChoice(const DebugChoice& choice) {
    if (choice.selected < 0 || choice.selected >= static_cast<int32_t>(choice.rows.size())) return 0;
    const uint32_t town = choice.rows[static_cast<size_t>(choice.selected)].data;
    // The range test runs on the full 32 bits before the cast; after narrowing, a large marker
    // value could pass for a real town.
    return town < g_World.GetTownCount() ? static_cast<uint16_t>(town) : 0;
}

// Mode 0 follows the merchant's ships through nextOfOwner; the other modes follow the chain of
// active convoys. Row data is a ship index in the first case and a convoy index in the second, so
// the caller must remember the mode it asked for.
DebugChoice BuildShipChoice(uint16_t mode, uint16_t merchant, uint16_t town, uint16_t preselected) {
    DebugChoice c;
    char text[256];
    if (mode == 0) {
        CMerchant* m = merchant < g_World.merchantCount ? g_World.GetMerchant(merchant) : nullptr;
        uint16_t i = m ? m->firstShip : 0xFFFF;
        // The index test ends the walk at the end of the chain, and n ends it after as many steps
        // as there are ships.
        for (uint32_t n = 0; i < g_FleetManager.GetShipCount() && n < g_FleetManager.GetShipCount(); ++n) {
            const CShip& s = *g_FleetManager.GetShip(i);
            if (s.state < 4 || s.state == 15) {
                char where[96];
                if (s.currentTown < g_World.GetTownCount())
                    std::snprintf(where, sizeof where, " in %s", TownName(s.currentTown));
                else
                    std::snprintf(where, sizeof where, "auf See");
                // Capacity is shown in loads of 2000 units: 240000 prints as 120 L.
                std::snprintf(text, sizeof text, "Nr.%i: %s '%s' %s ( %.0f L )", i,
                              s.type < SHIP_TYPE_COUNT ? g_ShipTypeNames[s.type] : "", s.name, where,
                              s.capacity / 2000.0);
                std::string row = text;
                if (s.routeFlags & 1) row += " A";
                if (g_FleetManager.GetPerson(s.captain)) row += " K";
                // A ship outside any convoy gets no tag, since the lookup then yields null.
                if (const CConvoy* convoy = g_FleetManager.GetConvoy(s.convoy))
                    row += convoy->leader == i ? "[F\xFChrer]" : "[Konvoi]";
                c.rows.push_back({row, i});
                // Each entry moves the selection: to itself when preselected, else to the first.
                c.selected = i == preselected ? static_cast<int32_t>(c.rows.size() - 1) : 0;
            }
            // Ships left out by the state test still pass on their link, so the step stands
            // outside the block.
            i = s.nextOfOwner;
        }
        // With no ship to offer, the choice ends at once; the convoy modes put in a placeholder
        // row instead.
        if (c.rows.empty()) c.cancelled = true;
        return c;
    }
    uint16_t k = g_FleetManager.activeConvoysHead;
    for (uint32_t n = 0; n < g_FleetManager.convoyCapacity; ++n) {
        const CConvoy* convoy = g_FleetManager.GetConvoy(k);
        if (!convoy) break;
        // The owner is checked before his record is read for the names. A convoy with an invalid
        // owner is skipped, but the walk goes on through its link.
        const bool ownerValid = convoy->owner < g_World.merchantCount;
        // Mode 1 takes convoys of any merchant in the town; every other non-zero mode goes by
        // owner and ignores the town.
        const bool wanted = mode == 1 ? convoy->town == town : convoy->owner == merchant;
        if (ownerValid && wanted) {
            const CMerchant& o = *g_World.GetMerchant(convoy->owner);
            char where[96];
            if (convoy->town < g_World.GetTownCount())
                std::snprintf(where, sizeof where, "in %s", TownName(convoy->town));
            else
                std::snprintf(where, sizeof where, "auf See");
            std::snprintf(text, sizeof text, "Konvoi %i von %s %s %s[%s%s]", k,
                          o.firstNameText ? o.firstNameText : "", o.familyNameText ? o.familyNameText : "",
                          where, (convoy->kind & 1) ? "G" : "", (convoy->kind & 2) ? "P" : "");
            c.rows.push_back({text, k});
            // Each new row takes the selection, so it ends on the last convoy listed.
            c.selected = static_cast<int32_t>(c.rows.size() - 1);
        }
        k = convoy->next;
    }
    if (c.rows.empty()) {
        // IndexOfChoice narrows 0xFFFFFF to 0xFFFF, so picking the placeholder reads the same as
        // having no row.
        c.rows.push_back({"kein Konvoi gefunden", 0xFFFFFF});
        c.selected = 0;
    }
    return c;
}

// Only the low 16 bits survive. A kontor row from BuildTraderInfo with data 0x10005 gives 5, so a
// caller that must tell kontors from ships has to test kDebugKontorRow on the row's data first.
uint16_t IndexOfChoice(const DebugChoice& choice) {
    if (choice.selected < 0 || choice.selected >= static_cast<int32_t>(choice.rows.size())) return 0xFFFF;
    return static_cast<uint16_t>(choice.rows[static_cast<size_t>(choice.selected)].data);
}

// The fields that identify the kontor and the good are reset before any test, so a failed Open
// leaves kontor at 0xFFFF and Load and Texts find nothing to show. The kontor is found by walking
// the merchant's own chain until its town matches.
bool DebugKontorTrade::Open(uint16_t townIndex, uint16_t merchant) {
    good = 0;
    changed = false;
    kontor = 0xFFFF;
    town = townIndex;
    CMerchant* m = merchant < g_World.merchantCount ? g_World.GetMerchant(merchant) : nullptr;
    if (!m || townIndex >= g_World.GetTownCount()) return false;
    uint16_t k = m->kontorHead;
    for (uint32_t n = 0; n < g_World.kontorCapacity; ++n) {
        CKontor* record = g_World.GetKontor(k);
        if (!record) break;
        if (record->town == townIndex) {
            kontor = k;
            break;
        }
        k = record->nextOfMerchant;
    }
    if (kontor == 0xFFFF) return false;
    // Load reads the members kontor and good, so both must be set by now.
    Load();
    return true;
}

// Splits the record's signed setting into a direction and a price without sign: -250 becomes
// selling at 250, 250 becomes buying at 250, and 0 counts as selling. The changed flag is left to
// the callers.
void DebugKontorTrade::Load() {
    const CKontor* k = g_World.GetKontor(kontor);
    if (!k) return;
    const int32_t setting = k->tradeSetting[good];
    buying = setting > 0;
    price = setting < 0 ? -setting : setting;
    // The record holds the limit in stock units and the dialog in whole sale units, so a remainder
    // is dropped: 5000 with a unit of 2000 shows 2. A negative limit is raised to 0 before the
    // cast, which would otherwise turn -1 into 4294967295.
    limit =
        static_cast<uint32_t>(std::max(k->stockLimit[good], 0)) / static_cast<uint32_t>(GetSaleUnit(good));
}

// The command must be built before good moves on, because it takes the good, limit and price from
// the members. Selling 250 with a limit of 3 and a unit of 2000 sends a limit of 6000 and a price
// of -250.
void DebugKontorTrade::Step(int32_t direction, std::vector<GameCommand>* sent) {
    if (changed) {
        const int32_t unit = GetSaleUnit(good);
        const GameCommand c = MakeKontorLimitsCommand(static_cast<int32_t>(limit) * unit,
                                                      buying ? price : -price, kontor, good);
        if (sent)
            sent->push_back(c);
        else
            g_Session.SendCommand(c);
    }
    // good is unsigned, so the step below 0 is caught and not computed. A direction of 0 counts as
    // forward.
    good = direction < 0 ? (good == 0 ? 23 : good - 1) : (good == 23 ? 0 : good + 1);
    Load();
    // Without this reset, the next Step would send a command for a good nobody touched.
    changed = false;
}

// Marks a change even when the direction stays the same, so the next Step sends a command either
// way.
void DebugKontorTrade::SetBuying(bool on) {
    buying = on;
    changed = true;
}

// The price never goes below 0 because the direction lives in buying: price 5 with delta -10 gives
// 0, not a switch to selling.
void DebugKontorTrade::AdjustPrice(int32_t delta) {
    price = std::clamp(price + delta, 0, 999999);
    changed = true;
}

// The sum is made in signed arithmetic so that it can fall below zero before the clamp: 3 with
// delta -10 gives -7 and then 0, where unsigned values would wrap to a huge limit.
void DebugKontorTrade::AdjustLimit(int32_t delta) {
    limit = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(limit) + delta, 0, 100000));
    changed = true;
}

// Gives seven lines in a fixed order, or none without a valid kontor and town. Consumption and
// production come from the kontor, the two market prices from the town, and the last two lines
// from the dialog's fields, so they show edits that have not been sent.
std::vector<std::string> DebugKontorTrade::Texts() const {
    std::vector<std::string> out;
    const CKontor* k = g_World.GetKontor(kontor);
    if (!k || town >= g_World.GetTownCount()) return out;
    const CTown& t = *g_World.GetTown(town);
    const bool barrel = IsBarrelGood(good);
    const int32_t unit = GetSaleUnit(good);
    // The factor joins two conversions: 0.005 barrels or 0.0005 loads per stock unit, times 30.41
    // days. A daily figure of 2000 for a load good gives 30.41 loads a month.
    const double month = barrel ? 0.15205 : 0.015205;
    char text[160];
    out.push_back(g_goods[good].name);
    std::snprintf(text, sizeof text,
                  barrel ? "mittlerer monatlicher Rohstoffverbrauch  %.3f Fass"
                         : "mittlerer monatlicher Rohstoffverbrauch  %.3f Last",
                  k->goods.demand[good] * month);
    out.push_back(text);
    std::snprintf(text, sizeof text,
                  barrel ? "mittlere monatliche Produktion  %.3f Fass"
                         : "mittlere monatliche Produktion  %.3f Last",
                  k->goods.produced[good] * month);
    out.push_back(text);
    std::snprintf(text, sizeof text,
                  barrel ? "aktueller Verkaufspreis  %.0f G pro Fass"
                         : "aktueller Verkaufspreis  %.0f G pro Last",
                  static_cast<double>(g_priceTable.GetSaleRevenue(good, t, unit)));
    out.push_back(text);
    std::snprintf(text, sizeof text,
                  barrel ? "aktueller Ankaufspreis  %.0f G pro Fass"
                         : "aktueller Ankaufspreis  %.0f G pro Last",
                  static_cast<double>(GetPurchasePrice(good, t, unit)));
    out.push_back(text);
    std::snprintf(text, sizeof text, "%s %i", buying ? "Kaufen f\xFCr" : "Verkaufen f\xFCr", price);
    out.push_back(text);
    std::snprintf(text, sizeof text, "%s %u",
                  buying ? (barrel ? "maximaler Bestand in Fass" : "maximaler Bestand in Last")
                         : (barrel ? "minimaler Bestand in Fass" : "minimaler Bestand in Last"),
                  limit);
    out.push_back(text);
    return out;
}

namespace {

bool TraderValid(uint32_t t) {
    return t < g_World.merchantCount && g_World.GetMerchant(t)->homeTown < g_World.GetTownCount();
}

} // namespace

// The step relies on traders with a valid home town lying together at the front of the table. With
// 8 merchants of whom 0 to 5 are valid, forward from 5 returns to 0, and back from 0 tries 7 and 6
// and stops at 5.
uint16_t StepTrader(uint16_t trader, int32_t direction) {
    const uint32_t count = g_World.merchantCount;
    if (direction < 0) {
        if (trader > 0) return static_cast<uint16_t>(trader - 1);
        // An empty table starts at 0, since count - 1 would wrap.
        uint32_t t = count ? count - 1 : 0;
        while (t > 0 && !TraderValid(t))
            --t;
        return static_cast<uint16_t>(t);
    }
    const uint32_t next = trader + 1u;
    return next >= count || !TraderValid(next) ? 0 : static_cast<uint16_t>(next);
}

// The fleet totals stand above the ship rows, so the ships are walked first and their rows kept
// aside until the end. The selection is set only by a row of this trader's own ships, and the ship
// details depend on it.
DebugChoice BuildTraderInfo(uint16_t trader, uint16_t ship, uint16_t kontorChoice) {
    DebugChoice c;
    constexpr uint32_t kNoRow = 0xFFFFFFFFu;
    if (trader >= g_World.merchantCount) return c;
    const CMerchant& m = *g_World.GetMerchant(trader);
    char text[320];
    std::snprintf(text, sizeof text, "%u   %s %s   %s", trader, m.firstNameText ? m.firstNameText : "",
                  m.familyNameText ? m.familyNameText : "", TownName(m.homeTown));
    c.rows.push_back({text, kNoRow});
    uint32_t ships = 0, crew = 0;
    double capacity = 0;
    std::vector<DebugChoiceRow> shipRows;
    uint16_t i = m.firstShip;
    for (uint32_t n = 0; i < g_FleetManager.GetShipCount() && n < g_FleetManager.GetShipCount(); ++n) {
        const CShip& s = *g_FleetManager.GetShip(i);
        ++ships;
        crew += s.crew;
        capacity += s.capacity / 2000.0;
        // K marks a captain. Of the route flags, bit 0 wins over bit 4: a ship with 0x11 shows A
        // and not the star.
        std::snprintf(text, sizeof text, "%3u: %c%c %s %s", i,
                      g_FleetManager.GetPerson(s.captain) ? 'K' : ' ',
                      (s.routeFlags & 1)      ? 'A'
                      : (s.routeFlags & 0x10) ? '*'
                                              : '.',
                      s.type < SHIP_TYPE_COUNT ? g_ShipTypeNames[s.type] : "", s.name);
        shipRows.push_back({text, i});
        i = s.nextOfOwner;
    }
    // The record keeps the load sum as the bits of a float beside its count.
    const float loadSum = std::bit_cast<float>(m.aiValueA);
    // The average is sum over count, 3.0 over 4 giving 0.75; a count of 0 gives 0 and avoids the
    // division.
    const double relativeLoad = m.aiValueB ? static_cast<double>(loadSum) / m.aiValueB : 0.0;
    std::snprintf(
        text, sizeof text,
        "%u Schiffe mit %.0f Last Ladekapazit\xE4t, %u Mann Besatzung und einer relativen Auslastung "
        "%.5f. gew\xFCnschte Kapazit\xE4t %.0f Last",
        ships, capacity, crew, relativeLoad, static_cast<uint32_t>(m.aiTargetCapacity) / 2000.0);
    c.rows.push_back({text, kNoRow});
    std::snprintf(text, sizeof text, "%3u:  Gewinnsucht", static_cast<uint32_t>(m.aiBoldness));
    c.rows.push_back({text, kNoRow});
    std::snprintf(text, sizeof text, "%3u:  Abstand der Logikberechnungen",
                  static_cast<uint32_t>(m.aiCaution));
    c.rows.push_back({text, kNoRow});

    // The kontors; the last one listed is the chosen one unless another was picked.
    uint32_t kontors = 0;
    std::vector<DebugChoiceRow> kontorRows;
    const CKontor* chosen = nullptr;
    uint16_t k = m.kontorHead;
    for (uint32_t n = 0; n < g_World.kontorCapacity; ++n) {
        const CKontor* kontor = g_World.GetKontor(k);
        if (!kontor) break;
        ++kontors;
        std::snprintf(text, sizeof text, "%s ( %u )", TownName(kontor->town),
                      m.homeTown < MERCHANT_TOWNS ? static_cast<uint32_t>(m.careerStage[m.homeTown]) : 0u);
        // The flag bit lies above the 16-bit index, so kontor 5 becomes 0x10005 and cannot be
        // taken for ship 5.
        kontorRows.push_back({text, kDebugKontorRow | k});
        // An index that is not in this trader's chain matches nothing; chosen stays null and the
        // goods and production rows are left out.
        if (kontorChoice == 0xFFFF || kontorChoice == k) chosen = kontor;
        k = kontor->nextOfMerchant;
    }
    // The number of kontors is known only after the walk, so their rows are held back and follow
    // this line.
    std::snprintf(text, sizeof text, "%i G und %u Kontore", m.cash, kontors);
    c.rows.push_back({text, kNoRow});
    for (const DebugChoiceRow& row : kontorRows)
        c.rows.push_back(row);
    if (chosen) {
        for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount); ++g) {
            const int32_t stock = chosen->goods.stock[g], limit = chosen->stockLimit[g];
            const int32_t produced = chosen->goods.produced[g], used = chosen->goods.demand[g];
            if (produced <= 0 && used <= 0 && stock <= 0 && limit <= 0) continue;
            std::snprintf(text, sizeof text, "%s: %i kg von %i kg", g_goods[g].name, stock, limit);
            c.rows.push_back({text, kNoRow});
            if (produced > 0 || used > 0) {
                std::string line = std::string(g_goods[g].name) + ":";
                if (produced > 0) {
                    std::snprintf(text, sizeof text, " Prd: %i kg", produced);
                    line += text;
                }
                if (used > 0) {
                    std::snprintf(text, sizeof text, " Vbr: %i kg", used);
                    line += text;
                }
                c.rows.push_back({line, kNoRow});
            }
            std::snprintf(text, sizeof text, "%s:  %i G", g_goods[g].name, chosen->tradeSetting[g]);
            c.rows.push_back({text, kNoRow});
        }
        uint16_t p = chosen->productionHead;
        for (uint32_t n = 0; n < g_World.productionSlotCapacity && p < g_World.productionSlotCapacity; ++n) {
            const ProductionSlot* slot = g_World.GetProductionSlot(p);
            if (!slot) break;
            std::snprintf(text, sizeof text, "%i %s", static_cast<int32_t>(slot->workers),
                          slot->business < kBusinessTypeCount ? g_workerTypeNames[slot->business] : "");
            c.rows.push_back({text, kNoRow});
            p = slot->next;
        }
    }
    for (const DebugChoiceRow& row : shipRows) {
        c.rows.push_back(row);
        if (row.data == ship) c.selected = static_cast<int32_t>(c.rows.size() - 1);
    }
    const CShip* s = g_FleetManager.GetShip(ship);
    // No selection means the ship is not in this trader's chain, so another owner's ship shows no
    // details here.
    if (!s || c.selected < 0) return c;
    std::snprintf(text, sizeof text, "Status %i", s->state);
    c.rows.push_back({text, kNoRow});
    if (s->destinationTown < g_World.GetTownCount() && s->targetTown < g_World.GetTownCount())
        std::snprintf(text, sizeof text, "%s->%s->%s", TownName(s->lastTown), TownName(s->destinationTown),
                      TownName(s->targetTown));
    else
        std::snprintf(text, sizeof text, "%s->offene See", TownName(s->lastTown));
    c.rows.push_back({text, kNoRow});
    std::snprintf(text, sizeof text, "Heimathafen %s", TownName(s->baseTown));
    c.rows.push_back({text, kNoRow});
    // The product is made in 64 bits so that a large condition times 100 cannot overflow; 45 of 60
    // gives 75.
    std::snprintf(text, sizeof text, "%i Prozent ( %i / %i )",
                  s->maxCondition > 0 ? static_cast<int32_t>(int64_t(s->condition) * 100 / s->maxCondition)
                                      : 0,
                  s->condition, s->maxCondition);
    c.rows.push_back({text, kNoRow});
    const uint32_t mode = s->routeFlags;
    char kind[64];
    if (mode == 0)
        std::snprintf(kind, sizeof kind, "freier Handel");
    else if (mode & 1)
        std::snprintf(kind, sizeof kind, "automatische Handel");
    else if (mode & 0x10)
        std::snprintf(kind, sizeof kind, "Kriegsschiff (%i)", static_cast<int32_t>(s->weaponStrength));
    else
        std::snprintf(kind, sizeof kind, "Handel nach Gewinntabelle");
    std::snprintf(text, sizeof text, "%u: %s", mode, kind);
    c.rows.push_back({text, kNoRow});
    if (const PersonRecord* captain = g_FleetManager.GetPerson(s->captain)) {
        const char* first = g_NameLists.GetFirstName(captain->firstName);
        const char* family = g_NameLists.GetFamilyName(captain->familyName);
        std::snprintf(text, sizeof text, "%s %s", first ? first : "", family ? family : "");
    } else {
        // A ship without a captain still gets its row, left blank, so the rows below keep their
        // places.
        text[0] = '\0';
    }
    c.rows.push_back({text, kNoRow});
    if (s->voyageCount > 0)
        std::snprintf(text, sizeof text, "Auslastung %.4f bei %u Fahrten", s->loadRatioSum / s->voyageCount,
                      static_cast<uint32_t>(s->voyageCount));
    else
        std::snprintf(text, sizeof text, "noch keine Fahrten");
    c.rows.push_back({text, kNoRow});
    // Cargo and crew, headed by the ship's name and its load.
    const char* name = g_NameLists.GetShipName(s->nameIndex);
    std::snprintf(text, sizeof text, "%i: %s", static_cast<int32_t>(s->nameIndex), name ? name : "");
    c.rows.push_back({text, kNoRow});
    // Negative cargo entries count as 0. A cargo of 50000 in a capacity of 200000 shows 25.00
    // percent.
    int64_t cargo = 0;
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount) && g < SHIP_GOODS; ++g)
        cargo += std::max(s->cargo[g], 0);
    std::snprintf(text, sizeof text, "Auslastung: %.2f Prozent",
                  s->capacity > 0 ? static_cast<double>(cargo) * 100.0 / s->capacity : 0.0);
    c.rows.push_back({text, kNoRow});
    for (uint32_t g = 0; g < static_cast<uint32_t>(kGoodCount) && g < SHIP_GOODS; ++g) {
        if (s->cargo[g] <= 0) continue;
        // The same 1000 stock units are 5.00 barrels or 0.500 loads.
        std::snprintf(text, sizeof text, IsBarrelGood(g) ? "%.2f Fass %s" : "%.3f Last %s",
                      s->cargo[g] * (IsBarrelGood(g) ? 0.005 : 0.0005), g_goods[g].name);
        c.rows.push_back({text, kNoRow});
    }
    std::snprintf(text, sizeof text, "Besatzung: %u", static_cast<uint32_t>(s->crew));
    c.rows.push_back({text, kNoRow});
    return c;
}
