// A battle before a town or at a pirates' nest: set-up, reinforcements, stepping, the towers'
// fire and fall, contact reports and the save record.
#include "seabattle/TownBattle.h"

#include <algorithm>
#include <cstring>

#include "Rand.h"
#include "commands/ByteStream.h"
#include "commands/GameSettings.h"
#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "seabattle/BattleMath.h"
#include "seabattle/BattleTable.h"
#include "seabattle/Projectile.h"
#include "seabattle/ShipActor.h"
#include "seabattle/TownShipActor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"
#include "world/ViewNotify.h"

using battle::ISqrt;

namespace {

// Hit points are in the same unit as a shot's power, which DamageTower subtracts directly.
constexpr int32_t kTownTowerHp = 196000;
constexpr int32_t kStrongTowerHp = 490000;
// TowerStep compares squared distances with this and lets damage fall to nothing at a literal 720,
// so the two must change together.
constexpr int32_t kTowerRange2 = 518400; // 720²
constexpr uint16_t kCaptureWordTown = 0x34C8;

// Both name tables are indexed with type & 3 and so need exactly four entries in the same order.
const char* const kYourType[4] = {"Your snaikka", "Your crayer", "Your cog", "Your hulk"};
const char* const kTheType[4] = {"the snaikke", "the crayer", "the cog", "the hulk"};

// Building a std::string from a null pointer is undefined, so a missing name becomes empty text.
std::string Safe(const char* s) {
    return s ? s : "";
}
// The name may fill its whole field without a terminator, so strnlen bounds the read.
std::string ShipNameOf(const CShip* s) {
    return s ? std::string(s->name, strnlen(s->name, SHIP_NAME_SIZE)) : std::string();
}
// An owner number at or beyond merchantCount counts as not human, which leaves that side to the
// computer in SetUp.
bool IsHumanMerchant(uint16_t owner) {
    if (owner >= g_World.merchantCount) return false;
    const CMerchant* m = g_World.GetMerchant(owner);
    return m && m->aiKind == 0;
}
// Takes 32 bits and tests the range before narrowing, since a value such as 0x10005 would
// otherwise be cut to ship 5. No ship means the pirates own it.
uint16_t ShipOwner(uint32_t ship) {
    const CShip* s = ship < 0x10000 ? g_FleetManager.GetShip(static_cast<uint16_t>(ship)) : nullptr;
    return s ? s->owner : BATTLE_OWNER_PIRATES;
}
// Squares in 64 bits, so that coordinate differences passed as int32_t cannot overflow.
int64_t Sq(int64_t v) {
    return v * v;
}

} // namespace

std::string TownNameText(uint8_t town) {
    return town < NAME_TOWN_SLOTS ? Safe(g_NameLists.townNameOf[town]) : std::string();
}

CShownSeaBattle::CShownSeaBattle(uint8_t s) : CSeaBattle(s) {
    areaWidth = TOWN_AREA_W;
    areaHeight = TOWN_AREA_H;
}

// Locations from townCount upward are nests, counted down from 254: location 254 is nest slot 0,
// 253 is slot 1. Several methods branch on this, so location must be set before they are called.
bool CShownSeaBattle::IsNest() const {
    return location >= g_World.townCount;
}

std::unique_ptr<CShipActor> CShownSeaBattle::NewActor(uint32_t ship, uint16_t n, uint8_t side) {
    return std::make_unique<CShownShipActor>(ship, this, n, side);
}

// A target can be nothing, an actor index below count, or a code that TowerOfTarget turns into a
// tower place.
bool CShownSeaBattle::ValidActorTarget(uint16_t target, uint32_t count) const {
    return target == SCENE_NONE || target < count || TowerOfTarget(target) < TOWN_TOWERS;
}

// Turns a map cell into battle coordinates on a staggered grid: columns are 34 apart, rows 17, and
// odd rows are shifted by 17. With a zero origin, cell (3,4) gives x = 7 * 17 = 119 and y = 34,
// while cell (3,5) gives x = 136 and y = 51.
void CShownSeaBattle::CellPosition(int32_t c, int32_t r, int32_t& x, int32_t& y) const {
    const int32_t oc = IsNest() ? 0 : originCol, orow = IsNest() ? 0 : originRow;
    const int32_t rr = r + orow;
    // In C++ -3 % 2 is -1, so adding 2 and taking the remainder again gives 1 for negative odd
    // rows too. Without it the stagger would flip above row 0.
    x = (2 * (c + oc) + (((rr % 2) + 2) % 2) + 1) * 17;
    y = rr * 17 - 34;
}

// Registers a square reaching 34 to all sides of the tower's centre. It is a coarse test;
// ShotCrossesTower then checks the diamond inside it. The object number is stored without
// releasing an earlier one.
void CShownSeaBattle::AddTowerObject(uint8_t t) {
    const int32_t x = towerX[t], y = towerY[t];
    towerObject[t] =
        addObjectToColl(COLL_TOWER, t, static_cast<int16_t>(x - 34), static_cast<int16_t>(y - 34),
                        static_cast<int16_t>(x + 34), static_cast<int16_t>(y + 34));
}

// Fills the tower places from the town's chain of defences. The cursor e and the guard live
// outside the loop over places, so the walk goes on where the last tower was found and no chain
// entry is taken twice. The guard ends the walk if the chain loops.
void CShownSeaBattle::TownTowers(uint8_t town) {
    const CTown* t = g_World.GetTown(town);
    uint32_t e = t ? t->defencesHead : 0xFFFF;
    uint32_t guard = 0;
    for (uint8_t place = 0; place < TOWN_TOWERS; ++place) {
        const BuildingEntry* found = nullptr;
        while (t && e < t->buildingCount && guard++ < t->buildingCount) {
            const BuildingEntry* b = t->GetBuildingEntry(e);
            // The cursor moves on before the test, so that leaving the loop on a match does not
            // find the same tower again for the next place.
            e = b->next;
            if ((b->type == '0' || b->type == '1') && b->work == 0) {
                found = b;
                break;
            }
        }
        // Places are filled from 0 without gaps, and those left over are marked empty. SetUp
        // relies on this when it looks at place 0 alone.
        if (found)
            RaiseTower(place, found->x, found->y, found->type == '0' ? kTownTowerHp : kStrongTowerHp);
        else
            NoTower(place);
    }
}

// Zero hit points make the step, summary and damage code skip the place; an x of -1 tells
// ShotCrossesTower and SetUp the same.
void CShownSeaBattle::NoTower(uint8_t place) {
    towerState[place] = 0;
    towerX[place] = towerY[place] = -1;
    towerHitPoints[place] = 0;
}

