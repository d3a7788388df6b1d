// Price labels printed from outside: TallexHost opens the queue, shows the label window and closes
// the queue in one process, driven by a script that picks the host's PDF printer and prints. The
// PDF pages are read back: page size, label positions and sizes in millimetres, barcodes scanned
// label by label, Arabic text inside its element's rectangle.
#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "testkit/host_run.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <functional>

namespace {

using testkit::HostRun;

struct StyleCase
{
    int style;
    QStringList items;
    QStringList expected; // zbarimg's "TYPE:data", label by label
};

// The check digit of a GTIN (EAN, UPC) body.
QString withCheckDigit(const QString& body)
{
    int sum = 0;
    for (int i = 0; i < body.size(); ++i) {
        const int d = body[body.size() - 1 - i].digitValue();
        sum += (i % 2 == 0) ? 3 * d : d;
    }
    return body + QString::number((10 - sum % 10) % 10);
}

// A UPC-E body (number system 0, six digits) with the check digit of its UPC-A expansion.
QString upcEWithCheckDigit(const QString& six)
{
    const QString d = six;
    QString a;
    switch (d[5].digitValue()) {
    case 0:
    case 1:
    case 2:
        a = d.mid(0, 2) + d[5] + QStringLiteral("0000") + d.mid(2, 3);
        break;
    case 3:
        a = d.mid(0, 3) + QStringLiteral("00000") + d.mid(3, 2);
        break;
    case 4:
        a = d.mid(0, 4) + QStringLiteral("00000") + d[4];
        break;
    default:
        a = d.mid(0, 5) + QStringLiteral("0000") + d[5];
    }
    return QLatin1Char('0') + six + withCheckDigit(QLatin1Char('0') + a).right(1);
}

constexpr double MmPerTwip = 25.4 / 1440.0;

// A rendered page and the dark runs along its rows and columns.
struct Page
{
    QImage img;
    double dpi = 600;

