/*
 * Decides chance happenings in one pass over a queued event. HandleControlStep first does the work
 * common to host and other machines: letter expiry, the phase counter and the computer captains in
 * CaptainStep. Past the host check the remaining steps run in a fixed order; they roll with
 * HostRand and pass most of their results to Send instead of writing them into the world. The
 * phase, the accusation cursor and the captain counter live in the event's own parameters, so they
 * carry over to the next step. CaptainStep can schedule events, which is why the event pointer is
 * fetched again before the host steps use it.
 */
#include "events/ControlStep.h"

#include <algorithm>
#include <vector>

#include "commands/handlers/BuildingCommands.h"
#include "commands/handlers/LoanCommands.h"
#include "commands/handlers/OfficeCommands.h"
#include "commands/handlers/SetupCommands.h"
#include "commands/handlers/ShipCommands.h"
#include "commands/handlers/TavernCommands.h"
#include "commands/handlers/TradeCommands.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "events/EventSupport.h"
#include "events/MessageQueue.h"
#include "fleet/PersonRecord.h"
#include "world/Goods.h"
#include "world/PlotMap.h"
#include "world/Town.h"

using namespace events;

namespace {

constexpr uint32_t kShipStateBeached = 17;
constexpr uint8_t kSkillLimits[4] = {250, 200, 250, 150};
constexpr uint8_t kAdministratorTop = 213;
constexpr uint32_t kRoleCount = 20;
constexpr uint8_t kNoRole = 255;
constexpr uint32_t kMaxRoleChanges = 8;

// `region` is where a town for the role is sought first; `notRegion` matters only in the fallback,
// when no town lies in `region`.
struct RoleRule {
    uint8_t region;
    uint8_t notRegion;
};
// The rows are the 20 ordered pairs of two different regions out of 0 to 4. The row number is the
// role number stored in a town, so the order must stay.
constexpr RoleRule kRoles[kRoleCount] = {{4, 3}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 2},
                                         {1, 3}, {1, 4}, {2, 0}, {2, 1}, {2, 3}, {2, 4}, {3, 0},
                                         {3, 1}, {3, 2}, {3, 4}, {4, 0}, {4, 1}, {4, 2}};

// Needs at least one town, or the modulo divides by zero; HandleControlStep checks this before the
// host steps.
uint32_t RandomTown() {
    return HostRand() % g_World.townCount;
}

// ---- Captains and administrators ----

