#include "DisplaySetup.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "2DLib/CurrentArchive.h"
#include "2DLib/FormatPositional.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/ScreenList.h"
#include "Archiver.h"
#include "Library.h"
#include "Path.h"
#include "Profile.h"
#include "Window.h"

namespace {

uint32_t g_PreviousArchive = 0;
uint32_t g_LibraryArchive = 0;
std::vector<std::string> g_FaultyDataFiles;

// Sets the graphics library's archive and returns the one it had. While no library is bound
// the setting is only kept here; a bound library answers for itself, since it may have been
// loaded after the setting was made.
uint32_t SetLibraryArchive(uint32_t container) {
    uint32_t previous = g_LibraryArchive;
    if (GetGraphicsLibrary()) previous = ryn_SetArchive(container);
    g_LibraryArchive = container;
    return previous;
}

} // namespace

namespace {
void ResetScreenAndMouse();
} // namespace

void NoteFaultyDataFile(const char* name) {
    const std::string file = name ? name : "";
    if (std::find(g_FaultyDataFiles.begin(), g_FaultyDataFiles.end(), file) != g_FaultyDataFiles.end())
        return;
    g_FaultyDataFiles.push_back(file);
    std::fprintf(stderr, "The data file \"%s\" is missing or damaged.\n", file.c_str());
}

size_t FaultyDataFileCount() {
    return g_FaultyDataFiles.size();
}

const std::string& FirstFaultyDataFile() {
    static const std::string kNone;
    return g_FaultyDataFiles.empty() ? kNone : g_FaultyDataFiles.front();
}

void ClearFaultyDataFiles() {
    g_FaultyDataFiles.clear();
}

void ResetDisplaySetup() {
    g_DisplaySettings = DisplaySettings();
    ResetScreenAndMouse();
    SetCurrentArchiveHandle(0);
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
    // The first archive must be there and hold files: a cut or empty one lists none.
    bool holdsFiles = false;
    if (appended > 0) {
        const uint32_t e = arc_GetFirstFileStart(container);
        holdsFiles = arc_GetNextFileName(container, e) != nullptr;
        arc_GetFileNameEnd(container, e);
    }
    if (!holdsFiles) {
        char first[1024];
        FormatPositional(first, sizeof first, pattern, 0);
        NoteFaultyDataFile(first);
    }
    if (appended == 0) {
        SetLibraryArchive(0);
        arc_ReleaseContainer(container);
        SetCurrentArchiveHandle(0);
        return;
    }
    g_PreviousArchive = SetLibraryArchive(container);
    SetCurrentArchiveHandle(container);
}

void CloseArchives() {
    if (!GetCurrentArchive()) return;
    SetLibraryArchive(g_PreviousArchive);
    arc_ReleaseContainer(GetCurrentArchive());
    // A released container must not stay current: later reads would go to a dead handle.
    SetCurrentArchiveHandle(0);
}

uint32_t OpenSingleArchive(const char* path) {
    if (!g_DisplaySettings.started) return 0;
    const uint32_t container = path && *path ? cpr_OpenArchiveRO(path) : 0;
    g_PreviousArchive = SetLibraryArchive(container);
    SetCurrentArchiveHandle(container);
    return g_PreviousArchive;
}

uint32_t SetCurrentArchive(uint32_t container) {
    if (!g_DisplaySettings.started) return 0;
    g_PreviousArchive = SetLibraryArchive(container);
    SetCurrentArchiveHandle(container);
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
    SetCurrentArchiveHandle(container);
    return g_PreviousArchive;
}

uint32_t TryLoadArchiveTexture(const char* file, uint32_t flags) {
    const uint32_t previous = SetLibraryArchive(GetCurrentArchive());
    const uint32_t texture = ryn_LoadMemoryTexture(file, flags);
    SetLibraryArchive(previous);
    return texture;
}

bool ReloadArchiveTexture(uint32_t texture, const char* file, uint32_t flags) {
    const uint32_t previous = SetLibraryArchive(GetCurrentArchive());
    const bool ok = ryn_ReLoadMemoryTexture(texture, file, flags) != 0;
    SetLibraryArchive(previous);
    return ok;
}

uint32_t LoadArchiveTexture(const char* file, uint32_t flags) {
    const uint32_t texture = TryLoadArchiveTexture(file, flags);
    if (!texture && file && *file) NoteFaultyDataFile(file);
    return texture;
}

