// The town hall's town info page (candidacy and council motions) and the council chamber,
// where the council, the Hanse day and the Alderman election are voted on.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "buildings/InfoDialog.h"
#include "buildings/ScreenDrawing.h"
#include "buildings/TownHallParchment.h"
#include "buildings/TownHallText.h"
#include "commands/CommandSenders.h"
#include "commands/Session.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueries.h"
#include "events/EventQueue.h"
#include "sidemenus/SideMenu_TownHall.h"

using namespace townhall;

namespace {

// A day is 256 ticks, so 14 * 256 = 3584. MakeMotion adds this to the current tick as the earliest
// moment from which a meeting day is searched.
constexpr uint32_t kMotionDelay = 3584; // 14 days

// The bits above the low eight number the day and the low eight are the time within it, so only
// the days are compared: a due tick of 0x1210 matches a current tick of 0x12F0 but not 0x1300. A
// null event counts as not due, which lets callers pass a lookup's result straight in.
bool DueToday(const ScheduledEvent* e) {
    return e && (e->due >> 8) == (g_World.tick >> 8);
}

void ReleaseMenuButtons() {
    if (g_pSideMenu_TownHall) g_pSideMenu_TownHall->ReleaseButtons();
}

// Each text ends in a preposition because DrawChamber puts the town's name right behind it.
// Measure 0, the pirate fleet, has no target town; DrawChamber words that subject itself and does
// not come here for it.
const char* DietMeasureName(uint8_t measure) {
    switch (measure) {
    case 1:
        return "port blockade on";
    case 2:
        return "Trade embargo against";
    case 3:
        return "large fine on";
    case 4:
        return "moderate fine on";
    case 5:
        return "small fine on";
    default:
        return "";
    }
}

// Byte 9 of the event is the target town. An index at or past the town count means that no town is
// accused, so the reason byte 10 is not looked at. Byte 12 is read as a good only for reason 0;
// the other reasons take no parameter.
std::string DietReason(const ScheduledEvent& e) {
    const uint8_t target = e.U8(9);
    if (target >= g_World.townCount) return "of the pirate plague";
    switch (e.U8(10)) {
    case 0:
        return Format("the indecently high price of %s", GoodName(e.U8(12)));
    case 1:
        return "the recently levied extra tax";
    case 2:
    case 5:
        return "the support of piracy";
    case 4:
    case 6:
        return "the plundering of trader's offices";
    default:
        return "";
    }
}

// Completes the sentence begun in DrawChamber with "it is proposed that,", so the texts start in
// lower case and end with the full stop. Every measure outside 1 to 5, including 0, is worded as
// the pirate fleet and leaves the town out.
std::string DietMeasure(uint8_t measure, uint8_t target) {
    const char* town = TownName(target);
    switch (measure) {
    case 1:
        return Format("the port of %s is blockaded and any Hanseatic trade is forbidden.", town);
    case 2:
        return Format("the port of %s is guarded and trading with this town is declared illegal.", town);
    case 3:
        return Format("the town of %s is sentenced to pay a large sum of money in damages.", town);
    case 4:
        return Format("the town of %s is sentenced to pay a moderate sum of money in damages.", town);
    case 5:
        return Format("the town of %s is sentenced to pay a small sum of money in damages.", town);
    default:
        return "to create a pirate fleet.";
    }
}

} // namespace

// ---- Town info ----

uint8_t CTownHallParchment::MotionKind(uint8_t motion) {
    // Turns the index of a motion button into the kind stored in the council event: walls 1,
    // military 2, tax rate 3, extra tax 0. The two numberings differ, so m_selected and
    // m_motionKind (button indices) must not be mixed with m_kind (event kind). The mask keeps the
    // index inside the table.
    static const uint8_t kKinds[4] = {1, 2, 3, 0};
    return kKinds[motion & 3];
}

// Gives one bit per motion button that may be pressed. The meeting mask is numbered the other way,
// by event kind (1 extra tax, 2 walls, 4 military, 8 tax rate), and a set bit there closes the
// motion. The result uses 1 << button index, as HandleTownInfo tests it. An unknown town opens
// nothing.
uint32_t CTownHallParchment::MotionsOpen(uint8_t town) {
    const CTown* t = g_World.GetTown(town);
    if (!t) return 0;
    const uint32_t mask = GetCouncilMeetingMask(g_EventQueue, town);
    uint32_t open = 0;
    // A plan head at or past the building count points at no building, so no wall work is waiting.
    // Enlarging the walls can be proposed only then, and only if the plot map also has the start
    // of wall stage 2 inside.
    const bool wallQueueEmpty = t->wallPlanHead >= t->buildingCount;
    if (!(mask & 2) && wallQueueEmpty && t->plotMap.IsWallStageStartInside(2)) open |= 1u << kMotionWalls;
    uint32_t units = 0;
    for (int32_t i = 0; i < 4; ++i)
        units += t->guardUnits[i] + t->formedGuardUnits[i];
    // More military is worth a motion only once the present limit is used up, counting both guard
    // arrays over their four entries. With a limit of 5, 3 units in one and 2 in the other open
    // the motion; with a limit of 6 the same units keep it closed.
    if (!(mask & 4) && t->guardLimit <= units) open |= 1u << kMotionMilitary;
    if (!(mask & 8)) open |= 1u << kMotionTaxRate;
    if (!(mask & 1)) open |= 1u << kMotionExtraTax;
    return open;
}

