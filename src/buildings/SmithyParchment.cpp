/*
 * Runs the weapons smith's two trading pages: ship weapons to buy and sell on page 0, hand weapons
 * to buy on page 1, where the mayor can also choose which one the town makes first. ShowPage
 * places and labels the buttons, HandlePage polls them and turns clicks into session commands, and
 * DrawPage writes headings and figures around the button positions, so a page must be shown before
 * it is drawn. Both pages share the buy buttons and the two stock arrays. Stock figures are read
 * back from the world and a redraw follows when they differ, so a click itself changes no number
 * on screen.
 */
#include "buildings/SmithyParchment.h"

#include <cstdio>

#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "app/AnimationPopup.h"
#include "app/SoundSystem.h"
#include "buildings/ScreenDrawing.h"
#include "commands/CommandSenders.h"
#include "commands/Session.h"
#include "commands/handlers/BuildingCommands.h"
#include "commands/handlers/TavernCommands.h"
#include "commands/handlers/TradeCommands.h"
#include "gamescreen/TextBlockView.h"
#include "world/Goods.h"
#include "world/GoodsBlock.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr const char* kButtonFile = "./scripts/buttons.ini";
// The two parts are drawn on two lines; a null second part marks a name that takes one line. The
// order must match the item indices used for prices, stocks, commands and pictures.
const char* const kShipWeaponNames[kSmithyShipRows][2] = {
    {"small", "catapult"}, {"small", "ballista"}, {"large", "catapult"}, {"large", "ballista"},
    {"bombard", nullptr},  {"cannon", nullptr},   {"Cutlass", nullptr}};

// The local merchant's office in the town, or null for a town index out of range. Callers take
// null to mean that there is no office to trade from.
CKontor* Office(uint8_t town) {
    if (town >= g_World.townCount) return nullptr;
    return g_World.GetOrCreateKontor(g_Session.localMerchantIndex, town, false);
}

} // namespace

CSmithyParchment::CSmithyParchment() : CBuildingScreen("Schmiedparchment", 0, false, true) {}

CSmithyParchment::~CSmithyParchment() {
    ReleaseControls();
}

// Sets up the controls without placing them; ShowPage does that. The result is true whatever the
// base class's Load returns, and without a file name the weapons texture keeps its old value.
bool CSmithyParchment::Load(const char* file, int32_t number) {
    CBuildingScreen::Load(file, number);
    if (file) m_weaponsTexture = g_IniCache.GetInt("Schmiedparchment", "WaffenTex", 0, file);
    m_priorityMarker.Load("./scripts/BuildingParchment.ini", 12);
    for (int32_t i = 0; i < kSmithyShipRows; ++i) {
        m_buy[i].Load(kButtonFile, 2);
        m_buy[i].SetType(kButtonPermanent);
        m_sell[i].Load(kButtonFile, 2);
        m_sell[i].SetType(kButtonPermanent);
    }
    for (int32_t i = 0; i < kSmithyHandRows; ++i) {
        m_priority[i].Load(kButtonFile, 0);
        m_priority[i].SetType(kButtonCheck);
        // The button keeps a pointer to this screen's own entry, so the entries must live as long
        // as the buttons use them. ReleaseControls resets each button before clearing its entry.
        m_priority[i].SetUserData(&m_priorityEntries[i]);
        m_priority[i].SetText("");
        m_priority[i].SetCheckText("");
    }
    return true;
}

void CSmithyParchment::ReleaseControls() {
    for (int32_t i = 0; i < kSmithyShipRows; ++i) {
        m_buy[i].Init();
        m_sell[i].Init();
    }
    for (int32_t i = 0; i < kSmithyHandRows; ++i) {
        m_priority[i].Init();
        m_priorityEntries[i].Clear();
    }
    CBuildingScreen::ReleaseControls();
}

// A base price plus a swing of 0 to 4 that changes every 256 ticks and differs between
// neighbouring towns. At tick 512 in town 1 it is ((2 + 1) * 3) % 5 = 4; 256 ticks later it is 12
// % 5 = 2. The fraction of 9.25 times the base price is cut off before the swing is added, and the
// mask keeps the row within four goods.
int32_t CSmithyParchment::HandWeaponPrice(uint32_t row, uint32_t tick, uint32_t town) {
    const uint32_t r = ((tick / 256u + town) * 3u) % 5u;
    return static_cast<int32_t>(r) + static_cast<int32_t>(9.25 * GetBasePrice(GOOD_SWORD + (row & 3)));
}

