/*
 * Checks the Windows-style module calls against real shared objects: how a DLL name turns into a
 * file name, then loading, symbol lookup, freeing and the error left behind. Relative names are
 * meant to land in the folder of the TempDir, so a test builds one before it writes or links
 * files. The handle from LoadLibraryA feeds the later calls until FreeLibrary ends its use. The
 * last test shows that the error value is kept per thread.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "Win.h"
#include "support/TempDir.h"

namespace {

// The file of the loaded C library, found through one of its functions.
std::string LibcPath() {
    // dladdr returns zero on failure, and the empty result then stops the caller at its assertion.
    // The canonical path is absolute, so a link made to it from another folder still finds its
    // target.
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&::getpid), &info) || !info.dli_fname) return {};
    return std::filesystem::canonical(info.dli_fname).string();
}

} // namespace

TEST(LibraryTest, DllNamesMapToSharedObjects) {
    TempDir dir;
    const std::string exeDir = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    ASSERT_EQ(plat::ExecutableFolder(), exeDir);
    std::filesystem::create_directories("plugins");
    TempDir::Write("plugins/Sound.so", "");
    struct Case {
        const char* name;
        std::string expected;
    };
    // Bare names go to the executable's folder. Only a final ".dll" in whatever case is swapped,
    // so "x.dlls" stays, and the stem keeps its spelling unless a file on disk matches: "SOUND"
    // becomes "Sound", while "none" has no match.
    const Case cases[] = {
        {"rynblit.dll", exeDir + "/rynblit.so"},
        {"RYNBLIT.DLL", exeDir + "/RYNBLIT.so"},
        {"rynblit.Dll", exeDir + "/rynblit.so"},
        {"libz.so.1", exeDir + "/libz.so.1"},
        {"x.dlls", exeDir + "/x.dlls"},
        {".dll", exeDir + "/.so"},
        {"Plugins\\SOUND.dll", "plugins/Sound.so"}, // a folder part goes through the path helper
        {".\\plugins\\none.dll", "plugins/none.so"},
        {"/opt/game/a.DLL", "/opt/game/a.so"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::SharedObjectPath(c.name), c.expected) << c.name;
}

TEST(LibraryTest, LoadsADllNameThroughItsSharedObject) {
    TempDir dir;
    const std::string libc = LibcPath();
    ASSERT_FALSE(libc.empty());
    // A ".dll" name in a folder, with another case than the file on disk.
    std::filesystem::create_directory("Mods");
    // The link gives a loadable library under a chosen name. "clib.DLL" must first become
    // "clib.so" and then match "CLib.so" without regard to case.
    std::filesystem::create_symlink(libc, "Mods/CLib.so");
    const std::string name = dir.Path() + "/mods/clib.DLL";

    HMODULE module = LoadLibraryA(name.c_str());
    ASSERT_NE(module, nullptr);
    auto length = reinterpret_cast<size_t (*)(const char*)>(GetProcAddress(module, "strlen"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("hello"), 5u);
    EXPECT_EQ(GetProcAddress(module, "no_such_entry_point"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // The pointer holds the number 7, not the address of a text, so reading it as a string would
    // crash.
    EXPECT_EQ(GetProcAddress(module, reinterpret_cast<const char*>(uintptr_t{7})), nullptr); // an ordinal

    char path[4096];
    EXPECT_GT(GetModuleFileNameA(module, path, sizeof path), 0u);

    EXPECT_TRUE(FreeLibrary(module));
    // Freed once for each load: a second free, or a made-up handle, is refused.
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    int dummy = 0;
    EXPECT_FALSE(FreeLibrary(&dummy));
    EXPECT_EQ(GetProcAddress(&dummy, "strlen"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(LibraryTest, MissingModulesFail) {
    TempDir dir;
    for (const char* name : {"nothing_here.dll", "plugins\\nothing.dll", ""}) {
        // Reset on each round, or an error left by the previous name would satisfy the check
        // below.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
        EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    }
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    // A file that is not a shared object.
    TempDir::Write("fake.so", "not an ELF file");
    EXPECT_EQ(LoadLibraryA((dir.Path() + "/fake.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(LibraryTest, ModuleFileNameIsTheExecutableAndIsCutSafely) {
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    char buf[4096];
    EXPECT_EQ(GetModuleFileNameA(nullptr, buf, sizeof buf), exe.size());
    EXPECT_EQ(std::string(buf), exe);

    char small[6];
    std::memset(small, 'X', sizeof small);
    // Told 5 bytes, the call stores 4 characters and a zero and returns the size it was given, not
    // the length stored. The sixth byte is a guard.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, 5), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), exe.substr(0, 4));
    EXPECT_EQ(small[5], 'X');
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, 0), 0u);
}

TEST(LibraryTest, LastErrorBelongsToEachThread) {
    SetLastError(1234);
    DWORD seenByWorker = 0;
    std::thread worker([&] {
        seenByWorker = GetLastError();
        SetLastError(99);
    });
    // Joining first makes the worker's write to seenByWorker visible here without a race.
    worker.join();
    EXPECT_EQ(seenByWorker, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), 1234u);
}
