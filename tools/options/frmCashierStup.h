// frmCashierStup: the cashier receipt's set-up (titles, printer, detail fields, copies and a font
// for each of the receipt's five line kinds), kept in the settings section "CashierSetting".
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QDate>
#include <functional>

namespace tools::options {

class frmCashierStup : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit frmCashierStup(common::LibraryContext& ctx);

    // Stores the titles, the printer, "ShowPaid", "Fields" and "Copies".
    void SaveReceiptSettings();
    // Puts the chosen font on the sample label (nothing when no listed font is chosen).
    void ShowSampleFont();
    // The clock the preview's sample date comes from (tests fix it).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // The controls, in the window's index order.
    platform::ui::Frame* Frame1;
    platform::ui::TextBox* txtTitle1;
    platform::ui::TextBox* txtTitle2;
    platform::ui::TextBox* txtTitle3;
    platform::ui::TextBox* txtTitle4;
    platform::ui::Frame* Frame2;
    platform::ui::CommandButton* CmdSave;
    platform::ui::CheckBox* ChkUndrLn;
    platform::ui::CheckBox* ChkItl;
    platform::ui::CheckBox* ChkBold;
    platform::ui::ComboBox* cboSize;
    platform::ui::ComboBox* cboFont;
    platform::ui::ComboBox* CboTitle;
    platform::ui::Label* lblSampleFont;
    platform::ui::ComboBox* cboFields;
    platform::ui::Frame* FramePaperSize0;
    platform::ui::ComboBox* CboPrinter;
    platform::ui::Label* lblPort;
    platform::ui::CheckBox* ChkPaid;
    platform::ui::TextBox* txtCopies;
    platform::ui::CommandButton* CmdPreView;
    platform::ui::CommandButton* cmdCancel;
    platform::ui::CommandButton* cmdOK;

protected:
    void onLoad() override;

private:
    void chooseLineKind();
    void saveFont();
    void showPort();
    // True when the font box shows one of its entries (a typed name that is not listed is none).
    bool fontChosen() const;
    QString defaultPrinterEntry() const;

    common::LibraryContext& m_ctx;
    std::function<QDate()> m_today;
    bool m_loading = false;
};

} // namespace tools::options
