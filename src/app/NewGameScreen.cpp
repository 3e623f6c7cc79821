/*
 * Shows the settings page of a new game, lets the player change it and starts the game from it.
 * Load builds the controls and Setup prepares them for one kind of game. Update, GetModalResult
 * and Draw then work on the same m_settings: clicks change it, and captions and values are read
 * from it. The screens for details, home town and map take this screen's place on the screen stack
 * while they run. Start saves the settings, copies them into g_GameSettings and, for a
 * single-player game, builds the world and sends merchant, clock and names as commands.
 */
#include "app/NewGameScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "app/ConfigFile.h"
#include "app/GameSettingsScreen.h"
#include "app/HomeTownScreen.h"
#include "app/LoadSaveScreen.h"
#include "app/OptionsScreen.h"
#include "app/SoundSystem.h"
#include "commands/GameSettings.h"
#include "commands/NewGameSetup.h"
#include "commands/Session.h"
#include "commands/handlers/SetupCommands.h"
#include "gamescreen/GameScreen.h"
#include "seabattle/HarbourScene.h"
#include "world/NameLists.h"
#include "world/World.h"
#include "Win.h"

const char* const kNameFieldChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890"
                                    "\xC4\xD6\xDC\xE4\xF6\xFC\xDF-+";

namespace {
constexpr int32_t kOwnScreenId = 3;
constexpr int32_t kBackgroundAnim = 39;
constexpr int32_t kNameFrameAnim = 33;
constexpr int32_t kNameFieldBox = 0;
constexpr int32_t kWideButton = 3;
constexpr int32_t kFooterButton = 4;
constexpr int32_t kLookMale = 9;
constexpr int32_t kLookFemale = 10;
constexpr int32_t kLookLess = 7;
constexpr int32_t kLookMore = 8;
constexpr int32_t kColumnX = 509;
constexpr int32_t kFirstNameY = 115;
constexpr int32_t kNameMaxWidth = 100;
constexpr int32_t kNameWidthFont = 1;
constexpr int32_t kValueFont = 2;
constexpr int32_t kLabelFont = 4;
constexpr int32_t kTitleFont = 5;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Labels and values stand on the light page.
constexpr uint32_t kPageText = 0xFF000000u;
constexpr uint32_t kDisabledText = 0xFF404040u;
constexpr uint32_t kShadow = 0x90000000u;
constexpr int32_t kHomeTownNameMax = 19;

int32_t FontWidth(int32_t font, const std::string& text) {
    const CRynFont* f = GetFont(font);
    return f ? f->GetTextWidth(text) : 0;
}

int32_t FontHeight(int32_t font) {
    const CRynFont* f = GetFont(font);
    return f ? f->GetHeight() : 0;
}

int32_t Bottom(const CDrawable& d) {
    return d.GetY() + d.GetHeight();
}
} // namespace

// Looks for a town's name in three places: the map's own name, the given name file, then the
// standard list. The last two go by the town's record number; a slot beyond the map uses the
// record of slot 0. An empty string comes back when no source has a name, so callers need no null
// test.
std::string GetMapTownName(const CMapDefinition& map, uint32_t slot, const CTownNameFile* names) {
    const std::string& own = map.GetTownName(slot);
    if (!own.empty()) return own;
    const uint32_t s = slot < map.count && slot < MAP_SLOTS ? slot : 0;
    if (names && !names->Get(map.townRecord[s]).empty()) return names->Get(map.townRecord[s]);
    const char* standard = g_NameLists.GetTownLine(map.townRecord[s]);
    return standard ? standard : "";
}

// The table holds the seconds of a day, which is divided into 256 ticks. A day of 60 seconds gives
// 60 * 1000 / 256 = 234 ms, with the fraction dropped. An index outside the table counts as speed
// 0.
uint32_t GetMsPerTickOfSpeed(int32_t speed) {
    if (speed < 0 || speed >= kGameSpeedCount) speed = 0;
    return static_cast<uint32_t>(g_GameSpeedDaySeconds[speed]) * 1000u / 256u;
}

void DrawTextLine(int32_t dest, int32_t x, int32_t y, const char* text, int32_t font, int32_t mode,
                  uint32_t colour) {
    const CRynFont* f = GetFont(font);
    if (!f || !text) return;
    // The constant colour is shared drawing state, so the earlier one is put back after the text.
    const uint32_t previous = ryn_SetConstantColor(colour);
    f->DrawText(dest, x, y, text, mode);
    ryn_SetConstantColor(previous);
}

