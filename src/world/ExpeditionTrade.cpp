/*
 * Sets up distant trading centres, decides when a convoy has reached one, announces its discovery
 * and carries out the trade there, besides measuring sea distances on the same map. A centre
 * stores its place as a row of the position table, and the row's region and kind decide its goods,
 * prices and capacities. A visit works on the centre's stocks and contracts, the convoy's cargo
 * and its stake, which receives all income and pays for all purchases. Deliveries and sales come
 * before purchases, so that money earned and space freed on a visit can be used at once.
 */
#include "world/ViewNotify.h"
#include "world/ExpeditionTrade.h"

#include <algorithm>
#include <cmath>

#include "2DLib/FormatPositional.h"
#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "events/MessageQueue.h"
#include "fleet/FleetManager.h"
#include "world/ExplorationMask.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/MerchantLetters.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/ViewNotify.h"
#include "world/World.h"

// Each row holds x, y, name, region and kind. Centres remember only the row number, so moving a
// row would relocate the centres that point to it. The region selects a row of kBuyGoods and a
// start in kSellCandidates; the kind selects the capacities below.
const CentrePosition g_CentrePositions[CENTRE_POSITIONS] = {
    {248, 22, "Bordeaux", 0, 1}, {236, 29, "Santander", 0, 0}, {217, 40, "Porto", 0, 1},
    {216, 51, "Lisbon", 0, 0},   {217, 31, "Vigo", 0, 0},      {227, 61, "Cadiz", 1, 1},
    {249, 46, "Valencia", 1, 1}, {259, 37, "Barcelona", 1, 0}, {273, 28, "Marseille", 1, 0},
    {280, 27, "Nizza", 1, 0},    {286, 23, "Genoa", 2, 1},     {294, 28, "Pisa", 2, 0},
    {301, 36, "Rome", 2, 0},     {310, 41, "Napels", 2, 1},    {314, 49, "Cosenza", 2, 0},
    {305, 56, "Palermo", 3, 0},  {309, 59, "Syrakus", 3, 1},   {287, 47, "Cagliari", 3, 0},
    {335, 54, "Corfu", 3, 1},    {323, 33, "Podgorica", 3, 0}, {358, 53, "Izmir", 4, 0},
    {341, 42, "Salonika", 4, 1}, {347, 69, "Chania", 4, 0},    {341, 61, "Neapolis", 4, 0},
    {343, 55, "Athens", 4, 1},   {394, 74, "Beirut", 5, 0},    {371, 90, "Alexandria", 5, 1},
    {289, 60, "Tunisia", 5, 0},  {261, 64, "Algiers", 5, 1},   {345, 84, "Tobruk", 5, 0},
    {93, 8, nullptr, 6, 2},      {88, 16, nullptr, 6, 2},      {80, 19, nullptr, 6, 2},
    {73, 22, nullptr, 6, 2},     {66, 25, nullptr, 6, 2},      {61, 31, nullptr, 6, 2},
    {56, 36, nullptr, 6, 2},     {45, 42, nullptr, 6, 2},      {40, 45, nullptr, 6, 2},
    {38, 51, nullptr, 6, 2},     {31, 53, nullptr, 6, 2},      {32, 64, nullptr, 6, 2},
    {26, 68, nullptr, 6, 2},     {19, 72, nullptr, 6, 2},      {12, 77, nullptr, 6, 2},
    {4, 84, nullptr, 6, 2},      {1, 96, nullptr, 6, 2},       {3, 110, nullptr, 6, 2},
    {17, 137, nullptr, 6, 2},    {40, 144, nullptr, 6, 2},
};

// Both tables are indexed by the kind of centre. The zero for villages means that nothing can be
// bought there outside a contract.
const int32_t g_CentreSellCapacity[3] = {100000, 200000, 60000};
const int32_t g_CentreBuyCapacity[3] = {100000, 200000, 0};

