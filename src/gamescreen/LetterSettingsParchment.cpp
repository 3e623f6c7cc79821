/*
 * Shows the letter settings as a parchment and edits a private copy of them, which reaches the
 * game only on closing. Open copies the levels, the mask and the event flag out of the local
 * merchant's record, lays out the widgets and hands them to the hub screen. Update then turns
 * clicks into changes of that copy. Close takes the widgets down, sends the copy as two game
 * commands and writes it to the configuration file. HasTileMap serves throughout as the "is open"
 * state, and Open and Draw compute the same row positions separately, so a layout change has to be
 * made in both.
 */
#include "gamescreen/LetterSettingsParchment.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "2DLib/FormatPositional.h"
#include "2DLib/IniCache.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "Profile.h"
#include "app/ConfigFile.h"
#include "commands/Session.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/ParchmentDrawing.h"
#include "maps/NavMap.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

constexpr int32_t kTemplateButton = 0;
constexpr int32_t kCheckAnimation = 29;
// The last of the seven check marks: indices 0 to 5 are the notice and sound pairs of the three
// kinds, 6 is the event sound.
constexpr int32_t kEventCheck = 2 * kLetterKinds;
constexpr int32_t kCloseInset = 20;

const char* const kKindNames[kLetterKinds] = {"official writings", "personal information",
                                              "trade information"};
const char* const kLevelTexts[kLetterLevelMax + 1] = {
    "never delete",         "delete after 40 days", "delete after 20 days",
    "delete after 10 days", "delete after 5 days",  "delete immediately",
};

// Looked up afresh at each use instead of being kept, and callers test the result for null before
// reading it.
CMerchant* LocalMerchant() {
    const uint16_t index = g_Session.localMerchantIndex;
    return g_World.GetMerchant(index);
}

void Place(CDrawable& d, int32_t x, int32_t y) {
    d.CDrawable::SetPosition(Point3{x, y, kFixedParchmentDepth});
}

} // namespace

GameCommand MakeLetterOptionsCommand(uint16_t merchant, const uint8_t options[8], uint8_t mask) {
    GameCommand c = command_detail::Make(CMD_LETTER_OPTIONS);
    c.SetU16(4, merchant);
    // The merchant fills bytes 4 and 5, so the options run from 6 to 13 and end just below the
    // mask at 14.
    for (uint32_t k = 0; k < 8; ++k)
        c.SetByte(6 + k, options[k]);
    c.SetByte(14, mask);
    return c;
}

GameCommand MakeLettersExpireCommand(uint32_t merchant, uint32_t compact) {
    return command_detail::Make(CMD_LETTERS_EXPIRE, merchant, compact);
}

CLetterSettingsParchment::CLetterSettingsParchment() = default;

CLetterSettingsParchment::~CLetterSettingsParchment() {
    // Going away with the side menu is a teardown, not the player closing it.
    if (HasTileMap()) CloseControls();
}

const char* CLetterSettingsParchment::LevelText(uint8_t level) {
    return level <= kLetterLevelMax ? kLevelTexts[level] : "";
}

