/*
 * Runs the tutorial strip: a text with Next and Previous buttons along the bottom of the screen, a
 * pulsing outline around a part of the screen, and speech that starts after a delay. Load reads
 * the shared settings and one chapter's windows from an ini file, and Show puts the strip on the
 * game screen. From then on Update does the work once per call: it turns windows on a click or
 * when an awaited step is done, pulses the outline and starts the speech. Past a chapter's last
 * window the next chapter's saved game is loaded and its windows replace the old ones.
 */
#include "app/TutorialWindow.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "app/LoadSaveScreen.h"
#include "app/MessageBoxScreen.h"
#include "app/OptionsScreen.h"
#include "app/SoundSystem.h"
#include "commands/GameSettings.h"
#include "commands/SaveGame.h"
#include "commands/Session.h"
#include "events/EventQueue.h"
#include "fleet/FleetManager.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/TextBlockView.h"
#include "maps/NavMap.h"
#include "sidemenus/SideMenuBase.h"
#include "sidemenus/SideMenu_Ship.h"
#include "townview/LightningView.h"
#include "world/MissionCatalogue.h"

namespace {
constexpr uint32_t kStripColour = 0xC8FFFFFFu;
constexpr uint32_t kTextColour = 0xFF000000u;
constexpr uint32_t kHighlightStepMs = 75;
// Draw paints the outline as five nested one-pixel lines, so an edge strip of six pixels covers
// its whole thickness. Widening the outline there means widening this too.
constexpr int32_t kEdgeStrip = 6;
constexpr uint32_t kIniStringMax = 4096;

std::string IniString(const char* file, const char* section, const char* key) {
    std::vector<char> buffer(kIniStringMax);
    g_IniCache.GetString(section, key, "", buffer.data(), kIniStringMax, file);
    return std::string(buffer.data());
}

std::string ChapterSection(int32_t chapter) {
    // Chapters count from 0, so chapter 2 is read from "GameTutorialBase2". The section without a
    // number holds the settings shared by all chapters.
    return "GameTutorialBase" + std::to_string(static_cast<uint32_t>(chapter));
}

std::string WithLineBreaks(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a backslash directly followed by n becomes a line break. Any other backslash, also
        // one at the very end of the text, is kept as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Lower(const std::string& text) {
    std::string lower(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // accented letters have where char is signed.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Register 0 of the running mission with that number; -1 when none runs.
int32_t MissionStepCount(int16_t number) {
    const uint16_t capacity = g_EventQueue.GetCapacity();
    for (uint16_t slot = 0; slot < capacity; ++slot) {
        const ScheduledEvent* e = g_EventQueue.GetEvent(slot);
        // Missions with no words are passed over, since the step count is read from word 0.
        if (!e || e->type != EREIGNIS_MISSION || e->U16(MISSION_NUMBER) != static_cast<uint16_t>(number) ||
            e->U16(MISSION_WORD_COUNT) == 0)
            continue;
        if (const uint32_t* words = g_EventQueue.GetMissionWords(slot)) return static_cast<int32_t>(words[0]);
    }
    return -1;
}

// A ship of the local merchant among the ship menu's selection; true without a ship menu,
// where nothing could be selected.
bool OwnShipSelected() {
    if (!g_pSideMenuShip) return true;
    const uint16_t* ships = nullptr;
    const uint16_t count = g_pSideMenuShip->GetSelection(&ships, nullptr, false);
    for (uint16_t i = 0; i < count && ships; ++i) {
        const CShip* ship = g_FleetManager.GetShip(ships[i]);
        if (ship && ship->owner == g_Session.localMerchantIndex) return true;
    }
    return false;
}
} // namespace

// Reads "rect" in any case followed by up to four numbers separated by commas: "Rect10,20,300,40"
// gives x 10, y 20, width 300 and height 40. Numbers left out stay 0. Without "rect" the result is
// false and out is not touched.
bool ParseWindowCode(const std::string& code, TutorialHighlight& out) {
    const std::string lower = Lower(code);
    const size_t at = lower.find("rect");
    if (at == std::string::npos) return false;
    int32_t values[4] = {0, 0, 0, 0};
    // The position was found in the lowered copy but is used in the original. This works because
    // lowering changes no lengths.
    const char* p = code.c_str() + at + 4;
    for (int32_t i = 0; i < 4; ++i) {
        if (i > 0) {
            p = std::strchr(p, ',');
            if (!p) break;
            ++p;
        }
        values[i] = std::atoi(p);
    }
    // Clamped before narrowing, so that -5 becomes 0 and 70000 becomes 65535 instead of wrapping
    // round.
    auto clamp16 = [](int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 0xFFFF)); };
    out = TutorialHighlight{};
    out.x = clamp16(values[0]);
    out.y = clamp16(values[1]);
    out.width = clamp16(values[2]);
    out.height = clamp16(values[3]);
    return true;
}

