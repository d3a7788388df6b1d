// FrmPrnStkr: the label window's controls, opening, item list, saved layouts and editing.
#include "tools/labels/FrmPrnStkr.h"

#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "common/system_services.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/recordset.h"
#include "platform/store/settings_store.h"
#include "platform/sys/printers.h"
#include "platform/ui/message_box.h"
#include "platform/ui/twips.h"
#include "tools/labels/stkr_queue.h"

#include <algorithm>
#include <QFontDialog>
#include <QFontMetrics>
#include <QListWidget>

namespace tools::labels {

using namespace platform::ui;

namespace {

// The help topic that F1 opens in onKeyDown.
constexpr int HelpTopic = 130;

// A function-local static, so a chooser set by setFontChooser stays for every later chooseFont
// call. It starts empty, which makes chooseFont fall back to QFontDialog.
FontChooser& fontChooser()
{
    static FontChooser chooser;
    return chooser;
}

// Returns whether a font was picked. With a chooser installed, its result decides, and it may edit
// font in place. Otherwise the font dialog runs, and font changes only when the dialog is
// accepted.
bool chooseFont(QFont& font, QWidget* parent)
{
    if (fontChooser()) return fontChooser()(font, parent);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (ok) font = chosen;
    return ok;
}

// The window's texts are written in Arabic and passed through GetLangMsg, which gives the text for
// the current language.
QString msg(const common::LibraryContext& ctx, const char* text)
{
    return common::GetLangMsg(ctx, QString::fromUtf8(text));
}

// Writes booleans as "True"/"False". LoadLBl and LoadX read them back with CBool.
QString boolText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// A stored number read strictly: text that is no number fails (error 13), as a type mismatch.
float storedSingle(const QString& text)
{
    // The float narrowing matches the single-precision values that singleText writes when saving,
    // so a saved size reads back unchanged.
    return static_cast<float>(platform::CDbl(platform::Variant(text)));
}

} // namespace

// Replaces the font dialog used by the element menu. Passing an empty chooser brings the dialog
// back.
void setFontChooser(FontChooser chooser)
{
    fontChooser() = std::move(chooser);
}

// Builds every control in twips and wires its events; no data is read here, onLoad does that. The
// client area is 11340 by 7215 twips: tabs on the left, the design area on the right, buttons
// along the bottom.
FrmPrnStkr::FrmPrnStkr(const common::LibraryContext& ctx, QWidget* parent)
    : Form(QStringLiteral("FrmPrnStkr"), parent), m_ctx(ctx)
{
    setBorderStyle(bsFixedDialog);
    setClientSize(11340, 7215);
    setCaption(QStringLiteral("طباعة الاستكر"));
    setRightToLeft(true);
    setKeyPreview(true);

    // Local builders for the many plain controls. Every text box is 315 twips high, and a maxLen
    // of 0 sets no length limit.
    auto label = [this](const char* name, Container in, double l, double t, double w, double h,
                        const char* caption, int align = 1) {
        auto* c = add<Label>(QString::fromLatin1(name), in);
        c->move(l, t, w, h);
        c->setCaption(QString::fromUtf8(caption));
        c->setRightToLeft(true);
        c->setAlignment(align);
        return c;
    };
    auto frame = [this](const char* name, Container in, double l, double t, double w, double h,
                        const char* caption) {
        auto* f = add<Frame>(QString::fromLatin1(name), in);
        f->move(l, t, w, h);
        f->setCaption(QString::fromUtf8(caption));
        f->setRightToLeft(true);
        return f;
    };
    auto box = [this](const char* name, Container in, double l, double t, double w, int maxLen) {
        auto* b = add<TextBox>(QString::fromLatin1(name), in);
        b->move(l, t, w, 315);
        b->setAlignment(1);
        if (maxLen > 0) b->setMaxLength(maxLen);
        return b;
    };
    auto button = [this](const char* name, Container in, double l, double t, double w, double h,
                         const char* caption) {
        auto* b = add<CommandButton>(QString::fromLatin1(name), in);
        b->move(l, t, w, h);
        b->setCaption(QString::fromUtf8(caption));
        b->setRightToLeft(true);
        return b;
    };

    // Two tabs: page 0 holds the item list, currency and fixed text; page 1 holds sizes, margins,
    // counters and element settings.
    SSTab1 = add<SSTab>(QStringLiteral("SSTab1"), Container{}, 2);
    SSTab1->move(120, 120, 4800, 6000);
    SSTab1->setTabCaption(0, QStringLiteral("الأصناف"));
    SSTab1->setTabCaption(1, QStringLiteral("إعدادات"));

    const Container items = SSTab1->page(0);
    const Container setup = SSTab1->page(1);

    // The items tab.
    auto* fraCatg = frame("Frame1", items, 120, 420, 4560, 3300, "الأصناف :");
    // Its entries carry tick states, which the itemChanged handler further down watches.
    lstCatg = add<ListBox>(QStringLiteral("lstCatg"), fraCatg, false, true);
    lstCatg->move(120, 300, 4320, 2880);
    auto* fraCur = frame("Frame2", items, 120, 3800, 4560, 860, "رمز العمله :");
    txtCurncy = box("txtCurncy", fraCur, 2880, 360, 1560, 10);
    txtCurncy->setRightToLeft(true);
    CboCurrncy = add<ComboBox>(QStringLiteral("CboCurrncy"), fraCur, ComboBox::DropDownList);
    CboCurrncy->move(120, 360, 2640, 315);
    auto* fraText = frame("Frame3", items, 120, 4760, 4560, 1100, "حقل ثابت :");
    chkText = add<CheckBox>(QStringLiteral("chkText"), fraText);
    chkText->move(120, 300, 4320, 285);
    chkText->setCaption(QStringLiteral("إدراج حقل نص ثابت في الملصق ."));
    chkText->setRightToLeft(true);
    chkText->setAlignment(1);
    chkText->setValue(1);
    txtFldText = box("txtFldText", fraText, 2400, 660, 2040, 10);
    txtFldText->setRightToLeft(true);

    // The settings tab.
    auto* fraLabel = frame("Frame4", setup, 2640, 400, 2040, 1150, "الملصق :");
    TxtStkrWCm = box("TxtStkrWCm", fraLabel, 1140, 780, 800, 5);
    TxtStkrHCm = box("TxtStkrHCm", fraLabel, 120, 780, 800, 5);
    // Buttons 0 and 1 sit above the label-width box (left 1140) and buttons 2 and 3 above the
    // label-height box (left 120). The index is passed unchanged to m_model.resizeLabel.
    const char* plusMinus[] = {"+", "-", "+", "-"};
    const double stkrLeft[] = {1140, 1540, 120, 520};
    for (int i = 0; i < 4; ++i) {
        CmdMoveSTKR[i] = addItem<CommandButton>(QStringLiteral("CmdMoveSTKR"), i, fraLabel);
        CmdMoveSTKR[i]->move(stkrLeft[i], 360, 400, 360);
        CmdMoveSTKR[i]->setCaption(QString::fromLatin1(plusMinus[i]));
        CmdMoveSTKR[i]->onClick = [this, i] { CmdMoveSTKR_Click(i); };
    }
    auto* fraBar = frame("Frame5", setup, 120, 400, 2400, 1150, "الباركود :");
    const char* barCaptions[] = {"+", "-", "+", "-", "↕", "↔"};
    for (int i = 0; i < 6; ++i) {
        CmdMoveBR[i] = addItem<CommandButton>(QStringLiteral("CmdMoveBR"), i, fraBar);
        // A 3 by 2 grid: column i % 3 and row i / 3, so button 4 lands at left 880, top 730.
        // CmdMoveBR_Click reads the indices as: 0/1 width ±, 2/3 height ±, 4 centre vertically, 5
        // centre horizontally.
        CmdMoveBR[i]->move(120 + (i % 3) * 760, 330 + (i / 3) * 400, 640, 360);
        CmdMoveBR[i]->setCaption(QString::fromUtf8(barCaptions[i]));
        CmdMoveBR[i]->onClick = [this, i] { CmdMoveBR_Click(i); };
    }
    auto* fraStep = frame("Frame6", setup, 2640, 1600, 2040, 620, "مقدار تحريك الكائن:");
    TxtStep = box("TxtStep", fraStep, 120, 250, 900, 3);
    auto* fraMarg = frame("Frame7", setup, 120, 1600, 2400, 1100, "هوامش الورقة :");
    label("Label1", fraMarg, 1140, 330, 1140, 285, "يسار :");
    TxtMargLCm = box("TxtMargLCm", fraMarg, 120, 300, 900, 4);
    label("Label2", fraMarg, 1140, 710, 1140, 285, "أعلى  :");
    TxtMargTCm = box("TxtMargTCm", fraMarg, 120, 680, 900, 4);
    auto* fraPage = frame("Frame8", setup, 2640, 2270, 2040, 1420, "مقاس الورقة : ");
    label("Label3", fraPage, 1020, 330, 900, 285, "العرض :");
    SizeW = box("SizeW", fraPage, 120, 300, 820, 4);
    SizeW->setLocked(true);
    label("Label4", fraPage, 1020, 710, 900, 285, "الطول :");
    SizeH = box("SizeH", fraPage, 120, 680, 820, 4);
    SizeH->setLocked(true);
    CmdPrinter = button("CmdPrinter", fraPage, 120, 1020, 1800, 330, "إعداد الطابعة..");
    auto* fraCount = frame("Frame9", setup, 120, 2800, 2400, 1650, "");
    const char* countCaptions[] = {
        "عدد الملصقات :", "الصفحات :", "الاستكرات في الصف :", "سعة الصفحة :", "السطور في الصفحة :"};
    const char* countNames[] = {"TXtCount", "LblPages", "TxtStkrInRow", "LblPageAllowStkr", "lblRows"};
    std::array<Label*, 5> counters{};
    for (int i = 0; i < 5; ++i) {
        // The captions are named Label10 to Label14, a digit appended to "Label1" (i = 0 gives
        // "Label10"). Each counter beside its caption is centred (alignment 2).
        label(QByteArray("Label1").append(char('0' + i)).constData(), fraCount, 620, 250 + i * 270, 1720, 255,
              countCaptions[i]);
        counters[i] = label(countNames[i], fraCount, 60, 250 + i * 270, 540, 255, "0", 2);
    }
    // The counters are taken in countNames order.
    TXtCount = counters[0];
    LblPages = counters[1];
    TxtStkrInRow = counters[2];
    LblPageAllowStkr = counters[3];
    lblRows = counters[4];
    ChkHideBrdr = add<CheckBox>(QStringLiteral("ChkHideBrdr"), setup);
    ChkHideBrdr->move(2640, 3730, 2040, 285);
    ChkHideBrdr->setCaption(QStringLiteral("إخفاء الإطار ."));
    ChkHideBrdr->setRightToLeft(true);
    ChkHideBrdr->setAlignment(1);
    label("Label20", setup, 2640, 4020, 2040, 255, "عناصر الملصق :");
    List1 = add<ListBox>(QStringLiteral("List1"), setup, false, true);
    List1->move(2640, 4280, 2040, 1350);
    label("Label21", setup, 120, 4560, 2400, 255, "نوع الباركود :");
    CmbBarcode = add<ComboBox>(QStringLiteral("CmbBarcode"), setup, ComboBox::DropDownList);
    CmbBarcode->move(120, 4840, 2400, 315);
    label("Label22", setup, 960, 5250, 1560, 255, "محاذاة العناصر  :");
    CboAlign = add<ComboBox>(QStringLiteral("CboAlign"), setup, ComboBox::DropDownList);
    CboAlign->move(120, 5220, 820, 315);
    // The lists read right to left, their ticks on the right, as the window's other controls;
    // the English mirror turns them back.
    for (Control* c : std::initializer_list<Control*>{lstCatg, List1, CboCurrncy, CmbBarcode, CboAlign})
        c->setRightToLeft(true);
    lblPrinter = label("lblPrinter", setup, 120, 5640, 4560, 255, "");

    // The design area with the label, and the page model (never shown).
    Picture1 = add<PictureBox>(QStringLiteral("Picture1"));
    Picture1->move(5000, 120, 6220, 6000);
    Picture1->setBackColor(QColor(128, 128, 128));
    Pic1 = add<PictureBox>(QStringLiteral("Pic1"), Picture1);
    Pic1->setBorderStyle(0);
    Pic1->setBackColor(Qt::white);
    // These values centre the 2268 by 1417.5 label in Picture1: (6220 − 2268) / 2 = 1976 and (6000
    // − 1417.5) / 2 ≈ 2291. LoadX and CmdMoveSTKR_Click recompute the same centring.
    Pic1->move(1976, 2291, 2268, 1417.5);
    Pic2 = add<PictureBox>(QStringLiteral("Pic2"));
    Pic2->setBorderStyle(0);
    Pic2->setBackColor(Qt::white);
    Pic2->move(0, 0, 11906, 16838);
    Pic2->setVisible(false);

    lblBorder1 = add<Label>(QStringLiteral("lblBorder1"), Pic1);
    lblBorder1->setBorderStyle(1);
    lblBorder1->setBackStyle(0);
    // Each border is inset 10 twips on every side, so it is 20 twips smaller than the label (2268
    // − 20 = 2248). fitBorder keeps that inset when the label is resized.
    lblBorder1->move(10, 10, 2248, 1397.5);
    lblBorder2 = add<Label>(QStringLiteral("lblBorder2"), Pic2);
    lblBorder2->setBorderStyle(1);
    lblBorder2->setBackStyle(0);
    lblBorder2->move(10, 10, 2248, 1397.5);

    struct Initial
    {
        const char* name;
        const char* caption;
        double l, t, w, h;
        int align;
    };
    // The built-in layout fits the built-in 4 x 2.5 cm label (2268 x 1417.5 twips) in its own font,
    // one line of text being 255 twips: the company, the barcode and the title each across the
    // label, then the item number beside the fixed text and the price beside the group. All start
    // at the left, as the built-in alignment choice ("left") sets them anyway. The barcode stands
    // in the middle with room for a scanner's quiet zones inside the frame.
    const Initial initial[] = {
        {"lblCompany1", "الشركة", 90, 30, 450, 255, 0},   {"LblTitle1", "العنوان", 90, 600, 480, 255, 0},
        {"LblItemNo1", "1001", 90, 855, 420, 255, 0},     {"LblPrice1", "SR 100 ", 90, 1110, 660, 255, 0},
        {"lblText1", "Text", 1250, 855, 360, 255, 0},     {"lblGroup1", "Group", 1250, 1110, 510, 255, 0},
    };
    std::array<Label*, 6> design{};
    std::array<Label*, 6> print{};
    // Each entry yields a design label on Pic1 and a print twin on Pic2; the twin's name has its
    // last character turned into '2' ("LblTitle1" becomes "LblTitle2"). Both get the same
    // geometry, font and character-set entry in m_charSet.
    for (int i = 0; i < 6; ++i) {
        const Initial& e = initial[i];
        QFont font(QStringLiteral("Times New Roman"));
        font.setPointSizeF(9.75);
        font.setBold(true);
        design[i] = add<Label>(QString::fromLatin1(e.name), Pic1);
        QByteArray twin(e.name);
        twin.back() = '2';
        print[i] = add<Label>(QString::fromLatin1(twin), Pic2);
        for (Label* l : {design[i], print[i]}) {
            l->move(e.l, e.t, e.w, e.h);
            l->setCaption(QString::fromUtf8(e.caption));
            l->setFont(font);
            l->setAlignment(e.align);
            l->setBackStyle(0);
            l->setWordWrap(false);
            m_charSet[l] = 178;
        }
        // The preview shows what the label prints: a text longer than the label keeps its start
        // and ends in an ellipsis.
        design[i]->setElide(Qt::ElideRight);
    }
    lblCompany1 = design[0];
    LblTitle1 = design[1];
    LblItemNo1 = design[2];
    LblPrice1 = design[3];
    lblText1 = design[4];
    lblGroup1 = design[5];
    lblCompany2 = print[0];
    LblTitle2 = print[1];
    LblItemNo2 = print[2];
    LblPrice2 = print[3];
    lblText2 = print[4];
    lblGroup2 = print[5];

    // One barcode element per picture, both placed alike. Only Barcode1's refused signal is shown,
    // as text in lblStatus.
    Barcode1 = new BarcodeElement;
    Barcode1Control = add<CustomControl>(QStringLiteral("Barcode1"), Pic1, QStringLiteral("BarcodLib.Barcod"),
                                         static_cast<QWidget*>(Barcode1));
    Barcode1Control->move(234, 285, 1800, 300);
    Barcode2 = new BarcodeElement;
    Barcode2Control = add<CustomControl>(QStringLiteral("Barcode2"), Pic2, QStringLiteral("BarcodLib.Barcod"),
                                         static_cast<QWidget*>(Barcode2));
    Barcode2Control->move(234, 285, 1800, 300);
    connect(Barcode1, &BarcodeElement::refused, this,
            [this](const QString& reason) { lblStatus->setCaption(reason); });

    lblStatus = label("lblStatus", Container{}, 120, 6200, 11100, 285, "", 1);
    lblStatus->setForeColor(QColor(0, 0, 160));

    Cmd_Print = button("Cmd_Print", Container{}, 9120, 6600, 2100, 495, "طباعة  F11");
    Cmd_Save = button("Cmd_Save", Container{}, 6870, 6600, 2100, 495, "حفظ  F5");
    cmdDefault = button("cmdDefault", Container{}, 4620, 6600, 2100, 495, "إعدادت إفتراضيه");
    CmdStop = button("CmdStop", Container{}, 2370, 6600, 2100, 495, "توقف");
    CmdStop->setEnabled(false);
    Cmd_Exit = button("Cmd_Exit", Container{}, 120, 6600, 2100, 495, "خروج  Esc");

    // The element menu.
    MnuFont = add<Menu>(QStringLiteral("MnuFont"));
    MnuFont->setCaption(QStringLiteral("MnuFont"));
    MnuFont->setVisible(false);
    const char* menuCaptions[] = {"الخط",         "ثخين", "مائل",          "تحته خط", "-",
                                  "الترميز=عربي", "-",    "إتجاه الكتابة", "-",       "إلغاء الأمر"};
    for (int i = 0; i < 10; ++i) {
        MenuFont[i] = addItem<Menu>(QStringLiteral("MenuFont"), i, MnuFont);
        MenuFont[i]->setCaption(QString::fromUtf8(menuCaptions[i]));
        if (i != 7) MenuFont[i]->onClick = [this, i] { MenuFont_Click(i); };
    }
    const char* alignCaptions[] = {"يسار", "يمين", "وسط"};
    for (int i = 0; i < 3; ++i) {
        MnuAlign[i] = addItem<Menu>(QStringLiteral("MnuAlign"), i, MenuFont[7]);
        MnuAlign[i]->setCaption(QString::fromUtf8(alignCaptions[i]));
        MnuAlign[i]->onClick = [this, i] { MnuAlign_Click(i); };
    }

    // The model's boxes and their widgets.
    m_boxes = {{Box::SizeW, SizeW},           {Box::SizeH, SizeH},           {Box::TxtMargLCm, TxtMargLCm},
               {Box::TxtMargTCm, TxtMargTCm}, {Box::TxtStkrWCm, TxtStkrWCm}, {Box::TxtStkrHCm, TxtStkrHCm},
               {Box::TxtStep, TxtStep}};
    m_statics = {{Box::TXtCount, TXtCount},
                 {Box::LblPages, LblPages},
                 {Box::TxtStkrInRow, TxtStkrInRow},
                 {Box::LblPageAllowStkr, LblPageAllowStkr},
                 {Box::lblRows, lblRows}};
    // Each box starts with the model's text. An edit is written to the model except while
    // m_syncing is set, which stops a model-driven update from being written straight back.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const Box b = it.key();
        TextBox* t = it.value();
        t->setText(m_model.text(b));
        t->onChange = [this, b, t] {
            if (!m_syncing) m_model.setText(b, t->text());
        };
    }
    // Any model change reaches the widgets through mirrorBox, which sets m_syncing around its
    // writes.
    m_model.onTextChanged = [this](Box b, const QString& text) { mirrorBox(b, text); };
    // A resized label keeps its place in the design area; CmdMoveSTKR_Click recentres it
    // afterwards.
    m_model.onLabelResized = [this] {
        Pic1->move(Pic1->left(), Pic1->top(), m_model.labelWidth(), m_model.labelHeight());
    };
    m_model.onPageResized = [this] { Pic2->move(0, 0, m_model.pageWidth(), m_model.pageHeight()); };

