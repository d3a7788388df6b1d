// The backup across processes: a data file another process writes to while it is stored, a run
// killed at chosen points, and the host's automatic mode from its command line.
#include "window_fixture.h"

#include "common/system_services.h"
#include "platform/data/compaction.h"
#include "platform/data/file_hold.h"
#include "platform/data/file_lock.h"
#include "platform/ui/message_box.h"
#include "testkit/host_run.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace backuptest;
using namespace platform::ui;

namespace {

QString agentPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/backup_agent");
}

QString todaysContainer()
{
    return tools::backup::proposedContainerName(QDate::currentDate());
}

// name -> SHA-256 of the stored bytes.
QMap<QString, QByteArray> digests(const QList<StoredRow>& rows)
{
    QMap<QString, QByteArray> m;
    for (const StoredRow& r : rows)
        m.insert(r.fName, QCryptographicHash::hash(r.data, QCryptographicHash::Sha256));
    return m;
}

QByteArray fileDigest(const QString& path)
{
    return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256);
}

class BackupProcessTest : public BackupWindowTest
{
protected:
    // Runs the helper's automatic backup; answers its exit status and whether it was killed.
    bool runAgentBackup(const QString& killPoint, int* exitCode = nullptr)
    {
        QProcess p;
        p.setProgram(agentPath());
        p.setArguments({QStringLiteral("backup"), productDir(), killPoint});
        p.start();
        EXPECT_TRUE(p.waitForFinished(120000));
        if (exitCode) *exitCode = p.exitCode();
        if (p.exitStatus() != QProcess::CrashExit) {
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
        return p.exitStatus() == QProcess::CrashExit;
    }
};

} // namespace

TEST_F(BackupProcessTest, AKilledRunLeavesTheOldContainerOrTheNewOneWhole)
{
    const QString a = addCompany(QStringLiteral("A.MDB"));
    const QString b = addCompany(QStringLiteral("B.MDB"));
    // Enough rows that storing and packing take several blocks.
    fixtures::exec(b, QStringLiteral("CREATE TABLE Filler (ID INTEGER PRIMARY KEY, T TEXT)"));
    fixtures::exec(
        b, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                          "INSERT INTO Filler (T) SELECT hex(randomblob(40)) FROM n"));
    ASSERT_FALSE(runAgentBackup(QStringLiteral("none")));
    const QString target = backupDir() + todaysContainer();
    ASSERT_TRUE(QFileInfo::exists(target));

    int round = 0;
    for (const char* point : {"store-block", "pack-block", "pack-before-rename", "pack-after-rename"}) {
        SCOPED_TRACE(point);
        const QMap<QString, QByteArray> before =
            digests(unpackRows(target, top.path() + QStringLiteral("/old.db")));
        ASSERT_EQ(before.size(), 2);
        // Something new in each data file, so that the old and the new container differ.
        ++round;
        for (const QString& f : {a, b})
            fixtures::exec(f, QStringLiteral("UPDATE SysInfo SET Name_E = 'round %1'").arg(round));
        EXPECT_TRUE(runAgentBackup(QString::fromLatin1(point))) << "the helper was not killed";

        // Data files: whole, never missing.
        for (const QString& f : {a, b}) {
            EXPECT_TRUE(platform::checkDatabase(f, false)) << f.toStdString();
        }
        const QMap<QString, QByteArray> now =
            digests(unpackRows(target, top.path() + QStringLiteral("/now.db")));
        QMap<QString, QByteArray> fresh;
        fresh.insert(QStringLiteral("A.MDB"), fileDigest(a));
        fresh.insert(QStringLiteral("B.MDB"), fileDigest(b));
        const bool isOld = now == before;
        const bool isNew = now == fresh;
        EXPECT_TRUE(isOld || isNew);
        const bool packedDone = QByteArray(point) == "pack-after-rename";
        EXPECT_EQ(isNew, packedDone);
        // The names the pack writes never pass for containers.
        for (const QString& n : backupFolderFiles())
            if (n != todaysContainer()) {
                EXPECT_FALSE(n.endsWith(QStringLiteral(".VQZ"), Qt::CaseInsensitive)) << n.toStdString();
            }
    }
}

