#pragma once
// Which of the program's six display modes (three resolutions by two colour depths) the
// display-test tool found to work, read from its registry results; the options screen steps
// through the working ones and enables its four stepping buttons.
#include <cstdint>
#include <string>

#include "app/Variant.h"

class CDrawable;

class CDisplayModeTable {
public:
    // Mode states as the display-test tool writes them.
    static constexpr int32_t kUntested = 0;
    static constexpr int32_t kWorking = 1;
    static constexpr int32_t kUnavailable = 2;

    static constexpr int32_t kResolutionCount = 3;
    static constexpr int32_t kDepthCount = 2;
    static constexpr int32_t kModeCount = kResolutionCount * kDepthCount;

    // The registry key of the results, under the local machine.
    static constexpr const char* kRegistryKey = "SOFTWARE\\Orvanta\\Zolvarine 2";

    // Resolution 1 is the build's own size (g_VariantMode1 of the program).
    explicit CDisplayModeTable(VariantSize mode1);
    virtual ~CDisplayModeTable() = default;

    // Reads the registry when no state is known yet, stores the buttons (not owned, may be
    // null) and clamps to the resolution and depth asked for. Returns the depth.
    int32_t Init(CDrawable* lowerResolution, CDrawable* higherResolution, CDrawable* lowerDepth,
                 CDrawable* higherDepth, int32_t resolution, int32_t depth);
    // Reads every mode's state and the adapter name; a missing key changes nothing.
    void ReadRegistry();

    bool AnyStateKnown() const;
    // 800 x 600 x 16 works.
    bool IsFirstModeOK() const;

    int32_t ClampResolution(int32_t index);
    int32_t ClampDepth(int32_t index);
    bool IsResolutionAvailable(int32_t index) const;
    bool IsDepthAvailable(int32_t index) const;
    int32_t NextResolution();
    int32_t PrevResolution();
    int32_t NextDepth();
    int32_t PrevDepth();
    void SetAllStates(int32_t state);
    void UpdateButtons();

    int32_t GetResolution() const { return m_resolution; }
    int32_t GetDepth() const { return m_depth; }
    // The state of mode resolution + 3 x depth; untested for an index outside the table.
    int32_t GetModeState(int32_t mode) const;
    const std::string& GetAdapterName() const { return m_adapterName; }
    // Width, height and colour depth of a mode (index as above); false outside the table.
    bool GetMode(int32_t mode, int32_t* width, int32_t* height, int32_t* colourDepth) const;
    // "800x600x16", a tab and "%s": the mode's line in the options screen.
    std::string GetModeText(int32_t mode) const;

private:
    bool Works(int32_t resolution, int32_t depth) const;
    // Takes the last working mode in index order; false when none works.
    bool TakeLastWorkingMode();

    int32_t m_resolution = 0;
    int32_t m_depth = 0;
    CDrawable* m_lowerResolution = nullptr;
    CDrawable* m_higherResolution = nullptr;
    CDrawable* m_lowerDepth = nullptr;
    CDrawable* m_higherDepth = nullptr;
    int32_t m_modeStates[kModeCount] = {};
    std::string m_adapterName;
    VariantSize m_sizes[kResolutionCount];
};
