// Tests of temporary files, the tree delete, the trash and folder creation.
#include "platform/core/error.h"
#include "platform/sys/file_ops.h"
#include "platform/sys/temp_files.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// Creates the missing parent folders first, so a test can write a deep path in one call; a failed
// open aborts this helper only, after recording the failure.
void writeFile(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// Runs f with the rights of an ordinary user, since permissions do not bind root: as root, the
// folder is handed to "nobody" and f runs in a child process that became "nobody".
int asOwner(const QString& folder, const std::function<int()>& f)
{
    // Without root the permissions already bind, so f simply runs in this process.
    if (::geteuid() != 0) return f();
    constexpr uid_t kNobody = 65534;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // lchown changes the owner of a link itself and never of its target, so links in the tree
    // cannot hand outside files over.
    EXPECT_EQ(::lchown(QFile::encodeName(folder).constData(), kNobody, kNobody), 0);
    while (it.hasNext())
        EXPECT_EQ(::lchown(QFile::encodeName(it.next()).constData(), kNobody, kNobody), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group is dropped before the user, since after setuid the child could no longer
        // change its group; 250 marks a failed drop.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(250);
        ::_exit(f());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The answer is f's result as a child exit status, so only 0 to 255 come through; 251 marks a
    // child that did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 251;
}

// Twenty calls in one folder must give twenty different names, each an empty file in that folder
// matching the prefix, one to four upper-case hex digits and ".tmp".
TEST(TempFiles, NamesDifferAndEachFileExistsEmpty)
{
    testkit::TempDir dir;
    QSet<QString> names;
    for (int i = 0; i < 20; ++i) {
        const QString name = createTempFile("QV~", dir.path());
        EXPECT_FALSE(names.contains(name));
        names.insert(name);
    }
    const QRegularExpression form("^QV~[0-9A-F]{1,4}\\.tmp$");
    for (const QString& name : names) {
        const QFileInfo fi(name);
        EXPECT_TRUE(fi.isFile()) << name.toStdString();
        EXPECT_EQ(fi.size(), 0);
        EXPECT_EQ(fi.absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        EXPECT_TRUE(form.match(fi.fileName()).hasMatch()) << fi.fileName().toStdString();
        // Others may not read a temporary copy of a data file.
        EXPECT_EQ(fi.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    }
}

TEST(TempFiles, DefaultFolderIsTheTemporaryFolderAndAnExistingFileIsNeverReused)
{
    const QString a = createTempFile("QV~");
    EXPECT_EQ(QFileInfo(a).absolutePath(), QFileInfo(tempFolder()).absoluteFilePath());
    QFile::remove(a);

    testkit::TempDir dir;
    // Fill many names; a fresh name must still be new and the old files untouched.
    for (int n = 1; n <= 300; ++n)
        writeFile(dir.file(QString("QV~%1.tmp").arg(QString::number(n, 16).toUpper())), "keep");
    // The 300 kept names run from QV~1.tmp to QV~12C.tmp; a random start that lands among them has
    // to count on past them to a free name.
    const QString fresh = createTempFile("QV~", dir.path());
    EXPECT_EQ(QFileInfo(fresh).size(), 0);
    // Each kept file must still read "keep", so none of them was truncated or reused.
    for (int n = 1; n <= 300; ++n) {
        QFile f(dir.file(QString("QV~%1.tmp").arg(QString::number(n, 16).toUpper())));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_EQ(f.readAll(), "keep");
    }
}

// The folder passed does not exist, and the error expected is 76, not 70.
TEST(TempFiles, MissingFolderRaises76)
{
    testkit::TempDir dir;
    EXPECT_EQ(testkit::errorOf([&] { createTempFile("QV~", dir.file("missing")); }), err::PathNotFound);
}

// The folder must be created with mode 0700 exactly, and the nested file written into it must
// vanish with it once the scope ends.
TEST(TempFiles, PrivateFolderIsOwnerOnlyAndRemovesItself)
{
    QString path;
    {
        TempFolder folder("tallex-work-");
        path = folder.path();
        EXPECT_TRUE(QFileInfo(path).isDir());
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Masking with 0777 drops the file-type bits of st_mode, leaving only the permission bits
        // to compare.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        writeFile(folder.filePath("sub/a.MDB"));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

class RemoveTreeTest : public ::testing::Test
{
protected:
    testkit::TempDir m_dir;
    QString m_root;

    // m_root names a "tree" folder that is not created here; each test writes only what it needs
    // under it.
    void SetUp() override { m_root = m_dir.file("tree"); }
};

TEST_F(RemoveTreeTest, RemovesNestedHiddenAndReadOnlyContent)
{
    writeFile(m_root + "/a.txt");
    writeFile(m_root + "/.hidden");
    writeFile(m_root + "/sub/b.txt");
    writeFile(m_root + "/sub/.hid/deeper/c.txt");
    writeFile(m_root + "/sub/readonly.txt");
    ASSERT_TRUE(QDir().mkpath(m_root + "/empty/nested"));
    QFile::setPermissions(m_root + "/sub/readonly.txt", QFileDevice::ReadOwner);
    // Folders whose owner took away his own rights to change or even list them.
    writeFile(m_root + "/locked/inside.txt");
    writeFile(m_root + "/closed/inside.txt");
    // 0500 lets the owner list and enter "locked" but not delete inside it; 0000 refuses even
    // listing "closed". asOwner makes these limits bind even when the tests run as root.
    ASSERT_EQ(::chmod(QFile::encodeName(m_root + "/locked").constData(), 0500), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(m_root + "/closed").constData(), 0000), 0);

    // A trailing "/" as the classic callers add.
    EXPECT_EQ(asOwner(m_dir.path(), [&] { return removeTreeNoThrow(m_root + "/"); }), 0);
    EXPECT_FALSE(QFileInfo::exists(m_root));
}

// Links inside the tree, to a folder, to a file and to a missing target, must go as links, and
// every target outside must survive.
TEST_F(RemoveTreeTest, DoesNotFollowSymbolicLinks)
{
    testkit::TempDir outside;
    writeFile(outside.file("keep/precious.txt"), "precious");
    writeFile(outside.file("file.txt"), "file");
    writeFile(m_root + "/sub/x.txt");
    ASSERT_EQ(::symlink(QFile::encodeName(outside.file("keep")).constData(),
                        QFile::encodeName(m_root + "/sub/link-to-folder").constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside.file("file.txt")).constData(),
                        QFile::encodeName(m_root + "/link-to-file").constData()),
              0);
    ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(m_root + "/dangling").constData()), 0);

    removeTree(m_root);
    EXPECT_FALSE(QFileInfo::exists(m_root));
    EXPECT_TRUE(QFileInfo(outside.file("keep/precious.txt")).isFile());
    EXPECT_TRUE(QFileInfo(outside.file("file.txt")).isFile());

    // A path that is itself a link: the link goes, the folder it points to stays.
    const QString link = m_dir.file("top-link");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(outside.file("keep")).constData(), QFile::encodeName(link).constData()),
        0);
    // When the path given is itself a link, the link is removed and the folder it points to keeps
    // its content.
    removeTree(link);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(outside.file("keep/precious.txt")).isFile());
}

