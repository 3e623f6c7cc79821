// Letters composed from the bytes their real writers post: the event or command runs, the letter
// it leaves in the queue is composed, and the names, towns, dates, amounts and captions must be
// the ones the writer meant.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/GameCommand.h"
#include "commands/Session.h"
#include "commands/handlers/MilitaryCommands.h"
#include "events/EventQueue.h"
#include "events/LetterLayouts.h"
#include "events/MessageQueue.h"
#include "fleet/PersonRecord.h"
#include "fleet/PrinceRelations.h"
#include "seabattle/BattleTestSupport.h"
#include "sidemenus/LetterComposer.h"
#include "support/FleetBuilders.h"
#include "support/TempDir.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kMe = 0;
constexpr uint8_t kOther = 1;
constexpr uint8_t kHome = 2;

std::string FirstName(uint32_t i) {
    return g_NameLists.GetFirstName(i);
}
std::string FamilyName(uint32_t i) {
    return g_NameLists.GetFamilyName(i);
}
std::string TownName(uint32_t i) {
    return g_NameLists.townNameOf[i];
}

class LetterWritersTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpBattleWorld();
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
        g_World.tick = 1301 * TICKS_PER_YEAR + 40 * TICKS_PER_DAY + 16;
        g_World.UpdateDate();
        const uint8_t names[3][2] = {{3, 4}, {5, 6}, {7, 8}};
        for (uint32_t m = 0; m < 3; ++m) {
            CMerchant& merchant = g_World.merchants[m];
            merchant.firstName = names[m][0];
            merchant.familyName = names[m][1];
            merchant.cash = 1000000;
        }
        g_World.merchants[kMe].homeTown = kHome;
        g_World.merchants[kMe].aiKind = 0;
        g_World.merchants[kOther].aiKind = 0;
        g_Session.localMerchantIndex = kMe;
    }
    void TearDown() override {
        g_EventQueue.Clear();
        g_MessageQueue.Reset();
        TearDownBattleWorld();
        TearDownMerchantWorld();
    }

    // The newest letter of the type in the merchant's list.
    static uint16_t Newest(uint8_t merchant, uint8_t type) {
        for (uint16_t l = g_World.merchants[merchant].letterListHead; l != LETTER_NONE;) {
            const PlayerMessage* m = g_MessageQueue.GetMessage(l);
            if (!m) break;
            if (m->type == type) return l;
            l = m->next;
        }
        return LETTER_NONE;
    }
    static ComposedLetter Compose(uint16_t letter) {
        ComposedLetter out;
        const PlayerMessage* l = g_MessageQueue.GetMessage(letter);
        if (!l) return out;
        LetterContext context;
        context.slot = letter;
        context.rowDate = "";
        context.worldTick = g_World.tick;
        EXPECT_TRUE(ComposeLetter(*l, context, out)) << int(l->type);
        return out;
    }
    static void Answer(uint16_t letter, int32_t choice) {
        GameCommand c;
        ASSERT_TRUE(g_MessageQueue.BuildAnswerCommand(letter, choice, c));
        c.Execute();
    }
    static std::string Ship(uint16_t ship) {
        return g_NameLists.GetShipName(g_FleetManager.ships[ship].nameIndex);
    }

    TempDir dir;
};

