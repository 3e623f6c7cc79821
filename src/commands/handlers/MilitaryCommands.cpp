// The siege and sea battle commands.
#include "commands/handlers/MilitaryCommands.h"

#include <algorithm>
#include <memory>

#include "commands/handlers/HandlerSupport.h"
#include "events/EventQueue.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "events/ScheduledEvent.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "fleet/PrinceRelations.h"
#include "fleet/SiegeFacts.h"
#include "seabattle/BattleTable.h"
#include "seabattle/SeaBattle.h"
#include "seabattle/ShipActor.h"
#include "seabattle/TownBattle.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

using handlers::Clamp32;

namespace {

// Stored in the lender byte (offset 16) of the debt events that the siege tax schedules, where a
// merchant's loan would carry the merchant's index.
constexpr uint8_t kLenderTown = 255;

// The addressed actors that are still in the fight. An order names actor numbers in blocks
// of 64: bit k of the low mask stands for actor 64 * block + k, bit k of the high mask for
// actor 64 * block + 32 + k.
template <typename Visit>
void ForSelectedActors(uint32_t battleSlot, uint32_t block, uint32_t maskHigh, uint32_t maskLow,
                       Visit visit) {
    // Orders for a slot out of range or without a battle are dropped silently, so the handlers
    // below can pass the command's bytes straight in.
    if (battleSlot >= BATTLE_SLOTS) return;
    CSeaBattle* b = g_BattleTable.GetBattle(battleSlot);
    if (!b) return;
    for (uint32_t k = 0; k < BATTLE_MASK_ACTORS; ++k) {
        // The high mask is shifted by k - 32 because shifting a 32-bit value by 32 or more is
        // undefined. With block 1, bit 3 of the high mask is k = 35 and names actor 99.
        const uint32_t bit = k < 32 ? (maskLow >> k) & 1u : (maskHigh >> (k - 32)) & 1u;
        if (!bit) continue;
        CShipActor* a = b->GetActor(block * BATTLE_MASK_ACTORS + k);
        if (a && !a->IsOut()) visit(*a);
    }
}

// The complement is computed as int, so the cast cuts it back to the width of the flags. ANDing
// with it clears the fleeing flag and leaves the others.
constexpr uint8_t kNotFleeing = static_cast<uint8_t>(~ACTOR_FLEEING);

} // namespace

