// Crime and justice: a burglar hired in a tavern, a plain theft from a kontor, and an
// accusation with its trial.
#include <algorithm>

#include "Rand.h"
#include "commands/Session.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueue.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "events/SessionLink.h"
#include "events/WorldEventSupport.h"
#include "events/WorldEvents.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

using namespace world_events;

namespace {

constexpr uint8_t kBurglaryKind = 3;
constexpr uint8_t kChargeInterruption = 27;
constexpr uint8_t kVerdictInterruption = 28;
constexpr uint32_t kGoodsFines = 0x20000;
constexpr int64_t kFineMax = 32750000;

// Packs both name indices into one word, first name in the high byte and family name in the low
// one: first name 2 and family name 5 give 517. A null merchant gives 0, so callers may pass an
// unchecked MerchantAt result.
uint16_t Names(const CMerchant* m) {
    return m ? static_cast<uint16_t>(m->firstName * 256 + m->familyName) : 0;
}

// A home town index past the per-town array reads as stage 0 instead of running off its end.
uint8_t HomeStage(const CMerchant& m) {
    return m.homeTown < MERCHANT_TOWNS ? m.careerStage[m.homeTown] : 0;
}

// Callers add or subtract in 64 bits and narrow only here, so a sum cannot wrap before the cash
// cap is applied.
int32_t Capped(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, MERCHANT_CASH_CAP));
}

} // namespace

// ---- Burglar (type 15) ----