// The highlight's x is measured from the right edge of the screen, its y from the top. On an 800
// by 600 screen x 10, y 20, width 300 and height 40 give right 789, left 489, top 20 and bottom
// 60. Left and bottom are held on the screen; right can become negative for a large x, and Draw
// then paints nothing.
RECT HighlightRect(const TutorialHighlight& h, int32_t screenWidth, int32_t screenHeight) {
    RECT r;
    r.right = screenWidth - h.x - 1;
    r.left = std::max(0, static_cast<int32_t>(r.right - h.width));
    r.top = h.y;
    r.bottom = std::min(screenHeight - 1, static_cast<int32_t>(h.y + h.height));
    return r;
}

// Understands "ship" and "step" with a number, in any case and after leading blanks. Both "step3"
// and "Step 3" wait for step 3. A step without a number, or one outside 1 to 32767, means no wait,
// and step is then left unchanged.
TutorialWait ParseWindowWait(const std::string& code, int32_t& step) {
    const std::string lower = Lower(code);
    size_t at = lower.find_first_not_of(" \t");
    if (at == std::string::npos) return TutorialWait::None;
    if (lower.compare(at, 4, "ship") == 0) return TutorialWait::Ship;
    if (lower.compare(at, 4, "step") != 0) return TutorialWait::None;
    const char* p = lower.c_str() + at + 4;
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    if (end == p || n < 1 || n > 0x7FFF) return TutorialWait::None;
    step = static_cast<int32_t>(n);
    return TutorialWait::Step;
}

// The window must be created before a chapter's save is loaded. Otherwise the speed remembered
// here, which the destructor puts back, would be the save's and not the player's.
CTutorialWindow::CTutorialWindow() : m_playerSpeed(g_GameSettings.gameSpeed) {
    SetVisible(false);
    if (g_pSoundSystem) g_pSoundSystem->SetTutorialSpeechMode(true);
}

CTutorialWindow::~CTutorialWindow() {
    // The chapters' saves bring their own game speed; once the tutorial is over the player's
    // own choice holds again, in the game settings and in the options.
    g_GameSettings.gameSpeed = m_playerSpeed;
    if (g_pOptionsScreen) g_pOptionsScreen->GetOptions()[OPT_ZEIT] = static_cast<int32_t>(m_playerSpeed);
    if (g_pSoundSystem) {
        g_pSoundSystem->StopInteriorStream();
        g_pSoundSystem->SetTutorialSpeechMode(false);
    }
    if (g_pGameScreen) {
        // The game screen holds pointers to this object and to its two button members, so all
        // three must leave its child list before they are destroyed.
        g_pGameScreen->RemoveChild(this);
        g_pGameScreen->RemoveChild(&m_next);
        g_pGameScreen->RemoveChild(&m_previous);
    }
    if (g_pTutorialWindow == this) g_pTutorialWindow = nullptr;
}

std::string CTutorialWindow::GetSaveGame(const char* file, int32_t chapter) {
    return IniString(file, ChapterSection(chapter).c_str(), "SaveGame");
}

