/*
 * Keeps one town's standing with the prince as a countdown in goodwill. DailyUpdate first serves
 * trade and loans, then lowers the countdown; at its end a siege command goes out through the
 * session, and StartSiege builds the CFuerst that TickSiege drives until it has withdrawn.
 * BuyFreedom, OrderAttack and Surrender steer that army while it is active, and AfterSiege starts
 * the countdown afresh. A purchaseWait of 255 marks a town without a human merchant. Save and Load
 * must keep the same field order.
 */
#include "fleet/PrinceRelations.h"

#include <algorithm>

#include "Rand.h"

#include "commands/ByteStream.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/handlers/MilitaryCommands.h"
#include "events/MessageQueue.h"
#include "events/PlayerMessage.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/World.h"

namespace {

constexpr uint32_t kRansomCategory = 8;
// At 256 ticks a day this is one tick short of 28 days, and an age of exactly this many ticks
// still counts as fresh.
constexpr uint32_t kFreshPlunderTicks = 7167;
constexpr uint8_t kPitchShootType = 52;
constexpr uint8_t kPitchShootOtherWay = 54;

uint8_t RegionOf(uint32_t town) {
    const uint8_t letter = town < MAX_TOWNS ? g_World.townLetters[town] : 0;
    return letter < TOWN_SLOTS ? townMapInfoTable[letter].region : 0;
}

uint32_t HumansAt(uint32_t town) {
    uint32_t humans = 0;
    for (uint32_t m = 0; m < g_World.merchantCount; ++m)
        if (g_World.merchants[m].aiKind == 0 && g_World.merchants[m].homeTown == town) ++humans;
    return humans;
}

// The product may wrap at 32 bits. Callers take it modulo a range, so it spreads the moods of
// towns without drawing a random number.
uint32_t PopulationTimesTick(const CTown& t) {
    return static_cast<uint32_t>(t.population) * g_World.tick;
}

} // namespace

void CPrinceRelations::Clear() {
    uint8_t keepTown = town;
    *this = CPrinceRelations{};
    town = keepTown;
}

void CPrinceRelations::DailyUpdate() {
    CWorld& w = g_World;
    if (w.startedWithDate || town >= w.townCount || town >= 32) return;
    if (w.day == 1) RenewWantedGoods();
    if (w.day == 8 || w.day == 22) ServeDeliveryAgreements();
    SettleGoodsLoans();
    if (w.dayOfYear % 7 == 0 && !IsUnderSiege()) BuyTownSurplus();

    // The prince's patience runs down faster in a large town with a merchant living in it.
    const CTown& t = w.towns[town];
    // The formula joins the flat 41 without a jump: 801 people give 4121 - 2045 = 2076, and 2076 /
    // 50 = 41. At 2000 people it is (4121 - 819) / 50 = 66, and however large the town it stays
    // below 83.
    uint32_t step = 41;
    if (purchaseWait != 255 && t.population > 800) step = (4121 - 1638400 / t.population) / 50;
    // Setting 0 slows a step of 41 to 292 / 10 = 29, setting 2 quickens it to 124 / 2 = 62.
    const uint8_t level = g_GameSettings.detail6;
    if (level == 0)
        step = (7 * step + 5) / 10;
    else if (level == 2)
        step = (3 * step + 1) / 2;
    if (goodwill > step) {
        goodwill = static_cast<uint16_t>(goodwill - step);
        return;
    }
    if (goodwill == 0) return;
    // He waits while his armies are busy nearby, or in enough places elsewhere.
    int32_t elsewhere = level + 1;
    // An army in the same region holds him back at once; elsewhere it takes one at setting 0 and
    // three at setting 2. The town's own record is in the loop too, so its own siege or fresh
    // plunder delays the next siege.
    for (uint32_t i = 0; i < w.townCount && w.princeRelations; ++i) {
        const CPrinceRelations& other = w.princeRelations[i];
        if (!other.siege && w.tick - other.lastPlunderTick > kFreshPlunderTicks) continue;
        if (RegionOf(i) == RegionOf(town) || --elsewhere == 0) {
            // At 1 the countdown is no longer above the step yet not 0, so these checks run again
            // the next day.
            goodwill = 1;
            return;
        }
    }
    goodwill = 0;
    // The countdown is cleared before this test, whichever player runs the code, while the command
    // and its random draws come from player 0 alone.
    if (g_Session.localPlayerId != 0) return;
    uint8_t composition = 0;
    if (w.year >= 1400)
        composition = static_cast<uint8_t>(crt::rand() % 3);
    else if (w.year >= 1350)
        composition = static_cast<uint8_t>(crt::rand() % 2);
    const uint8_t bonus = static_cast<uint8_t>(crt::rand() & 0xFF);
    g_Session.SendCommand(MakePrinceSiegeCommand(town, composition, bonus, true));
}

