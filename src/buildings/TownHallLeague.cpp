// The town hall's Hanseatic pages: the League's Alderman, candidates and Hanse day, and the
// Alderman's office with the League's tasks and the incidents a Hanse day could be called for.
#include <algorithm>
#include <cstring>

#include "2DLib/FormatPositional.h"
#include "buildings/InfoDialog.h"
#include "buildings/ScreenDrawing.h"
#include "buildings/TownHallParchment.h"
#include "buildings/TownHallText.h"
#include "commands/Session.h"
#include "commands/handlers/OfficeCommands.h"
#include "events/EventQueries.h"
#include "sidemenus/LetterWords.h"
#include "events/EventQueue.h"
#include "world/LeagueAffairs.h"

using namespace townhall;

namespace {

// A day is 256 ticks, since 3584 / 256 = 14. HandleAldermansOffice adds this to the current tick,
// so the search for a free meeting day starts two weeks ahead.
constexpr uint32_t kCallDelay = 3584; // 14 days
constexpr size_t kTopicsShown = 4;
constexpr size_t kTasksShown = 5;
// This is a size in pixels, not a count: a width is divided by it to get the columns of a notice
// box, and a height to get its rows.
constexpr int32_t kColumns = 32;

// The texts for 1 to 5 end in a preposition and a space because the callers put the town name
// directly behind them.
const char* HanseInfoMeasure(uint8_t measure) {
    switch (measure) {
    case 1:
        return "a blockade of ";
    case 2:
        return "a boycott of ";
    case 3:
        return "a large fine on ";
    case 4:
        return "a moderate fine on ";
    case 5:
        return "a small fine on ";
    default:
        return "no action";
    }
}

// The measures 1..5 read as on the Hanse Day's notice; a recommendation also names the pirate fleet.
const char* RecommendedMeasure(uint8_t measure) {
    // Zero has to be caught here, because HanseInfoMeasure would turn it into "no action". Values
    // above 5 are caught too, so that the text ends in "against " and a town name can follow.
    if (measure == 0) return "to create a pirate fleet";
    if (measure > 5) return "no action against ";
    return HanseInfoMeasure(measure);
}

// The sentence is built from the event's raw bytes: the tick of the incident at offset 8, the town
// at 18, the kind of incident at 19, and its details (a good, or the two halves of a name) at 20
// and 21.
std::string TopicLine(const ScheduledEvent& e) {
    const GameDate d = GetDateFromTick(e.U32(8));
    const uint8_t target = e.U8(18);
    const char* town = TownName(target);
    // A town index outside the world marks the pirate topic, which belongs to no town. This test
    // comes before the switch, so the kind byte is not looked at for such a topic.
    if (target >= g_World.townCount)
        return "\\f1_The Hanseatic League is currently being attacked by a huge number of pirates.";
    switch (e.U8(19)) {
    case 0:
        return Format("\\f1_On %d. %s, %s revoked an export tax on %s.", int{d.day}, MonthName(d.month), town,
                      GoodName(e.U8(20)));
    case 1:
        return Format("\\f1_On %d. %s %s revoked the extra tax.", int{d.day}, MonthName(d.month), town);
    case 2:
    case 5:
        return Format("\\f1_Pirates were despatched by %s on %d. %s", town, int{d.day}, MonthName(d.month));
    case 4:
        return Format("\\f1_The Hanseatic Leagues coffers were plundered by %s on %d. %s", town, int{d.day},
                      MonthName(d.month));
    case 6:
        return Format("\\f1_On %d. %s %s plundered the trading offices of %s %s.", int{d.day},
                      MonthName(d.month), town, g_NameLists.GetFirstName(e.U8(20)),
                      g_NameLists.GetFamilyName(e.U8(21)));
    // Kind 3 and kinds above 6 have no sentence. DrawMeetings places rows by index, so such a
    // topic still keeps its row and the ones below do not move up.
    default:
        return "";
    }
}

// Goes from a town index to the position RegionName expects, which is held in the town's letter
// field. A town that cannot be found counts as position 0 and so reads "West".
const char* TownRegion(uint8_t town) {
    const CTown* t = g_World.GetTown(town);
    return CTownHallParchment::RegionName(t ? t->letter : 0);
}

} // namespace

// ---- Hanseatic info ----

