/*
 * Owns the running sea battles in a fixed set of slots, paces them against real time and remembers
 * which ships recently sighted each other. RunBattleClock turns elapsed milliseconds into a step
 * count and sends it as a session command; RunSteps advances the battles and permits the next
 * command through readyForSteps. slotsInUse is one past the last filled slot and bounds several
 * loops, so it has to follow every change of the array. Destroying a battle settles it, unless
 * loadFailed was set on it first.
 */
#include "seabattle/BattleTable.h"

#include "2DLib/FrameClock.h"
#include "commands/ByteStream.h"
#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "seabattle/TownBattle.h"
#include "world/ViewNotify.h"
#include "world/World.h"
#include "world/NameLists.h"

#include <cstring>

namespace {
// Player ids of zero and below count as the host.
bool IsHost() {
    return g_Session.localPlayerId <= 0;
}
std::string Txt(const char* s) {
    return s ? s : "";
}
// Upper limit for ship numbers used as row index, so that a bad number cannot make the sight table
// grow without bound.
constexpr uint32_t kMaxSightRows = 65536;
} // namespace

CBattleTable::CBattleTable() : lastStepTime(0) {}

CBattleTable::~CBattleTable() {
    // At exit the world the battles would settle with may be gone: only tear down.
    for (auto& b : battles)
        if (b) b->loadFailed = true;
    // A second pass, so that every battle is marked before the first one is destroyed.
    for (auto& b : battles)
        b.reset();
}

// Takes the lowest free slot, or returns BATTLE_NONE when all are taken. Filling a gap below
// slotsInUse leaves that count unchanged.
uint8_t CBattleTable::CreateBattle() {
    for (uint8_t i = 0; i < BATTLE_SLOTS; ++i) {
        if (battles[i]) continue;
        battles[i] = std::make_unique<CSeaBattle>(i);
        if (slotsInUse < i + 1) slotsInUse = static_cast<uint8_t>(i + 1);
        return i;
    }
    return BATTLE_NONE;
}

// Same slot search as CreateBattle, but for the derived type that FindTownBattle casts to.
uint8_t CBattleTable::CreateShownBattle() {
    for (uint8_t i = 0; i < BATTLE_SLOTS; ++i) {
        if (battles[i]) continue;
        battles[i] = std::make_unique<CShownSeaBattle>(i);
        if (slotsInUse < i + 1) slotsInUse = static_cast<uint8_t>(i + 1);
        return i;
    }
    return BATTLE_NONE;
}

// Trims empty slots off the end and ignores which slot was freed. With slots 0, 1 and 3 filled,
// freeing 3 lowers the count from 4 to 2. The slot must already be empty when this runs.
void CBattleTable::ReleaseSlot(uint8_t) {
    while (slotsInUse > 0 && !battles[slotsInUse - 1])
        --slotsInUse;
}

void CBattleTable::DestroyBattle(uint8_t slot) {
    if (slot >= BATTLE_SLOTS || !battles[slot]) return;
    // The battle is taken out of the table first, so the slot is free and the count is right while
    // its destructor settles it.
    std::unique_ptr<CSeaBattle> doomed = std::move(battles[slot]);
    ReleaseSlot(slot);
    doomed.reset(); // the destructor settles the battle
}

// Picks a battle with a side that is not computer controlled. In a networked game any such battle
// will do; otherwise that side must belong to the merchant. The search does not stop at a hit, so
// the highest matching slot wins.
void CBattleTable::ShowPlayerBattle(uint8_t merchant) {
    if (shownBattle != BATTLE_NONE) return;
    for (uint8_t s = 0; s < BATTLE_SLOTS; ++s) {
        const CSeaBattle* b = battles[s].get();
        if (!b) continue;
        for (uint8_t i = 0; i < b->participantCount; ++i) {
            const bool computer = b->computerControlled[b->participantSide[i] & 1] != 0;
            if (computer) continue;
            if (g_Session.IsNetworked() || b->sideOwner[i] == merchant) shownBattle = s;
        }
    }
    CSeaBattle* b = GetBattle(shownBattle);
    if (!b) return;
    b->EnterView();
    b->PlaceObstaclesInView();
    b->CreateOverlaySprites();
}

