// The hub's frame: the lockstep step, the top bar and the news lines.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "2DLib/FrameClock.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/RenderWindow.h"
#include "2DLib/RynFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/DisplaySetup.h"
#include "app/GameEndScreen.h"
#include "app/MainMenuScreen.h"
#include "app/MessageBoxScreen.h"
#include "app/MultiplayerScreen.h"
#include "app/OptionsScreen.h"
#include "app/SessionLoop.h"
#include "app/SoundSystem.h"
#include "app/TutorialWindow.h"
#include "app/VideoParchment.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "maps/NavMap.h"
#include "gamescreen/CitizenStatsParchment.h"
#include "gamescreen/FastForwardScreen.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameScreenObjects.h"
#include "seabattle/BattleTable.h"
#include "commands/handlers/MilitaryCommands.h"
#include "sidemenus/SideMenu_Ship.h"
#include "seabattle/ShipActor.h"
#include "seabattle/SeaBattle.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenuBase.h"
#include "sidemenus/SideMenu_Build.h"
#include "sidemenus/TownCrisisIcon.h"
#include "sidemenus/SideMenu_Infos.h"
#include "sidemenus/SideMenu_Statistik.h"
#include "townview/LightningView.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

// Runs one frame of the in-game hub. GameTick advances the lockstep session, turns its news into
// lines and handles the navigation and battle buttons; FrameStep runs the screens that replace the
// hub, brings the date, money and counts up to date, ages the news and tells the caller whether
// the game goes on. Helpers without hub state work out money steps, clock frames and text
// wrapping, and the hub's methods apply their results. Draw paints the top bar texts and both news
// stacks over the children, from strings prepared beforehand.
CMerchant* GetLocalMerchant() {
    // Null while the session names no merchant yet (before the create-merchant command).
    return g_World.GetMerchant(g_Session.localMerchantIndex);
}

namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Seconds one game day of 256 ticks lasts at each speed, in the same order as kGameSpeedNames. The
// last entry, "slowdown", is the slowest of all, so the index does not grow with speed.
constexpr uint32_t kDayLengths[6] = {120, 90, 60, 30, 20, 900};
constexpr int32_t kTooltipsOption = 6;
constexpr int32_t kNewsLineHeight = 18; // the rows of the news lines under the bar

// Size of one step of the money display: a tenth of the distance rounded up to a power of ten,
// plus 7 so that the last digit keeps changing. From 0 to 1000 the tenth is 100 and the step 107;
// with 37 left the tenth is 3 and the step 17. A step can pass the target only when fewer than 8
// remain. The arithmetic is 64-bit because the difference of two 32-bit amounts may not fit in 32
// bits.
int64_t MoneyStepSize(int64_t displayed, int64_t target) {
    const int64_t d = std::llabs((displayed - target) / 10);
    int64_t s = 1;
    if (d > 1)
        while (s < d)
            s *= 10;
    return s + 7;
}

} // namespace

const char* const kGameSpeedNames[6] = {"very slow", "slow", "normal", "fast", "very fast", "slowdown"};

// ---- pure helpers ----

int32_t StepMoney(int32_t displayed, int32_t target) {
    // The min and max below clamp the last step to the target, which also brings the 64-bit sum
    // back into the range of int32_t.
    const int64_t s = MoneyStepSize(displayed, target);
    if (displayed < target) return static_cast<int32_t>(std::min<int64_t>(int64_t{displayed} + s, target));
    if (displayed > target) return static_cast<int32_t>(std::max<int64_t>(int64_t{displayed} - s, target));
    return displayed;
}

// Replays the steps of StepMoney without its clamp, so the count equals the number of StepMoney
// calls needed. From 0 to 20 the value goes to 17 and then 25, which is 2 steps, while the display
// shows 17 and 20. Equal amounts give 0. UpdateMoney uses the count to time the purse animation.
uint32_t CountMoneySteps(int32_t displayed, int32_t target) {
    int64_t v = displayed;
    uint32_t steps = 0;
    if (v < target) {
        while (v < target) {
            v += MoneyStepSize(v, target);
            ++steps;
        }
    } else {
        while (v > target) {
            v -= MoneyStepSize(v, target);
            ++steps;
        }
    }
    return steps;
}

// Groups the printed digits instead of dividing the value, so the smallest negative number needs
// no special case. The sign is copied first and left out of the count: -1234567 has 7 digits, gets
// a dot where 6 and 3 digits remain, and becomes "-1.234.567".
std::string FormatMoney(int32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%i", value);
    const std::string s = digits;
    const size_t start = s[0] == '-' ? 1 : 0;
    std::string out = s.substr(0, start);
    const size_t n = s.size() - start;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += '.';
        out += s[start + i];
    }
    return out;
}

std::string FormatDate(uint32_t tick) {
    const GameDate d = GetDateFromTick(tick);
    char text[32];
    // Months count from 1, so adding 11 modulo 12 gives the table index: 1 becomes 0 (Jan) and 12
    // becomes 11 (Dec). A month of 0 would also stay inside the table, as Dec.
    std::snprintf(text, sizeof text, "%u.%s %u", static_cast<unsigned>(d.day), kMonths[(d.month + 11) % 12],
                  static_cast<unsigned>(d.year));
    return text;
}

int32_t FindGameSpeed(uint32_t msPerTick) {
    // The division must truncate just as it did when the tick length was made, because only an
    // exact match counts: 60 seconds give 60000 / 256 = 234 ms, and 235 finds nothing.
    for (int32_t i = 0; i < 6; ++i)
        if (kDayLengths[i] * 1000 / 256 == msPerTick) return i;
    return -1;
}

