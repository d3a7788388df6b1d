// The file search: the walk on a temporary tree (roots, nesting, case, wildcards, links, unreadable
// folders, stopping), and the dialog's list, buttons and answers.
#include "import_fixture.h"

#include "import/WinSeek.h"
#include "import/folder_search.h"
#include "platform/ui/message_box.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <sys/wait.h>
#include <unistd.h>

using namespace importtest;
namespace ui = platform::ui;

namespace {

// Creates the parent folders first, then an empty file; opening for writing creates the file.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Each match is reported as its folder, so a folder with three matching files appears three times;
// enter returning true stops the walk.
QStringList walk(const QStringList& roots, const QString& pattern,
                 import::FolderSearch::Outcome* outcome = nullptr,
                 std::function<bool(const QString&)> enter = {})
{
    QStringList found;
    import::FolderSearch s;
    s.enter = std::move(enter);
    s.found = [&](const QString& folder) { found.append(folder); };
    const auto o = s.run(roots, pattern);
    if (outcome) *outcome = o;
    return found;
}

} // namespace

TEST(FolderSearch, EntriesNamesAndWildcards)
{
    // A trailing slash is dropped unless the path is the root itself.
    EXPECT_EQ(import::folderEntry(QStringLiteral("/")), "/");
    EXPECT_EQ(import::folderEntry(QStringLiteral("/a/b/")), "/a/b");
    // Matching ignores case and must cover the whole name, so a longer name such as one ending in
    // .bak does not match.
    EXPECT_TRUE(import::nameMatches(QStringLiteral("Tallex001.mdb"), QStringLiteral("TALLEX001.MDB")));
    EXPECT_FALSE(import::nameMatches(QStringLiteral("Tallex001.mdb"), QStringLiteral("Tallex001.mdb.bak")));
    EXPECT_TRUE(import::nameMatches(QStringLiteral("*.mdb"), QStringLiteral("a.MDB")));

    testkit::TempDir dir;
    const QString root = dir.path();
    touch(root + QStringLiteral("/TALLEX001.MDB"));
    touch(root + QStringLiteral("/old/data/tallex001.MDB"));
    touch(root + QStringLiteral("/three/a.mdb"));
    touch(root + QStringLiteral("/three/b.MDB"));
    touch(root + QStringLiteral("/three/c.mdb"));
    touch(root + QStringLiteral("/three/d.txt"));

    // Folders are reported, not files, and the order is fixed by sorting before the compare.
    QStringList found = walk({root}, QStringLiteral("Tallex001.mdb"));
    found.sort();
    EXPECT_EQ(found, QStringList({root, root + QStringLiteral("/old/data")}));
    // The root's trailing slash is dropped in what is reported; a.mdb, b.MDB and c.mdb match, and
    // d.txt does not.
    EXPECT_EQ(walk({root + QStringLiteral("/three/")}, QStringLiteral("*.mdb")),
              QStringList(3, root + QStringLiteral("/three")));
    // A subfolder's matches come before its parent's own.
    EXPECT_EQ(walk({root}, QStringLiteral("Tallex001.mdb")).last(), root);
}