void DrawTitleWithShadow(int32_t dest, int32_t x, int32_t y, const char* text, int32_t font, int32_t mode) {
    DrawTextLine(dest, x + 2, y + 2, text, font, mode, kShadow);
    DrawTextLine(dest, x, y, text, font, mode, kWhite);
}

// ---- construction and layout ----

CNewGameScreen::CNewGameScreen() {
    for (int32_t i = 0; i < kDetailCount; ++i)
        m_settings.details[i] = DifficultyPresets[0][i];
}

CNewGameScreen::~CNewGameScreen() {
    // The children are members; neither this screen nor its map screen may stay on the stack.
    g_ScreenList.RemoveScreen(&m_mapSelect);
    g_ScreenList.RemoveScreen(this);
    if (g_pNewGameScreen == this) g_pNewGameScreen = nullptr;
}

// Both name fields share the picture m_nameFrame, so Load fetches it before calling here. The
// character count and the width in the font kNameWidthFont are two separate limits, and SetNames
// applies the same pair to stored names.
void CNewGameScreen::LayoutNameField(CQuorlenEditBox& field, CTextEntry& entry, int32_t x, int32_t y) {
    field.Load(m_iniFile, kNameFieldBox);
    field.SetUserData(&entry);
    field.SetTextColor(kWhite);
    field.SetFont(kValueFont);
    field.SetContent(&m_nameFrame);
    field.SetAllowedChars(kNameFieldChars);
    field.maxLength = kNameMaxChars;
    field.maxWidth = kNameMaxWidth;
    field.widthFont = kNameWidthFont;
    field.widthLimit = true;
    field.SetPosition(x, y, 0);
    AddChild(&field);
}

// Builds the column from top to bottom. Each row is placed from the position of an earlier one, so
// a picture has to be loaded before anything below it is positioned. The settings are read last,
// when the name fields are ready to take the names.
bool CNewGameScreen::Load(const char* file, int32_t number) {
    const bool ok = CScreen::Load(file, number);
    SetID(kOwnScreenId);
    m_mapSelect.Load(file, number);
    m_background.Load(file, kBackgroundAnim);
    m_nameFrame.Load(file, kNameFrameAnim);

    LayoutNameField(m_firstName, m_firstNameEntry, kColumnX, kFirstNameY);
    LayoutNameField(m_surname, m_surnameEntry, kColumnX, Bottom(m_firstName) + 2);

    m_arrows[ARROW_MALE].Load(file, kLookMale);
    m_arrows[ARROW_MALE].CopyTo(m_arrows[ARROW_OBJECTIVE_PREV]);
    m_arrows[ARROW_FEMALE].Load(file, kLookFemale);
    m_arrows[ARROW_FEMALE].CopyTo(m_arrows[ARROW_OBJECTIVE_NEXT]);
    m_arrows[ARROW_EARLIER].Load(file, kLookLess);
    for (int32_t a : {ARROW_EASIER, ARROW_SHORTER, ARROW_SLOWER})
        m_arrows[ARROW_EARLIER].CopyTo(m_arrows[a]);
    m_arrows[ARROW_LATER].Load(file, kLookMore);
    for (int32_t a : {ARROW_HARDER, ARROW_LONGER, ARROW_FASTER})
        m_arrows[ARROW_LATER].CopyTo(m_arrows[a]);

    // The right arrow of a row ends where the name fields end.
    const int32_t fieldWidth = m_firstName.GetWidth();
    // The partner of a left arrow is the next index, a rule that HandleArrow and InvalidatePair
    // also rely on. The right arrow is placed by its right edge: with a field 200 wide and an
    // arrow 20 wide, 509 - 20 + 200 = 689, so the arrow ends at 709, as the field does.
    auto placePair = [&](int32_t left, int32_t y) {
        m_arrows[left].SetPosition(kColumnX, y, 0);
        m_arrows[left + 1].SetPosition(kColumnX - m_arrows[left + 1].GetWidth() + fieldWidth, y, 0);
    };
    auto placeWide = [&](CImageButton& button, const char* caption, int32_t y) {
        button.Load(file, kWideButton);
        button.SetText(caption);
        button.SetPosition(kColumnX, y, 0);
    };
    placePair(ARROW_MALE, Bottom(m_surname) + 8);
    placeWide(m_worldMap, "Standard", Bottom(m_arrows[ARROW_MALE]) + 16);
    placeWide(m_homeTown, "Standard", Bottom(m_worldMap) + 2);
    placePair(ARROW_EARLIER, Bottom(m_homeTown) + 2);
    placePair(ARROW_EASIER, m_arrows[ARROW_EARLIER].GetY() + 66);
    placeWide(m_details, "Details", Bottom(m_arrows[ARROW_EASIER]));
    placePair(ARROW_OBJECTIVE_PREV, Bottom(m_details) + 8);
    placePair(ARROW_SHORTER, Bottom(m_arrows[ARROW_OBJECTIVE_PREV]) + 2);
    placePair(ARROW_SLOWER, Bottom(m_arrows[ARROW_SHORTER]) + 8);
    // The type is set after the copying above, so the difficulty and speed arrows, which share
    // these pictures, do not get it here.
    for (int32_t a : {ARROW_EARLIER, ARROW_LATER, ARROW_SHORTER, ARROW_LONGER})
        m_arrows[a].SetType(kButtonPermanent);
    AddChild(&m_worldMap);
    AddChild(&m_homeTown);
    AddChild(&m_details);
    for (CQuorlenButton& arrow : m_arrows)
        AddChild(&arrow);

    m_back.Load(file, kFooterButton);
    m_back.SetText("Back");
    m_back.SetPosition(453, 544, 0);
    m_back.CopyTo(m_ok);
    m_ok.SetText("OK");
    m_ok.SetTextColors(m_ok.GetTextColor(), m_ok.GetHighlightColor(), kDisabledText);
    m_ok.SetPosition(614, 544, 0);
    AddChild(&m_back);
    AddChild(&m_ok);

    ReadSettings();
    return ok;
}

