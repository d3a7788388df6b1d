// The importer across processes: a run killed inside a unit's transaction, a run beside a host that
// writes journal entries, and the older edition's files left byte for byte as they were.
#include "accounts_fixture.h"

#include "import/jet/old_file_handler.h"
#include "import/jet/tests/jet_test_support.h"

#include <QProcess>

using namespace acctest;

namespace {

QString agent()
{
    // The agent executable, found relative to the test output folder.
    return testkit::outDir() + QStringLiteral("/../tests/accounts_agent");
}

using jettest::sha256;

struct Expected
{
    // What an imported entry must have: its line count and its header totals.
    int lines;
    double debit;
    double credit;
};

} // namespace

class ProcessTest : public AccountsTest
{
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // The branch holds account 1 already, and its own entry 5 that the run replaces.
        company.addCards({{"1", "_", s("قديم 1"), ""}});
        company.exec(
            QStringLiteral("INSERT INTO Gaid (ID, GaidNo, BranchID, UserID, fDate, fTime, GaidType, Debit, "
                           "Credit) VALUES (500, 5, 1, 1, '2022/05/05', '10:00', 1, 7, 7)"));
        company.exec(QStringLiteral(
            "INSERT INTO GaidDetails (GaidID, AccNoID, Details, BillNo, BillType, Debit, "
            "Credit) VALUES (500, 99999, 'host', '12', 1, 7, 0), (500, 99999, 'host', '13', 1, 0, 7)"));
        // The importer in this process drops its old-file connection; these tests open the old
        // files through agents or through an OldFileHandler.
        imp.OldDb.reset();
    }

    QProcess* start(const QStringList& args, const QByteArray& killAfterStatement = {})
    {
        // Each agent runs offscreen against this fixture's settings root. A non-empty
        // killAfterStatement reaches the agent as TALLEX_KILL_AFTER_STATEMENT.
        auto* p = new QProcess;
        // processes owns every QProcess, so each one is deleted when the fixture ends, even after
        // a failed assertion.
        processes.emplace_back(p);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TALLEX_SETTINGS_ROOT"), settings.path());
        if (!killAfterStatement.isEmpty())
            env.insert(QStringLiteral("TALLEX_KILL_AFTER_STATEMENT"),
                       QString::fromLatin1(killAfterStatement));
        p->setProcessEnvironment(env);
        p->start(agent(), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }

    static void finish(QProcess* p)
    {
        // An agent still running after two minutes is killed and waited for, so a hung child
        // neither outlives the test nor blocks it; the failure is recorded and the test goes on.
        if (!p->waitForFinished(120000)) {
            p->kill();
            p->waitForFinished();
            ADD_FAILURE() << "the agent did not end";
        }
    }

    // Every entry of branch 1 is whole: an imported entry has the lines and totals the old file
    // gives it, the host's entries theirs; no line lacks its header.
    void expectEntriesWhole(const QMap<qint64, Expected>& imported)
    {
        EXPECT_EQ(count(QStringLiteral(
                      "SELECT COUNT(*) FROM GaidDetails WHERE GaidID NOT IN (SELECT ID FROM Gaid)")),
                  0);
        // Gives one row per branch-1 header, with its line count and line sums, so a header
        // written without some of its lines shows up as a count or a total mismatch.
        platform::Statement st(
            cnn().shared_from_this(),
            QStringLiteral("SELECT h.ID, h.GaidNo, h.UserID, h.Debit, h.Credit, "
                           "(SELECT COUNT(*) FROM GaidDetails d WHERE d.GaidID = h.ID), "
                           "(SELECT coalesce(SUM(Debit), 0) FROM GaidDetails d WHERE d.GaidID = h.ID), "
                           "(SELECT coalesce(SUM(Credit), 0) FROM GaidDetails d WHERE d.GaidID = h.ID) "
                           "FROM Gaid h WHERE h.BranchID = 1"));
        while (st.step()) {
            const qint64 no = st.column(1).toLong();
            const int lines = int(st.column(5).toLong());
            // UserID -1 marks imported headers. They are compared with the old file's figures
            // rather than with their lines' sums, because entry 2 keeps a total of 40 after one of
            // its lines is dropped.
            if (st.column(2).toLong() == -1) {
                ASSERT_TRUE(imported.contains(no)) << no;
                const Expected e = imported[no];
                EXPECT_EQ(lines, e.lines) << "entry " << no;
                EXPECT_DOUBLE_EQ(st.column(3).toDouble(), e.debit) << "entry " << no;
                EXPECT_DOUBLE_EQ(st.column(4).toDouble(), e.credit) << "entry " << no;
            } else {
                // A host entry: its lines add up to its totals.
                EXPECT_GT(lines, 0) << "host entry " << no;
                EXPECT_DOUBLE_EQ(st.column(3).toDouble(), st.column(6).toDouble()) << "host entry " << no;
                EXPECT_DOUBLE_EQ(st.column(4).toDouble(), st.column(7).toDouble()) << "host entry " << no;
            }
        }
    }

    QMap<qint64, Expected> fixtureEntries() const
    {
        // Old entries 1, 2, 3 and 5 as {lines, debit, credit}; entry 2 has one line because the
        // chart lacks one of its accounts.
        return {{1, {2, 100, 100}}, {2, {1, 40, 40}}, {3, {2, 10, 10}}, {5, {2, 5, 5}}};
    }

    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(ProcessTest, KilledInsideAUnitLeavesItWhollyAbsent)
{
    // Units: accounts 1, 2, 11, 12, 111, 21, 211 (0 to 6), then entries 1, 2, 3, 5 (7 to 10).
    struct Round
    {
        int unit;         // killed inside this unit (-1: after a number of statements instead)
        QByteArray stmts; // TALLEX_KILL_AFTER_STATEMENT
    };
    // Unit 3 is account 12 and unit 10 is entry 5; the third round passes no unit and kills after
    // 23 statements through the environment.
    const QList<Round> rounds{{3, {}}, {10, {}}, {-1, "23"}};
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.unit);
        // A fresh copy of the year file and the company file for each round.
        const QString work = copies.file(QStringLiteral("kill-%1.tmp").arg(round.unit + 100));
        QFile::remove(work);
        ASSERT_TRUE(QFile::copy(source + QLatin1Char('/') + QString::fromLatin1(fx::kYearFileName), work));
        QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
        // Returns the company file to SetUp's state between rounds: imported entries (UserID -1)
        // and every account but 1 are removed, account 1 gets its old name and a Haves of 0 again,
        // and every flag lock is cleared.
        cnn().execute(QStringLiteral("DELETE FROM Gaid WHERE UserID = -1"));
        cnn().execute(QStringLiteral("DELETE FROM CardAcc WHERE AccNo <> '1'"));
        cnn().execute(QStringLiteral("UPDATE CardAcc SET Haves = 0, AccNameA = 'قديم 1'"));
        cnn().execute(QStringLiteral("UPDATE LockTables SET fLocked = 0"));

        QStringList args{QStringLiteral("import"), company.path(), import::context().appPath, work};
        if (round.unit >= 0) args << QString::number(round.unit);
        QProcess* p = start(args, round.stmts);
        finish(p);
        // SIGKILL ends the agent with CrashExit; a normal exit means the kill was never reached,
        // and the agent's output is printed.
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit) << p->readAllStandardOutput().toStdString();

        const auto c = chart();
        expectHavesCountChildren(c);
        expectEntriesWhole(fixtureEntries());
        if (round.unit == 3) {
            // Accounts 1, 2 and 11 are in; 12 and nothing after it.
            EXPECT_EQ(c.keys(), (QStringList{"1", "11", "2"}));
            EXPECT_EQ(c["1"].nameA, s("الأصول"));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Gaid WHERE UserID = -1")), 0);
        }
        if (round.unit == 10) {
            // Every account and entries 1 to 3 are in; entry 5 is still the host's own.
            EXPECT_EQ(c.size(), 7);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Gaid WHERE UserID = -1")), 3);
            // count() returns the query's first value; here that is the ID of entry 5 in branch 1,
            // which must still be the fixture's row 500.
            EXPECT_EQ(count(QStringLiteral("SELECT ID FROM Gaid WHERE GaidNo = 5 AND BranchID = 1")), 500);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GaidDetails WHERE GaidID = 500")), 2);
        }
    }
}

