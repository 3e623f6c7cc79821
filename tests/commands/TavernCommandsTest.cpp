/*
 * Sends tavern, mission and letter commands to a small fleet world and checks what they change in
 * towns, merchants, ships, scheduled events and letters. Each test puts the world into a known
 * state through the fixture's helpers, runs commands by their packed arguments, and reads the
 * result from the global stores. Refusals are checked by comparing the saved bytes of world,
 * fleet, events and letters before and after. Events and ships are handed around as slot numbers,
 * which are also what the commands carry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/CommandExecutor.h"
#include "commands/handlers/TavernCommands.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "fleet/FleetTestSupport.h"
#include "world/Kontor.h"
#include "world/Tavern.h"
#include "world/WorldTestSupport.h"
#include "support/CommandFixture.h"

namespace {
// The world has four towns, 0 to 3, and three merchants, 0 to 2, so town 4 and merchant 3 are the
// first values out of range.
constexpr uint8_t kTown = 1;
constexpr uint8_t kOtherTown = 2;
constexpr int32_t kCash = 1000000;
// With days of 256 ticks this is tick 64 of its day (781 * 256 = 199936). Being inside a day, it
// shows whether a handler rounds a due time or keeps the tick.
constexpr uint32_t kNow = 200000;

class TavernCommandsTest : public CommandFixture {
protected:
    // Some tests call this again for each row of a table, on top of the call the test framework
    // makes, so it has to build the same state however often it runs.
    void SetUp() override {
        SetUpFleetWorld(4, 3);
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
        g_World.tick = kNow;
        for (uint32_t t = 0; t < g_World.townCount; ++t) {
            CTown& town = g_World.towns[t];
            town.ResetTavern();
            for (uint32_t g = 0; g < 24; ++g)
                town.goods.stock[g] = 60000;
        }
        for (uint32_t m = 0; m < g_World.merchantCount; ++m)
            g_World.merchants[m].cash = kCash;
    }

    // Gives back the index of an idle, empty, unarmed ship without captain or crew, lying in the
    // town's port. The fields are all written here so that a test depends on no default of
    // CreateShip.
    uint16_t Ship(uint8_t owner, uint8_t town = kTown, int32_t capacity = 40000, uint8_t type = 1) {
        uint16_t i;
        CShip& s = *g_FleetManager.CreateShip(i, town, SHIPKIND_IN_PORT);
        s.owner = owner;
        s.type = type;
        s.capacity = capacity;
        s.crew = 0;
        s.armedSailors = 0;
        s.captain = 0xFFFF;
        s.state = SHIP_IDLE;
        s.lastTown = s.destinationTown = s.currentTown = town;
        std::memset(s.weaponSlots, SLOT_EMPTY, sizeof s.weaponSlots);
        std::memset(s.cargo, 0, sizeof s.cargo);
        // The load is derived from the cargo, so it is worked out again after the cargo is
        // cleared.
        s.RecalcLoad();
        // The ship is put at the head of its owner's chain, where handlers that walk a merchant's
        // ships can find it. The check keeps an owner number that is no merchant from indexing
        // past the merchants.
        if (owner < g_World.merchantCount) {
            s.nextOfOwner = g_World.merchants[owner].firstShip;
            g_World.merchants[owner].firstShip = i;
        }
        return i;
    }
    // Ships of one owner chained as a convoy, the first its leader.
    uint16_t Convoy(const std::vector<uint16_t>& ships) {
        // Takes a record from the free list by hand. The free head is moved on to the record's
        // next before Init prepares the record for its new use.
        CFleetManager& fm = g_FleetManager;
        EXPECT_TRUE(fm.GrowConvoys());
        const uint16_t ci = fm.freeConvoyHead;
        CConvoy& c = fm.convoys[ci];
        fm.freeConvoyHead = c.next;
        c.Init(ships.front(), 0);
        c.owner = S(ships.front()).owner;
        c.leader = ships.front();
        c.town = kTown;
        // A ship leaves the port list before its next link is reused for the convoy. The chain
        // follows the order of the vector and ends in SHIP_NONE, so {a, b, c} is walked as a, b,
        // c.
        for (size_t k = 0; k < ships.size(); ++k) {
            fm.UnlinkFromPortList(ships[k]);
            S(ships[k]).next = k + 1 < ships.size() ? ships[k + 1] : SHIP_NONE;
            S(ships[k]).convoy = ci;
        }
        c.firstShip = ships.front();
        return ci;
    }
    CShip& S(uint16_t i) { return g_FleetManager.ships[i]; }
    CTown& T(uint32_t t = kTown) { return g_World.towns[t]; }
    // Creates the kontor when there is none. A call therefore changes the world, and belongs
    // before any StateBytes snapshot that is to be compared.
    CKontor& Kontor(uint32_t merchant, uint32_t town = kTown) {
        return *g_World.GetOrCreateKontor(merchant, town, true);
    }
    // One byte image of the four stores that commands here can change. Two equal images mean that
    // nothing saved differs, including fields no test names.
    static std::vector<uint8_t> StateBytes() {
        ByteWriter out;
        g_World.Save(out);
        g_FleetManager.Save(out);
        g_EventQueue.Save(out);
        g_MessageQueue.Save(out);
        return out.Data();
    }
    // Returns slot numbers in slot order, not in the order the events fall due.
    static std::vector<uint16_t> EventsOfType(uint16_t type) {
        std::vector<uint16_t> found;
        for (uint16_t s = 0; s < g_EventQueue.GetCapacity(); ++s)
            if (g_EventQueue.GetEvent(s)->type == type) found.push_back(s);
        return found;
    }
    // Schedules a mission with the given words as its entries and returns its slot, which the
    // commands use as the mission's key.
    static uint16_t Mission(const std::vector<uint32_t>& words) {
        uint16_t slot = 0xFFFF;
        EXPECT_NE(g_EventQueue.Schedule(kNow + 5000, EREIGNIS_MISSION, &slot), nullptr);
        EXPECT_TRUE(g_EventQueue.SetMissionWords(slot, words.data(), static_cast<uint16_t>(words.size())));
        return slot;
    }
    // A delivery order of merchant 0 in the town, owing `owed` units of the good at `price`.
    static uint16_t DeliveryOrder(uint8_t good, uint16_t owed, uint16_t price, uint8_t pays = 0) {
        uint16_t slot = 0xFFFF;
        ScheduledEvent* e = g_EventQueue.Schedule(kNow + 5000, EREIGNIS_LIEFERUNG, &slot);
        e->SetU8(8, kTown);
        e->SetU8(9, good);
        e->SetU16(16, owed);
        e->SetU16(20, price);
        e->SetU8(22, 0);
        e->SetU8(23, pays);
        // The town must point to the order too, since a finished delivery is seen by this entry
        // going back to 0xFFFF. The flag named `pays` works the other way round: 0 is an order
        // that is paid, 1 one that is not.
        g_World.towns[kTown].deliveryOrders[0] = slot;
        return slot;
    }

    TempDir dir;
};

TEST_F(TavernCommandsTest, EveryTavernTypeHasItsHandler) {
    // A missing handler would leave its command without effect, which the refusal test alone could
    // not tell from a proper refusal.
    for (uint32_t type : {61u, 77u,  78u,  79u,  80u,  81u,  82u,  83u,  84u,  85u, 96u,
                          97u, 100u, 110u, 111u, 112u, 113u, 114u, 116u, 118u, 135u})
        EXPECT_NE(GetCommandHandler(type), nullptr) << type;
}

// Every refused command leaves world, fleet, events and letters byte for byte as they were.
TEST_F(TavernCommandsTest, RefusedCommandsChangeNothing) {
    // The state below makes each row fail on its own point: `ship` already has a captain,
    // `elsewhere` lies in another town, `big` is too deep for the shallow harbour, and the mission
    // has two entries, so index 2 is the first beyond them.
    const uint16_t ship = Ship(0);
    const uint16_t elsewhere = Ship(0, kOtherTown);
    const uint16_t big = Ship(0, kTown, 40000, 3);
    Kontor(1);
    T(kOtherTown).flags |= 1; // shallow harbour
    const uint16_t mission = Mission({255, 255});
    const uint16_t captain = T(kTown).AddNewCaptain(0);
    const uint16_t delivery = DeliveryOrder(GOOD_BEER, 5, 100);
    // Ten coins, so that a price of 11 is one too many.
    M(2).cash = 10;
    S(ship).captain = 0;
    // A merchant whose last child came 100 days ago.
    M(1).spouseTown = kTown;
    M(1).familyNotBefore = 1000;
    // 100 days is well inside the interval of 279 days, while the marriage and the earliest family
    // date are already in order. The interval is thus the one thing left to refuse the birth.
    M(1).lastChildTick = static_cast<int32_t>(kNow - 100 * 256);

    // Packs an acceptance by merchant 0: town in byte 4, good in byte 5, merchant in byte 18. The
    // due time is left to the caller so that a row can set it to the present tick, which is not
    // late enough.
    auto deliveryAccept = [](uint8_t town, uint8_t good, uint32_t due) {
        GameCommand c = command_detail::Make(CMD_ACCEPT_DELIVERY_ORDER, 0, due);
        c.SetByte(4, town);
        c.SetByte(5, good);
        c.SetByte(18, 0);
        return c;
    };
    // Price at 4, merchant in byte 15, town in byte 16 and the answer in byte 19. The answer is
    // yes, so that a refusal comes from the price or the merchant.
    auto matchmaker = [](uint16_t price, uint8_t merchant) {
        GameCommand c = command_detail::Make(CMD_MATCHMAKER_ANSWER);
        c.SetU16(4, price);
        c.SetU16(6, 0xFFFF);
        c.SetByte(15, merchant);
        c.SetByte(16, kTown);
        c.SetByte(19, 1);
        return c;
    };
    const uint8_t attrs[4] = {1, 2, 3, 4};
    struct Case {
        const char* name;
        GameCommand command;
    };
    // A row departs from a workable command in the point its name gives, after the number of the
    // command type. To add a row, check that nothing else in it could cause the refusal, or it
    // proves less than it says.
    const std::vector<Case> cases = {
        {"61 town out of range", deliveryAccept(4, GOOD_BEER, kNow + 100)},
        {"61 good 24", deliveryAccept(kTown, 24, kNow + 100)},
        {"61 due not after now", deliveryAccept(kTown, GOOD_BEER, kNow)},
        {"77 buyer out of range", MakeTavernTraderBuyCommand(1000, 1, ship, 255, 3, GOOD_BEER, kTown)},
        {"77 weapon good", MakeTavernTraderBuyCommand(1000, 1, ship, 255, 0, GOOD_SWORD, kTown)},
        {"77 no units", MakeTavernTraderBuyCommand(1000, 0, ship, 255, 0, GOOD_BEER, kTown)},
        {"77 price above cash", MakeTavernTraderBuyCommand(kCash + 1, 1, ship, 255, 0, GOOD_BEER, kTown)},
        {"77 negative price", MakeTavernTraderBuyCommand(-5, 1, ship, 255, 0, GOOD_BEER, kTown)},
        {"77 ship in another town", MakeTavernTraderBuyCommand(1000, 1, elsewhere, 255, 0, GOOD_BEER, kTown)},
        {"77 no ship and no kontor", MakeTavernTraderBuyCommand(1000, 1, 0xFFFF, 255, 0, GOOD_BEER, kTown)},
        {"78 ship out of range", MakeHirePirateCaptainCommand(captain, 999, 5, kTown)},
        {"78 ship has a captain", MakeHirePirateCaptainCommand(captain, ship, 5, kTown)},
        {"78 record not in the tavern", MakeHirePirateCaptainCommand(captain, elsewhere, 5, kTown)},
        {"79 town out of range", MakeHireBurglarCommand(100, 3, 4, 0, 1, 0)},
        {"79 fee above cash", MakeHireBurglarCommand(kCash + 1, 3, kTown, 0, 1, 0)},
        {"80 no weapons", MakeWeaponsDealerCommand(300, 0, kTown, 0, 0, true, ship)},
        {"80 price off the curve", MakeWeaponsDealerCommand(1, 5, kTown, 0, 0, true, ship)},
        {"80 weapon 4", MakeWeaponsDealerCommand(300, 5, kTown, 0, 4, true, ship)},
        {"80 merchant out of range", MakeWeaponsDealerCommand(300, 5, kTown, 3, 0, true, ship)},
        {"81 another merchant", MakeDeliveryOrderGoodsCommand(1, delivery, 5)},
        {"81 not a delivery order", MakeDeliveryOrderGoodsCommand(0, mission, 5)},
        {"81 slot out of range", MakeDeliveryOrderGoodsCommand(0, 60000, 5)},
        {"82 unknown key", MakeTavernPersonsCommand(0, 0, kTown, 2)},
        {"82 captain out of range", MakeTavernPersonsCommand(60000, 0, kTown, TAVERN_KEY_CAPTAIN)},
        {"82 entry out of range",
         MakeTavernPersonsCommand(mission | (2u << 16), 0, kTown, TAVERN_KEY_MISSION_ENTRY)},
        {"83 hulk to a shallow harbour", MakeSendTravellerCommand(big, 100, kNow + 900, kTown, kOtherTown)},
        {"83 town out of range", MakeSendTravellerCommand(ship, 100, kNow + 900, 4, kOtherTown)},
        {"84 destination out of range", command_detail::Make(CMD_TRAVELLER_SHIP, ship, 0, kTown | (9u << 8))},
        {"85 price above cash", command_detail::Make(CMD_BUY_MISSION_MAP, 2, 0, 11, kTown)},
        {"85 merchant out of range", command_detail::Make(CMD_BUY_MISSION_MAP, 3, 0, 1, kTown)},
        {"96 wedding not after now", command_detail::Make(CMD_FIX_WEDDING, kNow, 0, 0, 0x0200)},
        {"110 letter out of range", MakeLetterReadCommand(0, 60000)},
        {"111 merchant out of range", MakeLetterDeleteCommand(3, 0)},
        {"113 merchant out of range", command_detail::Make(CMD_LETTERS_EXPIRE, 3, 1)},
        {"114 price above cash", matchmaker(11, 2)},
        {"114 merchant out of range", matchmaker(1, 3)},
        {"116 index beyond the array", MakeMissionEntryCommand(mission, 2, 1, 0xFFFF)},
        {"116 not a mission", MakeMissionEntryCommand(delivery, 0, 1, 0xFFFF)},
        {"118 no such tavern letter", command_detail::Make(CMD_TAVERN_MISSION, mission, 0x0100, 7, 0)},
        {"135 within 279 days of the last child", MakeChildBirthCommand(1, 5, attrs)},
        {"135 unmarried", MakeChildBirthCommand(0, 5, attrs)},
        {"135 merchant out of range", MakeChildBirthCommand(3, 5, attrs)},
    };
    // Without a captain aboard, the hiring row for this ship fails because the captain waits in
    // kTown's tavern and not in the town where the ship lies.
    S(elsewhere).captain = 0xFFFF;
    for (const Case& c : cases) {
        // The snapshot is taken anew for each row, so one row that does change something fails
        // alone and does not drag the later rows with it. Letters just posted are counted
        // separately.
        const std::vector<uint8_t> before = StateBytes();
        const size_t letters = g_MessageQueue.posted.size();
        Run(c.command);
        EXPECT_EQ(StateBytes(), before) << c.name;
        EXPECT_EQ(g_MessageQueue.posted.size(), letters) << c.name;
    }
}

TEST_F(TavernCommandsTest, DeliveryOrderTakesAFreeSlotAndWithdrawsTheOffers) {
    // Slot 0 offers something in the order's town and slot 1 in another, so the test can tell a
    // withdrawal by town from one that clears all offers.
    g_World.leagueSlots[0].a = kTown;
    g_World.leagueSlots[0].d = 9;
    g_World.leagueSlots[1].a = kOtherTown;
    g_World.leagueSlots[1].b = 4;
    auto accept = [](uint16_t amount) {
        GameCommand c = command_detail::Make(CMD_ACCEPT_DELIVERY_ORDER, 0, kNow + 3000);
        c.SetByte(4, kTown);
        c.SetByte(5, GOOD_SALT);
        c.SetByte(6, 7);
        c.SetByte(7, 8);
        // Fields of the command sit four bytes further on in the event: the amount goes from 14 to
        // 18, as the town goes from 4 to 8.
        c.SetU16(14, amount);
        c.SetByte(18, 0);
        return c;
    };
    // Two equal orders with different amounts show which slot each one took: 12 in the first and
    // 13 in the second.
    Run(accept(12));
    Run(accept(13));
    ASSERT_EQ(EventsOfType(EREIGNIS_LIEFERUNG).size(), 2u);
    const ScheduledEvent* first = g_EventQueue.GetEvent(T().deliveryOrders[0]);
    const ScheduledEvent* second = g_EventQueue.GetEvent(T().deliveryOrders[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->U16(18), 12); // the command's +14
    EXPECT_EQ(second->U16(18), 13);
    EXPECT_EQ(first->due, kNow + 3000);
    EXPECT_EQ(first->U8(DELIVERY_TOWN), kTown);
    EXPECT_EQ(first->U8(DELIVERY_MERCHANT), 0);
    EXPECT_EQ(CountLetters(BRIEFSINN_LIEFERUNG), 2u);
    // A withdrawn offer is marked by 255 in its first two fields and 0 in the amount.
    EXPECT_EQ(g_World.leagueSlots[0].a, 255);
    EXPECT_EQ(g_World.leagueSlots[0].b, 255);
    EXPECT_EQ(g_World.leagueSlots[0].d, 0);
    EXPECT_EQ(g_World.leagueSlots[1].a, kOtherTown); // another town's offer stays
    EXPECT_EQ(g_World.leagueSlots[1].b, 4);

    // Both slots taken: a third order is refused.
    const std::vector<uint8_t> before = StateBytes();
    Run(accept(14));
    EXPECT_EQ(StateBytes(), before);
}

// Whole units come from the merchant's ships in the town first, then from his kontor; he is
// paid for what was given and the slot is freed once nothing is owed.
TEST_F(TavernCommandsTest, DeliveryGivesWholeUnitsFromShipsThenKontor) {
    struct Case {
        const char* name;
        int32_t shipCargo, kontorStock;
        uint16_t owed;
        uint32_t asked;
        uint8_t pays;
        int32_t wantShip, wantKontor;
        uint16_t wantOwed;
        int32_t wantPaid;
    };
    const int32_t u = kBarrelUnits; // salt
    // The number given is the least of what is asked, what is owed and what is at hand. In the
    // first row 9 are asked but 4 owed, so 4 units leave the ship for 4 * 50 = 200. In the third,
    // ship and kontor have one unit each, so 2 of 5 are given and 3 stay owed.
    const Case cases[] = {
        {"all from the ship", 5 * u, 0, 4, 9, 0, 1 * u, 0, 0, 4 * 50},
        {"ship then kontor", 2 * u, 3 * u, 4, 4, 0, 0, 1 * u, 0, 4 * 50},
        {"short of goods", u, u, 5, 5, 0, 0, 0, 3, 2 * 50},
        {"asked less than owed", 5 * u, 0, 5, 2, 0, 3 * u, 0, 3, 2 * 50},
        {"an order that does not pay", 5 * u, 0, 2, 2, 1, 3 * u, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each row needs a fresh world, since cash, cargo and the order's slot carry over
        // otherwise. The framework's own SetUp and TearDown still run around the loop, so both
        // must bear being called twice in a row.
        SetUp();
        const uint16_t ship = Ship(0);
        Ship(0, kOtherTown); // not in the town: gives nothing
        S(ship).cargo[GOOD_SALT] = c.shipCargo;
        Kontor(0).goods.stock[GOOD_SALT] = c.kontorStock;
        const uint16_t slot = DeliveryOrder(GOOD_SALT, c.owed, 50, c.pays);
        Run(MakeDeliveryOrderGoodsCommand(0, slot, c.asked));
        EXPECT_EQ(S(ship).cargo[GOOD_SALT], c.wantShip) << c.name;
        EXPECT_EQ(Kontor(0).goods.stock[GOOD_SALT], c.wantKontor) << c.name;
        // The event can still be read after the last unit is delivered, when it owes 0. It is the
        // town's entry that shows the order is finished.
        EXPECT_EQ(g_EventQueue.GetEvent(slot)->U16(16), c.wantOwed) << c.name;
        EXPECT_EQ(M(0).cash, kCash + c.wantPaid) << c.name;
        EXPECT_EQ(T().deliveryOrders[0], c.wantOwed ? slot : 0xFFFF) << c.name;
        TearDown();
    }
}

// The buyer pays only for the part of the batch his ships take; the town loses only what was
// delivered, and another owner's ship in the convoy gets nothing.
TEST_F(TavernCommandsTest, TraderBatchIntoShipsOfTheConvoy) {
    // Room for three loads and a rest of 100 units, which stays empty because goods go aboard in
    // whole loads.
    const uint16_t a = Ship(0, kTown, 3 * kLoadUnits + 100);
    const uint16_t other = Ship(1, kTown, 40000);
    const uint16_t b = Ship(0, kTown, 2 * kLoadUnits);
    // The foreign ship stands between the buyer's two, so the handler has to step over it and go
    // on instead of stopping there.
    Convoy({a, other, b});
    T().goods.stock[GOOD_TIMBER] = 100000;
    // Nine loads for 90000 make 10000 a load. Ship `a` takes three and `b` two, so the buyer pays
    // 50000, and merchant 1, named by the fourth argument, receives it.
    Run(MakeTavernTraderBuyCommand(90000, 9, a, 1, 0, GOOD_TIMBER, kTown));
    EXPECT_EQ(S(a).cargo[GOOD_TIMBER], 3 * kLoadUnits);
    EXPECT_EQ(S(b).cargo[GOOD_TIMBER], 2 * kLoadUnits);
    EXPECT_EQ(S(other).cargo[GOOD_TIMBER], 0);
    EXPECT_EQ(T().goods.stock[GOOD_TIMBER], 100000 - 5 * kLoadUnits);
    // Five of the nine loads went aboard.
    EXPECT_EQ(M(0).cash, kCash - 50000);
    EXPECT_EQ(M(0).totalPurchases, 50000);
    EXPECT_EQ(M(1).cash, kCash + 50000);
    // The average price comes from the full offer, price over nine loads, so cutting the batch
    // short does not change what a unit cost.
    EXPECT_FLOAT_EQ(S(a).avgPrice[GOOD_TIMBER], 90000.0f / (9 * kLoadUnits));
}

TEST_F(TavernCommandsTest, TraderBatchIntoKontorFreesTheTrader) {
    Kontor(0);
    T().surplusTrader = 0 + 0; // bound to merchant 0
    T().goods.stock[GOOD_BEER] = 300;
    // 0xFFFF stands for no ship, which sends the goods to the kontor. The kontor is credited with
    // both barrels in full, while the town's 300 units are taken down to zero at most.
    Run(MakeTavernTraderBuyCommand(4000, 2, 0xFFFF, kTown, 0, GOOD_BEER, kTown));
    EXPECT_EQ(Kontor(0).goods.stock[GOOD_BEER], 2 * kBarrelUnits);
    EXPECT_EQ(T().goods.stock[GOOD_BEER], 0); // not below zero
    EXPECT_EQ(M(0).cash, kCash - 4000);
    EXPECT_EQ(T().surplusTrader, 0);
}

TEST_F(TavernCommandsTest, WeaponsDealerBuysAndSells) {
    struct Case {
        const char* name;
        bool buy;
        int32_t weapons, price, cash, held, townStock, room;
        int32_t wantHeld, wantTown, wantCash;
    };
    // One weapon of this kind takes ten cargo units. Room for 50 units allows 5 of the 9 asked
    // for, 1000 coins allow 3 at 300 and leave 100, and a stock of 25 allows 2 and leaves 5.
    // Selling is limited by what is held: 30 units are 3 weapons at 150.
    const Case cases[] = {
        {"buy into the ship", true, 4, 300, kCash, 0, 1000, 40000, 40, 960, kCash - 1200},
        {"buy cut by the room", true, 9, 300, kCash, 0, 1000, 50, 50, 950, kCash - 1500},
        {"buy cut by the cash", true, 9, 300, 1000, 0, 1000, 40000, 30, 970, 100},
        {"buy cut by the dealer's stock", true, 9, 300, kCash, 0, 25, 40000, 20, 5, kCash - 600},
        {"sell more than held", false, 9, 150, kCash, 30, 0, 40000, 0, 30, kCash + 3 * 150},
    };
    for (const Case& c : cases) {
        SetUp();
        const uint16_t ship = Ship(0, kTown, c.room);
        S(ship).cargo[GOOD_SWORD] = c.held;
        // The cargo was written directly, so the load must be brought up to date before the
        // handler works out the room that is left.
        S(ship).RecalcLoad();
        T().goods.stock[GOOD_SWORD] = c.townStock;
        M(0).cash = c.cash;
        Run(MakeWeaponsDealerCommand(c.price, c.weapons, kTown, 0, 0, c.buy, ship));
        EXPECT_EQ(S(ship).cargo[GOOD_SWORD], c.wantHeld) << c.name;
        EXPECT_EQ(T().goods.stock[GOOD_SWORD], c.wantTown) << c.name;
        EXPECT_EQ(M(0).cash, c.wantCash) << c.name;
        // Dealing with him moves the standing by the same 25 whether weapons are bought or sold,
        // and however few change hands.
        EXPECT_EQ(M(0).standingAdjust, 25) << c.name;
        TearDown();
    }
}

TEST_F(TavernCommandsTest, BurglarIsHiredAndTheCaughtEmployerAccused) {
    Kontor(1);
    T().burglar = TAVERN_FREE;
    // A fee of 500, a wait of 5 days, merchant 0 as employer and merchant 1 as victim. The last
    // argument is what brings the accusation checked below.
    Run(MakeHireBurglarCommand(500, 0x0005, kTown, 0, 1, 1));
    EXPECT_EQ(T().burglar, 1);
    EXPECT_EQ(M(0).cash, kCash - 500);
    EXPECT_EQ(M(0).totalMiscExpenses, 500);
    EXPECT_EQ(M(0).standingAdjust, 512);
    const std::vector<uint16_t> jobs = EventsOfType(EREIGNIS_EINBRECHER);
    ASSERT_EQ(jobs.size(), 1u);
    const ScheduledEvent* job = g_EventQueue.GetEvent(jobs[0]);
    // The job falls late in its day: 199936 with the tick of the day raised to 0xFA gives 200186,
    // and five days more make 201466.
    EXPECT_EQ(job->due, ((kNow & ~0xFFu) | ((kNow & 0xFF) | 0xFA)) + 5 * 256);
    EXPECT_EQ(job->U8(10), 0);
    EXPECT_EQ(job->U8(11), kTown);
    EXPECT_EQ(job->U8(12), 1);
    const std::vector<uint16_t> charges = EventsOfType(EREIGNIS_ANKLAGE);
    ASSERT_EQ(charges.size(), 1u);
    const ScheduledEvent* charge = g_EventQueue.GetEvent(charges[0]);
    // The charge follows two days later. 200512 rounded down to its day is 200448, and 0x40 | 0x80
    // = 192 is added, which gives 200640. The event also keeps the tick of the hiring.
    EXPECT_EQ(charge->due, (((kNow + 512) & ~0xFFu) | ((kNow & 0xFF) | 0x80)));
    EXPECT_EQ(charge->U8(8), 0);
    EXPECT_EQ(charge->U8(9), kTown);
    EXPECT_EQ(charge->U8(10), 1);
    EXPECT_EQ(charge->U32(12), kNow);
}

TEST_F(TavernCommandsTest, BurglarWithoutVictimKontorGoesFree) {
    // Merchant 0 has the burglar bound to him, but merchant 2 has no kontor in the town to break
    // into. The burglar is let go and no fee is taken.
    T().burglar = 0;
    Run(MakeHireBurglarCommand(500, 3, kTown, 0, 2, 0));
    EXPECT_EQ(T().burglar, TAVERN_FREE);
    EXPECT_EQ(M(0).cash, kCash);
    // Bound to someone else: nothing happens.
    T().burglar = 2;
    // The victim now has a kontor, so the binding to merchant 2 is the reason left for the
    // refusal.
    Kontor(1);
    Run(MakeHireBurglarCommand(500, 3, kTown, 0, 1, 0));
    EXPECT_EQ(T().burglar, 2);
    EXPECT_TRUE(EventsOfType(EREIGNIS_EINBRECHER).empty());
}

// The burglar names his price by the victim's company value and takes no lower fee.
TEST_F(TavernCommandsTest, BurglarRefusesAFeeBelowHisPrice) {
    Kontor(1);
    M(1).companyValue = 25000; // a price of 1500
    struct Case {
        int32_t fee;
        bool scheduled;
    };
    // 1499 and 1500 lie on either side of the price. The rows share one world, so the accepted fee
    // has to come last: its event would otherwise be found by the rows after it.
    for (const Case& c : {Case{500, false}, Case{1499, false}, Case{1500, true}}) {
        T().burglar = TAVERN_FREE;
        Run(MakeHireBurglarCommand(c.fee, 3, kTown, 0, 1, 0));
        EXPECT_EQ(!EventsOfType(EREIGNIS_EINBRECHER).empty(), c.scheduled) << c.fee;
    }
}

TEST_F(TavernCommandsTest, TavernPersonsBindAndRelease) {
    const uint16_t captain = T().AddNewCaptain(0);
    struct Case {
        const char* name;
        uint32_t key, merchant, person;
        uint8_t CTown::*field;
        uint8_t start, want;
    };
    // The merchant number decides between taking and letting go: 0 to 2 take a person who is free,
    // and 9, which is no merchant, sets him free. Someone already held by another merchant stays
    // with him. A trader at 0 is not in the tavern, and a release must not bring him back.
    const Case cases[] = {
        {"trader taken", 0, 1, TAVERN_KEY_TRADER, &CTown::surplusTrader, TAVERN_FREE, 1},
        {"trader held stays", 0, 2, TAVERN_KEY_TRADER, &CTown::surplusTrader, 1, 1},
        {"trader freed", 0, 9, TAVERN_KEY_TRADER, &CTown::surplusTrader, 1, TAVERN_FREE},
        {"absent trader stays away", 0, 9, TAVERN_KEY_TRADER, &CTown::surplusTrader, 0, 0},
        {"traveller taken", 0, 0, TAVERN_KEY_TRAVELLER, &CTown::tavernPerson, TAVERN_FREE, 0},
        {"second person freed", 0, 9, TAVERN_KEY_SECOND_PERSON, &CTown::weaponsDealer, 2, TAVERN_FREE},
        {"second person held by another", 1023, 1, TAVERN_KEY_SECOND_PERSON, &CTown::weaponsDealer, 2, 2},
        {"burglar taken", 1023, 1, TAVERN_KEY_BURGLAR, &CTown::burglar, TAVERN_FREE, 1},
    };
    for (const Case& c : cases) {
        // The pointer to member lets one loop serve the different fields of the town. Each row
        // writes its own start value, so the order of the rows does not matter.
        T().*c.field = c.start;
        Run(MakeTavernPersonsCommand(c.key, c.merchant, kTown, c.person));
        EXPECT_EQ(T().*c.field, c.want) << c.name;
    }
    EXPECT_TRUE(EventsOfType(EREIGNIS_ANKLAGE).empty());

    // A watched captain hire with a low draw brings an accusation, once per 512 ticks.
    Run(MakeTavernPersonsCommand(captain | (5u << 16), 1, kTown, TAVERN_KEY_CAPTAIN_WATCHED));
    EXPECT_EQ(g_FleetManager.pirates[captain].merchant, 1);
    EXPECT_EQ(EventsOfType(EREIGNIS_ANKLAGE).size(), 1u);
    Run(MakeTavernPersonsCommand(captain | (5u << 16), 1, kTown, TAVERN_KEY_CAPTAIN_WATCHED));
    EXPECT_EQ(EventsOfType(EREIGNIS_ANKLAGE).size(), 1u);
    Run(MakeTavernPersonsCommand(captain, 2, kTown, TAVERN_KEY_CAPTAIN)); // bound to another
    EXPECT_EQ(g_FleetManager.pirates[captain].merchant, 1);

    // The second person brings no accusation against the town's Lord Mayor.
    T().lordMayor = 0;
    T().weaponsDealer = TAVERN_FREE;
    // The draw of 0 is as low as it can be, so it is merchant 0's office as Lord Mayor that keeps
    // the count of charges at one.
    Run(MakeTavernPersonsCommand(0, 0, kTown, TAVERN_KEY_SECOND_PERSON));
    EXPECT_EQ(T().weaponsDealer, 0);
    EXPECT_EQ(EventsOfType(EREIGNIS_ANKLAGE).size(), 1u);

    // Released everywhere in the town.
    T().burglar = 1;
    T().tavernPerson = 1;
    // The release goes by merchant: what merchant 1 holds, including the captain, becomes free,
    // while the second person bound to merchant 0 stays his.
    Run(MakeTavernPersonsCommand(0, 1, kTown, TAVERN_KEY_RELEASE_ALL));
    EXPECT_EQ(T().burglar, TAVERN_FREE);
    EXPECT_EQ(T().tavernPerson, TAVERN_FREE);
    EXPECT_EQ(g_FleetManager.pirates[captain].merchant, TAVERN_FREE);
    EXPECT_EQ(T().weaponsDealer, 0);
}

TEST_F(TavernCommandsTest, MissionEntriesByPersonsAndMissionCommands) {
    const uint16_t mission = Mission({255, 7, 0xFFFFFFFFu});
    // The entry's index sits above the mission's slot, so this key means entry 1.
    const uint32_t key1 = mission | (1u << 16);
    // The entry starts as 7, which is no merchant of this world and so counts as open. Once it
    // holds merchant 2, merchant 0 cannot take it, and the number 9 empties it to 0xFFFFFFFF.
    Run(MakeTavernPersonsCommand(key1, 2, kTown, TAVERN_KEY_MISSION_ENTRY)); // entry 1 holds no merchant
    EXPECT_EQ(g_EventQueue.GetMissionWords(mission)[1], 2u);
    Run(MakeTavernPersonsCommand(key1, 0, kTown, TAVERN_KEY_MISSION_ENTRY)); // now it holds one
    EXPECT_EQ(g_EventQueue.GetMissionWords(mission)[1], 2u);
    Run(MakeTavernPersonsCommand(key1, 9, kTown, TAVERN_KEY_MISSION_ENTRY));
    EXPECT_EQ(g_EventQueue.GetMissionWords(mission)[1], 0xFFFFFFFFu);
    // This command writes the value straight into the entry, with no merchant involved: entry 2
    // was empty and now reads 77.
    Run(MakeMissionEntryCommand(mission, 2, 77, 0xFFFF));
    EXPECT_EQ(g_EventQueue.GetMissionWords(mission)[2], 77u);

    // Accepting a tavern mission: the letter goes, entry a becomes the merchant, entry b the value.
    g_EventQueue.GetMissionWords(mission)[0] = 1; // holds a merchant
    PlayerMessage letter;
    letter.type = BRIEFSINN_MISSION_KNEIPENTYP;
    letter.subject = kTown;
    LetterBlocks blocks;
    blocks.header[4] = 0xFF;
    blocks.header[5] = 0xFF;
    blocks.header[6] = 0xFF;
    // The mission's slot is stored low byte first. The command finds its letter by this number, so
    // it has to match the slot in the command.
    blocks.header[8] = static_cast<uint8_t>(mission);
    blocks.header[9] = static_cast<uint8_t>(mission >> 8);
    blocks.header[10] = 2;
    blocks.text = {'a', 0, 'b', 0};
    g_MessageQueue.Post(0, letter, &blocks);
    ASSERT_NE(M(0).letterListHead, LETTER_NONE);
    // The second word names two entries, the low byte the one for the value and the next byte the
    // one for the merchant. Entry 2 becomes 4444 and entry 0 becomes merchant 0, although merchant
    // 1 held it before.
    Run(command_detail::Make(CMD_TAVERN_MISSION, mission, 2 | (0u << 8), 4444, 0));
    EXPECT_EQ(M(0).letterListHead, LETTER_NONE);
    EXPECT_EQ(g_EventQueue.GetMissionWords(mission)[0], 0u);
    EXPECT_EQ(g_EventQueue.GetMissionWords(mission)[2], 4444u);
    // The letter is gone: a second acceptance changes nothing.
    const std::vector<uint8_t> before = StateBytes();
    Run(command_detail::Make(CMD_TAVERN_MISSION, mission, 2, 5555, 0));
    EXPECT_EQ(StateBytes(), before);
}

TEST_F(TavernCommandsTest, TravellerSetsOffOrGoesFree) {
    T(kOtherTown).flags |= 1;
    // Two ships alike but for their type: type 2 is kept out of the shallow harbour, type 1 may
    // enter.
    const uint16_t cog = Ship(0, kTown, 40000, 2);
    const uint16_t crayer = Ship(0, kTown, 40000, 1);
    T().tavernPerson = TAVERN_FREE;
    Run(MakeSendTravellerCommand(cog, 300, kNow + 1000, kTown, kOtherTown)); // too deep for the harbour
    EXPECT_EQ(T().tavernPerson, TAVERN_FREE);
    EXPECT_TRUE(EventsOfType(EREIGNIS_REISENDER).empty());

    // The ticker is set to a value other than zero so that its return to 0 at departure can be
    // seen.
    S(crayer).ticker = 127;
    Run(MakeSendTravellerCommand(crayer, 300, kNow + 1000, kTown, kOtherTown));
    const std::vector<uint16_t> trips = EventsOfType(EREIGNIS_REISENDER);
    ASSERT_EQ(trips.size(), 1u);
    const ScheduledEvent* e = g_EventQueue.GetEvent(trips[0]);
    // The event is due four ticks from now, long before the traveller's deadline, which it carries
    // along at 16. It also holds the ship, both towns and the fare of 300.
    EXPECT_EQ(e->due, kNow + 4);
    EXPECT_EQ(e->U16(8), crayer);
    EXPECT_EQ(e->U8(10), kTown);
    EXPECT_EQ(e->U8(11), kOtherTown);
    EXPECT_EQ(e->U16(12), 300);
    EXPECT_EQ(e->U32(16), kNow + 1000);
    EXPECT_EQ(T().tavernPerson, 0);
    EXPECT_EQ(S(crayer).ticker, 0);
    EXPECT_EQ(CountLetters(BRIEFSINN_REISENDER_START), 1u);

    // No ship has this number. The command still has an effect: no journey is scheduled, but the
    // traveller is released even though merchant 2 held him.
    T().tavernPerson = 2;
    Run(MakeSendTravellerCommand(9999, 300, kNow + 1000, kTown, kOtherTown));
    EXPECT_EQ(T().tavernPerson, TAVERN_FREE);
}

TEST_F(TavernCommandsTest, MatchmakerAnswerPaysAndSchedulesTheBride) {
    auto answer = [](bool accept) {
        GameCommand c = command_detail::Make(CMD_MATCHMAKER_ANSWER);
        c.SetU16(4, 700);
        c.SetU16(6, 0xFFFF);
        c.SetByte(15, 0);
        c.SetByte(16, kOtherTown);
        c.SetByte(19, accept ? 1 : 0);
        return c;
    };
    Run(answer(true));
    EXPECT_EQ(M(0).cash, kCash - 700);
    const std::vector<uint16_t> brides = EventsOfType(EREIGNIS_NEUEBRAUT);
    ASSERT_EQ(brides.size(), 1u);
    const uint32_t d = g_World.GetTownDistance(M(0).homeTown, kOtherTown);
    // The bride comes sooner from a near town: a distance of 40 gives 40 / 8 + 2 = 7 days. From 56
    // on the wait stays at 8 days, where the formula would go on to 9.
    EXPECT_EQ(g_EventQueue.GetEvent(brides[0])->due, kNow + (d < 56 ? d / 8 + 2 : 8) * 256);
    // The other answer costs the same 700, which makes 1400 in all, but brings a letter that it
    // was too late and no second bride.
    Run(answer(false));
    EXPECT_EQ(M(0).cash, kCash - 1400);
    EXPECT_EQ(CountLetters(BRIEFSINN_WERBER_ZUSPAET), 1u);
    EXPECT_EQ(EventsOfType(EREIGNIS_NEUEBRAUT).size(), 1u);
}

TEST_F(TavernCommandsTest, ChildIsBornOncePerInterval) {
    M(0).spouseTown = kTown;
    M(0).familyNotBefore = 1000;
    M(1).aiKind = 1;
    M(1).spouseTown = kTown;
    M(1).familyNotBefore = 1000;
    const uint8_t attrs[4] = {10, 20, 30, 40};
    Run(MakeChildBirthCommand(0, 7, attrs));
    ASSERT_EQ(M(0).childCount, 1);
    // Children are kept in the same array of persons as the captains, and the merchant holds the
    // index of one. The child itself belongs to no merchant, hence 255.
    const PersonRecord& child = g_FleetManager.pirates[M(0).firstChild];
    EXPECT_EQ(child.firstName, 7);
    EXPECT_EQ(child.familyName, M(0).familyName);
    EXPECT_EQ(child.birthTick, kNow);
    EXPECT_EQ(child.skillC, 40);
    EXPECT_EQ(child.merchant, 255);
    EXPECT_EQ(CountLetters(BRIEFSINN_KIND), 1u);

    // The last tick of the interval still refuses a birth, and the tick after it allows one, so
    // the limit itself counts as enough time.
    g_World.tick = kNow + CHILD_INTERVAL_TICKS - 1;
    Run(MakeChildBirthCommand(0, 8, attrs));
    EXPECT_EQ(M(0).childCount, 1);
    g_World.tick = kNow + CHILD_INTERVAL_TICKS;
    Run(MakeChildBirthCommand(0, 8, attrs));
    EXPECT_EQ(M(0).childCount, 2);
    Run(MakeChildBirthCommand(1, 8, attrs)); // a computer merchant gets no letter
    EXPECT_EQ(M(1).childCount, 1);
    // Three children have been born, but the two letters are both for merchant 0.
    EXPECT_EQ(CountLetters(BRIEFSINN_KIND), 2u);
}

TEST_F(TavernCommandsTest, WeddingIsFixedAndTheSuitorLettersClosed) {
    GameCommand c = command_detail::Make(CMD_FIX_WEDDING, kNow + 3000 + 77, 0x1234);
    // Each byte gets its own index as value, so a byte copied to the wrong place would show. Bytes
    // 14 and 17 are then replaced by the town and the merchant.
    for (uint32_t k = 10; k <= 16; ++k)
        c.SetByte(k, static_cast<uint8_t>(k));
    c.SetByte(14, kTown);
    c.SetByte(17, 0);
    Run(c);
    const std::vector<uint16_t> weddings = EventsOfType(EREIGNIS_SPIELERHEIRAT);
    ASSERT_EQ(weddings.size(), 1u);
    const ScheduledEvent* e = g_EventQueue.GetEvent(weddings[0]);
    // The wedding is moved back to the start of its day: 203077 becomes 793 * 256 = 203008. The
    // rounded tick is stored in the event as well as used for its due time.
    EXPECT_EQ(e->due, (kNow + 3000 + 77) & ~0xFFu);
    EXPECT_EQ(e->U32(8), e->due);
    EXPECT_EQ(e->U16(12), 0x1234);
    // The command's bytes move up by four here too: byte 10 arrives at 14, and the merchant from
    // byte 17 at 21.
    EXPECT_EQ(e->U8(14), 10);
    EXPECT_EQ(e->U8(21), 0);
    EXPECT_EQ(CountLetters(BRIEFSINN_HEIRATDATUM), 1u);
}

TEST_F(TavernCommandsTest, PirateCaptainTakesTheShipToThePirates) {
    const uint16_t ship = Ship(0);
    S(ship).crew = 4;
    const uint16_t captain = T().AddNewCaptain(1);
    // A ship worn down to a fifth of its strength is refused; a little more is taken.
    S(ship).maxCondition = 1000;
    // 200 of 1000 is exactly a fifth and is still too little, so the limit has to be exceeded. 210
    // is enough.
    S(ship).condition = 200;
    Run(MakeHirePirateCaptainCommand(captain, ship, 6, kOtherTown));
    EXPECT_EQ(S(ship).captain, 0xFFFF);
    EXPECT_EQ(S(ship).owner, 0);
    S(ship).condition = 210;
    Run(MakeHirePirateCaptainCommand(captain, ship, 6, kOtherTown));
    EXPECT_EQ(S(ship).captain, captain);
    EXPECT_EQ(S(ship).owner, MERCHANT_NONE);
    EXPECT_EQ(S(ship).targetTown, kOtherTown);
    EXPECT_EQ(M(0).standingAdjust, 256);
    EXPECT_GT(S(ship).crew, 4);
    // The captain brings between one and seven men of his own.
    EXPECT_LE(S(ship).crew, 4 + 7);
    // The ship stays away for 46080 ticks, which are 180 days, and up to 179 whole days more. The
    // length is drawn, so the test checks the range and that the extra time is a multiple of 256.
    EXPECT_GE(S(ship).departureTick, kNow + 46080);
    EXPECT_LT(S(ship).departureTick, kNow + 46080 + 180 * 256);
    EXPECT_EQ((S(ship).departureTick - kNow - 46080) % 256, 0u);
    EXPECT_EQ(T().captainHead, 0xFFFF); // out of the tavern
}

// A computer trader of the restricted kind cannot hand his ships to the pirates.
TEST_F(TavernCommandsTest, PirateCaptainRefusedForRestrictedTrader) {
    const uint16_t ship = Ship(1);
    M(1).aiKind = 4;
    // In full condition the ship passes the check on wear, which leaves the owner's kind as the
    // reason for the refusal.
    S(ship).maxCondition = S(ship).condition = 1000;
    const uint16_t captain = T().AddNewCaptain(1);
    const std::vector<uint8_t> before = StateBytes();
    Run(MakeHirePirateCaptainCommand(captain, ship, 6, kOtherTown));
    EXPECT_EQ(StateBytes(), before);
}

TEST_F(TavernCommandsTest, LettersAreReadDeletedAndExpired) {
    PlayerMessage letter;
    letter.type = BRIEFSINN_KIND;
    letter.subject = kTown;
    g_MessageQueue.Post(0, letter);
    // The newest letter is the head of the merchant's list, so this is the one just posted.
    const uint16_t first = M(0).letterListHead;
    ASSERT_NE(first, LETTER_NONE);
    EXPECT_TRUE(g_MessageQueue.GetMessage(first)->IsUnread());
    Run(MakeLetterReadCommand(0, first));
    EXPECT_FALSE(g_MessageQueue.GetMessage(first)->IsUnread());
    // A letter's index alone is not enough to delete it: the command also names the merchant, and
    // the letter must be in his list.
    Run(MakeLetterDeleteCommand(1, first)); // not his letter
    EXPECT_EQ(M(0).letterListHead, first);
    Run(MakeLetterDeleteCommand(0, first));
    EXPECT_EQ(M(0).letterListHead, LETTER_NONE);
}

TEST_F(TavernCommandsTest, MissionMapIsPaidAndTheSellerLeaves) {
    g_MessageQueue.PostMapLetter(0, 0, 100, 200);
    const uint16_t map = M(0).letterListHead;
    ASSERT_NE(map, LETTER_NONE);
    // A newer letter lies above the map, and the map was read on an earlier day.
    PlayerMessage newer;
    // With another letter on top, the bought map can become the head again only by being moved
    // there.
    newer.type = BRIEFSINN_KAPITAEN;
    g_MessageQueue.Post(0, newer);
    ASSERT_NE(M(0).letterListHead, map);
    // The top bit of the month marks a letter as unread. Clearing it and setting an old day makes
    // both changes by the purchase visible.
    g_MessageQueue.GetMessage(map)->month &= 0x7F;
    g_MessageQueue.GetMessage(map)->day = 0;
    g_World.tick += 3 * TICKS_PER_DAY;
    g_World.UpdateDate();
    T().traveller = 3;
    // The last word packs the town in its low five bits and a number above them: 1 | (0x12 << 5) =
    // 0x241. The number 0x12 ends up in the letter at 10.
    Run(command_detail::Make(CMD_BUY_MISSION_MAP, 0, map, 2500, kTown | (0x12u << 5)));
    EXPECT_EQ(M(0).cash, kCash - 2500);
    const PlayerMessage* bought = g_MessageQueue.GetMessage(map);
    EXPECT_EQ(bought->type, BRIEFSINN_MISSIONSKARTE);
    EXPECT_EQ(bought->U16(10), 0x12);
    EXPECT_EQ(T().traveller, TAVERN_FREE);
    // The bought map is the newest letter, unread and dated today.
    EXPECT_EQ(M(0).letterListHead, map);
    EXPECT_NE(bought->month & 0x80, 0);
    EXPECT_EQ(bought->day, g_World.day);
    EXPECT_NE(bought->next, LETTER_NONE) << "the other letter stays below it";
}

// A ship sent for a tavern mission's traveller: his letter goes, and the mission's entry that the
// letter names holds the ship. A letter from another town is not his.
TEST_F(TavernCommandsTest, MissionTravellerBoardsTheShipHisLetterNames) {
    const uint16_t mission = Mission({255, 255, 255});
    const uint16_t ship = Ship(0);
    const uint16_t values[4] = {mission, 0, 2, 0}; // the mission's key, then the entry for the ship
    g_MessageQueue.PostTravellerLetter(0, kOtherTown, values);
    // The town of departure is in the lowest byte, the destination in the next, and the mission's
    // slot in the upper half.
    const uint32_t at = kTown | (uint32_t{kOtherTown} << 8) | (uint32_t{mission} << 16);
    Run(command_detail::Make(CMD_TRAVELLER_SHIP, ship, 0, at));
    // The ship and the mission fit, but the letter was posted for kOtherTown and the command
    // starts from kTown. The entry and the letter therefore stay as they were.
    EXPECT_EQ(g_EventQueue.GetMissionWords(mission)[2], 255u);
    ASSERT_NE(M(0).letterListHead, LETTER_NONE);

    // The first letter is removed so that the list being empty at the end shows that the matching
    // letter was used up.
    g_MessageQueue.Clear();
    g_MessageQueue.PostTravellerLetter(0, kTown, values);
    Run(command_detail::Make(CMD_TRAVELLER_SHIP, ship, 0, at));
    EXPECT_EQ(g_EventQueue.GetMissionWords(mission)[2], ship);
    EXPECT_EQ(M(0).letterListHead, LETTER_NONE);
}

} // namespace
