// The cashier receipt's layout on a recording surface with fixed metrics, the sample receipt, the
// page a printer gives, and the same receipt printed to PDF.
#include "tools_fixture.h"

#include "common/language.h"
#include "platform/store/settings_store.h"
#include "platform/sys/printers.h"
#include "platform/ui/message_box.h"
#include "tools/options/receipt_layout.h"
#include "tools/options/receipt_surface.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

using namespace tools::options;
namespace ui = platform::ui;

namespace {

const QString LayoutSection = QStringLiteral("CashierSetting");

class ReceiptLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        toolstest::clearHandOver();
        tools::context().iniPath = toolstest::SettingsName;
    }
    void TearDown() override { toolstest::clearHandOver(); }

    void store(const QString& key, const QString& value)
    {
        platform::SettingsStore(toolstest::SettingsName).setValue(LayoutSection, key, value);
    }
    void setting(const QString& key, const QString& value)
    {
        platform::SettingsStore(toolstest::SettingsName).setValue(QStringLiteral("Setting"), key, value);
    }
    ReceiptData sample()
    {
        ReceiptData data;
        readReceiptTitles(tools::context(), data);
        FillSampleReceipt(tools::context(), data, QDate(2026, 12, 14));
        return data;
    }
    // Draws the sample on a recording surface: 10 units a character per point, 4000 units wide.
    QList<RecordingSurface::Printed> draw(double scaleWidth = 4000, bool rightToLeft = false)
    {
        RecordingSurface surface(scaleWidth);
        surface.setRightToLeft(rightToLeft);
        const ReceiptLayout layout(tools::context(), QFont(QStringLiteral("Default"), 10));
        EXPECT_TRUE(layout.drawReceipt(surface, sample()));
        return surface.printed();
    }
    static qsizetype find(const QList<RecordingSurface::Printed>& p, const QString& text)
    {
        for (qsizetype i = 0; i < p.size(); ++i)
            if (p[i].text == text) return i;
        return -1;
    }

    testkit::ScopedSettingsRoot settings;
    ui::UiTestScope ui;
};

} // namespace

TEST_F(ReceiptLayoutTest, TheSampleFollowsTheDetailFieldsChoice)
{
    struct Case
    {
        const char* fields; // nullptr: not stored
        QString description;
    };
    const Case cases[] = {
        {nullptr, QStringLiteral("اسم الصنف(حسب اللغه)")},
        {"0", QStringLiteral("رقم الصنف")},
        {"1", QStringLiteral("اسم الصنف(عربي)")},
        {"2", QStringLiteral("اسم الصنف(انجيزي)")},
        {"7", QString()},
        {"-1", QString()},
    };
    for (const Case& c : cases) {
        if (c.fields) store(QStringLiteral("Fields"), QString::fromLatin1(c.fields));
        const ReceiptData d = sample();
        SCOPED_TRACE(c.fields ? c.fields : "none");
        ASSERT_EQ(d.rows.size(), 12);
        EXPECT_EQ(d.header[4], QStringLiteral("0001"));
        EXPECT_EQ(d.header[6], QStringLiteral("?????"));
        EXPECT_EQ(d.rows[2][3], c.description);
        EXPECT_EQ(d.rows[4][0], QStringLiteral("1500.00"));
        EXPECT_EQ(d.rows[4][1], QStringLiteral("1500.00"));
        EXPECT_EQ(d.rows[1][3], QString(30, QLatin1Char('=')));
        EXPECT_EQ(d.rows[5][0], QString(20, QLatin1Char('-')));
        EXPECT_EQ(d.rows[11][0], QStringLiteral("20.00"));
        EXPECT_EQ(d.rows[11][3], QStringLiteral("المبلغ المتبقي"));
    }
}

