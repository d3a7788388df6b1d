// System services: temporary files, deleting files and trees, creating folder paths, the folder
// chooser, registry values, keyboard layouts, the default printer and help.
#include "tools_fixture.h"

#include "common/system_services.h"
#include "platform/store/registry.h"
#include "platform/sys/file_ops.h"
#include "platform/sys/help.h"
#include "platform/sys/keyboard_layout.h"
#include "platform/sys/printers.h"
#include "platform/sys/temp_files.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace toolstest;
using tools::TallexTools;
namespace ui = platform::ui;

namespace {

// Makes any missing parent folders first, so nested paths such as a/b/c/deep.txt are written in
// one call; the ASSERT returns only from this helper, not from the test.
void writeBytes(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Sets an environment variable for a scope and puts back what was there (or nothing).
class ScopedEnv
{
public:
    // Whether the variable was set is read before qputenv, so the destructor can tell an unset
    // variable from one set to the empty text and put back exactly that.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Kept as a pointer, not a copy: the name must outlive the object, as the string literals
    // passed here do.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

// Two calls give two different names, each an existing empty file named QV~….tmp in the platform's
// temporary folder; both are removed at the end.
TEST(GetTempFile, GivesANewEmptyFileEachTime)
{
    TallexTools t;
    const QString first = t.GetTempFile();
    const QString second = t.GetTempFile();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    for (const QString& name : {first, second}) {
        const QFileInfo info(name);
        EXPECT_TRUE(info.isFile()) << name.toStdString();
        EXPECT_EQ(info.size(), 0);
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("QV~")));
        EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".tmp")));
        // Both sides go through QFileInfo, so the folder is compared as an absolute path.
        EXPECT_EQ(info.absolutePath(), QFileInfo(platform::tempFolder()).absoluteFilePath());
        QFile::remove(name);
    }
}

// With TMPDIR pointing at a missing folder no file can be made and the empty text is the answer; a
// name that did come back is removed first so a failure leaves nothing behind.
TEST(GetTempFile, AnswersTheEmptyTextWhenTheTemporaryFolderIsGone)
{
    ScopedEnv tmp("TMPDIR", "/nonexistent/tallex-no-temp");
    const QString name = common::GetTempFile();
    if (!name.isEmpty()) QFile::remove(name);
    EXPECT_EQ(name, QString());
}

// The tree holds nested folders, hidden files, a read-only file and a read-only folder; Deltree
// must answer 0, remove the tree and leave its parent.
TEST(Deltree, RemovesNestedFoldersWithReadOnlyAndHiddenFiles)
{
    testkit::TempDir dir;
    const QString root = dir.file(QStringLiteral("tree"));
    writeBytes(root + QStringLiteral("/a/b/c/deep.txt"));
    writeBytes(root + QStringLiteral("/a/.hidden"));
    writeBytes(root + QStringLiteral("/readonly.txt"));
    writeBytes(root + QStringLiteral("/.config/x"));
    ::chmod(QFile::encodeName(root + QStringLiteral("/readonly.txt")).constData(), 0444);
    ::chmod(QFile::encodeName(root + QStringLiteral("/a/b")).constData(), 0555);

    // Run with and without a trailing separator; mkpath gives the second pass an empty folder
    // again after the first removed the tree.
    for (const QString& given : {root, root + QStringLiteral("/")}) {
        SCOPED_TRACE(given.toStdString());
        QDir().mkpath(root);
        QString path = given;
        TallexTools t;
        EXPECT_EQ(t.Deltree(path), 0);
        EXPECT_EQ(path, root); // the separator it worked with is taken off again
        EXPECT_FALSE(QFileInfo::exists(root));
        EXPECT_TRUE(QFileInfo(dir.path()).isDir());
    }
}

// A missing folder answers 76 instead of 0, and on this path the caller's text keeps the
// separator.
TEST(Deltree, AnswersTheErrorNumberForAMissingFolder)
{
    testkit::TempDir dir;
    QString path = dir.file(QStringLiteral("missing"));
    EXPECT_EQ(common::Deltree(path), 76);
    EXPECT_EQ(path, dir.file(QStringLiteral("missing/"))); // still as it was while working
}

