/*
 * Cuts a memory-mapped text file from the current archive into a list of names, which are then
 * looked up by position.
 */
#include "app/TownNameFile.h"

#include "2DLib/DisplaySetup.h"
#include "Archiver.h"
#include "world/NameLists.h"

namespace {
constexpr const char* kTownFile = "scripts/NamenStaedte_eng.txt";
} // namespace

bool CTownNameFile::Load() {
    m_names.clear();
    const uint32_t container = GetCurrentArchive();
    const void* data = nullptr;
    uint32_t size = 0;
    const uint32_t mapping = arc_CreateMemMapped(container, kTownFile, &data, &size);
    if (!mapping) return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Lines split at control bytes; empty lines do not count, as the game's own list reads them.
    uint32_t pos = 0;
    while (pos < size && m_names.size() < NAME_TOWN_SLOTS) {
        // Both bytes of a CR LF pair are below 32, so the pair and any blank lines after it are
        // skipped as one break.
        while (pos < size && p[pos] < 32)
            ++pos;
        if (pos >= size) break;
        const uint32_t start = pos;
        while (pos < size && p[pos] >= 32)
            ++pos;
        // The bytes are copied into a string here, because p points into the mapping that is
        // released below.
        m_names.emplace_back(reinterpret_cast<const char*>(p + start), pos - start);
    }
    arc_ReleaseMemMapped(container, mapping);
    return !m_names.empty();
}

const std::string& CTownNameFile::Get(uint32_t slot) const {
    static const std::string kNone;
    return slot < m_names.size() ? m_names[slot] : kNone;
}
