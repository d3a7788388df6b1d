// FrmWizBranch: the wizard's page for the company's first branch. Next saves the branch, gives the
// built-in user "Supervisor" its right, copies the chosen chart of accounts into it, sets the
// branch's credit and debit accounts and shows the cash-box page.
#pragma once

#include "setup/wizard/WizardPage.h"

#include <functional>

namespace setup {

class FrmWizBranch : public WizardPage
{
    Q_OBJECT
public:
    explicit FrmWizBranch(QWidget* parent = nullptr);
    ~FrmWizBranch() override;

    // Copies the chosen chart of accounts into the branch's CardAcc rows, then rebuilds the
    // branch's sub-card lists for the new IDs.
    void CopyChartOfAccounts(int32_t branchId);
    void ClearBranchFields();
    void LockChartChoice();

    // The chart-source entries, translated.
    static QString noChartText();
    static QString defaultChartText();
    static QString externalFileText();

    platform::ui::TextBox* txtfNo;
    platform::ui::TextBox* txtAName;
    platform::ui::TextBox* txtEName;
    platform::ui::TextBox* txtAPerson;
    platform::ui::TextBox* txtEPerson;
    platform::ui::TextBox* txtPhone;
    platform::ui::TextBox* txtFax;
    platform::ui::TextBox* txtAAddress;
    platform::ui::TextBox* txtEAddress;
    platform::ui::Label* lblfNo;
    platform::ui::Label* lblAName;
    platform::ui::Label* lblEName;
    platform::ui::Label* lblAPerson;
    platform::ui::Label* lblEPerson;
    platform::ui::Label* lblPhone;
    platform::ui::Label* lblFax;
    platform::ui::Label* lblAAddress;
    platform::ui::Label* lblEAddress;
    platform::ui::ComboBox* CboBranchACC;
    platform::ui::Label* lblAcc;
    platform::ui::ComboBox* CboFiles;
    platform::ui::Label* lblFiles; // the files' label ("Label2" names the banner's title here)
    platform::ui::Label* lblStatus;
    platform::ui::CommandButton* Cmd_Add;

    // The mode: "Add" while a new branch is being entered, "" otherwise.
    const QString& mode() const { return m_mode; }
    // The branch the boxes show (0 while a new one is entered).
    int32_t currentBranchId() const { return m_branchId; }

protected:
    void pageLoad() override;
    void nextStep() override;

private:
    void addBranch();
    void chartChoiceChanged();
    void showBranch(int32_t id);
    // Runs one step of the copy; a failure asks Abort, Retry or Ignore. False on Ignore; Abort
    // throws ChartCopyAborted.
    bool copyStep(const std::function<void()>& f);

    QString m_mode;
    int32_t m_branchId = 0;
};

// The one branch page of the library, created on first use.
FrmWizBranch& wizBranchPage();

// Tests: called by the chart copy before each step ("source", then for each row "field:<column>"
// and "save"), with the row's position (0 before the rows). A throw there fails that step.
std::function<void(const QString& step, int row)>& chartCopyHook();

// Makes the branch page follow the start page, and the cash-box page the branch page, unless
// other pages are registered there.
void registerBranchPage();

} // namespace setup
