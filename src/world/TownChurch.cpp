#include "world/TownChurch.h"

#include <algorithm>

#include "commands/ByteStream.h"
#include "world/Goods.h"
#include "world/Town.h"

namespace {
// Materials per level in whole units: timber, iron goods, bricks.
const uint8_t kLevelMaterials[3][3] = {{20, 20, 50}, {20, 20, 50}, {30, 30, 60}};
const uint8_t kMaterialGoods[3] = {GOOD_TIMBER, GOOD_IRON_GOODS, GOOD_BRICKS};
} // namespace

void TownChurch::Init() {
    poorFund = 0;
    extensionFund = 0;
    daysSinceLevel = 255;
    materialsDelivered[0] = materialsDelivered[1] = materialsDelivered[2] = 0;
    level = 0;
}

void TownChurch::Save(ByteWriter& out) const {
    out.Put(poorFund);
    out.Put(extensionFund);
    out.Put(daysSinceLevel);
    out.PutBytes(materialsDelivered, 3);
    out.Put(level);
}

bool TownChurch::Load(ByteReader& in, uint32_t version) {
    TownChurch tmp;
    in.Get(tmp.poorFund);
    in.Get(tmp.extensionFund);
    in.Get(tmp.daysSinceLevel);
    if (version >= 12 && version <= 48) in.Skip(4); // those versions kept a word that is gone
    in.GetBytes(tmp.materialsDelivered, 3);
    in.Get(tmp.level);
    if (!in.Ok()) return false;
    *this = tmp;
    return true;
}

int32_t TownChurch::GetLevelTarget(uint32_t lvl, uint32_t leagueLevel) {
    const int32_t l = static_cast<int32_t>(leagueLevel);
    switch (lvl) {
    case 0:
        return l * 10000 + 20000;
    case 1:
        return l * 15000 + 40000;
    default:
        return l * 20000 + 60000;
    }
}

bool TownChurch::DailyUpdate(CTown& town, uint32_t leagueLevel) {
    daysSinceLevel += 1;
    poorFund = std::max(poorFund - 100, 0);
    if (level >= 3 || extensionFund < GetLevelTarget(level, leagueLevel)) return false;
    bool complete = true;
    for (int i = 0; i < 3; ++i) {
        const uint32_t good = kMaterialGoods[i];
        const int32_t need = kLevelMaterials[level][i];
        if (materialsDelivered[i] >= need) continue;
        const int32_t unit = GetSaleUnit(good);
        const int32_t available = town.goods.stock[good] - town.thresholds[good][0] / 2;
        if (available < 1) {
            complete = false;
            continue;
        }
        const int32_t rest = need - materialsDelivered[i];
        const int32_t k = std::min(available / unit, rest);
        materialsDelivered[i] = static_cast<uint8_t>(materialsDelivered[i] + k);
        town.goods.stock[good] -= k * unit;
        if (k < rest) complete = false;
    }
    if (!complete) return false;
    extensionFund = 0;
    daysSinceLevel = 0;
    materialsDelivered[0] = materialsDelivered[1] = materialsDelivered[2] = 0;
    level = static_cast<uint8_t>(level + 1);
    return true;
}
