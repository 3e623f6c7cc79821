/*
 * Runs the naming of one ship from proposal to posted command. Open computes a free name, puts it
 * in the edit box and attaches the controls to the hub; Update polls the two buttons, and both end
 * in Close, which sends m_name. The tile map doubles as the sign that the dialog is open: Open,
 * Update, Close, Draw and the destructor test it. m_ship and m_name must therefore be final before
 * Close runs.
 */
#include "gamescreen/ShipNamingDialog.h"

#include <cstdio>
#include <cstring>

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextBlock.h"
#include "commands/GameSettings.h"
#include "commands/Session.h"
#include "commands/handlers/ShipCommands.h"
#include "fleet/FleetManager.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/ParchmentDrawing.h"
#include "gamescreen/TextBlockView.h"
#include "gamescreen/TextEntryParchment.h"
#include "townview/LightningView.h"
#include "world/World.h"

namespace {

constexpr int32_t kNameButtonTemplate = 4;
constexpr int32_t kButtonInset = 20;
constexpr int32_t kTextInset = 16;

// Besides the three named states, every state from SHIP_SHORT_FORM upward is left out, so the
// order of the state values matters here.
bool CountsForNames(const CShip& s) {
    return s.state != SHIP_BUILDING && s.state != SHIP_LOST && s.state != SHIP_WEATHER &&
           s.state < SHIP_SHORT_FORM;
}

std::string NameOf(const CShip& s) {
    // The name may fill its whole field without a terminating zero, so the length is bounded by
    // the field size.
    return std::string(s.name, strnlen(s.name, SHIP_NAME_SIZE));
}

} // namespace

CShipNamingDialog::CShipNamingDialog() = default;

CShipNamingDialog::~CShipNamingDialog() {
    // Going away is no naming: nothing is posted.
    if (HasTileMap()) {
        // The base version is called by name because this class's own Close would send the
        // commands.
        CDialogBG::Close();
        RemoveControls();
    }
}

const char* CShipNamingDialog::QuestionFor(uint8_t type) {
    // Indexed directly by ship type, so the order of the strings must follow the type numbers 0 to
    // 3.
    static const char* const kQuestions[4] = {
        "\\c\\f1_By what name do you want your new snaikka to be known as?",
        "\\c\\f1_By what name do you want your new crayer to be known as?",
        "\\c\\f1_By what name do you want your new cog to be known as?",
        "\\c\\f1_By what name do you want your new hulk to be known as?",
    };
    return type < 4 ? kQuestions[type] : "";
}

// If ship "Adler" meets others called "Adler" and "Adler 2", the proposal goes from "Adler"
// through "Adler 2" to "Adler 3". An unknown ship gets an empty name.
std::string CShipNamingDialog::ProposeName(uint16_t ship) {
    const CShip* own = g_FleetManager.GetShip(ship);
    if (!own) return std::string();
    const std::string base = NameOf(*own);
    std::string proposal = base;
    const uint16_t count = g_FleetManager.GetShipCount();
    // Every clash moves n on and starts the scan again; at most one clash per other ship, so
    // this ends.
    for (int32_t n = 1;;) {
        // Each new proposal is checked against all ships again, since one already passed may bear
        // the new name.
        bool clash = false;
        for (uint16_t i = 0; i < count; ++i) {
            if (i == ship) continue;
            const CShip* other = g_FleetManager.GetShip(i);
            if (!other || !CountsForNames(*other)) continue;
            if (NameOf(*other) == proposal) {
                clash = true;
                break;
            }
        }
        if (!clash) return proposal;
        ++n;
        char text[64];
        // Built from the unchanged base, so numbers do not pile up as in "Adler 2 3".
        std::snprintf(text, sizeof text, "%s %d", base.c_str(), n);
        proposal = text;
    }
}

bool CShipNamingDialog::Load(const char* file, int32_t number) {
    m_close.Load("./scripts/buttons.ini", 5);
    m_nameButton.Load("./scripts/buttons.ini", kNameButtonTemplate);
    (void)number;
    m_edit.Load(file, 0);
    // The box is given the address of a member of this dialog, so the entry must stay in place
    // while the box uses it.
    m_edit.SetUserData(&m_entry);
    m_close.SetVisible(false);
    m_nameButton.SetVisible(false);
    m_edit.SetVisible(false);
    SetVisible(false);
    return true;
}

