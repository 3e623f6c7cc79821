/*
 * Moves the player's options between an ini section and an OptionValues array indexed by
 * OptionIndex. Reading falls back to the caller's defaults for missing keys and replaces most
 * out-of-range values, while the two display indices pass unchecked until ClampDisplayOptions runs
 * them through the mode table. Writing deletes the section and rebuilds it key by key. First-start
 * creation chains the two: it reads a file without sections, which yields the defaults, and writes
 * the result back.
 */
#include "app/ConfigFile.h"

#include <cstdio>

#include "2DLib/DisplayModeTable.h"
#include "2DLib/IniCache.h"
#include "Profile.h"
#include "commands/Session.h"
#include "seabattle/HarbourScene.h"

// Indexed by OptionIndex, so the strings must stay in the order of the enum.
const char* const g_OptionKeys[OPT_COUNT] = {"AUFLOESUNG", "FARBTIEFE", "DETAILS",  "LSMUSIK", "LSSOUND",
                                             "LSVIDEO",    "VIDEOS",    "TOOLTIPS", "ZEIT",    "SWAPSPEAKER",
                                             "ORLOGONLY",  "WEATHER",   "AUTOSAVE"};

// Must name each option exactly once: the section is deleted before writing, so an option left out
// here would vanish from the file.
const OptionIndex g_OptionWriteOrder[OPT_COUNT] = {
    OPT_DETAILS,   OPT_LSMUSIK,    OPT_LSSOUND,     OPT_LSVIDEO,   OPT_ZEIT,    OPT_VIDEOS,  OPT_TOOLTIPS,
    OPT_FARBTIEFE, OPT_AUFLOESUNG, OPT_SWAPSPEAKER, OPT_ORLOGONLY, OPT_WEATHER, OPT_AUTOSAVE};

namespace {

int32_t ReadInt(const char* key, int32_t defaultValue, const char* file) {
    return static_cast<int32_t>(GetPrivateProfileIntA(kOptionsSection, key, defaultValue, file));
}

// A value outside [low, high] becomes `replacement`.
int32_t Replace(int32_t value, int32_t low, int32_t high, int32_t replacement) {
    // An LSMUSIK of 300 becomes 80, not the nearest bound 255.
    return (value < low || value > high) ? replacement : value;
}

} // namespace

int32_t ReadMusicDefault(const char* layoutFile, uint32_t screenNumber) {
    char section[32];
    std::snprintf(section, sizeof section, "Screen%u", screenNumber);
    // Held in 64 bits so that the multiplication by 80 cannot overflow; a layout value of 50 gives
    // 40.
    const int64_t musik = g_IniCache.GetInt(section, "Musik", 0, layoutFile);
    return static_cast<int32_t>(musik * 80 / 100);
}

OptionValues ReadOptionsSection(const OptionDefaults& defaults, const char* file) {
    const int32_t speed = static_cast<int32_t>(defaults.gameSpeed);
    OptionValues v;
    // The display indices are checked against the tested modes later, by the caller.
    v[OPT_AUFLOESUNG] = ReadInt("AUFLOESUNG", defaults.noResCheck ? 0 : 1, file);
    v[OPT_FARBTIEFE] = ReadInt("FARBTIEFE", 0, file);
    v[OPT_DETAILS] = Replace(ReadInt("DETAILS", 3, file), 0, 3, 3);
    v[OPT_LSMUSIK] = Replace(ReadInt("LSMUSIK", defaults.musicDefault, file), 0, 255, 80);
    v[OPT_LSSOUND] = Replace(ReadInt("LSSOUND", 80, file), 0, 255, 80);
    v[OPT_LSVIDEO] = Replace(ReadInt("LSVIDEO", 80, file), 0, 255, 80);
    v[OPT_VIDEOS] = Replace(ReadInt("VIDEOS", 1, file), 0, 1, 1);
    v[OPT_TOOLTIPS] = Replace(ReadInt("TOOLTIPS", 1, file), 0, 1, 1);
    v[OPT_ZEIT] = Replace(ReadInt("ZEIT", speed, file), 0, 5, speed);
    // Here a missing key and a bad value differ: missing gives 0, out of range gives 1. ORLOGONLY
    // does the same, and WEATHER gives 1 or 3.
    v[OPT_SWAPSPEAKER] = Replace(ReadInt("SWAPSPEAKER", 0, file), 0, 1, 1);
    v[OPT_ORLOGONLY] = Replace(ReadInt("ORLOGONLY", 0, file), 0, 1, 1);
    v[OPT_WEATHER] = Replace(ReadInt("WEATHER", 1, file), 0, 3, 3);
    v[OPT_AUTOSAVE] = Replace(ReadInt("AUTOSAVE", 3, file), 0, 5, 3);
    return v;
}

bool WriteOptionsSection(const OptionValues& values, const char* file) {
    // The section is written afresh so that its keys stand in the write order.
    bool ok = WritePrivateProfileStringA(kOptionsSection, nullptr, nullptr, file) != FALSE;
    // A failed deletion has no key of its own, so the section's name is reported.
    const char* failedKey = ok ? nullptr : "OPTIONS";
    for (int32_t i = 0; ok && i < OPT_COUNT; ++i) {
        const OptionIndex option = g_OptionWriteOrder[i];
        char text[16];
        std::snprintf(text, sizeof text, "%i", values[option]);
        ok = WritePrivateProfileStringA(kOptionsSection, g_OptionKeys[option], text, file) != FALSE;
        if (!ok) failedKey = g_OptionKeys[option];
    }
    // All null arguments make Windows flush its cached copy of the ini file; the result of this
    // call does not affect the return value.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file);
    if (!ok) std::fprintf(stderr, "The options could not be written to %s (at %s).\n", file, failedKey);
    return ok;
}

bool CreateDefaultConfigFile(const OptionDefaults& defaults, const char* file) {
    // Null section and key ask for the list of section names. Four bytes are enough, since just a
    // non-zero length matters and a truncated list still has one.
    char probe[4];
    // Any section in the file means it was made before.
    if (GetPrivateProfileStringA(nullptr, nullptr, "", probe, sizeof probe, file) > 0) return true;
    return WriteOptionsSection(ReadOptionsSection(defaults, file), file);
}

void ApplyReadOptions(const OptionValues& values) {
    g_Session.SetAutosaveInterval(static_cast<uint32_t>(values[OPT_AUTOSAVE]));
    g_HarbourScene.orlogOnly = values[OPT_ORLOGONLY] ? 1 : 0;
}

void ClampDisplayOptions(OptionValues& values, CDisplayModeTable& modes) {
    values[OPT_FARBTIEFE] = modes.ClampDepth(values[OPT_FARBTIEFE]);
    values[OPT_AUFLOESUNG] = modes.ClampResolution(values[OPT_AUFLOESUNG]);
}