    bool dark(int x, int y) const { return qGray(img.pixel(x, y)) < 128; }
    int px(double twips) const { return int(twips / 1440.0 * dpi); }
    double mm(double pixels) const { return pixels * 25.4 / dpi; }
    // Runs of dark pixels [start, end] along row y between x0 and x1 (pixels).
    QList<QPair<int, int>> rowRuns(int y, int x0, int x1) const
    {
        return runs(x0, x1, [&](int x) { return dark(x, y); });
    }
    QList<QPair<int, int>> columnRuns(int x, int y0, int y1) const
    {
        return runs(y0, y1, [&](int y) { return dark(x, y); });
    }
    // Runs [start, end] of the positions from..to that are dark.
    static QList<QPair<int, int>> runs(int from, int to, const std::function<bool(int)>& isDark)
    {
        QList<QPair<int, int>> found;
        for (int i = from; i <= to; ++i)
            if (isDark(i)) {
                if (!found.isEmpty() && found.last().second == i - 1)
                    found.last().second = i;
                else
                    found.append({i, i});
            }
        return found;
    }
    double centreMm(const QPair<int, int>& run) const { return mm((run.first + run.second + 1) / 2.0); }
    // The bounding box of the ink inside a rectangle (pixels); empty when there is none.
    QRect ink(const QRect& area) const
    {
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (dark(x, y)) box = box.united(QRect(x, y, 1, 1));
        return box;
    }
};

class LabelHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (testkit::HostFiles::builtDemo().isEmpty()) GTEST_SKIP() << "the demo company is not built";
        for (const char* tool : {"pdfinfo", "pdftoppm", "zbarimg"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is missing (poppler-utils, zbar-tools)";
        ASSERT_TRUE(files.copyDemo());
        ASSERT_TRUE(files.copyProduct());
        cnn = platform::Connection::open(files.data());
    }

    void queue(const QString& itemNo, int count, const QString& title = QStringLiteral("Item"))
    {
        cnn->execute(QStringLiteral("INSERT INTO Stkr (UserID, ItemNo, Title, ItemPrice, ItemGroup, fCount) "
                                    "VALUES (1, ?, ?, 2.5, 'G', ?)"),
                     {itemNo, title, count});
    }

    // The fixture layout: label 6.00 x 3.50 cm at margins 1.00 (left) and 1.50 (top), 3 a row,
    // the barcode at 300, 900 twips of 2800 x 700, the frame shown, the texts hidden.
    void layout(const QString& sizeW, const QString& sizeH, int style,
                const QString& perRow = QStringLiteral("3"), bool frame = true)
    {
        platform::SettingsStore store(QStringLiteral("QUORVEX\\TALLEX2"));
        const QString sec = QStringLiteral("BarCode\\0");
        const QList<std::pair<const char*, QString>> values{
            {"SizeW", sizeW},
            {"SizeH", sizeH},
            {"TxtStkrWCm", QStringLiteral("6.00")},
            {"TxtStkrHCm", QStringLiteral("3.50")},
            {"TxtMargLCm", QStringLiteral("1.00")},
            {"TxtMargTCm", QStringLiteral("1.50")},
            {"TxtStkrInRow", perRow},
            {"Barcode1L", QStringLiteral("300")},
            {"Barcode1T", QStringLiteral("900")},
            {"Barcode1W", QStringLiteral("2800")},
            {"Barcode1H", QStringLiteral("700")},
            {"HideBorder", frame ? QStringLiteral("0") : QStringLiteral("1")},
            {"CmbBarcode", QString::number(style)},
            {"ChkCompany", QStringLiteral("False")},
            {"ChkTitle", QStringLiteral("False")},
            {"ChkItemNo", QStringLiteral("False")},
            {"ChkBarCode", QStringLiteral("True")},
            {"ChkPrice", QStringLiteral("False")},
            {"ChkGroup", QStringLiteral("False")},
        };
        for (const auto& [k, v] : values)
            store.setValue(sec, QString::fromLatin1(k), v);
    }

    // One process opens the queue, shows the label window and closes the queue; the host's PDF
    // printer writes its jobs into pdfFolder.
    HostRun host(const QString& script, const QString& pdfFolder)
    {
        QProcessEnvironment pdf;
        pdf.insert(QStringLiteral("TALLEX_PDF_PRINTER_DIR"), pdfFolder);
        return testkit::runHost(files.dataArgs() + files.scriptArgs(script) +
                                    QStringList{QStringLiteral("--call"), QStringLiteral("StkrOpenRec"),
                                                QStringLiteral("1"), QStringLiteral("--then"),
                                                QStringLiteral("StkrShowForm"), QStringLiteral("--then"),
                                                QStringLiteral("StkrCloseRec"), QStringLiteral("1")},
                                120000, pdf);
    }

    // The script: the printer set-up picks the host's PDF printer (or keeps the default), then
    // print and leave.
    static QString printScript(bool pickPdf)
    {
        QString s = QStringLiteral("in FrmPrnStkr\n");
        if (pickPdf)
            s += QStringLiteral("pick SSTab1 1\nclick CmdPrinter\nin FrmPrinterChoice\npick cboPrinter PDF\n"
                                "click cmdOK\nin FrmPrnStkr\npick SSTab1 0\n");
        s += QStringLiteral("expect lblPrinter \"الطابعة الحالية : PDF\"\nclick Cmd_Print\nclick Cmd_Exit\n");
        return s;
    }

    // Prints through the host's default PDF printer; the job's file, empty when none was written.
    QString printedPdf()
    {
        const QString out = dir.file(QStringLiteral("pdf"));
        if (!QDir().mkpath(out)) return {};
        const HostRun r = host(printScript(false), out);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString pdf = out + QStringLiteral("/job-001.pdf");
        return QFileInfo::exists(pdf) ? pdf : QString();
    }

    static QString run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    Page render(const QString& pdf, int page, int dpi)
    {
        const QString stem = dir.file(QStringLiteral("render%1").arg(++m_renders));
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
             QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
             QStringLiteral("-singlefile"), pdf, stem});
        Page p;
        QImageReader::setAllocationLimit(1024); // an A4 page at 600 dpi
        p.img = QImage(stem + QStringLiteral(".png"));
        p.dpi = dpi;
        return p;
    }

    testkit::ScopedSettingsRoot settings; // the host process inherits it
    testkit::TempDir dir;
    testkit::HostFiles files{dir};
    std::shared_ptr<platform::Connection> cnn;
    int m_renders = 0;
};

// Label geometry in twips, as the layout gives it.
constexpr double L = 567, T = 850.5, W = 3402, H = 1984.5;

} // namespace

