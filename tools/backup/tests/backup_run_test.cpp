// The backup tab of FrmBackup and its run, driven through the control model.
#include "window_fixture.h"

#include "mend/tests/damaged_file.h"

#include "platform/core/error.h"
#include "platform/data/compaction.h"
#include "platform/ui/message_box.h"
#include "testkit/sqlite_shell.h"

#include <QMap>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

using namespace backuptest;
using namespace platform::ui;
using tools::FrmBackup;
using tools::frmBackupInfo;

namespace {


// Collects the combo's list entries in index order, from 0 to listCount() - 1, so tests can
// compare the offered containers apart from the typed text; an empty list gives an empty
// QStringList.
QStringList comboItems(ComboBox* c)
{
    QStringList items;
    for (int i = 0; i < c->listCount(); ++i)
        items.append(c->list(i));
    return items;
}

} // namespace

// Load fills both folder boxes from backupDir() and the data box from dataDir(), lists only the
// files addCompany made (B.MDB holds plain text and is left out), selects every listed file and
// proposes a container name from today's date.
TEST_F(BackupWindowTest, LoadingListsTheDataFilesAndProposesTodaysName)
{
    addCompany(QStringLiteral("Company.mdb"));
    addCompany(QStringLiteral("OLD.MDB"), true);
    ASSERT_TRUE(writeAll(dataDir() + QStringLiteral("B.MDB"), "text, no data file"));
    FrmBackup f(tools::context());
    // today is swapped before load(), so the proposal is fixed: 2024-03-07 gives "2024_03_07.VQZ"
    // whatever day the test runs.
    f.today = [] { return QDate(2024, 3, 7); };
    f.load();
    EXPECT_EQ(f.txtBackupTo->text(), backupDir());
    EXPECT_EQ(f.txtRestoreFrom->text(), backupDir());
    EXPECT_EQ(f.txtFilesPath->text(), dataDir());
    // OLD.MDB was added as an archive (second argument true), so its display entry carries the
    // archive suffix, while lstFileName at the same index keeps the name as it is on disk.
    EXPECT_EQ(listed(f.lstFiles[0]), (QStringList{QStringLiteral("Company"), QStringLiteral("OLD - أرشيف")}));
    EXPECT_EQ(listed(f.lstFileName[0]),
              (QStringList{QStringLiteral("Company.mdb"), QStringLiteral("OLD.MDB")}));
    // The archived row's item data in lstFileName is expected to be -1.
    EXPECT_EQ(f.lstFileName[0]->itemData(1), -1);
    EXPECT_EQ(f.lstFiles[0]->selCount(), 2);
    EXPECT_EQ(f.cboBackupFile->text(), QStringLiteral("2024_03_07.VQZ"));
    // No container exists yet in the backup folder, so the combo's list is empty even though its
    // text already holds the proposed name.
    EXPECT_EQ(f.cboBackupFile->listCount(), 0);
    EXPECT_FALSE(f.ProgressBar1->visible());
    EXPECT_FALSE(f.lblStatus[0]->visible());
    EXPECT_EQ(f.CmdExit->caption(), QStringLiteral("خروج"));

    // Hiding archives refills the list with nothing selected.
    f.ChkHideArchive->setValue(1);
    // setValue runs the checkbox's change handler, which rebuilds lstFiles without the archive;
    // the earlier full selection is not kept.
    EXPECT_EQ(listed(f.lstFiles[0]), QStringList{QStringLiteral("Company")});
    EXPECT_EQ(f.lstFiles[0]->selCount(), 0);
    // Turning the filter off again brings both entries back, but selCount stays 0: a refill never
    // restores the selection.
    f.ChkHideArchive->setValue(0);
    EXPECT_EQ(listed(f.lstFiles[0]).size(), 2);
    EXPECT_EQ(f.lstFiles[0]->selCount(), 0);
}

// Two runs into one container: a new name gets its extension and stores every file as new, and a
// second run into the existing file counts new and updated files apart.
TEST_F(BackupWindowTest, ANewContainerThenAnExistingOne)
{
    addCompany(QStringLiteral("A.MDB"));
    addCompany(QStringLiteral("Company.mdb"));
    QStringList info;
    // The second callback of runBackup receives the info window at the end of the run; only its
    // three captions are kept for the checks.
    auto readInfo = [&](frmBackupInfo& w) {
        info = {w.Label2[0]->caption(), w.Label2[1]->caption(), w.Label2[2]->caption()};
    };
    runBackup([](FrmBackup& f) { f.cboBackupFile->setText(QStringLiteral("Year")); }, readInfo);
    // First run: the typed "Year" becomes Year.VQZ, with 2 new files (A.MDB, Company.mdb) and 0
    // updated.
    EXPECT_EQ(info, (QStringList{QStringLiteral("Year.VQZ"), QStringLiteral("2 ملف/ملفات"),
                                 QStringLiteral("0 ملف/ملفات")}));
    EXPECT_EQ(backupFolderFiles(), QStringList{QStringLiteral("Year.VQZ")});
    // tempLeftovers() lists temporary files the run left behind; they are joined into the failure
    // message so a stray file can be seen by name.
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(QLatin1Char(' ')).toStdString();

    addCompany(QStringLiteral("C.MDB"));
    runBackup([](FrmBackup& f) { f.cboBackupFile->setText(QStringLiteral("Year.VQZ")); }, readInfo);
    // Second run: C.MDB is the 1 new file, and A.MDB and Company.mdb, already in Year.VQZ, are the
    // 2 updated ones.
    EXPECT_EQ(info, (QStringList{QStringLiteral("Year.VQZ"), QStringLiteral("1 ملف/ملفات"),
                                 QStringLiteral("2 ملف/ملفات")}));
    EXPECT_TRUE(tempLeftovers().isEmpty());

    // unpackRows expands the container into the working database at w.db and returns its rows; all
    // three files must be there after the two runs.
    const QList<StoredRow> rows =
        unpackRows(backupDir() + QStringLiteral("Year.VQZ"), top.path() + QStringLiteral("/w.db"));
    QStringList names;
    for (const StoredRow& r : rows) {
        names.append(r.fName);
        // Stored from the path as it is on disk, compacted first.
        EXPECT_TRUE(r.data == readAll(dataDir() + r.fName)) << r.fName.toStdString();
    }
    // Sorted so the check does not depend on the order rows come out of the container.
    names.sort();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("A.MDB"), QStringLiteral("C.MDB"), QStringLiteral("Company.mdb")}));
    // The working copy's TB2 records the data folder the files came from, and since no password
    // was typed, containerPassword reads back an empty string.
    auto cnn = tools::backup::openWorkingCopy(top.path() + QStringLiteral("/w.db"));
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT fFiles FROM TB2")).toString(), dataDir());
    EXPECT_EQ(tools::backup::containerPassword(*cnn), QString());
}