uint32_t HandleBurglarEvent(CEventQueue& queue, uint16_t slot) {
    const ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t town = e->U8(11);
    const uint32_t victimIndex = e->U8(12);
    const uint32_t clientIndex = e->U8(10);
    const uint32_t luck = e->U16(8);
    const uint32_t due = e->due;
    CTown* t = TownAt(town);
    CMerchant* victim = MerchantAt(victimIndex);
    if (!t || !victim || victimIndex == clientIndex) return 0;
    // Cleared before the outcome is known, so being caught, failing and succeeding all leave the
    // town without its burglar.
    t->burglar = 0;
    CKontor* k = g_World.GetOrCreateKontor(victimIndex, town, false);
    // Stays at 410 when the victim has no kontor here. That value is neither low enough for an
    // arrest nor high enough for a success, so the attempt simply fails.
    uint32_t e410 = 410;
    if (k) {
        // One step per full 200 of capacity above 50, starting at 1: capacity 50 gives 1, 250
        // gives 2 and 650 gives 4. The test against 50 keeps the subtraction from going below
        // zero.
        uint32_t h = (k->storageCapacity >= 50 ? (k->storageCapacity - 50u) / 200u : 0u) + 1;
        // With h at 1 the factor h - 1 below makes the chance 0 whatever the luck. Victims with a
        // nonzero aiKind are lifted past that.
        if (victim->aiKind != 0) h = std::max(h, 2u);
        // Guards enlarge the divisor, which is at least 1 because h is. With luck 1000 and h 4, no
        // guards give 750 (success), 4 guards give 375 (failure) and 28 guards give 93 (arrest).
        e410 = (luck % 1024) * (h - 1) / (k->guards + h);
    }
    const uint32_t chance = e410;
    // A client who is no merchant hires nobody: no trial, no share of the loot.
    CMerchant* client = MerchantAt(clientIndex);
    // The chance falls into three bands: 0 to 102 is an arrest, 103 to 410 a failure without
    // consequences, and anything higher a successful break-in.
    if (chance <= 102 && client) {
        uint16_t accusation = EVENT_NONE;
        // The charge follows 512 to 2144 ticks after the burglary. The burglary's own parameters
        // were copied into locals earlier, so nothing is read through e after this call. If no
        // entry can be scheduled, the victim's letter still goes out.
        if (ScheduledEvent* a = queue.Schedule(due + (chance + 32) * 16, EREIGNIS_ANKLAGE, &accusation)) {
            // These offsets must match what HandleAccusationEvent and Announce read: 8 the
            // accused, 9 the town of the deed, 10 the injured merchant, 11 the court, 16 the kind
            // of charge.
            a->SetU8(8, static_cast<uint8_t>(clientIndex));
            a->SetU8(9, static_cast<uint8_t>(town));
            a->SetU8(10, static_cast<uint8_t>(victimIndex));
            // The trial is held in the client's home town, not where the burglary took place.
            a->SetU8(11, client->homeTown);
            a->SetU32(12, due);
            a->SetU8(16, kBurglaryKind);
            a->SetU16(18, static_cast<uint16_t>((luck >> 8) | (luck << 8)));
            a->SetU16(20, static_cast<uint16_t>(luck * (due & 0xFFFF)));
            a->SetU16(22, 0xFFFF);
        }
        PlayerMessage letter = Letter(BRIEFSINN_DIEBGEFASST, static_cast<uint8_t>(town));
        letter.SetU16(8, Names(victim));
        letter.SetU8(10, HomeStage(*victim));
        letter.SetU8(11, k && k->guards ? 1 : 0);
        letter.SetU16(12, Names(client));
        letter.SetU16(14, static_cast<uint16_t>(client->GetRank() * 256 + HomeStage(*client)));
        g_MessageQueue.Post(static_cast<int32_t>(victimIndex), letter);
        return 0;
    }
    if (chance > 410) {
        int64_t money = 0;
        if (victim->cash > 100) {
            // Gives 3 to 8 percent; remainders 5, 6 and 7 all end at 8. A chance of 750 leaves 6,
            // so 9 is cut to 8.
            const int64_t p = std::min<int64_t>(chance % 8 + 3, 8);
            // The 50000 ceiling also keeps the sum within the 16-bit letter field that reports it.
            // Cash of 10000 at 8 percent loses 800.
            money = std::min<int64_t>(int64_t{victim->cash} * p / 100, 50000);
            victim->cash = Capped(victim->cash - money);
            victim->totalMiscExpenses = Capped(victim->totalMiscExpenses + money);
            if (client) {
                // The client receives half, rounded down, while the victim is charged the whole
                // sum: of 801 taken, 400 arrives.
                client->cash = Capped(client->cash + money / 2);
                client->totalMiscIncome = Capped(client->totalMiscIncome + money / 2);
            }
        }
        uint32_t mask = 0;
        uint32_t stolen = 0;
        if (k) {
            CRandom random;
            // Seeding from the world tick makes the loot a function of the game state, so the same
            // tick and stock give the same result.
            random.SetSeed(g_World.tick);
            uint32_t r = random.Next();
            // A single draw serves all sixteen goods, shifted two bits per good. The shift sits in
            // the loop header so that skipped goods use up their bits too. Sixteen goods also fit
            // the 16-bit mask in the letter.
            for (uint32_t g = 0; g < 16; ++g, r >>= 2) {
                const int32_t stock = k->goods.stock[g];
                if (stock <= 199) continue;
                // Takes 15 to 46 percent of the stock, counted in full hundreds.
                int64_t amount = int64_t{(r % 32) + 15} * (stock / 100);
                // Turns the share into letter units worth 200 of stock each; goods not sold in
                // barrels go in lots of ten. A share of 8000 becomes 40 either way, but a share of
                // 1000 is 5 for barrel goods and 0 for the others, which are then left alone.
                amount = GetSaleUnit(g) == kBarrelUnits ? amount / 200 : (amount / 2000) * 10;
                amount = std::min<int64_t>(amount, 1000);
                if (amount <= 0) continue;
                k->goods.stock[g] = static_cast<int32_t>(std::max<int64_t>(stock - amount * 200, 0));
                // The bit is set only once something was really taken, so the mask names exactly
                // the goods that lost stock.
                mask |= 1u << g;
                stolen += static_cast<uint32_t>(amount);
            }
        }
        PlayerMessage letter = Letter(BRIEFSINN_EINBRUCH_XX, static_cast<uint8_t>(town));
        letter.SetU16(8, Names(victim));
        letter.SetU16(10, static_cast<uint16_t>(mask));
        letter.SetU16(12, static_cast<uint16_t>(std::min<uint32_t>(stolen, 0xFFFF)));
        letter.SetU16(14, static_cast<uint16_t>(money));
        g_MessageQueue.Post(static_cast<int32_t>(victimIndex), letter);
        if (client) {
            // The client's letter reuses the victim's payload; only the type and the money, now
            // the client's half, are replaced after the first post.
            letter.type = BRIEFSINN_EINBRUCH_OK;
            letter.SetU16(14, static_cast<uint16_t>(money / 2));
            g_MessageQueue.Post(static_cast<int32_t>(clientIndex), letter);
        }
        return 0;
    }
    // Reached by the middle band, and by a low chance without a valid client, in which case no
    // letter is sent at all.
    if (client) {
        PlayerMessage letter = Letter(BRIEFSINN_EINBRUCH_KO, static_cast<uint8_t>(town));
        letter.SetU16(8, victim->firstName);
        letter.SetU16(10, victim->familyName);
        g_MessageQueue.Post(static_cast<int32_t>(clientIndex), letter);
    }
    return 0;
}

