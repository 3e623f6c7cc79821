/*
 * Runs the options screen: it shows the settings with arrows and sliders, applies changes and
 * keeps them in the configuration section. Load builds the controls and reads the values, Prepare
 * refreshes them before the screen is shown, and GetModalResult handles one frame of input. Edits
 * go into m_options, while m_saved holds the values to return to: OK goes through Apply, Cancel
 * and Escape through RestoreSaved. Volumes, tooltips, swapped speakers and the autosave interval
 * act at once, so RestoreSaved has to undo them actively; the game speed waits for Apply.
 */
#include "app/OptionsScreen.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/DisplayModeTable.h"
#include "2DLib/DisplaySetup.h"
#include "2DLib/FrameClock.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "app/CreditsScreen.h"
#include "app/LoadSaveScreen.h"
#include "app/MessageBoxScreen.h"
#include "app/MultiplayerScreen.h"
#include "app/SessionLoop.h"
#include "app/SoundSystem.h"
#include "app/Variant.h"
#include "commands/GameCommand.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "gamescreen/GameScreen.h"
#include "maps/NavMap.h"
#include "townview/LightningView.h"
#include "world/World.h"

namespace {

// Also set again in RunLoadSave when this screen returns to the list.
constexpr int32_t kScreenId = 2;
constexpr int32_t kLoadSaveId = 6;
// The byte of the game settings' options that holds the music volume.
constexpr int32_t kGameMusicOption = 2;

// Layout sections of the layout file.
constexpr int32_t kBackgroundSection = 4;
constexpr int32_t kCommandButtonSection = 4;
constexpr int32_t kResolutionArrows = 7; // and 8
constexpr int32_t kOnOffArrows = 9;      // and 10
constexpr int32_t kSliderSection = 1;
constexpr int32_t kSliderMinusSection = 12;
constexpr int32_t kSliderPlusSection = 13;

constexpr int32_t kLeftArrowX = 510;
constexpr int32_t kRightArrowX = 718;
constexpr int32_t kFirstRowY = 110;
constexpr int32_t kRowGap = 4;
constexpr int32_t kSliderX = 526;
constexpr int32_t kFirstSliderGap = 8;
constexpr int32_t kSliderGap = 7;
constexpr int32_t kLabelX = 150;
constexpr int32_t kCommandY = 530;

constexpr int32_t kLabelFont = 2;
constexpr int32_t kTitleFont = 5;
constexpr uint32_t kTextColour = 0xFF000000u;

// ms per tick by speed index: 120, 90, 60, 30, 20 and 900 seconds a day.
constexpr int32_t kSpeedTickMs[6] = {468, 351, 234, 117, 78, 3515};

// One row per detail level. Each level keeps the flags of the level before it and adds to them:
// level 2 adds the fifth flag, level 3 the fourth and the seventh.
constexpr uint8_t kDetailFlags[4][7] = {
    {0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 1, 0}, {1, 1, 1, 0, 1, 1, 0}, {1, 1, 1, 1, 1, 1, 1}};

const char* const kOffOn[] = {"off", "on"};
const char* const kLevels[] = {"off", "low", "normal", "high"};
const char* const kDepths[] = {"16 bit", "32 bit"};
// The stored value is reversed against the other switches: 0 shows the convoy ships and 1 hides
// them.
const char* const kConvoy[] = {"show", "don't show"};
const char* const kSpeeds[] = {"very slow", "slow", "normal", "fast", "very fast", "slowdown"};
const char* const kAutosave[] = {"off", "3 minutes", "5 minutes", "10 minutes", "15 minutes", "30 minutes"};

// Indexed by arrow row, not by place on the screen; the order must agree with the table in
// RowOption, or a label stands beside another option's value.
const char* const kRowLabels[ROW_ARROW_COUNT] = {
    "Game resolution", "Color depth",   "Details",      "Game speed",      "Event videos",
    "Tooltips",        "Invert stereo", "Convoy Ships", "Weather effects", "Autosave"};
const char* const kSliderLabels[SLIDER_COUNT] = {"Music", "Sound", "Videos"};

// Rows from top to bottom; the sliders sit after the detail row.
constexpr OptionsArrowRow kRowsAboveSliders[] = {ROW_RESOLUTION, ROW_DEPTH, ROW_DETAILS};
// Display order only; speed and autosave come last here although their row indices are lower or
// unrelated to their place.
constexpr OptionsArrowRow kRowsBelowSliders[] = {ROW_VIDEOS,  ROW_TOOLTIPS, ROW_SWAPSPEAKER, ROW_CONVOY,
                                                 ROW_WEATHER, ROW_SPEED,    ROW_AUTOSAVE};

// The array length is deduced from the argument, so a longer text table needs no change here. A
// value outside the table gives an empty text.
template <size_t N> const char* Pick(const char* const (&texts)[N], int32_t value) {
    return value >= 0 && static_cast<size_t>(value) < N ? texts[value] : "";
}

// Only a game under way (the machine has its merchant) is a multiplayer game: in the front end
// the record's game kind is what start-up or the last game left there, and the speed chosen is
// the next game's.
bool GameKindIsMultiplayer() {
    return g_Session.localMerchantIndex != SESSION_MERCHANT_NONE &&
           g_GameSettings.gameKind <= GAMEKIND_NETWORK_B;
}

// A sub-screen takes this screen's place on the stack, disabled while it is prepared.
void PutInPlace(CScreen* incoming, int32_t id, CScreen* outgoing) {
    // The caller has to enable the incoming screen again after preparing it, as RunLoadSave does.
    incoming->SetID(id);
    incoming->Activate();
    incoming->Enable(false);
    g_ScreenList.RemoveScreen(outgoing);
}

void ResetButton(CQuorlenButton& button) {
    // The test keeps a disabled button from being shown as a normal one.
    if (button.IsEnabled()) button.SetState(kStateNormal);
}

} // namespace