void CBattleTable::LeaveShownBattle() {
    if (shownBattle == BATTLE_NONE) return;
    // The number is cleared here only if the slot no longer holds a battle.
    if (CSeaBattle* b = GetBattle(shownBattle))
        b->LeaveShownView();
    else
        shownBattle = BATTLE_NONE;
}

void CBattleTable::ShowBattleInfo(uint8_t slot) {
    // Finishes off a box that was closed in the meantime. Otherwise battleBoxOpen would still be
    // set and the next test would turn the request away.
    if (g_Session.IsNetworked()) CountDownRecentSights(false);
    const CSeaBattle* b = GetBattle(slot);
    if (!b || b->over || battleBoxOpen) return;
    detailBoxBattle = slot;
    const uint16_t local = g_Session.localMerchantIndex;
    // Index of the local merchant among the participants; -1 means he is an onlooker, which
    // decides the layout of the text below.
    int32_t own = -1;
    for (uint8_t i = 0; i < b->participantCount && own < 0; ++i)
        if (b->sideOwner[i] == local) own = i;
    // The names of one side's chain of ships whose owner passes the test.
    auto names = [&](uint8_t side, auto pass) {
        std::string out;
        const uint16_t count = g_FleetManager.GetShipCount();
        // A lone ship's link belongs to other lists: only a convoy's chain is followed.
        const bool chain = g_FleetManager.GetConvoy(b->convoy[side & 1]) != nullptr;
        // Limits the walk to the number of ships, so a chain that loops back on itself still ends.
        uint32_t guard = 0;
        for (uint32_t sh = b->firstShip[side & 1]; sh < count && guard++ < count;
             sh = chain ? g_FleetManager.GetShip(static_cast<uint16_t>(sh))->next : count) {
            const CShip* ship = g_FleetManager.GetShip(static_cast<uint16_t>(sh));
            if (!pass(ship->owner)) continue;
            // strnlen bounds the read, so a name that fills its whole field without a terminator
            // is copied correctly.
            out += std::string(ship->name, strnlen(ship->name, SHIP_NAME_SIZE)) + "\n";
        }
        return out;
    };
    // The owner of a side is that of its head ship's actor; without a usable actor the side counts
    // as pirates.
    auto ownerOfSide = [&](uint8_t side) -> uint16_t {
        const CShipActor* a = b->GetActor(b->SideHead(side));
        return a && a->side < b->participantCount ? b->sideOwner[a->side] : BATTLE_OWNER_PIRATES;
    };
    detailText = "\\f1_\n\\c\\f3_Sea battle\n\\l\\f1_";
    if (own >= 0) {
        const uint8_t side = b->participantSide[own] & 1, enemy = static_cast<uint8_t>(side ^ 1);
        detailText += "\n\\f0_Own ships:\n\\f1_";
        detailText += names(side, [&](uint16_t o) { return o == local; });
        // Ships on the player's side that belong to others get their own heading, which is left
        // out if there are none.
        const std::string escort = names(side, [&](uint16_t o) { return o != local; });
        if (!escort.empty()) detailText += "\n\\f0_Escort:\n\\f1_" + escort;
        const uint16_t enemyOwner = ownerOfSide(enemy);
        detailText += "\n\\f0_Enemy ships:\n\\f1_";
        detailText += names(enemy, [&](uint16_t o) { return o == enemyOwner; });
    } else {
        // For an onlooker side 0 is listed as the convoy and side 1 as the enemy, with his own
        // ships named separately on either side.
        const uint16_t o0 = ownerOfSide(0), o1 = ownerOfSide(1);
        detailText += "\n\\f0_Convoy leader:\n\\f1_";
        detailText += names(0, [&](uint16_t o) { return o == o0; });
        const std::string own0 = names(0, [&](uint16_t o) { return o == local; });
        if (!own0.empty()) detailText += "\n\\f0_Own ships:\n\\f1_" + own0;
        detailText += "\n\\f0_Enemy ships:\n\\f1_";
        detailText += names(1, [&](uint16_t o) { return o == o1; });
        const std::string own1 = names(1, [&](uint16_t o) { return o == local; });
        if (!own1.empty()) detailText += "\n\\f0_Own ships:\n\\f1_" + own1;
    }
    // A player of the battle can take command from here, as from the announcement.
    ViewNotify().ShowBattleBox(detailText.c_str(), own >= 0 ? "Steer manually" : nullptr, 0, 1.375f, 200);
    // These two flags make CountDownRecentSights(false) watch the box until it is closed.
    detailBoxShown = 1;
    battleBoxOpen = 1;
}