namespace {
constexpr uint8_t kNoGood = 255;
constexpr uint8_t kBuyGoods[7][2] = {
    {GOOD_WINE, GOOD_POTTERY}, {GOOD_WINE, GOOD_CLOTH},     {GOOD_CLOTH, GOOD_POTTERY},
    {GOOD_WINE, GOOD_POTTERY}, {GOOD_SPICES, GOOD_POTTERY}, {GOOD_SPICES, GOOD_CLOTH},
    {kNoGood, kNoGood},
};
// Three candidates per region; the last region's fourth pick reaches grain.
constexpr uint8_t kSellCandidates[22] = {
    GOOD_BEER,       GOOD_PITCH, GOOD_SKINS, GOOD_BEER,       GOOD_PITCH, GOOD_SKINS,
    GOOD_HONEY,      GOOD_PITCH, GOOD_SKINS, GOOD_IRON_GOODS, GOOD_HONEY, GOOD_PITCH,
    GOOD_IRON_GOODS, GOOD_HONEY, GOOD_PITCH, GOOD_IRON_GOODS, GOOD_HONEY, GOOD_PITCH,
    GOOD_IRON_GOODS, GOOD_WINE,  GOOD_WINE,  GOOD_GRAIN,
};

bool IsGood(uint32_t g) {
    return g < static_cast<uint32_t>(kGoodCount);
}

CMerchant* ValidMerchant(uint32_t index) {
    CWorld& w = g_World;
    return w.merchants && index < w.merchantCount ? &w.merchants[index] : nullptr;
}

int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void AddTo(int32_t& field, int64_t amount) {
    field = Saturate(int64_t(field) + amount);
}

int32_t RoundToUnits(int64_t n, uint32_t good) {
    const int32_t unit = GetSaleUnit(good);
    return n <= 0 ? 0 : Saturate(n / unit * unit);
}

// The ships of a convoy in chain order, bounded so that a damaged chain cannot loop.
template <class F> void ForEachShip(const CConvoy& convoy, F&& f) {
    CFleetManager& fm = g_FleetManager;
    uint32_t n = 0;
    for (uint16_t s = convoy.firstShip; s < fm.shipCapacity && n <= fm.shipCapacity;
         s = fm.ships[s].next, ++n)
        f(fm.ships[s]);
}

int32_t FreeSpace(CShip& ship) {
    return std::max(ship.RecalcLoad(), 0);
}

// Space of the sound ships of the convoy, each in whole lots.
int64_t ConvoySpace(const CConvoy& convoy) {
    // Rounding is done for each ship, not on the sum: two ships with room for one and a half lots
    // each offer two lots together, not three.
    int64_t space = 0;
    ForEachShip(convoy, [&](CShip& s) {
        if (s.condition > 0) space += FreeSpace(s) / CONTRACT_LOT_UNITS * CONTRACT_LOT_UNITS;
    });
    return space;
}

// Loads n units ship by ship, the first ship full before the next, each paying its share of
// the price rounded up.
void LoadShips(const CConvoy& convoy, uint8_t good, int32_t n, int32_t price) {
    int32_t left = n;
    ForEachShip(convoy, [&](CShip& s) {
        if (left <= 0 || s.condition <= 0) return;
        const int32_t take = std::min(left, RoundToUnits(FreeSpace(s), good));
        if (take <= 0) return;
        // Adding n - 1 rounds the share up. For 300 units at 1,000, a ship taking 100 is booked
        // with 334, and three such ships with 1,002. This affects the cost recorded for the cargo,
        // not the stake, which the caller charges with the exact price. Units that find no room
        // are dropped, so callers limit n by ConvoySpace.
        const int64_t share = (int64_t(price) * take + n - 1) / n;
        s.AddCargoForCost(good, take, Saturate(share));
        s.RecalcLoad();
        left -= take;
    });
}

// n cut down to what the stake affords; the price of what is left goes to price.
int32_t Afford(int32_t n, int32_t stake, uint32_t good, int32_t& price, const auto& priceOf) {
    price = priceOf(n);
    while (n > 0 && price > stake) {
        // Scales n by what the stake covers and asks for the price again, because the price per
        // unit may depend on the amount. A stake of 200 against a price of 500 for 1,000 units
        // gives 400 units, if the sale unit divides that. As the price exceeds the stake, n
        // shrinks on every round and the loop must end.
        n = RoundToUnits(price > 0 ? int64_t(std::max(stake, 0)) * n / price : 0, good);
        price = priceOf(n);
    }
    if (n <= 0) price = 0;
    return n;
}

std::string Format(const char* format, auto... args) {
    char buffer[512];
    FormatPositional(buffer, sizeof buffer, format, args...);
    return buffer;
}

const char* CentreName(const TradingCentre& c) {
    return c.position < CENTRE_POSITIONS && g_CentrePositions[c.position].name
               ? g_CentrePositions[c.position].name
               : "";
}

// The merchant's first contract here of the kind (delivery 0 or 1), or of any kind with -1.
TradingContract* FindContract(TradingCentre& c, uint32_t merchant, int32_t delivery) {
    // The result points into the vector, so it holds only until a contract is added or removed.
    for (TradingContract& k : c.contracts)
        if (k.merchant == merchant && (delivery < 0 || k.delivery == delivery)) return &k;
    return nullptr;
}

void RemoveContract(TradingCentre& c, const TradingContract* k) {
    for (auto it = c.contracts.begin(); it != c.contracts.end(); ++it)
        if (&*it == k) {
            // Erasing shifts the later contracts, so k must not be used after this call. Callers
            // therefore write the contract news first, which still reads the price and the
            // remaining lots.
            c.contracts.erase(it);
            break;
        }
    c.contractCount = static_cast<uint16_t>(c.contracts.size());
}

void ContractNews(std::string& out, const TradingCentre& c, const TradingContract& k, uint8_t good,
                  int32_t lots, bool delivery) {
    out += Format("%$1$d\\%$2$c %$3$s was %$6$s at a price of %$4$d\\C in %$5$s.", lots, 'B',
                  g_goods[good].name, k.pricePerLot, CentreName(c), delivery ? "sold" : "bought");
    if (k.remainingLots > 0) {
        const GameDate d = GetDateFromTick(k.deadlineTick);
        out += Format(" %d\\%c must be delivered by %d.%d.%d. to complete the Contract.\n", k.remainingLots,
                      'B', int(d.day), int(d.month), int(d.year));
    } else {
        out += " The quantity required by the contract was therefore met.\n";
    }
}

uint8_t ContractGood(const TradingCentre& c, const TradingContract& k) {
    // A contract stores a slot, not a good. On a delivery the convoy brings what the centre takes,
    // hence the sell goods; otherwise it fetches one of the centre's own goods.
    if (k.delivery) return k.slot == 0 ? c.sellGoodA : c.sellGoodB;
    return k.slot == 0 ? c.buyGoodA : c.buyGoodB;
}

struct Booking {
    uint8_t good = kNoGood;
    int64_t units = 0;
    int64_t total = 0;
};

void AppendBooking(std::string& out, const Booking& b, bool sold) {
    if (b.units <= 0 || !IsGood(b.good)) return;
    const bool barrel = IsBarrelGood(b.good);
    const int64_t count = b.units / (barrel ? kBarrelUnits : kLoadUnits);
    // Half the count is added to round to the nearest coin: 1,001 for 2 barrels gives 501. Amounts
    // below one barrel or load have a count of zero and must not reach the division.
    const int64_t average = count > 0 ? (b.total + count / 2) / count : 0;
    const char* format =
        sold ? "%u\\%c %s sold at %u\\C (total: %u\\C)\n" : "%u\\%c %s bought at %u\\C (total: %u\\C)\n";
    out += Format(format, static_cast<uint32_t>(count), barrel ? 'B' : 'L', g_goods[b.good].name,
                  static_cast<uint32_t>(average), static_cast<uint32_t>(b.total));
}
} // namespace

