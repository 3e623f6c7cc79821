/*
 * Looks up numbered texts in an INI section and turns references such as "#12" into the text they
 * name, leaving other text as it is.
 */
#include "StringTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "IniCache.h"

bool LoadTableString(uint32_t id, CString& out) {
    // Emptied first, so a failed lookup leaves an empty string and TableString returns one.
    out.Empty();
    char key[16];
    std::snprintf(key, sizeof key, "%u", id);
    char buffer[kMaxTableString];
    if (!g_IniCache.GetValue(kStringTableSection, key, buffer, sizeof buffer, kStringTableFile)) return false;
    // A value holding a double quote stands for the text between the quotes.
    const char* first = std::strchr(buffer, '"');
    // A value of "Yes" ; note gives Yes; without a closing quote, everything after the first one
    // is taken.
    if (first) {
        const char* last = std::strchr(first + 1, '"');
        out = last ? CString(first + 1, static_cast<int>(last - first - 1)) : CString(first + 1);
    } else {
        out = buffer;
    }
    // "\n" in the file stands for a line break.
    out.Replace("\\n", "\n");
    return true;
}

CString TableString(uint32_t id) {
    CString s;
    LoadTableString(id, s);
    return s;
}

// Only a # followed by nothing but digits is a reference: "#12a" and "#" come back unchanged. A
// reference to an id not in the table gives an empty string, not its own text.
CString ResolveTextRef(const char* text) {
    if (!text) return CString();
    if (text[0] != '#' || text[1] < '0' || text[1] > '9') return CString(text);
    char* end = nullptr;
    const unsigned long id = std::strtoul(text + 1, &end, 10);
    if (*end != '\0' || id > 0xFFFFFFFFul) return CString(text);
    return TableString(static_cast<uint32_t>(id));
}

bool CString::LoadString(UINT id) {
    return LoadTableString(id, *this);
}
