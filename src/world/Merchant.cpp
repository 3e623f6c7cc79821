/*
 * Implements a merchant's own state: starting values, rank, ship-group lists, hireable sailors,
 * plunder, cached names and the save record. A new merchant gets its defaults from the
 * constructor, then SetupCareer and InitPerson reset the career and the person, InitPerson relying
 * on a home town that is already set. Ship-group lists live twice, as a vector of ship indices and
 * as a count word whose top bit is a flag, so each change here updates both. Save and Load walk
 * the fields in one fixed order, with kLedger supplying the order of the counters, and Load
 * branches on the version where older records differ. Ship owners, kontors, town populations and
 * name texts come from the global managers, which must be ready before these methods run.
 */
#include "world/Merchant.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "commands/ByteStream.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// The 22 ledger counters in their saved order.
constexpr int32_t CMerchant::*kLedger[] = {
    &CMerchant::weeklyWages,
    &CMerchant::totalWages,
    &CMerchant::weeklyRentIncome,
    &CMerchant::totalRentIncome,
    &CMerchant::weeklyShipCosts,
    &CMerchant::totalShipCosts,
    &CMerchant::loanDebt,
    &CMerchant::totalSales,
    &CMerchant::totalPurchases,
    &CMerchant::totalKontorCosts,
    &CMerchant::weeklyKontorCosts,
    &CMerchant::totalRepairs,
    &CMerchant::totalKontorSales,
    &CMerchant::totalKontorPurchases,
    &CMerchant::totalMiscIncome,
    &CMerchant::totalMiscExpenses,
    &CMerchant::totalConstructionCosts,
    &CMerchant::totalShipyardCosts,
    &CMerchant::totalPaymentsReceived,
    &CMerchant::totalStorageCosts,
    &CMerchant::weeklyStorageCosts,
    &CMerchant::weeklyHouseCosts,
};
// Save, Load and SetupCareer all loop over this table, so adding, removing or reordering an entry
// moves every later field of the record and makes existing saves unreadable.
static_assert(sizeof(kLedger) / sizeof(kLedger[0]) == 22);

// The product is truncated to a whole number and must fit in 16 bits: with a factor of 2000 the
// base price has to stay below about 16.38.
int16_t PriceOfTradeUnit(uint32_t good, int32_t factor) {
    return static_cast<int16_t>(static_cast<int32_t>(GetBasePrice(good) * static_cast<float>(factor)));
}

// Gives both entries of a good's pair, in both tables, the same starting price. With a base price
// of 1.5 a good counted in loads gets 3000 and one in barrels 300; other goods get 15, or 300 when
// byUnitKindOnly is set. The constructor passes true, Load passes false for old records.
void InitTradePrices(CMerchant& m, bool byUnitKindOnly) {
    for (uint32_t g = 0; g < MERCHANT_GOODS; ++g) {
        int32_t factor;
        uint8_t kind = g_goods[g].unitKind;
        if (kind == UNIT_LOAD)
            factor = 2000;
        else if (kind == UNIT_BARREL || byUnitKindOnly)
            factor = 200;
        else
            factor = 10;
        m.tradePriceA[g][0] = m.tradePriceA[g][1] = PriceOfTradeUnit(g, factor);
        m.tradePriceB[g][0] = m.tradePriceB[g][1] = m.tradePriceA[g][0];
    }
}

