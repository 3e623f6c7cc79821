#pragma once
// Every ini read of the program goes through the one ini cache. While it is on, a file is
// parsed whole the first time any of its keys is asked for (from disk, else from the
// current data archive) and later reads are map lookups; while it is off, each read asks
// the private-profile reader and then scans the file's image in the archive.
// Game thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CIniCache {
public:
    CIniCache() = default;

    // The value when found, else the default (null counts as empty), copied into the buffer
    // and cut to size - 1 characters; returns the length of what the buffer holds.
    uint32_t GetString(const char* section, const char* key, const char* def, char* buffer, uint32_t size,
                       const char* file);
    // The value parsed like "%i" (decimal, 0x hexadecimal, leading-0 octal, with sign; wraps
    // to 32 bits so 0xFF000000 colours come through); the default when the key is missing or
    // no number starts the value.
    int32_t GetInt(const char* section, const char* key, int32_t def, const char* file);
    // True with the value (at most size - 1 characters and a terminating zero) when found.
    bool GetValue(const char* section, const char* key, char* buffer, uint32_t size, const char* file);
    // Parses the file now when the cache is on and it was not parsed yet.
    void Preload(const char* file);
    void Clear();
    // Returns the previous state; switching off empties the cache.
    bool SetEnabled(bool enable);
    // Parses the file into `entries` without recording it in `loadedFiles`.
    void LoadFile(const char* file);

    // Lower-case file name, section and key, each followed by a zero byte (none of them can
    // hold one), so that no two (section, key) pairs share a map key -> the value as written.
    std::map<std::string, std::string> entries;
    // Lower-case names of the files parsed so far, missing ones included.
    std::vector<std::string> loadedFiles;
    bool enabled = true;

private:
    bool IsLoaded(const std::string& lowerFile) const;
};

extern CIniCache g_IniCache;

// Splits a string in place like strtok: a non-null `s` starts over, null continues after the
// last token; null when nothing is left. Leading delimiters are skipped only while each one
// appears in `delimiters` at or after the position where the previous one matched. With
// `quotes`, a token starting with a quotation mark runs to the next one, and a quotation mark
// also ends an unquoted token. Keeps its position in static storage: not re-entrant.
char* NextToken(char* s, const char* delimiters, bool quotes);