void CaptainStep(ScheduledEvent& e, int32_t& budget) {
    // Three jobs share `budget`, the number of commands this step may still send: retirement
    // notices, captain experience and administrator promotion. What comes first can use it up for
    // the rest.
    CWorld& w = g_World;
    CFleetManager& fm = g_FleetManager;
    uint32_t counter = e.U32(kControlCaptainCounter);
    // The counter stays at 0 through day 9 and then rises by one a step. Above 31 the function
    // does nothing until the next year resets it.
    if (w.dayOfYear <= 9)
        counter = 0;
    else
        ++counter;
    e.SetU32(kControlCaptainCounter, counter);
    if (counter > 31) return;
    // Persons are split into eight groups by the low three bits of their record index; one group
    // has its turn in a step, so record 13 is handled when the counter is 5, 13, 21 or 29.
    const uint32_t g = counter & 7;
    const bool host = IsHost();
    const uint32_t now = w.tick;

    for (uint32_t mi = w.merchantCount; mi-- > 0;) {
        const CMerchant& m = w.merchants[mi];
        const bool human = IsHuman(m);
        ForEachShipOf(m, [&](uint16_t si, CShip& ship) {
            PersonRecord* p = fm.GetPerson(ship.captain);
            if (!p || ship.state == kShipStateBeached) return;
            const uint16_t record = ship.captain;
            if (now - p->birthTick > kCaptainRetirementAge && !p->leaving) {
                // A computer captain's farewell is put straight into the local queue without a
                // host roll, so it comes out alike everywhere. `leaving` keeps a later step from
                // scheduling it twice.
                if (!human) {
                    if (ScheduledEvent* f = g_EventQueue.Schedule(now + 32, EREIGNIS_KAPITAEN_ABSCHIED)) {
                        f->SetU32(8, si);
                        f->SetU32(12, record);
                    }
                    p->leaving = 1;
                } else if (host) {
                    const uint32_t r = HostRand() & 1023;
                    // The mask drops the low ten bits, so the product must reach 589 * 1024. An
                    // age of 700 * 8192 ticks needs a roll of at least 862, about 16 percent;
                    // below 590 * 8192 ticks no roll is high enough, even past the retirement age.
                    if (((((now - p->birthTick) / 8192) * r) & 0x1FFFFC00u) >= 603136u && budget > 0) {
                        Send(MakeCaptainNoticeCommand(si, record));
                        --budget;
                    }
                }
            }
            // The age check above covers captains of all groups; experience from here on is for
            // the group whose turn it is.
            if ((record & 7) != g) return;
            if (!human) {
                // Every machine raises a computer captain alike.
                GameCommand c = MakeCaptainExperienceCommand(si, 8, 8);
                c.Execute();
                return;
            }
            if (!host) return;
            // 342 of 1024 is about a third, and the second roll halves the rest, so the three
            // skills are tested about equally often.
            const bool first = (HostRand() & 1023) < 342;
            const bool second = (HostRand() & 1) == 0;
            const uint8_t amount = static_cast<uint8_t>(HostRand() % 51);
            // The limit follows the group, not the skill drawn: groups 3 and 7 stop at 150, groups
            // 1 and 5 at 200.
            const uint8_t limit = kSkillLimits[g & 3];
            const uint8_t skill = first ? p->skillA : (second ? p->skillB : p->skillC);
            if (skill < limit && budget > 0) {
                // skillB and skillC share the second amount. The roll between them only settles
                // which one is held against the limit.
                Send(MakeCaptainExperienceCommand(si, first ? amount : 0, first ? 0 : amount));
                --budget;
            }
        });
    }
    if (!host) return;
    for (uint32_t mi = 0; mi < w.merchantCount; ++mi) {
        const CMerchant& m = w.merchants[mi];
        if (!IsHuman(m)) continue;
        ForEachKontorOf(m, [&](const CKontor& k) {
            const PersonRecord* p = fm.GetPerson(k.administrator);
            if (!p || (k.administrator & 7) != g) return;
            if ((HostRand() & 1023) < 435 && p->skillB < kAdministratorTop && budget > 0) {
                // The command carries the new value and not an increase. 212 is the last value
                // that is raised, to 213.
                Send(MakePromoteAdministratorCommand(k.administrator, static_cast<uint16_t>(mi), k.town,
                                                     static_cast<uint8_t>(p->skillB + 1)));
                --budget;
            }
        });
    }
}

// ---- Host steps ----

void TownRoleStep() {
    CWorld& w = g_World;
    bool held[kRoleCount] = {};
    // A role held by a later town is taken from an earlier one.
    for (uint32_t t = w.townCount; t-- > 0;) {
        uint8_t& role = w.towns[t].traveller;
        if (role >= kRoleCount) continue;
        if (held[role])
            role = kNoRole;
        else
            held[role] = true;
    }
    uint8_t towns[kMaxRoleChanges], roles[kMaxRoleChanges];
    // The command takes both arrays whole, so unused places must hold 255 as their town.
    std::fill(std::begin(towns), std::end(towns), kNoRole);
    std::fill(std::begin(roles), std::end(roles), 0);
    uint32_t n = 0;
    bool newRole[MAX_TOWNS] = {};
    for (uint32_t r = 0; r < kRoleCount && n < kMaxRoleChanges; ++r) {
        if (held[r]) continue;
        int32_t chosen = -1;
        for (uint32_t t = 0; t < w.townCount && chosen < 0; ++t)
            if (!newRole[t] && w.towns[t].region == kRoles[r].region) chosen = static_cast<int32_t>(t);
        // Reached when the region has no town or its towns have all been given a role in this
        // step. With two towns and three open roles, the third role goes to one of the two by lot.
        if (chosen < 0) {
            std::vector<uint32_t> inRegion, outside;
            for (uint32_t t = 0; t < w.townCount; ++t) {
                if (w.towns[t].region == kRoles[r].region) inRegion.push_back(t);
                if (w.towns[t].region != kRoles[r].notRegion) outside.push_back(t);
            }
            if (!inRegion.empty())
                chosen = static_cast<int32_t>(inRegion[HostRand() % inRegion.size()]);
            else if (!outside.empty())
                chosen = static_cast<int32_t>(outside[HostRand() % outside.size()]);
        }
        if (chosen < 0) continue;
        newRole[chosen] = true;
        towns[n] = static_cast<uint8_t>(chosen);
        roles[n] = static_cast<uint8_t>(r);
        ++n;
    }
    if (n) Send(MakeTavernSellersCommand(towns, roles));
}