// The table holds day seconds x 1000 / 256, cut to whole milliseconds: 60 seconds give 234. An
// unknown speed is treated as index 2, normal.
int32_t GetSpeedTickMs(int32_t speed) {
    return speed >= 0 && speed <= kSpeedSlowdown ? kSpeedTickMs[speed] : kSpeedTickMs[2];
}

// Writes seven bytes whatever the level; an unknown level gives the same zeros as level 0.
void GetDetailFlags(int32_t level, uint8_t flags[7]) {
    for (int32_t i = 0; i < 7; ++i)
        flags[i] = level >= 0 && level <= 3 ? kDetailFlags[level][i] : 0;
}

const char* GetOptionValueText(OptionsArrowRow row, int32_t value) {
    // The text for resolution 1 is built in this buffer, which the function keeps; the caller must
    // not free it, and the next such call writes it again.
    static char wide[32];
    switch (row) {
    case ROW_RESOLUTION:
        if (value == 0) return "800 x 600";
        if (value == 2) return "1280 x 1024";
        if (value != 1) return "";
        std::snprintf(wide, sizeof wide, "%d x %d", g_VariantMode1.width, g_VariantMode1.height);
        return wide;
    case ROW_DEPTH:
        return Pick(kDepths, value);
    case ROW_DETAILS:
    case ROW_WEATHER:
        return Pick(kLevels, value);
    case ROW_SPEED:
        return Pick(kSpeeds, value);
    case ROW_VIDEOS:
    case ROW_TOOLTIPS:
    case ROW_SWAPSPEAKER:
        return Pick(kOffOn, value);
    case ROW_CONVOY:
        return Pick(kConvoy, value);
    case ROW_AUTOSAVE:
        return Pick(kAutosave, value);
    default:
        return "";
    }
}

// Marks the rectangle from the first control's top left corner to the second's bottom right one,
// so the value text between two arrows is redrawn too. The first must therefore lie left of and
// not below the second. A null control means nothing is marked.
void InvalidateSpan(CDrawable* first, CDrawable* second) {
    if (!first || !second) return;
    Point3 a{}, b{};
    first->GetPosition(a);
    second->GetPosition(b);
    Point3 origin{};
    // Control positions are relative to their screen, so the active screen's origin is added; with
    // no active screen it stays 0.
    if (CScreen* screen = g_ScreenList.GetActiveScreen()) screen->GetPosition(origin);
    const RECT rect{origin.x + a.x, origin.y + a.y, origin.x + b.x + second->GetWidth(),
                    origin.y + b.y + second->GetHeight()};
    g_ScreenList.InvalidateRect(rect);
}

COptionsScreen::COptionsScreen() = default;

COptionsScreen::~COptionsScreen() {
    // The controls are members; the screen list must not keep this screen.
    g_ScreenList.RemoveScreen(this);
}

OptionIndex COptionsScreen::RowOption(OptionsArrowRow row) {
    static constexpr OptionIndex kOptions[ROW_ARROW_COUNT] = {
        OPT_AUFLOESUNG, OPT_FARBTIEFE,   OPT_DETAILS,   OPT_ZEIT,    OPT_VIDEOS,
        OPT_TOOLTIPS,   OPT_SWAPSPEAKER, OPT_ORLOGONLY, OPT_WEATHER, OPT_AUTOSAVE};
    // There is no range check here; GetRowText makes one before it calls, and other callers must
    // pass a valid row.
    return kOptions[row];
}

const char* COptionsScreen::GetRowText(OptionsArrowRow row) const {
    if (row < 0 || row >= ROW_ARROW_COUNT) return "";
    return GetOptionValueText(row, m_options[RowOption(row)]);
}

