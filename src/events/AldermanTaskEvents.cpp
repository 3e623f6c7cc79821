// The Alderman's tasks: found a settlement, build an overland road, hunt a pirate, destroy a
// pirate nest, make a town grow. Each task is one event that is offered, taken, begun, run and
// finished.
#include <algorithm>
#include <vector>

#include "commands/Session.h"
#include "events/AldermanTaskNeeds.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "fleet/Encounters.h"
#include "fleet/FleetManager.h"
#include "fleet/PersonRecord.h"
#include "fleet/PirateNest.h"
#include "fleet/Ship.h"
#include "seabattle/BattleTable.h"
#include "seabattle/TownBattle.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/TownSetup.h"
#include "world/ViewNotify.h"
#include "world/World.h"

using namespace world_events;

namespace {

// Written over the kind byte (offset 12) once a task has failed on its deadline. The entry then
// stays in the queue until its next pass, which reports the change and ends it.
constexpr uint8_t kFinished = 5;
constexpr uint8_t kOfficeType = 39;
constexpr uint8_t kFailInterruption = 30;
constexpr uint8_t kDoneInterruption = 31;
constexpr uint32_t kFailVideo = 36;
constexpr uint32_t kDoneVideo = 31;
constexpr uint32_t kRoadOfficeFlag = 0x8000;
constexpr uint32_t kGrownFlag = 0x100;
// Units of each of the four materials that one stretch of road uses up. Both the building step and
// the needs display multiply from this table.
constexpr uint8_t kSegmentNeeds[4] = {3, 4, 1, 2};

// The overland road between the two towns: the row of their letters in this order, or with
// `eitherOrder` in the other one too.
const OverlandPair* FindRoad(uint32_t townA, uint32_t townB, bool eitherOrder) {
    const CTown* a = TownAt(townA);
    const CTown* b = TownAt(townB);
    if (!a || !b) return nullptr;
    for (const OverlandPair& r : g_OverlandPairs)
        if ((r.letterA == a->letter && r.letterB == b->letter) ||
            (eitherOrder && r.letterB == a->letter && r.letterA == b->letter))
            return &r;
    // Null also stands for a pair of towns without a table row. BeginAldermanTask then takes a
    // fixed deadline, and GetAldermanTaskNeeds answers an empty result.
    return nullptr;
}

// Each material's stock is a 10-bit number: the low eight bits have a byte of their own from
// offset 20, and the top two share byte 19 with the other materials. For material 2, 600 units are
// 88 in byte 22 and the value 2 in bits 4 and 5 of byte 19.
uint32_t Delivered(const ScheduledEvent& e, uint32_t material) {
    return e.U8(20 + material) | (((e.U8(19) >> (2 * material)) & 3u) << 8);
}

void SetDelivered(ScheduledEvent& e, uint32_t material, uint32_t amount) {
    // Ten bits hold at most 1023. A larger amount would spill its high bits into the next
    // material's pair in byte 19.
    amount = std::min<uint32_t>(amount, 1023);
    e.SetU8(20 + material, static_cast<uint8_t>(amount));
    // Clears this material's two bits before putting in the new ones, so the other three stocks
    // keep their high parts.
    const uint8_t high =
        static_cast<uint8_t>((e.U8(19) & ~(3u << (2 * material))) | ((amount >> 8) << (2 * material)));
    e.SetU8(19, high);
}

PlayerMessage TaskLetter(uint8_t type, const ScheduledEvent& e, uint8_t kind, const CMerchant& m) {
    PlayerMessage letter = Letter(type, g_World.aldermanSeatTown);
    letter.SetU8(8, kind);
    const uint8_t stage = m.homeTown < MERCHANT_TOWNS ? m.careerStage[m.homeTown] : 0;
    // Packs rank and career stage into one byte, the stage from bit 5 upward: rank 3 at stage 2
    // gives 67. This holds as long as the rank stays below 32.
    letter.SetU8(9, static_cast<uint8_t>(m.GetRank() + 32 * stage));
    letter.SetU8(10, m.firstName);
    letter.SetU8(11, m.familyName);
    uint8_t first = 0, family = 0;
    g_World.GetAldermanNameIndices(first, family);
    letter.SetU8(12, first);
    letter.SetU8(13, family);
    // Bytes 14 and 15 depend on the kind of task, and Complete reads them back from the finished
    // letter for its video. A new kind has to fill them here.
    switch (kind) {
    case 0:
        letter.SetU8(14, e.U8(22));
        break;
    case 1:
        letter.SetU8(14, e.U8(16));
        letter.SetU8(15, e.U8(17));
        break;
    case 2:
        letter.SetU8(14, e.U8(18));
        letter.SetU8(15, e.U8(20));
        break;
    case 3:
        letter.SetU8(14, e.U8(17));
        break;
    default:
        letter.SetU8(14, e.U8(18));
        break;
    }
    return letter;
}

// Tells a human merchant that the task is lost; for others it does nothing. It leaves the event
// alone, so the caller has to end or reschedule it.
void Fail(uint32_t merchant, bool expired) {
    if (!IsHuman(merchant)) return;
    g_Session.RequestInterruption(static_cast<uint16_t>(merchant), 0, 0, g_World.aldermanSeatTown,
                                  kFailInterruption, static_cast<uint16_t>(merchant));
    // The interruption is requested for whichever human holds the task, but the video is shown
    // just on the machine where that merchant plays.
    if (merchant == LocalMerchant()) ViewNotify().EventVideo(kFailVideo, merchant, expired ? 0 : 1);
}

void Complete(const ScheduledEvent& e, uint32_t merchant) {
    CMerchant* m = MerchantAt(merchant);
    if (!m) return;
    const uint8_t kind = e.U8(12);
    bool reachedFour = false;
    // Founding a settlement counts as two steps towards eligibility, the other kinds as one. The
    // test for four runs after each step, so a founder going from 3 through 4 to 5 is still
    // noticed.
    for (int step = 0; step < (kind == 0 ? 2 : 1); ++step) {
        // Stops at 255, since a wrap to 0 would take away all the eligibility earned.
        if (m->aldermanEligible < 255) ++m->aldermanEligible;
        reachedFour |= m->aldermanEligible == 4;
    }
    // Bit 7 of the kind marks the letter of the task that brought the merchant to four.
    PlayerMessage letter =
        TaskLetter(BRIEFSINN_AUFGABEFERTIG, e, static_cast<uint8_t>(kind | (reachedFour ? 0x80 : 0)), *m);
    g_MessageQueue.Post(MESSAGE_TO_NEWS, letter);
    // Computer merchants appear in the news but get no letter, interruption or video.
    if (m->aiKind != 0) return;
    g_MessageQueue.Post(static_cast<int32_t>(merchant), letter);
    g_Session.RequestInterruption(static_cast<uint16_t>(merchant), 0, 0, g_World.aldermanSeatTown,
                                  kDoneInterruption, static_cast<uint16_t>(merchant));
    if (merchant == LocalMerchant()) {
        // Kinds 0 to 4 select videos 31 to 35, directly below the failure video 36.
        ViewNotify().EventVideo(kDoneVideo + kind, kind,
                                static_cast<uint32_t>(letter.U8(14) * 256 + letter.U8(15)));
        ViewNotify().LeagueTasksChanged();
    }
}

// Answers false when the town is missing, has no fitting plot or refuses the building. The road
// task ignores the answer and looks for the offices themselves with HasOffice.
bool PlaceOffice(uint32_t town) {
    CTown* t = TownAt(town);
    if (!t) return false;
    uint32_t x = 0, y = 0;
    if (!t->plotMap.FindPlot(x, y, kOfficeType, 0, 0)) return false;
    return t->PlaceBuilding(255, x, y, kOfficeType, 0) == 1;
}

bool HasOffice(const CTown& t) {
    uint32_t steps = 0;
    // The town's buildings form a chain of indices. The step counter ends the walk after
    // buildingCount entries even if the chain loops.
    for (uint32_t i = t.townBuildingsHead; i < t.buildingCount && steps++ < t.buildingCount;
         i = t.buildings[i].next)
        if (t.buildings[i].type == kOfficeType) return true;
    return false;
}

void NestPosition(uint32_t site, int32_t& x, int32_t& y) {
    // The remainder keeps any site byte inside the table.
    const TownMapInfo& info = townMapInfoTable[site % TOWN_SLOTS];
    x = info.approachX;
    y = info.approachY;
}

// The merchant's ship at the nest starts the fight there: a battle before the nest, or the
// running one of the same merchant joined.
bool StartNestFight(ScheduledEvent& e, uint16_t ship, uint8_t attack) {
    CFleetManager& fm = g_FleetManager;
    CPirateNest* nest = attack < PIRATE_NEST_SLOTS ? fm.townAttacks[attack].get() : nullptr;
    if (!nest) return false;
    // Nests are numbered as battle places downward from 254: attack slot 0 is place 254, slot 1 is
    // 253.
    const uint8_t place = static_cast<uint8_t>(254 - attack);
    const uint8_t owner = fm.ships[ship].owner;
    auto townBattle = [](uint8_t slot) -> CShownSeaBattle* {
        CSeaBattle* b = g_BattleTable.GetBattle(slot);
        return b && b->IsTownBattle() ? static_cast<CShownSeaBattle*>(b) : nullptr;
    };
    CShownSeaBattle* running = townBattle(g_BattleTable.FindTownBattle(place, owner));
    uint8_t slot = BATTLE_NONE;
    // Without a free battle slot the ship waits at the nest and tries again.
    if (!running && (slot = g_BattleTable.CreateShownBattle()) == BATTLE_NONE) return false;
    // This comes after the battle slot has been obtained. Done earlier, a full battle table would
    // leave the ship taken out of play with no battle to join.
    TakeIntoBattle(ship);
    const CConvoy* c = fm.GetConvoy(fm.ships[ship].convoy);
    // A ship in a convoy brings its leader into the battle. One without a convoy, or whose convoy
    // has no valid leader, goes in itself.
    const uint16_t leader = c && c->leader < fm.GetShipCount() ? c->leader : ship;
    if (running) {
        running->AddReinforcement(leader);
        return true;
    }
    // Remembers the ship that opened the battle, so that NestFightStep does not start another one
    // while it still lies at the nest.
    e.SetU16(20, ship);
    nest->Start();
    if (CShownSeaBattle* b = townBattle(slot)) b->SetUp(leader, place);
    return true;
}

// The task against a nest whose site the merchant has found: each of his ships that stops at
// the nest fights it. The next look comes sooner the nearer a ship is.
uint32_t NestFightStep(ScheduledEvent& e, CMerchant& m, uint8_t attack) {
    CFleetManager& fm = g_FleetManager;
    int32_t nx, ny;
    NestPosition(e.U8(17), nx, ny);
    // The remembered ship is forgotten once its number is invalid or it has left the nest's exact
    // position. It must therefore move away before it can open a fight again.
    const uint16_t stored = e.U16(20);
    if (stored != 0xFFFF &&
        (stored >= fm.GetShipCount() || fm.ships[stored].MapX() != nx || fm.ships[stored].MapY() != ny))
        e.SetU16(20, 0xFFFF);
    // The ships at the nest, gathered first: a fight takes them out of the merchant's chain.
    std::vector<uint16_t> atNest;
    uint32_t step = 31;
    uint32_t guard = 0;
    for (uint16_t s = m.firstShip; s < fm.GetShipCount() && guard++ <= fm.GetShipCount();
         s = fm.ships[s].nextOfOwner) {
        const CShip& ship = fm.ships[s];
        if (ship.state != SHIP_AT_SEA) continue;
        // Distances stay squared and are computed in 64 bits, so no root is needed and large map
        // coordinates cannot overflow.
        const int64_t dx = ship.MapX() - nx, dy = ship.MapY() - ny;
        const int64_t d = dx * dx + dy * dy;
        if (d == 0 && s != e.U16(20)) {
            atNest.push_back(s);
            continue;
        }
        // The limits are 8, 15 and 40 map units, giving waits of 1, 3 and 7 ticks; with no ship
        // that near it stays at 31. The remembered ship still at the nest has distance 0 and so
        // keeps the wait at 1.
        if (d < 64)
            step = 1;
        else if (d < 225)
            step = std::min<uint32_t>(step, 31 % 4);
        else if (d < 1600)
            step = std::min<uint32_t>(step, 31 % 8);
    }
    bool fought = false;
    // The state is tested again because an earlier fight in this loop may have taken a convoy
    // companion along. StartNestFight stands before the "or", so a fight already begun does not
    // keep the remaining ships from being tried.
    for (uint16_t s : atNest)
        if (fm.ships[s].state == SHIP_AT_SEA) fought = StartNestFight(e, s, attack) || fought;
    return fought ? 64 : step;
}

} // namespace

