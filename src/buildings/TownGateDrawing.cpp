// What each page of the town gate shows.
#include <cstdio>
#include <string>

#include "2DLib/GraphicsBinding.h"

#include "buildings/ScreenDrawing.h"
#include "buildings/TownGateParchment.h"
#include "commands/Session.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/AldermanTaskNeeds.h"
#include "events/EventQueue.h"
#include "fleet/PrinceRelations.h"
#include "gamescreen/TextBlockView.h"
#include "sidemenus/LetterComposer.h"
#include "world/Goods.h"
#include "world/Kontor.h"
#include "world/LeagueAffairs.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

// The page number is the index here, in the switch of DrawPage and in the handlers, so the order
// is fixed: 2 is the delivery agreement, 4 the overland route, 7 the ransom.
constexpr const char* kCaptions[kGatePages] = {"Presents", "Goods for sale", "Delivery agreements", "Loan",
                                               "Overland route", "Attack", "Surrender", "Buy freedom"};
// DrawPresents uses GetMood() straight as the index, so moods must run from 0 to 4, worst first.
constexpr const char* kMoods[5] = {
    "\\f1_The Prince is most displeased with this town's reserved stance. Nothing is going to change his mind.",
    "\\f1_The Prince is very unhappy with this town, as his demands have been completely ignored for a while "
    "now. If this doesn't change soon, the good citizens of this town will need to prepare themselves for the "
    "worst.",
    "\\f1_Whilst the Prince is not ecstatic about this town's attitude, his anger is still held in check.",
    "\\f1_The Prince is happy with the deliveries he is getting from this town.",
    "\\f1_The Prince is completely happy with this town and its good citizens.",
};
// Gap added to the y that ScreenBlock returns, which is where the next block of text starts.
constexpr int32_t kLine = 16;

// The mark goes straight into the texts, both after amounts and after "per", so one string has to
// serve both uses.
const char* UnitMark(uint32_t good) {
    return IsBarrelGood(good) ? "\\B" : "\\L";
}

// Both names are worded to follow "the" in the siege sentences, and as literals they stay valid
// after the return.
const char* Besieger(const SiegeFacts& s) {
    return s.princeArmy ? "Prince's army" : "barbaric horde";
}

// The argument order is that of FormatGoodsLoanText, beer first and grain last. The result is a
// temporary, so callers use its c_str() only inside the same snprintf call.
std::string LoanGoods(const uint8_t* l) {
    return FormatGoodsLoanText(l[LOAN_BEER], l[LOAN_IRON_GOODS], l[LOAN_TIMBER], l[LOAN_PITCH], l[LOAN_GRAIN]);
}

} // namespace

// A page number outside the table draws nothing at all, which also keeps the caption lookup in
// range. The page functions get the parchment's corner and width and lay out their text from
// there.
void CTownGateParchment::DrawPage(int32_t /*dest*/, int32_t x, int32_t y) {
    if (m_page < 0 || m_page >= kGatePages) return;
    const int32_t w = m_size.x;
    // Without an overland task the route page stays empty, caption and all.
    if (m_page == 4) {
        // The task is looked up again for the draw, because it may have ended since
        // HandleMaterials last ran. A missing event and a task of another kind are treated alike.
        const uint16_t task = FindAldermanTaskOfMerchant(g_EventQueue, g_Session.localMerchantIndex);
        const ScheduledEvent* e = task != EVENT_NONE ? g_EventQueue.GetEvent(task) : nullptr;
        if (!e || e->U8(TASK_KIND) != TASK_OVERLAND_ROUTE) return;
    }
    CTextBlockView::DrawCaption(kCaptions[m_page], *this);
    switch (m_page) {
    case 0:
        DrawPresents(x, y, w);
        break;
    case 1:
        DrawSale(x, y, w);
        break;
    case 2:
        DrawContract(x, y, w);
        break;
    case 3:
        DrawLoan(x, y, w);
        break;
    case 4:
        DrawMaterials(x, y, w);
        break;
    // Only pages 5, 6 and 7 get here, as the range was checked at the top; DrawSiege tells them
    // apart by m_page.
    default:
        DrawSiege(x, y, w);
        break;
    }
}

