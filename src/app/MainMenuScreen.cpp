/*
 * Turns pointer events and per-frame steps into a run of the chosen front-end screen. Load reads
 * the menu's pictures and sound lists and fills the global screen pointers that RunEntry later
 * uses. Enter has to come before the pointer can find an entry, because it locks the hit map that
 * OnMouseEvent reads; Close gives the lock back. Mouse events only record state (current entry,
 * latch, chosen flag, fade deadlines), Draw shows it, and GetModalResult acts on it in the next
 * step. A pending entry outlives Enter, which lets a mission or campaign screen reopen without a
 * click.
 */
#include "app/MainMenuScreen.h"

#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureList.h"
#include "app/CampaignScreen.h"
#include "app/CreditsScreen.h"
#include "app/GameEndScreen.h"
#include "app/GameSettingsScreen.h"
#include "app/HomeTownScreen.h"
#include "app/LoadSaveScreen.h"
#include "app/MessageBoxScreen.h"
#include "app/MissionScreen.h"
#include "app/MultiplayerScreen.h"
#include "app/NewGameScreen.h"
#include "app/OptionsScreen.h"
#include "app/SoundSystem.h"
#include "app/Variant.h"

namespace {

constexpr int32_t kHitMapTexture = 12;
// One texture with a piece for each entry; the entry number is the piece number.
constexpr int32_t kHighlightTexture = 14;
constexpr int32_t kClickSample = 8000;
constexpr const char* kSoundIni = "./scripts/sound.ini";
constexpr const char* kHometownLayout = "./scripts/Stadtauswahl.ini";

// The menu area: x below 427, y above 186.
constexpr int32_t kMenuRight = 427;
constexpr int32_t kMenuTop = 186;

// Top left corners of the highlights, indexed by entry and relative to the menu's own corner.
constexpr POINT kHighlightPositions[kMainMenuEntryCount] = {{235, 185}, {208, 211}, {180, 239}, {148, 268},
                                                            {115, 300}, {80, 334},  {41, 372},  {0, 412}};

constexpr const char* kVersionLabel = "V1.1";

// Nulling the global matters as much as the delete: LoadFrontEndScreens creates a screen only
// where its pointer is null.
template <typename T> void Destroy(T*& pointer) {
    delete pointer;
    pointer = nullptr;
}

} // namespace

int32_t HitMapEntryAt(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes, int32_t x,
                      int32_t y) {
    // A row shorter than width pixels of four bytes is refused, since the index below would then
    // run into the next row or past the end.
    if (!pixels || x < 0 || y < 0 || x >= width || y >= height || pitchBytes < width * 4)
        return kMainMenuNoEntry;
    // The pitch is in bytes and the pixels are 32 bits wide, hence the division. With a pitch of
    // 3200 a row holds 800 pixels, so (5, 2) is index 2 * 800 + 5 = 1605.
    const uint32_t pixel =
        pixels[static_cast<size_t>(y) * static_cast<size_t>(pitchBytes / 4) + static_cast<size_t>(x)];
    // Masking leaves 0 to 255, so the value can't be negative and one upper bound is enough:
    // 0xFF000003 gives 3, while a low byte of 8 to 254 becomes 255.
    const int32_t entry = static_cast<int32_t>(pixel & 0xFF);
    return entry < kMainMenuEntryCount ? entry : kMainMenuNoEntry;
}

CMainMenuScreen::CMainMenuScreen() : m_displayModes(g_VariantMode1) {}