bool COptionsScreen::Load(const char* file, int32_t number) {
    // Only this result is returned at the end; the loading of the single controls does not change
    // it.
    const bool ok = CScreen::Load(file, number);
    SetID(kScreenId);
    const char* layout = m_iniFile;

    // The configuration section.
    OptionDefaults defaults;
    defaults.noResCheck = m_noResCheck;
    // A negative screen number is read as section 0, here and for the slider range below.
    defaults.musicDefault = ReadMusicDefault(layout, static_cast<uint32_t>(number < 0 ? 0 : number));
    defaults.gameSpeed = g_GameSettings.gameSpeed;
    m_options = ReadOptionsSection(defaults);
    ApplyReadOptions(m_options);
    if (g_pSoundSystem) g_pSoundSystem->SetSpeakersSwapped(m_options[OPT_SWAPSPEAKER] == 1);
    g_TooltipsEnabled = m_options[OPT_TOOLTIPS] == 1 ? 1 : 0;
    m_saved = m_options;

    // The controls.
    RemoveChild(&m_background);
    m_background.Load(layout, kBackgroundSection);
    m_background.SetPosition(0, 0, 0);
    AddChild(&m_background);

    // Row r has its left arrow at index r * 2 and its right arrow at r * 2 + 1; GetModalResult
    // relies on this to turn an index back into row and side. The resolution and video pairs are
    // loaded first because the other rows are copied from them.
    m_arrows[ROW_RESOLUTION * 2].Load(layout, kResolutionArrows);
    m_arrows[ROW_RESOLUTION * 2 + 1].Load(layout, kResolutionArrows + 1);
    m_arrows[ROW_VIDEOS * 2].Load(layout, kOnOffArrows);
    m_arrows[ROW_VIDEOS * 2 + 1].Load(layout, kOnOffArrows + 1);
    for (OptionsArrowRow row : {ROW_DEPTH, ROW_DETAILS, ROW_SPEED, ROW_WEATHER, ROW_AUTOSAVE}) {
        m_arrows[ROW_RESOLUTION * 2].CopyTo(m_arrows[row * 2]);
        m_arrows[ROW_RESOLUTION * 2 + 1].CopyTo(m_arrows[row * 2 + 1]);
    }
    for (OptionsArrowRow row : {ROW_TOOLTIPS, ROW_SWAPSPEAKER, ROW_CONVOY}) {
        m_arrows[ROW_VIDEOS * 2].CopyTo(m_arrows[row * 2]);
        m_arrows[ROW_VIDEOS * 2 + 1].CopyTo(m_arrows[row * 2 + 1]);
    }

    // m_ok is the pattern for the other four command buttons, so it must be loaded and coloured
    // before the loop copies it.
    m_ok.Load(layout, kCommandButtonSection);
    m_ok.SetTextColors(kButtonTextNormal, kButtonTextHover, kButtonTextDisabled);
    for (CImageButton* b : {&m_load, &m_save, &m_quit, &m_cancel})
        m_ok.CopyTo(*b);
    m_load.SetText("Load game");
    m_save.SetText("Save game");
    m_quit.SetText("Quit");
    m_ok.SetText("OK");
    m_cancel.SetText("Cancel");

    for (int32_t s = 0; s < SLIDER_COUNT; ++s) {
        m_sliders[s].Load(layout, kSliderSection);
        m_sliderButtons[s * 2].Load(layout, kSliderMinusSection);
        m_sliderButtons[s * 2 + 1].Load(layout, kSliderPlusSection);
    }

    // Rows from the top, each 4 pixels below the one above; the sliders after the details.
    int32_t y = kFirstRowY;
    // Places one row and moves y, which is captured by reference, to the next. The stored y is
    // what Draw uses for label and value. The minimum of 1 keeps rows moving down even when an
    // arrow reports no height.
    auto placeRow = [&](OptionsArrowRow row) {
        m_arrows[row * 2].SetPosition(kLeftArrowX, y, 0);
        m_arrows[row * 2 + 1].SetPosition(kRightArrowX, y, 0);
        m_rowY[row] = y;
        y += std::max(m_arrows[row * 2].GetHeight(), 1) + kRowGap;
    };
    for (OptionsArrowRow row : kRowsAboveSliders)
        placeRow(row);
    // placeRow has already added the row gap of 4, so only the difference to 8 is added. With
    // arrows 20 high the rows stand at 110, 134 and 158, y is then 182, and the first slider comes
    // to 186.
    y += kFirstSliderGap - kRowGap;
    m_volumeLabelY = y;
    for (int32_t s = 0; s < SLIDER_COUNT; ++s) {
        m_sliders[s].SetOffset(0, 0);
        m_sliders[s].SetPosition(kSliderX, y, 0);
        m_sliderButtons[s * 2].SetPosition(kLeftArrowX, y, 0);
        m_sliderButtons[s * 2 + 1].SetPosition(kRightArrowX, y, 0);
        m_sliderY[s] = y;
        y += std::max(m_sliders[s].GetHeight(), 1) + kSliderGap;
    }
    // Replaces the gap of 7 after the last slider with the row gap of 4.
    y += kRowGap - kSliderGap;
    for (OptionsArrowRow row : kRowsBelowSliders)
        placeRow(row);

    const int32_t buttonWidth = std::max(m_ok.GetWidth(), 1);
    const int32_t step = buttonWidth + 16;
    // Centres five buttons with gaps of 16 on a width of 800; the 16 added back is the gap that
    // the last button does not need. With buttons 100 wide, step is 116 and x is 118, which leaves
    // 118 on the right as well.
    int32_t x = (800 - 5 * step + 16) / 2;
    for (CImageButton* b : {&m_load, &m_save, &m_quit, &m_ok, &m_cancel}) {
        b->SetPosition(x, kCommandY, 0);
        x += step;
    }

    for (CQuorlenButton& arrow : m_arrows)
        AddChild(&arrow);
    for (int32_t s = 0; s < SLIDER_COUNT; ++s) {
        AddChild(&m_sliders[s]);
        AddChild(&m_sliderButtons[s * 2]);
        AddChild(&m_sliderButtons[s * 2 + 1]);
    }
    for (CImageButton* b : {&m_load, &m_save, &m_quit, &m_ok, &m_cancel})
        AddChild(b);

    // Slider ranges: the music slider's top follows the layout's "Musik" value.
    char section[32];
    std::snprintf(section, sizeof section, "Screen%u", static_cast<unsigned>(number < 0 ? 0 : number));
    const int32_t musik = g_IniCache.GetInt(section, "Musik", 0, layout);
    // "Musik" is a percentage of the full range of 127: 100 gives 127 and 80 gives 101. Without
    // the key the range is 0 to 0.
    m_musicMax = musik * 127 / 100;
    m_sliders[SLIDER_MUSIC].SetRange(0, m_musicMax);
    m_sliders[SLIDER_SOUND].SetRange(0, 127);
    m_sliders[SLIDER_VIDEO].SetRange(0, 127);
    m_sliders[SLIDER_MUSIC].SetValue(m_options[OPT_LSMUSIK]);
    m_sliders[SLIDER_SOUND].SetValue(m_options[OPT_LSSOUND]);
    m_sliders[SLIDER_VIDEO].SetValue(m_options[OPT_LSVIDEO]);

    // The display-mode table decides which resolution and depth may be chosen.
    if (!m_modes) {
        // m_ownModes owns the table made here, while m_modes is only the pointer in use; a table
        // that was already set is used instead.
        m_ownModes = std::make_unique<CDisplayModeTable>(g_VariantMode1);
        m_modes = m_ownModes.get();
    }
    // The table receives pointers to the arrows, which are members of this screen, so it must not
    // use them after the screen is gone.
    m_modes->Init(&m_arrows[ROW_RESOLUTION * 2], &m_arrows[ROW_RESOLUTION * 2 + 1], &m_arrows[ROW_DEPTH * 2],
                  &m_arrows[ROW_DEPTH * 2 + 1], m_options[OPT_AUFLOESUNG], m_options[OPT_FARBTIEFE]);
    m_options[OPT_FARBTIEFE] = m_modes->ClampDepth(m_options[OPT_FARBTIEFE]);
    m_options[OPT_AUFLOESUNG] = m_modes->ClampResolution(m_options[OPT_AUFLOESUNG]);
    // Taken a second time so that Cancel goes back to a depth and resolution the table accepted,
    // not to the values as read.
    m_saved = m_options;
    EnableArrows();
    return ok;
}