// Picks a start town `a` and a distant target `c` and offers the trip through a tavern visitor,
// with a deadline and an amount that grows with the distance.
void TradeRouteStep() {
    CWorld& w = g_World;
    const uint32_t a = RandomTown();
    std::vector<uint32_t> draw;
    for (uint32_t n = 0; n < w.townCount; ++n) {
        // Unreachable entries (255) and classes up to 2 are left out. If nothing remains, no offer
        // is made in this step.
        const uint8_t cls = w.GetTownDistance(a, n);
        if (n == a || cls == 255 || cls <= 2) continue;
        draw.push_back(n);
        const uint32_t flags = w.towns[n].flags;
        // Repeated entries are weights: a town with bit 0x04 stands in the list three times, one
        // with just 0x02 or 0x08 twice, any other once.
        if (flags & 0x0E) draw.push_back(n);
        if (flags & 0x04) draw.push_back(n);
    }
    if (draw.empty()) return;
    const uint32_t c = draw[HostRand() % draw.size()];
    // The last tick of the present day plus 11 to 14 whole days, so the deadline falls on the end
    // of a day.
    const uint32_t tick = (w.tick | 0xFF) + 2816 + (HostRand() & 3) * 256;
    const int64_t cls = w.GetTownDistance(a, c);
    // The roll scales the amount by 32/40 to 46/40. Class 5 with a factor of 40 gives 1280, and 16
    // attacking ships raise that to 1280 * 48 / 32 = 1920. The result is cut to 16 bits when sent.
    const int64_t base = (cls * 256) * (32 + HostRand() % 15) / 40;
    const int64_t amount = base * (32 + std::max<int32_t>(g_FleetManager.CountAttackingShips(), 0)) / 32;
    Send(MakeTavernVisitorCommand(a, c, tick, static_cast<uint16_t>(std::min<int64_t>(amount, 0xFFFF))));
}

void AccusationStep(ScheduledEvent& e) {
    CWorld& w = g_World;
    // The cursor moves on by one or two merchants, depending on whether town 0's stock of good 15
    // is even or odd.
    const uint32_t step = 1 + (static_cast<uint32_t>(w.towns[0].goods.stock[15]) & 1);
    const uint32_t cursor = (e.U32(kControlAccusationCursor) + step) % w.merchantCount;
    e.SetU32(kControlAccusationCursor, cursor);
    const CMerchant& m = w.merchants[cursor];
    if (m.companyValue <= 100000) return;
    // The chance grows with the number of merchants: 36 of them give a threshold of 205, so 206 of
    // the 1024 rolls pass.
    if ((w.merchantCount * 205u) / 36u < (HostRand() & 1023)) return;
    const uint8_t offence = static_cast<uint8_t>(5 + (HostRand() & 3));
    const uint32_t delay = 256 + (HostRand() & 1023);
    Send(MakeAccuseCommand(cursor, offence, delay, m.homeTown));
}