// The hit map is unlocked first, while its texture number is still known. The options screen holds
// a pointer to m_displayModes and is deleted here in the body, before the members themselves go.
CMainMenuScreen::~CMainMenuScreen() {
    Close();
    g_ScreenList.RemoveScreen(this);
    Init();
    if (g_pCreditsScreen) g_pCreditsScreen->Free();
    if (g_pMissionScreen) g_pMissionScreen->Free();
    if (g_pCampaignScreen) g_pCampaignScreen->Free();
    Destroy(g_pNewGameScreen);
    // These two screens may have existed before the menu loaded; the flags keep the menu from
    // deleting one it did not create.
    if (m_ownsGameSettings) Destroy(g_pGameSettingsScreen);
    if (m_ownsHometown) Destroy(g_pHometownScreen);
    Destroy(g_pMultiplayerScreen);
    Destroy(g_pOptionsScreen);
    Destroy(g_pLoadSaveScreen);
    Destroy(g_pCreditsScreen);
    Destroy(g_pMissionScreen);
    Destroy(g_pCampaignScreen);
    Destroy(g_pGameEndScreen);
    Destroy(g_pMessageBoxScreen);
}

POINT CMainMenuScreen::GetHighlightPosition(int32_t entry) {
    return entry >= 0 && entry < kMainMenuEntryCount ? kHighlightPositions[entry] : POINT{0, 0};
}

// The result covers the base screen, the menu's own pictures and the options screen. Failures of
// the other front-end screens are not reported through it.
bool CMainMenuScreen::Load(const char* file, int32_t number) {
    const bool screenLoaded = CScreen::Load(file, number);
    SetID(kScreenIdMainMenu);
    m_pending = -1;
    const char* layout = m_iniFile;

    if (g_pSoundSystem) {
        g_pSoundSystem->LoadSoundList(kSoundIni, 8000);
        g_pSoundSystem->LoadSoundList(kSoundIni, 6000);
    }

    // Without every picture of its own (the picture, the hit map, the highlights) the menu can
    // neither be seen nor used.
    const size_t faultsBefore = FaultyDataFileCount();
    g_TextureList.Load(layout, kScreenIdMainMenu);

    // Draw paints the background itself, beneath the label and the highlights, so it is taken out
    // of the child list.
    RemoveChild(&m_background);
    m_background.Load(layout, 0);
    m_background.SetPosition(0, 0, 0);
    // The fault count is compared only across the texture list and the background, so faults
    // counted earlier don't make this load fail.
    const bool picturesLoaded = FaultyDataFileCount() == faultsBefore;

    // A missing title is reported but doesn't fail the load; Enter then starts no music.
    m_musicTitle = ini2d::GetString("Hauptmenu", "Titel0", "", kSoundIni);
    if (m_musicTitle.empty()) ryn_MessageBox("Musik fehlt");

    LoadFrontEndScreens(layout);
    return screenLoaded && m_optionsLoaded && picturesLoaded;
}

// The new game, settings, home town and multiplayer screens are loaded on every call, the others
// only when they are created here.
void CMainMenuScreen::LoadFrontEndScreens(const char* layout) {
    if (!g_pNewGameScreen) g_pNewGameScreen = new CNewGameScreen();
    g_pNewGameScreen->Load(layout, 0);
    if (!g_pGameSettingsScreen) {
        g_pGameSettingsScreen = new CGameSettingsScreen();
        m_ownsGameSettings = true;
    }
    g_pGameSettingsScreen->Load(layout, 0);
    if (!g_pHometownScreen) {
        g_pHometownScreen = new CHometownScreen();
        m_ownsHometown = true;
    }
    g_pHometownScreen->Load(kHometownLayout, 0);

    if (!g_pMultiplayerScreen) g_pMultiplayerScreen = new CMultiplayerScreen();
    g_pMultiplayerScreen->Load(layout, 0);

    if (!g_pOptionsScreen) {
        g_pOptionsScreen = new COptionsScreen();
        // The table, window and resolution flag are handed over once, before the options screen
        // loads. SetMainWindow and SetNoResCheck must therefore be called on the menu before its
        // first Load to reach it.
        g_pOptionsScreen->SetDisplayModeTable(&m_displayModes);
        g_pOptionsScreen->SetMainWindow(m_window);
        g_pOptionsScreen->SetNoResCheck(m_noResCheck);
        // Kept in a member because a later Load skips this block and still has to report how the
        // options screen loaded.
        m_optionsLoaded = g_pOptionsScreen->Load(layout, 0);
    }
    if (!g_pLoadSaveScreen) {
        g_pLoadSaveScreen = new CLoadSaveScreen();
        g_pLoadSaveScreen->Load(layout, 0);
    }
    if (!g_pCreditsScreen) {
        g_pCreditsScreen = new CCreditsScreen();
        g_pCreditsScreen->Load(layout, 0);
    }
    if (!g_pMissionScreen) {
        g_pMissionScreen = new CMissionScreen();
        g_pMissionScreen->Load(layout, 0);
    }
    if (!g_pCampaignScreen) {
        g_pCampaignScreen = new CCampaignScreen();
        g_pCampaignScreen->Load(layout, 0);
    }
    if (!g_pGameEndScreen) {
        g_pGameEndScreen = new CGameEndScreen();
        g_pGameEndScreen->Load(layout, 0);
    }
    if (!g_pMessageBoxScreen) {
        g_pMessageBoxScreen = new CMessageBoxScreen();
        g_pMessageBoxScreen->Load(layout, 0);
    }
}