// A missing path, an empty path and a plain file all answer 76 without throwing, and the plain
// file stays.
TEST_F(RemoveTreeTest, MissingPathsAndFilesAnswer76)
{
    EXPECT_EQ(removeTreeNoThrow(m_dir.file("missing")), err::PathNotFound);
    EXPECT_EQ(removeTreeNoThrow(""), err::PathNotFound);
    writeFile(m_dir.file("plain.txt"));
    EXPECT_EQ(removeTreeNoThrow(m_dir.file("plain.txt")), err::PathNotFound); // not a folder
    EXPECT_TRUE(QFileInfo::exists(m_dir.file("plain.txt")));
}

TEST_F(RemoveTreeTest, AFolderThatCannotBeRemovedStopsWith70)
{
    // The folder lies in a parent that may not be changed: its content goes, the folder stays,
    // and the call ends with the error instead of trying again.
    writeFile(m_root + "/guarded/inner/f.txt");
    writeFile(m_root + "/guarded/inner/g.txt");
    // With guarded at 0555 the entries of inner can be deleted, since inner itself stays writable,
    // but inner cannot be unlinked from guarded.
    ASSERT_EQ(::chmod(QFile::encodeName(m_root + "/guarded").constData(), 0555), 0);
    const int number = asOwner(m_dir.path(), [&] { return removeTreeNoThrow(m_root + "/guarded/inner"); });
    ::chmod(QFile::encodeName(m_root + "/guarded").constData(), 0755);
    // guarded was made writable again just above, before any check, so the test folder can be
    // cleaned up even when a check fails.
    EXPECT_EQ(number, err::PermissionDenied);
    EXPECT_TRUE(QFileInfo(m_root + "/guarded/inner").isDir());
    EXPECT_TRUE(QDir(m_root + "/guarded/inner").isEmpty());
}

