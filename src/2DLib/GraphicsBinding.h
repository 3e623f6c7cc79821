#pragma once
// The binding of the graphics library: the program loads the library by file name and finds
// its 180 entry points by name. Each entry point has a pointer variable (pfn_ryn_Xxx) and a
// call operation under the entry point's own name (ryn_Xxx), which calls through the pointer
// with its arguments unchanged. While nothing is bound a call does nothing and returns 0
// (null, false), so code that draws before the library is there cannot crash.
#include <cstdint>

#include "Ryn.h"
#include "WinTypes.h"

// One record per entry point: where its pointer is stored and the name it is exported under.
struct GraphicsEntry {
    void* slot; // address of the pfn_ variable
    char name[64];
};

inline constexpr int32_t kGraphicsEntryCount = RYN_ENTRY_POINT_COUNT;
extern GraphicsEntry g_GraphicsEntries[kGraphicsEntryCount];

#define GRAPHICS_DECLARE_POINTER(result, name, params, args) extern name##_t* pfn_##name;
RYN_ENTRY_POINTS(GRAPHICS_DECLARE_POINTER)
#undef GRAPHICS_DECLARE_POINTER

#define GRAPHICS_DECLARE_CALL(result, name, params, args) result name params;
RYN_ENTRY_POINTS(GRAPHICS_DECLARE_CALL)
#undef GRAPHICS_DECLARE_CALL

// Loads the library and binds every entry point. A file that cannot be loaded gives null
// without a message; each missing entry point shows "Missing Dll Entry: <name>", after which
// the library is shut down and freed, nothing stays bound and the result is null.
HMODULE LoadGraphicsLibrary(const char* name);

// Binds the entry points of a module that is already loaded. On success the module becomes
// the library handle (not marked as loaded, so UnloadGraphicsLibrary unbinds it without
// freeing it). A missing name shows its message and gives null; the earlier binding and
// handles stay.
HMODULE BindGraphicsLibrary(HMODULE module);

// Shuts a loaded library down (ryn_ShotDown) and frees it; in every case the entry points are
// unbound and the library handle becomes null. Harmless when nothing is loaded.
void UnloadGraphicsLibrary();

// The library handle, null when none.
HMODULE GetGraphicsLibrary();