// ---- Theft (type 51) ----

uint32_t HandleTheftEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t victimIndex = e->U8(14);
    const uint32_t town = e->U8(15);
    CTown* t = TownAt(town);
    CMerchant* victim = MerchantAt(victimIndex);
    // The kontor is looked up only when both town and victim exist, so a non-null k also vouches
    // for t and victim below.
    CKontor* k = t && victim ? g_World.GetOrCreateKontor(victimIndex, town, false) : nullptr;
    if (!k) return 0;
    GoodsLostLetter lost;
    uint32_t taken = 0;
    // The event holds six pairs, goods at 8 to 13 and quantities at 16 to 21. The walk stops once
    // three lots have been recorded for the letter.
    for (uint32_t i = 0; i < 6 && taken < 3; ++i) {
        const uint32_t good = e->U8(8 + i);
        if (good >= 24) continue;
        const int32_t unit = GetSaleUnit(good);
        int64_t amount = int64_t{e->U8(16 + i)} * unit;
        const int32_t stock = std::max(k->goods.stock[good], 0);
        if (stock < amount) {
            // The count in the event is lowered to what was there, and the letter reads it back
            // from there. With a unit of 200, a stock of 500 and 4 units wanted, the count becomes
            // 2 while all 500 are moved.
            e->SetU8(16 + i, static_cast<uint8_t>(std::min(stock / unit, 255)));
            amount = stock;
        }
        k->goods.stock[good] -= static_cast<int32_t>(amount);
        // Stolen goods go into the town's own stock, so the total in town stays the same.
        t->goods.stock[good] += static_cast<int32_t>(amount);
        if (e->U8(16 + i) != 0) lost.lots[taken++] = GoodsLostLetter::Lot(good, e->U8(16 + i));
    }
    if (taken == 0) return 0;
    PlayerMessage letter = Letter(BRIEFSINN_KONTORBEKLAUT, static_cast<uint8_t>(town));
    lost.first = victim->firstName;
    lost.family = victim->familyName;
    lost.WriteTo(letter);
    g_MessageQueue.Post(static_cast<int32_t>(victimIndex), letter);
    return 0;
}

// ---- Accusation and trial (type 5) ----

namespace {

// First pass of an accusation: tells the accused, sets the trial's two random values and moves the
// same event to the trial date. An unknown kind returns 0 before anything has been sent or
// changed.
uint32_t Announce(CEventQueue& queue, uint16_t slot, ScheduledEvent* e, CMerchant& accused) {
    const uint32_t accusedIndex = e->U8(8);
    const uint8_t deedTown = e->U8(9);
    const uint8_t court = e->U8(11);
    const uint8_t kind = e->U8(16);
    PlayerMessage letter = Letter(BRIEFSINN_ANKLAGE_INFO, court);
    ChargeLetter charge;
    charge.accusedFirst = accused.firstName;
    charge.accusedFamily = accused.familyName;
    charge.kind = kind;
    charge.town = deedTown;
    switch (kind) {
    case 0:
    case 1:
    case 4:
    case 13:
    case 14:
    case 15:
        if (kind >= 13) charge.extra = e->U16(22);
        charge.WriteTo(letter);
        break;
    case 2:
    case 9:
    case 10:
    case 11:
    case 12:
        // For these kinds the letter names the court's town in place of the town of the deed.
        charge.town = court;
        charge.extra = e->U16(22);
        charge.WriteTo(letter);
        break;
    case 3:
        if (const CMerchant* injured = MerchantAt(e->U8(10)))
            charge.extra = ChargeLetter::Injured(injured->firstName, injured->familyName);
        charge.WriteTo(letter);
        break;
    case 5:
    case 6:
    case 7:
    case 8:
        // These four kinds use another letter type with plain words at 8, 10 and 12, so
        // ChargeLetter does not write the payload.
        letter.type = BRIEFSINN_ANKLAGE_TEXT;
        letter.SetU16(8, accused.firstName);
        letter.SetU16(10, accused.familyName);
        letter.SetU16(12, kind);
        break;
    default:
        return 0;
    }
    // Marks the charge as announced; the next run of this slot then goes on to the verdict.
    e->SetU8(17, 1);
    // Only merchants with aiKind 0 get the letter and the interruption. The trial itself is
    // prepared for everyone.
    if (accused.aiKind == 0) {
        g_MessageQueue.Post(static_cast<int32_t>(accusedIndex), letter);
        g_Session.RequestInterruption(static_cast<uint16_t>(accusedIndex), 1, 0, court, kChargeInterruption,
                                      court);
    }
    e = queue.GetEvent(slot);
    if (!g_Session.IsNetworked()) {
        e->SetU16(18, static_cast<uint16_t>(crt::rand()));
        e->SetU16(20, static_cast<uint16_t>(crt::rand()));
    } else {
        // In a network game only player 0 draws, and sends the values as a command so that every
        // session judges with the same numbers. While 0xFFFF stands, the first value is above the
        // trial's limit of 20000, so a single bought seat would not acquit.
        e->SetU16(18, 0xFFFF);
        e->SetU16(20, 0xFFFF);
        if (SessionLocalPlayerId() == 0)
            g_Session.SendCommand(MakeAccusationValuesCommand(slot, static_cast<uint16_t>(crt::rand()),
                                                              static_cast<uint16_t>(crt::rand())));
    }
    // The trial comes 8 to 15 days later. The spread is taken from due itself, which needs no
    // random draw. Setting bit 7 afterwards can only move the date later, by 128 ticks at most.
    e->due += (8 + e->due % 8) * TICKS_PER_DAY;
    e->due |= 0x80;
    return 1;
}

} // namespace