// Every entry under a folder with its size (folders -1): what the tests compare before and after.
QStringList snapshot(const QString& folder)
{
    // Links count -2, folders -1 and files their size; sorting makes two snapshots comparable
    // whatever order the iterator walks in.
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QFileInfo fi(p);
        out << p + QLatin1Char(' ') + QString::number(fi.isSymLink() ? -2 : fi.isDir() ? -1 : fi.size());
    }
    out.sort();
    return out;
}

// "/tmp/.." and "/../.." both reach "/", since ".." at the root stays at the root, while
// "/usr/bin/.." is /usr and "/tmp/." is /tmp, so neither counts.
TEST(RootRefusal, EverySpellingOfTheRootIsTheRoot)
{
    // Only asked, never walked: no call here deletes anything.
    for (const char* spelling :
         {"/", "//", "/.", "/./.", "/tmp/..", "/tmp/../..", "/usr/../tmp/..", "/../.."}) {
        SCOPED_TRACE(spelling);
        EXPECT_TRUE(reachesRoot(QString::fromLatin1(spelling)));
    }
    for (const char* folder : {"/tmp", "/usr/../tmp", "/tmp/.", "/usr/bin/.."}) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(reachesRoot(QString::fromLatin1(folder)));
    }
    // Through links: the system resolves ".." after the link.
    testkit::TempDir dir;
    ASSERT_EQ(::symlink("/", QFile::encodeName(dir.file("to-root")).constData()), 0);
    ASSERT_EQ(::symlink("/usr", QFile::encodeName(dir.file("to-usr")).constData()), 0);
    // "to-usr/.." reaches "/" because the link is followed to /usr before going up; collapsing the
    // text alone would give the test folder instead.
    EXPECT_TRUE(reachesRoot(dir.file("to-root/.")));
    EXPECT_TRUE(reachesRoot(dir.file("to-usr/..")));
    EXPECT_FALSE(reachesRoot(dir.file("to-usr/../tmp")));
    EXPECT_FALSE(reachesRoot(dir.path()));
}

