/*
 * Runs the debug window from its messages to its pixels. Keys, menu clicks and dialog buttons
 * change the selection in m_sel, open a dialog or send a command, and then mark the picture as
 * stale. WindowProc ends by painting a stale picture: the page of the selected listing is built
 * anew, then page, menu and dialog are drawn in that order into one texture and its pixels
 * presented. The dialogs share m_choice for their rows, so opening or refilling one replaces what
 * the last one held. The same rectangle functions serve drawing and hit tests, which keeps a click
 * on what is seen.
 */
#include "debug/DebugWnd.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/RynFont.h"
#include "commands/Session.h"
#include "fleet/FleetManager.h"
#include "fleet/Ship.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace {

constexpr uint32_t kBackground = 0xFFD4D0C8; // the system's window colour
constexpr uint32_t kText = 0xFF000000;
constexpr uint32_t kGreyText = 0xFF808080;
constexpr uint32_t kMenuBar = 0xFFE8E8E8;
constexpr uint32_t kHighlight = 0xFF0A246A;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int32_t kFontNumber = 2; // the small print font
constexpr int32_t kDialogRowHeight = 18;
constexpr int32_t kDialogButtonWidth = 90;

// The one debug window, null while there is none. OpenDebugWnd sets it, and the destructor clears
// it too, so GetDebugWnd cannot hand out a deleted window.
CDebugWnd* g_debugWnd = nullptr;

// The visible text of a menu label: '&' marks the access key and is not shown.
std::string MenuLabel(const char* text) {
    // A null text gives an empty label. Each '&' is dropped, a doubled one included, so "A&&B"
    // becomes "AB".
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p != '&') out += *p;
    return out;
}

DebugSessionView Session() {
    return GetDebugSessionView();
}

} // namespace

// Titles have equal widths and start 4 pixels from the left; the right edge of one is the left
// edge of the next, so the bar has no gaps between them.
DebugRect GetDebugMenuTitleRect(uint32_t popup) {
    const int32_t left = 4 + kDebugMenuTitleWidth * static_cast<int32_t>(popup);
    return DebugRect{left, 0, left + kDebugMenuTitleWidth, kDebugMenuBarHeight};
}

// Entry 0 starts right at the lower edge of the menu bar, under the left edge of its title.
// Separators count as entries and take a full row, so the index here must be the one in the
// popup's table.
DebugRect GetDebugMenuEntryRect(uint32_t popup, uint32_t entry) {
    const DebugRect title = GetDebugMenuTitleRect(popup);
    const int32_t top = kDebugMenuBarHeight + kDebugMenuRowHeight * static_cast<int32_t>(entry);
    return DebugRect{title.left, top, title.left + kDebugMenuWidth, top + kDebugMenuRowHeight};
}

CDebugWnd::~CDebugWnd() {
    if (m_surface) ryn_FreeTexture(m_surface);
    m_surface = 0;
    if (g_debugWnd == this) g_debugWnd = nullptr;
}

// Creates and shows the window, then starts its timer; returns the timer's id, or 0 when the
// window could not be created. The size is held between 640x480 and 1100x800, with 60 pixels kept
// off the desktop's height: a 1024x768 desktop gives 1024x708, an unknown one (0x0) gives
// 1100x800.
UINT CDebugWnd::Open() {
    int32_t desktopW = 0, desktopH = 0;
    GetDesktopSize(&desktopW, &desktopH);
    const int32_t w = std::max(640, std::min(desktopW > 0 ? desktopW : 1100, 1100));
    const int32_t h = std::max(480, std::min(desktopH > 0 ? desktopH - 60 : 800, 800));
    if (!CreateSideWnd(kDebugWindowTitle, 0, 0, w, h)) return 0;
    ShowWindow(true);
    m_sel.typedShip = 0;
    // A timer already running is kept, so a second call does not start another.
    if (m_nTimerId == 0) m_nTimerId = SetTimer(this, kDebugTimerId, kDebugTimerPeriod);
    m_sel.scrollX = 0;
    m_sel.scrollY = 0;
    Invalidate();
    return m_nTimerId;
}

