// The calculator engine driven by key sequences, without a window.
#include "abacus/calc_engine.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

using abacus::CalcEngine;

namespace {

// Types each character as the keyboard would ("\x1b" Escape, "\b" Backspace, "\r" Enter).
QString typeKeys(CalcEngine& engine, const QString& keys)
{
    // Each character goes through the keyboard table, so the sequences also test keyForTyped; a
    // character with no key fails the expectation, and DoKey(-1) then ignores it, so the rest of
    // the sequence still runs.
    for (QChar c : keys) {
        const int key = abacus::keyForTyped(c);
        EXPECT_GE(key, 0) << "no key for " << int(c.unicode());
        engine.DoKey(key);
    }
    return engine.display();
}

struct Case
{
    const char* keys;
    const char* shown;
};

// Google Test prints a failing parameter through this, with Backspace, Enter and Escape turned
// into visible symbols instead of control characters.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << QString::fromUtf8(c.keys)
               .replace(u'\b', u'\u00AB')
               .replace(u'\r', u'\u21B5')
               .replace(QChar(27), u'\u238B')
               .toStdString()
        << " -> " << c.shown;
}

class CalcSequence : public ::testing::TestWithParam<Case>
{
};

// A fresh engine for each case, so no state carries from one sequence into the next.
TEST_P(CalcSequence, ShowsExpectedDisplay)
{
    CalcEngine engine;
    EXPECT_EQ(typeKeys(engine, QString::fromUtf8(GetParam().keys)), QString::fromUtf8(GetParam().shown))
        << "keys: " << GetParam().keys;
}

