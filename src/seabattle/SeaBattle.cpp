// A sea battle's construction, start, formation, show operation, save record and lookups.
#include "seabattle/SeaBattle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "commands/ByteStream.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleMath.h"
#include "seabattle/BattleTable.h"
#include "seabattle/Projectile.h"
#include "seabattle/ShipActor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using battle::ISqrt;

namespace {
const char* const kTypeYour[4] = {"Your snaikka", "Your crayer", "Your cog", "Your hulk"};
const char* const kTypeThe[4] = {"the snaikka", "the crayer", "the cog", "the hulk"};
const char* const kTypeTheSide1[4] = {"the snaikke", "the crayer", "the cog", "the hulk"};

const char* SafeText(const char* s) {
    return s ? s : "";
}

// True for two or more ships: the first ship's next field must name another ship. The announcement
// then speaks of a convoy instead of a ship type.
bool ConvoyHasFleet(uint16_t convoy) {
    const CConvoy* cv = g_FleetManager.GetConvoy(convoy);
    if (!cv) return false;
    const CShip* first = g_FleetManager.GetShip(cv->firstShip);
    return first && first->next < g_FleetManager.GetShipCount();
}

// Whether the convoy's scheduled event is a war fleet naming it.
bool ConvoyIsWarFleetTarget(uint16_t convoy) {
    const CConvoy* cv = g_FleetManager.GetConvoy(convoy);
    return cv && cv->IsEventTarget(convoy);
}

bool IsEventFleet(uint16_t convoy) {
    const CConvoy* cv = g_FleetManager.GetConvoy(convoy);
    return cv && (cv->state == 9 || cv->state == 22);
}
} // namespace

// Bit 7 of the looked-up number tells men from women: a stored 5 is looked up as 5 for a man and
// as 133 for a woman. An unknown merchant gives an empty string.
std::string MerchantFirstName(uint16_t merchant) {
    const CMerchant* m = g_World.GetMerchant(merchant);
    if (!m) return "";
    return SafeText(
        g_NameLists.GetFirstName(static_cast<uint8_t>(m->male ? m->firstName & 0x7F : m->firstName | 0x80)));
}

std::string MerchantFamilyName(uint16_t merchant) {
    const CMerchant* m = g_World.GetMerchant(merchant);
    return m ? SafeText(g_NameLists.GetFamilyName(m->familyName)) : "";
}

CSeaBattle::CSeaBattle(uint8_t s) : slot(s) {
    decisionCountdown[0] = 0xFFFF;
    convoy[0] = convoy[1] = 0;
    targetPoint[0].x = -1;
}

bool CSeaBattle::IsShown() const {
    return g_BattleTable.shownBattle == slot;
}

uint8_t CSeaBattle::SideOf(const CShipActor& a) const {
    return static_cast<uint8_t>(participantSide[a.side] & 1);
}

bool CSeaBattle::IsHumanParticipant(uint8_t participant) const {
    const uint16_t owner = sideOwner[participant];
    if (owner >= g_World.merchantCount) return false;
    const CMerchant* m = g_World.GetMerchant(owner);
    return m && m->aiKind == 0;
}

void CSeaBattle::DestroySelf() {
    g_BattleTable.DestroyBattle(static_cast<uint8_t>(slot));
}

// The base is 5 to 8, and each storm or calm within 30 map units of the battle's centre shifts it
// by 3 before the clamp to 2..10; a base of 6 with two calms gives 0 and ends as 2. Both results
// come from the battle's own random sequence, which PlaceFormation goes on drawing from, so one
// draw more or less here would move the ships.
void CSeaBattle::RaiseWind() {
    // A base strength, raised by storms and lowered by calms nearby.
    int32_t strength = static_cast<int32_t>(NextRandom() & 3) + 5;
    for (const WeatherCell& cell : g_FleetManager.weatherCells) {
        if (cell.ship >= g_FleetManager.GetShipCount()) continue;
        const int32_t dx = cell.x - (centreX >> 16), dy = cell.y - (centreY >> 16);
        if (dx * dx + dy * dy > 900) continue;
        if (cell.kind == WEATHER_STORM)
            strength += 3;
        else if (cell.kind == WEATHER_CALM)
            strength -= 3;
    }
    windStrength = static_cast<uint8_t>(std::clamp(strength, 2, 10));
    windDirection = static_cast<uint8_t>(NextRandom());
}

// Only the actors change places, and each takes its new slot's number afterwards. The side lists
// link slots, so they stay right without being touched. Strongest first also matters to
// PlaceFormation, which looks for a fighting ship followed by one with no fighting value.
void CSeaBattle::SortSide(uint16_t first, uint16_t count) {
    // Stable insertion sort, strongest first; collision objects stay with their slots.
    for (uint16_t i = 1; i < count; ++i) {
        for (uint16_t j = static_cast<uint16_t>(first + i); j > first; --j) {
            if (!actors[j]->IsStrongerThan(*actors[j - 1])) break;
            std::swap(actors[j], actors[j - 1]);
        }
    }
    for (uint16_t i = 0; i < count; ++i)
        actors[first + i]->actorNo = static_cast<uint16_t>(first + i);
}