void CNewGameScreen::ReadSettings() {
    m_settings.Read(g_GameSettings, kConfigFile);
    SetNames(m_settings.firstName.c_str(), m_settings.surname.c_str());
}

void CNewGameScreen::SetNames(const char* firstName, const char* surname) {
    // A stored name past the fields' limits is cut to what a field may hold.
    auto fit = [](const char* text) {
        std::string s = text ? text : "";
        if (s.size() > static_cast<size_t>(kNameMaxChars)) s.resize(kNameMaxChars);
        // The width has to end below 100, not at it. Characters are dropped from the end one at a
        // time, and the empty check ends the loop for a text that cannot fit.
        while (!s.empty() && FontWidth(kNameWidthFont, s) >= kNameMaxWidth)
            s.pop_back();
        return s;
    };
    m_firstName.SetText(fit(firstName).c_str());
    m_surname.SetText(fit(surname).c_str());
}

std::string CNewGameScreen::GetFirstName() const {
    return std::string(m_firstName.GetText().GetString());
}

std::string CNewGameScreen::GetSurname() const {
    return std::string(m_surname.GetText().GetString());
}

// Typed names live in the edit fields until this point, so they are copied into m_settings before
// it is saved. Without an options screen a null pointer is passed for its speed.
bool CNewGameScreen::SaveSettings() {
    m_settings.firstName = GetFirstName();
    m_settings.surname = GetSurname();
    // The options screen shows the same game speed and must follow it.
    int32_t* optionsSpeed = g_pOptionsScreen ? &g_pOptionsScreen->GetOptions()[OPT_ZEIT] : nullptr;
    return m_settings.Save(g_GameSettings, optionsSpeed, kConfigFile);
}

// ---- preparation and enabling ----

bool CNewGameScreen::LoadMapDefinition(const char* name) {
    if (!m_map.Load(name)) return false;
    m_mapLoaded = true;
    // Before a game exists the game's name lists are empty: the screen reads the names itself.
    m_townNames.Load();
    return true;
}

