/*
 * Checks how the table of graphics entry points is bound to a library and released again.
 * LoadGraphicsLibrary loads a file and binds it, BindGraphicsLibrary binds a module the caller
 * already holds, and UnloadGraphicsLibrary empties the slots. The fixture unloads before and after
 * a test, because the slots and the current module are global. One real library and one foreign
 * one, which lacks all the names, cover success and failure; missing names are read from the
 * captured stderr.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "2DLib/GraphicsBinding.h"
#include "Library.h"

namespace {

// The macro expands to a string literal, which the compiler joins with the file name.
const char* const kLibrary = KORVADINE_GAME_DIR "/rynblit.dll";

// A module that exports none of the entry points.
const char* const kForeignLibrary = "libc.so.6";

class GraphicsBindingTest : public testing::Test {
protected:
    void SetUp() override {
        // SDL's dummy driver lets the video system start without a display.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        UnloadGraphicsLibrary();
    }
    void TearDown() override {
        // The library is released while the video system is still running.
        UnloadGraphicsLibrary();
        // Calls to SDL_InitSubSystem are counted, so only a successful one may be paired with a
        // quit.
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    static int32_t BoundCount() {
        int32_t bound = 0;
        for (const GraphicsEntry& e : g_GraphicsEntries) {
            void* p = nullptr;
            // The slot is the untyped address of a function pointer, so its bytes are copied out
            // instead of being read through a cast pointer.
            std::memcpy(&p, e.slot, sizeof p);
            bound += p != nullptr;
        }
        return bound;
    }

    // The names reported as missing, one per message line.
    static std::multiset<std::string> MissingNames(const std::string& captured) {
        // A multiset keeps duplicates, so a name reported twice can be noticed.
        std::multiset<std::string> names;
        std::istringstream lines(captured);
        std::string line;
        const std::string prefix = "Missing Dll Entry: ";
        while (std::getline(lines, line))
            if (line.rfind(prefix, 0) == 0) names.insert(line.substr(prefix.size()));
        return names;
    }

    bool videoUp = false;
};

} // namespace

TEST_F(GraphicsBindingTest, TableNamesEveryEntryPointOnce) {
    std::set<std::string> names;
    std::set<void*> slots;
    for (const GraphicsEntry& e : g_GraphicsEntries) {
        EXPECT_EQ(std::string(e.name).rfind("ryn_", 0), 0u) << e.name;
        // The name is a fixed array, and a length below its size leaves room for the terminator.
        EXPECT_LT(std::strlen(e.name), sizeof e.name);
        names.insert(e.name);
        slots.insert(e.slot);
    }
    // A repeated name or slot would collapse in its set and bring the count below 180. Two names
    // sharing one slot would overwrite each other when bound.
    EXPECT_EQ(names.size(), 180u);
    EXPECT_EQ(slots.size(), 180u);
    // Each release operation has its own entry.
    EXPECT_NE(static_cast<void*>(&pfn_ryn_FreeClipper), static_cast<void*>(&pfn_ryn_FreeRectClipper));
}

TEST_F(GraphicsBindingTest, OurLibraryBindsAllEntryPoints) {
    // The capture must be ended by GetCapturedStderr before the assertions, which then print the
    // captured text on failure.
    testing::internal::CaptureStderr();
    HMODULE module = LoadGraphicsLibrary(kLibrary);
    const std::string captured = testing::internal::GetCapturedStderr();
    ASSERT_NE(module, nullptr) << captured;
    EXPECT_TRUE(MissingNames(captured).empty()) << captured;
    EXPECT_EQ(GetGraphicsLibrary(), module);
    EXPECT_EQ(BoundCount(), kGraphicsEntryCount);
    // Each call reaches its own entry point.
    EXPECT_EQ(pfn_ryn_GetDllInfo,
              reinterpret_cast<ryn_GetDllInfo_t*>(GetProcAddress(module, "ryn_GetDllInfo")));
    EXPECT_EQ(pfn_ryn_FreeRectClipper,
              reinterpret_cast<ryn_FreeRectClipper_t*>(GetProcAddress(module, "ryn_FreeRectClipper")));
    ASSERT_NE(ryn_GetDllInfo(), nullptr);
    EXPECT_EQ(ryn_InitHardware(), 1);
    const uint32_t clipper = ryn_GetRectClipper();
    EXPECT_NE(clipper, 0u);
    // The handle comes from ryn_GetRectClipper, so ryn_FreeRectClipper takes it and answers 1,
    // while ryn_FreeClipper answers 0 for the same number.
    EXPECT_EQ(ryn_FreeRectClipper(clipper), 1);
    EXPECT_EQ(ryn_FreeClipper(clipper), 0);
}

TEST_F(GraphicsBindingTest, EveryMissingNameIsReportedOnceAndNothingStaysBound) {
    testing::internal::CaptureStderr();
    HMODULE module = LoadGraphicsLibrary(kForeignLibrary);
    const std::string captured = testing::internal::GetCapturedStderr();
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(GetGraphicsLibrary(), nullptr);
    const std::multiset<std::string> missing = MissingNames(captured);
    // The search goes on after the first missing name, so a single attempt lists them all.
    EXPECT_EQ(missing.size(), 180u);
    for (const GraphicsEntry& e : g_GraphicsEntries)
        EXPECT_EQ(missing.count(e.name), 1u) << e.name;
    EXPECT_EQ(BoundCount(), 0);
}

TEST_F(GraphicsBindingTest, AFileThatDoesNotLoadGivesNullWithoutMessages) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGraphicsLibrary("nosuchlibrary.dll"), nullptr);
    // Missing names are reported only for a module that loaded; a file that cannot be loaded is
    // told by the null result alone.
    EXPECT_TRUE(MissingNames(testing::internal::GetCapturedStderr()).empty());
    EXPECT_EQ(GetGraphicsLibrary(), nullptr);
}

TEST_F(GraphicsBindingTest, AFailedLoadAfterAGoodOneLeavesNothingBound) {
    ASSERT_NE(LoadGraphicsLibrary(kLibrary), nullptr);
    testing::internal::CaptureStderr();
    // Loading gives up the earlier library even when the new one fails, unlike BindGraphicsLibrary
    // in the next test.
    EXPECT_EQ(LoadGraphicsLibrary(kForeignLibrary), nullptr);
    // The text is not needed, but the call ends the capture; GoogleTest allows only one stderr
    // capture at a time.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(BoundCount(), 0);
    EXPECT_EQ(GetGraphicsLibrary(), nullptr);
}

TEST_F(GraphicsBindingTest, BindingAnIncompleteModuleKeepsTheEarlierBinding) {
    HMODULE ours = LoadGraphicsLibrary(kLibrary);
    ASSERT_NE(ours, nullptr);
    HMODULE foreign = LoadLibraryA(kForeignLibrary);
    ASSERT_NE(foreign, nullptr);
    testing::internal::CaptureStderr();
    // Binding is all or nothing: the slots change only when every name is found, so a failure
    // leaves the earlier library in use.
    EXPECT_EQ(BindGraphicsLibrary(foreign), nullptr);
    EXPECT_EQ(MissingNames(testing::internal::GetCapturedStderr()).size(), 180u);
    EXPECT_EQ(GetGraphicsLibrary(), ours);
    EXPECT_EQ(BoundCount(), kGraphicsEntryCount);
    EXPECT_NE(ryn_GetDllInfo(), nullptr);
    // The test loaded this module itself, and a failed binding does not take it over.
    FreeLibrary(foreign);
}

TEST_F(GraphicsBindingTest, BindingALoadedModuleDoesNotMakeItOurs) {
    HMODULE module = LoadLibraryA(kLibrary);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(BindGraphicsLibrary(module), module);
    EXPECT_EQ(GetGraphicsLibrary(), module);
    EXPECT_NE(ryn_GetDllInfo(), nullptr);
    // Not marked as loaded: unloading unbinds but leaves the module to its owner.
    UnloadGraphicsLibrary();
    EXPECT_EQ(GetGraphicsLibrary(), nullptr);
    EXPECT_EQ(BoundCount(), 0);
    // Success here shows that the module was still loaded after unbinding.
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(GraphicsBindingTest, UnloadingTwiceIsHarmlessAndCallsThenDoNothing) {
    ASSERT_NE(LoadGraphicsLibrary(kLibrary), nullptr);
    UnloadGraphicsLibrary();
    EXPECT_EQ(GetGraphicsLibrary(), nullptr);
    UnloadGraphicsLibrary();
    EXPECT_EQ(GetGraphicsLibrary(), nullptr);
    EXPECT_EQ(BoundCount(), 0);
    // With empty slots the ryn_ calls answer null or 0, or simply return, instead of jumping
    // through a null pointer.
    EXPECT_EQ(ryn_GetDllInfo(), nullptr);
    EXPECT_EQ(ryn_SetConstantColor(0xFF00FF00), 0u);
    ryn_CleanUp();
    EXPECT_EQ(ryn_GetProjectionData(), nullptr);
}