// Does two separate jobs. With tick set it ages the sightings by one; without it, it looks after
// the battle info box.
void CBattleTable::CountDownRecentSights(bool tick) {
    if (tick) {
        if (sightRows.empty()) return;
        bool any = false;
        for (SightRow& row : sightRows) {
            auto& e = row.entries;
            for (size_t i = 0; i < e.size();) {
                if (e[i].countdown <= 1) {
                    // The last entry fills the gap and the index stays put, so the moved entry is
                    // examined in the same pass. An entry that starts at 255 is dropped on the
                    // 255th tick.
                    e[i] = e.back();
                    e.pop_back();
                } else {
                    --e[i].countdown;
                    ++i;
                }
            }
            any = any || !e.empty();
        }
        if (!any) {
            // A row's index is its ship number, so single empty rows have to stay; the table is
            // freed once all of them are empty.
            sightRows.clear();
            sightRows.shrink_to_fit();
        }
        return;
    }
    if (!detailBoxShown) return;
    CSeaBattle* b = GetBattle(detailBoxBattle);
    CViewNotify& view = ViewNotify();
    if (view.BattleBoxVisible()) {
        // The box stays as long as its battle exists. If the battle has gone, the box is closed
        // with it.
        if (b) return;
        view.CloseBattleBox();
    } else if (b && view.BattleBoxResult() == 10) {
        b->TakeCommand();
    }
    detailBoxShown = 0;
    battleBoxOpen = 0;
}

// Records one direction only, that ship has sighted other. A known pair gets its countdown set
// anew instead of a second entry.
void CBattleTable::AddRecentSight(uint32_t ship, uint32_t other, uint8_t countdown) {
    if (ship < sightRows.size()) {
        for (SightEntry& e : sightRows[ship].entries)
            if (e.otherShip == other) {
                e.countdown = countdown;
                return;
            }
    } else {
        if (ship >= kMaxSightRows) return;
        const uint32_t count = static_cast<uint32_t>(sightRows.size());
        // Grows in blocks of 100 until the row exists: from an empty table, ship 250 gives 0 + 200
        // + 100 = 300 rows.
        sightRows.resize(count + 100 * ((ship - count) / 100) + 100);
    }
    auto& e = sightRows[ship].entries;
    if (e.size() == e.capacity()) e.reserve(e.capacity() + 10);
    e.push_back({other, countdown});
}

// Notes every pair of ships in both directions, so convoys of 3 and 2 ships make 12 entries at
// most. The two counters end the walk if a chain loops.
void CBattleTable::AddConvoySightings(uint16_t convoyA, uint16_t convoyB) {
    const CConvoy* a = g_FleetManager.GetConvoy(convoyA);
    const CConvoy* b = g_FleetManager.GetConvoy(convoyB);
    if (!a || !b) return;
    const uint16_t count = g_FleetManager.GetShipCount();
    uint32_t ga = 0;
    for (uint16_t x = a->firstShip; x < count && ga++ < count; x = g_FleetManager.GetShip(x)->next) {
        uint32_t gb = 0;
        for (uint16_t y = b->firstShip; y < count && gb++ < count; y = g_FleetManager.GetShip(y)->next) {
            AddRecentSight(x, y, 255);
            AddRecentSight(y, x, 255);
        }
    }
}

// Reads the row of ship alone; the opposite direction needs a call with the arguments swapped.
bool CBattleTable::HasNoRecentSight(uint32_t ship, uint32_t other) const {
    if (ship >= sightRows.size()) return true;
    for (const SightEntry& e : sightRows[ship].entries)
        if (e.otherShip == other) return false;
    return true;
}