// A ship-group list keeps only ships the merchant owns; the last entry fills a gap.
void DropForeignShips(std::vector<uint16_t>& list, uint16_t merchantIndex) {
    for (size_t i = 0; i < list.size();) {
        // After a removal the index stays put, because the entry moved in from the end has not
        // been checked yet. The order is therefore not kept: if the first ship of 5, 7, 9 is
        // foreign, the list becomes 9, 7.
        if (g_FleetManager.GetShipOwner(list[i]) != merchantIndex) {
            list[i] = list.back();
            list.pop_back();
        } else {
            ++i;
        }
    }
}
// Sends entries as commands 191, seven a command, taken from the end of the list backwards.
void SendShipGroupList(const std::vector<uint16_t>& list, uint16_t merchantIndex, uint32_t row, bool first,
                       bool flag) {
    size_t left = list.size();
    // A list of nine gives two commands: entries 8 down to 2, then 1 and 0 followed by five 0xFFFF
    // fillers. An empty list sends nothing.
    while (left > 0) {
        uint16_t part[7];
        for (uint16_t& e : part)
            e = left > 0 ? list[--left] : uint16_t{0xFFFF};
        // Bit 7 marks only the first command of a replacement; appended lists never set it. The
        // merchant index has to fit in the seven bits left.
        uint8_t merchantByte = static_cast<uint8_t>((merchantIndex & 0x7F) | (first ? 0x80 : 0));
        uint8_t rowByte = static_cast<uint8_t>((row & 0x7F) | (flag ? 0x80 : 0));
        g_Session.SendCommand(MakeShipGroupListCommand(merchantByte, rowByte, part));
        first = false;
    }
}
} // namespace

// Reads the goods table through InitTradePrices, so that table must be initialised before any
// merchant is constructed.
CMerchant::CMerchant() {
    std::fill(std::begin(sailorsAvailable), std::end(sailorsAvailable), uint8_t{50});
    InitTradePrices(*this, true);
}

void CMerchant::SetupCareer() {
    electionCandidate = 1;
    for (ReputationParts& p : reputationParts)
        p = ReputationParts{};
    std::fill(std::begin(reputation), std::end(reputation), 0.0f);
    std::fill(std::begin(reputationYesterday), std::end(reputationYesterday), 0.0f);
    std::fill(std::begin(careerStage), std::end(careerStage), uint8_t{0});
    residenceMask = 0;
    companyValue = 0;
    fleetCapacity = 0;
    fleetCrew = 0;
    activeShips = 0;
    fleetCondition = 0;
    for (auto field : kLedger)
        this->*field = 0;
    reputationFactor = 1.0f;
}

// The home town must be set first, since it becomes the birth town. The name indices are reset but
// the cached texts are not, so UpdateFirstName and UpdateFamilyName have to follow.
void CMerchant::InitPerson(uint32_t daySeed, uint16_t age, uint16_t, bool exactAge, bool isMale) {
    int32_t current = g_World.year;
    // Without exactAge the argument is only a seed for an age of 25 to 56 years: 40 gives 40 % 32
    // + 25 = 33.
    int32_t birthYear = exactAge ? current - age : current - (age % 32) - 25;
    birthTick = static_cast<int32_t>(static_cast<uint32_t>(birthYear * static_cast<int32_t>(DAYS_PER_YEAR) +
                                                           static_cast<int32_t>(daySeed % DAYS_PER_YEAR)) *
                                     TICKS_PER_DAY);
    birthTown = homeTown;
    male = isMale ? 1 : 0;
    bathHouseValue = 0;
    tradePoints = 0;
    standingAdjust = 0;
    politicalPoints = 0;
    firstName = 0;
    familyName = 0;
    weeklyCounter = 0;
    battleScore = 0;
    personByteA = 0;
    foreignPromotions = 0;
    weeklyFlag = 0;
    spouseBonus = 0;
    personByteC = 0;
    childCount = 0;
    aldermanEligible = 0;
    familyNotBefore = -1;
    lastChildTick = -1;
    personByteB = 255;
    spouseFirstName = 255;
    spouseTown = 255;
    knownNestByte = 255;
    knownNestSite = 255;
    firstChild = 0xFFFF;
    personWordD = 0xFFFF;
    officeFlags = 0;
    sailorDraw = 15;
    esteem = 1;
}

// A home town of 255, the default, falls outside the table and gives stage 0.
uint8_t CMerchant::GetHomeTownRank() const {
    return homeTown < MERCHANT_TOWNS ? careerStage[homeTown] : 0;
}