    // Events.
    lstCatg->onClick = [this] { lstCatg_Click(); };
    // itemChanged fires for any change to an entry, not only its tick. m_catgTicks remembers each
    // row's last tick state, grown on demand, so only a real flip recounts. Changes made while
    // m_syncing is set, such as onLoad filling the list, are ignored.
    connect(lstCatg->listWidget(), &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = lstCatg->listWidget()->row(item);
        if (m_syncing || row < 0) return;
        while (m_catgTicks.size() <= row)
            m_catgTicks.append(false);
        const bool on = item->checkState() == Qt::Checked;
        if (m_catgTicks[row] == on) return;
        m_catgTicks[row] = on;
        lstCatg_ItemCheck(row);
    });
    connect(List1->listWidget(), &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = List1->listWidget()->row(item);
        // Rows map to elements through listElement; a row with no element (nullptr) is ignored.
        if (Control* c = listElement(row)) c->setVisible(item->checkState() == Qt::Checked);
    });
    CboCurrncy->onClick = [this] { ReadData(); };
    CboAlign->onClick = [this] { CboAlign_Click(); };
    CmbBarcode->onClick = [this] {
        // A list index of −1 (nothing chosen) is clamped to style 0.
        Barcode1->setStyle(static_cast<int16_t>(std::max(0, CmbBarcode->listIndex())));
    };
    // Value 1 (ticked) hides the border on both the design label and the page.
    ChkHideBrdr->onClick = [this] {
        lblBorder1->setVisible(ChkHideBrdr->value() != 1);
        lblBorder2->setVisible(ChkHideBrdr->value() != 1);
    };
    chkText->onClick = [this] { chkText_Click(); };
    txtFldText->onChange = [this] { lblText1->setCaption(txtFldText->text()); };
    txtCurncy->onLostFocus = [this] { ReadData(); };
    Cmd_Save->onClick = [this] { SaveX(0); };
    cmdDefault->onClick = [this] { cmdDefault_Click(); };
    Cmd_Exit->onClick = [this] { unload(); };
    Cmd_Print->onClick = [this] { Cmd_Print_Click(); };
    CmdStop->onClick = [this] { CmdStop_Click(); };
    CmdPrinter->onClick = [this] { CmdPrinter_Click(); };
    CmdStop->setEnabled(true);
    CmdStop->setVisible(false);

    // The tag numbers 1 to 6 are the ones ShowElementMenu and menuElement use to find the element
    // again.
    wireElement(lblCompany1, QStringLiteral("1"));
    wireElement(LblTitle1, QStringLiteral("2"));
    wireElement(LblItemNo1, QStringLiteral("3"));
    wireElement(LblPrice1, QStringLiteral("4"));
    wireElement(lblText1, QStringLiteral("5"));
    wireElement(lblGroup1, QStringLiteral("6"));
    // Any button press brings the barcode to the front, but only button 1 starts a drag. The press
    // point is kept so that each move shifts the barcode by the pointer's offset from it.
    Barcode1Control->onMouseDown = [this](int button, int, double x, double y) {
        Barcode1Control->zOrder(0);
        if (button == 1) {
            m_dragX = x;
            m_dragY = y;
            m_dragBarcode = true;
        }
        RestoreStatusHint();
    };
    Barcode1Control->onMouseMove = [this](int, int, double x, double y) {
        if (m_dragBarcode) {
            Barcode1Control->move(Barcode1Control->left() + (x - m_dragX),
                                  Barcode1Control->top() + (y - m_dragY));
            // Only the left and top edges are held at 0; the barcode can be dragged past the
            // label's right and bottom.
            if (Barcode1Control->left() < 0) Barcode1Control->move(0, Barcode1Control->top());
            if (Barcode1Control->top() < 0) Barcode1Control->move(Barcode1Control->left(), 0);
        }
        RestoreStatusHint();
    };
    Barcode1Control->onMouseUp = [this](int, int, double, double) { m_dragBarcode = false; };
    Barcode1->setMouseTracking(true);
    lblBorder1->widget()->setMouseTracking(true);
    lblBorder1->onMouseMove = [this](int, int, double, double) { RestoreStatusHint(); };
    // A press on the label's bare background ends any element drag still in progress.
    Pic1->onMouseDown = [this](int, int, double, double) {
        m_dragLabel = false;
        RestoreStatusHint();
    };
    // Clearing the status lets the next pointer move over the label put the editing hint back
    // (RestoreStatusHint).
    Picture1->onMouseDown = [this](int, int, double, double) { lblStatus->setCaption(QString()); };
}