// Once a present has been sent, the emissary's answer replaces the whole page. Until then the page
// shows the Prince's mood, and the mayor also gets the question about the amount.
void CTownGateParchment::DrawPresents(int32_t x, int32_t y, int32_t w) {
    const int32_t left = x + 50, width = w - 100;
    if (m_outcome & GATE_RECORDED) {
        // HandlePresent leaves 67 in m_memo after a gift of exactly 1 and 26 after a larger one,
        // so this number has to agree with kMemoInsulted.
        ScreenBlock(m_memo == 67 ? "\\f1_The Prince's emissary is very angry at being insulted like this."
                                 : "\\f1_The Prince's emissary thanks you for the generous gift.",
                    left, y + 300, width);
        return;
    }
    const CPrinceRelations* r = Relations();
    // Without a relations record the middle mood stands in, so the index into kMoods stays valid.
    const uint8_t mood = r ? r->GetMood() : 2;
    int32_t ty = ScreenBlock(kMoods[mood], left, y + 300, width);
    // HandlePresent shows the amount controls under the same test; everybody else reads only the
    // mood.
    if (!IsMayorHere(m_town)) return;
    // Moods 0, 1 and 4 get no extra line.
    if (mood == 2)
        ScreenBlock("\\f1_How about organising a little present to cheer the Prince up?", left, ty, width);
    else if (mood == 3)
        ScreenBlock("\\f1_I'm sure there wouldn't be any objection to a little present.", left, ty, width);
    // This line has a fixed height rather than following ty, because the amount box sits at y +
    // 410, just below it.
    ScreenBlock("\\f1_How much would you like to give to the Prince?", left, y + 388, width);
    // The coin fits between the amount box and the plus button, which OpenWidgets places 26 pixels
    // after the box.
    ScreenPicture(CoinSymbol(), 0, m_amount.GetX() + m_amount.GetWidth() + 2, m_amount.GetY());
}

// Draws only the headings, names and unit symbols. The stock figures and prices belong to the
// boxes and buttons, which BuildGoodsForSale and HandleSale fill.
void CTownGateParchment::DrawSale(int32_t x, int32_t y, int32_t w) {
    const int32_t left = x + 50, width = w - 100;
    const int32_t ty = ScreenBlock(m_rowCount > 1 ? "\\f1_The Prince is interested in the following goods:"
                                                  : "\\f1_The Prince is interested in the following:",
                                   left, y + 300, width);
    const int32_t head = ty + 8;
    ScreenText(0, 1, left, head, "Good");
    // The heading is centred on the middle of the first box, so it follows the column if the box
    // moves or changes width. The next heading does the same with the first button.
    ScreenText(0, 1, m_rowBoxes[0].GetX() + m_rowBoxes[0].GetWidth() / 2, head, "Office", kScreenInk,
               RYN_TEXT_CENTRE);
    ScreenText(0, 1, m_rowButtons[0].GetX() + m_rowButtons[0].GetWidth() / 2, head, "Sell", kScreenInk,
               RYN_TEXT_CENTRE);
    for (int32_t i = 0; i < m_rowCount; ++i) {
        // m_rowGoods is shared with the route page, where it holds amounts. A value that is no
        // tradable good is skipped before it can reach GoodName.
        if (m_rowGoods[i] >= kTradeGoodCount) continue;
        const CQuorlenTextBox& box = m_rowBoxes[i];
        ScreenText(0, 1, left, box.GetY(), GoodName(m_rowGoods[i]));
        ScreenPicture(UnitSymbol(m_rowGoods[i]), 0, box.GetX() + box.GetWidth(), box.GetY());
    }
}