// Two ladders compete. Trade counts the high byte of tradePoints plus one per full 40000 of
// company value; politics wins only if its share of 120 exceeds the trade share of 200, a tie
// going to trade. With a trade value of 50, 40 political points win (0.33 against 0.25) and give
// rank 11, while 20 points lose and the trade value gives rank 4. Trade ranks run from 0 to 7,
// political ones are 0 or 8 to 14.
uint8_t CMerchant::GetRank() const {
    int32_t b = tradePoints >> 8;
    if (companyValue >= 40000) b += companyValue / 40000;
    if (static_cast<double>(politicalPoints) / 120.0 > static_cast<double>(b) / 200.0) {
        static const uint8_t limits[] = {5, 10, 20, 35, 65, 90, 120};
        static const uint8_t ranks[] = {0, 8, 9, 10, 11, 12, 13};
        for (size_t i = 0; i < 7; ++i)
            if (politicalPoints < limits[i]) return ranks[i];
        return 14;
    }
    static const int32_t limits[] = {10, 20, 30, 50, 100, 150, 200};
    for (size_t i = 0; i < 7; ++i)
        if (b < limits[i]) return static_cast<uint8_t>(i);
    return 7;
}

// Replaces the row. `entries` must not point into the row's own vector, as GetShipGroupList hands
// out, because assign does not allow a source inside its target.
void CMerchant::SetShipGroupList(uint32_t row, uint16_t count, const uint16_t* entries, bool flag,
                                 bool send) {
    if (row >= SHIP_GROUP_LISTS) return;
    uint16_t self = g_World.GetMerchantIndex(this);
    std::vector<uint16_t>& list = shipGroupEntries[row];
    count &= SHIP_GROUP_COUNT_MASK;
    // A null pointer counts as an empty list, whatever the count says.
    list.assign(entries, entries + (entries ? count : 0));
    DropForeignShips(list, self);
    if (list.empty()) {
        // Assigning a fresh vector lets go of the old storage, which clear() would keep. The flag
        // is dropped together with the count.
        list = std::vector<uint16_t>();
        shipGroupCount[row] = 0;
        return;
    }
    // Sent after the filter, so the commands carry only ships this merchant owns.
    if (send) SendShipGroupList(list, self, row, true, flag);
    shipGroupCount[row] = static_cast<uint16_t>(list.size() | (flag ? SHIP_GROUP_FLAG : 0));
}

// Appends to the row and leaves its flag as it was. Duplicates are not filtered out.
void CMerchant::SetShipGroupListNoCommand(uint32_t row, uint16_t count, const uint16_t* entries, bool send) {
    if (row >= SHIP_GROUP_LISTS || !entries) return;
    uint16_t self = g_World.GetMerchantIndex(this);
    // Copied before the row is touched, so the source may even be the row's own storage.
    std::vector<uint16_t> added(entries, entries + (count & SHIP_GROUP_COUNT_MASK));
    DropForeignShips(added, self);
    std::vector<uint16_t>& list = shipGroupEntries[row];
    // The count has 15 bits, so a row ends at 32767 entries; more would spill into the flag bit.
    // What does not fit is cut off before sending, so the commands match what is stored.
    size_t room = SHIP_GROUP_COUNT_MASK - list.size();
    if (added.size() > room) added.resize(room);
    if (send) SendShipGroupList(added, self, row, false, false);
    list.insert(list.end(), added.begin(), added.end());
    shipGroupCount[row] = static_cast<uint16_t>(list.size() | (shipGroupCount[row] & SHIP_GROUP_FLAG));
}