TEST_F(LabelHostTest, TheGridPrintedToTheHostsPdfPrinterLandsWhereTheLayoutSays)
{
    queue(QStringLiteral("1234567"), 8);
    layout(QStringLiteral("21.00"), QStringLiteral("29.70"), 3);
    const QString out = dir.file(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(out));
    const HostRun r = host(printScript(true), out);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.split(QLatin1Char('\n')).value(0), QStringLiteral("True"));
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Stkr WHERE UserID = 1")).toLong(), 0);
    const QStringList jobs = QDir(out).entryList(QDir::Files);
    ASSERT_EQ(jobs, QStringList{QStringLiteral("job-001.pdf")});
    const QString pdf = out + QStringLiteral("/job-001.pdf");
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << info.toStdString();
    // 210 x 297 mm is 595.28 x 841.89 pt.
    const auto m =
        QRegularExpression(QStringLiteral("MediaBox:\\s+0\\.00\\s+0\\.00\\s+([\\d.]+)\\s+([\\d.]+)"))
            .match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble() * 25.4 / 72, 210.0, 0.1);
    EXPECT_NEAR(m.captured(2).toDouble() * 25.4 / 72, 297.0, 0.1);

    const Page page = render(pdf, 1, 600);
    ASSERT_FALSE(page.img.isNull());
    // Along a row through the first row of labels above the bars: the frames' vertical lines,
    // each label's frame 10 twips inside its label.
    const QList<QPair<int, int>> across = page.rowRuns(page.px(T + 450), 0, page.img.width() - 1);
    ASSERT_EQ(across.size(), 6) << "three frames, two lines each";
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(page.centreMm(across[2 * c]), (L + c * W + 10) * MmPerTwip, 0.1) << "label " << c + 1;
        EXPECT_NEAR(page.centreMm(across[2 * c + 1]), (L + (c + 1) * W - 10) * MmPerTwip, 0.1)
            << "label " << c + 1;
    }
    EXPECT_NEAR(page.centreMm(across[0]), 10.0 + 10 * MmPerTwip, 0.1); // the margin
    EXPECT_NEAR(page.centreMm(across[2]) - page.centreMm(across[0]), 60.0, 0.1);
    EXPECT_NEAR(page.centreMm(across[4]) - page.centreMm(across[2]), 60.0, 0.1);
    // Down the first column: 8 labels are 3 rows (3, 3, 2).
    const QList<QPair<int, int>> down = page.columnRuns(page.px(L + 150), 0, page.img.height() - 1);
    ASSERT_EQ(down.size(), 6) << "three frames, two lines each";
    EXPECT_NEAR(page.centreMm(down[0]), 15.0 + 10 * MmPerTwip, 0.1);
    EXPECT_NEAR(page.centreMm(down[2]) - page.centreMm(down[0]), 35.0, 0.1);
    EXPECT_NEAR(page.centreMm(down[4]) - page.centreMm(down[2]), 35.0, 0.1);
    // The third row holds two labels.
    EXPECT_EQ(page.rowRuns(page.px(T + 2 * H + 450), 0, page.img.width() - 1).size(), 4);
    // Each barcode's bars span its rectangle: 300 to 3100 twips across, 900 to 1600 down.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < (row < 2 ? 3 : 2); ++c) {
            const double x0 = L + c * W, y0 = T + row * H;
            const auto bars = page.rowRuns(page.px(y0 + 1250), page.px(x0 + 40), page.px(x0 + W - 40));
            ASSERT_FALSE(bars.isEmpty());
            EXPECT_NEAR(page.mm(bars.first().first), (x0 + 300) * MmPerTwip, 0.1) << row << "," << c;
            EXPECT_NEAR(page.mm(bars.last().second + 1), (x0 + 3100) * MmPerTwip, 0.1) << row << "," << c;
            const auto high = page.columnRuns(bars.first().first + 1, page.px(y0 + 40), page.px(y0 + H - 40));
            ASSERT_EQ(high.size(), 1);
            EXPECT_NEAR(page.mm(high[0].first), (y0 + 900) * MmPerTwip, 0.1) << row << "," << c;
            EXPECT_NEAR(page.mm(high[0].second + 1), (y0 + 1600) * MmPerTwip, 0.1) << row << "," << c;
        }
}

TEST_F(LabelHostTest, OneF11RightAfterOpeningIsOneJobInBothLanguages)
{
    // F11 before anything was clicked, with the focus where the window puts it first.
    queue(QStringLiteral("1234567"), 1);
    layout(QStringLiteral("21.00"), QStringLiteral("29.70"), 3);
    for (const char* language : {"A", "E"}) {
        SCOPED_TRACE(language);
        platform::SettingsStore(QStringLiteral("QUORVEX\\TALLEX2"))
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QString::fromLatin1(language));
        const QString out = dir.file(QStringLiteral("f11-%1").arg(QLatin1String(language)));
        ASSERT_TRUE(QDir().mkpath(out));
        const HostRun r = host(QStringLiteral("in FrmPrnStkr\nkey F11\nwait 1000\nclick Cmd_Exit\n"), out);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("job-001.pdf")});
        // The queue is closed by the run: fill it again for the next language.
        queue(QStringLiteral("1234567"), 1);
    }
}