// Runs every frame while one of the two tax motions is selected. The box can hold a typed value,
// so it is limited first, then stepped by the buttons, and only then are the buttons enabled from
// the final value; in another order they would lag a frame behind.
void CTownHallParchment::HandleAmount(bool taxRate, int32_t current) {
    const int32_t most = taxRate ? kTaxRateMax : kExtraTaxMax;
    const int32_t step = taxRate ? 1 : kExtraTaxStep;
    m_amount.SetLimits(0, most);
    m_amount.SetValue(std::clamp(m_amount.GetValue(), 0, most));
    // Both steps stop at the ends of the range instead of being refused: a value smaller than one
    // step goes down to 0, and one closer than a step to the maximum lands on the maximum.
    if (m_amountMinus.WasClicked()) m_amount.SetValue(std::max(m_amount.GetValue() - step, 0));
    if (m_amountPlus.WasClicked()) m_amount.SetValue(std::min(m_amount.GetValue() + step, most));
    const int32_t v = m_amount.GetValue();
    m_amountMinus.Enable(v > 0);
    m_amountPlus.Enable(v < most);
    // A tax rate must differ from the one in force to be worth a motion, and 0 is a valid rate. An
    // extra tax has no present value to compare with, so it just has to be above 0.
    m_ok.Enable(taxRate ? v != current : v > 0);
}

// Posts the selected motion and keeps its amount, button index and date in members, since
// PendingMotionText builds the confirmation from those and not from the queued event. Without a
// selection m_selected lies above the last motion and nothing is sent.
void CTownHallParchment::MakeMotion() {
    const CTown* t = g_World.GetTown(m_town);
    if (!t || m_selected > kMotionExtraTax) return;
    const uint16_t local = g_Session.localMerchantIndex;
    const uint8_t kind = MotionKind(m_selected);
    m_motionAmount = m_selected >= kMotionTaxRate ? m_amount.GetValue() : 0;
    // The same tick goes into the command and into m_meetingDate, so the date shown to the player
    // is the one asked for. Computing it twice could give two different days.
    const uint32_t tick = FindFreeMeetingDay(g_EventQueue, g_World.tick + kMotionDelay, m_town);
    const uint8_t rate = kind == 3 ? static_cast<uint8_t>(m_motionAmount) : 0;
    // The amount travels in one of two fields depending on the kind: an extra tax in the 32-bit
    // field with rate 0, a tax rate in the byte with amount 0. A rate of 7 is sent as amount 0,
    // kind 3, rate 7; walls and military send 0 in both.
    g_Session.SendCommand(MakeCouncilMatterCommand(tick,
                                                   kind == 0 ? static_cast<uint32_t>(m_motionAmount) : 0,
                                                   m_town, kind, rate, 0, static_cast<uint8_t>(local)));
    m_motionKind = m_selected;
    m_meetingDate = GetDateFromTick(tick);
    // The page switches to the confirmation text if the town has the council flags, or for an
    // extra tax, which PendingMotionText can also word for a town without a council. The other
    // motions have only the wording with a decision date, so elsewhere the page stays as it is.
    if ((t->flags & kCouncilTownFlags) || m_selected == kMotionExtraTax) {
        ReleaseMenuButtons();
        m_motionMade = 1;
        // Mode 1 is set even if the motion came from the mayor's tax page (mode 2): in mode 1
        // DrawTownInfo draws nothing but the motion state, so the confirmation stands alone. The
        // strip offset 408 is the height at which DrawMotionState writes that text; change them
        // together.
        m_subMode = 1;
        SetStrip(408);
        HideMotionWidgets();
        m_confirm.SetVisible(false);
    }
    Dirty();
}

