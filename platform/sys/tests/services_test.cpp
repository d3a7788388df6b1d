// Tests of printers, help, keyboard layouts and screen metrics.
#include "platform/sys/help.h"
#include "platform/sys/keyboard_layout.h"
#include "platform/sys/printers.h"
#include "platform/sys/screen_metrics.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

using namespace platform;

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Parent folders are made first, because the callers write into "cups/" and "help/" under fresh
// temporary folders. A failed open ends only this helper, and the calling test carries on.
void writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

TEST(Lpoptions, SettingTheDefaultKeepsOtherLines)
{
    testkit::TempDir dir;
    const QString file = dir.file("cups/lpoptions");
    struct Case
    {
        const char* before;
        const char* printer;
        const char* after;
    };
    // No file yields a lone Default line. The old default is demoted to Dest in its place, keeping
    // its options. The chosen printer's Dest line becomes Default in its place, also keeping its
    // options, or a new Default line is appended. "Office/draft" counts as a name apart from
    // "Office". Comments and unknown lines are kept as they stand.
    const Case cases[] = {
        {"", "Office", "Default Office\n"}, // no file yet
        {"Dest Lab sides=two-sided-long-edge\nDefault Old media=A4\n", "Office",
         "Dest Lab sides=two-sided-long-edge\nDest Old media=A4\nDefault Office\n"},
        {"Default Old\nDest Office media=Letter copies=2\n", "Office",
         "Dest Old\nDefault Office media=Letter copies=2\n"},
        {"Dest Office/draft ColorModel=Gray\nDefault Office\n", "Office/draft",
         "Default Office/draft ColorModel=Gray\nDest Office\n"},
        {"# a comment\nSomething else\nDefault Office\n", "Office",
         "# a comment\nSomething else\nDefault Office\n"},
    };
    for (const Case& c : cases) {
        // Each case starts from its own text, so one case's result cannot leak into the next.
        QFile::remove(file);
        // An empty "before" means no file at all, not an empty file.
        if (*c.before) writeText(file, c.before);
        ASSERT_TRUE(writeLpoptionsDefault(file, c.printer)) << c.before;
        EXPECT_EQ(readText(file), c.after) << c.before;
    }
}

TEST(Lpoptions, BadNamesChangeNothing)
{
    testkit::TempDir dir;
    const QString file = dir.file("lpoptions");
    writeText(file, "Default Old\n");
    // Names that are empty or hold a space, newline or tab are refused. A newline would otherwise
    // write a line of its own into the file.
    for (const char* bad : {"", "Two Words", "Evil\nDefault Other", "tab\there"})
        EXPECT_FALSE(writeLpoptionsDefault(file, bad)) << bad;
    // Every refusal left the file as it was.
    EXPECT_EQ(readText(file), "Default Old\n");
}

TEST(Printers, TheFakePrintSystemStandsInForCups)
{
    auto fake = std::make_shared<FakePrintSystem>(QStringList{"Office", "Label"}, "Office");
    // While the scope lives, the free functions answer from the fake, as the checks below show.
    ScopedPrintSystem scope(fake);
    EXPECT_EQ(printerNames(), (QStringList{"Office", "Label"}));
    EXPECT_EQ(defaultPrinterName(), "Office");
    EXPECT_TRUE(setDefaultPrinter("Label"));
    EXPECT_EQ(defaultPrinterName(), "Label");
    // Unknown or empty names change nothing and do not reach the print system.
    EXPECT_FALSE(setDefaultPrinter("Nowhere"));
    EXPECT_FALSE(setDefaultPrinter(""));
    EXPECT_EQ(defaultPrinterName(), "Label");
    // Only the one accepted name reached the fake; both refusals were decided before it.
    EXPECT_EQ(fake->setDefaultCalls(), 1);
    EXPECT_TRUE(printerExists("Office"));
    // Printer names compare case-sensitively.
    EXPECT_FALSE(printerExists("office"));
}

TEST(Printers, CupsSystemRefusesAPrinterItDoesNotKnow)
{
    testkit::TempDir dir;
    const QByteArray old = qgetenv("TALLEX_LPOPTIONS");
    // The variable moves the lpoptions file into the temporary folder, so the refusal below can be
    // seen to write nothing.
    qputenv("TALLEX_LPOPTIONS", dir.file("lpoptions").toLocal8Bit());
    EXPECT_EQ(lpoptionsPath(), dir.file("lpoptions"));
    CupsPrintSystem cups;
    EXPECT_FALSE(cups.setDefaultPrinter("No Such Printer Here"));
    // The unknown printer was refused before any write, so the file was never created.
    EXPECT_FALSE(QFile::exists(dir.file("lpoptions")));
    qputenv("TALLEX_LPOPTIONS", old);
    EXPECT_FALSE(cups.printerPort("No Such Printer Here"));
    EXPECT_FALSE(cups.printerPage("No Such Printer Here"));
}

