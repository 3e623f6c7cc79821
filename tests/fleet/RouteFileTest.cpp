/*
 * Checks how automatic trade routes are saved to and loaded from packed files under
 * save/AutoRoute. Ring builds a circular chain of stops in the global route store, SaveRouteFile
 * writes it from any of its stops, and LoadRouteFile returns a separate array with its length in
 * count. The other tests feed in bad names, damaged files and a broken ring, and expect a refusal
 * with count at 0 or no file written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/ByteStream.h"
#include "commands/Compressor.h"
#include "fleet/AutoRoute.h"
#include "fleet/RouteFile.h"
#include "support/TempDir.h"

namespace {
class RouteFileTest : public ::testing::Test {
protected:
    void SetUp() override { g_RouteStore.Free(); }
    void TearDown() override { g_RouteStore.Free(); }
    // The tests use relative paths and one counts the files below the current folder, so each has
    // to start in an empty one.
    TempDir dir;

    // A ring of stops in towns 1..n; the first-stop mark on position `first`.
    static std::vector<uint16_t> Ring(int n, int first) {
        // Town, amount and price differ from stop to stop and sit in a different column each time,
        // so swapped stops or shifted columns can't pass unnoticed. Prices are negative to check
        // that the sign survives. A first of -1 leaves the ring without a mark.
        std::vector<uint16_t> r;
        for (int i = 0; i < n; ++i) {
            const uint16_t s = g_RouteStore.AllocStop();
            g_RouteStore.stops[s].town = static_cast<uint8_t>(i + 1);
            g_RouteStore.stops[s].amount[i % 24] = 1000 * (i + 1);
            g_RouteStore.stops[s].price[i % 24] = -(i + 7);
            r.push_back(s);
        }
        // The modulo closes the ring; a single stop points to itself.
        for (int i = 0; i < n; ++i)
            g_RouteStore.stops[r[i]].next = r[(i + 1) % n];
        if (first >= 0) g_RouteStore.stops[r[first]].flags = ROUTESTOP_FIRST | ROUTESTOP_REPAIR;
        return r;
    }

    static void WritePacked(const std::string& name, const std::vector<uint8_t>& raw) {
        std::vector<uint8_t> packed(raw.size() + 4);
        CCompressor c;
        packed.resize(c.Pack(raw.data(), packed.data(), static_cast<uint32_t>(raw.size())));
        TempDir::Write("save/AutoRoute/" + name + ".rou", std::string(packed.begin(), packed.end()));
    }
};

TEST_F(RouteFileTest, RoundTripStartsAtTheFirstStop) {
    struct Case {
        int n, first, savedFrom;
        int expectStart;
    };
    // With four stops and the mark on position 2, the file starts there whether saved from 0 or 3,
    // giving towns 3, 4, 1, 2. Without a mark it starts at the stop passed in.
    const Case cases[] = {{4, 2, 0, 2}, {4, 2, 3, 2}, {3, -1, 1, 1}, {1, 0, 0, 0}};
    for (const Case& c : cases) {
        g_RouteStore.Free();
        const auto ring = Ring(c.n, c.first);
        ASSERT_TRUE(g_RouteStore.SaveRouteFile(ring[c.savedFrom], "Baltic run"));
        uint16_t count = 0;
        auto loaded = g_RouteStore.LoadRouteFile("Baltic run", count);
        ASSERT_TRUE(loaded);
        // Fatal, because the loop below indexes the loaded array up to c.n.
        ASSERT_EQ(count, c.n);
        for (int k = 0; k < c.n; ++k) {
            const AutoRouteStop& orig = g_RouteStore.stops[ring[(c.expectStart + k) % c.n]];
            const AutoRouteStop& got = loaded[k];
            // Loaded links are positions in the array, not indices of the store, and the last one
            // leads back to 0.
            EXPECT_EQ(got.next, (k + 1) % c.n);
            EXPECT_EQ(got.town, orig.town);
            EXPECT_EQ(got.flags, orig.flags);
            EXPECT_EQ(0, std::memcmp(got.order, orig.order, sizeof got.order));
            EXPECT_EQ(0, std::memcmp(got.price, orig.price, sizeof got.price));
            EXPECT_EQ(0, std::memcmp(got.amount, orig.amount, sizeof got.amount));
        }
    }
    EXPECT_TRUE(std::filesystem::exists("save/AutoRoute/Baltic run.rou"));
}

TEST_F(RouteFileTest, BadNamesAreRefusedOnSaveAndLoad) {
    const auto ring = Ring(2, 0);
    ASSERT_TRUE(g_RouteStore.SaveRouteFile(ring[0], "good"));
    // Where two reasons apply, the separator comes before the dots: "../good" reports Separator. A
    // backslash and a drive colon count as separators too.
    const struct {
        std::string name;
        RouteNameCheck why;
    } cases[] = {
        {"", RouteNameCheck::Empty},
        {std::string(33, 'a'), RouteNameCheck::TooLong},
        {"../good", RouteNameCheck::Separator},
        {"..", RouteNameCheck::DotDot},
        {"a..b", RouteNameCheck::DotDot},
        {"sub\\good", RouteNameCheck::Separator},
        {"sub/good", RouteNameCheck::Separator},
        {"C:good", RouteNameCheck::Separator},
        {"tab\there", RouteNameCheck::ControlCharacter},
        {"nl\n", RouteNameCheck::ControlCharacter},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckRouteName(c.name.c_str()), c.why) << c.name;
        EXPECT_STRNE(GetRouteNameMessage(c.why), "") << c.name;
        EXPECT_FALSE(g_RouteStore.SaveRouteFile(ring[0], c.name.c_str())) << c.name;
        // Starts at a value other than 0 to prove that a refused load resets it.
        uint16_t count = 7;
        EXPECT_FALSE(g_RouteStore.LoadRouteFile(c.name.c_str(), count)) << c.name;
        EXPECT_EQ(count, 0) << c.name;
    }
    EXPECT_FALSE(g_RouteStore.SaveRouteFile(ring[0], nullptr));
    // 32 characters is the longest name allowed; the 33 above are one too many.
    EXPECT_EQ(CheckRouteName(std::string(32, 'a').c_str()), RouteNameCheck::Ok);
    // Bytes outside ASCII are negative where char is signed, so a plain comparison with the space
    // character would wrongly take them for control characters.
    EXPECT_EQ(CheckRouteName("Lübeck - Riga"), RouteNameCheck::Ok);
    // Nothing was written beside the good file or outside the folder.
    size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator("."))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST_F(RouteFileTest, DamagedFilesLoadNothing) {
    std::vector<uint8_t> threeStops(3 * ROUTE_STOP_SIZE, 0);
    WritePacked("ok", threeStops);
    uint16_t count = 0;
    EXPECT_TRUE(g_RouteStore.LoadRouteFile("ok", count));
    EXPECT_EQ(count, 3);

    // One byte over two stops: the unpacked size has to be a whole multiple of ROUTE_STOP_SIZE.
    WritePacked("odd", std::vector<uint8_t>(2 * ROUTE_STOP_SIZE + 1, 0));
    WritePacked("empty", {});
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    TempDir::Write("save/AutoRoute/garbage.rou", std::string("\x10\x00\x00\x00garbage!", 12));
    TempDir::Write("save/AutoRoute/huge.rou", std::string("\xFF\xFF\xFF\x3F\x01\x02\x03\x04", 8));
    TempDir::Write("save/AutoRoute/short.rou", std::string("\x01", 1));
    {
        // A valid stream cut short.
        std::vector<uint8_t> raw(10 * ROUTE_STOP_SIZE);
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = static_cast<uint8_t>(i * 7 + i / 13);
        std::vector<uint8_t> packed(raw.size() + 4);
        CCompressor c;
        packed.resize(c.Pack(raw.data(), packed.data(), static_cast<uint32_t>(raw.size())));
        // The unpacked data would be ten whole stops, so the missing half of the stream is the
        // only thing wrong with this file.
        packed.resize(packed.size() / 2);
        TempDir::Write("save/AutoRoute/cut.rou", std::string(packed.begin(), packed.end()));
    }
    for (const char* name : {"odd", "empty", "garbage", "huge", "short", "cut", "missing"}) {
        count = 5;
        EXPECT_FALSE(g_RouteStore.LoadRouteFile(name, count)) << name;
        EXPECT_EQ(count, 0) << name;
    }
    // Loading never touches the store.
    EXPECT_EQ(g_RouteStore.stopCount, 0);
}

TEST_F(RouteFileTest, BrokenRingIsNotSaved) {
    const auto ring = Ring(3, 0);
    // The chain now runs 0, 1, 2, 1, 2 and never returns to its start. A walk that only waits for
    // the first stop would not end, so saving must notice this and leave no file behind.
    g_RouteStore.stops[ring[2]].next = ring[1];
    EXPECT_FALSE(g_RouteStore.SaveRouteFile(ring[0], "broken"));
    EXPECT_FALSE(std::filesystem::exists("save/AutoRoute/broken.rou"));
    EXPECT_FALSE(g_RouteStore.SaveRouteFile(ROUTE_STOP_NONE, "none"));
}
} // namespace