// Input step of the town info page. m_subMode 0 shows candidacy and the offer button, 1 lets a
// councillor choose among four motions, 2 offers just the two taxes. Once m_motionMade is set, the
// page only displays the confirmation. Visibility and enabling are set anew each frame, so a
// change in the world shows without reopening the page.
void CTownHallParchment::HandleTownInfo() {
    const CTown* t = g_World.GetTown(m_town);
    if (!t) return;
    const uint16_t local = g_Session.localMerchantIndex;
    const CMerchant* m = MerchantAt(local);
    if (m_subMode == 0) {
        // Candidacy is offered only in the merchant's home town. Elsewhere, or without a merchant,
        // the pair is hidden and its state is not evaluated.
        const bool home = m && m->homeTown == m_town;
        m_yes.SetVisible(home);
        m_no.SetVisible(home);
        const bool councillor = MayProposeCouncilMatter(m_town, m ? local : -1);
        m_confirm.SetText("Make offer");
        m_confirm.SetVisible(true);
        m_confirm.Enable(councillor);
        if (home) {
            // Yes and no behave as a pair; each change of mind is posted once.
            const bool yes = m_yes.IsChecked(), no = m_no.IsChecked();
            // m_choice is 1 for yes and 0 for no. If no is held and yes is pressed, both are
            // checked: m_choice goes from 0 to 1, no is unchecked and the command carries 1. On
            // the next frame just one is checked, so nothing is sent again. Pressing the held
            // button unchecks both, and the branch below checks it again without a command.
            if (yes && no) {
                m_choice = m_choice ? 0 : 1;
                (m_choice ? m_no : m_yes).SetChecked(false);
                g_Session.SendCommand(MakeElectionCandidateCommand(local, m_choice));
                Redraw();
            } else if (!yes && !no) {
                (m_choice ? m_yes : m_no).SetChecked(true);
            }
        }
        if (councillor && m_confirm.WasClicked()) {
            ReleaseMenuButtons();
            m_subMode = 1;
            m_motionMade = 0;
            // No motion is preselected, so neither the amount widgets nor the confirm button
            // appear until the player picks one. The strip offset 296 set below matches the height
            // of the prompt in DrawMotionState.
            m_selected = kNoPick;
            m_yes.SetVisible(false);
            m_no.SetVisible(false);
            m_confirm.SetVisible(false);
            SetStrip(296);
            Dirty();
        }
        // After a click on the offer m_subMode is already 1, so control runs on and sets up the
        // motion buttons in the same frame.
        if (m_subMode == 0) return;
    }
    if (m_motionMade) {
        HideMotionWidgets();
        m_confirm.SetVisible(false);
        return;
    }
    // The right to propose is checked again every frame on the tax page, because it can end while
    // the page is open; the motion widgets then disappear.
    if (m_subMode == 2 && !MayProposeCouncilMatter(m_town, local)) {
        HideMotionWidgets();
        return;
    }
    m_pageMode = m_subMode == 2 ? 3 : 0;
    // On the tax page both taxes are always open and the mask of pending meetings is not
    // consulted. The councillor's page goes through MotionsOpen, which closes a motion already set
    // for a meeting.
    const uint32_t open =
        m_subMode == 2 ? (1u << kMotionTaxRate) | (1u << kMotionExtraTax) : MotionsOpen(m_town);
    for (uint8_t i = 0; i < 4; ++i) {
        // This relies on the order of the motion constants: the two taxes come last, so everything
        // from kMotionTaxRate upwards belongs to the tax page.
        const bool shown = m_subMode == 1 || i >= kMotionTaxRate;
        m_motion[i].SetVisible(shown);
        m_motion[i].Enable(shown && (open & (1u << i)) != 0);
    }
    // The motion buttons behave as radio buttons.
    for (uint8_t i = 0; i < 4; ++i) {
        if (!m_motion[i].IsVisible()) continue;
        const bool checked = m_motion[i].IsChecked();
        // A checked button that is not the recorded one has just been pressed. With 3 selected and
        // 1 pressed, 3 is unchecked and 1 recorded; when the loop reaches 3 it is neither checked
        // nor selected, so nothing more happens. The bound on m_selected covers the first pick,
        // when no button is to be released.
        if (checked && i != m_selected) {
            if (m_selected < 4) m_motion[m_selected].SetChecked(false);
            m_selected = i;
            m_amount.SetLimits(0, i == kMotionTaxRate ? kTaxRateMax : kExtraTaxMax);
            // The rate starts at its present value and the extra tax at 0. For both, HandleAmount
            // then keeps the OK button disabled until the player changes the figure.
            m_amount.SetValue(i == kMotionTaxRate ? t->GetTaxRate() : 0);
            Dirty();
        } else if (!checked && i == m_selected) {
            // Pressing the selected button again would leave the group with none checked, so it is
            // checked again.
            m_motion[i].SetChecked(true);
        }
    }
    // The two kinds of motion are confirmed by different buttons: the taxes by m_ok beside the
    // amount, walls and military by m_confirm, which is reused here under another caption.
    const bool amount = m_selected == kMotionTaxRate || m_selected == kMotionExtraTax;
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_amount, &m_amountMinus, &m_amountPlus, &m_ok})
        d->SetVisible(amount);
    const bool plain = m_selected == kMotionWalls || m_selected == kMotionMilitary;
    m_confirm.SetVisible(plain);
    if (plain) {
        m_confirm.SetText("Confirm");
        m_confirm.Enable(true);
    }
    // Must come before the click test, since it enables or disables m_ok for this frame's value;
    // otherwise an amount just stepped back to the current rate could still be sent.
    if (amount) HandleAmount(m_selected == kMotionTaxRate, t->GetTaxRate());
    if ((plain && m_confirm.WasClicked()) || (amount && m_ok.IsEnabled() && m_ok.WasClicked())) MakeMotion();
}