// Reads what all chapters share and then the given chapter. The result is that of LoadChapter, so
// false means that the chapter has no windows, although the shared settings have been taken over
// by then.
bool CTutorialWindow::Load(const char* file, int32_t chapter) {
    m_buttonFile = IniString(file, "GameTutorialBase", "File");
    m_leftSpacing = g_IniCache.GetInt("GameTutorialBase", "LeftSpacing", 0, file);
    m_topSpacing = g_IniCache.GetInt("GameTutorialBase", "TopSpacing", 0, file);
    m_chapterCount = std::max(0, g_IniCache.GetInt("GameTutorialBase", "TutorialCount", 0, file));
    m_speechDelay = std::max(0, g_IniCache.GetInt("GameTutorialBase", "SpeechDelayMS", 0, file));
    const int32_t up = g_IniCache.GetInt("GameTutorialBase", "UpButtonID", 0, file);
    const int32_t down = g_IniCache.GetInt("GameTutorialBase", "DownButtonID", 0, file);
    // Next takes the picture of the down button and Previous that of the up button.
    m_next.Load(m_buttonFile.c_str(), down);
    m_previous.Load(m_buttonFile.c_str(), up);
    m_next.SetText("Next");
    m_previous.SetText("Previous");
    m_previous.Enable(false);
    return LoadChapter(file, chapter);
}

bool CTutorialWindow::LoadChapter(const char* file, int32_t chapter) {
    const std::string section = ChapterSection(chapter);
    const int32_t count = std::clamp(g_IniCache.GetInt(section.c_str(), "WindowCnt", 0, file), 0, 256);
    // Nothing has been changed up to here, so a chapter without windows leaves the pages and state
    // of the one before in place.
    if (count == 0) return false;
    m_chapter = chapter;
    m_pages.clear();
    m_mission =
        static_cast<int16_t>(std::clamp(g_IniCache.GetInt(section.c_str(), "Mission", 0, file), 0, 0x7FFF));
    // The highest step seen belongs to one mission. Carried over, it could mark steps of the new
    // chapter as done before the player did them.
    m_stepsSeen = -1;
    m_waiting = false;
    for (int32_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        TutorialPage page;
        page.text = WithLineBreaks(IniString(file, section.c_str(), ("WindowText" + n).c_str()));
        page.speech = IniString(file, section.c_str(), ("WindowMp3_" + n).c_str());
        page.hasHighlight =
            ParseWindowCode(IniString(file, section.c_str(), ("WindowCode" + n).c_str()), page.highlight);
        page.wait = ParseWindowWait(IniString(file, section.c_str(), ("WindowWait" + n).c_str()), page.step);
        m_pages.push_back(page);
    }
    m_current = 0;
    // In this field 0 means that the outline is shown and 1 that it is hidden.
    if (!m_pages.empty() && m_pages[0].hasHighlight) m_pages[0].highlight.shown = 0;
    return true;
}

int32_t CTutorialWindow::ScreenWidth() const {
    // Until the game screen exists and has a size, the layout works with 800 by 600.
    if (g_pGameScreen && g_pGameScreen->GetWidth() > 0) return g_pGameScreen->GetWidth();
    return 800;
}

int32_t CTutorialWindow::ScreenHeight() const {
    if (g_pGameScreen && g_pGameScreen->GetHeight() > 0) return g_pGameScreen->GetHeight();
    return 600;
}

// Removing and adding again moves the strip and its buttons to the end of the child list. Update
// tests for exactly this order, so the two must be changed together.
void CTutorialWindow::BringToFront() {
    CScreen* hub = g_pGameScreen;
    if (!hub) return;
    hub->RemoveChild(this);
    hub->RemoveChild(&m_next);
    hub->RemoveChild(&m_previous);
    hub->AddChild(this);
    hub->AddChild(&m_next);
    hub->AddChild(&m_previous);
}