// Sets the battle up in an order that later steps rely on: owners, pirate mask and random seed
// first, then who steers, then a count that sizes the slots, then the actors, and last the wind.
// It returns false after the battle has given itself up through the table, so the caller must not
// use it again. A fast battle is laid out at once; otherwise a local player who steers a side gets
// an announcement first.
bool CSeaBattle::Start(uint16_t ship1, uint16_t ship2, uint8_t sideOneDefault, uint8_t unarmedSideOne) {
    const CShip* s1 = g_FleetManager.GetShip(ship1);
    const CShip* s2 = g_FleetManager.GetShip(ship2);
    sideOneComplete = sideOneDefault;
    participantCount = 2;
    sideOwner[0] = s1 ? s1->owner : BATTLE_OWNER_PIRATES;
    sideOwner[1] = s2 ? s2->owner : BATTLE_OWNER_PIRATES;
    participantSide[0] = 0;
    participantSide[1] = 1;
    // A missing ship counts as weather, so past the early return both s1 and s2 are known to exist
    // and are used without a test.
    const bool weather1 = !s1 || s1->state == SHIP_WEATHER, weather2 = !s2 || s2->state == SHIP_WEATHER;
    if (weather1 || weather2 ||
        (sideOwner[0] == BATTLE_OWNER_PIRATES && sideOwner[1] == BATTLE_OWNER_PIRATES)) {
        decisionCountdown[0] = 0;
        over = 1;
        followUpShip = 0xFFFF;
        shipCount[0] = shipCount[1] = 0;
        convoy[0] = weather1 ? 0xFFFF : s1->convoy;
        convoy[1] = weather2 ? 0xFFFF : s2->convoy;
        DestroySelf();
        return false;
    }
    // Bit 0 stands for side 0 and bit 1 for side 1; a privateer counts as a pirate whatever its
    // owner. This runs before an event fleet replaces the owner below, so the mask keeps the
    // answer for the original owner.
    pirateSides = static_cast<uint8_t>(((sideOwner[0] == BATTLE_OWNER_PIRATES || s1->privateer) ? 1 : 0) |
                                       ((sideOwner[1] == BATTLE_OWNER_PIRATES || s2->privateer) ? 2 : 0));
    // Added in 64 bits, as the sum of two 16.16 positions can exceed 32.
    centreX = static_cast<int32_t>((static_cast<int64_t>(s1->posX) + s2->posX) >> 1);
    centreY = static_cast<int32_t>((static_cast<int64_t>(s1->posY) + s2->posY) >> 1);
    convoy[0] = s1->convoy;
    convoy[1] = s2->convoy;
    // The seed is the fractional part of both centre coordinates, so machines that agree on the
    // positions start the same sequence: centreX 0x00120034 and centreY 0x00560078 give
    // 0x00780034.
    random = ((static_cast<uint32_t>(centreY) & 0xFFFF) << 16) + (static_cast<uint32_t>(centreX) & 0xFFFF);

    // Who steers each side.
    for (uint8_t s = 0; s < 2; ++s) {
        const bool eventSide = s == 0 ? ConvoyIsWarFleetTarget(convoy[0]) : IsEventFleet(convoy[1]);
        if (eventSide) {
            computerControlled[s] = 1;
            sideOwner[s] = BATTLE_OWNER_EVENT;
        } else {
            computerControlled[s] = IsHumanParticipant(s) ? 0 : 1;
        }
    }
    // Two different human players on a network do not steer against each other: both sides go to
    // the computer and the battle runs fast.
    if (g_Session.IsNetworked() && !computerControlled[0] && !computerControlled[1] &&
        sideOwner[0] != sideOwner[1]) {
        computerControlled[0] = computerControlled[1] = 1;
        fastMode = 1;
    }
    const uint16_t cx = static_cast<uint16_t>(centreX >> 16), cy = static_cast<uint16_t>(centreY >> 16);
    if (computerControlled[0] && computerControlled[1]) {
        fastMode = 1;
    } else {
        fastMode = 0;
        if (!computerControlled[0]) g_Session.RequestInterruption(sideOwner[0], 0, cx, cy, 14, ship1);
        if (!computerControlled[1] && sideOwner[1] != sideOwner[0])
            g_Session.RequestInterruption(sideOwner[1], 0, cx, cy, 11, ship2);
        if (!g_Session.IsNetworked()) g_BattleTable.SlowClockForBattle(false);
    }
    sideCourage[0] = sideCourage[1] = 1;
    // Load sets the same values, so a change here belongs there too.
    if (sideOwner[1] == BATTLE_OWNER_PIRATES && sideOwner[0] == BATTLE_OWNER_EVENT) sideCourage[1] = 255;

    // The navigation-map marker, for battles someone at this machine cares about.
    markerPending = ConcernsThisMachine() ? 1 : 0;
    if (markerPending && ViewNotify().BattleMarkerSet(slot, cx, cy)) markerPending = 0;

    // Side composition.
    uint16_t n[2] = {}, armed[2] = {};
    const uint16_t lone[2] = {ship1, ship2};
    for (uint8_t s = 0; s < 2; ++s) {
        const CConvoy* cv = g_FleetManager.GetConvoy(convoy[s]);
        if (cv) {
            firstShip[s] = cv->firstShip;
            // The guard ends the walk after as many steps as there are ships, so a chain that
            // loops cannot hang the game. The other walks along a convoy use the same limit.
            uint32_t guard = 0;
            for (uint16_t sh = cv->firstShip;
                 sh < g_FleetManager.GetShipCount() && guard++ < g_FleetManager.GetShipCount();
                 sh = g_FleetManager.GetShip(sh)->next) {
                const CShip* ship = g_FleetManager.GetShip(sh);
                // An event fleet takes every ship of the convoy, any other side just the ships of
                // its owner. A ship left out here raises the capture chance when the opposite side
                // alone is the pirate one.
                if (sideOwner[s] == BATTLE_OWNER_EVENT || ship->owner == sideOwner[s]) {
                    ++n[s];
                    if (sideOwner[s] == BATTLE_OWNER_EVENT || ship->weaponStrength > 0) ++armed[s];
                } else if (pirateSides == (s == 0 ? 2 : 1)) {
                    RaiseCaptureChance(50);
                }
            }
        } else {
            firstShip[s] = lone[s];
            n[s] = 1;
            armed[s] = g_FleetManager.GetShip(lone[s])->weaponStrength > 0 ? 1 : 0;
        }
    }
    if (unarmedSideOne) n[1] = static_cast<uint16_t>(n[1] - armed[1]);
    // Actor numbers are bytes throughout the battle.
    n[0] = std::min<uint16_t>(n[0], 254);
    n[1] = std::min<uint16_t>(n[1], static_cast<uint16_t>(255 - n[0]));
    shipCount[0] = n[0];
    shipCount[1] = n[1];
    const uint16_t total = static_cast<uint16_t>(n[0] + n[1]);
    AllocateSlots(total);
    hullObject.assign(total, SCENE_NONE);
    rangeObject.assign(total, SCENE_NONE);
    firstFree = SCENE_NONE;
    actorCount = total;

    // Both collision boxes start empty at the origin; PlaceFormation gives the range box its size.
    // In an event fleet, ships that belong to the opposing side's owner are set to flee from the
    // start.
    auto addActor = [&](uint16_t sh, uint16_t at, uint8_t s) {
        hullObject[at] = addObjectToColl(COLL_HULL, static_cast<uint8_t>(at), 0, 0, 0, 0);
        rangeObject[at] = addObjectToColl(COLL_RANGE, static_cast<uint8_t>(at), 0, 0, 0, 0);
        actors[at] = std::make_unique<CShipActor>(sh, this, this, at, s);
        const CShip* ship = g_FleetManager.GetShip(sh);
        if (sideOwner[s] == BATTLE_OWNER_EVENT && ship->owner == sideOwner[s ^ 1])
            actors[at]->flags |= ACTOR_FLEEING;
    };
    auto link = [&](uint16_t first, uint16_t count) {
        for (uint16_t i = 0; i < count; ++i) {
            prevSlot[first + i] = i ? static_cast<uint16_t>(first + i - 1) : SCENE_NONE;
            nextSlot[first + i] = i + 1 < count ? static_cast<uint16_t>(first + i + 1) : SCENE_NONE;
        }
    };
    // Side 0.
    {
        uint16_t k = 0;
        if (const CConvoy* cv = g_FleetManager.GetConvoy(convoy[0])) {
            uint32_t guard = 0;
            for (uint16_t sh = cv->firstShip;
                 k < n[0] && sh < g_FleetManager.GetShipCount() && guard++ < g_FleetManager.GetShipCount();
                 sh = g_FleetManager.GetShip(sh)->next) {
                const CShip* ship = g_FleetManager.GetShip(sh);
                if (sideOwner[0] == BATTLE_OWNER_EVENT || ship->owner == sideOwner[0]) addActor(sh, k++, 0);
            }
        } else if (n[0]) {
            addActor(ship1, k++, 0);
        }
        // The count is set back to the ships really placed, and side 1 starts right behind them,
        // so the slots in use have no gap.
        shipCount[0] = k;
        link(0, k);
        SortSide(0, k);
        firstActor = k ? 0 : SCENE_NONE;
    }
    // Side 1.
    {
        const uint16_t base = shipCount[0];
        // Assumed complete until a ship of the convoy is left out, because it has another owner,
        // is armed when only unarmed ones are wanted, or finds no slot; then the caller's default
        // applies.
        sideOneComplete = 1;
        uint16_t k = 0;
        if (const CConvoy* cv = g_FleetManager.GetConvoy(convoy[1])) {
            uint32_t guard = 0;
            for (uint16_t sh = cv->firstShip;
                 sh < g_FleetManager.GetShipCount() && guard++ < g_FleetManager.GetShipCount();
                 sh = g_FleetManager.GetShip(sh)->next) {
                const CShip* ship = g_FleetManager.GetShip(sh);
                const bool belongs = sideOwner[1] == BATTLE_OWNER_EVENT || ship->owner == sideOwner[1];
                const bool armedSkip =
                    unarmedSideOne && sideOwner[1] != BATTLE_OWNER_EVENT && ship->weaponStrength > 0;
                if (!belongs || armedSkip || k >= n[1]) {
                    sideOneComplete = sideOneDefault;
                    continue;
                }
                addActor(sh, static_cast<uint16_t>(base + k++), 1);
            }
        } else if (n[1]) {
            addActor(ship2, static_cast<uint16_t>(base + k++), 1);
        }
        shipCount[1] = k;
        link(base, k);
        SortSide(base, k);
        firstActorSide1 = k ? base : SCENE_NONE;
        actorCount = static_cast<uint16_t>(base + k);
    }

    RaiseWind();
    over = 0;

    // The pirate captain's name.
    pirateFirstName = pirateFamilyName = 255;
    // At most one side is owned by pirates, since a battle between two was turned away above, so
    // the search ends at the first. Without a captain on record both names stay 255.
    for (uint8_t s = 0; s < 2; ++s) {
        if (sideOwner[s] != BATTLE_OWNER_PIRATES) continue;
        if (const CConvoy* cv = g_FleetManager.GetConvoy(convoy[s])) {
            const CShip* leader = g_FleetManager.GetShip(cv->leader);
            if (const PersonRecord* p = leader ? g_FleetManager.GetPerson(leader->captain) : nullptr) {
                pirateFirstName = p->firstName;
                pirateFamilyName = p->familyName;
            }
        }
        break;
    }
    for (uint8_t i = 0; i < participantCount; ++i)
        decisionCountdown[i] = computerControlled[participantSide[i]] ? 0 : 250;

    // With no player to wait for, the battle is laid out straight away. Otherwise Start leaves
    // that to a later Show.
    if (fastMode) {
        Show(true);
        return true;
    }
    for (uint8_t i = 0; i < participantCount; ++i) {
        if (sideOwner[i] != g_Session.localMerchantIndex || computerControlled[participantSide[i]]) continue;
        // Only one battle can be shown and one box open at a time. If either place is taken the
        // player gets no box: a command goes out instead, and the countdown is set to 0xFFFF.
        if (g_BattleTable.shownBattle != BATTLE_NONE || g_BattleTable.battleBoxOpen) {
            g_Session.SendCommand(
                command_detail::Make(CMD_BATTLE_COMMAND, slot, g_Session.localMerchantIndex, 1));
            decisionCountdown[i] = 0xFFFF;
        } else {
            ComposeAnnouncement(ship1, ship2, participantSide[i]);
            infoBox.text = infoText;
            infoBox.style = 1;
            infoBox.buttons = {"Steer manually"};
            infoBox.proportion = 0.70710677f;
            infoBox.flags = 0;
            infoBox.width = 0;
            OpenBox();
        }
    }
    return true;
}