// Works from what MakeMotion stored, with m_motionKind as a button index. HandleChamber also
// writes m_motionAmount for a running council vote, so the text is right only while the last
// motion made is the last thing stored there.
std::string CTownHallParchment::PendingMotionText() const {
    const GameDate& d = m_meetingDate;
    switch (m_motionKind) {
    case kMotionWalls:
        return Format("\\f1_A decision on the proposal to enlarge the city walls will be made on %d. %s.",
                      int{d.day}, MonthName(d.month));
    case kMotionMilitary:
        return Format(
            "\\f1_A decision on the proposal to expand the military presence will be made on %d. %s.",
            int{d.day}, MonthName(d.month));
    case kMotionTaxRate:
        return Format(
            "\\f1_A decision on the proposal to adjust the tax per head to %d%% will be made on %d. %s.",
            m_motionAmount, int{d.day}, MonthName(d.month));
    default:
        // With a council the extra tax is a proposal that waits for its meeting; without one the
        // town has nobody to vote, and the text reports the tax as already levied.
        if (IsCouncilTown(m_town))
            return Format(
                "\\f1_A decision on the proposal whether or not to levy an extra tax of %d\\C will be made "
                "on %d. %s.",
                m_motionAmount, int{d.day}, MonthName(d.month));
        return Format("\\f1_An extra tax of %d\\C has been levied.", m_motionAmount);
    }
}

void CTownHallParchment::DrawMotionState(int32_t x, int32_t y) {
    const int32_t left = x + 50, width = m_size.x - 100;
    if (m_motionMade) {
        ScreenBlock(PendingMotionText().c_str(), left, y + 408, width);
        return;
    }
    if (m_subMode == 1)
        ScreenBlock("\\f1_Choose which proposal is to be voted on at the next council meeting.", left,
                    y + 296, width);
    // The unit is placed from the amount box's own position, not from the page origin, so it
    // follows the box if that is moved.
    if (m_amount.IsVisible())
        ScreenText(0, 1, m_amount.GetX() + m_amount.GetWidth() + 2, m_amount.GetY() + 2,
                   m_selected == kMotionTaxRate ? "%" : "\\C");
}

std::string CTownHallParchment::NextElectionText(const CTown& town) {
    // Without an election on the calendar the town names the year's last day.
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    town.GetNextElectionDate(day, month, year);
    return Format("\\f1_The next Lord Mayor's election takes place on %d. %s %d. The following citizens from "
                  "%s have been nominated to date:",
                  day, MonthName(month), year, TownName(town.index));
}

// Text flows downwards: ScreenBlock returns the height below what it has written, and that becomes
// the start of the next block. A longer name or an extra candidate thus pushes the rest down.
// Modes 1 and 2 return early and skip candidates and meeting.
void CTownHallParchment::DrawTownInfo(int32_t x, int32_t y) {
    const CTown* t = g_World.GetTown(m_town);
    if (!t) return;
    const int32_t left = x + 50, width = m_size.x - 100;
    const uint16_t local = g_Session.localMerchantIndex;
    // The bound keeps an index that belongs to no merchant from being taken for the local player
    // as mayor.
    const bool head = t->lordMayor == local && local < g_World.merchantCount;
    if (m_subMode == 2) {
        const int32_t at = ScreenBlock(HeadSentence(m_town).c_str(), left, y + (head ? 312 : 408), width);
        if (head && !m_motionMade)
            ScreenBlock("\\f1_Which tax do you want to change or revoke?", left, at + 16, width);
        DrawMotionState(x, y);
        return;
    }
    if (m_subMode == 1) {
        DrawMotionState(x, y);
        return;
    }
    int32_t at = ScreenBlock(HeadSentence(m_town).c_str(), left, y + 168, width) + 8;
    at = ScreenBlock(NextElectionText(*t).c_str(), left, at, width) + 8;
    MayorCandidateList list{};
    t->ListMayorCandidates(list);
    // The list is read afresh at each drawing and compared bytewise with the last one, so that a
    // change asks for another redraw. m_candidates is raw storage shared with the council chamber,
    // which keeps its Alderman candidates there; the comparison also replaces what the other page
    // left.
    if (std::memcmp(&list, m_candidates, sizeof list) != 0) {
        std::memcpy(m_candidates, &list, sizeof list);
        Dirty();
    }
    for (int32_t i = 0; i < 4; ++i) {
        // Ids below 252 are merchant indices, and a row whose merchant no longer exists is
        // skipped. From 252 upwards the candidate has no merchant record: the row is still drawn
        // from the list's own names and rank, with the male title.
        const CMerchant* m = list.ids[i] < 252 ? MerchantAt(list.ids[i]) : nullptr;
        if (list.ids[i] < 252 && !m) continue;
        const bool male = !m || m->male;
        at = ScreenBlock(Format("%s %s %s %s %s", "\\f1_The", InfoRankAdjective(list.ranks[i]),
                                InfoCareerTitle(male ? 1 : 0, list.stages[i]),
                                g_NameLists.GetFirstName(list.firstNames[i]),
                                g_NameLists.GetFamilyName(list.familyNames[i]))
                             .c_str(),
                         left, at, width);
    }
    const uint16_t slot = FindCouncilMeeting(g_EventQueue, m_town);
    if (const ScheduledEvent* e = g_EventQueue.GetEvent(slot)) {
        const GameDate d = GetDateFromTick(e->due);
        const int32_t below = ScreenBlock(
            Format("\\f1_The next meeting will take place on %d. %s %d.", d.day, MonthName(d.month), d.year)
                .c_str(),
            // Below the candidates: lower down it would run into the candidacy and the offer.
            left, at + 8, width);
        std::string subject;
        // Byte 13 holds the event kind, not the button index. The extra tax is the 32-bit value at
        // 8 and the proposed rate is byte 20, the same layout that HandleChamber reads during the
        // vote.
        switch (e->U8(13)) {
        case 0:
            subject = Format("\\f1_Subject: Raising an extra tax of %d\\C", static_cast<int32_t>(e->U32(8)));
            break;
        case 1:
            subject = "\\f1_Subject: Enlarging the town walls.";
            break;
        case 2:
            subject = "\\f1_Subject: Expanding the military.";
            break;
        default:
            // The event stores only the new rate, so the direction comes from comparing it with
            // the present one: at 10%, a proposed 12 reads as raising and 8 as decreasing.
            subject = Format(e->U8(20) > t->GetTaxRate() ? "\\f1_Subject: Raising taxes to %d%%"
                                                         : "\\f1_Subject: Decreasing taxes to %d%%",
                             e->U8(20));
            break;
        }
        ScreenBlock(subject.c_str(), left, below, width);
    }
    if (m_yes.IsVisible()) ScreenBlock("\\f1_Accept candidature?", left, y + 386, width);
}

