// FrmBackup: the backup window (backup tab and restore tab) with its backup run and its
// automatic mode, and frmBackupInfo, the result box of a run.
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "tools/backup/vqz_container.h"

#include <QDate>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Connection;
}

namespace tools {

// The result box of a backup run: the container's name and the counts of new and updated files.
class frmBackupInfo : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit frmBackupInfo(const common::LibraryContext& ctx, QWidget* parent = nullptr);

    platform::ui::Label* Label1[3];
    platform::ui::Label* Label2[3];
    platform::ui::CommandButton* cmdOK;

protected:
    void onLoad() override;

private:
    const common::LibraryContext& m_ctx;
};

class FrmBackup : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit FrmBackup(common::LibraryContext& ctx, QWidget* parent = nullptr);
    ~FrmBackup() override;

    // Set by ShowBackup before the window is shown: make one backup without the user and close.
    bool vAutoBackup = false;

    // The compaction test of a data file before it is stored: True = store it. A damaged file is
    // not compacted and is stored as it is (it may be the user's last copy of the data), which
    // StoreFile then tells. A file that cannot be compacted for another reason (in use) is the
    // user's choice: Yes stores it as it is.
    bool IsDBfileOK(const QString& vFile);
    // A data file's archive mark: -1, 0, or 2 when it cannot be read.
    int16_t Is_File_Archive(const QString& vFile);

    // --- controls, outside the tabs ---
    platform::ui::Label* Label2;
    platform::ui::SSTab* SSTab1;
    platform::ui::CommandButton* CmdExit;
    platform::ui::ProgressBar* ProgressBar1;
    platform::ui::Frame* Frame3; // busy panel while a container is packed or unpacked
    platform::ui::Label* lblZIP;
    platform::ui::ProgressBar* ProgressZIP; // bytes packed or unpacked, under lblZIP

    // --- restore tab (0) ---
    platform::ui::Frame* Frame2;
    platform::ui::TextBox* txtRestoreFrom;
    platform::ui::ListBox* FileRestore;
    platform::ui::CommandButton* CmdOpen;
    platform::ui::TextBox* txtFilesPath;
    platform::ui::CommandButton* CmdStartRestore;

    // --- backup tab (1) ---
    platform::ui::Frame* Frame1;
    platform::ui::TextBox* txtBackupTo;
    platform::ui::ComboBox* cboBackupFile;
    platform::ui::CommandButton* CmdDel;
    platform::ui::CheckBox* ChkHideArchive;
    platform::ui::CommandButton* CmdStartBackup;

    // --- control arrays ---
    platform::ui::Label* Label1[10];            // 0-4 backup tab, 5-9 restore tab
    platform::ui::CommandButton* CmdDialogB[3]; // backup folder, restore folder, data folder
    platform::ui::TextBox* txtPW1[3];           // password, confirmation, restore password
    platform::ui::ListBox* lstFiles[2];
    platform::ui::ListBox* lstFileName[2]; // hidden: the files' names as on disk, ItemData = archive flag
    platform::ui::ProgressBar* ProgressBar2[2];
    platform::ui::Label* lblStatus[2];

    // The compression component of the window.
    backup::ZlibTool ZlibTool1;

    // Counts of the current run.
    int32_t vNewFilesCount = 0;
    int32_t vUpdatedFilesCount = 0;
    bool vStopRequested = false;

    // The day the proposed container name is made of (tests set it).
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // The listing helpers of the two tabs.
    void FillDataFiles(const QString& vFolder);
    void FillBackupFiles(platform::ui::ComboBox* cbo, const QString& vFolder, const QString& vPattern);
    // The name on disk of the container that cbo's entry (or typed text) names.
    QString containerFileName(const QString& shown) const;
    // Points FileRestore at txtRestoreFrom and reads it afresh.
    void refreshFileRestore();

    // The restore tab: lists a container's files after its password check (true = listed), and
    // writes one stored file into a folder.
    bool OpenBackupFile(const QString& vFileName);
    void ExtractFile(const QString& vWorkCopy, const QString& vTargetFolder, const QString& vFileName,
                     bool vIsArchive);

    // Whether a backup or restore run is in progress.
    bool runActive() const { return m_runActive; }

protected:
    void onLoad() override;
    void onActivate() override;
    void onQueryUnload(bool& cancel, bool closing) override;

private:
    // The backup run and its parts.
    void CmdStartBackup_Click();
    bool CheckBackupPassword(const QString& vWorkCopy);
    bool StoreFile(const QString& vWorkCopy, const QString& vFolder, const QString& vFileName,
                   bool vIsArchive);
    QString passwordInUse();
    void resetRun();
    void commonEnd();
    bool packOrUnpack(bool pack, const QString& input, const QString& output);
    // The box of a failed pack or unpack: the heading, then what failed and why.
    void packFailureBox(const QString& heading);
    // The box text of a failed step on `path`, in the interface's language where the words are ours.
    QString failureText(const QString& path, const platform::Error& e) const;
    // The container a working copy was unpacked from (the user knows that one); the copy itself
    // when it was not unpacked.
    QString containerOf(const QString& workCopy) const;
    void copyTemplate(const QString& workCopy);
    // Runs a step of the run; an error shows the Retry/Cancel box. False when cancelled.
    bool attempt(const QString& target, const std::function<void()>& step);

    void CmdOpen_Click();
    void CmdStartRestore_Click();
    void FileRestore_Click();
    void CmdExit_Click();
    void CmdDel_Click();
    void CmdDialogB_Click(int index);
    void SSTab1_Click(int previousTab);
    void keepTen();

    QString msg(const QString& text) const;
    int rtl() const;
    // Runs a listing step with the listing error box; false when the listing is to end.
    bool listingStep(const std::function<void()>& step);

    common::LibraryContext& m_ctx;
    std::shared_ptr<platform::Connection> vBackupCnn;
    QStringList m_backupDiskNames; // cboBackupFile's entries as named on disk
    bool m_runActive = false;
    void setRestoreInputsEnabled(bool on);
    bool m_passwordTakenOver = false;
    bool m_damagedInHand = false; // IsDBfileOK found the file in hand damaged: stored uncompacted
    QString m_containerPW;                // TB2.fPW of the container being added to
    std::optional<QString> m_recordInUse; // the fPW the run writes, made once per run
};

// ShowBackup: sets vAutoBackup and shows the window modally.
void ShowBackup(common::LibraryContext& ctx, bool AutoBAckup);

} // namespace tools