// The handlers do not draw; they only ask for a new picture, and the check at the end draws once
// however many changes one message made. Apart from WM_CLOSE, handled messages go on to
// DefWindowProc as well.
LRESULT CDebugWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        OnTimer(static_cast<UINT>(wParam));
        break;
    case WM_KEYDOWN:
        // The low 16 bits of lParam are the key's repeat count, which OnKeyDown tests.
        OnKeyDown(static_cast<UINT>(wParam), static_cast<uint32_t>(lParam) & 0xFFFF);
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_PAINT:
    case WM_SIZE:
    case WM_ACTIVATE:
        Invalidate();
        break;
    case WM_CLOSE:
        // The window has no close box of its own; a close request of the window manager is
        // ignored, the window lives as long as the game.
        return 0;
    default:
        break;
    }
    if (m_invalid) Paint();
    return DefWindowProc(message, wParam, lParam);
}

void CDebugWnd::OnTimer(UINT id) {
    // The timer refreshes the listing only while the game's clock runs. Listing 16 is left out, so
    // it is redrawn only on input or a window message.
    if (id == m_nTimerId && m_sel.mode != 16 && g_Session.clockRunning) Invalidate();
}

void CDebugWnd::OnKeyDown(UINT key, uint32_t repeat) {
    // Acts only on a message that stands for exactly one key press; one that folds several repeats
    // together is dropped whole.
    if (repeat != 1) return;
    const uint32_t shipCount = g_FleetManager.GetShipCount();
    const uint32_t townCount = g_World.GetTownCount();
    bool handled = true;
    if (key == 'S' && (GetKeyState(VK_CONTROL) & 0x8000)) {
        // Ctrl+S: the window's picture, as the main window writes its own.
        WritePicture();
        return;
    }
    switch (key) {
    // The arrow keys move by 6 and the number pad by 1. Left and up raise the offsets, right and
    // down lower them, so both may go below zero.
    case VK_LEFT:
        m_sel.scrollX += 6;
        break;
    case VK_NUMPAD0 + 4:
        m_sel.scrollX += 1;
        break;
    case VK_RIGHT:
        m_sel.scrollX -= 6;
        break;
    case VK_NUMPAD0 + 6:
        m_sel.scrollX -= 1;
        break;
    case VK_UP:
        m_sel.scrollY += 6;
        break;
    case VK_NUMPAD0 + 8:
        m_sel.scrollY += 1;
        break;
    case VK_DOWN:
        m_sel.scrollY -= 6;
        break;
    case VK_NUMPAD0 + 2:
        m_sel.scrollY -= 1;
        break;
    // Steps through the ships of one owner. A nextOfOwner at or above the ship count ends the
    // chain, and the step then wraps to the owner's first ship. When the typed number names no
    // ship, the walk starts at merchant 0's first ship.
    case VK_MULTIPLY: {
        CShip* s = g_FleetManager.GetShip(m_sel.typedShip);
        if (!s) {
            CMerchant* m = g_World.merchantCount ? g_World.GetMerchant(0) : nullptr;
            if (m) m_sel.typedShip = m->firstShip;
        } else if (s->nextOfOwner < shipCount) {
            m_sel.typedShip = s->nextOfOwner;
        } else if (CMerchant* m =
                       s->owner < g_World.merchantCount ? g_World.GetMerchant(s->owner) : nullptr) {
            m_sel.typedShip = m->firstShip;
        }
        break;
    }
    // Jumps to the first ship of the next merchant who has one, where the multiply key stays with
    // the same owner.
    case VK_DIVIDE: {
        CShip* s = g_FleetManager.GetShip(m_sel.typedShip);
        const uint32_t merchants = g_World.merchantCount;
        if (!s) {
            CMerchant* m = merchants ? g_World.GetMerchant(0) : nullptr;
            if (m) m_sel.typedShip = m->firstShip;
        } else if (merchants > 0) {
            // One pass over the merchants at most: none with a ship leaves the number as it is.
            uint32_t owner = s->owner < merchants ? s->owner : 0;
            // The owner is advanced before it is tested, so the ship's own merchant comes last:
            // with 4 merchants and owner 2 the order is 3, 0, 1, 2. A firstShip at or above the
            // ship count means that merchant has none.
            for (uint32_t n = 0; n < merchants; ++n) {
                owner = (owner + 1) % merchants;
                const uint16_t first = g_World.GetMerchant(owner)->firstShip;
                if (first < shipCount) {
                    m_sel.typedShip = first;
                    break;
                }
            }
        }
        break;
    }
    case VK_ADD:
    case VK_OEM_PLUS:
        // Wraps at the end: with 24 towns, 23 is followed by 0. The count is checked first because
        // a remainder by zero is undefined.
        if (townCount) m_sel.town = static_cast<uint16_t>((m_sel.town + 1u) % townCount);
        break;
    case VK_SUBTRACT:
        if (townCount) m_sel.town = static_cast<uint16_t>(m_sel.town == 0 ? townCount - 1 : m_sel.town - 1);
        break;
    case VK_ESCAPE:
        // Elsewhere Escape only folds up an open menu; the other dialogs stay open and need their
        // own buttons.
        if (m_dialog == DIALOG_TOWN) {
            // Escape is the dialog's "alle".
            PressDialogButton("alle");
        } else {
            m_openPopup = -1;
        }
        break;
    default:
        if (key >= '0' && key <= '9') {
            // Appends the digit to the number typed so far: 12 and then 3 gives 123. A number that
            // reaches the ship count falls back to 0, so with 100 ships that 123 becomes 0 and the
            // next digit starts a new number.
            const uint16_t typed = static_cast<uint16_t>(m_sel.typedShip * 10u + (key - '0'));
            m_sel.typedShip = typed >= shipCount ? 0 : typed;
        } else {
            handled = false;
        }
        break;
    }
    if (handled) Invalidate();
}