// ---- Council chamber ----

std::string CTownHallParchment::TallyGlyphs(uint32_t tally, uint32_t cap) {
    std::string text;
    // Draws a count as tally marks, one glyph for each full five. A count above the cap is cut to
    // the cap's marks: 23 with a cap of 20 gives four fives, 17 with a cap of 15 gives three. The
    // cap itself needs no cutting, since 20 / 5 is already four.
    if (tally > cap) {
        for (uint32_t i = 0; i < (cap == 15 ? 3u : 4u); ++i)
            text += "\\t32010_";
        return text;
    }
    for (uint32_t i = 0; i < tally / 5; ++i)
        text += "\\t32010_";
    // One glyph for the one to four votes left over. A tally of 13 becomes two five glyphs and the
    // glyph for 3; a multiple of five adds nothing.
    static const char* const kRest[5] = {"", "\\t32006_", "\\t32007_", "\\t32008_", "\\t32009_"};
    return text + kRest[tally % 5];
}

// Finds the vote held today, copies what the page needs out of its event and sends the local
// player's vote. m_pageMode says what is running now, while m_voteState remembers the last vote
// seen, so DrawResult can still report it when the event is gone. The order of the lookups sets
// the priority: Alderman election, Hanse day, council.
void CTownHallParchment::HandleChamber() {
    const uint16_t local = g_Session.localMerchantIndex;
    const CMerchant* m = MerchantAt(local);
    HideMotionWidgets();
    m_pageMode = 0;
    if (!IsCouncilTown(m_town) || !m) {
        m_confirm.SetVisible(false);
        return;
    }
    // careerStage has an entry only for the merchant towns. Elsewhere the stage counts as 0, which
    // fails the test for 4 below.
    const uint8_t townStage = m_town < MERCHANT_TOWNS ? m->careerStage[m_town] : 0;
    const uint8_t bit = GetHumanVoterBit(local);
    const ScheduledEvent* e = nullptr;
    bool mayVote = false;
    if (m_town == g_World.aldermanSeatTown && m->GetHomeTownRank() >= 4) {
        if (const ScheduledEvent* a = FindAldermanElection(g_EventQueue); DueToday(a)) {
            e = a;
            m_pageMode = kVoteAlderman;
            // The event carries one bit per human voter, and the vote is open to the player while
            // his bit is set. A voter bit of 0 means he has no vote at all, though he still sees
            // the tallies.
            mayVote = bit && (a->U8(20) & bit);
        } else if (const ScheduledEvent* d = FindHanseDiet(g_EventQueue); DueToday(d)) {
            e = d;
            m_pageMode = kVoteDiet;
            mayVote = bit && (d->U8(22) & bit);
        }
    }
    if (!e && townStage >= 4) {
        // mayVote is still false at this point, so for a council vote nothing but this lookup can
        // turn it on.
        const uint16_t slot = FindCouncilMeetingToday(g_EventQueue, m_town, local, mayVote);
        if ((e = g_EventQueue.GetEvent(slot)) != nullptr) m_pageMode = kVoteCouncil;
    }
    if (!e) {
        m_confirm.SetVisible(false);
        // A vote has ended: the menu's buttons are given back once.
        if (m_voteState != kVoteNone && m_voteState != kVoteMotion && !m_choice) {
            ReleaseMenuButtons();
            // In the chamber m_choice is no yes or no but a marker that the menu has been
            // released. It is 0 while a vote runs and becomes 1 here, so the branch is taken once
            // per vote and the menu is not released again every frame.
            m_choice = 1;
            Dirty();
        }
        return;
    }
    // The tallies are read every frame, so that the last seen ones give the result.
    uint8_t tallies[4] = {};
    // The counts sit at different places in each event: bytes 12 to 15 for the four Alderman
    // candidates, 18 to 20 for the Hanse day, 16 to 18 for the council. With three counts the
    // fourth entry stays 0.
    if (m_pageMode == kVoteAlderman) {
        for (int32_t k = 0; k < 4; ++k)
            tallies[k] = e->U8(12 + k);
        AldermanCandidateList list{};
        ListAldermanCandidates(list);
        // The size is taken from the member here but from the list type in DrawCandidateRows, so
        // the storage and AldermanCandidateList have to be equally large.
        if (std::memcmp(&list, m_candidates, sizeof m_candidates) != 0) {
            std::memcpy(m_candidates, &list, sizeof m_candidates);
            Dirty();
        }
    } else {
        const size_t first = m_pageMode == kVoteDiet ? 18 : 16;
        for (size_t k = 0; k < 3; ++k)
            tallies[k] = e->U8(first + k);
        if (m_pageMode == kVoteDiet) {
            // Target, kind and amount are copied into members because the result text is drawn
            // after the vote, when the event can no longer be asked.
            m_target = e->U8(9);
            m_kind = e->U8(14);
        } else {
            m_kind = e->U8(13);
            m_motionAmount = m_kind == 0 ? static_cast<int32_t>(e->U32(8)) : e->U8(20);
        }
    }
    // The event is read every frame, but the page is redrawn only when a count has really changed.
    if (std::memcmp(tallies, m_tallies, sizeof tallies) != 0) {
        std::memcpy(m_tallies, tallies, sizeof tallies);
        Dirty();
    }
    if (m_voteState != m_pageMode) Dirty();
    m_voteState = m_pageMode;
    m_choice = 0;
    const uint8_t rows = m_pageMode == kVoteAlderman ? 4 : 3;
    m_confirm.SetText("Cast vote");
    m_confirm.SetVisible(mayVote);
    // A row must be chosen before the vote can be cast. No selection, or the fourth row left over
    // from an Alderman election, lies outside the three rows of a motion and keeps the button
    // disabled.
    m_confirm.Enable(m_selected < rows);
    if (!mayVote || !m_confirm.WasClicked() || m_selected >= rows) return;
    // A council vote has to name its town, since many towns hold councils. Election and Hanse day
    // share a command without a town. In both, the row index itself is the vote: 0 accept, 1
    // reject, 2 abstain, or the candidate's place in the list.
    if (m_pageMode == kVoteCouncil)
        g_Session.SendCommand(MakeCouncilVoteCommand(local, m_town, m_selected));
    else
        g_Session.SendCommand(MakeCastVoteCommand(local, m_selected));
    m_hover = kNoPick;
    // Hides the button at once for the rest of this frame; from the next frame on, mayVote decides
    // again from the event.
    m_confirm.SetVisible(false);
    Dirty();
}

