// The label layout model without its window: conversions, the per-row check, the page count and
// the change rules in their chains.
#include "tools/labels/label_layout.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <vector>

using namespace tools::labels;

namespace {

// A4 page, margins 0.5 cm, label 4 x 2.5 cm.
void setUpA4(LabelLayout& m)
{
    m.setText(Box::SizeW, QStringLiteral("21"));
    m.setText(Box::SizeH, QStringLiteral("29.7"));
    m.setText(Box::TxtMargLCm, QStringLiteral("0.5"));
    m.setText(Box::TxtMargTCm, QStringLiteral("0.5"));
    m.setText(Box::TxtStkrWCm, QStringLiteral("4"));
    m.setText(Box::TxtStkrHCm, QStringLiteral("2.5"));
}

} // namespace

TEST(LabelLayoutTest, ConversionsRoundAndKeepSevenDigits)
{
    EXPECT_FLOAT_EQ(ConvertTOCm(283.5f), 0.5f);
    EXPECT_FLOAT_EQ(ConvertTOCm(100), 0.18f);
    EXPECT_FLOAT_EQ(ConvertTOCm(16840), 29.7f);
    EXPECT_FLOAT_EQ(ConvertTOTwip(2.5f), 1417.5f);
    EXPECT_EQ(singleText(ConvertTOTwip(2.5f)), "1417.5");
    EXPECT_EQ(singleText(ConvertTOTwip(29.7f)), "16839.9");
    EXPECT_EQ(singleText(ConvertTOCm(283.5f)), "0.5");
    EXPECT_EQ(singleText(ConvertTOCm(1417.5f)), "2.5");
}

TEST(LabelLayoutTest, CommaDecimalLocaleChangesNothing)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    LabelLayout m;
    setUpA4(m);
    EXPECT_EQ(m.text(Box::TxtPageH), "16839.9");
    EXPECT_EQ(m.text(Box::TxtPageMargeL), "283.5");
    EXPECT_FLOAT_EQ(m.labelHeight(), 1417.5f);
    QLocale::setDefault(previous);
}

TEST(LabelLayoutTest, PerRowCheckLowersToWhatFitsAndEqualityFits)
{
    LabelLayout m;
    m.setText(Box::TxtPageW, QStringLiteral("11907"));
    m.setText(Box::TxtPageMargeL, QStringLiteral("283.5"));
    m.setText(Box::TxtStkrW, QStringLiteral("2268"));
    m.setText(Box::TxtStkrInRow, QStringLiteral("50"));
    EXPECT_EQ(m.text(Box::TxtStkrInRow), "5");
    // Only lowers: a narrower label leaves the count as it was.
    m.setText(Box::TxtStkrW, QStringLiteral("1000"));
    EXPECT_EQ(m.text(Box::TxtStkrInRow), "5");
    // Wider than the page less the margins: none per row, and "0" everywhere.
    m.setText(Box::TXtCount, QStringLiteral("10"));
    m.setText(Box::TxtStkrW, QStringLiteral("12000"));
    EXPECT_EQ(m.text(Box::TxtStkrInRow), "0");
    EXPECT_EQ(m.text(Box::LblPages), "0");
    EXPECT_EQ(m.text(Box::lblRows), "0");
    EXPECT_EQ(m.text(Box::LblPageAllowStkr), "0");
}

TEST(LabelLayoutTest, PagesRowsAndCapacity)
{
    struct Case
    {
        const char* labelHeight;
        const char* total;
        const char* pages;
        const char* rows;
        const char* capacity;
    };
    const std::vector<Case> cases = {
        {"1417.5", "120", "3", "11", "55"}, {"1417.5", "110", "2", "11", "55"},
        {"1417.5", "55", "1", "11", "55"},  {"1417.5", "0", "0", "0", "0"},
        {"16500", "7", "2", "1", "5"}, // taller than the page less the margins: one row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.labelHeight) + " " + c.total);
        LabelLayout m;
        m.setText(Box::TxtPageW, QStringLiteral("11907"));
        m.setText(Box::TxtPageH, QStringLiteral("16840"));
        m.setText(Box::TxtPageMargeT, QStringLiteral("283.5"));
        m.setText(Box::TxtStkrW, QStringLiteral("2268"));
        m.setText(Box::TxtStkrH, QString::fromLatin1(c.labelHeight));
        m.setText(Box::TxtStkrInRow, QStringLiteral("5"));
        m.setText(Box::TXtCount, QStringLiteral("1"));
        m.setText(Box::TXtCount, QString::fromLatin1(c.total));
        EXPECT_EQ(m.text(Box::LblPages), c.pages);
        EXPECT_EQ(m.text(Box::lblRows), c.rows);
        EXPECT_EQ(m.text(Box::LblPageAllowStkr), c.capacity);
    }
}