// Keeps the map cell beside the computed position: the cell finds the building again when the
// tower falls, and gives the position anew after loading. In a town the map origin must already be
// read, because CellPosition adds it.
void CShownSeaBattle::RaiseTower(uint8_t place, uint8_t column, uint8_t row, int32_t hitPoints) {
    towerState[place] = 10;
    towerCol[place] = column;
    towerRow[place] = row;
    int32_t x, y;
    CellPosition(column, row, x, y);
    towerX[place] = static_cast<int16_t>(x);
    towerY[place] = static_cast<int16_t>(y);
    towerHitPoints[place] = hitPoints;
    towerReload[place] = 0;
    AddTowerObject(place);
}

// The nest's counterpart of TownTowers: one cursor over the linked units, with strength taken from
// UnitValue instead of a fixed figure. A tower unit whose value is 0 gets no place.
void CShownSeaBattle::NestTowers(uint8_t nestSlot) {
    const CPirateNest* nest =
        nestSlot < PIRATE_NEST_SLOTS ? g_FleetManager.townAttacks[nestSlot].get() : nullptr;
    const size_t count = nest ? nest->units.size() : 0;
    size_t u = 0;
    uint32_t guard = 0;
    for (uint8_t place = 0; place < TOWN_TOWERS; ++place) {
        const NestUnit* found = nullptr;
        uint32_t value = 0;
        while (nest && u < count && guard++ < count) {
            const NestUnit& unit = nest->units[u];
            // The index is kept before u moves on, because UnitValue is asked about this unit and
            // not the next.
            const uint16_t at = static_cast<uint16_t>(u);
            u = unit.next;
            if ((unit.kind == NEST_UNIT_TOWER || unit.kind == NEST_UNIT_STRONG_TOWER) &&
                (value = nest->UnitValue(at)) != 0) {
                found = &unit;
                break;
            }
        }
        // Hit points are signed, so a larger unsigned value is capped at INT32_MAX instead of
        // turning negative.
        if (found)
            RaiseTower(place, found->x, found->y, static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX)));
        else
            NoTower(place);
    }
}

// Creates a side's actors in consecutive slots from `first` and chains them. Hull box, range box
// and actor share the slot index. The boxes start as points at 0,0. With convoyChain the ships
// come from the fleet's linked list, otherwise firstShipIndex is the one ship, and with ownerTest
// ships of another owner are passed over.
void CShownSeaBattle::AddSideActors(uint8_t side, uint16_t first, uint16_t count, uint16_t firstShipIndex,
                                    bool convoyChain, uint16_t owner, bool ownerTest) {
    uint16_t k = 0;
    auto add = [&](uint16_t sh) {
        const uint16_t at = static_cast<uint16_t>(first + k++);
        hullObject[at] = addObjectToColl(COLL_HULL, at, 0, 0, 0, 0);
        rangeObject[at] = addObjectToColl(COLL_RANGE, at, 0, 0, 0, 0);
        actors[at] = NewActor(sh, at, side);
    };
    if (convoyChain) {
        // The guard stops the walk after as many steps as there are ships, should the fleet's
        // chain loop.
        uint32_t guard = 0;
        for (uint16_t sh = firstShipIndex;
             k < count && sh < g_FleetManager.GetShipCount() && guard++ < g_FleetManager.GetShipCount();
             sh = g_FleetManager.GetShip(sh)->next)
            if (!ownerTest || g_FleetManager.GetShip(sh)->owner == owner) add(sh);
    } else if (count) {
        add(firstShipIndex);
    }
    // With first = 3 and k = 2, slot 3 has no predecessor and leads to 4, and slot 4 leads back to
    // 3 and ends the list. The side is a closed chain of its own, not joined to the other side's.
    for (uint16_t i = 0; i < k; ++i) {
        prevSlot[first + i] = i ? static_cast<uint16_t>(first + i - 1) : SCENE_NONE;
        nextSlot[first + i] = i + 1 < k ? static_cast<uint16_t>(first + i + 1) : SCENE_NONE;
    }
    SortSide(first, k);
    // Records the ships really added, which can be fewer than `count`. SetUp starts side 1 at this
    // number, so side 0 has to be added first.
    shipCount[side] = k;
}

