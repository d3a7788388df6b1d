// TallexMend on files made by someone else's program: a view that reads without end, a trigger or
// a virtual table in place of a table, or write-ahead logging. The program says the file is not one
// of this product's, by name, ends, and leaves the file and its folder as they were.
#include "mend_test_support.h"
#include "product/fixtures.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QProcessEnvironment>

namespace {

struct ForeignMendRun
{
    bool finished = false;
    int exitCode = -1;
    QString out;
};

// Runs the program with the test flag and the offscreen platform added to the inherited
// environment, waiting up to 60 seconds; on timeout it kills the child and waits again so nothing
// outlives the test, and returns with finished false.
ForeignMendRun runMendOnForeign(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TALLEX_MEND_TEST", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    // Standard output and standard error are merged, so the refusal message is found whichever
    // stream carries it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(MEND_PROGRAM), args);
    ForeignMendRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.finished = true;
    // A crash gives -1, because Qt's exit code has no meaning after an abnormal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

} // namespace

TEST(MendForeignFile, AFileMadeElsewhereIsRefusedByNameAndLeftAsItWas)
{
    // A recursive query with no stopping condition: anything that reads through it runs forever,
    // so the run ends only if the program refuses the file before reading its rows.
    const QString looping =
        QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) ");
    const struct
    {
        const char* name;
        QString sql;
    } cases[] = {
        {"the branches a view without end", QStringLiteral("DROP TABLE Branch; CREATE VIEW Branch AS ") +
                                                looping +
                                                QStringLiteral("SELECT i AS ID, 'b' AS BranchName FROM r;")},
        {"a trigger on the settings",
         QStringLiteral("CREATE TRIGGER Spin BEFORE UPDATE ON SysInfo BEGIN SELECT count(*) FROM (") +
             looping + QStringLiteral("SELECT i FROM r); END;")},
        {"a virtual table in place of the reports",
         QStringLiteral("DROP TABLE Report_D; CREATE VIRTUAL TABLE Report_D USING fts5(ID);")},
        {"write-ahead logging", QStringLiteral("PRAGMA journal_mode = WAL;")},
    };
    // Each case gets its own temporary folder and a fresh copy of the company fixture, so files
    // left by one case cannot show up in another case's folder listing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempDir dir;
        const QString path = dir.file(QStringLiteral("X.MDB"));
        {
            fixtures::CompanyFile f;
            ASSERT_TRUE(QFile::copy(f.path(), path));
        }
        fixtures::exec(path, c.sql);
        // Taken after the foreign change is applied, so only what the program itself writes can
        // change the checksum.
        const QByteArray before = mendtest::checksum(path);

        const ForeignMendRun r = runMendOnForeign({"/F:" + path});
        // A timeout leaves finished false, which covers the case where the program starts reading
        // the endless view or trigger.
        ASSERT_TRUE(r.finished) << "TallexMend did not end";
        EXPECT_TRUE(r.out.contains(QStringLiteral("الملف ليس من ملفات هذا البرنامج : ") + path))
            << r.out.toStdString();
        EXPECT_EQ(mendtest::checksum(path), before);
        // Hidden files are listed too, so a leftover journal, write-ahead side file or temporary
        // copy beside X.MDB fails the check.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("X.MDB")});
    }
}