// Starts a task that has been taken: sets its deadline and target and sends the opening letters.
// Byte 12 is the kind, byte 13 the merchant, byte 15 the begun mark and the 32 bits at offset 8
// the deadline.
void BeginAldermanTask(uint16_t slot) {
    ScheduledEvent* e = g_EventQueue.GetEvent(slot);
    if (!e || e->type != EREIGNIS_ELDERMANNAUFGABE || e->U8(15)) return;
    // Marked before any work, so a second call for the same slot returns at once instead of
    // founding another town or repeating the letters.
    e->SetU8(15, 1);
    const uint32_t merchant = e->U8(13);
    CMerchant* m = MerchantAt(merchant);
    const uint32_t now = g_World.tick;
    switch (e->U8(12)) {
    case 0: {
        TownFoundingRecord record;
        record.businesses = e->U32(16);
        record.letter = e->U8(20);
        record.region = e->U8(21);
        // The new town is expected to take the next free number. Byte 22 keeps it, because the
        // handler later watches that town for its grown flag. This kind leaves the deadline as it
        // was stored.
        record.index = static_cast<uint8_t>(g_World.townCount);
        record.initial = 0;
        const uint8_t index = record.index;
        e->SetU8(22, index);
        if (g_World.AddTown(record)) {
            if (CTown* t = TownAt(index)) t->lordMayor = static_cast<uint8_t>(merchant);
            if (ScheduledEvent* wall = g_EventQueue.Schedule(now + 256, EREIGNIS_AUTO_MAUER_ERWEITERUNG))
                wall->SetU8(8, index);
        }
        break;
    }
    case 1: {
        CTown* a = TownAt(e->U8(16));
        CTown* b = TownAt(e->U8(17));
        if (a) a->buildingFlags |= kRoadOfficeFlag;
        if (b) b->buildingFlags |= kRoadOfficeFlag;
        const OverlandPair* road = FindRoad(e->U8(16), e->U8(17), true);
        // Time for the route plus half of it, rounded down, plus 20, in blocks of 256 ticks. A
        // duration of 7 gives 3 + 7 + 20 = 30 blocks, or 7680 ticks. Without a table row it is 620
        // blocks.
        const uint32_t deadline =
            road ? now + (road->duration / 2u + road->duration + 20u) * 256u : now + 158720;
        e->SetU32(8, deadline);
        if (m) {
            PlayerMessage letter = Letter(BRIEFSINN_LANDHANDEL, g_World.aldermanSeatTown);
            uint8_t first = 0, family = 0;
            g_World.GetAldermanNameIndices(first, family);
            letter.SetU8(8, first);
            letter.SetU8(9, family);
            letter.SetU8(10, e->U8(16));
            letter.SetU8(11, e->U8(17));
            letter.SetU8(12, static_cast<uint8_t>(merchant));
            const GameDate date = GetDateFromTick(deadline);
            letter.SetU8(13, date.day);
            // The month is sent as one running number counted from zero: May of 1300 is 12 * 1300
            // + 4 = 15604.
            letter.SetU16(14, static_cast<uint16_t>(12 * date.year + date.month - 1));
            g_MessageQueue.Post(static_cast<int32_t>(merchant), letter);
        }
        break;
    }
    case 2:
        // Setting the low eight bits moves the deadline to the last tick of its 256-tick block:
        // from tick 1000, 8680 becomes 8703.
        e->SetU32(8, (now + 7680) | 0xFF);
        break;
    case 3: {
        const uint32_t deadline = (now + 7680) | 0xFF;
        e->SetU32(8, deadline);
        // 0xFFFF means that no ship has opened a fight at the nest yet; NestFightStep relies on
        // this start value.
        e->SetU16(20, 0xFFFF);
        if (m) {
            int32_t x, y;
            NestPosition(e->U8(17), x, y);
            PlayerMessage pos = Letter(BRIEFSINN_PIRATENNESTPOS, g_World.aldermanSeatTown);
            pos.SetU16(8, 0);
            pos.SetU16(10, 0xFFFF);
            pos.SetU16(12, static_cast<uint16_t>(x));
            pos.SetU16(14, static_cast<uint16_t>(y));
            g_MessageQueue.Post(static_cast<int32_t>(merchant), pos);
            const uint8_t stage = m->homeTown < MERCHANT_TOWNS ? m->careerStage[m->homeTown] : 0;
            PlayerMessage info = Letter(BRIEFSINN_PIRATENNESTINFO, g_World.aldermanSeatTown);
            info.SetU16(8, static_cast<uint16_t>(stage * 256 + m->GetRank()));
            info.SetU16(10, static_cast<uint16_t>(m->firstName * 256 + m->familyName));
            const GameDate date = GetDateFromTick(deadline);
            info.SetU8(12, date.day);
            info.SetU8(13, static_cast<uint8_t>(date.month - 1));
            info.SetU16(14, date.year);
            g_MessageQueue.Post(static_cast<int32_t>(merchant), info);
        }
        break;
    }
    case 4: {
        e->SetU32(8, (now + TICKS_PER_YEAR) | 0xFF);
        const CTown* t = TownAt(e->U8(18));
        // The target is the present population plus 2000, rounded down to a full hundred: 3456
        // people give 5456 and so 5400.
        const uint16_t people = static_cast<uint16_t>((t ? t->population : 0) + 2000);
        e->SetU16(16, static_cast<uint16_t>(people / 100 * 100));
        break;
    }
    default:
        break;
    }
}