// Carries out a menu entry. The enable state is worked out afresh here, so a greyed entry does
// nothing when clicked. Entries that name a listing switch the mode, some open a dialog, and
// whatever remains goes to RunDebugCommand with the current selection.
void CDebugWnd::OnCommand(uint32_t id) {
    const DebugSessionView session = Session();
    const DebugEnableState state = GetDebugEnableState(m_sel.town, session.merchant, session.networked);
    if (!IsDebugEntryEnabled(id, state)) return;
    const int32_t listing = GetDebugListingOfEntry(id);
    if (listing >= 0) {
        // The recount belongs to the choice of the listing, as painting repeats with the timer. In
        // a networked game it is skipped, but the listing is still shown.
        if (listing == 27 && !session.networked) RecountKontorBuildings();
        m_sel.mode = static_cast<uint16_t>(listing);
        Invalidate();
        return;
    }
    switch (id) {
    case ID_DEBUG_NEXT:
        // Cycles through modes 10 to 28. Modes 0 to 9 go to 10; 28 becomes 29, which
        // BuildDebugPage repairs to 10 at the next paint.
        m_sel.mode = m_sel.mode > 9 ? static_cast<uint16_t>(m_sel.mode + 1) : 10;
        Invalidate();
        return;
    case ID_DEBUG_TOWN:
        OpenDialog(DIALOG_TOWN);
        return;
    case ID_DEBUG_SHIP:
        OpenDialog(DIALOG_SHIP);
        return;
    case ID_DEBUG_CONVOY:
        OpenDialog(DIALOG_CONVOY);
        return;
    case ID_DEBUG_TIMEFLOW:
        // The tick box starts from the session's present setting each time the dialog opens.
        m_autosave = g_Session.autosaveAllowed != 0;
        OpenDialog(DIALOG_TIMEFLOW);
        return;
    case ID_DEBUG_KONTORTRADE:
        OpenDialog(DIALOG_KONTOR);
        return;
    case ID_DEBUG_TRADERINFO:
        OpenDialog(DIALOG_TRADER);
        return;
    default:
        break;
    }
    DebugCommandContext context;
    context.town = m_sel.town;
    context.ship = m_sel.ship;
    context.merchant = session.merchant;
    context.networked = session.networked;
    RunDebugCommand(id, context);
}

