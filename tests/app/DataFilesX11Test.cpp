// The real program on a damaged data set: the archive missing, cut or empty, the main menu's
// picture missing or garbled. Each start ends with a message that names the file, and the
// program, waiting in that message box, still ends on SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/ProgramProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace program_test;

constexpr const char* kArchive = "q9arch0_eng.cpr";
constexpr const char* kMenuPicture = "gfx\\mainmenu.png";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The linked archive replaced by a copy of the test's own, changed by `change`.
bool CopyArchive(const std::function<bool(const fs::path&)>& change) {
    std::error_code ec;
    fs::remove(kArchive, ec);
    return fs::copy_file(fs::path(kGameDir) / kArchive, kArchive, ec) && change(kArchive);
}

bool CutFile(const fs::path& path, double share) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return false;
    fs::resize_file(path, static_cast<uintmax_t>(static_cast<double>(size) * share), ec);
    return !ec;
}

// The member replaced by `bytes`, or taken out when `bytes` is empty.
bool ChangeMember(const fs::path& archive, const char* member, const std::string& bytes) {
    int error = 0;
    zip_t* z = zip_open(archive.c_str(), 0, &error);
    if (!z) return false;
    const zip_int64_t index = zip_name_locate(z, member, ZIP_FL_NOCASE);
    bool ok = index >= 0;
    if (ok && bytes.empty()) {
        ok = zip_delete(z, static_cast<zip_uint64_t>(index)) == 0;
    } else if (ok) {
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        ok = src && zip_file_replace(z, static_cast<zip_uint64_t>(index), src, 0) == 0;
        if (!ok && src) zip_source_free(src);
    }
    if (!ok) {
        zip_discard(z);
        return false;
    }
    return zip_close(z) == 0;
}

struct Damage {
    const char* name;
    std::function<bool()> apply;
    const char* message; // the start's own text
    const char* file;    // the file the message names
};

class DataFilesX11 : public ProgramTest {
protected:
    void SetUp() override { PrepareGameFolder(Maps::Left); }
    void TearDown() override { ShowLogIfFailed("program.log"); }
};

TEST_F(DataFilesX11, EveryDamagedFileIsNamedAndTheWaitingBoxEndsOnSigterm) {
    // A picture that is no PNG: the start of one, then noise.
    std::string garbled = "\x89PNG\r\n\x1a\n";
    for (int i = 0; i < 4000; ++i)
        garbled += static_cast<char>((i * 7919) & 0xFF);
    const Damage damages[] = {
        {"archive missing", [] { return fs::remove(kArchive); }, "Error loading font.", kArchive},
        {"archive cut", [] { return CopyArchive([](const fs::path& p) { return CutFile(p, 0.6); }); },
         "Error loading font.", kArchive},
        {"archive empty", [] { return CopyArchive([](const fs::path& p) { return CutFile(p, 0.0); }); },
         "Error loading font.", kArchive},
        {"menu picture missing",
         [] { return CopyArchive([](const fs::path& p) { return ChangeMember(p, kMenuPicture, ""); }); },
         "Error loading the main menu.", kMenuPicture},
        {"menu picture garbled",
         [&garbled] {
             return CopyArchive(
                 [&garbled](const fs::path& p) { return ChangeMember(p, kMenuPicture, garbled); });
         },
         "Error loading the main menu.", kMenuPicture},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // Each start on the whole data set, then this one damage.
        std::error_code ec;
        fs::remove(kArchive, ec);
        fs::create_symlink(fs::path(kGameDir) / kArchive, kArchive);
        ASSERT_TRUE(d.apply());
        program.Reset();
        ASSERT_TRUE(program.Start(kGameDir + "/korvadine3", {"/nointro", "/norescheck"}, "program.log"));
        const std::string expected =
            std::string("Korvadine 3: ") + d.message + "\n\"" + d.file + "\" is missing or damaged.";
        const auto end = Clock::now() + std::chrono::seconds(90);
        std::string log;
        while (Clock::now() < end && log.find(expected) == std::string::npos && !program.Poll()) {
            Pause(200);
            log = ReadText("program.log");
        }
        ASSERT_NE(log.find(expected), std::string::npos) << program.Describe() << "\n" << log;
        // The box waits for its answer; the signal ends the program all the same.
        Pause(1500);
        ASSERT_FALSE(program.Poll()) << "the message box did not wait: " << program.Describe();
        program.Signal(SIGTERM);
        EXPECT_TRUE(program.WaitExit(15000)) << "SIGTERM did not end the program in its message box";
        EXPECT_NE(program.Describe(), "killed by signal 9");
        program.Kill();
    }
}

} // namespace