void CTutorialWindow::Show() {
    SetVisible(true);
    m_next.SetVisible(true);
    m_previous.SetVisible(true);
    BringToFront();
    Layout(true);
    SwitchHighlight(m_current, true);
}

// The strip and the outline are blended over the picture below. That picture has to be painted
// afresh, or they would be blended onto their own earlier image.
void CTutorialWindow::RedrawUnderneath() {
    if (g_pLightningView && g_pLightningView->IsVisible())
        g_pLightningView->Invalidate();
    else if (g_pNavMap)
        g_pNavMap->SetFullRefresh(true);
}

int32_t CTutorialWindow::StripWidth() const {
    const int32_t width = g_pLightningView ? g_pLightningView->GetWidth() : 0;
    return width > 0 ? width : ScreenWidth();
}

// Places the strip and buttons for the current window. With width 624, left spacing 10, top
// spacing 8, buttons of 40 by 20 and a tallest text of 90, the text gets 554 pixels and the strip
// is 98 high. On a screen 600 high it starts at y 502, Previous at 548 and Next at 572. Pass
// restartSpeech as true only when the window changes; false keeps the running speech and the wait
// state.
void CTutorialWindow::Layout(bool restartSpeech) {
    const int32_t width = StripWidth();
    // Update compares these two values with the present size to notice when the strip has to be
    // laid out again.
    m_laidOutWidth = width;
    m_laidOutHeight = ScreenHeight();
    const int32_t buttonW = std::max(1, m_next.GetWidth());
    const int32_t buttonH = std::max(1, m_next.GetHeight());
    const int32_t textWidth = std::max(1, width - m_leftSpacing - buttonW * 3 / 2);
    const std::string text = m_current < GetWindowCount() ? m_pages[static_cast<size_t>(m_current)].text : "";
    m_block.SetText(text.c_str(), textWidth);
    // The tallest text of the chapter sets the height, so the strip keeps its size from window to
    // window. Three button heights are the least, to leave room for both buttons.
    const int32_t height = std::max(3 * buttonH, TallestText(textWidth) + m_topSpacing);
    const int32_t bottom = ScreenHeight();
    SetPosition(0, bottom - height, 0);
    SetSize(width, height, 0);
    m_previous.SetPosition(width - m_previous.GetWidth() * 5 / 4, bottom - 3 * buttonH + 3 * buttonH / 7, 0);
    m_next.SetPosition(width - buttonW * 5 / 4, bottom - buttonH - 3 * buttonH / 7, 0);
    // A wait counts only if its step is still open when the window appears. A window whose step
    // was done before stays until the player clicks Next, so it can still be read.
    if (restartSpeech) m_waiting = !IsStepDone(m_current);
    UpdateButtons();
    if (restartSpeech) {
        if (g_pSoundSystem) g_pSoundSystem->StopInteriorStream();
        m_speechStarted = 0;
        // A chapter's first window waits three times as long: with a delay of 500 ms its speech
        // starts after 1500 ms.
        const uint32_t delay = static_cast<uint32_t>(m_speechDelay) * (m_current == 0 ? 3u : 1u);
        m_speechStart = g_FrameClock.frameTime + delay;
    }
    RedrawUnderneath();
    Invalidate();
}

int32_t CTutorialWindow::TallestText(int32_t textWidth) const {
    int32_t tallest = m_block.totalHeight;
    for (const TutorialPage& page : m_pages) {
        CTextBlock probe;
        probe.SetText(page.text.c_str(), textWidth);
        tallest = std::max(tallest, probe.totalHeight);
    }
    return tallest;
}

// Later rules override earlier ones. On a chapter's last window Next stays usable only if another
// chapter follows: with three chapters, chapter 1 leads on and chapter 2 does not. An open step
// then blocks Next in either case.
void CTutorialWindow::UpdateButtons() {
    const int32_t count = GetWindowCount();
    m_next.Enable(true);
    m_previous.Enable(true);
    if (m_current >= count - 1) m_next.Enable(m_chapter < m_chapterCount - 1);
    if (m_current <= 0) m_previous.Enable(false);
    if (!IsStepDone(m_current)) m_next.Enable(false);
}

