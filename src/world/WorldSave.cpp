// The world section of the save game.
#include <cstring>
#include <new>
#include <vector>

#include "commands/ByteStream.h"
#include "fleet/PrinceRelations.h"
#include "fleet/SeaNavigation.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/TownMapInfo.h"
#include "world/TradeOffer.h"
#include "world/World.h"

namespace {
// Writes the world to a byte stream and reads it back, including streams of older versions. Save
// and Load walk the same fields in the same order, and GetSaveSize adds up the same parts, so a
// new field has to be entered in all three, with a version test in Load. Load builds the new
// records beside the running world, has IsSoundWorld check their indices and chains, and then
// moves them into place. The marker bytes stand between the distance matrix and the prince
// relations.
constexpr uint8_t kMarker[4] = {241, 242, 243, 244};
// The bytes Save writes before the first town: 32 for the date, counts, flags, ticks and free
// heads, 80 for the letters and regions, 2 for the alderman and his seat, and 7 * 12 for the
// league slots.
constexpr size_t kHeaderSize = 198;

// Walks a chain from its head, marking every record reached; false when a record is reached
// twice (a loop, or two chains sharing a tail) or fails `accept`. An index at or above the
// count ends the chain.
template <class Next, class Accept>
bool WalkChain(uint32_t head, uint32_t count, std::vector<uint8_t>& seen, Next next, Accept accept) {
    // Each pass marks a new record, so the walk ends after at most `count` steps even on a looped
    // chain. The caller keeps `seen` across several walks to find chains that meet: if one walk
    // marked 4, a later chain 7, 4 fails at 4. A head at or above the count is an empty chain and
    // passes.
    for (uint32_t i = head; i < count; i = next(i)) {
        if (seen[i] || !accept(i)) return false;
        seen[i] = 1;
    }
    return true;
}

// The records of a world section as read, before they replace the running world.
struct LoadedWorld {
    // The counts bound the arrays below. The pointers are borrowed from Load's temporaries and are
    // null where the count is 0.
    uint32_t towns;
    uint32_t slots;
    uint32_t kontors;
    uint32_t merchants;
    uint16_t slotFreeHead;
    uint16_t kontorFreeHead;
    uint8_t aldermanSeatTown;
    const uint8_t* letters;
    const CTown* townArray;
    const ProductionSlot* slotArray;
    const CKontor* kontorArray;
    const CMerchant* merchantArray;
};

// Every chain and index the world follows without further checks must stay inside its array
// and every chain must end; a section that breaks this is refused as a whole.
bool IsSoundWorld(const LoadedWorld& w) {
    const uint32_t n = w.towns;
    // A world without towns has no seat to check.
    if (n > 0 && w.aldermanSeatTown >= n) return false;
    for (uint32_t t = 0; t < n; ++t)
        if (w.letters[t] >= TOWN_SLOTS || w.townArray[t].letter >= TOWN_SLOTS) return false;
    // With no towns at all, a single merchant is enough to refuse the section.
    for (uint32_t i = 0; i < w.merchants; ++i)
        if (w.merchantArray[i].homeTown >= n) return false;

    // A kontor is in use when its owner is an existing merchant.
    auto inUse = [&](uint32_t k) { return w.kontorArray[k].owner < w.merchants; };
    for (uint32_t k = 0; k < w.kontors; ++k) {
        const CKontor& kontor = w.kontorArray[k];
        // A kontor in use must stand in an existing town, and one not in use must carry exactly
        // INDEX_NONE. With 10 merchants, owner 9 is in use, 65535 is free, and 12 is refused.
        if (inUse(k) ? kontor.town >= n : kontor.owner != INDEX_NONE) return false;
    }
    // The free list and the merchants' chains share one link field.
    std::vector<uint8_t> ofMerchant(w.kontors, 0);
    auto nextOfMerchant = [&](uint32_t k) { return w.kontorArray[k].nextOfMerchant; };
    // Walked first, so that a merchant's chain running into a free kontor is caught by its mark as
    // well as by its owner.
    if (!WalkChain(w.kontorFreeHead, w.kontors, ofMerchant, nextOfMerchant,
                   [&](uint32_t k) { return !inUse(k); }))
        return false;
    // Every kontor on a merchant's chain must name that merchant as its owner. A kontor that no
    // chain reaches is not refused.
    for (uint32_t i = 0; i < w.merchants; ++i)
        if (!WalkChain(w.merchantArray[i].kontorHead, w.kontors, ofMerchant, nextOfMerchant,
                       [&](uint32_t k) { return w.kontorArray[k].owner == i; }))
            return false;
    // Town chains run over their own link field, so they need fresh marks: a kontor normally lies
    // on both its merchant's chain and its town's.
    std::vector<uint8_t> inTown(w.kontors, 0);
    for (uint32_t t = 0; t < n; ++t)
        if (!WalkChain(
                w.townArray[t].kontorChainHead, w.kontors, inTown,
                [&](uint32_t k) { return w.kontorArray[k].nextInTown; },
                [&](uint32_t k) { return inUse(k) && w.kontorArray[k].town == t; }))
            return false;

    // The free list and all kontors' production chains share the `next` field, hence one set of
    // marks: a slot may lie on one of them only.
    std::vector<uint8_t> slotSeen(w.slots, 0);
    auto nextSlot = [&](uint32_t s) { return w.slotArray[s].next; };
    if (!WalkChain(w.slotFreeHead, w.slots, slotSeen, nextSlot, [](uint32_t) { return true; })) return false;
    for (uint32_t k = 0; k < w.kontors; ++k) {
        // The production head of a free kontor is not followed, so its value does not matter.
        if (!inUse(k)) continue;
        // Business and town are checked only for slots in a production chain; the free list above
        // accepts any content.
        if (!WalkChain(w.kontorArray[k].productionHead, w.slots, slotSeen, nextSlot, [&](uint32_t s) {
                return w.slotArray[s].business < kBusinessTypeCount && w.slotArray[s].town < n;
            }))
            return false;
    }
    return true;
}
} // namespace

