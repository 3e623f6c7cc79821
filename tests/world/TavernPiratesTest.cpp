// The tavern of a running game tells of the pirate of the richest nest where his ships sail:
// each of his raiders captained by him is placed at the town nearest to it by sea route.
#include <gtest/gtest.h>

#include <string>

#include "commands/Session.h"
#include "commands/StandardGameFixture.h"
#include "fleet/FleetManager.h"
#include "fleet/PirateNest.h"
#include "world/NameLists.h"
#include "fleet/SeaNavigation.h"
#include "world/TavernRumours.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

class TavernPiratesTest : public StandardGameTest {};

TEST_F(TavernPiratesTest, ThePirateOfTheRichestNestIsSeenNearestHisShips) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartStandardGame(map, 31));
    CFleetManager& fm = g_FleetManager;
    // Days until a nest has raided and one of its ships sails under the pirate himself.
    const CPirateNest* nest = nullptr;
    uint16_t raider = SHIP_NONE;
    uint8_t first = 0, family = 0;
    for (uint32_t day = 0; day < 720 && raider == SHIP_NONE; ++day) {
        RunDays(1);
        nest = nullptr;
        for (const auto& candidate : fm.townAttacks)
            if (candidate && candidate->hoard > 0 && (!nest || candidate->hoard > nest->hoard))
                nest = candidate.get();
        if (!nest || !nest->GetPirateCaptainNames(first, family)) continue;
        for (uint16_t i = nest->firstShip, guard = 0; i < fm.shipCapacity && guard++ <= fm.shipCapacity;
             i = fm.ships[i].nextOfOwner) {
            const PersonRecord* captain = fm.GetPerson(fm.ships[i].captain);
            if (captain && captain->firstName == first && captain->familyName == family) raider = i;
        }
    }
    ASSERT_NE(raider, SHIP_NONE) << "no nest raided with its pirate aboard in two years";
    const CShip& s = fm.ships[raider];
    const uint8_t near = g_SeaNavigation->FindNearestTownByRoute(RoutePoint{s.MapX(), s.MapY()});
    ASSERT_LT(near, g_World.townCount);

    // A day on which no tavern offers a map: the rumour is news, and the pirate is in it.
    g_Session.localMerchantIndex = 0;
    const std::string pirate =
        std::string(g_NameLists.GetFirstName(first)) + " " + g_NameLists.GetFamilyName(family);
    const std::string town = g_NameLists.townNameOf[near];
    TavernTalk talk;
    g_World.towns[near].ComposeTavernRumour(talk);
    EXPECT_EQ(talk.kind, TALK_RUMOUR);
    EXPECT_NE(talk.text.find("pirate " + pirate), std::string::npos) << talk.text;
    EXPECT_NE(talk.text.find(town), std::string::npos) << talk.text;
}

} // namespace
