// Restoring stored files from a working copy: bytes, replacing, hostile names, files in use and a
// restore killed mid-way.
#include "backup_fixture.h"

#include "platform/data/compaction.h"
#include "platform/data/connection.h"
#include "platform/data/file_lock.h"
#include "product/fixtures.h"
#include "product/old_structure.h"
#include "testkit/sqlite_shell.h"
#include "window_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace backuptest;
using tools::backup::restoreFileData;
using tools::backup::RestoreHooks;
using tools::backup::RestoreResult;

namespace {

class RestoreTest : public BackupWindowTest
{
protected:
    QString work() const { return tmpDir() + QStringLiteral("/work.db"); }
    // Hooks that answer the replace question with Yes.
    static RestoreHooks yes()
    {
        RestoreHooks h;
        h.confirmReplace = [](const QString&) { return true; };
        return h;
    }
    QString target() const { return top.path() + QStringLiteral("/target/"); }
    void SetUp() override
    {
        BackupWindowTest::SetUp();
        QDir(top.path()).mkdir(QStringLiteral("target"));
    }
    // A working copy holding the given files (path, stored name, archive flag) stored by the
    // backup's own store.
    std::shared_ptr<platform::Connection> stored(const QList<std::tuple<QString, QString, bool>>& files)
    {
        newWorkingCopy(work());
        auto cnn = tools::backup::openWorkingCopy(work());
        for (const auto& [path, name, archive] : files)
            EXPECT_NE(tools::backup::storeFileData(*cnn, path, name, archive),
                      tools::backup::StoreResult::Failed);
        return cnn;
    }
};

} // namespace