TEST_F(LabelHostTest, OneLabelPerPageOnTheDefaultPdfPrinterSitsAtTheMargins)
{
    // A page of label stock: 8.50 x 7.00 cm holds one label (the margins taken on both sides), so each label
    // is a page of its own.
    queue(QStringLiteral("1234567"), 2);
    layout(QStringLiteral("8.50"), QStringLiteral("7.00"), 3, QStringLiteral("1"));
    const QString out = dir.file(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(out));
    const HostRun r = host(printScript(false), out);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("job-001.pdf")})
        << r.out.toStdString();
    const QString pdf = out + QStringLiteral("/job-001.pdf");
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), pdf});
    const auto m =
        QRegularExpression(QStringLiteral("MediaBox:\\s+0\\.00\\s+0\\.00\\s+([\\d.]+)\\s+([\\d.]+)"))
            .match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    // Qt writes a PDF page's size in whole points: within half a point (0.18 mm).
    EXPECT_NEAR(m.captured(1).toDouble() * 25.4 / 72, 85.0, 0.18);
    EXPECT_NEAR(m.captured(2).toDouble() * 25.4 / 72, 70.0, 0.18);
    const Page page = render(pdf, 1, 600);
    ASSERT_FALSE(page.img.isNull());
    const auto across = page.rowRuns(page.px(T + 450), 0, page.img.width() - 1);
    ASSERT_EQ(across.size(), 2);
    EXPECT_NEAR(page.centreMm(across[0]), (L + 10) * MmPerTwip, 0.1);
    EXPECT_NEAR(page.centreMm(across[1]), (L + W - 10) * MmPerTwip, 0.1);
    const auto down = page.columnRuns(page.px(L + 150), 0, page.img.height() - 1);
    ASSERT_EQ(down.size(), 2);
    EXPECT_NEAR(page.centreMm(down[0]), (T + 10) * MmPerTwip, 0.1);
    const auto bars = page.rowRuns(page.px(T + 1250), page.px(L + 40), page.px(L + W - 40));
    ASSERT_FALSE(bars.isEmpty());
    EXPECT_NEAR(page.mm(bars.first().first), (L + 300) * MmPerTwip, 0.1);
    EXPECT_NEAR(page.mm(bars.last().second + 1), (L + 3100) * MmPerTwip, 0.1);
}