uint32_t CBattleTable::ComputeShipSpeed(uint16_t index) {
    static const int32_t kBase[4] = {693, 693, 578, 578};
    CShip* ship = g_FleetManager.GetShip(index);
    // Besides a missing ship this catches zero capacity and zero maximum condition, which are
    // divisors below.
    if (!ship || ship->capacity == 0 || ship->maxCondition == 0) return 1;
    // A full load costs 614 parts of 4096, about 15 percent. For type 0 that lowers 693 to 589.
    const int64_t L = static_cast<int64_t>(ship->load) * 614 / ship->capacity;
    int64_t s = ((4096 - L) * kBase[ship->type & 3]) >> 12;
    int64_t C = static_cast<int64_t>(ship->condition) * 179 / ship->maxCondition + 113;
    // Condition counts only between these limits. An undamaged ship reaches 179 + 113 = 292 and is
    // cut to 256, so the fully loaded type 0 ship ends at 256 * 589 >> 10 = 147.
    C = C < 166 ? 166 : C > 256 ? 256 : C;
    s = (C * s) >> 10;
    // A skillA of 255 adds a tenth: 147 becomes 161.
    if (const PersonRecord* cap = g_FleetManager.GetPerson(ship->captain))
        s = s * (cap->skillA + 2550) / 2550;
    return s < 0 ? 0 : static_cast<uint32_t>(s);
}

// A battle the ship takes part in decides the name first. Outside battles it is the captain of the
// convoy leader, or the ship's own captain if it has no leader.
std::string CBattleTable::GetPirateName(uint16_t ship) const {
    for (uint8_t s = 0; s < slotsInUse; ++s) {
        const CSeaBattle* b = battles[s].get();
        if (!b || !b->FindActorOfShip(ship)) continue;
        // 255 in both fields means that the battle carries no pirate name.
        if (b->pirateFirstName == 255 && b->pirateFamilyName == 255) return "Unknown pirate";
        return "Pirate " + Txt(g_NameLists.GetFirstName(b->pirateFirstName)) + " " +
               Txt(g_NameLists.GetFamilyName(b->pirateFamilyName));
    }
    CShip* sh = g_FleetManager.GetShip(ship);
    if (!sh) return "Unknown pirate";
    if (const CConvoy* cv = g_FleetManager.GetConvoy(sh->convoy))
        if (CShip* leader = g_FleetManager.GetShip(cv->leader)) sh = leader;
    if (const PersonRecord* p = g_FleetManager.GetPerson(sh->captain))
        return "Pirate " + Txt(g_NameLists.GetFirstName(p->firstName)) + " " +
               Txt(g_NameLists.GetFamilyName(p->familyName));
    return "Unknown pirate";
}

void CBattleTable::GetWind(uint8_t& direction, uint8_t& strength) const {
    if (const CSeaBattle* b = GetBattle(shownBattle)) {
        direction = b->windDirection;
        strength = b->windStrength;
        return;
    }
    // No battle shown: a light breeze from the west (the harbour scene asks its own wind).
    direction = 64;
    strength = 5;
}

uint8_t CBattleTable::FindTownBattle(uint8_t location, uint8_t owner) const {
    for (uint8_t s = 0; s < slotsInUse; ++s) {
        const CSeaBattle* b = battles[s].get();
        if (!b || !b->IsTownBattle() || b->over) continue;
        // The cast relies on the IsTownBattle test above. The owner compared is that of the first
        // participant.
        if (static_cast<const CShownSeaBattle*>(b)->location == location && b->sideOwner[0] == owner)
            return s;
    }
    return BATTLE_NONE;
}

void CBattleTable::Reset() {
    // The game the battles belong to is being put away: they are torn down, never settled, or
    // a decided one would pay out into the fleet of the next game or of a loaded one.
    for (auto& b : battles)
        if (b) b->loadFailed = true;
    // Goes through all slots instead of stopping at slotsInUse, which DestroyBattle lowers along
    // the way.
    for (uint8_t s = 0; s < BATTLE_SLOTS; ++s)
        DestroyBattle(s);
    shownBattle = BATTLE_NONE;
    slotsInUse = 0;
    detailBoxShown = 0;
    battleBoxOpen = 0;
    sightRows.clear();
    sightRows.shrink_to_fit();
    lastStepTime = 0xFFFFFFFFu;
    lastVideoTick = -1;
    readyForSteps = 1;
    detailText.clear();
}

