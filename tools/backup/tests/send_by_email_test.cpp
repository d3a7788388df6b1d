// FrmSendByEmail: the one-file package, its name, the existing-package question and the ways
// out; the package opens in the restore tab.
#include "window_fixture.h"

#include "platform/ui/message_box.h"
#include "tools/backup/FrmSendByEmail.h"

using namespace backuptest;
using namespace platform::ui;
using tools::FrmSendByEmail;

namespace {

// Fixture that adds an "out" folder under the test's top folder and swaps the process-wide folder
// chooser for a fake, so each run writes where the test says without opening a dialog.
class SendByEmailTest : public BackupWindowTest
{
protected:
    // Ends in a slash, so it compares equal to the folder text the window shows in Text1[2].
    QString outDir() const { return top.path() + QStringLiteral("/out/"); }
    void SetUp() override
    {
        BackupWindowTest::SetUp();
        QDir(top.path()).mkdir(QStringLiteral("out"));
        // The real chooser is kept so TearDown can put it back; the chooser is global, and a fake
        // left in place would answer for every later test.
        savedChooser = tools::folderChooser();
        // The fake records the start folder it was offered in startedAt and returns chosen; an
        // empty chosen stands for a cancelled dialog, as the last test uses it.
        tools::folderChooser() = [this](QWidget*, const QString&, const QString& start) {
            startedAt = start;
            return chosen;
        };
    }
    void TearDown() override
    {
        // Restored before the base TearDown, so the base's cleanup runs with the real chooser in
        // place.
        tools::folderChooser() = savedChooser;
        BackupWindowTest::TearDown();
    }
    // Runs the window on a file of the data folder as its activation does.
    std::unique_ptr<FrmSendByEmail> send(const QString& file)
    {
        // The file name and folder are set as activation sets them, then load and the click run
        // the whole send before returning, so the window handed back already shows the outcome.
        auto f = std::make_unique<FrmSendByEmail>(tools::context());
        f->vFile = file;
        f->vFilePath = dataDir();
        f->load();
        f->CmdStartBackup->fireClick();
        return f;
    }
    common::FolderChooser savedChooser;
    QString chosen;
    QString startedAt;
};

} // namespace

TEST_F(SendByEmailTest, PackageNames)
{
    // Traced: letters are upper-cased and ".VQZ" takes the place of a final ".MDB" in any case;
    // "DATA.OLD" keeps its own extension and gains ".VQZ", and "A.MDB.MDB" loses both ".MDB"
    // endings.
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("data2004.mdb"), QStringLiteral("DATA2004.VQZ")},
        {QStringLiteral("DATA.OLD"), QStringLiteral("DATA.OLD.VQZ")},
        {QStringLiteral("Company.Mdb"), QStringLiteral("COMPANY.VQZ")},
        {QStringLiteral("A.MDB.MDB"), QStringLiteral("A.VQZ")},
    };
    for (const auto& [file, package] : cases)
        EXPECT_EQ(FrmSendByEmail::packageName(file), package) << file.toStdString();
}