TEST(Deltree, RefusesTheRootHoweverItIsSpelled)
{
    // A folder of the test stands in for the root of the file system, so that a refusal that
    // failed would only empty the test's own folder. Canaries above and below it must stay.
    testkit::TempDir dir;
    const QString root = dir.file(QStringLiteral("root"));
    writeBytes(root + QStringLiteral("/usr/bin/tool"));
    writeBytes(root + QStringLiteral("/tmp/scratch"));
    writeBytes(dir.file(QStringLiteral("canary.txt")));
    // A link inside the protected folder that points back at it, so paths through tmp/link reach
    // the folder under another spelling.
    ASSERT_EQ(::symlink(QFile::encodeName(root).constData(),
                        QFile::encodeName(root + QStringLiteral("/tmp/link")).constData()),
              0);
    // While the guard lives, Deltree treats this folder as the root of the file system.
    const platform::ScopedProtectedFolder guard(root);
    // Every suffix names the protected folder once dots and the link are resolved, and even
    // /tmp/../.., which climbs above it, is refused; each answers 75 and leaves every file, the
    // link and the canary.
    for (const QString& suffix : {QStringLiteral(""), QStringLiteral("/."), QStringLiteral("/tmp/.."),
                                  QStringLiteral("/tmp/../.."), QStringLiteral("/usr/../tmp/.."),
                                  QStringLiteral("/tmp/link/."), QStringLiteral("/tmp/link/usr/..")}) {
        SCOPED_TRACE(suffix.toStdString());
        QString path = root + suffix;
        TallexTools t;
        EXPECT_EQ(t.Deltree(path), 75);
        EXPECT_TRUE(QFileInfo(root + QStringLiteral("/usr/bin/tool")).isFile());
        EXPECT_TRUE(QFileInfo(root + QStringLiteral("/tmp/scratch")).isFile());
        EXPECT_TRUE(QFileInfo(root + QStringLiteral("/tmp/link")).isSymLink());
        EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("canary.txt"))).isFile());
    }
}

TEST(Deltree, StopsAtASubfolderThatCannotBeRemoved)
{
    // Only root can hand the tree to another user and then drop to that user in a child process,
    // so other runs skip.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to run another user's process against a folder it may not change";
    // A folder of another user (root) inside the tree: an ordinary user cannot empty it.
    testkit::TempDir dir;
    const QString root = dir.file(QStringLiteral("tree"));
    writeBytes(root + QStringLiteral("/a/locked/keep.txt"));
    writeBytes(root + QStringLiteral("/a/mine.txt"));
    const uid_t nobody = 65534;
    // Everything but a/locked and its file goes to that user; a/locked stays with the test's own
    // user, so the child may remove mine.txt but cannot empty a/locked.
    for (const QString& p :
         {dir.path(), root, root + QStringLiteral("/a"), root + QStringLiteral("/a/mine.txt")}) {
        ASSERT_EQ(::chown(QFile::encodeName(p).constData(), nobody, nobody), 0);
        ::chmod(QFile::encodeName(p).constData(), 0755);
    }

    // The pipe carries Deltree's answer back from the child, which runs as the other user while
    // the test process keeps its own rights.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child writes its answer and ends with _exit, which runs no destructors or exit handlers
    // of the copied test process.
    if (pid == 0) {
        ::close(fds[0]);
        // -1 is sent if giving up the rights fails, which then fails the check against 70.
        int rc = -1;
        // setgid comes first: once setuid drops root, the process may no longer change its group.
        if (::setgid(nobody) == 0 && ::setuid(nobody) == 0) {
            QString path = root;
            rc = common::Deltree(path);
        }
        (void)!::write(fds[1], &rc, sizeof rc);
        ::_exit(0);
    }
    ::close(fds[1]);
    int rc = 0;
    // read waits for the child's write; anything but a whole int fails the test.
    ASSERT_EQ(::read(fds[0], &rc, sizeof rc), ssize_t(sizeof rc));
    ::close(fds[0]);
    // waitpid reaps the child before the results are checked.
    int status = 0;
    ::waitpid(pid, &status, 0);

    EXPECT_EQ(rc, 70); // permission denied, answered once instead of trying the folder again
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/a/locked/keep.txt")));
    EXPECT_TRUE(QFileInfo(root).isDir());
}