void Expedition::SetUpCentre(uint32_t centre, const uint8_t params[4]) {
    if (centre >= TRADING_CENTRES_USED || !params) return;
    TradingCentre& c = g_World.tradingCentres[centre];
    c.position = params[0] % CENTRE_POSITIONS;
    uint32_t r = CENTRE_VILLAGE_REGION;
    if (c.position < CENTRE_TRADING_PLACES) {
        r = g_CentrePositions[c.position].region;
        c.kind = g_CentrePositions[c.position].kind;
    } else {
        c.kind = CENTRE_KIND_VILLAGE;
    }
    c.buyGoodA = kBuyGoods[r][0];
    c.buyGoodB = kBuyGoods[r][1];
    c.discoverer = 255;
    c.spare = 0;
    c.sellGoodA = kSellCandidates[3 * r + params[2] % 3];
    // The second pick has four choices, one more than a region's trio. In the last region, which
    // starts at 18, the fourth choice is index 21, grain; in the others it is the first candidate
    // of the next region. The table needs its 22nd entry for this.
    c.sellGoodB = kSellCandidates[3 * r + params[3] % 4];
    // Two picks can name the same good, even from different places: in the last region, picks 1
    // and 2 are both wine. The search then takes the first differing candidate of the region, here
    // iron goods.
    if (c.sellGoodA == c.sellGoodB)
        for (uint32_t i = 0; i < 3; ++i) {
            const uint8_t g = kSellCandidates[3 * r + i];
            if (IsGood(g) && g != c.sellGoodA) {
                c.sellGoodB = g;
                break;
            }
        }
    c.discoveryTick = -1;
    c.buyStock[0] = c.buyStock[1] = 0;
    c.sellStock[0] = c.sellStock[1] = 0;
    c.ClearContracts();
}

