// The data of the statistics charts: the catalogue, the time axis, the value axis, the
// balance ranges and the builders that turn the statistics history into series and tables.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "2DLib/ScreenList.h"
#include "commands/Session.h"
#include "commands/StatHistory.h"
#include "fleet/FleetManager.h"
#include "sidemenus/LetterComposer.h"
#include "sidemenus/StatisticsParchment.h"
#include "world/Goods.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

// Indexed by the chart number, which the switches and ranges below spell out as plain figures, so
// the order must not change. Titles ending in a space get a town or good appended by the builders.
// Entry 15 is the one used as a format string, with its %s filled in RebuildChart; a percent sign
// elsewhere would be shown as it stands.
const StatChartEntry g_StatChartCatalogue[kStatCharts] = {
    {"population", "population of the town"},
    {"covering requirement", "covering requirement in "},
    {"quality of life", "quality of life in "},
    {"export balance", "export balance in "},
    {"production", "production in "},
    {"stock", "stock in "},
    {"residents", "number of residents of the towns "},
    {"population", "number of residents"},
    {"movement of ship's", "incoming ships"},
    {"production", "production of "},
    {"stock", "stock of "},
    {"overview", "balance"},
    {"wealth", "company value"},
    {"ships", "ship data"},
    {"production", "total goods production"},
    {"Goods Supply", "Goods supply in %s"},
    {"value of company", "value of the merchant companies"},
    {"loading capacity", "ship's loading capacity"},
    {"popularity", "popularity of traders"},
    {"consumption", "goods consumed in "},
    {"overview of goods", "overview of goods for "},
    {"consumption", "consumption of goods "},
    {"number of workers", "number of workers"},
    {"sailors", "number of sailors"},
    {"ships", "number of ships"},
    {"business", "number of cottage industries"},
    {"houses", "number of houses"},
    {"social standing", "social standing in "},
};

// Runs parallel to the catalogue, one kind per chart. RebuildChart takes the least height of the
// value axis from it: kind 0 reaches at least 2000 and kind 2 at least 1000.
const uint8_t g_StatAxisKind[kStatCharts] = {1, 5, 5, 5, 0, 0, 5, 1, 3, 0, 0, 2, 2, 0,
                                             0, 6, 2, 0, 6, 0, 0, 0, 1, 1, 3, 4, 4, 6};

namespace {

// February has 28 days in each year; the calendar arithmetic below knows no leap years.
const uint8_t kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Gives "" for a town out of range or without a name, never null, so the result can be appended to
// a title or handed to strcmp unchecked.
const char* TownName(uint32_t t) {
    return t < g_World.townCount && t < NAME_TOWN_SLOTS && g_NameLists.townNameOf[t]
               ? g_NameLists.townNameOf[t]
               : "";
}

// Any period above 2 means the yearly chain. The chains hold their newest snapshot at the front,
// which the builders rely on when they fill the plot from the right.
const std::deque<TownStatSnapshot>* TownChain(uint16_t period) {
    switch (period) {
    case 0:
        return &g_StatHistory.daily;
    case 1:
        return &g_StatHistory.weekly;
    case 2:
        return &g_StatHistory.monthly;
    default:
        return &g_StatHistory.yearly;
    }
}

// Points and first point with data of a line chart window.
void Window(uint16_t period, size_t made, uint32_t& points, uint32_t& first) {
    // Days, weeks and months have a fixed width, and a short history sits at the right edge: 10
    // recorded weeks give 24 points with the first data at point 14. The yearly chart instead has
    // as many points as there are years, up to kStatMaxPoints, and starts at 0.
    static const uint32_t counts[3] = {30, 24, 24};
    if (period >= 3) {
        points = static_cast<uint32_t>(std::min<size_t>(made, kStatMaxPoints));
        first = 0;
        return;
    }
    points = counts[period];
    first = made < points ? points - static_cast<uint32_t>(made) : 0;
}

// Null when the snapshot holds fewer towns than asked for; callers have to test it.
const TownStatEntry* TownIn(const TownStatSnapshot& s, uint32_t town) {
    return town < s.towns.size() ? &s.towns[town] : nullptr;
}

// A merchant's records of the period, newest first.
std::vector<const MerchantStatRecord*> Records(const CStatHistoryNode& n, uint16_t period, uint32_t count) {
    // The pointers lead into the node's own arrays, so the result is good only while the node
    // stays unchanged.
    std::vector<const MerchantStatRecord*> out;
    auto ring = [&](const MerchantStatRecord* r, uint32_t size, uint32_t newest) {
        // Adding size before subtracting k keeps the unsigned index from going below zero: in a
        // ring of 30 with the newest at 2, k = 5 reads entry 27. The bound on k stops the walk
        // after one full turn, so no record is returned twice.
        for (uint32_t k = 0; k < count && k < size; ++k)
            out.push_back(&r[(newest + size - k) % size]);
    };
    switch (period) {
    case 0:
        ring(n.daily, STAT_NODE_DAYS, n.dayPosition);
        break;
    case 1:
        ring(n.weekly, STAT_NODE_WEEKS, n.weekPosition);
        break;
    case 2:
        ring(n.monthly, STAT_NODE_MONTHS, n.monthPosition);
        break;
    default:
        // The yearly list is no ring; it already runs from the newest to the oldest and is simply
        // cut off at count.
        for (size_t k = 0; k < n.yearly.size() && k < count; ++k)
            out.push_back(&n.yearly[k]);
        break;
    }
    return out;
}

// The range test comes before the cast to 16 bits, so a large number cannot be cut down to some
// other merchant's index.
CStatHistoryNode* NodeOf(uint32_t merchant) {
    return merchant < g_World.merchantCount ? g_StatHistory.FindNode(static_cast<uint16_t>(merchant))
                                            : nullptr;
}

std::string ShortName(uint32_t merchant) {
    if (merchant >= g_World.merchantCount) return std::string();
    const CMerchant& m = g_World.merchants[merchant];
    // A name text of the merchant's own goes before the one from the name lists. Johann Wulf
    // becomes "J. Wulf"; without a first name the family name stands alone, and an invalid
    // merchant gives an empty string.
    const char* first = m.firstNameText ? m.firstNameText : g_NameLists.GetFirstName(m.firstName);
    const char* family = m.familyNameText ? m.familyNameText : g_NameLists.GetFamilyName(m.familyName);
    std::string s;
    if (first && *first) s = std::string(1, first[0]) + ". ";
    return s + (family ? family : "");
}

// Picks the figure a competition chart plots from one record. Company value and total reputation
// are cut off at 0. The default serves chart 27, whose home reputation may be negative and is
// lifted afterwards by BuildCompetitionChart.
float CompetitionValue(uint16_t chart, const MerchantStatRecord& r) {
    switch (chart) {
    case 16:
        return std::max(r.companyValue, 0.0f);
    case 17:
        return static_cast<float>(r.valueG);
    case 18:
        return std::max(r.totalReputation, 0.0f);
    case 22:
        return static_cast<float>(r.kontorWorkers);
    case 23:
        return static_cast<float>(r.valueI);
    case 24:
        return static_cast<float>(r.valueH);
    case 25:
        return static_cast<float>(r.excessWarehouses);
    case 26:
        return static_cast<float>(r.kontorStaff);
    default:
        return r.homeReputation;
    }
}

// The format must hold exactly one conversion for a double, as nothing checks it at run time.
// Results are cut at 63 characters.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
std::string FormatInt(const char* format, int64_t value) {
    char text[64];
    // The cast makes the argument match %lld whatever type int64_t is on the platform.
    std::snprintf(text, sizeof text, format, static_cast<long long>(value));
    return text;
}

} // namespace

