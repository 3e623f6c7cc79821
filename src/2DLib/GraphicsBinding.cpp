#include "GraphicsBinding.h"

#include <cstring>
#include <type_traits>

#include "FormatPositional.h"
#include "Library.h"
#include "MessageBox.h"

#define GRAPHICS_DEFINE_POINTER(result, name, params, args) name##_t* pfn_##name = nullptr;
RYN_ENTRY_POINTS(GRAPHICS_DEFINE_POINTER)
#undef GRAPHICS_DEFINE_POINTER

#define GRAPHICS_ENTRY(result, name, params, args) {&pfn_##name, #name},
GraphicsEntry g_GraphicsEntries[kGraphicsEntryCount] = {RYN_ENTRY_POINTS(GRAPHICS_ENTRY)};
#undef GRAPHICS_ENTRY

namespace {

// The value a call returns while its entry point is not bound.
template <typename T> T Unbound() {
    if constexpr (!std::is_void_v<T>) return T{};
}

HMODULE g_Library = nullptr; // the library handle
HMODULE g_Loaded = nullptr;  // set once every entry point of a loaded library was bound

using Slots = void (*[kGraphicsEntryCount])();

void SaveSlots(Slots& saved) {
    for (int32_t i = 0; i < kGraphicsEntryCount; ++i)
        std::memcpy(&saved[i], g_GraphicsEntries[i].slot, sizeof saved[i]);
}

void RestoreSlots(const Slots& saved) {
    for (int32_t i = 0; i < kGraphicsEntryCount; ++i)
        std::memcpy(g_GraphicsEntries[i].slot, &saved[i], sizeof saved[i]);
}

void ClearSlots() {
    Slots none = {};
    RestoreSlots(none);
}

// Looks every entry point up and stores it, also when missing; reports each missing name.
bool BindEntries(HMODULE module) {
    bool complete = true;
    for (GraphicsEntry& entry : g_GraphicsEntries) {
        FARPROC proc = GetProcAddress(module, entry.name);
        std::memcpy(entry.slot, &proc, sizeof proc);
        if (!proc) {
            char text[128];
            FormatPositional(text, sizeof text, "Missing Dll Entry: %s", entry.name);
            AfxMessageBox(text, 0);
            complete = false;
        }
    }
    return complete;
}

} // namespace

HMODULE LoadGraphicsLibrary(const char* name) {
    HMODULE module = LoadLibraryA(name);
    if (!module) return nullptr;
    if (BindEntries(module)) {
        g_Library = module;
        g_Loaded = module;
        return module;
    }
    if (pfn_ryn_ShotDown) pfn_ryn_ShotDown();
    FreeLibrary(module);
    // The pointers led into the freed module; nothing may call through them any more.
    ClearSlots();
    g_Library = nullptr;
    g_Loaded = nullptr;
    return nullptr;
}

HMODULE BindGraphicsLibrary(HMODULE module) {
    Slots saved;
    SaveSlots(saved);
    if (!BindEntries(module)) {
        RestoreSlots(saved);
        return nullptr;
    }
    g_Library = module;
    return module;
}

void UnloadGraphicsLibrary() {
    if (g_Loaded) {
        if (pfn_ryn_ShotDown) pfn_ryn_ShotDown();
        FreeLibrary(g_Loaded);
        g_Loaded = nullptr;
    }
    // Without a library handle nothing counts as bound, also for a module bound by its owner.
    ClearSlots();
    g_Library = nullptr;
}

HMODULE GetGraphicsLibrary() {
    return g_Library;
}

#define GRAPHICS_DEFINE_CALL(result, name, params, args)                                                     \
    result name params {                                                                                     \
        return pfn_##name ? pfn_##name args : Unbound<result>();                                             \
    }
RYN_ENTRY_POINTS(GRAPHICS_DEFINE_CALL)
#undef GRAPHICS_DEFINE_CALL