// Params[3] names the town and params[0] the tax. Each kontor in the town's chain is charged a
// share that grows with its owner's company value; the tax is not divided among the owners.
// Computer merchants pay at once, while the others get a letter and a debt event.
void ExecuteSiegeTax(GameCommand& command) {
    CWorld& w = g_World;
    const uint32_t townIndex = command.params[3];
    CTown* town = w.GetTown(townIndex);
    if (!town) return;
    // This word both decides whether the end of the siege goes to the news and travels as the
    // letter's first field. With zero the tax is levied without any news.
    const uint16_t endMarker = command.GetU16(12);
    if (endMarker != 0) {
        PlayerMessage l;
        l.type = BRIEFSINN_BELAGERUNGSENDE;
        l.subject = static_cast<uint8_t>(townIndex);
        l.SetU16(8, endMarker);
        l.SetU16(10, command.GetU16(8));
        l.SetU16(12, command.GetU16(10));
        l.SetU16(14, command.GetU16(14));
        g_MessageQueue.Post(MESSAGE_TO_NEWS, l);
    }
    int64_t tax = command.params[0];
    // A tax above the limit is not cut to it but replaced by 50000 to 65000, taken from the number
    // of poor: 1234 poor give 1234 % 16 = 2, so 52000. A negative count is taken as 0.
    if (tax > SIEGE_TAX_MAX) tax = (std::max(town->classes[CLASS_POOR], 0) % 16) * 1000 + 50000;
    const uint32_t now = w.tick;
    // The guard ends the walk after as many steps as there are kontors, even if the links form a
    // ring. An index at or past the capacity is the normal end of the chain.
    uint32_t guard = 0;
    for (uint16_t k = town->kontorChainHead; k < w.kontorCapacity && guard++ < w.kontorCapacity;
         k = w.kontors[k].nextInTown) {
        const uint32_t owner = w.kontors[k].owner;
        if (owner >= w.merchantCount) continue;
        CMerchant& m = w.merchants[owner];
        // A company worth nothing or less pays the base rate only.
        const int64_t v = std::max(m.companyValue, 0);
        // The rate is a percentage from 10 to 99: a part that rises towards 70 with the value, 0
        // to 20 from the remainder, and the base 10. A value of 100000 gives 35 + 19 + 10 = 64.
        // The share is rounded to whole hundreds, so 64 per cent of 52000, which is 33280, becomes
        // 33300.
        const int64_t rate = v * 70 / (v + 100000) + (v % 21) + 10;
        const int32_t share =
            static_cast<int32_t>(std::min<int64_t>(100 * ((rate * tax + 5000) / 10000), SIEGE_SHARE_MAX));
        // A share below 50 has been rounded to zero and leaves no letter and no debt.
        if (share <= 0) continue;
        // A computer merchant's share is booked whether or not the cash covers it, and the sum is
        // taken in 64 bits so that it cannot overflow before Clamp32 sees it.
        if (m.aiKind != 0) {
            m.cash = Clamp32(static_cast<int64_t>(m.cash) - share);
            m.totalMiscExpenses = Clamp32(static_cast<int64_t>(m.totalMiscExpenses) + share);
            continue;
        }
        PlayerMessage l;
        l.type = BRIEFSINN_BELAGERUNGSSTEUER;
        l.subject = static_cast<uint8_t>(townIndex);
        l.SetU32(8, static_cast<uint32_t>(share));
        g_MessageQueue.Post(static_cast<int32_t>(owner), l);
        if (ScheduledEvent* e = g_EventQueue.Schedule(now + SIEGE_DEBT_DELAY, EREIGNIS_KREDITE)) {
            e->SetU32(8, static_cast<uint32_t>(share));
            // The low byte of the stamp holds the share already repaid, so it is cleared to start
            // the debt with nothing repaid. Tick 1000 is stored as 768.
            e->SetU32(12, now & ~0xFFu);
            e->SetU8(16, kLenderTown);
            e->SetU8(17, static_cast<uint8_t>(owner));
            e->SetU8(20, static_cast<uint8_t>(townIndex));
        }
    }
}

// A sum other than zero makes the command a ransom offer, and the choice bytes 9 to 11 are then
// ignored, even if the offer is refused.
void ExecuteSiegeAnswer(GameCommand& command) {
    CWorld& w = g_World;
    const uint32_t townIndex = command.GetByte(8);
    if (townIndex >= w.townCount || !w.princeRelations) return;
    CPrinceRelations& r = w.princeRelations[townIndex];
    const int32_t sum = static_cast<int32_t>(command.params[0]);
    if (sum != 0) {
        // A ransom is money the town pays: a negative one is no offer, and the besiegers take
        // nothing below their demand, whatever the sender's screen said.
        const SiegeFacts siege = ReadSiegeFacts(r);
        const uint32_t demand = RansomDemand(w.towns[townIndex].classes[0], siege.approachTime, townIndex);
        // The sign must be tested before the cast: -1 would turn into 4294967295 and meet any
        // demand.
        if (sum > 0 && static_cast<uint32_t>(sum) >= demand) r.BuyFreedom(sum);
        return;
    }
    // The first byte set wins, in the order 9, 10, 11. A command with all three at zero and no sum
    // is a surrender.
    if (command.GetByte(9))
        r.siegeDecision = 1;
    else if (command.GetByte(10))
        r.siegeDecision = 0;
    else if (command.GetByte(11))
        r.OrderAttack();
    else
        r.Surrender();
}

void ExecuteBattleFire(GameCommand& command) {
    const uint8_t target = command.GetByte(5);
    ForSelectedActors(command.GetByte(4), command.GetByte(6), command.params[1], command.params[2],
                      [&](CShipActor& a) { a.AimAndFire(target); });
}

