/*
 * Checks how text entries compare, copy and clear, using pairs that agree in some fields and
 * differ in others.
 */
#include <gtest/gtest.h>

#include "2DLib/TextEntry.h"

TEST(TextEntryTest, RealAloneDecides) {
    CTextEntry a, b;
    a.SetText("x");
    b.SetText("x");
    a.SetReal(1.0);
    b.SetReal(2.0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(a > b);
    b.CopyFrom(a);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a <= b);
    EXPECT_TRUE(a >= b);
}

TEST(TextEntryTest, FieldsDisagreeingMakeBothRelationsHold) {
    CTextEntry a, b;
    a.SetNumber(5);
    a.SetText("apple");
    b.SetNumber(3);
    b.SetText("banana");
    // The numbers give 5 > 3 while the texts give "apple" < "banana", so each relation finds one
    // field in its favour.
    EXPECT_TRUE(a > b);
    EXPECT_TRUE(a < b);
    // Flag and value compare unsigned, the number signed.
    CTextEntry c, d;
    d.SetNumber(-1);
    d.SetValue(0xFFFFFFFFu);
    // Here 0 > -1 holds signed, while 0 < 0xFFFFFFFF holds unsigned.
    EXPECT_TRUE(c > d);
    EXPECT_TRUE(c < d);
}

TEST(TextEntryTest, ClearEmptiesEverything) {
    CTextEntry e;
    e.SetText("line");
    e.SetFlag(1);
    e.SetValue(9);
    e.SetReal(2.5);
    e.SetNumber(-4);
    e.Clear();
    EXPECT_TRUE(e.text.IsEmpty());
    EXPECT_EQ(e.flag, 0);
    EXPECT_EQ(e, CTextEntry());
    e.SetText(nullptr);
    EXPECT_TRUE(e.text.IsEmpty());
}