// Walks from the right edge to the left, stepping the date back before each label is written. The
// result has one entry per point, including those without text, so label k belongs to point k. The
// month is counted from 0 and printed from 1.
std::vector<StatAxisLabel> BuildTimeLabels(uint32_t period, uint32_t points, uint32_t day, uint32_t month,
                                           uint32_t year, uint32_t dayOfYear, uint32_t daysPlayed,
                                           float xStep, int32_t labelWidth) {
    std::vector<StatAxisLabel> labels(points);
    month %= 12;
    // The rightmost point is the period before today.
    int32_t d = static_cast<int32_t>(day), m = static_cast<int32_t>(month), y = static_cast<int32_t>(year);
    // Takes off the days since the last full week of play, then divides by seven: day 100 of the
    // year after 45 days played gives (100 - 3) / 7 = 13. The loop steps back first, so the
    // rightmost label reads 12.
    int32_t week = static_cast<int32_t>((dayOfYear - daysPlayed % 7) / 7);
    int32_t distance = 0;
    bool first = true;
    for (uint32_t n = 0; n < points; ++n) {
        const uint32_t k = points - 1 - n;
        char text[16] = {};
        bool thinned = false;
        switch (period) {
        case 0:
            // Going back from the 1st leads to the last day of the month before: from 1 March d
            // falls to 0, m becomes 1 and d becomes 28. Only days divisible by five get a text,
            // such as "25.2.".
            if (--d < 1) {
                m = (m + 11) % 12;
                d = kMonthLengths[m];
            }
            if (d % 5 == 0) std::snprintf(text, sizeof text, "%d.%d.", d, m + 1);
            break;
        case 1:
            // Week numbers run from 1 to 52, so going back from week 1 gives 52.
            if (--week < 1) week = 52;
            std::snprintf(text, sizeof text, "%02d.", week);
            thinned = true;
            break;
        case 2:
            m = (m + 11) % 12;
            std::snprintf(text, sizeof text, "%c", MonthShortWord(static_cast<uint32_t>(m))[0]);
            break;
        default:
            --y;
            std::snprintf(text, sizeof text, "%04d", y);
            thinned = true;
            break;
        }
        labels[k].text = text;
        // An empty text marks a point without a label. Weeks and years are decided again by the
        // thinning below.
        labels[k].drawn = text[0] != 0;
        if (thinned) {
            // Weeks and years are too wide to be written at each point, so a label is drawn once
            // the distance from the last drawn one reaches its width. With a step of 20 and a
            // width of 50 the distances seen are 20, 40 and 60, so one label in three is drawn,
            // counted from the right.
            if (first || distance >= labelWidth) {
                labels[k].drawn = true;
                distance = 0;
            } else {
                labels[k].drawn = false;
            }
            first = false;
            distance += static_cast<int32_t>(std::lround(xStep));
        }
    }
    return labels;
}

// Tries base times 1, 2, 5, 10, 20, 50 and so on until two lines of the axis lie more than one and
// a half font heights apart. With base 1, scale 0.1 and a font height of 12, a step of 100 gives
// 10 pixels, too little for the 18 needed, and 200 gives 20, so 200 is returned.
int32_t StatLabelStep(int32_t base, float scale, int32_t fontHeight) {
    static const int32_t factors[3] = {1, 2, 5};
    int64_t magnitude = 1;
    for (int32_t guard = 0; guard < 40; ++guard) {
        const int64_t step = base * factors[guard % 3] * magnitude;
        if (static_cast<float>(step) * scale > 1.5f * static_cast<float>(fontHeight))
            return static_cast<int32_t>(step);
        if (guard % 3 == 2) magnitude *= 10;
        // A tiny or zero scale would never reach the distance; the search then ends with the first
        // step above a thousand million, whatever its spacing.
        if (step > 1000000000) return static_cast<int32_t>(step);
    }
    // Reached when the step cannot grow, as with a base of 0, which is then returned unchanged.
    return base;
}

// Works out the dates in the title of the balance. Period 0 covers the 30 days up to yesterday,
// while the others cover 3, 6 or 12 whole months and leave out the current one. Months count from
// 0 on the way in and out.
void StatBalanceRange(uint32_t balancePeriod, uint32_t day, uint32_t month, uint32_t year, StatDate& from,
                      StatDate& to) {
    month %= 12;
    if (balancePeriod == 0) {
        // From 30 days before today to yesterday.
        auto back = [&](uint32_t days, StatDate& out) {
            // Subtracts the days first and then borrows whole months until the day is valid. On 10
            // March, 30 days back gives -20, and adding February's 28 gives 8 February; yesterday
            // is 9 March, so the range holds 30 days with both ends counted.
            int32_t d = static_cast<int32_t>(day) - static_cast<int32_t>(days);
            int32_t m = static_cast<int32_t>(month), y = static_cast<int32_t>(year);
            while (d < 1) {
                m = (m + 11) % 12;
                // Arriving at December means the turn of the year was crossed.
                if (m == 11) --y;
                d += kMonthLengths[m];
            }
            out = StatDate{static_cast<uint32_t>(d), static_cast<uint32_t>(m), static_cast<uint32_t>(y)};
        };
        back(30, from);
        back(1, to);
        return;
    }
    static const uint32_t months[4] = {0, 3, 6, 12};
    // Entry 0 only keeps the index equal to the period, since period 0 has returned above. Periods
    // beyond 3 are treated as 3.
    const uint32_t n = months[std::min<uint32_t>(balancePeriod, 3)];
    int32_t last = static_cast<int32_t>(month) - 1, lastYear = static_cast<int32_t>(year);
    if (last < 0) {
        last += 12;
        --lastYear;
    }
    to = StatDate{kMonthLengths[last], static_cast<uint32_t>(last), static_cast<uint32_t>(lastYear)};
    // The last month counts as one of the n, hence the + 1. In February with n = 3, last is 0 for
    // January and firstMonth is -2, which becomes 10: the range runs from 1 November of the year
    // before to 31 January.
    int32_t firstMonth = last - static_cast<int32_t>(n) + 1, firstYear = lastYear;
    while (firstMonth < 0) {
        firstMonth += 12;
        --firstYear;
    }
    from = StatDate{1, static_cast<uint32_t>(firstMonth), static_cast<uint32_t>(firstYear)};
}