void CTownHallParchment::DrawHanseInfo(int32_t x, int32_t y) {
    const int32_t left = x + 50, width = m_size.x - 100;
    // ScreenBlock returns the y below the text it drew. Passing that on as the next start lets the
    // page flow down however many lines each paragraph takes.
    int32_t at = ScreenBlock(AldermanSentence().c_str(), left, y + 200, width) + 8;
    // The heading about nominations appears only while an election is in the event queue, but the
    // candidates below are drawn either way.
    if (const ScheduledEvent* e = FindAldermanElection(g_EventQueue)) {
        const GameDate d = GetDateFromTick(e->due);
        at = ScreenBlock(
            Format("\\f1_The following Lord Mayors have been nominated for the next Alderman election on "
                   "%d. %s %d in %s:",
                   d.day, MonthName(d.month), d.year, TownName(g_World.aldermanSeatTown))
                .c_str(),
            left, at, width);
    }
    AldermanCandidateList list{};
    ListAldermanCandidates(list);
    // The list is built afresh on each draw and compared with the copy kept from the last one, so
    // a redraw is requested only when the candidates have changed. It starts zeroed so that
    // entries left unfilled do not differ by chance.
    if (std::memcmp(&list, m_candidates, sizeof m_candidates) != 0) {
        std::memcpy(m_candidates, &list, sizeof m_candidates);
        Dirty();
    }
    const uint16_t local = g_Session.localMerchantIndex;
    bool listed = false;
    for (int32_t i = 0; i < 4; ++i) {
        // A town index out of range marks an empty slot. Skipping it before the next line means an
        // unused id cannot be mistaken for the local merchant.
        if (list.towns[i] >= g_World.townCount) continue;
        listed = listed || list.ids[i] == local;
        at = ScreenBlock(Format("%s %s %s %s from %s", "\\f1_The", InfoRankAdjective(list.ranks[i]),
                                g_NameLists.GetFirstName(list.firstNames[i]),
                                g_NameLists.GetFamilyName(list.familyNames[i]), TownName(list.towns[i]))
                             .c_str(),
                         left, at, width);
    }
    // A local merchant who is eligible (4 or more) but not among the four drawn slots gets a line
    // of his own. Without the listed flag he could appear twice.
    if (const CMerchant* m = MerchantAt(local); m && m->aldermanEligible >= 4 && !listed)
        at = ScreenBlock(Format("%s %s %s %s from %s", "\\f1_The", InfoRankAdjective(m->GetRank()),
                                g_NameLists.GetFirstName(m->firstName),
                                g_NameLists.GetFamilyName(m->familyName), TownName(m->homeTown))
                             .c_str(),
                         left, at, width);
    const ScheduledEvent* diet = FindHanseDiet(g_EventQueue);
    const uint8_t seen = diet ? 1 : 0;
    // The flag remembers whether a Hanse Day was scheduled at the last draw, so a redraw is
    // requested when one is added or goes away, not on each pass.
    if (seen != m_hanseSeen) Dirty();
    m_hanseSeen = seen;
    if (!diet) return;
    const GameDate d = GetDateFromTick(diet->due);
    const uint8_t target = diet->U8(9);
    // As with the topics, a target outside the town range means the pirate fleet. The notice then
    // uses a fixed matter and reason, names no target town and leaves the measure byte unread.
    const bool town = target < g_World.townCount;
    std::string reason;
    if (!town) {
        reason = "the Hanseatic League has recently been the focus of pirate attacks.";
    } else {
        reason = letters::DietReason(diet->U8(10), GoodName(diet->U8(12)));
    }
    ScreenBlock(
        (Format("\\f1_On %d. %s %d the town of %s will be calling an extraordinary Hanse Day. The matter "
                "under discussion will be %s%s, as ",
                d.day, MonthName(d.month), d.year, TownName(g_World.aldermanSeatTown),
                town ? HanseInfoMeasure(diet->U8(14)) : "the creation of a pirate fleet",
                town ? TownName(target) : "") +
         reason)
            .c_str(),
        left, at + 16, width);
}

// ---- Alderman's office ----