// When a box is already open, perhaps another battle's, the content stays in infoBox and
// infoBoxPending notes that it still has to be opened. battleBoxOpen is shared by all battles,
// while infoBoxOpen says that the open box is this one's.
void CSeaBattle::OpenBox() {
    if (g_BattleTable.battleBoxOpen) {
        infoBoxPending = 1;
        return;
    }
    infoBoxPending = 0;
    ViewNotify().ShowBattleBox(infoBox.text.c_str(),
                               infoBox.buttons.empty() ? nullptr : infoBox.buttons[0].c_str(), infoBox.style,
                               infoBox.proportion, infoBox.width);
    g_BattleTable.battleBoxOpen = 1;
    infoBoxOpen = 1;
}

std::string CSeaBattle::OwnerPhrase(uint8_t other) const {
    // The mask also covers privateers, whose owner is not the pirate owner; they read as an
    // unknown pirate, as does a pirate side whose leader has no captain on record.
    if (pirateSides & (1u << other)) {
        const CConvoy* cv = g_FleetManager.GetConvoy(convoy[other]);
        const CShip* leader = cv ? g_FleetManager.GetShip(cv->leader) : nullptr;
        if (sideOwner[other] == BATTLE_OWNER_PIRATES && leader && g_FleetManager.GetPerson(leader->captain))
            return "of the pirate " + std::string(SafeText(g_NameLists.GetFirstName(pirateFirstName))) + " " +
                   SafeText(g_NameLists.GetFamilyName(pirateFamilyName));
        return "of an unknown pirate";
    }
    return "of " + MerchantFirstName(sideOwner[other]) + " " + MerchantFamilyName(sideOwner[other]);
}