// Each invalid entry must show exactly one box with its own prompt and icon style, and must leave
// neither a container nor a temporary file.
TEST_F(BackupWindowTest, ChecksBeforeTheRunStartNothing)
{
    addCompany(QStringLiteral("A.MDB"));
    struct Case
    {
        const char* what;
        const char* pw;
        const char* confirm;
        const char* name;
        const char* box;
        int style;
    };
    // The second case's name is three spaces, and it still draws the blank-name box, so the name
    // is judged after trimming.
    const Case cases[] = {
        {"different confirmation", "abc", "abd", "X", "كلمة السر غير متطابقة", vbCritical},
        {"blank name", "", "", "   ", "أدخل اسم ملف النسخ الإحتياطي", vbInformation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Recorded boxes are cleared per case so index 0 is this case's box, and one OK is queued
        // for that single box.
        TestDriver::clearShown();
        TestDriver::queueAnswer(vbOK);
        // Only the setup callback is passed here, as in this file's other runs that end at a box.
        runBackup([&](FrmBackup& f) {
            f.txtPW1[0]->setText(QString::fromUtf8(c.pw));
            f.txtPW1[1]->setText(QString::fromUtf8(c.confirm));
            f.cboBackupFile->setText(QString::fromUtf8(c.name));
        });
        ASSERT_EQ(TestDriver::shown().size(), 1);
        EXPECT_EQ(TestDriver::shown()[0].prompt, QString::fromUtf8(c.box));
        // Masking with 0x70 keeps only the icon bits of the buttons value, so the comparison with
        // vbCritical or vbInformation ignores which buttons were shown.
        EXPECT_EQ(TestDriver::shown()[0].buttons & 0x70, c.style);
        EXPECT_TRUE(backupFolderFiles().isEmpty());
        EXPECT_TRUE(tempLeftovers().isEmpty());
    }
    // The same password in another case passes; both boxes show it upper-cased.
    runBackup(
        [](FrmBackup& f) {
            f.txtPW1[0]->setText(QStringLiteral("abc"));
            f.txtPW1[1]->setText(QStringLiteral("ABC"));
            f.cboBackupFile->setText(QStringLiteral("P"));
            // The start button's handler is wrapped, keeping the old one by value, so the box
            // contents can be checked right after the real run returns inside runBackup.
            f.CmdStartBackup->onClick = [&f, old = f.CmdStartBackup->onClick] {
                old();
                EXPECT_EQ(f.txtPW1[0]->text(), QString()); // refilled list selected "P.VQZ": boxes emptied
            };
        },
        [](frmBackupInfo&) {});
    EXPECT_EQ(backupFolderFiles(), QStringList{QStringLiteral("P.VQZ")});
}

// The cases show the extension check is case-sensitive: "a.vqz" still gets ".VQZ" added, while
// "A.VQZ.OLD", which holds ".VQZ" inside, is kept as typed.
TEST_F(BackupWindowTest, TheContainerExtensionRules)
{
    addCompany(QStringLiteral("A.MDB"));
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("A"), QStringLiteral("A.VQZ")},
        {QStringLiteral("a.vqz"), QStringLiteral("a.vqz.VQZ")},
        {QStringLiteral("A.VQZ.OLD"), QStringLiteral("A.VQZ.OLD")},
    };
    // Each typed name gets its own run, and the container must exist under the expected file name
    // in the backup folder.
    for (const auto& [typed, file] : cases) {
        SCOPED_TRACE(typed.toStdString());
        runBackup([&](FrmBackup& f) { f.cboBackupFile->setText(typed); }, [](frmBackupInfo&) {});
        EXPECT_TRUE(QFileInfo::exists(backupDir() + file));
    }
}