TEST_F(ProcessTest, AHostWritesEntriesBesideTheRunUnderTheSameFlagLock)
{
    // A year file large enough for the two processes to meet: 100 more entries of five lines.
    {
        // Adds bulk rows to the work copy in one transaction. Each of 1000 to 1099 gets five lines
        // alternating accounts 211 and 111: four debits of 2 and one credit of 8, hence {5, 8, 8}
        // below.
        auto old = platform::Connection::open(workCopy);
        platform::TransactionGuard tx(*old);
        for (int no = 1000; no < 1100; ++no)
            for (int l = 0; l < 5; ++l)
                old->execute(
                    QStringLiteral("INSERT INTO \"Gaid\" VALUES (?, '2023-06-01 00:00:00', ?, 'bulk', ?, ?)"),
                    {no, l % 2 ? QStringLiteral("111") : QStringLiteral("211"), l < 4 ? 2.0 : 0.0,
                     l < 4 ? 0.0 : 8.0});
        tx.commit();
    }
    QProcess* run = start({QStringLiteral("import"), company.path(), import::context().appPath, workCopy});
    QProcess* host = start({QStringLiteral("host"), company.path(), import::context().appPath,
                            QStringLiteral("5000"), QStringLiteral("100")});
    finish(run);
    finish(host);
    const QByteArray runOut = run->readAllStandardOutput(), hostOut = host->readAllStandardOutput();
    EXPECT_EQ(run->exitCode(), 0) << runOut.toStdString() << run->readAllStandardError().toStdString();
    EXPECT_EQ(host->exitCode(), 0) << hostOut.toStdString() << host->readAllStandardError().toStdString();
    // 7 accounts and 4 + 100 entries.
    EXPECT_TRUE(runOut.startsWith("done 7 104")) << runOut.toStdString();
    EXPECT_TRUE(hostOut.startsWith("done 100")) << hostOut.toStdString();

    QMap<qint64, Expected> imported = fixtureEntries();
    for (int no = 1000; no < 1100; ++no)
        imported.insert(no, {5, 8, 8});
    expectEntriesWhole(imported);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Gaid WHERE UserID = -1")), 104);
    // The host's entries 5000 to 5099, three lines each, which gives the 300 below.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Gaid WHERE GaidNo >= 5000")), 100);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GaidDetails d JOIN Gaid h ON h.ID = d.GaidID "
                                   "WHERE h.GaidNo >= 5000")),
              300);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LockTables WHERE fLocked <> 0")), 0);
}

