/*
 * Keeps the missions that belong to the current kind of game and turns each counted use into one
 * event in g_EventQueue. Build picks an ini section from the game settings, AddGroup collects
 * mission numbers and use counts, LoadMission reads the files, and ScheduleUse runs a script up to
 * its first start command. Events hold no text but a handle, the entry index plus one, so entries
 * are only appended here until Clear empties the whole list. A rebuild makes older handles
 * meaningless.
 */
#include "world/MissionCatalogue.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "2DLib/ArchiveFile.h"
#include "2DLib/IniCache.h"
#include "commands/GameSettings.h"
#include "events/EventQueue.h"
#include "events/MessageQueue.h"
#include "world/World.h"

namespace {
constexpr uint8_t kOpSetVariable = 10;
constexpr uint8_t kOpStartAfterDelay = 253;
constexpr uint8_t kOpStartAtTick = 0;
// Entry indices are cast to 16 bits: the last one is 65534, and the full count still fits
// GetCount.
constexpr uint32_t kMaxEntries = 0xFFFF;

uint32_t ReadU32(const std::vector<uint8_t>& t, size_t at) {
    return uint32_t(t[at]) | uint32_t(t[at + 1]) << 8 | uint32_t(t[at + 2]) << 16 | uint32_t(t[at + 3]) << 24;
}

// Blank-separated tokens after the leading white space.
std::vector<std::string> SplitBlanks(const char* text) {
    std::vector<std::string> tokens;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    std::string token;
    for (; *p; ++p) {
        // Only a blank ends a token, so a later tab or line end stays inside it; a run of blanks
        // gives no empty tokens.
        if (*p == ' ') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += *p;
        }
    }
    if (!token.empty()) tokens.push_back(token);
    return tokens;
}

// The number as atoi reads it; false when it does not fit a mission number.
bool ParseMissionNumber(const std::string& token, int16_t& out) {
    const char* p = token.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Stops v from overflowing on long digit strings. 32768 has to pass here because -32768 is
        // valid; the range test below refuses the positive one.
        if (v > 32768) return false;
    }
    if (negative) v = -v;
    if (v < INT16_MIN || v > INT16_MAX) return false;
    out = static_cast<int16_t>(v);
    return true;
}

std::string SectionOfGame() {
    switch (g_GameSettings.gameKind) {
    case GAMEKIND_HOTSEAT:
        return "Hotseat";
    case GAMEKIND_SINGLE:
        return "Einzelspiel";
    case GAMEKIND_MISSION:
    case GAMEKIND_CAMPAIGN:
        return "Kampagne" + std::to_string(g_GameSettings.byte20);
    case GAMEKIND_NETWORK_A:
    case GAMEKIND_NETWORK_B:
        return "Multiplay";
    default:
        return "";
    }
}
} // namespace

bool IsSafeMissionFileName(const char* name) {
    if (!name || !*name || *name == '/' || *name == '\\') return false;
    if (std::strchr(name, ':')) return false;
    // No component may climb out of the folder.
    const char* start = name;
    for (const char* p = name;; ++p) {
        // The terminating NUL counts as a separator, so the last component is tested too: "a/.."
        // is refused, while "..a" passes.
        if (*p == '/' || *p == '\\' || *p == '\0') {
            if (p - start == 2 && start[0] == '.' && start[1] == '.') return false;
            if (*p == '\0') break;
            start = p + 1;
        }
    }
    return true;
}

CMissionCatalogue::~CMissionCatalogue() {
    Clear();
}

void CMissionCatalogue::Clear() {
    entries.clear();
    entries.shrink_to_fit();
}