// Brings the home town index onto a town of the loaded map. Map selection passes true, because the
// index was chosen on the previous map: index 30 on a map of 24 towns becomes 0. With false, only
// a negative index is set to 0 before the search for a selectable town.
void CNewGameScreen::FitHomeTownToMap(bool resetOutOfRange) {
    if (!m_mapLoaded) return;
    const int32_t count = static_cast<int32_t>(std::min<uint32_t>(m_map.count, MAP_SLOTS));
    int32_t town = m_settings.homeTown;
    if (resetOutOfRange && (town < 0 || town >= count)) town = 0;
    if (town < 0) town = 0;
    const uint32_t next = m_map.NextSelectableTown(static_cast<uint32_t>(town));
    uint32_t fitted = m_map.PrevSelectableTown(next);
    // A map without any selectable town leaves the index where it was; keep it on the map.
    if (fitted >= static_cast<uint32_t>(count)) fitted = 0;
    m_settings.homeTown = static_cast<int32_t>(fitted);
}

// Prepares the screen for another run. The last result is reset to -1, since GetModalResult would
// otherwise return it again. The speed is limited before UpdateButtons, which derives the arrows
// from it. The stored home town is fitted to the standard map, and the empty map name makes Update
// show the standard title.
void CNewGameScreen::Setup(int32_t kind) {
    m_kind = kind;
    m_result = -1;
    m_settings.gameSpeed = static_cast<int32_t>(g_GameSettings.gameSpeed);
    if (m_settings.gameSpeed < 0 || m_settings.gameSpeed >= kGameSpeedCount) m_settings.gameSpeed = 0;
    UpdateButtons();
    m_ok.SetText(kind == kNewGameSinglePlayer ? "Start" : "OK");
    m_details.SetText(m_settings.DetailsCaption().c_str());
    if (LoadMapDefinition(kStandardMapName)) FitHomeTownToMap(false);
    m_mapName.clear();
}

void CNewGameScreen::UpdateButtons() {
    const NewGameSettings& s = m_settings;
    m_arrows[ARROW_MALE].Enable(s.sex > 0);
    m_arrows[ARROW_FEMALE].Enable(s.sex < 1);
    m_arrows[ARROW_OBJECTIVE_PREV].Enable(s.objective > 0);
    m_arrows[ARROW_OBJECTIVE_NEXT].Enable(s.objective < 6);
    m_arrows[ARROW_EARLIER].Enable(s.startYear > kEarliestStartYear);
    m_arrows[ARROW_LATER].Enable(s.startYear < kLatestStartYear);
    m_arrows[ARROW_EASIER].Enable(s.difficulty > 0);
    m_arrows[ARROW_HARDER].Enable(s.difficulty < kDifficultyCount - 1);
    // The speed indexes do not run in order of speed: 5 is the slow end, where the slower arrow
    // goes off, and 4 the fast end, where the faster one does. HandleArrow uses the same two
    // limits.
    m_arrows[ARROW_SLOWER].Enable(s.gameSpeed != 5);
    m_arrows[ARROW_FASTER].Enable(s.gameSpeed != 4);
    UpdateDurationButtons();
}

// Also corrects the duration itself, because another objective can have a lower cap. With a cap of
// 3 a duration of 5 becomes 3 and the longer arrow goes off. Objective 0 has no duration, so the
// value becomes 0 and both arrows disappear.
void CNewGameScreen::UpdateDurationButtons() {
    NewGameSettings& s = m_settings;
    const int32_t cap = GetObjectiveCap(s.objective);
    if (s.objective == 0) s.duration = 0;
    if (s.duration > cap) s.duration = cap;
    if (s.duration < 0) s.duration = 0;
    m_arrows[ARROW_LONGER].Enable(s.objective != 0 && s.duration < cap);
    m_arrows[ARROW_SHORTER].Enable(s.duration != 0);
    const bool shown = s.objective != 0;
    m_arrows[ARROW_SHORTER].SetVisible(shown);
    m_arrows[ARROW_LONGER].SetVisible(shown);
}

// ---- per frame ----

void CNewGameScreen::Update() {
    if (m_mapLoaded) {
        const std::string town =
            GetMapTownName(m_map, static_cast<uint32_t>(std::max(0, m_settings.homeTown)), &m_townNames);
        // A caption is set only when it differs, so an unchanged page does not set its texts again
        // each frame. Comparing here also lets the button follow a change of town or map without
        // the other methods touching it.
        if (town != m_homeTown.GetTextPtr().GetString()) m_homeTown.SetText(town.c_str());
    }
    std::string caption;
    if (m_mapName.empty()) {
        caption = kStandardMapTitle;
    } else {
        caption = m_mapName;
        while (!caption.empty() && FontWidth(kValueFont, caption) > m_worldMap.GetWidth())
            caption.pop_back();
    }
    // The mark for production switched off is added after the cutting, so a long map name cannot
    // push it out.
    if (m_settings.production == 0) caption += " (*)";
    if (caption != m_worldMap.GetTextPtr().GetString()) m_worldMap.SetText(caption.c_str());
    const bool named = !m_firstName.GetText().IsEmpty() && !m_surname.GetText().IsEmpty();
    if (named != m_ok.IsEnabled()) m_ok.Enable(named);
}