TEST_F(SendByEmailTest, APackageOfOneFileWithoutPasswordOpensInTheRestoreTab)
{
    // makeDatabase returns the bytes it wrote; they are compared below with the row unpacked from
    // the package.
    const QByteArray bytes = makeDatabase(dataDir() + QStringLiteral("data2004.mdb"), 50000, 4);
    chosen = outDir();
    // The answer for the message box shown after the package is written; it is queued before the
    // click because the run finishes inside send().
    TestDriver::queueAnswer(vbOK);
    auto f = send(QStringLiteral("data2004.mdb"));
    // The chooser is offered the home folder as its start, not the data folder.
    EXPECT_EQ(QDir(startedAt), QDir::home());
    EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("تم حفظ الملف بنجاح !"));
    // Hidden files are listed too, so a temporary file left beside the package would fail this
    // check.
    EXPECT_EQ(QDir(outDir()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("DATA2004.VQZ")});
    EXPECT_EQ(f->Text1[0]->text(), QStringLiteral("data2004.mdb"));
    EXPECT_EQ(f->Text1[1]->text(), QStringLiteral("VQZ"));
    EXPECT_EQ(f->Text1[2]->text(), outDir());
    EXPECT_TRUE(f->Frame1->visible());
    EXPECT_TRUE(f->CmdExit->visible());
    EXPECT_FALSE(f->Frame2->visible());
    // The package is unpacked into a working copy so its one row and its TB2 record can be read
    // back.
    const auto rows =
        unpackRows(outDir() + QStringLiteral("DATA2004.VQZ"), top.path() + QStringLiteral("/w.db"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].fName, QStringLiteral("data2004.mdb"));
    EXPECT_FALSE(rows[0].isArchive);
    EXPECT_EQ(rows[0].data, bytes);
    // No password was typed, so TB2 keeps an empty password.
    EXPECT_EQ(tb2Password(top.path() + QStringLiteral("/w.db")), QString());
    {
        auto cnn = tools::backup::openWorkingCopy(top.path() + QStringLiteral("/w.db"));
        // TB2's fFiles holds the data folder the file was taken from.
        EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT fFiles FROM TB2")).toString(), dataDir());
    }
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(QLatin1Char(' ')).toStdString();

    // The restore tab lists it whatever password is typed.
    platform::SettingsStore(SettingsName)
        .setValue(QStringLiteral("Setting"), QStringLiteral("BackUpTo"), outDir());
    // A backup window that reads the output folder, set as BackUpTo above, in its restore list.
    tools::FrmBackup b(tools::context());
    b.load();
    // The empty stored password accepts any typed text, as the legacy password cases check.
    b.FileRestore->setListIndex(0);
    b.txtPW1[2]->setText(QStringLiteral("whatever"));
    ASSERT_TRUE(b.OpenBackupFile(QStringLiteral("DATA2004.VQZ")));
    EXPECT_EQ(b.lstFiles[1]->listCount(), 1);
    // The restore list shows the name upper-cased, although the row keeps it as "data2004.mdb".
    EXPECT_EQ(b.lstFileName[1]->list(0), QStringLiteral("DATA2004.MDB"));
}

TEST_F(SendByEmailTest, AnExistingPackageIsKeptOnNoAndReplacedOnYes)
{
    makeDatabase(dataDir() + QStringLiteral("A.MDB"), 40000, 4);
    chosen = outDir();
    const QByteArray old = "an older package";
    writeAll(outDir() + QStringLiteral("A.VQZ"), old);
    // No to the replace question ends the run before anything is written: the old bytes stay and
    // no temporary is left.
    TestDriver::queueAnswer(vbNo);
    send(QStringLiteral("A.MDB"));
    EXPECT_TRUE(
        TestDriver::lastShown().prompt.endsWith(QStringLiteral("الملف موجود مسبقا هل تريد استبداله؟")));
    EXPECT_EQ(readAll(outDir() + QStringLiteral("A.VQZ")), old);
    EXPECT_TRUE(tempLeftovers().isEmpty());

    // Two answers in order: Yes to the replace question, then OK to the message after the package
    // is saved.
    TestDriver::queueAnswer(vbYes);
    TestDriver::queueAnswer(vbOK);
    send(QStringLiteral("A.MDB"));
    EXPECT_EQ(unpackRows(outDir() + QStringLiteral("A.VQZ"), top.path() + QStringLiteral("/w.db")).size(), 1);
    // After the replacement the package is the only file: no temporary and no copy of the old one.
    EXPECT_EQ(QDir(outDir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("A.VQZ")});
}

TEST_F(SendByEmailTest, AnEmptyFileOrACancelledChooserWritesNothing)
{
    // A zero-byte data file: the run writes nothing, shows no message, and leaves both the result
    // frame and the exit button hidden.
    writeAll(dataDir() + QStringLiteral("EMPTY.MDB"), QByteArray());
    chosen = outDir();
    TestDriver::clearShown();
    auto f = send(QStringLiteral("EMPTY.MDB"));
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    EXPECT_TRUE(QDir(outDir()).isEmpty());
    EXPECT_TRUE(tempLeftovers().isEmpty());
    EXPECT_FALSE(f->CmdExit->visible());
    EXPECT_FALSE(f->Frame1->visible());

    // Through the tools class: the run starts by itself; a cancelled chooser closes the window.
    makeDatabase(dataDir() + QStringLiteral("A.MDB"));
    // An empty choice is how the fake chooser reports a cancel.
    chosen.clear();
    bool stillShown = false;
    // If the window were still modal after the cancelled chooser, this handler would mark it and
    // unload it so the test cannot hang.
    TestDriver::onModal(QStringLiteral("FrmSendByEmail"), [&](Form& w) {
        stillShown = true;
        w.unload();
    });
    tools::ShowSendFileByEmail(tools::context(), QStringLiteral("A.MDB"), dataDir(), false);
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    EXPECT_TRUE(QDir(outDir()).isEmpty());
    EXPECT_FALSE(stillShown);
}
