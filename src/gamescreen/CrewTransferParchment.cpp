/*
 * Shows two ships of the local merchant side by side and turns clicks on the arrow buttons between
 * them into game commands. Open checks the pair, puts the controls on the hub screen and keeps the
 * ships as indexes, which later methods look up afresh. Update runs once per frame: it closes the
 * parchment when the pair no longer qualifies, asks for a redraw when crew marks or captain ages
 * changed, refreshes the arrows and sends at most one command. Nothing here writes to the ships,
 * so a click shows its result only after the command has been carried out.
 */
#include "gamescreen/CrewTransferParchment.h"

#include <cstdio>

#include "2DLib/FormatPositional.h"
#include "2DLib/IniCache.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "commands/Session.h"
#include "commands/handlers/ShipCommands.h"
#include "fleet/FleetManager.h"
#include "gamescreen/DialogParchment.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/ParchmentDrawing.h"
#include "world/NameLists.h"
#include "world/Shipyard.h"
#include "world/World.h"

namespace {

// The caption template the arrows are copied from.
constexpr int32_t kArrowTemplate = 0;
// Free load a weapon needs (each unit weighs ten).
constexpr int32_t kWeaponLoad = 9;

// Null for an unknown index and for a ship whose state is SHIP_SHORT_FORM or beyond, so one null
// check covers both cases.
CShip* ShipAt(uint16_t index) {
    CShip* s = g_FleetManager.GetShip(index);
    return s && s->state < SHIP_SHORT_FORM ? s : nullptr;
}

bool LiesInTown(const CShip& s) {
    return s.state == SHIP_IDLE || s.state == SHIP_WAITING;
}

// A null result is treated throughout as a ship without a captain.
const PersonRecord* CaptainRecord(const CShip& s) {
    return g_FleetManager.GetPerson(s.captain);
}

// Asked on a copy: the ship's own routines update its derived fields, which a screen must
// never do to the game state.
int32_t FreeLoad(const CShip& s) {
    CShip copy = s;
    return copy.RecalcLoad();
}

int32_t Hireable(const CShip& s) {
    CShip copy = s;
    return copy.HireableSailors();
}

// Whole years, rounded down: 1000000 ticks after birth give 1000000 / 93440 = 10. All bits set
// stands for no captain, so a captain arriving or leaving also counts as a change of age in
// Update.
uint32_t CaptainAge(const CShip* s) {
    const PersonRecord* p = s ? CaptainRecord(*s) : nullptr;
    if (!p) return 0xFFFFFFFFu;
    return (g_World.tick - p->birthTick) / kTicksPerYear;
}

} // namespace

CCrewTransferParchment::CCrewTransferParchment() = default;

CCrewTransferParchment::~CCrewTransferParchment() {
    if (HasTileMap()) Close();
}

// Reads the icon ids and prepares the buttons, which stay hidden until Open places them.
bool CCrewTransferParchment::Load(const char* file, int32_t number) {
    char section[32];
    FormatPositional(section, sizeof section, "CrewTrans%u", static_cast<uint32_t>(number));
    m_weaponIcon = g_IniCache.GetInt(section, "WaffenTexID", 0, file);
    m_crewIcon = g_IniCache.GetInt(section, "CrewTexID", 0, file);
    m_bonusIcon = g_IniCache.GetInt(section, "BonusTexID", 0, file);
    for (int32_t i = 0; i < kCrewTransferButtons; ++i) {
        g_DialogButtons[kArrowTemplate].CopyTo(m_buttons[i]);
        // Even indexes form the left column, pointing towards ship A, and odd ones the right; Open
        // relies on the same parity.
        m_buttons[i].SetText(i % 2 == 0 ? "<" : ">");
        // Only the captain's left arrow is a plain button; the others repeat while held.
        m_buttons[i].SetType(i == kCaptainToA ? kButtonNormal : kButtonPermanent);
        m_buttons[i].SetVisible(false);
    }
    g_DialogButtons[kCloseButtonTemplate].CopyTo(m_close);
    m_close.SetVisible(false);
    SetVisible(false);
    return true;
}