// Builds the battle with the attackers as side 0 and the defenders as side 1. It reads the place
// and its towers, finds owners and control, then counts ships. If one side has nothing to fight
// with, the battle is decided before a slot is allocated. Otherwise the actors are made and a
// local player who takes part is asked what to do.
void CShownSeaBattle::SetUp(uint16_t leaderShip, uint8_t loc) {
    CFleetManager& fm = g_FleetManager;
    const uint16_t local = g_Session.localMerchantIndex;
    location = loc;
    relayoutPending = 0;
    sideOneComplete = 1;
    // Held in 32 bits with 0xFFFF for no ship; the later tests against GetShipCount turn that into
    // no defender.
    uint32_t side1First = 0xFFFF;
    convoy[1] = 0xFFFF;
    const bool nest = IsNest();
    if (!nest) {
        CTown* t = g_World.GetTown(location);
        const uint8_t site = t ? t->letter : 0;
        // A site number outside the table falls back to entry 0.
        const TownMapInfo& info = townMapInfoTable[site < TOWN_SLOTS ? site : 0];
        // The centre is kept as 16.16 fixed point; the interruption requests below shift it back
        // to whole map positions.
        centreX = info.approachX << 16;
        centreY = info.approachY << 16;
        // Must come before TownTowers, whose tower positions are offset by this origin.
        townbattle::ReadTownMapOrigin(townbattle::BattleMapNumber(location), originCol, originRow);
        // The value 1 also makes a hit on a tower raise the capture level in onCollision; the
        // nest's 2 does not.
        pirateSides = 1;
        captureWord = kCaptureWordTown;
        TownTowers(location);
        // The outrigger defends the town only if the ship is in use and joining gives a valid
        // convoy. Otherwise side 1 has no ships and the towers stand alone.
        if (t && t->hiredShip < fm.GetShipCount() && fm.GetShip(t->hiredShip)->state != SHIP_FREE) {
            const uint16_t outrigger = t->hiredShip;
            const uint16_t c = fm.JoinHarbourBattle(location);
            if (fm.GetConvoy(c)) {
                convoy[1] = c;
                side1First = outrigger;
            }
        }
    } else {
        const uint8_t nestSlot = static_cast<uint8_t>(254 - location);
        const CPirateNest* record = nestSlot < PIRATE_NEST_SLOTS ? fm.townAttacks[nestSlot].get() : nullptr;
        const uint8_t site = record ? record->site : 0;
        const TownMapInfo& info = townMapInfoTable[site < TOWN_SLOTS ? site : 0];
        centreX = info.approachX << 16;
        centreY = info.approachY << 16;
        pirateSides = 2;
        captureWord = 0;
        NestTowers(nestSlot);
        if (record) {
            convoy[1] = record->convoy;
            // The nest's fleet fights here now, off the list the fleet tick sails: left on it, the
            // worn ships would turn home to their moorings while the battle still holds them.
            fm.RemoveConvoyFromChain(fm.activeConvoysHead, record->convoy);
            // If the convoy is gone, side1First stays at 0xFFFF and the nest fights with its
            // towers only.
            if (const CConvoy* cv = fm.GetConvoy(record->convoy)) side1First = cv->firstShip;
            record->GetPirateCaptainNames(pirateFirstName, pirateFamilyName);
        }
    }
    BuildLandGrid();

    participantCount = 2;
    sideOwner[0] = ShipOwner(leaderShip);
    sideOwner[1] = side1First < fm.GetShipCount() ? ShipOwner(side1First) : BATTLE_OWNER_PIRATES;
    participantSide[0] = 0;
    participantSide[1] = 1;
    sideCourage[0] = sideCourage[1] = 1;
    // The start value is a sum of game state alone, so equal state gives an equal start. It needs
    // both owners, which are set just above.
    random = static_cast<uint32_t>(location) + sideOwner[0] + leaderShip + sideOwner[1] + g_World.tick;
    for (uint8_t s = 0; s < 2; ++s)
        computerControlled[s] = IsHumanMerchant(sideOwner[s]) ? 0 : 1;
    // In a network game two different human owners do not steer against each other: both sides go
    // to the computer. One player owning both sides keeps control.
    if (g_Session.IsNetworked() && !computerControlled[0] && !computerControlled[1] &&
        sideOwner[0] != sideOwner[1])
        computerControlled[0] = computerControlled[1] = 1;
    // Fast unless a human takes part. A 0 here also records that the clock was slowed, and
    // decideNow reads it to know whether the clock must be restored.
    fastMode = 1;
    if (!computerControlled[0] || !computerControlled[1]) {
        const uint16_t px = static_cast<uint16_t>(centreX >> 16), py = static_cast<uint16_t>(centreY >> 16);
        if (!computerControlled[0]) g_Session.RequestInterruption(sideOwner[0], 0, px, py, 14, leaderShip);
        // A player who owns both sides gets one interruption request, not two.
        if (!computerControlled[1] && sideOwner[1] != sideOwner[0])
            g_Session.RequestInterruption(sideOwner[1], 0, px, py, 11, static_cast<uint16_t>(side1First));
        fastMode = 0;
        g_BattleTable.SlowClockForBattle(false);
    }

    // Side 0: the leader's convoy, its armed ships of the leader's owner.
    const CConvoy* c0 = fm.GetConvoy(fm.GetShip(leaderShip) ? fm.GetShip(leaderShip)->convoy : 0xFFFF);
    convoy[0] = c0 ? fm.GetShip(leaderShip)->convoy : 0xFFFF;
    uint16_t c0count = 0;
    if (!c0) {
        firstShip[0] = leaderShip;
        const CShip* s = fm.GetShip(leaderShip);
        // A lone unarmed ship counts as no attacker at all, which ends the battle below.
        c0count = s && s->weaponStrength > 0 ? 1 : 0;
    } else {
        firstShip[0] = c0->firstShip;
        uint32_t guard = 0;
        for (uint16_t sh = c0->firstShip; sh < fm.GetShipCount() && guard++ < fm.GetShipCount();
             sh = fm.GetShip(sh)->next) {
            const CShip* s = fm.GetShip(sh);
            // Ships of other owners and unarmed ships in the leader's convoy do not count as
            // attackers.
            if (s->owner == sideOwner[0] && s->weaponStrength > 0) ++c0count;
        }
    }
    // Ends the battle during set-up. It undoes the slowed clock, if it was slowed, before Finish
    // names the winner.
    auto decideNow = [&](uint8_t winner) {
        over = 1;
        if (fastMode == 0) {
            g_BattleTable.RestoreClock(false);
            fastMode = 1;
        }
        lastEventKind = 3;
        decisionCountdown[0] = 0;
        Finish(winner);
    };
    // Without an armed attacker the defenders win at once; no actors exist yet and the town has
    // not been flagged.
    if (c0count == 0) {
        decideNow(1);
        return;
    }
    // Side 1: the defending convoy, or the one ship.
    const CConvoy* c1 = fm.GetConvoy(convoy[1]);
    // Unlike the attackers, the defending convoy is counted whole, without regard to weapons or
    // owner, and AddSideActors is called with the same terms.
    uint16_t c1count = 0;
    if (c1) {
        firstShip[1] = c1->firstShip;
        uint32_t guard = 0;
        for (uint16_t sh = c1->firstShip; sh < fm.GetShipCount() && guard++ < fm.GetShipCount();
             sh = fm.GetShip(sh)->next)
            ++c1count;
    } else {
        firstShip[1] = side1First;
        c1count = side1First < fm.GetShipCount() ? 1 : 0;
    }
    // Place 0 is enough to ask about, because towers fill the places from the front. With neither
    // ships nor towers the attackers win.
    if (c1count == 0 && towerX[0] == -1) {
        decideNow(0);
        return;
    }

    const uint32_t A = static_cast<uint32_t>(c0count) + c1count;
    AllocateSlots(static_cast<uint16_t>(A));
    hullObject.assign(A, SCENE_NONE);
    rangeObject.assign(A, SCENE_NONE);
    // The flag is set after both early returns, so a battle decided during set-up does not mark
    // the town here.
    if (!nest)
        if (CTown* t = g_World.GetTown(location)) t->flags |= TOWN_SEA_BATTLE;
    // Side 0 takes slots from 0 and side 1 those that follow: with three attackers, side 1 begins
    // at slot 3. Each side has its own list head.
    AddSideActors(0, 0, c0count, static_cast<uint16_t>(firstShip[0]), c0 != nullptr, sideOwner[0], true);
    firstActor = shipCount[0] ? 0 : SCENE_NONE;
    AddSideActors(1, shipCount[0], c1count, static_cast<uint16_t>(firstShip[1]), c1 != nullptr, 0, false);
    firstActorSide1 = shipCount[1] ? shipCount[0] : SCENE_NONE;
    actorCount = static_cast<uint16_t>(shipCount[0] + shipCount[1]);
    // AllocateSlots threaded the slots as a free list, but AddSideActors has overwritten those
    // links with the two side chains, so the free list must be dropped.
    firstFree = SCENE_NONE;

    RaiseWind();

    over = 0;
    outriggerLostCountdown = 0;
    // A human side gets a countdown of 250 for its decision; a computer side has nothing to wait
    // for.
    for (uint8_t s = 0; s < 2; ++s)
        decisionCountdown[s] = computerControlled[s] ? 0 : 250;
    if (computerControlled[0] && computerControlled[1]) {
        Show(true);
        return;
    }
    // The local player's side, or -1 if he only looks on. If he owns both sides, side 0 is taken
    // and he reads the attacker's text.
    int32_t mine = -1;
    for (uint8_t s = 0; s < 2; ++s)
        if (sideOwner[s] == local && !computerControlled[s] && mine < 0) mine = s;
    if (mine < 0) return;
    // If another battle is shown or a battle box is open, no second box is opened. A battle
    // command is sent instead, and the player's countdowns take the marker 0xFFFF in place of a
    // running count.
    if (g_BattleTable.shownBattle != BATTLE_NONE || g_BattleTable.battleBoxOpen) {
        g_Session.SendCommand(command_detail::Make(CMD_BATTLE_COMMAND, slot, local, 1));
        for (uint8_t s = 0; s < 2; ++s)
            if (sideOwner[s] == local) decisionCountdown[s] = 0xFFFF;
        return;
    }
    const CShip* leader = fm.GetShip(leaderShip);
    const std::string town = TownNameText(location);
    if (mine == 0) {
        std::string subject = kYourType[leader ? leader->type & 3 : 0];
        if (c0) {
            const CShip* f = fm.GetShip(c0->firstShip);
            // A convoy of a single ship is still called by its ship type; only a second ship in
            // the chain makes it a convoy.
            if (f && f->next < fm.GetShipCount()) subject = "Your convoy";
        }
        if (!nest) {
            // 255 stands for no pirate name. In the nest branch the names were already read from
            // the nest's record.
            pirateFirstName = pirateFamilyName = 255;
            infoText = "\\c\\f3_Attack on town\n\n\\l\\f1_" + subject + " \"" + ShipNameOf(leader) +
                       "\" attacks the town of " + town + ".\n";
        } else {
            infoText = "\\c\\f3_Pirates' Nest\n\n\\l\\f1_" + subject + " \"" + ShipNameOf(leader) +
                       "\" attacks the hideout of the pirate " +
                       Safe(g_NameLists.GetFirstName(pirateFirstName)) + " " +
                       Safe(g_NameLists.GetFamilyName(pirateFamilyName)) + ".\n";
        }
    } else {
        std::string owner = "of an unknown pirate";
        pirateFirstName = pirateFamilyName = 255;
        // The pirate is named after the captain of the convoy's leader, not of the ship that began
        // the attack. Without a convoy that ship itself is asked, and without a person record the
        // text keeps the unknown pirate.
        const CConvoy* lc = leader ? fm.GetConvoy(leader->convoy) : nullptr;
        const CShip* head = lc ? fm.GetShip(lc->leader) : leader;
        if (const PersonRecord* p = head ? fm.GetPerson(head->captain) : nullptr) {
            pirateFirstName = p->firstName;
            pirateFamilyName = p->familyName;
            owner = "of the pirate " + Safe(g_NameLists.GetFirstName(p->firstName)) + " " +
                    Safe(g_NameLists.GetFamilyName(p->familyName));
        }
        const bool several = shipCount[0] > 1;
        const std::string subject = several ? "the convoy" : kTheType[leader ? leader->type & 3 : 0];
        infoText = "\\c\\f3_Attack on town\n\n\\l\\f1_The town of " + town + " is under attack by " +
                   subject + " \"" + ShipNameOf(leader) + "\" " + owner + ".\n";
    }
    // Starting from a fresh box removes text, buttons and settings left from an earlier one.
    infoBox = BattleTextBox{};
    infoBox.text = infoText;
    infoBox.buttons = {"Steer manually"};
    infoBox.sealMerchant = 255;
    infoBox.proportion = 0.70710677f;
    OpenBox();
}