void PlagueStep() {
    CWorld& w = g_World;
    const uint32_t t = RandomTown();
    const CTown& town = w.towns[t];
    if (town.flags & 0x08) return;
    int64_t capacity = 0, occupied = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        capacity += town.houseCapacity[i];
        occupied += town.houseOccupants[i];
    }
    const int64_t freeHousing = capacity - occupied;
    // `e` counts bad conditions, 0 to 2: less than three quarters of the housing free, and less
    // than one hospital or well per 6250 inhabitants. It raises the chance to 1, 3 or 5 percent
    // and adds ten days each to the duration.
    uint32_t e = (freeHousing * 4 < capacity * 3) ? 1 : 0;
    const int64_t care = static_cast<int64_t>(town.hospitalsBuilt) + town.wellCount;
    if (care * 50000 < 8 * static_cast<int64_t>(town.population)) ++e;
    if (HostRand() % 100 >= 2 * e + 1) return;
    uint8_t steps[4];
    for (uint8_t& s : steps)
        s = static_cast<uint8_t>(49 + HostRand() % 32);
    const uint32_t k = 1 + HostRand() % 4;
    const uint32_t end = w.tick + (HostRand() % 10 + k + 10 * e) * TICKS_PER_DAY;
    const uint16_t quota = static_cast<uint16_t>(std::clamp<int32_t>(town.population / 40, 0, 0xFFFF));
    Send(MakeStartPlagueCommand(steps, end, quota, static_cast<uint16_t>(w.dayOfYear + k),
                                static_cast<uint8_t>(t)));
}

void FireStep() {
    CWorld& w = g_World;
    const uint32_t t = RandomTown();
    const CTown& town = w.towns[t];
    if (town.flags & TOWN_FIRE) return;
    // True when there is less than one well per 625 inhabitants; the chance is then 5 percent
    // instead of 1.
    const bool f = static_cast<int64_t>(town.wellCount) * 5000 < 8 * static_cast<int64_t>(town.population);
    if (HostRand() % 100 >= (f ? 5u : 1u)) return;
    // Only the first 1 to 64 buildings are looked at, and the last suitable one among them burns,
    // since `found` is overwritten. A town without buildings ends with -1.
    const uint32_t look =
        std::min<uint32_t>((HostRand() & 63) + 1, static_cast<uint32_t>(town.buildings.size()));
    int32_t found = -1;
    for (uint32_t i = 0; i < look; ++i) {
        const BuildingEntry& b = town.buildings[i];
        if (b.type >= 30 || !town.plotMap.IsInGrid(b.x, b.y)) continue;
        // A cell some search has marked is passed over. (The inside-wall bit is no mark: every
        // town's first buildings stand inside its wall, so testing it would never light a fire.)
        if (town.plotMap.cells[static_cast<size_t>(town.plotMap.CellIndex(b.x, b.y))] & kPlotMark) continue;
        found = static_cast<int32_t>(i);
    }
    if (found < 0) return;
    const BuildingEntry& b = town.buildings[found];
    const uint32_t tick = w.tick + 512 + (HostRand() & 4095);
    const int32_t most = town.population / (f ? 800 : 300);
    Send(MakeStartFireCommand(tick, 0, static_cast<uint16_t>(std::clamp<int32_t>(most, 0, 0xFFFF)), b.x, b.y,
                              static_cast<uint8_t>(t)));
}

void AuctionPlanningStep() {
    CWorld& w = g_World;
    uint32_t t = w.tick;
    const CEventQueue& q = g_EventQueue;
    uint32_t steps = 0;
    // Leaves `t` at the due tick of the last auction met in the chain, so planning goes on after
    // those already queued. The step count ends the walk even if the links form a ring.
    for (uint16_t s = q.GetHead(); s < q.GetCapacity() && steps++ < q.GetCapacity(); s = q.GetEvent(s)->next)
        if (q.GetEvent(s)->type == EREIGNIS_VERSTEIGERUNG) t = q.GetEvent(s)->due;
    const uint32_t yearEnd = (static_cast<uint32_t>(w.year) + 1) * TICKS_PER_YEAR;
    for (;;) {
        // 31488 ticks are 123 days, so two auctions lie 123 to just under 251 days apart.
        t += 31488 + (HostRand() & 32767);
        if (t >= yearEnd) break;
        uint32_t town = RandomTown();
        // Walks down from the drawn town to the first one whose low flag byte is at least 0x40. A
        // full round without success ends at the drawn town again.
        for (uint32_t k = 0; k < w.townCount && (w.towns[town].flags & 0xFF) < 0x40; ++k)
            town = (town + w.townCount - 1) % w.townCount;
        Send(MakeScheduleShipAuctionCommand(t, town));
    }
}

