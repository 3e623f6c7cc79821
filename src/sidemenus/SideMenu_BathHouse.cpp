/*
 * Shows the bath house menu of one town and decides which councillors are present there. Show
 * takes the town from the town view, then either draws new visitors or keeps the known ones,
 * depending on the town's tick. The bits drive the rest: TakesPart tells which buttons belong to
 * the column, and m_present sets its height and the choice of animations.
 */
#include "sidemenus/SideMenu_BathHouse.h"

#include "2DLib/RynFont.h"
#include "Rand.h"
#include "app/AnimationPopup.h"
#include "buildings/BathHouseParchment.h"
#include "townview/LightningView.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

CSideMenu_BathHouse::CSideMenu_BathHouse()
    : CBuildingSideMenu({"Have a bath", "", "", "", ""}, 4, false, "Bath house") {
    // Bit 0, the bath itself, is set for every town, so the column is never empty.
    for (int32_t t = 0; t < 40; ++t) {
        visitorBits[t] = 1;
        townTick[t] = g_World.tick + 256;
    }
}

CBuildingScreen* CSideMenu_BathHouse::Screen() const {
    return g_pBathHouseParchment;
}

bool CSideMenu_BathHouse::Load(const char* file, int32_t number) {
    return CBuildingSideMenu::Load(file, number);
}

bool CSideMenu_BathHouse::TakesPart(int32_t button) const {
    return button >= 0 && button < 5 && m_town < 40 && ((visitorBits[m_town] >> button) & 1u);
}

// Centres the column: with a height of 400, three present and a font height of 16, it starts at
// top + 200 - 16.
int32_t CSideMenu_BathHouse::FirstRowY(int32_t top) const {
    return top + GetHeight() / 2 - (m_present / 2) * FontHeight(0);
}

void CSideMenu_BathHouse::CountPresent() {
    m_present = 0;
    for (int32_t i = 0; i < 5; ++i)
        if (m_town < 40 && ((visitorBits[m_town] >> i) & 1u)) ++m_present;
}

void CSideMenu_BathHouse::Show(uint32_t parameter) {
    // A menu still rolling up keeps the town and names it is showing.
    if (m_menuState != kMenuScrollingOut) {
        m_present = 1;
        m_town = g_pLightningView ? g_pLightningView->GetTownIndex() : 0;
        if (m_town < g_World.townCount && m_town < 40) {
            const CTown& town = g_World.towns[m_town];
            for (int32_t i = 1; i < 5; ++i) {
                const char* name = g_NameLists.GetFamilyName(town.councilFamilyNames[i - 1]);
                m_buttons[static_cast<size_t>(i)].SetText(name);
                m_buttons[static_cast<size_t>(i)].SetCheckText(name);
            }
            // Visitors are drawn again only once the town's tick has passed, each councillor with
            // a chance of 7 in 100. Until then the stored bits are counted, so a quick return
            // finds the same people.
            if (townTick[m_town] < g_World.tick) {
                visitorBits[m_town] = 1;
                for (int32_t i = 1; i < 5; ++i) {
                    if (crt::rand() % 100 < 7) {
                        visitorBits[m_town] = static_cast<uint8_t>(visitorBits[m_town] | (1u << i));
                        ++m_present;
                    }
                }
            } else {
                CountPresent();
            }
        }
    }
    CBuildingSideMenu::Show(parameter);
}

void CSideMenu_BathHouse::Open() {
    CountPresent();
    CBuildingSideMenu::Open();
}

void CSideMenu_BathHouse::Relayout() {
    CountPresent();
    CBuildingSideMenu::Relayout();
}

void CSideMenu_BathHouse::StartOpeningAnims() {
    CAnimationPopup* p = g_pAnimationPopup;
    if (!p) return;
    if (m_present <= 1) {
        p->StartAnim(0);
        p->StartAnim(1);
    } else {
        p->StartAnim(2);
        p->StartAnim(4);
    }
}

void CSideMenu_BathHouse::IdleAnims() {
    CAnimationPopup* p = g_pAnimationPopup;
    if (!p || m_present <= 1) return;
    if (IdleChance(0.995f)) {
        // The two animations are chained to each other, so they alternate.
        p->ChainAnim(3, 4);
        p->ChainAnim(4, 3);
    }
}

void CSideMenu_BathHouse::Update() {
    CBuildingSideMenu::Update();
}

void CSideMenu_BathHouse::OnClosed() {
    if (CAnimationPopup* p = g_pAnimationPopup)
        for (int32_t a : {1, 2, 3, 4})
            p->StopAnim(a);
    // Closing keeps these visitors for another 256 ticks.
    if (m_town < 40) townTick[m_town] = g_World.tick + 256;
    CBuildingSideMenu::OnClosed();
}