// Expects DrawChamber to have set m_listTop just before. The order of the rows is that of the
// tallies and of the vote sent, so rearranging the texts alone would make players vote for
// something else.
void CTownHallParchment::DrawVoteRows(int32_t left, int32_t width, const uint8_t tallies[3]) {
    static const char* const kRows[3] = {"\\f1_Accept the motion", "\\f1_Reject the motion", "\\f1_Abstain"};
    int32_t at = m_listTop;
    for (uint8_t r = 0; r < 3; ++r) {
        const uint32_t ink = r == m_selected ? kRowSelected : r == m_hover ? kRowHovered : kScreenInk;
        ScreenBlock(kRows[r], left, at, width / 2, ink);
        // A count of 0 has no glyphs and might take no height, so each row advances by at least
        // kTextRow.
        at = std::max(ScreenBlock(TallyGlyphs(tallies[r], 20).c_str(), left + width / 2, at, width / 2, ink),
                      at + kTextRow);
    }
}

void CTownHallParchment::DrawCandidateRows(int32_t left, int32_t width, const ScheduledEvent& e) {
    AldermanCandidateList cached{};
    // m_candidates is raw storage, so it is copied into a proper list instead of being read
    // through a cast pointer. HandleChamber fills it before the page is drawn.
    std::memcpy(&cached, m_candidates, sizeof cached);
    const AldermanCandidateList* list = &cached;
    int32_t at = m_listTop;
    for (uint8_t r = 0; r < 4; ++r) {
        const uint32_t ink = r == m_selected ? kRowSelected : r == m_hover ? kRowHovered : kScreenInk;
        const char* first = g_NameLists.GetFirstName(list->firstNames[r]);
        // Builds a one-letter string from the first name; a missing or empty name gives a blank,
        // so the format still gets a valid string.
        const char initial[2] = {first && *first ? first[0] : ' ', 0};
        at = std::max(ScreenBlock(Format("%s %s %s. %s (%s)%s", "\\f1_The", InfoRankAdjective(list->ranks[r]),
                                         initial, g_NameLists.GetFamilyName(list->familyNames[r]),
                                         TownName(list->towns[r]), TallyGlyphs(e.U8(12 + r), 15).c_str())
                                      .c_str(),
                                  left, at, width, ink),
                      at + kTextRow);
    }
}