// Player 0 is the host, and PLAYER_NONE means no player number is held; neither counts as a
// client.
bool COptionsScreen::IsClient() const {
    return g_Session.localPlayerId != 0 && g_Session.localPlayerId != PLAYER_NONE;
}

// In a network game under way not even the host may set the speed through this screen.
bool COptionsScreen::MaySetSpeed() const {
    return !IsClient() && !GameKindIsMultiplayer();
}

// An arrow is off when its end is reached: with limits 0 and 3, value 0 disables the left arrow
// and 3 the right one.
void COptionsScreen::SetArrowEnds(OptionsArrowRow row, int32_t low, int32_t high) {
    const int32_t v = m_options[RowOption(row)];
    m_arrows[row * 2].Enable(v > low);
    m_arrows[row * 2 + 1].Enable(v < high);
}

void COptionsScreen::EnableArrows() {
    if (m_modes) {
        m_modes->ClampResolution(m_options[OPT_AUFLOESUNG]);
        m_modes->ClampDepth(m_options[OPT_FARBTIEFE]);
        // The mode table handles the arrows for resolution and depth, which is why these two rows
        // have no SetArrowEnds call.
        m_modes->UpdateButtons();
    }
    SetArrowEnds(ROW_DETAILS, 0, 3);
    SetArrowEnds(ROW_WEATHER, 0, 3);
    SetArrowEnds(ROW_AUTOSAVE, 0, 5);
    SetArrowEnds(ROW_VIDEOS, 0, 1);
    SetArrowEnds(ROW_TOOLTIPS, 0, 1);
    SetArrowEnds(ROW_SWAPSPEAKER, 0, 1);
    // Convoy ships: left means "don't show" (1), right "show" (0).
    m_arrows[ROW_CONVOY * 2].Enable(m_options[OPT_ORLOGONLY] != 1);
    m_arrows[ROW_CONVOY * 2 + 1].Enable(m_options[OPT_ORLOGONLY] != 0);
    // Game speed: 5 lies below 0, 4 is the top.
    const bool client = IsClient();
    // The limits are 5 on the left and 4 on the right, so the plain comparison in SetArrowEnds
    // would not work for this row.
    m_arrows[ROW_SPEED * 2].Enable(!client && m_options[OPT_ZEIT] != kSpeedSlowdown);
    m_arrows[ROW_SPEED * 2 + 1].Enable(!client && m_options[OPT_ZEIT] != kSpeedFastest);
}