TEST_F(LetterWritersTest, EachLetterNamesWhatItsWriterMeant) {
    struct Case {
        const char* what;
        uint8_t merchant;
        uint8_t type;
        std::function<void()> write;
        std::vector<std::string> shows;
        std::vector<std::string> captions;
    };
    const uint32_t due = GetTickFromDate(17, 2, 1301) + 40; // 17 March
    auto loanRequest = [due] {
        g_MessageQueue.Reset();
        MakePrinceLoanOfferCommand(20, 30, 40, 50, 60, 1, kMe, 3, due).Execute();
    };
    const std::string loanGoods = "60\\B beer, 40\\B iron goods, 20\\L timber, 50\\B pitch and 30\\L grain";
    uint16_t travellerShip = 0;
    uint16_t captainShip = 0;
    // Another merchant's captain, named 11 12, on a ship in port that `prepare` may change; the
    // player tries to hire him away for `offer`.
    auto poach = [&captainShip](uint32_t offer, const std::function<void(CShip&)>& prepare) {
        captainShip = MakePortShip(kOther, 2);
        prepare(g_FleetManager.ships[captainShip]);
        const uint16_t record = g_FleetManager.ships[captainShip].captain;
        g_FleetManager.pirates[record].firstName = 11;
        g_FleetManager.pirates[record].familyName = 12;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_KAPITAEN_ABWERBEN);
        e->SetU32(8, captainShip);
        e->SetU32(12, record);
        e->SetU32(16, offer);
        e->SetU32(20, kMe);
        g_EventQueue.Dispatch(g_World.tick);
    };
    uint16_t plunderShip = 0;
    // A cart convoy of the player's from town 1 to town 3, at the given stage of its trip, with
    // the share of its load the robbers take.
    auto wagon = [](uint8_t stage, uint8_t robbed, bool besieged) {
        g_World.GetOrCreateKontor(kMe, 3, true);
        if (besieged) g_World.towns[3].flags |= TOWN_BESIEGED_LAND;
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, 12);
        e->SetU8(8, 1);
        e->SetU8(9, 3);
        e->SetU8(10, kMe);
        e->SetU8(11, static_cast<uint8_t>(1 | robbed << 1));
        e->SetU16(18, 10);
        e->SetU8(20, 24); // no goods
        e->SetU8(21, stage);
        g_EventQueue.Dispatch(g_World.tick);
        g_World.towns[3].flags &= ~uint32_t{TOWN_BESIEGED_LAND};
    };
    // A loan of 5000 in town 3 repaid on 17 March, its notice pending.
    auto loan = [](uint8_t lender, uint8_t borrower) {
        ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_KREDITE);
        e->SetU32(8, 5000);
        e->SetU32(12, GetTickFromDate(17, 2, 1301));
        e->SetU8(16, lender);
        e->SetU8(17, borrower);
        e->SetU8(18, 1);
        e->SetU8(20, 3);
        g_EventQueue.Dispatch(g_World.tick);
    };
    const Case cases[] = {
        {"the prince asks for a goods loan",
         kMe,
         BRIEFSINN_FUERST_KREDIT_FRAGE,
         loanRequest,
         {"lend us " + loanGoods + " for a few weeks", "deliver this order by 17 Mar."},
         {"Accept"}},
        {"the prince confirms the loan",
         kMe,
         BRIEFSINN_FUERST_KREDIT_ANGENOMMEN,
         [&] {
             loanRequest();
             Answer(Newest(kMe, BRIEFSINN_FUERST_KREDIT_FRAGE), 0);
         },
         {"Meet my emissary by 17. Mar.", "hand the " + loanGoods + " over"},
         {}},
        {"a privateer's share of a plundered town",
         kMe,
         BRIEFSINN_PIRAT_ZAHLT_ANTEIL_STADT,
         [&] {
             CTown& t = g_World.towns[4];
             t.treasury = 10000;
             for (int32_t& s : t.goods.stock)
                 s = 0;
             plunderShip = MakeBattleShip(kOther, 0, 300, 300);
             CShip& s = g_FleetManager.ships[plunderShip];
             s.formerOwner = kMe;
             s.nameIndex = 3;
             s.captain = g_FleetManager.CreatePirate(0);
             g_FleetManager.pirates[s.captain].firstName = 9;
             g_FleetManager.pirates[s.captain].familyName = 10;
             MakeBattleConvoy({plunderShip}, 0);
             CPrinceRelations& r = g_World.princeRelations[4];
             r.town = 4;
             uint32_t money = 0;
             uint16_t kontors = 0;
             ASSERT_TRUE(r.PlunderTown(money, kontors, s.convoy));
         },
         {"the town " + TownName(4) + " plundered", "amounts to 6500\\C",
          "Pirate captain " + FirstName(9) + " " + FamilyName(10) + " on the ship " +
              std::string(g_NameLists.GetShipName(3))},
         {}},
        {"a captain who is not for sale",
         kMe,
         BRIEFSINN_KAPITAEN_KEININERESSE,
         [&] { poach(100, [](CShip& ship) { ship.nameIndex = 4; }); },
         {"Able business man " + FirstName(3) + " " + FamilyName(4),
          FirstName(11) + " " + FamilyName(12) + ",\nCaptain of the " +
              std::string(g_NameLists.GetShipName(4))},
         {}},
        {"a captain who finds the offer too small",
         kMe,
         BRIEFSINN_KAPITAEN_ZUBILLIG,
         [&] {
             g_World.merchants[kMe].cash = 1000;
             poach(50000, [](CShip& ship) { ship.level = 0; });
         },
         {"Miser " + FirstName(3) + " " + FamilyName(4), FirstName(11) + " " + FamilyName(12)},
         {}},
        {"a captain who takes the offer",
         kMe,
         BRIEFSINN_KAPITAEN_BEWERBUNG,
         [&] { poach(50000, [](CShip& ship) { ship.level = 0; }); },
         {"Auspicious " + FirstName(3) + " " + FamilyName(4), "in " + TownName(2),
          FirstName(11) + " " + FamilyName(12)},
         {}},
        {"his old master hears he is leaving",
         kOther,
         BRIEFSINN_KAPITAEN_KUENDIGUNG,
         [&] {
             poach(50000, [](CShip& ship) {
                 ship.level = 0;
                 ship.nameIndex = 5;
             });
         },
         {FirstName(5) + " " + FamilyName(6),
          "leaving your service on the " + std::string(g_NameLists.GetShipName(5)),
          FirstName(11) + " " + FamilyName(12)},
         {}},
        {"a human company pays its dividend",
         kMe,
         BRIEFSINN_ZAHLEDIVIDENDE,
         [&] {
             g_World.merchants[kMe].companyValue = 110000;
             const uint32_t q = (1301 * DAYS_PER_YEAR + g_MonthStart[3]) * TICKS_PER_DAY;
             ScheduledEvent* e = g_EventQueue.Schedule(q, EREIGNIS_ANTEILE);
             e->SetU32(12, 100000);
             e->SetU8(16, kMe);
             e->SetU8(17, kOther);
             e->SetU8(18, 25);
             g_World.tick = q;
             g_EventQueue.Dispatch(q);
         },
         {"risen by 10000\\C", FirstName(5) + " " + FamilyName(6) + ", the 25 shares",
          "re_ceives 625\\C as a dividend"},
         {}},
        {"a charge of dealings with lawless men",
         kMe,
         BRIEFSINN_ANKLAGE_INFO,
         [&] {
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_ANKLAGE);
             e->SetU8(8, kMe);
             e->SetU8(9, 3);
             e->SetU8(10, kOther);
             e->SetU8(11, 1);
             e->SetU8(16, 0);
             g_EventQueue.Dispatch(g_World.tick);
         },
         {FirstName(3) + " " + FamilyName(4) + "\n", "in the town of " + TownName(3) + " with lawless"},
         {}},
        {"a charge of a paid burglary",
         kMe,
         BRIEFSINN_ANKLAGE_INFO,
         [&] {
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_ANKLAGE);
             e->SetU8(8, kMe);
             e->SetU8(9, 3);
             e->SetU8(10, kOther);
             e->SetU8(11, 1);
             e->SetU8(16, 3);
             g_EventQueue.Dispatch(g_World.tick);
         },
         {FirstName(3) + " " + FamilyName(4) + "\n",
          "custody in " + TownName(3) + " today, as he was breaking into the trading office of " +
              FirstName(5) + " " + FamilyName(6)},
         {}},
        {"a traveller boards",
         kMe,
         BRIEFSINN_REISENDER_START,
         [&] {
             travellerShip = MakePortShip(kMe, 1);
             GameCommand c =
                 command_detail::Make(CMD_SEND_TRAVELLER, 0, GetTickFromDate(9, 3, 1301)); // 9 April
             c.SetU16(4, travellerShip);
             c.SetU16(6, 1500);
             c.SetByte(12, 1);
             c.SetByte(13, 4);
             c.Execute();
         },
         {"Traveller from " + TownName(1), "at the latest by 9. Apr to " + TownName(4) + ".",
          "pay you 1500\\C"},
         {}},
        {"the matchmaker heard too late",
         kMe,
         BRIEFSINN_WERBER_ZUSPAET,
         [&] {
             // The offer as the family event writes it, answered after its deadline.
             PlayerMessage offer;
             offer.type = BRIEFSINN_WERBER_1STBRIEF;
             offer.subject = 1;
             offer.SetU16(8, 13);
             offer.SetU16(10, 14);
             offer.SetU16(12, 4000);
             offer.SetU16(14, static_cast<uint16_t>(g_World.dayOfYear - 1));
             g_MessageQueue.Post(kMe, offer);
             Answer(Newest(kMe, BRIEFSINN_WERBER_1STBRIEF), 0);
         },
         {"the 4000\\C.", "Yours\n\\r" + FirstName(13) + " " + FamilyName(14)},
         {}},
        {"a holder's dividend",
         kOther,
         BRIEFSINN_DIVIDENDE,
         [&] {
             g_World.merchants[kMe].companyValue = 110000;
             const uint32_t q = (1301 * DAYS_PER_YEAR + g_MonthStart[3]) * TICKS_PER_DAY;
             ScheduledEvent* e = g_EventQueue.Schedule(q, EREIGNIS_ANTEILE);
             e->SetU32(12, 100000);
             e->SetU8(16, kMe);
             e->SetU8(17, kOther);
             e->SetU8(18, 25);
             g_World.tick = q;
             g_EventQueue.Dispatch(q);
         },
         {"company of " + FirstName(3) + " " + FamilyName(4) + " has increased by 10000\\C.",
          "a dividend of 625\\C for your 25 shares"},
         {}},
        {"a company that cannot pay its dividend",
         kMe,
         BRIEFSINN_DIVIDENDENIX,
         [&] {
             g_World.merchants[kMe].companyValue = 110000;
             g_World.merchants[kMe].cash = 100;
             const uint32_t q = (1301 * DAYS_PER_YEAR + g_MonthStart[3]) * TICKS_PER_DAY;
             ScheduledEvent* e = g_EventQueue.Schedule(q, EREIGNIS_ANTEILE);
             e->SetU32(12, 100000);
             e->SetU8(16, kMe);
             e->SetU8(17, kOther);
             e->SetU8(18, 25);
             g_World.tick = q;
             g_EventQueue.Dispatch(q);
         },
         {"could not pay out a dividend of 625\\C today. Repay the remaining debt of 525\\C"},
         {}},
        {"a charge of indecency",
         kMe,
         BRIEFSINN_ANKLAGE_TEXT,
         [&] {
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_ANKLAGE);
             e->SetU8(8, kMe);
             e->SetU8(9, 3);
             e->SetU8(10, kOther);
             e->SetU8(11, 1);
             e->SetU8(16, 5);
             g_EventQueue.Dispatch(g_World.tick);
         },
         {FirstName(3) + " " + FamilyName(4) + "\n\nToday, you have been charged",
          "You have been seen behaving indecently."},
         {}},
        {"a delivery order taken",
         kMe,
         BRIEFSINN_LIEFERUNG,
         [&] {
             GameCommand c = command_detail::Make(CMD_ACCEPT_DELIVERY_ORDER, 0, GetTickFromDate(20, 4, 1301));
             c.SetByte(4, 2);
             c.SetByte(5, GOOD_BEER);
             c.SetByte(6, 15); // the client's family name
             c.SetByte(7, 16); // and first name
             c.SetU16(14, 12);
             c.SetByte(18, kMe);
             c.Execute();
         },
         {"Meet at the latest by 5-20-1301 with " + FirstName(16) + " " + FamilyName(15) + " in the",
          " in " + TownName(2) + ". Deliver 12\\B "},
         {}},
        {"a son is born",
         kMe,
         BRIEFSINN_KIND,
         [&] {
             CMerchant& m = g_World.merchants[kMe];
             m.spouseTown = 1;
             m.familyNotBefore = 0;
             m.lastChildTick = -1;
             GameCommand c = command_detail::Make(CMD_CHILD_BIRTH);
             c.SetByte(4, kMe);
             c.SetByte(5, 7);
             c.Execute();
         },
         {"a baby boy was born", "worthy name of " + FirstName(7) + "!"},
         {}},
        {"a kontor built",
         kMe,
         BRIEFSINN_KONTORBAU,
         [&] {
             g_World.GetOrCreateKontor(kMe, 5, true);
             CKontor* k = g_World.GetOrCreateKontor(kMe, 3, true);
             ASSERT_NE(k, nullptr);
             k->constructionDaysLeft = 1;
             k->RunDaily();
         },
         {"your trading office in " + TownName(3) + " is now ready for use."},
         {}},
        {"a cart convoy arrives",
         kMe,
         BRIEFSINN_WAGEN_ANGEKOMMEN,
         [&] { wagon(7, 0, false); },
         {"Your cart convoy from " + TownName(1) + " has arrived in " + TownName(3) + "."},
         {}},
        {"a cart convoy turns back before a besieged town",
         kMe,
         BRIEFSINN_WAGEN_UMKEHR,
         [&] { wagon(3, 0, true); },
         {"Your cart convoy from " + TownName(1) + " was unable",
          "destination of " + TownName(3) + " is under siege."},
         {}},
        {"robbers fall on a cart convoy",
         kMe,
         BRIEFSINN_WAGEN_UEBERFALLEN,
         [&] { wagon(3, 50, false); },
         {"cart convoy from " + TownName(1) + " with enough guards", "just outside of " + TownName(3) + "."},
         {}},
        {"a cart convoy flees a town besieged on its way back",
         kMe,
         BRIEFSINN_WAGEN_AUFGELOEST,
         [&] { wagon(5, 0, true); },
         {"crawling with the Prince's troops"},
         {}},
        {"a feast without food or drink",
         kMe,
         BRIEFSINN_FEIER,
         [&] {
             CKontor* k = g_World.GetOrCreateKontor(kMe, 3, true);
             ASSERT_NE(k, nullptr);
             for (int32_t& s : k->goods.stock)
                 s = 0;
             g_World.towns[3].population = 1000;
             ScheduledEvent* e = g_EventQueue.Schedule(g_World.tick, EREIGNIS_STADTFEST);
             e->SetU32(8, kMe);
             e->SetU32(12, 3);
             e->SetU32(16, 1);
             g_EventQueue.Dispatch(g_World.tick);
         },
         // Two in a hundred come when nothing is laid on: 20 of 1000.
         {"No more than 20 guests came", "citizens of the town of " + TownName(3) + " are"},
         {}},
        {"a citizen repays a loan",
         kMe,
         BRIEFSINN_RUECKZAHLUNG,
         [&] { loan(kMe, 255); },
         {"A loan of 5000\\C that you gave on 17. Mar 1301 in " + TownName(3) + " was repaid today."},
         {}},
        {"a loan falls due",
         kMe,
         BRIEFSINN_SCHULDENREPAY,
         [&] { loan(255, kMe); },
         {"A loan of 5000\\C that you took out on 17-3-1301 is due in " + TownName(3) + " today."},
         {}},
        {"a cog launched",
         kMe,
         BRIEFSINN_NEUESSCHIFF,
         [&] {
             uint16_t i = 0;
             g_FleetManager.CreateShip(i, 2, SHIPKIND_NEW_BUILD);
             CShip& s = g_FleetManager.ships[i];
             s.owner = kMe;
             s.type = 2;
             s.maxCondition = 1000;
             s.condition = 990;
             ASSERT_EQ(g_World.towns[2].constructionChain, i);
             g_FleetManager.BuildProgress(2, 50);
         },
         {"The shipyard in " + TownName(2) + " has finished a cog for you today."},
         {}},
        {"a shipyard learns to build the hulk",
         kMe,
         BRIEFSINN_HOLKERLAUBT,
         [&] {
             for (uint32_t i = 0; i < g_World.townCount; ++i) {
                 g_World.towns[i].experience = 0;
                 g_World.towns[i].buildLevel[3] = 0;
             }
             CTown& t = g_World.towns[4];
             t.flags = 0;
             t.buildingFlags |= TB_SHIPYARD_DONE;
             t.buildLevel[3] = -1;
             t.experience = 2800u * 301;
             g_EventQueue.Schedule(g_World.tick, EREIGNIS_WERFTQUALITAET);
             g_EventQueue.Dispatch(g_World.tick);
         },
         {"the shipyard in " + TownName(4) + " can announce", "\\lThe Town of " + TownName(4)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_MessageQueue.Reset();
        g_EventQueue.Clear();
        g_World.merchants[kMe].cash = 1000000;
        c.write();
        const uint16_t letter = Newest(c.merchant, c.type);
        ASSERT_NE(letter, LETTER_NONE);
        const ComposedLetter out = Compose(letter);
        for (const std::string& s : c.shows)
            EXPECT_NE(out.text.find(s), std::string::npos) << "missing \"" << s << "\" in\n" << out.text;
        EXPECT_EQ(out.captions, c.captions);
    }
    (void)travellerShip;
}

