/*
 * Shows a parchment with a snapshot of the viewed town's citizens. Open resets the snapshot and
 * calls Update, which reads the town afresh on each pass and asks for a redraw only when the town
 * or a figure has changed. Draw uses nothing but that snapshot and the town's name. Load must have
 * run first, since it supplies the close button and the arrow texture. Close takes the parchment
 * and its button off the screens and forgets the town.
 */
#include "gamescreen/CitizenStatsParchment.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/FormatPositional.h"
#include "2DLib/IniCache.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/ParchmentDrawing.h"
#include "townview/LightningView.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// The order matches the class indexes 0 to 2 of the town record; index 3 holds the beggars and has
// its own line in Draw.
const char* const kClassNames[3] = {"rich people", "wealthy people", "poor people"};
const char* const kLevelTexts[6] = {"annoyed",        "dissatisfied", "satisfied",
                                    "very satisfied", "happy",        "very happy"};
constexpr uint32_t kShortageColour = 0xffff0000u;

} // namespace

// Each level after the first covers ten points: -10 gives 1, 0 and 9 give 2, 10 gives 3, and 30 or
// more gives 5.
uint8_t SatisfactionLevel(int16_t s) {
    // The bounds lie halfway between whole values: s <= -10.5 is s <= -11, and so on.
    if (s <= -11) return 0;
    if (s <= -1) return 1;
    if (s <= 9) return 2;
    if (s <= 19) return 3;
    if (s <= 29) return 4;
    return 5;
}

// The unset level 255 of fresh figures falls outside the table and yields an empty text.
const char* SatisfactionText(uint8_t level) {
    return level < 6 ? kLevelTexts[level] : "";
}

CitizenFigures ReadCitizenFigures(const CTown& town) {
    CitizenFigures f;
    for (int32_t k = 0; k < 4; ++k)
        f.population[k] = town.classes[k];
    // One crowded class is enough for the warning. It is set above 95 percent of that class's
    // housing: with room for 1000, 950 people do not trigger it and 951 do. Beggars are not part
    // of this test.
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t s = town.satisfaction[k];
        const int32_t r2 = 2 * static_cast<int32_t>(town.satisfactionTarget[k]);
        f.level[k] = SatisfactionLevel(town.satisfaction[k]);
        f.trend[k] = s < r2 ? kTrendFalling : s > r2 ? kTrendRising : kTrendSteady;
        // 64-bit: a large class times 100 must not wrap into a false answer.
        if (static_cast<int64_t>(town.classes[k]) * 100 > static_cast<int64_t>(town.housing[k]) * 95)
            f.shortage = true;
    }
    return f;
}

CCitizenStatsParchment::CCitizenStatsParchment() = default;

// The tile map tells whether the parchment is still open. Closing here takes it off the screens,
// which hold plain pointers to it and its button.
CCitizenStatsParchment::~CCitizenStatsParchment() {
    if (HasTileMap()) Close();
}

int32_t CCitizenStatsParchment::ShownTown() {
    if (!g_pLightningView) return -1;
    const uint8_t place = g_pLightningView->GetTownIndex();
    // Battle places and "no town" name no town record.
    return place < g_World.townCount ? place : -1;
}

bool CCitizenStatsParchment::Load(const char* file, int32_t number) {
    char section[32];
    FormatPositional(section, sizeof section, "CitizenStats%u", static_cast<uint32_t>(number));
    m_arrows = g_IniCache.GetInt(section, "PfeilTexID", 0, file);
    // Copies the shared template, so g_DialogButtons has to be filled before this runs.
    g_DialogButtons[kCloseButtonTemplate].CopyTo(m_close);
    m_close.SetVisible(false);
    SetVisible(false);
    return true;
}

void CCitizenStatsParchment::Open() {
    if (IsVisible()) return;
    // Other parchments are closed before this one registers, otherwise it would be among those
    // closed.
    CParchmentBase::CloseAll(false);
    m_hub = ParchmentHubScreen();
    ShowCentredParchment(*this, m_close, m_hub, kCitizenStatsWidth, kCitizenStatsHeight);
    CParchmentBase::Open();
    // Clearing the snapshot makes any valid town count as a change, and the direct Update fills it
    // before the first drawing.
    m_figures = CitizenFigures{};
    m_town = -1;
    Update();
}