// Runs twice for one charge, steered by byte 17: 0 means not yet announced, 1 announced and by
// default a money fine, 2 a fine paid in goods, 3 a trade ban. After a money fine or a ban the
// slot is turned into the follow-up event and 1 is returned.
uint32_t HandleAccusationEvent(CEventQueue& queue, uint16_t slot) {
    ScheduledEvent* e = queue.GetEvent(slot);
    const uint32_t accusedIndex = e->U8(8);
    const uint8_t deedTown = e->U8(9);
    const uint8_t court = e->U8(11);
    CMerchant* accused = MerchantAt(accusedIndex);
    CTown* deed = TownAt(deedTown);
    CTown* courtTown = TownAt(court);
    if (!accused || !deed || !courtTown) return 0;
    if (e->U8(17) == 0) return Announce(queue, slot, e, *accused);

    const uint8_t kind = e->U8(16);
    const uint8_t injuredIndex = e->U8(10);
    // An injured merchant out of range names nobody.
    const CMerchant* injured = MerchantAt(injuredIndex);
    uint32_t seats = 0;
    for (CTown* t : {courtTown, deed}) {
        if (t == deed && (seats > 1 || deed == courtTown)) break;
        for (uint8_t& seat : t->boughtVotes)
            if (seat == accusedIndex) {
                // A bought seat is used up as it is counted, whether or not it leads to an
                // acquittal.
                seat = 255;
                ++seats;
            }
    }
    const uint32_t first = e->U16(18);
    const uint32_t second = e->U16(20);
    // Two seats acquit outright, one only with a first draw of 20000 or less, and none never does.
    if ((seats == 1 && first <= 20000) || seats >= 2) {
        if (accused->aiKind == 0) {
            PlayerMessage letter = Letter(BRIEFSINN_FREISPRUCH, court);
            letter.SetU16(8, Names(accused));
            letter.SetU16(10, kind == kBurglaryKind ? Names(injured) : 0);
            letter.SetU16(12, deedTown);
            letter.SetU16(14, kind > 8 ? 2 : kind);
            g_MessageQueue.Post(static_cast<int32_t>(accusedIndex), letter);
        }
        return 0;
    }
    // The severity: tenths of a percent of the company value for a fine, or the number of weeks
    // for a trade ban.
    uint32_t v = 0;
    bool loseDeed = false, loseCourt = true, loseHome = false;
    switch (kind) {
    case 0:
    case 13:
        v = 10 + second % 11, loseDeed = true;
        break;
    case 1:
    case 11:
        v = 30 + second % 21;
        break;
    case 2:
        v = 2 + second % 7;
        break;
    case 3:
    case 14:
        v = 60 + second % 21, loseDeed = true;
        break;
    case 4:
    case 12:
        v = 60 + second % 21;
        break;
    case 5:
    case 6:
    case 7:
        v = 2 + second % 7, loseCourt = false;
        break;
    case 8:
        v = 30 + second % 21, loseHome = true;
        break;
    case 9:
    case 10:
        v = 10 + second % 11;
        break;
    case 15:
        v = 10 + second % 8, loseDeed = true;
        // Stage 3 also keeps the goods payment below from applying, since that asks for stage 1.
        e->SetU8(17, 3);
        break;
    default:
        return 0;
    }
    if (loseDeed) accused->LoseReputationForDeed(deedTown, kind);
    if (loseHome && accused->homeTown < g_World.townCount)
        accused->LoseReputationForDeed(accused->homeTown, kind);
    if (loseCourt) accused->LoseReputationForDeed(court, kind);
    // The floor also covers a company value that is zero or negative, so the fine never drops
    // below 500.
    const int64_t worth = std::max<int64_t>(accused->companyValue, 5000);
    // Fines come in steps of 500: a worth of 200000 at severity 20 gives 8 + 1 steps, or 4500. The
    // maximum is 65500 steps, which still fits the letter's 16-bit field.
    int64_t fine = std::min<int64_t>((worth * v / 500000 + 1) * 500, kFineMax);
    uint32_t units = 0;
    uint32_t good = 0;
    const CTown* home = TownAt(accused->homeTown);
    // A flag of the home town allows fines in goods, and the five bits above that flag choose the
    // good.
    if (e->U8(17) == 1 && home && (home->flags & kGoodsFines)) {
        good = (home->flags >> 18) & 31;
        const float base = GetBasePrice(good);
        if (good < static_cast<uint32_t>(kGoodCount) && base > 0) {
            const int32_t unit = GetSaleUnit(good);
            // Rounds down to whole sale units: a fine of 4500 at base price 2 is 2250, and with a
            // unit of 200 that leaves 2200, or 11 units.
            const int64_t internal = static_cast<int64_t>(static_cast<double>(fine) / base) / unit * unit;
            CKontor* k = g_World.GetOrCreateKontor(accusedIndex, court, false);
            // Payment in goods is all or nothing, from the kontor in the court's town. If the
            // stock falls short, the stage stays 1 and the fine is due in money.
            if (k && internal > 0 && k->goods.stock[good] >= internal) {
                k->goods.stock[good] -= static_cast<int32_t>(internal);
                e->SetU8(17, 2);
                units = static_cast<uint32_t>(internal / unit);
            }
        }
    }
    const uint8_t stage = e->U8(17);
    if (accused->aiKind == 0) {
        PlayerMessage letter = Letter(BRIEFSINN_URTEIL, court);
        letter.SetU8(8, static_cast<uint8_t>(stage - 1));
        if (stage == 1) letter.SetU16(10, static_cast<uint16_t>(fine / 500));
        if (stage == 2) letter.SetU16(10, static_cast<uint16_t>(units * 256 + good));
        if (stage == 3) letter.SetU16(10, static_cast<uint16_t>(v * 256 + deedTown));
        letter.SetU8(12, kind);
        letter.SetU8(13, accused->firstName);
        letter.SetU8(14, accused->familyName);
        if (kind <= 1) letter.SetU8(15, deedTown);
        if (kind == kBurglaryKind && injured) {
            letter.SetU8(9, injured->firstName);
            letter.SetU8(15, injured->familyName);
        }
        g_MessageQueue.Post(static_cast<int32_t>(accusedIndex), letter);
        g_Session.RequestInterruption(static_cast<uint16_t>(accusedIndex), 1, 0, court, kVerdictInterruption,
                                      court);
    }
    e = queue.GetEvent(slot);
    if (stage == 1) {
        const uint8_t courtByte = court;
        // The slot is reused for another event type, so the accusation's parameters are wiped
        // first. Whatever is still needed was copied into locals before.
        std::fill(std::begin(e->params), std::end(e->params), 0);
        e->type = EREIGNIS_KREDITE;
        e->due += 5120;
        // Same loan layout as the unpaid dividend in HandleShareEvent: amount at 8, tick rounded
        // down to a multiple of 256 at 12, no lender at 16, debtor at 17, town at 20. Change both
        // together.
        e->SetU32(8, static_cast<uint32_t>(fine));
        e->SetU32(12, g_World.tick & ~0xFFu);
        e->SetU8(16, 0xFF);
        e->SetU8(17, static_cast<uint8_t>(accusedIndex));
        e->SetU8(20, courtByte);
        return 1;
    }
    if (stage == 3) {
        // The ban is one bit per town, and the scheduled end event carries the town and merchant.
        // With severity 12 it comes due twelve weeks later.
        accused->tradeBanMask |= static_cast<int32_t>(1u << (deedTown % 32));
        std::fill(std::begin(e->params), std::end(e->params), 0);
        e->type = EREIGNIS_STADTSTRAFE_ENDE;
        e->SetU32(8, deedTown);
        e->SetU32(12, accusedIndex);
        e->due += v * TICKS_PER_WEEK;
        return 1;
    }
    // Stage 2 ends here, as the goods have already left the kontor.
    return 0;
}