// Adds a ship, or its convoy's ships of the same owner, to a running battle. Ships of the leader's
// owner join side 0 and others side 1. Slots are appended at the end, so existing slot numbers
// held by boxes, targets and shots stay valid.
void CShownSeaBattle::AddReinforcement(uint16_t ship) {
    CFleetManager& fm = g_FleetManager;
    const CShip* s = fm.GetShip(ship);
    if (!s || over) return;
    const uint8_t side = s->owner == sideOwner[0] ? 0 : 1;
    const uint16_t owner = sideOwner[side];
    const CConvoy* cv = fm.GetConvoy(s->convoy);
    std::vector<uint16_t> joining;
    if (cv) {
        reinforcementConvoys.push_back(s->convoy);
        uint32_t guard = 0;
        for (uint16_t sh = cv->firstShip; sh < fm.GetShipCount() && guard++ < fm.GetShipCount();
             sh = fm.GetShip(sh)->next)
            if (fm.GetShip(sh)->owner == owner) joining.push_back(sh);
    } else {
        joining.push_back(ship);
    }
    const uint32_t b = static_cast<uint32_t>(shipCount[0]) + shipCount[1];
    const uint32_t n = static_cast<uint32_t>(joining.size());
    // The total stays below 0xFFFF so that no slot number can equal SCENE_NONE.
    if (n == 0 || b + n > 0xFFFE) return;
    // These five arrays share the slot index and must grow together. The new actors are null until
    // made, and PlaceReinforcement skips such slots.
    actors.resize(b + n);
    prevSlot.resize(b + n, SCENE_NONE);
    nextSlot.resize(b + n, SCENE_NONE);
    hullObject.resize(b + n, SCENE_NONE);
    rangeObject.resize(b + n, SCENE_NONE);
    actorCapacity = static_cast<uint16_t>(b + n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t at = static_cast<uint16_t>(b + i);
        hullObject[at] = addObjectToColl(COLL_HULL, at, 0, 0, 0, 0);
        rangeObject[at] = addObjectToColl(COLL_RANGE, at, 0, 0, 0, 0);
        actors[at] = NewActor(joining[i], at, side);
        prevSlot[at] = i ? static_cast<uint16_t>(at - 1) : SCENE_NONE;
        nextSlot[at] = i + 1 < n ? static_cast<uint16_t>(at + 1) : SCENE_NONE;
        // Placed one at a time inside the loop, so that a later newcomer finds the earlier ones'
        // range boxes already in position.
        PlaceReinforcement(at);
    }
    // Puts the new chain in front of the side's list. With b = 5, n = 2 and old head 0, slot 6
    // leads to 0, slot 0 points back to 6, and 5 becomes the head. This is why a side's slots need
    // not be consecutive and must be walked through the links.
    uint16_t& head = side ? firstActorSide1 : firstActor;
    const uint16_t last = static_cast<uint16_t>(b + n - 1);
    nextSlot[last] = head;
    if (head != SCENE_NONE && head < prevSlot.size()) prevSlot[head] = last;
    head = static_cast<uint16_t>(b);
    prevSlot[b] = SCENE_NONE;
    shipCount[side] = static_cast<uint16_t>(shipCount[side] + n);
    actorCount = static_cast<uint16_t>(b + n);
}