// Clears the choice of the previous pass but leaves m_pending alone, as GetModalResult still has
// to run that entry.
void CMainMenuScreen::Enter() {
    Activate();
    m_chosen = 0;
    m_latch = 0;
    m_current = kMainMenuNoEntry;
    if (g_pSoundSystem && !m_musicTitle.empty())
        g_pSoundSystem->PlayMusic(m_musicTitle.c_str(), 100, true, true, false);

    uint32_t highlight = 0;
    if (g_TextureList.GetPiece(kHighlightTexture, 0, &highlight, nullptr)) ryn_PrefetchTexture(highlight);

    // Gives back a lock still held from an earlier pass before taking a new one, so that each lock
    // is matched by one unlock.
    Close();
    uint32_t texture = 0;
    RynLockInfo info{};
    if (g_TextureList.GetPiece(kHitMapTexture, 0, &texture, nullptr) &&
        ryn_LockTexture(static_cast<int32_t>(texture), &info) && info.pixels) {
        // Stored only after a successful lock. Otherwise the pixels stay null and HitMapEntryAt
        // finds no entry at any point.
        m_hitTexture = texture;
        m_hitPixels = info.pixels;
        m_hitWidth = info.width;
        m_hitHeight = info.height;
        m_hitPitch = info.pitch;
    }
}

// May be called repeatedly: the null pixel pointer marks the map as unlocked, and the second call
// then unlocks nothing.
void CMainMenuScreen::Close() {
    if (m_hitPixels) ryn_UnlockTexture(static_cast<int32_t>(m_hitTexture));
    m_hitTexture = 0;
    m_hitPixels = nullptr;
    m_hitWidth = m_hitHeight = m_hitPitch = 0;
}

// The rectangle is in screen coordinates. With the menu at (100, 50) it starts at (100, 236) and
// its right edge is 527.
void CMainMenuScreen::InvalidateMenuArea() {
    const RECT area{m_pos.x, m_pos.y + kMenuTop, m_pos.x + kMenuRight, m_pos.y + GetHeight()};
    g_ScreenList.InvalidateRect(area);
}

void CMainMenuScreen::OnMouseMove(UINT flags, int32_t x, int32_t y) {
    CScreen::OnMouseMove(flags, x, y);
    OnMouseEvent(POINT{x, y}, kMouseMove);
}