// Must run before each showing: it sets up the buttons for front end or running game and takes the
// snapshot that Cancel returns to.
void COptionsScreen::Prepare() {
    if (!m_gameRunning) {
        m_load.SetVisible(false);
        m_save.SetVisible(false);
        m_quit.SetVisible(false);
    } else {
        // The layout is built for a width of 800, so a running game is switched to 800 x 600 for
        // this screen. The change is made on a copy of the display settings, and the screen takes
        // the new size only if the switch succeeds.
        DisplaySettings mode = g_DisplaySettings;
        mode.width = 800;
        mode.height = 600;
        mode.colourDepth = 16;
        if (m_window && ApplyWindowMode(m_window, mode, WindowFit::Keep)) {
            SetSize(800, 600, 1);
            Invalidate();
        }
        m_load.SetVisible(true);
        m_save.SetVisible(true);
        m_quit.SetVisible(true);
        const uint8_t kind = g_GameSettings.gameKind;
        // Loading is offered in single and campaign games only; saving is also open to network
        // games, but neither is to the tutorial.
        m_load.Enable(!m_tutorialRunning && (kind == GAMEKIND_SINGLE || kind == GAMEKIND_CAMPAIGN));
        m_save.Enable(!m_tutorialRunning);
    }
    // The record is the authority for the speed, since it can change outside this screen, for
    // example through NewGameSettings::Save. It has to be read before the snapshot, or Cancel
    // would bring back an older speed.
    m_options[OPT_ZEIT] = static_cast<int32_t>(g_GameSettings.gameSpeed);
    m_saved = m_options;
    m_sliders[SLIDER_MUSIC].SetValue(m_options[OPT_LSMUSIK]);
    m_sliders[SLIDER_SOUND].SetValue(m_options[OPT_LSSOUND]);
    m_sliders[SLIDER_VIDEO].SetValue(m_options[OPT_LSVIDEO]);
    EnableArrows();
}

void COptionsScreen::CopyToGameSettings() {
    // The byte positions are fixed: video comes before sound here, and position 2 must match
    // kGameMusicOption, which the OK branch reads. The speed has its own field in the record and
    // is not among these bytes.
    uint8_t* o = g_GameSettings.options;
    o[0] = static_cast<uint8_t>(m_options[OPT_AUFLOESUNG]);
    o[1] = static_cast<uint8_t>(m_options[OPT_FARBTIEFE]);
    o[2] = static_cast<uint8_t>(m_options[OPT_LSMUSIK]);
    o[3] = static_cast<uint8_t>(m_options[OPT_LSVIDEO]);
    o[4] = static_cast<uint8_t>(m_options[OPT_LSSOUND]);
    o[5] = static_cast<uint8_t>(m_options[OPT_DETAILS]);
    o[6] = static_cast<uint8_t>(m_options[OPT_TOOLTIPS]);
    o[7] = static_cast<uint8_t>(m_options[OPT_VIDEOS]);
}

void COptionsScreen::PostSpeed(int32_t speed) {
    // Only player 0 sends the command. The message carries the new tick length, such as 117 ms for
    // speed 3, and TIME_FLOW_KEEP for the other three values.
    if (g_Session.localPlayerId != 0) return;
    g_Session.SendCommand(MakeTimeFlowMessage(static_cast<uint32_t>(GetSpeedTickMs(speed)), TIME_FLOW_KEEP,
                                              TIME_FLOW_KEEP, TIME_FLOW_KEEP));
}

bool COptionsScreen::Apply() {
    if (MaySetSpeed()) {
        g_GameSettings.gameSpeed = static_cast<uint32_t>(m_options[OPT_ZEIT]);
        PostSpeed(m_options[OPT_ZEIT]);
    }
    // The step buttons move a slider without touching m_options, so the slider values must be
    // collected before they are copied and written.
    m_options[OPT_LSMUSIK] = m_sliders[SLIDER_MUSIC].GetValue();
    m_options[OPT_LSSOUND] = m_sliders[SLIDER_SOUND].GetValue();
    m_options[OPT_LSVIDEO] = m_sliders[SLIDER_VIDEO].GetValue();
    CopyToGameSettings();
    if (g_pSoundSystem && m_options[OPT_SWAPSPEAKER] == 1) g_pSoundSystem->SetSpeakersSwapped(true);
    // A running game's town view shows the new detail level at once.
    if (g_pLightningView) {
        // GetDetailFlags fills seven bytes, so kViewDetailFlags must not be smaller than that.
        uint8_t flags[kViewDetailFlags];
        GetDetailFlags(m_options[OPT_DETAILS], flags);
        g_pLightningView->ApplyOptions(flags);
    }
    // False tells that the section was not written; the changes above stay in force all the same.
    return WriteOptionsSection(m_options);
}