// Chooses between the day-change animation (set 1) and a still frame (set 0) from the tick's place
// in its day. The day change belongs to the first ticksPerFrame ticks; once it has been played,
// nothing is requested until that span is over, so the animation can run undisturbed.
ClockStep DecideClockStep(uint32_t tick, uint32_t lastTick, uint32_t ticksPerFrame, bool dayChangePlayed,
                          int32_t set1Frames, int32_t shownFrame, bool set1Playing) {
    ClockStep step;
    // With no frame length there is nothing to show, and the divisions below would divide by zero.
    if (ticksPerFrame == 0) return step;
    const uint32_t t = tick % 256;
    if (!dayChangePlayed && t <= ticksPerFrame) {
        step.playDayChange = true;
        const uint32_t frames = set1Frames > 0 ? static_cast<uint32_t>(set1Frames - 1) : 0;
        // Joins the animation part-way when the day has already begun. With 32 ticks per frame, 9
        // frames in set 1 and t = 8, it starts at frame 8 * 8 / 32 = 2 and lasts (32 - 8) * 200 /
        // 32 = 150 ms; a start at t = 0 takes the full 200 ms.
        step.startFrame = static_cast<int32_t>(frames * t / ticksPerFrame);
        step.durationMs = static_cast<int32_t>((ticksPerFrame - t) * 200 / ticksPerFrame);
    } else if (tick >= lastTick && t > ticksPerFrame) {
        const int32_t f = static_cast<int32_t>(t / ticksPerFrame);
        // While set 1 plays, shownFrame counts in that set, so an equal number does not mean the
        // right still is showing. A tick below lastTick, as when the clock has jumped back, does
        // not reach this point and shows no still in that call.
        if (f != shownFrame || set1Playing) {
            step.showFrame = true;
            step.frame = f;
        }
    }
    return step;
}

// Replaces characters one for one, so the length stays the same and line breaks become blanks too.
// The cast to unsigned matters where char is signed: without it, accented letters from 0x80 upward
// would be negative and be blanked as well.
std::string StripMarkup(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return out;
}

std::vector<std::string> WrapNewsText(const std::string& text, int32_t viewWidth,
                                      const TextMeasure& measure) {
    std::vector<std::string> lines;
    if (viewWidth <= kNewsMargin) return lines;
    std::string rest = text;
    while (!rest.empty() && measure(rest) + kNewsMargin > viewWidth) {
        // The longest prefix that fits, but never less than one character, so the loop ends.
        size_t fit = 0;
        // The strict comparison makes a broken-off line a little narrower than the view, while the
        // last line may fill it exactly. With 10 px per character and a view of 116, "hello brave
        // world" fits 9 characters here, since 10 would need 100 + 16 = 116.
        while (fit < rest.size() && measure(rest.substr(0, fit + 1)) + kNewsMargin < viewWidth)
            ++fit;
        if (fit == 0) fit = 1;
        // Prefers to break at the last blank of the fitting part: "hello bra" is cut at 5 into
        // "hello". The blank stays at the front of the rest, so a blank at position 0 must not
        // count as a break, or the cut would be empty and the loop would never end. A word longer
        // than the view is split at the fit.
        const size_t blank = rest.substr(0, fit).rfind(' ');
        const size_t cut = blank != std::string::npos && blank > 0 ? blank : fit;
        lines.push_back(rest.substr(0, cut));
        rest.erase(0, cut);
    }
    // An empty text still gives one empty line, but a text used up by the last cut gets no empty
    // line after it.
    if (!rest.empty() || lines.empty()) lines.push_back(rest);
    return lines;
}

// The last piece is always shorter than 14 characters and may be empty, so a text ends with a
// short piece even when its length is a multiple of 14: 30 characters give 14, 14 and 2, and 28
// give 14, 14 and 0. pos moves only when a full piece is left, so the unsigned subtraction cannot
// wrap.
std::vector<std::string> SplitChatPieces(const std::string& text) {
    std::vector<std::string> pieces;
    size_t pos = 0;
    while (text.size() - pos >= static_cast<size_t>(kChatPieceChars)) {
        pieces.push_back(text.substr(pos, kChatPieceChars));
        pos += kChatPieceChars;
    }
    pieces.push_back(text.substr(pos));
    return pieces;
}

namespace {

// The longest start of `text`, with "..." after it when it is cut, that fits `room` with the margin.
std::string ShortenToRoom(const std::string& text, int32_t room, const TextMeasure& measure) {
    if (measure(text) + kNewsMargin <= room) return text;
    // Drops one more character from the end on each pass. The last try is "..." alone; when even
    // that is too wide, the result is empty.
    for (size_t n = text.size(); n > 0; --n) {
        const std::string cut = text.substr(0, n - 1) + "...";
        if (measure(cut) + kNewsMargin <= room) return cut;
    }
    return std::string();
}

} // namespace

NewsRow FitNewsRow(const std::string& left, const std::string& right, int32_t viewWidth,
                   const TextMeasure& measure) {
    // A line alone in its row is returned as it is, even when it is wider than the view.
    if (left.empty() || right.empty()) return NewsRow{left, right};
    const int32_t leftWidth = measure(left) + kNewsMargin, rightWidth = measure(right) + kNewsMargin;
    if (leftWidth + rightWidth <= viewWidth) return NewsRow{left, right};
    // A line that fits its half stays whole and leaves the rest of the row to the other.
    const int32_t half = viewWidth / 2;
    // In a view of 400 with widths of 120 and 350, margins included, the left line stays whole and
    // the right one is cut to 280. If both were over 200, each would be cut to its half; for an
    // odd width the right half is the larger by one pixel.
    if (leftWidth <= half) return NewsRow{left, ShortenToRoom(right, viewWidth - leftWidth, measure)};
    if (rightWidth <= viewWidth - half) return NewsRow{ShortenToRoom(left, viewWidth - rightWidth, measure), right};
    return NewsRow{ShortenToRoom(left, half, measure), ShortenToRoom(right, viewWidth - half, measure)};
}

// ---- news stack ----

void CNewsStack::RememberFirst() {
    m_firstLeft = m_lines[0].x;
    m_firstRight = m_lines[0].x + m_lines[0].width;
}

