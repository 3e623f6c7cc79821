#pragma once
// The player's configuration file ".\Q9.CFG": its options section, read when the options are
// loaded and written whenever the player confirms them. The file is our own ini file through
// the private-profile calls; a write that fails is reported on stderr and to the caller.
#include <cstdint>

#include "2DLib/DisplayModeTable.h"

inline constexpr const char* kConfigFile = ".\\Q9.CFG";
inline constexpr const char* kOptionsSection = "OPTIONS";

// The thirteen options, in the order they are read.
enum OptionIndex : int32_t {
    OPT_AUFLOESUNG = 0, // resolution index
    OPT_FARBTIEFE,      // colour-depth index
    OPT_DETAILS,
    OPT_LSMUSIK,
    OPT_LSSOUND,
    OPT_LSVIDEO,
    OPT_VIDEOS,
    OPT_TOOLTIPS,
    OPT_ZEIT, // game speed 0..5
    OPT_SWAPSPEAKER,
    OPT_ORLOGONLY,
    OPT_WEATHER,
    OPT_AUTOSAVE,
    OPT_COUNT
};

// The key of each option, by OptionIndex.
extern const char* const g_OptionKeys[OPT_COUNT];
// The order in which the options are written.
extern const OptionIndex g_OptionWriteOrder[OPT_COUNT];

struct OptionValues {
    int32_t value[OPT_COUNT] = {1, 0, 3, 80, 80, 80, 1, 1, 0, 0, 0, 1, 3};
    int32_t& operator[](OptionIndex i) { return value[i]; }
    int32_t operator[](OptionIndex i) const { return value[i]; }
};

// What the defaults depend on.
struct OptionDefaults {
    bool noResCheck = false;   // "/norescheck": resolution 0 by default
    int32_t musicDefault = 80; // LSMUSIK when missing
    uint32_t gameSpeed = 0;    // ZEIT when missing or out of range
};

// The music default: the layout's "Musik" value of section "Screen<number>" x 80 / 100.
int32_t ReadMusicDefault(const char* layoutFile, uint32_t screenNumber);

// Reads the section of the file; missing keys take their defaults, each value out of range
// is replaced (not clamped) as the options expect.
OptionValues ReadOptionsSection(const OptionDefaults& defaults, const char* file = kConfigFile);
// Writes every key in the write order; stops at the first failed write, flushes in every
// case. False, and a line on stderr, when a write failed.
bool WriteOptionsSection(const OptionValues& values, const char* file = kConfigFile);
// The file with every section at its default, made on the first start; an existing file is
// left alone. False (and reported) when the file cannot be written.
bool CreateDefaultConfigFile(const OptionDefaults& defaults, const char* file = kConfigFile);

// What follows a reading outside the options screen's own controls: the session's autosave
// interval.
void ApplyReadOptions(const OptionValues& values);

// Both display indices become a mode that tested OK.
void ClampDisplayOptions(OptionValues& values, CDisplayModeTable& modes);
