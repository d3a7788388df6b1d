// FrmOptions: the options dialog. Per-user settings of section "Setting", the company row of
// SysInfo and the logo, on five pages; the printers with their ports, the controls that follow a
// check box, and the actions that store at once (backup folder, margins, logo deletion, quantity
// conversion) or open other windows and programs.
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QColor>
#include <QMap>
#include <QSet>
#include <functional>
#include <memory>

namespace platform {
class Recordset;
}

namespace tools::options {

class FrmOptions : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit FrmOptions(common::LibraryContext& ctx);
    ~FrmOptions() override;

    // Whether the user may save; set before the dialog loads.
    bool CmdOkEnabled = true;

    // A file-open chooser: filter, starting folder, file name; answers the chosen path or "".
    using FileChooser =
        std::function<QString(const QString& filter, const QString& folder, const QString& name)>;
    // The choosers the sound and logo buttons use (the desktop's unless a test sets one).
    static FileChooser& fileChooser();

    // OK's saving; answers false (the failure shown, the dialog kept open) when a write failed.
    bool SaveOptions();
    // CmdSaveLogo: stores the shown picture into Logo1.
    bool SaveLogo();

    // Page 0
    platform::ui::SSTab* SSTab2;
    platform::ui::Frame* Frame11;
    platform::ui::TextBox *txtName, *txtAddress, *txtName_E, *txtAddress_E, *txtPhone, *txtFax;
    platform::ui::Label* Label5;
    platform::ui::ComboBox* CboCalendar;
    platform::ui::CheckBox* ChkChangeDate;
    platform::ui::Frame* Frame4;
    platform::ui::TextBox* TxtCurrency[4];
    platform::ui::Frame* Frame7;
    platform::ui::PictureBox *PicLogo, *PicTmpLogo;
    platform::ui::CommandButton *CmdLoadLogo, *CmdDelLogo, *CmdSaveLogo;
    platform::ui::CheckBox* ChkHideLogo;
    platform::ui::Frame* Frame3;
    platform::ui::CheckBox *ChkCatgAdd, *ChkCatgDel, *ChkCatgEdit, *ChkCatgAutoNo;
    platform::ui::Frame* FramePaperSize3;
    platform::ui::ComboBox* CboDecimal;
    platform::ui::CheckBox* chkThousand;
    // Page 1
    platform::ui::Frame* Frame5;
    platform::ui::CheckBox *ChkBarCode, *ChkShowInvPaid, *chkTitle, *ChkPrnDiscount, *ChkAddHideCol,
        *ChkNoSaleIfZero, *ChkFixPrice, *chkFixInvSale, *ChkMobile, *ChkCashrShowDscnt, *chkDueInv;
    platform::ui::OptionButton* OptCashrDscnt[2];
    platform::ui::TextBox *txtDueValue, *txtReSale;
    platform::ui::ComboBox* CboDueDate;
    platform::ui::CommandButton* CmdDueInv;
    // Page 2
    platform::ui::Frame* FramePrinters[4];
    platform::ui::ComboBox* CboPrinter[3];
    platform::ui::Label* lblPort[3];
    platform::ui::CommandButton* CmdMargin[3];
    platform::ui::CheckBox *ChkDrawInv, *ChkDrawVoucher, *ChkTrans2Inv, *ChkCashierPrnt;
    platform::ui::OptionButton* OptInvSize[2];
    platform::ui::CommandButton* CmdCashierSetup;
    // Page 3
    platform::ui::Frame* Frame2;
    platform::ui::CheckBox *ChkCreateGaid, *ChkAutoDone, *ChkGaidDetail, *ChkGais_S;
    platform::ui::OptionButton* OptAutoGaid[2];
    platform::ui::TextBox* txtAutoGaidLines;
    platform::ui::ComboBox* CboGaidType;
    platform::ui::CheckBox *ChkStatmnt, *ChkStmnt1, *ChkShowNoPost;
    // Page 4
    platform::ui::Frame* Frame31;
    platform::ui::CheckBox *ChkBackup, *ChkRepar, *chkHideToolTip;
    platform::ui::ComboBox *CboBackup, *CboBackGrd;
    platform::ui::TextBox *txtBackupPath, *txtSaveWave;
    platform::ui::CommandButton *CmdDialog, *CmdHidePrice, *CmdConvertQtyType, *CmdCustmrSCR, *CmdSaveWave;
    platform::ui::CommandButton* CmdImport[2];
    platform::ui::PictureBox *frameDataCbo, *Picture1;
    platform::ui::Image *ImgDataCbo, *ImgBK;
    platform::ui::Label* lblDataCbo;
    platform::ui::ListBox* File1;
    // On the window
    platform::ui::CheckBox *Check3, *ChkFont;
    platform::ui::CommandButton *cmdOK, *cmdCancel;

protected:
    void onLoad() override;
    void onUnload() override;
    void onKeyDown(int& keyCode, int shift) override;

private:
    void buildPage0();
    void buildPage1();
    void buildPage2();
    void buildPage3();
    void buildPage4();
    void bindColumns();
    void wireActions();

    void FillPrinterLists();
    void showPort(int i);
    void followBackup();
    void followCashier();
    void followCashrDscnt();
    void followCreateGaid();
    void followDueInv();
    void followHint();
    void showBackground(bool dropDown);

    // Actions that act at once.
    void chooseBackupFolder();
    void loadLogo();
    void deleteLogo();
    void editMargins(int i);
    void editDueDates();
    void convertQuantities();
    void startCustomerDisplay();
    void startImport();
    void chooseSoundFile();

    bool quantityNeedsConversion() const;
    QString langMsg(const QString& text) const;
    // Refuses a typed number that its column cannot hold, naming its box and turning to it; true
    // when every number may be stored.
    bool numbersFit(const QMap<QString, QString>& shown);
    void put(const QString& key, const QString& value);
    // Saves PicLogo's picture into column through a private temporary file.
    void storeLogo(const QString& column);

    struct Binding
    {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };

    common::LibraryContext& m_ctx;
    std::unique_ptr<platform::Recordset> m_rs;
    QMap<QString, Binding> m_columns;
    QSet<QString> m_loadedColumns;
    QMap<QString, QString> m_loadedShown; // the company columns' values as loading showed them
    QSet<QString> m_loadedKeys;
    QStringList m_installed;
    QColor m_hintBack;
};

} // namespace tools::options