// Tells three cases apart: an agreement in the Prince's records, one just signed here but not yet
// found there, and an open offer. The first two share one text, the second taking its figures from
// the members that HandleContract kept.
void CTownGateParchment::DrawContract(int32_t x, int32_t y, int32_t w) {
    const int32_t left = x + 50, width = w - 100;
    char text[400];
    const CPrinceRelations* r = Relations();
    const int32_t agreement = r ? r->FindDeliveryAgreement(static_cast<uint8_t>(g_Session.localMerchantIndex)) : -1;
    // The defaults describe a new contract: 6 deliveries outstanding and none made. A contract
    // just signed keeps these two values.
    uint32_t good = 0, amount = 0, price = 0, remaining = 6, delivered = 0;
    if (agreement >= 0) {
        // Agreements lie back to back in one byte array, so the record is found by index times
        // record size.
        const uint8_t* a =
            r->deliveryAgreements.data() + static_cast<size_t>(agreement) * CPrinceRelations::AGREEMENT_SIZE;
        good = a[AGREEMENT_GOOD];
        remaining = a[AGREEMENT_REMAINING];
        delivered = a[AGREEMENT_DELIVERED];
        // Amount and price are stored as two bytes, low byte first: 0x2C followed by 0x01 is 44 +
        // 256 = 300.
        amount = a[AGREEMENT_AMOUNT] | (a[AGREEMENT_AMOUNT + 1] << 8);
        price = a[AGREEMENT_PRICE] | (a[AGREEMENT_PRICE + 1] << 8);
    } else if (m_outcome & GATE_RECORDED) {
        // The offer's good and price stay unchanged after signing, so they still describe the
        // contract until the record turns up.
        good = m_offerGood;
        amount = m_signedAmount;
        price = m_offerPrice;
    }
    if (agreement >= 0 || (m_outcome & GATE_RECORDED)) {
        const char* mood =
            "\\f1_The Prince is pleased with the contract and is looking forward to a long and fruitful trading "
            "relationship with you.";
        // The Prince is judged only after the first delivery has been used up. With 1 remaining, 5
        // have passed: 4 delivered gives 50 < 52 and he is pleased, 3 gives 50 < 39 and he is
        // cross. With 4 remaining, 2 delivered gives 20 < 26, but 1 gives 20 < 13.
        if (agreement >= 0 && remaining != 6)
            mood = 10 * (6 - remaining) < 13 * delivered
                       ? "\\f1_The Prince is pleased with your good trading relationship."
                       : "\\f1_The Prince is cross about your current attitude to delivery.";
        int32_t ty = ScreenBlock(mood, left, y + 252, width) + kLine;
        std::snprintf(text, sizeof text, "\\f1_Outstanding deliveries of %s at %u%s: %u", GoodName(good), amount,
                      UnitMark(good), remaining);
        ty = ScreenBlock(text, left, ty, width);
        std::snprintf(text, sizeof text, "\\f1_The Prince of this kingdom is paying you %u\\C per %s.", price,
                      UnitMark(good));
        ty = ScreenBlock(text, left, ty, width) + kLine;
        // Day and month come from HandleContract, which works them out and asks for a redraw when
        // they change.
        std::snprintf(text, sizeof text, "\\f1_The next delivery must be available in your trading office on %d. %s.",
                      m_deliveryDay, MonthAbbreviation(m_deliveryMonth));
        ScreenBlock(text, left, ty, width);
        return;
    }
    // ShowPage sets the offer to 255 when there is none. The test comes after the agreement
    // branch, since a running contract must be shown whether or not there is a new offer.
    if (m_offerGood >= kTradeGoodCount) {
        ScreenBlock("\\f1_The Prince is not currently interested in a supply contract.", left, y + 252, width);
        return;
    }
    std::snprintf(text, sizeof text,
                  "\\f1_The Prince is willing to relieve you of a certain quantity, as it would appear that the "
                  "Hanse is currently swimming with %s - as long as the price is right that is.",
                  GoodName(m_offerGood));
    int32_t ty = ScreenBlock(text, left, y + 220, width) + kLine;
    // The 6 deliveries and the two days are fixed text here; the days match those NextDeliveryDay
    // returns.
    std::snprintf(text, sizeof text,
                  "\\f1_The Prince expects 6 deliveries of %s, to be made on the 7th and 21st of the month, if a "
                  "contract is agreed. Remuneration for this will be %u\\C per %s.",
                  GoodName(m_offerGood), m_offerPrice, UnitMark(m_offerGood));
    ty = ScreenBlock(text, left, ty, width) + kLine;
    // In the offer this date lies at least ten days ahead, so it may not be the nearest 7th or
    // 21st.
    std::snprintf(text, sizeof text, "\\f1_The first delivery must be made on %d. %s", m_deliveryDay,
                  MonthAbbreviation(m_deliveryMonth));
    ScreenBlock(text, left, ty, width);
    ScreenBlock("\\f1_How much do you want to sell per delivery?", left, y + 388, width);
    ScreenPicture(UnitSymbol(m_offerGood), 0, m_amount.GetX() + m_amount.GetWidth() + 2, m_amount.GetY());
}

