#include "DisplaySetup.h"

#include "2DLib/FormatPositional.h"
#include "Archiver.h"

namespace {

uint32_t g_CurrentArchive = 0;
uint32_t g_PreviousArchive = 0;
uint32_t g_LibraryArchive = 0;

// Sets the graphics library's archive and returns the one it had. The graphics binding takes
// this over; until then the setting is only kept here.
uint32_t SetLibraryArchive(uint32_t container) {
    const uint32_t previous = g_LibraryArchive;
    g_LibraryArchive = container;
    return previous;
}

} // namespace

void ResetDisplaySetup() {
    g_DisplaySettings = DisplaySettings();
    g_CurrentArchive = 0;
    g_PreviousArchive = 0;
    g_LibraryArchive = 0;
}

void OpenArchives(const char* pattern) {
    if (!g_DisplaySettings.started || !pattern) return;
    const uint32_t container = arc_CreateContainerEx("ryn2d", 1);
    if (!container) return;
    // The archives are numbered from 0 without gaps; the first missing one ends the list.
    int32_t appended = 0;
    for (int32_t i = 0; i < 1000; ++i) {
        char name[1024];
        FormatPositional(name, sizeof name, pattern, i);
        if (!arc_AppendArchive(container, name)) break;
        ++appended;
    }
    if (appended == 0) {
        SetLibraryArchive(0);
        arc_ReleaseContainer(container);
        g_CurrentArchive = 0;
        return;
    }
    g_PreviousArchive = SetLibraryArchive(container);
    g_CurrentArchive = container;
}

void CloseArchives() {
    if (!g_CurrentArchive) return;
    SetLibraryArchive(g_PreviousArchive);
    arc_ReleaseContainer(g_CurrentArchive);
    // A released container must not stay current: later reads would go to a dead handle.
    g_CurrentArchive = 0;
}

uint32_t OpenSingleArchive(const char* path) {
    if (!g_DisplaySettings.started) return 0;
    const uint32_t container = path && *path ? cpr_OpenArchiveRO(path) : 0;
    g_PreviousArchive = SetLibraryArchive(container);
    g_CurrentArchive = container;
    return g_PreviousArchive;
}

uint32_t SetCurrentArchive(uint32_t container) {
    if (!g_DisplaySettings.started) return 0;
    g_PreviousArchive = SetLibraryArchive(container);
    g_CurrentArchive = container;
    return g_PreviousArchive;
}

uint32_t DisableArchive() {
    if (!g_DisplaySettings.started) return 0;
    g_PreviousArchive = SetLibraryArchive(0);
    return g_PreviousArchive;
}

uint32_t RestoreArchive() {
    if (!g_DisplaySettings.started) return 0;
    const uint32_t container = g_PreviousArchive;
    g_PreviousArchive = SetLibraryArchive(container);
    g_CurrentArchive = container;
    return g_PreviousArchive;
}

uint32_t GetCurrentArchive() {
    return g_CurrentArchive;
}
