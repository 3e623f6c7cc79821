/*
 * Steps through the display modes that the registry results mark as working. A mode index is
 * resolution + 3 x depth index, and every lookup in the table uses that layout. Init loads the
 * states, stores the buttons and then clamps the resolution before the depth; each clamp moves the
 * selection to a working mode if there is one and refreshes the buttons. The Next and Prev methods
 * look for an available neighbour and pass it to the same clamps.
 */
#include "DisplayModeTable.h"

#include <algorithm>
#include <cstring>

#include "2DLib/Drawable.h"
#include "2DLib/FormatPositional.h"
#include "Registry.h"

namespace {

constexpr int32_t kDepths[CDisplayModeTable::kDepthCount] = {16, 32};
// The position of a word is its state value, so the order must match kUntested, kWorking and
// kUnavailable: "OK" at 1 is kWorking.
constexpr const char* kStateWords[] = {"UNTESTED", "OK", "INAVAILABLE"};

} // namespace

CDisplayModeTable::CDisplayModeTable(VariantSize mode1) : m_sizes{{800, 600}, mode1, {1280, 1024}} {}

bool CDisplayModeTable::GetMode(int32_t mode, int32_t* width, int32_t* height, int32_t* colourDepth) const {
    if (mode < 0 || mode >= kModeCount) return false;
    // The remainder picks the resolution and the quotient the depth: mode 4 gives resolution 1 (4
    // % 3) and depth index 1 (4 / 3), which is 32 bits.
    const VariantSize& size = m_sizes[mode % kResolutionCount];
    if (width) *width = size.width;
    if (height) *height = size.height;
    if (colourDepth) *colourDepth = kDepths[mode / kResolutionCount];
    return true;
}

std::string CDisplayModeTable::GetModeText(int32_t mode) const {
    int32_t w = 0, h = 0, d = 0;
    if (!GetMode(mode, &w, &h, &d)) return std::string();
    char name[64];
    FormatPositional(name, sizeof name, "%dx%dx%d", w, h, d);
    // Appended after the formatting, so the "%s" stays in the text as a placeholder.
    return std::string(name) + "\t%s";
}

int32_t CDisplayModeTable::GetModeState(int32_t mode) const {
    return mode >= 0 && mode < kModeCount ? m_modeStates[mode] : kUntested;
}

bool CDisplayModeTable::Works(int32_t resolution, int32_t depth) const {
    // Indexes outside the table simply do not work. The stepping methods and UpdateButtons depend
    // on this, as they ask for neighbours such as -1 or 3 without checking.
    if (resolution < 0 || resolution >= kResolutionCount || depth < 0 || depth >= kDepthCount) return false;
    return m_modeStates[resolution + kResolutionCount * depth] == kWorking;
}

int32_t CDisplayModeTable::Init(CDrawable* lowerResolution, CDrawable* higherResolution,
                                CDrawable* lowerDepth, CDrawable* higherDepth, int32_t resolution,
                                int32_t depth) {
    // Once any state is known the registry is not read again from here; results written later need
    // a direct ReadRegistry call.
    if (!AnyStateKnown()) ReadRegistry();
    m_lowerResolution = lowerResolution;
    m_higherResolution = higherResolution;
    m_lowerDepth = lowerDepth;
    m_higherDepth = higherDepth;
    // The buttons are stored before the clamps because each clamp updates them. The depth is
    // clamped last and therefore wins: if resolution 1 works only in 32 bits and 16 bits is asked
    // for, ClampDepth moves to another resolution that works in 16 bits.
    m_resolution = 0;
    m_depth = 0;
    ClampResolution(resolution);
    return ClampDepth(depth);
}

void CDisplayModeTable::ReadRegistry() {
    // The results are only read (the display-test tool writes them); a missing key is made
    // empty, so that the tool finds it.
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRegistryKey, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    char value[1024];
    for (int32_t mode = 0; mode < kModeCount; ++mode) {
        int32_t w = 0, h = 0, d = 0;
        GetMode(mode, &w, &h, &d);
        char name[64];
        FormatPositional(name, sizeof name, "%dx%dx%d", w, h, d);
        // Set anew for each query, because the call overwrites it with the length of the value it
        // found.
        DWORD size = sizeof value;
        DWORD type = REG_NONE;
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS)
            continue;
        value[sizeof value - 1] = '\0';
        // An empty or unknown word leaves the mode's state as it was.
        if (value[0] == '\0') continue;
        for (int32_t state = 0; state < 3; ++state)
            if (std::strcmp(value, kStateWords[state]) == 0) m_modeStates[mode] = state;
    }
    DWORD size = sizeof value;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key, "Adapter", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
        ERROR_SUCCESS) {
        value[sizeof value - 1] = '\0';
        if (value[0] != '\0') m_adapterName = value;
    }
    RegCloseKey(key);
}

