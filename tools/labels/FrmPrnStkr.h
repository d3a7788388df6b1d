// FrmPrnStkr: the price label window. It turns the label queue into its item list, shows the
// current item on the label design, keeps the layout (label layout model, elements, barcode) and
// saves and loads it in the user's settings.
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "tools/labels/barcode_element.h"
#include "tools/labels/label_layout.h"
#include "tools/labels/label_printer.h"

#include <QFont>
#include <QHash>
#include <array>
#include <functional>

namespace tools::labels {

// The font dialog: shows the font and answers whether the user took one (false: cancelled).
using FontChooser = std::function<bool(QFont& font, QWidget* parent)>;
// Replaces the font dialog (tests); an empty chooser restores QFontDialog.
void setFontChooser(FontChooser chooser);

// The printer dialog: starts at printer and answers whether the user took one (false: cancelled),
// with the chosen printer's name and its paper in twips.
using PrinterChooser = std::function<bool(QString& printer, QSizeF& paperTwips, QWidget* parent)>;
// Replaces the printer dialog (tests); an empty chooser restores QPrintDialog.
void setPrinterChooser(PrinterChooser chooser);

class FrmPrnStkr : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit FrmPrnStkr(const common::LibraryContext& ctx, QWidget* parent = nullptr);

    using Label = platform::ui::Label;
    using TextBox = platform::ui::TextBox;

    // The layout model behind the boxes of the settings tab.
    LabelLayout& model() { return m_model; }

    platform::ui::SSTab* SSTab1;
    platform::ui::ListBox* lstCatg;
    platform::ui::ListBox* List1;
    platform::ui::ComboBox* CboCurrncy;
    platform::ui::ComboBox* CboAlign;
    platform::ui::ComboBox* CmbBarcode;
    TextBox* txtCurncy;
    TextBox* txtFldText;
    platform::ui::CheckBox* chkText;
    platform::ui::CheckBox* ChkHideBrdr;
    TextBox* SizeW;
    TextBox* SizeH;
    TextBox* TxtMargLCm;
    TextBox* TxtMargTCm;
    TextBox* TxtStkrWCm;
    TextBox* TxtStkrHCm;
    TextBox* TxtStep;
    Label* TXtCount;
    Label* LblPages;
    Label* TxtStkrInRow;
    Label* LblPageAllowStkr;
    Label* lblRows;
    Label* lblPrinter;
    Label* lblStatus;
    platform::ui::PictureBox* Picture1;
    platform::ui::PictureBox* Pic1;
    platform::ui::PictureBox* Pic2;
    // Design elements in element-number order 1..6 (company, title, item number, price, fixed
    // text, group) and their print twins.
    Label* lblCompany1;
    Label* LblTitle1;
    Label* LblItemNo1;
    Label* LblPrice1;
    Label* lblText1;
    Label* lblGroup1;
    Label* lblCompany2;
    Label* LblTitle2;
    Label* LblItemNo2;
    Label* LblPrice2;
    Label* lblText2;
    Label* lblGroup2;
    Label* lblBorder1;
    Label* lblBorder2;
    BarcodeElement* Barcode1;
    BarcodeElement* Barcode2;
    platform::ui::CustomControl* Barcode1Control;
    platform::ui::CustomControl* Barcode2Control;
    std::array<platform::ui::CommandButton*, 4> CmdMoveSTKR;
    std::array<platform::ui::CommandButton*, 6> CmdMoveBR;
    platform::ui::CommandButton* Cmd_Print;
    platform::ui::CommandButton* Cmd_Save;
    platform::ui::CommandButton* Cmd_Exit;
    platform::ui::CommandButton* cmdDefault;
    platform::ui::CommandButton* CmdPrinter;
    platform::ui::CommandButton* CmdStop;
    platform::ui::Menu* MnuFont;
    std::array<platform::ui::Menu*, 10> MenuFont;
    std::array<platform::ui::Menu*, 3> MnuAlign;

    // The element list's elements, entry 0..5.
    platform::ui::Control* listElement(int entry) const;
    // The design text elements in save order: company, title, item number, price, group, text.
    QList<Label*> savedElements() const;
    int16_t charSet(const Label* element) const { return m_charSet.value(element, 178); }
    void setCharSet(const Label* element, int16_t set) { m_charSet[element] = set; }
    // The element whose number the element menu's tag holds.
    Label* menuElement() const;

    // Public operations.
    void SetAlignment() {}
    void SetTxtWidth(Label*) {}
    void ReadData();
    float CalcPages() { return m_model.CalcPages(); }
    void FillBarcodeTypes();
    void SaveX(int16_t n);
    void SaveLBl(Label* element, int16_t n);
    void LoadX(int16_t n);
    void LoadLBl(Label* element, int16_t n);
    void ApplyFont(Label* element, QFont& dialogFont, bool toElement);

    // Handlers reachable by tests as the user's actions.
    void lstCatg_Click();
    void lstCatg_ItemCheck(int item);
    void CmdMoveSTKR_Click(int index);
    void CmdMoveBR_Click(int index);
    void MenuFont_Click(int index);
    void MnuAlign_Click(int index);
    void CboAlign_Click();
    void chkText_Click();
    void cmdDefault_Click();
    void RestoreStatusHint();
    QString hintText() const { return m_hintText; }

    // Printing.
    void Cmd_Print_Click();
    void CmdStop_Click();
    void CmdPrinter_Click();
    void CopyProperities();
    void ApplyTXT(Label* twin);
    void ApplyPIc(BarcodeElement* twin);
    void PrintOneStkrInPage();
    void DrowPic2();
    bool StopPrinting = false;
    int beeps() const { return m_beeps; }
    bool printing() const { return m_printing; }
    // The printer the runs print on (the default printer until the set-up dialog chooses another).
    QString printerName() const { return m_printerName; }
    void setPrinterName(const QString& name) { m_printerName = name; }
    // The printer of the run in progress (null between runs).
    LabelPrinter* labelPrinter() const { return m_printer.get(); }
    // Called when a run lets pending window events be handled (tests act here as the user would).
    std::function<void()> onPendingEvents;

protected:
    void onLoad() override;
    void onKeyDown(int& keyCode, int shift) override;
    void onQueryUnload(bool& cancel, bool closing) override;

private:
    Label* addElement(const char* name, platform::ui::PictureBox* in);
    void fitBorder();
    void fitToText(Label* element);
    void ShowElementMenu(Label* element);
    void wireElement(Label* element, const QString& number);
    void mirrorBox(Box box, const QString& text);
    void setTick(platform::ui::ListBox* list, int entry, bool on);

    const common::LibraryContext& m_ctx;
    LabelLayout m_model;
    QHash<const Label*, int16_t> m_charSet;
    QHash<Box, TextBox*> m_boxes;
    QHash<Box, Label*> m_statics;
    QList<bool> m_catgTicks; // the ticks of lstCatg as last seen, to tell a tick from other changes
    bool m_syncing = false;
    bool m_dragLabel = false;
    bool m_dragBarcode = false;
    double m_dragX = 0;
    double m_dragY = 0;
    QString m_hintText;
    QString m_printerName;
    bool m_printing = false;
    int m_beeps = 0;
    std::unique_ptr<LabelPrinter> m_printer;

    void doEvents();
    bool runStep(const std::function<void()>& step);
    void placeTwins(double dx, double dy);
    void printLabel();
    double offset(Box margin, float reduce);
};

} // namespace tools::labels