void ExecuteExpeditionGoal(GameCommand& command) {
    const uint8_t params[4] = {command.GetByte(4), command.GetByte(5), command.GetByte(6),
                               command.GetByte(7)};
    Expedition::SetUpCentre(command.params[3], params);
}

bool Expedition::CheckArrival(const TradingCentre& centre, int32_t x, int32_t y, bool nearby) {
    if (centre.position >= CENTRE_POSITIONS) return false;
    const CentrePosition& pos = g_CentrePositions[centre.position];
    // An undiscovered centre carries -1, which as a tick lies after every other.
    if (static_cast<uint32_t>(centre.discoveryTick) <= g_World.tick) return x == pos.x && y == pos.y;
    const int32_t p = FindNearestExpeditionPoint(x, y);
    if (p < 0) return false;
    const ExplorationPoint& q = GetExpeditionPoints()[p];
    const int64_t dx = int64_t(q.x) - pos.x;
    const int64_t dy = int64_t(q.y) - pos.y;
    // Squared distances are compared, so the limits are 7 and 5 map steps, both exclusive. A point
    // 3 and 4 steps away gives 25, which counts as an arrival only with nearby set. It is the
    // nearest expedition point that is measured, not the given position itself.
    return dx * dx + dy * dy < (nearby ? 49 : 25);
}

bool Expedition::PostReport(uint32_t centre, uint16_t convoyIndex) {
    if (centre >= TRADING_CENTRES_USED) return false;
    CWorld& w = g_World;
    TradingCentre& c = w.tradingCentres[centre];
    const CConvoy* convoy = g_FleetManager.GetConvoy(convoyIndex);
    // A centre is discovered once: when its discoverer is a valid merchant, later convoys get
    // false and no reputation, letter or video follows.
    if (c.position >= CENTRE_POSITION_NONE || !convoy || ValidMerchant(c.discoverer)) return false;
    CMerchant* owner = ValidMerchant(convoy->owner);
    const CShip* first = g_FleetManager.GetShip(convoy->firstShip);
    if (!owner || !first) return false;
    const PersonRecord* captain = g_FleetManager.GetPerson(first->captain);
    if (!captain) return false;

    c.discoverer = convoy->owner;
    c.discoveryTick = static_cast<int32_t>(w.tick);
    ViewNotify().TradingCentreDiscovered();
    owner->GainDiscoveryReputation();
    const uint8_t subject = static_cast<uint8_t>(w.townCount ? first->baseTown % w.townCount : 0);
    const PlayerMessage letter =
        MakeMerchantLetter(BRIEFSINN_EXPEDITION_ENTDECKUNG, subject,
                           {c.discoverer, c.position, captain->firstName, captain->familyName, c.buyGoodA,
                            c.buyGoodB, c.sellGoodA, c.sellGoodB});
    g_MessageQueue.Post(MESSAGE_TO_ALL, letter);
    g_MessageQueue.Post(MESSAGE_TO_NEWS, letter);
    if (owner->aiKind == 0)
        g_Session.RequestInterruption(convoy->owner, 0, 0, owner->homeTown, 39, convoy->leader);
    if (owner->aiKind == 0 &&
        (convoy->owner == g_Session.localMerchantIndex || (g_Session.flags & SESSION_HOTSEAT)))
        ViewNotify().EventVideo(c.kind == CENTRE_KIND_VILLAGE ? 24u : 8u, convoy->owner, 0);
    return true;
}