void CCitizenStatsParchment::Update() {
    if (!HasTileMap()) return;
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    const int32_t town = ShownTown();
    const CitizenFigures figures = town >= 0 ? ReadCitizenFigures(g_World.towns[town]) : CitizenFigures{};
    // The town is compared as well as the figures, because two towns with equal figures still need
    // different headings.
    if (town != m_town || !(figures == m_figures)) {
        m_town = town;
        m_figures = figures;
        Invalidate();
    }
}

void CCitizenStatsParchment::RemoveControls() {
    // The parchment may hang on the screen it was opened on or on the active one, so it is removed
    // from both.
    for (CScreen* screen : {m_hub, g_ScreenList.GetActiveScreen()}) {
        if (!screen) continue;
        screen->RemoveChild(&m_close);
        screen->RemoveChild(this);
    }
}

void CCitizenStatsParchment::Close() {
    if (HasTileMap())
        CDialogBG::Close();
    else
        CParchmentBase::Close();
    SetVisible(false);
    m_close.SetVisible(false);
    RemoveControls();
    // The hub is forgotten only after RemoveControls, which still needs it.
    m_hub = nullptr;
    m_figures = CitizenFigures{};
    m_town = -1;
}

void CCitizenStatsParchment::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t /*z*/) {
    if (!IsVisible() || !HasTileMap()) return;
    const int32_t px = ox + m_pos.x;
    const int32_t py = oy + m_pos.y;
    DrawBackground(Point3{px, py, 0});
    // With no town to show, only the empty background appears.
    if (m_town < 0) return;
    const int32_t T = g_DialogStyle.tileSize;
    char text[160];
    const char* name = g_NameLists.townNameOf[m_town];
    std::snprintf(text, sizeof text, "Citizens in %s", name ? name : "");
    DrawParchmentTitle(dest, text, px + m_size.x / 2, py + T / 2);

    // The texts of the lines first: the body font when they fit the panel, else the smaller
    // one, so large counts never run past its edge or into their labels.
    char labels[3][48], values[3][64], beggars[80];
    for (int32_t k = 0; k < 3; ++k) {
        std::snprintf(labels[k], sizeof labels[k], "%s :", kClassNames[k]);
        std::snprintf(values[k], sizeof values[k], "%u (%s) ", static_cast<uint32_t>(m_figures.population[k]),
                      SatisfactionText(m_figures.level[k]));
    }
    std::snprintf(beggars, sizeof beggars, "There are %u beggars in the town.",
                  static_cast<uint32_t>(m_figures.population[3]));
    const int32_t left = px + T / 2, room = m_size.x - T;
    constexpr int32_t kArrowRoom = 18;
    int32_t font = kParchmentBodyFont, valueX = 0;
    // Tries the body font first and keeps font 1 if neither fits. Values start at a third of the
    // width or 6 pixels after the widest label. With a tile of 32, room is 256: a label of 100
    // puts values at 106, and a value of 120 plus 18 for the arrow ends at 244, which fits.
    for (const int32_t f : {kParchmentBodyFont, 1}) {
        font = f;
        int32_t widestLabel = 0, widestValue = 0;
        for (int32_t k = 0; k < 3; ++k) {
            widestLabel = std::max(widestLabel, ParchmentTextWidth(f, labels[k]));
            widestValue = std::max(widestValue, ParchmentTextWidth(f, values[k]));
        }
        valueX = std::max(m_size.x / 3, widestLabel + 6);
        if (valueX + widestValue + kArrowRoom <= room && ParchmentTextWidth(f, beggars) <= room) break;
    }
    const int32_t line = ParchmentFontHeight(font) + 2;
    int32_t y = py + T + T / 2;
    for (int32_t k = 0; k < 3; ++k) {
        DrawParchmentText(dest, font, left, y, labels[k], kParchmentInk);
        const int32_t x = left + valueX;
        DrawParchmentText(dest, font, x, y, values[k], kParchmentInk);
        // The trend value is also the piece number in the arrow texture; a steady trend draws
        // none.
        if (m_figures.trend[k] != kTrendSteady)
            DrawTexturePiece(m_arrows, m_figures.trend[k], x + ParchmentTextWidth(font, values[k]), y);
        y += line;
    }
    DrawParchmentText(dest, font, left, y, beggars, kParchmentInk);
    if (m_figures.shortage)
        DrawParchmentText(dest, font, left, y + line, "Shortage of dwellings!", kShortageColour);
}