// Must match what Save writes: 1 byte for the battle count, 4 for the row count and 4 for the
// video tick. A battle adds a kind byte, a filled row 8 bytes plus 8 per entry, so a row with two
// entries takes 24.
size_t CBattleTable::GetSaveSize() const {
    size_t size = 1 + 4 + 4;
    for (const auto& b : battles)
        if (b) size += 1 + b->GetSaveSize();
    for (const SightRow& row : sightRows)
        if (!row.entries.empty()) size += 8 + 8 * row.entries.size();
    return size;
}

// The slot numbers are not written. Load fills the slots from 0 upward, so gaps between battles
// close and a battle may come back under another number.
void CBattleTable::Save(ByteWriter& out) const {
    uint8_t n = 0;
    for (const auto& b : battles)
        n = static_cast<uint8_t>(n + (b ? 1 : 0));
    out.Put(n);
    for (const auto& b : battles) {
        if (!b) continue;
        out.Put(static_cast<uint8_t>(b->IsTownBattle() ? 1 : 0));
        b->Save(out);
    }
    uint32_t rows = 0;
    for (const SightRow& row : sightRows)
        rows += row.entries.empty() ? 0 : 1;
    out.Put(rows);
    for (uint32_t i = 0; i < sightRows.size(); ++i) {
        const auto& e = sightRows[i].entries;
        if (e.empty()) continue;
        out.Put(i);
        out.Put(static_cast<uint32_t>(e.size()));
        for (const SightEntry& s : e) {
            out.Put(s.otherShip);
            out.Put(s.countdown);
            // Pads an entry to 8 bytes; Load skips the same three and uses the size to check its
            // counts.
            out.PutZeros(3);
        }
    }
    out.Put(lastVideoTick);
}

// Starts from an empty table and ends with one on failure: battles read so far are marked so that
// they do not settle, then torn down.
bool CBattleTable::Load(ByteReader& in, uint32_t version) {
    Reset();
    const uint8_t n = in.Read<uint8_t>();
    bool ok = in.Ok();
    for (uint8_t i = 0; ok && i < n; ++i) {
        // Records before version 70 have no kind byte, and their battles load as the plain type.
        const uint8_t town = version >= 70 ? in.Read<uint8_t>() : 0;
        if (!in.Ok() || town > 1) {
            ok = false;
            break;
        }
        if (town)
            battles[i] = std::make_unique<CShownSeaBattle>(i);
        else
            battles[i] = std::make_unique<CSeaBattle>(i);
        slotsInUse = static_cast<uint8_t>(i + 1);
        if (!battles[i]->Load(in, version)) ok = false;
    }
    if (ok && version >= 51) {
        const uint32_t rows = in.Read<uint32_t>();
        // A row takes at least 8 bytes, so a count above a eighth of the remaining data cannot be
        // right and is refused before the loop. The entry count below is tested in the same way.
        if (!in.Ok() || rows > in.Remaining() / 8) ok = false;
        for (uint32_t r = 0; ok && r < rows; ++r) {
            const uint32_t ship = in.Read<uint32_t>(), count = in.Read<uint32_t>();
            if (!in.Ok() || ship >= kMaxSightRows || count > in.Remaining() / 8) {
                ok = false;
                break;
            }
            for (uint32_t e = 0; e < count; ++e) {
                const uint32_t other = in.Read<uint32_t>();
                const uint8_t cd = in.Read<uint8_t>();
                in.Skip(3);
                AddRecentSight(ship, other, cd);
            }
        }
        ok = ok && in.Ok();
    }
    int32_t videoTick = 0;
    if (ok && version >= SAVE_VERSION_RUNNING_BATTLES) {
        in.Get(videoTick);
        // A boast lies in the game's past, or the table was new (-1).
        ok =
            in.Ok() && videoTick >= -1 && (videoTick < 0 || static_cast<uint32_t>(videoTick) <= g_World.tick);
    }
    if (!ok) {
        for (auto& b : battles)
            if (b) b->loadFailed = true;
        Reset();
        return false;
    }
    slotsInUse = n;
    // A record of an older version lacks the ending pause of a decided battle: such a battle
    // finishes now. A newer one carries the pause, and the battle runs it out as it would have.
    if (version < SAVE_VERSION_RUNNING_BATTLES)
        for (uint8_t i = 0; i < n; ++i)
            if (battles[i]) battles[i]->Show(false);
    shownBattle = BATTLE_NONE;
    detailBoxShown = 0;
    battleBoxOpen = 0;
    // The battle clock starts now, so time spent before or during loading is not turned into
    // steps.
    lastStepTime = g_FrameClock.Now();
    lastVideoTick = videoTick;
    readyForSteps = 1;
    return true;
}

