#pragma once
// The missions of the current game: which mission numbers the kind of game includes (from the
// missions ini), their script texts loaded on demand and shared by every event that runs
// them, and the scheduling of one mission event per use.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr const char* MISSION_INI_FILE = "./scripts/missions_eng.ini";
constexpr const char* MISSION_FOLDER = "missions_addon/";
constexpr uint32_t MISSION_INI_VALUE_SIZE = 4096;
// A mission script is small; a file beyond this is not one.
constexpr int32_t MISSION_FILE_MAX = 1 << 24;
// Event offset of the index of the next script command of a mission event.
constexpr size_t MISSION_NEXT_COMMAND = 20;

struct MissionEntry {
    std::vector<uint8_t> text; // the loaded mission file; empty until loaded
    bool loaded = false;
    int16_t number = 0;
    uint16_t uses = 0;
};

class CMissionCatalogue {
public:
    CMissionCatalogue() = default;
    virtual ~CMissionCatalogue();
    CMissionCatalogue(const CMissionCatalogue&) = delete;
    CMissionCatalogue& operator=(const CMissionCatalogue&) = delete;

    void Clear();
    // Rebuilds the list for the kind of game in the game settings; with schedule every
    // mission is loaded and its events are scheduled.
    void Build(bool schedule);
    void AddGroup(const char* name, bool counting);
    // Reads the mission's file named in the ini into the entry; false when the key is
    // missing, the name leaves the mission folder, or the file is missing or empty.
    bool LoadMission(uint16_t number, uint16_t entry);
    // The mission's text (loaded when needed) with one more use; null when no entry has the
    // number or its file cannot be loaded. handle gets what a mission event stores for it.
    const std::vector<uint8_t>* GetMission(int16_t number, uint32_t* handle = nullptr);
    // The text a mission event refers to by the handle it stores; null for a stale handle.
    const std::vector<uint8_t>* GetTextByHandle(uint32_t handle) const;
    uint16_t GetCount() const { return static_cast<uint16_t>(entries.size()); }
    const MissionEntry* GetEntry(uint32_t index) const {
        return index < entries.size() ? &entries[index] : nullptr;
    }
    // Starts one more use of the mission beside those of the kind of game (a tutorial chapter
    // runs one of its own); false when its file cannot be loaded or its start was missed.
    bool StartExtra(int16_t number);

    std::vector<MissionEntry> entries;

private:
    // One use of a loaded entry: runs its set-variable commands and schedules its event, or
    // drops the use when its start lies too close; true when its event was scheduled.
    bool ScheduleUse(uint16_t entryIndex);
};

// A loaded prepared game made a campaign game of the given catalogue section (a campaign or a
// single-player mission) at the player's game speed: the prepared game's letters and missions
// give way to the section's missions, scheduled afresh.
void StartCampaignGame(uint8_t section, uint32_t gameSpeed);

// True when a mission file name from the ini stays inside the mission folder.
bool IsSafeMissionFileName(const char* name);

extern CMissionCatalogue g_MissionCatalogue;