// Shows the Prince's request while one is open, otherwise the list of loans given. HandleLoan must
// have run before, since the state of the action button decides one of the lines.
void CTownGateParchment::DrawLoan(int32_t x, int32_t y, int32_t w) {
    const int32_t left = x + 50, width = w - 100;
    char text[512];
    const CPrinceRelations* r = Relations();
    const uint8_t me = static_cast<uint8_t>(g_Session.localMerchantIndex);
    const int32_t open = r ? r->FindOpenGoodsLoan(me) : -1;
    // The test is for equality with GATE_RECORDED, the value HandleLoan sets when the goods are
    // handed over. From then on the list is shown, even while the record still reads as open.
    if (open >= 0 && m_outcome != GATE_RECORDED) {
        const uint8_t* l = r->GoodsLoan(static_cast<size_t>(open));
        std::snprintf(text, sizeof text,
                      "\\f1_Our kingdom is currently suffering huge supply problems. We would be very pleased if "
                      "you could lend us %s for a couple of weeks.",
                      LoanGoods(l).c_str());
        int32_t ty = ScreenBlock(text, left, y + 268, width);
        // The due tick is four bytes, low byte first: 0, 1, 0, 0 is 256. The top byte is cast to
        // unsigned before the shift, because a byte of 128 or more would otherwise reach the sign
        // bit of an int.
        const uint32_t due = l[LOAN_DUE_TICK] | (l[LOAN_DUE_TICK + 1] << 8) | (l[LOAN_DUE_TICK + 2] << 16) |
                             (static_cast<uint32_t>(l[LOAN_DUE_TICK + 3]) << 24);
        const GameDate d = GetDateFromTick(due);
        std::snprintf(text, sizeof text,
                      "\\f1_The delivery must be made by %d. %s. and the repayment value will be about one and a "
                      "half times the value of the goods supplied.",
                      d.day, MonthAbbreviation(d.month));
        ty = ScreenBlock(text, left, ty, width);
        // HandleLoan enables the button only while the office holds all the goods, so a disabled
        // button means something is missing.
        if (!m_action.IsEnabled())
            ScreenBlock("\\f1_You have not yet deposited all the required goods into your trading office.", left,
                        ty, width);
        return;
    }
    // Passing -1 starts the search, and passing the last index continues it until the result is
    // negative.
    const int32_t first = r ? r->NextGoodsLoan(me, -1) : -1;
    if (first < 0) {
        ScreenBlock("\\f1_You have not currently given a loan to the Prince.", left, y + 268, width);
        return;
    }
    int32_t ty = ScreenBlock("\\f1_You have offered the following loans to the Prince:", left, y + 268, width) + kLine;
    // r cannot be null here: first is at least 0 only when there is a record.
    for (int32_t i = first; i >= 0; i = r->NextGoodsLoan(me, i)) {
        std::snprintf(text, sizeof text, "\\f1_Loan for %s.", LoanGoods(r->GoodsLoan(static_cast<size_t>(i))).c_str());
        ty = ScreenBlock(text, left, ty, width);
    }
}