TEST_F(LabelHostTest, EveryBarcodeStyleScansBackLabelByLabel)
{
    // Three labels a run (five for UPC-E's four expansions), one style a run; each barcode has at least 3 mm
    // of white around it inside its frame (300 twips is 5.3 mm across, 284 twips 5 mm below).
    const QList<StyleCase> cases{
        {2, {"1234567", "24681357", "97531"}, {"I2/5:01234567", "I2/5:24681357", "I2/5:097531"}},
        {3, {"ITEM-42", "1234567", "A1B2"}, {"CODE-39:ITEM-42", "CODE-39:1234567", "CODE-39:A1B2"}},
        {4, {"1234567", "4040", "A987B"}, {"Codabar:A1234567A", "Codabar:A4040A", "Codabar:A987B"}},
        {6, {"ITEM42", "1234567", "AB-9"}, {"CODE-128:ITEM42", "CODE-128:1234567", "CODE-128:AB-9"}},
        {7, {"Item42", "1234567", "ab-9"}, {"CODE-128:Item42", "CODE-128:1234567", "CODE-128:ab-9"}},
        {8, {"123456", "24681357", "99"}, {"CODE-128:123456", "CODE-128:24681357", "CODE-128:99"}},
        {9, {"1234567", "12345678901", "5"}, {}},
        {11, {"ITEM-42", "1234567", "AB"}, {"CODE-93:ITEM-42", "CODE-93:1234567", "CODE-93:AB"}},
        {13, {"1234567", "400638133393", "5"}, {}},
        // Eight digits are a complete EAN-8: printed as itself, or as no symbol with a wrong check digit.
        {14, {"1234567", "4006", "96385", "96385074", "96385075"}, {}},
        {18, {"Item 42", "1234567", "x-9"}, {"CODE-128:Item 42", "CODE-128:1234567", "CODE-128:x-9"}},
        {20, {"123456", "654321", "100000", "123453", "123404"}, {}},
    };
    for (StyleCase c : cases) {
        // EAN and UPC: the digits padded to their length, with the check digit.
        for (const QString& item : c.items) {
            if (c.style == 9)
                c.expected << QStringLiteral("UPC-A:") + withCheckDigit(item.rightJustified(11, u'0'));
            if (c.style == 13)
                c.expected << QStringLiteral("EAN-13:") + withCheckDigit(item.rightJustified(12, u'0'));
            if (c.style == 14)
                c.expected << (item.size() < 8 ? QStringLiteral("EAN-8:") + withCheckDigit(item.rightJustified(7, u'0'))
                               : withCheckDigit(item.left(7)) == item ? QStringLiteral("EAN-8:") + item
                                                                      : QString());
            if (c.style == 20) c.expected << QStringLiteral("UPC-E:") + upcEWithCheckDigit(item);
        }
        SCOPED_TRACE(c.style);
        cnn->execute(QStringLiteral("DELETE FROM Stkr"));
        // The queue shows in item-number order: the labels come out in that order.
        QStringList order = c.items;
        QStringList expected;
        std::vector<int> idx(order.size());
        for (int i = 0; i < int(idx.size()); ++i)
            idx[i] = i;
        std::sort(idx.begin(), idx.end(),
                  [&](int a, int b) { return c.items[a].compare(c.items[b], Qt::CaseInsensitive) < 0; });
        for (int i : idx) {
            queue(c.items[i], 1);
            expected << c.expected[i];
        }
        // Stickers are scanned one by one, cut from the sheet: no frame.
        layout(QStringLiteral("21.00"), QStringLiteral("29.70"), c.style, QStringLiteral("3"), false);
        const QString out = dir.file(QStringLiteral("pdf%1").arg(c.style));
        ASSERT_TRUE(QDir().mkpath(out));
        const HostRun r = host(printScript(false), out);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString pdf = out + QStringLiteral("/job-001.pdf");
        ASSERT_TRUE(QFileInfo::exists(pdf));
        const Page page = render(pdf, 1, 300);
        ASSERT_FALSE(page.img.isNull());
        for (int k = 0; k < int(expected.size()); ++k) {
            // The label cut out and laid on a white table, as a scanner at the till sees it.
            const QRect label(page.px(L + (k % 3) * W), page.px(T + (k / 3) * H), page.px(W), page.px(H));
            QImage sticker(label.size() + QSize(600, 600), QImage::Format_Grayscale8);
            sticker.fill(Qt::white);
            for (int y = 0; y < label.height(); ++y)
                for (int x = 0; x < label.width(); ++x)
                    sticker.setPixel(x + 300, y + 300, page.img.pixel(label.x() + x, label.y() + y));
            const QString png = dir.file(QStringLiteral("label-%1-%2.png").arg(c.style).arg(k));
            ASSERT_TRUE(sticker.save(png));
            QStringList args{QStringLiteral("-q")};
            if (c.style == 9) args << QStringLiteral("-Supca.enable");
            if (c.style == 20) args << QStringLiteral("-Supce.enable");
            QProcess scan;
            scan.start(QStringLiteral("zbarimg"), args << png);
            ASSERT_TRUE(scan.waitForFinished(60000));
            EXPECT_EQ(QString::fromUtf8(scan.readAllStandardOutput()).trimmed(), expected[k])
                << "label " << k + 1;
        }
    }
}

// A queue row with no price and no name after a priced one: its label shows its own number and no
// price, and no box stops the run (the script answers none, so a box would fail it).
TEST_F(LabelHostTest, ARowWithoutAPriceOrNamePrintsNoPrice)
{
    cnn->execute(QStringLiteral("INSERT INTO Stkr (UserID, ItemNo, Title, ItemPrice, ItemGroup, fCount) VALUES "
                                "(1, '1111111', 'Priced', 987.65, 'G', 1), (1, '2222222', NULL, NULL, 'G', 1)"));
    layout(QStringLiteral("21.00"), QStringLiteral("29.70"), 3);
    platform::SettingsStore store(QStringLiteral("QUORVEX\\TALLEX2"));
    for (const char* shown : {"ChkItemNo", "ChkPrice"})
        store.setValue(QStringLiteral("BarCode\\0"), QString::fromLatin1(shown), QStringLiteral("True"));
    const QString out = dir.file(QStringLiteral("pdf-null"));
    ASSERT_TRUE(QDir().mkpath(out));
    const HostRun r = host(printScript(false), out);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = run(QStringLiteral("pdftotext"), {out + QStringLiteral("/job-001.pdf"), QStringLiteral("-")});
    EXPECT_EQ(text.count(QStringLiteral("1111111")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("2222222")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("987.65")), 1) << text.toStdString();
}