// The pointer leads straight into the row's vector and is valid only until that row changes.
// Either output may be null; an empty row yields a null pointer but still reports its flag.
uint16_t CMerchant::GetShipGroupList(uint32_t row, const uint16_t** outEntries, bool* outFlag) const {
    if (row >= SHIP_GROUP_LISTS) {
        if (outEntries) *outEntries = nullptr;
        if (outFlag) *outFlag = false;
        return 0;
    }
    if (outEntries) *outEntries = shipGroupEntries[row].empty() ? nullptr : shipGroupEntries[row].data();
    if (outFlag) *outFlag = (shipGroupCount[row] & SHIP_GROUP_FLAG) != 0;
    return static_cast<uint16_t>(shipGroupEntries[row].size());
}

// Covers all rows, including the unsaved last one, and sends no command. A row that runs empty
// keeps its flag here, unlike in SetShipGroupList.
void CMerchant::PruneShipGroupLists() {
    uint16_t self = g_World.GetMerchantIndex(this);
    for (uint32_t row = 0; row < SHIP_GROUP_LISTS; ++row) {
        DropForeignShips(shipGroupEntries[row], self);
        shipGroupCount[row] =
            static_cast<uint16_t>(shipGroupEntries[row].size() | (shipGroupCount[row] & SHIP_GROUP_FLAG));
    }
}

// Zero and negative amounts are ignored, so this can never take money away. The sums are formed in
// 64 bits, since a 32-bit sum could overflow before the limit is applied.
void CMerchant::TakePlunder(int32_t amount) {
    if (amount <= 0) return;
    cash = static_cast<int32_t>(std::min<int64_t>(int64_t{cash} + amount, INT32_MAX));
    plunderTotal = static_cast<int32_t>(std::min<int64_t>(int64_t{plunderTotal} + amount, INT32_MAX));
}

uint32_t CMerchant::GetTownMask() const {
    uint32_t mask = homeTown < 32 ? (1u << homeTown) : 0u;
    uint32_t steps = 0;
    // An index at or beyond the capacity ends the chain. The step counter stops the walk even if
    // damaged links form a ring. The ship loop below is bounded the same way.
    for (uint16_t k = kontorHead; k < g_World.kontorCapacity && steps < g_World.kontorCapacity; ++steps) {
        const CKontor& kontor = g_World.kontors[k];
        // The mask has 32 bits, and shifting by 32 or more is undefined, so higher town numbers
        // are left out.
        if (kontor.town < 32) mask |= 1u << kontor.town;
        k = kontor.nextOfMerchant;
    }
    // And the towns where one of his ships lies.
    const CFleetManager& fm = g_FleetManager;
    steps = 0;
    for (uint16_t i = firstShip; i < fm.shipCapacity && steps++ < fm.shipCapacity;
         i = fm.ships[i].nextOfOwner) {
        const CShip& s = fm.ships[i];
        if (s.state < SHIP_BOUGHT && s.currentTown < 32) mask |= 1u << s.currentTown;
    }
    return mask;
}

// One beggar always stays in the town: with 50 sailors on offer but 5 beggars the answer is 4. The
// stored figure is not changed.
uint8_t CMerchant::GetSailorsAvailable(uint32_t town) const {
    if (town >= g_World.townCount || town >= MERCHANT_TOWNS) return 0;
    int32_t beggars = g_World.towns[town].classes[CLASS_BEGGARS];
    if (beggars < 2) return 0;
    int32_t available = sailorsAvailable[town];
    return static_cast<uint8_t>(std::min(available, beggars - 1));
}

// Taking more than there are leaves zero instead of wrapping round the byte.
void CMerchant::TakeSailors(uint32_t town, uint32_t n) {
    if (town >= MERCHANT_TOWNS) return;
    sailorsAvailable[town] =
        static_cast<uint8_t>(sailorsAvailable[town] > n ? sailorsAvailable[town] - n : 0);
}

