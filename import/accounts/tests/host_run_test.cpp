// The accounts importer reached from outside, as a scripting client reaches it: TallexHost's
// StartUpdate opens the chooser, whose second option shows the window over the year files of the
// current folder; the general file is refused there, and Esc leads back to the chooser.
#include "accounts_fixture.h"

#include "platform/store/data_sources.h"

#include <QProcess>
#include <QProcessEnvironment>

using namespace acctest;

TEST_F(AccountsTest, TheHostsStartUpdateOpensTheWindowFromTheChooser)
{
    // The host's own product folder, whose translation database the windows may extend.
    testkit::TempDir hostDir;
    const QString product = hostDir.file(QStringLiteral("product"));
    ASSERT_TRUE(QDir().mkpath(product));
    for (const QFileInfo& f : QDir(testkit::productDir()).entryInfoList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(f.filePath(), product + QLatin1Char('/') + f.fileName()));
        QFile::setPermissions(product + QLatin1Char('/') + f.fileName(),
                              QFile::ReadOwner | QFile::WriteOwner);
    }
    const QString script = hostDir.file(QStringLiteral("run.txt"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("in FrmStart\n"
                               "click Option1(1)\n"
                               "click Cmd_OK\n"
                               "in FrmAcc_Restore\n"
                               "expect Lb_CurRec فارغ\n"
                               "expect CmdOpenOldDB فتح\n"
                               "pick File1 OXVANT.MDB\n"
                               "click CmdOpenOldDB\n"
                               "box OK لايمكن فتح هذا الملف\n"
                               "expect CmdOpenOldDB فتح\n"
                               "key Esc\n"
                               "in FrmStart\n"
                               "click Command3\n")
                    .toUtf8());
    }
    platform::DataSources::registerSource(QStringLiteral("ACCHOST"),
                                          QStringLiteral("Microsoft Access Driver (*.mdb)"), company.path());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TALLEX_SETTINGS_ROOT"), settings.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    // The window's file list starts on the current folder: the old edition's folder.
    p.setWorkingDirectory(source);
    p.start(testkit::outDir() + QStringLiteral("/TallexHost"),
            {QStringLiteral("--data"), company.path(), QStringLiteral("--product"), product,
             QStringLiteral("--script"), script, QStringLiteral("--call"), QStringLiteral("StartUpdate"),
             product + QLatin1Char('/'), QStringLiteral("ACCOUNTS\\HOST"), QStringLiteral("ACCHOST")});
    ASSERT_TRUE(p.waitForFinished(90000)) << "TallexHost did not finish";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Nothing was written.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CardAcc")), 0);
}
