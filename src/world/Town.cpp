/*
 * Creates a town record, writes it to a save and reads it back, with a few small queries on
 * smithy, population and Lord Mayor. Save, Load and GetSaveSize describe the same layout, so a
 * change to one needs the others: goods and core, tavern, buildings, shipyard, council and the own
 * businesses, each group behind a marker byte, then the tail. Load fills a scratch town and moves
 * it over this one once all parts have been read.
 */
#include "world/Town.h"

#include "commands/ByteStream.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {
// Whole-record sizes of the fixed blocks, for the size of the save.
constexpr uint32_t kTailFixedSize = 85;
// One marker each before goods, tavern, buildings, shipyard, council and businesses; the tail has
// none.
constexpr uint32_t kMarkerCount = 6;
} // namespace

CTown::CTown() {
    InitBuildingPart(); // resets goods, core and council too
    ResetTavern();
    ResetShipyard();
    for (uint32_t i = 0; i < kTownBusinessCount; ++i)
        slots[i].Init(0, static_cast<uint8_t>(i));
    auctionEvent = 0xFFFF;
    hiredShip = 0xFFFF;
}

CTown::~CTown() = default;

// The 85 fixed bytes of the tail are 47 up to eventMarks, 36 for six loans of 6 bytes and 2 for
// the order count. A field added to SaveTail must be added there too.
uint32_t CTown::GetSaveSize() const {
    return GetCoreSaveSize() + GetTavernSaveSize() + GetBuildingsSaveSize() + GetShipyardSaveSize() +
           GetCouncilSaveSize() + kTownBusinessCount * TownBusiness::kSaveSize + kTailFixedSize +
           kMarkerCount + static_cast<uint32_t>(orders.size()) * ProductionOrder::kSaveSize;
}

void CTown::Save(ByteWriter& out) const {
    out.Put(kSaveMarker);
    goods.Save(out);
    SaveCore(out);
    out.Put(kSaveMarker);
    SaveTavern(out);
    out.Put(kSaveMarker);
    SaveBuildings(out);
    out.Put(kSaveMarker);
    SaveShipyard(out);
    out.Put(kSaveMarker);
    SaveCouncil(out);
    out.Put(kSaveMarker);
    for (const TownBusiness& b : slots)
        b.Save(out);
    SaveTail(out);
}

bool CTown::Load(ByteReader& in, uint32_t version) {
    // Everything is read into a scratch town first, so a bad record changes nothing.
    CTown tmp;
    in.Skip(1);
    if (!tmp.goods.Load(in, version) || !tmp.LoadCore(in, version)) return false;
    in.Skip(1);
    if (!tmp.LoadTavern(in, version)) return false;
    in.Skip(1);
    if (!tmp.LoadBuildings(in, version)) return false;
    in.Skip(1);
    if (!tmp.LoadShipyard(in, version)) return false;
    in.Skip(1);
    if (!tmp.LoadCouncil(in, version)) return false;
    in.Skip(1);
    for (TownBusiness& b : tmp.slots)
        if (!b.Load(in, version)) return false;
    if (!tmp.LoadTail(in, version) || !in.Ok()) return false;
    tmp.KeepOrRecomputeThresholds();
    // The record does not hold this stamp, so the scratch town has 0; without the copy the move
    // would clear the running value.
    tmp.lastAccusationTick = lastAccusationTick;
    *this = std::move(tmp);
    // Runs after the move, so index, letter and region are the loaded ones. An index out of range
    // mirrors nothing, yet the load still succeeds.
    if (index < MAX_TOWNS) {
        g_World.townLetters[index] = letter;
        g_World.townRegions[index] = region;
    }
    return true;
}