bool CTutorialWindow::IsStepDone(int32_t window) {
    if (window < 0 || window >= GetWindowCount()) return true;
    TutorialPage& page = m_pages[static_cast<size_t>(window)];
    // Once done, a page stays done. Deselecting the ship later or coming back with Previous does
    // not lock it again.
    if (page.done || page.wait == TutorialWait::None) return true;
    if (page.wait == TutorialWait::Ship) {
        page.done = OwnShipSelected();
    } else {
        const int32_t steps = m_mission > 0 ? MissionStepCount(m_mission) : -1;
        // The highest count seen is kept, so a mission register that falls back does not undo
        // progress. For a page waiting for step 3, a count of 2 keeps it open and a count of 3
        // completes it.
        m_stepsSeen = std::max(m_stepsSeen, steps);
        // Without the chapter's mission running nothing would ever count the step: the player
        // reads on.
        page.done = steps < 0 || m_stepsSeen >= page.step;
    }
    return page.done;
}

void CTutorialWindow::StartChapterMission() {
    if (m_mission > 0) g_MissionCatalogue.StartExtra(m_mission);
}

void CTutorialWindow::SwitchHighlight(int32_t window, bool on) {
    if (window < 0 || window >= GetWindowCount()) return;
    TutorialPage& page = m_pages[static_cast<size_t>(window)];
    if (!page.hasHighlight) return;
    // The pulse starts anew at full brightness and falling, whichever way the outline is switched.
    // The area is invalidated when switching off too, so that the old outline disappears.
    page.highlight.shown = on ? 0 : 1;
    page.highlight.brightness = 255;
    page.highlight.step = -25;
    g_ScreenList.InvalidateRect(HighlightRect(page.highlight, ScreenWidth(), ScreenHeight()));
    RedrawUnderneath();
}

// Goes one window on, or into the next chapter from the last window. A successful chapter change
// has already set m_current to 0, so the steps at the end serve both cases.
void CTutorialWindow::NextWindow() {
    Invalidate();
    SwitchHighlight(m_current, false);
    if (m_current < GetWindowCount() - 1) {
        ++m_current;
    } else if (!NextChapter()) {
        // The old game and its last window stay; the player was told.
        SwitchHighlight(m_current, true);
        Layout(false);
        return;
    }
    Layout(true);
    Invalidate();
    SwitchHighlight(m_current, true);
}

void CTutorialWindow::PreviousWindow() {
    // Going back ends at the first window of the chapter, since the game of the chapter before is
    // no longer loaded.
    if (m_current <= 0) return;
    Invalidate();
    SwitchHighlight(m_current, false);
    --m_current;
    Layout(true);
    Invalidate();
    SwitchHighlight(m_current, true);
}