// ship1 is always the attacker, so localSide chooses the wording and which ship is named first. A
// player on side 0 with a lone cog reads that "Your cog" is attacking, one on side 1 that it is
// being attacked, and the phrase names the opponent's owner. If either ship is missing, infoText
// keeps its old text.
void CSeaBattle::ComposeAnnouncement(uint16_t ship1, uint16_t ship2, uint8_t localSide) {
    const CShip* s1 = g_FleetManager.GetShip(ship1);
    const CShip* s2 = g_FleetManager.GetShip(ship2);
    if (!s1 || !s2) return;
    const std::string phrase = OwnerPhrase(localSide ? 0 : 1);
    const std::string n1(s1->name, strnlen(s1->name, SHIP_NAME_SIZE)),
        n2(s2->name, strnlen(s2->name, SHIP_NAME_SIZE));
    std::string own, other;
    if (localSide == 0) {
        own = ConvoyHasFleet(convoy[0]) ? "Your convoy" : kTypeYour[s1->type & 3];
        other = ConvoyHasFleet(convoy[1]) ? "the convoy" : kTypeThe[s2->type & 3];
        infoText = "\\c\\f3_Sea battle\n\n\\l\\f1_" + own + " \"" + n1 + "\" is attacking " + other + " \"" +
                   n2 + "\" " + phrase + ".\n";
    } else {
        own = ConvoyHasFleet(convoy[1]) ? "Your convoy" : kTypeYour[s2->type & 3];
        other = ConvoyHasFleet(convoy[0]) ? "the convoy" : kTypeTheSide1[s1->type & 3];
        infoText = "\\c\\f3_Sea battle\n\n\\l\\f1_" + own + " \"" + n2 + "\" is being attacked by " + other +
                   " \"" + n1 + "\" " + phrase + ".\n";
    }
}