// Fills one legend row; an index of 7 or more is ignored and a long value is cut to the row's
// buffer. The count follows the highest row written and never shrinks here, so RebuildChart has to
// reset it before a builder runs.
void CStatisticsParchment::SetLegend(uint32_t i, const char* label, const std::string& value, uint8_t type) {
    if (i >= 7) return;
    m_legendLabels[i] = label;
    std::snprintf(m_legendValues[i], sizeof m_legendValues[i], "%s", value.c_str());
    m_legendTypes[i] = type;
    m_legendCount = std::max(m_legendCount, i + 1);
}

// Builds the charts that draw on the town snapshots. It lists the wanted series as plans, fills
// them from the chain in one pass and finally lifts the charts that can go below zero. The values
// stay in the units of the history; RebuildChart turns them into pixels afterwards.
void CStatisticsParchment::BuildTownChart() {
    // Town charts have no daily view. The change is written back to the member, so the weekly
    // period remains set afterwards.
    if (m_period == 0) m_period = 1;
    ShowPeriodButtons(false);
    const std::deque<TownStatSnapshot>& chain = *TownChain(m_period);
    size_t made = chain.size();
    Window(m_period, made, m_pointCount, m_firstPoint);
    // One year gives a single point, from which no line can be drawn. The point count is cleared
    // so that the scaling in RebuildChart finds nothing to do.
    if (m_period == 3 && made < 2) {
        m_pointCount = 0;
        return;
    }
    const uint16_t c = m_chart;
    if (c <= 5) {
        static const char* const classes[4] = {"rich citizens", "wealthy citizens", "poor people", "Beggars"};
        // The legend shows the newest weekly snapshot whichever period is plotted; without one the
        // labels stay and the values are empty.
        const TownStatEntry* e =
            g_StatHistory.weekly.empty() ? nullptr : TownIn(g_StatHistory.weekly.front(), chosenTown);
        for (uint32_t k = 0; k < 4; ++k)
            SetLegend(k, classes[k], e ? FormatInt("%lld", e->population[k]) : std::string());
    }
    if (c >= 7 && c <= 10) BuildRangeLegend();
    if (c == 20) BuildGoodsInTownLegend();
    bool anyTown = false, anyGood = false;
    for (int k = 0; k < 4; ++k) {
        anyTown |= townSlots[k] < g_World.townCount;
        anyGood |= goodsSlots[k] < STAT_GOODS;
    }
    // Leaves the chart without title or series if either set of slots is entirely empty, even for
    // a chart that reads only the other set. The legend has been filled by then and stays.
    if (!anyTown || !anyGood) return;
    m_title = g_StatChartCatalogue[c].title;
    const bool townTitle = c <= 5 || c == 19;
    // The catalogue text of chart 0 lacks the trailing space that the other town titles have.
    if (c == 0) m_title += " ";
    if (townTitle) m_title += TownName(chosenTown);
    if (c == 9 || c == 10 || c == 21) m_title += GoodsWord(chosenGood);
    if (c == 20) m_title += std::string(GoodsWord(chosenGood)) + " in " + TownName(chosenTown);
    // The series and what each shows.
    struct Plan {
        uint32_t colour, id;
        // -1 marks the zero line, which reads no data. In chart 20 the kinds 0 to 3 choose stock,
        // production, consumption and trade balance; elsewhere it is 0 and the chart number
        // decides.
        int kind; // what a point reads
    };
    std::vector<Plan> plans;
    if (c == 0)
        for (uint32_t k = 0; k < 4; ++k)
            plans.push_back({m_colours[k], k, 0});
    else if (c == 1 || c == 2) {
        for (uint32_t k = 0; k < 3; ++k)
            plans.push_back({m_colours[k], k, 0});
        // The white zero line must be the last series, because the lifting at the end takes it
        // from the back of the list.
        plans.push_back({0xFFFFFFFFu, 0, -1});
    } else if (c == 3 || c == 4 || c == 5 || c == 19) {
        for (uint32_t k = 0; k < 4; ++k)
            if (goodsSlots[k] < STAT_GOODS) plans.push_back({m_colours[k], goodsSlots[k], 0});
        if (c == 3) plans.push_back({0xFFFFFFFFu, 0, -1});
    } else if (c == 7 || c == 8 || c == 9 || c == 10 || c == 21) {
        // Empty slots add no series, so series and slot numbers can differ; with slots 0 and 2
        // filled, series 1 carries the colour of slot 2.
        for (uint32_t k = 0; k < 4; ++k)
            if (townSlots[k] < g_World.townCount) plans.push_back({m_colours[k], townSlots[k], 0});
    } else if (c == 20) {
        for (uint32_t k = 0; k < 4; ++k)
            plans.push_back({m_colours[k], chosenGood, static_cast<int>(k)});
    }
    // Legend button k names what series slot k shows; the charts of one town's classes and the
    // good's chart name their fixed series.
    static const char* const classCaptions[4] = {"rich people", "wealthy people", "poor people", "beggars"};
    static const char* const goodCaptions[4] = {"", "producktion", "consumption", "imp- and exports"};
    for (uint32_t k = 0; k < 4; ++k) {
        if (c == 0)
            m_captions[k] = classCaptions[k];
        else if (c == 1 || c == 2)
            m_captions[k] = k < 3 ? classCaptions[k] : "";
        else if (c == 20)
            m_captions[k] = k == 0 ? GoodsWord(chosenGood) : goodCaptions[k];
        else if (c == 3 || c == 4 || c == 5 || c == 19)
            m_captions[k] = goodsSlots[k] < STAT_GOODS ? GoodsWord(goodsSlots[k]) : "";
        else
            m_captions[k] = townSlots[k] < g_World.townCount ? TownName(townSlots[k]) : "";
    }
    m_series.assign(plans.size(), StatSeries{});
    for (size_t s = 0; s < plans.size(); ++s) {
        m_series[s].colour = plans[s].colour;
        m_series[s].id = plans[s].id;
    }
    for (uint32_t n = 0; n < m_pointCount && n < chain.size(); ++n) {
        // The chain starts with the newest snapshot, which belongs at the right edge: with 24
        // points, n = 0 fills point 23.
        const uint32_t point = m_pointCount - 1 - n;
        const TownStatSnapshot& snap = chain[n];
        for (size_t s = 0; s < plans.size(); ++s) {
            if (plans[s].kind < 0) continue;
            const uint32_t id = plans[s].id;
            // In charts 7 to 10 and 21 a series stands for a town, so its id picks the entry. In
            // the others the id is a class or a good, and the one chosen town supplies the data.
            const TownStatEntry* e = TownIn(snap, c >= 7 && c <= 21 && c != 19 && c != 20 ? id : chosenTown);
            if (!e) continue;
            // Only the charts from 7 on read this value. The limit keeps an unset good, which lies
            // outside the range, from indexing past the arrays.
            const uint32_t good = std::min<uint32_t>(c >= 7 ? chosenGood : id, STAT_GOODS - 1);
            float v = 0;
            switch (c) {
            case 0:
                v = static_cast<float>(e->population[id]);
                break;
            case 1:
                // The cast reads the stored value as a signed 16-bit number, so 0xFFF6 becomes -10
                // instead of 65526. Charts 1 and 2 share the array: entries 3 to 5 hold the
                // requirement and 0 to 2 the quality of life.
                v = static_cast<float>(static_cast<int16_t>(e->values[3 + id]));
                break;
            case 2:
                v = static_cast<float>(static_cast<int16_t>(e->values[id]));
                break;
            case 3:
                v = static_cast<float>(e->valuesD[std::min<uint32_t>(id, STAT_GOODS - 1)]);
                break;
            case 4:
                v = static_cast<float>(e->production[std::min<uint32_t>(id, STAT_GOODS - 1)]);
                break;
            case 5:
                v = static_cast<float>(e->stock[std::min<uint32_t>(id, STAT_GOODS - 1)]);
                break;
            case 19:
                v = static_cast<float>(e->consumption[std::min<uint32_t>(id, STAT_GOODS - 1)]);
                break;
            case 7:
                v = static_cast<float>(e->population[0]) + e->population[1] + e->population[2] +
                    e->population[3];
                break;
            case 8:
                v = static_cast<float>(e->eventCounter);
                break;
            case 9:
                v = static_cast<float>(e->production[good]);
                break;
            case 10:
                v = static_cast<float>(e->stock[good]);
                break;
            case 21:
                v = static_cast<float>(e->consumption[good]);
                break;
            case 20: {
                // The order must match the plan's kind and the captions of chart 20. The balance
                // goes in without its sign, so imports and exports both raise the curve.
                const int32_t values[4] = {e->stock[good], e->production[good], e->consumption[good],
                                           std::abs(e->valuesD[good])};
                v = static_cast<float>(std::max(values[plans[s].kind], plans[s].kind < 3 ? 0 : values[3]));
                break;
            }
            default:
                break;
            }
            m_series[s].values[point] = v;
        }
    }
    // Charts with a zero line move their curves up so that negative values stay on the plot.
    if (c == 1 || c == 2 || c == 3) {
        float lowest = 0, highest = 0;
        // The bound s + 1 leaves out the zero line, which has no data of its own.
        for (size_t s = 0; s + 1 < m_series.size(); ++s)
            for (uint32_t k = 0; k < m_pointCount; ++k) {
                lowest = std::min(lowest, m_series[s].values[k]);
                highest = std::max(highest, m_series[s].values[k]);
            }
        float offset = 0;
        // The export balance keeps its zero line in any case. With a lowest value of -40 the
        // curves rise by 40; with none below zero and a highest of 200 they rise by 20, a tenth;
        // with nothing but zeros they rise by 100.
        if (c == 3)
            offset = lowest < 0 ? -lowest : highest > 0 ? highest * 0.1f : 100.0f;
        else if (lowest < 0)
            offset = -lowest;
        // Charts 1 and 2 without negative values need no zero line, so the series added for it is
        // removed again.
        if (offset == 0) {
            m_series.pop_back();
        } else {
            for (StatSeries& s : m_series)
                for (uint32_t k = 0; k < m_pointCount; ++k)
                    s.values[k] += offset;
            for (uint32_t k = 0; k < m_pointCount; ++k)
                m_series.back().values[k] = offset;
        }
    }
}