// Sets a newcomer at the edge of the area given by the map origin, heading inward, and shifts it
// along that edge until it lies in no other ship's range box.
void CShownSeaBattle::PlaceReinforcement(uint16_t at) {
    CShipActor* a = GetActor(at);
    if (!a) return;
    // A column is 34 wide and a row 17 high, so doubling the column brings both offsets to the
    // same unit before they are compared.
    const int32_t dx = 2 * originCol, dy = originRow;
    int32_t x, y, sx, sy;
    uint8_t heading;
    if (std::abs(dx) > std::abs(dy)) {
        x = dx < 0 ? 4332 : 20;
        y = 1921;
        // Headings divide the circle into 256: 0 is toward smaller y, 64 toward larger x, 128
        // toward larger y and 192 toward smaller x.
        heading = dx < 0 ? 192 : 64;
        sx = 0;
        sy = 50;
    } else {
        x = 2176;
        y = dy < 0 ? 3822 : 20;
        heading = dy < 0 ? 0 : 128;
        sx = 50;
        sy = 0;
    }
    // Tests the point against the range boxes of the other actors. A box's two ends lie at 2 * o
    // and 2 * o + 1, and min and max make the test independent of their order.
    auto inside = [&]() {
        for (uint32_t i = 0; i < rangeObject.size(); ++i) {
            if (i == at || !actors[i]) continue;
            const uint16_t o = rangeObject[i];
            if (o == SCENE_NONE || !IsObjectInUse(o)) continue;
            const int16_t* xe = &xEnds[2 * static_cast<size_t>(o)];
            const int16_t* ye = &yEnds[2 * static_cast<size_t>(o)];
            if (x >= std::min(xe[0], xe[1]) && x <= std::max(xe[0], xe[1]) && y >= std::min(ye[0], ye[1]) &&
                y <= std::max(ye[0], ye[1]))
                return true;
        }
        return false;
    };
    // Searches alternately to both sides in growing steps: from y = 1921 it tries 1971, 1871,
    // 2021, 1821 and so on. After 400 tries the last point is taken even if occupied; it lies at
    // most 10000 from the start and still fits int16_t.
    for (int guard = 0; guard < 400 && inside(); ++guard) {
        x += sx;
        y += sy;
        if (sx) sx = sx > 0 ? -50 - sx : 50 - sx;
        if (sy) sy = sy > 0 ? -50 - sy : 50 - sy;
    }
    a->motion.Init(static_cast<int16_t>(x), static_cast<int16_t>(y), heading);
    a->UpdateBoxes();
}

// Adds up both sides' strength and position from the ships still in the battle. Standing towers
// are counted with side 1, so a town without ships still has a defence to weigh.
void CShownSeaBattle::ComputeTownSummaries() {
    for (uint8_t s = 0; s < 2; ++s) {
        BattleSideTotals sum;
        uint32_t guard = 0;
        for (uint16_t n = SideHead(s); n != SCENE_NONE && n < nextSlot.size() && guard++ < nextSlot.size();
             n = nextSlot[n]) {
            const CShipActor* a = GetActor(n);
            const CShip* ship = a ? a->Ship() : nullptr;
            if (!ship || a->IsOut()) continue;
            sum.Add(*a, *ship);
        }
        if (s == 1) {
            for (uint8_t t = 0; t < TOWN_TOWERS; ++t) {
                if (towerHitPoints[t] == 0) continue;
                // With tower state 10 this is 10 * 30 * 64 / 96 = 200. A tower of 196000 hit
                // points then adds 196000 * 200 / 1024 = 38281 to the fire. The product is formed
                // in 64 bits because a nest tower can have far more hit points.
                const uint32_t p = static_cast<uint32_t>(towerState[t]) * 30 * 64 / 96;
                sum.fire += static_cast<uint32_t>(static_cast<uint64_t>(towerHitPoints[t]) * p / 1024);
                // Strength is the highest single value on the side, while fire is a sum.
                sum.strength = std::max(sum.strength, p);
                sum.sx += std::max<int16_t>(towerX[t], 0);
                sum.sy += std::max<int16_t>(towerY[t], 0);
                ++sum.count;
            }
        }
        StoreSideTotals(s, sum, TOWN_AREA_CX, TOWN_AREA_CY);
    }
}

void CShownSeaBattle::ShowText(const std::string& text) {
    infoText = text;
    infoBox = BattleTextBox{};
    infoBox.text = text;
    infoBox.proportion = 0.70710677f;
    infoBox.flags = 1;
    OpenBox();
}

// Advances the battle by n ticks. It first restores the layout after loading, then handles boxes
// and decisions, and finally runs the steps. A call with n = 0 does the first two parts without
// letting time pass.
void CShownSeaBattle::RunSteps(uint16_t n) {
    // A save holds tower cells and hit points but no positions or boxes, so these and the land
    // grid are rebuilt on the first call after Load. The origin must be read before CellPosition
    // is used.
    if (relayoutPending) {
        if (!IsNest())
            townbattle::ReadTownMapOrigin(townbattle::BattleMapNumber(location), originCol, originRow);
        for (uint8_t t = 0; t < TOWN_TOWERS; ++t) {
            if (towerHitPoints[t] == 0) {
                towerX[t] = towerY[t] = -1;
                continue;
            }
            int32_t x, y;
            CellPosition(towerCol[t], towerRow[t], x, y);
            towerX[t] = static_cast<int16_t>(x);
            towerY[t] = static_cast<int16_t>(y);
            AddTowerObject(t);
        }
        BuildLandGrid();
        relayoutPending = 0;
    }
    if (!over) {
        if (infoBoxPending) {
            if (!g_BattleTable.battleBoxOpen) OpenBox();
        } else {
            // The countdown to leaving the view runs only when no answer was sent and the local
            // player's decision time has ended.
            const int32_t mine = LocalParticipant();
            if (!SendDecisionAnswer(mine) && mine >= 0 && decisionCountdown[mine] == 0 &&
                outriggerLostCountdown != 0) {
                // Compared before subtracting, because the unsigned count would wrap: with 30 left
                // and n = 40 the view is left now.
                if (outriggerLostCountdown <= n) {
                    outriggerLostCountdown = 0;
                    if (g_BattleTable.shownBattle == slot) g_BattleTable.LeaveShownBattle();
                } else {
                    outriggerLostCountdown = static_cast<uint16_t>(outriggerLostCountdown - n);
                }
            }
        }
    }
    if (n == 0) return;
    ForgetClosedBox();
    uint32_t steps = n;
    if (!over) {
        if (infoBoxPending && !g_BattleTable.battleBoxOpen) OpenBox();
        if (CountDownDecisions(n)) return;
        if (AllSidesComputer()) {
            // With no human side, sixteen ticks become one coarse step and the remainder is
            // carried. A call with n = 20 runs one step and carries 4; a following n = 28 makes
            // 32, runs two steps and carries 0.
            const uint32_t budget = static_cast<uint32_t>(n) + fastCarry;
            fastMode = 1;
            fastCarry = static_cast<uint8_t>(budget & 15);
            steps = budget >> 4;
        } else {
            fastMode = 0;
        }
    } else if (RunOutEnd(n)) {
        return;
    }
    // OneTownStep returns true once it has called Finish, and no further step may follow.
    for (uint32_t i = 0; i < steps; ++i)
        if (OneTownStep()) return;
}