// Lays the sides out along the line through the battle's centre and the ship in slot 0. (ux, uy)
// is that direction scaled to 256; side 0 stands towards that ship and side 1 opposite, through
// the sign. Rows follow one another outwards along the line, and ships stand 200 apart across it.
// Each ship takes two random numbers, so the order of the walk must be the same on all machines
// for the battle to look alike.
void CSeaBattle::PlaceFormation() {
    const CShipActor* a0 = GetActor(0);
    const CShip* s0 = a0 ? a0->Ship() : nullptr;
    // The diagonal, 256 / sqrt(2), serves when the ship is missing or lies on the centre itself.
    int32_t ux = 181, uy = 181;
    if (s0) {
        const int32_t dx = (s0->posX - centreX) >> 13, dy = (s0->posY - centreY) >> 13;
        const int32_t len = static_cast<int32_t>(
            ISqrt(static_cast<uint64_t>(static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy)));
        if (len) {
            ux = dx * 256 / len;
            uy = dy * 256 / len;
        }
    }
    for (uint8_t s = 0; s < 2; ++s) {
        const int32_t count = shipCount[s];
        if (!count) continue;
        // Ships per row, the square root rounded up, for a roughly square block: 1 ship gives 1, 5
        // to 9 give 3, 10 gives 4.
        const int32_t r = static_cast<int32_t>(ISqrt(static_cast<uint64_t>(count - 1))) + 1;
        const int32_t sign = s == 0 ? 1 : -1;
        auto rowStart = [&](int32_t dist, int32_t& x, int32_t& y) {
            x = BATTLE_CENTRE_X + sign * ((dist * ux) >> 8);
            y = BATTLE_CENTRE_Y + sign * ((dist * uy) >> 8);
            // Moves the start back by half the row's width (>> 9 halves once more than >> 8), so
            // the row is centred on the line: three ships stand at -200, 0 and 200.
            if (r > 1) {
                x -= (200 * (r - 1) * uy) >> 9;
                y += (200 * (r - 1) * ux) >> 9;
            }
        };
        int32_t x, y, D = 300;
        rowStart(s == 0 ? 250 : 300, x, y);
        bool unarmed = false;
        const uint16_t first = s == 0 ? 0 : shipCount[0];
        for (int32_t k = 0; k < count; ++k) {
            CShipActor* a = GetActor(static_cast<uint32_t>(first + k));
            if (!a) continue;
            const CShip* ship = a->Ship();
            const int32_t j1 = static_cast<int32_t>(NextRandom() & 127),
                          j2 = static_cast<int32_t>(NextRandom() & 127);
            const int32_t px = x + (((j1 - 64) * uy) >> 8), py = y - (((j2 - 64) * ux) >> 8);
            // A ship heading of 5 is angle 0 and each further step adds 16; the cast to a byte
            // wraps, so heading 3 gives -32, that is 224.
            const uint8_t heading = static_cast<uint8_t>(((ship ? ship->heading : 5) - 5) * 16);
            a->motion.Init(static_cast<int16_t>(px), static_cast<int16_t>(py), heading);
            a->motion.orderedHeading = heading;
            // Set from the first unarmed ship onward, once the test further down has seen the
            // change. A side with no armed ship at all never meets that change and gets no flag
            // here.
            if (s == 1 && unarmed) a->flags |= ACTOR_FLEEING;
            const int32_t e = kHullHalfWidth[ship ? ship->type & 3 : 0];
            if (a->actorNo < rangeObject.size() && rangeObject[a->actorNo] != SCENE_NONE)
                moveObjectInColl(rangeObject[a->actorNo], static_cast<int16_t>(px - e - 360),
                                 static_cast<int16_t>(py - e - 360), static_cast<int16_t>(px + e + 360),
                                 static_cast<int16_t>(py + e + 360));
            if (k + 1 < count) {
                const CShipActor* nextActor = GetActor(static_cast<uint32_t>(first + k + 1));
                // Unarmed ships begin a new row 400 further out instead of 200, behind the armed
                // ones. If the first row is still being filled, D goes from 300 to 700.
                if (a->FightingValue() > 0 && nextActor && nextActor->FightingValue() == 0) {
                    unarmed = true;
                    D += 400;
                    rowStart(D, x, y);
                } else if ((k + 1) % r == 0) {
                    D += 200;
                    rowStart(D, x, y);
                } else {
                    x += (200 * uy) >> 8;
                    y -= (200 * ux) >> 8;
                }
            }
        }
    }
}

// A finished battle goes to Finish whatever show says. Otherwise formation and obstacles are made
// whether or not anyone here watches, while only a local player who steers a side gets the view,
// the shown slot and the overlay.
void CSeaBattle::Show(bool show) {
    if (over) {
        Finish(1);
        return;
    }
    if (!show) return;
    PlaceFormation();
    for (uint8_t i = 0; i < participantCount; ++i) {
        if (sideOwner[i] != g_Session.localMerchantIndex || computerControlled[participantSide[i]]) continue;
        // Only this machine's view changes: the battle itself is laid out alike everywhere.
        EnterView();
        g_BattleTable.shownBattle = static_cast<uint8_t>(slot);
        CreateOverlaySprites();
    }
    GenerateObstacles();
}

// ---- Save record ----

uint32_t CSeaBattle::GetSaveSize() const {
    // The result has to match what Save writes. 1065 covers the parts of fixed size, both obstacle
    // tables included; two participants, five ships and eight projectile words bring it to 1133
    // before the actor, shot and running-state records. A field added to Save has to be counted
    // here.
    uint32_t used = 0;
    for (uint32_t w : projectileUsed)
        used += static_cast<uint32_t>(__builtin_popcount(w));
    const uint32_t A = static_cast<uint32_t>(shipCount[0]) + shipCount[1];
    const uint32_t firstShips = participantCount < 2 ? participantCount : 2;
    return 1065 + 4 * static_cast<uint32_t>(projectileUsed.size()) + 4 * participantCount + 4 * firstShips +
           4 * A + SHIP_ACTOR_SAVE_SIZE * A + PROJECTILE_SAVE_SIZE * used + BATTLE_RUNNING_STATE_SIZE +
           2 * participantCount + SHIP_ACTOR_RUNNING_STATE_SIZE * A + PROJECTILE_RUNNING_STATE_SIZE * used;
}