void FrmPrnStkr::wireElement(Label* element, const QString& number)
{
    element->setTag(number);
    element->widget()->setMouseTracking(true); // moves without a button down show the hint
    // Button 1 starts a drag from the press point; any other button opens the element's property
    // menu.
    element->onMouseDown = [this, element](int button, int, double x, double y) {
        if (button == 1) {
            m_dragX = x;
            m_dragY = y;
            m_dragLabel = true;
        } else
            ShowElementMenu(element);
    };
    element->onMouseMove = [this, element](int, int, double x, double y) {
        // x and y are relative to the element, which moves along with the pointer, so the press
        // point stays under the pointer throughout the drag.
        if (m_dragLabel) element->move(element->left() + (x - m_dragX), element->top() + (y - m_dragY));
        RestoreStatusHint();
    };
    element->onMouseUp = [this, element](int, int, double, double) {
        m_dragLabel = false;
        if (element == lblCompany1 || element == LblTitle1) Pic1->widget()->repaint();
    };
}

void FrmPrnStkr::fitToText(Label* element)
{
    // The elements size themselves to their text, as the label's elements always did; the side
    // they are aligned to stays put (the centre for centred ones), and so does the height.
    const QFontMetrics metrics(element->font());
    // The width is the text's advance plus 4 pixels, in twips. A right-aligned element (alignment
    // 1) keeps its right edge: left 1000, width 600, new width 400 gives left 1200. A centred one
    // (alignment 2) keeps its middle: left 1100.
    double width = platform::ui::pixelsToTwips(metrics.horizontalAdvance(element->caption()) + 4);
    double left = element->left();
    if (element->alignment() == 1)
        left += element->width() - width;
    else if (element->alignment() == 2)
        left += (element->width() - width) / 2;
    // A text grown past the label's right side moves back inside it, keeping the margin the
    // built-in layout keeps at the left: the preview shows what the clipped label prints.
    if (auto* label = qobject_cast<platform::ui::PictureBox*>(element->container())) {
        const double margin = LabelTextMargin;
        const double right = label->scaleWidth() - margin;
        if (left + width > right) left = std::max(margin, right - width);
        width = std::min(width, right - left);
    }
    element->move(left, element->top(), width, element->height());
}