void CMainMenuScreen::OnMouseEvent(POINT pt, int32_t code) {
    // The menu is laid out for its own size; a larger display centres it.
    const int32_t x = pt.x - m_pos.x, y = pt.y - m_pos.y;
    const uint32_t now = g_FrameClock.frameTime;
    if (x < kMenuRight && y > kMenuTop) {
        // The entry that was current before this event gets a fresh deadline, so its fade counts
        // from the last event that found the pointer on it.
        if (m_current < kMainMenuEntryCount) m_fadeDeadlines[m_current] = now + kMainMenuFadeMs;
        m_current = HitMapEntryAt(m_hitPixels, m_hitWidth, m_hitHeight, m_hitPitch, x, y);
        InvalidateMenuArea();
        // The latch makes one press count once; it remembers the entry until the button is
        // released.
        if (code == kMouseLeftDown && !m_latch && m_current < kMainMenuEntryCount) {
            if (g_pSoundSystem) g_pSoundSystem->PlaySample(kClickSample, false, false, -1, 64, false, false);
            m_latch = 1;
            m_latched = m_current;
        }
        // A release chooses only on the entry of the last press: pressing on 2 and releasing on 4
        // chooses nothing. The screen itself is run later, by GetModalResult.
        if (code == kMouseLeftUp && m_current == m_latched && m_current < kMainMenuEntryCount) {
            m_chosen = 1;
            m_latch = 0;
        }
    } else if (m_current < kMainMenuEntryCount) {
        // Clearing the current entry makes this branch run once on leaving, so further moves
        // outside the area don't prolong the fade.
        m_fadeDeadlines[m_current] = now + kMainMenuFadeMs;
        m_current = kMainMenuNoEntry;
        InvalidateMenuArea();
    }
    if (code == kMouseRightDown) m_current = kMainMenuNoEntry;
    if (code == kMouseLeftUp) m_latch = 0;
}

void CMainMenuScreen::OnKey(UINT character, UINT repeat, UINT flags) {
    CScreen::OnKey(character, repeat, flags);
}

// Expects an entry from 0 to 7, as the position table is read unchecked. The top byte of the
// colour is the opacity; the previous render state is put back afterwards.
void CMainMenuScreen::DrawHighlight(int32_t dest, int32_t ox, int32_t oy, int32_t entry, uint32_t colour) {
    uint32_t texture = 0;
    TextureRect piece{0, 0, 0, 0};
    if (!g_TextureList.GetPiece(kHighlightTexture, entry, &texture, &piece)) return;
    const POINT at = kHighlightPositions[entry];
    const int32_t previousDest = ryn_SetRenderDest(dest);
    const int32_t previousSource = ryn_SetRenderSource(static_cast<int32_t>(texture));
    const uint32_t previousColour = ryn_SetConstantColor(colour);
    ryn_DrawBitmapRect(piece.x, piece.y, ox + at.x, oy + at.y, piece.width, piece.height);
    ryn_SetConstantColor(previousColour);
    ryn_SetRenderSource(previousSource);
    if (previousDest) ryn_SetRenderDest(previousDest);
}

void CMainMenuScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (!IsVisible()) return;
    const int32_t ox = x + m_pos.x, oy = y + m_pos.y;
    m_background.Draw(dest, ox, oy, z);
    if (const CRynFont* font = GetFont(2)) {
        const uint32_t previous = ryn_SetConstantColor(0xFFFFFFFFu);
        font->DrawText(dest, ox + 780, oy + 570, kVersionLabel, 2);
        ryn_SetConstantColor(previous);
    }
    if (m_current < kMainMenuEntryCount) DrawHighlight(dest, ox, oy, m_current, 0xFFFFFFFFu);
    const uint32_t now = g_FrameClock.frameTime;
    for (int32_t entry = 0; entry < kMainMenuEntryCount; ++entry) {
        // The signed difference stays right when the millisecond counter wraps. The upper bound
        // rejects stale deadlines: 0 against a time of 3000000000 would otherwise look like
        // 1294967296 ms left.
        const int32_t left = static_cast<int32_t>(m_fadeDeadlines[entry] - now);
        if (left <= 0 || static_cast<uint32_t>(left) > kMainMenuFadeMs) continue;
        // Opacity falls linearly with the time left: 500 ms gives 255 and 250 ms gives 127.
        const uint32_t alpha = static_cast<uint32_t>(left) * 255u / kMainMenuFadeMs;
        DrawHighlight(dest, ox, oy, entry, (alpha << 24) | 0x00FFFFFFu);
    }
    CScreen::Draw(dest, x, y, z);
}