const char* CTownHallParchment::RegionName(uint8_t position) {
    // The bounds are inclusive upper limits tested in rising order, so each line relies on the
    // ones before it. Position 14 gives "Baltic Sea area", 20 gives "North" and 30 gives "Baltic
    // Sea area" again; from 33 on it is "East".
    if (position <= 5) return "West";
    if (position <= 12) return "North Sea area";
    if (position <= 15) return "Baltic Sea area";
    if (position <= 27) return "North";
    if (position <= 32) return "Baltic Sea area";
    return "East";
}

// Returns queue slots, not event pointers, in queue order. The result feeds m_listed, and the slot
// is also what the accept command carries.
std::vector<uint16_t> CTownHallParchment::ListOpenTasks() {
    std::vector<uint16_t> out;
    uint32_t guard = 0;
    // The queue is a chain of slots linked by next. The guard ends the walk after as many steps as
    // the queue has room for, so a chain that loops back on itself cannot hang the page.
    for (uint16_t s = g_EventQueue.GetHead(); s != EVENT_NONE && guard++ < g_EventQueue.GetCapacity();) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(s);
        if (!e) break;
        // A holder index at or beyond merchantCount means nobody has taken the task. The kind test
        // drops tasks for which the text functions have no wording.
        if (e->type == EREIGNIS_ELDERMANNAUFGABE && e->U8(TASK_HOLDER) >= g_World.merchantCount &&
            e->U8(TASK_KIND) < TASK_KIND_COUNT) {
            out.push_back(s);
            if (out.size() == kTasksShown) break;
        }
        s = e->next;
    }
    return out;
}

std::string CTownHallParchment::TaskOfferText(const ScheduledEvent& task) {
    // TASK_DATA counts from the start of the event, while params begins at offset 8, hence the
    // subtraction. What each data byte means depends on the kind of task.
    const uint8_t* data = &task.params[TASK_DATA - 8];
    switch (task.U8(TASK_KIND)) {
    case TASK_FOUND_SETTLEMENT:
        return Format(
            "\\f1_The Hanseatic League intends to create a new trade and production town in the %s. "
            "Negotiations with the prince have already been successfully concluded. Now they are looking "
            "for a town manager to erect the various buildings and build a town wall.",
            RegionName(data[4]));
    // Here data[0] is a town index and goes through TownRegion. The founding task above hands
    // data[4] straight to RegionName, because its site is already a position.
    case TASK_OVERLAND_ROUTE:
        return Format(
            "\\f1_An overland trade route is to be established between two towns in the %s. Your task is "
            "to bring in the necessary raw materials.",
            TownRegion(data[0]));
    case TASK_HUNT_PIRATE:
        return "\\f1_The Hanseatic League is being targeted by a notorious pirate. Your task is to find him "
               "and put "
               "a stop to his activities.";
    case TASK_DESTROY_NEST:
        return "\\f1_The Hanseatic League has managed to establish the approximate position of a pirate's "
               "hideout. "
               "You are to put a stop to the illegal activities there.";
    case TASK_TOWN_IN_NEED:
        return Format(
            "\\f1_A town in the %s is having big supply problems. Your task is to look after this town's "
            "needs and enable it to prosper quickly.",
            TownRegion(data[2]));
    default:
        return "";
    }
}