// Must not fall short of what Save writes, so each field added there needs its bytes here.
size_t CWorld::GetSaveSize() {
    size_t size = kHeaderSize;
    for (uint32_t t = 0; t < townCount; ++t)
        size += towns[t].GetSaveSize();
    // The distance matrix is one byte per pair of towns, 1600 for 40 towns; the 4 are the marker.
    size += static_cast<size_t>(townCount) * townCount + 4;
    if (princeRelations)
        for (uint32_t t = 0; t < townCount; ++t)
            size += princeRelations[t].GetSaveSize();
    size += static_cast<size_t>(ProductionSlot::kSaveSize) * productionSlotCapacity;
    // A free kontor may still carry an owner until the save marks it free; count it in full.
    for (uint32_t k = 0; k < kontorCapacity; ++k)
        size += CKontor::SAVE_SIZE_USED;
    for (uint32_t m = 0; m < merchantCount; ++m)
        size += merchants[m].GetSaveSize();
    size += knowledge.GetSaveSize();
    for (uint32_t c = 0; c < TRADING_CENTRES_USED; ++c)
        size += 30 + 16 * tradingCentres[c].contracts.size();
    // The 2 bytes are the flag that tells whether offers follow and the fair town.
    size += 2 + GetTradeOffersSaveSize(offers);
    size += 4 + 1; // the next feast's stamp and town
    size += 4 * static_cast<size_t>(merchantCount); // the merchants' plunder totals
    size += 1;                                      // which plans the towns stand on
    return size;
}

