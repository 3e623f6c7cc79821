// The tavern and shipyard blocks of the town record.
#include <algorithm>

#include "commands/ByteStream.h"
#include "world/Town.h"

void CTown::ResetTavern() {
    traveller = 255;
    tavernByteA = 0;
    captainHead = 0xFFFF;
    deliveryOrders[0] = deliveryOrders[1] = 0xFFFF;
    tavernByteB = 255;
    unrest = 0;
    burglar = 0;
    weaponsDealer = 255;
    surplusTrader = 255;
    tavernPerson = 0;
}

void CTown::SaveTavern(ByteWriter& out) const {
    out.Put(traveller);
    out.Put(tavernByteA);
    out.Put(captainHead);
    out.Put(deliveryOrders[0]);
    out.Put(deliveryOrders[1]);
    out.Put(tavernByteB);
    out.Put(unrest);
    out.Put(tavernWordC);
    out.Put(personStamp);
    out.Put(burglar);
    out.Put(weaponsDealer);
    out.Put(surplusTrader);
    out.Put(tavernPerson);
}

bool CTown::LoadTavern(ByteReader& in, uint32_t) {
    in.Get(traveller);
    in.Get(tavernByteA);
    in.Get(captainHead);
    in.Get(deliveryOrders[0]);
    in.Get(deliveryOrders[1]);
    in.Get(tavernByteB);
    in.Get(unrest);
    in.Get(tavernWordC);
    in.Get(personStamp);
    in.Get(burglar);
    in.Get(weaponsDealer);
    in.Get(surplusTrader);
    in.Get(tavernPerson);
    return in.Ok();
}

void CTown::ResetShipyard() {
    experience = 0;
    periodWork = 0;
    skill = 0.0f;
    constructionChain = repairChain = parkedConvoys = 0xFFFF;
    for (int i = 0; i < 4; ++i) {
        buildLevel[i] = 0;
        sizeBonus[i] = 0;
    }
}

void CTown::SaveShipyard(ByteWriter& out) const {
    out.Put(experience);
    out.Put(periodWork);
    out.Put(skill);
    out.Put(constructionChain);
    out.Put(repairChain);
    out.Put(parkedConvoys);
    for (int8_t v : buildLevel)
        out.Put(v);
    out.PutBytes(sizeBonus, 4);
}

bool CTown::LoadShipyard(ByteReader& in, uint32_t) {
    in.Get(experience);
    in.Get(periodWork);
    in.Get(skill);
    in.Get(constructionChain);
    in.Get(repairChain);
    in.Get(parkedConvoys);
    for (int8_t& v : buildLevel)
        in.Get(v);
    in.GetBytes(sizeBonus, 4);
    return in.Ok();
}

uint32_t CTown::GetShipyardLevel() const {
    return std::min<uint32_t>(experience / 420000 + 2, 5);
}