void FrmPrnStkr::mirrorBox(Box b, const QString& text)
{
    // Saves and restores the previous flag rather than clearing it, so a mirrorBox call nested
    // inside another sync leaves the outer sync still marked.
    const bool was = m_syncing;
    m_syncing = true;
    if (TextBox* t = m_boxes.value(b)) {
        // An unchanged text is not written again, which spares the box an onChange. A Box that is
        // not an edit box falls through to the read-only counter labels.
        if (t->text() != text) t->setText(text);
    } else if (Label* l = m_statics.value(b))
        l->setCaption(text);
    m_syncing = was;
}

// Follows the order of List1's entries in onLoad: company, description, item number, barcode,
// price, group.
Control* FrmPrnStkr::listElement(int entry) const
{
    switch (entry) {
    case 0:
        return lblCompany1;
    case 1:
        return LblTitle1;
    case 2:
        return LblItemNo1;
    case 3:
        return Barcode1Control;
    case 4:
        return LblPrice1;
    case 5:
        return lblGroup1;
    default:
        return nullptr;
    }
}

// The design elements whose properties SaveX and LoadX keep, in the order they are stored. The
// print twins are not saved; ReadData copies captions across to them.
QList<Label*> FrmPrnStkr::savedElements() const
{
    return {lblCompany1, LblTitle1, LblItemNo1, LblPrice1, lblGroup1, lblText1};
}

FrmPrnStkr::Label* FrmPrnStkr::menuElement() const
{
    // Indexed by the tag numbers from wireElement (text is 5, group is 6), which is not the order
    // savedElements uses. An empty or out-of-range tag gives nullptr, and the menu command does
    // nothing.
    const QList<Label*> byNumber = {lblCompany1, LblTitle1, LblItemNo1, LblPrice1, lblText1, lblGroup1};
    const int n = MnuFont->tag().toInt();
    return n >= 1 && n <= 6 ? byNumber[n - 1] : nullptr;
}

void FrmPrnStkr::setTick(ListBox* list, int entry, bool on)
{
    // A list entry's tick is its selection state.
    list->setSelected(entry, on);
}