void CShipNamingDialog::Open(int32_t ship) {
    // Must come before m_ship is overwritten: closing an open dialog posts the name of the ship it
    // was opened for.
    if (HasTileMap()) Close();
    const int32_t T = g_DialogStyle.tileSize;
    int32_t vw = 0, vh = 0, vy = 0;
    if (g_pLightningView) {
        vw = g_pLightningView->GetWidth();
        vh = g_pLightningView->GetHeight();
        vy = g_pLightningView->GetY();
    }
    // The parchment is 8 by 5 tiles, centred on the town view instead of the display. With tiles
    // of 32 it measures 256 by 160; in a view 800 by 400 starting at y 20 its corner is (272,
    // 140).
    const int32_t W = 8 * T;
    const int32_t H = 5 * T;
    const Point3 origin{(vw - W) / 2, vy + (vh - H) / 2, kFixedParchmentDepth};
    m_ship = ship;
    m_hub = ParchmentHubScreen();
    CDrawable::SetPosition(origin);
    CDrawable::SetSize(W, H, 0);
    if (m_hub) m_hub->AddChild(this);
    BuildTileMap(W, H, kDialogStylePlain);
    SetVisible(true);
    CParchmentBase::Open();

    // Both buttons share this top edge, which is derived from the close button's height.
    const int32_t rowY = origin.y + H - kButtonInset - m_close.GetHeight();
    m_close.CDrawable::SetPosition(
        Point3{origin.x + W - kButtonInset - m_close.GetWidth(), rowY, kFixedParchmentDepth});
    m_nameButton.SetText("Name");
    m_nameButton.CDrawable::SetPosition(
        Point3{origin.x + (W - m_nameButton.GetWidth()) / 2, rowY, kFixedParchmentDepth});
    for (CQuorlenButton* b : {&m_close, &m_nameButton}) {
        b->Enable(true);
        b->SetVisible(true);
        if (m_hub) m_hub->AddChild(b);
    }

    // ProposeName takes 16 bits; without the range check 65536 would wrap round to ship 0.
    m_name = ship >= 0 && ship <= 0xFFFF ? ProposeName(static_cast<uint16_t>(ship)) : std::string();
    // Four pixels more than the font; the cursor below takes them off again and so is as tall as
    // the font. A font of 14 gives a box of 18 and a cursor of 14.
    const int32_t editHeight = ParchmentFontHeight(0) + 4;
    m_edit.SetFont(0);
    m_edit.maxWidth = kNamingEditWidth;
    m_edit.SetAllowedChars(kSaveNameChars);
    m_edit.SetSize(kNamingEditWidth, editHeight, 0);
    m_edit.CDrawable::SetPosition(
        Point3{origin.x + (W - kNamingEditWidth) / 2, origin.y + (H - editHeight) / 2, kFixedParchmentDepth});
    m_edit.SetCursorColor(0xff000000u);
    m_edit.SetCursorSize(2, editHeight - 4);
    m_edit.SetText(m_name.c_str());
    m_edit.SetVisible(true);
    if (m_hub) {
        m_hub->AddChild(&m_edit);
        m_hub->SetFocusChild(&m_edit);
    }
    Invalidate();
}

void CShipNamingDialog::Update() {
    if (!HasTileMap()) return;
    // Closing this way leaves m_name alone, so the proposal made by Open is posted, and edits in
    // the box are dropped.
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    if (m_nameButton.WasClicked()) {
        const CString& text = m_edit.GetText();
        // Copied before Close, because Close sends m_name and does not look at the edit box.
        m_name = static_cast<const char*>(text);
        Close();
    }
}

// Covers the hub remembered by Open and the screen active now, which may differ. When they are the
// same the removals run twice, so RemoveChild has to accept a child that is already gone.
void CShipNamingDialog::RemoveControls() {
    for (CScreen* screen : {m_hub, g_ScreenList.GetActiveScreen()}) {
        if (!screen) continue;
        screen->RemoveChild(&m_close);
        screen->RemoveChild(&m_nameButton);
        screen->RemoveChild(&m_edit);
        screen->RemoveChild(this);
    }
}

// Also works on a dialog that is not open: the controls are hidden and detached, but no command is
// sent.
void CShipNamingDialog::Close() {
    m_close.SetVisible(false);
    m_nameButton.SetVisible(false);
    m_edit.SetVisible(false);
    m_edit.KillFocus();
    // Read before the base class closes, because the decision to post further down depends on the
    // state at entry.
    const bool wasOpen = HasTileMap();
    if (wasOpen) {
        g_ScreenList.InvalidateRect(GetScreenRect());
        CDialogBG::Close();
    }
    RemoveControls();
    // Cleared only after RemoveControls, which still needs it.
    m_hub = nullptr;
    SetVisible(false);
    if (!wasOpen) return;

    // Without a valid local merchant or ship the name is not sent, yet the time command below is
    // still considered.
    if (g_Session.localMerchantIndex < g_World.merchantCount && m_ship >= 0) {
        // One name can take several commands; they go out in the order in which they were made.
        for (const GameCommand& c : MakeShipNameCommands(static_cast<uint32_t>(m_ship), m_name))
            g_Session.SendCommand(c);
    }
    // The single-player kinds stopped the clock for the launch video; this lets it run on.
    if (g_GameSettings.gameKind >= 3)
        g_Session.SendCommand(
            MakeTimeFlowMessage(TIME_FLOW_KEEP, TIME_FLOW_KEEP, TIME_FLOW_KEEP, TIME_FLOW_KEEP));
}

void CShipNamingDialog::Reset() {
    m_close.Init();
    m_nameButton.Init();
    m_edit.Init();
    // Frees the map directly and not through Close, so resetting posts no name.
    FreeTileMap();
}

void CShipNamingDialog::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t /*z*/) {
    if (!IsVisible() || !HasTileMap()) return;
    const int32_t px = ox + m_pos.x;
    const int32_t py = oy + m_pos.y;
    DrawBackground(Point3{px, py, 0});
    const CShip* s =
        m_ship >= 0 && m_ship <= 0xFFFF ? g_FleetManager.GetShip(static_cast<uint16_t>(m_ship)) : nullptr;
    // The ship is looked up on each draw. If it is gone, the background stands without a question.
    if (!s) return;
    CTextBlockView view;
    (void)dest;
    // The inset is taken off on both sides: a parchment 256 wide leaves 224 for the text. An
    // unknown ship type yields an empty question, for which the view draws nothing.
    view.Draw(QuestionFor(s->type), px + kTextInset, py + kTextInset, m_size.x - 2 * kTextInset,
              kParchmentInk);
}