// The lowest set bit wins, so flags 0x12 (bits 1 and 4) report the missing leather and not the
// full warehouse. Null means there is nothing to show.
const char* CSmithyParchment::StopMessage(uint8_t flags) {
    static const char* const kMessages[5] = {"Production stopped. There is no more wood in the town.",
                                             "Production stopped. There is no more leather in the town.",
                                             "Production stopped. There is no more hemp in the town.",
                                             "Production stopped. There are no more iron goods in the town.",
                                             "Production stopped. The warehouse is too full."};
    for (int32_t b = 0; b < 5; ++b)
        if (flags & (1u << b)) return kMessages[b];
    return nullptr;
}

// Ship weapons are stored by weight, so dividing by the weight of one piece gives whole pieces and
// drops a remainder. Indices from kShipWeaponCount up read the handWeapons count, which needs no
// division.
int32_t CSmithyParchment::ShipWeaponStock(const GoodsBlock& goods, uint32_t item) {
    if (item < static_cast<uint32_t>(kShipWeaponCount))
        return goods.shipWeapons[item] / kShipWeaponPieceWeight[item];
    return goods.handWeapons;
}

bool CSmithyParchment::IsMayor() const {
    return TownLordMayorMerchant(m_town) == static_cast<int32_t>(g_Session.localMerchantIndex);
}

void CSmithyParchment::Redraw() {
    g_ScreenList.InvalidateRect(RECT{m_pos.x, m_pos.y, m_pos.x + m_size.x, m_pos.y + m_size.y});
}

void CSmithyParchment::Open() {
    CBuildingScreen::Open();
    // 255 lies outside the hand weapon rows and stands for no priority. ShowPage replaces it with
    // the town's real choice when page 1 opens.
    m_priorityIndex = 255;
    // The smithy's own interior: its menu has no pictures or sound of its own.
    if (g_pAnimationPopup) {
        g_pAnimationPopup->OpenCentered();
        g_pAnimationPopup->SelectSet(kSmithyInteriorSet);
    }
    if (g_pSoundSystem && !g_pSoundSystem->IsInteriorMode())
        g_pSoundSystem->SetInteriorMode(true, kSmithyInteriorSet);
}

void CSmithyParchment::Close() {
    RemovePageControls();
    if (g_pSoundSystem && g_pSoundSystem->IsInteriorMode()) g_pSoundSystem->SetInteriorMode(false, 0);
    if (g_pAnimationPopup) g_pAnimationPopup->Close();
    CBuildingScreen::Close();
}

void CSmithyParchment::CloseWidgets() {
    RemovePageControls();
}

// Takes the controls of both pages off the screen, so ShowPage can start from a clean state
// whichever page was up. It leaves m_priorityIndex alone although it clears the ticks.
void CSmithyParchment::RemovePageControls() {
    // ShowPage adds the controls to whichever screen is active at that moment. Another may be
    // active by now, so the main screen is searched too.
    for (CScreen* screen : {g_ScreenList.GetActiveScreen(), g_Parchments.services.mainScreen}) {
        for (int32_t i = 0; i < kSmithyShipRows; ++i) {
            if (screen) screen->RemoveChild(&m_buy[i]);
            if (screen) screen->RemoveChild(&m_sell[i]);
        }
        for (CQuorlenButton& b : m_priority)
            if (screen) screen->RemoveChild(&b);
        if (screen) screen->RemoveChild(&m_priorityMarker);
    }
    m_priorityMarker.SetVisible(false);
    for (int32_t i = 0; i < kSmithyShipRows; ++i)
        for (CQuorlenButton* b : {&m_buy[i], &m_sell[i]}) {
            b->SetVisible(false);
            b->Enable(false);
        }
    for (CQuorlenButton& b : m_priority) {
        b.SetVisible(false);
        b.Enable(false);
        b.SetChecked(false);
    }
}

// Fills the cached figures for the current page; a missing office counts as zero. An invalid town
// or page leaves the old figures in place.
void CSmithyParchment::ReadStocks() {
    if (m_town >= g_World.townCount) return;
    const CTown& town = g_World.towns[m_town];
    const CKontor* office = Office(m_town);
    if (m_page == 0) {
        for (int32_t i = 0; i < kSmithyShipRows; ++i) {
            m_smithyStock[i] = ShipWeaponStock(town.goods, static_cast<uint32_t>(i));
            m_officeStock[i] = office ? ShipWeaponStock(office->goods, static_cast<uint32_t>(i)) : 0;
        }
    } else if (m_page == 1) {
        for (int32_t i = 0; i < kSmithyHandRows; ++i) {
            // Ten stock units make one weapon shown, rounded down: 37 units show as 3. Page 1
            // fills the first kSmithyHandRows entries and leaves the rest as they were.
            m_smithyStock[i] = town.goods.stock[GOOD_SWORD + i] / 10;
            m_officeStock[i] = office ? office->goods.stock[GOOD_SWORD + i] / 10 : 0;
        }
    }
}