TEST(RootRefusal, TheWalkNeverStartsOnAProtectedRoot)
{
    // A root of the test's own stands in for "/": when the refusal failed, only this folder
    // would suffer. The canary files above and under it must come through untouched.
    testkit::TempDir dir;
    const QString root = dir.file("root");
    writeFile(root + "/usr/bin/tool", "tool");
    writeFile(root + "/tmp/scratch", "scratch");
    writeFile(root + "/home/user/.profile", "profile");
    writeFile(dir.file("beside-root.txt"), "canary");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(root).constData(), QFile::encodeName(root + "/tmp/to-root").constData()),
        0);
    ASSERT_EQ(::symlink(QFile::encodeName(root + "/usr").constData(),
                        QFile::encodeName(root + "/tmp/to-usr").constData()),
              0);
    const QStringList before = snapshot(dir.path());
    // The 12 entries: root, usr, usr/bin, the tool, tmp, scratch, home, user, .profile, the canary
    // beside root, and the two links in tmp.
    ASSERT_EQ(before.size(), 12);

    // While guard lives, root takes the place of "/" for the refusal checked below.
    const ScopedProtectedFolder guard(root);
    // Every spelling, those through links included (to-root/usr/.. leads back to root), must
    // answer 75 and leave the snapshot unchanged; the ASSERT stops at the first spelling that
    // changed anything.
    for (const QString& spelling : {root, root + "/", root + "//", root + "/.", root + "/tmp/..",
                                    root + "/tmp/../..", root + "/usr/../tmp/..", root + "/tmp/to-root/.",
                                    root + "/tmp/to-usr/..", root + "/tmp/to-root/usr/.."}) {
        SCOPED_TRACE(spelling.toStdString());
        EXPECT_EQ(removeTreeNoThrow(spelling), err::PathFileAccess);
        ASSERT_EQ(snapshot(dir.path()), before);
    }
    // What lies below the root is still deleted as before, and a link to the root goes as a link.
    EXPECT_EQ(removeTreeNoThrow(root + "/tmp/to-root"), 0);
    EXPECT_TRUE(QFileInfo(root + "/usr/bin/tool").isFile());
    // "/tmp/../usr" reaches root/usr, which lies below the protected root, so it is deleted as
    // usual while home and the canary beside root remain.
    EXPECT_EQ(removeTreeNoThrow(root + "/tmp/../usr"), 0);
    EXPECT_FALSE(QFileInfo::exists(root + "/usr"));
    EXPECT_TRUE(QFileInfo(root + "/home/user/.profile").isFile());
    EXPECT_TRUE(QFileInfo(dir.file("beside-root.txt")).isFile());
}