TEST_F(LabelHostTest, ArabicTextPrintsInsideItsElementsRectangle)
{
    cnn->execute(QStringLiteral("UPDATE SysInfo SET Name = ?"), {QStringLiteral("مؤسسة النور")});
    queue(QStringLiteral("1234567"), 1, QStringLiteral("حليب طازج كامل الدسم"));
    layout(QStringLiteral("21.00"), QStringLiteral("29.70"), 3);
    // The title right-aligned on the top, the company centred below it, the bars under them.
    struct Element
    {
        const char* name;
        double left, top, width, height;
        int align; // 0 left, 1 right, 2 centre
        const char* size;
    };
    const Element title{"LblTitle1", 100, 100, 3200, 420, 1, "12"};
    const Element company{"lblCompany1", 100, 540, 3200, 320, 2, "9"};
    platform::SettingsStore store(QStringLiteral("QUORVEX\\TALLEX2"));
    const QString sec = QStringLiteral("BarCode\\0");
    for (const Element& e : {title, company}) {
        const QString n = QString::fromLatin1(e.name);
        store.setValue(sec, n + QStringLiteral("Left"), QString::number(e.left));
        store.setValue(sec, n + QStringLiteral("Top"), QString::number(e.top));
        store.setValue(sec, n + QStringLiteral("Width"), QString::number(e.width));
        store.setValue(sec, n + QStringLiteral("Height"), QString::number(e.height));
        store.setValue(sec, n + QStringLiteral("Align"), QString::number(e.align));
        store.setValue(sec, n + QStringLiteral("FontName"), QStringLiteral("DejaVu Sans"));
        store.setValue(sec, n + QStringLiteral("FontSize"), QString::fromLatin1(e.size));
    }
    store.setValue(sec, QStringLiteral("ChkTitle"), QStringLiteral("True"));
    store.setValue(sec, QStringLiteral("ChkCompany"), QStringLiteral("True"));
    // The alignment choice "free": each element keeps the alignment stored for it.
    store.setValue(sec, QStringLiteral("Alignment"), QStringLiteral("3"));
    const QString pdf = printedPdf();
    ASSERT_FALSE(pdf.isEmpty());
    // The texts are in the PDF as text, in reading order.
    // pdftotext gives the letters in their joined (presentation) forms between direction marks.
    QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                       .normalized(QString::NormalizationForm_KC);
    text.remove(QChar(0x202B)).remove(QChar(0x202C));
    EXPECT_TRUE(text.contains(QStringLiteral("حليب طازج كامل الدسم"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("مؤسسة النور"))) << text.toStdString();

    const Page page = render(pdf, 1, 600);
    ASSERT_FALSE(page.img.isNull());
    if (const QString keep = qEnvironmentVariable("TALLEX_SNAP_DIR"); !keep.isEmpty())
        page.img.copy(QRect(page.px(L), page.px(T), page.px(W), page.px(H)))
            .save(keep + QStringLiteral("/label_arabic.png"));
    auto area = [&](double left, double top, double width, double height) {
        return QRect(page.px(L + left), page.px(T + top), page.px(width), page.px(height));
    };
    // Inside the frame and above the bars, ink only within the two rectangles.
    const QRect interior = area(40, 40, W - 80, 900 - 40 - 20);
    for (const QRect& gap : {area(40, 40, W - 80, 60), area(40, 520, W - 80, 20), area(40, 860, W - 80, 20)})
        EXPECT_TRUE(page.ink(gap).isEmpty()) << "ink between the elements";
    for (const Element& e : {title, company}) {
        SCOPED_TRACE(e.name);
        const QRect band(interior.left(), page.px(T + e.top), interior.width(), page.px(e.height));
        const QRect ink = page.ink(band);
        ASSERT_FALSE(ink.isEmpty());
        const QRect rect = area(e.left, e.top, e.width, e.height);
        EXPECT_TRUE(rect.contains(ink))
            << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        // An element sizes itself to its text and keeps the side it is aligned to: the ink ends
        // near a right-aligned element's right side and is centred on a centred one (the slack
        // between the screen's and the printer's font widths goes to the other side).
        if (e.align == 1)
            EXPECT_LT(page.mm(rect.right() - ink.right()), 3.0);
        else
            EXPECT_LT(std::abs(page.mm(ink.center().x() - rect.center().x())), 3.0);
    }
}

TEST_F(LabelHostTest, ThePrinterChoiceOffersThePdfPrinterAndACancelChangesNothing)
{
    queue(QStringLiteral("1234567"), 1);
    layout(QStringLiteral("10.00"), QStringLiteral("12.00"), 3);
    const QString out = dir.file(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString snaps = qEnvironmentVariable("TALLEX_SNAP_DIR", dir.path());
    const HostRun r = host(QStringLiteral("in FrmPrnStkr\npick SSTab1 1\nclick CmdPrinter\n"
                                          "in FrmPrinterChoice\nexpect cboPrinter PDF\n"
                                          "expect lblPaper \"21 × 29.7 cm\"\nsnap %1/FrmPrinterChoice_A.png\n"
                                          "click cmdCancel\n"
                                          "in FrmPrnStkr\nexpect SizeW 10.0\nexpect SizeH 12.0\n"
                                          "click CmdPrinter\nin FrmPrinterChoice\nclick cmdOK\n"
                                          "in FrmPrnStkr\nexpect SizeW 21\nexpect SizeH 29.7\n"
                                          "expect lblPrinter \"الطابعة الحالية : PDF\"\nclick Cmd_Exit\n")
                               .arg(snaps),
                           out);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QImage(snaps + QStringLiteral("/FrmPrinterChoice_A.png")).width() > 0);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty()); // nothing printed
}