int32_t Expedition::SaleRevenue(uint32_t good, int32_t n, int32_t stock, int32_t capacity, uint8_t kind,
                                uint16_t order) {
    if (!IsGood(good) || n <= 0 || capacity <= 0) return 0;
    int64_t hi = 15, lo = 12; // tenths
    if (kind == CENTRE_KIND_VILLAGE) {
        hi = 20;
        lo = 15;
    } else if (order == EXPEDITION_TRADE) {
        hi = 16;
        lo = 13;
    }
    const int64_t base = static_cast<int64_t>(static_cast<double>(GetBasePrice(good)) * 4294967296.0);
    // The price falls in a straight line from hi tenths of the base price at empty stock to lo
    // tenths at full capacity, taken at the middle of the sale. Selling 20,000 units into a stock
    // of 40,000 with a capacity of 100,000 is priced at 50,000, which for 15 and 12 tenths makes
    // 1.35 times the base price. At a base price of 2 that yields 54,000. The base is scaled by 2
    // to the 32nd to keep fractions until the final shift.
    const int64_t at = int64_t(stock) + n / 2;
    const int64_t perUnit = base * hi / 10 - base * (hi - lo) / 10 * at / capacity;
    return Saturate(std::max<int64_t>(perUnit, 0) * n >> 32);
}

int32_t Expedition::PurchasePrice(uint32_t good, int32_t n, int32_t stock, int32_t capacity, uint16_t order) {
    if (!IsGood(good) || n <= 0 || capacity <= 0) return 0;
    const int64_t hi = order == EXPEDITION_TRADE ? 12 : 13;
    const int64_t lo = order == EXPEDITION_TRADE ? 9 : 10;
    const int64_t base = static_cast<int64_t>(static_cast<double>(GetBasePrice(good)) * 4294967296.0);
    // A purchase lowers the stock, so its middle lies n / 2 below the start. Taking 20,000 from
    // 60,000 at a capacity of 100,000 is priced at 50,000, or 1.15 times the base price with 13
    // and 10 tenths.
    const int64_t at = int64_t(stock) - n / 2;
    const int64_t perUnit = base * hi / 10 - base * (hi - lo) / 10 * at / capacity;
    return Saturate(std::max<int64_t>(perUnit, 0) * n >> 32);
}

