// Pictures of the backup tab and of the result box, in Arabic and in English. The pictures go to
// $TALLEX_SNAP_DIR when it is set (to look at them), else to the test's own folder.
#include "window_fixture.h"

#include "common/language.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "testkit/layout_check.h"
#include "tools/backup/FrmSendByEmail.h"

#include <QImage>

using namespace backuptest;
using namespace platform::ui;

namespace {

// The English wording of the window's texts, as the product's translation database should carry.
const QList<QPair<QString, QString>> English = {
    {QStringLiteral("النسخ الإحتياطي"), QStringLiteral("Backup")},
    {QStringLiteral("النسخ الإحتياطي . . ."), QStringLiteral("Backup . . .")},
    {QStringLiteral("إسترجاع"), QStringLiteral("Restore")},
    {QStringLiteral("نسخ إحتياطي"), QStringLiteral("Backup")},
    {QStringLiteral("محرك الأقراص أو موقع النسح الإحتياطي :"), QStringLiteral("Backup drive or folder :")},
    {QStringLiteral("اسم ملف النسخ الإحتياطي :"), QStringLiteral("Backup file name :")},
    {QStringLiteral("كلمة المرور :"), QStringLiteral("Password :")},
    {QStringLiteral("تأكيد كلمة المرور :"), QStringLiteral("Confirm password :")},
    {QStringLiteral("حدد الملفات التي تريد نسخها ."), QStringLiteral("Select the files to back up.")},
    {QStringLiteral("حدد الملفات التي تريد استرجاعها ."), QStringLiteral("Select the files to restore.")},
    {QStringLiteral("إخفاء ملفات الأرشيف"), QStringLiteral("Hide archive files")},
    {QStringLiteral("بدء النسخ"), QStringLiteral("Start backup")},
    {QStringLiteral("بدء الإسترجاع"), QStringLiteral("Start restore")},
    {QStringLiteral("استرجاع الى :"), QStringLiteral("Restore to :")},
    {QStringLiteral("فتح"), QStringLiteral("Open")},
    {QStringLiteral("جاري ضغط الملفات..."), QStringLiteral("Compressing files...")},
    {QStringLiteral("جاري فك ضغط الملفات..."), QStringLiteral("Decompressing files...")},
    {QStringLiteral("ملفات جديدة تم إضافتها :"), QStringLiteral("New files added :")},
    {QStringLiteral("ملفات تم تحديثها :"), QStringLiteral("Files updated :")},
    {QStringLiteral("ملف/ملفات"), QStringLiteral("file(s)")},
    {QStringLiteral("حذف"), QStringLiteral("Delete")},
};

// Adds picture helpers to the backup window fixture: a choice of language, a target path, and a
// grab with layout checks.
class BackupPictures : public BackupWindowTest
{
protected:
    QString snapPath(const QString& name)
    {
        // An unset or empty TALLEX_SNAP_DIR sends the pictures to the test's own folder.
        const QString dirName = qEnvironmentVariable("TALLEX_SNAP_DIR");
        return (dirName.isEmpty() ? top.path() : dirName) + QLatin1Char('/') + name;
    }
    // Writes the language setting. For "E" it also loads the English texts from a writable copy of
    // the product's translation database. For "A" only the setting changes; both tests run "A"
    // first, so the Arabic pictures come before any English texts are loaded.
    void useLanguage(const QString& lang)
    {
        platform::SettingsStore(SettingsName)
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), lang);
        if (lang == QLatin1String("E")) {
            const QString db = top.path() + QStringLiteral("/ZELQUA.DRV");
            QFile::remove(db);
            // As an ASSERT inside a void helper, a failure here ends only this helper, not the
            // calling test.
            ASSERT_TRUE(QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"), db));
            QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
            {
                // The scoped block closes the connection before InitialLang reads the same file.
                // Deleting before inserting keeps exactly one row per Arabic text, even where the
                // product's copy already has one.
                auto cnn = platform::Connection::open(db);
                for (const auto& [ara, eng] : English) {
                    cnn->execute(QStringLiteral("DELETE FROM Lang WHERE Ara = ?"), {ara});
                    cnn->execute(QStringLiteral("INSERT INTO Lang (Ara, Eng) VALUES (?, ?)"), {ara, eng});
                }
            }
            ASSERT_TRUE(common::InitialLang(tools::context(), db));
        }
    }
    // A window grabbed and its layout checked; the picture must not be blank.
    void snap(platform::ui::Form* w, const QString& name)
    {
        // The grabbed file is read back as an image, so a grab that wrote nothing readable fails
        // here. Its width must exceed 300, and no two controls may overlap.
        const QString path = snapPath(name);
        ASSERT_TRUE(grabToPng(w, path)) << path.toStdString();
        const QImage img(path);
        ASSERT_FALSE(img.isNull());
        EXPECT_GT(img.width(), 300);
        testkit::expectNoOverlaps(*w);
    }
};

} // namespace