void CMissionCatalogue::Build(bool schedule) {
    Clear();
    const std::string section = SectionOfGame();
    std::vector<char> value(MISSION_INI_VALUE_SIZE);
    g_IniCache.GetString(section.c_str(), "IncludeGroup", "", value.data(), MISSION_INI_VALUE_SIZE,
                         MISSION_INI_FILE);
    for (const std::string& group : SplitBlanks(value.data()))
        AddGroup(group.c_str(), schedule);
    if (!schedule) return;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].loaded)
            LoadMission(static_cast<uint16_t>(entries[i].number), static_cast<uint16_t>(i));
    for (size_t i = 0; i < entries.size(); ++i) {
        MissionEntry& e = entries[i];
        if (!e.loaded) {
            // A mission whose file failed to load stays listed without uses, and GetMission tries
            // the file again on demand.
            e.uses = 0;
            continue;
        }
        // ScheduleUse lowers e.uses when it drops a use, so the loop counts against a copy; the
        // last drop also unloads the text, which ends the loop.
        const uint16_t uses = e.uses;
        for (uint16_t u = 0; u < uses && e.loaded; ++u)
            ScheduleUse(static_cast<uint16_t>(i));
    }
}

void CMissionCatalogue::AddGroup(const char* name, bool counting) {
    if (!name) return;
    const std::string section = std::string("Group") + name;
    std::vector<char> value(MISSION_INI_VALUE_SIZE);
    g_IniCache.GetString(section.c_str(), "Include", "", value.data(), MISSION_INI_VALUE_SIZE,
                         MISSION_INI_FILE);
    for (const std::string& token : SplitBlanks(value.data())) {
        int16_t number = 0;
        if (!ParseMissionNumber(token, number)) continue;
        MissionEntry* found = nullptr;
        for (MissionEntry& e : entries)
            if (e.number == number) {
                found = &e;
                break;
            }
        if (found) {
            // A repeated number adds a use, not a second entry: when counting, "5 7 5" gives 5 two
            // uses and 7 one.
            if (counting && found->uses < 0xFFFF) ++found->uses;
        } else if (entries.size() < kMaxEntries) {
            MissionEntry e;
            e.number = number;
            e.uses = counting ? 1 : 0;
            entries.push_back(std::move(e));
        }
    }
}

bool CMissionCatalogue::LoadMission(uint16_t number, uint16_t entry) {
    if (entry >= entries.size()) return false;
    char key[16];
    std::snprintf(key, sizeof key, "%u", static_cast<unsigned>(number));
    std::vector<char> value(MISSION_INI_VALUE_SIZE);
    if (!g_IniCache.GetValue("Missions", key, value.data(), MISSION_INI_VALUE_SIZE, MISSION_INI_FILE))
        return false;
    if (!IsSafeMissionFileName(value.data())) return false;
    const std::string path = std::string(MISSION_FOLDER) + value.data();
    CArchiveFile file;
    if (!file.Open(path.c_str(), 0x8020)) return false;
    const int32_t length = file.GetLength();
    std::vector<uint8_t> text;
    // An empty or oversized file and a short read all leave text empty, and the entry changes only
    // after that test.
    if (length > 0 && length <= MISSION_FILE_MAX) {
        text.resize(static_cast<size_t>(length));
        if (file.Read(text.data(), length) != length) text.clear();
    }
    file.Close();
    if (text.empty()) return false;
    entries[entry].text = std::move(text);
    entries[entry].loaded = true;
    return true;
}

const std::vector<uint8_t>* CMissionCatalogue::GetMission(int16_t number, uint32_t* handle) {
    if (handle) *handle = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        MissionEntry& e = entries[i];
        if (e.number != number) continue;
        if (!e.loaded && !LoadMission(static_cast<uint16_t>(number), static_cast<uint16_t>(i)))
            return nullptr;
        if (e.uses < 0xFFFF) ++e.uses;
        // Handles start at 1 so that 0 can mean none. The returned pointer goes stale when entries
        // grows; the handle does not.
        if (handle) *handle = static_cast<uint32_t>(i + 1);
        return &e.text;
    }
    return nullptr;
}

const std::vector<uint8_t>* CMissionCatalogue::GetTextByHandle(uint32_t handle) const {
    if (handle == 0 || handle > entries.size() || !entries[handle - 1].loaded) return nullptr;
    return &entries[handle - 1].text;
}