// Finds the largest and smallest value among the towns over the plotted time for charts 7 to 10.
// The chart number minus 7 picks the labels below, so no other chart may call it.
void CStatisticsParchment::BuildRangeLegend() {
    // The snapshots of the window: the yearly chain for the whole playing time, else the months.
    const std::deque<TownStatSnapshot>* chain = TownChain(m_period);
    size_t count = 24;
    if (m_period >= 3) {
        count = kStatMaxPoints;
        // Before the first year is complete the yearly chain is empty, and the last 24 months
        // stand in for it.
        if (chain->empty()) {
            chain = &g_StatHistory.monthly;
            count = 24;
        }
    }
    const uint16_t c = m_chart;
    const uint32_t good = std::min<uint32_t>(chosenGood, STAT_GOODS - 1);
    const auto valueOf = [&](const TownStatEntry& e) -> double {
        switch (c) {
        case 7:
            return static_cast<double>(e.population[0]) + e.population[1] + e.population[2] + e.population[3];
        case 8:
            return e.eventCounter;
        case 9:
            return e.production[good];
        default:
            return e.stock[good];
        }
    };
    // Starting at 0 means that a world of zeros has no largest town. The smallest starts above any
    // expected value, or at 0 when there is no snapshot to compare.
    double largest = 0, smallest = chain->empty() ? 0 : static_cast<double>(INT32_MAX);
    uint32_t largestTown = UINT32_MAX, smallestTown = UINT32_MAX;
    for (size_t n = 0; n < chain->size() && n < count; ++n) {
        const TownStatSnapshot& snap = (*chain)[n];
        for (uint32_t t = 0; t < snap.towns.size(); ++t) {
            const double v = valueOf(snap.towns[t]);
            // Strict comparison leaves a tie with the first one met: the newest snapshot, and
            // within it the lowest town number.
            if (v > largest) {
                largest = v;
                largestTown = t;
            }
            // A town that makes none of the good is not the smallest producer.
            if (c == 9 && v <= 0) continue;
            if (v < smallest) {
                smallest = v;
                smallestTown = t;
            }
        }
    }
    // With no producer at all the starting value would still be in place and would be printed as
    // an amount.
    if (c == 9 && smallestTown == UINT32_MAX) smallest = 0;
    const auto amount = [&](double v) -> std::string {
        switch (c) {
        case 7:
            return Format("%.0f inhabitants", v);
        case 8:
            return Format("%.0f ships", v);
        case 9:
            // Goods from GOOD_SWORD on are stored in tenths of a piece: 35 reads as 3.5 pieces for
            // production, while the stock branch below divides whole numbers and shows 3.
            if (good >= GOOD_SWORD) return Format("%.1f pieces", v / 10);
            return IsBarrelGood(good) ? Format("%.1f barrels", v / kBarrelUnits)
                                      : Format("%.1f load", v / kLoadUnits);
        default: {
            const int64_t whole = static_cast<int64_t>(v);
            if (good >= GOOD_SWORD) return FormatInt("%lld pieces", whole / 10);
            return IsBarrelGood(good) ? FormatInt("%lld barrel", whole / kBarrelUnits)
                                      : FormatInt("%lld load", whole / kLoadUnits);
        }
        }
    };
    static const char* const kLabels[4][2] = {
        {"largest town", "smallest town"},
        {"highest value", "lowest value"},
        {"largest production", "smallest production"},
        {"largest amount of goods in stock", "smallest amount of goods in stock"}};
    const auto townName = [](uint32_t t) { return std::string(t < g_World.townCount ? TownName(t) : ""); };
    // Name and amount take two rows each, the amount under an empty label. A town that was not
    // found has the number UINT32_MAX, which yields an empty name.
    SetLegend(0, kLabels[c - 7][0], townName(largestTown));
    SetLegend(1, "", amount(largest));
    SetLegend(2, kLabels[c - 7][1], townName(smallestTown));
    SetLegend(3, "", amount(smallest));
}

