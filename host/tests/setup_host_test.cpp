// TallexHost --call StartWizard driven by a script: cancelled on the new-file page, it prints an
// empty NewFileCreated and leaves no file.
#include "testkit/testkit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

TEST(SetupHost, StartWizardCancelledOnTheNewFilePagePrintsNothingAndLeavesNoFile)
{
    const QString templ = testkit::productDir() + QStringLiteral("/TALLEXDB.mdb");
    if (!QFileInfo(templ).isFile()) GTEST_SKIP() << "the template data file is not built";
    testkit::ScopedSettingsRoot settings; // the host process inherits it
    testkit::TempDir dir;
    const QString product = dir.file(QStringLiteral("product"));
    ASSERT_TRUE(QDir().mkpath(product));
    for (const char* f : {"TALLEXDB.mdb", "ZELQUA.DRV"}) {
        const QString name = QString::fromLatin1(f);
        ASSERT_TRUE(
            QFile::copy(testkit::productDir() + QLatin1Char('/') + name, product + QLatin1Char('/') + name));
        QFile::setPermissions(product + QLatin1Char('/') + name, QFile::ReadOwner | QFile::WriteOwner);
    }
    const QString script = dir.file(QStringLiteral("wizard.txt"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("in FrmWizStart\n"
                "click CmdNextStep\n"
                "in FrmWizNewFile\n"
                "set TxtFile Acme\n"
                "click CmdCancel\n"
                "box Yes\n");
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    p.start(testkit::outDir() + QStringLiteral("/TallexHost"),
            {QStringLiteral("--product"), product, QStringLiteral("--script"), script,
             QStringLiteral("--call"), QStringLiteral("StartWizard")});
    ASSERT_TRUE(p.waitForFinished(90000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QString());
    // The data folder was made and holds nothing.
    EXPECT_TRUE(QFileInfo(product + QStringLiteral("/Files")).isDir());
    EXPECT_EQ(QDir(product + QStringLiteral("/Files")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