// Runs one visit: contract delivery, free sales, contract purchase or a new contract, then free
// purchases. The result tells whether a new contract was signed, not whether anything was traded.
// Contract business goes to contractsReport and the rest to report; both are appended to.
bool Expedition::TradeWithTribe(uint32_t centreIndex, uint16_t convoyIndex, uint32_t pointIndex,
                                std::string& report, std::string& contractsReport, uint16_t order,
                                bool allowNewContract) {
    CWorld& w = g_World;
    if (centreIndex >= TRADING_CENTRES_USED) return false;
    TradingCentre& c = w.tradingCentres[centreIndex];
    CConvoy* v = g_FleetManager.GetConvoy(convoyIndex);
    // Positions 50..126 are found only in a damaged record: no table entry, no trade.
    if (c.position >= CENTRE_POSITIONS || !v || c.kind > 2) return false;
    // Without a merchant to book it on, nothing is traded at all.
    CMerchant* m = ValidMerchant(v->owner);
    if (!m) return false;
    const uint32_t owner = v->owner;
    // Bits 0 and 1 allow free purchases of the centre's first and second good. A point index of 4
    // or more gives no such orders, but contracts and sales still go ahead.
    const uint8_t orderByte = pointIndex < 4 ? v->expeditionState[pointIndex] : 0;

    // Delivery under a contract.
    if (TradingContract* k = FindContract(c, owner, 1)) {
        const uint8_t good = ContractGood(c, *k);
        int64_t lots = 0;
        if (IsGood(good))
            ForEachShip(*v, [&](CShip& s) {
                if (s.condition <= 0 || k->remainingLots <= 0) return;
                const int32_t units = RoundToUnits(
                    std::min<int64_t>(s.cargo[good], int64_t(k->remainingLots) * CONTRACT_LOT_UNITS), good);
                const int32_t n = units / CONTRACT_LOT_UNITS;
                if (n <= 0) return;
                s.cargo[good] -= n * CONTRACT_LOT_UNITS;
                s.SetFlags(SHIPCHG_CARGO);
                s.RecalcLoad();
                k->remainingLots -= n;
                lots += n;
            });
        if (lots > 0) {
            const int64_t payment = lots * k->pricePerLot;
            AddTo(v->expeditionStake, payment);
            AddTo(m->totalKontorSales, payment);
            ContractNews(contractsReport, c, *k, good, static_cast<int32_t>(lots), true);
            if (k->remainingLots <= 0) RemoveContract(c, k);
        }
    }

    // Sales of the two goods the centre takes.
    Booking sold[2] = {{c.sellGoodA}, {c.sellGoodB}};
    const int32_t sellCapacity = g_CentreSellCapacity[c.kind];
    ForEachShip(*v, [&](CShip& s) {
        if (s.condition <= 0) return;
        for (uint32_t slot = 0; slot < 2; ++slot) {
            const uint8_t g = sold[slot].good;
            if (!IsGood(g) || s.cargo[g] <= 0) continue;
            const int32_t room = sellCapacity - c.sellStock[slot];
            if (room <= 0) continue;
            const int32_t n = std::min(s.cargo[g], room);
            // Priced on the stock before this sale, which is raised only afterwards. Each further
            // ship selling the same good thus meets a fuller centre and a lower price.
            const int32_t revenue = SaleRevenue(g, n, c.sellStock[slot], sellCapacity, c.kind, order);
            s.cargo[g] = RoundToUnits(s.cargo[g] - n, g);
            s.SetFlags(SHIPCHG_CARGO);
            AddTo(v->expeditionStake, revenue);
            AddTo(m->totalKontorSales, revenue);
            c.sellStock[slot] += n;
            sold[slot].units += n;
            sold[slot].total += revenue;
            s.RecalcLoad();
        }
    });

    // Purchase under a contract, or a new contract.
    bool signedNew = false;
    if (TradingContract* k = FindContract(c, owner, 0)) {
        const uint8_t good = ContractGood(c, *k);
        if (k->remainingLots > 0 && IsGood(good)) {
            const int64_t space =
                std::min<int64_t>(ConvoySpace(*v), int64_t(k->remainingLots) * CONTRACT_LOT_UNITS);
            int32_t cost = 0;
            const int32_t pricePerLot = k->pricePerLot;
            const int32_t n =
                Afford(RoundToUnits(space, good), v->expeditionStake, good, cost, [&](int32_t units) {
                    return Saturate(int64_t(pricePerLot) * (units / CONTRACT_LOT_UNITS));
                });
            if (n > 0) {
                AddTo(v->expeditionStake, -int64_t(cost));
                AddTo(m->totalKontorPurchases, cost);
                k->remainingLots -= n / CONTRACT_LOT_UNITS;
                LoadShips(*v, good, n, cost);
                ContractNews(contractsReport, c, *k, good, n / CONTRACT_LOT_UNITS, false);
                if (k->remainingLots <= 0) RemoveContract(c, k);
            }
        }
    } else if (!FindContract(c, owner, -1) && order == EXPEDITION_CONTRACTS &&
               c.kind != CENTRE_KIND_VILLAGE && allowNewContract) {
        // Reached only if the merchant has no contract left here. A delivery completed above has
        // already been removed and does not stand in the way, whereas a purchase completed on this
        // visit does, as it took the other branch. The seed is the tick, so the order of the draws
        // decides the terms: slot, lots, direction, price.
        CRandom random;
        random.SetSeed(w.tick);
        TradingContract k;
        k.merchant = static_cast<uint16_t>(owner);
        k.slot = static_cast<uint8_t>(random.NextBelow(2));
        int64_t population = 0;
        for (uint32_t t = 0; w.towns && t < w.townCount; ++t)
            population += w.towns[t].population;
        // The draw scales a fiftieth of the population by one half to just under one, and 500 is
        // added. A total population of 100,000 gives 1,500 to 2,499 lots.
        k.remainingLots =
            Saturate((int64_t(random.NextBelow(32768)) + 32768) * population / 50 / 65536 + 500);
        k.deadlineTick = w.tick + CONTRACT_DURATION_TICKS;
        k.delivery = static_cast<uint8_t>(random.NextBelow(2));
        const uint8_t good = ContractGood(c, k);
        // In hundred-thousandths: the centre pays 1.6 to just under 1.8 times the base price for
        // deliveries and asks 0.8 to just under 1.1 for its own goods. With a base price of 1 and
        // a factor of 160,000, a lot costs 320.
        const uint32_t factor =
            k.delivery ? random.NextBelow(20000) + 160000 : random.NextBelow(30000) + 80000;
        if (IsGood(good)) {
            k.pricePerLot = Saturate(static_cast<int64_t>(static_cast<double>(factor) *
                                                          static_cast<double>(GetBasePrice(good)) * 200.0) /
                                     100000);
            const GameDate d = GetDateFromTick(k.deadlineTick);
            contractsReport +=
                Format("A trader in %s has promised to %s %d\\%c %s by %d.%d.%d at a price of %d\\C.\n ",
                       CentreName(c), k.delivery ? "buy" : "sell", k.remainingLots, 'B', g_goods[good].name,
                       int(d.day), int(d.month), int(d.year), k.pricePerLot);
            // Both contract steps are already over, so no lots move under the new contract until a
            // later visit.
            c.contracts.push_back(k);
            c.contractCount = static_cast<uint16_t>(c.contracts.size());
            signedNew = true;
        }
    }

    // Purchases of the centre's goods as the point's orders say.
    Booking bought[2] = {{c.buyGoodA}, {c.buyGoodB}};
    const int32_t buyCapacity = g_CentreBuyCapacity[c.kind];
    int64_t space = ConvoySpace(*v);
    const bool both = (orderByte & 3) == 3;
    // The passes buy the first good, the second, then the first again. If both are ordered, the
    // first pass may use only half the space, and the last fills what the second good left. With
    // space for 1,000 units and 200 of the second good in stock, the first good gets up to 500,
    // then up to 300 more, before rounding and subject to stock and stake.
    for (uint32_t pass = 0; pass < 3 && space >= CONTRACT_LOT_UNITS; ++pass) {
        const uint32_t slot = pass == 1 ? 1 : 0;
        const uint8_t g = bought[slot].good;
        if (!(orderByte & (1u << slot)) || !IsGood(g) || buyCapacity <= 0) continue;
        const int64_t wanted = pass == 0 && both ? space / 2 : space;
        const int32_t stock = c.buyStock[slot];
        int32_t price = 0;
        const int32_t n =
            Afford(RoundToUnits(std::min<int64_t>(stock, wanted), g), v->expeditionStake, g, price,
                   [&](int32_t units) { return PurchasePrice(g, units, stock, buyCapacity, order); });
        if (n <= 0) continue;
        AddTo(v->expeditionStake, -int64_t(price));
        AddTo(m->totalKontorPurchases, price);
        c.buyStock[slot] -= n;
        LoadShips(*v, g, n, price);
        bought[slot].units += n;
        bought[slot].total += price;
        space -= n;
    }

    ForEachShip(*v, [](CShip& s) { s.RecalcLoad(); });

    if (sold[0].units + sold[1].units + bought[0].units + bought[1].units > 0) {
        if (c.kind == CENTRE_KIND_VILLAGE) {
            report += "\nWith the Indian tribe";
            report += " the following transaction was made:\n";
        } else {
            report += "\nIn ";
            report += CentreName(c);
            report += pointIndex % 2 == 0 ? " the following transaction was made:\n"
                                          : " the following transaction took place:\n";
        }
        for (const Booking& b : sold)
            AppendBooking(report, b, true);
        for (const Booking& b : bought)
            AppendBooking(report, b, false);
    }
    return signedNew;
}