void CMerchant::UpdateSailorsAvailable() {
    // The growth uses the value from before the cap: a stored 40 adds 10 in this pass and, now
    // held at 20, adds 5 in the next.
    uint32_t draw = sailorDraw;
    if (sailorDraw > 20) sailorDraw = 20;
    for (uint32_t t = 0; t < g_World.townCount && t < MERCHANT_TOWNS; ++t) {
        int64_t candidate = sailorsAvailable[t] + draw / 4;
        int64_t beggars = g_World.towns[t].classes[CLASS_BEGGARS];
        // The ceiling follows the beggars, of whom at most 100 count. With a draw of 15 and 60
        // beggars it is 45, so 10 sailors grow to 13; with 8 beggars it is 6, and the same 10
        // shrink to 6.
        int64_t limit = (beggars <= 100 ? beggars * sailorDraw : 100 * sailorDraw) / 20;
        int64_t value = std::min(candidate, limit);
        sailorsAvailable[t] = static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255));
    }
}

// Counts two bytes per entry by the same masked count that Save writes by, so a change to one must
// be made in the other.
size_t CMerchant::GetSaveSize() const {
    size_t size = SAVE_SIZE_FIXED;
    for (uint32_t row = 0; row < SHIP_GROUP_LISTS_SAVED; ++row)
        size += 2 * static_cast<size_t>(shipGroupCount[row] & SHIP_GROUP_COUNT_MASK);
    return size;
}

void CMerchant::Save(ByteWriter& out) const {
    out.Put(cash);
    out.Put(bathHouseValue);
    out.Put(aiKind);
    out.Put(letterListHead);
    out.Put(kontorHead);
    out.Put(firstShip);
    out.Put(birthTick);
    out.Put(tradePoints);
    out.Put(standingAdjust);
    // The cast of battleScore gives the braced list a single type, which the deduction for the
    // loop needs.
    for (uint8_t v : {birthTown, homeTown, male, politicalPoints, firstName, familyName, weeklyCounter,
                      sailorDraw, static_cast<uint8_t>(battleScore), personByteA})
        out.Put(v);
    // Esteem is the one value stored high byte first.
    uint16_t e = static_cast<uint16_t>(esteem);
    out.Put(static_cast<uint8_t>(e >> 8));
    out.Put(static_cast<uint8_t>(e & 0xFF));
    out.Put(foreignPromotions);
    out.Put(uint8_t{weeklyFlag ? uint8_t{1} : uint8_t{0}});
    out.Put(letterOption9);
    out.Put(personByteB);
    out.Put(familyNotBefore);
    out.Put(lastChildTick);
    out.Put(spouseFirstName);
    out.Put(spouseTown);
    out.Put(spouseBonus);
    out.Put(aldermanEligible);
    out.Put(personByteC);
    out.Put(childCount);
    out.Put(firstChild);
    out.PutBytes(letterOptions, sizeof letterOptions);
    out.PutBytes(sailorsAvailable, sizeof sailorsAvailable);
    out.PutArray(townProduction, std::size(townProduction));
    out.Put(knownNestByte);
    out.Put(knownNestSite);
    out.Put(personWordD);
    // Career part.
    out.Put(electionCandidate);
    for (const ReputationParts& p : reputationParts) {
        out.Put(p.base);
        out.Put(p.decaying);
        out.Put(p.trade);
    }
    out.PutArray(reputation, std::size(reputation));
    out.PutArray(reputationYesterday, std::size(reputationYesterday));
    out.Put(reputationFactor);
    out.PutBytes(careerStage, sizeof careerStage);
    out.Put(residenceMask);
    out.Put(companyValue);
    out.Put(fleetCapacity);
    out.Put(fleetCrew);
    out.Put(activeShips);
    out.Put(fleetCondition);
    for (auto field : kLedger)
        out.Put(this->*field);
    // Trading part.
    exploration.Save(out);
    out.Put(aiTargetCapacity);
    out.Put(aiValueA);
    out.Put(aiValueB);
    out.Put(aiBoldness);
    out.Put(aiCaution);
    out.Put(tradeBanMask);
    // Each good's pair of prices, in order: the rows lie one after the other.
    out.PutArray(&tradePriceA[0][0], std::size(tradePriceA) * 2);
    out.PutArray(&tradePriceB[0][0], std::size(tradePriceB) * 2);
    // All counts go out before any entries, and Load depends on that to size the lists.
    for (uint32_t row = 0; row < SHIP_GROUP_LISTS_SAVED; ++row)
        out.Put(shipGroupCount[row]);
    for (uint32_t row = 0; row < SHIP_GROUP_LISTS_SAVED; ++row) {
        uint32_t n = shipGroupCount[row] & SHIP_GROUP_COUNT_MASK;
        // The count word decides how much is written. A vector shorter than its count is padded
        // with 0xFFFF, so the record keeps the length that GetSaveSize announced.
        for (uint32_t i = 0; i < n; ++i)
            out.Put(i < shipGroupEntries[row].size() ? shipGroupEntries[row][i] : uint16_t{0xFFFF});
    }
}

