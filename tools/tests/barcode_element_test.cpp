// The label's barcode element: the style mapping over zint, refusals as text, and the drawn bars
// read back by a decoder.
#include "tools/labels/barcode_element.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <set>

using namespace tools::labels;

namespace {

// The number 1001 written in Arabic-Indic digits. barcodeInput turns it into the ASCII "1001", as
// the padding test checks.
const QString Arabic1001 = QStringLiteral(u"\u0661\u0660\u0660\u0661");

// What zbarimg reads from the symbol drawn with a quiet zone of our own around it.
QString decode(const BarcodeSymbol& symbol)
{
    // findExecutable gives an empty string when zbarimg is not on the PATH. The marker text then
    // fails every contains() check instead of starting a process.
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty()) return QStringLiteral("<no zbarimg>");
    // Each module is drawn 4 pixels wide, with 80 white pixels on each side and 20 above and below
    // the 160-pixel bars. For example, a 100-module symbol gives 400 pixels of bars in a 560 by
    // 200 image.
    const int moduleWidth = 4;
    const int w = static_cast<int>(symbol.size.width() * moduleWidth);
    QImage image(w + 160, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        drawBarcode(p, QRectF(80, 20, w, 160), symbol);
    }
    // The temporary directory and the PNG in it are removed when decode returns, after zbarimg has
    // read the file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    image.save(file);
    QProcess proc;
    // --raw prints only the decoded data, and trimmed() drops the trailing newline. On a timeout,
    // whatever was printed so far is returned.
    proc.start(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
    proc.waitForFinished(20000);
    return QString::fromUtf8(proc.readAllStandardOutput()).trimmed();
}

} // namespace

// The list index of each name is checked at three points: first, fourth and last.
TEST(BarcodeElementTest, TypeListHasTwentyTwoEntriesInOrder)
{
    const QStringList names = barcodeTypeNames();
    ASSERT_EQ(names.size(), 22);
    EXPECT_EQ(names.indexOf(QStringLiteral("None")), 0);
    EXPECT_EQ(names.indexOf(QStringLiteral("Code 3 of 9")), 3);
    EXPECT_EQ(names.indexOf(QStringLiteral("Royal Mail RM4SCC")), 21);
}

// Each of the six data strings is tried on styles 1 to 21, 126 encodings in all. A style encodes
// exactly when it is missing from that data's refusal set, and a reason text is present exactly
// when it refuses.
TEST(BarcodeElementTest, StylesEncodeOrRefuseTheirData)
{
    // For each data: the styles that refuse it (every other style from 1 to 21 encodes it).
    const std::map<QString, std::set<int>> refusedBy = {
        {QStringLiteral("1001"), {19}},
        {Arabic1001, {19}},
        {QStringLiteral("1234567"), {19}},
        {QStringLiteral("ab-12"), {1, 2, 3, 4, 9, 10, 11, 13, 14, 15, 16, 19, 20, 21}},
        {QStringLiteral("(01)09501101530003"), {1, 2, 3, 4, 9, 10, 11, 13, 14, 15, 16, 20, 21}},
        {QStringLiteral("ABC"), {1, 2, 4, 9, 10, 13, 14, 15, 19, 20}},
    };
    for (const auto& [data, refusing] : refusedBy)
        for (int style = 1; style <= 21; ++style) {
            const BarcodeSymbol s = encodeBarcode(style, data);
            const bool refuse = refusing.count(style) != 0;
            EXPECT_EQ(s.encoded, !refuse)
                << "style " << style << " data " << data.toStdString() << " " << s.reason.toStdString();
            EXPECT_EQ(s.reason.isEmpty(), !refuse) << "style " << style << " data " << data.toStdString();
            // Every encoded symbol must carry at least one bar.
            if (s.encoded) EXPECT_FALSE(s.bars.isEmpty());
        }
    // Style 0 neither encodes nor gives a reason, so choosing no style is not reported as a
    // refusal.
    const BarcodeSymbol none = encodeBarcode(0, QStringLiteral("1001"));
    EXPECT_FALSE(none.encoded);
    EXPECT_TRUE(none.reason.isEmpty());
}