// CreateDir makes each missing folder from the top down and leaves a separator on the caller's
// path; an existing folder answers true with the path unchanged, and a file where a folder should
// be answers false.
TEST(CreateDir, CreatesMissingParentsInOrder)
{
    testkit::TempDir dir;
    QString path = dir.file(QStringLiteral("x/y/z"));
    EXPECT_TRUE(common::CreateDir(path));
    EXPECT_EQ(path, dir.file(QStringLiteral("x/y/z/")));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("x/y/z"))).isDir());

    // An existing folder: nothing to create, True; the path already ends with its separator.
    QString again = path;
    EXPECT_TRUE(common::CreateDir(again));
    EXPECT_EQ(again, path);

    // A file in the way: False.
    writeBytes(dir.file(QStringLiteral("file")));
    QString blocked = dir.file(QStringLiteral("file/sub"));
    EXPECT_FALSE(common::CreateDir(blocked));
}

// A path over 255 characters is refused before anything is made, not even its first folder; the
// limit covers creating only, as the same path made by mkpath is answered true.
TEST(CreateDir, DoesNotWalkPathsLongerThan255Characters)
{
    testkit::TempDir dir;
    QString longPath = dir.path();
    // Each appended part is 22 characters, so the loop stops at the first length of 300 or more.
    while (longPath.size() < 300)
        longPath += QStringLiteral("/folder_of_a_long_name");
    QString path = longPath;
    EXPECT_FALSE(common::CreateDir(path));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("folder_of_a_long_name"))));
    // Made some other way, it is found and answered True.
    ASSERT_TRUE(QDir().mkpath(longPath));
    path = longPath;
    EXPECT_TRUE(common::CreateDir(path));
}

// XDG_DATA_HOME moves the user's trash into the test folder, where the deleted file must arrive
// under data/Trash/files; a missing file answers a number other than 0.
TEST(DelFile, MovesTheFileToTheTrash)
{
    testkit::TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir.file(QStringLiteral("data")).toLocal8Bit());
    const QString file = dir.file(QStringLiteral("old.MDB"));
    writeBytes(file, "data");
    TallexTools t;
    EXPECT_EQ(t.DelFile(file), 0);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("data/Trash/files/old.MDB"))));
    EXPECT_NE(t.DelFile(dir.file(QStringLiteral("missing.MDB"))), 0);
}

// ScopedSettingsRoot keeps the registry values written below out of the real settings, and
// UiTestScope records any window shown, which the last check needs to be empty.
class RegistryTest : public ::testing::Test
{
protected:
    testkit::ScopedSettingsRoot root;
    ui::UiTestScope ui;
};

TEST_F(RegistryTest, GetRegEntryReadsAValueAndItsType)
{
    const QString key =
        QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TallexPole.exe");
    // An empty value name writes the key's default value, which GetRegEntry reads back with an
    // empty name.
    platform::Registry::writeString(platform::Hive::LocalMachine, key, QString(),
                                    QStringLiteral("/opt/tallex/TallexPole"));
    platform::Registry::writeDWord(platform::Hive::CurrentUser, QStringLiteral("Software\\Tallex"),
                                   QStringLiteral("Port"), 3);

    TallexTools t;
    int32_t type = 0;
    EXPECT_EQ(t.GetRegEntry(QStringLiteral("HKEY_LOCAL_MACHINE"), key, QString(), type),
              QStringLiteral("/opt/tallex/TallexPole"));
    // The type comes back through the reference: 1 for this string value, 4 for the DWord below,
    // whose number is answered as text.
    EXPECT_EQ(type, 1);
    EXPECT_EQ(t.GetRegEntry(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software\\Tallex"),
                            QStringLiteral("Port"), type),
              QStringLiteral("3"));
    EXPECT_EQ(type, 4);

    // A hive outside the table, or a key that is not there: the empty text, the type untouched.
    type = 99;
    EXPECT_EQ(t.GetRegEntry(QStringLiteral("HKEY_SOMEWHERE"), key, QString(), type), QString());
    EXPECT_EQ(t.GetRegEntry(QStringLiteral("hkey_local_machine"), key, QString(), type), QString());
    EXPECT_EQ(t.GetRegEntry(QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("SOFTWARE\\None"), QString(),
                            type),
              QString());
    EXPECT_EQ(type, 99);
    // Failed lookups answer quietly, with no window shown.
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
}