// A first run makes KEEP.VQZ; the second is stopped from the checkpoint hook at the first
// "store-block", and the container must come out byte-identical.
TEST_F(BackupWindowTest, StopDuringTheStoreLoopLeavesTheContainerAsItWas)
{
    addCompany(QStringLiteral("A.MDB"));
    addCompany(QStringLiteral("B.MDB"));
    addCompany(QStringLiteral("C.MDB"));
    runBackup([](FrmBackup& f) { f.cboBackupFile->setText(QStringLiteral("KEEP.VQZ")); },
              [](frmBackupInfo&) {});
    const QByteArray before = readAll(backupDir() + QStringLiteral("KEEP.VQZ"));
    ASSERT_FALSE(before.isEmpty());

    // -1 means the hook has not yet acted; the storedWhenStopped >= 0 guard makes it press Stop
    // only at the first "store-block", since the hook is called at every checkpoint.
    int storedWhenStopped = -1;
    runBackup([&](FrmBackup& f) {
        f.cboBackupFile->setText(QStringLiteral("KEEP.VQZ"));
        // Pressed while the first file is being stored.
        tools::backup::setCheckpointHook([&f, &storedWhenStopped](const char* point) {
            if (QByteArray(point) != "store-block" || storedWhenStopped >= 0) return;
            // While a run is in progress the exit button shows its stop caption, Frame1 is
            // disabled and the per-file progress bar is visible.
            EXPECT_EQ(f.CmdExit->caption(), QStringLiteral("توقف"));
            EXPECT_FALSE(f.Frame1->enabled());
            EXPECT_TRUE(f.ProgressBar2[0]->visible());
            // New plus updated counts are expected to be 0 here: no file has been counted yet at
            // the first store-block.
            storedWhenStopped = f.vNewFilesCount + f.vUpdatedFilesCount;
            // Clicking the exit button during the run acts as Stop, and the click disables the
            // button at once.
            f.CmdExit->fireClick();
            EXPECT_FALSE(f.CmdExit->enabled());
        });
    });
    // The hook is emptied, since its lambda holds references to the form and to a local of this
    // test that later runs must not reach.
    tools::backup::setCheckpointHook({});
    EXPECT_EQ(storedWhenStopped, 0);
    // The file in hand was finished, and nothing was packed.
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    EXPECT_EQ(readAll(backupDir() + QStringLiteral("KEEP.VQZ")), before);
    EXPECT_EQ(backupFolderFiles(), QStringList{QStringLiteral("KEEP.VQZ")});
    EXPECT_TRUE(tempLeftovers().isEmpty());
}