TEST_F(RestoreTest, ThreeFilesComeBackByteForByteIntoAnEmptyFolder)
{
    QList<QByteArray> bytes;
    QList<std::tuple<QString, QString, bool>> files;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("F%1.MDB").arg(i);
        bytes.append(makeDatabase(dataDir() + name, 20000 + i * 40000, i + 1));
        files.append({dataDir() + name, name, false});
    }
    auto cnn = stored(files);
    for (int i = 0; i < 3; ++i) {
        QString err, path;
        EXPECT_EQ(restoreFileData(*cnn, target(), QStringLiteral("f%1.mdb").arg(i), false, {}, &err, &path),
                  RestoreResult::Written)
            << err.toStdString();
        EXPECT_EQ(path, target() + QStringLiteral("F%1.MDB").arg(i));
        EXPECT_EQ(readAll(path), bytes[i]);
    }
    EXPECT_EQ(QDir(target()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    // The wrong archive flag finds no row and writes nothing.
    EXPECT_EQ(restoreFileData(*cnn, target() + QStringLiteral("../data/"), QStringLiteral("F0.MDB"), true),
              RestoreResult::NoRow);
}

TEST_F(RestoreTest, ProgressStatusAndArchiveEntryOfTheSameName)
{
    const QByteArray current = makeDatabase(dataDir() + QStringLiteral("COMPANY.MDB"), 20000, 1);
    ASSERT_TRUE(QFile::copy(dataDir() + QStringLiteral("COMPANY.MDB"), tmpDir() + QStringLiteral("/cur")));
    const QByteArray archive = makeDatabase(dataDir() + QStringLiteral("COMPANY.MDB"), 30000, 2);
    newWorkingCopy(work());
    auto cnn = tools::backup::openWorkingCopy(work());
    tools::backup::storeFileData(*cnn, tmpDir() + QStringLiteral("/cur"), QStringLiteral("COMPANY.MDB"),
                                 false);
    tools::backup::storeFileData(*cnn, dataDir() + QStringLiteral("COMPANY.MDB"),
                                 QStringLiteral("COMPANY.MDB"), true);
    ASSERT_GT(current.size(), 16384); // two pieces
    ASSERT_LE(current.size(), 32768);
    QStringList statuses;
    RestoreHooks hooks;
    hooks.progress = [&](qint64 w, qint64 s) {
        statuses.append(tools::backup::restoreStatusText(w, s, QStringLiteral("COMPANY.MDB")));
    };
    ASSERT_EQ(restoreFileData(*cnn, target(), QStringLiteral("COMPANY.MDB"), false, hooks),
              RestoreResult::Written);
    EXPECT_EQ(statuses,
              (QStringList{QString::number(16384 * 100 / current.size()) + QStringLiteral("% COMPANY.MDB"),
                           QStringLiteral("100% COMPANY.MDB")}));
    EXPECT_EQ(readAll(target() + QStringLiteral("COMPANY.MDB")), current);

    // 20,000 bytes: 81% then 100%.
    EXPECT_EQ(tools::backup::restoreStatusText(16384, 20000, QStringLiteral("COMPANY.MDB")),
              QStringLiteral("81% COMPANY.MDB"));
    EXPECT_EQ(tools::backup::restoreStatusText(20000, 20000, QStringLiteral("A")), QStringLiteral("100% A"));

    hooks.confirmReplace = [](const QString&) { return true; };
    ASSERT_EQ(restoreFileData(*cnn, target(), QStringLiteral("COMPANY.MDB"), true, hooks),
              RestoreResult::Written);
    // Written into the existing file: the archive's pages, the header's counters moved on.
    EXPECT_TRUE(samePages(readAll(target() + QStringLiteral("COMPANY.MDB")), archive));
}

TEST_F(RestoreTest, ReplacingAsksAndKeepsTheOldBytesInTheTrash)
{
    const QByteArray newer = makeDatabase(dataDir() + QStringLiteral("A.MDB"), 30000, 5);
    auto cnn = stored({{dataDir() + QStringLiteral("A.MDB"), QStringLiteral("A.MDB"), false}});
    // The folder's file is found whatever its case.
    const QByteArray older = makeDatabase(target() + QStringLiteral("a.mdb"), 12000, 9);
    QStringList asked;
    RestoreHooks hooks;
    hooks.confirmReplace = [&](const QString& p) {
        asked.append(p);
        return false;
    };
    EXPECT_EQ(restoreFileData(*cnn, target(), QStringLiteral("A.MDB"), false, hooks),
              RestoreResult::Declined);
    EXPECT_EQ(asked, QStringList{target() + QStringLiteral("a.mdb")});
    EXPECT_EQ(readAll(target() + QStringLiteral("a.mdb")), older);

    hooks.confirmReplace = [](const QString&) { return true; };
    EXPECT_EQ(restoreFileData(*cnn, target(), QStringLiteral("A.MDB"), false, hooks), RestoreResult::Written);
    EXPECT_EQ(QDir(target()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("a.mdb")});
    EXPECT_TRUE(samePages(readAll(target() + QStringLiteral("a.mdb")), newer));
    EXPECT_EQ(readAll(trashFiles() + QStringLiteral("/a.mdb")), older);
    // The trash says where the old file was, so that the desktop puts it back there.
    QFile info(trashFiles() + QStringLiteral("/../info/a.mdb.trashinfo"));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(info.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nPath=") +
                              QString::fromLatin1(QUrl::toPercentEncoding(target() + QStringLiteral("a.mdb"), "/")) +
                              QStringLiteral("\n")))
        << text.toStdString();
}

