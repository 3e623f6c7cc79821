/*
 * Checks the registry calls that read keys from an INI file, where a section name is the key's
 * path and its lines are the values. The tests write that file into a TempDir, open a key, query
 * values through the handle and close it. An open key answers from what was read at opening, so
 * later changes to the file don't reach it. The last test runs a separate tool and reads what it
 * stored.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Win.h"
#include "support/TempDir.h"

namespace {

const char kKey[] = "SOFTWARE\\Orvanta\\Zolvarine 2";

// The section names leave out the root key. The second section is there to show that its values
// don't leak into the first key.
const char kRegistry[] = "; written by the display test\n"
                         "[SOFTWARE\\Orvanta\\Zolvarine 2]\n"
                         "Adapter=SDL dummy\n"
                         "800x600x16=OK\n"
                         "1280x1024x32=INAVAILABLE\n"
                         "Empty=\n"
                         "[SOFTWARE\\Other]\n"
                         "x=1\n";

// The size goes in as the buffer's capacity and comes back as the length with its zero. The type
// starts as REG_NONE so that the check proves it was set. On failure the buffer is not read, as it
// may hold nothing, and "<error>" keeps this apart from an empty value.
std::string Query(HKEY key, const char* name, LONG* result = nullptr) {
    char buf[1024];
    DWORD size = sizeof buf;
    DWORD type = REG_NONE;
    LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    if (result) *result = r;
    if (r != static_cast<LONG>(ERROR_SUCCESS)) return "<error>";
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, std::strlen(buf) + 1);
    return buf;
}

} // namespace

TEST(RegistryTest, MissingFileOrKeyIsNotFoundAndNothingIsCreated) {
    TempDir dir;
    // Starts non-null, so the check below proves that a failed open clears the handle.
    HKEY key = reinterpret_cast<HKEY>(uintptr_t{1});
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(key, nullptr);
    EXPECT_FALSE(std::filesystem::exists(kRegistryFile));

    TempDir::Write("registry.ini", kRegistry);
    // Only a full section name counts as a key: "SOFTWARE\Orvanta" is not found although a longer
    // path begins with it.
    for (const char* missing :
         {"SOFTWARE\\Orvanta", "SOFTWARE\\Orvanta\\Zolvarine 3", "Orvanta\\Zolvarine 2", ""}) {
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, missing, 0, KEY_READ, &key),
                  static_cast<LONG>(ERROR_FILE_NOT_FOUND))
            << missing;
    }
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, nullptr),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
}

TEST(RegistryTest, ReadsStringValuesOfAKey) {
    TempDir dir;
    TempDir::Write("Registry.INI", kRegistry);
    HKEY key = nullptr;
    // Key paths ignore case and stray separators; both roots read the same file.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\ORVANTA\\zolvarine 2\\", 0, KEY_ALL_ACCESS, &key),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(Query(key, "800x600x16"), "OK");
    EXPECT_EQ(Query(key, "1280X1024X32"), "INAVAILABLE");
    EXPECT_EQ(Query(key, "Adapter"), "SDL dummy");
    EXPECT_EQ(Query(key, "Empty"), "");
    LONG r = 0;
    EXPECT_EQ(Query(key, "1920x1200x16", &r), "<error>");
    EXPECT_EQ(r, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Query(key, "x", &r), "<error>"); // a value of another key

    // The key holds what the file said when it was opened.
    TempDir::Write("Registry.INI", "");
    EXPECT_EQ(Query(key, "Adapter"), "SDL dummy");
    EXPECT_EQ(RegCloseKey(key), static_cast<LONG>(ERROR_SUCCESS));
    // A closed handle must be recognised as invalid in a second close and in a query.
    EXPECT_EQ(RegCloseKey(key), static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(Query(key, "Adapter", &r), "<error>");
    EXPECT_EQ(r, static_cast<LONG>(ERROR_INVALID_HANDLE));

    TempDir::Write("Registry.INI", kRegistry);
    HKEY parent = nullptr, child = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Other", 0, KEY_READ, &parent),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(Query(parent, "X"), "1");
    EXPECT_EQ(RegCloseKey(parent), static_cast<LONG>(ERROR_SUCCESS));
    // A sub-key opened relative to a key.
    HKEY software = nullptr;
    // The extra header is needed because the parent can be opened only if it has a section of its
    // own. The child's path is then joined to it, giving "Software\Orvanta\Zolvarine 2".
    TempDir::Write("Registry.INI", std::string(kRegistry) + "[software]\n");
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &software),
              static_cast<LONG>(ERROR_SUCCESS));
    ASSERT_EQ(RegOpenKeyExA(software, "Orvanta\\Zolvarine 2", 0, KEY_READ, &child),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(Query(child, "800x600x16"), "OK");
    RegCloseKey(child);
    RegCloseKey(software);
}

TEST(RegistryTest, ShortBuffersGetTheSizeNeeded) {
    TempDir dir;
    TempDir::Write("registry.ini", kRegistry);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), static_cast<LONG>(ERROR_SUCCESS));
    char buf[16];
    std::memset(buf, 'X', sizeof buf);
    // Too small for the 10 bytes needed: the call reports that size and leaves the buffer alone,
    // without storing a cut value.
    DWORD size = 5;
    EXPECT_EQ(RegQueryValueExA(key, "Adapter", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              static_cast<LONG>(ERROR_MORE_DATA));
    EXPECT_EQ(size, 10u); // "SDL dummy" and its zero
    EXPECT_EQ(buf[0], 'X');
    size = 0;
    DWORD type = 0;
    // A null buffer asks for the size, so this succeeds even with a size of 0.
    EXPECT_EQ(RegQueryValueExA(key, "Adapter", nullptr, &type, nullptr, &size),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(type, REG_SZ);
    // An exact fit, zero included, is enough.
    size = 10;
    EXPECT_EQ(RegQueryValueExA(key, "Adapter", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              static_cast<LONG>(ERROR_SUCCESS));
    EXPECT_STREQ(buf, "SDL dummy");
    EXPECT_EQ(RegQueryValueExA(key, "Adapter", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), nullptr),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    RegCloseKey(key);
}

TEST(RegistryTest, ReadsWhatTheDisplayTestWrites) {
    const std::string tool = std::string(KORVADINE_GAME_DIR) + "/displaytest";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "displaytest not built";
    // Must come before the tool is started, because the child process inherits the working folder
    // and its file has to land where the open below looks.
    TempDir dir;
    // The driver is set for the child process alone, and the quotes allow blanks in the tool's
    // path.
    const std::string command = "SDL_VIDEODRIVER=dummy '" + tool + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key), static_cast<LONG>(ERROR_SUCCESS));
    // The dummy driver reports a 1024x768 desktop.
    EXPECT_EQ(Query(key, "800x600x16"), "OK");
    EXPECT_EQ(Query(key, "800x600x32"), "OK");
    EXPECT_EQ(Query(key, "1280x1024x16"), "INAVAILABLE");
    EXPECT_EQ(Query(key, "Adapter"), "SDL dummy");
    RegCloseKey(key);
}