// Adds a line at the bottom. Position and expiry are fixed here from the width and time passed in,
// so the caller must use the same clock for Age. When the stack is full the oldest line is
// dropped, even if its time is not over.
void CNewsStack::Push(const std::string& text, int32_t width, uint32_t now, bool rightAligned,
                      int32_t viewWidth) {
    const int32_t x = rightAligned ? viewWidth - width : 0;
    if (m_count < kNewsLines) {
        Line& l = m_lines[m_count];
        l = Line{text, x, width, now + kNewsShowMs, true};
        if (m_count == 0) RememberFirst();
        ++m_count;
        return;
    }
    RememberFirst();
    for (int32_t i = 0; i + 1 < kNewsLines; ++i) {
        m_lines[i] = m_lines[i + 1];
        // Right-aligned lines are placed again, because the view may have changed its width since
        // they were pushed.
        if (rightAligned) m_lines[i].x = viewWidth - m_lines[i].width;
    }
    m_lines[kNewsLines - 1] = Line{text, x, width, now + kNewsShowMs, true};
}

void CNewsStack::Age(uint32_t now) {
    // Lines are pushed in time order, so only the oldest needs testing. At most one goes per call;
    // several that expire together disappear over successive frames. A line pushed at 5000 is
    // removed in the first call with a time above 17000.
    if (m_count == 0 || m_lines[0].expiry >= now) return;
    RememberFirst();
    for (int32_t i = 0; i + 1 < m_count; ++i)
        m_lines[i] = m_lines[i + 1];
    m_lines[m_count - 1] = Line{};
    --m_count;
}

// Only the count decides which slots are in use, so the text may stay in the freed slot until the
// next Push overwrites it. The remembered first extent is left as it was.
void CNewsStack::RemoveNewest() {
    if (m_count == 0) return;
    --m_count;
    m_lines[m_count].visible = false;
    m_lines[m_count].expiry = 0;
}

void CNewsStack::Clear() {
    for (Line& l : m_lines)
        l = Line{};
    m_count = 0;
    m_firstLeft = m_firstRight = 0;
}

void CNewsStack::ShiftTimes(int32_t delta) {
    // Unsigned addition wraps, so a negative delta moves the expiry times back correctly.
    for (int32_t i = 0; i < m_count; ++i)
        m_lines[i].expiry += static_cast<uint32_t>(delta);
}

// ---- the hub ----

int32_t CGameScreen::ViewWidth() const {
    // Without a town view the width is 0, and WrapNewsText then returns no lines.
    return g_pLightningView ? g_pLightningView->GetWidth() : 0;
}

int32_t CGameScreen::NewsWidth(const std::string& text) const {
    const CRynFont* font = GetFont(0);
    return (font ? font->GetTextWidth(text) : 0) + kNewsMargin;
}

// Expiry is counted from frameTime, the clock FrameStep also passes to Age. The news flash and the
// money display run on frameTotal instead; the two must not be mixed.
void CGameScreen::PushNews(CNewsStack& stack, const std::string& text, bool rightAligned) {
    stack.Push(text, NewsWidth(text), g_FrameClock.frameTime, rightAligned, ViewWidth());
    InvalidateNews();
}

// One banner stands for all of them. Drawing, invalidating and the area reported to the screen all
// use this height, so the rows stay in step whether or not banners are available.
int32_t CGameScreen::NewsRowHeight() const {
    const int32_t h = m_newsBoxes[0][0].GetHeight();
    return h > 0 ? h : kNewsLineHeight;
}

// Marks all five rows whatever the count, because a row that has just become empty must be
// repainted as well.
void CGameScreen::InvalidateNews() {
    const int32_t top = GetY() + m_frame[kObenLinks800].GetHeight();
    const int32_t width = std::max(ViewWidth(), GetWidth());
    g_ScreenList.InvalidateRect(RECT{GetX(), top, GetX() + width, top + kNewsLines * NewsRowHeight()});
}

// Puts the wrapped lines on the event stack from top to bottom. A text of more than five lines
// pushes out its own beginning. Without a font every text measures 0 and stays in one line.
void CGameScreen::PostWrappedNews(const char* text) {
    if (!g_pLightningView || !text) return;
    const CRynFont* font = GetFont(0);
    const TextMeasure measure = [font](const std::string& s) { return font ? font->GetTextWidth(s) : 0; };
    for (const std::string& line : WrapNewsText(text, ViewWidth(), measure))
        PushNews(m_eventNews, line, false);
}

// Letter lines are not wrapped; DrawTopBar shortens one only when it collides with the event line
// in its row.
void CGameScreen::AddNewsLine(const char* text) {
    if (g_pLightningView && text) PushNews(m_letterNews, text, true);
}

void CGameScreen::RemoveNewsLine() {
    m_letterNews.RemoveNewest();
    InvalidateNews();
}

void CGameScreen::ShiftNewsTimes(int32_t delta) {
    m_eventNews.ShiftTimes(delta);
    m_letterNews.ShiftTimes(delta);
}

// Swaps the messages button for the flashing animation, and FrameStep swaps them back when the
// time is up. A call during the flash only moves its end, so the animation neither restarts nor
// gets added as a child twice.
void CGameScreen::FlashNewsButton() {
    if (!m_newsFlash.IsVisible() || FindChild(&m_newsFlash) < 0) {
        if (FindChild(&m_newsFlash) < 0) AddChild(&m_newsFlash);
        m_newsFlash.Start(true, true);
        m_newsFlash.SetVisible(true);
        m_buttons[kBtnMessages].SetVisible(false);
    }
    m_newsFlashEnd = static_cast<uint32_t>(g_FrameClock.frameTotal) + static_cast<uint32_t>(m_newsDurationMs);
}

void CGameScreen::AnnounceGameSpeed() {
    // Stored before the lookup: FrameStep calls this whenever the two values differ, and a speed
    // missing from the table would otherwise be looked up again every frame.
    m_lastMsPerTick = g_Session.normalMsPerTick;
    const int32_t i = FindGameSpeed(m_lastMsPerTick);
    if (i < 0) return;
    char text[64];
    std::snprintf(text, sizeof text, "%s: %s", "Game speed", kGameSpeedNames[i]);
    PostWrappedNews(text);
    // The options show (and save) the speed the keys chose, not the one they last set.
    if (g_pOptionsScreen) g_pOptionsScreen->ShowGameSpeed(i);
}