// One step: summaries, closing if the end was reached, wind, ships, towers, shots, then the
// collision sweep. Ships move before towers aim, and hits are found last, on the positions of this
// step.
bool CShownSeaBattle::OneTownStep() {
    ComputeTownSummaries();
    // Wraps to 0 on the twenty-fifth step, as 40 * 25 = 1000.
    if (40 * (++secondTick) >= 1000) secondTick = 0;
    // Once over, a countdown of 0 or a marker above 0xF000 closes the battle. Side 0 wins if one
    // of its ships is still in; if both sides are out, side 1 wins.
    if (over && (decisionCountdown[0] == 0 || decisionCountdown[0] > 0xF000)) {
        uint8_t w = 1;
        for (uint16_t n = firstActor; n != SCENE_NONE && n < nextSlot.size(); n = nextSlot[n])
            if (const CShipActor* a = GetActor(n); a && !a->IsOut()) w = 0;
        Finish(w);
        return true;
    }
    AdvanceWind();
    // Both sides are presumed out until a ship still in is met. The state is read before the
    // ship's own tick, so a ship lost during Tick counts from the next step.
    bool out[2] = {true, true};
    for (uint8_t s = 0; s < 2; ++s) {
        // The slots are copied first, so that ticking does not depend on links that might change
        // on the way. The size limit ends the walk if the chain loops.
        std::vector<uint16_t> members;
        for (uint16_t n = SideHead(s);
             n != SCENE_NONE && n < nextSlot.size() && members.size() < nextSlot.size(); n = nextSlot[n])
            members.push_back(n);
        for (uint16_t n : members) {
            CShipActor* a = GetActor(n);
            if (!a) continue;
            if (!a->IsOut()) out[s] = false;
            a->Tick(windDirection);
        }
    }
    const uint16_t local = g_Session.localMerchantIndex;
    for (uint8_t t = 0; t < TOWN_TOWERS; ++t) {
        if (towerHitPoints[t] == 0) continue;
        // Reached with out[1] still true only at the first standing tower: the player's ships are
        // gone but the town fights on. He then has 250 ticks before RunSteps takes him out of the
        // view, unless he owns both sides.
        if (out[1] && outriggerLostCountdown == 0 && !computerControlled[1] && sideOwner[1] == local) {
            if (sideOwner[1] != sideOwner[0]) outriggerLostCountdown = 250;
            const CShipActor* gone = GetActor(lastEventActor);
            // The text about fleeing appears only if the last event was of kind 0 and by a ship of
            // side 1. Changing the kind to 1 keeps it from showing again.
            if (lastEventKind == 0 && gone && SideOf(*gone) == 1) {
                lastEventKind = 1;
                ShowText(
                    "\\c\\f3_Attack on town\n\n\\l\\f1_You fled with your outrigger and left the town to its "
                    "fate.");
            }
        }
        TowerStep(t);
        // A standing tower keeps side 1 in the battle without any ship.
        out[1] = false;
    }
    for (uint32_t i = 0; i < projectiles.size(); ++i)
        if (projectiles[i]) projectiles[i]->Step();
    // Must stand before `over` is assigned, as it acts on the change from running to ended. The
    // marker 0xFFFE is above 0xF000, the range that counts as ready to close.
    if (!over && (out[0] || out[1])) decisionCountdown[0] = 0xFFFE;
    over = (out[0] || out[1]) ? 1 : 0;
    updateColl();
    ResendSailOrder();
    return false;
}