bool CLetterSettingsParchment::Load(const char* file, int32_t number) {
    char options[128] = {};
    GetPrivateProfileStringA(kLetterSettingsSection, "OPTIONEN", kLetterOptionsDefault, options,
                             sizeof options, kConfigFile);
    // Eight fields; a short or broken value keeps the defaults for what is missing.
    const int32_t defaults[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    char* cursor = options;
    for (int32_t k = 0; k < 8; ++k) {
        // The default goes in first and is replaced only if digits are found. With "3||2" the
        // fields become 3, 1 and 2: the empty second field converts nothing and keeps its 1, and
        // after the 2 no bar follows, so the cursor turns null and the other five keep their
        // defaults.
        m_fileOptions[k] = defaults[k];
        if (!cursor || !*cursor) continue;
        char* end = nullptr;
        const long v = std::strtol(cursor, &end, 10);
        if (end != cursor) m_fileOptions[k] = static_cast<int32_t>(v);
        // Searching for the bar from the start of the field, not from where the number ended,
        // skips any stray text behind the number.
        cursor = std::strchr(cursor, '|');
        if (cursor) ++cursor;
    }
    m_fileSound = static_cast<int32_t>(
        GetPrivateProfileIntA(kLetterSettingsSection, "SOUND", kLetterSoundDefault, kConfigFile));

    char section[32];
    FormatPositional(section, sizeof section, "Parchment%i", number);
    char buttonFile[256];
    g_IniCache.GetString(section, "BtnFile", "./scripts/default.ini", buttonFile, sizeof buttonFile, file);
    m_sizeX = g_IniCache.GetInt(section, "SizeX", 11, file);
    m_sizeY = g_IniCache.GetInt(section, "SizeY", 16, file);
    m_fontNorm = g_IniCache.GetInt(section, "FontNorm", 1, file);
    m_fontBold = g_IniCache.GetInt(section, "FontFett", 0, file);
    m_stepSmall = g_IniCache.GetInt(section, "DeltaYKl", 21, file);
    m_stepLarge = g_IniCache.GetInt(section, "DeltaYGr", 42, file);
    // A layout that cannot be drawn is no layout.
    if (m_sizeX < 1 || m_sizeX > 64) m_sizeX = 11;
    // Zero is allowed here but not for the width, because Open adds one tile to the height and so
    // still gets a parchment one tile high.
    if (m_sizeY < 0 || m_sizeY > 64) m_sizeY = 16;

    m_close.Load("./scripts/buttons.ini", kCloseButtonTemplate);
    // Each template is loaded once and copied: this one to the thirteen buttons other than the
    // close button, the check animation to all seven marks.
    CQuorlenButton model;
    model.Load("./scripts/buttons.ini", kTemplateButton);
    C2DAnimation check;
    check.Load("scripts/sidemenu.ini", kCheckAnimation);
    for (int32_t k = 0; k < kLetterKinds; ++k) {
        model.CopyTo(m_minus[k]);
        m_minus[k].SetText("-");
        model.CopyTo(m_plus[k]);
        m_plus[k].SetText("+");
        model.CopyTo(m_notice[k]);
        model.CopyTo(m_sound[k]);
    }
    model.CopyTo(m_event);
    for (C2DAnimation& c : m_checks)
        check.CopyTo(c);
    SetVisible(false);
    return true;
}

// The action is a plain function pointer, so the lambdas passed in cannot capture anything; the
// screen travels as an argument for that reason. It may be null, and the action has to cope with
// that.
void CLetterSettingsParchment::ForEachWidget(void (*action)(CDrawable&, CScreen*), CScreen* screen) {
    action(m_close, screen);
    for (int32_t k = 0; k < kLetterKinds; ++k) {
        action(m_minus[k], screen);
        action(m_plus[k], screen);
        action(m_notice[k], screen);
        action(m_sound[k], screen);
    }
    action(m_event, screen);
    for (C2DAnimation& c : m_checks)
        action(c, screen);
}

// Keeps the level within 0 to 5 by disabling the button that would leave the range: "+" at 0
// (never delete), "-" at 5 (delete immediately). Must be called after every change of a level.
void CLetterSettingsParchment::EnableLevelButtons(int32_t kind) {
    m_plus[kind].Enable(m_levels[kind] > 0);
    m_minus[kind].Enable(m_levels[kind] < kLetterLevelMax);
}

// Bits 0 to 2 of the mask are the sounds of the three kinds and bits 3 to 5 their notices. For
// kind 1 the notice is bit 4 (value 16) and the sound bit 1 (value 2); 63 has all six on.
void CLetterSettingsParchment::ShowChecks() {
    for (int32_t k = 0; k < kLetterKinds; ++k) {
        m_checks[2 * k].SetVisible((m_mask & (1u << (k + 3))) != 0);
        m_checks[2 * k + 1].SetVisible((m_mask & (1u << k)) != 0);
    }
    m_checks[kEventCheck].SetVisible(m_eventSound != 0);
}

void CLetterSettingsParchment::Open() {
    const CMerchant* m = LocalMerchant();
    if (!m || HasTileMap()) return;
    // A stored level above 5 is cut to 5, so that it can be stepped by the buttons and has a text.
    for (int32_t k = 0; k < kLetterKinds; ++k)
        m_levels[k] = m->letterOptions[k] <= kLetterLevelMax ? m->letterOptions[k] : kLetterLevelMax;
    m_eventSound = m->letterOptions[3] ? 1 : 0;
    m_mask = m->letterOption9;

    const int32_t T = g_DialogStyle.tileSize;
    const int32_t W = m_sizeX * T;
    const int32_t H = (m_sizeY + 1) * T;
    int32_t areaX = 0, areaY = 0, areaW = GetDisplayWidth(), areaH = GetDisplayHeight();
    if (g_pNavMap) {
        areaY = g_pNavMap->GetY();
        areaW = g_pNavMap->GetWidth();
        areaH = g_pNavMap->GetHeight();
    }
    // Centred in the navigation map's area if there is one, otherwise on the whole display. With a
    // tile of 32 and the default 11 by 16 layout the parchment measures 352 by 544.
    const Point3 origin{areaX + (areaW - W) / 2, areaY + (areaH - H) / 2, kFixedParchmentDepth};
    CDrawable::SetPosition(origin);
    CDrawable::SetSize(W, H, 0);
    BuildTileMap(W, H, kDialogStylePlain);
    m_hub = ParchmentHubScreen();
    if (m_hub) m_hub->AddChild(this);
    SetVisible(true);
    CParchmentBase::Open();

    // Rows: per kind its name, the level with "-" and "+", the heading of the toggles and
    // the two toggles; then the event sound.
    m_levelColumn = ParchmentTextWidth(m_fontBold, "delete after 40 days");
    const int32_t left = origin.x + T;
    const int32_t toggleRight = origin.x + W / 2;
    int32_t y = origin.y + T + m_stepSmall;
    for (int32_t k = 0; k < kLetterKinds; ++k) {
        const int32_t levelY = y + m_stepSmall;
        Place(m_minus[k], left, levelY);
        // The column is as wide as one fixed text, not the current one, so "+" stays in place
        // while the level changes.
        Place(m_plus[k], left + m_minus[k].GetWidth() + 8 + m_levelColumn + 8, levelY);
        const int32_t toggleY = levelY + m_stepLarge;
        Place(m_notice[k], left, toggleY);
        Place(m_sound[k], toggleRight, toggleY);
        Place(m_checks[2 * k], left, toggleY);
        Place(m_checks[2 * k + 1], toggleRight, toggleY);
        EnableLevelButtons(k);
        // With the default steps of 21 and 42 the level row lies 21 below the name, the toggles 63
        // below it and the next kind 105 below it. Draw repeats these sums for the texts.
        y = toggleY + m_stepLarge;
    }
    Place(m_event, left, y + m_stepSmall);
    Place(m_checks[kEventCheck], left, y + m_stepSmall);
    Place(m_close, origin.x + W - kCloseInset - m_close.GetWidth(),
          origin.y + H - kCloseInset - m_close.GetHeight());
    // Without a hub screen the widgets are still made visible but are added to no screen.
    ForEachWidget(
        [](CDrawable& d, CScreen* screen) {
            d.SetVisible(true);
            if (screen) screen->AddChild(&d);
        },
        m_hub);
    m_close.Enable(true);
    for (int32_t k = 0; k < kLetterKinds; ++k) {
        m_notice[k].Enable(true);
        m_sound[k].Enable(true);
    }
    m_event.Enable(true);
    // Has to follow the loop over the widgets, which has just made every check mark visible,
    // including those whose setting is off.
    ShowChecks();
    Invalidate();
}

void CLetterSettingsParchment::Update() {
    if (!HasTileMap()) return;
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    // At most one click is handled per call. A level change needs Invalidate because Draw paints
    // the level's text on the parchment, while a toggle only shows or hides a check mark.
    for (int32_t k = 0; k < kLetterKinds; ++k) {
        if (m_minus[k].WasClicked()) {
            if (m_levels[k] < kLetterLevelMax) ++m_levels[k];
            EnableLevelButtons(k);
            Invalidate();
            return;
        }
        if (m_plus[k].WasClicked()) {
            if (m_levels[k] > 0) --m_levels[k];
            EnableLevelButtons(k);
            Invalidate();
            return;
        }
        if (m_notice[k].WasClicked()) {
            // Flips one bit and leaves the rest: for kind 1, 63 becomes 47, and a second click
            // brings 63 back.
            m_mask = static_cast<uint8_t>(m_mask ^ (1u << (k + 3)));
            ShowChecks();
            return;
        }
        if (m_sound[k].WasClicked()) {
            m_mask = static_cast<uint8_t>(m_mask ^ (1u << k));
            ShowChecks();
            return;
        }
    }
    if (m_event.WasClicked()) {
        m_eventSound = m_eventSound ? 0 : 1;
        ShowChecks();
    }
}

void CLetterSettingsParchment::RemoveControls() {
    // The widgets are taken off the hub they were added to and off the screen now active. These
    // may be the same screen, which is then gone through twice, and either may be null.
    for (CScreen* screen : {m_hub, g_ScreenList.GetActiveScreen()}) {
        if (!screen) continue;
        ForEachWidget(
            [](CDrawable& d, CScreen* s) {
                d.SetVisible(false);
                s->RemoveChild(&d);
            },
            screen);
        screen->RemoveChild(this);
    }
}

// Takes the parchment down without sending or saving anything, which is why the destructor uses it
// instead of Close.
void CLetterSettingsParchment::CloseControls() {
    if (HasTileMap()) {
        g_ScreenList.InvalidateRect(GetScreenRect());
        // The qualified call matters: a plain Close would reach this class's own override, which
        // calls CloseControls again without end.
        CDialogBG::Close();
    }
    RemoveControls();
    SetVisible(false);
    // Cleared last, since RemoveControls still needs it to find the widgets' screen.
    m_hub = nullptr;
}

void CLetterSettingsParchment::Close() {
    // Read before CloseControls removes the tile map. Closing a parchment that is not open
    // therefore sends no commands and leaves the file alone.
    const bool wasOpen = HasTileMap();
    CloseControls();
    if (!wasOpen) return;
    const CMerchant* m = LocalMerchant();
    if (!m) return;
    const uint16_t merchant = g_Session.localMerchantIndex;
    const uint8_t options[8] = {m_levels[0], m_levels[1], m_levels[2], m_eventSound, 0, 0, 0, 0};
    // The options go out ahead of the expiry command, so that the letters are judged by the levels
    // just chosen.
    g_Session.SendCommand(MakeLetterOptionsCommand(merchant, options, m_mask));
    g_Session.SendCommand(MakeLettersExpireCommand(merchant, 1));
    Save();
}

// The file argument is ignored; the target is always the configuration file. If the first key
// cannot be written the second is not tried, and the result is false.
bool CLetterSettingsParchment::Save(const char*) {
    const CMerchant* m = LocalMerchant();
    if (!m) return false;
    char options[96];
    std::snprintf(options, sizeof options, "%i|%i|%i|%i|%i|%i|%i|%i", m_levels[0], m_levels[1], m_levels[2],
                  m_eventSound ? 1 : 0, m->letterOptions[4], m->letterOptions[5], m->letterOptions[6],
                  m->letterOptions[7]);
    if (!WritePrivateProfileStringA(kLetterSettingsSection, "OPTIONEN", options, kConfigFile)) return false;
    char sound[16];
    std::snprintf(sound, sizeof sound, "%i", m_mask);
    return WritePrivateProfileStringA(kLetterSettingsSection, "SOUND", sound, kConfigFile) != 0;
}

void CLetterSettingsParchment::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t /*z*/) {
    if (!IsVisible() || !HasTileMap()) return;
    const int32_t px = ox + m_pos.x;
    const int32_t py = oy + m_pos.y;
    DrawBackground(Point3{px, py, 0});
    const int32_t T = g_DialogStyle.tileSize;
    DrawParchmentTitle(dest, "Configuration of letters", px + m_size.x / 2, py + T / 2);
    const int32_t left = px + T;
    const int32_t right = px + m_size.x / 2;
    // The buttons of a row type are copies of one template with the same text, so the width of the
    // first stands for all three kinds.
    const int32_t buttonWidth = m_minus[0].GetWidth();
    const int32_t toggleWidth = m_notice[0].GetWidth() + 6;
    int32_t y = py + T + m_stepSmall;
    for (int32_t k = 0; k < kLetterKinds; ++k) {
        DrawParchmentText(dest, m_fontNorm, left, y, kKindNames[k], kParchmentInk);
        const int32_t levelY = y + m_stepSmall;
        DrawParchmentText(dest, m_fontBold, left + buttonWidth + 8, levelY, LevelText(m_levels[k]),
                          kParchmentInk);
        DrawParchmentText(dest, m_fontNorm, left, levelY + m_stepSmall, "When news arrive...", kParchmentInk);
        const int32_t toggleY = levelY + m_stepLarge;
        DrawParchmentText(dest, m_fontNorm, left + toggleWidth, toggleY, "show notice", kParchmentInk);
        DrawParchmentText(dest, m_fontNorm, right + toggleWidth, toggleY, "play sound", kParchmentInk);
        y = toggleY + m_stepLarge;
    }
    DrawParchmentText(dest, m_fontNorm, left, y, "event sound", kParchmentInk);
    DrawParchmentText(dest, m_fontNorm, left + toggleWidth, y + m_stepSmall, "play", kParchmentInk);
}