void ExecuteBattleAttackTarget(GameCommand& command) {
    const uint32_t slot = command.GetByte(4);
    const uint16_t target = command.GetU16(6);
    CSeaBattle* b = slot < BATTLE_SLOTS ? g_BattleTable.GetBattle(slot) : nullptr;
    // The target must be a ship of this battle, or a standing tower of a battle at a town.
    if (!b) return;
    // A result below TOWN_TOWERS means the target number stands for a tower; any other result
    // leaves it to be read as an actor number.
    const uint8_t tower = TowerOfTarget(target);
    if (tower < TOWN_TOWERS) {
        // IsTownBattle has to come first, since the cast to read the tower's hit points is made on
        // the strength of it.
        if (!b->IsTownBattle() || static_cast<const CShownSeaBattle*>(b)->towerHitPoints[tower] == 0) return;
    } else if (!b->GetActor(target)) {
        return;
    }
    ForSelectedActors(slot, command.GetByte(5), command.params[1], command.params[2], [&](CShipActor& a) {
        // A grappled ship keeps its old target and its flags; the other selected ships still take
        // the order.
        if (a.flags & ACTOR_GRAPPLED) return;
        a.target = target;
        a.flags &= kNotFleeing;
    });
}

// The coordinates are read as unsigned words and cannot be negative, so the upper bounds suffice.
// Both edges count as sea. The later narrowing to int16_t relies on the area's size fitting that
// type.
void ExecuteBattleCourse(GameCommand& command) {
    const int32_t x = command.GetU16(6);
    const int32_t y = command.GetU16(8);
    // A point off the battle's sea is no course.
    if (x > BATTLE_AREA_W || y > BATTLE_AREA_H) return;
    ForSelectedActors(command.GetByte(4), command.GetByte(5), command.params[2], command.params[3],
                      [&](CShipActor& a) {
                          a.SetCourseTo(static_cast<int16_t>(x), static_cast<int16_t>(y));
                          // A course replaces the attack order, so the target is cleared to
                          // 0xFFFF, except for a grappled ship, which keeps its opponent.
                          if (!(a.flags & ACTOR_GRAPPLED)) a.target = 0xFFFF;
                          a.flags &= kNotFleeing;
                      });
}

// A mode other than zero calls off a flight, while mode 0 leaves it running. The capture flag is
// set or cleared by every such order, whatever the mode.
void ExecuteBattleBoardingMode(GameCommand& command) {
    const uint8_t mode = command.GetByte(5);
    const bool capture = command.GetByte(6) != 0;
    ForSelectedActors(command.GetByte(4), command.GetByte(7), command.params[1], command.params[2],
                      [&](CShipActor& a) {
                          if (mode) a.flags &= kNotFleeing;
                          a.engageOrder = mode;
                          if (capture)
                              a.flags |= ACTOR_CAPTURE;
                          else
                              a.flags &= static_cast<uint8_t>(~ACTOR_CAPTURE);
                      });
}

void ExecuteBattleSails(GameCommand& command) {
    const uint8_t sails = command.GetByte(5);
    // The sail settings run from struck (0) to full (4).
    if (sails > BATTLE_SAILS_FULL) return;
    ForSelectedActors(command.GetByte(4), command.GetByte(6), command.params[1], command.params[2],
                      [&](CShipActor& a) { a.wantedSails = sails; });
}

// Marks the ships as surrendered and drops their boarding, capture and flight orders; wantedSails
// is not touched. None of the other battle orders here takes the surrendered flag back.
void ExecuteBattleStrikeSails(GameCommand& command) {
    ForSelectedActors(
        command.GetByte(4), command.GetByte(5), command.params[1], command.params[2], [&](CShipActor& a) {
            a.engageOrder = 0;
            a.flags = static_cast<uint8_t>((a.flags & ~(ACTOR_FLEEING | ACTOR_CAPTURE)) | ACTOR_SURRENDERED);
        });
}

// Fleeing cancels boarding and capture but keeps the target. Switching it off clears just the
// flag: the cancelled orders do not come back and must be given again.
void ExecuteBattleFleeOrder(GameCommand& command) {
    const bool on = command.GetByte(5) != 0;
    ForSelectedActors(command.GetByte(4), command.GetByte(6), command.params[1], command.params[2],
                      [&](CShipActor& a) {
                          if (on) {
                              a.engageOrder = 0;
                              a.flags = static_cast<uint8_t>((a.flags & ~ACTOR_CAPTURE) | ACTOR_FLEEING);
                          } else {
                              a.flags &= kNotFleeing;
                          }
                      });
}