// Asks for battle time if at least one battle is not in fast mode. Unless forced, the host alone
// sends, or every machine would issue the same command.
void CBattleTable::SlowClockForBattle(bool force) {
    if (!force && !IsHost()) return;
    bool realTime = false;
    for (uint8_t s = 0; s < slotsInUse; ++s)
        if (battles[s] && !battles[s]->fastMode) realTime = true;
    if (realTime && g_Session.GetTimeMode() != TIME_FLOW_BATTLE)
        g_Session.SendCommand(
            MakeTimeFlowMessage(TIME_FLOW_KEEP, TIME_FLOW_KEEP, TIME_FLOW_BATTLE, TIME_FLOW_KEEP));
}

void CBattleTable::RestoreClock(bool force) {
    if (!force && !IsHost()) return;
    // One battle outside fast mode is enough to keep battle time running.
    for (uint8_t s = 0; s < slotsInUse; ++s)
        if (battles[s] && !battles[s]->fastMode) return;
    if (g_Session.GetTimeMode() == TIME_FLOW_BATTLE)
        g_Session.SendCommand(
            MakeTimeFlowMessage(TIME_FLOW_KEEP, TIME_FLOW_KEEP, TIME_FLOW_NORMAL, TIME_FLOW_KEEP));
}

void CBattleTable::RunBattleClock() {
    CountDownRecentSights(false);
    // Allows one advance command at a time; RunSteps opens the gate again.
    if (!readyForSteps) return;
    const uint32_t now = g_FrameClock.Now();
    // The signed difference stays correct when the unsigned millisecond clock wraps around.
    int64_t e = static_cast<int32_t>(now - lastStepTime);
    const uint32_t mode = g_Session.GetTimeMode();
    // Outside fast time a long frame counts as 100 ms at most, which is two steps before scaling,
    // so a stall does not make the battle jump ahead.
    if (mode != TIME_FLOW_FAST && e > 100)
        e = 100;
    else
        e = e < 0 ? 0 : e > 100000 ? 100000 : e;
    int64_t k = e / 40;
    // Scales the steps to the speed of the game: 3375 ms per tick leaves k as it is, and half of
    // that doubles it. A zero setting skips the division.
    if (mode == TIME_FLOW_FAST)
        k = g_Session.fastMsPerTick ? k * 3375 / g_Session.fastMsPerTick : k;
    else if (mode == TIME_FLOW_NORMAL && !g_Session.IsNetworked())
        k = g_Session.normalMsPerTick ? k * 3375 / g_Session.normalMsPerTick : k;
    if (k > BATTLE_STEPS_MAX) k = BATTLE_STEPS_MAX;
    if (k > 0) {
        g_Session.SendCommand(MakeBattleAdvanceCommand(static_cast<uint32_t>(k)));
        readyForSteps = 0;
    }
    // Carries the unused rest over. With 95 ms elapsed and two unscaled steps the clock is set to
    // now - 15, so those 15 ms count next time.
    lastStepTime = static_cast<uint32_t>(now - e + 40 * k);
}

void CBattleTable::RunSteps(uint16_t steps) {
    for (uint8_t s = 0; s < slotsInUse; ++s) {
        CSeaBattle* b = battles[s].get();
        // A countdown of 0xFFFF leaves the battle out of the stepping.
        if (b && b->decisionCountdown[0] != 0xFFFF) b->RunSteps(steps);
    }
    // The steps may have changed which battles need real time, so the clock is checked again: in
    // battle time for going back to normal, otherwise for slowing down.
    if (g_Session.GetTimeMode() == TIME_FLOW_BATTLE)
        RestoreClock(false);
    else
        SlowClockForBattle(false);
    readyForSteps = 1;
}
