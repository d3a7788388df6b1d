// TallexMend as users meet it: the program run as a process under the offscreen platform, its
// window (the blinking label, the bar, the refused close) and the replace dialog.
#include "testkit/layout_check.h"
#include "mend/form1.h"
#include "mend/frm_replace_file.h"
#include "mend/mend_runs.h"
#include "mend/pause.h"
#include "mend_test_support.h"
#include "platform/data/file_lock.h"
#include "platform/store/settings_store.h"
#include "platform/ui/test_driver.h"
#include "testkit/testkit.h"
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QLabel>
#include <QPushButton>
#include <sys/stat.h>

using namespace platform;
using platform::ui::TestDriver;

namespace {

using mendtest::InstantClock;
using mendtest::checksum;
using mendtest::inode;




bool upgraded(const QString& path)
{
    OpenOptions o;
    o.readOnly = true;
    const auto cnn = Connection::open(path, o);
    return cnn->scalar("SELECT count(*) FROM pragma_table_info('BuyInvoice') WHERE name = 'fSpecial'")
               .toString() == "1";
}

// What one run of the program leaves behind: its exit code, and its standard output and standard
// error split into non-empty lines.
struct MendRun
{
    // Stays -1 when the run timed out or the process did not exit normally.
    int exitCode = -1;
    QStringList lines;
    QStringList errors; // standard error
};

// Starts the program at MEND_PROGRAM with the test, trace and offscreen variables set. A non-empty
// settingsRoot redirects its settings store, and extra is inserted last, so its entries override
// any of the defaults above.
MendRun runProgram(const QStringList& args, const QString& settingsRoot = {},
                    const QMap<QString, QString>& extra = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TALLEX_MEND_TEST", "1");
    env.insert("TALLEX_MEND_TRACE", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!settingsRoot.isEmpty()) env.insert("TALLEX_SETTINGS_ROOT", settingsRoot);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MEND_PROGRAM), args);
    MendRun r;
    // After two minutes the process is killed and waited for, so no child outlives the test. The
    // returned run then keeps exitCode -1 and empty line lists.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "TallexMend did not end";
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Tests search these lines for "window shown" and for the prefixes "caption ", "progress " and
    // "box: ".
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    r.errors = QString::fromUtf8(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    return r;
}

// Keeps only the lines that begin with prefix, with the prefix cut off, in their original order;
// under "progress ", the line "progress 2000" gives "2000".
QStringList withPrefix(const QStringList& lines, const QString& prefix)
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(prefix)) out << l.mid(prefix.size());
    return out;
}

// The suite builds one old-structure file, plus one upgraded copy of it, once for all its tests.
// Each test works on its own copies, so this shared pair is never changed.
class ProgramTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new testkit::TempDir;
        s_old = fixtures::makeOldStructureFile(s_dir->path());
        s_current = s_dir->file("CURRENT.MDB");
        QFile::copy(s_old, s_current);
        // The upgrade runs in-process on the instant clock, so its pauses take no time. The clock
        // is detached before it goes out of scope at the end of this function.
        InstantClock clock;
        mend::setPauseClock(&clock);
        mend::MendWindow w;
        mend::MendRuns(w).UpgradeFile(s_current);
        mend::setPauseClock(nullptr);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // Creates the target's folder first, then makes the copy owner-readable and writable, so the
    // program can change it whatever the source's permissions.
    static QString copy(const QString& from, const QString& to)
    {
        QDir().mkpath(QFileInfo(to).absolutePath());
        EXPECT_TRUE(QFile::copy(from, to));
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return to;
    }
    static testkit::TempDir* s_dir;
    static QString s_old, s_current;
};
testkit::TempDir* ProgramTest::s_dir = nullptr;
QString ProgramTest::s_old, ProgramTest::s_current;

} // namespace