// Sets up a dialog from a clean state. m_dialog has to be set before the rows are filled, since
// FillTraderRows and FillKontorRows do nothing unless their own dialog is the current one.
void CDebugWnd::OpenDialog(DialogKind kind) {
    const DebugSessionView session = Session();
    m_dialog = kind;
    m_allTowns = false;
    m_choice = DebugChoice();
    if (kind == DIALOG_TOWN) {
        CMerchant* m =
            session.merchant < g_World.merchantCount ? g_World.GetMerchant(session.merchant) : nullptr;
        // Without a valid local merchant, a mask with the low 24 bits set stands in for the
        // merchant's own.
        m_choice = BuildTownChoice(m ? m->GetTownMask() : 0xFFFFFFu, m_sel.town, false);
    } else if (kind == DIALOG_SHIP) {
        m_choice = BuildShipChoice(0, session.merchant, 0xFFFF, 0xFFFF);
        // A cancelled ship choice takes the dialog back before it is ever drawn.
        if (m_choice.cancelled) m_dialog = DIALOG_NONE;
    } else if (kind == DIALOG_CONVOY) {
        m_choice = BuildShipChoice(2, session.merchant, 0xFFFF, 0xFFFF);
    } else if (kind == DIALOG_TRADER) {
        m_trader = 0;
        m_traderShip = 0xFFFF;
        m_traderKontor = 0xFFFF;
        FillTraderRows();
    } else if (kind == DIALOG_KONTOR) {
        // If the trade cannot be opened, the dialog is dropped and the fill below returns at once,
        // leaving m_choice empty.
        if (!m_kontorTrade.Open(m_sel.town, session.merchant)) m_dialog = DIALOG_NONE;
        FillKontorRows();
    }
    Invalidate();
}

// Handles a click on a row. Rows outside the list are ignored. In the trader dialog a click
// refills the list in place of marking a row; elsewhere it only marks the row, and a button takes
// it over later.
void CDebugWnd::SelectChoiceRow(int32_t row) {
    if (row < 0 || row >= static_cast<int32_t>(m_choice.rows.size())) return;
    if (m_dialog == DIALOG_TRADER) {
        // Ship rows show that ship's details, kontor rows that kontor's goods and slots.
        const uint32_t data = m_choice.rows[static_cast<size_t>(row)].data;
        // The row's data tells its kind: a value below the ship count is a ship index, one with
        // the kDebugKontorRow bit carries a kontor index in its low 16 bits. 0xFFFFFFFF has every
        // bit set, so it must be ruled out before that bit is tested.
        if (data < g_FleetManager.GetShipCount()) {
            m_traderShip = static_cast<uint16_t>(data);
            FillTraderRows();
        } else if (data != 0xFFFFFFFFu && (data & kDebugKontorRow)) {
            m_traderKontor = static_cast<uint16_t>(data & 0xFFFF);
            FillTraderRows();
        }
        Invalidate();
        return;
    }
    m_choice.selected = row;
    Invalidate();
}

// Buttons are recognised by their text, which must match DialogButtons byte for byte, umlauts in
// code page 1252 included. A label changed in one place only would leave its button without
// effect.
void CDebugWnd::PressDialogButton(const char* button) {
    const std::string b = button ? button : "";
    switch (m_dialog) {
    case DIALOG_TOWN:
        if (b == "alle") {
            m_allTowns = true;
            // Only refills the list with the wider choice; the dialog stays open and the town
            // changes with "OK".
            m_choice = BuildTownChoice(0, m_sel.town, true);
        } else if (b == "OK") {
            m_sel.town = TownOfChoice(m_choice);
            CloseDialog();
        }
        break;
    case DIALOG_SHIP:
    case DIALOG_CONVOY:
        if (b == "ausw\xE4hlen") {
            const uint16_t index = IndexOfChoice(m_choice);
            if (m_dialog == DIALOG_SHIP) {
                // Ship and convoy exclude each other: choosing one clears the other.
                m_sel.ship = index;
                m_sel.convoy = kDebugNone;
            } else {
                m_sel.convoy = index;
                m_sel.ship = kDebugNone;
            }
            CloseDialog();
        } else if (b == "Abbruch") {
            CloseDialog();
        }
        break;
    case DIALOG_TRADER:
        if (b == "<<" || b == ">>") {
            // The chosen ship and kontor belong to the trader being left, so both are cleared
            // before the rows are built for the new one.
            m_trader = StepTrader(m_trader, b == "<<" ? -1 : 1);
            m_traderShip = 0xFFFF;
            m_traderKontor = 0xFFFF;
            FillTraderRows();
        }
        // The literal is split because 'e' is a hexadecimal digit: written in one piece, the
        // escape would run on as \xDFE. Labels such as "f\xFCr" need no split, as 'r' is not such
        // a digit.
        if (b == "Schlie\xDF"
                 "en")
            CloseDialog();
        break;
    case DIALOG_KONTOR:
        if (b == "<<" || b == ">>") m_kontorTrade.Step(b == "<<" ? -1 : 1);
        if (b == "Verkaufen f\xFCr" || b == "Kaufen f\xFCr") m_kontorTrade.SetBuying(b == "Kaufen f\xFCr");
        if (b == "Preis -10" || b == "Preis +10") m_kontorTrade.AdjustPrice(b == "Preis -10" ? -10 : 10);
        if (b == "Menge -1" || b == "Menge +1") m_kontorTrade.AdjustLimit(b == "Menge -1" ? -1 : 1);
        // Closing drops a change that no step to another good has sent.
        if (b == "Schlie\xDF"
                 "en")
            CloseDialog();
        // The rows are copies of the trade's texts, so they are made anew after each button. Once
        // another dialog kind or none is current, this does nothing.
        FillKontorRows();
        break;
    case DIALOG_TIMEFLOW:
        if (b == "Pause") {
            // Read before the command is sent, so the answer is the state the user saw. "Pause"
            // sends the command in either case but closes the dialog only if the clock was
            // running.
            const bool running = g_Session.clockRunning != 0;
            g_Session.SendCommand(MakeClockOffMessage());
            if (running) CloseDialog();
        } else if (b == "Normal" || b == "Vorlauf") {
            // "Normal" passes 0 and "Vorlauf" 1. This is also the point where the Autosave tick
            // leaves the dialog; "Pause" and "Abbruch" do not send it.
            g_Session.SendCommand(
                MakeTimeFlowMessage(0xFFFFFFFFu, 0xFFFFFFFFu, b == "Normal" ? 0 : 1, m_autosave ? 1 : 0));
            CloseDialog();
        } else if (b == "Autosave") {
            m_autosave = !m_autosave;
        } else if (b == "Abbruch") {
            CloseDialog();
        }
        break;
    default:
        break;
    }
    Invalidate();
}

