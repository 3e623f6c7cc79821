/*
 * Loads sets of textures by file mask and shares them between collections through one shared_ptr.
 * Load fills a fresh Sets with the library's color key changed for that time, and installs it at
 * the end. The textures are freed with the last collection that holds them. The getters check
 * their indices and treat a null m_sets as empty.
 */
#include "TextureCollection.h"

#include <string>

#include "2DLib/DisplaySetup.h"
#include "2DLib/FileFinder.h"
#include "2DLib/FormatPositional.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/TextureList.h"

CTextureCollection::Sets::~Sets() {
    for (const std::vector<uint32_t>& set : sets)
        for (uint32_t texture : set)
            if (texture) ryn_FreeMemoryTexture(texture);
}

CTextureCollection::~CTextureCollection() {
    Free();
}

void CTextureCollection::Free() {
    m_sets.reset();
}

void CTextureCollection::Copy(const CTextureCollection& from) {
    m_sets = from.m_sets;
}

bool CTextureCollection::Load(const char* iniFile, uint32_t number) {
    // The old textures go before the ini file is read, so a count over the limit leaves the
    // collection empty.
    m_sets.reset();
    const char* f = ini2d::FileOrDefault(iniFile);
    char section[64];
    FormatPositional(section, sizeof section, "TEXCOL%u", number);
    const int32_t count = g_IniCache.GetInt(section, "Count", 0, f);
    const bool useAlpha = g_IniCache.GetInt(section, "UseAlpha", 1, f) != 0;
    const bool useColorKey = g_IniCache.GetInt(section, "UseColorKey", 0, f) != 0;
    const uint32_t colorKey = static_cast<uint32_t>(g_IniCache.GetInt(section, "ColorKey", 0xffffff, f));
    const bool useFiltering = g_IniCache.GetInt(section, "UseFiltering", 0, f) != 0;
    if (count > kMaxCollectionSets) return false;

    uint32_t previousKey = 0;
    // The color key is a setting of the whole library. Each way out of the loop below leads to the
    // line that puts the old one back.
    if (useColorKey) previousKey = ryn_SetColorKey(colorKey);
    auto sets = std::make_shared<Sets>();
    bool ok = true;
    for (int32_t m = 0; m < count; ++m) {
        char key[32];
        FormatPositional(key, sizeof key, "FileMask%u", static_cast<uint32_t>(m));
        const std::string mask = ini2d::GetString(section, key, "./scripts/default.ini", f);
        if (mask.empty()) {
            ok = false;
            break;
        }
        sets->sets.emplace_back();
        CFileFinder finder;
        // A mask without files leaves an empty set, so that set m still belongs to FileMask m.
        if (!finder.FindFiles(mask.c_str())) continue;
        uint32_t flags = 0;
        // The bits overlap: 7 contains 3, so UseAlpha adds nothing once a color key is used.
        if (useFiltering) flags |= 0x10;
        if (useColorKey) flags |= 7;
        if (useAlpha) flags |= 3;
        bool more = true;
        do {
            more = finder.FindNext();
            const std::string name = finder.GetFilePath();
            if (name.empty()) break;
            // A handle of 0 is stored too, which keeps the later textures at the position of their
            // files.
            sets->sets.back().push_back(LoadArchiveTexture(name.c_str(), flags));
        } while (more);
    }
    if (useColorKey) ryn_SetColorKey(previousKey);
    // What was loaded before a missing mask stays, as the sets so far.
    m_sets = std::move(sets);
    return ok;
}

int32_t CTextureCollection::GetSetCount() const {
    return m_sets ? static_cast<int32_t>(m_sets->sets.size()) : 0;
}

int32_t CTextureCollection::GetSetSize(int32_t set) const {
    if (set < 0 || set >= GetSetCount()) return 0;
    return static_cast<int32_t>(m_sets->sets[static_cast<size_t>(set)].size());
}

uint32_t CTextureCollection::GetTexture(int32_t set, int32_t index) const {
    if (index < 0 || index >= GetSetSize(set)) return 0;
    return m_sets->sets[static_cast<size_t>(set)][static_cast<size_t>(index)];
}

// The pointer is good only while some collection still holds these sets.
const uint32_t* CTextureCollection::GetSet(int32_t set) const {
    if (set < 0 || set >= GetSetCount()) return nullptr;
    return m_sets->sets[static_cast<size_t>(set)].data();
}