TEST_F(ReceiptLayoutTest, LayoutOnFixedMetrics)
{
    store(QStringLiteral("Title1"), QStringLiteral("ABCD"));
    const auto p = draw();
    ASSERT_FALSE(p.isEmpty());

    // Title 1 centred: (4000 - 4 * 100) / 2; title 2 empty still takes a line, then an empty line.
    EXPECT_EQ(p[0].text, QStringLiteral("ABCD"));
    EXPECT_DOUBLE_EQ(p[0].x, 1800);
    EXPECT_EQ(p[1].text, QString());
    EXPECT_EQ(p[2].text, QString());
    EXPECT_DOUBLE_EQ(p[2].y, 2 * 240);

    // The invoice lines start at the page's left edge (the origin moved 30 in) and share one
    // value column: the first label's width + 50 past the line's start.
    const qsizetype label = find(p, QStringLiteral("رقم الفاتورة"));
    ASSERT_GE(label, 0);
    EXPECT_DOUBLE_EQ(p[label].x, -30);
    EXPECT_FALSE(p[label].lineBreak);
    const double v = -30 + 12 * 100 + 50;
    EXPECT_EQ(p[label + 1].text, QStringLiteral(": 0001"));
    EXPECT_DOUBLE_EQ(p[label + 1].x, v);
    const qsizetype user = find(p, QStringLiteral("المستخدم"));
    ASSERT_GE(user, 0);
    EXPECT_DOUBLE_EQ(p[user + 1].x, v);

    // Read from the right, the invoice lines are mirrored: each label ends at the line's right end
    // (4000 - 30), each value ends one step (the first label, a space and 50) short of it, so that
    // the colon stands between label and value, never against the label.
    const auto mirrored = draw(4000, true);
    const double right = -30 + 4000, step = 12 * 100 + 100 + 50;
    for (const auto& [text, value] : {std::pair(QStringLiteral("رقم الفاتورة"), QStringLiteral(": 0001")),
                                      std::pair(QStringLiteral("المستخدم"), QStringLiteral(": ?????"))}) {
        const qsizetype at = find(mirrored, text);
        ASSERT_GE(at, 0) << text.toStdString();
        EXPECT_DOUBLE_EQ(mirrored[at].x + text.size() * 100, right) << text.toStdString();
        EXPECT_EQ(mirrored[at + 1].text, value);
        EXPECT_DOUBLE_EQ(mirrored[at + 1].x + value.size() * 100, right - step) << text.toStdString();
        EXPECT_DOUBLE_EQ(mirrored[at + 1].y, mirrored[at].y);
    }

    // Each column as wide as its widest caption and a space, at the least "0000.000" (800) or
    // "00000" (500): "الإجمالي" 800 + 100 gives x1 900, "السعر" keeps 800 (x2 1700), "الكمية"
    // 600 + 100 gives x3 2400.
    const qsizetype total = find(p, QStringLiteral("500.00"));
    ASSERT_GE(total, 0);
    EXPECT_DOUBLE_EQ(p[total].x, -30);
    EXPECT_DOUBLE_EQ(p[total + 1].x, 900);
    EXPECT_DOUBLE_EQ(p[total + 2].x, 1700);
    EXPECT_DOUBLE_EQ(p[total + 3].x, 2400);
    for (int i = 1; i <= 3; ++i)
        EXPECT_DOUBLE_EQ(p[total + i].y, p[total].y);

    // A description too wide (16 characters fit) is cut between words and continued once at x3.
    const QString name = QStringLiteral("اسم الصنف(حسب اللغه)");
    EXPECT_EQ(p[total + 3].text, QStringLiteral("اسم الصنف(حسب"));
    EXPECT_EQ(p[total + 4].text, QStringLiteral("اللغه)"));
    EXPECT_DOUBLE_EQ(p[total + 4].x, 2400);
    EXPECT_DOUBLE_EQ(p[total + 4].y, p[total].y + 240);

    // A rule row is cut without continuation: the next print is the next row's total.
    const qsizetype rule = find(p, QString(16, QLatin1Char('=')));
    ASSERT_GE(rule, 3);
    EXPECT_EQ(p[rule - 3].text, QString(20, QLatin1Char('=')));
    EXPECT_DOUBLE_EQ(p[rule - 3].x, -30);
    EXPECT_EQ(p[rule + 1].text, QStringLiteral("500.00"));

    // The last row and the empty line after it: 2 points larger and bold.
    const qsizetype last = find(p, QStringLiteral("20.00"));
    ASSERT_GE(last, 0);
    EXPECT_DOUBLE_EQ(p[last].fontSize, 12);
    EXPECT_TRUE(p[last].bold);
    // Its description no longer fits beside the wider columns: it goes on between its words.
    EXPECT_EQ(p[last + 3].text, QStringLiteral("المبلغ"));
    EXPECT_EQ(p[last + 4].text, QStringLiteral("المتبقي"));
    EXPECT_EQ(p[last + 5].text, QString());
    EXPECT_DOUBLE_EQ(p[last + 5].fontSize, 12);
    EXPECT_TRUE(p[last + 5].bold);
    const qsizetype before = find(p, QStringLiteral("2900.00"));
    EXPECT_DOUBLE_EQ(p[before].fontSize, 10);
    EXPECT_FALSE(p[before].bold);

    // The footer: two empty titles, back at the page's left edge plus the centring.
    ASSERT_EQ(p.size(), last + 8);
    EXPECT_EQ(p[last + 6].text, QString());
    EXPECT_EQ(p[last + 7].text, QString());
    EXPECT_DOUBLE_EQ(p[last + 6].x, 2000);
}

