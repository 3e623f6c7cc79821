// The construction commands check their indices and hand the order to the town, which applies
// its own checks. A demolition is checked completely before the first change.
#include "commands/handlers/ConstructionCommands.h"

#include "commands/handlers/HandlerSupport.h"
#include "events/EventQueue.h"
#include "world/BuildRules.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

using handlers::TownAt;

namespace {
// Types from 54 up have no cell code, so they cannot be reached through the table below.
constexpr uint32_t kCellCodedTypes = 54;
constexpr uint8_t kKontorCellCode = 44;
// The next four bounds cut the type numbers into ranges, each with its own town call in
// ExecuteConstruct: 0 to 47, 48 to 51, 52 to 53, and 54 to 57. Moving one bound shifts types from
// one call to another.
constexpr uint32_t kFirstDefenceType = 48;
constexpr uint32_t kFirstSiteType = 52;
constexpr uint32_t kFirstWallType = 54;
constexpr uint32_t kBuildingTypeCount = 58;
constexpr uint32_t kLastProductionType = 20;
constexpr uint32_t kWallPieceKinds = 4;
constexpr uint32_t kTownFlagBuildInsideWall = 0x10;
// Marks the end of a chain of building entries.
constexpr uint16_t kNoEntry = 0xFFFF;

// Plot-map cell code of every building type 0..53.
constexpr uint8_t kCellCodes[kCellCodedTypes] = {44,  27,  11,  8,  93, 87, 88, 91, 89, 83, 86, 100, 90, 94,
                                                 96,  85,  92,  99, 98, 97, 84, 81, 81, 81, 80, 80,  80, 42,
                                                 42,  42,  102, 4,  3,  11, 7,  0,  2,  5,  9,  51,  82, 101,
                                                 103, 104, 105, 55, 1,  95, 41, 41, 41, 41, 47, 47};

// TOWN_BUILDER is accepted beside the merchant numbers, so that the town itself can be the one who
// builds.
bool IsBuilder(uint32_t merchant) {
    return merchant < g_World.merchantCount || merchant == TOWN_BUILDER;
}

} // namespace

// Returns the type for a cell code, or -1 if no type has it. Several types share a code, and the
// search from the top picks the highest: 81 stands at types 21 to 23 and yields 23.
int32_t BuildingTypeForCellCode(uint8_t code) {
    if (code == kKontorCellCode) return 0;
    for (int32_t t = static_cast<int32_t>(kCellCodedTypes) - 1; t >= 0; --t)
        if (kCellCodes[t] == code) return t;
    return -1;
}

void ExecuteConstruct(GameCommand& command) {
    const uint8_t merchant = command.GetByte(4);
    const uint8_t x = command.GetByte(6);
    const uint8_t y = command.GetByte(7);
    const uint8_t extra = command.GetByte(9);
    CTown* town = TownAt(command.GetByte(5));
    if (!town || !IsBuilder(merchant)) return;
    // Holds a cell code for CMD_CONSTRUCT_BY_LETTER and a type number otherwise; past the branch
    // below it is a type number in both cases.
    uint32_t type = command.GetByte(8);
    if (command.type == CMD_CONSTRUCT_BY_LETTER) {
        // Only a player's placing in the town view sends this: whatever it carries must be what
        // his build menu offered him, on a cell that takes it, at a price he can pay.
        if (!buildrules::IsPlacedOrderValid(*town, merchant, static_cast<uint8_t>(type), x, y, extra)) return;
        // The kontor leaves here because it has a town call of its own, which takes no cell.
        // Translated, it would become type 0 and end up in PlaceBuilding.
        if (type == kKontorCellCode) {
            town->BuildKontorFor(merchant);
            return;
        }
        const int32_t t = BuildingTypeForCellCode(static_cast<uint8_t>(type));
        if (t < 0) return;
        type = static_cast<uint32_t>(t);
    }
    // The defence and site calls receive just the cell and the merchant, not the type. In the last
    // range the type becomes a piece kind, 55 giving 1, and a type of 58 or more does nothing.
    if (type < kFirstDefenceType)
        town->PlaceBuilding(merchant, x, y, type, extra);
    else if (type < kFirstSiteType)
        town->BuildDefenceAt(x, y, merchant);
    else if (type < kFirstWallType)
        town->FundConstructionMaterials(x, y, merchant);
    else if (type < kBuildingTypeCount)
        town->PlaceBuildingOnFreePlot(type - kFirstWallType);
}