// Clearing the key entry consumes the press, so holding the key over several frames acts once per
// registered press. With the button disabled the entry is left untouched.
bool CGameScreen::FunctionKey(int32_t vk, int32_t button) {
    if (!m_buttons[button].IsEnabled()) return false;
    if ((g_KeyTable[vk] & 1) == 0) return false;
    g_KeyTable[vk] = 0;
    return true;
}

void CGameScreen::GameTick() {
    // A client whose connection to the host is gone can only be told so.
    if (m_lostServer && !g_Session.IsNetworked()) {
        m_lostServer = 0;
        if (g_pMessageBoxScreen) {
            g_pMessageBoxScreen->SetMessage("The server connection", "has been interrupted.", kMessageBoxOk);
            g_pMessageBoxScreen->DoModal();
        }
        if (g_pMultiplayerScreen) g_pMultiplayerScreen->SendToMatcher(1, false, "EXIT");
    }
    // News is taken after the lockstep step, so lines produced by this step appear in the same
    // tick.
    g_FleetManager.ClearChangeFlags();
    g_Session.RunLockstep(static_cast<uint32_t>(g_FrameClock.frameTotal));
    // Session news (chat among them) come from other machines: no escapes reach the layout.
    for (const std::string& line : g_Session.TakeNews())
        PostWrappedNews(StripMarkup(line).c_str());
    // The chain lets one navigation action through per tick. These first four buttons go through
    // the player's ships and convoys; 0xFFFF as the town means no limit to one port.
    if (m_buttons[kBtnShipsAnchor].WasClicked()) {
        NextShipInPort(CyclesBackwards(), 0xFFFF);
    } else if (m_buttons[kBtnShipsSea].WasClicked()) {
        NextShipAtSea(false, CyclesBackwards());
    } else if (m_buttons[kBtnConvoysAnchor].WasClicked()) {
        NextConvoyInPort(CyclesBackwards());
    } else if (m_buttons[kBtnConvoysSea].WasClicked()) {
        NextConvoyAtSea(CyclesBackwards());
    } else if (m_buttons[kBtnTownSea].WasClicked() || FunctionKey(VK_F1 + 4, kBtnTownSea)) {
        // One button serves both ways: from the town it leads to the sea map, from any other mode
        // back to the town or place last stored in m_place.
        if (m_mode == kHubModeTown)
            ShowSeaMap();
        else
            ShowTown(m_place);
    } else if (m_buttons[kBtnTownQuit].WasClicked() || FunctionKey(VK_F1 + 7, kBtnTownQuit)) {
        if (g_pLightningView) {
            g_pLightningView->SetVisible(false);
            g_pLightningView->Enable(false);
        }
        if (g_pNavMap) {
            g_pNavMap->SetVisible(true);
            g_pNavMap->Enable(true);
        }
    }
    UpdateBattleButtons();
    CScreen::Update();
}

// Reads the battle's state word once, turns clicks into orders, then sets the buttons from the
// same word. An order given here therefore shows on the buttons in a later call at the earliest.
// Each action has one bit for "possible" and another for "switched on".
void CGameScreen::UpdateBattleButtons() {
    if (m_mode != kHubModeBattle) return;
    CSeaBattle* b = g_BattleTable.GetBattle(g_BattleTable.shownBattle);
    if (!b) return;
    const uint16_t w = b->GetButtonStates();
    // Selects the player's own ships that are still in the battle. A selection kind is looked up
    // only for a single ship; several ships get 0. With none left the selection stays as it is.
    if (m_buttons[kBtnSelectAll].WasClicked() && g_pSideMenuShip) {
        std::vector<uint16_t> ships;
        for (uint16_t n = 0; n < b->actorCount; ++n) {
            const CShipActor* a = b->GetActor(n);
            if (a && b->IsLocalActor(*a) && !a->IsOut()) ships.push_back(static_cast<uint16_t>(a->motion.shipIndex));
        }
        if (!ships.empty())
            g_pSideMenuShip->SetSelection(ShipSelection{static_cast<uint16_t>(ships.size()), ships.data(),
                                                        ships.size() == 1 ? g_pSideMenuShip->GetSelectionKindFor(ships[0])
                                                                          : uint8_t{0}});
    }
    // Each click toggles: with 0x0010 alone set, boarding is switched on by (0, 1); with 0x0030 it
    // is already on and (0, 0) ends it. Boarding and plundering share one call and each passes 0
    // for the other, so switching one on switches the other off.
    if (m_buttons[kBtnBoard].WasClicked() && (w & 0x0010)) b->OrderOwnShipsMode(0, (w & 0x0020) ? 0 : 1);
    if (m_buttons[kBtnPlunder].WasClicked() && (w & 0x0100)) b->OrderOwnShipsMode((w & 0x0200) ? 0 : 1, 0);
    if (m_buttons[kBtnFlee].WasClicked() && (w & 0x1000)) b->OrderOwnShipsFlag((w & 0x2000) ? 0 : 1);
    if (m_buttons[kBtnGiveUp].WasClicked() && (w & 0x0001)) b->OrderOwnShipsStop();
    if (m_buttons[kBtnEndBattle].WasClicked() && (w & 0x8000))
        g_Session.SendCommand(MakeBattleFleeCommand(b->slot, static_cast<uint8_t>(g_Session.localMerchantIndex)));
    const struct {
        int32_t button;
        uint16_t active, latched;
    } kToggles[] = {{kBtnBoard, 0x0010, 0x0020},
                    {kBtnPlunder, 0x0100, 0x0200},
                    {kBtnFlee, 0x1000, 0x2000},
                    {kBtnGiveUp, 0x0001, 0x0002}};
    for (const auto& t : kToggles) {
        CQuorlenButton& button = m_buttons[t.button];
        if (button.IsEnabled() != ((w & t.active) != 0)) button.Enable((w & t.active) != 0);
        if (button.IsChecked() != ((w & t.latched) != 0)) button.SetChecked((w & t.latched) != 0);
    }
    // Striking and letting the enemy go share one place.
    const bool end = (w & 0x8000) != 0;
    // The whole hub is redrawn only when the two buttons change places, since the one that goes
    // has to be painted over.
    if (m_buttons[kBtnEndBattle].IsVisible() != end) {
        m_buttons[kBtnEndBattle].SetVisible(end);
        m_buttons[kBtnGiveUp].SetVisible(!end);
        Invalidate();
    }
}