TEST_F(ReceiptLayoutTest, EachLineKindTakesItsStoredFont)
{
    store(QStringLiteral("Title1"), QStringLiteral("T1"));
    store(QStringLiteral("Title3"), QStringLiteral("T3"));
    store(QStringLiteral("FontName1"), QStringLiteral("Serif"));
    store(QStringLiteral("FontSize1"), QStringLiteral("14"));
    store(QStringLiteral("FontBold1"), QStringLiteral("1"));
    store(QStringLiteral("FontItalic1"), QStringLiteral("0"));
    store(QStringLiteral("FontUndrLn4"), QStringLiteral("1"));
    store(QStringLiteral("FontSize4"), QStringLiteral("1,2"));
    const auto p = draw();
    const qsizetype t1 = find(p, QStringLiteral("T1"));
    ASSERT_GE(t1, 0);
    EXPECT_EQ(p[t1].fontName, QStringLiteral("Serif"));
    EXPECT_DOUBLE_EQ(p[t1].fontSize, 14);
    EXPECT_TRUE(p[t1].bold);
    EXPECT_FALSE(p[t1].italic);
    // Line kind 4 keeps the window's font name; its size is read without thousands separators.
    const qsizetype t3 = find(p, QStringLiteral("T3"));
    ASSERT_GE(t3, 0);
    EXPECT_EQ(p[t3].fontName, QStringLiteral("Default"));
    EXPECT_DOUBLE_EQ(p[t3].fontSize, 12);
    EXPECT_TRUE(p[t3].underline);
    EXPECT_FALSE(p[t3].bold);
    // Line kind 2 has nothing stored: the default font, plain.
    EXPECT_EQ(p[t1 + 1].fontName, QStringLiteral("Default"));
    EXPECT_DOUBLE_EQ(p[t1 + 1].fontSize, 10);
    EXPECT_FALSE(p[t1 + 1].bold);
}

TEST_F(ReceiptLayoutTest, AFailingSampleStepIsOfferedAgainOrEndsTheFilling)
{
    // In English without a translation database the translated headings cannot be had.
    setting(QStringLiteral("Language"), QStringLiteral("E"));
    ReceiptData data;
    int offers = 0;
    FillSampleReceipt(tools::context(), data, QDate(2026, 1, 2), [&](const std::exception&) {
        ++offers;
        return offers < 3; // retry twice, then cancel
    });
    EXPECT_EQ(offers, 3);
    EXPECT_EQ(data.header[4], QStringLiteral("0001")); // the steps before the failure stay
    EXPECT_TRUE(data.rows.isEmpty());
    // Without an offer, the failure reaches the caller.
    EXPECT_EQ(testkit::errorOf([&] { FillSampleReceipt(tools::context(), data, QDate(2026, 1, 2)); }), 91);
}