void ExecutePlaceBuildingOnFreePlot(GameCommand& command) {
    CTown* town = TownAt(command.params[1]);
    // Kinds 0 to 3 match types 54 to 57 of ExecuteConstruct, which end in the same town call.
    if (!town || command.params[0] >= kWallPieceKinds) return;
    town->PlaceBuildingOnFreePlot(command.params[0]);
}

void ExecuteStartNextConstruction(GameCommand& command) {
    CTown* town = TownAt(command.params[1]);
    if (!town) return;
    town->StartQueuedConstruction(command.params[0], command.params[2]);
}

void ExecuteSupplyConstruction(GameCommand& command) {
    CTown* town = TownAt(command.params[0]);
    if (!town) return;
    town->PayConstruction(command.params[1]);
}

// Runs the tests that can refuse first, then unlinks the building from its chain, recounts, and
// gives the entry back last.
void ExecuteDemolishBuilding(GameCommand& command) {
    const uint32_t merchant = command.params[1];
    const uint32_t x = command.params[2];
    const uint32_t y = command.params[3];
    CTown* town = TownAt(command.params[0]);
    if (!town || merchant >= g_World.merchantCount) return;
    CKontor* kontor = g_World.GetOrCreateKontor(merchant, town->index, false);
    if (!kontor) return;
    if ((town->flags & kTownFlagBuildInsideWall) && !town->plotMap.IsInsideWall(x, y)) return;

    const handlers::BuildingHit hit = handlers::FindMerchantBuildingAt(*town, *kontor, merchant, x, y);
    // Nothing of this merchant's was found on the cell; the kontor's counts are still brought up
    // to date.
    if (!hit.link) {
        kontor->RecountBuildings();
        return;
    }
    // A building that already has an auction scheduled stays, since the event refers to it by its
    // entry number.
    if (g_EventQueue.FindHouseAuction(town->index, hit.entry) >= 0) return;
    BuildingEntry& b = town->buildings[hit.entry];
    // The last step that can refuse. It must precede the unlinking, so that a refusal leaves the
    // building in its chain.
    if (!town->plotMap.ReleasePlot(b.x, b.y, b.type, b.variant)) return;

    *hit.link = b.next;
    // Cleared after the link before it has taken over the value. In a chain 7, 12, 20, removing 12
    // makes 7 point to 20; clearing first would cut off 20.
    b.next = kNoEntry;
    kontor->RecountBuildings();
    // Pulling down a building of type 0 to 20 costs the merchant reputation in this town. The type
    // is read while the entry is still his, before its release.
    if (b.type <= kLastProductionType) g_World.merchants[merchant].LoseReputationPoint(town->index);
    town->ReleaseBuildingEntry(hit.entry);
}

void ExecuteBuildKontor(GameCommand& command) {
    CTown* town = TownAt(command.params[1]);
    if (!town || command.params[0] >= g_World.merchantCount) return;
    town->BuildKontorFor(command.params[0]);
}

GameCommand MakeConstructCommand(bool byCellCode, uint8_t merchant, uint8_t town, uint8_t x, uint8_t y,
                                 uint8_t typeOrCode, uint8_t extra) {
    GameCommand c = command_detail::Make(byCellCode ? CMD_CONSTRUCT_BY_LETTER : CMD_CONSTRUCT_BY_TYPE);
    c.SetByte(4, merchant);
    c.SetByte(5, town);
    c.SetByte(6, x);
    c.SetByte(7, y);
    c.SetByte(8, typeOrCode);
    c.SetByte(9, extra);
    return c;
}

GameCommand MakePlanWallStageCommand(uint32_t stage, uint32_t town) {
    return command_detail::Make(CMD_PLACE_BUILDING, stage, town);
}

// The gate flag travels as 0 or 1 in the third word, which the handler passes on as the second
// argument.
GameCommand MakeNextWallPieceCommand(uint32_t builder, uint32_t town, bool gate) {
    return command_detail::Make(CMD_START_NEXT_CONSTRUCTION, builder, town, gate ? 1u : 0u);
}

// Here the town comes first and the merchant second, the reverse of MakeBuildKontorCommand; both
// are plain uint32_t, so the compiler will not notice a swap.
GameCommand MakeRoadWorksCommand(uint32_t town, uint32_t merchant) {
    return command_detail::Make(CMD_SUPPLY_CONSTRUCTION, town, merchant);
}

GameCommand MakeDemolishCommand(uint32_t town, uint32_t merchant, uint32_t x, uint32_t y) {
    return command_detail::Make(CMD_DEMOLISH_BUILDING, town, merchant, x, y);
}

GameCommand MakeBuildKontorCommand(uint32_t merchant, uint32_t town) {
    return command_detail::Make(CMD_BUILD_KONTOR, merchant, town);
}