// Loads the next chapter's game and then its windows. After the last chapter it returns false
// without a message; if an existing chapter can't be loaded, the player gets a message box first.
// The save's name, window count, path and header are checked before any menu is closed, so a
// failed check leaves the screen as it was.
bool CTutorialWindow::NextChapter() {
    const int32_t next = m_chapter + 1;
    if (next >= m_chapterCount) return false;
    const std::string name = GetSaveGame(kTutorialIni, next);
    // A chapter without windows or without a loadable game would leave the player with an
    // empty strip over a game it does not explain: nothing changes instead.
    bool ok = IsValidSaveName(name.c_str()) &&
              g_IniCache.GetInt(ChapterSection(next).c_str(), "WindowCnt", 0, kTutorialIni) > 0 &&
              !GetSavePath(GAMEKIND_MISSION, name, ".kvd").empty();
    if (ok) {
        GameSettings header;
        ok = ReadSaveGameHeader(name.c_str(), header, GAMEKIND_MISSION);
    }
    if (ok) {
        if (g_pGameScreen) g_pGameScreen->Invalidate();
        CMenuBase::CloseCurrentNow();
        CParchmentBase::CloseAll(true);
        if (g_pLoadSaveScreen) g_pLoadSaveScreen->SetSource(3);
        ok = g_pLoadSaveScreen && g_pLoadSaveScreen->LoadGame(name.c_str(), GAMEKIND_MISSION);
        if (ok) {
            // Set after the load, because the save brings game settings of its own.
            g_GameSettings.gameKind = GAMEKIND_MISSION;
            g_GameSettings.byte20 = 0;
        }
    }
    if (!ok) {
        if (g_pMessageBoxScreen) {
            g_pMessageBoxScreen->SetMessage("The next chapter of the tutorial", "can't be loaded.",
                                            kMessageBoxOk);
            g_pMessageBoxScreen->DoModal();
        }
        return false;
    }
    Clear();
    // The result needs no test: the window count was found to be above 0 before the game was
    // loaded.
    LoadChapter(kTutorialIni, next);
    StartChapterMission();
    return true;
}

void CTutorialWindow::Clear() {
    if (g_pSoundSystem) g_pSoundSystem->StopInteriorStream();
    m_pages.clear();
    m_current = 0;
}

void CTutorialWindow::Speak() {
    if (m_current >= GetWindowCount()) return;
    const std::string& file = m_pages[static_cast<size_t>(m_current)].speech;
    // Index -1 makes the sound system play the named file instead of a building title.
    if (!file.empty() && g_pSoundSystem) g_pSoundSystem->PlayInteriorStream(-1, file.c_str(), true);
}

void CTutorialWindow::AnimateHighlights(int32_t window, bool force) {
    if (window < 0 || window >= GetWindowCount()) return;
    TutorialPage& page = m_pages[static_cast<size_t>(window)];
    if (!page.hasHighlight || page.highlight.shown != 0) return;
    TutorialHighlight& h = page.highlight;
    const RECT r = HighlightRect(h, ScreenWidth(), ScreenHeight());
    const uint32_t now = g_FrameClock.frameTime;
    // The signed difference keeps the comparison right when the clock wraps: a nextStep of 5 is
    // still ahead of a time shortly before the wrap.
    if (static_cast<int32_t>(now - h.nextStep) < 0 && !force) return;
    if (g_pLightningView) {
        const int32_t viewRight = g_pLightningView->GetX() + g_pLightningView->GetWidth();
        // The view below is redrawn only when the outline reaches over it, that is, when it starts
        // left of the view's right edge and ends at or below its top.
        if (r.left < viewRight && r.bottom >= g_pLightningView->GetY()) RedrawUnderneath();
    }
    // Only the four edges are invalidated, because the inside of the outline does not change as it
    // pulses.
    g_ScreenList.InvalidateRect(RECT{r.left, r.top, r.right + 1, r.top + kEdgeStrip});
    g_ScreenList.InvalidateRect(RECT{r.left, r.bottom - kEdgeStrip, r.right + 1, r.bottom + 1});
    g_ScreenList.InvalidateRect(RECT{r.left, r.top, r.left + kEdgeStrip, r.bottom + 1});
    g_ScreenList.InvalidateRect(RECT{r.right - kEdgeStrip, r.top, r.right + 1, r.bottom + 1});
    h.nextStep = now + kHighlightStepMs;
    // Brightness falls from 255 by 25 per step and turns at 130, then climbs back and turns at
    // 255. That is five steps each way, so a full pulse takes ten steps or about 750 ms.
    const int32_t b = h.brightness + h.step;
    h.brightness = static_cast<uint16_t>(std::clamp(b, 0, 255));
    if (b <= 130 || b > 254) h.step = static_cast<int8_t>(-h.step);
}