TEST(FolderSearch, LinksAreNotFollowedAndUnreadableFoldersAreCounted)
{
    testkit::TempDir dir;
    const QString root = dir.path();
    touch(root + QStringLiteral("/a/Oxvant.mdb"));
    // a/loop points back at the root, and linked.mdb is a link to a real matching file.
    ASSERT_EQ(::symlink(root.toLocal8Bit().constData(),
                        (root + QStringLiteral("/a/loop")).toLocal8Bit().constData()),
              0);
    ASSERT_EQ(::symlink((root + QStringLiteral("/a/Oxvant.mdb")).toLocal8Bit().constData(),
                        (root + QStringLiteral("/linked.mdb")).toLocal8Bit().constData()),
              0);
    import::FolderSearch::Outcome o;
    // Only a is reported: neither the linked file nor the looping folder is followed.
    EXPECT_EQ(walk({root}, QStringLiteral("*.mdb"), &o), QStringList{root + QStringLiteral("/a")});
    // Just two folders are counted, the root and a.
    EXPECT_EQ(o.folders, 2);

    // An unreadable folder: skipped, counted, and the walk goes on. Root reads every folder
    // whatever its mode, so then the walk runs in a child process as an unprivileged user.
    touch(root + QStringLiteral("/closed/Oxvant.mdb"));
    // The root and a are opened to others, so that an unprivileged user can still walk down to
    // them.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(root + QStringLiteral("/a"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                           QFileDevice::ExeOther);
    // The closed folder is left with no permissions at all.
    QFile::setPermissions(root + QStringLiteral("/closed"), QFileDevice::Permissions());
    const auto closedWalkIsSound = [&] {
        import::FolderSearch::Outcome outcome;
        const QStringList found = walk({root}, QStringLiteral("Oxvant.mdb"), &outcome);
        return found == QStringList{root + QStringLiteral("/a")} && outcome.unreadable == 1;
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(closedWalkIsSound());
    } else {
        // The child drops to group and user 65534 before walking and reports the result through
        // its exit status.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(dropped && closedWalkIsSound() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The test passes only when the child exited normally with status 0, meaning both the drop
        // and the walk succeeded.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    QFile::setPermissions(root + QStringLiteral("/closed"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A root that cannot be read is counted too, and the next root is walked.
    EXPECT_EQ(walk({root + QStringLiteral("/missing"), root + QStringLiteral("/a")},
                   QStringLiteral("Oxvant.mdb"), &o),
              QStringList{root + QStringLiteral("/a")});
}

TEST(FolderSearch, AStopKeepsWhatWasFound)
{
    testkit::TempDir dir;
    const QString root = dir.path();
    for (const char* f : {"z1", "z2", "z3", "z4"})
        touch(root + QStringLiteral("/%1/Oxvant.mdb").arg(QLatin1String(f)));
    // Folders are entered from the end of the list: z4, z3, z2 ...
    int entered = 0;
    import::FolderSearch::Outcome o;
    // There are two roots, the temporary folder and its z1, so a stop must also keep the second
    // root from being walked.
    const QStringList found =
        walk({root, root + QStringLiteral("/z1")}, QStringLiteral("Oxvant.mdb"), &o, [&](const QString&) {
            return ++entered > 3; // the root, z4, z3; stopped on entering z2
        });
    // The matches in z4 and z3 found before the stop are kept.
    EXPECT_EQ(found, QStringList({root + QStringLiteral("/z4"), root + QStringLiteral("/z3")}));
    EXPECT_TRUE(o.stopped);
    // Four entries were made, the last of them refused; z1 as a second root was never entered.
    EXPECT_EQ(entered, 4); // no further root
}

TEST(FolderSearch, RootsAreRealFileSystemsRootFirst)
{
    // The roots begin with "/" and leave out /proc, /sys and /dev.
    const QStringList roots = import::searchRoots();
    ASSERT_FALSE(roots.isEmpty());
    EXPECT_EQ(roots.first(), "/");
    EXPECT_FALSE(roots.contains(QStringLiteral("/proc")));
    EXPECT_FALSE(roots.contains(QStringLiteral("/sys")));
    EXPECT_FALSE(roots.contains(QStringLiteral("/dev")));
}

namespace {

// Two files sit in a temporary tree, and the searches of WinSeek are limited to that tree.
class WinSeekTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        root = tree.path();
        touch(root + QStringLiteral("/old/Tallex001.mdb"));
        touch(root + QStringLiteral("/acc/OXVANT.MDB"));
        import::winSeek().setSearchRoots({root});
    }
    // WinSeek is unloaded before the base tear-down clears the context.
    void TearDown() override
    {
        import::unloadWinSeek();
        ImportTest::TearDown();
    }
    testkit::TempDir tree;
    QString root;
};

} // namespace

