// The navigation map's markers and town notices: fading markers of ships lost from sight,
// battle markers, the town event and harbour icons with their tooltips, and the redraw
// bookkeeping of a scroll.
#include <algorithm>
#include <cstdio>
#include <string>

#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "app/OptionsScreen.h"
#include "commands/GameSettings.h"
#include "maps/NavMap.h"
#include "maps/NavMapShared.h"
#include "world/NameLists.h"

using namespace navmap;

namespace {

// MissingGood's result indexes this table in SetTownIconTooltip, so the order of the names must
// follow the numbering of the goods: a result of 0 reads "grain needed".
const char* const kGoodNames[24] = {"grain",      "meat",    "fish",  "beer",  "salt",      "honey",
                                    "spices",     "wine",    "cloth", "skins", "whale oil", "timber",
                                    "iron goods", "leather", "wool",  "pitch", "pig iron",  "hemp",
                                    "pottery",    "bricks",  "sword", "bow",   "crossbow",  "carbine"};

struct IconText {
    uint32_t code;
    const char* text;
};
// Texts that depend on the code alone. Codes from 0x20000 to 0x400000 are absent because
// SetTownIconTooltip composes their texts from a good, a count or a name.
const IconText kIconTexts[] = {{8, "There is an outbreak of the plague in the city"},
                               {16, "The town is under siege"},
                               {512, "The harbour is blockaded"},
                               {1024, "The town is being boycotted"},
                               {2048, "The town is being attacked by pirates"},
                               {4096, "There is famine in the town"},
                               {0x8000, "Fire in the town"},
                               {0x10000, "Weapons are needed in the city"},
                               {0x4000000, "The harbour is frozen solid"}};

// The order of the tests is the priority, since the slot shows one icon: with flags 0x11000 the
// famine code 0x1000 wins and the weapons code 0x10000 stays hidden. 0x20000 stands for whichever
// good MissingGood finds; 0 leaves the slot empty.
uint32_t FirstSlotCode(uint32_t flags) {
    if (flags & 0x1000) return 0x1000;
    if (MissingGood(flags) >= 0) return 0x20000;
    if (flags & 0x10000) return 0x10000;
    return 0;
}

// The list runs from most to least important and the first set bit wins. Flags 0x210 give 0x200,
// so a blockade hides a siege until it ends.
uint32_t SecondSlotCode(uint32_t flags) {
    for (uint32_t bit : {0x200u, 0x4000000u, 0x400u, 0x10u, 0x8000u, 0x8u, 0x800u})
        if (flags & bit) return bit;
    return 0;
}

bool IsFastTime() {
    return g_Session.GetTimeMode() != TIME_FLOW_NORMAL;
}

} // namespace

// A ship has at most one marker. A second call while it exists changes nothing, so neither its
// strength of 255 nor its start tick is renewed.
void CNavMap::AddEventMarker(uint16_t ship) {
    if (g_GameSettings.gameKind == 0 || IsFastTime()) return;
    for (const EventMarker& m : m_eventMarkers)
        if (m.ship == ship) return;
    m_eventMarkers.push_back(EventMarker{ship, 255.0f, g_World.tick});
}

// x and y are map coordinates; RemoveMarker converts them to window ones. Ids are not checked for
// duplicates here, and RemoveMarker takes away just the first match, so a repeated id needs as
// many removals as additions.
void CNavMap::AddBattleMarker(int32_t id, int32_t x, int32_t y) {
    m_battleMarkers.push_back(BattleMarker{x, y, id});
    InvalidateView();
    CenterOn(x, y);
}

void CNavMap::RemoveMarker(int32_t id) {
    auto at = std::find_if(m_battleMarkers.begin(), m_battleMarkers.end(),
                           [id](const BattleMarker& m) { return m.id == id; });
    if (at == m_battleMarkers.end()) return;
    // The marker's place has to be read and its 50 by 50 pixel area marked for redraw before the
    // erase, which makes the iterator invalid.
    const POINT p = ToWindow(at->x, at->y);
    InvalidateMapRect(RECT{p.x - 25, p.y - 25, p.x + 25, p.y + 25});
    m_battleMarkers.erase(at);
    if (m_battleMarkers.empty()) m_battleMarkers.shrink_to_fit();
}

