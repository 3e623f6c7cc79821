// Years of the standard game: once the first years have built the world up, the heap in use
// at the year ends grows by no more than the statistics' yearly records.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "commands/StandardGameFixture.h"

namespace {

uint32_t Years() {
    const char* v = std::getenv("KORVADINE_HEAP_YEARS");
    const long years = v ? std::strtol(v, nullptr, 10) : 0;
    return years > 1 ? static_cast<uint32_t>(years) : 8;
}

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

class HeapGrowthTest : public StandardGameTest {};

TEST_F(HeapGrowthTest, TheHeapLevelsOffOverTheYears) {
    ASSERT_TRUE(dataLoaded);
    ASSERT_TRUE(StartStandardGame(map, 4711));
    const uint32_t years = Years();
    std::vector<size_t> heap;
    for (uint32_t year = 0; year < years; ++year) {
        for (uint32_t day = 0; day < DAYS_PER_YEAR; ++day)
            RunStandardDay();
        heap.push_back(HeapInUse());
        std::printf("year %u: %zu bytes in use, %u ships\n", year + 1, heap.back(),
                    g_FleetManager.shipCapacity);
    }
    // The first years build towns and fleets up. From then on the heap grows only by what the
    // statistics keep of every year for their charts, one record of each town and merchant (some
    // 15 KB a year); a route lost every day would add 35 KB a year more.
    constexpr size_t kFirstSteadyYear = 2;
    const size_t steadyYears = heap.size() - 1 - kFirstSteadyYear;
    ASSERT_GT(steadyYears, 0u);
    const size_t perYear = (heap.back() - std::min(heap.back(), heap[kFirstSteadyYear])) / steadyYears;
    EXPECT_LT(perYear, size_t{40} << 10) << "bytes a year";
    for (size_t y = kFirstSteadyYear + 1; y < heap.size(); ++y)
        EXPECT_LT(heap[y], heap[y - 1] + (size_t{128} << 10)) << "year " << y + 1;
}

} // namespace
