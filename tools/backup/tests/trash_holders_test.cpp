// The private folders in which restores make the trash's copy of a replaced file: a backup of the
// data folder removes those that killed restores left there, and leaves a live run's.
#include "window_fixture.h"

#include "platform/data/file_lock.h"

using namespace backuptest;

TEST_F(BackupWindowTest, ABackupRemovesTheTrashCopiesThatKilledRestoresLeftInTheDataFolder)
{
    const QString a = addCompany(QStringLiteral("A.MDB"));
    const QByteArray company = readAll(a);
    // A killed restore's folder (its mark no longer held, a whole copy inside), one whose run never
    // got to its mark, and one that a restore still going holds.
    const QString stale = dataDir() + QStringLiteral(".~trash-k1LLed");
    const QString unmarked = dataDir() + QStringLiteral(".~trash-NoMark");
    const QString live = dataDir() + QStringLiteral(".~trash-Live42");
    for (const QString& folder : {stale, unmarked, live}) {
        QDir().mkpath(folder);
        ASSERT_TRUE(writeAll(folder + QStringLiteral("/A.MDB"), company));
    }
    ASSERT_TRUE(writeAll(stale + QStringLiteral("/.held"), {}));
    ASSERT_TRUE(writeAll(live + QStringLiteral("/.held"), {}));
    const auto hold = platform::FileInUseLock::tryAcquire(live + QStringLiteral("/.held"),
                                                          platform::FileInUseLock::Mode::Shared);
    ASSERT_TRUE(hold);

    runBackup([](tools::FrmBackup& f) { f.cboBackupFile->setText(QStringLiteral("ALL")); },
              [](tools::frmBackupInfo&) {});
    EXPECT_EQ(backupFolderFiles(), QStringList{QStringLiteral("ALL.VQZ")});
    EXPECT_EQ(QDir(dataDir()).entryList({QStringLiteral(".~trash-*")}, QDir::Dirs | QDir::Hidden),
              QStringList{QStringLiteral(".~trash-Live42")});
    EXPECT_EQ(readAll(live + QStringLiteral("/A.MDB")), company);
    // The company file itself was only read.
    EXPECT_TRUE(QFileInfo::exists(a));
}