// Load reads the fields in exactly this order. Actors are written along the side lists and shots
// in slot order; Load finds their slots again from the links and from the projectileUsed bits, so
// both must agree with the tables when this runs.
void CSeaBattle::Save(ByteWriter& out) const {
    out.Put(participantCount);
    out.Put(shipCount[0]);
    out.Put(shipCount[1]);
    out.Put(firstActor);
    out.Put(firstActorSide1);
    out.Put(convoy[0]);
    out.Put(convoy[1]);
    out.Put(centreX);
    out.Put(centreY);
    out.Put(random);
    out.Put(sideOneComplete);
    out.Put(followUpShip);
    out.Put(winnerSide);
    out.Put(over);
    out.Put(windDirection);
    out.Put(windStrength);
    out.Put(pirateFirstName);
    out.Put(pirateFamilyName);
    out.Put(hitCount[0]);
    out.Put(hitCount[1]);
    out.Put(captureWord);
    out.Put(pirateSides);
    for (uint8_t i = 0; i < participantCount; ++i) {
        out.Put(sideOwner[i]);
        out.Put(computerControlled[i]);
        out.Put(participantSide[i]);
        if (i < 2) out.Put(firstShip[i]);
    }
    out.Put(static_cast<uint16_t>(projectileUsed.size()));
    for (uint32_t w : projectileUsed)
        out.Put(w);
    const uint32_t A = static_cast<uint32_t>(shipCount[0]) + shipCount[1];
    for (uint32_t i = 0; i < A; ++i)
        out.Put(i < nextSlot.size() ? nextSlot[i] : SCENE_NONE);
    for (uint32_t i = 0; i < A; ++i)
        out.Put(i < prevSlot.size() ? prevSlot[i] : SCENE_NONE);
    for (const ObstacleEntry* table : {slowingObstacles, damagingObstacles})
        for (uint32_t i = 0; i < 64; ++i) {
            out.Put(table[i].column);
            out.Put(table[i].row);
            out.Put(table[i].a);
            out.Put(table[i].b);
        }
    for (uint8_t s = 0; s < 2; ++s) {
        uint32_t guard = 0;
        for (uint16_t n = SideHead(s); n != SCENE_NONE && n < A && guard++ < A; n = nextSlot[n])
            if (actors[n]) actors[n]->Save(out);
    }
    for (uint32_t i = 0; i < projectiles.size(); ++i)
        if (projectiles[i]) projectiles[i]->Save(out);
    SaveRunningState(out);
}

// Load by itself fills the countdowns, fast mode and courage with starting values; this part
// carries the real ones, so that the battle goes on from the step where it was saved. Actors and
// shots follow in the same order as in Save.
void CSeaBattle::SaveRunningState(ByteWriter& out) const {
    for (uint8_t i = 0; i < participantCount; ++i)
        out.Put(decisionCountdown[i]);
    out.Put(fastMode);
    out.Put(secondTick);
    out.Put(fastCarry);
    out.Put(sideZeroFleeing);
    out.Put(lastEventKind);
    out.Put(lastEventActor);
    for (uint8_t s = 0; s < 2; ++s) {
        out.Put(sideFirePower[s]);
        out.Put(sideMaxCrew[s]);
        out.Put(sideMaxBoarding[s]);
        out.Put(sideMaxStrength[s]);
        out.Put(sideMaxSpeed[s]);
        out.Put(sideCourage[s]);
        out.Put(sideCentreX[s]);
        out.Put(sideCentreY[s]);
    }
    const uint32_t A = static_cast<uint32_t>(shipCount[0]) + shipCount[1];
    for (uint8_t s = 0; s < 2; ++s) {
        uint32_t guard = 0;
        for (uint16_t n = SideHead(s); n != SCENE_NONE && n < A && guard++ < A; n = nextSlot[n])
            if (actors[n]) actors[n]->SaveRunningState(out);
    }
    for (uint32_t i = 0; i < projectiles.size(); ++i)
        if (projectiles[i]) projectiles[i]->SaveRunningState(out);
}

// Called by Load once the actors and shots exist, because it fills them in the order
// SaveRunningState wrote them. A value out of range makes the whole load fail.
bool CSeaBattle::LoadRunningState(ByteReader& in) {
    for (uint8_t i = 0; i < participantCount; ++i)
        in.Get(decisionCountdown[i]);
    fastMode = in.Read<uint8_t>() ? 1 : 0;
    in.Get(secondTick);
    in.Get(fastCarry);
    sideZeroFleeing = in.Read<uint8_t>() ? 1 : 0;
    in.Get(lastEventKind);
    in.Get(lastEventActor);
    const uint32_t A = static_cast<uint32_t>(shipCount[0]) + shipCount[1];
    // A step counts a second in 25 steps and carries less than one fast step.
    if (!in.Ok() || 40 * secondTick >= 1000 || fastCarry > 15 ||
        (lastEventKind > 3 && lastEventKind != 255) || (lastEventActor != 0xFFFF && lastEventActor >= A))
        return false;
    for (uint8_t s = 0; s < 2; ++s) {
        in.Get(sideFirePower[s]);
        in.Get(sideMaxCrew[s]);
        in.Get(sideMaxBoarding[s]);
        in.Get(sideMaxStrength[s]);
        in.Get(sideMaxSpeed[s]);
        in.Get(sideCourage[s]);
        in.Get(sideCentreX[s]);
        in.Get(sideCentreY[s]);
        // The centre of a side is an average of the ships' whole-unit places, which a 16.16
        // position holds.
        if (sideCentreX[s] < INT16_MIN || sideCentreX[s] > INT16_MAX || sideCentreY[s] < INT16_MIN ||
            sideCentreY[s] > INT16_MAX)
            return false;
    }
    // Needs no guard: Load has by then proved that each slot is on exactly one list, so the walk
    // ends.
    for (uint8_t s = 0; s < 2; ++s)
        for (uint16_t n = SideHead(s); n != SCENE_NONE; n = nextSlot[n])
            if (actors[n]) actors[n]->LoadRunningState(in);
    for (uint32_t i = 0; i < projectiles.size(); ++i)
        if (projectiles[i]) projectiles[i]->LoadRunningState(in);
    return in.Ok();
}