// Counterpart of TaskOfferText for a task already taken: it gives actual names and the deadline,
// where the offer only hints at a region.
std::string CTownHallParchment::HeldTaskText(const ScheduledEvent& task) {
    const uint8_t* data = &task.params[TASK_DATA - 8];
    const GameDate d = GetDateFromTick(task.U32(TASK_DEADLINE));
    switch (task.U8(TASK_KIND)) {
    case TASK_FOUND_SETTLEMENT: {
        // The new town takes the name of its site; a site beyond the list gives the first name.
        const char* name = TownName(data[4] < 40 ? data[4] : 0);
        return Format(
            "\\f1_Many thanks for taking on this important task.\nThe town will be called %s. The port has "
            "already been constructed. Take building materials to %s and start building the market hall so "
            "that you can store goods for further development.\nYour task is to attract at least 1000 "
            "citizens by %d. %s %d.\n and construct the town wall.",
            name, name, int{d.day}, MonthName(d.month), int{d.year});
    }
    case TASK_OVERLAND_ROUTE:
        return Format(
            "\\f1_Many thanks for accepting the order to construct an overland trade route between %s and "
            "%s.\nTake the building materials to both towns. Supply them to the traders by the town "
            "gates.\nThe overland route must be open by %d. %s %d.",
            TownName(data[0]), TownName(data[1]), int{d.day}, MonthName(d.month), int{d.year});
    case TASK_HUNT_PIRATE:
        return Format(
            "\\f1_Many thanks for offering to go after the notorious pirate %s %s.\nIt is up to you to "
            "decide whether you wish to sink his ship or take him prisoner once you have found him.\nYou "
            "have got to have located and stopped the pirate by %d. %s %d.",
            g_NameLists.GetFirstName(data[2]), g_NameLists.GetFamilyName(data[4]), int{d.day},
            MonthName(d.month), int{d.year});
    case TASK_DESTROY_NEST:
        return Format(
            "\\f1_Many thanks for offering to find the pirates' nest.\nYou have been given a map showing the "
            "approximate position of the hideout.\nYou have got until %d. %s. %d to destroy the pirates "
            "hideaway.",
            int{d.day}, MonthName(d.month), int{d.year});
    case TASK_TOWN_IN_NEED: {
        char text[1024];
        // The numbered placeholders pick arguments by place, because the population is printed
        // before the date but passed last: 1 is the town, 2 to 4 are day, month and year, 5 is the
        // population. That number is stored low byte first, so data[0] = 0xD0 and data[1] = 0x07
        // give 2000.
        FormatPositional(
            text, sizeof text,
            "\\f1_Many thanks for offering to bring the town of %s back to prosperity.\nSupply the town "
            "and build businesses and housing so that the population increases.\nYour aim is to "
            "increase the population there to at least %$5$d people by %$2$d. %$3$s %$4$d.",
            TownName(data[2]), int{d.day}, MonthName(d.month), int{d.year},
            static_cast<int>(data[0] | (data[1] << 8)));
        return text;
    }
    default:
        return "";
    }
}