TEST(LabelLayoutTest, CentimetreBoxesRunTheirChains)
{
    LabelLayout m;
    std::vector<Box> written;
    m.onTextChanged = [&](Box b, const QString&) { written.push_back(b); };
    setUpA4(m);
    EXPECT_EQ(m.text(Box::TxtPageW), "11907");
    EXPECT_FLOAT_EQ(m.pageWidth(), 11907);
    EXPECT_FLOAT_EQ(m.pageHeight(), 16839.9f);
    EXPECT_FLOAT_EQ(m.labelWidth(), 2268);
    EXPECT_EQ(m.text(Box::TxtPageMargeT), "283.5");

    // The margin is limited to the page width.
    m.setText(Box::TxtMargLCm, QStringLiteral("25"));
    EXPECT_EQ(m.text(Box::TxtMargLCm), "21");
    EXPECT_EQ(m.text(Box::TxtPageMargeL), "11907");
    // A minus sign, an empty box or letters are no number: "0".
    for (const char* bad : {"-1", "", "x"}) {
        m.setText(Box::TxtMargLCm, QString::fromLatin1(bad));
        EXPECT_EQ(m.text(Box::TxtMargLCm), "0") << bad;
        EXPECT_EQ(m.text(Box::TxtPageMargeL), "0") << bad;
    }
    // An emptied label width shows "0" and the label keeps its width.
    m.setText(Box::TxtStkrWCm, QString());
    EXPECT_EQ(m.text(Box::TxtStkrWCm), "0");
    EXPECT_EQ(m.text(Box::TxtStkrW), "0");
    EXPECT_FLOAT_EQ(m.labelWidth(), 2268);
    m.setText(Box::TxtStkrWCm, QStringLiteral("-3"));
    EXPECT_EQ(m.text(Box::TxtStkrWCm), "0");
    EXPECT_FLOAT_EQ(m.labelWidth(), 2268);

    // A write that leaves the text as it was runs nothing.
    written.clear();
    m.setText(Box::TxtStkrHCm, QStringLiteral("2.5"));
    EXPECT_TRUE(written.empty());
}

TEST(LabelLayoutTest, StepBoxKeepsItsLeadingNumber)
{
    LabelLayout m;
    m.setText(Box::TxtStep, QString());
    EXPECT_EQ(m.text(Box::TxtStep), "0");
    m.setText(Box::TxtStep, QStringLiteral("7a"));
    EXPECT_EQ(m.text(Box::TxtStep), "7");
}

TEST(LabelLayoutTest, ResizeButtonsFollowInCentimetresAndFillTheRow)
{
    LabelLayout m;
    setUpA4(m);
    m.setText(Box::TxtStkrInRow, QStringLiteral("1"));
    m.setText(Box::TxtStep, QStringLiteral("567"));
    ASSERT_TRUE(m.resizeLabel(1)); // 4 cm -> 3 cm
    EXPECT_EQ(m.text(Box::TxtStkrWCm), "3");
    EXPECT_FLOAT_EQ(m.labelWidth(), 1701);
    EXPECT_EQ(m.text(Box::TxtStkrInRow), "6"); // (11907 - 567) / 1701 = 6.67
    ASSERT_TRUE(m.resizeLabel(2));
    EXPECT_EQ(m.text(Box::TxtStkrHCm), "3.5");
    // Below one step ends the click with nothing changed.
    m.setText(Box::TxtStep, QStringLiteral("850"));
    ASSERT_TRUE(m.resizeLabel(1)); // 1701 -> 851, which the box rounds to 1.5 cm
    EXPECT_FLOAT_EQ(m.labelWidth(), 850.5f);
    EXPECT_FALSE(m.resizeLabel(1));
    EXPECT_FLOAT_EQ(m.labelWidth(), 850.5f);
}