TEST_F(ProgramTest, AFolderWithoutCompactionIsUpgradedWithNoWindow)
{
    testkit::TempDir dir;
    const QString folder = dir.file("my files");
    QStringList files;
    for (const char* name : {"A.MDB", "b.mdb", "C.MDB"})
        files << copy(s_old, folder + "/" + name);
    // A file without the .MDB ending sits in the folder too; the three progress values below show
    // that only the three data files were handled.
    QFile(folder + "/notes.txt").open(QIODevice::WriteOnly);
    QList<ino_t> inodes;
    for (const QString& f : files)
        inodes << inode(f);
    // A shell splits the folder's name at its blank: the program joins it again.
    const MendRun r = runProgram({dir.path() + "/my", "files", "/NoCompact"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    EXPECT_FALSE(r.lines.contains("window shown"));
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        EXPECT_TRUE(upgraded(files[i]));
        EXPECT_EQ(inode(files[i]), inodes[i]); // not compacted
    }
    // The values match 6000·i/3 for i = 0, 1 and 2 on the 6000-twip bar, one for each file.
    EXPECT_EQ(withPrefix(r.lines, "progress "), (QStringList{"0", "2000", "4000"}));
    EXPECT_EQ(withPrefix(r.lines, "box: "), QStringList());
}

TEST_F(ProgramTest, AnUnattendedFolderRunReportsSkipsAndGoesOnWithoutABox)
{
    fixtures::OldStructureOptions o;
    o.duplicateInvoiceNumbers = true;
    testkit::TempDir made;
    const QString withRepeats = fixtures::makeOldStructureFile(made.path(), o);
    const QString repeated =
        mendtest::open(withRepeats)
            ->scalar("SELECT InvoiceNo || '/' || BranchID FROM SaleInvoice GROUP BY InvoiceNo, BranchID "
                     "HAVING COUNT(*) > 1")
            .text();
    ASSERT_FALSE(repeated.isEmpty());
    // Each run on fresh copies of an old file with repeated numbers, one held by another process,
    // and a plain one; with and without compaction, and once with nothing held.
    for (const int run : {0, 1, 2}) {
        // Run 0 holds B and skips compaction, run 1 holds B and compacts, and run 2 holds nothing
        // and skips compaction.
        const bool compact = run == 1, held = run < 2;
        SCOPED_TRACE(run);
        testkit::TempDir dir;
        const QString folder = dir.file("data");
        const QString repeating = copy(withRepeats, folder + "/A.MDB");
        const QString busy = copy(s_old, folder + "/B.MDB");
        const QString plain = copy(s_old, folder + "/C.MDB");
        const QByteArray busyBefore = checksum(busy);
        // The exclusive lock keeps B.MDB in use for the whole run and is released only after the
        // process has ended.
        auto hold = held ? FileInUseLock::tryExclusive(busy) : nullptr;
        ASSERT_EQ(bool(hold), held);
        const MendRun r =
            runProgram(compact ? QStringList{folder} : QStringList{folder, QStringLiteral("/NoCompact")});
        hold.reset();
        // No window and no box; every file had its turn, the held one was skipped and said so.
        EXPECT_EQ(r.exitCode != 0, held) << r.errors.join('\n').toStdString();
        EXPECT_FALSE(r.lines.contains("window shown"));
        EXPECT_EQ(withPrefix(r.lines, "box: "), QStringList());
        // Captions follow the names A, B, C and include the held file, which had its turn before
        // it was skipped.
        EXPECT_EQ(withPrefix(r.lines, "caption "), (QStringList{repeating, busy, plain}));
        EXPECT_TRUE(upgraded(repeating));
        EXPECT_TRUE(upgraded(plain));
        EXPECT_EQ(upgraded(busy), !held);
        if (held) {
            EXPECT_EQ(checksum(busy), busyBefore);
        }
        const QString errors = r.errors.join('\n');
        // The held file's path ends a line of standard error, and the in-use text appears only
        // then.
        EXPECT_EQ(errors.contains(busy + "\n"), held) << errors.toStdString();
        EXPECT_EQ(errors.contains(QString::fromUtf8(mend::kInUseText)), held) << errors.toStdString();
        // The repeated number/branch pair of A is reported in every run, and the plain file is
        // never named.
        EXPECT_TRUE(errors.contains(repeated)) << errors.toStdString();
        EXPECT_FALSE(errors.contains(plain)) << errors.toStdString();
        // The repeated numbers also wait beside their file for the user.
        QFile f(mend::MendRuns::repeatedNumbersReportPath(repeating));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains(repeating)) << text.toStdString();
        EXPECT_TRUE(text.contains(repeated)) << text.toStdString();
        EXPECT_FALSE(QFile::exists(mend::MendRuns::repeatedNumbersReportPath(plain)));
    }
}