void DietTopicStep() {
    CWorld& w = g_World;
    const CMerchant* alderman = MerchantAt(w.alderman);
    // More than 16 towns are needed because the next roll divides by townCount - 16.
    if (!alderman || !IsHuman(*alderman) || w.townCount <= 16 || (HostRand() & 3) != 0) return;
    // The n-th town outside the League that counts as grown.
    uint32_t n = HostRand() % (w.townCount - 16);
    int32_t town = -1;
    for (uint32_t t = 0; t < w.townCount && town < 0; ++t) {
        if ((w.towns[t].flags & TOWN_HANSEATIC) || !(w.towns[t].buildingFlags & 0x100)) continue;
        if (n-- == 0) town = static_cast<int32_t>(t);
    }
    if (town < 0) return;
    // Kinds 5 and 6 come one time in eight; the others name kind 7.
    const uint8_t kind = (HostRand() & 7) == 0 ? static_cast<uint8_t>(5 + (HostRand() & 1)) : 7;
    uint32_t quoted = HostRand() % w.merchantCount;
    if (quoted == w.alderman) quoted = (quoted + 1) % w.merchantCount;
    const CMerchant& q = w.merchants[quoted];
    // The speaker comes from the g-th League town.
    uint32_t g = HostRand() % 12;
    int32_t speakerTown = -1;
    // Two rounds let a `g` larger than the number of League towns wrap: with 8 of them, g = 10
    // ends at the third. With very few League towns no speaker may be found.
    for (uint32_t k = 0; k < 2 * w.townCount && speakerTown < 0; ++k) {
        const uint32_t t = k % w.townCount;
        if ((w.towns[t].flags & TOWN_HANSEATIC) && g-- == 0) speakerTown = static_cast<int32_t>(t);
    }
    if (speakerTown < 0) return;
    const CTown& st = w.towns[speakerTown];
    uint8_t speaker[6] = {6, 0, 0, static_cast<uint8_t>(speakerTown), 0, 0};
    if (const CMerchant* mayor = MerchantAt(st.lordMayor)) {
        speaker[1] = mayor->firstName;
        speaker[2] = mayor->familyName;
        speaker[4] = static_cast<uint8_t>(std::clamp<int32_t>(mayor->GetTotalReputation(), 0, 255));
        speaker[5] = mayor->GetHomeTownRank();
    } else {
        const uint32_t seat = (255u - st.lordMayor) & 3;
        speaker[1] = st.councilFirstNames[seat];
        speaker[2] = st.councilFamilyNames[seat];
        speaker[4] = st.councilRanks[seat];
        speaker[5] = st.councilStages[seat];
    }
    const uint8_t reason[4] = {static_cast<uint8_t>(town), kind, q.firstName, q.familyName};
    Send(MakeDietReasonCommand(w.tick + 1280 + (HostRand() & 7) * 256, reason, speaker));
}