// A failure while packing must show one box naming the container and the system's reason, keep the
// earlier KEEP.VQZ as it was and leave no temporary file.
TEST_F(BackupWindowTest, APackingFailureKeepsTheOldContainerAndLeavesNoCopy)
{
    addCompany(QStringLiteral("A.MDB"));
    runBackup([](FrmBackup& f) { f.cboBackupFile->setText(QStringLiteral("KEEP.VQZ")); },
              [](frmBackupInfo&) {});
    const QByteArray before = readAll(backupDir() + QStringLiteral("KEEP.VQZ"));
    addCompany(QStringLiteral("B.MDB"));

    // A folder that cannot be written (for root, who writes anywhere, a write that fails).
    const bool root = ::geteuid() == 0;
    if (root)
        tools::backup::setCheckpointHook([](const char* point) {
            if (QByteArray(point) == "pack-block")
                throw platform::Error(platform::err::PermissionDenied, QStringLiteral("Permission denied"));
        });
    else
        QFile::setPermissions(backupDir(), QFile::ReadOwner | QFile::ExeOwner);
    // One OK is queued for the packing-failure box.
    TestDriver::queueAnswer(vbOK);
    runBackup([&](FrmBackup& f) { f.cboBackupFile->setText(QStringLiteral("KEEP.VQZ")); });
    // Write permission is given back right after the run so the remaining checks and the fixture's
    // cleanup can work in the folder.
    if (!root) QFile::setPermissions(backupDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(TestDriver::shown().size(), 1);
    // What failed and why follow the heading: the container the user named, the system's reason.
    EXPECT_EQ(TestDriver::shown()[0].prompt,
              QStringLiteral("حدث خطأ أثناء ضغط الملفات\nتعذرت الكتابة في الملف : ") + backupDir() +
                  QStringLiteral("KEEP.VQZ\nPermission denied"));
    EXPECT_EQ(readAll(backupDir() + QStringLiteral("KEEP.VQZ")), before);
    EXPECT_EQ(backupFolderFiles(), QStringList{QStringLiteral("KEEP.VQZ")});
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(QLatin1Char(' ')).toStdString();
}

// Loading the window trims the dated containers to ten by moving the oldest to the trash; names
// that are not dated are not counted among the ten and are never moved.
TEST_F(BackupWindowTest, KeepTenDeletesOnlyTheOldestDatedContainers)
{
    struct Case
    {
        const char* what;
        int dated;
        int handNamed;
        int trashed;
    };
    const Case cases[] = {
        {"12 dated", 12, 0, 2}, {"10 dated", 10, 0, 0}, {"10 hand-named and one dated", 1, 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty backup folder and an empty trash so the counts are its
        // own.
        QDir(backupDir()).removeRecursively();
        QDir(trashFiles()).removeRecursively();
        QDir().mkpath(backupDir());
        QStringList dated;
        for (int i = 0; i < c.dated; ++i) {
            // proposedContainerName gives names like "2024_01_01.VQZ" for i = 0, so sorting the
            // names by text also sorts them by date.
            dated.append(tools::backup::proposedContainerName(QDate(2024, 1, 1).addDays(i)));
            ASSERT_TRUE(writeAll(backupDir() + dated.last(), "x"));
        }
        for (int i = 0; i < c.handNamed; ++i)
            ASSERT_TRUE(writeAll(backupDir() + QStringLiteral("Z%1.VQZ").arg(i), "x"));
        FrmBackup f(tools::context());
        f.load();
        const QStringList trashed = QDir(trashFiles()).entryList(QDir::Files);
        // entryList returns names sorted, so the trash must hold exactly the first c.trashed dated
        // names, the oldest ones.
        EXPECT_EQ(trashed, dated.mid(0, c.trashed));
        // The combo lists what is left, as does the folder: 12 + 0 - 2 = 10, 10 + 0 - 0 = 10, 1 +
        // 10 - 0 = 11.
        EXPECT_EQ(f.cboBackupFile->listCount(), c.dated + c.handNamed - c.trashed);
        EXPECT_EQ(backupFolderFiles().size(), c.dated + c.handNamed - c.trashed);
        // Trimming happens without asking.
        EXPECT_TRUE(TestDriver::shown().isEmpty());
    }
}

// Delete does nothing for a typed name; for a listed container it asks, keeps the file on No and
// moves it to the trash on Yes.
TEST_F(BackupWindowTest, DeletingAContainerAsksAndMovesItToTheTrash)
{
    ASSERT_TRUE(writeAll(backupDir() + QStringLiteral("old.vqz"), "x"));
    FrmBackup f(tools::context());
    f.today = [] { return QDate(2024, 3, 7); };
    f.load();
    // The file on disk is old.vqz but the combo lists it upper-cased as OLD.VQZ.
    ASSERT_EQ(comboItems(f.cboBackupFile), QStringList{QStringLiteral("OLD.VQZ")});
    // A typed name only beeps.
    f.CmdDel->fireClick();
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    f.txtPW1[0]->setText(QStringLiteral("X"));
    f.cboBackupFile->setListIndex(0); // choosing a listed container empties the password boxes
    EXPECT_EQ(f.txtPW1[0]->text(), QString());
    // No keeps the file where it is.
    TestDriver::queueAnswer(vbNo);
    f.CmdDel->fireClick();
    EXPECT_TRUE(QFileInfo::exists(backupDir() + QStringLiteral("old.vqz")));
    TestDriver::queueAnswer(vbYes);
    f.CmdDel->fireClick();
    // The question names the container by its full path in its listed, upper-cased form.
    EXPECT_EQ(TestDriver::shown().last().prompt,
              backupDir() + QStringLiteral("OLD.VQZ\nهل تريد بالتأكيد حذف ملف النسخ الإحتياطي؟"));
    EXPECT_FALSE(QFileInfo::exists(backupDir() + QStringLiteral("old.vqz")));
    // In the trash it keeps its on-disk name, old.vqz.
    EXPECT_EQ(QDir(trashFiles()).entryList(QDir::Files), QStringList{QStringLiteral("old.vqz")});
    EXPECT_EQ(f.cboBackupFile->listCount(), 0);
    // With no container left, the combo text falls back to today's proposal.
    EXPECT_EQ(f.cboBackupFile->text(), QStringLiteral("2024_03_07.VQZ"));
}

// The container keeps a password record checked without regard to case; a wrong password stops the
// run, and a plain-text password from before is accepted and turned into a record at the next
// store.
TEST_F(BackupWindowTest, PasswordsOfTheContainer)
{
    addCompany(QStringLiteral("A.MDB"));
    const QString target = backupDir() + QStringLiteral("PW.VQZ");
    // Returns a setup callback that names PW.VQZ and types the same password into both boxes.
    auto withPassword = [](const QString& pw) {
        return [pw](FrmBackup& f) {
            f.cboBackupFile->setText(QStringLiteral("PW.VQZ"));
            f.txtPW1[0]->setText(pw);
            f.txtPW1[1]->setText(pw);
        };
    };
    runBackup(withPassword(QStringLiteral("Sesame")), [](frmBackupInfo&) {});
    // The lambda unpacks into w1.db and is called at once, so tb2Password reads the password field
    // of that working copy.
    const QString record = tb2Password([&] {
        unpackRows(target, top.path() + QStringLiteral("/w1.db"));
        return top.path() + QStringLiteral("/w1.db");
    }());
    EXPECT_TRUE(tools::backup::isPasswordRecord(record));
    // "Sesame" was stored and "sesame" checks true: the check ignores case.
    EXPECT_TRUE(tools::backup::checkPassword(QStringLiteral("sesame"), record));

    // A wrong password refuses and leaves the container byte-identical.
    const QByteArray before = readAll(target);
    TestDriver::clearShown();
    TestDriver::queueAnswer(vbOK);
    // The wrong password gets one box and the run stops, so only the setup callback is passed.
    runBackup(withPassword(QStringLiteral("wrong")));
    ASSERT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(TestDriver::shown()[0].prompt, QStringLiteral("كلمة المرور غير صحيحه"));
    EXPECT_EQ(readAll(target), before);
    EXPECT_TRUE(tempLeftovers().isEmpty());

    // Typed in the other case it opens.
    runBackup(withPassword(QStringLiteral("SESAME")), [](frmBackupInfo&) {});
    // The upper-cased password opened the container, and the run rewrote it, so its bytes changed.
    EXPECT_NE(readAll(target), before);

    // A legacy password kept as itself: accepted ignoring case, a record after the next store.
    {
        const QString work = newWorkingCopy(top.path() + QStringLiteral("/legacy.db"));
        {
            auto cnn = tools::backup::openWorkingCopy(work);
            tools::backup::writeContainerInfo(*cnn, QStringLiteral("ABC"), dataDir());
        }
        tools::backup::ZlibTool z;
        z.InputFile = work;
        z.OutputFile = backupDir() + QStringLiteral("LEGACY.VQZ");
        z.Compress();
        ASSERT_EQ(z.Status, tools::backup::StatusSuccess);
    }
    runBackup(
        [](FrmBackup& f) {
            f.cboBackupFile->setText(QStringLiteral("LEGACY.VQZ"));
            f.txtPW1[0]->setText(QStringLiteral("abc"));
            f.txtPW1[1]->setText(QStringLiteral("abc"));
        },
        [](frmBackupInfo&) {});
    unpackRows(backupDir() + QStringLiteral("LEGACY.VQZ"), top.path() + QStringLiteral("/w2.db"));
    const QString upgraded = tb2Password(top.path() + QStringLiteral("/w2.db"));
    EXPECT_TRUE(tools::backup::isPasswordRecord(upgraded));
    // After the store the field holds a record, and "abc" still checks against it.
    EXPECT_TRUE(tools::backup::checkPassword(QStringLiteral("abc"), upgraded));
}

// A container for today is made with a password; then the automatic mode adds B.MDB to it without
// any box, closes its own window and keeps the password.
TEST_F(BackupWindowTest, TheAutomaticModeAddsFilesAndKeepsThePassword)
{
    addCompany(QStringLiteral("A.MDB"));
    runBackup(
        [](FrmBackup& f) {
            f.cboBackupFile->setText(tools::backup::proposedContainerName(QDate::currentDate()));
            f.txtPW1[0]->setText(QStringLiteral("Sesame"));
            f.txtPW1[1]->setText(QStringLiteral("Sesame"));
        },
        [](frmBackupInfo&) {});
    const QString target =
        backupDir() + QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral(".VQZ");
    ASSERT_TRUE(QFileInfo::exists(target)) << backupFolderFiles().join(QLatin1Char(' ')).toStdString();
    addCompany(QStringLiteral("B.MDB"));

    // Activation starts the run and the common end closes the window, without a box.
    TestDriver::clearShown();
    // This handler runs only if the window is still open as a modal; it marks the failure and
    // unloads the window so the test does not hang.
    TestDriver::onModal(QStringLiteral("FrmBackup"), [](Form& w) {
        ADD_FAILURE() << "the window stayed open";
        w.unload();
    });
    tools::ShowBackup(tools::context(), true);
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    const QList<StoredRow> rows = unpackRows(target, top.path() + QStringLiteral("/w.db"));
    // Two rows: A.MDB from the first run and B.MDB added by the automatic one.
    EXPECT_EQ(rows.size(), 2);
    const QString fPW = tb2Password(top.path() + QStringLiteral("/w.db"));
    EXPECT_TRUE(tools::backup::checkPassword(QStringLiteral("sesame"), fPW));
    EXPECT_TRUE(tempLeftovers().isEmpty());
}

// With no data file, the automatic mode shows one box saying which files to copy must be chosen,
// and writes nothing.
TEST_F(BackupWindowTest, TheAutomaticModeWithNoDataFileSaysSoAndCloses)
{
    TestDriver::queueAnswer(vbOK);
    TestDriver::onModal(QStringLiteral("FrmBackup"), [](Form& w) {
        ADD_FAILURE() << "the window stayed open";
        w.unload();
    });
    tools::ShowBackup(tools::context(), true);
    ASSERT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(TestDriver::shown()[0].prompt, QStringLiteral("يجب تحديد الملفات المطلوب نسخها"));
    EXPECT_TRUE(backupFolderFiles().isEmpty());
}

// A file held open by this process's own connection is asked about as being in use, without the
// wording for another program.
TEST_F(BackupWindowTest, AFileInUseInThisProcessIsAskedAbout)
{
    const QString path = addCompany(QStringLiteral("A.MDB"));
    auto host = platform::Connection::open(path); // the host's own connection
    // The inode is taken now so later checks can tell whether the file was replaced by a new one
    // rather than kept.
    const ino_t inode = [&] {
        struct stat st
        {
        };
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_ino;
    }();

    // Answered No in the automatic mode: nothing packed, and the window stays open.
    TestDriver::queueAnswer(vbNo);
    bool stayedOpen = false;
    TestDriver::onModal(QStringLiteral("FrmBackup"), [&](Form& w) {
        stayedOpen = true;
        EXPECT_FALSE(static_cast<FrmBackup&>(w).vAutoBackup);
        w.unload();
    });
    tools::ShowBackup(tools::context(), true);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(TestDriver::shown().size(), 1);
    const QString question = TestDriver::shown()[0].prompt;
    // The question starts with the file's full path on its own line.
    EXPECT_TRUE(question.startsWith(path + QLatin1Char('\n'))) << question.toStdString();
    // The holder is this very program: the file is in use, not "by another program".
    EXPECT_TRUE(question.contains(QStringLiteral("\nالملف مستخدم حالياً.\n"))) << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("برنامج آخر"))) << question.toStdString();
    EXPECT_TRUE(question.endsWith(QStringLiteral("توجد مشكله في الملف الحالي.\nهل تريد الاستمرار؟")));
    EXPECT_TRUE(backupFolderFiles().isEmpty());
    EXPECT_TRUE(tempLeftovers().isEmpty());

    // Yes: stored as it is; the live file is not replaced and still takes the host's writes.
    TestDriver::queueAnswer(vbYes);
    // Yes stores the file as it is; the second question is answered by the queued vbYes.
    runBackup(
        [](FrmBackup& f) {
            f.cboBackupFile->setText(QStringLiteral("USE.VQZ"));
            // The file being stored is named in its own reading order, its extension at its end.
            f.lblStatus[0]->setCaption(QStringLiteral("شركة.MDB"));
            EXPECT_EQ(f.lblStatus[0]->label()->text(), QChar(0x2066) + QStringLiteral("شركة.MDB") + QChar(0x2069));
        },
              [](frmBackupInfo&) {});
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    // Same inode after the run: the live file was not replaced.
    EXPECT_EQ(st.st_ino, inode);
    // The host's connection still writes to the same file after the backup.
    host->execute(QStringLiteral("UPDATE SysInfo SET IsArchive = 0"));
    const QList<StoredRow> rows =
        unpackRows(backupDir() + QStringLiteral("USE.VQZ"), top.path() + QStringLiteral("/w.db"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].data == readAll(path));
}