TEST_F(ProgramTest, AnEmptyCommandLineScansEveryFolderOnceThenMovesTheArchiveIn)
{
    testkit::TempDir dir;
    const QString d = dir.file("data"), a = dir.file("archive"), r = dir.file("recent");
    copy(s_current, d + "/D1.MDB");
    copy(s_current, d + "/D2.MDB");
    copy(s_current, a + "/A1.MDB");
    copy(s_current, r + "/R1.MDB");
    copy(s_current, r + "/R2.MDB");
    // The third recent entry reaches D1 through this link, yet D1 has only one caption, so a
    // folder reached by another path is not visited again.
    ASSERT_TRUE(QFile::link(d, dir.file("link")));
    testkit::TempDir root;
    {
        // The settings are written in-process under the temporary root, and the old variable is
        // put back afterwards. The store is destroyed at the end of the block, before the program
        // starts.
        const QByteArray old = qgetenv("TALLEX_SETTINGS_ROOT");
        qputenv("TALLEX_SETTINGS_ROOT", root.path().toLocal8Bit());
        SettingsStore s(QString::fromUtf8(mend::kSettingsApp));
        s.setValue("Setting", "Path_Files", d + "/");
        s.setValue("Setting", "Path_Archive", a + "/");
        s.setValue("Recent", "1", r + "/R1.MDB");
        s.setValue("Recent", "2", r + "/R2.MDB");
        s.setValue("Recent", "3", dir.file("link") + "/D1.MDB");
        qputenv("TALLEX_SETTINGS_ROOT", old);
    }
    // A snapshot of the settings root; the run must leave its entries exactly as they were.
    const QStringList settingsBefore = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const MendRun run = runProgram({}, root.path());
    EXPECT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();
    EXPECT_TRUE(run.lines.contains("window shown"));
    // The archive file twice: by the scan and again by the move.
    EXPECT_EQ(withPrefix(run.lines, "caption "), (QStringList{d + "/D1.MDB", d + "/D2.MDB", a + "/A1.MDB",
                                                              r + "/R1.MDB", r + "/R2.MDB", a + "/A1.MDB"}));
    // Only the first two values are pinned down: 0 and 3000 match 6000·i/2 for the two files of
    // the data folder.
    EXPECT_EQ(withPrefix(run.lines, "progress ").mid(0, 2), (QStringList{"0", "3000"}));
    EXPECT_EQ(withPrefix(run.lines, "box: ").size(), 1); // the question
    // After the move, A1.MDB sits in the data folder, the archive folder is empty, and the file's
    // IsArchive flag reads -1.
    EXPECT_EQ(QDir(d).entryList(QDir::Files, QDir::Name), (QStringList{"A1.MDB", "D1.MDB", "D2.MDB"}));
    EXPECT_TRUE(QDir(a).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(mendtest::open(d + "/A1.MDB")->scalar("SELECT IsArchive FROM SysInfo").toString(), "-1");
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), settingsBefore);
}