std::string CTownHallParchment::DietResultText(uint8_t measure, const uint8_t tallies[3], uint8_t target) {
    const int32_t yes = tallies[0], no = tallies[1], abstain = tallies[2];
    // A tie rejects the motion.
    const bool passed = yes > no;
    // The larger count is named first in both outcomes: 5 yes to 3 no reads "accepted by 5 votes
    // to 3", 3 to 5 reads "rejected by 5 votes to 3", and 4 to 4 is rejected by 4 to 4.
    // Abstentions do not affect the outcome. In every pair below both texts must take the same
    // arguments in the same order.
    const int32_t a = passed ? yes : no, b = passed ? no : yes;
    const char* town = TownName(target);
    switch (measure) {
    case 0:
        return Format(
            passed ? "\\f1_The proposal was accepted by %d votes to %d, with %d abstentions. The pirate "
                     "fleet will be created shortly."
                   : "\\f1_The proposal was rejected by %d votes to %d, with %d abstentions. There will "
                     "be no fleet created to fight against the pirates.",
            a, b, abstain);
    case 1:
        return Format(
            passed ? "\\f1_The proposal was accepted by %d votes to %d, with %d abstentions. The "
                     "blockade of %s will be put into place shortly."
                   : "\\f1_The proposal was rejected by %d votes to %d, with %d abstentions. There will "
                     "be no blockade of the town of %s.",
            a, b, abstain, town);
    case 2:
        return Format(
            passed ? "\\f1_The motion was accepted by %d to %d votes, with %d abstentions. The trade "
                     "embargo against %s will be carried out shortly."
                   : "\\f1_The motion was rejected by %d to %d votes, with %d abstentions. There will be "
                     "no boycott against %s.",
            a, b, abstain, town);
    // The three fines, measures 3 to 5, share one wording because the text names no size.
    default:
        return Format(
            passed ? "\\f1_The proposal was accepted by %d votes to %d, with %d abstentions. The town of "
                     "%s must pay the fine during the next days."
                   : "\\f1_The proposal was rejected by %d votes to %d, with %d abstentions. No fine was "
                     "imposed on %s.",
            a, b, abstain, town);
    }
}

std::string CTownHallParchment::CouncilResultText(uint8_t kind, const uint8_t tallies[3], int32_t amount,
                                                  int32_t currentRate) {
    const int32_t yes = tallies[0], no = tallies[1], abstain = tallies[2];
    // Needs a true majority, so a tie falls through to the rejections, which name the no votes
    // first. `amount` is money for kind 0 and a percentage for the tax rate; `currentRate` appears
    // only where a new rate was turned down.
    if (yes > no) {
        switch (kind) {
        case 0:
            return Format(
                "\\f1_The proposal was accepted by %d votes to %d, with %d abstentions. An extra tax of "
                "%d\\C will be levied.",
                yes, no, abstain, amount);
        case 1:
            return Format(
                "\\f1_The proposal was accepted by %d votes to %d, with %d abstentions. The town walls will "
                "be enlarged.",
                yes, no, abstain);
        case 2:
            return Format(
                "\\f1_The proposal was accepted by %d votes to %d, with %d abstentions. The military will be "
                "allowed to expand by one unit.",
                yes, no, abstain);
        default:
            return Format(
                "\\f1_The proposal was accepted by %d votes to %d, with %d abstentions. A new tax rate has "
                "been set at %d%%.",
                yes, no, abstain, amount);
        }
    }
    switch (kind) {
    case 0:
        return Format(
            "\\f1_The proposal was rejected by %d votes to %d with %d abstentions. There will be no extra "
            "tax levied.",
            no, yes, abstain);
    case 1:
        return Format(
            "\\f1_The proposal was rejected by %d votes to %d with %d abstentions. The town walls will not "
            "be enlarged for the time being.",
            no, yes, abstain);
    case 2:
        return Format(
            "\\f1_The proposal was rejected by %d votes to %d with %d abstentions. The military will not be "
            "allowed to expand for the time being.",
            no, yes, abstain);
    default:
        return Format(
            "\\f1_The proposal was rejected by %d votes to %d with %d abstentions. The tax rate of %d%% "
            "remains unchanged.",
            no, yes, abstain, currentRate);
    }
}