// Fills five rows for the chosen good from the newest weekly snapshot, whichever period is
// plotted. Without a snapshot for the town the rows show 0.
void CStatisticsParchment::BuildGoodsInTownLegend() {
    const TownStatEntry* e =
        g_StatHistory.weekly.empty() ? nullptr : TownIn(g_StatHistory.weekly.front(), chosenTown);
    const uint32_t good = std::min<uint32_t>(chosenGood, STAT_GOODS - 1);
    const bool barrels = IsBarrelGood(good);
    const int64_t unit = barrels ? kBarrelUnits : kLoadUnits;
    const char* word = barrels ? "barrel" : "load";
    const int64_t balance = e ? e->valuesD[good] : 0;
    // The signed balance is split over two rows, one of which is always 0: -4000 gives 0 for
    // imports and 4000 for exports.
    const int64_t figures[5] = {e ? e->stock[good] : 0, e ? e->production[good] : 0,
                                e ? e->consumption[good] : 0, balance > 0 ? balance : 0,
                                balance < 0 ? -balance : 0};
    static const char* const kLabels[5] = {"goods in stock", "production", "consumption", "imports",
                                           "exports"};
    for (uint32_t k = 0; k < 5; ++k) {
        char text[48];
        // The division of whole numbers drops a started barrel or load, so small amounts read as
        // 0.
        std::snprintf(text, sizeof text, "%lld %s", static_cast<long long>(figures[k] / unit), word);
        SetLegend(k, kLabels[k], text);
    }
}

// Compares up to four merchants in one figure per record. The legend is written first and averages
// over all nodes of the history, so it stays when no merchant is chosen and the function returns
// early.
void CStatisticsParchment::BuildCompetitionChart() {
    if (m_period == 0) m_period = 1;
    ShowPeriodButtons(false);
    m_title = g_StatChartCatalogue[m_chart].title;
    if (m_chart == 27) m_title += TownName(chosenTown);
    // The legend: averages over every trader of the history.
    uint32_t nodes = 0;
    int64_t value = 0, ships = 0, capacity = 0, offices = 0, businesses = 0;
    for (const CStatHistoryNode& n : g_StatHistory.nodes) {
        const MerchantStatRecord& r = n.weekly[n.weekPosition % STAT_NODE_WEEKS];
        ++nodes;
        // Values are summed in units of 64 and multiplied back for the legend, which makes the
        // average a multiple of 64: a lone trader worth 1000 counts 15 and is shown as 960.
        value += static_cast<int64_t>(r.companyValue / 64);
        ships += r.valueH;
        // The capacity is summed in eighths and brought back below: 40000 and 24000 give 5000 +
        // 3000, an average of 4000, and 4000 * 8 / 2000 = 16 loads.
        capacity += r.valueG / 8;
        offices += r.kontorCount;
        businesses += r.excessWarehouses;
    }
    // Avoids dividing by zero while the history has no nodes.
    const int64_t div = nodes ? nodes : 1;
    SetLegend(0, "competing traders", FormatInt("%lld traders", nodes), 5);
    SetLegend(1, "average value of companies", FormatInt("%lld", value / div * 64), 1);
    SetLegend(2, "average number of ships", FormatInt("%lld ships", ships / div), 5);
    SetLegend(3, "average loading capacity", FormatInt("%lld load", capacity / div * 8 / 2000), 5);
    SetLegend(4, "average number of trading offices", FormatInt("%lld trading offices", offices / div), 5);
    SetLegend(5, "average number of businesses", FormatInt("%lld businesses", businesses / div), 5);
    bool any = false;
    for (uint8_t m : merchantSlots)
        any |= m < g_World.merchantCount;
    if (!any) return;
    size_t made = m_period == 1   ? g_StatHistory.weeksRecorded
                  : m_period == 2 ? g_StatHistory.monthsRecorded
                                  : 0;
    if (m_period == 3) {
        // The yearly window is as long as the shortest yearly list of any trader, not just of
        // those chosen, so a newcomer shortens the chart. SIZE_MAX left over means there are no
        // nodes, and becomes 0.
        made = SIZE_MAX;
        for (const CStatHistoryNode& n : g_StatHistory.nodes)
            made = std::min(made, n.yearly.size());
        if (made == SIZE_MAX) made = 0;
    }
    Window(m_period, made, m_pointCount, m_firstPoint);
    for (uint32_t k = 0; k < 4; ++k) {
        const uint8_t m = merchantSlots[k];
        // The caption is set before the slot is tested, so an empty slot also clears the text of
        // its button.
        m_captions[k] = m < g_World.merchantCount ? ShortName(m) : std::string();
        if (m >= g_World.merchantCount) continue;
        StatSeries s;
        s.colour = m_colours[k];
        s.id = m;
        // A merchant without a node still gets a series, keeping colours and captions in step; it
        // just receives no records.
        if (const CStatHistoryNode* n = NodeOf(m)) {
            const std::vector<const MerchantStatRecord*> records = Records(*n, m_period, m_pointCount);
            for (size_t r = 0; r < records.size() && r < m_pointCount; ++r)
                s.values[m_pointCount - 1 - r] = CompetitionValue(m_chart, *records[r]);
        }
        m_series.push_back(s);
    }
    if (m_chart == 27) {
        float lowest = 0;
        for (const StatSeries& s : m_series)
            for (uint32_t k = 0; k < m_pointCount; ++k)
                lowest = std::min(lowest, s.values[k]);
        // Lifts the curves together by the lowest value, so that distances between merchants are
        // kept: with a lowest of -5, -5 becomes 0 and 10 becomes 15. No zero line is drawn here,
        // unlike in the town charts.
        if (lowest < 0)
            for (StatSeries& s : m_series)
                for (uint32_t k = 0; k < m_pointCount; ++k)
                    s.values[k] -= lowest;
    }
}

