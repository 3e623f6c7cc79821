// The council block of the town record: the four council members and the Lord Mayor.
#include <cstring>

#include "commands/ByteStream.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
// The council member who is Lord Mayor holds stage 6, or 7 when he is Alderman of the League
// too: the Alderman of a town-owned council is stored in the world as 252..255, member
// (~value) & 3 of the seat town.
void MarkMayorMember(CTown& t) {
    if (t.lordMayor < 252) return;
    const uint32_t member = (~t.lordMayor) & 3u;
    const CWorld& w = g_World;
    const bool alderman =
        w.alderman >= 252 && t.index == w.aldermanSeatTown && ((~w.alderman) & 3u) == member;
    t.councilStages[member] = alderman ? 7 : 6;
}
} // namespace

void CTown::ResetCouncil() {
    ResetCore();
    static const uint8_t kStages[4] = {5, 5, 4, 4};
    std::memcpy(councilStages, kStages, 4);
    markedGood = 255;
    lordMayor = 255;
    councilByte = 255;
    reelections = 0;
    setupStamp = 0;
    std::memset(councilFirstNames, 0, 4);
    std::memset(councilFamilyNames, 0, 4);
    MarkMayorMember(*this); // member 0 is the Lord Mayor
}

void CTown::ResetCouncilRanks() {
    static const uint8_t kStages[4] = {5, 5, 4, 4};
    std::memcpy(councilStages, kStages, 4);
    MarkMayorMember(*this);
}

void CTown::SaveCouncil(ByteWriter& out) const {
    for (const uint8_t* row : {councilFirstNames, councilFamilyNames, boughtVotes, councilRanks,
                               councilStages, spareFamilyNamesA, spareFamilyNamesB})
        out.PutBytes(row, 4);
    out.Put(markedGood);
    out.Put(lordMayor);
    out.Put(councilByte);
    out.Put(reelections);
    out.Put(incomeSum84);
    out.Put(taxRate);
    out.Put(setupStamp);
    out.Put(treasury);
    for (int32_t v : thisMonth)
        out.Put(v);
    for (int32_t v : lastMonth)
        out.Put(v);
}

bool CTown::LoadCouncil(ByteReader& in, uint32_t version) {
    for (uint8_t* row : {councilFirstNames, councilFamilyNames, boughtVotes, councilRanks, councilStages,
                         spareFamilyNamesA, spareFamilyNamesB})
        in.GetBytes(row, 4);
    in.Get(markedGood);
    in.Get(lordMayor);
    in.Get(councilByte);
    in.Get(reelections);
    incomeSum84 = 0;
    if (version >= 119) in.Get(incomeSum84);
    in.Get(taxRate);
    setupStamp = 0;
    if (version >= 118) in.Get(setupStamp);
    in.Get(treasury);
    // Before version 106 the book had ten categories.
    const uint32_t categories = version < 106 ? 10 : kAccountCategories;
    for (int32_t* month : {thisMonth, lastMonth}) {
        month[kAccountCategories - 1] = 0;
        for (uint32_t c = 0; c < categories; ++c)
            in.Get(month[c]);
    }
    return in.Ok();
}