// The wedding date names the bride the matchmaker's second letter named, on the day the
// wedding was fixed for, as the player's answers bring the letters about.
TEST_F(LetterWritersTest, TheWeddingDateNamesTheBrideOfTheMatchmakersLetter) {
    PlayerMessage offer;
    offer.type = BRIEFSINN_WERBER_1STBRIEF;
    offer.subject = 1;
    offer.SetU16(8, 13);
    offer.SetU16(10, 14);
    offer.SetU16(12, 4000);
    offer.SetU16(14, static_cast<uint16_t>(g_World.dayOfYear + 14));
    g_MessageQueue.Post(kMe, offer);
    Answer(Newest(kMe, BRIEFSINN_WERBER_1STBRIEF), 0);
    uint16_t bride = EVENT_NONE;
    for (uint16_t e = g_EventQueue.GetHead(); e < g_EventQueue.GetCapacity();
         e = g_EventQueue.GetEvent(e)->next)
        if (g_EventQueue.GetEvent(e)->type == EREIGNIS_NEUEBRAUT) bride = e;
    ASSERT_NE(bride, EVENT_NONE);
    g_World.tick = g_EventQueue.GetEvent(bride)->due;
    g_EventQueue.Dispatch(g_World.tick);
    const uint16_t second = Newest(kMe, BRIEFSINN_WERBER_2NDBRIEF);
    ASSERT_NE(second, LETTER_NONE);
    const std::string proposal = Compose(second).text;
    const size_t from = proposal.find("the lovely ");
    const size_t to = proposal.find(" from ", from);
    ASSERT_NE(from, std::string::npos) << proposal;
    ASSERT_NE(to, std::string::npos) << proposal;
    const std::string name = proposal.substr(from + 11, to - from - 11);

    Answer(second, 0);
    uint16_t wedding = EVENT_NONE;
    for (uint16_t e = g_EventQueue.GetHead(); e < g_EventQueue.GetCapacity();
         e = g_EventQueue.GetEvent(e)->next)
        if (g_EventQueue.GetEvent(e)->type == EREIGNIS_SPIELERHEIRAT) wedding = e;
    ASSERT_NE(wedding, EVENT_NONE);
    const GameDate date = GetDateFromTick(g_EventQueue.GetEvent(wedding)->U32(8));
    static const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
    const uint16_t letter = Newest(kMe, BRIEFSINN_HEIRATDATUM);
    ASSERT_NE(letter, LETTER_NONE);
    const std::string text = Compose(letter).text;
    const std::string when =
        std::to_string(date.day) + ". " + kMonths[date.month - 1] + " " + std::to_string(date.year);
    EXPECT_NE(text.find("Your wedding with " + name + " will take place on " + when), std::string::npos)
        << text;
    EXPECT_NE(text.find("trading office in " + TownName(kHome)), std::string::npos) << text;
}