// On this page the row members have other meanings: m_rowGoods is the amount still missing,
// m_rowValues the amount delivered, m_rowStock what the merchant holds, and m_offerGood the
// percentage built. HandleMaterials fills them all.
void CTownGateParchment::DrawMaterials(int32_t x, int32_t y, int32_t w) {
    const int32_t left = x + 50, width = w - 100;
    char text[512];
    const bool needed = m_rowGoods[0] || m_rowGoods[1] || m_rowGoods[2] || m_rowGoods[3];
    int32_t ty = y + 220;
    if (!needed) {
        ty = ScreenBlock("\\f1_You have delivered all the materials that we need to build this overland route.",
                         left, ty, width);
    } else {
        // A missing merchant or name becomes an empty string, so no null pointer reaches a %s.
        CMerchant* m = g_World.GetMerchant(g_Session.localMerchantIndex);
        const char* adjective = m ? m->GetRankAdjective() : "";
        const char* title = m ? m->GetCareerTitle() : "";
        const char* first = m && m->firstNameText ? m->firstNameText : "";
        const char* family = m && m->familyNameText ? m->familyNameText : "";
        if (m && m->homeTown == m_town)
            std::snprintf(text, sizeof text,
                          "\\f1_Greetings to you, %s %s %s %s. Have you brought me the goods I need to build the "
                          "overland route?",
                          adjective, title, first, family);
        else
            std::snprintf(text, sizeof text,
                          "\\f1_You may not be a citizen of this town, %s %s %s %s, but you may deliver the "
                          "necessary building materials to me.",
                          adjective, title, first, family);
        ty = ScreenBlock(text, left, ty, width);
    }
    ty += 8;
    if (needed) {
        ty = ScreenBlock("\\f1_Please indicate which of your warehoused goods you wish to hand over to the town.",
                         left, ty, width);
        // The trailing underscore is needed because short is a keyword.
        bool short_ = false;
        // One material below its kRouteStretchNeeds entry is enough for the warning, however much
        // of the others has been delivered.
        for (uint32_t i = 0; i < kRouteMaterials; ++i)
            short_ |= m_rowValues[i] < kRouteStretchNeeds[i];
        if (short_)
            ScreenBlock("\\f1_More raw materials are needed to continue building.", left, ty, width, 0xFFFF0000u);
    }
    // A quarter of the text width: with w = 500 q is 100, and the three texts of a row are placed
    // at left, left + 200 and left + 400.
    const int32_t q = (w - 100) / 4;
    int32_t lastTop = y + 334;
    for (uint32_t i = 0; i < kRouteMaterials; ++i) {
        const uint8_t good = kRouteMaterialGoods[i];
        // The height is taken from the arrow button, so text and button stay on one line.
        const int32_t ry = m_arrows[i].GetY();
        lastTop = ry;
        ScreenBlock((std::string("\\f1_") + GoodName(good)).c_str(), left, ry, q);
        std::snprintf(text, sizeof text, "\\r\\f1_%u%s", m_rowStock[i], UnitMark(good));
        ScreenBlock(text, left + 2 * q, ry, q);
        // The second figure is delivered plus missing, which leaves out what is already built:
        // with 100 in total, 40 built and 25 delivered, 35 are missing and the row reads 25/60.
        std::snprintf(text, sizeof text, "\\r\\f1_%u/%u%s", static_cast<uint32_t>(m_rowValues[i]),
                      static_cast<uint32_t>(m_rowValues[i]) + m_rowGoods[i], UnitMark(good));
        ScreenBlock(text, left + 4 * q, ry, q);
    }
    std::snprintf(text, sizeof text, "\\f1_%d%% of the overland route has already been completed.", m_offerGood);
    ScreenBlock(text, left, lastTop + 24, width);
}