// --- opening ---

void FrmPrnStkr::onLoad()
{
    // Without any printer, printing is disabled for the session, but the window still opens for
    // layout work.
    if (platform::printerNames().isEmpty()) {
        msgBox(msg(m_ctx, "لا توجد طابعة افتراضية"), vbCritical + common::MsgRtlFlags(m_ctx));
        Cmd_Print->setEnabled(false);
    }
    m_hintText = msg(m_ctx, "لتغيير خصائص أي حقل ، أنقر زر الفأرة الأيمن على الحقل المطلوب.");
    try {
        // Writes this key into section BarCode\0 on every opening. A store that cannot be written
        // is ignored.
        platform::SettingsStore(m_ctx.iniPath)
            .setValue(QStringLiteral("BarCode\\0"), QStringLiteral("B0"), "0");
    } catch (const std::exception&) {
    }
    const bool english = common::GetLanguage(m_ctx) == QLatin1String("E");
    if (english) {
        // The mirroring swaps every label's alignment; the label's elements take theirs from the
        // layout loaded below, and meanwhile keep what they have, so that an element sized to its
        // text in between does not move by the swap.
        const QList<Label*> elements{lblCompany1, LblTitle1, LblItemNo1, LblPrice1, lblGroup1, lblText1,
                                     lblCompany2, LblTitle2, LblItemNo2, LblPrice2, lblGroup2, lblText2};
        // Saves each element's alignment before MakeLTR and puts it back afterwards, undoing the
        // swap for these twelve labels only.
        QList<int> alignments;
        for (Label* e : elements)
            alignments.append(e->alignment());
        common::MakeLTR(this);
        for (qsizetype i = 0; i < elements.size(); ++i)
            elements[i]->setAlignment(alignments[i]);
        common::SetFormLang(m_ctx, this);
        // The design area keeps its place beside the tabs, so the tabs take the other side.
        SSTab1->setLeft(120);
    }
    Picture1->setLeft(5000);
    m_printerName = platform::defaultPrinterName();
    lblPrinter->setCaption(msg(m_ctx, "الطابعة الحالية :") + QLatin1Char(' ') + m_printerName);
    // Must run before LoadX, which rejects a stored barcode index of listCount or more.
    FillBarcodeTypes();
    CboCurrncy->clear();
    for (const char* e : {"_بدون_", "قبل", "بعد"})
        CboCurrncy->addItem(msg(m_ctx, e));
    CboCurrncy->setListIndex(0);
    CboAlign->clear();
    for (const char* e : {"يسار", "يمين", "وسط", "حر"})
        CboAlign->addItem(msg(m_ctx, e));
    // Index 3 ("حر") is the starting choice; CboAlign_Click leaves alignments alone for it.
    CboAlign->setListIndex(3);
    List1->clear();
    for (const char* e : {"اسم المنشأه", "الوصف", "رقم الصنف", "الباركود", "السعر", "الفئة"})
        List1->addItem(msg(m_ctx, e));
    // All six elements start ticked; LoadX then applies any stored tick, defaulting to ticked.
    for (int i = 0; i < 6; ++i)
        setTick(List1, i, true);
    // Slot 0 is the user's saved layout; cmdDefault_Click loads slot 1.
    LoadX(0);
    common::CenterForm(this);

    platform::Recordset& rec = StkrRec();
    // Counts as empty when the queue is not open or has no rows. The message appears once,
    // printing is disabled, and the item list stays empty.
    const bool empty = !rec.isOpen() || rec.recordCount() == 0;
    if (empty) {
        msgBox(msg(m_ctx, "لا توجد أي بيانات لطباعتها"), vbCritical + common::MsgRtlFlags(m_ctx));
        Cmd_Print->setEnabled(false);
    }
    m_model.setText(Box::TXtCount, QStringLiteral("0"));
    // Stops the itemChanged handler from counting the ticks of entries while they are being added.
    m_syncing = true;
    lstCatg->clear();
    m_catgTicks.clear();
    if (!empty) {
        rec.requery();
        int position = 1;
        while (!rec.eof()) {
            lstCatg->addItem(rec[QStringLiteral("ItemNo")].text());
            // Each entry keeps its own row, so an item queued twice is counted and shown twice.
            lstCatg->setItemData(lstCatg->newIndex(), position++);
            m_catgTicks.append(false);
            rec.moveNext();
        }
        rec.requery();
    }
    m_syncing = false;
    if (empty) {
        // A stickers-per-row count of 0 is replaced by 1, both when the queue is empty and when it
        // has rows.
        if (common::ValNum(TxtStkrInRow->caption()) == 0)
            m_model.setText(Box::TxtStkrInRow, QStringLiteral("1"));
        return;
    }
    // While the tag is "OK", lstCatg_Click returns at once, so ticking every entry does not reread
    // the row for each one. Entry 0 is then unticked and ticked again after the tag is cleared.
    lstCatg->setTag(QStringLiteral("OK"));
    for (int i = 0; i < lstCatg->listCount(); ++i)
        lstCatg->setSelected(i, true);
    lstCatg->setTag(QString());
    lstCatg->setSelected(0, false);
    lstCatg->setSelected(0, true);
    if (common::ValNum(TxtStkrInRow->caption()) == 0) m_model.setText(Box::TxtStkrInRow, QStringLiteral("1"));
    // When entry 0 is already current, its row is read by calling lstCatg_Click directly;
    // otherwise entry 0 is made current.
    if (lstCatg->listIndex() == 0)
        lstCatg_Click();
    else
        lstCatg->setListIndex(0);
    if (!rec.bof()) rec.moveFirst();
    try {
        QString none;
        // The company name is kept in the element's tag, and ReadData copies it into the captions.
        // If the lookup fails, the tag stays as it was.
        lblCompany1->setTag(
            common::GetFieldValue(m_ctx, QStringLiteral("SysInfo"), QStringLiteral("Name"), none));
    } catch (const std::exception&) {
    }
    ReadData();
}

// Key codes: 112 is F1 (help), 27 is Esc, 116 is F5 and 122 is F11, the shortcuts named in the
// button captions. Each acts only while its button could be clicked.
void FrmPrnStkr::onKeyDown(int& keyCode, int)
{
    switch (keyCode) {
    case 112:
        common::ShowHelp(m_ctx, this, HelpTopic);
        break;
    case 27:
        if (Cmd_Exit->enabled()) Cmd_Exit->onClick();
        break;
    case 116:
        if (Cmd_Save->enabled() && Cmd_Save->visible()) Cmd_Save->onClick();
        break;
    case 122:
        if (Cmd_Print->enabled() && Cmd_Print->visible() && Cmd_Print->onClick) Cmd_Print->onClick();
        break;
    default:
        break;
    }
}

// --- the item list ---

void FrmPrnStkr::lstCatg_Click()
{
    // Skipped during onLoad's bulk ticking (tag "OK") and when no entry is current (−1).
    if (lstCatg->tag() == QLatin1String("OK")) return;
    const int entry = lstCatg->listIndex();
    if (entry < 0) return;
    platform::Recordset& rec = StkrRec();
    try {
        rec.requery();
        // A position that cannot be reached leaves the labels showing the previous row.
        rec.setAbsolutePosition(lstCatg->itemData(entry));
    } catch (const std::exception&) {
        return;
    }
    ReadData();
}