void CTutorialWindow::Update() {
    CScreen* hub = g_pGameScreen;
    if (hub) {
        const int32_t n = hub->GetChildCount();
        // The count is tested first, so the indexes below it cannot become negative.
        if (n < 3 || hub->GetChild(n - 3) != this || hub->GetChild(n - 2) != &m_next ||
            hub->GetChild(n - 1) != &m_previous)
            BringToFront();
    }
    // Shown before the hub took the game's size (the first window of a chapter), the strip
    // moves to the bottom of the size the hub has now, where every later window stands.
    if (IsVisible() && (StripWidth() != m_laidOutWidth || ScreenHeight() != m_laidOutHeight)) Layout(false);
    // At most one of these happens per call. A click comes before the automatic step, so a click
    // and a finished step together do not skip a window.
    if (m_next.WasClicked())
        NextWindow();
    else if (m_previous.WasClicked())
        PreviousWindow();
    else if (m_waiting && IsStepDone(m_current))
        // The player did what the window asked: the strip goes on by itself.
        NextWindow();
    else
        AnimateHighlights(m_current, false);
    if (!m_speechStarted && static_cast<int32_t>(g_FrameClock.frameTime - m_speechStart) >= 0) {
        Speak();
        // Set even when the window has no speech file, so that Speak is called once per window and
        // not on every update.
        m_speechStarted = 1;
    }
    if (g_pSoundSystem) g_pSoundSystem->UpdateFades();
}

void CTutorialWindow::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    (void)z;
    if (!IsVisible()) return;
    const int32_t ox = x + m_pos.x, oy = y + m_pos.y;
    const uint32_t previous = ryn_SetConstantColor(kStripColour);
    const uint32_t blend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
    ryn_FillSolidRect(ox, oy, m_size.x, m_size.y);
    ryn_SetBlendMode(blend);
    ryn_SetConstantColor(previous);
    // The width must match the one in Layout, where the text was broken into lines.
    CTextBlockView::DrawLines(m_block, dest, ox + m_leftSpacing, oy + m_topSpacing,
                              std::max(1, m_size.x - m_leftSpacing - std::max(1, m_next.GetWidth()) * 3 / 2),
                              kTextColour);
    if (m_current >= GetWindowCount()) return;
    const TutorialPage& page = m_pages[static_cast<size_t>(m_current)];
    if (!page.hasHighlight || page.highlight.shown != 0) return;
    // The outline is in screen coordinates, so unlike the strip it does not add the x and y passed
    // in.
    const RECT r = HighlightRect(page.highlight, ScreenWidth(), ScreenHeight());
    const uint32_t b0 = ryn_SetBlendMode(RYN_BLEND_NORMAL);
    for (int32_t i = 0; i < 5; ++i) {
        // The middle line is the brightest and each line further out or in loses 51. At brightness
        // 255 the five lines get 153, 204, 255, 204 and 153; at 130 they get 28, 79, 130, 79 and
        // 28.
        const int32_t value = std::clamp(page.highlight.brightness - 255 * std::abs(i - 2) / 5, 0, 255);
        const uint32_t rg = static_cast<uint32_t>(std::max(0, value - 20));
        // The value serves as alpha, and red and green follow 20 below it while blue stays full.
        // The outline therefore turns bluer and more transparent as it dims.
        const uint32_t colour = static_cast<uint32_t>(value) << 24 | rg << 16 | rg << 8 | 0xFFu;
        const uint32_t c0 = ryn_SetConstantColor(colour);
        const int32_t l = r.left + i, t = r.top + i, rr = r.right - i, bb = r.bottom - i;
        // Small outlines run out of room for the inner lines, which are then left out.
        if (rr > l && bb > t) {
            ryn_FillSolidRect(l, t, rr - l, 1);
            ryn_FillSolidRect(l, bb - 1, rr - l, 1);
            ryn_FillSolidRect(l, t, 1, bb - t);
            ryn_FillSolidRect(rr - 1, t, 1, bb - t);
        }
        ryn_SetConstantColor(c0);
    }
    ryn_SetBlendMode(b0);
}
