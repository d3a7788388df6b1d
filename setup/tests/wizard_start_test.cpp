// The start page: the data folder and its chooser, the refusal of an existing name, the failing
// steps of Next with what they leave behind, and the new data file that a successful Next makes.
#include "wizard_fixture.h"

#include "platform/store/data_sources.h"
#include "product/fixtures.h"

#include <QProcess>

namespace {

using namespace wiztest;

// Adds helpers for reading the stored folder, running the start page and finding shown message
// boxes.
class WizardStartTest : public WizardTest
{
protected:
    platform::SettingsStore store() const
    {
        return platform::SettingsStore(QStringLiteral("QUORVEX\\TALLEX2"));
    }
    QString pathSetting() const
    {
        // Empty when nothing is stored under Path_Files. The tests read this to tell "shown but
        // not saved" apart from "saved".
        return store().value(QStringLiteral("Setting"), QStringLiteral("Path_Files"));
    }

    // Runs the wizard: the start page's callback acts, then the page is cancelled (Yes).
    void runOnStart(const std::function<void(setup::FrmWizStart&)>& act)
    {
        // act is captured by value because the callback runs later, inside StartWizard, after
        // runOnStart's argument may be gone.
        TestDriver::onModal(QStringLiteral("FrmWizStart"), [act](Form& f) {
            auto& p = static_cast<setup::FrmWizStart&>(f);
            act(p);
            // Cancel is clicked only while the page is still shown, so a callback that already
            // closed the page is not followed by a second close.
            if (p.isVisible()) {
                TestDriver::queueAnswer(vbYes);
                click(p.CmdCancel);
            }
        });
        wizard.StartWizard();
    }
    // Queues the new-file page: the name and Next.
    void queueName(const QString& name)
    {
        // Only registered here; it runs when something later clicks the start page's Next. The
        // dates are fixed to 2025/03/01 and 2026/02/28.
        TestDriver::onModal(QStringLiteral("FrmWizNewFile"), [name](Form& f) {
            auto& p = static_cast<setup::FrmWizNewFile&>(f);
            p.TxtFile->setText(name);
            p.txtStart->setDateValue(QStringLiteral("2025/03/01"));
            p.txtEnd->setDateValue(QStringLiteral("2026/02/28"));
            click(p.CmdNextStep);
        });
    }
    // Returns the first shown box whose prompt contains the text, or null when none does.
    const ShownBox* boxWith(const QString& text) const
    {
        for (const ShownBox& b : TestDriver::shown())
            if (b.prompt.contains(text)) return &b;
        return nullptr;
    }
};

TEST_F(WizardStartTest, TheDataFolderDefaultsToTheProductsFilesFolderAndIsCreated)
{
    // The folder must not exist beforehand, so the isDir check that follows proves the wizard
    // created it.
    ASSERT_FALSE(QFileInfo::exists(dataFolder()));
    QString shown, caption;
    // Both start as true, so a callback that never ran makes the EXPECT_FALSE checks fail.
    bool prevEnabled = true, finishEnabled = true;
    runOnStart([&](setup::FrmWizStart& p) {
        shown = p.txtPath_Files->text();
        caption = p.caption();
        prevEnabled = p.CmdPreStep->enabled();
        finishEnabled = p.CmdFinish->enabled();
        EXPECT_TRUE(p.CmdNextStep->isDefault());
        EXPECT_FALSE(p.ImgLogo->picture().isNull());
    });
    EXPECT_EQ(shown, dataFolder());
    EXPECT_TRUE(QFileInfo(dataFolder()).isDir());
    EXPECT_EQ(caption, QStringLiteral("Tallex Setup"));
    EXPECT_FALSE(prevEnabled);
    EXPECT_FALSE(finishEnabled);
    // Showing and creating the default folder stores nothing.
    EXPECT_EQ(pathSetting(), QString());

    // A stored folder is shown (and made) instead.
    const QString mine = dir.file(QStringLiteral("deep/er/data/"));
    store().setValue(QStringLiteral("Setting"), QStringLiteral("Path_Files"), mine);
    runOnStart([&](setup::FrmWizStart& p) { shown = p.txtPath_Files->text(); });
    EXPECT_EQ(shown, mine);
    EXPECT_TRUE(QFileInfo(mine).isDir());
}

TEST_F(WizardStartTest, TheFolderChooser)
{
    const QString chosen = dir.file(QStringLiteral("chosen"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    // Two .mdb files with different letter case and one .txt. The file list must show "One" and
    // "TWO" only, which means the extension test ignores case and the extension is dropped.
    for (const char* f : {"One.mdb", "TWO.MDB", "notes.txt"})
        QFile(chosen + "/" + f).open(QIODevice::WriteOnly);
    QString prompt, start;
    int asked = 0;
    QString answer;
    // Replaces the folder dialog, counts its calls and records its arguments. An empty answer is
    // how the test stands for a cancelled dialog.
    setup::folderChooser() = [&](QWidget*, const QString& p, const QString& s) {
        ++asked;
        prompt = p;
        start = s;
        return answer;
    };
    QString before, after;
    QStringList listed;
    // Cancelled: box and setting unchanged.
    runOnStart([&](setup::FrmWizStart& p) {
        before = p.txtPath_Files->text();
        click(p.CmdDailogFiles);
        after = p.txtPath_Files->text();
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(prompt, QStringLiteral("موقع الملفات"));
    // The dialog is started on the data folder without its trailing separator.
    EXPECT_EQ(start + QLatin1Char('/'), dataFolder());
    EXPECT_EQ(after, before);
    EXPECT_EQ(pathSetting(), QString());

    // Chosen without a trailing separator: it gets one, in the box and in the setting.
    answer = chosen;
    runOnStart([&](setup::FrmWizStart& p) {
        click(p.CmdDailogFiles);
        after = p.txtPath_Files->text();
        for (int i = 0; i < p.File1->listCount(); ++i)
            listed << p.File1->list(i);
    });
    EXPECT_EQ(after, chosen + QLatin1Char('/'));
    EXPECT_EQ(pathSetting(), chosen + QLatin1Char('/'));
    EXPECT_EQ(listed, QStringList({"One", "TWO"}));

    // A folder that cannot be listed: the list's error box; Abort leaves the list as far as it got.
    TestDriver::reset();
    // This folder is never created, so listing it fails.
    answer = dir.file(QStringLiteral("gone"));
    runOnStart([&](setup::FrmWizStart& p) {
        // Retry first, then Abort. Two boxes with the same buttons must appear: Retry repeated the
        // failing listing once.
        TestDriver::queueAnswer(vbRetry);
        TestDriver::queueAnswer(vbAbort);
        click(p.CmdDailogFiles);
        after = p.txtPath_Files->text();
    });
    ASSERT_GE(TestDriver::shown().size(), 2);
    EXPECT_TRUE(TestDriver::shown()[0].prompt.startsWith(QStringLiteral("حدث الخطأ التالي\n76\n")));
    EXPECT_EQ(TestDriver::shown()[0].buttons,
              vbAbortRetryIgnore + vbQuestion + vbMsgBoxRight + vbMsgBoxRtlReading);
    EXPECT_EQ(TestDriver::shown()[1].buttons, TestDriver::shown()[0].buttons);
    // The chosen folder still reaches the box with a trailing separator, although its listing
    // failed.
    EXPECT_EQ(after, answer + QLatin1Char('/'));
}

TEST_F(WizardStartTest, ANameThatExistsInAnyCaseIsRefusedAndTheNewFilePageStartsAfresh)
{
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    // One case form per pass; each file is removed at the end of its pass, so exactly one exists
    // at a time.
    for (const char* existing : {"X.mdb", "X.MDB", "x.Mdb"}) {
        SCOPED_TRACE(existing);
        TestDriver::reset();
        const QString file = dataFolder() + QString::fromLatin1(existing);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("theirs");
        }
        // Starts as "?" so a callback that never ran fails the empty check below.
        QString nameAfter = QStringLiteral("?");
        runOnStart([&](setup::FrmWizStart& p) {
            queueName(QStringLiteral("X"));
            // OK answers the box that reports the existing file.
            TestDriver::queueAnswer(vbOK);
            click(p.CmdNextStep);
            // After the refusal, the start page is still shown.
            EXPECT_TRUE(p.isVisible());
            // The new-file page was closed: the next Next shows its defaults.
            TestDriver::onModal(QStringLiteral("FrmWizNewFile"), [&](Form& f) {
                auto& n = static_cast<setup::FrmWizNewFile&>(f);
                nameAfter = n.TxtFile->text();
                click(n.CmdPreStep);
            });
            click(p.CmdNextStep);
        });
        const ShownBox* b = boxWith(QStringLiteral("الملف موجود مسبقا !"));
        ASSERT_NE(b, nullptr);
        // The prompt names the file as the typed name plus ".mdb", whatever case the existing file
        // has. For example, with "x.Mdb" on disk, it still reads ".../X.mdb".
        EXPECT_EQ(b->prompt, dataFolder() + QStringLiteral("X.mdb\nالملف موجود مسبقا !"));
        EXPECT_EQ(b->buttons, vbCritical + vbMsgBoxRight + vbMsgBoxRtlReading);
        EXPECT_EQ(nameAfter, QString());
        // The existing file is the only one left, and its contents are untouched.
        EXPECT_EQ(mdbFiles(dataFolder()), QStringList({QString::fromLatin1(existing)}));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("theirs"));
        f.remove();
    }
}

TEST_F(WizardStartTest, AMissingTemplateOffersRetryAndCancelLeavesTheCopyingText)
{
    // Without the template, the copy step cannot succeed.
    ASSERT_TRUE(QFile::remove(product + QStringLiteral("TALLEXDB.mdb")));
    QString status;
    runOnStart([&](setup::FrmWizStart& p) {
        queueName(QStringLiteral("NoTemplate"));
        // One Retry, then Cancel: the copy box appears twice.
        TestDriver::queueAnswer(vbRetry);
        TestDriver::queueAnswer(vbCancel);
        click(p.CmdNextStep);
        status = p.lblStatus->caption();
    });
    // After Cancel, the status label still shows the copying text.
    EXPECT_EQ(status, QStringLiteral("جاري نسخ الملفات..."));
    int retryBoxes = 0;
    // Boxes are counted by their exact button flags, so the cancel question or any other box is
    // not counted.
    for (const ShownBox& b : TestDriver::shown())
        if (b.buttons == vbRetryCancel + vbMsgBoxRight + vbMsgBoxRtlReading) ++retryBoxes;
    EXPECT_EQ(retryBoxes, 2);
    EXPECT_EQ(mdbFiles(dataFolder()), QStringList());
}

TEST_F(WizardStartTest, NamesThatWouldLeaveTheDataFolderFailTheCopyStep)
{
    // Path separators of both kinds, the two dot names and a control character: each must be
    // refused at the copy step.
    for (const char* name : {"../escape", "a\\b", "..", ".", "bad\x01name"}) {
        SCOPED_TRACE(name);
        TestDriver::reset();
        runOnStart([&](setup::FrmWizStart& p) {
            queueName(QString::fromLatin1(name));
            TestDriver::queueAnswer(vbCancel);
            click(p.CmdNextStep);
        });
        ASSERT_EQ(TestDriver::shown().size(), 2); // the copy step's box, then the cancel question
        EXPECT_EQ(TestDriver::shown()[0].buttons, vbRetryCancel + vbMsgBoxRight + vbMsgBoxRtlReading);
        // In the window's language, with the name as typed.
        EXPECT_EQ(TestDriver::shown()[0].prompt,
                  QStringLiteral("اسم الملف غير مقبول : ") + QString::fromLatin1(name));
        EXPECT_EQ(mdbFiles(dataFolder()), QStringList());
        // The template stays the only .mdb file in the product folder; nothing was copied beside
        // it.
        EXPECT_EQ(mdbFiles(product), QStringList({"TALLEXDB.mdb"}));
        // Nothing named escape.MDB may appear in the fixture's top folder either.
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("escape.MDB"))));
    }
}