// In "5++" the second "+" finds no entry and the same operator, so it adds the displayed 5 to
// itself; in "2+*3=" the "*" finds no entry and a different operator, so it only replaces the "+".
INSTANTIATE_TEST_SUITE_P(
    Sums, CalcSequence,
    ::testing::Values(Case{"12+3=", "15"}, Case{"1/3=", "0.33"}, Case{"2/3=", "0.67"}, Case{"12+3", "3"},
                      Case{"12+", "12"},
                      // an operator replacing another; the same operator again reuses the display
                      Case{"2+*3=", "6"}, Case{"5++", "10"}, Case{"5+=", "10"}, Case{"5+3-", "8"},
                      Case{"5*3+2=", "17"}, Case{"2-5=", "-3"},
                      // the result stays shown; the next digit starts a number, the next operator
                      // takes the result
                      Case{"12+3=4", "4"}, Case{"12+3=*2=", "30"},
                      // a "0" typed with no number being typed starts the entry
                      Case{"5+2=0+1=", "1"}, Case{"5+0=", "5"}, Case{"9*0=", "0"}, Case{"005", "5"},
                      Case{"0", "0"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// In "1-3=//", "=" leaves -2 shown with nothing pending, the first "/" takes -2, and the second
// divides it by the display, -2, giving 1; "8/\b=" divides by the "0" that Backspace leaves.
INSTANTIATE_TEST_SUITE_P(Division, CalcSequence,
                         ::testing::Values(Case{"9/0=", "0"}, Case{"8/\b=", "0"}, Case{"8/0+", "0"},
                                           // a negative divisor divides
                                           Case{"1-3=//", "1"}, Case{"6-10=/2=", "-2"},
                                           Case{"1-3=*3=//", "1"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Percent applies the pending operator to the entry over 100: "200/50%" is 200 / 0.5 = 400; with
// nothing pending, as in "50%", it shows 0.
INSTANTIATE_TEST_SUITE_P(Percent, CalcSequence,
                         ::testing::Values(Case{"200-10%", "199.9"}, Case{"200*15%", "30"},
                                           Case{"200+15%", "200.15"}, Case{"200/50%", "400"},
                                           Case{"50%", "0"}, Case{"200*15%+1=", "31"},
                                           // percent leaves no operator pending and no entry being typed
                                           Case{"200*15%5", "5"}, Case{"8/0%", "0"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// In ".5.2", "." makes the entry "0.", "5" gives "0.5", the second "." is ignored and "2" ends at
// "0.52"; in "5+\b=" Backspace leaves the entry "0", so "=" adds 0 instead of reusing 5.
INSTANTIATE_TEST_SUITE_P(Typing, CalcSequence,
                         ::testing::Values(Case{"0.", "0."}, Case{"..", "0."}, Case{".5.2", "0.52"},
                                           Case{"1.5", "1.5"}, Case{"0.=", "0"}, Case{"=", "0"},
                                           Case{"7=", "7"}, Case{"5\b", "0"}, Case{"123\b", "12"},
                                           Case{"1.\b", "1"}, Case{"0.5\b\b", "0"}, Case{"5+\b", "0"},
                                           Case{"5+\b=", "5"}, Case{"12+3=\b", "0"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The Escape sequence is split into two literals because a hex escape takes every hex digit after
// it, and "\x1b4" would read the 4 as part of the escape.
INSTANTIATE_TEST_SUITE_P(Clear, CalcSequence,
                         ::testing::Values(Case{"12+3C", "0"}, Case{"12+3c", "0"}, Case{"12+3\x1b", "0"},
                                           Case{"12+3C4=", "4"},
                                           Case{"12+3\x1b"
                                                "4+1=",
                                                "5"},
                                           Case{"12+3\r", "15"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Operator results are rounded to two decimals, and these cases expect halves to go away from zero
// even where the double lies just below the half, as it does for 1.005.
INSTANTIATE_TEST_SUITE_P(Rounding, CalcSequence,
                         ::testing::Values(Case{"1.005*1=", "1.01"}, Case{"2.675*1=", "2.68"},
                                           Case{"1.115*1=", "1.12"}, Case{"0.004*1=", "0"},
                                           Case{"0.005*1=", "0.01"}, Case{"0-1.005=", "-1.01"},
                                           Case{"0.1+0.2=", "0.3"},
                                           // percent results are not rounded
                                           Case{"1+0.5%", "1.005"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// 99999999 squared is 9999999800000001, shown in exponent form; 1E+15 also takes exponent form
// while 1E+14 is written out in full; 0.001 * 0.001 / 100 is 1E-08.
INSTANTIATE_TEST_SUITE_P(LargeValues, CalcSequence,
                         ::testing::Values(Case{"99999999*99999999=", "9.9999998E+15"},
                                           Case{"100000000*10000000=", "1E+15"},
                                           Case{"10000000*10000000=", "100000000000000"},
                                           Case{"0.001*0.001%", "1E-08"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Every key character but « maps to its own index; « answers only to Backspace, so it is listed
// among the characters with no key.
TEST(CalcEngine, KeyboardTableMapsOnlyItsCharacters)
{
    EXPECT_EQ(abacus::KeyChars.size(), abacus::KeyCount);
    for (int i = 0; i < abacus::KeyCount; ++i) {
        const QChar k = abacus::KeyChars.at(i);
        if (k != u'\u00AB') {
            EXPECT_EQ(abacus::keyForTyped(k), i) << i;
        }
    }
    const int clear = abacus::KeyChars.indexOf(u'C');
    EXPECT_EQ(abacus::keyForTyped(u'c'), clear);
    EXPECT_EQ(abacus::keyForTyped(QChar(27)), clear);
    EXPECT_EQ(abacus::keyForTyped(QChar(8)), abacus::KeyChars.indexOf(u'\u00AB'));
    EXPECT_EQ(abacus::keyForTyped(QChar(13)), abacus::KeyChars.indexOf(u'='));
    for (QChar other : QStringLiteral("xX ,\u00AB\t("))
        EXPECT_EQ(abacus::keyForTyped(other), -1) << int(other.unicode());
}

TEST(CalcEngine, OverflowCountsAsZeroInsteadOfInfinity)
{
    CalcEngine engine;
    // 1E+300 can be reached by squaring repeatedly; "*" "*" multiplies the display by itself.
    typeKeys(engine, "10000000000*");
    // The typed keys set 1E+10 with "*" pending and no entry; each further "*" squares the
    // display: 1E+20, 1E+40, 1E+80, 1E+160, then 1E+320 overflows to 0, and 0 stays 0.
    for (int i = 0; i < 6; ++i)
        engine.OperatorKey(u'*');
    EXPECT_EQ(engine.display(), "0");
    EXPECT_EQ(CalcEngine::Calc(1e300, 1e300, u'*'), 0.0);
    // An operator outside the four gives 0.
    EXPECT_EQ(CalcEngine::Calc(3, 4, u'='), 0.0);
}

// Equals runs the pending operator and then clears all state, leaving only the result on the
// display.
TEST(CalcEngine, EqualsLeavesNoPendingState)
{
    CalcEngine engine;
    typeKeys(engine, "12+3=");
    EXPECT_TRUE(engine.pendingOp().isNull());
    EXPECT_TRUE(engine.entry().isEmpty());
    EXPECT_EQ(engine.accumulator(), 0.0);
    EXPECT_EQ(engine.display(), "15");
}

} // namespace