void CPrinceRelations::TickSiege() {
    if (!siege) return;
    siege->Tick();
    if (!siege->IsActive() && siege->retreatTimer == 0) siege.reset();
}

// The 20 fixed bytes are 4 for the tick, 1 town, 2 goodwill, 2 for decision and wait, 8 for the
// wanted lists, 2 node counts and the siege flag. A field added to Save must be added here.
size_t CPrinceRelations::GetSaveSize() const {
    return 20 + deliveryAgreements.size() + goodsLoans.size() + (siege ? siege->GetSaveSize() : 0);
}

void CPrinceRelations::Save(ByteWriter& out) const {
    out.Put(lastPlunderTick);
    out.Put(town);
    out.Put(goodwill);
    out.Put(siegeDecision);
    out.Put(purchaseWait);
    for (int i = 0; i < 4; ++i) {
        out.Put(wantedGoods[i]);
        out.Put(wantedLevels[i]);
    }
    out.Put(static_cast<uint8_t>(deliveryAgreements.size() / 8));
    out.PutBytes(deliveryAgreements.data(), deliveryAgreements.size());
    out.Put(static_cast<uint8_t>(goodsLoans.size() / 16));
    out.PutBytes(goodsLoans.data(), goodsLoans.size());
    out.Put(uint8_t{siege ? uint8_t{1} : uint8_t{0}});
    if (siege) siege->Save(out);
}

bool CPrinceRelations::Load(ByteReader& in, uint32_t version) {
    // Everything is read into a separate record and moved over at the end, so an early return
    // leaves this one as it was. Before version 87 the town comes from this record and a siege is
    // read without a flag.
    CPrinceRelations loaded;
    loaded.town = town;
    bool hasSiege = true;
    // Older saves hold nothing of the record but its siege.
    if (version >= 87) {
        in.Get(loaded.lastPlunderTick);
        in.Get(loaded.town);
        in.Get(loaded.goodwill);
        in.Get(loaded.siegeDecision);
        in.Get(loaded.purchaseWait);
        for (int i = 0; i < 4; ++i) {
            in.Get(loaded.wantedGoods[i]);
            in.Get(loaded.wantedLevels[i]);
        }
        size_t n = in.Read<uint8_t>();
        if (!in.Ok() || n * AGREEMENT_SIZE > in.Remaining()) return false;
        loaded.deliveryAgreements.resize(AGREEMENT_SIZE * n);
        in.GetBytes(loaded.deliveryAgreements.data(), loaded.deliveryAgreements.size());
        size_t m = in.Read<uint8_t>();
        if (!in.Ok() || m * LOAN_SIZE > in.Remaining()) return false;
        loaded.goodsLoans.resize(LOAN_SIZE * m);
        in.GetBytes(loaded.goodsLoans.data(), loaded.goodsLoans.size());
        const uint8_t flag = in.Read<uint8_t>();
        if (flag > 1) in.Fail();
        hasSiege = flag == 1;
    }
    if (!in.Ok()) return false;
    if (hasSiege) {
        loaded.siege = std::make_unique<CFuerst>();
        loaded.siege->town = loaded.town;
        if (!loaded.siege->Load(in, version, loaded)) return false;
    }
    if (!in.Ok()) return false;
    *this = std::move(loaded);
    return true;
}

void CPrinceRelations::AfterWorldLoaded() {
    if (siege) siege->RestoreAfterLoad(*this);
}

// Towns without a human merchant can stand as high as 59392, above the top of 20479; without the
// early return the minimum would pull them down. The amount is capped first so the sum cannot
// overflow.
void CPrinceRelations::RaiseGoodwill(uint32_t amount) {
    if (goodwill > GOODWILL_MAX) return;
    goodwill = static_cast<uint16_t>(
        std::min<uint32_t>(goodwill + std::min<uint32_t>(amount, GOODWILL_MAX), GOODWILL_MAX));
}