void FrmPrnStkr::lstCatg_ItemCheck(int)
{
    platform::Recordset& rec = StkrRec();
    // Recounts from 0 over the ticked entries. Each one is made current, which shows its row, and
    // its fCount is added. Two ticked rows with 3 and 5 give 0 → 3 → 8. A row that cannot be read
    // adds 0.
    m_model.setText(Box::TXtCount, QStringLiteral("0"));
    for (int i = 0; i < lstCatg->listCount(); ++i) {
        if (!lstCatg->selected(i)) continue;
        if (lstCatg->listIndex() == i)
            lstCatg_Click();
        else
            lstCatg->setListIndex(i);
        double count = 0;
        try {
            rec.setAbsolutePosition(lstCatg->itemData(i));
            count = common::ValNum(rec[QStringLiteral("fCount")].text());
        } catch (const std::exception&) {
        }
        m_model.setText(Box::TXtCount, doubleText(common::ValNum(TXtCount->caption()) + count));
    }
}

// --- the current row on the label ---

void FrmPrnStkr::ReadData()
{
    platform::Recordset& rec = StkrRec();
    // An empty queue, or none opened, has no row to show; the window has said so once already.
    if (!rec.isOpen() || rec.recordCount() == 0) return;
    try {
        // Fills the design labels from the current row and copies each caption to its print twin;
        // the barcodes take the item number.
        LblItemNo1->setCaption(rec[QStringLiteral("ItemNo")].text());
        LblItemNo2->setCaption(LblItemNo1->caption());
        Barcode2->setData(LblItemNo2->caption());
        Barcode1->setData(LblItemNo2->caption());
        // A row without a price shows none, never the row before's, and no currency beside nothing.
        const QString price = rec[QStringLiteral("ItemPrice")].text();
        LblPrice1->setCaption(price);
        lblGroup1->setCaption(rec[QStringLiteral("ItemGroup")].text());
        lblText1->setCaption(txtFldText->text());
        // Currency position: 1 puts it before the price ("SR 100"), 2 after ("100 SR"), and 0 or
        // an empty price shows the price alone. In case 1 the price label is also set right to
        // left.
        switch (price.isEmpty() ? 0 : CboCurrncy->listIndex()) {
        case 1:
            LblPrice1->setCaption(txtCurncy->text() + QLatin1Char(' ') + price);
            LblPrice1->setRightToLeft(true);
            break;
        case 2:
            LblPrice1->setCaption(price + QLatin1Char(' ') + txtCurncy->text());
            break;
        default:
            LblPrice1->setCaption(price);
            break;
        }
        LblPrice2->setCaption(LblPrice1->caption());
        lblGroup2->setCaption(lblGroup1->caption());
        lblText2->setCaption(lblText1->caption());
        LblTitle1->setCaption(rec[QStringLiteral("Title")].text());
        LblTitle2->setCaption(LblTitle1->caption());
        // The company caption comes from the tag that onLoad filled.
        lblCompany1->setCaption(lblCompany1->tag());
        lblCompany2->setCaption(lblCompany1->caption());
        // Sized only after every caption is final, so the width matches the text shown.
        for (Label* l : {lblCompany1, LblTitle1, LblItemNo1, LblPrice1, lblGroup1, lblText1, lblCompany2,
                         LblTitle2, LblItemNo2, LblPrice2, lblGroup2, lblText2})
            fitToText(l);
    } catch (const platform::Error& e) {
        msgBox(e.description(), vbOKOnly);
    } catch (const std::exception& e) {
        msgBox(QString::fromUtf8(e.what()), vbOKOnly);
    }
}

void FrmPrnStkr::FillBarcodeTypes()
{
    CmbBarcode->clear();
    for (const QString& name : barcodeTypeNames())
        CmbBarcode->addItem(name);
}

// --- the resize buttons ---

void FrmPrnStkr::fitBorder()
{
    // Keeps the 10-twip inset on each side for the current label size. The width and height never
    // go below 0, even for a label under 20 twips.
    lblBorder1->move(lblBorder1->left(), lblBorder1->top(), std::max(0.0, Pic1->scaleWidth() - 20),
                     std::max(0.0, Pic1->scaleHeight() - 20));
}

void FrmPrnStkr::CmdMoveSTKR_Click(int index)
{
    // When the model refuses the change, nothing moves. Otherwise the label is recentred in the
    // design area, and the barcode is centred across it through button index 5.
    if (!m_model.resizeLabel(index)) return;
    fitBorder();
    Pic1->move((Picture1->scaleWidth() - Pic1->width()) / 2, (Picture1->scaleHeight() - Pic1->height()) / 2);
    CmdMoveBR_Click(5);
    fitBorder();
}

void FrmPrnStkr::CmdMoveBR_Click(int index)
{
    // Moves by the model's step. With a step of 50 and a width of 1800, "+" gives 1850. Centring
    // across a 2268-wide label with a 1800-wide barcode gives left (2268 − 1800) / 2 = 234, the
    // constructor's own placement.
    const double s = m_model.step();
    Control* b = Barcode1Control;
    double l = b->left(), t = b->top(), w = b->width(), h = b->height();
    switch (index) {
    case 0:
        w += s;
        break;
    case 1:
        w -= s;
        break;
    case 2:
        h += s;
        break;
    case 3:
        h -= s;
        break;
    case 4:
        t = (m_model.labelHeight() - h) / 2;
        break;
    case 5:
        l = (m_model.labelWidth() - w) / 2;
        break;
    default:
        break;
    }
    if (w >= 0 && h >= 0) // a size below nothing is a step that fails, and is skipped
        b->move(l, t, w, h);
    // The label's size boxes are refreshed in centimetres from the model after every barcode
    // change.
    m_model.setText(Box::TxtStkrHCm, singleText(ConvertTOCm(m_model.labelHeight())));
    m_model.setText(Box::TxtStkrWCm, singleText(ConvertTOCm(m_model.labelWidth())));
    fitBorder();
    m_model.setText(Box::TxtStkrInRow, QStringLiteral("50"));
}

// --- saved layouts ---

void FrmPrnStkr::SaveX(int16_t n)
{
    platform::SettingsStore store(m_ctx.iniPath);
    // Layout n is kept in section BarCode\n. The currency and fixed text go to the separate
    // section 32\n.
    const QString sec = QStringLiteral("BarCode\\%1").arg(n);
    const QString sec32 = QStringLiteral("32\\%1").arg(n);
    auto put = [&](const char* key, const QString& value) {
        store.setValue(sec, QString::fromLatin1(key), value);
    };
    put("SizeW", SizeW->text());
    put("SizeH", SizeH->text());
    put("TxtStkrWCm", TxtStkrWCm->text());
    put("TxtStkrHCm", TxtStkrHCm->text());
    put("TxtMargLCm", TxtMargLCm->text());
    put("TxtMargTCm", TxtMargTCm->text());
    const char* ticks[] = {"ChkCompany", "ChkTitle", "ChkItemNo", "ChkBarCode", "ChkPrice", "ChkGroup"};
    for (int i = 0; i < 6; ++i)
        put(ticks[i], boolText(List1->listCount() > i && List1->selected(i)));
    put("Alignment", QString::number(CboAlign->listIndex()));
    put("TxtStkrInRow", TxtStkrInRow->caption());
    // Each element's properties go under keys made of its name plus a word, for example
    // "LblTitle1Left".
    for (Label* e : savedElements())
        SaveLBl(e, n);
    put("Barcode1L", singleText(static_cast<float>(Barcode1Control->left())));
    put("Barcode1T", singleText(static_cast<float>(Barcode1Control->top())));
    put("Barcode1H", singleText(static_cast<float>(Barcode1Control->height())));
    put("Barcode1W", singleText(static_cast<float>(Barcode1Control->width())));
    put("TxtStep", doubleText(common::ValNum(TxtStep->text())));
    put("CmbBarcode", QString::number(CmbBarcode->listIndex()));
    put("HideBorder", QString::number(ChkHideBrdr->value()));
    store.setValue(sec32, QStringLiteral("Currency"), txtCurncy->text());
    store.setValue(sec32, QStringLiteral("Currency Location"), QString::number(CboCurrncy->listIndex()));
    store.setValue(sec32, QStringLiteral("TEXT"), txtFldText->text());
}