// The order here is the order on screen, five to a row: in the kontor dialog "Preis -10" has index
// 5 and so opens the second row. A dialog without buttons gets an empty list.
std::vector<const char*> CDebugWnd::DialogButtons() const {
    switch (m_dialog) {
    case DIALOG_TOWN:
        return {"OK", "alle"};
    case DIALOG_SHIP:
    case DIALOG_CONVOY:
        return {"ausw\xE4hlen", "Abbruch"};
    case DIALOG_TIMEFLOW:
        return {"Pause", "Vorlauf", "Normal", "Autosave", "Abbruch"};
    case DIALOG_TRADER:
        return {"<<", ">>",
                "Schlie\xDF"
                "en"};
    case DIALOG_KONTOR:
        return {"<<",
                ">>",
                "Verkaufen f\xFCr",
                "Kaufen f\xFCr",
                "Schlie\xDF"
                "en",
                "Preis -10",
                "Preis +10",
                "Menge -1",
                "Menge +1"};
    default:
        return {};
    }
}

void CDebugWnd::FillTraderRows() {
    if (m_dialog != DIALOG_TRADER) return;
    m_choice = BuildTraderInfo(m_trader, m_traderShip, m_traderKontor);
}

void CDebugWnd::FillKontorRows() {
    if (m_dialog != DIALOG_KONTOR) return;
    m_choice = DebugChoice();
    for (const std::string& text : m_kontorTrade.Texts())
        m_choice.rows.push_back({text, 0});
}

// The box grows with its content, up to 30 rows; button rows are rounded up, with room for at
// least one. 24 rows and 2 buttons give 30 + 432 + 32 + 8 = 502 pixels; 9 buttons need (9 + 4) / 5
// = 2 button rows.
DebugRect CDebugWnd::DialogRect() const {
    const int32_t rows = static_cast<int32_t>(m_choice.rows.size());
    const int32_t buttonRows = (static_cast<int32_t>(DialogButtons().size()) + 4) / 5;
    const int32_t height = 30 + kDialogRowHeight * std::min(rows, 30) + 32 * std::max(buttonRows, 1) + 8;
    return DebugRect{40, kDebugMenuBarHeight + 30, 40 + 560, kDebugMenuBarHeight + 30 + height};
}

// The first row starts 26 pixels down, clear of the title strip, which ends at 21.
DebugRect CDebugWnd::DialogRowRect(int32_t row) const {
    const DebugRect d = DialogRect();
    const int32_t top = d.top + 26 + kDialogRowHeight * row;
    return DebugRect{d.left + 8, top, d.right - 8, top + kDialogRowHeight};
}