// Draws the outcome of the last vote seen from the members HandleChamber saved while it ran, and
// so depends on that method having read the counts on every frame up to the end.
void CTownHallParchment::DrawResult(int32_t left, int32_t at, int32_t width) {
    switch (m_voteState) {
    case kVoteNone: {
        const CMerchant* m = MerchantAt(g_Session.localMerchantIndex);
        if (!(m && m_town < MERCHANT_TOWNS && m->careerStage[m_town] >= 4))
            ScreenBlock("\\f1_There is no vote planned for today.", left, at, width);
        return;
    }
    case kVoteAlderman: {
        at = ScreenBlock("\\c\\f1_The Hanseatic League conference is closed", left, at, width) + 16;
        // The winner's votes are the highest of the four counts; his name is taken from the world,
        // not from the candidate row with that count.
        const int32_t votes = *std::max_element(m_tallies, m_tallies + 4);
        // The winner as the world now records him.
        const std::string sentence = AldermanSentence();
        uint8_t first = 0, family = 0, rank = 0;
        // An Alderman without a merchant record gets his names from the world and his rank from
        // the mayor of the seat town. If that town is missing the rank is 0.
        if (const CMerchant* a = MerchantAt(g_World.alderman)) {
            first = a->firstName;
            family = a->familyName;
            rank = a->GetRank();
        } else {
            g_World.GetAldermanNameIndices(first, family);
            const CTown* seat = g_World.GetTown(g_World.aldermanSeatTown);
            rank = seat ? seat->GetMayorRank(g_World.alderman) : 0;
        }
        ScreenBlock(Format("%s %s %s %s from %s was elected Alderman of the Hanseatic League by %d votes.",
                           "\\f1_The", InfoRankAdjective(rank), g_NameLists.GetFirstName(first),
                           g_NameLists.GetFamilyName(family), TownName(g_World.aldermanSeatTown), votes)
                        .c_str(),
                    left, at, width);
        return;
    }
    case kVoteDiet:
        at = ScreenBlock("\\c\\f1_The Hanseatic League conference is closed", left, at, width) + 16;
        ScreenBlock(DietResultText(m_kind, m_tallies, m_target).c_str(), left, at, width);
        return;
    case kVoteMotion:
        ScreenBlock(PendingMotionText().c_str(), left, at, width);
        return;
    case kVoteCouncil: {
        at = ScreenBlock("\\c\\f1_The council meeting is over.", left, at, width) + 16;
        const CTown* t = g_World.GetTown(m_town);
        ScreenBlock(CouncilResultText(m_kind, m_tallies, m_motionAmount, t ? t->GetTaxRate() : 0).c_str(),
                    left, at, width);
        return;
    }
    default:
        return;
    }
}

// Draws the running vote chosen by HandleChamber, or the last result if there is none. m_listTop
// is set here because the heading above can wrap to different heights, and the rows have to start
// below it.
void CTownHallParchment::DrawChamber(int32_t x, int32_t y) {
    const int32_t left = x + 50, width = m_size.x - 100;
    int32_t at = y + 212;
    switch (m_pageMode) {
    case kVoteAlderman: {
        // The event is looked up again for each drawing, as no pointer to it is kept; if it has
        // left the queue in the meantime the page draws nothing.
        const ScheduledEvent* e = FindAldermanElection(g_EventQueue);
        if (!e) return;
        at = ScreenBlock("\\c\\f1_Voting has begun", left, at, width) + 16;
        at = ScreenBlock(Format("%s %s", "\\f1_Today's subject:", "Election of Alderman").c_str(), left, at,
                         width) +
             16;
        at = ScreenBlock(
            "\\f1_The lord mayors of the following Hanseatic League towns are standing for election:", left,
            at, width);
        m_listTop = at + 8;
        DrawCandidateRows(left, width, *e);
        // The prompt belongs to the vote button and disappears with it. It is placed from the
        // list's top, four rows of kTextRow plus a gap of 8.
        if (m_confirm.IsVisible())
            ScreenBlock("\\c\\f1_Choose a candidate and cast your vote.", left, m_listTop + 4 * kTextRow + 8,
                        width);
        return;
    }
    case kVoteDiet: {
        const ScheduledEvent* e = FindHanseDiet(g_EventQueue);
        if (!e) return;
        at = ScreenBlock("\\c\\f1_Voting has begun", left, at, width) + 16;
        // The pirate fleet is aimed at no town, so its subject is a complete sentence. The other
        // measures are put together from the measure's name and the target.
        const std::string subject =
            m_kind == 0
                ? std::string("\\f1_Today's subject: Creation of a pirate fleet")
                : Format("%s %s %s", "\\f1_Today's subject:", DietMeasureName(m_kind), TownName(m_target));
        at = ScreenBlock(subject.c_str(), left, at, width) + 16;
        at = ScreenBlock(Format("\\f1_Because of %s it is proposed that, %s", DietReason(*e).c_str(),
                                DietMeasure(m_kind, m_target).c_str())
                             .c_str(),
                         left, at, width) +
             16;
        at = ScreenBlock("\\f1_Choose one of the following voting possibilities:", left, at, width);
        m_listTop = at + 8;
        DrawVoteRows(left, width, m_tallies);
        return;
    }
    case kVoteCouncil: {
        at = ScreenBlock("\\c\\f1_Voting has begun", left, at, width) + 16;
        std::string text;
        switch (m_kind) {
        case 0:
            text =
                Format("%s to raise an extra tax via %d\\C.", "\\f1_It has been requested,", m_motionAmount);
            break;
        case 1:
            text = Format("%s to enlarge the town's walls.", "\\f1_It has been requested,");
            break;
        case 2:
            text = Format("%s to expand the military by one unit.", "\\f1_It has been requested,");
            break;
        default:
            text = Format("%s to change the taxes per head to %d%%.", "\\f1_It has been requested,",
                          m_motionAmount);
            break;
        }
        at = ScreenBlock(text.c_str(), left, at, width) + 16;
        at = ScreenBlock("\\f1_Choose one of the following voting possibilities:", left, at, width);
        m_listTop = at + 8;
        // Uses the saved counts and needs no event, so unlike the two votes above this one has no
        // lookup that could fail.
        DrawVoteRows(left, width, m_tallies);
        return;
    }
    default:
        DrawResult(left, at, width);
        return;
    }
}