// The order of the calls is the file format. Saving also changes the world: it resets the owner of
// the kontors on the free list.
void CWorld::Save(ByteWriter& out) {
    out.Put(day);
    out.Put(month);
    out.Put(year);
    out.Put(dayOfYear);
    out.Put(townCount);
    out.Put(productionSlotCapacity);
    out.Put(kontorCapacity);
    out.Put(merchantCount);
    out.Put(gameWon);
    out.Put(leagueLevel);
    // Load takes 127 as set and every other value as not set.
    out.Put(uint8_t{startedWithDate ? uint8_t{127} : uint8_t{0}});
    out.Put(graceDays);
    out.Put(startTick);
    out.Put(tick);
    out.Put(productionSlotFreeHead);
    out.Put(kontorFreeHead);
    out.PutBytes(townLetters, sizeof townLetters);
    out.PutBytes(townRegions, sizeof townRegions);
    out.Put(alderman);
    out.Put(aldermanSeatTown);
    for (const LeagueSlot& slot : leagueSlots) {
        out.Put(slot.a);
        out.Put(slot.b);
        out.Put(slot.c);
        out.Put(slot.d);
        out.Put(slot.e);
        out.Put(slot.f);
    }
    for (uint32_t t = 0; t < townCount; ++t)
        towns[t].Save(out);
    // Without a matrix, zeros of the same length keep the later fields at their place in the
    // stream.
    if (distances) {
        out.PutBytes(distances.get(), static_cast<size_t>(townCount) * townCount);
    } else {
        for (size_t i = 0; i < static_cast<size_t>(townCount) * townCount; ++i)
            out.Put(uint8_t{0});
    }
    out.PutBytes(kMarker, sizeof kMarker);
    for (uint32_t t = 0; t < townCount; ++t) {
        if (princeRelations) {
            princeRelations[t].Save(out);
        } else {
            // Load expects one record per town, so a default one carrying the town's number stands
            // in.
            CPrinceRelations empty;
            empty.town = static_cast<uint8_t>(t);
            empty.Save(out);
        }
    }
    for (uint32_t p = 0; p < productionSlotCapacity; ++p)
        productionSlots[p].Save(out);
    // Free kontors are written as such, whatever they held before.
    uint32_t steps = 0;
    // IsSoundWorld refuses a free list that holds a kontor with a valid owner, so a leftover owner
    // must be wiped before the kontors are written below. The step count ends a looped list.
    for (uint16_t k = kontorFreeHead; k < kontorCapacity && steps < kontorCapacity; ++steps) {
        kontors[k].owner = INDEX_NONE;
        k = kontors[k].nextOfMerchant;
    }
    for (uint32_t k = 0; k < kontorCapacity; ++k)
        kontors[k].Save(out);
    for (uint32_t m = 0; m < merchantCount; ++m)
        merchants[m].Save(out);
    knowledge.Save(out);
    // Writes 15 of the 16 centres held, the number Load expects from version 129 on.
    for (uint32_t c = 0; c < TRADING_CENTRES_USED; ++c)
        tradingCentres[c].Save(out);
    // The flag comes first because the list itself is written only when there is one.
    out.Put(uint8_t{offers ? uint8_t{1} : uint8_t{0}});
    if (offers) SaveTradeOffers(offers, out);
    out.Put(fairTown);
    out.Put(feastStamp);
    out.Put(feastTown);
    // The totals form a block of their own behind the offers, one per merchant in index order, and
    // are not part of the merchant records above.
    for (uint32_t i = 0; i < merchantCount; ++i)
        out.Put(merchants[i].plunderTotal);
    out.Put(townPlanSet);
}

