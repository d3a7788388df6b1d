// The options dialog saved in one process and read in the next: a TallexHost run changes company
// options, a setting, a margin and a due-date term through its script, presses OK and is killed
// (SIGKILL, nothing shut down); a fresh dialog in a new process shows every value.
#include "testkit/testkit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

namespace {

class OptionsHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString demo = testkit::productDir() + QStringLiteral("/Files/DEMO.MDB");
        if (!QFileInfo(demo).isFile()) GTEST_SKIP() << "the demo company is not built";
        data = dir.file(QStringLiteral("DEMO.MDB"));
        ASSERT_TRUE(QFile::copy(demo, data));
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
        product = dir.file(QStringLiteral("product"));
        ASSERT_TRUE(QDir().mkpath(product));
        for (const QFileInfo& f : QDir(testkit::productDir()).entryInfoList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(f.filePath(), product + QLatin1Char('/') + f.fileName()));
            QFile::setPermissions(product + QLatin1Char('/') + f.fileName(),
                                  QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    void start(QProcess& p, const QString& script, const QStringList& call)
    {
        const QString file = dir.file(QStringLiteral("run%1.txt").arg(++m_scripts));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
        f.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        p.setProcessEnvironment(env);
        QStringList args{QStringLiteral("--data"), data, QStringLiteral("--product"), product};
        if (!script.isEmpty()) args << QStringLiteral("--script") << file;
        p.start(testkit::outDir() + QStringLiteral("/TallexHost"), args << QStringLiteral("--call") << call);
        ASSERT_TRUE(p.waitForStarted());
    }

    testkit::ScopedSettingsRoot settings; // the host processes inherit it
    testkit::TempDir dir;
    QString data;
    QString product;
    int m_scripts = 0;
};

} // namespace

TEST_F(OptionsHostTest, WhatOkSavedBeforeTheProcessWasKilledShowsInAFreshDialog)
{
    const QString shown = dir.file(QStringLiteral("second-dialog.png"));
    QProcess first;
    // OK, then a second dialog: once it shows, the first call has returned and the process is
    // killed where it stands.
    start(first,
          QStringLiteral("in FrmOptions\n"
                         "set txtName_E Two Process Trading\n"
                         "set txtPhone 0114567890\n"
                         "pick CboDecimal 0.000\n"
                         "pick SSTab2 1\n"
                         "set chkDueInv 1\n"
                         "click CmdDueInv\n"
                         "in FrmDueDate\n"
                         "click Cmd_Add\n"
                         "set txtAName شهري\n"
                         "set txtEName Monthly\n"
                         "set txtDays 30\n"
                         "click Cmd_Save\n"
                         "click Cmd_Exit\n"
                         "in FrmOptions\n"
                         "pick CboDueDate شهري\n"
                         "pick SSTab2 2\n"
                         "click CmdMargin(0)\n"
                         "in FrmMargin\n"
                         "set txtMarginTop 1.25\n"
                         "click cmdOK\n"
                         "in FrmOptions\n"
                         "pick SSTab2 3\n"
                         "set ChkCreateGaid 1\n"
                         "set txtAutoGaidLines 12\n"
                         "click cmdOK\n"
                         "wait 500\n"
                         "in FrmOptions\n"
                         "snap %1\n"
                         "wait 60000\n")
              .arg(shown),
          {QStringLiteral("GetOptionsForm"), QStringLiteral("True"), QStringLiteral("0"),
           QStringLiteral("--then"), QStringLiteral("GetOptionsForm"), QStringLiteral("True"),
           QStringLiteral("0")});
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(shown) && first.state() == QProcess::Running && clock.elapsed() < 60000)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(shown)) << first.readAllStandardError().toStdString();
    QThread::msleep(200); // the picture written whole
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);

    QProcess second;
    start(second,
          QStringLiteral("in FrmOptions\n"
                         "expect txtName_E \"Two Process Trading\"\n"
                         "expect txtPhone 0114567890\n"
                         "expect CboDecimal 0.000\n"
                         "pick SSTab2 1\n"
                         "expect CboDueDate شهري\n"
                         "pick SSTab2 2\n"
                         "click CmdMargin(0)\n"
                         "in FrmMargin\n"
                         "expect txtMarginTop 1.25\n"
                         "click cmdCancel\n"
                         "in FrmOptions\n"
                         "pick SSTab2 3\n"
                         "expect txtAutoGaidLines 12\n"
                         "click cmdCancel\n"),
          {QStringLiteral("GetOptionsForm"), QStringLiteral("True"), QStringLiteral("0")});
    ASSERT_TRUE(second.waitForFinished(90000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    QProcess third;
    start(third, QString(),
          {QStringLiteral("GetFieldValue"), QStringLiteral("SysInfo"), QStringLiteral("Name_E"), QString()});
    ASSERT_TRUE(third.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(third.readAllStandardOutput()).trimmed(),
              QStringLiteral("Two Process Trading"));
}
