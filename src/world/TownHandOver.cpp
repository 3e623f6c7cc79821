// A finished building passing to another owner, as at a house auction.
#include <algorithm>
#include <cstdint>

#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownConstructionSupport.h"
#include "world/World.h"

namespace {
constexpr uint32_t kLastBusinessType = 20;

void AddSaturated(int32_t& field, int64_t v) {
    field = static_cast<int32_t>(std::clamp<int64_t>(field + v, INT32_MIN, INT32_MAX));
}

// Takes the entry out of the chain starting at head; false when the chain does not hold it.
bool Unlink(CTown& t, uint16_t& head, uint32_t entry) {
    uint16_t* link = &head;
    uint32_t steps = 0;
    while (*link < t.buildingCount && steps++ < t.buildingCount) {
        if (*link == entry) {
            *link = t.buildings[entry].next;
            t.buildings[entry].next = 0xFFFF;
            return true;
        }
        link = &t.buildings[*link].next;
    }
    return false;
}
} // namespace

void CTown::HandOverBuilding(uint32_t entry, uint32_t newOwner, int32_t price, int32_t payout) {
    CWorld& w = g_World;
    const BuildingEntry* b = GetBuildingEntry(entry);
    if (!b) return;
    const uint32_t oldOwner = b->owner;
    const bool business = b->type <= kLastBusinessType;
    // A merchant's building is kept in his kontor here; without one nothing can change hands,
    // so nothing is paid either.
    if (oldOwner < w.merchantCount && oldOwner != newOwner && !w.GetOrCreateKontor(oldOwner, index, false))
        return;
    if (oldOwner < w.merchantCount) {
        CMerchant& m = w.merchants[oldOwner];
        AddSaturated(m.cash, payout);
        AddSaturated(m.totalMiscIncome, payout);
    }
    if (newOwner < w.merchantCount) {
        CMerchant& m = w.merchants[newOwner];
        AddSaturated(m.cash, -static_cast<int64_t>(price));
        AddSaturated(m.totalMiscExpenses, price);
    }
    if (oldOwner == newOwner) return;

    // The new kontor first: making one may move the kontor array.
    CKontor* newKontor = nullptr;
    if (newOwner < w.merchantCount) {
        newKontor = w.GetOrCreateKontor(newOwner, index, true);
        if (!newKontor) return;
    }
    CKontor* oldKontor = nullptr;
    uint16_t* oldHead = &townBuildingsHead;
    if (oldOwner < w.merchantCount) {
        oldKontor = w.GetOrCreateKontor(oldOwner, index, false);
        if (!oldKontor) return;
        oldHead = business ? &oldKontor->firstBusiness : &oldKontor->firstHouse;
    }
    if (!Unlink(*this, *oldHead, entry)) return;

    BuildingEntry& moved = buildings[entry];
    moved.owner = static_cast<uint8_t>(newOwner < w.merchantCount ? newOwner : 255);
    uint16_t& newHead =
        newKontor ? (business ? newKontor->firstBusiness : newKontor->firstHouse) : townBuildingsHead;
    moved.next = newHead;
    newHead = static_cast<uint16_t>(entry);
    if (oldKontor) oldKontor->RecountBuildings();
    if (newKontor) newKontor->RecountBuildings();
    if (construction::IsShown(*this)) {
        if (oldKontor) ShowBuildingChain(oldKontor->firstBusiness, false);
        const BuildingEntry& e = buildings[entry];
        construction::ShowPlaced(*this, e, construction::SceneKind(*this, e),
                                 construction::SceneValue(*this, e));
        if (e.work != 0 && e.type < kBuildingTypeCount)
            construction::ShowProgress(*this, e, kBuildingTypes[e.type].work - e.work,
                                       kBuildingTypes[e.type].work);
    }
}