TEST(Printers, PortsAndPagesByPrinter)
{
    auto fake = std::make_shared<FakePrintSystem>(QStringList{"Roll", "Office"}, "Office");
    fake->setPrinterPort("Roll", "Cash desk 2");
    // The third value is the printable width, as the check below reads it.
    fake->setPrinterPage("Roll", {4536, 20000, 4300});
    ScopedPrintSystem scope(fake);
    EXPECT_EQ(printerPort("Roll").value_or("?"), "Cash desk 2");
    // A listed printer without a location gives an empty string, and "?" would show a missing
    // value. An unlisted printer gives no value at all.
    EXPECT_EQ(printerPort("Office").value_or("?"), ""); // listed, no location
    EXPECT_FALSE(printerPort("Gone").has_value());
    EXPECT_DOUBLE_EQ(printerPage("Roll")->printableWidth, 4300);
    // A printer without a page of its own gets the fake's A4 page.
    EXPECT_DOUBLE_EQ(printerPage("Office")->width, FakePrintSystem::a4Page().width);
    EXPECT_FALSE(printerPage("Gone").has_value());
}

// Records every URL asked for and returns "answer", so help can be tested without a desktop.
class RecordingOpener : public DesktopOpener
{
public:
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return answer;
    }
    QList<QUrl> opened;
    bool answer = true;
};

TEST(Help, OpensThePageOfTheContext)
{
    testkit::TempDir product;
    writeText(product.file("help/132.html"), "<html>tree</html>");
    auto opener = std::make_shared<RecordingOpener>();
    ScopedDesktopOpener scope(opener);

    // The page of context 132 is help/132.html under the product folder, also when the path ends
    // in a slash.
    EXPECT_TRUE(showHelp(product.path() + "/", 132));
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened[0], QUrl::fromLocalFile(product.file("help/132.html")));

    opener->answer = false; // the desktop could not open it
    // The opener's failure is passed back as showHelp's result.
    EXPECT_FALSE(showHelp(product.path(), 132));
}

TEST(Help, AMissingPageOpensNothing)
{
    testkit::TempDir product;
    QDir().mkpath(product.file("help/148.html")); // a folder is no page
    auto opener = std::make_shared<RecordingOpener>();
    ScopedDesktopOpener scope(opener);
    // A page that is absent, a folder, a negative context, an empty product path and a missing
    // product folder each return false without calling the opener.
    EXPECT_FALSE(showHelp(product.path(), 101));
    EXPECT_FALSE(showHelp(product.path(), 148));
    EXPECT_FALSE(showHelp(product.path(), -1));
    EXPECT_FALSE(showHelp("", 101));
    EXPECT_FALSE(showHelp(product.file("missing"), 101));
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST(KeyboardLayouts, SwitchesBetweenInstalledLayouts)
{
    KeyboardLayouts::reset();
    const QString initial = KeyboardLayouts::active();
    EXPECT_TRUE(initial == "00000401" || initial == "00000409") << initial.toStdString();

    EXPECT_TRUE(KeyboardLayouts::activate("00000401"));
    EXPECT_EQ(KeyboardLayouts::active(), "00000401");
    // Activating the layout already active still succeeds.
    EXPECT_TRUE(KeyboardLayouts::activate("00000401")); // already active
    EXPECT_TRUE(KeyboardLayouts::activate("00000409"));
    EXPECT_EQ(KeyboardLayouts::active(), "00000409");

    // Refused in turn: one not installed, too short, not hex, empty and too long. The active
    // layout stays as it was.
    for (const char* bad : {"0000040C", "401", "0000040G", "", "000004011"})
        EXPECT_FALSE(KeyboardLayouts::activate(bad)) << bad;
    EXPECT_EQ(KeyboardLayouts::active(), "00000409");

    KeyboardLayouts::setInstalled({"00000401", "00000409", "0000040c"});
    // The installed id is lowercase and the request uppercase, so hex case is ignored; the layout
    // is reported as requested.
    EXPECT_TRUE(KeyboardLayouts::activate("0000040C"));
    EXPECT_EQ(KeyboardLayouts::active(), "0000040C");
    KeyboardLayouts::reset();
}

TEST(ScreenMetrics, TwipsFollowThePixels)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QSize px = screenSizePixels();
    EXPECT_EQ(px, screen->geometry().size());
    EXPECT_GT(px.width(), 0);
    const int tpp = twipsPerPixelX();
    // Twips per pixel is 1440 divided by the logical dots per inch, rounded: 1440 / 96 = 15, and
    // 1440 / 120 = 12.
    EXPECT_EQ(tpp, qRound(1440.0 / screen->logicalDotsPerInchX()));
    if (qFuzzyCompare(screen->logicalDotsPerInchX(), 96.0)) {
        EXPECT_EQ(tpp, 15);
    }
    // Each axis uses its own ratio, so 1920 pixels at 15 twips each give 28800 twips.
    EXPECT_EQ(screenSizeTwips(), QSize(px.width() * tpp, px.height() * twipsPerPixelY()));
}

} // namespace