TEST(SetKbLayout, AnswersWhetherTheLayoutIsActive)
{
    // Its destructor resets the global layouts even when an assertion ends the test early, so
    // other tests start from the default.
    struct Reset
    {
        ~Reset() { platform::KeyboardLayouts::reset(); }
    } reset;
    platform::KeyboardLayouts::reset();
    TallexTools t;
    // Already active: True even with nothing installed to load.
    const QString active = platform::KeyboardLayouts::active();
    platform::KeyboardLayouts::setInstalled({});
    EXPECT_TRUE(t.SetKbLayout(active));
    // The layout name is compared without regard to case.
    EXPECT_TRUE(t.SetKbLayout(active.toLower()));

    platform::KeyboardLayouts::setInstalled({QStringLiteral("00000401"), QStringLiteral("00000409")});
    EXPECT_TRUE(t.SetKbLayout(QStringLiteral("00000401")));
    EXPECT_EQ(platform::KeyboardLayouts::active(), QStringLiteral("00000401"));
    EXPECT_TRUE(t.SetKbLayout(QStringLiteral("00000409")));
    EXPECT_FALSE(t.SetKbLayout(QStringLiteral("0000040C"))); // not installed
    EXPECT_FALSE(t.SetKbLayout(QStringLiteral("arabic")));
    // Failed switches leave the last layout that was switched to active.
    EXPECT_EQ(platform::KeyboardLayouts::active(), QStringLiteral("00000409"));
}

TEST(SetDefaultPrinter, ChangesTheDefaultOnlyForAKnownPrinter)
{
    // The scope installs a fake print system with two printers, Office being the default.
    auto fake = std::make_shared<platform::FakePrintSystem>(
        QStringList{QStringLiteral("Office"), QStringLiteral("Receipt")}, QStringLiteral("Office"));
    platform::ScopedPrintSystem scope(fake);
    TallexTools t;
    t.SetDefaultPrinter(QString());
    t.SetDefaultPrinter(QStringLiteral("Unknown"));
    // Neither the empty name nor an unknown one changes the default.
    EXPECT_EQ(fake->defaultPrinterName(), QStringLiteral("Office"));
    t.SetDefaultPrinter(QStringLiteral("Receipt"));
    EXPECT_EQ(fake->defaultPrinterName(), QStringLiteral("Receipt"));
}

class BrowseFoldersTest : public ::testing::Test
{
protected:
    // The lambda replaces the folder chooser, recording the prompt and start folder and answering
    // whatever answer holds; TearDown puts the saved chooser back.
    void SetUp() override
    {
        saved = tools::folderChooser();
        // Capturing this holds because TearDown restores the saved chooser before the fixture is
        // destroyed.
        tools::folderChooser() = [this](QWidget*, const QString& prompt, const QString& start) {
            seenPrompt = prompt;
            seenStart = start;
            return answer;
        };
    }
    void TearDown() override { tools::folderChooser() = saved; }

    common::FolderChooser saved;
    QString answer, seenPrompt, seenStart;
    ui::UiTestScope ui;
    // A form to own the text box the browse starts from.
    ui::Form form{QStringLiteral("FrmTest")};
};