// Per style: 9 pads "1001" with zeros to 11 digits, 13 to 12 digits and 14 to 7 digits. Style 4
// wraps plain digits in "A", but leaves data that already has end letters alone. Style 21 turns
// lower case into upper case.
TEST(BarcodeElementTest, InputIsPaddedWrappedAndInAsciiDigits)
{
    EXPECT_EQ(barcodeInput(3, Arabic1001), "1001");
    EXPECT_EQ(barcodeInput(9, QStringLiteral("1001")), "00000001001");
    EXPECT_EQ(barcodeInput(13, QStringLiteral("1001")), "000000001001");
    EXPECT_EQ(barcodeInput(14, QStringLiteral("1001")), "0001001");
    EXPECT_EQ(barcodeInput(4, QStringLiteral("1001")), "A1001A");
    EXPECT_EQ(barcodeInput(4, QStringLiteral("B1001C")), "B1001C");
    EXPECT_EQ(barcodeInput(21, QStringLiteral("ab12")), "AB12");
}

TEST(BarcodeElementTest, DrawnBarsDecodeToTheData)
{
    // The test is skipped, not failed, where zbar-tools is missing.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    struct Case
    {
        int style;
        QString data;
        QString decodedContains;
    };
    // For styles 9 and 13 the decoder reads the zero-padded input, and for style 19 it reads the
    // digits without the "(01)" prefix. So each case checks a substring, not the whole data.
    const std::vector<Case> cases = {
        {2, QStringLiteral("1234567"), QStringLiteral("1234567")},
        {3, Arabic1001, QStringLiteral("1001")},
        {4, QStringLiteral("1001"), QStringLiteral("1001")},
        {6, QStringLiteral("1001"), QStringLiteral("1001")},
        {7, QStringLiteral("ab-12"), QStringLiteral("ab-12")},
        {8, QStringLiteral("1234567"), QStringLiteral("1234567")},
        {9, QStringLiteral("1001"), QStringLiteral("00000001001")},
        {11, QStringLiteral("ABC"), QStringLiteral("ABC")},
        {13, Arabic1001, QStringLiteral("000000001001")},
        {14, QStringLiteral("1234567"), QStringLiteral("1234567")},
        {16, QStringLiteral("1001"), QStringLiteral("1001")},
        {18, QStringLiteral("ab-12"), QStringLiteral("ab-12")},
        {19, QStringLiteral("(01)09501101530003"), QStringLiteral("09501101530003")},
    };
    for (const auto& c : cases) {
        const BarcodeSymbol s = encodeBarcode(c.style, c.data);
        ASSERT_TRUE(s.encoded) << c.style;
        // decode runs a second time only to build the failure message.
        EXPECT_TRUE(decode(s).contains(c.decodedContains))
            << "style " << c.style << " read " << decode(s).toStdString();
    }
}

TEST(BarcodeElementTest, ElementReportsRefusalAndFillsItsRectangle)
{
    BarcodeElement element;
    element.resize(300, 60);
    // The spy records every emission of refused from here on.
    QSignalSpy refusals(&element, &BarcodeElement::refused);
    element.setStyle(3); // no data yet: nothing drawn and nothing to report
    EXPECT_EQ(refusals.count(), 0);
    element.setData(QStringLiteral("1001"));
    EXPECT_TRUE(element.symbol().encoded);
    EXPECT_EQ(refusals.count(), 0);
    // The bars reach both edges of the rectangle: no quiet zone inside the element.
    QImage image(element.size(), QImage::Format_RGB32);
    element.render(&image);
    // Row 30 is the middle of the 60-pixel height, and x 0 and 299 are the first and last columns
    // of the 300-pixel width.
    EXPECT_EQ(image.pixelColor(0, 30), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(299, 30), QColor(Qt::black));
    // Style 13 still encodes "1001", so the refusal comes from the "ab-12" data that style 13
    // refuses.
    element.setStyle(13);
    element.setData(QStringLiteral("ab-12"));
    EXPECT_FALSE(element.symbol().encoded);
    ASSERT_GE(refusals.count(), 1);
    // The refused signal's first argument is the refusal text, and it must not be empty.
    EXPECT_FALSE(refusals.last().at(0).toString().isEmpty());
    element.render(&image);
    // After the second render the left edge is white again, so a refused symbol draws no bars over
    // the earlier picture.
    EXPECT_EQ(image.pixelColor(0, 30), QColor(Qt::white));
}