// The rectangle runs from the left arrow's top corner to the right arrow's bottom corner, so the
// value drawn between them is repainted too.
void CNewGameScreen::InvalidatePair(int32_t left) {
    const CQuorlenButton& a = m_arrows[left];
    const CQuorlenButton& b = m_arrows[left + 1];
    g_ScreenList.InvalidateRect(RECT{a.GetX(), a.GetY(), b.GetX() + b.GetWidth(), Bottom(b)});
}

void CNewGameScreen::HandleArrow(int32_t which) {
    NewGameSettings& s = m_settings;
    // The arrow that reached its end is disabled, its partner enabled.
    auto settle = [&](int32_t less, bool lessOk, bool moreOk) {
        m_arrows[less].Enable(lessOk);
        m_arrows[less + 1].Enable(moreOk);
    };
    switch (which) {
    case ARROW_MALE:
    case ARROW_FEMALE:
        s.sex = which == ARROW_MALE ? 0 : 1;
        settle(ARROW_MALE, s.sex > 0, s.sex < 1);
        break;
    case ARROW_EARLIER:
    case ARROW_LATER:
        which == ARROW_EARLIER ? s.EarlierYear() : s.LaterYear();
        settle(ARROW_EARLIER, s.startYear > kEarliestStartYear, s.startYear < kLatestStartYear);
        break;
    case ARROW_EASIER:
    case ARROW_HARDER:
        which == ARROW_EASIER ? s.Easier() : s.Harder();
        settle(ARROW_EASIER, s.difficulty > 0, s.difficulty < kDifficultyCount - 1);
        m_details.SetText("Details");
        break;
    case ARROW_OBJECTIVE_PREV:
    case ARROW_OBJECTIVE_NEXT:
        which == ARROW_OBJECTIVE_PREV ? s.PreviousObjective() : s.NextObjective();
        settle(ARROW_OBJECTIVE_PREV, s.objective > 0, s.objective < 6);
        // The duration depends on the objective, so its value, its arrows and its part of the page
        // have to follow.
        UpdateDurationButtons();
        InvalidatePair(ARROW_SHORTER);
        break;
    case ARROW_SHORTER:
    case ARROW_LONGER:
        which == ARROW_SHORTER ? s.ShorterDuration() : s.LongerDuration();
        settle(ARROW_SHORTER, s.duration != 0, s.objective != 0 && s.duration < GetObjectiveCap(s.objective));
        break;
    case ARROW_SLOWER:
    case ARROW_FASTER:
        which == ARROW_SLOWER ? s.SlowerSpeed() : s.FasterSpeed();
        settle(ARROW_SLOWER, s.gameSpeed != 5, s.gameSpeed != 4);
        break;
    default:
        return;
    }
    // Clearing the lowest bit turns either arrow into the left one of its pair: 4 and 5 both give
    // 4. Left arrows must therefore keep even indexes.
    InvalidatePair(which & ~1);
}

int32_t CNewGameScreen::RunInstead(CScreen& other) {
    g_ScreenList.PushScreen(&other, other.GetID());
    g_ScreenList.RemoveScreen(this);
    return other.RunModal();
}

void CNewGameScreen::ShowPressedFor(int32_t result) {
    (result == -2 ? m_back : m_ok).SetState(kStatePressed);
}