// All conditions are tested before anything changes, so a refused request leaves the parchments
// already on screen alone.
void CCrewTransferParchment::Open(uint16_t shipA, uint16_t shipB) {
    if (IsVisible() || shipA == shipB) return;
    const CShip* a = ShipAt(shipA);
    const CShip* b = ShipAt(shipB);
    if (!a || !b || !LiesInTown(*a) || !LiesInTown(*b) || a->currentTown != b->currentTown) return;
    const uint16_t local = g_Session.localMerchantIndex;
    if (local >= g_World.merchantCount || a->owner != local || b->owner != local) return;

    CParchmentBase::CloseAll(false);
    m_shipA = shipA;
    m_shipB = shipB;
    m_ageA = CaptainAge(a);
    m_ageB = CaptainAge(b);
    // Kept as a member because RemoveControls must later detach the buttons from this same screen.
    m_hub = ParchmentHubScreen();
    const Point3 origin =
        ShowCentredParchment(*this, m_close, m_hub, kCrewTransferWidth, kCrewTransferHeight);
    CParchmentBase::Open();

    const int32_t T = g_DialogStyle.tileSize;
    // The arrows stand 8 pixels either side of the centre line. With a tile size of 32, the rows
    // start 80, 118 and 156 pixels below the origin; Draw steps by the same T + 6, and the two
    // must change together.
    const int32_t X = origin.x + kCrewTransferWidth / 2;
    for (int32_t i = 0; i < kCrewTransferButtons; ++i) {
        CQuorlenButton& button = m_buttons[i];
        const int32_t row = i / 2;
        const int32_t x = i % 2 == 0 ? X - button.GetWidth() - 8 : X + 8;
        const int32_t y = origin.y + T / 2 + 2 * T + row * (T + 6);
        button.CDrawable::SetPosition(Point3{x, y, kFixedParchmentDepth});
        button.SetVisible(true);
        if (m_hub) m_hub->AddChild(&button);
    }
    // The buttons must match this pair at once, as their enabled state may still come from the
    // pair shown before.
    UpdateButtons();
    Invalidate();
}

void CCrewTransferParchment::RemoveControls() {
    // The active screen may differ from the one stored by Open, so the controls are taken off
    // both; either may be null.
    for (CScreen* screen : {m_hub, g_ScreenList.GetActiveScreen()}) {
        if (!screen) continue;
        screen->RemoveChild(&m_close);
        for (CQuorlenButton& b : m_buttons)
            screen->RemoveChild(&b);
        screen->RemoveChild(this);
    }
}

void CCrewTransferParchment::Close() {
    // Only a parchment with a tile map needs the background's Close, which frees that map as well.
    if (HasTileMap())
        CDialogBG::Close();
    else
        CParchmentBase::Close();
    SetVisible(false);
    m_close.SetVisible(false);
    for (CQuorlenButton& b : m_buttons)
        b.SetVisible(false);
    // Has to run before m_hub is cleared, or the controls would stay children of that screen if it
    // is no longer the active one.
    RemoveControls();
    m_hub = nullptr;
    m_shipA = m_shipB = 0xFFFF;
    m_ageA = m_ageB = 0xFFFFFFFFu;
}

bool CCrewTransferParchment::IsInvalid() const {
    const CShip* a = ShipAt(m_shipA);
    const CShip* b = ShipAt(m_shipB);
    return !a || !b || !LiesInTown(*a) || !LiesInTown(*b) || a->currentTown != b->currentTown;
}

// Only the leader is affected: other ships in the same public convoy, and ships in no convoy, give
// false.
bool CCrewTransferParchment::IsLeadingPublicConvoy(uint16_t ship) {
    const CShip* s = ShipAt(ship);
    if (!s) return false;
    const CConvoy* c = g_FleetManager.GetConvoy(s->convoy);
    return c && c->leader == ship && (c->kind & CONVOY_KIND_PRIVATE) == 0;
}