void COptionsScreen::RestoreSaved() {
    // Cancel undoes the autosave change too, which the arrows handed to the session at once.
    if (m_options[OPT_AUTOSAVE] != m_saved[OPT_AUTOSAVE])
        g_Session.SetAutosaveInterval(static_cast<uint32_t>(m_saved[OPT_AUTOSAVE]));
    // Comes after the autosave comparison, which needs the edited value that this line overwrites.
    m_options = m_saved;
    if (m_modes) {
        m_options[OPT_AUFLOESUNG] = m_modes->ClampResolution(m_saved[OPT_AUFLOESUNG]);
        m_options[OPT_FARBTIEFE] = m_modes->ClampDepth(m_saved[OPT_FARBTIEFE]);
    }
    EnableArrows();
    m_sliders[SLIDER_MUSIC].SetValue(m_options[OPT_LSMUSIK]);
    m_sliders[SLIDER_SOUND].SetValue(m_options[OPT_LSSOUND]);
    m_sliders[SLIDER_VIDEO].SetValue(m_options[OPT_LSVIDEO]);
    g_TooltipsEnabled = m_options[OPT_TOOLTIPS] == 1 ? 1 : 0;
    // The slider and arrow handlers have already changed the sound system, so setting the controls
    // back is not enough; the old volumes and speaker order are sent again.
    if (g_pSoundSystem) {
        g_pSoundSystem->SetMusicVolume(m_options[OPT_LSMUSIK]);
        g_pSoundSystem->SetSoundVolume(m_options[OPT_LSSOUND]);
        g_pSoundSystem->SetVideoVolume(m_options[OPT_LSVIDEO]);
        g_pSoundSystem->SetSpeakersSwapped(m_options[OPT_SWAPSPEAKER] == 1);
    }
    CopyToGameSettings();
}

// Changes the speed at once, without waiting for OK. An invalid speed, or one this player may not
// set, is ignored without notice.
void COptionsScreen::SetGameSpeed(int32_t speed) {
    if (speed < 0 || speed > kSpeedSlowdown || !MaySetSpeed()) return;
    m_options[OPT_ZEIT] = speed;
    g_GameSettings.gameSpeed = static_cast<uint32_t>(speed);
    PostSpeed(speed);
}

// Takes over a speed without sending a command or asking MaySetSpeed. The saved copy is changed as
// well, so that a later Cancel does not bring back the former speed.
void COptionsScreen::ShowGameSpeed(int32_t speed) {
    if (speed < 0 || speed > kSpeedSlowdown) return;
    g_GameSettings.gameSpeed = static_cast<uint32_t>(speed);
    m_options[OPT_ZEIT] = speed;
    m_saved[OPT_ZEIT] = speed;
    if (g_ScreenList.GetActiveScreen() == this)
        InvalidateSpan(&m_arrows[ROW_SPEED * 2], &m_arrows[ROW_SPEED * 2 + 1]);
}

void COptionsScreen::HandleArrow(OptionsArrowRow row, bool right) {
    CQuorlenButton& left = m_arrows[row * 2];
    CQuorlenButton& rightArrow = m_arrows[row * 2 + 1];
    // A reference into m_options, so each assignment to v below edits the option itself.
    int32_t& v = m_options[RowOption(row)];
    switch (row) {
    case ROW_RESOLUTION:
        v = right ? m_modes->NextResolution() : m_modes->PrevResolution();
        // A new resolution can bring another depth with it and the other way round, so the partner
        // value is read back from the table.
        m_options[OPT_FARBTIEFE] = m_modes->GetDepth();
        break;
    case ROW_DEPTH:
        v = right ? m_modes->NextDepth() : m_modes->PrevDepth();
        m_options[OPT_AUFLOESUNG] = m_modes->GetResolution();
        break;
    case ROW_DETAILS:
    case ROW_WEATHER:
        v = std::clamp(v + (right ? 1 : -1), 0, 3);
        SetArrowEnds(row, 0, 3);
        break;
    case ROW_SPEED:
        // Moves along the order 5, 0, 1, 2, 3, 4. From 1 the left arrow leads to 0 and then to 5,
        // where it is disabled; the opposite arrow is enabled after each step, since there is then
        // room on that side.
        if (!right) {
            if (v == 0) {
                v = kSpeedSlowdown;
                left.Enable(false);
            } else if (v != kSpeedSlowdown) {
                --v;
            }
            rightArrow.Enable(true);
        } else {
            if (v == kSpeedSlowdown)
                v = 0;
            else if (v < kSpeedFastest)
                ++v;
            if (v == kSpeedFastest) rightArrow.Enable(false);
            left.Enable(true);
        }
        break;
    case ROW_VIDEOS:
    case ROW_TOOLTIPS:
    case ROW_SWAPSPEAKER:
        v = right ? 1 : 0;
        left.Enable(right);
        rightArrow.Enable(!right);
        if (row == ROW_TOOLTIPS) g_TooltipsEnabled = static_cast<uint8_t>(v);
        if (row == ROW_SWAPSPEAKER && g_pSoundSystem) g_pSoundSystem->SetSpeakersSwapped(v == 1);
        break;
    case ROW_CONVOY:
        // The right arrow stores 0 here, because 0 means that the convoy ships are shown.
        v = right ? 0 : 1;
        left.Enable(right);
        rightArrow.Enable(!right);
        break;
    case ROW_AUTOSAVE:
        v = std::clamp(v + (right ? 1 : -1), 0, 5);
        // The session gets the new interval at once; RestoreSaved hands back the old one on
        // Cancel.
        g_Session.SetAutosaveInterval(static_cast<uint32_t>(v));
        SetArrowEnds(row, 0, 5);
        break;
    default:
        break;
    }
    InvalidateSpan(&left, &rightArrow);
}

