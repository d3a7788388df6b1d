// FrmAcc_Restore: the window through which a branch's chart of accounts and its journal entries
// are taken over from a year file of the older accounting edition into one branch of the company
// data file. The procedures live in AccountImporter; the old file is opened through the importer's
// old-file handler.
#pragma once

#include "import/accounts/acc_import.h"
#include "import/jet/old_file_handler.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <memory>

namespace import::accounts {

class FrmAcc_Restore : public platform::ui::Form
{
    Q_OBJECT
public:
    // folderParent: where the window's private folder for the work copy is made (tests).
    explicit FrmAcc_Restore(const QString& folderParent = {});
    ~FrmAcc_Restore() override;

    // The window's values and procedures (OldDb, the old list, NewRs's branch, ImportAnswer).
    AccountImporter& importer() { return m_imp; }
    import::jet::OldFileHandler& oldFile() { return *m_oldFile;
}
    // The current row of the old list: -1 before its start, its size past its end.
    int position() const
{
    return m_pos;
}
int beeps() const
{
    return m_beeps;
}
// A journal import runs (CmdImportGaid reads "stop").
bool journalRunning() const;

void ViewRec();

platform::ui::Frame* Frame3;
platform::ui::ListBox* File1;
platform::ui::CommandButton* CmdDialog;
platform::ui::CommandButton* CmdOpenOldDB;
platform::ui::ComboBox* CboOldBranch;
platform::ui::ComboBox* CboBranch;
platform::ui::Frame* Frame7;
platform::ui::TextBox* txtAccNo;
platform::ui::TextBox* txtAccNameA;
platform::ui::TextBox* txtAccNameE;
platform::ui::TextBox* txtAccFather;
platform::ui::Label* Label2;
platform::ui::ComboBox* CboAccType;
platform::ui::CheckBox* ChkDebit;
platform::ui::CheckBox* ChkCredit;
platform::ui::TextBox* txtDebit;
platform::ui::TextBox* txtCredit;
platform::ui::TextBox* txtStartDebit;
platform::ui::TextBox* txtStartCredit;
platform::ui::TextBox* txtMaxDebit;
platform::ui::Frame* Frame1;
platform::ui::Label* lblGaidStatus;
platform::ui::ProgressBar* Bar1;
platform::ui::CommandButton* Cmd_First;
platform::ui::CommandButton* Cmd_Pre;
platform::ui::CommandButton* Cmd_Next;
platform::ui::CommandButton* Cmd_Last;
platform::ui::Label* Lb_CurRec;
platform::ui::CommandButton* CmdImport;
platform::ui::CommandButton* CmdImportAll;
platform::ui::CommandButton* CmdStop;
platform::ui::CommandButton* CmdImportGaid;
platform::ui::CommandButton* Cmd_Exit;

protected:
void onLoad() override;
void onKeyDown(int& keyCode, int shift) override;
void onUnload() override;

private:
void SetMode(int mode);
void ClearRec();
void setNavigation(bool on);
void setNavigationPictures(bool rightToLeft);
AccountBoxes fields() const;
void syncOldFile();
void refillFile1();
void CboOldBranch_Click();
void CboBranch_Click();
void CmdDialog_Click();
void CmdOpenOldDB_Click();
void CmdImport_Click();
void CmdImportAll_Click();
void CmdImportGaid_Click();
void Cmd_Exit_Click();
void showProgress(int i, int n);
void setRunControls(bool enabled);

AccountImporter m_imp;
std::unique_ptr<import::jet::OldFileHandler> m_oldFile;
int m_pos = -1;
int m_beeps = 0;
bool m_fillingBranches = false;
bool m_journal = false; // a journal import runs
};                      // namespace import::accounts

// Shows the window modally (the chooser's opener of the older accounting edition).
void showAccountsImporter();

} // namespace import::accounts