// Runs the details screen in place of this one. The footer button matching its result is shown
// pressed here until this screen is back on the stack, then the buttons return to normal. The
// details may no longer match the chosen level, so difficulty, arrows and caption are worked out
// again. Without a details screen the click does nothing.
void CNewGameScreen::RunDetails() {
    if (!g_pGameSettingsScreen) return;
    CGameSettingsScreen& screen = *g_pGameSettingsScreen;
    g_ScreenList.PushScreen(&screen, screen.GetID());
    g_ScreenList.RemoveScreen(this);
    screen.Setup(false);
    ShowPressedFor(screen.RunModal());
    g_ScreenList.PushScreen(this, GetID());
    g_ScreenList.RemoveScreen(&screen);
    for (CImageButton* b : {&m_details, &m_back, &m_ok})
        b->SetState(kStateNormal);
    m_settings.difficulty = m_settings.NearestPreset();
    m_arrows[ARROW_EASIER].Enable(m_settings.difficulty != 0);
    m_arrows[ARROW_HARDER].Enable(m_settings.difficulty != kDifficultyCount - 1);
    m_details.SetText(m_settings.DetailsCaption().c_str());
}

// Exchanges the screens in the same order as RunDetails. The new town needs no caption here,
// because Update takes it from m_settings.
void CNewGameScreen::RunHomeTown() {
    if (!g_pHometownScreen) return;
    CHometownScreen& screen = *g_pHometownScreen;
    g_ScreenList.PushScreen(&screen, screen.GetID());
    g_ScreenList.RemoveScreen(this);
    screen.PlaceTownLabels(false);
    ShowPressedFor(screen.RunModal());
    g_ScreenList.PushScreen(this, GetID());
    g_ScreenList.RemoveScreen(&screen);
    for (CImageButton* b : {&m_homeTown, &m_back, &m_ok})
        b->SetState(kStateNormal);
}

void CNewGameScreen::RunMapSelection() {
    g_ScreenList.PushScreen(&m_mapSelect, m_mapSelect.GetID());
    g_ScreenList.RemoveScreen(this);
    m_mapSelect.Prepare();
    ShowPressedFor(m_mapSelect.RunModal());
    g_ScreenList.PushScreen(this, GetID());
    g_ScreenList.RemoveScreen(&m_mapSelect);
    // An empty name stands for the standard map, which is also loaded when the chosen one fails.
    // The town index is fitted after that, against the map that was loaded last.
    if (m_mapName.empty() || !LoadMapDefinition(m_mapName.c_str())) LoadMapDefinition(kStandardMapName);
    FitHomeTownToMap(true);
    for (CImageButton* b : {&m_back, &m_ok})
        b->SetState(kStateNormal);
}

// Turns clicks into actions. A result of -2 means back and -3 comes from Start; -1 is what Setup
// leaves while nothing is decided. At most one arrow is handled per call. A nested screen runs to
// its end inside this call, so the buttons tested after it are seen once it has closed.
int32_t CNewGameScreen::GetModalResult() {
    if (m_firstStep) {
        m_settings.RememberDurationOnce();
        m_firstStep = false;
    }
    for (int32_t a = 0; a < ARROW_COUNT; ++a) {
        if (m_arrows[a].WasClicked()) {
            HandleArrow(a);
            break;
        }
    }
    if (m_details.WasClicked()) RunDetails();
    if (m_homeTown.WasClicked()) RunHomeTown();
    if (m_worldMap.WasClicked()) RunMapSelection();
    if (m_back.WasClicked()) {
        m_back.SetState(kStateNormal);
        SaveSettings();
        return -2;
    }
    if (m_ok.WasClicked()) return Start();
    return m_result;
}

void CNewGameScreen::OnKey(UINT character, UINT repeat, UINT flags) {
    // Focus is read before CScreen::OnKey gets the key, so the decision about Escape rests on the
    // state at the moment of the press.
    const bool fieldFocused = m_firstName.HasFocus() || m_surname.HasFocus();
    if (character == VK_ESCAPE) {
        // The press is consumed either way: in a name field it only restores the field's text
        // and must not close a screen shown later.
        ConsumeKeyPress(VK_ESCAPE);
        if (!fieldFocused) m_result = -2;
    } else if (character == VK_TAB) {
        SetFocusChild(m_firstName.HasFocus() ? static_cast<CDrawable*>(&m_surname) : &m_firstName);
    }
    CScreen::OnKey(character, repeat, flags);
}

// ---- start ----