void CMainMenuScreen::ResetChoice() {
    m_current = kMainMenuNoEntry;
    m_chosen = 0;
}

int32_t CMainMenuScreen::GetModalResult() {
    // Escape means nothing here, but a press must not wait for the next screen.
    ConsumeKeyPress(VK_ESCAPE);
    const uint32_t now = g_FrameClock.frameTime;
    // Asks for a redraw while a fade is running, since no mouse event may come to do so. One
    // running fade is enough, because the whole menu area is invalidated.
    for (uint32_t deadline : m_fadeDeadlines) {
        const int32_t left = static_cast<int32_t>(deadline - now);
        if (left > 0 && static_cast<uint32_t>(left) <= kMainMenuFadeMs) {
            InvalidateMenuArea();
            break;
        }
    }
    if (!m_chosen && m_pending < 0) return -1;
    // A pending entry takes precedence over a click. It is cleared before the run because RunEntry
    // may set it again.
    if (m_pending >= 0) {
        m_current = m_pending;
        m_pending = -1;
    }
    return RunEntry(m_current);
}

int32_t CMainMenuScreen::RunEntry(int32_t entry) {
    if (entry == kMainMenuQuitEntry) return -5;

    CScreen* screen = nullptr;
    int32_t id = 0;
    switch (entry) {
    case 0:
        screen = g_pMissionScreen, id = kScreenIdMission;
        break;
    case 1:
        screen = g_pCampaignScreen, id = kScreenIdCampaign;
        break;
    case 2:
        screen = g_pNewGameScreen, id = kScreenIdNewGame;
        break;
    case 3:
        screen = g_pMultiplayerScreen, id = kScreenIdLobby;
        break;
    case 4:
        screen = g_pLoadSaveScreen, id = kScreenIdLoadSave;
        break;
    case 5:
        screen = g_pOptionsScreen, id = kScreenIdOptions;
        break;
    case 6:
        screen = g_pCreditsScreen, id = kScreenIdCredits;
        break;
    default:
        break;
    }
    // Reached when the pointer left the entries between the click and this step (entry 255), or
    // when the screen was not created. The choice is dropped and the menu goes on.
    if (!screen) {
        ResetChoice();
        return -1;
    }

    screen->SetID(id);
    screen->Activate();
    // The screen stays disabled until its preparation below is done, and the menu leaves the
    // screen list so that the two are not in it together.
    screen->Enable(false);
    g_ScreenList.RemoveScreen(this);
    switch (entry) {
    case 0:
        g_pMissionScreen->Prepare(0);
        break;
    case 1:
        g_pCampaignScreen->Prepare();
        break;
    case 2:
        g_pNewGameScreen->Setup(3);
        break;
    case 3:
        g_pMultiplayerScreen->Reset(0, 8, 0);
        break;
    case 4:
        g_pLoadSaveScreen->Prepare(false, false, 0);
        break;
    case 5:
        g_pOptionsScreen->Prepare();
        break;
    case 6:
        g_pCreditsScreen->Begin();
        break;
    default:
        break;
    }
    screen->Enable(true);
    // Blocks until the screen ends with a result of its own.
    const int32_t result = screen->RunModal();

    // Entries 0 to 4 can lead into a game, so any result but -2 (back) starts one, and the menu is
    // not put back on the list here. Options and credits return to the menu whatever their result.
    if (entry <= 4 && result != -2) {
        // After the game the mission or campaign screen opens again at once.
        if (entry <= 1) m_pending = entry;
        screen->Deactivate();
        return -3;
    }
    SetID(kScreenIdMainMenu);
    g_ScreenList.PushScreen(this);
    screen->Deactivate();
    ResetChoice();
    return -1;
}