// A damaged data file is never compacted (that would keep only what the damage left readable):
// the backup stores it byte for byte, since it may be the user's last copy, and says so in the
// interface's language; the sound file beside it is compacted and stored as usual.
TEST_F(BackupWindowTest, ADamagedFileIsStoredAsItIsAndSaidSo)
{
    // SOUND.MDB is the sound file, and a copy of it serves as the model for each damaged copy.
    const QString sound = addCompany(QStringLiteral("SOUND.MDB"));
    damaged::fillJournal(sound);
    const QString model = top.path() + QStringLiteral("/model.MDB");
    ASSERT_TRUE(QFile::copy(sound, model));
    const QMap<QString, QString> told = {
        {QStringLiteral("A"), QStringLiteral("الملف تالف، فحفظ في النسخة الاحتياطية كما هو دون ضغط.")},
        {QStringLiteral("E"), QStringLiteral("The file is damaged; it was stored in the backup as it is, uncompacted.")}};
    // The same run in the Arabic ("A") and English ("E") interface languages; each prompt must be
    // in the language chosen.
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        SCOPED_TRACE(lang.toStdString());
        useLanguage(lang);
        TestDriver::clearShown();
        // Maps each damaged file's name to its bytes before the run, to check that the stored copy
        // and the file left on disk both match them.
        QMap<QString, QByteArray> bytes; // damaged file name -> its bytes
        for (const damaged::Case& c : damaged::cases()) {
            // A file cut short may have lost its company row, which the listing reads: not listed.
            if (c.kind == damaged::Kind::CutInsidePage) continue;
            const QString file = dataDir() + QString::fromLatin1(c.name) + QStringLiteral(".MDB");
            QFile::remove(file);
            damaged::makeDamagedCopy(model, file, c.kind);
            bytes.insert(QFileInfo(file).fileName(), readAll(file));
        }
        // Free pages in the sound file, which its compaction takes away.
        fixtures::exec(sound, "CREATE TABLE Filler (T TEXT); "
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                              "INSERT INTO Filler SELECT hex(randomblob(200)) FROM n; DROP TABLE Filler");
        const qint64 soundBefore = QFileInfo(sound).size();
        const QString container = lang + QStringLiteral(".VQZ");
        // One OK per damaged file, as each gets its own box.
        for (int i = 0; i < bytes.size(); ++i)
            TestDriver::queueAnswer(vbOK);
        runBackup([&](FrmBackup& f) { f.cboBackupFile->setText(container); }, [](frmBackupInfo&) {});
        const QList<StoredRow> rows = unpackRows(backupDir() + container, top.path() + QStringLiteral("/w") + lang);
        int damagedStored = 0;
        bool soundStored = false;
        for (const StoredRow& r : rows) {
            if (r.fName == QLatin1String("SOUND.MDB")) {
                soundStored = true;
                // The stored sound file is smaller than before the run, and equal to the file now
                // on disk: it was compacted before storing.
                EXPECT_LT(r.data.size(), soundBefore);
                EXPECT_TRUE(r.data == readAll(sound));
            }
            if (!bytes.contains(r.fName)) continue;
            ++damagedStored;
            EXPECT_TRUE(r.data == bytes.value(r.fName)) << r.fName.toStdString();
            // The damaged file on disk still holds its old bytes, so it was neither compacted nor
            // rewritten.
            EXPECT_TRUE(readAll(dataDir() + r.fName) == bytes.value(r.fName)) << r.fName.toStdString();
        }
        EXPECT_EQ(damagedStored, bytes.size());
        EXPECT_TRUE(soundStored);
        QStringList prompts;
        for (const auto& box : TestDriver::shown())
            prompts << box.prompt;
        for (const QString& name : bytes.keys())
            EXPECT_TRUE(prompts.contains(dataDir() + name + u'\n' + told.value(lang)))
                << name.toStdString() << "\n" << prompts.join(QStringLiteral("\n--\n")).toStdString();
        // As many boxes as damaged files: the sound file draws none.
        EXPECT_EQ(prompts.size(), bytes.size()) << prompts.join(QStringLiteral("\n--\n")).toStdString();
        EXPECT_TRUE(tempLeftovers().isEmpty());
    }
}