TEST_F(WizardStartTest, AFileMadeByAnotherProcessBeforeTheCopyIsKeptAndReported)
{
    const QString target = dataFolder() + QStringLiteral("Race.MDB");
    // The hook runs at the "copy" step with the target path. A separate process writes the file
    // there before the wizard's own copy.
    setup::wizardStepHook() = [&](const QString& step, const QString& path) {
        if (step != QLatin1String("copy")) return;
        EXPECT_EQ(path, target);
        // The path is passed as "$0", so the shell receives it as an argument rather than as part
        // of the script text.
        QProcess::execute(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("printf other > \"$0\""), path});
    };
    runOnStart([&](setup::FrmWizStart& p) {
        queueName(QStringLiteral("Race"));
        TestDriver::queueAnswer(vbCancel);
        click(p.CmdNextStep);
    });
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("other"));
    // The first box reports the existing file, and its contents stay "other": the copy did not
    // overwrite it.
    EXPECT_EQ(TestDriver::shown()[0].prompt, QStringLiteral("File already exists"));
    EXPECT_EQ(mdbFiles(dataFolder()), QStringList({"Race.MDB"}));
}

TEST_F(WizardStartTest, AFailedOpeningShowsTheErrorAndLeavesNoFile)
{
    // The lock is held until the end of the test, so the file is still locked when the wizard
    // tries to open it.
    std::unique_ptr<platform::FileInUseLock> holder;
    setup::wizardStepHook() = [&](const QString& step, const QString& path) {
        if (step == QLatin1String("open"))
            holder = platform::FileInUseLock::tryAcquire(path, platform::FileInUseLock::Mode::Shared);
    };
    runOnStart([&](setup::FrmWizStart& p) {
        queueName(QStringLiteral("Held"));
        TestDriver::queueAnswer(vbOK);
        click(p.CmdNextStep);
        EXPECT_TRUE(p.isVisible());
    });
    ASSERT_NE(holder, nullptr);
    const ShownBox* b = boxWith(QStringLiteral("حدث الخطأ التالي:"));
    ASSERT_NE(b, nullptr);
    // The prompt begins with the Arabic heading and the number 55, and it must not carry the
    // English "in use" text.
    EXPECT_TRUE(b->prompt.startsWith(QStringLiteral("حدث الخطأ التالي:55\nالملف مستخدم حالياً : ")))
        << b->prompt.toStdString();
    EXPECT_FALSE(b->prompt.contains(QStringLiteral("in use"))) << b->prompt.toStdString();
    EXPECT_EQ(b->buttons, vbCritical + vbMsgBoxRight + vbMsgBoxRtlReading);
    // The failed opening leaves no new file, no recorded creation and no wizard connection.
    EXPECT_EQ(mdbFiles(dataFolder()), QStringList());
    EXPECT_EQ(wizard.NewFileCreated, QString());
    EXPECT_EQ(setup::WizardConnection(), nullptr);
}