// Draws charts 12 to 14 for the local player, with four series for the company's value and one for
// the others. If the player has no valid index or no node, only the title is set.
void CStatisticsParchment::BuildCompanyChart() {
    ShowPeriodButtons(true);
    m_title = g_StatChartCatalogue[m_chart].title;
    const uint32_t me = g_Session.localMerchantIndex;
    if (me >= g_World.merchantCount) return;
    const CStatHistoryNode* node = NodeOf(me);
    if (!node) return;
    static const char* const captions12[4] = {"value of company", "debts", "volume of trade", "cash"};
    const uint32_t seriesCount = m_chart == 12 ? 4 : 1;
    for (uint32_t k = 0; k < 4; ++k)
        m_captions[k] = k < seriesCount ? (m_chart == 12   ? captions12[k]
                                           : m_chart == 13 ? "capacity"
                                                           : "production")
                                        : "";
    size_t made = m_period == 0   ? STAT_NODE_DAYS
                  : m_period == 1 ? g_StatHistory.weeksRecorded
                  : m_period == 2 ? g_StatHistory.monthsRecorded
                                  : node->yearly.size();
    // Replaces the ring's full size by the days really recorded, at most the 30 that the daily
    // window holds, so early in the game the line starts further right.
    if (m_period == 0) made = std::min<size_t>(g_StatHistory.dayCounter, 30);
    Window(m_period, made, m_pointCount, m_firstPoint);
    m_series.assign(seriesCount, StatSeries{});
    for (uint32_t k = 0; k < seriesCount; ++k)
        m_series[k].colour = m_colours[k];
    const std::vector<const MerchantStatRecord*> records = Records(*node, m_period, m_pointCount);
    for (size_t r = 0; r < records.size() && r < m_pointCount; ++r) {
        const MerchantStatRecord& rec = *records[r];
        const uint32_t point = m_pointCount - 1 - static_cast<uint32_t>(r);
        if (m_chart == 12) {
            // The order follows captions12. The volume of trade is the sum of four counters.
            // Negative figures are plotted as 0, since this chart has no zero line.
            const float values[4] = {
                rec.companyValue, rec.counter3,
                static_cast<float>(rec.counter14) + rec.counter15 + rec.counter5 + rec.counter4, rec.cash};
            for (uint32_t k = 0; k < 4; ++k)
                m_series[k].values[point] = std::max(values[k], 0.0f);
        } else if (m_chart == 13) {
            m_series[0].values[point] = static_cast<float>(rec.valueG);
        } else {
            m_series[0].values[point] = rec.kontorGoods;
        }
    }
    // The legend describes the newest daily record, so its figures do not depend on the period
    // being plotted.
    const MerchantStatRecord& today = node->daily[node->dayPosition % STAT_NODE_DAYS];
    const CMerchant& m = g_World.merchants[me];
    if (m_chart == 12) {
        SetLegend(0, "value of company", today.companyValue > 0 ? Format("%.0f", today.companyValue) : "0",
                  1);
        SetLegend(1, "number of ships", FormatInt("%lld", today.valueH), 5);
        SetLegend(2, "number of workers",
                  FormatInt("%lld", static_cast<int64_t>(today.valueI) + today.kontorWorkers), 5);
        SetLegend(3, "number of trading posts", FormatInt("%lld", today.kontorCount), 5);
        SetLegend(4, "number of workshops", FormatInt("%lld", today.excessWarehouses), 5);
    } else if (m_chart == 13) {
        // The fleet as it is now: crews, captains, how full and how sound its ships are.
        int32_t captains = 0, workload = 0, condition = 0, crew = 0;
        // Fills the four variables by reference, starting from the merchant's first ship. They
        // describe the present fleet and can differ from the daily record, which supplies the
        // labour costs.
        g_FleetManager.SumShipChain(m.firstShip, captains, workload, condition, crew);
        SetLegend(0, "ships", FormatInt("%lld", m.shipCount), 5);
        SetLegend(1, "total capacity", FormatInt("%lld", m.fleetCapacity / 2000), 3);
        SetLegend(2, "sailors", FormatInt("%lld", crew), 5);
        SetLegend(3, "captains", FormatInt("%lld", captains), 5);
        SetLegend(4, "daily labour costs", FormatInt("%lld", today.counter2), 1);
        SetLegend(5, "median workload", FormatInt("%lld", workload), 4);
        SetLegend(6, "median condition", FormatInt("%lld", condition), 4);
    } else {
        SetLegend(0, "daily production", Format("%.0f", today.kontorGoods / 200), 2);
        SetLegend(1, "daily production value", Format("%.0f", today.kontorGoodsValue), 1);
        SetLegend(2, "number of business", FormatInt("%lld", today.excessWarehouses), 5);
        SetLegend(3, "local trading tax", FormatInt("%lld", today.counter6), 1);
        SetLegend(4, "number of workers", FormatInt("%lld", today.kontorWorkers), 5);
        SetLegend(5, "labour cost", FormatInt("%lld", today.counter1), 1);
    }
}