// An existing folder, even with a trailing "/", counts as success; a file at the path or on the
// way to it, and an empty path, answer false.
TEST(CreatePath, CreatesEveryMissingLevel)
{
    testkit::TempDir dir;
    const QString deep = dir.file("a/b/c/d");
    EXPECT_TRUE(createPath(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(createPath(deep + "/")); // existing: true, nothing else
    writeFile(dir.file("file"));
    EXPECT_FALSE(createPath(dir.file("file")));
    EXPECT_FALSE(createPath(dir.file("file/below")));
    EXPECT_FALSE(createPath(""));
}

class TrashTest : public ::testing::Test
{
protected:
    testkit::TempDir m_home;
    testkit::TempDir m_work;
    // Read when the fixture is built, before SetUp replaces it; qgetenv gives a null array for an
    // unset variable, which TearDown uses to tell unset from empty.
    QByteArray m_oldDataHome = qgetenv("XDG_DATA_HOME");

    // Pointing XDG_DATA_HOME at a folder of the test's own puts the trash at Trash under it, away
    // from the user's real trash.
    void SetUp() override { qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit()); }
    void TearDown() override
    {
        if (m_oldDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_oldDataHome);
    }

    // The .trashinfo text for a trashed name, or "" when there is none.
    QString info(const QString& name) const
    {
        QFile f(m_home.file("Trash/info/" + name + ".trashinfo"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// A name with non-ASCII letters and a space keeps its name in Trash/files, and its info holds the
// trash-spec header, a percent-encoded Path and a DeletionDate without a time zone.
TEST_F(TrashTest, PutsTheFileInTheTrashWithItsInfo)
{
    const QString file = m_work.file(QStringLiteral("تقرير 1.MDB"));
    writeFile(file, "data");
    QString trashed;
    ASSERT_TRUE(moveToTrash(file, &trashed));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(trashed, m_home.file(QStringLiteral("Trash/files/تقرير 1.MDB")));
    QFile f(trashed);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "data");

    const QString text = info(QStringLiteral("تقرير 1.MDB"));
    EXPECT_TRUE(text.startsWith("[Trash Info]\n")) << text.toStdString();
    // Passing "/" as an exception to toPercentEncoding encodes the letters and the space but
    // leaves the separators as they are.
    const QString encodedPath =
        QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath(), "/"));
    EXPECT_TRUE(text.contains("\nPath=" + encodedPath + "\n")) << text.toStdString();
    EXPECT_TRUE(QRegularExpression("\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")
                    .match(text)
                    .hasMatch());
}

// A stand-in (a second name of a file's bytes, made elsewhere) is recorded as the file it stands
// for, so that the desktop's restore puts it back in that file's place.
TEST_F(TrashTest, AStandInIsRecordedAsTheFileItStandsFor)
{
    // The copy in the hidden folder is trashed while DEMO.MDB stays put; the info's Path must name
    // DEMO.MDB, with no trace of the hidden folder's name.
    const QString file = m_work.file(QStringLiteral("Files/DEMO.MDB"));
    const QString standIn = m_work.file(QStringLiteral("Files/.~trash-x1/DEMO.MDB"));
    writeFile(file, "data");
    writeFile(standIn, "data");
    QString trashed;
    ASSERT_TRUE(moveToTrashAs(standIn, file, &trashed));
    EXPECT_FALSE(QFileInfo::exists(standIn));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(trashed, m_home.file(QStringLiteral("Trash/files/DEMO.MDB")));
    const QString text = info(QStringLiteral("DEMO.MDB"));
    const QString encodedPath = QString::fromLatin1(QUrl::toPercentEncoding(file, "/"));
    EXPECT_TRUE(text.contains("\nPath=" + encodedPath + "\n")) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(".~trash"))) << text.toStdString();
}

// A second file of the same name gets another name in Trash/files, with two files and two infos in
// the end; a folder goes with its content, and a link goes as a link, its target untouched.
TEST_F(TrashTest, SameNameTwiceGetsTwoPlacesAndFoldersAndLinksGoWhole)
{
    writeFile(m_work.file("a.txt"), "one");
    ASSERT_TRUE(moveToTrash(m_work.file("a.txt")));
    writeFile(m_work.file("a.txt"), "two");
    QString second;
    ASSERT_TRUE(moveToTrash(m_work.file("a.txt"), &second));
    EXPECT_NE(second, m_home.file("Trash/files/a.txt"));
    EXPECT_EQ(QDir(m_home.file("Trash/files")).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(QDir(m_home.file("Trash/info")).entryList(QDir::Files).size(), 2);

    writeFile(m_work.file("folder/inner/x.txt"));
    ASSERT_TRUE(moveToTrash(m_work.file("folder")));
    EXPECT_TRUE(QFileInfo(m_home.file("Trash/files/folder/inner/x.txt")).isFile());

    testkit::TempDir target;
    writeFile(target.file("t.txt"));
    ASSERT_EQ(::symlink(QFile::encodeName(target.path()).constData(),
                        QFile::encodeName(m_work.file("ln")).constData()),
              0);
    ASSERT_TRUE(moveToTrash(m_work.file("ln")));
    EXPECT_TRUE(QFileInfo(m_home.file("Trash/files/ln")).isSymLink());
    EXPECT_TRUE(QFileInfo(target.file("t.txt")).isFile());
}

// Failure answers false rather than throwing, and no .trashinfo is left behind.
TEST_F(TrashTest, MissingFileFailsAndLeavesNoInfo)
{
    EXPECT_FALSE(moveToTrash(m_work.file("missing.txt")));
    EXPECT_FALSE(moveToTrash(""));
    EXPECT_TRUE(QDir(m_home.file("Trash/info")).entryList(QDir::Files).isEmpty());
}

} // namespace