// Returns whether the mouse is over the 20 pixel icon at window position x, y, not whether a text
// was found. The callers gather this result in m_tooltipShown. Switched-off tooltips or an open
// parchment count as no hit.
bool CNavMap::SetTownIconTooltip(int32_t x, int32_t y, uint32_t code, uint8_t town) {
    if (!g_TooltipsEnabled || CParchmentBase::IsAnyOpen()) return false;
    const POINT p = g_MousePos;
    if (p.x < x || p.x > x + 20 || p.y < y || p.y > y + 20) return false;
    const uint32_t flags = g_World.knowledge.GetKnownTownFlags(town);
    // Starts empty so that a code which yields no text can be told apart at the end, where the
    // previous tooltip is then kept.
    char text[256] = {};
    for (const IconText& t : kIconTexts)
        if (t.code == code) std::snprintf(text, sizeof text, "%s", t.text);
    // Counts other merchants' ships in the town, either the human players' or the rest. The
    // conditions match the filter in RefreshHarbourIcons, so the number agrees with the ships that
    // can raise the icon; change both together.
    auto countShips = [town](bool human) {
        int32_t n = 0;
        for (uint16_t i = 0; i < g_FleetManager.GetShipCount(); ++i) {
            const CShip* s = Ship(i);
            if (s && s->owner != LocalMerchant() && s->owner < g_World.merchantCount &&
                s->currentTown == town && s->state < 4 && IsHumanMerchant(s->owner) == human)
                ++n;
        }
        return n;
    };
    // True just for the ship that leads its convoy, so counting these counts each convoy once,
    // however many ships it has.
    auto leadsFromTown = [town](uint16_t i) {
        const CShip* s = Ship(i);
        const CConvoy* c = s ? Convoy(s->convoy) : nullptr;
        return s && c && c->leader == i && s->currentTown == town && s->state < 4;
    };
    switch (code) {
    case 0x20000: {
        const int32_t good = MissingGood(flags);
        if (good >= 0) std::snprintf(text, sizeof text, "%s %s", kGoodNames[good], "needed");
        // The code is the same for every good, so a change from one missing good to another is
        // tracked by the good's number.
        if (good != m_lastToolGood) {
            m_lastToolGood = good;
            SetTooltipChanged(true);
        }
        break;
    }
    case 0x40000:
    case 0x80000: {
        const int32_t n = countShips(code == 0x40000);
        const char* one = code == 0x40000 ? "The ship of a fellow player is at anchor at the port"
                                          : "The ship of a competitor is at anchor at the harbour";
        const char* many = code == 0x40000 ? "Ships of fellow players are at anchor at the harbour"
                                           : "Ships of competitors at anchor at the harbour";
        // The number is put in front of the plural text only: three ships give "3 Ships of ...",
        // while one ship gives the singular sentence without a number.
        if (n > 1)
            std::snprintf(text, sizeof text, "%i %s", n, many);
        else
            std::snprintf(text, sizeof text, "%s", one);
        break;
    }
    case 0x200000: {
        int32_t merchants = 0, last = -1;
        for (uint32_t m = 0; m < g_World.merchantCount; ++m) {
            if (!IsHumanMerchant(m)) continue;
            bool leads = false;
            for (uint16_t i = 0; i < g_FleetManager.GetShipCount() && !leads; ++i)
                leads = Ship(i) && Ship(i)->owner == m && leadsFromTown(i);
            if (leads) {
                ++merchants;
                last = static_cast<int32_t>(m);
            }
        }
        if (merchants > 1) {
            // Merchants are told apart here because a single one is named below. last then holds
            // that merchant's index; if none was found it stays -1 and the text stays empty.
            std::snprintf(text, sizeof text, "%i convoys are waiting in the town", merchants);
        } else if (last >= 0) {
            const CMerchant* m = g_World.GetMerchant(static_cast<uint32_t>(last));
            std::snprintf(text, sizeof text, "Convoy of %s %s is waiting in the town",
                          g_NameLists.GetFirstName(m->firstName), g_NameLists.GetFamilyName(m->familyName));
        }
        break;
    }
    case 0x400000: {
        int32_t n = 0;
        for (uint16_t i = 0; i < g_FleetManager.GetShipCount(); ++i)
            if (leadsFromTown(i) && !IsHumanMerchant(Ship(i)->owner)) ++n;
        if (n > 1)
            std::snprintf(text, sizeof text, "%i convoys are waiting in the town", n);
        else
            std::snprintf(text, sizeof text, "A convoy is waiting in the town");
        break;
    }
    default:
        break;
    }
    if (text[0]) {
        // The change is reported only when the text differs, so resting the mouse on an icon does
        // not report one at each refresh.
        if (m_tooltipText != text) SetTooltipChanged(true);
        m_tooltipText = text;
    }
    return true;
}

// Must run before RefreshHarbourIcons in a refresh, because that method clears the tooltip text
// when m_tooltipShown is still false at its end.
void CNavMap::RefreshTownEventIcons() {
    for (uint32_t t = 0; t < TownCount(); ++t) {
        const TownMapInfo* site = Site(t);
        if (!site) continue;
        const uint32_t flags = g_World.knowledge.GetKnownTownFlags(t);
        const POINT p = ToWindow(site->eventSymbolX, site->eventSymbolY);
        const uint32_t codes[2] = {FirstSlotCode(flags), SecondSlotCode(flags)};
        for (int32_t slot = 0; slot < 2; ++slot) {
            if (!codes[slot]) continue;
            // The slots have fixed places: if the first is empty, the second icon still stands 20
            // pixels to the right.
            const int32_t x = p.x + slot * 20;
            InvalidateMapRect(RECT{x, p.y, x + 20, p.y + 20});
            // Or-ed in, so that a hit on one icon is not lost when later icons miss.
            m_tooltipShown |= SetTownIconTooltip(x, p.y, codes[slot], static_cast<uint8_t>(t));
        }
    }
}