TEST_F(ReceiptLayoutTest, AFailingSectionIsReportedAndStopsTheReceipt)
{
    ReceiptData data = sample();
    setting(QStringLiteral("Language"), QStringLiteral("E")); // the details' labels now fail
    RecordingSurface surface(4000);
    const ReceiptLayout layout(tools::context(), QFont(QStringLiteral("Default"), 10));
    ui::TestDriver::queueAnswer(ui::vbOK);
    EXPECT_FALSE(layout.drawReceipt(surface, data));
    const ui::ShownBox box = ui::TestDriver::lastShown();
    EXPECT_EQ(box.buttons, ui::vbOKOnly);
    EXPECT_FALSE(box.prompt.isEmpty());
    // The header was drawn (three lines), the footer not.
    EXPECT_EQ(surface.printed().size(), 3);
}

TEST_F(ReceiptLayoutTest, ThePageComesFromTheChosenPrinterOrTheDefaultOrAReceiptRoll)
{
    auto fake =
        std::make_shared<platform::FakePrintSystem>(QStringList{"Roll", "Office"}, QStringLiteral("Office"));
    fake->setPrinterPage(QStringLiteral("Roll"), {4200, 30000, 4000});
    platform::ScopedPrintSystem scope(fake);
    EXPECT_DOUBLE_EQ(receiptPage(QStringLiteral("Roll")).width, 4200);
    EXPECT_DOUBLE_EQ(receiptPage(QStringLiteral("Roll")).printableWidth, 4000);
    // The default-printer entry and a removed printer take the default printer's page.
    EXPECT_DOUBLE_EQ(receiptPage(QStringLiteral("_الطابعة الإفتراضية_")).width, 11906);
    EXPECT_DOUBLE_EQ(receiptPage(QStringLiteral("Gone")).width, 11906);
    // No printer at all: an 80 mm roll.
    platform::ScopedPrintSystem none(std::make_shared<platform::FakePrintSystem>());
    EXPECT_NEAR(receiptPage(QStringLiteral("Roll")).width, 80 * 56.7, 1);
}

TEST_F(ReceiptLayoutTest, TheSameReceiptPrintedToPdfHoldsItsNumbers)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    testkit::TempDir langDir;
    for (const QString lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        SCOPED_TRACE(lang.toStdString());
        setting(QStringLiteral("Language"), lang);
        if (lang == QLatin1String("E")) {
            // English needs the translation database (a copy: lookups may learn texts).
            const QString copy = langDir.file(QStringLiteral("ZELQUA.DRV"));
            ASSERT_TRUE(QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"), copy));
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
            ASSERT_TRUE(common::InitialLang(tools::context(), copy));
        }
        testkit::TempDir dir;
        const QString pdf = dir.file(QStringLiteral("receipt.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QSizeF(80, 200), QPageSize::Millimeter));
        printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
        {
            QPainter painter(&printer);
            PainterSurface surface(painter, printer.resolution());
            surface.setRightToLeft(lang == QLatin1String("A"));
            const ReceiptLayout layout(tools::context(), QFont(QStringLiteral("DejaVu Sans"), 8));
            ReceiptData data = sample();
            data.header[5] = QStringLiteral("14 Dec 2026"); // a date with a month name
            ASSERT_TRUE(layout.drawReceipt(surface, data));
        }
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const char* s : {"0001", "3000.00", "2880.00", "2900.00", "20.00"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(s))) << s << "\n" << text.toStdString();
        // The date reads in one direction in both languages.
        EXPECT_TRUE(text.contains(QStringLiteral("14 Dec 2026"))) << text.toStdString();
        // Read right to left, the minus of a negative amount stands at its right end.
        EXPECT_TRUE(
            text.contains(lang == QLatin1String("A") ? QStringLiteral("120.00-") : QStringLiteral("-120.00")))
            << text.toStdString();
        // Kept beside the build for looking at.
        const QString out = testkit::outDir() + QStringLiteral("/../receipt-pictures");
        QDir().mkpath(out);
        QFile::remove(out + QStringLiteral("/receipt_") + lang + QStringLiteral(".pdf"));
        QFile::copy(pdf, out + QStringLiteral("/receipt_") + lang + QStringLiteral(".pdf"));
    }
}