// Places a button by its index. Button 7 lands in column 2 of the second row, 208 pixels from the
// box's left edge. The limit of 30 rows must agree with DialogRect, or the buttons would leave the
// box.
DebugRect CDebugWnd::DialogButtonRect(int32_t button) const {
    const DebugRect d = DialogRect();
    const int32_t rows = static_cast<int32_t>(m_choice.rows.size());
    const int32_t left = d.left + 8 + (kDialogButtonWidth + 10) * (button % 5);
    const int32_t top = d.top + 30 + kDialogRowHeight * std::min(rows, 30) + 32 * (button / 5) + 4;
    return DebugRect{left, top, left + kDialogButtonWidth, top + 22};
}

// A click goes to the menu bar first, then to an open menu, then to the dialog. An open menu uses
// up the click even when it misses every entry, so clicking beside it just closes it.
void CDebugWnd::OnLButtonDown(int32_t x, int32_t y) {
    if (y < kDebugMenuBarHeight) {
        for (uint32_t p = 0; p < kDebugPopupCount; ++p)
            if (GetDebugMenuTitleRect(p).Contains(x, y)) {
                // A second click on the open menu's title closes it.
                m_openPopup = m_openPopup == static_cast<int32_t>(p) ? -1 : static_cast<int32_t>(p);
                Invalidate();
                return;
            }
        m_openPopup = -1;
        Invalidate();
        return;
    }
    if (m_openPopup >= 0) {
        const DebugPopup& popup = g_DebugPopups[m_openPopup];
        // The index is kept because m_openPopup is reset before the entries are searched.
        const uint32_t chosen = static_cast<uint32_t>(m_openPopup);
        m_openPopup = -1;
        Invalidate();
        for (uint32_t e = 0; e < popup.count; ++e)
            if (GetDebugMenuEntryRect(chosen, e).Contains(x, y)) {
                // Id 0 marks a separator. While a dialog is open, menu entries have no effect, so
                // one dialog cannot replace another.
                if (popup.entries[e].id != 0 && m_dialog == DIALOG_NONE) OnCommand(popup.entries[e].id);
                return;
            }
        return;
    }
    if (m_dialog != DIALOG_NONE) {
        for (int32_t r = 0; r < static_cast<int32_t>(m_choice.rows.size()) && r < 30; ++r)
            if (DialogRowRect(r).Contains(x, y)) {
                SelectChoiceRow(r);
                // Stops at once, as the selection may have replaced the rows the loop runs over.
                return;
            }
        const std::vector<const char*> buttons = DialogButtons();
        for (size_t b = 0; b < buttons.size(); ++b)
            if (DialogButtonRect(static_cast<int32_t>(b)).Contains(x, y)) {
                PressDialogButton(buttons[b]);
                return;
            }
    }
}

// Gives a texture of the wanted size, reusing the present one while the size is unchanged. If
// creation fails, the stored size goes to 0 and the result is false, so Paint gives up and a later
// paint tries again.
bool CDebugWnd::EnsureSurface(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    if (m_surface && width == m_surfaceWidth && height == m_surfaceHeight) return true;
    if (m_surface) ryn_FreeTexture(m_surface);
    m_surface = ryn_CreateTexture(width, height, 1);
    m_surfaceWidth = m_surface ? width : 0;
    m_surfaceHeight = m_surface ? height : 0;
    return m_surface != 0;
}

void CDebugWnd::Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    ryn_SetConstantColor(colour);
    ryn_FillSolidRect(x, y, w, h);
}

// The border lies inside the rectangle: right and bottom are the first pixels outside, hence the
// -1.
void CDebugWnd::Frame(const DebugRect& r, uint32_t colour) {
    Fill(r.left, r.top, r.right - r.left, 1, colour);
    Fill(r.left, r.bottom - 1, r.right - r.left, 1, colour);
    Fill(r.left, r.top, 1, r.bottom - r.top, colour);
    Fill(r.right - 1, r.top, 1, r.bottom - r.top, colour);
}