// Another program (the sqlite3 shell) in the middle of a transaction on a data file: the backup's
// compaction leaves it alone and asks; Yes stores it as last committed, and the other program's
// commit lands in the file that stays.
TEST_F(BackupWindowTest, AFileAnotherProgramIsUsingIsAskedAboutAndNeverReplaced)
{
    // Each language is tried with the shell holding a write transaction and then a read
    // transaction.
    struct Case
    {
        const char* name;
        bool writing;
    };
    // The question in the interface's language, with none of the engine's English in it.
    const QMap<QString, QString> question = {
        {QStringLiteral("A"),
         QStringLiteral("\nالملف مستخدم حالياً من برنامج آخر.\nتوجد مشكله في الملف الحالي.\n"
                        "هل تريد الاستمرار؟")},
        {QStringLiteral("E"),
         QStringLiteral("\nThe file is in use by another program.\nThere is a problem with the "
                        "current file.\nDo you want to continue?")}};
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        for (const Case c : {Case{"write transaction", true}, Case{"read transaction", false}}) {
            SCOPED_TRACE(lang.toStdString() + " " + c.name);
            useLanguage(lang);
            TestDriver::clearShown();
            const QString path = addCompany(QStringLiteral("A.MDB"));
            const ino_t inode = [&] {
                struct stat st
                {
                };
                ::stat(QFile::encodeName(path).constData(), &st);
                return st.st_ino;
            }();
            const QByteArray committed = readAll(path);
            auto other = std::make_unique<testkit::SqliteShell>(path);
            // The write case leaves BEGIN IMMEDIATE open with changes pending and run returns
            // empty output; the read case's beginRead is expected to return "1".
            EXPECT_EQ(c.writing ? other->run(QStringLiteral(
                                      "BEGIN IMMEDIATE; UPDATE SysInfo SET IsArchive = 0; "
                                      "CREATE TABLE Other (V TEXT); INSERT INTO Other VALUES ('kept');"))
                                : other->beginRead(),
                      c.writing ? QString() : QStringLiteral("1"));
            // Yes to the in-use question lets the run store the file anyway.
            TestDriver::queueAnswer(vbYes);
            runBackup([](FrmBackup& f) { f.cboBackupFile->setText(QStringLiteral("USE.VQZ")); },
                      [](frmBackupInfo&) {});
            ASSERT_FALSE(TestDriver::shown().isEmpty());
            EXPECT_EQ(TestDriver::shown()[0].prompt, path + question[lang]);
            const QList<StoredRow> rows =
                unpackRows(backupDir() + QStringLiteral("USE.VQZ"), top.path() + QStringLiteral("/w.db"));
            ASSERT_EQ(rows.size(), 1);
            // What was stored equals the bytes read before the shell's transaction began: the last
            // committed state.
            EXPECT_TRUE(rows[0].data == committed);
            // The shell can still commit after the run, and the inode check shows its commit went
            // to the same file.
            EXPECT_EQ(other->run(QStringLiteral("COMMIT;")), QString());
            struct stat st
            {
            };
            ::stat(QFile::encodeName(path).constData(), &st);
            EXPECT_EQ(st.st_ino, inode);
            // Only the write case made table Other, and its row is read back from the file that
            // stayed.
            if (c.writing) {
                EXPECT_EQ(other->run(QStringLiteral("SELECT V FROM Other;")), QStringLiteral("kept"));
            }
            // The shell is closed before the files are removed, so the next iteration's addCompany
            // starts from a fresh A.MDB.
            other.reset();
            QFile::remove(path);
            QFile::remove(backupDir() + QStringLiteral("USE.VQZ"));
        }
    }
}

