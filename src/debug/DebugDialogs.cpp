#include "debug/DebugDialogs.h"

#include <cstdio>

#include "fleet/Convoy.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Shipyard.h"
#include "world/World.h"

namespace {

const char* TownName(uint32_t town) {
    if (town >= g_World.GetTownCount() || town >= NAME_TOWN_SLOTS) return "";
    const char* name = g_NameLists.townNameOf[town];
    return name ? name : "";
}

} // namespace

DebugChoice BuildTownChoice(uint32_t mask, uint16_t currentTown, bool all) {
    DebugChoice c;
    for (uint32_t i = 0; i < g_World.GetTownCount(); ++i) {
        if (!all && !(mask & (1u << (i % 32)))) continue;
        c.rows.push_back({TownName(i), i});
        if (c.rows.size() == 1 || i == currentTown) c.selected = static_cast<int32_t>(c.rows.size() - 1);
    }
    return c;
}

uint16_t TownOfChoice(const DebugChoice& choice) {
    if (choice.selected < 0 || choice.selected >= static_cast<int32_t>(choice.rows.size())) return 0;
    const uint32_t town = choice.rows[static_cast<size_t>(choice.selected)].data;
    return town < g_World.GetTownCount() ? static_cast<uint16_t>(town) : 0;
}

DebugChoice BuildShipChoice(uint16_t mode, uint16_t merchant, uint16_t town, uint16_t preselected) {
    DebugChoice c;
    char text[256];
    if (mode == 0) {
        CMerchant* m = merchant < g_World.merchantCount ? g_World.GetMerchant(merchant) : nullptr;
        uint16_t i = m ? m->firstShip : 0xFFFF;
        for (uint32_t n = 0; i < g_FleetManager.GetShipCount() && n < g_FleetManager.GetShipCount(); ++n) {
            const CShip& s = *g_FleetManager.GetShip(i);
            if (s.state < 4 || s.state == 15) {
                char where[96];
                if (s.currentTown < g_World.GetTownCount())
                    std::snprintf(where, sizeof where, " in %s", TownName(s.currentTown));
                else
                    std::snprintf(where, sizeof where, "auf See");
                std::snprintf(text, sizeof text, "Nr.%i: %s '%s' %s ( %.0f L )", i,
                              s.type < SHIP_TYPE_COUNT ? g_ShipTypeNames[s.type] : "", s.name, where,
                              s.capacity / 2000.0);
                std::string row = text;
                if (s.routeFlags & 1) row += " A";
                if (g_FleetManager.GetPerson(s.captain)) row += " K";
                if (const CConvoy* convoy = g_FleetManager.GetConvoy(s.convoy))
                    row += convoy->leader == i ? "[F\xFChrer]" : "[Konvoi]";
                c.rows.push_back({row, i});
                // Each entry moves the selection: to itself when preselected, else to the first.
                c.selected = i == preselected ? static_cast<int32_t>(c.rows.size() - 1) : 0;
            }
            i = s.nextOfOwner;
        }
        if (c.rows.empty()) c.cancelled = true;
        return c;
    }
    uint16_t k = g_FleetManager.activeConvoysHead;
    for (uint32_t n = 0; n < g_FleetManager.convoyCapacity; ++n) {
        const CConvoy* convoy = g_FleetManager.GetConvoy(k);
        if (!convoy) break;
        const bool ownerValid = convoy->owner < g_World.merchantCount;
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
            c.selected = static_cast<int32_t>(c.rows.size() - 1);
        }
        k = convoy->next;
    }
    if (c.rows.empty()) {
        c.rows.push_back({"kein Konvoi gefunden", 0xFFFFFF});
        c.selected = 0;
    }
    return c;
}

uint16_t IndexOfChoice(const DebugChoice& choice) {
    if (choice.selected < 0 || choice.selected >= static_cast<int32_t>(choice.rows.size())) return 0xFFFF;
    return static_cast<uint16_t>(choice.rows[static_cast<size_t>(choice.selected)].data);
}