void FrmPrnStkr::SaveLBl(Label* e, int16_t n)
{
    platform::SettingsStore store(m_ctx.iniPath);
    const QString sec = QStringLiteral("BarCode\\%1").arg(n);
    const QString name = e->name();
    auto put = [&](const char* word, const QString& value) {
        store.setValue(sec, name + QString::fromLatin1(word), value);
    };
    // Stores the caption, font, geometry, alignment and character set of one element as text. The
    // numbers are written single precision, which storedSingle reads back.
    const QFont f = e->font();
    put("Caption", e->caption());
    put("FontName", f.family());
    put("FontSize", singleText(static_cast<float>(f.pointSizeF())));
    put("FontBold", boolText(f.bold()));
    put("FontItalic", boolText(f.italic()));
    put("FontUnderline", boolText(f.underline()));
    put("Left", singleText(static_cast<float>(e->left())));
    put("Top", singleText(static_cast<float>(e->top())));
    put("Width", singleText(static_cast<float>(e->width())));
    put("Height", singleText(static_cast<float>(e->height())));
    put("Align", QString::number(e->alignment()));
    put("CharSet", QString::number(charSet(e)));
}

void FrmPrnStkr::LoadLBl(Label* e, int16_t n)
{
    const platform::SettingsStore store(m_ctx.iniPath);
    const QString sec = QStringLiteral("BarCode\\%1").arg(n);
    const QString name = e->name();
    // Every property falls back to its current value, so a missing key leaves the element
    // unchanged. The font is applied after each step, so a later failure keeps the parts already
    // read.
    auto get = [&](const char* word, const QString& current) {
        return store.value(sec, name + QString::fromLatin1(word), current);
    };
    auto asBool = [](const QString& text) { return platform::CBool(platform::Variant(text)); };
    e->setCaption(get("Caption", e->caption()));
    QFont f = e->font();
    f.setFamily(get("FontName", f.family()));
    e->setFont(f);
    // A stored size that is not a number raises error 13 out of LoadLBl. LoadX catches it, shows
    // the message and skips the rest of the layout.
    f.setPointSizeF(storedSingle(get("FontSize", singleText(static_cast<float>(f.pointSizeF())))));
    e->setFont(f);
    f.setBold(asBool(get("FontBold", boolText(f.bold()))));
    e->setFont(f);
    f.setItalic(asBool(get("FontItalic", boolText(f.italic()))));
    e->setFont(f);
    f.setUnderline(asBool(get("FontUnderline", boolText(f.underline()))));
    e->setFont(f);
    e->move(storedSingle(get("Left", singleText(static_cast<float>(e->left())))), e->top());
    e->move(e->left(), storedSingle(get("Top", singleText(static_cast<float>(e->top())))));
    e->move(e->left(), e->top(), storedSingle(get("Width", singleText(static_cast<float>(e->width())))),
            e->height());
    e->move(e->left(), e->top(), e->width(),
            storedSingle(get("Height", singleText(static_cast<float>(e->height())))));
    // The stored text goes through ValNum before CInt, so text that is not a number becomes
    // alignment 0 instead of failing.
    e->setAlignment(
        platform::CInt(platform::Variant(common::ValNum(get("Align", QString::number(e->alignment()))))));
    setCharSet(e, platform::CInt(platform::Variant(get("CharSet", QString::number(charSet(e))))));
}

void FrmPrnStkr::LoadX(int16_t n)
{
    const platform::SettingsStore store(m_ctx.iniPath);
    const QString sec = QStringLiteral("BarCode\\%1").arg(n);
    const QString sec32 = QStringLiteral("32\\%1").arg(n);
    auto get = [&](const char* key, const QString& def) {
        return store.value(sec, QString::fromLatin1(key), def);
    };
    // Inside this block any failure shows its message and returns, skipping every setting after
    // the one that failed.
    try {
        // The page size: the stored one, else the current printer's page, else A4.
        auto pageDefault = [&](bool width) {
            // Falls back to A4 (11906 by 16838 twips) when there is no default printer or its page
            // cannot be read.
            platform::PrinterPage page{11906, 16838, 11906};
            const QString printer = platform::defaultPrinterName();
            if (!printer.isEmpty())
                if (const auto p = platform::printerPage(printer)) page = *p;
            return singleText(ConvertTOCm(static_cast<float>(width ? page.width : page.height)));
        };
        // Checks whether the key exists instead of relying on a default, so a stored empty size is
        // kept rather than replaced by the printer's page.
        const QString sizeW =
            store.contains(sec, QStringLiteral("SizeW")) ? get("SizeW", {}) : pageDefault(true);
        SizeW->setText(sizeW);
        const QString sizeH =
            store.contains(sec, QStringLiteral("SizeH")) ? get("SizeH", {}) : pageDefault(false);
        SizeH->setText(sizeH);
        TxtStkrWCm->setText(get("TxtStkrWCm", QStringLiteral("4.00")));
        TxtStkrHCm->setText(get("TxtStkrHCm", QStringLiteral("2.50")));
        TxtMargLCm->setText(get("TxtMargLCm", QStringLiteral("0.50")));
        TxtMargTCm->setText(get("TxtMargTCm", QStringLiteral("0.50")));
        m_model.setText(Box::TxtStkrInRow, get("TxtStkrInRow", QStringLiteral("4")));
        for (Label* e : savedElements())
            LoadLBl(e, n);
        Control* b = Barcode1Control;
        b->move(storedSingle(get("Barcode1L", singleText(static_cast<float>(b->left())))), b->top());
        b->move(b->left(), storedSingle(get("Barcode1T", singleText(static_cast<float>(b->top())))));
        b->move(b->left(), b->top(),
                storedSingle(get("Barcode1W", singleText(static_cast<float>(b->width())))), b->height());
        b->move(b->left(), b->top(), b->width(),
                storedSingle(get("Barcode1H", singleText(static_cast<float>(b->height())))));
        TxtStep->setText(get("TxtStep", QStringLiteral("50")));
        const int16_t symbology = platform::CInt(platform::Variant(get("CmbBarcode", QStringLiteral("3"))));
        // Accepts −1 (no choice) through listCount − 1; anything else raises error 380, which ends
        // the loading through the catch below.
        if (symbology < -1 || symbology >= CmbBarcode->listCount())
            throw platform::Error(380, QStringLiteral("Invalid property value"));
        CmbBarcode->setListIndex(symbology);
        // Recentres the label in the design area after its size boxes are set.
        Pic1->move((Picture1->scaleWidth() - Pic1->width()) / 2,
                   (Picture1->scaleHeight() - Pic1->height()) / 2);
    } catch (const platform::Error& e) {
        msgBox(e.description(), vbOKOnly);
        return;
    } catch (const std::exception& e) {
        msgBox(QString::fromUtf8(e.what()), vbOKOnly);
        return;
    }
    // From here on a value that cannot be applied is skipped.
    auto skipping = [](auto&& apply) {
        try {
            apply();
        } catch (const std::exception&) {
        }
    };
    const char* ticks[] = {"ChkCompany", "ChkTitle", "ChkItemNo", "ChkBarCode", "ChkPrice", "ChkGroup"};
    for (int entry : {0, 1, 2, 4, 3, 5})
        skipping([&] {
            // The default "1" makes an element with no stored tick appear ticked.
            setTick(List1, entry, platform::CBool(platform::Variant(get(ticks[entry], QStringLiteral("1")))));
        });
    skipping([&] {
        CboAlign->setListIndex(
            platform::CInt(platform::Variant(common::ValNum(get("Alignment", QStringLiteral("0"))))));
    });
    fitBorder();
    skipping([&] {
        ChkHideBrdr->setValue(
            platform::CInt(platform::Variant(common::ValNum(get("HideBorder", QStringLiteral("0"))))));
    });
    skipping(
        [&] { txtCurncy->setText(store.value(sec32, QStringLiteral("Currency"), QStringLiteral("SR"))); });
    skipping([&] {
        CboCurrncy->setListIndex(platform::CInt(platform::Variant(
            common::ValNum(store.value(sec32, QStringLiteral("Currency Location"), QStringLiteral("0"))))));
    });
    skipping([&] { txtFldText->setText(store.value(sec32, QStringLiteral("TEXT"), QString())); });
}