// Reloads or fires one tower. It picks the attacker whose predicted position is nearest, within
// range and not masked by a ship of the tower's own side.
void CShownSeaBattle::TowerStep(uint8_t t) {
    if (towerReload[t] > 0) {
        --towerReload[t];
        // Together with the decrement above, a fast step takes off 16, the ticks it stands for:
        // 150 becomes 134, and 10 becomes 0 without wrapping below zero.
        if (fastMode) towerReload[t] = towerReload[t] < 16 ? 0 : static_cast<uint8_t>(towerReload[t] - 15);
        return;
    }
    const int32_t tx = towerX[t], ty = towerY[t];
    // Starts as the squared range and shrinks to each accepted target's distance, so the nearest
    // one remains at the end.
    int64_t limit = kTowerRange2;
    CShipActor* target = nullptr;
    int32_t aimX = 0, aimY = 0;
    for (uint16_t n = firstActor; n != SCENE_NONE && n < nextSlot.size(); n = nextSlot[n]) {
        CShipActor* a = GetActor(n);
        if (!a || a->IsOut()) continue;
        const int32_t dx0 = a->motion.IntX() - tx, dy0 = a->motion.IntY() - ty;
        // A ship's step in fast mode covers sixteen ticks, so it is divided to get the movement
        // per tick.
        const int64_t stx = fastMode ? a->motion.stepX / 16 : a->motion.stepX;
        const int64_t sty = fastMode ? a->motion.stepY / 16 : a->motion.stepY;
        int32_t dx = dx0, dy = dy0;
        // Aims ahead of a moving ship. Flight time depends on the distance to the point aimed at,
        // so the estimate is refined four times. At distance 415 the flight takes 415 * 16 / 83 =
        // 80 ticks, and a ship moving half a unit a tick (32768 in 16.16) is led by 40.
        for (int round = 0; round < 4; ++round) {
            const int64_t d = ISqrt(static_cast<uint64_t>(Sq(dx) + Sq(dy)));
            const int64_t k = d * 16 / 83;
            dx = static_cast<int32_t>(dx0 + ((stx * k) >> 16));
            dy = static_cast<int32_t>(dy0 + ((sty * k) >> 16));
        }
        const int64_t d2 = Sq(dx) + Sq(dy);
        if (d2 > limit) continue;
        const int64_t reach = ISqrt(static_cast<uint64_t>(d2));
        const uint8_t aimAngle = CShipMotion::AngleTo(dx, dy);
        bool blocked = false;
        for (uint16_t m = firstActorSide1; m != SCENE_NONE && m < nextSlot.size() && !blocked;
             m = nextSlot[m]) {
            const CShipActor* own = GetActor(m);
            if (!own) continue;
            const int32_t ox = own->motion.IntX() - tx, oy = own->motion.IntY() - ty;
            int32_t a = static_cast<uint8_t>(CShipMotion::AngleTo(ox, oy) - aimAngle);
            // Folds the difference into 0 to 128, the shorter way round the circle: 250 becomes 6.
            if (a > 128) a = 256 - a;
            const int64_t r = ISqrt(static_cast<uint64_t>(Sq(ox) + Sq(oy)));
            // The masking angle narrows with distance: at r = 400 it is 10 of 256 parts of a
            // circle. Below 32 it is 128, which covers all directions and also avoids dividing by
            // zero.
            const int64_t tol = r < 32 ? 128 : 4000 / r;
            if (a <= tol && r >= reach - 80) blocked = true;
        }
        // A masked ship leaves the limit unchanged, so one farther off can still be chosen.
        if (blocked) continue;
        target = a;
        limit = d2;
        aimX = tx + dx;
        aimY = ty + dy;
    }
    if (!target) return;
    const int32_t d = static_cast<int32_t>(ISqrt(static_cast<uint64_t>(limit)));
    const int32_t base = towerState[t] * 90;
    // Damage falls evenly with distance. State 10 gives a base of 900, which is 450 at distance
    // 360 and 0 at 720.
    int32_t damage = base - (base * d) / 720;
    const uint8_t level = g_GameSettings.detail4;
    // Level 0 works against a human on either side and level 2 for him. With 450 damage and a
    // human attacker, level 0 gives 495 and level 2 gives 427. If both owners are human, the two
    // corrections follow one another.
    if (IsHumanMerchant(sideOwner[0])) {
        if (level == 0) damage = damage * 11 / 10;
        if (level == 2) damage = damage * 19 / 20;
    }
    if (IsHumanMerchant(sideOwner[1])) {
        if (level == 0) damage = damage * 19 / 20;
        if (level == 2) damage = damage * 11 / 10;
    }
    // At full range the damage can be 0; the shot still carries a power of at least 1.
    const int32_t power = std::max(damage * 28, 1);
    // The shot starts 17 to the side and 17 up or down from the tower's centre, toward the target.
    const int32_t sx = aimX < tx ? tx - 17 : tx + 17;
    const int32_t sy = aimY < ty ? ty - 17 : ty + 17;
    // Set before a shot slot is sought, so the tower has to reload even when no slot is free.
    towerReload[t] = 150;
    // In fast mode no shot flies: the target takes the damage at once.
    if (fastMode) {
        target->TakeDamage(power, -1, 3);
        return;
    }
    const uint16_t shot = AllocShotSlot();
    if (shot == SCENE_NONE) return;
    projectiles[shot] = std::make_unique<CProjectile>(
        shot, static_cast<int16_t>(aimX), static_cast<int16_t>(aimY), static_cast<int16_t>(sx),
        static_cast<int16_t>(sy), power, 1, this, 1, 0xFFFF, 28);
    // The view's vertical scale is 11/17 of the battle's, so y = 170 is given as 110.
    if (IsShown()) ViewNotify().BattleSound(61020, tx, ty * 11 / 17);
}

// Checks whether a shot's next stretch of flight cuts one of the four edges of the tower's
// diamond. An emptied shot slot or a fallen tower gives false, and onCollision relies on that
// before using the shot.
bool CShownSeaBattle::ShotCrossesTower(uint16_t p, uint8_t t) const {
    if (p >= projectiles.size() || !projectiles[p] || t >= TOWN_TOWERS || towerX[t] == -1) return false;
    const CProjectile& s = *projectiles[p];
    // Dividing by 65536 drops the fraction, so a moving shot's path is made one unit longer: a
    // speed of 5.2 becomes 5 and then 6. No movement stays 0. In fast mode the stretch is
    // multiplied by 16.
    auto lengthen = [](int32_t v) { return v > 0 ? v + 1 : v < 0 ? v - 1 : 0; };
    const int32_t m = fastMode ? 16 : 1;
    const int32_t x0 = s.posX >> 16, y0 = s.posY >> 16;
    const int32_t x1 = x0 + lengthen(s.velX / 65536) * m, y1 = y0 + lengthen(s.velY / 65536) * m;
    const int32_t cx = towerX[t], cy = towerY[t];
    const int32_t px[4] = {cx - 34, cx, cx + 34, cx}, py[4] = {cy, cy - 34, cy, cy + 34};
    for (int i = 0; i < 4; ++i)
        if (townbattle::SegmentsCross(x0, y0, x1, y1, px[i], py[i], px[(i + 1) % 4], py[(i + 1) % 4]))
            return true;
    return false;
}

// Takes damage off a tower and fells it when nothing is left; damage equal to the remaining hit
// points is enough. Felling schedules the map event, shows the collapse and withdraws the tower
// from the collision world.
void CShownSeaBattle::DamageTower(uint8_t t, int32_t damage) {
    if (t >= TOWN_TOWERS || towerHitPoints[t] == 0) return;
    if (towerHitPoints[t] > damage) {
        towerHitPoints[t] -= damage;
        return;
    }
    // The tower is looked up again by its cell, and without a matching building or nest unit no
    // event is scheduled, though the tower still falls in the battle.
    bool found = false;
    if (!IsNest()) {
        const CTown* town = g_World.GetTown(location);
        uint32_t guard = 0;
        for (uint32_t e = town ? town->defencesHead : 0xFFFF;
             town && e < town->buildingCount && guard++ < town->buildingCount;) {
            const BuildingEntry* b = town->GetBuildingEntry(e);
            if ((b->type == '0' || b->type == '1') && b->x == towerCol[t] && b->y == towerRow[t]) {
                found = true;
                break;
            }
            e = b->next;
        }
    } else {
        const uint8_t ns = static_cast<uint8_t>(254 - location);
        const CPirateNest* nest = ns < PIRATE_NEST_SLOTS ? g_FleetManager.townAttacks[ns].get() : nullptr;
        uint32_t guard = 0;
        for (size_t u = 0; nest && u < nest->units.size() && guard++ < nest->units.size();
             u = nest->units[u].next) {
            const NestUnit& unit = nest->units[u];
            if ((unit.kind == NEST_UNIT_TOWER || unit.kind == NEST_UNIT_STRONG_TOWER) &&
                unit.x == towerCol[t] && unit.y == towerRow[t]) {
                found = true;
                break;
            }
        }
    }
    if (found) {
        if (ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_TURMFEUER)) {
            e->SetU16(8, 0xFFFF);
            e->SetU16(10, 0);
            e->SetU16(12, towerCol[t]);
            e->SetU16(14, towerRow[t]);
            e->SetU8(16, location);
            e->SetU8(17, 1);
        }
        // In a network game the event is dispatched at once instead of waiting in the queue.
        if (g_Session.IsNetworked()) g_EventQueue.Dispatch(g_World.tick);
    }
    if (IsShown()) {
        // The tower falls in one run of its collapse figure.
        const int32_t vx = towerX[t], vy = towerY[t] * 11 / 17;
        ViewNotify().SpawnBattleFigure(vx << 16, vy << 16, 18, 0x400030, 32);
        ViewNotify().BattleSound(61100, vx, vy);
    }
    // Position and hit points are cleared after the collapse was drawn from them. Removing the box
    // ends further collisions, and SCENE_NONE prevents a second removal.
    towerX[t] = -1;
    towerHitPoints[t] = 0;
    if (towerObject[t] != SCENE_NONE) removeObjectFromColl(towerObject[t]);
    towerObject[t] = SCENE_NONE;
    lastEventKind = 1;
}