// The work copies that killed runs left in the temporary folder (each holding the unpacked data)
// go at the next backup; a copy a live run holds, and the host's own temporary files, stay.
TEST_F(BackupProcessTest, WorkCopiesOfKilledRunsGoAtTheNextBackup)
{
    const QString a = addCompany(QStringLiteral("A.MDB"));
    const QString tmp = top.path() + QStringLiteral("/tmp");
    auto workCopies = [&] { return QDir(tmp).entryList({QStringLiteral("QV~*")}, QDir::Files | QDir::Hidden); };
    ASSERT_TRUE(runAgentBackup(QStringLiteral("store-block"))) << "the helper was not killed";
    // The killed run's copy, with the journal of the store it was in.
    const QStringList killed = workCopies();
    ASSERT_EQ(killed.size(), 2) << killed.join(u' ').toStdString();
    EXPECT_TRUE(killed[0].endsWith(QStringLiteral(".tmp")));
    EXPECT_TRUE(killed[1].endsWith(QStringLiteral(".tmp-journal")));
    EXPECT_GT(QFileInfo(tmp + u'/' + killed[0]).size(), 0);

    const QString held = common::GetTempFile();
    const QByteArray heldBytes = readAll(a);
    ASSERT_TRUE(writeAll(held, heldBytes));
    const auto hold = common::holdWorkCopy(held);
    ASSERT_TRUE(hold);
    const QString empty = common::GetTempFile();
    const QString notes = common::GetTempFile();
    ASSERT_TRUE(writeAll(notes, QByteArray("the host's own notes")));

    ASSERT_FALSE(runAgentBackup(QStringLiteral("none")));
    QStringList expected = {QFileInfo(held).fileName(), QFileInfo(empty).fileName(), QFileInfo(notes).fileName()};
    expected.sort();
    QStringList now = workCopies();
    now.sort();
    EXPECT_EQ(now, expected);
    EXPECT_EQ(readAll(held), heldBytes);
}

TEST_F(BackupProcessTest, AFileWrittenByAnotherProcessIsStoredAsOneCommittedState)
{
    const QString path = addCompany(QStringLiteral("A.MDB"));
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    const ino_t inode = st.st_ino;
    const QString stop = top.path() + QStringLiteral("/stop");
    QProcess helper;
    helper.setProgram(agentPath());
    helper.setArguments({QStringLiteral("hold"), path, stop});
    helper.start();
    ASSERT_TRUE(helper.waitForReadyRead(30000));
    ASSERT_EQ(helper.readLine().trimmed(), QByteArray("ready"));
    QThread::msleep(100); // some pairs committed before the backup

    TestDriver::queueAnswer(vbYes);
    runBackup([](tools::FrmBackup& f) { f.cboBackupFile->setText(QStringLiteral("LIVE.VQZ")); },
              [](tools::frmBackupInfo&) {});
    ASSERT_GE(TestDriver::shown().size(), 1);
    EXPECT_TRUE(TestDriver::shown()[0].prompt.contains(QStringLiteral("الملف مستخدم حالياً من برنامج آخر.")));
    QThread::msleep(100); // and some after

    writeAll(stop, "stop");
    ASSERT_TRUE(helper.waitForFinished(30000));
    const qint64 committed = helper.readAllStandardOutput().trimmed().toLongLong();
    EXPECT_EQ(helper.exitCode(), 0);

    // The live file was not replaced and holds every pair the helper committed.
    ::stat(QFile::encodeName(path).constData(), &st);
    EXPECT_EQ(st.st_ino, inode);
    {
        auto cnn = platform::Connection::open(path);
        EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM AgentRows")).toLong(), committed);
    }
    // The stored copy is a whole database with whole pairs.
    const QList<StoredRow> rows =
        unpackRows(backupDir() + QStringLiteral("LIVE.VQZ"), top.path() + QStringLiteral("/w.db"));
    ASSERT_EQ(rows.size(), 1);
    const QString restored = top.path() + QStringLiteral("/restored.mdb");
    ASSERT_TRUE(writeAll(restored, rows[0].data));
    EXPECT_TRUE(platform::checkDatabase(restored, false));
    auto cnn = platform::Connection::open(restored);
    const int64_t storedRows = cnn->scalar(QStringLiteral("SELECT count(*) FROM AgentRows")).toLong();
    EXPECT_EQ(storedRows % 2, 0);
    EXPECT_GT(storedRows, 0);
    EXPECT_LE(storedRows, committed);
}