TEST_F(RestoreTest, HostileNamesAreRefusedAndNothingIsWrittenOutsideTheTarget)
{
    const QByteArray db = makeDatabase(dataDir() + QStringLiteral("X.MDB"));
    const QStringList names{QStringLiteral("../x.MDB"),
                            QStringLiteral("..\\x.MDB"),
                            QStringLiteral("sub/x.MDB"),
                            top.path() + QStringLiteral("/x.MDB"),
                            QStringLiteral("x\x01.MDB"),
                            QStringLiteral(".."),
                            QString(),
                            QStringLiteral("x.MDB") + QChar(0)};
    newWorkingCopy(work());
    auto cnn = tools::backup::openWorkingCopy(work());
    for (const QString& n : names)
        cnn->execute(QStringLiteral("INSERT INTO TB1 (IsArchive, fName, fData) VALUES (0, ?, ?)"),
                     {platform::Variant(n), platform::Variant(db)});
    QDir(target()).mkdir(QStringLiteral("sub"));
    const auto before = snapshot(top.path());
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        QString err;
        EXPECT_EQ(restoreFileData(*cnn, target(), n, false, {}, &err), RestoreResult::BadName);
        QString shown = n;
        for (QChar& c : shown)
            if (c.unicode() < 0x20) c = QLatin1Char('?');
        EXPECT_TRUE(err.contains(QLatin1Char('"') + shown + QLatin1Char('"'))) << err.toStdString();
    }
    EXPECT_EQ(snapshot(top.path()), before);
    EXPECT_TRUE(tools::backup::isBareFileName(QStringLiteral("DATA.OLD")));
    EXPECT_TRUE(tools::backup::isBareFileName(QStringLiteral("شركة.MDB")));
}