// Settles the pirate hunt aimed at this ship by writing its outcome to byte 22, which the task's
// own handler acts on at its next pass. The first matching task ends the search.
void CheckAldermanTaskConvoy(uint16_t ship, uint32_t merchant) {
    CEventQueue& queue = g_EventQueue;
    uint32_t steps = 0;
    for (uint16_t s = queue.GetHead(); s < queue.GetCapacity() && steps++ < queue.GetCapacity();
         s = queue.GetEvent(s)->next) {
        ScheduledEvent* e = queue.GetEvent(s);
        if (e->type != EREIGNIS_ELDERMANNAUFGABE || e->U8(12) != 2 || e->U16(16) != ship) continue;
        if (e->U8(13) >= g_World.merchantCount) {
            e->SetU8(12, kFinished);
        } else {
            const CShip* pirate = g_FleetManager.GetShip(ship);
            const PersonRecord* p = pirate ? g_FleetManager.GetPerson(pirate->captain) : nullptr;
            // Success needs the task's own merchant and a captain who still bears the names noted
            // in the task. A victory by someone else sets 2, which the handler treats as failure.
            const bool same =
                e->U8(13) == merchant && p && p->firstName == e->U16(18) && p->familyName == e->U16(20);
            e->SetU8(22, same ? 1 : 2);
        }
        return;
    }
}