void COptionsScreen::ApplySlider(OptionsSlider slider) {
    const int32_t value = m_sliders[slider].GetValue();
    // Without a sound system the slider still keeps its value, and Apply stores it later.
    if (!g_pSoundSystem) return;
    if (slider == SLIDER_MUSIC)
        g_pSoundSystem->SetMusicVolume(value);
    else if (slider == SLIDER_SOUND)
        g_pSoundSystem->SetSoundVolume(value);
    else
        g_pSoundSystem->SetVideoVolume(value);
}

// Shows the load or save screen in place of this one. The result -2 means the player came back,
// and this screen is on the list again; after any other result it stays off the list and the
// caller must close it. A missing load screen also gives -2, with the list untouched.
int32_t COptionsScreen::RunLoadSave(bool saving) {
    CLoadSaveScreen* screen = g_pLoadSaveScreen;
    if (!screen) return -2;
    PutInPlace(screen, kLoadSaveId, this);
    if (!saving) {
        screen->Prepare(false, false, 0);
    } else if (g_GameSettings.gameKind <= GAMEKIND_NETWORK_B) {
        // A network game passes its kind along, so the save screen can treat it apart from a
        // single-player save.
        screen->Prepare(true, true, g_GameSettings.gameKind);
    } else if (g_GameSettings.gameKind <= GAMEKIND_CAMPAIGN) {
        screen->Prepare(true, false, 0);
    }
    screen->Enable(true);
    const int32_t result = screen->RunModal();
    if (result == -2) {
        SetID(kScreenId);
        // This screen returns to the list before the other one is deactivated below.
        g_ScreenList.PushScreen(this);
    }
    screen->Deactivate();
    return result;
}

