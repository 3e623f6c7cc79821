/*
 * Writes and reads the goods record field by field in a fixed order, so Save, Load and the size
 * per version have to change together. Load fills a temporary block and copies it over only after
 * the input held out and the amounts proved to be within bounds.
 */
#include "world/GoodsBlock.h"

#include <cstring>
#include <iterator>

#include "commands/ByteStream.h"

const int32_t kShipWeaponPieceWeight[kShipWeaponCount] = {1000, 1000, 2000, 2000, 2000, 1000};

void GoodsBlock::Clear() {
    std::memset(this, 0, sizeof(*this));
}

uint32_t GoodsBlock::GetSaveSize(uint32_t version) {
    // Version 99 takes 700 bytes, version 90 takes 688.
    uint32_t size = kSaveSize;
    if (version < 91) size -= 12; // six ship weapons came with version 91; older saves hold three
    if (version < 100) size -= 4; // hand weapons came with version 100
    return size;
}

void GoodsBlock::Save(ByteWriter& out) const {
    out.Put(shortage);
    out.PutArray(stock, std::size(stock));
    out.PutArray(demand, std::size(demand));
    out.PutArray(produced, std::size(produced));
    out.PutArray(shipWeapons, std::size(shipWeapons));
    for (const auto& ring : history)
        out.PutArray(ring, std::size(ring));
    out.Put(handWeapons);
}

bool GoodsBlock::Load(ByteReader& in, uint32_t version) {
    GoodsBlock tmp;
    tmp.Clear();
    in.Get(tmp.shortage);
    for (int32_t& v : tmp.stock)
        in.Get(v);
    for (int32_t& v : tmp.demand)
        in.Get(v);
    for (int32_t& v : tmp.produced)
        in.Get(v);
    if (version < 91) {
        // The three old weapon amounts are passed over, not converted; all six weapons stay at 0.
        in.Skip(12);
    } else {
        for (int32_t& v : tmp.shipWeapons)
            in.Get(v);
    }
    for (auto& ring : tmp.history)
        for (uint16_t& v : ring)
            in.Get(v);
    if (version >= 100) in.Get(tmp.handWeapons);
    if (!in.Ok()) return false;
    for (const int32_t* a : {tmp.stock, tmp.demand, tmp.produced})
        if (!WithinLoadedUnits(a, kGoodCount)) return false;
    if (!WithinLoadedUnits(tmp.shipWeapons, kShipWeaponCount) || !WithinLoadedUnits(&tmp.handWeapons, 1))
        return false;
    *this = tmp;
    return true;
}