// Fields that an older save lacks get defaults, and numbers stored there as bytes are widened.
// Ship counts, links, ship indices and targets are checked before the battle is accepted. On
// false, loadFailed stays set and the battle is only partly filled, so it must not be run.
bool CSeaBattle::Load(ByteReader& in, uint32_t version) {
    loadFailed = true; // cleared only once the whole record is read and consistent
    over = 0;
    in.Get(participantCount);
    uint16_t head0, head1;
    if (version >= 92) {
        in.Get(shipCount[0]);
        in.Get(shipCount[1]);
        in.Get(head0);
        in.Get(head1);
    } else {
        shipCount[0] = in.Read<uint8_t>();
        shipCount[1] = in.Read<uint8_t>();
        const uint8_t h0 = in.Read<uint8_t>(), h1 = in.Read<uint8_t>();
        head0 = h0 == 255 ? SCENE_NONE : h0;
        head1 = h1 == 255 ? SCENE_NONE : h1;
    }
    firstFree = SCENE_NONE;
    in.Get(convoy[0]);
    in.Get(convoy[1]);
    in.Get(centreX);
    in.Get(centreY);
    in.Get(random);
    sideOneComplete = version >= 35 ? in.Read<uint8_t>() : 0;
    if (version >= 40) {
        in.Get(followUpShip);
        in.Get(winnerSide);
    } else {
        followUpShip = 0;
        winnerSide = 1;
    }
    for (auto& c : decisionCountdown)
        c = 0;
    if (version >= 42) {
        in.Get(over);
        if (over == 1) decisionCountdown[0] = 1;
    } else {
        over = 1;
    }
    if (version >= 49) {
        in.Get(windDirection);
        in.Get(windStrength);
    } else {
        windDirection = 64;
        windStrength = 5;
    }
    if (version >= 74) {
        in.Get(pirateFirstName);
        in.Get(pirateFamilyName);
    }
    if (version >= 87) {
        in.Get(hitCount[0]);
        in.Get(hitCount[1]);
    }
    bool derivePirates = false;
    if (version >= 93) {
        in.Get(captureWord);
        in.Get(pirateSides);
    } else {
        captureWord = 0x800;
        // The owners stand further on in the record, so the mask is worked out after they are
        // read.
        derivePirates = true;
    }
    const uint32_t A = static_cast<uint32_t>(shipCount[0]) + shipCount[1];
    // This has to precede the allocation: a total beyond 255 would overrun the byte-sized actor
    // numbers.
    if (!in.Ok() || A > 255 || participantCount < 2) return false;
    AllocateSlots(static_cast<uint16_t>(A));
    firstFree = SCENE_NONE;
    actorCount = static_cast<uint16_t>(A);
    hullObject.assign(A, SCENE_NONE);
    rangeObject.assign(A, SCENE_NONE);
    // Taken as fast until a participant steered by a player turns up; the running state, where
    // saved, replaces it.
    fastMode = 1;
    for (uint8_t i = 0; i < participantCount; ++i) {
        in.Get(sideOwner[i]);
        in.Get(computerControlled[i]);
        in.Get(participantSide[i]);
        if (i < 2) firstShip[i] = version >= 33 ? in.Read<uint32_t>() : 0xFFFFFFFFu;
        if (participantSide[i] > 1) return false;
        if (computerControlled[i] == 0) fastMode = 0;
    }
    if (derivePirates) pirateSides = sideOwner[0] == BATTLE_OWNER_PIRATES ? 1 : 2;
    if (version < 74) {
        pirateFirstName = pirateFamilyName = 255;
        for (uint8_t s = 0; s < 2; ++s) {
            if (sideOwner[s] != BATTLE_OWNER_PIRATES) continue;
            const CConvoy* cv = g_FleetManager.GetConvoy(convoy[s]);
            const CShip* leader = cv ? g_FleetManager.GetShip(cv->leader) : nullptr;
            if (const PersonRecord* p = leader ? g_FleetManager.GetPerson(leader->captain) : nullptr) {
                pirateFirstName = p->firstName;
                pirateFamilyName = p->familyName;
            }
            break;
        }
    }
    const uint16_t W = version >= 92 ? in.Read<uint16_t>() : 8;
    // The size is checked against the bytes left before anything is allocated. 2047 words make
    // 65504 slots, which a 16-bit slot number still holds.
    if (!in.Ok() || static_cast<size_t>(W) * 4 > in.Remaining() || W > 2047) return false;
    projectileUsed.assign(W, 0);
    for (auto& w : projectileUsed)
        in.Get(w);
    projectiles.clear();
    projectiles.resize(static_cast<size_t>(W) * 32);
    auto validLink = [&](uint16_t v) { return v == SCENE_NONE || v < A; };
    if (version >= 92) {
        for (uint32_t i = 0; i < A; ++i)
            in.Get(nextSlot[i]);
        for (uint32_t i = 0; i < A; ++i)
            in.Get(prevSlot[i]);
    } else {
        // The older tables have 255 bytes whatever the ship count, so all are read to keep the
        // stream in place and only the first A are kept. 255 lies beyond any A and turns into
        // SCENE_NONE.
        for (uint32_t pass = 0; pass < 2; ++pass)
            for (uint32_t i = 0; i < 255; ++i) {
                const uint8_t v = in.Read<uint8_t>();
                if (i < A) (pass ? prevSlot : nextSlot)[i] = v < A ? v : SCENE_NONE;
            }
    }
    if (!validLink(head0) || !validLink(head1)) return false;
    for (uint32_t i = 0; i < A; ++i)
        if (!validLink(nextSlot[i]) || !validLink(prevSlot[i])) return false;
    firstActor = head0;
    firstActorSide1 = head1;
    const uint32_t obstacleCount = version >= 71 ? 64 : 32;
    for (ObstacleEntry* table : {slowingObstacles, damagingObstacles}) {
        // Cleared in full first, as older records fill only 32 of the 64 entries.
        for (uint32_t i = 0; i < 64; ++i)
            table[i] = ObstacleEntry{};
        for (uint32_t i = 0; i < obstacleCount; ++i) {
            ObstacleEntry& e = table[i];
            in.Get(e.column);
            in.Get(e.row);
            in.Get(e.a);
            in.Get(e.b);
            if (e.column != 0xFFFF &&
                (e.column >= 256 || e.row >= 452 || e.a == 0 || e.b == 0 || e.a > 16 || e.b > 16))
                return false;
        }
    }
    if (!in.Ok()) return false;
    for (uint32_t i = 0; i < 64; ++i) {
        if (damagingObstacles[i].column != 0xFFFF)
            AddObstacleObjects(damagingObstacles[i], static_cast<uint16_t>(i), true);
        if (slowingObstacles[i].column != 0xFFFF)
            AddObstacleObjects(slowingObstacles[i], static_cast<uint16_t>(i), false);
    }
    // The two side lists must hold every slot exactly once.
    std::vector<uint8_t> seen(A, 0);
    uint32_t listed = 0;
    for (uint8_t s = 0; s < 2; ++s) {
        // The seen test also ends a list that loops or runs into the other one; the count after
        // the loop finds slots that are on neither.
        for (uint16_t n = SideHead(s); n != SCENE_NONE; n = nextSlot[n]) {
            if (seen[n]) return false;
            seen[n] = 1;
            ++listed;
            if (in.Remaining() < SHIP_ACTOR_SAVE_SIZE - 18 + SHIP_MOTION_SAVE_SIZE - 11) return false;
            // The actor is made without a valid ship and filled by its own Load. It enters the
            // table only after its side, ship and target have passed the checks.
            auto actor = NewActor(0xFFFFFFFFu, n, s);
            actor->Load(in, version, this);
            if (!in.Ok() || actor->side >= participantCount || actor->startSide >= participantCount ||
                actor->motion.shipIndex >= g_FleetManager.GetShipCount() ||
                !ValidActorTarget(actor->target, A))
                return false;
            actor->actorNo = n;
            hullObject[n] = addObjectToColl(COLL_HULL, static_cast<uint8_t>(n), 0, 0, 0, 0);
            rangeObject[n] = addObjectToColl(COLL_RANGE, static_cast<uint8_t>(n), 0, 0, 0, 0);
            actor->ComputeCloseRange();
            actors[n] = std::move(actor);
        }
    }
    if (listed != A) return false;
    for (uint32_t i = 0; i < projectiles.size(); ++i) {
        // Only slots with their bit set have a record, so the bits alone tell where the next one
        // belongs.
        if (!(projectileUsed[i / 32] & (1u << (i % 32)))) continue;
        if (in.Remaining() < 29) return false;
        auto p =
            std::make_unique<CProjectile>(static_cast<uint16_t>(i), 0, 0, 0, 0, 0, 1, this, 0, 0xFFFF, 8);
        p->Load(in, version, this, static_cast<uint16_t>(i));
        if (!in.Ok()) return false;
        // Hit looks the shooter up by number, so one outside the slots becomes none and the shot
        // flies on uncredited.
        if (p->shooter != 0xFFFF && p->shooter >= A) p->shooter = 0xFFFF;
        projectiles[i] = std::move(p);
    }
    markerPending = 1;
    sideCourage[0] = sideCourage[1] = 1;
    // The same courage as at the start, so a loaded battle goes on as it would have.
    if (sideOwner[1] == BATTLE_OWNER_PIRATES && sideOwner[0] == BATTLE_OWNER_EVENT) sideCourage[1] = 255;
    if (version >= SAVE_VERSION_RUNNING_BATTLES && !LoadRunningState(in)) return false;
    loadFailed = false;
    return true;
}

std::unique_ptr<CShipActor> CSeaBattle::NewActor(uint32_t ship, uint16_t n, uint8_t side) {
    return std::make_unique<CShipActor>(ship, this, this, n, side);
}

// Goes by the owners of the ships, not by sideOwner, because an event fleet replaces that owner
// although a player's ships may sail in it. On a network a ship of any human merchant counts,
// local or not. A side without a convoy adds nothing.
bool CSeaBattle::ConcernsThisMachine() const {
    for (uint8_t s = 0; s < 2; ++s) {
        const CConvoy* cv = g_FleetManager.GetConvoy(convoy[s]);
        if (!cv) continue;
        uint32_t guard = 0;
        for (uint16_t sh = cv->firstShip;
             sh < g_FleetManager.GetShipCount() && guard++ < g_FleetManager.GetShipCount();
             sh = g_FleetManager.GetShip(sh)->next) {
            const uint8_t owner = g_FleetManager.GetShip(sh)->owner;
            if (owner == g_Session.localMerchantIndex ||
                (g_Session.IsNetworked() && owner < g_World.merchantCount &&
                 g_World.GetMerchant(owner)->aiKind == 0))
                return true;
        }
    }
    return false;
}