bool CMerchant::Load(ByteReader& in, uint32_t version) {
    // Reads into a copy, so a failed load leaves the merchant untouched. Fields outside this
    // record, such as plunderTotal and the cached name texts, keep the values they had before.
    CMerchant m = *this;
    in.Get(m.cash);
    in.Get(m.bathHouseValue);
    in.Get(m.aiKind);
    in.Get(m.letterListHead);
    in.Get(m.kontorHead);
    in.Get(m.firstShip);
    in.Get(m.birthTick);
    in.Get(m.tradePoints);
    in.Get(m.standingAdjust);
    in.Get(m.birthTown);
    in.Get(m.homeTown);
    in.Get(m.male);
    in.Get(m.politicalPoints);
    in.Get(m.firstName);
    in.Get(m.familyName);
    in.Get(m.weeklyCounter);
    in.Get(m.sailorDraw);
    in.Get(m.battleScore);
    in.Get(m.personByteA);
    uint8_t hi = in.Read<uint8_t>();
    uint8_t lo = in.Read<uint8_t>();
    m.esteem = static_cast<int16_t>((hi << 8) | lo);
    in.Get(m.foreignPromotions);
    m.weeklyFlag = in.Read<uint8_t>() != 0 ? 1 : 0;
    in.Get(m.letterOption9);
    in.Get(m.personByteB);
    in.Get(m.familyNotBefore);
    in.Get(m.lastChildTick);
    in.Get(m.spouseFirstName);
    in.Get(m.spouseTown);
    in.Get(m.spouseBonus);
    in.Get(m.aldermanEligible);
    in.Get(m.personByteC);
    in.Get(m.childCount);
    in.Get(m.firstChild);
    in.GetBytes(m.letterOptions, sizeof m.letterOptions);
    in.GetBytes(m.sailorsAvailable, sizeof m.sailorsAvailable);
    for (int32_t& v : m.townProduction)
        in.Get(v);
    in.Get(m.knownNestByte);
    in.Get(m.knownNestSite);
    in.Get(m.personWordD);
    // Career part.
    in.Get(m.electionCandidate);
    // Records up to version 92 have no usable reputation here: the block is skipped by its length
    // to keep the reader aligned, and reputation starts at zero.
    if (version <= 92) {
        in.Skip(960);
        for (ReputationParts& p : m.reputationParts)
            p = ReputationParts{};
        std::fill(std::begin(m.reputation), std::end(m.reputation), 0.0f);
    } else {
        for (ReputationParts& p : m.reputationParts) {
            in.Get(p.base);
            in.Get(p.decaying);
            in.Get(p.trade);
        }
        for (float& v : m.reputation)
            in.Get(v);
    }
    // Before version 110 yesterday's figures were not stored; taking today's makes the two days
    // equal after loading.
    if (version < 110)
        std::copy(std::begin(m.reputation), std::end(m.reputation), std::begin(m.reputationYesterday));
    else
        for (float& v : m.reputationYesterday)
            in.Get(v);
    if (version <= 93)
        m.reputationFactor = 1.0f;
    else
        in.Get(m.reputationFactor);
    in.GetBytes(m.careerStage, sizeof m.careerStage);
    in.Get(m.residenceMask);
    in.Get(m.companyValue);
    in.Get(m.fleetCapacity);
    in.Get(m.fleetCrew);
    in.Get(m.activeShips);
    in.Get(m.fleetCondition);
    for (auto field : kLedger)
        in.Get(m.*field);
    // Trading part.
    m.exploration.Load(in, version);
    in.Get(m.aiTargetCapacity);
    in.Get(m.aiValueA);
    in.Get(m.aiValueB);
    in.Get(m.aiBoldness);
    in.Get(m.aiCaution);
    // Up to version 106 neither the ban mask nor any price is in the record, so both tables are
    // computed. Versions 107 to 125 hold the first table only, and the second is copied from it
    // below; from 126 on both are read.
    if (version <= 106) {
        m.tradeBanMask = 0;
        InitTradePrices(m, false);
    } else {
        in.Get(m.tradeBanMask);
        for (auto& pair : m.tradePriceA) {
            in.Get(pair[0]);
            in.Get(pair[1]);
        }
    }
    if (version <= 125) {
        std::memcpy(m.tradePriceB, m.tradePriceA, sizeof m.tradePriceB);
    } else {
        for (auto& pair : m.tradePriceB) {
            in.Get(pair[0]);
            in.Get(pair[1]);
        }
    }
    for (uint32_t row = 0; row < SHIP_GROUP_LISTS_SAVED; ++row)
        in.Get(m.shipGroupCount[row]);
    for (uint32_t row = 0; row < SHIP_GROUP_LISTS_SAVED; ++row) {
        uint32_t n = m.shipGroupCount[row] & SHIP_GROUP_COUNT_MASK;
        m.shipGroupEntries[row].clear();
        if (n == 0) continue;
        if (version < 123) {
            // Old saves kept 4 bytes per list in place of its entries; such lists start empty.
            in.Skip(4);
            // The count is cleared to match the empty vector, only the flag survives.
            m.shipGroupCount[row] &= SHIP_GROUP_FLAG;
            continue;
        }
        // Checked before the resize, so a damaged count cannot request more entries than the
        // record can still supply. Fail makes the Ok test below reject the whole load.
        if (2 * static_cast<size_t>(n) > in.Remaining()) {
            in.Fail();
            break;
        }
        m.shipGroupEntries[row].resize(n);
        for (uint16_t& ship : m.shipGroupEntries[row])
            in.Get(ship);
    }
    m.shipGroupCount[10] = 0;
    if (!in.Ok()) return false;
    // Load guards: fields the rules of the game bound.
    for (uint8_t& stage : m.careerStage)
        if (stage > 7) stage = 7;
    *this = std::move(m);
    return true;
}

// Bit 7 is forced to match the sex and written back: index 5 becomes 133 for a woman. Call it
// after `male` or `firstName` changes, or the cached text stays the old one.
void CMerchant::UpdateFirstName() {
    firstName = male ? static_cast<uint8_t>(firstName & 0x7F) : static_cast<uint8_t>(firstName | 0x80);
    firstNameText = g_NameLists.GetFirstName(firstName);
}

void CMerchant::UpdateFamilyName() {
    familyNameText = g_NameLists.GetFamilyName(familyName);
}

// The sex is reversed here: a male merchant gets the bit set, for a wife's name. The stored index
// is not altered, so 255 keeps its meaning.
uint8_t CMerchant::GetSpouseFirstNameIndex() const {
    return male ? static_cast<uint8_t>(spouseFirstName | 0x80) : static_cast<uint8_t>(spouseFirstName & 0x7F);
}

const char* CMerchant::GetFirstNameText() const {
    // 255 marks no spouse; clearing its bit 7 would make it a man's name.
    if (spouseFirstName == 255) return "";
    return g_NameLists.GetFirstName(GetSpouseFirstNameIndex());
}