namespace {
uint32_t Leg(double ax, double ay, double bx, double by) {
    return static_cast<uint32_t>(29.0 * std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by)));
}

// Numbers the sea areas in the order a voyage passes them: 0 west of x 216, then 1, 2 and 3.
// Lisbon lies in 1, Valencia in 2 and Athens in 3. The tests must keep their order, since each
// relies on the earlier ones having failed.
int32_t Zone(int32_t x, int32_t y) {
    if (x < 216) return 0;
    if (y <= (1300 - 5 * x) / 2) return 1;
    if (y <= 15 * x / 11 - 380) return 3;
    return 2;
}

// Entry z is the passage from zone z to zone z + 1.
constexpr int32_t kWaypoints[3][2] = {{226, 13}, {216, 70}, {325, 64}};
} // namespace

// Adds fixed legs up to the last waypoint before the target, then the leg from there. The roots of
// 3349 and 11917 are the distances between successive waypoints. Bordeaux needs the first waypoint
// only: 691 plus 689 makes 1,380. At x 216 or less, the final leg counts double.
uint32_t Expedition::DistanceFromHome(int32_t x, int32_t y) {
    uint32_t d = static_cast<uint32_t>(29.0 * std::sqrt(569.0));
    if (y <= (260 - x) * 5 / 2) {
        const uint32_t leg = Leg(226, 13, x, y);
        return d + (x <= 216 ? 2 * leg : leg);
    }
    d += static_cast<uint32_t>(29.0 * std::sqrt(3349.0));
    if (y > 15 * x / 11 - 380) return d + Leg(216, 70, x, y);
    return d + static_cast<uint32_t>(29.0 * std::sqrt(11917.0)) + Leg(325, 64, x, y);
}