// Page 7 has its own texts and returns early; pages 5 and 6 share the rest, with attack choosing
// between the two wordings.
void CTownGateParchment::DrawSiege(int32_t x, int32_t y, int32_t w) {
    const int32_t left = x + 50, width = w - 100;
    char text[400];
    const char* name = Besieger(m_siege);
    if (m_page == 7) {
        const CPrinceRelations* r = Relations();
        // HandleRansom reads the same value: 0 hides the controls, and 2 or more still allows an
        // offer of half the demand to be improved.
        const uint8_t n = r ? r->siegeDecision : 0;
        const int32_t ty = y + 332;
        // The order of the tests matters, since m_outcome can hold several flags at once and
        // GATE_RECORDED comes with each of the others.
        if (m_outcome == 0 && n >= 2) {
            ScreenBlock(m_siege.Undecided()
                            ? "\\f1_So you want to save your soul with a sack of gold? How much is it worth then?"
                            : "\\f1_The siege is already over.",
                        left, ty, width);
        } else if (m_outcome & GATE_ACCEPTED) {
            ScreenBlock("\\f1_Well what have we here! That's a pretty sight. Perhaps there is much more to your town "
                        "than meets the eye, we do want to stay friends, don't we?",
                        left, ty, width);
        } else if ((m_outcome & GATE_NOT_YET) || n == 1) {
            // This appears after an offer of at least half the demand, and also on a page just
            // opened while siegeDecision is 1.
            ScreenBlock("\\f1_You don't appear to care very much for the town's welfare. Perhaps you'd like to try "
                        "again.",
                        left, ty, width);
        } else if (m_outcome & GATE_DECIDED) {
            ScreenBlock("\\f1_The town's troops have already surrendered.", left, ty, width);
        } else if (m_outcome & GATE_SURRENDERED) {
            std::snprintf(text, sizeof text, "\\f1_The town is already being pillaged by the %s.", name);
            ScreenBlock(text, left, ty, width);
        } else {
            // What is left is a refused offer, or a siegeDecision of 0 with no answer given here.
            ScreenBlock("\\f1_You are just as mean as all the other skinflints. Well, we'll just fetch our gold "
                        "without your help then.",
                        left, ty, width);
        }
        // The symbol belongs to the amount box, so it disappears when HandleRansom hides the box.
        if (m_amount.IsVisible())
            ScreenPicture(CoinSymbol(), 0, m_amount.GetX() + m_amount.GetWidth() + 2, m_amount.GetY());
        return;
    }
    const int32_t ty = y + 364;
    const bool attack = m_page == 5;
    // This comes before the recorded answer, so once the siege is decided its end is shown instead
    // of an earlier reply.
    if (!m_siege.Undecided()) {
        ScreenBlock("\\f1_The siege is already over.", left, ty, width);
        return;
    }
    if (m_outcome & GATE_RECORDED) {
        // Acceptance is tested first; the last case, with no further flag, means the gate was
        // already open or the surrender already made.
        if (m_outcome & GATE_ACCEPTED)
            std::snprintf(text, sizeof text,
                          attack ? "\\f1_The town's troops open the town's gates and storm towards the %s."
                                 : "\\f1_The town's troops open the town gate and surrender to the %s.",
                          name);
        else if (attack && (m_outcome & GATE_NOT_YET))
            std::snprintf(text, sizeof text,
                          "\\f1_You can't attack yet. The %s is not yet close enough to the town gate.", name);
        else if (m_outcome & GATE_DECIDED)
            std::snprintf(text, sizeof text, "%s", "\\f1_The siege is already over.");
        else
            std::snprintf(text, sizeof text, "%s",
                          attack ? "\\f1_The town gate is already open"
                                 : "\\f1_The town's troops have already surrendered.");
        ScreenBlock(text, left, ty, width);
        return;
    }
    // The question is shown to everyone, but TakeSiegeAnswerClick enables the button for the mayor
    // alone.
    if (attack)
        std::snprintf(text, sizeof text, "\\f1_Do you really want to order the town's troops to attack and %s?",
                      m_siege.princeArmy ? "destroy the Prince's army" : "send the barbaric horde into flight");
    else
        std::snprintf(text, sizeof text, "\\f1_Do you really want to open the town's gate and surrender to the %s?",
                      name);
    ScreenBlock(text, left, ty, width);
}