// LoadTail reads the fields in this same order, and nothing in the data names them, so both must
// change together.
void CTown::SaveTail(ByteWriter& out) const {
    for (int16_t v : beggarDeltas)
        out.Put(v);
    out.Put(hiredShipWage);
    out.Put(hiredShip);
    out.Put(arrivals);
    for (int i = 0; i < 4; ++i) {
        out.Put(guardUnits[i]);
        out.Put(formedGuardUnits[i]);
    }
    out.Put(guardLimit);
    out.Put(auctionEvent);
    out.Put(frostLevel);
    out.Put(iceState);
    out.Put(iceStateNext);
    out.Put(iceTicks);
    out.Put(eventMarks);
    for (const LoanEntry* table : {bankOffers, loanRequests}) {
        for (int i = 0; i < 3; ++i) {
            out.Put(table[i].standing);
            out.Put(table[i].firstName);
            out.Put(table[i].familyName);
            out.Put(table[i].term);
            out.Put(table[i].amount);
        }
    }
    out.Put(static_cast<uint16_t>(orders.size()));
    for (const ProductionOrder& o : orders)
        o.Save(out);
}

bool CTown::LoadTail(ByteReader& in, uint32_t version) {
    for (int16_t& v : beggarDeltas)
        in.Get(v);
    in.Get(hiredShipWage);
    in.Get(hiredShip);
    in.Get(arrivals);
    for (int i = 0; i < 4; ++i) {
        in.Get(guardUnits[i]);
        in.Get(formedGuardUnits[i]);
    }
    in.Get(guardLimit);
    in.Get(auctionEvent);
    // Older records hold 4 bytes here where newer ones hold 10. The skip keeps the reader in step
    // with the fields that follow.
    if (version >= 108) {
        in.Get(frostLevel);
        in.Get(iceState);
        in.Get(iceStateNext);
        in.Get(iceTicks);
    } else {
        // The countdown of older saves belonged to an earlier freezing event and is dropped.
        frostLevel = 0;
        iceState = iceStateNext = 0;
        in.Skip(4);
        iceTicks = 0;
    }
    eventMarks = 0;
    // Records before version 111 lack this byte, and reading it would shift the loans by one.
    if (version >= 111) in.Get(eventMarks);
    for (LoanEntry* table : {bankOffers, loanRequests}) {
        for (int i = 0; i < 3; ++i) {
            in.Get(table[i].standing);
            in.Get(table[i].firstName);
            in.Get(table[i].familyName);
            in.Get(table[i].term);
            in.Get(table[i].amount);
        }
    }
    const uint16_t n = in.Read<uint16_t>();
    const uint32_t orderSize = ProductionOrder::GetSaveSize(version);
    // Checks the count against the bytes left before reserving, so a corrupt count such as 65535
    // is refused without allocating for it.
    if (!in.Ok() || static_cast<size_t>(n) * orderSize > in.Remaining()) return false;
    orders.clear();
    orders.reserve(n);
    for (uint16_t i = 0; i < n; ++i) {
        ProductionOrder o;
        if (!o.Load(in, version)) return false;
        orders.push_back(o);
    }
    // Each stored order went to the front of the list as it was read: the list comes back reversed.
    for (size_t a = 0, b = orders.size(); a + 1 < b; ++a, --b)
        std::swap(orders[a], orders[b - 1]);
    return in.Ok();
}

// Ship weapons are stored by weight, and the division drops a part piece: 2500 at a piece weight
// of 1000 gives 2.
int32_t CTown::GetSmithyStock(uint32_t item) const {
    if (item < static_cast<uint32_t>(kShipWeaponCount))
        return goods.shipWeapons[item] / kShipWeaponPieceWeight[item];
    return goods.handWeapons;
}

// The total is stored, so after a change to the classes it is out of date until this runs. Beggars
// count too.
void CTown::RecountPopulation() {
    population = classes[0] + classes[1] + classes[2] + classes[3];
}

// Council members have ids 252 to 255, so the test tells them apart as long as there are no more
// than 252 merchants.
bool CTown::IsLordMayorMerchant() const {
    return lordMayor < g_World.merchantCount;
}

bool CTown::IsLordMayorHuman() const {
    if (!IsLordMayorMerchant()) return false;
    const CMerchant* m = g_World.GetMerchant(lordMayor);
    // A merchant with aiKind 0 is a human player; a missing record counts as not human.
    return m && m->aiKind == 0;
}

// The newest order becomes the head. The insertion moves the others, so pointers into the list do
// not survive it.
void CTown::PushProductionOrder(const ProductionOrder& order) {
    orders.insert(orders.begin(), order);
}