TEST_F(WizardStartTest, AFailedRegistrationEndsNextAndRemovesTheNewFile)
{
    // The data sources cannot be written: the file that holds them is a folder.
    ASSERT_TRUE(QDir().mkpath(platform::DataSources::filePath()));
    runOnStart([&](setup::FrmWizStart& p) {
        queueName(QStringLiteral("NoSource"));
        TestDriver::queueAnswer(vbOK);     // the registration's own report
        TestDriver::queueAnswer(vbCancel); // the fiscal year's Retry/Cancel: the year is given up
        click(p.CmdNextStep);
        EXPECT_TRUE(p.isVisible());
    });
    ASSERT_GE(TestDriver::shown().size(), 2);
    // The registration's own report comes first, in English with OK only. The fiscal year's Arabic
    // box comes second and ends with the full path of the new file.
    EXPECT_TRUE(TestDriver::shown()[0].prompt.startsWith(QStringLiteral("Error number: ")));
    EXPECT_EQ(TestDriver::shown()[0].buttons, vbOKOnly);
    EXPECT_TRUE(TestDriver::shown()[1].prompt.startsWith(QStringLiteral("خطأ رقم :")));
    EXPECT_TRUE(TestDriver::shown()[1].prompt.endsWith(dataFolder() + QStringLiteral("NoSource.MDB")));
    EXPECT_EQ(TestDriver::shown()[1].buttons,
              vbRetryCancel + vbInformation + vbMsgBoxRight + vbMsgBoxRtlReading);
    // Giving up the year removes the file that was just made.
    EXPECT_EQ(mdbFiles(dataFolder()), QStringList());
    EXPECT_EQ(setup::WizardConnection(), nullptr);
}

