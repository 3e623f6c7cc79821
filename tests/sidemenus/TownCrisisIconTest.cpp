/*
 * Tests the town crisis icons, first one by one and then as a row. A lone icon is given a kind and
 * asked for its picture and tooltip. The row is added to a screen, placed from the screen's width,
 * and shown or hidden from a word of town flags in which each kind is one bit, so several icons
 * can show at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "2DLib/Screen.h"
#include "sidemenus/TownCrisisIcon.h"

namespace {

TEST(TownCrisisIconTest, KindsTheirPicturesAndTooltips) {
    struct Case {
        int32_t kind;
        int32_t subImage;
        const char* tooltip;
    };
    // The last two rows are kinds without an icon. -1 has every bit set and still gives no
    // picture, so a kind is compared whole, not bit by bit.
    const Case cases[] = {
        {0x8, 10, "There is an outbreak of the plague in the city"},
        {0x10, 8, "The town is under siege"},
        {0x200, 12, "The harbour is blockaded"},
        {0x400, 13, "The town is being boycotted"},
        {0x800, 9, "The town is being attacked by pirates"},
        {0x1000, 6, "There is famine in the town"},
        {0x8000, 11, "Fire in the town"},
        {0x4000000, 14, "The harbour is frozen solid"},
        {-1, -1, ""},
        {0x20, -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTownCrisisIcon::SubImageOf(c.kind), c.subImage) << c.kind;
        CTownCrisisIcon icon;
        icon.SetKind(c.kind);
        CString text;
        icon.GetTooltipText(text, 0);
        EXPECT_STREQ(static_cast<const char*>(text), c.tooltip) << c.kind;
    }
}

TEST(TownCrisisIconTest, PlacedFromTheRightAndShownByTheTownsFlags) {
    CScreen screen;
    AddCrisisIcons(screen);
    PlaceCrisisIcons(800);
    // The first icon sits 20 left of the width 800, the next 32 further left, the others in steps
    // of 39. The last two share 553.
    const int32_t xs[kCrisisIcons] = {780, 748, 709, 670, 631, 592, 553, 553};
    for (int32_t i = 0; i < kCrisisIcons; ++i) {
        EXPECT_EQ(GetCrisisIcon(i).GetX(), xs[i]) << i;
        EXPECT_EQ(GetCrisisIcon(i).GetY(), 30) << i;
        EXPECT_FALSE(GetCrisisIcon(i).IsVisible()) << i;
    }
    // Plague and siege at once; a blockade shares the boycott's place.
    ShowCrisisIcons(true, 0x8 | 0x10 | 0x200);
    for (int32_t i = 0; i < kCrisisIcons; ++i) {
        const uint32_t kind = g_CrisisIconKinds[i];
        EXPECT_EQ(GetCrisisIcon(i).IsVisible(), kind == 0x8 || kind == 0x10 || kind == 0x200) << i;
    }
    // No town shown: none.
    ShowCrisisIcons(false, 0xFFFFFFFFu);
    for (int32_t i = 0; i < kCrisisIcons; ++i)
        EXPECT_FALSE(GetCrisisIcon(i).IsVisible()) << i;
    // The screen is a local, so the icons leave it before it is destroyed.
    RemoveCrisisIcons(screen);
}

} // namespace