void ExecuteEngageConvoys(GameCommand& command) {
    CFleetManager& fm = g_FleetManager;
    const uint32_t a = command.params[0];
    const uint32_t b = command.params[1];
    if (a >= fm.GetShipCount() || b >= fm.GetShipCount() || a == b) return;
    // The states are compared by their order, so SHIP_SHORT_FORM and every state numbered above it
    // are refused. The range check above must stay ahead of this indexing.
    if (fm.ships[a].state >= SHIP_SHORT_FORM || fm.ships[b].state >= SHIP_SHORT_FORM) return;
    fm.EngageConvoys(static_cast<uint16_t>(a), static_cast<uint16_t>(b));
}

// ---- The prince ----

namespace {

// Gives null for a town out of range and also while the world has no relations table, so callers
// must test the result.
CPrinceRelations* RelationsOf(uint32_t town) {
    CWorld& w = g_World;
    return town < w.townCount && w.princeRelations ? &w.princeRelations[town] : nullptr;
}

bool IsMerchant(uint32_t merchant) {
    return merchant < g_World.merchantCount;
}

bool InRange(uint32_t v, uint32_t low, uint32_t high) {
    return v >= low && v <= high;
}

} // namespace

uint32_t PrinceBasePrice(uint32_t good) {
    // The price is that of one sale unit, cut to a whole number and held to 0 to 65535. Both
    // limits are applied before the conversion, because converting a float outside the target's
    // range is undefined.
    const float price = GetBasePrice(good) * static_cast<float>(GetSaleUnit(good));
    return price >= 65535.0f ? 65535u : static_cast<uint32_t>(std::max(price, 0.0f));
}

// The premium follows from town, month and year alone, so the same question in the same month gets
// the same price. Base 200 has a span of 60; town 3, month 5, year 1300 give 10400 % 60 = 20, so
// 220. The zero test also prevents a division by zero.
uint32_t PrinceSalePrice(uint32_t good, uint32_t town, uint32_t month, uint32_t year) {
    const uint32_t base = PrinceBasePrice(good);
    const uint32_t span = 3 * base / 10;
    // Goods too cheap for a tenth get no premium.
    return span == 0 ? base : base + ((town + month) * year) % span;
}

// Lies from one tenth to just under two tenths above the base. Base 200 with town 3, month 5, year
// 1301 gives 200 + 20 + 10408 % 20 = 228.
uint32_t PrinceContractPrice(uint32_t good, uint32_t town, uint32_t month, uint32_t year) {
    const uint32_t base = PrinceBasePrice(good);
    const uint32_t tenth = base / 10;
    return tenth == 0 ? base : base + tenth + ((month + town) * year) % tenth;
}

void ExecuteMissionPirate(GameCommand& command) {
    CFleetManager& fm = g_FleetManager;
    // An index at or past the ship count means that no ship is named, and the pirate is then
    // spawned with SHIP_NONE as its neighbour.
    const uint16_t near = command.GetU16(4);
    // A ship named must be under way; the pirate appears beside it.
    if (near < fm.GetShipCount()) {
        const uint16_t state = fm.ships[near].state;
        if (state != SHIP_AT_SEA && state != SHIP_AT_SEA_B) return;
    }
    const uint8_t firstName = command.GetByte(6);
    const uint8_t familyName = command.GetByte(7);
    const uint16_t ship = fm.SpawnPirate(near < fm.GetShipCount() ? near : SHIP_NONE, command.GetByte(11));
    uint16_t captain = 0xFFFF;
    // If no pirate was spawned, the captain stays 0xFFFF and the code goes on, because the mission
    // entry must still be told of the failure.
    if (CShip* s = fm.GetShip(ship)) {
        captain = s->captain;
        if (PersonRecord* p = fm.GetPerson(captain)) {
            p->firstName = firstName;
            p->familyName = familyName;
        }
        const uint8_t town = command.GetByte(12);
        if (town < g_World.townCount) s->SetTargetTown(town);
        s->routeFlags = MISSION_PIRATE_ROUTE_FLAGS;
    }
    // The mission learns who sails for it, or that none came.
    const uint16_t slot = command.GetU16(8);
    const uint8_t entry = command.GetByte(10);
    // The slot number comes with the command, so the event's type and its word count are checked
    // before anything is written into the mission's words.
    const ScheduledEvent* e = handlers::EventOfType(slot, EREIGNIS_MISSION);
    if (!e || entry >= e->U16(MISSION_WORD_COUNT)) return;
    // The upper half of the word holds the two name indices, the lower half the captain's number:
    // names 2 and 5 with captain 300 give 517 * 65536 + 300 = 33882412.
    if (uint32_t* words = g_EventQueue.GetMissionWords(slot))
        words[entry] = ship != SHIP_NONE ? ((uint32_t{firstName} * 256u + familyName) << 16) + captain
                                         : static_cast<uint32_t>(MISSION_ENTRY_NO_PIRATE);
}