// Bytes 2 and 3 of the text give the number of variables, 32-bit command offsets follow from byte
// 4, and each command begins with its op byte. Set-variable commands fill vars until the first
// start command, which ends the run. Another op, or no start command at all, schedules nothing.
// The index must be valid; an unloaded entry has an empty text and fails the size test.
bool CMissionCatalogue::ScheduleUse(uint16_t entryIndex) {
    MissionEntry& e = entries[entryIndex];
    const std::vector<uint8_t>& t = e.text;
    if (t.size() < 4) return false;
    const uint16_t count = static_cast<uint16_t>(t[2] | t[3] << 8);
    std::vector<uint32_t> vars(count, 0);
    // Every offset and variable index comes from the file: a bad one leaves this use unscheduled.
    const size_t commands = (t.size() - 4) / 4;
    for (size_t k = 0; k < commands; ++k) {
        const uint32_t at = ReadU32(t, 4 + 4 * k);
        if (at >= t.size()) return false;
        const uint8_t op = t[at];
        if (op == kOpSetVariable) {
            if (t.size() - at < 6 || t[at + 1] >= count) return false;
            vars[t[at + 1]] = ReadU32(t, at + 2);
            continue;
        }
        if (op != kOpStartAfterDelay && op != kOpStartAtTick) return false;
        if (t.size() - at < 2 || t[at + 1] >= count) return false;
        const uint32_t now = g_World.tick;
        uint32_t due = 0;
        if (op == kOpStartAfterDelay) {
            due = now + vars[t[at + 1]];
        } else {
            // This start is an absolute tick: at tick 1000 a due of 1255 gives 999 and is dropped,
            // while 1256 gives 1000 and is scheduled.
            due = vars[t[at + 1]];
            // A start less than a day ahead (or past) is missed: this use is dropped.
            if (due - 256u < now) {
                // All uses of the entry share the text, so it is released only with the last one.
                if (--e.uses == 0) {
                    e.text.clear();
                    e.text.shrink_to_fit();
                    e.loaded = false;
                }
                return false;
            }
        }
        // The delayed start goes on at its jump target, as the wait does inside a run.
        uint16_t next = static_cast<uint16_t>(k + 1);
        if (op == kOpStartAfterDelay) {
            if (t.size() - at < 4) return false;
            next = static_cast<uint16_t>(t[at + 2] | t[at + 3] << 8);
        }
        uint16_t slot = EVENT_NONE;
        ScheduledEvent* ev = g_EventQueue.Schedule(due, EREIGNIS_MISSION, &slot);
        if (!ev) return false;
        ev->SetU32(MISSION_TEXT_REF, static_cast<uint32_t>(entryIndex) + 1);
        ev->SetU16(MISSION_NUMBER, static_cast<uint16_t>(e.number));
        ev->SetU16(MISSION_NEXT_COMMAND, next);
        g_EventQueue.SetMissionWords(slot, vars.data(), count);
        return true;
    }
    return false;
}

// A number not yet listed is appended, and its entry stays even if the file then fails to load.
// The use is counted before ScheduleUse, which takes it off again when the start was missed.
bool CMissionCatalogue::StartExtra(int16_t number) {
    size_t index = entries.size();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].number == number) index = i;
    if (index == entries.size()) {
        if (entries.size() >= kMaxEntries) return false;
        MissionEntry e;
        e.number = number;
        entries.push_back(std::move(e));
    }
    const uint16_t entry = static_cast<uint16_t>(index);
    if (!entries[index].loaded && !LoadMission(static_cast<uint16_t>(number), entry)) return false;
    if (entries[index].uses < 0xFFFF) ++entries[index].uses;
    return ScheduleUse(entry);
}

void StartCampaignGame(uint8_t section, uint32_t gameSpeed) {
    // Old mission events go first, because Build hands out handles from 1 again and they would
    // refer to the wrong texts. The settings must be set before Build, which reads gameKind and
    // byte20.
    g_MessageQueue.Clear();
    g_EventQueue.RemoveEventsOfType(EREIGNIS_MISSION);
    g_GameSettings.gameKind = GAMEKIND_CAMPAIGN;
    g_GameSettings.byte20 = section;
    g_GameSettings.gameSpeed = gameSpeed;
    g_MissionCatalogue.Build(true);
}