bool CDisplayModeTable::AnyStateKnown() const {
    return std::any_of(std::begin(m_modeStates), std::end(m_modeStates),
                       [](int32_t state) { return state != kUntested; });
}

bool CDisplayModeTable::IsFirstModeOK() const {
    return m_modeStates[0] == kWorking;
}

bool CDisplayModeTable::TakeLastWorkingMode() {
    int32_t last = -1;
    // The 32-bit modes have the higher indexes, so they are preferred: with modes 2 and 3 working,
    // 3 is taken, which is 800 x 600 in 32 bits.
    for (int32_t mode = 0; mode < kModeCount; ++mode)
        if (m_modeStates[mode] == kWorking) last = mode;
    if (last < 0) return false;
    m_resolution = last % kResolutionCount;
    m_depth = last / kResolutionCount;
    return true;
}

int32_t CDisplayModeTable::ClampResolution(int32_t index) {
    index = std::clamp(index, 0, kResolutionCount - 1);
    // The current depth is kept if the resolution works with it; otherwise 16 bits is tried, then
    // 32. If neither works, the last working mode replaces the whole selection, and with no
    // working mode at all it stays unchanged.
    if (Works(index, m_depth)) {
        m_resolution = index;
    } else if (Works(index, 0)) {
        m_resolution = index;
        m_depth = 0;
    } else if (Works(index, 1)) {
        m_resolution = index;
        m_depth = 1;
    } else {
        TakeLastWorkingMode();
    }
    UpdateButtons();
    return m_resolution;
}

int32_t CDisplayModeTable::ClampDepth(int32_t index) {
    index = std::clamp(index, 0, kDepthCount - 1);
    bool found = false;
    // The current resolution comes first, so a depth change keeps it where possible; after that
    // the lowest one that works is taken. The list copies m_resolution, so assigning it in the
    // loop is harmless.
    for (int32_t resolution : {m_resolution, 0, 1, 2}) {
        if (Works(resolution, index)) {
            m_resolution = resolution;
            m_depth = index;
            found = true;
            break;
        }
    }
    if (!found) TakeLastWorkingMode();
    UpdateButtons();
    return m_depth;
}

bool CDisplayModeTable::IsResolutionAvailable(int32_t index) const {
    return Works(index, 0) || Works(index, 1);
}

bool CDisplayModeTable::IsDepthAvailable(int32_t index) const {
    for (int32_t resolution = 0; resolution < kResolutionCount; ++resolution)
        if (Works(resolution, index)) return true;
    return false;
}

int32_t CDisplayModeTable::NextResolution() {
    // Two steps are enough to cross three resolutions. From 0, with 1 unavailable, step 2 reaches
    // 2; when nothing is found the selection stays.
    for (int32_t step = 1; step <= 2; ++step)
        if (IsResolutionAvailable(m_resolution + step)) return ClampResolution(m_resolution + step);
    return m_resolution;
}

int32_t CDisplayModeTable::PrevResolution() {
    for (int32_t step = 1; step <= 2; ++step)
        if (IsResolutionAvailable(m_resolution - step)) return ClampResolution(m_resolution - step);
    return m_resolution;
}

int32_t CDisplayModeTable::NextDepth() {
    if (IsDepthAvailable(m_depth + 1)) return ClampDepth(m_depth + 1);
    return m_depth;
}

int32_t CDisplayModeTable::PrevDepth() {
    if (IsDepthAvailable(m_depth - 1)) return ClampDepth(m_depth - 1);
    return m_depth;
}

// Changes only the states: the selection and the buttons keep their values until the next clamp or
// UpdateButtons.
void CDisplayModeTable::SetAllStates(int32_t state) {
    std::fill(std::begin(m_modeStates), std::end(m_modeStates), state);
}

void CDisplayModeTable::UpdateButtons() {
    // Looks up to two places away, as the stepping methods do, so a button is enabled exactly when
    // its step would find a mode.
    const bool lowerResolution =
        IsResolutionAvailable(m_resolution - 1) || IsResolutionAvailable(m_resolution - 2);
    const bool higherResolution =
        IsResolutionAvailable(m_resolution + 1) || IsResolutionAvailable(m_resolution + 2);
    const bool lowerDepth = IsDepthAvailable(m_depth - 1);
    const bool higherDepth = IsDepthAvailable(m_depth + 1);
    if (m_lowerResolution) m_lowerResolution->Enable(lowerResolution);
    if (m_higherResolution) m_higherResolution->Enable(higherResolution);
    if (m_lowerDepth) m_lowerDepth->Enable(lowerDepth);
    if (m_higherDepth) m_higherDepth->Enable(higherDepth);
}