// ---- Attacks on towns from the pirates' nests ----

void ExecuteTownAttack(GameCommand& command) {
    const uint32_t slot = command.params[0];
    if (slot >= PIRATE_NEST_SLOTS) return;
    // The reference is to the fleet manager's own pointer, so a nest created here stays in the
    // table. An existing nest is cleared and used again, and Setup thus starts from an emptied or
    // a new one.
    std::unique_ptr<CPirateNest>& nest = g_FleetManager.townAttacks[slot];
    if (nest)
        nest->Clear();
    else
        nest = std::make_unique<CPirateNest>();
    nest->Setup(command.params[2], static_cast<uint8_t>(command.params[1]), command.params[3]);
}

void ExecuteTownAttackOrder(GameCommand& command) {
    const uint32_t slot = command.params[0];
    if (slot >= PIRATE_NEST_SLOTS || !g_FleetManager.townAttacks[slot]) return;
    g_FleetManager.townAttacks[slot]->LaunchRaid(command.GetU16(12), command.GetU16(8));
}

void ExecutePrincePresent(GameCommand& command) {
    const uint32_t townIndex = command.params[0];
    CPrinceRelations* r = RelationsOf(townIndex);
    CTown* town = g_World.GetTown(townIndex);
    if (!r || !town) return;
    int32_t money = static_cast<int32_t>(command.params[1]);
    // A present above the maximum is refused outright, but one above the treasury is cut to what
    // the town has: 500 asked with 300 in the treasury gives 300.
    if (money > PRINCE_PRESENT_MAX) return;
    money = std::min(money, town->treasury);
    // Catches sums whose top bit made them negative as well as an empty or indebted treasury.
    if (money <= 0) return;
    town->BookAmount(money, 10);
    // Goodwill is earned for the sum really booked, not for the sum in the command.
    r->AddGoodwill(static_cast<uint32_t>(money));
}

void ExecutePrinceSell(GameCommand& command) {
    const uint32_t units = command.params[0];
    const uint32_t price = command.params[1];
    const uint8_t good = command.GetByte(12);
    const uint8_t merchant = command.GetByte(13);
    CPrinceRelations* r = RelationsOf(command.GetByte(14));
    if (!r || !IsMerchant(merchant) || good >= kTradeGoodCount || units == 0) return;
    // The gate screen offers between the base price and three tenths above it.
    const uint32_t base = PrinceBasePrice(good);
    // A range is checked and not the exact price of PrinceSalePrice, so a price worked out for
    // another month still passes. A base of 200 admits 200 to 260.
    if (!InRange(price, base, base + 3 * base / 10)) return;
    r->SellGoods(merchant, good, units, price);
}

void ExecutePrinceAgreement(GameCommand& command) {
    const uint16_t amount = command.GetU16(4);
    const uint16_t price = command.GetU16(8);
    const uint8_t good = command.GetByte(12);
    const uint8_t merchant = command.GetByte(13);
    CPrinceRelations* r = RelationsOf(command.GetByte(14));
    if (!r || !IsMerchant(merchant) || good >= kTradeGoodCount) return;
    const uint16_t most = IsBarrelGood(good) ? PRINCE_DELIVERY_MAX_BARRELS : PRINCE_DELIVERY_MAX_LOADS;
    if (!InRange(amount, 1, most)) return;
    // The offer is the base price and a tenth, plus less than another tenth.
    const uint32_t base = PrinceBasePrice(good);
    // Covers every result of PrinceContractPrice, for base 200 the prices 220 to 240. Below a base
    // of 10 the tenth is zero and the base itself is the one price accepted.
    if (!InRange(price, base + base / 10, base + 2 * (base / 10))) return;
    r->AddDeliveryAgreement(good, merchant, amount, price, command.GetByte(15) != 0);
}