// Polls the buttons and keeps m_listed, m_selected and m_hover in step with the event queue; the
// Draw methods only read them. Mode 0 is the list of incidents, mode 1 the list of tasks.
void CTownHallParchment::HandleAldermansOffice() {
    const uint16_t local = g_Session.localMerchantIndex;
    // The range check matters when there is no valid local merchant: two equal but out-of-range
    // indices must not count as holding the office.
    const bool alderman = g_World.alderman == local && local < g_World.merchantCount;
    // Anyone but the Alderman is held on the tasks view, even if he lost the office while the
    // meetings view was open.
    if (!alderman) m_pageMode = 1;
    auto switchView = [&] {
        if (m_pageMode == 1) {
            m_pageMode = 0;
            m_selected = kNoPick;
        } else {
            m_pageMode = 1;
            m_selected = 0;
            m_lastTaskKind = 0;
        }
        // Both views share m_listed, with incident slots in one and task slots in the other. It is
        // emptied on a switch so that slots of one sort are not read as the other.
        m_listed.clear();
        m_hover = kNoPick;
        Dirty();
    };
    m_second.SetVisible(alderman);
    // The button names the view it leads to, not the one on display.
    m_second.SetText(m_pageMode == 1 ? "Meetings" : "Tasks");
    m_second.Enable(alderman);
    // The click is handled before the mode is tested below, so the new view's list and buttons are
    // set up in the same call.
    if (alderman && m_second.WasClicked()) switchView();

    if (m_pageMode == 0) {
        m_previous.SetVisible(false);
        m_next.SetVisible(false);
        std::vector<uint16_t> topics = ListDietTopics(g_EventQueue);
        if (topics.size() > kTopicsShown) topics.resize(kTopicsShown);
        if (topics != m_listed) {
            m_listed = topics;
            // A selection that still lies within the new list is kept by its index; one that now
            // lies past the end is dropped.
            if (m_selected >= m_listed.size()) m_selected = kNoPick;
            Dirty();
        }
        const ScheduledEvent* topic =
            m_selected < m_listed.size() ? g_EventQueue.GetEvent(m_listed[m_selected]) : nullptr;
        // The sanctions need a town to act against. For the pirate topic they are hidden, and the
        // confirm button alone remains, offering the fleet.
        const bool town = topic && topic->U8(18) < g_World.townCount;
        for (CQuorlenButton& b : m_sanction) {
            b.SetVisible(town);
            b.Enable(town);
        }
        m_confirm.SetVisible(topic != nullptr);
        m_confirm.Enable(topic != nullptr);
        m_confirm.SetText(town ? "Boycott" : "Pirate fleet");
        // Polled in this order; only one can be clicked in a frame.
        static const int32_t kOrder[6] = {0, 1, 2, 3, -1, 4};
        // Turns a sanction button into the measure number sent. Button 1 sends 5, a small fine,
        // and button 4 sends 1, a blockade, while button 0 sends 6, which reads as no action. The
        // missing 2, a boycott, comes from the confirm button.
        static const uint32_t kMeasure[5] = {6, 5, 4, 3, 1};
        for (int32_t k : kOrder) {
            CQuorlenButton& b = k < 0 ? m_confirm : m_sanction[k];
            if (!b.IsVisible() || !b.WasClicked()) continue;
            if (topic) {
                const uint32_t measure = k < 0 ? (town ? 2u : 0u) : kMeasure[k];
                const uint32_t tick =
                    FindFreeMeetingDay(g_EventQueue, g_World.tick + kCallDelay, g_World.aldermanSeatTown);
                // The command must be built before the selection is cleared on the next line,
                // because m_selected is the index that finds the topic's slot.
                g_Session.SendCommand(MakeCallDietCommand(tick, m_listed[m_selected], measure));
                m_selected = kNoPick;
            } else if (k < 0) {
                switchView();
            }
            m_hover = kNoPick;
            Dirty();
            break;
        }
        return;
    }

    for (CQuorlenButton& b : m_sanction)
        b.SetVisible(false);
    // A merchant may not pick a second task while he holds one. His list is left empty, which
    // hides the offer buttons below, and DrawTasks shows the held task instead.
    const bool holds = FindAldermanTaskOfMerchant(g_EventQueue, local) != EVENT_NONE;
    const std::vector<uint16_t> tasks = holds ? std::vector<uint16_t>{} : ListOpenTasks();
    if (tasks != m_listed) {
        m_listed = tasks;
        m_selected = 0;
        // When the list changes, indexes shift, so the selection is found again by task kind. With
        // kinds 1, 3, 4 and 3 selected, losing the first task moves the selection from index 1 to
        // 0. If the kind is gone, the first task is selected.
        for (size_t i = 0; i < m_listed.size(); ++i)
            if (g_EventQueue.GetEvent(m_listed[i])->U8(TASK_KIND) == m_lastTaskKind) {
                m_selected = static_cast<uint8_t>(i);
                break;
            }
        Dirty();
    }
    const bool any = !m_listed.empty();
    m_confirm.SetText("Accept order");
    m_confirm.SetVisible(any);
    m_confirm.Enable(any);
    m_previous.SetVisible(any);
    m_next.SetVisible(any);
    m_previous.Enable(m_listed.size() >= 2);
    m_next.Enable(m_listed.size() >= 2);
    if (!any) return;
    const uint8_t n = static_cast<uint8_t>(m_listed.size());
    // n is at least 1 here because an empty list has already returned, so the remainders below
    // never divide by zero.
    if (m_selected >= n) m_selected = 0;
    if (m_next.WasClicked()) {
        m_selected = static_cast<uint8_t>((m_selected + 1) % n);
        Dirty();
    } else if (m_previous.WasClicked()) {
        // Adding n - 1 steps back without going below zero: with three tasks, index 0 becomes (0 +
        // 3 - 1) % 3 = 2.
        m_selected = static_cast<uint8_t>((m_selected + n - 1) % n);
        Dirty();
    }
    m_lastTaskKind = g_EventQueue.GetEvent(m_listed[m_selected])->U8(TASK_KIND);
    if (m_confirm.WasClicked()) {
        // The list is not changed here. The task drops out on a later call, once the queue shows a
        // merchant as its holder.
        g_Session.SendCommand(MakeTakeAldermanTaskCommand(local, m_listed[m_selected]));
        m_hover = kNoPick;
        Dirty();
    }
}