void CGameScreen::UpdateDate() {
    const uint32_t tick = g_World.tick;
    // A day is 256 ticks, so the text is rebuilt only when the day number changes, as from tick
    // 511 to 512; the empty text covers the first call.
    if (tick / 256 != m_lastTick / 256 || m_dateText.empty()) {
        m_dateText = FormatDate(tick);
        Invalidate();
    }
    if (m_clock) {
        const int32_t set1 = m_clock->GetCollection().GetSetSize(1);
        const ClockStep step =
            DecideClockStep(tick, m_lastTick, m_ticksPerClockFrame, m_dayChangePlayed, set1,
                            m_clock->GetCurrentFrame(), m_clock->GetPlayingSet() == 1);
        if (step.playDayChange) {
            m_clock->PlaySet(1, step.durationMs, step.startFrame, 1, true);
            m_dayChangePlayed = true;
        } else if (step.showFrame) {
            m_clock->SetFrameSet(0);
            m_clock->PlaySet(0, 0, step.frame, 0, true);
            // A still frame arms the next day change, and playing the change disarms it, so it
            // plays once per day.
            m_dayChangePlayed = false;
        }
    }
    // Must come last: both the day comparison and DecideClockStep need the tick of the previous
    // call.
    m_lastTick = tick;
}

// Lets the displayed amount run toward the merchant's cash. m_moneySeen is the last cash noticed
// and serves as the target; m_moneyDisplayed follows it. A further change during the run simply
// sets a new target from the amount shown at that moment.
void CGameScreen::UpdateMoney() {
    CMerchant* m = GetLocalMerchant();
    if (!m) return;
    const uint32_t now = static_cast<uint32_t>(g_FrameClock.frameTotal);
    if (m->cash != m_moneySeen) {
        // The purse animation gets the time the number needs: steps times milliseconds per step.
        // Set 0 plays for a gain and set 1 for a loss, and a set already playing is not restarted.
        const int32_t length =
            static_cast<int32_t>(CountMoneySteps(m_moneyDisplayed, m->cash)) * m_moneyUpdateMs;
        if (m_purse) {
            const int32_t set = m->cash > m_moneySeen ? 0 : 1;
            if (m_purse->GetPlayingSet() != set) m_purse->PlaySet(set, length, 0, 1, true);
        }
        m_moneySeen = m->cash;
        // Makes the first step due at once, in this same call.
        m_moneyNextStep = now;
    }
    if (m_moneyDisplayed != m_moneySeen && now >= m_moneyNextStep) {
        const uint32_t interval = m_moneyUpdateMs > 0 ? static_cast<uint32_t>(m_moneyUpdateMs) : 1u;
        // Bounded: the display reaches any cash in a few dozen steps.
        const uint32_t n = std::min<uint32_t>((now - m_moneyNextStep) / interval, 64);
        // Catches up on missed steps, plus the one now due: at 50 ms per step and 120 ms late, n
        // is 2 and three steps run. Steps beyond the target change nothing. The 20 ms left over
        // are dropped, because the next step is timed from now.
        for (uint32_t i = 0; i <= n; ++i)
            m_moneyDisplayed = StepMoney(m_moneyDisplayed, m_moneySeen);
        m_moneyText = FormatMoney(m_moneyDisplayed);
        Invalidate();
        m_moneyNextStep = now + static_cast<uint32_t>(m_moneyUpdateMs);
    }
}

void CGameScreen::UpdateTownCounts() {
    // On the sea or without a place, m_place is out of range and the old numbers stay.
    CTown* town = m_place < g_World.GetTownCount() ? g_World.GetTown(m_place) : nullptr;
    if (!town) return;
    if (town->population != m_population) {
        m_population = town->population;
        m_populationText = std::to_string(m_population);
        Invalidate();
    }
}

bool CGameScreen::RunOptions() {
    COptionsScreen* options = g_pOptionsScreen;
    // The request is cleared before anything can return, so a missing options screen does not
    // bring this call back every frame.
    m_openOptions = 0;
    if (!options) return false;
    if (g_pSoundSystem) {
        g_pSoundSystem->StopAllSamples();
        g_pSoundSystem->StopInteriorStream();
    }
    std::fill(std::begin(g_KeyTable), std::end(g_KeyTable), uint8_t{0});
    // The clock synchronises again afterwards.
    m_dayChangePlayed = false;
    // Windows and side menus are closed while the hub is still on the stack and before the display
    // size can change.
    CMenuBase::CloseCurrentNow();
    CParchmentBase::CloseAll(true);
    CMenuBase::Request(nullptr, 0);

    // Activated as the main menu does it, so that its pictures are loaded.
    options->SetID(kScreenIdOptions);
    options->Activate();
    g_ScreenList.RemoveScreen(this);
    options->SetGameContext(true, g_pTutorialWindow != nullptr);
    options->Prepare();
    const int32_t result = options->RunModal();
    options->SetGameContext(false, false);
    // On this path the hub is deliberately not pushed back; FrameStep turns the true result into
    // -3 for its caller.
    if (result == kResultQuit) {
        // Left the game: the session loop takes the hub off the stack.
        options->Deactivate();
        m_buttons[kBtnOptions].SetState(kStateNormal);
        return true;
    }

    // Back at the game's own display mode.
    DisplaySettings mode = g_DisplaySettings;
    ApplyModeIndices(mode, g_GameSettings.options[0], g_GameSettings.options[1]);
    if (ApplyWindowMode(GetMainWnd(), mode)) {
        g_DisplaySettings = mode;
        ArrangeForResolution();
        SetSize(mode.width, mode.height, 0);
        if (g_pTutorialWindow) g_pTutorialWindow->Layout(false);
        Invalidate();
    } else {
        // The chosen mode could not be set, so the options fall back to the first entries and the
        // hub keeps its present layout.
        g_GameSettings.options[0] = 0;
        g_GameSettings.options[1] = 0;
    }
    g_ScreenList.PushScreen(this);
    options->Deactivate();
    m_buttons[kBtnOptions].SetState(kStateNormal);
    EnableTooltips(options->GetOption(OPT_TOOLTIPS) != 0);
    ShowTooltip(false);
    GameTick();
    return false;
}