// Works in three steps: the player's own ships, then the others', then the icons. Per town, 0
// means nothing, 1 the player's own, 2 another human player's and 3 a computer merchant's. Only 2
// and 3 become icons.
void CNavMap::RefreshHarbourIcons() {
    const uint32_t towns = TownCount();
    std::vector<uint8_t> ships(towns, 0), convoys(towns, 0);
    for (uint16_t own : OwnShips()) {
        const CShip* s = Ship(own);
        // A ship at sea has no valid town number; the range test also protects the array access
        // below.
        if (!s || s->currentTown >= towns || s->state == SHIP_BUILDING || s->state == SHIP_PARKED) continue;
        ships[s->currentTown] = 1;
        const CConvoy* c = Convoy(s->convoy);
        if (c && IsOwn(Ship(c->leader))) convoys[s->currentTown] = 1;
    }
    for (uint16_t i = 0; i < g_FleetManager.GetShipCount(); ++i) {
        const CShip* s = Ship(i);
        if (!s || s->owner == LocalMerchant() || s->owner >= g_World.merchantCount ||
            s->currentTown >= towns || s->state >= 4)
            continue;
        const uint8_t t = s->currentTown;
        // Other merchants' ships show only where the player has a ship or a Kontor. This relies on
        // the own ships having been entered first.
        if (!ships[t] && !HasKontor(t)) continue;
        // Later ships overwrite earlier ones: if ship 4 belongs to a human and ship 9 to a
        // computer merchant, both without a convoy in the same town, the result is 3 and the icon
        // 0x80000.
        const uint8_t by = IsHumanMerchant(s->owner) ? 2 : 3;
        const CConvoy* c = Convoy(s->convoy);
        // A ship in a convoy counts for its leader's owner, not its own: a computer merchant's
        // ship in a convoy led by another human player gives 2. Ships in a private convoy count
        // singly, by their own owner.
        if (!c)
            ships[t] = by;
        else if (IsOwn(Ship(c->leader)))
            convoys[t] = 1;
        else if (c->kind & CONVOY_KIND_PRIVATE)
            ships[t] = by;
        else if (const CShip* leader = Ship(c->leader))
            convoys[t] = IsHumanMerchant(leader->owner) ? 2 : 3;
    }
    for (uint32_t t = 0; t < towns; ++t) {
        const TownMapInfo* site = Site(t);
        if (!site) continue;
        // The harbour row lies 20 pixels below the event icons, so the two rows do not cover each
        // other.
        const POINT p = ToWindow(site->eventSymbolX, site->eventSymbolY + 20);
        const uint32_t harbour = ships[t] == 2 ? 0x40000 : ships[t] == 3 ? 0x80000 : 0;
        const uint32_t convoy = convoys[t] == 2 ? 0x200000 : convoys[t] == 3 ? 0x400000 : 0;
        for (auto [code, x] : {std::pair{harbour, p.x}, {convoy, p.x + 20}}) {
            // Icons starting at or left of the map's left edge get neither a redraw nor a tooltip.
            if (!code || x <= GetX()) continue;
            InvalidateMapRect(RECT{x, p.y, x + 20, p.y + 20});
            m_tooltipShown |= SetTownIconTooltip(x, p.y, code, static_cast<uint8_t>(t));
        }
    }
    // A tooltip left from an earlier refresh is dropped once no icon is under the mouse. While
    // m_travelDays is not -1 the text stays.
    if (!m_tooltipShown && !m_tooltipText.empty() && m_travelDays == -1) {
        m_tooltipText.clear();
        SetTooltipChanged(true);
    }
}

// Returns true only if the drawn picture was moved. False means that nothing was moved, which
// includes a scroll by 0, 0.
bool CNavMap::ScrollBackground(int32_t dx, int32_t dy) {
    // Drawn whole: a rubber band follows the pointer, the whole window changed this frame, or the
    // picture on the screen is not the chart's.
    const bool whole = m_rubberBand || m_redrawAll || m_viewInvalidated || !m_backgroundValid;
    // Set only after whole has read it; the other way round, an invalid background would go
    // unnoticed in this call.
    m_backgroundValid = true;
    if (whole || (dx == 0 && dy == 0)) return false;
    const RECT win{GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()};
    // The picture moves against the scroll: with dx 30 the drawn pixels go 30 to the left.
    if (!g_ScreenList.MoveDrawnArea(this, win, -dx, -dy)) return false;
    // A mark made before the move left its old pixels moved along with the chart.
    for (const RECT& r : m_marksBeforeScroll) {
        // A mark from 100 to 150 with dx 30 now lies from 70 to 120 and is clipped to the window.
        // One pushed out entirely ends with its right edge not beyond its left and is skipped.
        const RECT moved{std::max<LONG>(r.left - dx, win.left), std::max<LONG>(r.top - dy, win.top),
                         std::min<LONG>(r.right - dx, win.right), std::min<LONG>(r.bottom - dy, win.bottom)};
        if (!IsRectEmpty(moved)) g_ScreenList.InvalidateRect(moved);
    }
    return true;
}