int32_t CTownHallParchment::DrawMeetings(int32_t x, int32_t y) {
    const int32_t left = x + 50, width = m_size.x - 100;
    if (m_listed.empty())
        return ScreenBlock("\\f1_Nothing special has been happening of late.", left, y + 196, width);
    const int32_t at =
        ScreenBlock("\\f1_A Hanse Day could be called due to the following events:", left, y + 196, width);
    m_listTop = at + 8;
    for (size_t i = 0; i < m_listed.size(); ++i) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(m_listed[i]);
        // A skipped event leaves a gap, since the row's position comes from i. Each row has room
        // for two lines of text.
        if (!e) continue;
        const uint32_t ink = i == m_selected ? kRowSelected : i == m_hover ? kRowHovered : kScreenInk;
        ScreenBlock(TopicLine(*e).c_str(), left, m_listTop + static_cast<int32_t>(i) * 2 * kTextRow, width,
                    ink);
    }
    if (m_selected < m_listed.size())
        if (const ScheduledEvent* e = g_EventQueue.GetEvent(m_listed[m_selected])) {
            // The high bit of the first-name byte also chooses the form of the career title: 0
            // when it is set, 1 otherwise. The whole byte is still passed to the name lookup.
            const uint8_t first = e->U8(13);
            const uint8_t target = e->U8(18);
            ScreenBlock(
                Format("\\f1_%s %s %s %s %s from %s recommends %s%s.", "The", InfoRankAdjective(e->U8(16)),
                       InfoCareerTitle((first & 0x80) ? 0 : 1, e->U8(17)), g_NameLists.GetFirstName(first),
                       g_NameLists.GetFamilyName(e->U8(14)), TownName(e->U8(15)),
                       RecommendedMeasure(e->U8(12)), target < g_World.townCount ? TownName(target) : "")
                    .c_str(),
                left, y + 372, width);
        }
    return y + 372;
}

int32_t CTownHallParchment::DrawTasks(int32_t x, int32_t y) {
    const int32_t left = x + 50, width = m_size.x - 100;
    const int32_t columns = width / kColumns;
    const uint16_t local = g_Session.localMerchantIndex;
    const uint16_t held = FindAldermanTaskOfMerchant(g_EventQueue, local);
    // With no task held the slot is EVENT_NONE, and the code counts on GetEvent giving null for
    // it. This branch must come before the empty-list test, because the list is also empty while a
    // task is held.
    if (const ScheduledEvent* task = g_EventQueue.GetEvent(held)) {
        // A held task whose kind is out of range has no text of its own. It still counts as held,
        // so the merchant sees this refusal and no new offers.
        if (task->U8(TASK_KIND) >= TASK_KIND_COUNT)
            return ScreenBlock(
                "\\f1_It is probably best if you don't take on any more new contracts after your last "
                "disaster.",
                left, y + 212, width);
        const RECT in = DrawNoticeBox(left, y + 212, columns, 8);
        return ScreenBlock(HeldTaskText(*task).c_str(), in.left, in.top + 16, in.right - in.left);
    }
    if (m_listed.empty())
        return ScreenBlock(
            "\\f1_The Hanseatic League has no contracts on offer right now so that you can be put forward "
            "for the Alderman elections.",
            left, y + 212, width);
    const CMerchant* m = MerchantAt(local);
    // From 4 upward the merchant already qualifies as a candidate, so the heading no longer
    // promises that a task will make him one.
    const int32_t at =
        ScreenBlock(m && m->aldermanEligible >= 4
                        ? "\\f1_You may choose one of the following tasks:"
                        : "\\f1_You can choose between the following orders, each will allow you to be "
                          "put forward as candidate for Alderman:",
                    left, y + 212, width);
    // The box gives way to the buttons below it when the heading takes more lines.
    const int32_t rows = std::clamp((y + 446 - (at + 8)) / kColumns, 3, 6);
    const RECT in = DrawNoticeBox(left, at + 8, columns, rows);
    // The list is not empty here, so size() - 1 cannot wrap around. The minimum keeps a selection
    // beyond the end on the last task.
    const ScheduledEvent* task =
        g_EventQueue.GetEvent(m_listed[std::min<size_t>(m_selected, m_listed.size() - 1)]);
    return task ? ScreenBlock(TaskOfferText(*task).c_str(), in.left, in.top + 16, in.right - in.left) : at;
}

void CTownHallParchment::DrawAldermansOffice(int32_t x, int32_t y) {
    if (m_pageMode == 0)
        DrawMeetings(x, y);
    else
        DrawTasks(x, y);
}