void CDebugWnd::DrawString(int32_t x, int32_t y, const std::string& text, uint32_t colour) {
    const CRynFont* font = GetFont(kFontNumber);
    if (!font || !m_surface) return;
    ryn_SetConstantColor(colour);
    font->DrawText(static_cast<int32_t>(m_surface), x, y, text.c_str(), RYN_TEXT_LEFT);
}

void CDebugWnd::DrawMenu(int32_t width) {
    Fill(0, 0, width, kDebugMenuBarHeight, kMenuBar);
    for (uint32_t p = 0; p < kDebugPopupCount; ++p) {
        const DebugRect r = GetDebugMenuTitleRect(p);
        if (static_cast<int32_t>(p) == m_openPopup)
            Fill(r.left, r.top, r.right - r.left, r.bottom - r.top, kHighlight);
        DrawString(r.left + 6, 3, MenuLabel(g_DebugPopups[p].title),
                   static_cast<int32_t>(p) == m_openPopup ? kWhite : kText);
    }
    if (m_openPopup < 0) return;
    const DebugSessionView session = Session();
    // Worked out at each drawing, so the grey entries follow the selected town.
    const DebugEnableState state = GetDebugEnableState(m_sel.town, session.merchant, session.networked);
    const DebugPopup& popup = g_DebugPopups[m_openPopup];
    const DebugRect first = GetDebugMenuEntryRect(static_cast<uint32_t>(m_openPopup), 0);
    // Needs a popup with at least one entry, since the last row is found from count - 1.
    const DebugRect last = GetDebugMenuEntryRect(static_cast<uint32_t>(m_openPopup), popup.count - 1);
    Fill(first.left, first.top, first.right - first.left, last.bottom - first.top, kWhite);
    Frame(DebugRect{first.left, first.top, first.right, last.bottom}, kText);
    for (uint32_t e = 0; e < popup.count; ++e) {
        const DebugRect r = GetDebugMenuEntryRect(static_cast<uint32_t>(m_openPopup), e);
        if (popup.entries[e].id == 0) {
            Fill(r.left + 4, r.CentreY(), r.right - r.left - 8, 1, kGreyText);
            continue;
        }
        const bool enabled = IsDebugEntryEnabled(popup.entries[e].id, state);
        DrawString(r.left + 10, r.top + 2, MenuLabel(popup.entries[e].text), enabled ? kText : kGreyText);
    }
}

void CDebugWnd::DrawDialog() {
    if (m_dialog == DIALOG_NONE) return;
    // Indexed by the DialogKind value, so the order must follow that enumeration and a new kind
    // needs its title here.
    const char* titles[] = {
        "",         "Auswahl der angezeigten Stadt",    "Schiff selektieren",     "Schiff selektieren",
        "Optionen", "automatischer Handel des Kontors", "H\xE4ndlerinformationen"};
    const DebugRect d = DialogRect();
    Fill(d.left, d.top, d.right - d.left, d.bottom - d.top, kBackground);
    Frame(d, kText);
    Fill(d.left + 1, d.top + 1, d.right - d.left - 2, 20, kHighlight);
    DrawString(d.left + 8, d.top + 4, titles[m_dialog], kWhite);
    for (int32_t r = 0; r < static_cast<int32_t>(m_choice.rows.size()) && r < 30; ++r) {
        const DebugRect rr = DialogRowRect(r);
        // The kontor rows are plain text and not a choice, so none is highlighted whatever
        // m_choice.selected holds.
        const bool selected = r == m_choice.selected && m_dialog != DIALOG_KONTOR;
        if (selected) Fill(rr.left, rr.top, rr.right - rr.left, rr.bottom - rr.top, kHighlight);
        DrawString(rr.left + 4, rr.top + 2, m_choice.rows[static_cast<size_t>(r)].text,
                   selected ? kWhite : kText);
    }
    const std::vector<const char*> buttons = DialogButtons();
    for (size_t b = 0; b < buttons.size(); ++b) {
        const DebugRect br = DialogButtonRect(static_cast<int32_t>(b));
        Fill(br.left, br.top, br.right - br.left, br.bottom - br.top, kMenuBar);
        Frame(br, kText);
        std::string label = buttons[b];
        // The tick is added to a copy for display; a press still passes the bare "Autosave" that
        // PressDialogButton compares with.
        if (label == "Autosave") label = (m_autosave ? "[x] " : "[ ] ") + label;
        DrawString(br.left + 6, br.top + 4, label, kText);
    }
}