void CPrinceRelations::AddGoodwill(uint32_t amount) {
    if (goodwill > GOODWILL_MAX) return;
    // 0x3ABC becomes 0x2FFF, so the mood falls from 3 to 2. Below 4096 the masked value is 0, and
    // taking 1 off would wrap to the largest countdown.
    if (amount == 1) {
        // A single coin is an insult: the countdown drops to the next lower 4096 step.
        if (goodwill >= 4096) goodwill = static_cast<uint16_t>((goodwill & 0xF000) - 1);
        return;
    }
    // 250000 * 256 / 3125 is 20480, just past the top, so the shortcut agrees with the formula and
    // keeps its product within 32 bits. A present of 10000 gives 819.
    if (amount >= 250000) {
        goodwill = GOODWILL_MAX;
        return;
    }
    RaiseGoodwill(amount * 256 / 3125);
}

void CPrinceRelations::AddGoodwillForGoods(uint32_t good, uint32_t units) {
    if (goodwill > GOODWILL_MAX) return;
    // A good sold in kLoadUnits counts five for each unit: 10 of them count 50 and give 50 * 512 /
    // 25 = 1024.
    const uint64_t counted = static_cast<uint64_t>(units) * (GetSaleUnit(good) == kLoadUnits ? 5 : 1);
    if (counted >= 1000) {
        goodwill = GOODWILL_MAX;
        return;
    }
    RaiseGoodwill(static_cast<uint32_t>(counted * 512 / 25));
}

bool CPrinceRelations::StartSiege(uint8_t composition, uint8_t bonus, bool princePresent) {
    CWorld& w = g_World;
    CTown* tp = w.GetTown(town);
    if (siege || !tp || !(tp->buildingFlags & TB_MARKET_OPEN)) return false;
    const CTown& t = *tp;
    // Three fortifications at least, counting pitch shoots still being built.
    uint32_t forts = 0, steps = 0;
    for (uint32_t i = t.defencesHead; i < t.buildingCount && steps++ < t.buildingCount;
         i = t.buildings[i].next)
        if (t.buildings[i].type >= kPitchShootType && t.buildings[i].type != kPitchShootOtherWay) ++forts;
    steps = 0;
    for (uint32_t i = t.constructionQueueHead; forts < 3 && i < t.buildingCount && steps++ < t.buildingCount;
         i = t.buildings[i].next)
        if (t.buildings[i].type == kPitchShootType) ++forts;
    if (forts < 3) return false;

    siegeDecision = 2;
    siege = std::make_unique<CFuerst>();
    siege->town = town;
    siege->Begin(composition, bonus, princePresent);
    if (!princePresent) return true;

    // The prince asks this machine's merchant, if a man of standing nearby, for supplies.
    const uint16_t local = g_Session.localMerchantIndex;
    if (local >= w.merchantCount || !w.princeRelations) return true;
    const CMerchant& m = w.merchants[local];
    const uint8_t home = m.homeTown;
    if (home >= w.townCount || home == town || home >= MERCHANT_TOWNS || m.careerStage[home] < 5) return true;
    if (RegionOf(home) != RegionOf(town)) return true;
    if (w.princeRelations[home].FindOpenGoodsLoan(static_cast<uint8_t>(local)) >= 0) return true;
    const uint8_t grain = static_cast<uint8_t>((crt::rand() % 5 + 4) * 5);
    const uint8_t timber = static_cast<uint8_t>((crt::rand() % 5 + 4) * 5);
    const uint8_t beer = static_cast<uint8_t>((crt::rand() % 9 + 8) * 5);
    const uint8_t iron = static_cast<uint8_t>((crt::rand() % 9 + 8) * 5);
    const uint8_t pitch = static_cast<uint8_t>((crt::rand() % 9 + 8) * 5);
    // The due tick lies 21 days ahead, cut to the start of its day: tick 1000 gives 6376, then
    // 6144.
    g_Session.SendCommand(MakePrinceLoanOfferCommand(
        timber, grain, iron, pitch, beer, home, static_cast<uint8_t>(local), town, (w.tick + 5376) & ~0xFFu));
    return true;
}