void CCrewTransferParchment::UpdateButtons() {
    const CShip* a = ShipAt(m_shipA);
    const CShip* b = ShipAt(m_shipB);
    if (!a || !b) {
        for (CQuorlenButton& button : m_buttons)
            button.Enable(false);
        return;
    }
    const bool aLeads = IsLeadingPublicConvoy(m_shipA);
    const bool bLeads = IsLeadingPublicConvoy(m_shipB);
    // A sailor can go only if the giver has one, does not lead a public convoy, and the receiver
    // has both a free place and a positive HireableSailors result. The minimum crew is not a
    // condition.
    auto canGiveSailor = [](const CShip& from, bool fromLeads, const CShip& to) {
        return !fromLeads && from.crew > 0 && to.crew < to.MaxCrew() && Hireable(to) > 0;
    };
    // One weapon weighs ten, so a free load of 9 refuses it and 10 accepts it.
    auto canGiveWeapon = [](const CShip& from, const CShip& to) {
        return from.armedSailors > 0 && FreeLoad(to) > kWeaponLoad;
    };
    // The captain arrows look only at the giving ship. The receiver may have a captain of its own,
    // since both arrows send the same swap command.
    m_buttons[kCaptainToA].Enable(CaptainRecord(*b) != nullptr && !bLeads);
    m_buttons[kCaptainToB].Enable(CaptainRecord(*a) != nullptr && !aLeads);
    m_buttons[kSailorToA].Enable(canGiveSailor(*b, bLeads, *a));
    m_buttons[kSailorToB].Enable(canGiveSailor(*a, aLeads, *b));
    m_buttons[kWeaponToA].Enable(canGiveWeapon(*b, *a));
    m_buttons[kWeaponToB].Enable(canGiveWeapon(*a, *b));
}

void CCrewTransferParchment::Update() {
    if (!HasTileMap()) return;
    // IsInvalid has to come before the ships are used: once it returns false, both ShipAt calls
    // below are known to give a ship.
    if (m_close.WasClicked() || IsInvalid()) {
        Close();
        return;
    }
    const CShip* a = ShipAt(m_shipA);
    const CShip* b = ShipAt(m_shipB);
    constexpr uint16_t kCrewMarks = 0x02 | 0x10;
    const uint32_t ageA = CaptainAge(a);
    const uint32_t ageB = CaptainAge(b);
    // Ages are compared separately because a captain's birthday comes from the passing of ticks,
    // without any crew mark being tested for it.
    if ((a->changeMarks & kCrewMarks) || (b->changeMarks & kCrewMarks) || ageA != m_ageA || ageB != m_ageB) {
        m_ageA = ageA;
        m_ageB = ageB;
        Invalidate();
    }
    // Done before the clicks are read, so that they are judged against the ships' present state.
    UpdateButtons();

    // One command per frame; a disabled button reports no click.
    GameCommand command{};
    bool post = true;
    if (m_buttons[kCaptainToA].WasClicked() || m_buttons[kCaptainToB].WasClicked())
        command = MakeSwapCaptainsCommand(m_shipA, m_shipB);
    else if (m_buttons[kSailorToA].WasClicked())
        command = MakeMoveSailorsCommand(m_shipB, m_shipA, 1);
    else if (m_buttons[kSailorToB].WasClicked())
        command = MakeMoveSailorsCommand(m_shipA, m_shipB, 1);
    else if (m_buttons[kWeaponToA].WasClicked())
        command = MakeMoveSmallArmsCommand(m_shipB, m_shipA, 1);
    else if (m_buttons[kWeaponToB].WasClicked())
        command = MakeMoveSmallArmsCommand(m_shipA, m_shipB, 1);
    else
        post = false;
    // The move commands above name the giving ship first, which is why the left arrows pass B
    // before A.
    if (post) g_Session.SendCommand(command);
}

