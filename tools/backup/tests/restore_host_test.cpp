// A received container restored from outside: TallexHost runs the backup window's restore tab from a
// script of answers, on containers whose stored names try to leave the chosen folder.
#include "backup_fixture.h"

#include "testkit/host_run.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

using namespace backuptest;

namespace {

using testkit::HostRun;

// A text as a quoted script argument: "\" and "\"" escaped.
QString scriptQuoted(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

class RestoreFromHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (testkit::HostFiles::builtDemo().isEmpty()) GTEST_SKIP() << "the demo company is not built";
        ASSERT_TRUE(files.copyDemo());
        ASSERT_TRUE(files.copyProduct());
        work = dir.file(QStringLiteral("work"));
        home = dir.file(QStringLiteral("home"));
        for (const QString& d : {work + QStringLiteral("/backups"), work + QStringLiteral("/restored/sub"),
                                 work + QStringLiteral("/abs"), home + QStringLiteral("/.local/share/Trash")})
            ASSERT_TRUE(QDir().mkpath(d));
    }

    HostRun host(const QString& script)
    {
        // The user's home is the test's own, with its trash found there rather than through
        // XDG_DATA_HOME.
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), home);
        return testkit::runHost(
            files.dataArgs() + files.scriptArgs(script) +
                QStringList{QStringLiteral("--call"), QStringLiteral("ShowBackup"), QStringLiteral("False")},
            120000, env, {QStringLiteral("XDG_DATA_HOME")});
    }

    // The lines that open a container of the backups folder on the restore tab and restore the
    // entries shown as `shown` into the restored folder, each answered by a box naming `names`.
    QString restoreLines(const QString& container, const QStringList& shown, const QStringList& names)
    {
        QString s = QStringLiteral("pick FileRestore %1\nclick CmdOpen\n").arg(container);
        for (const QString& e : shown)
            s += QStringLiteral("pick lstFiles(1) %1\n").arg(scriptQuoted(e));
        s += QStringLiteral("set txtFilesPath %1/restored/\nclick CmdStartRestore\n").arg(work);
        for (const QString& n : names)
            s += QStringLiteral("box OK %1\n").arg(scriptQuoted(QLatin1Char('"') + n + QLatin1Char('"')));
        return s;
    }

    testkit::ScopedSettingsRoot settings; // the host process inherits it
    testkit::TempDir dir;
    // The host's own files (data file, product folder with its translation database, scripts) lie
    // apart from the folders whose snapshot must not change.
    testkit::TempDir hostDir;
    testkit::HostFiles files{hostDir};
    QString work, home;
};

} // namespace

TEST_F(RestoreFromHostTest, AHostileContainerWritesNothingOutsideTheChosenFolder)
{
    const QByteArray db = makeDatabase(hostDir.file(QStringLiteral("d")));
    const QString absolute = work + QStringLiteral("/abs/x.MDB");
    // The listing shows a name without its last four characters: ".." and the empty name both show
    // as "", so they travel in two containers.
    const QStringList first{QStringLiteral("../x.MDB"),  QStringLiteral("..\\x.MDB"),
                            QStringLiteral("sub/x.MDB"), absolute,
                            QStringLiteral("x\x02.MDB"), QStringLiteral("..")};
    const QStringList second{QString(), QStringLiteral("GOOD.MDB")};
    QList<StoredRow> rows;
    for (const QString& n : first)
        rows.append({false, n, db});
    makeContainer(work + QStringLiteral("/backups/EVIL1.VQZ"), rows);
    rows.clear();
    for (const QString& n : second)
        rows.append({false, n, db});
    makeContainer(work + QStringLiteral("/backups/EVIL2.VQZ"), rows);

    const auto before = snapshot(work);
    const auto homeBefore = snapshot(home);
    auto shownOf = [](const QStringList& names) {
        QStringList s;
        for (const QString& n : names)
            s << n.left(std::max<qsizetype>(0, n.size() - 4));
        return s;
    };
    auto refusedOf = [](const QStringList& names) {
        QStringList s;
        for (QString n : names) {
            for (QChar& c : n)
                if (c.unicode() < 0x20) c = QLatin1Char('?');
            s << n;
        }
        return s;
    };
    const HostRun r = host(QStringLiteral("in FrmBackup\n"
                                          "pick SSTab1 إسترجاع\n"
                                          "set txtRestoreFrom %1/backups/\n"
                                          "pick SSTab1 نسخ إحتياطي\n"
                                          "pick SSTab1 إسترجاع\n")
                               .arg(work) +
                           restoreLines(QStringLiteral("EVIL1.VQZ"), shownOf(first), refusedOf(first)) +
                           restoreLines(QStringLiteral("EVIL2.VQZ"), shownOf(second), {QString()}) +
                           QStringLiteral("wait 500\nclick CmdExit\n"));
    // Every refusal was shown, in order, naming its entry; the sound entry beside them was written.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readAll(work + QStringLiteral("/restored/GOOD.MDB")), db);
    auto after = snapshot(work);
    after.remove(work + QStringLiteral("/restored/GOOD.MDB"));
    EXPECT_EQ(after, before);
    EXPECT_EQ(snapshot(home), homeBefore);
    EXPECT_FALSE(QFileInfo::exists(absolute));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("x.MDB"))));
}

TEST_F(RestoreFromHostTest, ABoxThatDoesNotNameTheEntryFailsTheScript)
{
    // The same run, answered by a line expecting another name: the host's script catches it, so the
    // test above does look at what the refusal says.
    const QByteArray db = makeDatabase(hostDir.file(QStringLiteral("d")));
    makeContainer(work + QStringLiteral("/backups/EVIL.VQZ"), {{false, QStringLiteral("../x.MDB"), db}});
    const HostRun r =
        host(QStringLiteral("in FrmBackup\npick SSTab1 إسترجاع\nset txtRestoreFrom %1/backups/\n"
                            "pick SSTab1 نسخ إحتياطي\npick SSTab1 إسترجاع\n")
                 .arg(work) +
             restoreLines(QStringLiteral("EVIL.VQZ"), {QStringLiteral("../x")}, {QStringLiteral("y.MDB")}) +
             QStringLiteral("click CmdExit\n"));
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("says"))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/x.MDB")));
}