// ---- Settings, start and stop -------------------------------------------------------------------

namespace {

uint32_t g_Screen = 0;              // the library's screen, 0 until a mode was applied
RECT g_MouseClip{0, 0, 0, 0};       // the mouse clip area
std::set<uint32_t> g_TextureImages; // images loaded by ArchiveLoadTextureImage, not yet freed

void ResetScreenAndMouse() {
    g_Screen = 0;
    g_MouseClip = RECT{0, 0, 0, 0};
    g_TextureImages.clear();
}

// Longest line and largest file the settings readers look at; anything beyond is not a
// settings file of ours.
constexpr size_t kMaxConfigLine = 1024;
constexpr size_t kMaxConfigBytes = 64 * 1024;

std::string FolderFile(const char* folder, const char* name) {
    std::string path = folder ? folder : "";
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return plat::NativePath(path + name);
}

bool IsConfigSeparator(char c) {
    return c == ' ' || c == '\t' || c == '=' || c == '\r' || c == '\n';
}

std::vector<std::string> SplitConfigLine(const std::string& line) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsConfigSeparator(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !IsConfigSeparator(line[i]))
            ++i;
        if (i > start) tokens.emplace_back(line, start, i - start);
    }
    return tokens;
}

// The lines of a settings file; empty when it is missing or too large.
std::vector<std::string> ReadConfigLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    if (!in) return lines;
    size_t total = 0;
    std::string line;
    while (std::getline(in, line)) {
        total += line.size() + 1;
        if (total > kMaxConfigBytes) return {};
        if (line.size() > kMaxConfigLine) line.resize(kMaxConfigLine);
        lines.push_back(line);
    }
    return lines;
}

// The token after the first occurrence of the key (ignoring case) on any line, searched from
// the start; false when no line holds the key with a value after it.
bool FindConfigValue(const std::vector<std::string>& lines, const char* key, std::string& value) {
    for (const std::string& line : lines) {
        const std::vector<std::string> tokens = SplitConfigLine(line);
        for (size_t i = 0; i + 1 < tokens.size(); ++i) {
            if (strcasecmp(tokens[i].c_str(), key) == 0) {
                value = tokens[i + 1];
                return true;
            }
        }
    }
    return false;
}

// A switch of game.ini: a number is on when not 0; a word when it is one of the yes-words.
int32_t ReadConfigSwitch(const std::vector<std::string>& lines, const char* key) {
    std::string value;
    if (!FindConfigValue(lines, key, value)) return 0;
    int32_t number = 0;
    if (std::sscanf(value.c_str(), "%d", &number) == 1) return number != 0 ? 1 : 0;
    for (const char* yes : {"ja", "yes", "on", "true"})
        if (strcasecmp(value.c_str(), yes) == 0) return 1;
    return 0;
}

int32_t ClampSampleRate(int32_t rate) {
    if (rate < 11025) return 11025;
    if (rate > 44100) return 44100;
    return rate % 11025 == 0 ? rate : 22050;
}

int32_t ClampSampleBits(int32_t bits) {
    if (bits < 8) return 8;
    if (bits > 16) return 16;
    return bits % 8 == 0 ? bits : 16;
}

// The largest display side accepted from game.ini.
constexpr int32_t kMaxDisplaySide = 16384;

// The system screen saver: SDL inhibits it while the program runs, and the system ends the
// inhibition however the program ends, so the user's settings are never changed. -1 when
// there is no video to ask.
int32_t QueryScreenSaver() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return -1;
    return SDL_IsScreenSaverEnabled() ? 1 : 0;
}

void SwitchScreenSaverOff() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_DisableScreenSaver();
}

void ReleaseLibrary(DisplaySettings& settings) {
    ryn_CleanUp();
    UnloadGraphicsLibrary();
    settings.started = 0;
    g_Screen = 0;
}

} // namespace

