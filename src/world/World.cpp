/*
 * Owns the world's record arrays and hands out towns, merchants, kontors and production slots by
 * index. Merchants, kontors and slots live in arrays that are replaced by larger ones when full,
 * so an index stays good while a pointer lasts only until the next growth. Kontors and slots are
 * taken from free lists threaded through the records themselves, and a link at or above the
 * capacity ends a chain. Towns have to exist before kontors, since a new kontor is linked into
 * both its town's and its merchant's chain.
 */
#include "world/World.h"

#include <cstring>
#include <new>

#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "fleet/PrinceRelations.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/ProductionSlot.h"
#include "world/Town.h"
#include "world/TradeOffer.h"
#include "world/ViewNotify.h"

// Days before each month in a 365-day year, with the year's length as the last entry: March, index
// 2, starts after 31 + 28 = 59 days.
const uint16_t g_MonthStart[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
const uint8_t g_MonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {
// Computer traders with this kind bit keep out of the town view and the kontor lists.
constexpr uint16_t AI_KIND_HIDDEN = 4;
} // namespace

CWorld::CWorld() = default;

// The offers are a list of raw pointers, so they have to be freed by hand.
CWorld::~CWorld() {
    FreeOffers();
}

void CWorld::FreeOffers() {
    FreeTradeOffers(offers);
}

void CWorld::Reset(uint32_t startTickValue) {
    productionSlots.reset();
    kontors.reset();
    merchants.reset();
    FreeOffers();
    towns.reset();
    distances.reset();
    princeRelations.reset();
    // The counts go to zero along with the arrays, so the bounds checks refuse old indices. A free
    // head of 0 is not below a capacity of 0, which makes the next allocation grow its array.
    productionSlotCapacity = kontorCapacity = merchantCount = merchantCapacity = 0;
    productionSlotFreeHead = kontorFreeHead = 0;
    townCount = 0;
    tick = startTick = startTickValue;
    UpdateDate();
    // GetOrCreateKontor reads this flag: when it is 1, new kontors of merchants with aiKind 0 are
    // not announced.
    startedWithDate = startTickValue != 0 ? 1 : 0;
    std::memset(townLetters, 0, sizeof townLetters);
    std::memset(townRegions, 0, sizeof townRegions);
    alderman = 255;
    aldermanSeatTown = 0;
    for (LeagueSlot& slot : leagueSlots)
        slot = LeagueSlot{};
    gameWon = 0;
    leagueLevel = 0;
    graceDays = 90;
    fairTown = 255;
    // The host's feast round is not saved: a game must not take it over from the game before.
    feastTown = 255;
    feastStamp = 0;
    townPlanSet = TOWN_PLANS_CURRENT;
}

CTown* CWorld::GetTown(uint32_t index) {
    return index < townCount ? &towns[index] : nullptr;
}

CMerchant* CWorld::GetMerchant(uint32_t index) {
    // Callers hold a valid index; one past the records gives null rather than memory beyond.
    return index < merchantCount ? &merchants[index] : nullptr;
}

// The pointer has to come from the current merchant array; one taken before AddMerchant grew it
// gives a meaningless index.
uint16_t CWorld::GetMerchantIndex(const CMerchant* merchant) const {
    return static_cast<uint16_t>(merchant - merchants.get());
}

// The bound is the capacity, not the number in use, so the record returned may be a free one.
CKontor* CWorld::GetKontor(uint32_t index) {
    return index < kontorCapacity ? &kontors[index] : nullptr;
}

uint16_t CWorld::GetKontorIndex(const CKontor* kontor) const {
    if (!kontors || kontor < kontors.get() || kontor >= kontors.get() + kontorCapacity) return INDEX_NONE;
    return static_cast<uint16_t>(kontor - kontors.get());
}

// The index has to be below productionSlotCapacity, and the pointer is good only until
// AllocProductionSlot next grows the array.
ProductionSlot* CWorld::GetProductionSlot(uint32_t index) {
    return &productionSlots[index];
}

// The table holds one row of townCount bytes per town: with 10 towns, the distance from 2 to 3 is
// at 23. 255 stands for no known distance.
uint8_t CWorld::GetTownDistance(uint32_t a, uint32_t b) const {
    if (a >= townCount || b >= townCount || !distances) return 255;
    return distances[a * townCount + b];
}

// Replaces the towns, distances and prince relations together. All three arrays are allocated
// before a member changes, so a failure leaves the world as it was. Distances start at zero.
bool CWorld::CreateTowns(uint32_t count) {
    if (count > MAX_TOWNS) return false;
    std::unique_ptr<CTown[]> newTowns;
    std::unique_ptr<uint8_t[]> newDistances;
    std::unique_ptr<CPrinceRelations[]> newPrince;
    if (count > 0) {
        newTowns.reset(new (std::nothrow) CTown[count]);
        newDistances.reset(new (std::nothrow) uint8_t[count * count]());
        newPrince.reset(new (std::nothrow) CPrinceRelations[count]);
        if (!newTowns || !newDistances || !newPrince) return false;
    }
    for (uint32_t t = 0; t < count; ++t) {
        newTowns[t].index = static_cast<uint8_t>(t);
        newPrince[t].town = static_cast<uint8_t>(t);
    }
    towns = std::move(newTowns);
    distances = std::move(newDistances);
    princeRelations = std::move(newPrince);
    townCount = count;
    return true;
}

CKontor* CWorld::GetOrCreateKontor(uint32_t merchantIndex, uint32_t townIndex, bool create) {
    if (townIndex >= townCount || merchantIndex >= merchantCount) return nullptr;
    CTown& town = towns[townIndex];
    // The chain is walked at most once round the array, so a corrupt link cannot hang us.
    uint32_t steps = 0;
    for (uint16_t k = town.kontorChainHead; k < kontorCapacity && steps < kontorCapacity; ++steps) {
        if (kontors[k].owner == merchantIndex) return &kontors[k];
        k = kontors[k].nextInTown;
    }
    if (!create) return nullptr;

    // The free list is empty. New records are chained through nextOfMerchant, and the last one
    // points at the new capacity, which ends the list. The limit keeps indices within 16 bits.
    if (kontorFreeHead >= kontorCapacity) {
        uint32_t newCapacity = kontorCapacity == 0 ? 64u : kontorCapacity + 32u;
        if (newCapacity > 0xFFFF) return nullptr;
        std::unique_ptr<CKontor[]> grown(new (std::nothrow) CKontor[newCapacity]);
        if (!grown) return nullptr;
        for (uint32_t i = 0; i < kontorCapacity; ++i)
            grown[i] = kontors[i];
        for (uint32_t i = kontorCapacity; i < newCapacity; ++i) {
            grown[i].owner = INDEX_NONE;
            grown[i].nextOfMerchant = static_cast<uint16_t>(i + 1);
        }
        kontorFreeHead = kontorCapacity;
        kontors = std::move(grown);
        kontorCapacity = static_cast<uint16_t>(newCapacity);
    }

    uint16_t index = kontorFreeHead;
    CKontor& kontor = kontors[index];
    // The next free index has to be read now, because nextOfMerchant is about to become the
    // merchant's chain link.
    kontorFreeHead = kontor.nextOfMerchant;

    CMerchant& merchant = merchants[merchantIndex];
    // Must be asked before the new record is linked in, or the answer would always be yes.
    bool hadKontor = merchant.kontorHead < kontorCapacity;
    kontor.Reset(hadKontor);
    kontor.owner = static_cast<uint16_t>(merchantIndex);
    kontor.nextOfMerchant = merchant.kontorHead;
    merchant.kontorHead = index;
    kontor.nextInTown = town.kontorChainHead;
    town.kontorChainHead = index;
    kontor.town = static_cast<uint8_t>(townIndex);
    kontor.createdTick = static_cast<int32_t>(tick);

    // News of the new kontor; the first kontors of a new game appear without it.
    bool quiet = index < merchantCount || (merchant.aiKind == 0 && startedWithDate == 1);
    if (!quiet) {
        // The new kontor is already in both chains, so both counts include it.
        uint32_t ofMerchant = 0;
        steps = 0;
        for (uint16_t k = merchant.kontorHead; k < kontorCapacity && steps < kontorCapacity; ++steps) {
            ++ofMerchant;
            k = kontors[k].nextOfMerchant;
        }
        uint32_t inTown = 0;
        steps = 0;
        for (uint16_t k = town.kontorChainHead; k < kontorCapacity && steps < kontorCapacity; ++steps) {
            ++inTown;
            k = kontors[k].nextInTown;
        }
        PlayerMessage letter;
        letter.type = 13; // BRIEFSINN_NEUESKONTOR
        letter.subject = static_cast<uint8_t>(townIndex);
        letter.SetU16(8, static_cast<uint16_t>(merchantIndex));
        letter.SetU16(10, static_cast<uint16_t>(ofMerchant));
        letter.SetU16(12, static_cast<uint16_t>(inTown));
        // Two ranks share one value: home town rank 2 and rank 5 give 2 * 16 + 5 = 37.
        letter.SetU16(14, static_cast<uint16_t>(merchant.GetHomeTownRank() * 16 + merchant.GetRank() % 16));
        g_MessageQueue.Post(MESSAGE_TO_NEWS, letter);
    }
    // The town on screen shows the new kontor at once, and the player's maps mark its town.
    town.ShowKontorOf(merchantIndex);
    if (merchantIndex == g_Session.localMerchantIndex) ViewNotify().KontorTownsChanged();
    return &kontor;
}

// Appends a merchant and returns his index, or INDEX_NONE when the array cannot grow. Growth moves
// the records, so merchant pointers held by a caller become invalid.
uint16_t CWorld::AddMerchant(uint8_t homeTownIndex, uint16_t kind, uint8_t boldness, uint8_t caution) {
    if (merchantCount >= merchantCapacity) {
        uint32_t newCapacity = merchantCapacity < 40 ? 45u : merchantCapacity + 5u;
        if (newCapacity >= 0xFFFF) return INDEX_NONE;
        std::unique_ptr<CMerchant[]> grown(new (std::nothrow) CMerchant[newCapacity]);
        if (!grown) return INDEX_NONE;
        for (uint32_t i = 0; i < merchantCount; ++i)
            grown[i] = std::move(merchants[i]);
        merchants = std::move(grown);
        merchantCapacity = static_cast<uint16_t>(newCapacity);
    }
    uint16_t index = merchantCount++;
    CMerchant& merchant = merchants[index];
    merchant = CMerchant{};
    merchant.homeTown = homeTownIndex;
    merchant.SetupCareer();
    if (kind != 0) {
        // A shift by 32 or more is undefined, so such a home town sets no bit.
        merchant.residenceMask = homeTownIndex < 32 ? (1u << homeTownIndex) : 0u;
    } else {
        PlayerMessage letter;
        letter.type = 14; // BRIEFSINN_WOHNORTWECHSEL
        letter.subject = homeTownIndex;
        letter.SetU16(8, static_cast<uint16_t>(index));
        letter.SetU16(10, 0xFFFF); // -1: no former home town
        // Here the rank is the high part, the reverse of the kontor letter: rank 5 and home town
        // rank 2 give 42.
        letter.SetU16(12, static_cast<uint16_t>(merchant.GetRank() * 8 + merchant.GetHomeTownRank() % 8));
        letter.SetU16(14, 1);
        g_MessageQueue.Post(MESSAGE_TO_NEWS, letter);
    }
    merchant.aiTargetCapacity = 0;
    merchant.aiValueA = 0;
    merchant.aiValueB = 0;
    merchant.plunderTotal = 0;
    merchant.aiKind = kind;
    merchant.cash = 1000000;
    merchant.firstShip = INDEX_NONE;
    merchant.aiBoldness = boldness;
    merchant.aiCaution = caution;
    return index;
}

// Takes a slot off the free list, growing the array when the list is empty. Only next is set on
// the slot returned: a reused one still holds its former contents, so the caller has to fill it
// in.
uint16_t CWorld::AllocProductionSlot() {
    if (productionSlotFreeHead >= productionSlotCapacity) {
        uint32_t newCapacity = productionSlotCapacity <= 19 ? 128u : productionSlotCapacity + 64u;
        if (newCapacity > 0xFFFF) return INDEX_NONE;
        std::unique_ptr<ProductionSlot[]> grown(new (std::nothrow) ProductionSlot[newCapacity]);
        if (!grown) return INDEX_NONE;
        // The fill comes before the copy, so only the added slots keep it; their next links are
        // then set to form the free list.
        std::memset(static_cast<void*>(grown.get()), 0xFF, sizeof(ProductionSlot) * newCapacity);
        for (uint32_t i = 0; i < productionSlotCapacity; ++i)
            grown[i] = productionSlots[i];
        for (uint32_t i = productionSlotCapacity; i < newCapacity; ++i)
            grown[i].next = static_cast<uint16_t>(i + 1);
        productionSlotFreeHead = productionSlotCapacity;
        productionSlots = std::move(grown);
        productionSlotCapacity = static_cast<uint16_t>(newCapacity);
    }
    uint16_t index = productionSlotFreeHead;
    productionSlotFreeHead = productionSlots[index].next;
    productionSlots[index].next = INDEX_NONE;
    return index;
}

// Puts a slot back at the head of the free list and takes its workers' people out of the town.
void CWorld::FreeProductionSlot(uint16_t index) {
    if (index >= productionSlotCapacity) return;
    uint32_t steps = 0;
    for (uint16_t s = productionSlotFreeHead; s < productionSlotCapacity && steps < productionSlotCapacity;
         ++steps) {
        // A slot that is already free is left alone; linking it twice would close the list into a
        // loop and remove its people again.
        if (s == index) return;
        s = productionSlots[s].next;
    }
    ProductionSlot& slot = productionSlots[index];
    slot.next = productionSlotFreeHead;
    productionSlotFreeHead = index;
    int32_t workers = slot.workers;
    if (workers > 0 && slot.town < townCount) {
        CTown& town = towns[slot.town];
        // Two people leave for each worker, the poor first and then the wealthy. With 10 workers
        // and 15 poor, 20 leave: the poor drop to 0 and the wealthy lose 5, never going below 0.
        int32_t leaving = 2 * workers;
        if (town.classes[CLASS_POOR] >= leaving) {
            town.classes[CLASS_POOR] -= leaving;
        } else {
            int32_t shortfall = leaving - town.classes[CLASS_POOR];
            town.classes[CLASS_POOR] = 0;
            town.classes[CLASS_WEALTHY] =
                town.classes[CLASS_WEALTHY] > shortfall ? town.classes[CLASS_WEALTHY] - shortfall : 0;
        }
        // The population is summed afresh from the classes so that the two agree, in 64 bits to
        // allow the clamp.
        int64_t total = 0;
        for (int32_t c : town.classes)
            total += c;
        town.population = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
    }
}

// Returns a new array the caller has to release with delete[]: the count, then the owners, then
// their building totals. Owners 4 and 7 with 3 and 1 buildings give 2, 4, 7, 3, 1. An unknown town
// gives a count of 0; null means the allocation failed.
uint16_t* CWorld::ListKontorOwnersInTown(uint32_t townIndex) {
    // Both arrays hold 1024 entries, the limit the loop below sets on n.
    uint16_t owners[0x10000 / 64];
    uint16_t sizes[0x10000 / 64];
    uint32_t n = 0;
    if (townIndex < townCount) {
        uint32_t steps = 0;
        for (uint16_t k = towns[townIndex].kontorChainHead;
             k < kontorCapacity && steps < kontorCapacity && n < 1024; ++steps) {
            const CKontor& kontor = kontors[k];
            // The step to the next kontor comes before the tests, since a skipped owner would
            // otherwise be visited again and again.
            k = kontor.nextInTown;
            if (kontor.owner >= merchantCount) continue;
            const CMerchant& m = merchants[kontor.owner];
            if (m.aiKind != 0 && (m.aiKind & AI_KIND_HIDDEN)) continue;
            if (kontor.owner == g_Session.localMerchantIndex) continue;
            owners[n] = kontor.owner;
            sizes[n] = static_cast<uint16_t>(kontor.buildingCount + kontor.houseCount);
            ++n;
        }
    }
    uint16_t* list = new (std::nothrow) uint16_t[1 + 2 * n];
    if (!list) return nullptr;
    list[0] = static_cast<uint16_t>(n);
    for (uint32_t i = 0; i < n; ++i) {
        list[1 + i] = owners[i];
        list[1 + n + i] = sizes[i];
    }
    return list;
}