void BurglaryStep() {
    CWorld& w = g_World;
    for (uint32_t mi = 0; mi < w.merchantCount; ++mi) {
        const CMerchant& m = w.merchants[mi];
        if (!IsHuman(m)) continue;
        ForEachKontorOf(m, [&](const CKontor& k) {
            // One guard up to a capacity of 249, one more for each further 200: capacity 1000
            // needs 5.
            const int32_t needed = (static_cast<int32_t>(k.storageCapacity) - 50) / 200 + 1;
            if (k.guards >= needed) return;
            int64_t total = 0;
            for (uint32_t g = 0; g < 20; ++g)
                total += std::max<int32_t>(k.goods.stock[g], 0);
            // Stocks below 102000 give no positive `h` and are left alone.
            const int64_t h = total / 2000 - 50;
            if (h <= 0) return;
            // Out of 4096. With 5 guards needed, none present and h = 50, the chance is (250 - 50)
            // * 128 / 25 = 1024, a quarter. One guard short gives 0.
            const int64_t chance = ((needed * h / (k.guards + 1) - h) * 128) / 25;
            if (static_cast<int64_t>(HostRand() & 4095) >= chance) return;
            const uint16_t delay = static_cast<uint16_t>(100 + (HostRand() & 2047));
            uint8_t goods[6], amounts[6];
            std::fill(std::begin(goods), std::end(goods), 255);
            std::fill(std::begin(amounts), std::end(amounts), 0);
            // Six places serve up to 19 goods. From the seventh good in stock on, a good replaces
            // the earlier one in its place if its amount is larger.
            uint32_t ring = 0;
            for (uint32_t g = 0; g < 19; ++g) {
                if (k.goods.stock[g] <= 0) continue;
                const uint32_t r = HostRand();
                const uint32_t draw = ((r >> 4) & 7) + (r & 15) + 4;
                const uint8_t units =
                    BurglaryUnits(draw, total, k.goods.stock[g], g_goods[g].unitKind == UNIT_LOAD);
                if (units > amounts[ring]) {
                    goods[ring] = static_cast<uint8_t>(g);
                    amounts[ring] = units;
                }
                ring = (ring + 1) % 6;
            }
            Send(MakeScheduleBurglaryCommand(goods, static_cast<uint8_t>(mi), k.town, amounts, delay));
        });
    }
}

void FamilyStep() {
    CWorld& w = g_World;
    uint32_t m = HostRand() % w.merchantCount;
    // Three to ten merchants in a row are tried until one of them reports a family event.
    const uint32_t tries = 10 - (HostRand() & 7);
    for (uint32_t i = 0; i < tries; ++i) {
        if (w.merchants[m].UpdateFamilyEvent(static_cast<uint16_t>(m))) break;
        m = (m + 1) % w.merchantCount;
    }
}

} // namespace

uint8_t BurglaryUnits(uint32_t k, int64_t total, int32_t stock, bool loadGood) {
    const int64_t unit = loadGood ? 2000 : 200;
    const int64_t held = std::max<int32_t>(stock, 0) / unit;
    // Grows with the draw and with the whole stock; a thief carries at most what lies there.
    const int64_t wanted = k * (total / (loadGood ? 20000 : 2000)) / 64 + 1;
    return static_cast<uint8_t>(std::min<int64_t>({wanted, held, 255}));
}

void RunTownRoleStep() { TownRoleStep(); }

uint32_t HandleControlStep(CEventQueue& queue, uint16_t slot) {
    CWorld& w = g_World;
    ScheduledEvent* e = queue.GetEvent(slot);
    // One merchant's letters are handled in a step, chosen by the day of the year.
    if (w.merchantCount) g_MessageQueue.ExpireMessages(w.dayOfYear % w.merchantCount);
    const uint32_t phase = e->U32(kControlPhase);
    // Runs 0, 1, 2 and round again. The value read before the change decides below: 0 tries a
    // plague, 1 a fire, 2 neither.
    e->SetU32(kControlPhase, phase >= 2 ? 0 : phase + 1);
    g_FleetManager.SumCargoBoundForTowns();
    int32_t budget = CommandBudget();
    CaptainStep(*e, budget);
    // The captain step may have scheduled farewells and moved the slot array.
    e = queue.GetEvent(slot);

    // More merchants than towns, and at least one town, also means that the modulos by
    // merchantCount and townCount in the host steps cannot divide by zero.
    if (!IsHost() || w.merchantCount <= w.townCount || w.townCount == 0) return 1;
    if (w.startedWithDate != 1) {
        TownRoleStep();
        TradeRouteStep();
        AccusationStep(*e);
        w.ScheduleAIOfferInTown(RandomTown());
    }
    if (phase == 0) PlagueStep();
    if (phase == 1) FireStep();
    if (w.dayOfYear < 10) AuctionPlanningStep();
    // With 0 all steps run; with 1 the four above and the ones below are skipped; with any other
    // value just the ones below.
    if (w.startedWithDate) return 1;
    if (g_Session.IsNetworked()) Send(MakeStateCheckCommand(0, 0));
    DietTopicStep();
    BurglaryStep();
    FamilyStep();
    return 1;
}