// A data file that a killed writer left with a hot journal is sound: listed, and stored as last
// committed. Through a symbolic link too: the engine keeps the journal beside the real file.
TEST_F(BackupWindowTest, AFileWithAHotJournalIsListedAndStoredAsLastCommitted)
{
    // Run once on the data file itself and once on a symbolic link in the data folder that points
    // to it.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "a symbolic link to the data file" : "the data file itself");
        const QString name = linked ? QStringLiteral("L") : QStringLiteral("A");
        QString path = addCompany(name + QStringLiteral(".MDB"));
        if (linked) {
            // The real file lives elsewhere; the data folder holds a link to it.
            const QString real = top.path() + QStringLiteral("/real/") + name + QStringLiteral(".MDB");
            QDir().mkpath(top.path() + QStringLiteral("/real"));
            // The file is moved to the real folder and a link with the old name is left in its
            // place.
            ASSERT_TRUE(QFile::rename(path, real));
            ASSERT_TRUE(QFile::link(real, path));
        }
        // 3000 committed rows of 200 'v' characters each.
        fixtures::exec(path, QStringLiteral("CREATE TABLE Scratch (V TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                                            "ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO Scratch SELECT "
                                            "printf('%.*c', 200, 'v') FROM n"));
        // crashMidWrite is expected to leave a hot journal next to the file, which hasJournal
        // confirms.
        ASSERT_TRUE(testkit::SqliteShell::crashMidWrite(path, QStringLiteral("Scratch"), QStringLiteral("V")));
        ASSERT_TRUE(platform::hasJournal(path));
        runBackup([&](FrmBackup& f) {
            // Checked in the setup, before the run: the file with a hot journal is still listed.
            EXPECT_EQ(listed(f.lstFiles[0]), QStringList{name});
            f.cboBackupFile->setText(name + QStringLiteral(".VQZ"));
        },
                  [](frmBackupInfo&) {});
        const QList<StoredRow> rows =
            unpackRows(backupDir() + name + QStringLiteral(".VQZ"), top.path() + QStringLiteral("/w.db"));
        ASSERT_EQ(rows.size(), 1);
        ASSERT_TRUE(writeAll(tmpDir() + QStringLiteral("/stored.MDB"), rows[0].data));
        // The stored copy passes checkDatabase, has no 'crashed' rows and all 3000 rows: it is the
        // state as last committed.
        EXPECT_TRUE(platform::checkDatabase(tmpDir() + QStringLiteral("/stored.MDB"), false));
        {
            auto stored = platform::Connection::open(tmpDir() + QStringLiteral("/stored.MDB"));
            EXPECT_EQ(stored->scalar(QStringLiteral("SELECT count(*) FROM Scratch WHERE V = 'crashed'")).toLong(), 0);
            EXPECT_EQ(stored->scalar(QStringLiteral("SELECT count(*) FROM Scratch")).toLong(), 3000);
        }
        // After the run the journal is gone, and a link stays a link, so the link was not replaced
        // by a regular file.
        EXPECT_FALSE(platform::hasJournal(path));
        EXPECT_EQ(QFileInfo(path).isSymLink(), linked);
        QFile::remove(tmpDir() + QStringLiteral("/stored.MDB"));
        QFile::remove(path);
    }
}