TEST_F(ProcessTest, TheOlderEditionsFilesStayByteForByteAsTheyWere)
{
    const QString year = source + QLatin1Char('/') + QString::fromLatin1(fx::kYearFileName);
    const QString general = source + QStringLiteral("/OXVANT.MDB");
    // Hashes both old files before anything opens them.
    const QByteArray yearBefore = sha256(year), generalBefore = sha256(general);
    ASSERT_FALSE(yearBefore.isEmpty());

    testkit::TempDir tools;
    const QString reader = jettest::copyReader(tools);
    ASSERT_FALSE(reader.isEmpty());

    import::jet::OldFileHandler::Hooks hooks;
    import::jet::OldFileHandler h(import::jet::OldFileHandler::Edition::Accounting, hooks);
    h.conversionOptions().program = reader;
    h.setFile1Folder(source);
    h.setFile1Chosen(QString::fromLatin1(fx::kYearFileName));
    h.cmdOpenOldDbClick();
    ASSERT_TRUE(h.isOpen());
    // The year file holds two branches; the second one's number becomes the old branch, and the
    // prompt answers 3 to each replace question, as in the agent.
    ASSERT_EQ(h.state().branches.size(), 2);
    imp.OldDb = h.oldDb();
    imp.oldBranch = h.state().branches[1].number;
    prompt = import::ScriptedReplacePrompt({3});
    EXPECT_EQ(imp.importAll().written, 7);
    EXPECT_EQ(imp.importAllGaid().entries, 4);
    // The importer drops its share of the old connection before the second click, after which the
    // handler reports the file closed.
    imp.OldDb.reset();
    h.cmdOpenOldDbClick();
    EXPECT_FALSE(h.isOpen());

    // The hashes taken after opening, importing and closing must match those taken before.
    EXPECT_EQ(sha256(year), yearBefore);
    EXPECT_EQ(sha256(general), generalBefore);
}