namespace {

// A word that pdftotext found on a page, in twips from the paper's top left corner.
struct Word
{
    QString text;
    QRectF box;
};

QList<Word> wordsOf(const QString& bboxHtml)
{
    QList<Word> words;
    static const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = re.globalMatch(bboxHtml); it.hasNext();) {
        const auto m = it.next();
        // Points are 20 twips.
        words.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble() * 20, m.captured(2).toDouble() * 20),
                                            QPointF(m.captured(3).toDouble() * 20, m.captured(4).toDouble() * 20))});
    }
    return words;
}

// The built-in label: 4.00 x 2.50 cm, margins of 0.50 cm, four to a row.
constexpr double DL = 283.5, DT = 283.5, DW = 2268, DH = 1417.5;

} // namespace

TEST_F(LabelHostTest, TheBuiltInLayoutFitsTheBuiltInLabel)
{
    // Every element shown, on labels of the demo company's kind: each word printed lies inside its
    // own label, and each label's barcode scans.
    cnn->execute(QStringLiteral("UPDATE SysInfo SET Name = ?"), {QStringLiteral("مؤسسة النور")});
    const QStringList items{QStringLiteral("1234567"), QStringLiteral("2345678"), QStringLiteral("3456789"),
                            QStringLiteral("4567890"), QStringLiteral("5678901")};
    for (const QString& item : items)
        queue(item, 1, QStringLiteral("حليب طازج"));
    const QString pdf = printedPdf();
    ASSERT_FALSE(pdf.isEmpty());

    const QList<Word> words =
        wordsOf(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    // Company (two words), title (two), item number, price and group on each of the five labels.
    ASSERT_GE(words.size(), 5 * 7);
    QList<int> perLabel(items.size(), 0);
    for (const Word& w : words) {
        const QPointF c = w.box.center();
        const int col = int((c.x() - DL) / DW), row = int((c.y() - DT) / DH);
        const int k = row * 4 + col;
        ASSERT_TRUE(col >= 0 && col < 4 && k >= 0 && k < items.size()) << w.text.toStdString();
        ++perLabel[k];
        const QRectF label(DL + col * DW, DT + row * DH, DW, DH);
        EXPECT_TRUE(label.contains(w.box))
            << w.text.toStdString() << " at " << w.box.x() << "," << w.box.y() << " " << w.box.width() << "x"
            << w.box.height() << " outside label " << k + 1;
    }
    for (int k = 0; k < items.size(); ++k)
        EXPECT_GE(perLabel[k], 7) << "label " << k + 1;

    const Page page = render(pdf, 1, 300);
    ASSERT_FALSE(page.img.isNull());
    if (const QString keep = qEnvironmentVariable("TALLEX_SNAP_DIR"); !keep.isEmpty())
        page.img.copy(QRect(0, 0, page.px(DL + 4 * DW + 300), page.px(DT + 2 * DH + 300)))
            .save(keep + QStringLiteral("/labels_default.png"));
    for (int k = 0; k < items.size(); ++k) {
        const QRect label(page.px(DL + (k % 4) * DW), page.px(DT + (k / 4) * DH), page.px(DW), page.px(DH));
        QImage sticker(label.size() + QSize(200, 200), QImage::Format_Grayscale8);
        sticker.fill(Qt::white);
        for (int y = 0; y < label.height(); ++y)
            for (int x = 0; x < label.width(); ++x)
                sticker.setPixel(x + 100, y + 100, page.img.pixel(label.x() + x, label.y() + y));
        const QString png = dir.file(QStringLiteral("default-%1.png").arg(k));
        ASSERT_TRUE(sticker.save(png));
        QProcess scan;
        scan.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png});
        ASSERT_TRUE(scan.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(scan.readAllStandardOutput()).trimmed(), QStringLiteral("CODE-39:") + items[k])
            << "label " << k + 1;
    }
}

