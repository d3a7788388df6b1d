// Files from elsewhere: views, triggers and virtual tables in place of tables, and write-ahead
// logging, are refused at the opening, before any statement runs, leaving the file and its folder
// as they were.
#include "data_fixture.h"
#include "platform/data/foreign_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

const char* kSound = "CREATE TABLE Lang (ID INTEGER PRIMARY KEY AUTOINCREMENT, Ara TEXT COLLATE NOCASE, "
                     "Eng TEXT COLLATE NOCASE);"
                     "CREATE INDEX LangAra ON Lang (Ara);"
                     "CREATE TABLE Branch (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(50) UNIQUE);"
                     "INSERT INTO Lang (Ara, Eng) VALUES ('حفظ', 'Save');"
                     "INSERT INTO Branch (Name) VALUES ('Main');";

// A view that never ends when read.
const char* kLoopingLang = "DROP TABLE Lang; CREATE VIEW Lang (ID, Ara, Eng) AS WITH RECURSIVE r(i) AS "
                           "(SELECT 1 UNION ALL SELECT i + 1 FROM r) SELECT i, i, i FROM r;";

// Changes a sound file the way someone else's program could, through a plain engine connection
// (neither defensive nor checked).
void alter(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "") << " in " << sql;
    sqlite3_free(msg);
    sqlite3_close(db);
}

QByteArray checksum(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Opens path in a child process (read-write, then read-only) and reads Lang, under a time and
// memory limit: 0 when both openings raise ForeignFileError naming the file, 1 when one opened,
// 2 for another error, 3 for a refusal that does not name the file; killed by the alarm when the
// reading hangs.
int openInChild(const QString& path)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);
        testkit::limitAddressSpace(2ULL << 30);
        int rc = 0;
        for (const bool readOnly : {false, true}) {
            try {
                OpenOptions o;
                o.readOnly = readOnly;
                auto cnn = Connection::open(path, o);
                cnn->scalar(QStringLiteral("SELECT count(*) FROM Lang"));
                cnn->execute(QStringLiteral("INSERT INTO Lang (Ara) VALUES ('x')"));
                rc = 1;
            } catch (const ForeignFileError& e) {
                if (e.path() != path || !e.description().contains(path)) rc = 3;
            } catch (const Error&) {
                rc = 2;
            }
            if (rc) break;
        }
        ::_exit(rc);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace

TEST(ForeignFile, HostileFilesAreRefusedBeforeAnyStatementAndLeftAsTheyWere)
{
    struct Case
    {
        const char* name;
        const char* sql; // run over a sound file by a plain engine connection
    };
    const Case cases[] = {
        {"a view that reads without end in place of a table", kLoopingLang},
        {"a trigger on a table", "CREATE TRIGGER Wipe AFTER INSERT ON Lang BEGIN DELETE FROM Branch; END;"},
        {"a trigger that loops on every write",
         "CREATE TRIGGER Spin BEFORE INSERT ON Lang BEGIN SELECT count(*) FROM (WITH RECURSIVE r(i) AS "
         "(SELECT 1 UNION ALL SELECT i + 1 FROM r) SELECT i FROM r); END;"},
        {"a virtual table in place of a table",
         "DROP TABLE Lang; CREATE VIRTUAL TABLE Lang USING fts5(Ara, Eng);"},
        {"a view behind a comment",
         "DROP TABLE Lang; CREATE/* made elsewhere */VIEW Lang (ID, Ara, Eng) AS SELECT 1, 2, 3;"},
        {"a view beside the tables", "CREATE VIEW Names AS SELECT Ara FROM Lang;"},
        {"write-ahead logging", "PRAGMA journal_mode = WAL;"},
        {"write-ahead logging with a looping view", "PRAGMA journal_mode = WAL; DROP TABLE Branch; "
                                                    "CREATE VIEW Branch AS WITH RECURSIVE r(i) AS (SELECT 1 "
                                                    "UNION ALL SELECT i + 1 FROM r) SELECT i AS ID FROM r;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempDir dir;
        const QString path = dir.file(QStringLiteral("COMPANY.MDB"));
        datatest::makeFile(path, QString::fromUtf8(kSound));
        alter(path, c.sql);
        ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("COMPANY.MDB")});
        const QByteArray before = checksum(path);

        EXPECT_EQ(openInChild(path), 0) << "1: opened, 2: another error, 3: the file not named, <0: killed";
        EXPECT_EQ(checksum(path), before);
        // No "-shm", "-wal" or journal left beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("COMPANY.MDB")});
    }
}

