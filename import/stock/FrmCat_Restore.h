// FrmCat_Restore: the stock importer window. The user opens the older stock edition's data file
// through a work copy, chooses an old branch and a target branch, and takes items, customers and
// suppliers over one at a time or all at once. The rules live in StockImporter; the window copies
// its boxes into it before an import and shows what it left.
#pragma once

#include "import/jet/old_file_handler.h"
#include "import/stock/stock_import.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <array>
#include <functional>
#include <memory>

namespace import::stock {

class FrmCat_Restore : public platform::ui::Form
{
    Q_OBJECT
public:
    // productFolder: where "TALLEX001.MDB" is looked for (the import context's product folder when
    // empty); workParent: where the private work-copy folder is made (the temporary folder when empty).
    explicit FrmCat_Restore(const QString& productFolder = {}, const QString& workParent = {});
    ~FrmCat_Restore() override;

    StockImporter& engine() { return m_engine; }
    import::jet::OldFileHandler& oldFile() { return *m_oldFile;
} int beeps() const
{
    return m_beeps;
}

// Shows the current old record through the current tab's view.
void ViewRec();
void SetRecordButtons(int mode);

// Controls outside the tabs.
platform::ui::Label* lblBranch;
platform::ui::ComboBox* CboBranch;
platform::ui::Label* lblOldFile;
platform::ui::TextBox* txtOldDBFile;
platform::ui::CommandButton* CmdDialog;
platform::ui::CommandButton* CmdOpenOldDB;
platform::ui::Label* lblOldBranch;
platform::ui::ComboBox* CboOldBranch;
platform::ui::CommandButton* CmdFilter;
platform::ui::SSTab* SSTab1;
std::array<platform::ui::Shape*, 2> ShapeOut{};
std::array<platform::ui::ProgressBar*, 2> ShapeIN{};
platform::ui::CommandButton* CmdImport;
platform::ui::CommandButton* CmdImportAll;
platform::ui::CommandButton* CmdStop;
platform::ui::CommandButton* Cmd_Exit;
platform::ui::CommandButton* Cmd_First;
platform::ui::CommandButton* Cmd_Pre;
platform::ui::CommandButton* Cmd_Next;
platform::ui::CommandButton* Cmd_Last;
platform::ui::Label* Lb_CurRec;

// Tab 0.
platform::ui::TextBox *TxtCategoryNo, *TxtAName, *TxtEName, *txtTasneef, *TxtAQuantity, *TxtIQuantity,
    *TxtRQuantity, *TxtRPoint, *TxtCostPrice, *TxtLocation;
platform::ui::ComboBox *CboClass, *CboUnit;
platform::ui::CheckBox *ChkClass, *ChkProvider;
std::array<platform::ui::TextBox*, 6> txtPrice{};
std::array<platform::ui::OptionButton*, 2> OptType{};
platform::ui::Frame* FraType;
std::array<platform::ui::Label*, 11> Label1{}; // 6, 7, 9 and 10 label the quantity boxes
// Tabs 1 and 2.
platform::ui::TextBox *txtCustomerNo, *txtCustomerName, *txtCustomerPerson, *txtCustomerAddress,
    *txtCustomerPhone, *txtCustomerFax;
platform::ui::CheckBox* ChkAddCustmAcc;
platform::ui::TextBox *txtProvNo, *TxtProvName, *txtProvPerson, *txtProvAddress, *txtProvPhone, *txtProvFax;
platform::ui::CheckBox* ChkAddProvAcc;
std::array<platform::ui::TextBox*, 2> txtAccCustomer{}, txtAccProvider{};
std::array<platform::ui::CommandButton*, 2> CmdAccCustmr{}, CmdAccProvdr{};
// Tabs 3 to 5 (filled by the document imports).
platform::ui::TextBox *TxtSalesNo, *TxtSalesDate, *TxtSalesName, *TxtSalesAmount, *TxtRSalesDate,
    *TxtRSalesName, *TxtRSalesAmount;
platform::ui::ComboBox* CboRSalesNo;
platform::ui::TextBox *txtBuyNo, *TxtBuyDate, *TxtBuyName, *TxtBuyAmount, *TxtRBuyDate, *TxtRBuyName,
    *TxtRBuyAmount;
platform::ui::ComboBox* CboRBuyNo;
std::array<platform::ui::ComboBox*, 3> CboCashier{};
std::array<platform::ui::Label*, 2> lblStartInvNo{};
std::array<platform::ui::TextBox*, 2> txtStartInvNo{};
std::array<platform::ui::CommandButton*, 2> CmdStartInvNo{};
platform::ui::TextBox *txtSndNo, *txtSndDate, *txtSndName, *txtSndMoney, *txtSndDetail, *txtSndType;
platform::ui::Label* lblSndType;
platform::ui::CheckBox* ChkAutoSND;

protected:
void onLoad() override;
void onUnload() override;
void onKeyDown(int& keyCode, int shift) override;

private:
void buildTabs();
void CboOldBranch_Click();
void SSTab1_Click();
void CboBranch_Click();
void CmdImport_Click();
void CmdFilter_Click();
void CmdStartInvNo_Click(int index);
void CmdImportAll_Click();
void Cmd_Exit_Click();
void CmdDialog_Click();
void CmdOpenOldDB_Click();
void CmdAcc_Click(bool customers, int index);
void OptType_Click();
void ChkClass_Click();
void ChkProvider_Click();
void navigate(int how);
void syncOldFile();
void closeOldFile();
// After a call of the handler that may convert: the window was closed meanwhile, and the handler
// is now dropped.
bool closedMeanwhile();
void runImport(const std::function<void()>& run);
void applyPendingFocus();
void runControls(bool running);
void setBar(int index, int width);
void toEngine();
void showItem();
void showInvoice(bool sales);
void showVoucher();
void showReturnBoxes(bool sales);
void showParty(bool customers);
void showClassList();
void fillCashierList(int index);
void beep();

StockImporter m_engine;
std::unique_ptr<import::jet::OldFileHandler> m_oldFile;
QString m_productFolder, m_workParent;
int m_beeps = 0;
bool m_syncing = false;
bool m_dropOldFile = false; // closed while the handler was busy
QString m_pendingFocus;
}; // namespace import::stock

// Shows the stock importer modally (the chooser's option 0).
void showStockImporter();

} // namespace import::stock