bool ReadDisplayConfig(const char* folder, DisplaySettings& settings) {
    std::string value;
    const std::vector<std::string> glCfg = ReadConfigLines(FolderFile(folder, "gl.cfg"));
    settings.dllName = FindConfigValue(glCfg, "DLL", value) ? value : std::string("rynblit.dll");

    const std::string gameIni = FolderFile(folder, "game.ini");
    const std::vector<std::string> lines = ReadConfigLines(gameIni);
    settings.fullScreen = ReadConfigSwitch(lines, "FullScreen");
    settings.forceRedraw = ReadConfigSwitch(lines, "ForceRedraw");
    settings.useFlip = ReadConfigSwitch(lines, "UseFlip");

    const char* ini = gameIni.c_str();
    settings.sampleRate =
        ClampSampleRate(static_cast<int32_t>(GetPrivateProfileIntA("Ryn", "SmpRate", 22050, ini)));
    settings.sampleBits =
        ClampSampleBits(static_cast<int32_t>(GetPrivateProfileIntA("Ryn", "SmpBits", 16, ini)));
    settings.channels =
        std::clamp(static_cast<int32_t>(GetPrivateProfileIntA("Ryn", "SmpChannels", 2, ini)), 1, 2);
    char size[1024];
    GetPrivateProfileStringA("Ryn", "Size", "800 600", size, sizeof size, ini);
    int32_t width = 0, height = 0;
    // A size no display has would make every buffer fail later; it is ignored here instead.
    if (std::sscanf(size, "%i %i", &width, &height) == 2 && width > 0 && height > 0 &&
        width <= kMaxDisplaySide && height <= kMaxDisplaySide) {
        settings.width = width;
        settings.height = height;
    }
    settings.colourDepth = static_cast<int32_t>(GetPrivateProfileIntA("Ryn", "ColDepth", 32, ini));

    settings.savedScreenSaver = QueryScreenSaver();
    // Power-off is part of the screen saver's inhibition here; there is nothing of its own to ask.
    settings.savedPowerOff = -1;

    // Only a check that the library loads and starts: the application starts it for real.
    const bool ok = StartGraphics(settings);
    if (ok) ReleaseLibrary(settings);
    return ok;
}

bool StartGraphics(DisplaySettings& settings) {
    if (settings.started) ReleaseLibrary(settings);
    bool ok = LoadGraphicsLibrary(settings.dllName.c_str()) != nullptr;
    if (!ok) {
        // Only written to the terminal: the application shows its own message.
        char reason[256];
        FormatPositional(reason, sizeof reason, "%s cannot be loaded (error %u)", settings.dllName.c_str(),
                         static_cast<unsigned>(GetLastError()));
        char text[1024];
        FormatPositional(text, sizeof text, "Fehler in Datei %s Zeile %d:\n %s", __FILE__, __LINE__, reason);
        std::fprintf(stderr, "%s\n", text);
    } else if (!ryn_InitHardware()) {
        ryn_CleanUp();
        UnloadGraphicsLibrary();
        ok = false;
    }
    SwitchScreenSaverOff();
    if (ok) ResetFrameClock();
    settings.started = ok ? 1 : 0;
    return ok;
}

void StopGraphics(DisplaySettings& settings) {
    for (uint32_t& clipper : g_FrameState.redrawClippers) {
        if (clipper) ryn_FreeRectClipper(clipper);
        clipper = 0;
    }
    if (settings.started) {
        if (settings.savedScreenSaver == 1 && SDL_WasInit(SDL_INIT_VIDEO)) SDL_EnableScreenSaver();
        ryn_CleanUp();
        UnloadGraphicsLibrary();
    }
    settings.started = 0;
    g_Screen = 0;
}

uint32_t GetGraphicsScreen() {
    return g_Screen;
}

namespace {

// Full screen is the desktop's own mode; the library scales the game's picture into it.
void PlaceFullScreen(CWnd* window, const DisplaySettings& settings) {
    window->SetBorderlessTopmost(settings.width, settings.height);
    if (SDL_Window* w = window->GetSDLWindow()) SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void PlaceWindowed(CWnd* window, const DisplaySettings& settings) {
    const int32_t width = settings.width + 2 * GetDialogFrameWidth();
    const int32_t height = settings.height + GetCaptionHeight() + 2 * GetDialogFrameHeight();
    int x = 0, y = 0;
    if (SDL_Window* w = window->GetSDLWindow()) {
        if (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) {
            // Back from full screen the window gets its frame again, at the desktop's corner.
            SDL_SetWindowFullscreen(w, 0);
            SDL_SetWindowBordered(w, SDL_TRUE);
            SDL_SetWindowAlwaysOnTop(w, SDL_FALSE);
        } else {
            // The window opened at the game's size: starting or loading a game leaves it be.
            int shownWidth = 0, shownHeight = 0;
            SDL_GetWindowSize(w, &shownWidth, &shownHeight);
            if (shownWidth == width && shownHeight == height) return;
            // A mode switch (the options opening in a game) keeps the window where the player
            // put it, moved only as far as needed to keep it on its display.
            SDL_GetWindowPosition(w, &x, &y);
            SDL_Rect usable{};
            const int display = SDL_GetWindowDisplayIndex(w);
            if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0) {
                x = std::max(usable.x, std::min(x, usable.x + usable.w - width));
                y = std::max(usable.y, std::min(y, usable.y + usable.h - height));
            }
        }
    }
    window->MoveWindow(x, y, width, height);
}

} // namespace