void FrmPrnStkr::cmdDefault_Click()
{
    try {
        platform::SettingsStore store(m_ctx.iniPath);
        // Writes into BarCode\1 and then removes the whole section, so LoadX(1) finds no stored
        // keys. The boxes take their built-in defaults, while the elements and barcode keep their
        // current properties, because LoadLBl falls back to them.
        store.setValue(QStringLiteral("BarCode\\1"), QStringLiteral("B0"), "1");
        store.removeSection(QStringLiteral("BarCode\\1"));
    } catch (const std::exception&) {
    }
    LoadX(1);
}

// --- editing ---

void FrmPrnStkr::RestoreStatusHint()
{
    // Only refills an empty status line, so a barcode refusal or other message stays until a click
    // on the grey area clears it.
    if (lblStatus->caption().isEmpty()) lblStatus->setCaption(m_hintText);
}

void FrmPrnStkr::ShowElementMenu(Label* element)
{
    const QHash<const Label*, QString> numbers = {
        {lblCompany1, QStringLiteral("1")}, {LblTitle1, QStringLiteral("2")},
        {LblItemNo1, QStringLiteral("3")},  {LblPrice1, QStringLiteral("4")},
        {lblText1, QStringLiteral("5")},    {lblGroup1, QStringLiteral("6")}};
    // The tag is how menuElement finds the element again when a menu entry is clicked. The ticks
    // show the element's current font and character set, and its alignment when it is 0 to 2.
    MnuFont->setTag(numbers.value(element));
    const QFont f = element->font();
    MenuFont[1]->setChecked(f.bold());
    MenuFont[2]->setChecked(f.italic());
    MenuFont[3]->setChecked(f.underline());
    MenuFont[5]->setChecked(charSet(element) > 0);
    for (auto* m : MnuAlign)
        m->setChecked(false);
    const int a = element->alignment();
    if (a >= 0 && a <= 2) MnuAlign[a]->setChecked(true);
    popupMenu(MnuFont);
}

void FrmPrnStkr::MenuFont_Click(int index)
{
    // Entries without a case (the separators and the last entry) do nothing; entry 7 has no
    // handler, only its alignment submenu.
    Label* e = menuElement();
    if (!e) return;
    switch (index) {
    case 0: {
        QFont dialogFont;
        // The dialog opens on the element's current font, copied into dialogFont first.
        ApplyFont(e, dialogFont, false);
        // A cancelled dialog or one without a font name leaves the element as it was.
        if (!chooseFont(dialogFont, this) || dialogFont.family().isEmpty()) return;
        ApplyFont(e, dialogFont, true);
        break;
    }
    case 1:
    case 2:
    case 3: {
        // The tick is flipped first, and the font then follows the new tick state.
        MenuFont[index]->setChecked(!MenuFont[index]->checked());
        QFont f = e->font();
        if (index == 1)
            f.setBold(MenuFont[1]->checked());
        else if (index == 2)
            f.setItalic(MenuFont[2]->checked());
        else
            f.setUnderline(MenuFont[3]->checked());
        e->setFont(f);
        break;
    }
    case 5:
        MenuFont[5]->setChecked(!MenuFont[5]->checked());
        // Toggles between 178 and 0, the same values the constructor and ApplyFont use.
        setCharSet(e, MenuFont[5]->checked() ? 178 : 0);
        break;
    default:
        break;
    }
}

void FrmPrnStkr::MnuAlign_Click(int index)
{
    if (Label* e = menuElement()) e->setAlignment(index);
}

void FrmPrnStkr::ApplyFont(Label* element, QFont& dialogFont, bool toElement)
{
    // Copies in one direction, depending on toElement. Into the element, a dialog size of 0 or
    // less keeps the element's size. Out of it, every listed property, size included, is copied.
    try {
        if (toElement) {
            QFont f = element->font();
            f.setBold(dialogFont.bold());
            f.setItalic(dialogFont.italic());
            f.setFamily(dialogFont.family());
            if (dialogFont.pointSizeF() > 0) f.setPointSizeF(dialogFont.pointSizeF());
            f.setUnderline(dialogFont.underline());
            element->setFont(f);
            // The element takes the window's character set and comes to the front.
            setCharSet(element, common::GetLanguage(m_ctx) == QLatin1String("E") ? 0 : 178);
            element->zOrder(0);
        } else {
            const QFont f = element->font();
            dialogFont.setBold(f.bold());
            dialogFont.setItalic(f.italic());
            dialogFont.setFamily(f.family());
            dialogFont.setPointSizeF(f.pointSizeF());
            dialogFont.setUnderline(f.underline());
        }
    } catch (const platform::Error& e) {
        msgBox(e.description(), vbOKOnly);
    }
}

void FrmPrnStkr::CboAlign_Click()
{
    const int index = CboAlign->listIndex();
    if (index < 0 || index > 2) // "حر" leaves each element the alignment it has
        return;
    // Applies the chosen alignment to all twelve labels, design and print alike.
    for (Label* l : {LblTitle1, lblCompany1, LblItemNo1, LblPrice1, lblGroup1, lblText1, lblCompany2,
                     LblTitle2, LblItemNo2, LblPrice2, lblGroup2, lblText2})
        l->setAlignment(index);
}

void FrmPrnStkr::chkText_Click()
{
    // Value 1 (ticked) shows the fixed text on the design label.
    lblText1->setVisible(chkText->value() == 1);
    const double h = Pic1->height();
    const double w = Pic1->width();
    // A fixed text lying beyond the label's bottom or right edge is pulled in until its far edge
    // meets that edge. On a 1417.5-high label, a 255-high text at top 1500 moves to 1162.5.
    if (lblText1->top() > h) lblText1->move(lblText1->left(), h - lblText1->height());
    if (lblText1->left() > w) lblText1->move(w - lblText1->width(), lblText1->top());
}

} // namespace tools::labels