void CSmithyParchment::ShowPage(int32_t page) {
    // Asking for the current page again does nothing; HandlePage keeps prices and stocks up to
    // date while a page stays open.
    if (page == m_page) return;
    RemovePageControls();
    m_page = page == 0 || page == 1 ? page : kNoPage;
    CScreen* screen = g_ScreenList.GetActiveScreen();
    const int32_t X = m_pos.x, W = m_size.x;
    const int32_t bw = m_buy[0].GetWidth(), cw = m_priority[0].GetWidth();
    const bool office = Office(m_town) != nullptr;
    char text[24];
    if (m_page == 0 && m_town < g_World.townCount) {
        const CTown& town = g_World.towns[m_town];
        for (int32_t i = 0; i < kSmithyShipRows; ++i) {
            const int32_t y = m_pos.y + 110 + 52 * i;
            // The buy button ends at 65 right of the middle and the sell button starts at 75,
            // which leaves a gap of 10 whatever the button width.
            m_buy[i].SetPosition(X + W / 2 - bw + 65, y, 100);
            m_sell[i].SetPosition(X + W / 2 + 75, y, 100);
            for (CQuorlenButton* b : {&m_buy[i], &m_sell[i]}) {
                if (screen && screen->FindChild(b) < 0) screen->AddChild(b);
                b->SetVisible(office);
                b->Enable(office);
            }
            const int32_t price = town.GetSmithyPrice(static_cast<uint32_t>(i));
            std::snprintf(text, sizeof text, "%i", price);
            m_buy[i].SetText(text);
            // The smith pays half his selling price, rounded down: 25 to buy gives 12 for a sale.
            // HandlePage must use the same halving so that label and command agree.
            std::snprintf(text, sizeof text, "%i", price / 2);
            m_sell[i].SetText(text);
        }
    } else if (m_page == 1 && m_town < g_World.townCount) {
        const CTown& town = g_World.towns[m_town];
        // The cast turns a product just below GOOD_SWORD into 255. An index outside the rows ticks
        // no box and hides the marker.
        m_priorityIndex = static_cast<uint8_t>(town.weaponsmithProduct - GOOD_SWORD);
        const bool mayor = IsMayor();
        for (int32_t i = 0; i < kSmithyHandRows; ++i) {
            // 266 is 110 + 3 * 52, so the first hand weapon stands level with the fourth ship
            // weapon row.
            const int32_t y = m_pos.y + 266 + 52 * i;
            // For the mayor the buy button leaves room for the priority box, which is centred
            // where page 0 has its sell button. For others it is centred on the gap between the
            // two columns.
            m_buy[i].SetPosition(mayor ? X + W / 2 - bw + 65 : X + W / 2 - bw / 2 + 70, y, 100);
            m_priority[i].SetPosition(X + W / 2 + (bw - cw) / 2 + 75, y, 100);
            for (CQuorlenButton* b : {&m_buy[i], &m_priority[i]})
                if (screen && screen->FindChild(b) < 0) screen->AddChild(b);
            m_buy[i].SetVisible(office);
            m_buy[i].Enable(office);
            if (office) {
                m_priority[i].SetVisible(mayor);
                m_priority[i].Enable(true);
                m_priority[i].SetChecked(i == m_priorityIndex);
            }
            std::snprintf(text, sizeof text, "%i",
                          HandWeaponPrice(static_cast<uint32_t>(i), g_World.tick, m_town));
            m_buy[i].SetText(text);
        }
    }
    if (m_page == 1) {
        if (screen && screen->FindChild(&m_priorityMarker) < 0) screen->AddChild(&m_priorityMarker);
        PlaceMarker();
    }
    // The rows stand on parchment from the first row down; the smith's picture stays clear above.
    if (g_pAnimationPopup && m_page >= 0) {
        g_pAnimationPopup->SetPictureOnly(false);
        // The text area's top is relative to the screen: 110 on page 0 and 266 on page 1. The
        // buttons must therefore be placed before this.
        g_pAnimationPopup->SetTextAreaTop(static_cast<uint16_t>(m_buy[0].GetY() - m_pos.y));
        g_pAnimationPopup->Invalidate();
    }
    ReadStocks();
    Redraw();
}