// Blocks until the overview's own modal loop ends, then puts the hub back and refreshes whichever
// map is shown. Only the event news is cleared; letter lines stay. Without an overview screen just
// the tick and the refresh run.
void CGameScreen::RunFastForward() {
    CShipOverviewScreen* overview = g_pShipOverviewScreen;
    // The day clock plays its day change again afterwards; old news would only pile up.
    m_dayChangePlayed = false;
    m_eventNews.Clear();
    CMenuBase::CloseCurrentNow();
    CParchmentBase::CloseAll(true);
    if (overview) {
        // Activation loads the overview's pictures (chart, markers, status box) for the run.
        overview->Activate();
        g_ScreenList.RemoveScreen(this);
        overview->SetVisible(true);
        overview->Initialise();
        overview->RunModal();
        overview->SetVisible(false);
        g_ScreenList.PushScreen(this);
        overview->Deactivate();
    }
    GameTick();
    if (g_pNavMap && g_pNavMap->IsVisible()) {
        g_pNavMap->InvalidateView();
        g_pNavMap->SetFullRefresh(true);
    } else if (g_pLightningView) {
        // What happened meanwhile shows: the town is handed over anew.
        if (g_pLightningView->GetLocation() >= 0)
            g_pLightningView->EnterTown(g_pLightningView->GetLocation(), true, false, true, false);
    }
}

bool CGameScreen::IsGameEndPending() const {
    return m_leaveAfter != 0 || m_continueAfter != 0;
}

// Shows the end screen in place of the hub, then sets the display mode and lays the hub out again.
// If 800 x 600 cannot be set, the end screen still runs at the current size.
void CGameScreen::ShowGameEnd() {
    std::fill(std::begin(g_KeyTable), std::end(g_KeyTable), uint8_t{0});
    CMenuBase::CloseCurrentNow();
    CParchmentBase::CloseAll(true);
    CMenuBase::Request(nullptr, 0);
    if (CGameEndScreen* end = g_pGameEndScreen) {
        end->Activate();
        g_ScreenList.RemoveScreen(this);
        end->Begin(m_endWon, m_endWinner);
        DisplaySettings small = g_DisplaySettings;
        small.width = 800;
        small.height = 600;
        small.colourDepth = 16;
        if (ApplyWindowMode(GetMainWnd(), small, WindowFit::Keep)) {
            g_DisplaySettings = small;
            end->SetSize(small.width, small.height, 0);
        }
        end->RunModal();
        g_ScreenList.PushScreen(this);
        end->Deactivate();
    }
    // Going on plays at the options' display mode; leaving keeps the current one.
    DisplaySettings mode = g_DisplaySettings;
    if (m_continueAfter) ApplyModeIndices(mode, g_GameSettings.options[0], g_GameSettings.options[1]);
    // Only the continue request is cleared here, after it has chosen the display mode;
    // m_leaveAfter is left for GameEndStep.
    m_continueAfter = 0;
    if (ApplyWindowMode(GetMainWnd(), mode)) {
        g_DisplaySettings = mode;
        // The frame is laid out anew for the size it comes back at.
        ArrangeForResolution();
        SetSize(mode.width, mode.height, 0);
        if (g_pTutorialWindow) g_pTutorialWindow->Layout(false);
        Invalidate();
    }
    EnableTooltips(g_GameSettings.options[kTooltipsOption] != 0);
    ShowTooltip(false);
}

// The game-end step: the screen runs when a request is pending; true when the game is left.
bool CGameScreen::GameEndStep() {
    if (!IsGameEndPending()) return false;
    const bool leave = m_leaveAfter != 0;
    ShowGameEnd();
    if (!leave) return false;
    m_leaveAfter = 0;
    return true;
}

// Returns -3 when the game has been left and -1 to carry on. Screens that replace the hub run
// first, since they may end the game or change its state; the texts, icons and news are updated
// after them and so show the state the player comes back to.
int32_t CGameScreen::FrameStep() {
    const uint32_t clock = static_cast<uint32_t>(g_FrameClock.frameTotal);
    // Ends what FlashNewsButton began. An end time of 0 means that no flash is timed.
    if (m_newsFlash.IsVisible() && m_newsFlashEnd != 0 && clock >= m_newsFlashEnd) {
        m_newsFlash.Start(true, false);
        m_newsFlash.SetVisible(false);
        m_buttons[kBtnMessages].SetVisible(true);
        RemoveChild(&m_newsFlash);
        m_newsFlashEnd = 0;
    }
    if (g_Session.timeMode == TIME_FLOW_FAST) {
        // An end video shown in the same frame decides first whether the game goes on.
        if (g_pVideoParchment && g_pVideoParchment->IsVisible()) {
            g_pVideoParchment->Update();
            if (GameEndStep()) return -3;
        }
        RunFastForward();
    }
    // The request is kept in a member, so it can also be raised elsewhere, and it waits while no
    // options screen exists.
    if (m_buttons[kBtnOptions].WasClicked()) m_openOptions = 1;
    if (m_openOptions && g_pOptionsScreen && RunOptions()) return -3;
    if (GameEndStep()) return -3;
    UpdateMusic();
    if (g_pVideoParchment && g_pVideoParchment->HasQueued()) g_pVideoParchment->PlayQueued();
    if (m_mode == kHubModeTown) {
        if (m_buttons[kBtnCitizens].WasClicked()) {
            if (g_pCitizenStatsParchment) g_pCitizenStatsParchment->Open();
        } else if (m_buttons[kBtnHouses].WasClicked() && g_pLightningView) {
            g_pLightningView->ToggleOwnerHighlight();
        }
    }
    UpdateDate();
    UpdateMoney();
    if (m_mode == kHubModeSeaMap) {
        RefreshFleetCounts();
    } else if (m_mode == kHubModeTown) {
        UpdateTownCounts();
    }
    // The crisis icons follow the shown town's flags.
    {
        // The index is checked before the town's flags are read; in any other mode the icons are
        // told to hide, with flags of 0.
        const bool town = m_mode == kHubModeTown && g_pLightningView && g_pLightningView->IsTownShown() &&
                          g_pLightningView->GetTownIndex() < g_World.townCount;
        ShowCrisisIcons(town, town ? g_World.towns[g_pLightningView->GetTownIndex()].flags : 0);
    }
    TopBarButtons();
    if (g_Session.normalMsPerTick != m_lastMsPerTick) AnnounceGameSpeed();
    // A line that goes moves the others up: their rows are drawn again, not over the old ones.
    const int32_t shown = m_eventNews.GetCount() + m_letterNews.GetCount();
    m_eventNews.Age(g_FrameClock.frameTime);
    m_letterNews.Age(g_FrameClock.frameTime);
    // Age can only remove lines, so comparing the sum of both stacks is enough to notice a change.
    if (m_eventNews.GetCount() + m_letterNews.GetCount() != shown) InvalidateNews();
    return -1;
}