TEST_F(RestoreTest, ATargetInUseIsRefusedAndAStoredNonDatabaseIsNotWritten)
{
    const QByteArray newer = makeDatabase(dataDir() + QStringLiteral("A.MDB"), 30000, 5);
    ASSERT_TRUE(writeAll(dataDir() + QStringLiteral("T.MDB"), "not a data file"));
    auto cnn = stored({{dataDir() + QStringLiteral("A.MDB"), QStringLiteral("A.MDB"), false},
                       {dataDir() + QStringLiteral("T.MDB"), QStringLiteral("T.MDB"), false}});
    const QByteArray older = makeDatabase(target() + QStringLiteral("A.MDB"), 12000, 9);
    RestoreHooks yes;
    yes.confirmReplace = [](const QString&) { return true; };
    {
        auto holder = platform::Connection::open(target() + QStringLiteral("A.MDB"));
        QString err;
        EXPECT_EQ(restoreFileData(*cnn, target(), QStringLiteral("A.MDB"), false, yes, &err),
                  RestoreResult::InUse);
        EXPECT_TRUE(err.contains(QStringLiteral("A.MDB")));
    }
    EXPECT_EQ(readAll(target() + QStringLiteral("A.MDB")), older);
    EXPECT_EQ(QDir(target()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    QString err;
    EXPECT_EQ(restoreFileData(*cnn, target(), QStringLiteral("T.MDB"), false, yes, &err),
              RestoreResult::Failed);
    EXPECT_FALSE(QFileInfo::exists(target() + QStringLiteral("T.MDB")));
    EXPECT_EQ(QDir(target()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(RestoreTest, ATargetHeldByAnotherProcessIsRefusedWhileItKeepsWriting)
{
    makeDatabase(dataDir() + QStringLiteral("A.MDB"), 30000, 5);
    auto cnn = stored({{dataDir() + QStringLiteral("A.MDB"), QStringLiteral("A.MDB"), false}});
    const QString held = target() + QStringLiteral("A.MDB");
    makeDatabase(held, 12000, 9);
    const QString stop = tmpDir() + QStringLiteral("/stop");
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/backup_agent"),
            {QStringLiteral("hold"), held, stop});
    ASSERT_TRUE(p.waitForReadyRead(30000));
    ASSERT_TRUE(p.readLine().startsWith("ready"));
    RestoreHooks yes;
    yes.confirmReplace = [](const QString&) { return true; };
    QString err;
    EXPECT_EQ(restoreFileData(*cnn, target(), QStringLiteral("A.MDB"), false, yes, &err),
              RestoreResult::InUse);
    QThread::msleep(50);
    writeAll(stop, "x");
    ASSERT_TRUE(p.waitForFinished(30000));
    const qint64 committed = p.readAll().trimmed().toLongLong();
    EXPECT_GT(committed, 0);
    // Every pair the other process committed is in the file it kept.
    auto check = platform::Connection::open(held);
    EXPECT_EQ(check->scalar(QStringLiteral("SELECT count(*) FROM AgentRows")).toLong(), committed);
}

TEST_F(RestoreTest, ARestoreKilledMidwayLeavesTheOldFileOrTheNewOne)
{
    const QByteArray newer = makeDatabase(dataDir() + QStringLiteral("BIG.MDB"), 5 * 1024 * 1024, 3);
    {
        auto cnn = stored({{dataDir() + QStringLiteral("BIG.MDB"), QStringLiteral("BIG.MDB"), false}});
    }
    const QString t = target() + QStringLiteral("BIG.MDB");
    struct Point
    {
        const char* name;
        int hit;
    };
    for (const Point pt : {Point{"restore-piece", 100}, Point{"restore-after-trash", 1},
                           Point{"restore-before-rename", 1}, Point{"restore-after-rename", 1}}) {
        SCOPED_TRACE(pt.name);
        const QByteArray older = makeDatabase(t, 3 * 1024 * 1024, 11);
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/backup_agent"),
                {QStringLiteral("restore"), work(), target(), QStringLiteral("BIG.MDB"),
                 QString::fromLatin1(pt.name), QString::number(pt.hit)});
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << p.readAllStandardOutput().toStdString();
        const QByteArray now = readAll(t);
        EXPECT_TRUE(now == older || samePages(now, newer));
        if (QString::fromLatin1(pt.name) == QLatin1String("restore-after-rename")) {
            EXPECT_TRUE(samePages(now, newer));
        }
        if (QString::fromLatin1(pt.name) == QLatin1String("restore-piece")) {
            EXPECT_EQ(now, older);
        }
        EXPECT_TRUE(platform::checkDatabase(t, false));
        // Leave no temporaries for the next round.
        for (const QString& f : QDir(target()).entryList(QDir::Files | QDir::Hidden))
            if (f != QLatin1String("BIG.MDB")) QFile::remove(target() + f);
        QFile::remove(t);
    }
}

namespace {

ino_t inodeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QStringList trashed(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// Another program (the sqlite3 shell) in the middle of a transaction on the target: the restore
// waits the usual time, refuses the target as in use and leaves it, and the other program's work
// is kept.
TEST_F(RestoreTest, AnotherProgramsTransactionKeepsTheTargetAsItIs)
{
    makeDatabase(dataDir() + QStringLiteral("A.MDB"), 30000, 5);
    auto cnn = stored({{dataDir() + QStringLiteral("A.MDB"), QStringLiteral("A.MDB"), false}});
    const QString t = target() + QStringLiteral("A.MDB");
    struct Case
    {
        const char* name;
        bool writing;
    };
    for (const Case c : {Case{"write transaction", true}, Case{"read transaction", false}}) {
        SCOPED_TRACE(c.name);
        const QByteArray older = makeDatabase(t, 12000, 9);
        testkit::SqliteShell other(t);
        EXPECT_EQ(c.writing ? other.beginWrite(QStringLiteral("CardAcc"), QStringLiteral("AccNo"), QStringLiteral("9"))
                            : other.beginRead(),
                  c.writing ? QString() : QStringLiteral("1"));
        QString err;
        EXPECT_EQ(restoreFileData(*cnn, target(), QStringLiteral("A.MDB"), false, yes(), &err),
                  RestoreResult::InUse);
        EXPECT_TRUE(err.contains(t)) << err.toStdString();
        EXPECT_EQ(other.run(QStringLiteral("COMMIT;")), QString());
        EXPECT_EQ(other.run(QStringLiteral("SELECT count(*) FROM CardAcc;")), c.writing ? QStringLiteral("1") : QStringLiteral("0"));
        if (!c.writing) {
            EXPECT_EQ(readAll(t), older);
        }
        EXPECT_EQ(QDir(target()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("A.MDB")});
        EXPECT_TRUE(trashed(trashFiles()).isEmpty());
    }
}

// A target that a killed writer left with a hot journal: rolled back before anything else, so the
// copy in the trash opens as last committed and the restored file never sits beside the journal.
TEST_F(RestoreTest, AHotJournalBesideTheTargetIsRolledBackFirst)
{
    const QByteArray newer = makeDatabase(dataDir() + QStringLiteral("A.MDB"), 30000, 5);
    auto cnn = stored({{dataDir() + QStringLiteral("A.MDB"), QStringLiteral("A.MDB"), false}});
    const QString t = target() + QStringLiteral("A.MDB");
    const QByteArray older = makeDatabase(t, 60000, 9);
    ASSERT_TRUE(testkit::SqliteShell::crashMidWrite(t, QStringLiteral("Filler"), QStringLiteral("B")));
    QString err;
    ASSERT_EQ(restoreFileData(*cnn, target(), QStringLiteral("A.MDB"), false, yes(), &err),
              RestoreResult::Written)
        << err.toStdString();
    EXPECT_EQ(QDir(target()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("A.MDB")});
    EXPECT_TRUE(samePages(readAll(t), newer));
    EXPECT_TRUE(platform::checkDatabase(t, false));
    // The trash holds the old file as last committed, without a journal of its own.
    EXPECT_EQ(trashed(trashFiles()), QStringList{QStringLiteral("A.MDB")});
    EXPECT_EQ(readAll(trashFiles() + QStringLiteral("/A.MDB")), older);
}

// A target reached through a symbolic link, or with a second name: the link stays a link and the
// real file, the same inode with its mode, takes the stored contents.
TEST_F(RestoreTest, ALinkedTargetKeepsItsIdentity)
{
    const QByteArray newer = makeDatabase(dataDir() + QStringLiteral("A.MDB"), 30000, 5);
    auto cnn = stored({{dataDir() + QStringLiteral("A.MDB"), QStringLiteral("A.MDB"), false}});
    const QString t = target() + QStringLiteral("A.MDB");
    struct Case
    {
        const char* name;
        bool symbolic;
    };
    for (const Case c : {Case{"symbolic link", true}, Case{"hard link", false}}) {
        SCOPED_TRACE(c.name);
        testkit::TempDir elsewhere;
        const QString real = elsewhere.file(QStringLiteral("REAL.MDB"));
        makeDatabase(real, 12000, 9);
        ::chmod(QFile::encodeName(real).constData(), 0640);
        const ino_t inode = inodeOf(real);
        ASSERT_EQ(c.symbolic ? ::symlink(QFile::encodeName(real).constData(), QFile::encodeName(t).constData())
                             : ::link(QFile::encodeName(real).constData(), QFile::encodeName(t).constData()),
                  0);
        QString err;
        ASSERT_EQ(restoreFileData(*cnn, target(), QStringLiteral("A.MDB"), false, yes(), &err),
                  RestoreResult::Written)
            << err.toStdString();
        EXPECT_EQ(QFileInfo(t).isSymLink(), c.symbolic);
        EXPECT_EQ(inodeOf(real), inode);
        EXPECT_EQ(inodeOf(t), inode);
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
        EXPECT_TRUE(samePages(readAll(real), newer));
        EXPECT_EQ(QDir(target()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("A.MDB")});
        QFile::remove(t);
    }
}

// A stored file that is a sound database of another shape is no company data file: refused, the
// target and the trash as they were.
TEST_F(RestoreTest, AStoredDatabaseOfAnotherShapeIsRefused)
{
    const QString foreign = dataDir() + QStringLiteral("A.MDB");
    {
        platform::OpenOptions o;
        o.create = true;
        platform::Connection::open(foreign, o)->execute(QStringLiteral("CREATE TABLE Notes (T TEXT)"));
    }
    auto cnn = stored({{foreign, QStringLiteral("A.MDB"), false}});
    struct Case
    {
        const char* name;
        bool exists;
    };
    for (const Case c : {Case{"over a company file", true}, Case{"into an empty place", false}}) {
        SCOPED_TRACE(c.name);
        const QString t = target() + QStringLiteral("A.MDB");
        const QByteArray older = c.exists ? makeDatabase(t, 12000, 9) : QByteArray();
        RestoreHooks hooks = yes();
        hooks.msg = [](const QString& text) { return QStringLiteral("<") + text + QStringLiteral(">"); };
        QString err;
        EXPECT_EQ(restoreFileData(*cnn, target(), QStringLiteral("A.MDB"), false, hooks, &err),
                  RestoreResult::Failed);
        EXPECT_TRUE(err.startsWith(QStringLiteral("<الملف المحفوظ ليس ملف بيانات شركة :> A.MDB")))
            << err.toStdString();
        EXPECT_EQ(QDir(target()).entryList(QDir::Files | QDir::Hidden),
                  c.exists ? QStringList{QStringLiteral("A.MDB")} : QStringList{});
        if (c.exists) {
            EXPECT_EQ(readAll(t), older);
        }
        EXPECT_TRUE(trashed(trashFiles()).isEmpty());
        QFile::remove(t);
    }
}

// Only a file with every table and key column of a company data file replaces one: shapes that
// merely share a few of its table names are refused with the target as it was, while the
// product's own file, and one at the structure before any upgrade, come back whole.
TEST_F(RestoreTest, OnlyTheShapeOfACompanyFileReplacesOne)
{
    const QString source = dataDir() + QStringLiteral("A.MDB");
    struct Case
    {
        const char* name;
        std::function<void(const QString&)> make; // makes the file at the path
        bool accepted;
    };
    auto company = [](const QString& sql) {
        return [sql](const QString& path) {
            fixtures::CompanyFile f;
            if (!sql.isEmpty()) f.exec(sql);
            ASSERT_TRUE(QFile::copy(f.path(), path));
        };
    };
    const Case cases[] = {
        {"two tables by name",
         [](const QString& path) {
             platform::OpenOptions o;
             o.create = true;
             platform::Connection::open(path, o)->executeScript(QStringLiteral(
                 "CREATE TABLE SysInfo (IsArchive INTEGER); INSERT INTO SysInfo VALUES (0);"
                 "CREATE TABLE CardAcc (AccNo TEXT)"));
         },
         false},
        {"a key column missing", company(QStringLiteral("ALTER TABLE CardAcc DROP COLUMN AccNameA")), false},
        {"a report table missing", company(QStringLiteral("DROP TABLE Report_H")), false},
        {"the product's company file", company({}), true},
        {"a file before any upgrade",
         [](const QString& path) {
             fixtures::OldCompanyFile f;
             ASSERT_TRUE(QFile::copy(f.path(), path));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(source);
        c.make(source);
        const QByteArray bytes = readAll(source);
        auto cnn = stored({{source, QStringLiteral("A.MDB"), false}});
        const QString t = target() + QStringLiteral("A.MDB");
        const QByteArray older = makeDatabase(t, 12000, 9);
        QString err;
        const RestoreResult r = restoreFileData(*cnn, target(), QStringLiteral("A.MDB"), false, yes(), &err);
        if (c.accepted) {
            EXPECT_EQ(r, RestoreResult::Written) << err.toStdString();
            EXPECT_TRUE(samePages(readAll(t), bytes));
        } else {
            EXPECT_EQ(r, RestoreResult::Failed);
            EXPECT_TRUE(err.contains(QStringLiteral("الملف المحفوظ ليس ملف بيانات شركة :"))) << err.toStdString();
            EXPECT_EQ(readAll(t), older);
        }
        cnn.reset();
        QFile::remove(t);
    }
}

// Entries made by someone else's program: a view (one that reads without end among them), a trigger
// or a virtual table in place of a table, or write-ahead logging. Each is refused as not a file of
// this product, by its stored name, before any statement runs over it; the file it would replace and
// the folder stay as they were (no temporary, "-shm" or "-wal" left).
TEST_F(RestoreTest, EntriesThatAreNotTheProductsFilesAreRefusedAndLeaveNothingBehind)
{
    const QString looping = QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) ");
    const struct
    {
        const char* name;
        QString sql; // run over a sound company file through a plain engine connection
    } cases[] = {
        {"the branches a view without end",
         QStringLiteral("DROP TABLE Branch; CREATE VIEW Branch AS ") + looping +
             QStringLiteral("SELECT i AS ID, 'b' AS BranchName FROM r;")},
        {"the journal a view", QStringLiteral("DROP TABLE GaidDetails; DROP TABLE Gaid; "
                                              "CREATE VIEW Gaid AS SELECT 1 AS ID, 1 AS GaidNo, 1 AS BranchID;"
                                              "CREATE TABLE GaidDetails (GaidID, AccNoID)")},
        {"a trigger on the accounts",
         QStringLiteral("CREATE TRIGGER Wipe AFTER UPDATE ON CardAcc BEGIN DELETE FROM Gaid; END;")},
        {"a virtual table in place of the reports",
         QStringLiteral("DROP TABLE Report_H; CREATE VIRTUAL TABLE Report_H USING fts5(ID);")},
        {"write-ahead logging", QStringLiteral("PRAGMA journal_mode = WAL;")},
    };
    const QString made = top.path() + QStringLiteral("/made.MDB");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(made);
        {
            fixtures::CompanyFile f;
            ASSERT_TRUE(QFile::copy(f.path(), made));
        }
        fixtures::exec(made, c.sql);
        // Stored as a hand-made container holds it: the bytes as they are.
        newWorkingCopy(work());
        auto cnn = tools::backup::openWorkingCopy(work());
        cnn->execute(QStringLiteral("INSERT INTO TB1 (IsArchive, fName, fData) VALUES (0, 'A.MDB', ?)"),
                     {platform::Variant(readAll(made))});
        const QString t = target() + QStringLiteral("A.MDB");
        const QByteArray older = makeDatabase(t, 12000, 9);
        QString err;
        const RestoreResult r = restoreFileData(*cnn, target(), QStringLiteral("A.MDB"), false, yes(), &err);
        EXPECT_EQ(r, RestoreResult::Failed);
        EXPECT_EQ(err, QStringLiteral("الملف ليس من ملفات هذا البرنامج : A.MDB"));
        EXPECT_EQ(readAll(t), older);
        EXPECT_EQ(QDir(target()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("A.MDB")});
        cnn.reset();
        QFile::remove(t);
    }
}

// What killed restores left in the data folder goes at the next restore into it, except what a run
// still holds.
TEST_F(RestoreTest, TemporariesOfKilledRestoresGoAtTheNextOne)
{
    const QByteArray newer = makeDatabase(dataDir() + QStringLiteral("A.MDB"), 30000, 5);
    auto cnn = stored({{dataDir() + QStringLiteral("A.MDB"), QStringLiteral("A.MDB"), false}});
    const QString stale = target() + QStringLiteral("OTHER.MDB.~tmpabc");
    const QString busy = target() + QStringLiteral("OTHER.MDB.~tmpdef");
    ASSERT_TRUE(writeAll(stale, QByteArray(70000, 'x')));
    ASSERT_TRUE(writeAll(busy, QByteArray(70000, 'y')));
    const auto held = platform::FileInUseLock::exclusive(busy);
    ASSERT_EQ(restoreFileData(*cnn, target(), QStringLiteral("A.MDB"), false, yes()), RestoreResult::Written);
    EXPECT_EQ(QDir(target()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("A.MDB"), QStringLiteral("OTHER.MDB.~tmpdef")}));
}

namespace {

QStringList trashHolders(const QString& folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral(".~trash-*")},
                                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    names.sort();
    return names;
}

} // namespace

// A restore killed while it copies the replaced file for the trash leaves its private folder beside
// the file, holding a copy of the company's data (or a second name of it); the next run on that
// folder removes it, and only folders of that name that no live run holds.
TEST_F(RestoreTest, TrashCopiesOfKilledRestoresGoAtTheNextRunOnTheFolder)
{
    const QByteArray newer = makeDatabase(dataDir() + QStringLiteral("BIG.MDB"), 400000, 3);
    {
        auto cnn = stored({{dataDir() + QStringLiteral("BIG.MDB"), QStringLiteral("BIG.MDB"), false}});
    }
    const QString t = target() + QStringLiteral("BIG.MDB");
    struct Case
    {
        const char* what;
        bool database; // a data file (copied through its hold) or a plain file (a second name)
    };
    for (const Case c : {Case{"a data file", true}, Case{"a plain file", false}}) {
        SCOPED_TRACE(c.what);
        const QByteArray older = c.database ? makeDatabase(t, 300000, 11) : patternBytes(300000, 4);
        if (!c.database) ASSERT_TRUE(writeAll(t, older));
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/backup_agent"),
                {QStringLiteral("restore"), work(), target(), QStringLiteral("BIG.MDB"),
                 QStringLiteral("restore-trash-copied")});
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << p.readAllStandardOutput().toStdString();
        // What the kill left: the private folder with the whole copy in it, the file as it was.
        const QStringList left = trashHolders(target());
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(readAll(target() + left[0] + QStringLiteral("/BIG.MDB")), older);
        EXPECT_EQ(readAll(t), older);

        // Beside it: a folder a live run holds, folders of other names, a link of that name, and a
        // folder from before runs held theirs (no mark, a copy inside).
        const QString live = target() + QStringLiteral(".~trash-Live01");
        QDir().mkpath(live);
        ASSERT_TRUE(writeAll(live + QStringLiteral("/.held"), {}));
        ASSERT_TRUE(writeAll(live + QStringLiteral("/BIG.MDB"), older));
        auto liveHold =
            platform::FileInUseLock::tryAcquire(live + QStringLiteral("/.held"), platform::FileInUseLock::Mode::Shared);
        ASSERT_TRUE(liveHold);
        const QString unmarked = target() + QStringLiteral(".~trash-Old123");
        QDir().mkpath(unmarked);
        ASSERT_TRUE(writeAll(unmarked + QStringLiteral("/BIG.MDB"), older));
        for (const char* other : {".~trash-abc", ".~trash-abcdefg", "~trash-abcdef", ".~trash-ab.def"})
            QDir().mkpath(target() + QString::fromLatin1(other));
        const QString elsewhere = top.path() + QStringLiteral("/elsewhere");
        QDir().mkpath(elsewhere);
        ASSERT_TRUE(writeAll(elsewhere + QStringLiteral("/keep"), "keep"));
        ASSERT_TRUE(QFile::link(elsewhere, target() + QStringLiteral(".~trash-Link01")));

        // The next restore into the folder.
        auto cnn = tools::backup::openWorkingCopy(work());
        QString err;
        ASSERT_EQ(restoreFileData(*cnn, target(), QStringLiteral("BIG.MDB"), false, yes(), &err),
                  RestoreResult::Written)
            << err.toStdString();
        EXPECT_TRUE(samePages(readAll(t), newer) || (!c.database && readAll(t) == newer));
        EXPECT_EQ(trashHolders(target()),
                  (QStringList{QStringLiteral(".~trash-Link01"), QStringLiteral(".~trash-Live01"),
                               QStringLiteral(".~trash-ab.def"), QStringLiteral(".~trash-abc"),
                               QStringLiteral(".~trash-abcdefg")}));
        EXPECT_EQ(readAll(live + QStringLiteral("/BIG.MDB")), older);
        EXPECT_EQ(readAll(elsewhere + QStringLiteral("/keep")), "keep");
        // The run's own folder went with its run; the trash has the replaced bytes.
        EXPECT_EQ(readAll(trashFiles() + QStringLiteral("/BIG.MDB")), older);

        // Once the live run is gone, the next run removes its folder too.
        liveHold.reset();
        EXPECT_EQ(tools::backup::removeStaleTrashHolders(target()), 1);
        ASSERT_TRUE(QDir(QFileInfo(trashFiles()).absolutePath()).removeRecursively());
        for (const QString& n : trashHolders(target())) {
            if (QFileInfo(target() + n).isSymLink())
                QFile::remove(target() + n);
            else
                QDir(target() + n).removeRecursively();
        }
        QFile::remove(t);
    }
}