TEST_F(BackupProcessTest, TheHostsAutomaticBackup)
{
    ASSERT_TRUE(QFileInfo(testkit::outDir() + QStringLiteral("/TallexHost")).isExecutable());
    testkit::HostFiles files(top);
    ASSERT_TRUE(files.copyDemo());
    // The host's product folder: the real one carries the template.
    platform::SettingsStore store(SettingsName);
    auto call = [&](QString* err) {
        const testkit::HostRun r =
            testkit::runHost({QStringLiteral("--data"), files.data(), QStringLiteral("--product"),
                              testkit::productDir() + QStringLiteral("/"), QStringLiteral("--call"),
                              QStringLiteral("ShowBackup"), QStringLiteral("True")},
                             120000);
        *err = r.err;
        return r.exitCode;
    };

    // An empty data folder: the box, then the window closes by itself.
    QString err;
    EXPECT_EQ(call(&err), 0) << err.toStdString();
    EXPECT_TRUE(
        err.contains(QStringLiteral("message box closed unanswered: يجب تحديد الملفات المطلوب نسخها")))
        << err.toStdString();
    EXPECT_TRUE(backupFolderFiles().isEmpty());

    addCompany(QStringLiteral("A.MDB"));
    addCompany(QStringLiteral("B.MDB"));
    EXPECT_EQ(call(&err), 0) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("message box"))) << err.toStdString();
    EXPECT_EQ(backupFolderFiles(), QStringList{todaysContainer()});
    EXPECT_EQ(unpackRows(backupDir() + todaysContainer(), top.path() + QStringLiteral("/w.db")).size(), 2);
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(QLatin1Char(' ')).toStdString();
}

// A disk that fills during the automatic backup: a small file system of its own (a tmpfs mounted
// in a mount namespace of the host's own, so nothing outlives the run) under the backup folder or
// under the temporary folder. The box names the file and gives the system's reason, in the
// interface's language, and the run loses nothing.
TEST_F(BackupProcessTest, AFullDiskIsToldInTheInterfacesLanguage)
{
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no mount namespace can be made here (unshare -rm)";
    ASSERT_TRUE(QFileInfo(testkit::outDir() + QStringLiteral("/TallexHost")).isExecutable());
    testkit::HostFiles files(top);
    ASSERT_TRUE(files.copyDemo());
    // The host's product folder is the fixture's, with the build's files (the translation database
    // among them) copied in.
    ASSERT_TRUE(QFile::remove(productDir() + QStringLiteral("VQZ.dll")));
    ASSERT_TRUE(files.copyProduct());
    addCompany(QStringLiteral("A.MDB"));
    platform::SettingsStore store(SettingsName);

    struct Case
    {
        const char* what;
        QString folder;          // the small file system's mount point
        const char* size;        // its size
        QString arabic, english; // the box in either language, after the path where one is given
    };
    const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));
    const QList<Case> cases = {
        {"the backup folder", backupDir(), "8k",
         QStringLiteral("حدث خطأ أثناء ضغط الملفات\nتعذرت الكتابة في الملف : %1\n")
                 .arg(backupDir() + todaysContainer()) +
             full,
         QStringLiteral("An error occurred while compressing the files\nCannot write the file: %1\n")
                 .arg(backupDir() + todaysContainer()) +
             full},
        // The working copy fills it: the engine says so in its own words, after ours.
        {"the temporary folder", tmpDir(), "200k",
         QStringLiteral("تعذر نسخ الملف : %1\ndatabase or disk is full")
             .arg(dataDir() + QStringLiteral("A.MDB")),
         QStringLiteral("The file could not be backed up: %1\ndatabase or disk is full")
             .arg(dataDir() + QStringLiteral("A.MDB"))},
    };
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        store.setValue(QStringLiteral("Setting"), QStringLiteral("Language"), lang);
        for (const Case& c : cases) {
            SCOPED_TRACE(lang.toStdString() + " " + c.what);
            QProcess p;
            p.setProcessEnvironment(testkit::hostEnvironment());
            p.start(QStringLiteral("unshare"),
                    {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$0\" && exec \"$@\"")
                         .arg(QLatin1String(c.size)),
                     c.folder, testkit::outDir() + QStringLiteral("/TallexHost"), QStringLiteral("--data"),
                     files.data(), QStringLiteral("--product"), files.product() + QLatin1Char('/'),
                     QStringLiteral("--call"), QStringLiteral("ShowBackup"), QStringLiteral("True")});
            ASSERT_TRUE(p.waitForFinished(120000));
            const QString err = QString::fromUtf8(p.readAllStandardError());
            EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
            const QString box = lang == QLatin1String("E") ? c.english : c.arabic;
            EXPECT_TRUE(err.contains(QStringLiteral("message box closed unanswered: ") + box + u'\n'))
                << err.toStdString();
            EXPECT_FALSE(err.contains(QStringLiteral("Unknown error"))) << err.toStdString();
            // Nothing left behind on the real folders, and the data file sound.
            EXPECT_TRUE(backupFolderFiles().isEmpty());
            EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(platform::checkDatabase(dataDir() + QStringLiteral("A.MDB"), false));
            EXPECT_TRUE(platform::isCompanyDataFile(dataDir() + QStringLiteral("A.MDB")));
        }
    }
}