void CCrewTransferParchment::Draw(int32_t dest, int32_t ox, int32_t oy, int32_t /*z*/) {
    // Draws from the ships' current values on each call; only the positions come from Open's
    // layout.
    if (!IsVisible() || !HasTileMap()) return;
    const int32_t px = ox + m_pos.x;
    const int32_t py = oy + m_pos.y;
    DrawBackground(Point3{px, py, 0});
    const int32_t T = g_DialogStyle.tileSize;
    DrawParchmentTitle(dest, "Move sailors", px + m_size.x / 2, py + T / 2);

    const int32_t line = ParchmentFontHeight(kParchmentBodyFont) + 4;
    const int32_t buttonWidth = m_buttons[0].GetWidth();
    const int32_t centre = px + m_size.x / 2;
    for (int32_t side = 0; side < 2; ++side) {
        const CShip* s = ShipAt(side == 0 ? m_shipA : m_shipB);
        if (!s) continue;
        // A fills the half left of the left column, B the half right of the right column.
        const int32_t left = side == 0 ? px + T / 2 : centre + 8 + buttonWidth + 8;
        int32_t y = py + T / 2 + T;
        char text[128];
        const char* typeName = s->type < SHIP_TYPE_COUNT ? g_ShipTypeNames[s->type] : "";
        // The precision limits the read to SHIP_NAME_SIZE bytes, so a name that fills its array
        // without a terminator is still printed correctly.
        std::snprintf(text, sizeof text, "%s %.*s", typeName, static_cast<int>(SHIP_NAME_SIZE), s->name);
        DrawParchmentText(dest, kParchmentBodyFont, left, y, text, kParchmentInk);
        // From here on the rows line up with the arrows: captain, sailors, weapons.
        y = py + T / 2 + 2 * T;
        if (const PersonRecord* p = CaptainRecord(*s)) {
            const char* first = g_NameLists.GetFirstName(p->firstName);
            const char* family = g_NameLists.GetFamilyName(p->familyName);
            // Only the first letter of the first name is printed, and a name missing from the
            // lists becomes an empty string.
            std::snprintf(text, sizeof text, "%.1s. %s (%u %s)", first ? first : "", family ? family : "",
                          (g_World.tick - p->birthTick) / kTicksPerYear, "Years");
            DrawParchmentText(dest, kParchmentBodyFont, left, y, text, kParchmentInk);
            const uint8_t skills[3] = {p->skillA, p->skillB, p->skillC};
            for (int32_t k = 0; k < 3; ++k) {
                const int32_t x = left + k * 36;
                DrawTexturePiece(m_bonusIcon, k, x, y + line);
                // Skills are stored as bytes and shown in steps of 50, so 49 shows as 0, 120 as 2
                // and 255 as 5.
                std::snprintf(text, sizeof text, "%u", skills[k] / 50u);
                DrawParchmentText(dest, kParchmentBodyFont, x + 18, y + line, text, kParchmentInk);
            }
        } else {
            DrawParchmentText(dest, kParchmentBodyFont, left, y, "No captain", kParchmentInk);
        }
        // Advances outside the captain branch, so the crew row keeps its place when there is no
        // captain.
        y += T + 6;
        // The type is checked before it indexes the table; an unknown type shows a minimum of 0.
        const uint32_t minimum = s->type < SHIP_TYPE_COUNT ? g_ShipMinCrew[s->type] : 0;
        DrawTexturePiece(m_crewIcon, 0, left, y);
        std::snprintf(text, sizeof text, "%u (%u - %u)", static_cast<uint32_t>(s->crew), minimum,
                      s->MaxCrew());
        DrawParchmentText(dest, kParchmentBodyFont, left + 18, y, text, kParchmentInk);
        y += T + 6;
        DrawTexturePiece(m_weaponIcon, 0, left, y);
        std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(s->armedSailors));
        DrawParchmentText(dest, kParchmentBodyFont, left + 18, y, text, kParchmentInk);
    }
}