void CGameScreen::TopBarButtons() {
    // Only the first button that fires acts in a frame; the others wait for a later frame.
    if ((m_buttons[kBtnShipList].WasClicked() || FunctionKey(VK_F1 + 5, kBtnShipList)) && g_pShipList) {
        // With the ship list already open, the click or key is used up without effect.
        if (!g_pShipList->IsVisible()) {
            CParchmentBase::CloseAll(false);
            ShipListSelection sel;
            sel.kind = 0;
            sel.value = g_Session.localMerchantIndex;
            g_pShipList->ShowShips(sel);
        }
    } else if (m_buttons[kBtnMessages].WasClicked() || FunctionKey(VK_F1 + 6, kBtnMessages)) {
        if (g_pSideMenuInfos) g_pSideMenuInfos->OpenAtUnread();
    } else if (m_purse && m_purse->WasClicked()) {
        if (g_pSideMenuStatistik) g_pSideMenuStatistik->Activate();
    } else if (m_clock && m_clock->WasClicked()) {
        if (g_pSideMenuInfos) g_pSideMenuInfos->ShowChronicle();
    } else if (m_buttons[kBtnFastForward].WasClicked() || FunctionKey(VK_F1 + 11, kBtnFastForward)) {
        // The key table is emptied so that keys still held do not act in the overview. The mode is
        // not switched here: the request goes through the session, and FrameStep starts the
        // overview once timeMode says fast.
        std::fill(std::begin(g_KeyTable), std::end(g_KeyTable), uint8_t{0});
        g_Session.SendCommand(
            MakeTimeFlowMessage(TIME_FLOW_KEEP, TIME_FLOW_KEEP, TIME_FLOW_FAST, TIME_FLOW_KEEP));
    } else if (m_buttons[kBtnNextPlayer].WasClicked()) {
        // The current player's windows are closed and pending keys dropped before the next one is
        // served, so nothing of one player's view or input carries over.
        CMenuBase::CloseCurrentNow();
        CParchmentBase::CloseAll(true);
        std::fill(std::begin(g_KeyTable), std::end(g_KeyTable), uint8_t{0});
        g_Session.ServeNextInterruption();
    } else if (m_buttons[kBtnBuild].WasClicked()) {
        if (g_pSideMenu_Build) g_pSideMenu_Build->OpenMenu(0);
    }
}

void CGameScreen::Draw(int32_t dest, int32_t x, int32_t y, int32_t z) {
    CScreen::Draw(dest, x, y, z);
    // The texts stand where the children are drawn: at the hub's own position.
    DrawTopBar(dest, Point3{x + GetX(), y + GetY(), z});
}

void CGameScreen::AreasDrawnOverChildren(std::vector<RECT>& out) const {
    // The bar's texts and the news lines under the bar's frame, with a line's height to spare.
    const int32_t lines = std::min(kNewsLines, std::max(m_eventNews.GetCount(), m_letterNews.GetCount()));
    const int32_t bottom = m_frame[kObenLinks800].GetHeight() + (lines + 1) * NewsRowHeight();
    out.push_back(RECT{GetX(), GetY(), GetX() + GetWidth(), GetY() + bottom});
}

void CGameScreen::RefreshFleetCounts() {
    // The order must match the first four HubButton values, because DrawTopBar writes text i
    // beside button i. The stored counts start at -1, so a first count of 0 is also noticed.
    const int32_t counts[4] = {g_FleetManager.localShipsInPort, g_FleetManager.localShipsAtSea,
                               g_FleetManager.localConvoysInPort, g_FleetManager.localConvoysAtSea};
    for (int32_t i = 0; i < 4; ++i)
        if (counts[i] != m_counts[i]) {
            m_counts[i] = counts[i];
            m_countTexts[i] = std::to_string(static_cast<uint32_t>(counts[i]));
            Invalidate();
        }
}

std::string CGameScreen::TopBarCaption() const {
    const auto townName = [](uint32_t town) -> std::string {
        // Town numbers beyond the name table and towns without a name give an empty string;
        // building a std::string from a null pointer would be undefined.
        const char* name = town < NAME_TOWN_SLOTS ? g_NameLists.townNameOf[town] : nullptr;
        return name ? name : "";
    };
    if (m_mode == kHubModeTown && m_place < g_World.townCount) {
        if (g_GameSettings.gameKind == GAMEKIND_HOTSEAT && g_World.GetMerchant(m_placeMerchant))
            return MerchantFirstName(m_placeMerchant) + " " + MerchantFamilyName(m_placeMerchant) + " in " +
                   townName(m_place);
        return townName(m_place);
    }
    // A battle place that is no town gives no caption, so only a battle at a town carries a name.
    if (m_mode == kHubModeBattle && m_place < MAX_TOWNS) return townName(m_place);
    return "";
}