// The offer accepted by the player's answer is the loan agreed, delivered and repaid; the
// answered request offers nothing more.
TEST_F(LetterWritersTest, AnAcceptedGoodsLoanIsAgreedDeliveredAndRepaid) {
    const uint32_t due = g_World.tick + 21 * TICKS_PER_DAY;
    MakePrinceLoanOfferCommand(20, 20, 40, 40, 40, 1, kMe, 3, due).Execute();
    const uint16_t request = Newest(kMe, BRIEFSINN_FUERST_KREDIT_FRAGE);
    ASSERT_NE(request, LETTER_NONE);
    EXPECT_EQ(Compose(request).captions, std::vector<std::string>{"Accept"});
    Answer(request, 0);
    CPrinceRelations& r = g_World.princeRelations[1];
    ASSERT_EQ(r.GoodsLoanCount(), 1u);
    EXPECT_EQ(r.GoodsLoan(0)[LOAN_AGREED], 1);
    EXPECT_TRUE(Compose(request).captions.empty());
    EXPECT_NE(Newest(kMe, BRIEFSINN_FUERST_KREDIT_ANGENOMMEN), LETTER_NONE);

    CKontor* k = g_World.GetOrCreateKontor(kMe, 1, true);
    ASSERT_NE(k, nullptr);
    for (uint32_t good : {GOOD_TIMBER, GOOD_GRAIN, GOOD_BEER, GOOD_IRON_GOODS, GOOD_PITCH})
        k->goods.stock[good] = 40 * GetSaleUnit(good);
    MakePrinceLoanDeliverCommand(1, kMe, 3, due + 256).Execute();
    EXPECT_EQ(r.GoodsLoan(0)[LOAN_DELIVERED], 1);
    const int32_t before = g_World.merchants[kMe].cash;
    g_World.tick = due + 512;
    r.SettleGoodsLoans();
    EXPECT_EQ(r.GoodsLoanCount(), 0u);
    EXPECT_GT(g_World.merchants[kMe].cash, before);
}

} // namespace