// Containers that killed runs left half written in the backup folder go at the next run.
TEST_F(BackupWindowTest, HalfWrittenContainersOfKilledRunsGoAtTheNextRun)
{
    addCompany(QStringLiteral("A.MDB"));
    QDir().mkpath(backupDir());
    // A 50000-byte leftover with a temporary suffix stands for a half-written container of a
    // killed run.
    ASSERT_TRUE(writeAll(backupDir() + QStringLiteral("D.VQZ.~tmpk1"), QByteArray(50000, 'z')));
    runBackup([](FrmBackup& f) { f.cboBackupFile->setText(QStringLiteral("D.VQZ")); }, [](frmBackupInfo&) {});
    // The run removes that leftover, so only the new D.VQZ remains.
    EXPECT_EQ(backupFolderFiles(), QStringList{QStringLiteral("D.VQZ")});
}

TEST_F(BackupWindowTest, FolderButtonsShareTheBackupFolderBetweenTheTabs)
{
    // The chooser is global; it is saved here and put back at the end of the test.
    const common::FolderChooser saved = tools::folderChooser();
    QString answer, prompt, start;
    // The fake chooser records its prompt and start folder and returns answer; an empty answer
    // acts as a cancelled dialog.
    tools::folderChooser() = [&](QWidget*, const QString& p, const QString& s) {
        prompt = p;
        start = s;
        return answer;
    };
    const QString other = top.path() + QStringLiteral("/other");
    QDir().mkpath(other);
    ASSERT_TRUE(writeAll(other + QStringLiteral("/x.vqz"), "x"));
    FrmBackup f(tools::context());
    f.today = [] { return QDate(2024, 3, 7); };
    f.load();

    answer.clear(); // cancelled: nothing changes
    f.CmdDialogB[0]->fireClick();
    EXPECT_EQ(f.txtBackupTo->text(), backupDir());
    EXPECT_EQ(prompt, f.Label1[0]->caption());
    // The chooser starts in the backup folder without its trailing slash, and its prompt is the
    // first label's caption.
    EXPECT_EQ(start, backupDir().chopped(1));

    answer = other;
    // The restore tab's button sets the backup folder of both tabs, adds the trailing slash and
    // saves it as the BackUpTo setting.
    f.CmdDialogB[1]->fireClick();
    EXPECT_EQ(f.txtBackupTo->text(), other + QStringLiteral("/"));
    EXPECT_EQ(f.txtRestoreFrom->text(), other + QStringLiteral("/"));
    // The backup tab lists x.vqz upper-cased as X.VQZ, the restore list shows the name as on disk.
    EXPECT_EQ(comboItems(f.cboBackupFile), QStringList{QStringLiteral("X.VQZ")});
    EXPECT_EQ(listed(f.FileRestore), QStringList{QStringLiteral("x.vqz")});
    EXPECT_EQ(
        platform::SettingsStore(SettingsName).value(QStringLiteral("Setting"), QStringLiteral("BackUpTo")),
        other + QStringLiteral("/"));
    // The container chosen from the list is the file as named on disk.
    f.cboBackupFile->setListIndex(0);
    // containerFileName maps the listed upper-cased name back to the file's name on disk.
    EXPECT_EQ(f.containerFileName(f.cboBackupFile->text()), QStringLiteral("x.vqz"));

    // The data folder button changes the folder only.
    answer = top.path() + QStringLiteral("/tmp");
    // The data folder button changes only the text box: the Path_Files setting still holds
    // dataDir().
    f.CmdDialogB[2]->fireClick();
    EXPECT_EQ(f.txtFilesPath->text(), top.path() + QStringLiteral("/tmp/"));
    EXPECT_EQ(
        platform::SettingsStore(SettingsName).value(QStringLiteral("Setting"), QStringLiteral("Path_Files")),
        dataDir());
    tools::folderChooser() = saved;
}

TEST_F(BackupWindowTest, AnUnexpectedErrorOffersRetryAndCancel)
{
    addCompany(QStringLiteral("A.MDB"));
    // The VQZ.dll template is moved aside so that a step of the run fails.
    const QString templ = productDir() + QStringLiteral("VQZ.dll");
    const QString aside = top.path() + QStringLiteral("/VQZ.aside");
    ASSERT_TRUE(QFile::rename(templ, aside));

    // Cancel: the run ends through its reset and common end.
    TestDriver::queueAnswer(vbCancel);
    // Cancel ends the run through its reset and common end, so only the setup callback is passed.
    runBackup([](FrmBackup& f) { f.cboBackupFile->setText(QStringLiteral("E")); });
    ASSERT_EQ(TestDriver::shown().size(), 1);
    const ShownBox box = TestDriver::shown()[0];
    // Masking with 0xf keeps the button-set bits, which must be Retry and Cancel.
    EXPECT_EQ(box.buttons & 0xf, vbRetryCancel);
    // The prompt starts with the container's full path, since "E" got its extension, then the
    // heading and the error number.
    EXPECT_TRUE(box.prompt.startsWith(backupDir() + QStringLiteral("E.VQZ\nحدث الخطأ التالي\n53\t")))
        << box.prompt.toStdString();
    EXPECT_TRUE(backupFolderFiles().isEmpty());
    EXPECT_TRUE(tempLeftovers().isEmpty());

    // Retry repeats the step that failed: with the template back, the run goes on.
    TestDriver::clearShown();
    // The handler puts the template back before answering Retry, so the repeated step finds it and
    // the run completes.
    TestDriver::setMessageBoxHandler([&](const ShownBox&) {
        QFile::rename(aside, templ);
        return int(vbRetry);
    });
    runBackup([](FrmBackup& f) { f.cboBackupFile->setText(QStringLiteral("E")); }, [](frmBackupInfo&) {});
    // One box only: the retry succeeded, and E.VQZ was written with no temporary file left.
    EXPECT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(backupFolderFiles(), QStringList{QStringLiteral("E.VQZ")});
    EXPECT_TRUE(tempLeftovers().isEmpty());
}