TEST(ForeignFile, SoundFilesOpenWithTheEngineDefensive)
{
    testkit::TempDir dir;
    const QString path = dir.file(QStringLiteral("COMPANY.MDB"));
    datatest::makeFile(path, QString::fromUtf8(kSound));
    // A file a WAL run left behind and turned back to the rollback journal is the product's again.
    alter(path, "PRAGMA journal_mode = WAL; PRAGMA journal_mode = DELETE;");
    EXPECT_FALSE(headerAsksForWal(path));
    auto cnn = Connection::open(path);
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT Eng FROM Lang WHERE Ara = ?"), {Variant(QStringLiteral("حفظ"))})
            .toString(),
        QStringLiteral("Save"));
    int on = -1;
    sqlite3_db_config(cnn->handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &on);
    EXPECT_EQ(on, 1);
    sqlite3_db_config(cnn->handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &on);
    EXPECT_EQ(on, 0);
    // Our own temporary objects are no concern of the file's.
    cnn->executeScript(QStringLiteral("CREATE TEMP VIEW v AS SELECT 1; CREATE TEMP TRIGGER t AFTER INSERT ON "
                                      "Branch BEGIN SELECT 1; END"));
    cnn.reset();
    EXPECT_NO_THROW(Connection::open(path));

    // Triggers are accepted only when a test asks for them.
    alter(path, "CREATE TRIGGER Refuse BEFORE INSERT ON Branch BEGIN SELECT RAISE(ABORT, 'no'); END;");
    EXPECT_THROW(Connection::open(path), ForeignFileError);
    testhooks::acceptFileTriggers(true);
    EXPECT_NO_THROW(Connection::open(path));
    testhooks::acceptFileTriggers(false);
    EXPECT_THROW(Connection::open(path), ForeignFileError);

    // A file that is no database at all keeps the engine's own words.
    const QString text = dir.file(QStringLiteral("NOTES.MDB"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_FALSE(headerAsksForWal(text));
    try {
        Connection::open(text);
        ADD_FAILURE() << "opened";
    } catch (const ForeignFileError&) {
        ADD_FAILURE() << "refused as another product's file";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("not a database")))
            << e.description().toStdString();
    }
}

TEST(ForeignFile, TheWalHeaderIsReadWithoutDisturbingAnotherConnectionOfTheProcess)
{
    testkit::TempDir dir;
    const QString path = dir.file(QStringLiteral("COMPANY.MDB"));
    auto writer = datatest::makeFile(path, QString::fromUtf8(kSound));
    writer->begin();
    writer->execute(QStringLiteral("INSERT INTO Branch (Name) VALUES ('Second')"));
    // The engine's lock of the open transaction survives the header's reading (a descriptor of the
    // file closed by this process would drop it).
    EXPECT_FALSE(headerAsksForWal(path));
    auto reader = Connection::open(path, [] {
        OpenOptions o;
        o.readOnly = true;
        return o;
    }());
    reader.reset();
    EXPECT_EQ(datatest::peer({QStringLiteral("write"), path}), QStringLiteral("busy"));
    writer->commit();
    EXPECT_EQ(datatest::peer({QStringLiteral("write"), path}), QStringLiteral("ok"));
}