TEST_F(ProgramTest, OneFileIsCompactedAndUpgradedAndAMissingOneIsReportedNotMade)
{
    testkit::TempDir dir;
    const QString f = copy(s_old, dir.file("Y 1.MDB"));
    const ino_t before = inode(f);
    // /F: names one file, and the blank in "Y 1.MDB" travels inside a single argument.
    MendRun r = runProgram({"/F:" + f});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(upgraded(f));
    EXPECT_EQ(inode(f), before); // compacted in place: the same file, never a new one
    EXPECT_TRUE(r.lines.contains("window shown"));
    EXPECT_EQ(withPrefix(r.lines, "box: "), QStringList());
    // The bar follows the file's steps.
    EXPECT_GT(withPrefix(r.lines, "progress ").size(), 30);

    // Kept hidden, the run has nobody to answer: the missing file goes to the standard error, no
    // box waits, and the exit says that something was skipped.
    r = runProgram({"/F:" + f, "/NoCompact"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(r.lines.contains("window shown"));
    EXPECT_EQ(withPrefix(r.lines, "box: "), QStringList());
    // With /F:, the rest of the line is taken as the file's name, so the missing file here is the
    // path with " /NoCompact" joined to it. At least two error lines name it, and the listing
    // below shows it was not created.
    const QStringList about = r.errors.filter(f + " /NoCompact");
    EXPECT_GE(about.size(), 2) << r.errors.join('\n').toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Y 1.MDB"});

    // A lone switch, an unknown switch and an empty /F: name no file at all, so each run ends with
    // exit 0, no box and no caption.
    for (const QStringList& args : {QStringList{"/NoCompact"}, QStringList{"/X"}, QStringList{"/F:"}}) {
        r = runProgram(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(withPrefix(r.lines, "box: "), QStringList());
        EXPECT_EQ(withPrefix(r.lines, "caption "), QStringList());
    }
}

namespace {

// Asks the window to close while the first file is in hand.
class ClosingRuns final : public mend::MendRuns
{
public:
    ClosingRuns(mend::Form1& form) : MendRuns(form), m_form(form) {}
    // After the first compaction the form is asked to close once, and whether it stays visible is
    // noted. This lets the test check that closing mid-folder is refused and only requests a stop.
    void CompactFile(const QString& path) override
    {
        MendRuns::CompactFile(path);
        if (!m_closed) {
            m_closed = true;
            m_form.close();
            m_visibleAfterClose = m_form.isVisible();
        }
    }
    bool m_closed = false;
    bool m_visibleAfterClose = false;

private:
    mend::Form1& m_form;
};

} // namespace

// The folder is run in-process. File 1 is finished, file 2 stays byte-for-byte the same and file 3
// is not upgraded, so the stop takes effect between files.
TEST_F(ProgramTest, AStopRequestEndsTheFolderAfterTheFileInHand)
{
    InstantClock clock;
    mend::setPauseClock(&clock);
    testkit::TempDir dir;
    for (const char* n : {"1.MDB", "2.MDB", "3.MDB"})
        copy(s_old, dir.file(n));
    const QByteArray second = checksum(dir.file("2.MDB"));
    mend::Form1 form;
    ClosingRuns runs(form);
    // start returns 0 even though the folder was cut short.
    EXPECT_EQ(runs.start(mend::decideStart({dir.path()})), 0);
    EXPECT_TRUE(runs.m_visibleAfterClose);
    EXPECT_TRUE(form.stopRequested());
    EXPECT_TRUE(upgraded(dir.file("1.MDB")));
    EXPECT_EQ(checksum(dir.file("2.MDB")), second);
    EXPECT_FALSE(upgraded(dir.file("3.MDB")));
    mend::setPauseClock(nullptr);
}

TEST_F(ProgramTest, TheWindowBlinksAndShowsTheShareDone)
{
    mend::Form1 form;
    EXPECT_EQ(form.caption(), ".");
    EXPECT_EQ(form.scaleWidth(), 6360);
    EXPECT_EQ(form.scaleHeight(), 705);
    EXPECT_EQ(form.Timer1->interval(), 500);
    EXPECT_EQ(form.Label2->caption(), QStringLiteral("Waiting...الرجاء الإنتظار "));
    EXPECT_EQ(form.ShapeOut->width(), 6030);
    EXPECT_EQ(form.ShapeIN->width(), 15);
    form.showWindow();
    form.setCaption("/srv/files/ACME 2024.MDB");
    // progressTwips(1, 3) gives 2000, a third of the 6000-twip bar.
    form.setProgress(mend::progressTwips(1, 3));
    EXPECT_EQ(form.ShapeIN->width(), 2000);
    const QString dir = testkit::outDir() + "/pictures";
    QDir().mkpath(dir);
    EXPECT_TRUE(form.Label2->visible());
    EXPECT_TRUE(ui::grabToPng(&form, dir + "/Form1_running_label.png"));
    testkit::expectNoOverlaps(form);
    form.blink();
    EXPECT_FALSE(form.Label2->visible());
    EXPECT_TRUE(ui::grabToPng(&form, dir + "/Form1_running_blank.png"));
    testkit::expectNoOverlaps(form);
    form.blink();
    EXPECT_TRUE(form.Label2->visible());
    // The timer does the blinking by itself.
    QElapsedTimer t;
    t.start();
    // Waits up to five seconds of real time, processing events, until the 500 ms timer hides the
    // label.
    while (form.Label2->visible() && t.elapsed() < 5000)
        form.processEvents();
    EXPECT_FALSE(form.Label2->visible());
    // Closing is refused and asks for a stop.
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.stopRequested());
    // A value beyond the bar's range is capped, so 9000 leaves the inner shape at 6000.
    form.setProgress(9000);
    EXPECT_EQ(form.ShapeIN->width(), 6000);
}

TEST_F(ProgramTest, TheReplaceDialogAnswersThroughItsTag)
{
    struct Press
    {
        const char* button;
        const char* tag;
    };
    // Each button sets the dialog's tag to its own number, 1 to 3; closing without a button leaves
    // the tag empty.
    for (const Press& p :
         {Press{"CmdOK", "1"}, Press{"CmdCopy", "2"}, Press{"CmdIgnore", "3"}, Press{"", ""}}) {
        SCOPED_TRACE(p.button);
        mend::frmReplaceFile dialog;
        dialog.load();
        dialog.Label2->setCaption(
            QStringLiteral("شركة الأمل للتجارة العامة والمقاولات - السنة المالية ٢٠٢٤.MDB"));
        dialog.Text1->setText(
            QStringLiteral("Archive_1_شركة الأمل للتجارة العامة والمقاولات - السنة المالية ٢٠٢٤.MDB"));
        // The handler runs once the dialog is modal. It presses the named button, or closes the
        // form when the name is empty.
        TestDriver::onModal([&](ui::Form& f) {
            if (QLatin1String(p.button) == QLatin1String("CmdOK")) {
                const QString dir = testkit::outDir() + "/pictures";
                QDir().mkpath(dir);
                EXPECT_TRUE(ui::grabToPng(&f, dir + "/frmReplaceFile.png"));
                testkit::expectNoOverlaps(f);
                // The long name loses its middle on screen; its caption stays whole.
                const QString shown = dialog.Label2->label()->text();
                // 0x2026 is the horizontal ellipsis that marks the elided middle of the name.
                EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
                // One left-to-right run, so that ".MDB" stands at the name's end, at the right;
                // the name stays right-justified under its caption.
                EXPECT_TRUE(shown.startsWith(QChar(0x2066))) << shown.toStdString();
                // 0x2066 and 0x2069 are the left-to-right isolate and its closing pop mark.
                EXPECT_TRUE(shown.endsWith(QStringLiteral(".MDB") + QChar(0x2069))) << shown.toStdString();
                EXPECT_TRUE(dialog.Label2->label()->alignment() & Qt::AlignRight);
                EXPECT_TRUE(dialog.Label2->caption().startsWith(QStringLiteral("شركة الأمل للتجارة")));
                EXPECT_TRUE(dialog.Label2->caption().endsWith(QStringLiteral("٢٠٢٤.MDB")));
            }
            if (*p.button)
                f.controlAs<ui::CommandButton>(QLatin1String(p.button))->button()->click();
            else
                f.close();
        });
        dialog.showModal();
        EXPECT_EQ(dialog.tag(), QLatin1String(p.tag));
    }
    mend::frmReplaceFile d;
    EXPECT_EQ(d.caption(), QStringLiteral("نسخ ملفات الأرشيف"));
    EXPECT_EQ(d.scaleWidth(), 4785);
    EXPECT_EQ(d.scaleHeight(), 3195);
    EXPECT_EQ(d.controls().first()->name(), "CmdOK");
}

TEST_F(ProgramTest, TheConversionShowsItsFileAndMovesTheBarByColumns)
{
    testkit::TempDir dir;
    const QString f = copy(s_old, dir.file("Q.MDB"));
    const ino_t before = inode(f);
    // /CONVERTQTY: converts the quantity columns of one file and does nothing else.
    const MendRun r = runProgram({"/CONVERTQTY:" + f});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
    EXPECT_EQ(withPrefix(r.lines, "caption "), QStringList{f});
    const QStringList bar = withPrefix(r.lines, "progress ");
    // There is one progress line for each of the 45 quantity columns, and the last one fills the
    // bar at 6000.
    EXPECT_EQ(bar.size(), 45);
    EXPECT_EQ(bar.value(44), "6000");
    EXPECT_FALSE(upgraded(f)); // neither upgraded nor compacted
    EXPECT_EQ(inode(f), before);
}