TEST_F(WizardStartTest, ASuccessfulNextMakesTheFileWithItsYearAndOpensTheWizardOnIt)
{
    // The template is read-only in the product folder; the new file is not.
    QFile::setPermissions(product + QStringLiteral("TALLEXDB.mdb"), QFile::ReadOwner);
    // A host connection handed over first is replaced by the wizard's own, and left open.
    fixtures::CompanyFile hostFile;
    auto host = platform::Connection::open(hostFile.path());
    setup::ConnectionRef handed = host;
    bool close = false;
    // close is false, and the host connection is still queried after the wizard has ended.
    wizard.InitialCnn000(handed, close);
    EXPECT_EQ(setup::WizardConnection(), host);

    // The typed name keeps its leading and trailing spaces in the file name, with ".MDB" appended.
    const QString file = dataFolder() + QStringLiteral(" Nour Co .MDB");
    QString registered, wizardOn, start, end;
    queueNewFile(QStringLiteral(" Nour Co "), QStringLiteral("2025/03/01"), QStringLiteral("2026/02/28"));
    // This page runs while the wizard is on the new file, so it records the registration, the
    // connection path and the years stored in SysInfo at that moment.
    TestDriver::onModal(QStringLiteral("FrmStandInMiddle"), [&](Form& f) {
        registered = platform::DataSources::dataFile(QStringLiteral("TALLEX2-LCK"));
        wizardOn = setup::WizardConnection()->path();
        start = setup::WizardConnection()->scalar(QStringLiteral("SELECT StartYear FROM SysInfo")).text();
        end = setup::WizardConnection()->scalar(QStringLiteral("SELECT EndYear FROM SysInfo")).text();
        EXPECT_EQ(setup::wizard().NewFilePath, file);
        // The wizard's connection is exclusive, so a plain open of the same file fails with
        // FileAlreadyOpen.
        EXPECT_TRUE(platform::FileInUseLock::isInUse(file));
        EXPECT_EQ(testkit::errorOf([&] { platform::Connection::open(file); }),
                  platform::err::FileAlreadyOpen);
        // Its own banner is the start page's.
        EXPECT_EQ(static_cast<StandInPage&>(f).ImgLogo->picture().toImage(),
                  setup::wizStartPage().ImgLogo->picture().toImage());
        click(static_cast<StandInPage&>(f).CmdNextStep);
    });
    TestDriver::onModal(QStringLiteral("FrmStandInLast"),
                        [](Form& f) { click(static_cast<StandInPage&>(f).CmdFinish); });
    wizard.StartWizard();
    EXPECT_EQ(registered, file);
    EXPECT_EQ(wizardOn, file);
    EXPECT_EQ(start, QStringLiteral("2025/03/01"));
    EXPECT_EQ(end, QStringLiteral("2026/02/28"));
    EXPECT_EQ(wizard.NewFileCreated, file);
    EXPECT_TRUE(QFile::permissions(file) & QFile::WriteOwner);
    EXPECT_EQ(mdbFiles(dataFolder()), QStringList({" Nour Co .MDB"}));
    // The host connection is still open and usable after the wizard has finished.
    EXPECT_EQ(host->scalar(QStringLiteral("SELECT count(*) FROM SysInfo")).toLong(), 1);
    // The stored text is "Exclusive = 1" with spaces, hence the trim before comparing.
    EXPECT_EQ(platform::DataSources::find(QStringLiteral("TALLEX2-LCK"))->attribute("Exclusive").trimmed(),
              "1");
}