TEST_F(BrowseFoldersTest, OpensOnTheTextBoxFolderAndAnswersTheChoice)
{
    auto* text = form.add<ui::TextBox>(QStringLiteral("TxtPath"));
    text->setText(QStringLiteral("/srv/tallex/Files/"));
    answer = QStringLiteral("/srv/tallex/Backup");
    TallexTools t;
    EXPECT_EQ(t.BrowseFolders(text, QStringLiteral("اختر المجلد"), nullptr),
              QStringLiteral("/srv/tallex/Backup"));
    // The trailing separator of the text box's path is dropped before it becomes the start folder.
    EXPECT_EQ(seenStart, QStringLiteral("/srv/tallex/Files"));
    EXPECT_EQ(seenPrompt, QStringLiteral("اختر المجلد"));

    // Cancelled: the empty text. The root keeps its separator.
    answer.clear();
    text->setText(QStringLiteral("/"));
    EXPECT_EQ(t.BrowseFolders(text, QString(), nullptr), QString());
    EXPECT_EQ(seenStart, QStringLiteral("/"));
}

// common::BrowseFolders is called directly with no text box; under the UI test scope the expected
// result is one recorded UI failure and the empty text.
TEST_F(BrowseFoldersTest, TheDesktopChooserIsNeverShownUnansweredInTests)
{
    ui::ExpectUiFailures failures;
    EXPECT_EQ(common::BrowseFolders(nullptr, QStringLiteral("x"), nullptr), QString());
    EXPECT_EQ(failures.failures().size(), 1);
}

// Opens the real Qt folder and file pickers over the form in each direction.
TEST_F(BrowseFoldersTest, QtsPickersReadInTheirWindowsDirection)
{
    // The pickers are windows of their own: over an Arabic window they read right to left too.
    for (const bool rtl : {true, false}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        form.setRightToLeft(rtl);
        for (int picker = 0; picker < 2; ++picker) {
            // Empty until the timer finds a picker, so a picker never shown fails the ASSERT
            // rather than a comparison.
            std::optional<Qt::LayoutDirection> seen;
            // The zero-delay timer fires inside the picker's own event loop, records the direction
            // of the visible QFileDialog and rejects it, which ends the call with the empty text.
            QTimer::singleShot(0, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                        seen = d->layoutDirection();
                        d->reject();
                    }
            });
            const QString chosen = picker == 0 ? common::chooseFolder(&form, QStringLiteral("اختر المجلد"), QDir::tempPath())
                                               : common::chooseFileToOpen(&form, QDir::tempPath(), QStringLiteral("*.MDB"));
            EXPECT_EQ(chosen, QString()) << "cancelled";
            ASSERT_TRUE(seen.has_value()) << picker;
            EXPECT_EQ(*seen, rtl ? Qt::RightToLeft : Qt::LeftToRight) << picker;
        }
    }
}

namespace {

// Records every link instead of opening it, and answers success.
struct ServicesOpener : platform::DesktopOpener
{
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

} // namespace

// ShowHelp looks under appPath for the topic's page and opens it through the desktop opener; the
// AccountTree topic is expected at help/132.html.
TEST(ShowHelp, OpensTheTopicOfTheWindowInTheProductFolder)
{
    testkit::TempDir dir;
    writeBytes(dir.file(QStringLiteral("help/132.html")), "<html></html>");
    auto opener = std::make_shared<ServicesOpener>();
    platform::ScopedDesktopOpener scope(opener);

    common::LibraryContext ctx;
    ctx.appPath = dir.path() + QStringLiteral("/");
    common::ShowHelp(ctx, nullptr, common::help_context::AccountTree);
    ASSERT_EQ(opener->opened.size(), 1);
    // Both paths are made canonical, so links in the temporary folder's path do not break the
    // comparison.
    EXPECT_EQ(QFileInfo(opener->opened[0].toLocalFile()).canonicalFilePath(),
              QFileInfo(dir.file(QStringLiteral("help/132.html"))).canonicalFilePath());

    // A topic without a page, or no product folder: nothing opens, nothing fails.
    common::ShowHelp(ctx, nullptr, common::help_context::Options);
    ctx.appPath.clear();
    common::ShowHelp(ctx, nullptr, common::help_context::AccountTree);
    // Still one: the topic without a page and the empty product folder opened nothing.
    EXPECT_EQ(opener->opened.size(), 1);
}