// Fills the twenty texts of the balance sheet, whose positions are fixed. They are created empty
// at the start, so the early returns still leave a table of full size.
void CStatisticsParchment::BuildBalanceTable() {
    m_balance.assign(20, std::string());
    StatDate from, to;
    StatBalanceRange(static_cast<uint32_t>(m_balancePeriod), g_World.day, g_World.month, g_World.year, from,
                     to);
    char title[96];
    std::snprintf(title, sizeof title, "from %u. %s %u to %u. %s %u", from.day, MonthShortWord(from.month),
                  from.year, to.day, MonthShortWord(to.month), to.year);
    m_title = title;
    const CStatHistoryNode* node = NodeOf(g_Session.localMerchantIndex);
    if (!node) return;
    // These counts have to match the ranges of StatBalanceRange, or the sums would not cover the
    // dates in the title. Period 0 adds up daily records, the others monthly ones.
    static const uint32_t counts[4] = {30, 3, 6, 12};
    const uint32_t count = counts[std::clamp(m_balancePeriod, 0, 3)];
    const std::vector<const MerchantStatRecord*> records =
        Records(*node, m_balancePeriod == 0 ? 0 : 2, count);
    if (records.empty()) return;
    double sold = 0, purchased = 0;
    int64_t sums[16] = {};
    for (const MerchantStatRecord* r : records) {
        sold += r->counter4;
        purchased += r->counter5;
        // Puts the counters into the order of the table rows. The zeros at 3 and 9 keep the places
        // of sales and purchases, which are summed separately in sold and purchased; 14 and 15
        // merely fill the array.
        const int32_t fields[16] = {r->counters7to13[2],
                                    r->counters7to13[3],
                                    r->counters7to13[0],
                                    0,
                                    r->counter14,
                                    r->counters7to13[4],
                                    r->counters7to13[5],
                                    r->counter1 + r->counter2,
                                    r->counters7to13[1],
                                    0,
                                    r->counter6,
                                    r->counter15,
                                    r->counters7to13[6],
                                    r->counter16,
                                    0,
                                    0};
        for (int i = 0; i < 16; ++i)
            sums[i] += fields[i];
    }
    // The records run from newest to oldest, so front is the latest company value and back the
    // earliest one in the range.
    m_balance[0] = Format("%.0f", records.front()->companyValue);
    m_balance[1] = Format("%.0f", records.back()->companyValue);
    m_balance[2] = FormatInt("%lld", sums[0]);
    m_balance[3] = FormatInt("%lld", sums[1]);
    m_balance[4] = FormatInt("%lld", sums[2]);
    m_balance[5] = Format("%.0f", sold);
    m_balance[6] = FormatInt("%lld", sums[4]);
    m_balance[7] = FormatInt("%lld", sums[5]);
    m_balance[8] = FormatInt("%lld", sums[6]);
    // Adds up rows 4 to 8 of the table. Rows 2 and 3 are shown but do not count as income.
    const int64_t income = sums[2] + static_cast<int64_t>(sold) + sums[4] + sums[5] + sums[6];
    m_balance[9] = FormatInt("%lld", income);
    m_balance[10] = FormatInt("%lld", sums[7]);
    m_balance[11] = FormatInt("%lld", sums[8]);
    m_balance[12] = Format("%.0f", purchased);
    m_balance[13] = FormatInt("%lld", sums[10]);
    m_balance[14] = FormatInt("%lld", sums[11]);
    // Two sums share this row; both enter the expenditure below separately.
    m_balance[15] = FormatInt("%lld", sums[12] + sums[13]);
    const int64_t expenditure =
        sums[7] + sums[8] + static_cast<int64_t>(purchased) + sums[10] + sums[11] + sums[12] + sums[13];
    m_balance[16] = FormatInt("%lld", expenditure);
    // Negative when more was spent than earned.
    m_balance[17] = FormatInt("%lld", income - expenditure);
    char on[48];
    std::snprintf(on, sizeof on, "on %u. %s %u", from.day, MonthShortWord(from.month), from.year);
    m_balance[18] = on;
    std::snprintf(on, sizeof on, "on %u. %s %u", to.day, MonthShortWord(to.month), to.year);
    m_balance[19] = on;
}

// Lists the towns by name with their inhabitants. The rows come from the newest weekly snapshot,
// while the total is taken from the towns as they are now, so the two need not agree within a
// week. Before the first snapshot the rows use the present figures too.
void CStatisticsParchment::BuildResidentsTable() {
    m_title = g_StatChartCatalogue[m_chart].title;
    m_residents.clear();
    m_residentsTotal = 0;
    const TownStatSnapshot* snap = g_StatHistory.weekly.empty() ? nullptr : &g_StatHistory.weekly.front();
    std::vector<uint8_t> order;
    for (uint32_t t = 0; t < g_World.townCount && t < NAME_TOWN_SLOTS; ++t) {
        order.push_back(static_cast<uint8_t>(t));
        m_residentsTotal +=
            g_World.towns[t].population > 0 ? static_cast<uint32_t>(g_World.towns[t].population) : 0;
    }
    // Compares the names byte by byte; towns with equal names keep the order of their numbers.
    std::stable_sort(order.begin(), order.end(),
                     [](uint8_t a, uint8_t b) { return std::strcmp(TownName(a), TownName(b)) < 0; });
    for (uint8_t t : order) {
        double people = 0;
        if (snap) {
            if (const TownStatEntry* e = TownIn(*snap, t)) {
                // Each class is read as a signed number before widening, so a stored 0xFFFFFFFF
                // counts as -1 and not as four thousand million. A negative sum is shown as 0.
                const int64_t sum = static_cast<int64_t>(static_cast<int32_t>(e->population[0])) +
                                    static_cast<int32_t>(e->population[1]) +
                                    static_cast<int32_t>(e->population[2]) +
                                    static_cast<int32_t>(e->population[3]);
                people = sum > 0 ? static_cast<double>(sum) : 0;
            }
        } else {
            people = std::max<int64_t>(g_World.towns[t].population, 0);
        }
        m_residents.emplace_back(t, Format("%.0f inhabitants", people));
    }
}

// Rebuilds the whole page for m_chart. The state is cleared first because several builders return
// early and would leave parts of the last chart behind. Then one builder runs, and its values are
// scaled to pixels before the buttons are set.
void CStatisticsParchment::RebuildChart() {
    m_series.clear();
    m_pointCount = 0;
    m_firstPoint = 0;
    m_xStep = 0;
    m_legendCount = 0;
    std::fill(std::begin(m_legendTypes), std::end(m_legendTypes), uint8_t{0});
    for (std::string& c : m_captions)
        c.clear();
    m_balance.clear();
    m_residents.clear();
    m_title.clear();
    const uint16_t c = m_chart;
    for (CQuorlenButton& b : m_balancePeriodButtons)
        b.SetVisible(c == kStatBalanceChart);
    // The order matters: the tables and the supply page are taken out before the ranges, and
    // whatever is left over goes to the town charts.
    if (c == kStatResidentsChart)
        BuildResidentsTable();
    else if (c == kStatBalanceChart)
        BuildBalanceTable();
    else if (c >= 12 && c <= 14)
        BuildCompanyChart();
    else if (c == kStatSupplyChart) {
        char title[96];
        std::snprintf(title, sizeof title, g_StatChartCatalogue[c].title, TownName(m_officeTown));
        m_title = title;
    } else if ((c >= 16 && c <= 18) || c >= 22)
        BuildCompetitionChart();
    else
        BuildTownChart();
    // Must follow the builders, since these three pages have no time axis to switch.
    if (c == kStatBalanceChart || c == kStatResidentsChart || c == kStatSupplyChart)
        for (CQuorlenButton& b : m_periodButtons)
            b.SetVisible(false);
    // The yearly view needs two years to draw a line, the same limit at which BuildTownChart gives
    // up.
    m_periodButtons[3].Enable(c != kStatBalanceChart && g_StatHistory.yearly.size() > 1);
    // A plot of n points has n - 1 gaps: 460 pixels and 24 points give a step of 20. Fewer than
    // two points give 0 and avoid a division by zero.
    m_xStep =
        m_pointCount >= 2 ? static_cast<float>(m_plotWidth) / static_cast<float>(m_pointCount - 1) : 0.0f;
    const uint8_t kind = g_StatAxisKind[c];
    // A least maximum keeps small figures from filling the whole plot. Charts 1 and 2 have axis
    // kind 5, so they reach their own limits of 110 and 150 at the end of the chain.
    float maximum = kind == 0 ? 2000.0f : kind == 2 ? 1000.0f : c == 1 ? 110.0f : c == 2 ? 150.0f : 1.0f;
    for (const StatSeries& s : m_series)
        for (uint32_t k = 0; k < m_pointCount; ++k)
            maximum = std::max(maximum, s.values[k]);
    // The highest value takes 95 percent of the height: with 200 pixels and a maximum of 2000 the
    // scale is 0.095, and 1000 is drawn at 95.
    m_scale = maximum > 0 ? static_cast<float>(m_plotHeight) * 0.95f / maximum : 1.0f;
    // From here on the series hold pixel heights. Scaling them a second time would be wrong, so a
    // change in size or data needs a full rebuild; the original figures are found again through
    // m_scale.
    for (StatSeries& s : m_series)
        for (uint32_t k = 0; k < m_pointCount; ++k)
            s.values[k] *= m_scale;
    m_title += " ";
    // Reads the captions set by the builders, so it has to run after them.
    ShowChoiceButtons();
    // The history's new-data flags belong to the game; the parchment notes the day it built on.
    m_builtDay = g_World.tick / TICKS_PER_DAY;
    Invalidate();
    g_ScreenList.InvalidateRect(RECT{GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()});
}