// Runs one pass of a task. It answers 1 after moving the due tick forward and 0 when the task is
// over. The order matters: a missing merchant first, then the finished mark, the beginning, the
// deadline and last the work of each kind.
uint32_t HandleAldermanTaskEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint8_t kind = e->U8(12);
    const uint32_t merchant = e->U8(13);
    CMerchant* m = MerchantAt(merchant);
    const uint32_t now = g_World.tick;

    if (!m) {
        if (kind >= kFinished || !g_World.IsTaskStillOpen(slot)) return 0;
        // An untaken task waits in steps of 512 ticks while byte 14 climbs by 2. From 0 it takes
        // 32 passes, 16384 ticks, to get past 62; then a computer merchant is sought.
        if (e->U8(14) < 63) {
            e->SetU8(14, static_cast<uint8_t>(e->U8(14) + 2));
            e->due += 512;
            return 1;
        }
        uint32_t chosen = g_World.merchantCount;
        // The walk goes downward and overwrites the choice, so the qualifying merchant with the
        // lowest number wins. If there is none, the task ends.
        for (uint32_t i = g_World.merchantCount; i-- > 0;) {
            const CMerchant& c = g_World.merchants[i];
            if (c.aiKind != 0 && c.aldermanEligible >= 1 && c.aldermanEligible <= 3 &&
                static_cast<int16_t>(c.GetTotalReputation()) > 0)
                chosen = i;
        }
        if (chosen >= g_World.merchantCount) return 0;
        e->SetU8(13, static_cast<uint8_t>(chosen));
        // With the begun mark cleared, the next pass starts the task for its new holder.
        e->SetU8(15, 0);
        e->due += 768 + g_World.dayOfYear;
        return 1;
    }
    if (kind == kFinished) {
        ViewNotify().LeagueTasksChanged();
        return 0;
    }
    if (!e->U8(15)) {
        // The dispatching state is put back to what it was, not simply to true. The event is
        // fetched again afterwards because beginning a task can add events to the queue.
        const bool dispatching = queue.IsDispatching();
        queue.SetDispatching(false);
        BeginAldermanTask(slot);
        queue.SetDispatching(dispatching);
        e = queue.GetEvent(slot);
        e->due += 256;
        return 1;
    }
    // Tested before the goals, so a task whose goal is met but first looked at on or after the
    // deadline still fails. The branches below that want more time must move the deadline
    // themselves.
    if (e->due >= e->U32(8) && kind < kFinished) {
        m->LoseReputationInLeagueTowns();
        if (m->aiKind == 0) {
            g_MessageQueue.Post(static_cast<int32_t>(merchant),
                                TaskLetter(BRIEFSINN_AUFGABEIST_KO, *e, kind, *m));
            if (kind == 1) {
                // The road is offered again, with every material counted as delivered, open to anyone.
                const uint32_t due = e->due;
                uint8_t bytes[16];
                // The parameters are copied out before Schedule and nothing is read through the
                // old pointer after it until the event is fetched again. Keep that order, since
                // adding an event may change the queue's storage.
                std::copy(std::begin(e->params), std::end(e->params), bytes);
                if (ScheduledEvent* road = queue.Schedule(due + 1, EREIGNIS_ELDERMANNAUFGABE)) {
                    std::copy(std::begin(bytes), std::end(bytes), road->params);
                    road->SetU32(8, due + 47616);
                    // 255 leaves the road without a holder. The full bytes below make each stock
                    // 1023, its highest value.
                    road->SetU8(13, 255);
                    road->SetU8(19, 0xFF);
                    for (uint32_t i = 0; i < 4; ++i)
                        road->SetU8(20 + i, 0xFF);
                }
                e = queue.GetEvent(slot);
            }
            if (kind == 3) m->knownNestByte = 255;
            Fail(merchant, true);
        }
        // The failed entry stays for another 7168 ticks under the finished mark, and its deadline
        // is kept just beyond its due tick.
        e->SetU8(12, kFinished);
        e->due = now + 7168;
        e->SetU32(8, e->due + 1);
        return 1;
    }
    switch (kind) {
    case 0: {
        const CTown* t = TownAt(e->U8(22));
        if (t && (t->buildingFlags & kGrownFlag)) {
            Complete(*e, merchant);
            return 0;
        }
        e->due += 512;
        return 1;
    }
    case 1: {
        if (!TownAt(e->U8(16)) || !TownAt(e->U8(17))) return 0;
        uint32_t segments = e->U8(18);
        if (segments > 0) {
            // Each pass builds at most one stretch and takes 384 ticks, however much material lies
            // ready.
            e->due += 384;
            bool covered = true;
            for (uint32_t i = 0; i < 4; ++i)
                covered &= Delivered(*e, i) >= kSegmentNeeds[i];
            if (!covered) return 1;
            // Reached when all four stocks cover a stretch, so the subtraction cannot go below
            // zero. Stocks of 7, 9, 2 and 5 become 4, 5, 1 and 3.
            for (uint32_t i = 0; i < 4; ++i)
                SetDelivered(*e, i, Delivered(*e, i) - kSegmentNeeds[i]);
            e->SetU8(18, static_cast<uint8_t>(--segments));
            if (segments == 0) {
                const uint8_t a = e->U8(16), b = e->U8(17);
                PlaceOffice(a);
                PlaceOffice(b);
                e = queue.GetEvent(slot);
            }
            bool enough = true;
            for (uint32_t i = 0; i < 4; ++i)
                enough &= Delivered(*e, i) >= kSegmentNeeds[i] * segments;
            // Once the stock covers every remaining stretch, the merchant no longer loses through
            // building time: a deadline already reached moves 512 ticks past the next pass. Three
            // stretches left need 9, 12, 3 and 6 units.
            if (e->due >= e->U32(8) && enough) e->SetU32(8, e->due + 512);
            return 1;
        }
        e->due += 512;
        // With the road built the deadline is kept ahead of the due tick, so waiting for the two
        // offices cannot make the task expire.
        if (e->due >= e->U32(8)) e->SetU32(8, e->due + 1);
        if (HasOffice(g_World.towns[e->U8(16)]) && HasOffice(g_World.towns[e->U8(17)])) {
            Complete(*e, merchant);
            return 0;
        }
        return 1;
    }
    case 2: {
        const uint8_t outcome = e->U8(22);
        if (outcome == 0) {
            const CShip* ship = g_FleetManager.GetShip(e->U16(16));
            const PersonRecord* p = ship ? g_FleetManager.GetPerson(ship->captain) : nullptr;
            // The names are compared as well as the ship number, so another captain on that ship
            // does not pass for the wanted pirate. The loss is announced on the following pass.
            if (!ship || ship->state != SHIP_PIRATE || !p || p->firstName != e->U16(18) ||
                p->familyName != e->U16(20))
                e->SetU8(22, 2);
            e->due += 1024;
            return 1;
        }
        if (outcome == 1) {
            Complete(*e, merchant);
            return 0;
        }
        Fail(merchant, false);
        return 0;
    }
    case 3: {
        // Byte 18 is the hunt's state: 0 while the nest is unfound, 1 once a ship has come near, 2
        // for success; other values end in failure.
        const uint8_t state = e->U8(18);
        const uint32_t attack = e->U8(16);
        const CPirateNest* nest =
            attack < PIRATE_NEST_SLOTS ? g_FleetManager.townAttacks[attack].get() : nullptr;
        // The site is compared too, because the slot may by now hold a nest somewhere else.
        const bool there = nest && nest->site == e->U8(17);
        if (state == 1 && there && m) {
            e->due += NestFightStep(*e, *m, static_cast<uint8_t>(attack));
            return 1;
        }
        if (state == 0 || state == 1) {
            if (!there) {
                e->SetU8(18, 3);
                e->due += state == 0 ? 256 : 1;
                return 1;
            }
            int32_t nx, ny;
            NestPosition(e->U8(17), nx, ny);
            uint32_t step = 64;
            uint32_t guard = 0;
            bool arrived = false;
            for (uint16_t s = m->firstShip;
                 s < g_FleetManager.GetShipCount() && guard++ <= g_FleetManager.GetShipCount();
                 s = g_FleetManager.ships[s].nextOfOwner) {
                const CShip& ship = g_FleetManager.ships[s];
                const int64_t dx = ship.MapX() - nx, dy = ship.MapY() - ny;
                const int64_t d = dx * dx + dy * dy;
                // A squared distance below 200 is about 14 map units. The local state stays 0 for
                // the rest of the walk, and fighting starts with the next pass.
                if (state == 0 && d < 200 && !arrived) {
                    arrived = true;
                    e->SetU8(18, 1);
                    m->knownNestByte = e->U8(17);
                }
                // The nearest ship sets the wait: 2 ticks within 16 map units, up to 22 below 64,
                // otherwise 64. Ships count here whatever their state, unlike in NestFightStep.
                step = std::min<uint32_t>(step, d <= 256    ? 2
                                                : d <= 512  ? 6
                                                : d <= 1024 ? 12
                                                : d < 4096  ? 22
                                                            : 64);
            }
            // A nest that learns of the hunter arms itself before the fight (after the walk:
            // new ships may move the ship array).
            if (arrived)
                for (auto& other : g_FleetManager.townAttacks)
                    if (other) other->ReinforceForTask(e->U8(17));
            // The fight at the nest is the sea battles' work: the task waits for its outcome.
            e->due += step;
            return 1;
        }
        // The merchant's mark of the known nest is cleared for success and failure alike.
        m->knownNestByte = 255;
        if (state == 2) {
            Complete(*e, merchant);
            return 0;
        }
        Fail(merchant, false);
        return 0;
    }
    case 4: {
        const CTown* t = TownAt(e->U8(18));
        if (!t) return 0;
        if (e->U16(16) <= t->population) {
            Complete(*e, merchant);
            return 0;
        }
        const uint32_t next = e->due + TICKS_PER_WEEK;
        // The last weekly look is pulled forward to the tick before the deadline, so late growth
        // still counts. With the deadline at 10000, a due tick of 9999 moves to 10000, and the
        // task then expires instead of standing still.
        e->due = next >= e->U32(8) ? std::max(e->U32(8) - 1, e->due + 1) : next;
        return 1;
    }
    default:
        return 0;
    }
}

AldermanTaskNeeds GetAldermanTaskNeeds(const CEventQueue& queue, uint16_t slot) {
    AldermanTaskNeeds n;
    const ScheduledEvent* e = queue.GetEvent(slot);
    if (!e || e->type != EREIGNIS_ELDERMANNAUFGABE || e->U8(TASK_KIND) != TASK_OVERLAND_ROUTE ||
        e->U8(13) != LocalMerchant())
        return n;
    // The town gate counts what this machine's merchant delivers, on the road as the table runs.
    const OverlandPair* road = FindRoad(e->U8(16), e->U8(17), false);
    if (!road) return n;
    // Stretches left to build; never more than the route has.
    const uint32_t left = std::min<uint32_t>(e->U8(18), road->duration);
    for (uint32_t i = 0; i < kRouteMaterials; ++i) {
        // With a duration of 10 and 4 stretches left, the totals are 30, 40, 10 and 20 and the
        // built parts 18, 24, 6 and 12. The delivered amount is the stock still unused, since
        // building subtracts from it.
        n.total[i] = kSegmentNeeds[i] * road->duration;
        n.built[i] = kSegmentNeeds[i] * (road->duration - left);
        n.delivered[i] = Delivered(*e, i);
    }
    return n;
}