// Overlaps arrive in both orders, so a pair is handled from one end: a hull against anything, or a
// tower against a shot. The reverse order of a tower and a shot is ignored, otherwise one shot
// would be dealt with twice.
void CShownSeaBattle::onCollision(uint16_t objA, uint16_t objB) {
    if (objA >= collCapacity || objB >= collCapacity) return;
    const uint8_t ka = collKind[objA], kb = collKind[objB];
    if (ka == COLL_HULL) {
        const CShipActor* A = GetActor(collOwner[objA]);
        if (!A || (A->flags & ACTOR_GONE)) return;
        if (kb == COLL_TOWN_AREA) {
            PushOffLand(collOwner[objA]);
            return;
        }
        // Ships are not stopped by towers; other hull pairs go to the common battle rules.
        if (kb == COLL_TOWER) return;
        CSeaBattle::onCollision(objA, objB);
        return;
    }
    if (ka != COLL_TOWER || kb != COLL_SHOT) return;
    const uint8_t t = static_cast<uint8_t>(collOwner[objA]);
    const uint16_t p = collOwner[objB];
    // Overlapping boxes are not yet a hit. This also rejects a shot slot already emptied earlier
    // in the sweep, which makes the dereference below valid.
    if (t >= TOWN_TOWERS || !ShotCrossesTower(p, t)) return;
    CProjectile& shot = *projectiles[p];
    const uint16_t shooter = shot.shooter;
    if (shooter != 0xFFFF) {
        const CShipActor* from = GetActor(shooter);
        const uint8_t side = from ? SideOf(*from) : 0;
        if (hitCount[side] < 127) ++hitCount[side];
        // All flying shots of this ship forget their shooter, so a salvo raises the hit count
        // once: if six shots strike, the first counts and the other five carry 0xFFFF.
        for (auto& q : projectiles)
            if (q && q->shooter == shooter) q->shooter = 0xFFFF;
    }
    const int32_t power = shot.power;
    // Copied before DamageTower, which sets towerX to -1 when the tower falls; the effects below
    // still need the place.
    const int16_t tx = towerX[t], ty = towerY[t];
    DamageTower(t, power);
    if (pirateSides == 1) RaiseCaptureLevel(14);
    if (IsShown()) {
        const int32_t vx = tx, vy = ty * 11 / 17;
        ViewNotify().SpawnBattleFigure(vx << 16, vy << 16, 18, 0x100020, 32);
        ViewNotify().BattleSound(61090, vx, vy);
        // One splinter for each 2800 of power and at least one: a power of 14000 throws five.
        const int32_t splinters = std::max(power / 2800, 1);
        for (int32_t i = 0; i < splinters; ++i) {
            const uint32_t r = static_cast<uint32_t>(crt::rand());
            ViewNotify().SpawnBattleFigure(vx << 16, vy << 16, 19, r, static_cast<uint8_t>(r));
        }
    }
    // The shot is spent. This comes last because `shot` refers to the object destroyed here.
    projectiles[p].reset();
}

// The extra size stands for what Save writes ahead of the base record, the location and four
// fields per tower, and must change with it.
uint32_t CShownSeaBattle::GetSaveSize() const {
    return CSeaBattle::GetSaveSize() + TOWN_BATTLE_SAVE_EXTRA;
}

// Load reads these fields in the same order before the base record. Positions, tower states and
// boxes are not written, since Load and RunSteps restore them.
void CShownSeaBattle::Save(ByteWriter& out) const {
    out.Put(location);
    for (uint8_t t = 0; t < TOWN_TOWERS; ++t) {
        out.Put(towerHitPoints[t]);
        out.Put(towerCol[t]);
        out.Put(towerRow[t]);
        out.Put(towerReload[t]);
    }
    if (outriggerLostCountdown == 0) {
        CSeaBattle::Save(out);
        return;
    }
    // A player who had lost his outrigger was leaving the battle to the computer: the saved
    // record says so, the running battle stays as it is.
    const uint8_t keep = computerControlled[1];
    auto* self = const_cast<CShownSeaBattle*>(this);
    self->computerControlled[1] = 1;
    CSeaBattle::Save(out);
    // Put back at once, since the battle goes on after saving.
    self->computerControlled[1] = keep;
}

// Reads the town part, checks it, and only then loads the common part. Tower positions stay unset
// until RunSteps has done the pending layout.
bool CShownSeaBattle::Load(ByteReader& in, uint32_t version) {
    in.Get(location);
    for (uint8_t t = 0; t < TOWN_TOWERS; ++t) {
        in.Get(towerHitPoints[t]);
        in.Get(towerCol[t]);
        in.Get(towerRow[t]);
        in.Get(towerReload[t]);
        towerState[t] = 10;
        towerFire[t] = 0;
        nextSmokeTime[t] = 0;
        towerObject[t] = SCENE_NONE;
        // A negative value would pass the tests for zero and be treated as a standing tower.
        if (towerHitPoints[t] < 0) towerHitPoints[t] = 0;
    }
    // The countdown is not in the save; Save has recorded side 1 as computer controlled instead.
    outriggerLostCountdown = 0;
    relayoutPending = 1;
    reinforcementConvoys.clear();
    if (!in.Ok()) {
        loadFailed = true;
        return false;
    }
    // A location that is no town must lead to a nest slot below PIRATE_NEST_SLOTS, as it is used
    // to find the nest's record.
    if (location >= g_World.townCount && 254 - location >= static_cast<int>(PIRATE_NEST_SLOTS)) {
        loadFailed = true;
        return false;
    }
    if (!CSeaBattle::Load(in, version)) return false;
    // Actors already created above were made through NewActor; their grids start empty.
    return true;
}
