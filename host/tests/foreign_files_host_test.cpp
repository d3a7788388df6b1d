// TallexHost on files made by someone else's program: a company file or translation database with a
// view that reads without end, a trigger or write-ahead logging in it. The host ends, refuses the file
// by name, and leaves it and its folder as they were.
#include "testkit/host_run.h"
#include "testkit/testkit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace foreignhost {

QByteArray checksum(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Changes the file through a plain engine connection, as another program would.
void alter(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The files beside path whose names start with its own (a "-shm", "-wal" or journal of it).
QStringList sideFiles(const QString& path)
{
    const QFileInfo fi(path);
    QStringList out =
        QDir(fi.absolutePath()).entryList({fi.fileName() + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
    out.removeAll(fi.fileName());
    return out;
}

const QString kLooping = QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) ");

struct Case
{
    const char* name;
    QString sql;
};


TEST(ForeignFilesHost, ACompanyFileMadeElsewhereIsRefusedByNameAndLeftAsItWas)
{
    const Case cases[] = {
        {"the branches a view without end", QStringLiteral("DROP TABLE Branch; CREATE VIEW Branch AS ") +
                                                kLooping +
                                                QStringLiteral("SELECT i AS ID, 'b' AS BranchName FROM r;")},
        {"a trigger on the journal",
         QStringLiteral("CREATE TRIGGER Wipe AFTER INSERT ON Gaid BEGIN DELETE FROM "
                        "CardAcc; END;")},
        {"write-ahead logging", QStringLiteral("PRAGMA journal_mode = WAL;")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempDir dir;
        testkit::HostFiles files(dir);
        if (testkit::HostFiles::builtDemo().isEmpty()) GTEST_SKIP() << "the build made no demo company";
        ASSERT_TRUE(files.copyDemo());
        ASSERT_TRUE(files.copyProduct());
        alter(files.data(), c.sql);
        const QByteArray before = checksum(files.data());
        const testkit::HostRun r = testkit::runHost(
            files.dataArgs() + QStringList{QStringLiteral("--call"), QStringLiteral("GetNetProfitLoss"),
                                           QStringLiteral("1"), QStringLiteral("2000/01/01"),
                                           QStringLiteral("2099/12/31")},
            60000);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Not a file of this product: ") + files.data()))
            << r.err.toStdString();
        EXPECT_EQ(checksum(files.data()), before);
        EXPECT_TRUE(sideFiles(files.data()).isEmpty()) << sideFiles(files.data()).join(u' ').toStdString();
    }
}

TEST(ForeignFilesHost, ATranslationDatabaseMadeElsewhereIsRefusedAtTheStartByName)
{
    const Case cases[] = {
        {"the texts a view without end", QStringLiteral("DROP TABLE Lang; CREATE VIEW Lang AS ") + kLooping +
                                             QStringLiteral("SELECT i AS Ara, i AS Eng FROM r;")},
        {"a trigger on the texts",
         QStringLiteral("CREATE TRIGGER Spin BEFORE INSERT ON Lang BEGIN SELECT count(*) FROM (") + kLooping +
             QStringLiteral("SELECT i FROM r); END;")},
        {"write-ahead logging", QStringLiteral("PRAGMA journal_mode = WAL;")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempDir dir;
        testkit::HostFiles files(dir);
        ASSERT_TRUE(files.copyProduct());
        const QString lang = files.product() + QStringLiteral("/ZELQUA.DRV");
        alter(lang, c.sql);
        const QByteArray before = checksum(lang);
        const testkit::HostRun r =
            testkit::runHost({QStringLiteral("--product"), files.product(), QStringLiteral("--call"),
                              QStringLiteral("SettingsName")},
                             60000);
        EXPECT_TRUE(r.finished);
        EXPECT_TRUE(r.err.contains(QStringLiteral("الملف ليس من ملفات هذا البرنامج : ") + lang))
            << r.err.toStdString();
        EXPECT_EQ(checksum(lang), before);
        EXPECT_TRUE(sideFiles(lang).isEmpty()) << sideFiles(lang).join(u' ').toStdString();
    }
}

} // namespace foreignhost