int32_t CGameScreen::TopBarTextY() const {
    // The bar's texts share the row of the money beside the purse, on the bar's paper.
    return (m_purse ? ShownAt(*m_purse).y : 0) + m_topBarYSpacing;
}

// Draws from the top down and hands each banner the left and right edge of the line above. Texts
// and positions come from DrawTopBar, which may have shortened them, so the width is measured
// again here instead of taken from the stack.
void CGameScreen::DrawNewsStack(int32_t which, const Point3& origin, const std::string* texts,
                                const int32_t* xs) {
    const CNewsStack& stack = which == 0 ? m_eventNews : m_letterNews;
    const CRynFont* font = GetFont(0);
    const int32_t top = m_frame[kObenLinks800].GetHeight(), rowHeight = NewsRowHeight();
    // The first line joins the extent the first line had before the last change.
    int32_t left = origin.x + stack.GetFirstLeft(), right = origin.x + stack.GetFirstRight();
    for (int32_t i = 0; i < kNewsLines; ++i) {
        CDynamicTextBox& box = m_newsBoxes[which][i];
        if (i >= stack.GetCount()) {
            // A box without a line is hidden, so a banner from an earlier frame does not stay
            // visible.
            box.SetVisible(false);
            continue;
        }
        const std::string& text = texts[i];
        const int32_t width = (font ? font->GetTextWidth(text) : 0) + kNewsMargin;
        if (box.GetHeight() > 0) {
            box.text = text;
            box.SetPosition(xs[i], top + i * rowHeight, 100);
            box.SetSize(width, 0, 100);
            box.SetVisible(true);
            box.DrawWithExtent(RYN_BACK_BUFFER, origin.x, origin.y, origin.z, left, right);
        } else if (font) {
            // Without the banner's pieces the line stands as bare text.
            ryn_SetConstantColor(0xff000000);
            font->DrawText(RYN_BACK_BUFFER, origin.x + xs[i] + kNewsMargin / 2,
                           origin.y + top + i * rowHeight, text.c_str(), 1);
        }
        left = origin.x + xs[i];
        // The next banner joins the real width of this one, which may be larger than the text
        // needs.
        right = left + std::max(width, box.GetWidth());
    }
}

void CGameScreen::DrawTopBar(int32_t dest, const Point3& origin) {
    if (!IsVisible()) return;
    const CRynFont* font = GetFont(m_topFont);
    if (!font) return;
    // The previous colour is kept and restored at the end, so later drawing is not left black.
    const uint32_t previous = ryn_SetConstantColor(0xff000000);
    if (GetLocalMerchant() && m_purse && m_clock) {
        // Beside the purse and the clock where they are drawn, their layout offsets included.
        const Point3 purse = ShownAt(*m_purse), clock = ShownAt(*m_clock);
        font->DrawText(dest, origin.x + purse.x + m_purse->GetWidth() - 2,
                       origin.y + purse.y + m_topBarYSpacing, m_moneyText.c_str(), 1);
        font->DrawText(dest, origin.x + clock.x + 2, origin.y + clock.y + m_topBarYSpacing,
                       m_dateText.c_str(), 2);
    }
    const std::string caption = TopBarCaption();
    const int32_t row = origin.y + TopBarTextY();
    if (m_mode == kHubModeSeaMap)
        for (int32_t i = 0; i < 4; ++i)
            font->DrawText(dest, origin.x + m_buttons[i].GetX() - 2, row, m_countTexts[i].c_str(), 2);
    if (!caption.empty())
        font->DrawText(dest, origin.x + ViewWidth() / 2, row, caption.c_str(), RYN_TEXT_CENTRE);
    if (m_mode == kHubModeTown) {
        font->DrawText(dest, origin.x + m_buttons[kBtnCitizens].GetX() + m_buttons[kBtnCitizens].GetWidth(),
                       row, m_populationText.c_str(), 1);
        // On the paper, which ends short of the bar's end where the houses button stands.
        const int32_t right =
            std::min(m_buttons[kBtnHouses].GetX(), m_layout.columnX - kTopBarPaperInset) - 3;
        // The smaller of button and paper edge decides: with the button at 700 and the side column
        // at 690 the text is placed at min(700, 680) - 3 = 677.
        font->DrawText(dest, origin.x + right, row, m_buildingText.c_str(), 2);
    }
    const CRynFont* newsFont = GetFont(0);
    const TextMeasure measure = [newsFont](const std::string& s) { return newsFont->GetTextWidth(s); };
    const int32_t view = ViewWidth();
    std::string texts[2][kNewsLines];
    int32_t xs[2][kNewsLines] = {};
    // Testing newsFont in the condition also protects the measuring lambda, which uses the font
    // without a check. Row i pairs line i of both stacks; a stack without that line passes an
    // empty text, and the other then stays whole.
    for (int32_t i = 0; newsFont && i < kNewsLines; ++i) {
        const bool left = i < m_eventNews.GetCount(), right = i < m_letterNews.GetCount();
        if (!left && !right) break;
        // Both stacks share the rows: on a narrow view each line keeps to its half.
        const NewsRow row = FitNewsRow(left ? m_eventNews.GetLine(i).text : std::string(),
                                       right ? m_letterNews.GetLine(i).text : std::string(), view, measure);
        if (left) {
            texts[0][i] = row.left;
            xs[0][i] = m_eventNews.GetLine(i).x;
        }
        if (right) {
            const CNewsStack::Line& l = m_letterNews.GetLine(i);
            // A shortened letter line keeps its right edge at the view's edge.
            texts[1][i] = row.right;
            // An uncut line keeps the position stored when it was pushed. A cut one is narrower
            // and is placed anew: in a view of 400 a shortened text of 250 starts at 400 - 250 -
            // 16 = 134.
            xs[1][i] = row.right == l.text ? l.x : view - measure(row.right) - kNewsMargin;
        }
    }
    if (newsFont) {
        DrawNewsStack(0, origin, texts[0], xs[0]);
        DrawNewsStack(1, origin, texts[1], xs[1]);
    }
    ryn_SetConstantColor(previous);
}