// Page coordinates start below the menu bar, so its height is added to every y. Items that begin
// past the right or lower edge are skipped; those scrolled up under the bar are covered by
// DrawMenu afterwards.
void CDebugWnd::DrawPage(int32_t width, int32_t height) {
    Fill(0, 0, width, height, kBackground);
    for (const DebugTextItem& item : m_page.items)
        if (item.y + kDebugMenuBarHeight < height && item.x < width)
            DrawString(item.x, item.y + kDebugMenuBarHeight, item.text, kText);
    // The colour must be set again for the lines: with no items drawn, it would still be the
    // background's from the fill above.
    ryn_SetConstantColor(kText);
    for (const DebugLine& l : m_page.lines)
        ryn_DrawLine(static_cast<float>(l.x1), static_cast<float>(l.y1 + kDebugMenuBarHeight),
                     static_cast<float>(l.x2), static_cast<float>(l.y2 + kDebugMenuBarHeight));
}

// Rebuilds and presents the whole picture. The flag is cleared first, so a request made while
// painting is kept for the next message. Building the page may also correct m_sel, such as a mode
// above 28, and that happens even when no surface can be had.
void CDebugWnd::Paint() {
    m_invalid = false;
    m_page = DebugPage();
    BuildDebugPage(m_sel, Session(), m_page);
    RECT client{};
    GetClientRect(&client);
    // A client size of 0 falls back to 1100x800, the largest size Open asks for.
    const int32_t width = client.right > 0 ? client.right : 1100;
    const int32_t height = client.bottom > 0 ? client.bottom : 800;
    if (!EnsureSurface(width, height)) return;
    // The game's drawing state stays as it was: this window draws between the game's frames.
    const int32_t dest = ryn_SetRenderDest(static_cast<int32_t>(m_surface));
    const uint32_t blend = ryn_SetBlendMode(RYN_BLEND_NORMAL);
    const uint32_t colour = ryn_GetConstantColor();
    // Setting a font returns the previous one, so font 0 is set briefly just to learn the current
    // one, which is put back at once.
    const uint32_t font = ryn_SetFont(0);
    ryn_SetFont(font);
    DrawPage(width, height);
    DrawMenu(width);
    DrawDialog();
    // The saved state is put back before the pixels are read, so the game's next frame draws to
    // its own target again.
    ryn_SetFont(font);
    ryn_SetConstantColor(colour);
    ryn_SetBlendMode(blend);
    ryn_SetRenderDest(dest);
    RynLockInfo info{};
    if (ryn_LockTexture(static_cast<int32_t>(m_surface), &info) && info.pixels) {
        PresentPixels(info.pixels, info.width, info.height, info.pitch);
        ryn_UnlockTexture(static_cast<int32_t>(m_surface));
    }
}

// Saves the picture as last painted under the first free number from 0000 to 9999; with 0000 and
// 0002 present it takes 0001. Returns false before the first paint, when saving fails or when
// every number is taken. The result of mkdir is not needed: the directory usually exists already,
// and if it cannot be made the save fails.
bool CDebugWnd::WritePicture() {
    if (!m_surface) return false;
    ::mkdir("grabs", 0755);
    for (int32_t i = 0; i < 10000; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "grabs/debug%04d.png", i);
        struct stat st {};
        // A stat that succeeds means the name is in use, so existing pictures are not overwritten.
        if (::stat(name, &st) == 0) continue;
        return ryn_SaveTexture(m_surface, name) != 0;
    }
    return false;
}

CDebugWnd* GetDebugWnd() {
    return g_debugWnd;
}

// Creates the window on the first call; later calls return the same one without opening it again
// or changing the window order. The pointer is set before Open runs, so GetDebugWnd already finds
// the window during its first messages.
CDebugWnd* OpenDebugWnd() {
    if (g_debugWnd) return g_debugWnd;
    g_debugWnd = new CDebugWnd();
    g_debugWnd->Open();
    // The game keeps the front and the keys; the debug window stands beside it until clicked.
    if (HWND main = GetMainWnd())
        if (main != g_debugWnd) main->BringToTop();
    return g_debugWnd;
}

void CloseDebugWnd() {
    // Deleting null does nothing, so this may be called without an open window.
    delete g_debugWnd;
    g_debugWnd = nullptr;
}