bool ApplyWindowMode(CWnd* window, DisplaySettings& settings, WindowFit fit) {
    if (!window || !window->GetSDLWindow()) return false;
    const RynDisplayMode mode{settings.width, settings.height, settings.colourDepth};
    bool ok = true;
    if (!g_Screen) {
        if (settings.fullScreen) PlaceFullScreen(window, settings);
        g_Screen =
            ryn_InitScreen(window->GetSDLWindow(), settings.fullScreen, settings.adapterName.c_str(), &mode);
        if (!g_Screen) return false;
        ryn_SetScreenDimensions(0, 0, settings.width, settings.height, 1.0f, 1000.0f);
    } else {
        ok = ryn_SwitchScreenMode(&mode) != 0;
        if (!ok) return false;
        if (settings.fullScreen)
            PlaceFullScreen(window, settings);
        else if (fit == WindowFit::Follow)
            PlaceWindowed(window, settings);
        ryn_SetScreenDimensions(0, 0, settings.width, settings.height, 1.0f, 1000.0f);
        // The regions described the old mode's buffers.
        for (uint32_t clipper : g_FrameState.redrawClippers) {
            if (!clipper) continue;
            ryn_SetActiveClipper(clipper);
            ryn_ResetClipper();
        }
        g_FrameState.currentClipper = 0;
        ryn_SetActiveClipper(g_FrameState.redrawClippers[0]);
    }
    SetAppliedModeSize(settings.width, settings.height);
    ResetMouseClip();
    return ok;
}

// ---- Archive-aware loads ---------------------------------------------------------------------

namespace {

// Runs the load with plain files first and, when that fails while a container is current,
// with the container; the library's archive is set back afterwards.
template <typename Load> auto PlainThenArchive(Load load) {
    const uint32_t previous = SetLibraryArchive(0);
    auto result = load();
    if (!result && GetCurrentArchive()) {
        SetLibraryArchive(GetCurrentArchive());
        result = load();
    }
    SetLibraryArchive(previous);
    return result;
}

} // namespace

uint32_t ArchiveLoadTexture(const char* file, uint32_t flags) {
    const uint32_t previous = SetLibraryArchive(GetCurrentArchive());
    const uint32_t texture = ryn_LoadTexture(file, flags);
    SetLibraryArchive(previous);
    return texture;
}

int32_t ArchiveReLoadMemoryTexture(uint32_t texture, const char* file, uint32_t flags) {
    return PlainThenArchive([&] { return ryn_ReLoadMemoryTexture(texture, file, flags); });
}

int32_t ArchiveReLoadTexture(uint32_t texture, const char* file, uint32_t flags) {
    return PlainThenArchive([&] { return ryn_ReLoadTexture(texture, file, flags); });
}

RynObject* ArchiveLoadObject(const char* file, uint32_t flags) {
    return PlainThenArchive([&] { return ryn_LoadObject(file, flags); });
}

RynObject* ArchiveLoadZObject(const char* file, uint32_t flags) {
    return PlainThenArchive([&] { return ryn_LoadZObject(file, flags); });
}

uint32_t ArchiveLoadTextureImage(const char* file, uint32_t flags) {
    const uint32_t image = PlainThenArchive([&] { return ryn_LoadTextureImage(file, flags); });
    if (image) g_TextureImages.insert(image);
    return image;
}

void FreeArchiveTextureImage(uint32_t image) {
    // Freed once only: a second free could hit a handle the library has given out again.
    if (!image || g_TextureImages.erase(image) == 0) return;
    ryn_FreeTextureImage(image);
}

