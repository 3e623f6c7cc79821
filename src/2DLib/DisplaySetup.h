#pragma once
// The display module ("ryn2d"): display and sound settings, the graphics library's start and
// stop, the display mode, and the data archive containers through which files are loaded.
#include <cstdint>
#include <string>

#include "2DLib/CurrentArchive.h"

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

// Files of the data set that were missing or could not be read (archives, pictures), so that
// the message of a start that fails can name them. Each is told on stderr once when noted.
void NoteFaultyDataFile(const char* name);
// How many were noted, and the first of them ("" while none).
size_t FaultyDataFileCount();
const std::string& FirstFaultyDataFile();
void ClearFaultyDataFiles();

// Back to the state before start-up: default settings, no container current, no library
// archive. Containers are not released here; their owners release them.
void ResetDisplaySetup();

// Archive containers. The current container is the one files are read from (0: plain
// files); the ini cache, the sound list and the finders ask for it.

// Opens the numbered archives of the pattern ("q9arch%d_eng.cpr": 0, 1, 2, ... until one is
// missing) as one container named "ryn2d" and makes it current; with none present no
// container is current. Only while the graphics library is started.
// An archive that is missing, cannot be read or holds no file is noted as a faulty data file.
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

// Loads a texture with the graphics library's LoadMemoryTexture, the current container made
// the library's archive for the call and the previous archive restored afterwards. Returns
// the texture handle, 0 when the file cannot be loaded or no library is bound.
uint32_t LoadArchiveTexture(const char* file, uint32_t flags);
// The same for a file that may be missing by design (a fallback follows): a miss is not noted.
uint32_t TryLoadArchiveTexture(const char* file, uint32_t flags);
// Loads `file` again into `texture` from the current archive; false leaves it as it was.
bool ReloadArchiveTexture(uint32_t texture, const char* file, uint32_t flags);

// ---- Settings, start and stop of the graphics library -------------------------------------

class CWnd;
struct RECT;
struct RynObject;

// Reads "gl.cfg" (the library's file name) and "game.ini" (full-screen, force-redraw and flip
// flags; section "Ryn" with the sound format, the display size and colour depth) from the
// folder into the settings, then checks that the library can be loaded and initialised: it
// is started and at once released again. False when it cannot be.
bool ReadDisplayConfig(const char* folder, DisplaySettings& settings);
// Loads the library named in the settings and initialises it; a library started before is
// released first. The screen saver stays off while the program runs.
bool StartGraphics(DisplaySettings& settings);
// Frees the redraw clippers, gives the system its screen-saver setting back and releases the
// library.
void StopGraphics(DisplaySettings& settings = g_DisplaySettings);
// Applies the settings' display mode to the window: the first call creates the library's
// screen on it, later calls switch the mode. Full screen is the desktop's own mode with the
// game's picture scaled into it, so the desktop's mode never changes. In a window the window
// takes the mode's size, or with `WindowFit::Keep` keeps its own and shows the picture scaled
// into it, as a monitor shows a smaller mode: the screens laid out for 800 x 600 that open in a
// running game (options, load, save, game end) fill the game's window so.
enum class WindowFit { Follow, Keep };
bool ApplyWindowMode(CWnd* window, DisplaySettings& settings, WindowFit fit = WindowFit::Follow);
// The library's screen handle, 0 until a mode was applied.
uint32_t GetGraphicsScreen();

// ---- Archive-aware loads ---------------------------------------------------------------------

// ryn_LoadTexture with the current container as the library's archive for the call.
uint32_t ArchiveLoadTexture(const char* file, uint32_t flags);
// These try plain files first and, when that fails while a container is current, the
// container; the library's archive setting is restored afterwards.
int32_t ArchiveReLoadMemoryTexture(uint32_t texture, const char* file, uint32_t flags);
int32_t ArchiveReLoadTexture(uint32_t texture, const char* file, uint32_t flags);
RynObject* ArchiveLoadObject(const char* file, uint32_t flags);
RynObject* ArchiveLoadZObject(const char* file, uint32_t flags);
uint32_t ArchiveLoadTextureImage(const char* file, uint32_t flags);
// Frees an image of ArchiveLoadTextureImage; an image not loaded there, or freed already, is
// left alone.
void FreeArchiveTextureImage(uint32_t image);

// ---- Mouse clip area (display coordinates; right and bottom exclusive for the mouse) ----------

// The whole display; the mouse is then kept inside.
void ResetMouseClip();
bool SetMouseClipRect(const RECT& rect);
bool SetMouseClipArea(int32_t x, int32_t y, int32_t width, int32_t height);
// Keeps the mouse inside the clip area, moving the system cursor when it was outside.
void ClampMouse();
void GetMouseClipRect(RECT* rect);

// ---- Drawing and ini helpers -----------------------------------------------------------------

// Reads "a b c" through the ini cache. False when the key is missing; numbers that do not
// parse leave their variables as they were.
bool ReadIniTriple(int32_t& a, int32_t& b, int32_t& c, const char* section, const char* key,
                   const char* file);
// A one-pixel line in the library's constant colour, both ends included.
void DrawLine2D(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Frame colour words: four 4-bit palette indices (left 0-3, right 4-7, top 8-11, bottom 12-15)
// into the palette transparent, grey, black, white.
inline constexpr uint32_t kFrameColourPalette[4] = {0x00000000u, 0xffaaaaaau, 0xff000000u, 0xffffffffu};
// The palette colour of the field under the mask (0xf, 0xf0, 0xf00 or 0xf000); transparent
// for any other mask or an index outside the palette.
uint32_t GetFrameColour(uint32_t mask, uint16_t word);
// The word with the field under the mask set to the index; another mask leaves it unchanged.
uint16_t SetFrameColourIndex(uint32_t mask, uint32_t index, uint16_t word);
// The preset words the combo list box offers.
inline constexpr int32_t kFrameColourPresetCount = 14;
inline constexpr uint16_t kFrameColourPresets[kFrameColourPresetCount] = {
    0x0001, 0x0002, 0x0100, 0x0200, 0x0010, 0x0020, 0x1000,
    0x2000, 0x0101, 0x0202, 0x1010, 0x2020, 0x2121, 0x1212};