void ExecutePrinceLoanOffer(GameCommand& command) {
    const uint8_t timber = command.GetByte(4), grain = command.GetByte(5), iron = command.GetByte(6);
    const uint8_t pitch = command.GetByte(7), beer = command.GetByte(8);
    const uint8_t town = command.GetByte(9), merchant = command.GetByte(10), besieged = command.GetByte(11);
    CPrinceRelations* r = RelationsOf(town);
    if (!r || !IsMerchant(merchant) || besieged >= g_World.townCount || besieged == town) return;
    for (uint8_t loads : {timber, grain})
        if (!InRange(loads, PRINCE_LOAN_LOADS_MIN, PRINCE_LOAN_LOADS_MAX)) return;
    for (uint8_t barrels : {iron, pitch, beer})
        if (!InRange(barrels, PRINCE_LOAN_BARRELS_MIN, PRINCE_LOAN_BARRELS_MAX)) return;
    // The goods go in another order than their bytes in the command, and all are uint8_t, so the
    // compiler would not notice two of them swapped.
    r->AddGoodsLoan(merchant, beer, iron, timber, pitch, grain, besieged, command.params[2]);
}

void ExecutePrinceLoanGrant(GameCommand& command) {
    CPrinceRelations* r = RelationsOf(command.params[0]);
    const uint8_t merchant = command.GetByte(8);
    if (!r || !IsMerchant(merchant)) return;
    // The letter is marked after the grant has succeeded; a refused grant leaves it unanswered.
    if (!r->GrantGoodsLoan(merchant, command.GetByte(12))) return;
    PlayerMessage* letter = g_MessageQueue.GetMessage(command.params[3]);
    // The type is compared because the command brings just a message number, and another kind of
    // letter must not be written to.
    if (letter && letter->type == BRIEFSINN_FUERST_KREDIT_FRAGE) GoodsLoanLetter::MarkAnswered(*letter);
}

void ExecutePrinceLoanDeliver(GameCommand& command) {
    CPrinceRelations* r = RelationsOf(command.params[0]);
    const uint8_t merchant = command.GetByte(8);
    if (!r || !IsMerchant(merchant)) return;
    r->DeliverLoanGoods(merchant, command.GetByte(12), command.params[3]);
}

void ExecutePrinceSiege(GameCommand& command) {
    CPrinceRelations* r = RelationsOf(command.params[0]);
    if (!r) return;
    r->StartSiege(command.GetByte(8), command.GetByte(12), command.params[3] != 0);
}

// ---- Letting the enemy go ----

void LetEnemyGo(CSeaBattle& battle, uint16_t merchant) {
    if (battle.IsTownBattle() || battle.over) return;
    // The owner of side 0 faces side 1; for any other merchant side 0 counts as the enemy.
    const uint8_t enemySide = merchant == battle.sideOwner[0] ? 1 : 0;
    uint32_t guard = 0;
    // The walk ends at SCENE_NONE, at an index outside the list, or after as many steps as the
    // list has slots, so a ring in the links cannot hang it.
    for (uint16_t n = battle.SideHead(enemySide);
         n != SCENE_NONE && n < battle.nextSlot.size() && guard++ < battle.nextSlot.size();
         n = battle.nextSlot[n]) {
        CShipActor* a = battle.GetActor(n);
        // Grappled ships stay in the fight, and ships already gone or sinking are not reported a
        // second time.
        if (!a || (a->flags & (ACTOR_GONE | ACTOR_SINKING | ACTOR_GRAPPLED))) continue;
        a->flags |= ACTOR_GONE;
        battle.lastEventKind = 0;
        // Each released ship overwrites the last event, so after the loop it names the last one
        // let go.
        battle.lastEventActor = n;
    }
}

void ExecuteBattleFlee(GameCommand& command) {
    const uint32_t slot = command.params[0];
    CSeaBattle* b = slot < BATTLE_SLOTS ? g_BattleTable.GetBattle(slot) : nullptr;
    if (!b) return;
    LetEnemyGo(*b, static_cast<uint8_t>(command.params[1]));
}