// Puts the marker beside the ticked box. It must be called after each change of m_priorityIndex,
// or the marker stays at the old row.
void CSmithyParchment::PlaceMarker() {
    if (m_priorityIndex >= kSmithyHandRows) {
        m_priorityMarker.SetVisible(false);
        return;
    }
    const CQuorlenButton& b = m_priority[m_priorityIndex];
    m_priorityMarker.SetPosition(b.GetX() - 4, b.GetY(), 100);
    m_priorityMarker.SetVisible(IsMayor() && Office(m_town) != nullptr);
}

void CSmithyParchment::HandlePage() {
    if (m_town >= g_World.townCount) return;
    const CTown& town = g_World.towns[m_town];
    const uint8_t local = static_cast<uint8_t>(g_Session.localMerchantIndex);
    // An office can be gone while page 1 is open. Leaving here also matters for the priority:
    // without an office ShowPage ticks no box, and the check further down would take that for the
    // mayor clearing his choice.
    if (m_page == 1 && !Office(m_town)) {
        ShowPage(0);
        return;
    }
    if (m_page == 0 && Office(m_town)) {
        for (int32_t i = 0; i < kSmithyShipRows; ++i) {
            // The price is worked out anew on each pass, so a command carries the current one even
            // if the label is still from the pass before.
            const int32_t price = town.GetSmithyPrice(static_cast<uint32_t>(i));
            if (m_buy[i].WasClicked())
                g_Session.SendCommand(
                    MakeSmithyItemCommand(local, static_cast<uint32_t>(i), price, m_town, false));
            if (m_sell[i].WasClicked())
                g_Session.SendCommand(
                    MakeSmithyItemCommand(local, static_cast<uint32_t>(i), price / 2, m_town, true));
            char text[24];
            std::snprintf(text, sizeof text, "%i", price);
            m_buy[i].SetText(text);
            std::snprintf(text, sizeof text, "%i", price / 2);
            m_sell[i].SetText(text);
        }
    } else if (m_page == 1) {
        for (int32_t i = 0; i < kSmithyHandRows; ++i) {
            const int32_t price = HandWeaponPrice(static_cast<uint32_t>(i), g_World.tick, m_town);
            if (m_buy[i].WasClicked())
                g_Session.SendCommand(
                    MakeWeaponsDealerCommand(price, 1, m_town, local, static_cast<uint8_t>(i), true, 0xFFFF));
            // Makes the check boxes act as a single choice. With row 1 chosen and row 3 newly
            // ticked, box 1 is cleared, the index becomes 3 and GOOD_SWORD + 3 is sent. The old
            // box must be cleared before the index is overwritten.
            if (IsMayor() && m_priority[i].IsChecked() && i != m_priorityIndex) {
                if (m_priorityIndex < kSmithyHandRows) m_priority[m_priorityIndex].SetChecked(false);
                m_priorityIndex = static_cast<uint8_t>(i);
                g_Session.SendCommand(MakeSmithyGoodCommand(m_town, GOOD_SWORD + static_cast<uint32_t>(i)));
                PlaceMarker();
                Redraw();
            }
            char text[24];
            std::snprintf(text, sizeof text, "%i", price);
            m_buy[i].SetText(text);
        }
        // The chosen box itself was unticked, which means no priority. This runs after the loop,
        // where a switch to another row has already moved the index to a ticked box.
        if (m_priorityIndex < kSmithyHandRows && !m_priority[m_priorityIndex].IsChecked()) {
            m_priorityIndex = 255;
            if (IsMayor()) g_Session.SendCommand(MakeSmithyGoodCommand(m_town, kNoSmithyPriority));
            PlaceMarker();
            Redraw();
        }
    }
    // ReadStocks overwrites the members, so the old figures are copied first and compared
    // afterwards. A redraw is then asked for when a figure on either side has changed.
    int32_t smithy[kSmithyShipRows], office[kSmithyShipRows];
    std::copy(std::begin(m_smithyStock), std::end(m_smithyStock), smithy);
    std::copy(std::begin(m_officeStock), std::end(m_officeStock), office);
    ReadStocks();
    if (!std::equal(smithy, smithy + kSmithyShipRows, m_smithyStock) ||
        !std::equal(office, office + kSmithyShipRows, m_officeStock))
        Redraw();
    // The stop message is drawn from the town's flags, so a change in them needs a redraw even
    // when no stock moved.
    if (town.weaponsmithFlags != m_shownStopFlags) {
        m_shownStopFlags = town.weaponsmithFlags;
        Redraw();
    }
}