TEST_F(BackupPictures, TheBackupTabAndTheResultBoxInBothLanguages)
{
    // A file named like a container sits in the backup folder, so the restore list has an entry.
    // Its single byte content is never opened.
    addCompany(QStringLiteral("Company.mdb"));
    addCompany(QStringLiteral("YEAR2023.MDB"), true);
    ASSERT_TRUE(writeAll(backupDir() + QStringLiteral("2024_03_01.VQZ"), "x"));
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        SCOPED_TRACE(lang.toStdString());
        useLanguage(lang);
        tools::FrmBackup f(tools::context());
        // A fixed date keeps the pictures the same whichever day the test runs.
        f.today = [] { return QDate(2024, 3, 7); };
        f.load();
        f.txtPW1[0]->setText(QStringLiteral("abc"));
        // Deselecting row 1 makes the picture show both a selected and an unselected file.
        f.lstFiles[0]->setSelected(1, false);
        if (lang == QLatin1String("E")) {
            EXPECT_EQ(f.caption(), QStringLiteral("Backup"));
            EXPECT_FALSE(f.Label1[0]->rightToLeft());
        } else {
            EXPECT_TRUE(f.Label1[0]->rightToLeft());
        }
        snap(&f, QStringLiteral("FrmBackup_%1.png").arg(lang));
        // Tab 0 is pictured as the restore tab, then tab 1 is set back for the busy picture.
        f.SSTab1->setTab(0);
        snap(&f, QStringLiteral("FrmBackup_restore_%1.png").arg(lang));
        f.SSTab1->setTab(1);
        // The run's look: progress shown, the busy panel over the tabs.
        f.ProgressBar1->setVisible(true);
        f.ProgressBar1->setValue(50);
        f.lblStatus[0]->setVisible(true);
        f.lblStatus[0]->setCaption(QStringLiteral("Company.mdb"));
        f.ProgressBar2[0]->setVisible(true);
        f.ProgressBar2[0]->setValue(30);
        // The caption is passed through GetLangMsg here so that the English picture shows the
        // English text.
        f.lblZIP->setCaption(common::GetLangMsg(tools::context(), QStringLiteral("جاري ضغط الملفات...")));
        f.ProgressZIP->setValue(40);
        f.Frame3->setVisible(true);
        snap(&f, QStringLiteral("FrmBackup_busy_%1.png").arg(lang));

        tools::frmBackupInfo info(tools::context());
        info.load();
        info.Label2[0]->setCaption(QStringLiteral("2024_03_07.VQZ"));
        // Shows the counts "2 file(s)" and "1 file(s)" with the unit translated like the window's
        // other texts.
        info.Label2[1]->setCaption(QStringLiteral("2 ") +
                                   common::GetLangMsg(tools::context(), QStringLiteral("ملف/ملفات")));
        info.Label2[2]->setCaption(QStringLiteral("1 ") +
                                   common::GetLangMsg(tools::context(), QStringLiteral("ملف/ملفات")));
        snap(&info, QStringLiteral("frmBackupInfo_%1.png").arg(lang));
    }
}

TEST_F(BackupPictures, TheRestoreTabAndThePackageWindowInBothLanguages)
{
    // Only the bytes are kept: the container gets three rows from them, a normal and an archive
    // row under one name and one Arabic name.
    const QByteArray db = makeDatabase(tmpDir() + QStringLiteral("/d"), 30000);
    QFile::remove(tmpDir() + QStringLiteral("/d"));
    makeContainer(backupDir() + QStringLiteral("2024_03_07.VQZ"), {{false, QStringLiteral("COMPANY.MDB"), db},
                                                                   {true, QStringLiteral("COMPANY.MDB"), db},
                                                                   {false, QStringLiteral("شركة.MDB"), db}});
    // The data file the package window packs, in the data folder it is given as vFilePath.
    makeDatabase(dataDir() + QStringLiteral("data2004.mdb"), 30000);
    const QString out = top.path() + QStringLiteral("/out");
    QDir(top.path()).mkdir(QStringLiteral("out"));
    const common::FolderChooser saved = tools::folderChooser();
    // The chooser answers the out folder without a dialog. The saved one is put back after both
    // languages.
    tools::folderChooser() = [out](QWidget*, const QString&, const QString&) { return out; };
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        SCOPED_TRACE(lang.toStdString());
        useLanguage(lang);
        tools::FrmBackup f(tools::context());
        f.load();
        f.SSTab1->setTab(0);
        f.FileRestore->setListIndex(0);
        ASSERT_TRUE(f.OpenBackupFile(QStringLiteral("2024_03_07.VQZ")));
        f.lstFiles[1]->setSelected(1, true);
        f.ProgressBar1->setVisible(true);
        f.ProgressBar1->setValue(50);
        f.lblStatus[1]->setVisible(true);
        f.lblStatus[1]->setCaption(
            tools::backup::restoreStatusText(16384, 20000, QStringLiteral("COMPANY.MDB")));
        f.ProgressBar2[1]->setVisible(true);
        f.ProgressBar2[1]->setValue(81);
        if (lang == QLatin1String("E"))
            EXPECT_EQ(f.lstFiles[1]->list(1), QStringLiteral("COMPANY - Archive"));
        snap(&f, QStringLiteral("FrmBackup_restore_listed_%1.png").arg(lang));

        // Removing the earlier package means no replace question is asked. The queued OK answers
        // the "saved" box, and the click runs the whole run before returning, so a visible result
        // frame shows it succeeded.
        QFile::remove(out + QStringLiteral("/DATA2004.VQZ"));
        tools::FrmSendByEmail s(tools::context());
        s.vFile = QStringLiteral("data2004.mdb");
        s.vFilePath = dataDir();
        s.load();
        TestDriver::queueAnswer(vbOK);
        s.CmdStartBackup->fireClick();
        ASSERT_TRUE(s.Frame1->visible());
        if (lang == QLatin1String("E"))
            EXPECT_EQ(s.caption(), QStringLiteral("Prepare the file for sending by mail"));
        snap(&s, QStringLiteral("FrmSendByEmail_%1.png").arg(lang));
    }
    tools::folderChooser() = saved;
}