void CPrinceRelations::BuyFreedom(int32_t amount) {
    if (amount <= 0 || !IsUnderSiege()) return;
    CTown* t = g_World.GetTown(town);
    if (!t) return;
    t->BookAmount(amount, kRansomCategory);
    t->flags &= ~static_cast<uint32_t>(TOWN_BESIEGED_LAND);
    CFuerst& s = *siege;
    s.retreatTimer = static_cast<uint16_t>(2 * s.retreatDuration);
    s.marchTimer = 0;
    s.gateOpen = 1;
    s.decided = 1;
    s.ShowCampAt(s.campCol, s.campRow, true);
    // Buildings not yet reached on the march are spared.
    const uint16_t passed = s.nextWaypoint == SIEGE_NO_WAYPOINT
                                ? s.waypointCount
                                : static_cast<uint16_t>(std::max(s.nextWaypoint - 1, 0));
    // A next waypoint of 5 means 4 were passed, 0 means none, and SIEGE_NO_WAYPOINT the whole
    // route.
    s.PostSiegeEnd(0xFFFF, 0xFFFF, passed);
    AfterSiege(true);
}

void CPrinceRelations::OrderAttack() {
    if (!IsUnderSiege()) return;
    CFuerst& s = *siege;
    if (s.retreatTimer || s.attackTimer) return;
    s.marchTimer = 0;
    // The route ends where the army stands; a route already burnt keeps its length.
    if (s.nextWaypoint != SIEGE_NO_WAYPOINT) s.waypointCount = s.nextWaypoint;
    s.nextWaypoint = SIEGE_NO_WAYPOINT;
    s.attackTimer = s.attackDuration;
    s.decided = 1;
    s.gateOpen = 1;
    s.ShowCampAt(s.rallyCol, s.rallyRow, true);
}

void CPrinceRelations::Surrender() {
    if (!IsUnderSiege()) return;
    CFuerst& s = *siege;
    if (s.marchTimer || s.retreatTimer || s.attackTimer || s.gateOpen) return;
    s.gateOpen = 1;
    s.ShowCampAt(s.assaultCol, s.assaultRow, true);
}

uint32_t CPrinceRelations::SiegePitchUse() const {
    return siege ? siege->GetRangedPitchUse() + siege->GetPitchShootUse() : 0;
}

void CPrinceRelations::AfterSiege(bool paid) {
    CWorld& w = g_World;
    if (paid && w.princeRelations) {
        // StartSiege asks for loans through the merchant's home town, not the besieged one, so the
        // record of each town is searched. The mark raises the repayment in SettleGoodsLoans.
        for (uint32_t i = 0; i < w.townCount; ++i) {
            CPrinceRelations& r = w.princeRelations[i];
            for (size_t k = 0; k < r.GoodsLoanCount(); ++k)
                if (r.GoodsLoan(k)[LOAN_BESIEGED_TOWN] == town) r.GoodsLoan(k)[LOAN_TOWN_FREED] = 1;
        }
    }
    const CTown* t = w.GetTown(town);
    if (!t) return;
    // Without a human merchant the mood is set anew, from 10240 to 51200. Otherwise it is raised:
    // from 0 a paid siege leads to mood 2, an unpaid one to mood 1.
    if (purchaseWait == 255)
        goodwill = static_cast<uint16_t>(PopulationTimesTick(*t) % 40961 + 10240);
    else
        RaiseGoodwill(paid ? 0x2FFF : 0x1FFF);
}

void CPrinceRelations::CountMerchantsAtTown(bool arrived) {
    const CTown* t = g_World.GetTown(town);
    if (!t) return;
    // The count must already include the move, so the merchant's homeTown has to change before
    // this call. Only the first human to arrive and the last to leave alter the mood.
    const uint32_t humans = HumansAt(town);
    if (arrived && humans == 1) {
        purchaseWait = 0;
        goodwill = static_cast<uint16_t>(PopulationTimesTick(*t) % 12289 + 6144);
    } else if (!arrived && humans == 0) {
        purchaseWait = 255;
        goodwill = static_cast<uint16_t>(PopulationTimesTick(*t) % 40961 + 10240);
    }
}

void CPrinceRelations::ResetForNewGame() {
    const CTown* t = g_World.GetTown(town);
    if (!t) return;
    if (HumansAt(town) > 0) {
        goodwill = 0x3FFF;
        purchaseWait = 0;
    } else {
        purchaseWait = 255;
        goodwill = static_cast<uint16_t>(PopulationTimesTick(*t) % 40961 + 0x4800);
    }
    RenewWantedGoods();
}