// Prepares the shared choice list and opens it. The list is given the addresses of output and
// m_choiceResult, so output must not be a local variable of the caller; it has to last as long as
// the list may write to it.
void CStatisticsParchment::OpenChoice(uint16_t kind, std::vector<uint8_t> entries, bool none,
                                      uint8_t* output) {
    m_choice.kind = kind;
    m_choice.entries = std::move(entries);
    m_choice.sortValues.clear();
    m_choice.noneRow = none;
    m_choice.output = output;
    // Cleared before opening, so that the answer to an earlier list is not taken for this one.
    m_choiceResult = 0;
    m_choice.result = &m_choiceResult;
    m_choice.Open();
}

// Opens the list that fits the series of this chart and returns whether there was one. The slot
// must be from 0 to 3, as it indexes the slot arrays directly.
bool CStatisticsParchment::ChooseSeries(int32_t slot) {
    const uint16_t c = m_chart;
    auto heldElsewhere = [slot](const uint8_t* slots, uint8_t v) {
        // Skipping its own slot keeps the present choice in the list. With goods 2, 5 and 7
        // chosen, slot 1 is offered 5 again, but not 2 or 7.
        for (int32_t k = 0; k < 4; ++k)
            if (k != slot && slots[k] == v) return true;
        return false;
    };
    auto anyElsewhere = [slot](const uint8_t* slots, uint32_t limit) {
        // Decides whether the list has a row for none: a slot may be emptied only while another
        // one is filled, so the chart does not lose its last series.
        for (int32_t k = 0; k < 4; ++k)
            if (k != slot && slots[k] < limit) return true;
        return false;
    };
    std::vector<uint8_t> entries;
    if (c == 3 || c == 4 || c == 5 || c == 19) {
        for (uint8_t g = 0; g < 24; ++g)
            if (!heldElsewhere(goodsSlots, g)) entries.push_back(g);
        OpenChoice(CHOICE_GOODS, std::move(entries), anyElsewhere(goodsSlots, 24), &goodsSlots[slot]);
        return true;
    }
    if (c == 7 || c == 8 || c == 9 || c == 10 || c == 21) {
        for (uint32_t t = 0; t < g_World.townCount; ++t)
            if (!heldElsewhere(townSlots, static_cast<uint8_t>(t)))
                entries.push_back(static_cast<uint8_t>(t));
        OpenChoice(CHOICE_TOWN, std::move(entries), anyElsewhere(townSlots, g_World.townCount),
                   &townSlots[slot]);
        return true;
    }
    if ((c >= 16 && c <= 18) || (c >= 22 && c <= 27)) {
        // Counts down from the highest number; testing before the decrement lets the unsigned
        // counter end cleanly at 0, even with no merchants. Merchants with bit 0x10 in aiKind are
        // not offered.
        for (uint32_t m = g_World.merchantCount; m-- > 0;) {
            const CMerchant& trader = g_World.merchants[m];
            if ((trader.aiKind & 0x10) != 0 || heldElsewhere(merchantSlots, static_cast<uint8_t>(m)))
                continue;
            entries.push_back(static_cast<uint8_t>(m));
        }
        OpenChoice(CHOICE_TRADER, std::move(entries), anyElsewhere(merchantSlots, g_World.merchantCount),
                   &merchantSlots[slot]);
        return true;
    }
    // This chart shows one good in four series, so the choice replaces chosenGood whatever the
    // slot, and there is no row for none.
    if (c == 20) {
        for (uint8_t g = 0; g < 24; ++g)
            entries.push_back(g);
        OpenChoice(CHOICE_GOODS, std::move(entries), false, &chosenGood);
        return true;
    }
    // The remaining charts have fixed series, and the caller learns that no list was opened.
    return false;
}

void CStatisticsParchment::ShowChoiceButtons() {
    const uint16_t c = m_chart;
    const bool goodsSeries = c == 3 || c == 4 || c == 5 || c == 19;
    const bool townSeries = c == 7 || c == 8 || c == 9 || c == 10 || c == 21;
    const bool traderSeries = (c >= 16 && c <= 18) || (c >= 22 && c <= 27);
    const bool line = c != kStatBalanceChart && c != kStatResidentsChart && c != kStatSupplyChart;
    const bool listOpen = m_choice.IsListOpen();
    for (int32_t k = 0; k < 4; ++k) {
        CQuorlenButton& b = m_legendButtons[k];
        // In chart 20 only the first legend button can be used, as it alone names the good; the
        // other three series are fixed.
        const bool shown = line && (goodsSeries || townSeries || traderSeries || (c == 20 && k == 0));
        b.SetVisible(shown);
        // While a list is open the buttons stay visible but disabled, so a second choice cannot
        // start over the first.
        b.Enable(shown && !listOpen);
        b.SetText(m_captions[k].empty() ? " " : m_captions[k].c_str());
    }
    // Chart 20 depends on a town and a good; the name button takes the town, because the good is
    // already chosen through the first legend button.
    const bool nameTown = c <= 5 || c == 19 || c == 20 || c == 27;
    const bool nameGood = c == 9 || c == 10 || c == 21;
    m_nameButton.SetVisible(nameTown || nameGood);
    m_nameButton.Enable((nameTown || nameGood) && !listOpen);
    m_nameButton.SetText(nameTown ? TownName(chosenTown) : nameGood ? GoodsWord(chosenGood) : " ");
}