// ---- Mouse clip area ---------------------------------------------------------------------------

namespace {

// Moves the system cursor to a point of the display, mapped into the window where the
// library scales the picture (full screen).
void MoveSystemCursor(int32_t x, int32_t y) {
    SDL_Window* window = static_cast<SDL_Window*>(g_DisplaySettings.window);
    if (!window || !SDL_WasInit(SDL_INIT_VIDEO)) return;
    int wx = x, wy = y;
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
        SDL_RenderLogicalToWindow(renderer, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
    }
    SDL_WarpMouseInWindow(window, wx, wy);
}

} // namespace

void ResetMouseClip() {
    g_MouseClip = RECT{0, 0, GetDisplayWidth(), GetDisplayHeight()};
    ClampMouse();
}

void ClampMouse() {
    const RECT& r = g_MouseClip;
    // An empty area (no display yet) holds no point to keep the mouse at.
    if (r.right <= r.left || r.bottom <= r.top) return;
    POINT p = g_MousePos;
    if (p.x < r.left) p.x = r.left;
    if (p.x >= r.right) p.x = r.right - 1;
    if (p.y < r.top) p.y = r.top;
    if (p.y >= r.bottom) p.y = r.bottom - 1;
    if (p.x == g_MousePos.x && p.y == g_MousePos.y) return;
    g_MousePos = p;
    MoveSystemCursor(p.x, p.y);
}

bool SetMouseClipRect(const RECT& rect) {
    const int32_t width = GetDisplayWidth(), height = GetDisplayHeight();
    RECT r = rect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right >= width || r.right < 0) r.right = width - 1;
    if (r.bottom > height || r.bottom < 0) r.bottom = height - 1;
    g_MouseClip = r;
    ClampMouse();
    return true;
}

bool SetMouseClipArea(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int32_t displayWidth = GetDisplayWidth(), displayHeight = GetDisplayHeight();
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (width < 0 || int64_t(x) + width > displayWidth) width = displayWidth - x;
    if (height < 0 || int64_t(y) + height > displayHeight) height = displayHeight - y;
    g_MouseClip = RECT{x, y, x + width - 1, y + height - 1};
    ClampMouse();
    return true;
}

void GetMouseClipRect(RECT* rect) {
    if (rect) *rect = g_MouseClip;
}

// ---- Drawing and ini helpers -------------------------------------------------------------------

bool ReadIniTriple(int32_t& a, int32_t& b, int32_t& c, const char* section, const char* key,
                   const char* file) {
    char value[1024];
    if (g_IniCache.GetString(section, key, "", value, sizeof value, file) == 0) return false;
    // A partial list sets the numbers it holds; the rest stay.
    int32_t parsed[3] = {a, b, c};
    std::sscanf(value, "%d %d %d", &parsed[0], &parsed[1], &parsed[2]);
    a = parsed[0];
    b = parsed[1];
    c = parsed[2];
    return true;
}

void DrawLine2D(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 == x2)
        ryn_FillSolidRect(x1, std::min(y1, y2), 1, std::abs(y2 - y1) + 1);
    else if (y1 == y2)
        ryn_FillSolidRect(std::min(x1, x2), y1, std::abs(x2 - x1) + 1, 1);
    else
        ryn_DrawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                     static_cast<float>(y2));
}

namespace {

// The bit position of a frame field's mask, -1 for anything but the four fields.
int32_t FrameFieldShift(uint32_t mask) {
    switch (mask) {
    case 0xf:
        return 0;
    case 0xf0:
        return 4;
    case 0xf00:
        return 8;
    case 0xf000:
        return 12;
    default:
        return -1;
    }
}

} // namespace

uint32_t GetFrameColour(uint32_t mask, uint16_t word) {
    const int32_t shift = FrameFieldShift(mask);
    if (shift < 0) return kFrameColourPalette[0];
    const uint32_t index = (uint32_t{word} >> shift) & 0xf;
    // Words come from ini files: an index beyond the palette is no colour.
    return index < 4 ? kFrameColourPalette[index] : kFrameColourPalette[0];
}

uint16_t SetFrameColourIndex(uint32_t mask, uint32_t index, uint16_t word) {
    const int32_t shift = FrameFieldShift(mask);
    if (shift < 0) return word;
    return static_cast<uint16_t>((word & ~(0xfu << shift)) | ((index & 0xf) << shift));
}
