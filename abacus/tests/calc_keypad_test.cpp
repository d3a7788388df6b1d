// Key rectangles, hit tests, colour indexes and the loading position, without a window.
#include "abacus/calc_engine.h"
#include "abacus/calc_keypad.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

using namespace abacus;

namespace {

TEST(CalcKeypad, KeysAtFifteenTwipsPerPixel)
{
    const KeyRects keys = layoutKeys(DisplayTwips.height(), 15, 15);
    ASSERT_EQ(int(keys.size()), KeyCount);
    // (60, 375)-(415, 675) twips
    EXPECT_EQ(keys[0], (KeyRect{4, 25, 28, 45}));
    // column 1, row 1: (460, 720)-(815, 1020)
    EXPECT_EQ(keys[5], (KeyRect{31, 48, 54, 68}));
    // "C" and "«" start the last row; "=" spans columns 2 and 3: (860, 1755)-(1615, 2055)
    EXPECT_EQ(keys[16], (KeyRect{4, 117, 28, 137}));
    EXPECT_EQ(keys[17], (KeyRect{31, 117, 54, 137}));
    EXPECT_EQ(keys[18], (KeyRect{57, 117, 108, 137}));
    // every other key is as wide as the first
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(keys[size_t(i)].right - keys[size_t(i)].left, 24 - (i % 4 == 1 ? 1 : 0)) << i;
}

TEST(CalcKeypad, HalfPixelsRoundToEven)
{
    // 60 / 8 = 7.5 -> 8, 460 / 8 = 57.5 -> 58; 375 / 6 = 62.5 -> 62, 1065 / 6 = 177.5 -> 178
    const KeyRects keys = layoutKeys(315, 8, 6);
    EXPECT_EQ(keys[0].left, 8);
    EXPECT_EQ(keys[1].left, 58);
    EXPECT_EQ(keys[0].top, 62);
    EXPECT_EQ(keys[8].top, 178);
}

TEST(CalcKeypad, HitTestIncludesEveryEdgeAndMissesTheGaps)
{
    const KeyRects keys = layoutKeys(DisplayTwips.height(), 15, 15);
    EXPECT_EQ(keyAt({4, 25}, keys), 0);
    EXPECT_EQ(keyAt({28, 45}, keys), 0);
    EXPECT_EQ(keyAt({29.5, 30}, keys), -1); // between "7" and "8"
    EXPECT_EQ(keyAt({31, 30}, keys), 1);
    EXPECT_EQ(keyAt({10, 46.5}, keys), -1); // between the first two rows
    EXPECT_EQ(keyAt({100, 130}, keys), 18); // the right half of "="
    EXPECT_EQ(keyAt({3.9, 30}, keys), -1);
    EXPECT_EQ(keyAt({50, 10}, keys), -1); // the display
    EXPECT_TRUE(inKey({108, 137}, keys[18]));
    EXPECT_FALSE(inKey({108.1, 137}, keys[18]));
}

TEST(CalcKeypad, ColourIndexes)
{
    // loading: 1..9 as stored, anything else 1
    EXPECT_EQ(colourIndexOnLoad(""), 1);
    EXPECT_EQ(colourIndexOnLoad("9"), 9);
    EXPECT_EQ(colourIndexOnLoad("5"), 5);
    EXPECT_EQ(colourIndexOnLoad("0"), 1);
    EXPECT_EQ(colourIndexOnLoad("10"), 1);
    EXPECT_EQ(colourIndexOnLoad("-3"), 1);
    EXPECT_EQ(colourIndexOnLoad("green"), 1);
    // a change: none stored counts as 0, and the result stays within 1..8
    EXPECT_EQ(nextColourIndex(""), 1);
    EXPECT_EQ(nextColourIndex("1"), 2);
    EXPECT_EQ(nextColourIndex("7"), 8);
    EXPECT_EQ(nextColourIndex("8"), 1);
    EXPECT_EQ(nextColourIndex("9"), 1);
    EXPECT_EQ(nextColourIndex("-5"), 1);
    EXPECT_EQ(nextColourIndex("x"), 1);
    EXPECT_EQ(backColour(1), QColor(244, 244, 244));
    EXPECT_EQ(backColour(6), QColor(255, 221, 131));
    EXPECT_EQ(backColour(9), backColour(8));
}

TEST(CalcKeypad, PositionOnLoading)
{
    const QSize window(1800, 2500);
    const QSize screen(12000, 9000);
    EXPECT_EQ(windowPositionOnLoad("", "", window, screen), QPoint(500, 500));
    EXPECT_EQ(windowPositionOnLoad("3000", "1500", window, screen), QPoint(3000, 1500));
    // beyond the right or bottom edge: pulled back to end at that edge
    EXPECT_EQ(windowPositionOnLoad("11000", "8000", window, screen), QPoint(10200, 6500));
    EXPECT_EQ(windowPositionOnLoad("10200", "6500", window, screen), QPoint(10200, 6500));
    // off the left or top edge: kept
    EXPECT_EQ(windowPositionOnLoad("-600", "-30", window, screen), QPoint(-600, -30));
    // not a number: the default
    EXPECT_EQ(windowPositionOnLoad("left", "1e999", window, screen), QPoint(500, 500));
}

} // namespace