void CNewGameScreen::FillGameSettings(GameSettings& record) const {
    // The details count most levels from 1 and the record from 0, hence the subtraction: level 2
    // is stored as 1. details[7] is stored as it is. An objective outside 0 to 6 leaves the
    // record's earlier goal value alone.
    const NewGameSettings& s = m_settings;
    record.startYear = static_cast<uint32_t>(s.startYear);
    record.gameSpeed = static_cast<uint32_t>(s.gameSpeed);
    if (s.objective >= 0 && s.objective <= 6) record.goalValue = s.GoalValue();
    record.detail7 = static_cast<uint8_t>(s.details[6] - 1);
    record.detail8 = static_cast<uint8_t>(s.details[7]);
    record.fixed11 = 12;
    record.fixed12 = 1;
    record.gameKind = static_cast<uint8_t>(m_kind);
    record.difficulty = static_cast<uint8_t>(s.difficulty);
    record.goalKind = static_cast<uint8_t>(s.objective);
    record.priceLevel = static_cast<uint8_t>(s.details[0] - 1);
    record.reputationLevel = static_cast<uint8_t>(s.details[1] - 1);
    record.detail4 = static_cast<uint8_t>(s.details[3] - 1);
    record.pirateLevel = static_cast<uint8_t>(s.details[4] - 1);
    record.detail6 = static_cast<uint8_t>(s.details[5] - 1);
    record.detail3 = static_cast<uint8_t>(s.details[2] - 1);
    record.production = s.production != 0 ? 1 : 0;
    record.homeTown = static_cast<uint8_t>(s.homeTown);
    // The tooltips option, as the options screen holds it now.
    if (g_pOptionsScreen)
        record.options[6] = static_cast<uint8_t>(g_pOptionsScreen->GetOption(OPT_TOOLTIPS) & 0xFF);
    else
        record.options[6] = g_GameSettings.options[6];
    // Room for 19 characters and the final zero; snprintf cuts a longer town name. Without a
    // loaded map the name stays empty.
    char name[kHomeTownNameMax + 1] = {};
    if (m_mapLoaded) {
        const std::string town =
            GetMapTownName(m_map, static_cast<uint32_t>(std::max(0, s.homeTown)), &m_townNames);
        std::snprintf(name, sizeof name, "%s", town.c_str());
    }
    record.SetHomeTownName(name);
}

// FillGameSettings comes after SaveSettings, which also works with g_GameSettings, so the values
// of this start are written last. Kinds below single player stop at the filled record and return
// -3, leaving the rest to the caller. Single player builds its world here before -3 is returned.
int32_t CNewGameScreen::Start() {
    SaveSettings();
    if (m_kind == kNewGameSinglePlayer && g_pSoundSystem) g_pSoundSystem->FadeOutMusic();
    m_ok.SetState(kStateNormal);
    FillGameSettings(g_GameSettings);
    if (m_kind < kNewGameSinglePlayer) return -3;
    StartSinglePlayer();
    m_result = -3;
    return m_result;
}

// Runs inside StartLocalGame as part of its callback. The merchant's command goes first, then the
// session is marked as running, and the clock's speed goes out last.
void CNewGameScreen::PostMerchantAndClock() {
    const NewGameSettings& s = m_settings;
    const uint8_t ships = s.details[7] == 1 ? 2 : 1;
    // The day and the value come from the run-time generator of the starting machine only;
    // they travel inside the command.
    const int32_t day = crt::rand() % 365;
    const int32_t value = crt::rand();
    g_Session.SendCommand(MakeCreatePlayerMerchantCommand(
        static_cast<uint32_t>(g_Session.localPlayerId), static_cast<uint8_t>(s.difficulty),
        static_cast<uint8_t>(s.homeTown), static_cast<uint8_t>(s.details[6] - 1), ships, s.sex == 0 ? 1 : 0,
        static_cast<uint16_t>(day), static_cast<uint16_t>(value), static_cast<uint8_t>(s.details[1] - 1)));
    g_Session.MarkRunning(static_cast<uint32_t>(g_FrameClock.frameTotal));
    g_Session.SendCommand(MakeTimeFlowMessage(GetMsPerTickOfSpeed(s.gameSpeed), 2, 0, 0xFFFFFFFFu));
}

// Must follow the creation of the merchant, since the pieces carry localMerchantIndex. All pieces
// of the first name are sent ahead of the surname's.
void CNewGameScreen::PostNames() {
    std::vector<GameCommand> pieces;
    BuildNamePieces(CMD_FIRST_NAME_PIECE, g_Session.localMerchantIndex, GetFirstName().c_str(), pieces);
    BuildNamePieces(CMD_FAMILY_NAME_PIECE, g_Session.localMerchantIndex, GetSurname().c_str(), pieces);
    for (const GameCommand& c : pieces)
        g_Session.SendCommand(c);
}