void CSmithyParchment::DrawPage(int32_t /*dest*/, int32_t x, int32_t y) {
    if (m_page != 0 && m_page != 1) return;
    CTextBlockView::DrawCaption("Weapons smith", *this);
    const int32_t W = m_size.x, H = m_size.y;
    const int32_t bw = m_buy[0].GetWidth(), cw = m_priority[0].GetWidth();
    char text[24];
    // The headings stand 40 above the first row and follow the buttons to their height on each
    // page.
    const int32_t ay = m_buy[0].GetY() - 40;
    if (m_page == 0) {
        ScreenText(0, 0, m_buy[0].GetX() - 10, ay, "Smithy", kScreenInk, RYN_TEXT_RIGHT);
        ScreenText(0, 0, m_buy[0].GetX() + bw / 2, ay, "Buy", kScreenInk, RYN_TEXT_CENTRE);
        ScreenText(0, 0, m_sell[0].GetX() + bw / 2, ay, "Sell", kScreenInk, RYN_TEXT_CENTRE);
        // Wide buttons would push the heading past the frame: it then moves left.
        ScreenLines(0, 0, m_sell[0].GetX() + bw + 15, ay, x, x + W, {"Office"}, 0);
        for (int32_t i = 0; i < kSmithyShipRows; ++i) {
            const int32_t ry = m_buy[i].GetY();
            ScreenPicture(m_weaponsTexture, i, x + 100, ry - 15);
            if (kShipWeaponNames[i][1]) {
                ScreenText(0, 1, x + 30, ry - 10, kShipWeaponNames[i][0]);
                ScreenText(0, 1, x + 30, ry + 10, kShipWeaponNames[i][1]);
            } else {
                ScreenText(0, 1, x + 30, ry, kShipWeaponNames[i][0]);
            }
            std::snprintf(text, sizeof text, "%i", m_smithyStock[i]);
            ScreenText(0, 1, m_buy[i].GetX() - 10, ry, text, kScreenInk, RYN_TEXT_RIGHT);
            std::snprintf(text, sizeof text, "%i", m_officeStock[i]);
            ScreenText(0, 1, m_sell[i].GetX() + bw + 15, ry, text);
        }
    } else {
        const bool mayor = IsMayor();
        // These columns use fixed offsets instead of the buy button's place, which differs for the
        // mayor. They match page 0: 65 - 10 = 55 for the smithy, and 75 + 15 = 90 beyond the
        // button width for the office.
        ScreenText(0, 0, x + W / 2 - bw + 55, ay, "Smithy", kScreenInk, RYN_TEXT_RIGHT);
        ScreenText(0, 0, m_buy[0].GetX() + bw / 2, ay, "Buy", kScreenInk, RYN_TEXT_CENTRE);
        if (mayor)
            ScreenText(0, 0, m_priority[0].GetX() + cw / 2, ay, "Priority", kScreenInk, RYN_TEXT_CENTRE);
        ScreenLines(0, 0, x + W / 2 + bw + 90, ay, x, x + W, {"Office"}, 0);
        for (int32_t i = 0; i < kSmithyHandRows; ++i) {
            const int32_t ry = m_buy[i].GetY();
            // In the weapons texture the hand weapons follow the seven ship weapon pictures, so
            // the first one is picture 7.
            ScreenPicture(m_weaponsTexture, 7 + i, x + 100, ry - 15);
            ScreenText(0, 1, x + 30, ry, GoodName(GOOD_SWORD + static_cast<uint32_t>(i)));
            std::snprintf(text, sizeof text, "%i", m_smithyStock[i]);
            ScreenText(0, 1, x + W / 2 - bw + 55, ry, text, kScreenInk, RYN_TEXT_RIGHT);
            std::snprintf(text, sizeof text, "%i", m_officeStock[i]);
            ScreenText(0, 1, x + W / 2 + bw + 90, ry, text);
        }
    }
    // The line stands left of the close cross, broken between the borders where it is too wide;
    // a broken one rises by its extra lines so its last line stays above the frame's bottom.
    if (m_town < g_World.townCount)
        if (const char* stop = StopMessage(g_World.towns[m_town].weaponsmithFlags)) {
            const int32_t right = GetCloseButton().GetX();
            // Counts the lines beyond the first. A message broken into three pieces gives 2, so
            // its first line starts two row heights higher.
            const int32_t extra = ScreenLinePieces(1, stop, x, right) - 1;
            ScreenLines(0, 1, (x + right) / 2, y + H - 35 - extra * kRowHeight, x, right, {stop}, kRowHeight,
                        true);
        }
}