TEST_F(WinSeekTest, SearchChooseAndKeepTheListForTheSamePattern)
{
    import::WinSeek& w = import::winSeek();
    // A fresh window starts with the pattern "Oxvant.mdb".
    EXPECT_EQ(w.pattern(), "Oxvant.mdb");
    w.setPattern(QStringLiteral("Tallex001.mdb"));
    ui::TestDriver::onModal(QStringLiteral("WinSeek"), [&](ui::Form& f) {
        auto& s = static_cast<import::WinSeek&>(f);
        EXPECT_EQ(s.cmdSearch->caption(), QStringLiteral("بدء البحث"));
        // The click runs the whole search before it returns, which is why the caption is back, OK
        // is enabled and the path label is empty on the next lines.
        s.cmdSearch->fireClick();
        EXPECT_EQ(s.cmdSearch->caption(), QStringLiteral("بدء البحث"));
        EXPECT_TRUE(s.CmdOK->enabled());
        EXPECT_EQ(s.lblPath->caption(), "");
        // Only old/Tallex001.mdb matches the pattern; acc/OXVANT.MDB does not.
        ASSERT_EQ(s.lstFoundFiles->listCount(), 1);
        EXPECT_EQ(s.lstFoundFiles->listIndex(), 0); // a new entry becomes the chosen one
        s.CmdOK->fireClick();
    });
    w.showModal();
    // The window's tag answers the chosen folder.
    EXPECT_EQ(w.tag(), root + QStringLiteral("/old"));

    // Shown again with the same pattern: the list is still there. OK with nothing chosen refuses.
    ui::TestDriver::queueAnswer(ui::vbOK);
    ui::TestDriver::onModal(QStringLiteral("WinSeek"), [&](ui::Form& f) {
        auto& s = static_cast<import::WinSeek&>(f);
        EXPECT_EQ(s.lstFoundFiles->listCount(), 1);
        // With nothing chosen, OK shows the queued box and the window stays visible.
        s.lstFoundFiles->setListIndex(-1);
        s.CmdOK->fireClick();
        EXPECT_TRUE(s.isVisible());
        s.cmdExit->fireClick();
    });
    // Setting the same pattern again keeps the earlier list.
    w.setPattern(QStringLiteral("Tallex001.mdb"));
    w.showModal();
    EXPECT_EQ(w.tag(), "");
    ASSERT_EQ(ui::TestDriver::shown().size(), 1);
    EXPECT_EQ(ui::TestDriver::shown()[0].prompt, QStringLiteral("حدد المجلد"));
    EXPECT_EQ(ui::TestDriver::shown()[0].buttons, ui::vbCritical + 1572864);

    // Another pattern empties it.
    w.setPattern(QStringLiteral("Oxvant.mdb"));
    // A different pattern clears the list at once.
    EXPECT_EQ(w.lstFoundFiles->listCount(), 0);
}

TEST_F(WinSeekTest, AStopDuringTheSearchComesBackAtOnce)
{
    // Thirty extra folders give the walk enough work that the stop lands before the end of the
    // tree.
    for (int i = 0; i < 30; ++i)
        touch(root + QStringLiteral("/many/f%1/x.txt").arg(i, 2, 10, QLatin1Char('0')));
    import::WinSeek& w = import::winSeek();
    w.setPattern(QStringLiteral("*.mdb"));
    bool disabledWhileSearching = false;
    QString captionWhileSearching;
    ui::TestDriver::onModal(QStringLiteral("WinSeek"), [&](ui::Form& f) {
        auto& s = static_cast<import::WinSeek&>(f);
        // The stop comes as input handled while the walk enters a folder.
        QTimer::singleShot(0, &s, [&] {
            disabledWhileSearching = !s.CmdOK->enabled() && !s.cmdExit->enabled() && !s.Frame1->enabled();
            captionWhileSearching = s.cmdSearch->caption();
            s.cmdSearch->fireClick();
            // OK is enabled again right after the stop click, within the same callback.
            EXPECT_TRUE(s.CmdOK->enabled());
        });
        s.cmdSearch->fireClick();
        EXPECT_FALSE(s.searchRunning());
        // At most one entry is listed, showing the walk stopped before going through the whole
        // tree.
        EXPECT_LT(s.lstFoundFiles->listCount(), 2); // stopped before the whole tree
        s.cmdExit->fireClick();
    });
    w.showModal();
    EXPECT_TRUE(disabledWhileSearching);
    EXPECT_EQ(captionWhileSearching, QStringLiteral("توقف"));
}

TEST_F(WinSeekTest, CloseBoxAnswersNothing)
{
    import::WinSeek& w = import::winSeek();
    ui::TestDriver::onModal(QStringLiteral("WinSeek"), [](ui::Form& f) {
        // A tag set before the close box is used does not survive, so closing answers an empty tag
        // and unloads the form.
        f.setTag(QStringLiteral("/x"));
        f.close();
    });
    w.showModal();
    EXPECT_EQ(w.tag(), "");
    EXPECT_FALSE(w.isLoaded());
}