// Handles one frame. -1 keeps the screen open, -3 closes it and -5 reports that the player quit
// the game.
int32_t COptionsScreen::GetModalResult() {
    const uint8_t kind = g_GameSettings.gameKind;
    // A client in a network game keeps taking part in the lockstep while its options are open.
    if (m_gameRunning && (kind == GAMEKIND_NETWORK_A || kind == GAMEKIND_NETWORK_B) &&
        g_Session.localPlayerId != 0)
        g_Session.RunLockstep(static_cast<uint32_t>(g_FrameClock.frameTotal));

    if (ConsumeKeyPress(VK_ESCAPE)) {
        RestoreSaved();
        return -3;
    }
    // The game's music goes on behind the options (the sea titles while they are in front).
    const bool inGame = g_pNavMap != nullptr && g_pGameScreen != nullptr;
    if (inGame) g_pGameScreen->UpdateMusic();

    // At most one arrow is handled per frame. Index 7 is row 3, right side.
    for (int32_t i = 0; i < ROW_ARROW_COUNT * 2; ++i) {
        if (m_arrows[i].WasClicked()) {
            HandleArrow(static_cast<OptionsArrowRow>(i / 2), (i & 1) != 0);
            break;
        }
    }

    for (int32_t s = 0; s < SLIDER_COUNT; ++s) {
        for (int32_t side = 0; side < 2; ++side) {
            if (!m_sliderButtons[s * 2 + side].WasClicked()) continue;
            CQuorlenSlider& slider = m_sliders[s];
            // One click moves the slider by one and is heard at once; m_options follows only when
            // Apply reads the slider.
            slider.SetValue(slider.GetValue() + (side ? 1 : -1));
            ApplySlider(static_cast<OptionsSlider>(s));
        }
    }

    if (m_load.IsVisible() && m_load.WasClicked()) {
        ResetButton(m_load);
        // The options are applied and stored before the other screen takes over, so going on to
        // load a game keeps them without a click on OK.
        Apply();
        if (RunLoadSave(false) != -2) return -3;
    }

    if (m_save.IsVisible() && m_save.WasClicked()) {
        ResetButton(m_save);
        Apply();
        if (RunLoadSave(true) != -2) {
            if (m_gameRunning) {
                // Prepare had switched the window to 800 x 600; after a save the game goes on, so
                // the chosen mode is set now.
                DisplaySettings mode = g_DisplaySettings;
                ApplyModeIndices(mode, m_options[OPT_AUFLOESUNG], m_options[OPT_FARBTIEFE]);
                if (m_window && ApplyWindowMode(m_window, mode)) {
                    SetSize(mode.width, mode.height, 1);
                    Invalidate();
                } else {
                    // When the chosen mode cannot be set, the options name the mode that Prepare
                    // asked for: index 0 is 800 x 600 and 16 bit.
                    m_options[OPT_AUFLOESUNG] = 0;
                    m_options[OPT_FARBTIEFE] = 0;
                }
            }
            return -3;
        }
    }

    if (m_quit.IsVisible() && m_quit.WasClicked() && g_pMessageBoxScreen) {
        g_pMessageBoxScreen->SetMessage("Do you really want", "to quit the game?", kMessageBoxYesNo);
        // The message box reports the confirmed question with -3; any other answer leaves the
        // options open.
        if (g_pMessageBoxScreen->DoModal() == -3) {
            ResetButton(m_quit);
            g_Session.LeaveGame();
            Apply();
            if (g_pSoundSystem) g_pSoundSystem->StopMusicAndAmbience();
            if (g_pMultiplayerScreen) {
                const bool host = g_Session.localPlayerId == 0;
                // A host sends "EXIT" and then "QUIT", a client sends "EXIT" alone.
                if (host) g_pMultiplayerScreen->SendToMatcher(1, false, "EXIT");
                g_pMultiplayerScreen->SendToMatcher(1, false, host ? "QUIT" : "EXIT");
            }
            return -5;
        }
    }

    // A slider dragged this frame takes effect at once.
    for (int32_t s = 0; s < SLIDER_COUNT; ++s) {
        const OptionIndex option = s == SLIDER_MUSIC   ? OPT_LSMUSIK
                                   : s == SLIDER_SOUND ? OPT_LSSOUND
                                                       : OPT_LSVIDEO;
        // The comparison with the stored value limits the sound calls to frames in which the
        // dragged slider has really moved.
        if (m_sliders[s].IsDragging() && m_sliders[s].GetValue() != m_options[option]) {
            m_options[option] = m_sliders[s].GetValue();
            ApplySlider(static_cast<OptionsSlider>(s));
        }
    }

    if (m_cancel.WasClicked()) {
        ResetButton(m_cancel);
        RestoreSaved();
        return -3;
    }

    if (m_ok.WasClicked()) {
        ResetButton(m_ok);
        const uint32_t now = g_FrameClock.frameTime;
        const int32_t music = m_sliders[SLIDER_MUSIC].GetValue();
        // The merchant index is checked against the world's count, so the music is stopped here
        // only when the local player has a merchant in the world.
        if (music == 0 && g_Session.localMerchantIndex < g_World.merchantCount) {
            if (g_pSoundSystem) g_pSoundSystem->StopMusicAndAmbience();
            // The ambience comes back at once; no title is drawn while the music is off.
            if (inGame) g_pGameScreen->GetMusicChoice().SetTimes(now, now - 1000);
        }
        // The settings byte still holds the volume from before this visit, because Apply
        // overwrites it only below. This test for music going from off to on must therefore stay
        // ahead of Apply.
        if (g_GameSettings.options[kGameMusicOption] == 0 && music != 0 && inGame)
            g_pGameScreen->GetMusicChoice().SetTimes(now, now);
        Apply();
        return -3;
    }
    return -1;
}

void COptionsScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    // The base class draws first, so that the texts below lie on top of the background.
    CScreen::Draw(dest, x, y, z);
    if (!IsVisible()) return;
    const int32_t ox = x + m_pos.x, oy = y + m_pos.y;
    // The text colour is shared by all drawing, so the former one is kept and put back at the end.
    const uint32_t previous = ryn_SetConstantColor(0xFFFFFFFFu);
    if (const CRynFont* title = GetFont(kTitleFont))
        DrawShadowedText(dest, kTitleFont, ox + 400 - title->GetTextWidth("Options") / 2, oy + 40, "Options");
    ryn_SetConstantColor(kTextColour);
    const CRynFont* font = GetFont(kLabelFont);
    if (font) {
        for (int32_t row = 0; row < ROW_ARROW_COUNT; ++row) {
            font->DrawText(dest, ox + kLabelX, oy + m_rowY[row] + 4, kRowLabels[row], kAlignLeft);
            const CQuorlenButton& left = m_arrows[row * 2];
            // The middle of the space between the two arrows: with a left arrow 22 wide it is (510
            // + 22 + 718) / 2 = 625.
            const int32_t centre = (kLeftArrowX + left.GetWidth() + kRightArrowX) / 2;
            font->DrawText(dest, ox + centre, oy + m_rowY[row] + 4,
                           GetRowText(static_cast<OptionsArrowRow>(row)), kAlignCentre);
        }
        // One "Volume" label stands beside the first slider, and each slider's own name is drawn
        // 150 further right, at 300.
        font->DrawText(dest, ox + kLabelX, oy + m_volumeLabelY, "Volume", kAlignLeft);
        for (int32_t s = 0; s < SLIDER_COUNT; ++s)
            font->DrawText(dest, ox + kLabelX + 150, oy + m_sliderY[s], kSliderLabels[s], kAlignLeft);
    }
    ryn_SetConstantColor(previous);
}