// A name holding what an attribute text uses as its own marks (';', '=', braces) is a file name
// like any other: the work data source names that whole file, no field of it becomes an attribute
// of its own, and the wizard goes on with the file, asking nothing.
TEST_F(WizardStartTest, ANameWithSemicolonsAndBracesIsRegisteredWhole)
{
    const QString name = QStringLiteral("Q;UID=evil;Extra=1 {x}}");
    const QString file = dataFolder() + name + QStringLiteral(".MDB");
    QString registered, wizardOn;
    platform::KeyValueList attributes;
    queueNewFile(name, QStringLiteral("2025/01/01"), QStringLiteral("2025/12/31"));
    // Empties the box record, so the emptiness check after the wizard covers this run alone.
    TestDriver::clearShown();
    TestDriver::onModal(QStringLiteral("FrmStandInMiddle"), [&](Form& f) {
        const auto source = platform::DataSources::find(QStringLiteral("TALLEX2-LCK"));
        registered = source ? source->dataFile : QString();
        if (source) attributes = source->attributes;
        wizardOn = setup::WizardConnection()->path();
        click(static_cast<StandInPage&>(f).CmdNextStep);
    });
    TestDriver::onModal(QStringLiteral("FrmStandInLast"),
                        [](Form& f) { click(static_cast<StandInPage&>(f).CmdFinish); });
    wizard.StartWizard();
    // On failure, this prints the last box's prompt.
    EXPECT_TRUE(TestDriver::shown().isEmpty()) << TestDriver::lastShown().prompt.toStdString();
    EXPECT_EQ(registered, file);
    EXPECT_EQ(wizardOn, file);
    EXPECT_EQ(wizard.NewFileCreated, file);
    // The name's ";UID=evil;Extra=1" must not appear as separate attributes.
    for (const auto& kv : attributes) {
        EXPECT_NE(kv.first, QStringLiteral("Extra")) << kv.second.toStdString();
        EXPECT_NE(kv.second, QStringLiteral("evil"));
    }
    EXPECT_EQ(mdbFiles(dataFolder()), QStringList({name + QStringLiteral(".MDB")}));
}

} // namespace