void CNewGameScreen::StartSinglePlayer() {
    // The loading picture stands while the world is built. The in-game objects and the town
    // entry are the session loop's, once the game runs. The merchant and the clock take effect
    // at once, so the merchant's index is known before the names follow.
    if (g_pLoadSaveScreen) g_pLoadSaveScreen->ShowLoadingPicture(0);
    // The harbour's berth memory belongs to the last game.
    g_HarbourScene.Reset();
    // The home town's first view decodes while the lead days run.
    StartLocalGame(GetMapDefinition(), g_GameSettings, timeGetTime(),
                   static_cast<uint32_t>(g_FrameClock.frameTotal), [this] {
                       PostMerchantAndClock();
                       // The town count is checked first because the remainder below divides by
                       // it. The remainder keeps the index inside the world: town 26 of 24 becomes
                       // 2.
                       if (g_pGameScreen && g_World.townCount > 0)
                           g_pGameScreen->PrepareTownView(static_cast<uint32_t>(m_settings.homeTown) %
                                                          g_World.townCount);
                   });
    PostNames();
}

// ---- drawing ----

int32_t CNewGameScreen::ValueCentreX() const {
    return kColumnX + m_firstName.GetWidth() / 2;
}

int32_t CNewGameScreen::RowCentreY(const CDrawable& row) const {
    // Half the spare height goes above the text: a row at y 200, 30 high, with a font 16 high
    // gives 200 + 7 = 207.
    return row.GetY() + (row.GetHeight() - FontHeight(kValueFont)) / 2;
}

void CNewGameScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    if (!IsVisible()) {
        CScreen::Draw(dest, x, y, z);
        return;
    }
    // The background is the first child; the texts go over it, the controls over them.
    m_background.Draw(dest, x, y, z);
    DrawTitleWithShadow(dest, 757, 11, "Game settings", kTitleFont, kAlignRight);
    auto label = [&](const CDrawable& row, const char* text) {
        const int32_t ly = row.GetY() + (row.GetHeight() - FontHeight(kLabelFont)) / 2;
        DrawTextLine(dest, kColumnX - 16, ly, text, kLabelFont, kAlignRight, kPageText);
    };
    auto value = [&](const CDrawable& row, const std::string& text) {
        DrawTextLine(dest, ValueCentreX(), RowCentreY(row), text.c_str(), kValueFont, kAlignCentre,
                     kPageText);
    };
    const NewGameSettings& s = m_settings;
    label(m_firstName, "First name of trader");
    label(m_surname, "Surname of trader");
    label(m_arrows[ARROW_MALE], "Gender");
    label(m_worldMap, "World map");
    label(m_homeTown, "Home town");
    label(m_arrows[ARROW_EARLIER], "Starting year");
    label(m_arrows[ARROW_EASIER], "Level of difficulty");
    label(m_arrows[ARROW_OBJECTIVE_PREV], "Objective conditions");
    label(m_arrows[ARROW_SLOWER], "Game speed");

    value(m_arrows[ARROW_MALE], s.sex == 0 ? "male" : "female");
    char year[16];
    std::snprintf(year, sizeof year, "%u", static_cast<unsigned>(s.startYear));
    value(m_arrows[ARROW_EARLIER], year);
    // The name tables are read only within their bounds; a value outside them leaves its row
    // without a text.
    if (s.difficulty >= 0 && s.difficulty < kDifficultyCount)
        value(m_arrows[ARROW_EASIER], g_DifficultyNames[s.difficulty]);
    if (s.objective >= 0 && s.objective < kObjectiveCount)
        value(m_arrows[ARROW_OBJECTIVE_PREV], g_ObjectiveNames[s.objective]);
    // Matches UpdateDurationButtons, which hides the duration arrows for objective 0.
    if (s.objective != 0) value(m_arrows[ARROW_SHORTER], GetDurationValueText(s.objective, s.duration));
    if (s.gameSpeed >= 0 && s.gameSpeed < kGameSpeedCount)
        value(m_arrows[ARROW_SLOWER], g_GameSpeedNames[s.gameSpeed]);

    CScreen::Draw(dest, x, y, z);
}
