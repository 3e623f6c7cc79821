/*
 * Exercises the list classes with texts (CStringList) and raw pointers (CPtrList), mainly how
 * positions behave while a list changes. A position is a handle to one element; null means no
 * element and ends a walk. After changes the tests often read a list both ways through Forward and
 * Backward, because each direction follows its own links and a fault in one would not show in the
 * other. The lists are local to each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Collections.h"

namespace {

// GetNext returns the element at the position and moves the position on, so the loop needs no step
// of its own; after the tail the position is null.
std::vector<std::string> Forward(const CStringList& list) {
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.emplace_back(list.GetNext(pos).GetString());
    return out;
}

// GetPrev works the same way towards the head.
std::vector<std::string> Backward(const CStringList& list) {
    std::vector<std::string> out;
    for (POSITION pos = list.GetTailPosition(); pos;)
        out.emplace_back(list.GetPrev(pos).GetString());
    return out;
}

using Texts = std::vector<std::string>;

} // namespace

// Taking out the last element must clear both ends, so head and tail positions are null again
// afterwards.
TEST(CollectionsTest, AddingAndRemovingAtBothEnds) {
    CStringList list;
    EXPECT_TRUE(list.IsEmpty());
    list.AddTail("b");
    list.AddHead("a");
    list.AddTail(CString("c"));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetSize(), 3);
    EXPECT_STREQ(list.GetHead(), "a");
    EXPECT_STREQ(list.GetTail(), "c");
    EXPECT_EQ(Forward(list), (Texts{"a", "b", "c"}));
    EXPECT_EQ(Backward(list), (Texts{"c", "b", "a"}));

    EXPECT_STREQ(list.RemoveHead(), "a");
    EXPECT_STREQ(list.RemoveTail(), "c");
    EXPECT_EQ(Forward(list), (Texts{"b"}));
    EXPECT_EQ(Backward(list), (Texts{"b"}));
    EXPECT_STREQ(list.RemoveTail(), "b");
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
}

// Reading or removing from an empty list, or at a null position, gives a null pointer or an empty
// text instead of failing.
TEST(CollectionsTest, ReadingNothingGivesAnEmptyValue) {
    CPtrList pointers;
    EXPECT_EQ(pointers.RemoveHead(), nullptr);
    EXPECT_EQ(pointers.RemoveTail(), nullptr);
    EXPECT_EQ(pointers.GetHead(), nullptr);
    EXPECT_EQ(pointers.GetTail(), nullptr);
    POSITION pos = nullptr;
    EXPECT_EQ(pointers.GetNext(pos), nullptr);
    EXPECT_EQ(pointers.GetPrev(pos), nullptr);
    EXPECT_EQ(pos, nullptr);
    EXPECT_EQ(pointers.GetAt(nullptr), nullptr);
    // Writing or removing at a null position does nothing.
    pointers.SetAt(nullptr, &pos);
    pointers.RemoveAt(nullptr);
    EXPECT_TRUE(pointers.IsEmpty());

    CStringList texts;
    EXPECT_STREQ(texts.RemoveHead(), "");
    // Writing through the reference given for an empty list does not leak into later reads.
    texts.GetHead() = "junk";
    EXPECT_STREQ(texts.GetTail(), "");
    const CStringList& constTexts = texts;
    EXPECT_STREQ(constTexts.GetHead(), "");
    EXPECT_TRUE(texts.IsEmpty());
}

TEST(CollectionsTest, PointerListKeepsPointers) {
    int a = 1, b = 2, c = 3;
    CPtrList list;
    list.AddTail(&a);
    POSITION pb = list.AddTail(&b);
    list.AddTail(&c);
    EXPECT_EQ(list.GetAt(pb), &b);
    EXPECT_EQ(list.Find(&c), list.GetTailPosition());
    EXPECT_EQ(list.Find(&list), nullptr);
    // The list now holds &a, &c, &c. A search without a start finds the middle one, and a search
    // from there finds the tail, since the start element itself is skipped. The values add up to 1
    // + 3 + 3 = 7.
    list.SetAt(pb, &c);
    EXPECT_EQ(list.Find(&c), pb);
    EXPECT_EQ(list.Find(&c, pb), list.GetTailPosition());
    EXPECT_EQ(list.Find(&c, list.GetTailPosition()), nullptr);
    int sum = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        sum += *static_cast<int*>(list.GetNext(pos));
    EXPECT_EQ(sum, 7);
}

// Removing or adding other elements leaves the positions of "a" and "c" usable. The position of
// "b" ends with its removal and is not used again.
TEST(CollectionsTest, PositionsSurviveOtherChanges) {
    CStringList list;
    POSITION a = list.AddTail("a");
    POSITION b = list.AddTail("b");
    POSITION c = list.AddTail("c");
    list.RemoveAt(b);
    list.AddHead("0");
    list.AddTail("d");
    list.RemoveHead();
    EXPECT_STREQ(list.GetAt(a), "a");
    EXPECT_STREQ(list.GetAt(c), "c");
    POSITION next = a;
    list.GetNext(next);
    // With "b" gone, the step from "a" leads straight to "c".
    EXPECT_EQ(next, c);
    EXPECT_EQ(Forward(list), (Texts{"a", "c", "d"}));
    EXPECT_EQ(Backward(list), (Texts{"d", "c", "a"}));
}

TEST(CollectionsTest, RemovingWhileWalking) {
    CStringList list;
    for (const char* t : {"keep1", "drop", "keep2", "drop", "drop"})
        list.AddTail(t);
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        // The position is kept before GetNext moves on, so the walk already stands on the
        // following element, or on null, when the current one is removed. Two neighbouring "drop"
        // entries at the end cover both cases.
        POSITION current = pos;
        if (list.GetNext(pos) == "drop") list.RemoveAt(current);
    }
    EXPECT_EQ(Forward(list), (Texts{"keep1", "keep2"}));
    EXPECT_EQ(Backward(list), (Texts{"keep2", "keep1"}));
    EXPECT_EQ(list.GetCount(), 2);
}

// The order grows from "m" to "l m n", then to "a l m n z" through the null positions, and finally
// gets "first" and "last" at the real ends.
TEST(CollectionsTest, InsertingBeforeAndAfter) {
    CStringList list;
    POSITION m = list.InsertAfter(nullptr, "m"); // null: at the tail of an empty list
    list.InsertBefore(m, "l");
    list.InsertAfter(m, "n");
    list.InsertBefore(nullptr, "a"); // null: at the head
    list.InsertAfter(nullptr, "z");  // null: at the tail
    list.InsertBefore(list.GetHeadPosition(), "first");
    list.InsertAfter(list.GetTailPosition(), "last");
    EXPECT_EQ(Forward(list), (Texts{"first", "a", "l", "m", "n", "z", "last"}));
    EXPECT_EQ(Backward(list), (Texts{"last", "z", "n", "m", "l", "a", "first"}));
    EXPECT_EQ(list.GetCount(), 7);
}

TEST(CollectionsTest, FindingByValueAndIndex) {
    CStringList list;
    for (const char* t : {"x", "y", "x", "z"})
        list.AddTail(t);
    POSITION first = list.Find("x");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, list.GetHeadPosition());
    // The search begins after the given position, so passing the last hit finds the next one, here
    // index 2. Texts compare with case, so "X" is not found.
    POSITION second = list.Find("x", first);
    EXPECT_EQ(second, list.FindIndex(2));
    EXPECT_EQ(list.Find("x", second), nullptr);
    EXPECT_EQ(list.Find("X"), nullptr);
    EXPECT_EQ(list.FindIndex(0), list.GetHeadPosition());
    EXPECT_EQ(list.FindIndex(3), list.GetTailPosition());
    // Indexes run from 0 to 3; anything outside gives null rather than the nearest end.
    EXPECT_EQ(list.FindIndex(4), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    list.SetAt(list.FindIndex(1), "Y");
    EXPECT_EQ(Forward(list), (Texts{"x", "Y", "x", "z"}));
}

TEST(CollectionsTest, RemoveAllAndMove) {
    CStringList list;
    list.AddTail("a");
    POSITION b = list.AddTail("b");
    CStringList other(std::move(list));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    // A position taken from the old list works in the new one, so the move hands over the elements
    // themselves.
    EXPECT_STREQ(other.GetAt(b), "b");
    EXPECT_EQ(other.GetCount(), 2);
    // A moved-from list can be filled again. Its "c" is gone after the assignment below, which
    // replaces the contents instead of adding to them.
    list.AddTail("c");
    list = std::move(other);
    EXPECT_EQ(Forward(list), (Texts{"a", "b"}));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetCount(), 0);
    list.AddTail("again");
    EXPECT_EQ(Forward(list), (Texts{"again"}));
}
