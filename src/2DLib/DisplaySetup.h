#pragma once
// The display module ("ryn2d"): display and sound settings, the graphics library's start and
// stop, the display mode, and the data archive containers through which files are loaded.
#include <cstdint>
#include <string>

struct DisplaySettings {
    std::string dllName;     // file name of the graphics library
    std::string adapterName; // display adapter passed to the screen initialisation
    int32_t width = 0;
    int32_t height = 0;
    int32_t colourDepth = 0;
    int32_t unused1 = 0;
    int32_t unused2 = 0;
    int32_t started = 0; // 1 while the graphics library is loaded and initialised
    int32_t fullScreen = 0;
    int32_t forceRedraw = 0; // redraw the whole display every frame instead of the redraw region
    int32_t useFlip = 0;
    int32_t savedScreenSaver = -1; // the system's settings at start, -1 when unknown
    int32_t savedPowerOff = -1;
    int32_t cursorVisible = 1; // 1 while the system cursor is shown
    int32_t sampleRate = 44100;
    int32_t sampleBits = 16;
    int32_t channels = 2;
    void* window = nullptr; // the render window, stored when it is created
};

extern DisplaySettings g_DisplaySettings;

// Back to the state before start-up: default settings, no container current, no library
// archive. Containers are not released here; their owners release them.
void ResetDisplaySetup();

// Archive containers. The current container is the one files are read from (0: plain
// files); the ini cache, the sound list and the finders ask for it.

// Opens the numbered archives of the pattern ("q9arch%d_eng.cpr": 0, 1, 2, ... until one is
// missing) as one container named "ryn2d" and makes it current; with none present no
// container is current. Only while the graphics library is started.
void OpenArchives(const char* pattern);
// Releases the current container and gives the library its previous archive back.
void CloseArchives();
// Makes a container of the one archive file current (none when the path is empty or the
// file missing). Returns the library's previous archive; 0 and nothing done while not started.
uint32_t OpenSingleArchive(const char* path);
// Makes the container current. Returns the library's previous archive; 0 and nothing done while not started.
uint32_t SetCurrentArchive(uint32_t container);
// Switches the library's archive off, keeping the current container. Returns the library's
// previous archive; 0 and nothing done while not started.
uint32_t DisableArchive();
// Makes the previous container current again. Returns the library's previous archive; 0 and
// nothing done while not started.
uint32_t RestoreArchive();
uint32_t GetCurrentArchive();