// `version` is that of the save being read and decides which fields are in the stream. Single
// reads are not checked; in.Ok() is asked after a group of them, and in.Fail() puts a bad value on
// the same path.
bool CWorld::Load(ByteReader& in, uint32_t version) {
    // Everything is read into temporaries and committed only when the whole section is sound.
    uint8_t newDay = in.Read<uint8_t>();
    uint8_t newMonth = in.Read<uint8_t>();
    uint16_t newYear = in.Read<uint16_t>();
    uint16_t newDayOfYear = in.Read<uint16_t>();
    uint32_t n = in.Read<uint32_t>();
    uint16_t p = in.Read<uint16_t>();
    uint16_t k = in.Read<uint16_t>();
    uint16_t m = in.Read<uint16_t>();
    // Saves before version 94 carry four more bytes here, which are dropped.
    if (version < 94) in.Skip(4);
    uint8_t newGameWon = in.Read<uint8_t>() != 0 ? 1 : 0;
    uint8_t newLeagueLevel = in.Read<uint8_t>();
    uint8_t newStartedWithDate = in.Read<uint8_t>() == 127 ? 1 : 0;
    uint8_t newGraceDays = in.Read<uint8_t>();
    uint32_t newStartTick = in.Read<uint32_t>();
    uint32_t newTick = in.Read<uint32_t>();
    uint16_t newSlotFreeHead = in.Read<uint16_t>();
    uint16_t newKontorFreeHead = in.Read<uint16_t>();
    uint8_t newLetters[MAX_TOWNS];
    uint8_t newRegions[MAX_TOWNS];
    in.GetBytes(newLetters, sizeof newLetters);
    in.GetBytes(newRegions, sizeof newRegions);
    uint8_t newAlderman = in.Read<uint8_t>();
    uint8_t newSeat = in.Read<uint8_t>();
    LeagueSlot newSlots[7];
    for (LeagueSlot& slot : newSlots) {
        in.Get(slot.a);
        in.Get(slot.b);
        in.Get(slot.c);
        in.Get(slot.d);
        in.Get(slot.e);
        in.Get(slot.f);
    }
    // The counts size every array: refuse counts the rest of the stream cannot hold.
    if (n > MAX_TOWNS || newMonth > 11 ||
        static_cast<size_t>(p) * ProductionSlot::kSaveSize > in.Remaining() ||
        static_cast<size_t>(k) * CKontor::SAVE_SIZE_FREE > in.Remaining() ||
        static_cast<size_t>(m) * CMerchant::SAVE_SIZE_FIXED > in.Remaining())
        in.Fail();
    // Covers the header reads and the counts refused above. The world has not been touched yet, so
    // a plain return is enough; from the first town on, failures have to go through fail().
    if (!in.Ok()) return false;

    // Loading a town mirrors its letter and region into this world; undo that on failure.
    uint8_t oldLetters[MAX_TOWNS];
    uint8_t oldRegions[MAX_TOWNS];
    std::memcpy(oldLetters, townLetters, sizeof oldLetters);
    std::memcpy(oldRegions, townRegions, sizeof oldRegions);
    auto fail = [&]() {
        std::memcpy(townLetters, oldLetters, sizeof townLetters);
        std::memcpy(townRegions, oldRegions, sizeof townRegions);
        return false;
    };

    std::unique_ptr<CTown[]> newTowns;
    std::unique_ptr<uint8_t[]> newDistances;
    std::unique_ptr<CPrinceRelations[]> newPrince;
    // Without towns the three pointers stay null, and the reads below ask for zero bytes.
    if (n > 0) {
        newTowns.reset(new (std::nothrow) CTown[n]);
        newDistances.reset(new (std::nothrow) uint8_t[n * n]);
        newPrince.reset(new (std::nothrow) CPrinceRelations[n]);
        if (!newTowns || !newDistances || !newPrince) return fail();
    }
    for (uint32_t t = 0; t < n; ++t) {
        if (!newTowns[t].Load(in, version)) return fail();
        // The index comes from the town's place in the array, whatever Load left in it.
        newTowns[t].index = static_cast<uint8_t>(t);
    }
    in.GetBytes(newDistances.get(), static_cast<size_t>(n) * n);
    // The marker, present from version 90 on, is skipped without being compared.
    if (version >= 90) in.Skip(sizeof kMarker);
    // The loop also ends when the stream fails; the test after it turns that into a failed load.
    for (uint32_t t = 0; t < n && in.Ok(); ++t) {
        newPrince[t].town = static_cast<uint8_t>(t);
        if (!newPrince[t].Load(in, version)) return fail();
    }
    if (!in.Ok()) return fail();

    std::unique_ptr<ProductionSlot[]> newSlotsArray;
    if (p > 0) {
        newSlotsArray.reset(new (std::nothrow) ProductionSlot[p]);
        if (!newSlotsArray) return fail();
        for (uint32_t i = 0; i < p; ++i)
            if (!newSlotsArray[i].Load(in, version)) return fail();
    }
    std::unique_ptr<CKontor[]> newKontors;
    if (k > 0) {
        newKontors.reset(new (std::nothrow) CKontor[k]);
        if (!newKontors) return fail();
        for (uint32_t i = 0; i < k; ++i)
            if (!newKontors[i].Load(in, version)) return fail();
    }
    std::unique_ptr<CMerchant[]> newMerchants;
    if (m > 0) {
        // Checked again because the towns, slots and kontors have used up much of the stream since
        // the first test, so the bound on the allocation is now tighter.
        if (static_cast<size_t>(m) * CMerchant::SAVE_SIZE_FIXED > in.Remaining()) return fail();
        newMerchants.reset(new (std::nothrow) CMerchant[m]);
        if (!newMerchants) return fail();
        for (uint32_t i = 0; i < m; ++i)
            if (!newMerchants[i].Load(in, version)) return fail();
    }
    CTownKnowledge newKnowledge;
    if (!newKnowledge.Load(in)) return fail();

    TradingCentre newCentres[TRADING_CENTRES_HELD];
    // Versions up to 116 hold 16 centres, 117 to 128 hold 18, later ones 15. For version 120,
    // records 0 to 15 go to newCentres and 16 and 17 to the scratch; record 15 is then reset,
    // which leaves the 15 in use.
    uint32_t stored = version < 117 ? 16 : (version <= 128 ? 18 : 15);
    for (uint32_t c = 0; c < stored; ++c) {
        TradingCentre scratch;
        // Records beyond the array must still be read, or every later field would be taken from
        // the wrong place.
        TradingCentre& target = c < TRADING_CENTRES_HELD ? newCentres[c] : scratch;
        if (!target.Load(in, version)) return fail();
    }
    // Versions 117 to 128 carry three extra records that are read and dropped.
    if (stored == 18)
        for (uint32_t c = TRADING_CENTRES_USED; c < TRADING_CENTRES_HELD; ++c)
            newCentres[c] = TradingCentre{};
    if (stored == 15) newCentres[15] = std::move(tradingCentres[15]);

    TradeOffer* newOffers = nullptr;
    uint8_t hasOffers = in.Read<uint8_t>();
    if (!in.Ok()) return fail();
    if (hasOffers && !LoadTradeOffers(newOffers, in)) return fail();
    // A save older than 109 does not name the fair town, so the running world's value stays.
    uint8_t newFairTown = fairTown;
    if (version >= 109) in.Get(newFairTown);
    // The next feast round's town and time. Older saves lack them: the first round after the
    // load draws them afresh, as a new game does.
    uint32_t newFeastStamp = 0;
    uint8_t newFeastTown = 255;
    if (version >= 137) {
        in.Get(newFeastStamp);
        in.Get(newFeastTown);
        // Accepts 0 to 19, the towns the draw can give, and 255 for no draw yet.
        if (newFeastTown >= kFeastTownDraws && newFeastTown != 255) in.Fail();
    }
    // Has to follow the loading of the merchants: for older saves the total is taken from a field
    // that their records filled.
    for (uint32_t i = 0; i < m; ++i) {
        CMerchant& merchant = newMerchants[i];
        if (version >= SAVE_VERSION_PLUNDER_TOTAL) {
            in.Get(merchant.plunderTotal);
        } else {
            // Older saves added the plunder to the load sum's field: it moves to its own.
            merchant.plunderTotal = merchant.aiValueA;
            merchant.aiValueA = 0;
        }
    }
    // An older save's plot maps were laid out on the shared plans; a save of 142 said only
    // whether they were the shared ones or the towns' own of that time.
    uint8_t newPlanSet = TOWN_PLANS_SHARED;
    if (version >= SAVE_VERSION_TOWN_COASTS) {
        in.Get(newPlanSet);
        if (newPlanSet >= TOWN_PLAN_SETS) in.Fail();
    } else if (version >= SAVE_VERSION_TOWN_PLANS) {
        in.Get(newPlanSet);
        if (newPlanSet > 1) in.Fail();
        // The byte of version 142 is a yes or no and not a set number: 1 becomes
        // TOWN_PLANS_SHARED, 0 becomes TOWN_PLANS_142. From 143 on the byte is the set itself, and
        // below 142 nothing is read and the shared set stands.
        newPlanSet = newPlanSet ? TOWN_PLANS_SHARED : TOWN_PLANS_142;
    }
    if (!in.Ok()) {
        // The offers are a raw list that no smart pointer owns, so they are freed by hand here and
        // after a failed soundness check.
        FreeTradeOffers(newOffers);
        return fail();
    }
    const LoadedWorld loaded{n,
                             p,
                             k,
                             m,
                             newSlotFreeHead,
                             newKontorFreeHead,
                             newSeat,
                             newLetters,
                             newTowns.get(),
                             newSlotsArray.get(),
                             newKontors.get(),
                             newMerchants.get()};
    // Comes last because the check needs all arrays together: kontors refer to merchants, towns
    // and slots, and those refer back to kontors.
    if (!IsSoundWorld(loaded)) {
        FreeTradeOffers(newOffers);
        return fail();
    }

    // Commit.
    day = newDay;
    // From here on nothing returns false, so the fields can be replaced one after another.
    month = newMonth;
    year = newYear;
    dayOfYear = newDayOfYear;
    townCount = n;
    productionSlotCapacity = p;
    kontorCapacity = k;
    merchantCount = m;
    // The array just read has exactly m entries, so there is no spare room in it.
    merchantCapacity = m;
    gameWon = newGameWon;
    leagueLevel = newLeagueLevel;
    startedWithDate = newStartedWithDate;
    graceDays = newGraceDays;
    startTick = newStartTick;
    tick = newTick;
    productionSlotFreeHead = newSlotFreeHead;
    kontorFreeHead = newKontorFreeHead;
    // Loading the towns has already written to these arrays; the header's copies, which were the
    // ones checked, have the last word.
    std::memcpy(townLetters, newLetters, sizeof townLetters);
    std::memcpy(townRegions, newRegions, sizeof townRegions);
    alderman = newAlderman;
    aldermanSeatTown = newSeat;
    for (int i = 0; i < 7; ++i)
        leagueSlots[i] = newSlots[i];
    towns = std::move(newTowns);
    distances = std::move(newDistances);
    princeRelations = std::move(newPrince);
    // Towns, distances and the clock are already the new ones here, but slots, kontors and
    // merchants are still the old arrays under new counts, so nothing called from this loop may
    // reach into those three.
    for (uint32_t t = 0; t < townCount; ++t)
        princeRelations[t].AfterWorldLoaded();
    productionSlots = std::move(newSlotsArray);
    kontors = std::move(newKontors);
    merchants = std::move(newMerchants);
    // The parts are taken over one by one; whatever else the object holds stays as Clear left it.
    knowledge.Clear();
    std::memcpy(knowledge.ring, newKnowledge.ring, sizeof knowledge.ring);
    std::memcpy(knowledge.players, newKnowledge.players, sizeof knowledge.players);
    for (uint32_t s = 0; s < KNOWLEDGE_SLOTS; ++s)
        knowledge.ages[s] = std::move(newKnowledge.ages[s]);
    for (uint32_t c = 0; c < TRADING_CENTRES_HELD; ++c)
        tradingCentres[c] = std::move(newCentres[c]);
    // The old list must go before the pointer is overwritten, as nothing else here holds it. The
    // world owns the new list from the next line on.
    FreeOffers();
    offers = newOffers;
    fairTown = newFairTown;
    feastStamp = newFeastStamp;
    feastTown = newFeastTown;
    townPlanSet = newPlanSet;

    // Ships sail between the loaded towns on the town-pair routes.
    if (CSeaNavigation* nav = CreateSeaNavigation()) nav->BuildTownRoutes();
    // The load succeeds even when there is no sea navigation; the routes are then just not built.
    return true;
}
