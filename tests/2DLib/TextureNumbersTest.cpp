// Texture lists and textures live in one table each, keyed by number alone: two lists or two
// textures of the same number in different files, loaded together, would stand in for each
// other. The data's numbers and those the code uses are checked here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "2DLib/FilledRect.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"

namespace {

// One parsed script, as section name, then key, then value. Names are matched exactly, case
// included, and a key given twice keeps its last value.
struct IniFile {
    std::string name; // as the lists' Files entries name it: "./scripts/x.ini"
    std::map<std::string, std::map<std::string, std::string>> sections;
};

std::string Trim(const std::string& s) {
    // A string of blanks alone finds no first character and gives an empty result. Stripping "\r"
    // matters for files with Windows line ends, where it would otherwise hide the closing bracket
    // of a header.
    const size_t a = s.find_first_not_of(" \t\r");
    const size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

IniFile Read(const std::filesystem::path& path) {
    IniFile f;
    f.name = "./scripts/" + path.filename().string();
    std::ifstream in(path);
    std::string line, section;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            // Indexing creates the section even if no key follows, so a bare header still counts
            // as defined.
            f.sections[section];
            continue;
        }
        // The line is split at its first equals sign, so a value may contain more of them; a line
        // without one is skipped.
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            f.sections[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
    }
    return f;
}

std::vector<IniFile> ScriptFiles() {
    // Directory iteration has no fixed order, so a file is looked up by its name and not by its
    // position here.
    std::vector<IniFile> files;
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(KORVADINE_DATA_DIR) / "scripts"))
        if (e.path().extension() == ".ini") files.push_back(Read(e.path()));
    return files;
}

// The numbers of the sections "<prefix><number>" of a file.
std::set<int> Numbered(const IniFile& f, const std::string& prefix) {
    std::set<int> out;
    // The whole section name has to match: with the prefix "TEX", "TEX12" gives 12 while
    // "TEXLIST12" is passed over, which keeps textures and lists apart.
    const std::regex pattern(prefix + "(-?[0-9]+)");
    std::smatch m;
    for (const auto& [name, keys] : f.sections)
        if (std::regex_match(name, m, pattern)) out.insert(std::stoi(m[1]));
    return out;
}

std::vector<std::string> Tokens(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string t;
    while (in >> t) {
        // The length check keeps a lone quote character from being taken for a quoted pair.
        if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
        out.push_back(t);
    }
    return out;
}

// The result points into the caller's vector and is valid only while that vector is left
// unchanged; null means that no file has the name.
const IniFile* FileNamed(const std::vector<IniFile>& files, const std::string& name) {
    for (const IniFile& f : files)
        if (f.name == name) return &f;
    return nullptr;
}

TEST(TextureNumbersTest, NoListOrTextureNumberIsDefinedTwice) {
    const std::vector<IniFile> files = ScriptFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string prefix : {"TEXLIST", "TEX"}) {
        // A new map for each prefix lets a list and a texture share a number; only two of the same
        // kind clash.
        std::map<int, std::string> owner;
        for (const IniFile& f : files)
            for (int n : Numbered(f, prefix)) {
                // On a clash emplace leaves the first entry in place, so the message names the
                // first file and then the current one.
                const auto [it, fresh] = owner.emplace(n, f.name);
                EXPECT_TRUE(fresh) << prefix << n << " in " << it->second << " and " << f.name;
            }
    }
}

// A key's value as the game's own reader gives it, which cuts an overlong line.
std::string ReadAsTheGame(const IniFile& f, const std::string& section, const char* key) {
    // The stored name is the one the lists use, so only its last part is joined to the data
    // folder.
    const std::string path =
        std::string(KORVADINE_DATA_DIR) + "/scripts/" + std::filesystem::path(f.name).filename().string();
    char buffer[4096];
    g_IniCache.GetString(section.c_str(), key, "", buffer, sizeof buffer, path.c_str());
    return buffer;
}

TEST(TextureNumbersTest, EveryListNamesTexturesOfTheFilesItNames) {
    const std::vector<IniFile> files = ScriptFiles();
    // The cache is shared with other tests, so it is put into a known state before reading.
    g_IniCache.Clear();
    g_IniCache.SetEnabled(true);
    for (const IniFile& f : files)
        for (int list : Numbered(f, "TEXLIST")) {
            const std::string section = "TEXLIST" + std::to_string(list);
            const auto& keys = f.sections.at(section);
            // Both values go through the game's reader instead of the parsed copy, so that a line
            // cut there is cut here too and shows up as too few numbers.
            const std::vector<std::string> names = Tokens(ReadAsTheGame(f, section, "Files"));
            const std::vector<std::string> ids = Tokens(ReadAsTheGame(f, section, "IDs"));
            const int count = keys.count("Count") ? std::stoi(keys.at("Count")) : 0;
            if (count <= 0) continue;
            ASSERT_EQ(static_cast<int>(ids.size()), count) << f.name << " list " << list;
            // The last file name serves all the numbers left over. With files "a b" and numbers "1
            // 2 3", texture 1 is sought in a, and textures 2 and 3 in b.
            std::string current = names.empty() ? std::string() : names[0];
            for (size_t i = 0; i < ids.size(); ++i) {
                if (i < names.size()) current = names[i];
                const IniFile* source = FileNamed(files, current);
                ASSERT_NE(source, nullptr) << f.name << " list " << list << " names " << current;
                EXPECT_TRUE(source->sections.count("TEX" + ids[i]))
                    << f.name << " list " << list << ": texture " << ids[i] << " is not in " << current;
            }
        }
    g_IniCache.Clear();
}

TEST(TextureNumbersTest, TheCodesOwnNumbersStandApart) {
    const std::vector<IniFile> files = ScriptFiles();
    const IniFile* defaults = FileNamed(files, "./scripts/default.ini");
    ASSERT_NE(defaults, nullptr);
    // The fill pictures are loaded with the start-up list and are no cursor frame.
    const std::vector<std::string> startUp = Tokens(defaults->sections.at("TEXLIST15000").at("IDs"));
    std::set<std::string> cursorFrames;
    // The first number of a frame's value is the texture of its first element.
    for (const char* anim : {"ANIM15000", "ANIM15001"})
        for (const auto& [key, value] : defaults->sections.at(anim))
            if (key.rfind("Frame", 0) == 0) cursorFrames.insert(Tokens(value).at(0));
    // With nothing collected, the test for absence below would pass without proving anything.
    ASSERT_FALSE(cursorFrames.empty());
    for (int32_t fill : {kFillTexture0, kFillTexture1}) {
        const std::string n = std::to_string(fill);
        EXPECT_TRUE(defaults->sections.count("TEX" + n)) << n;
        EXPECT_NE(std::find(startUp.begin(), startUp.end(), n), startUp.end()) << n;
        EXPECT_EQ(cursorFrames.count(n), 0u) << n;
    }
    EXPECT_NE(kFillTexture0, kFillTexture1);
    // The parchments' list is parchment.ini's own.
    const std::string list = "TEXLIST" + std::to_string(kParchmentTextureOwner);
    // Comparing the two conditions works both ways: the parchment file must have the list, and
    // each other file must lack it.
    for (const IniFile& f : files)
        EXPECT_EQ(f.sections.count(list) != 0, f.name == kParchmentTextureFile) << f.name;
}

} // namespace