uint32_t Expedition::DistanceBetween(int32_t px, int32_t py, int32_t qx, int32_t qy) {
    int32_t zp = Zone(px, py);
    int32_t zq = Zone(qx, qy);
    // Swapping the ends lets the route run from the lower zone to the higher, so both directions
    // give the same distance.
    if (zq < zp) {
        std::swap(px, qx);
        std::swap(py, qy);
        std::swap(zp, zq);
    }
    const int32_t low = zp;
    const int32_t high = zq;
    int32_t cx = px;
    int32_t cy = py;
    uint32_t total = 0;
    bool first = true;
    auto step = [&](int32_t x, int32_t y) {
        uint32_t leg = Leg(cx, cy, x, y);
        // The first leg is weighted by its zone, with zone 0 counting as 2. Valencia to Barcelona,
        // both in zone 2, is a single leg of 390 and therefore comes to 780.
        if (first) leg *= low == 0 ? 2u : static_cast<uint32_t>(low);
        first = false;
        total += leg;
        cx = x;
        cy = y;
    };
    for (int32_t z = low; z < high; ++z) {
        // From zone 0 to zone 2 or 3 the route goes straight to the second waypoint; the first is
        // used only on the way to zone 1.
        if (z == 0 && low == 0 && high >= 2) continue;
        step(kWaypoints[z][0], kWaypoints[z][1]);
    }
    step(qx, qy);
    return total;
}