TEST_F(LabelHostTest, ALabelNeverPrintsIntoItsNeighbours)
{
    // Texts far longer than the label, centred and right-aligned: nothing of them shows outside
    // the one label printed, and the right-aligned title ends at the label's right side.
    cnn->execute(QStringLiteral("UPDATE SysInfo SET Name = ?"),
                 {QStringLiteral("مؤسسة النور للتجارة والمقاولات والاستيراد والتصدير المحدودة")});
    queue(QStringLiteral("1234567"), 1,
          QStringLiteral("حليب طازج كامل الدسم معبأ في عبوات كرتونية كبيرة الحجم للعائلات"));
    platform::SettingsStore store(QStringLiteral("QUORVEX\\TALLEX2"));
    const QString sec = QStringLiteral("BarCode\\0");
    store.setValue(sec, QStringLiteral("Alignment"), QStringLiteral("3")); // free: each keeps its own
    store.setValue(sec, QStringLiteral("lblCompany1Align"), QStringLiteral("2"));
    store.setValue(sec, QStringLiteral("LblTitle1Align"), QStringLiteral("1"));
    store.setValue(sec, QStringLiteral("LblTitle1Left"), QStringLiteral("1000"));
    store.setValue(sec, QStringLiteral("LblTitle1Width"), QStringLiteral("1178"));
    store.setValue(sec, QStringLiteral("Barcode1W"), QStringLiteral("4000"));
    const QString pdf = printedPdf();
    ASSERT_FALSE(pdf.isEmpty());
    const Page page = render(pdf, 1, 300);
    ASSERT_FALSE(page.img.isNull());
    if (const QString keep = qEnvironmentVariable("TALLEX_SNAP_DIR"); !keep.isEmpty())
        page.img.copy(QRect(0, 0, page.px(DL + 2 * DW), page.px(DT + DH + 300)))
            .save(keep + QStringLiteral("/label_clipped.png"));
    const QRect label(page.px(DL), page.px(DT), page.px(DW), page.px(DH));
    const QRect all = page.ink(QRect(0, 0, page.px(DL + 3 * DW), page.px(DT + 2 * DH)));
    ASSERT_FALSE(all.isEmpty());
    EXPECT_TRUE(label.adjusted(-1, -1, 1, 1).contains(all))
        << "ink " << all.x() << "," << all.y() << " " << all.width() << "x" << all.height() << " label "
        << label.x() << "," << label.y() << " " << label.width() << "x" << label.height();
    // The right-aligned title ends where its element does (1000 + 1178 twips), however long.
    const QRect titleBand(page.px(DL + 40), page.px(DT + 600), page.px(DW - 80), page.px(255));
    const QRect title = page.ink(titleBand);
    ASSERT_FALSE(title.isEmpty());
    EXPECT_LE(title.right(), page.px(DL + 2178) + 2);
    EXPECT_GE(title.right(), page.px(DL + 2178 - 80));
    // and runs toward the label's other side, where an ellipsis ends it; its start, at the
    // right, is whole.
    EXPECT_LE(title.left(), label.left() + page.px(300));
    QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                       .normalized(QString::NormalizationForm_KC);
    text.remove(QChar(0x202B)).remove(QChar(0x202C));
    EXPECT_TRUE(text.contains(QStringLiteral("حليب طازج"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("..."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("للعائلات"))) << text.toStdString();
}
