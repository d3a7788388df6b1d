// frmCashierStup: loading, the line kinds' fonts, saving, the port line and the buttons.
#include "tools/options/frmCashierStup.h"

#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "platform/core/conversions.h"
#include "platform/sys/printers.h"
#include "tools/options/frmCashrPrev.h"
#include "tools/options/receipt_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace tools::options {

namespace ui = platform::ui;

namespace {

// Back colour shared by the three drop-down lists: the line kinds, the detail fields and the
// printers.
const QColor ListBack(234, 239, 169);

// The save button's green tick.
QPixmap tickPicture()
{
    // A 16 by 16 transparent pixmap, the same size as the icon size set on the toggles, so the
    // button shows the tick without scaling.
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0, 140, 40), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath path;
    // One short stroke down to the lower middle, then a longer stroke up to the upper right, drawn
    // with round caps and joins.
    path.moveTo(2.5, 8.5);
    path.lineTo(6.5, 12.5);
    path.lineTo(13.5, 3.5);
    p.drawPath(path);
    return pix;
}

// A style toggle's letter, drawn as the style it stands for.
QPixmap letterPicture(QChar letter)
{
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Each style is switched on only for its own letter, so 'B' shows bold, 'I' italic and 'U'
    // underlined; any other letter would be drawn plain.
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(13);
    f.setBold(letter == QLatin1Char('B'));
    f.setItalic(letter == QLatin1Char('I'));
    f.setUnderline(letter == QLatin1Char('U'));
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(letter));
    return pix;
}

// A check box that looks and works like a toggle button with a picture.
void makeToggle(ui::CheckBox* box, QChar letter)
{
    QCheckBox* b = box->checkBox();
    b->setIcon(QIcon(letterPicture(letter)));
    b->setIconSize(QSize(16, 16));
    // The letter is a picture that fills the small box: it stands at the box's left edge with no
    // room kept for the hidden tick, whatever the window's direction, so that it is never cut.
    b->setLayoutDirection(Qt::LeftToRight);
    // The zero-sized indicator hides the real tick, so only the letter shows. The darker
    // background and border of the checked state is the only sign that the style is on.
    b->setStyleSheet(
        QStringLiteral("QCheckBox { border: 1px solid #a0a0a0; background: #f0f0f0; padding-left: 1px; "
                       "spacing: 0px; }"
                       "QCheckBox:checked { background: #c8c8c8; border: 1px solid #404040; }"
                       "QCheckBox::indicator { width: 0px; height: 0px; }"));
}

} // namespace

// Builds every control with its position and size in the same units as setClientSize, then wires
// the events. Nothing is read from the settings until onLoad runs.
frmCashierStup::frmCashierStup(common::LibraryContext& ctx)
    : ui::Form(QStringLiteral("frmCashierStup")), m_ctx(ctx)
{
    setBorderStyle(bsFixedDialog);
    setClientSize(6585, 5730);
    setCaption(QStringLiteral("إعداد طابعة الكاشير"));
    setRightToLeft(true);

    auto rtl = [](ui::Control* c) {
        c->setRightToLeft(true);
        return c;
    };
    // Every caption label shares the name "Label10" and differs only by index. Indices 0 to 3 sit
    // in Frame1, 4 and 7 on the window, and 5 and 6 in the printer frame.
    auto label = [&](int index, ui::Container in, const QString& caption, double l, double t, double w,
                     double h) {
        auto* lb = addItem<ui::Label>(QStringLiteral("Label10"), index, in);
        lb->setCaption(caption);
        rtl(lb);
        lb->move(l, t, w, h);
        return lb;
    };

    Frame1 = add<ui::Frame>(QStringLiteral("Frame1"));
    Frame1->setCaption(QStringLiteral("العناوين :"));
    rtl(Frame1);
    Frame1->move(30, 105, 6540, 1620);
    ui::TextBox* titles[4];
    // The title rows are 315 apart. Each label sits to the right of its box, 30 lower, so that the
    // texts line up.
    const double titleTops[4] = {225, 540, 855, 1170};
    const QString titleLabels[4] = {QStringLiteral("أعلى الصفحة (1) :"), QStringLiteral("أعلى الصفحة (2) :"),
                                    QStringLiteral("أسفل الصفحة (1) :"), QStringLiteral("أسفل الصفحة (2) :")};
    for (int i = 0; i < 4; ++i) {
        titles[i] = add<ui::TextBox>(QStringLiteral("txtTitle") + QString::number(i + 1), Frame1);
        rtl(titles[i]);
        titles[i]->setAlignment(2); // centred
        // Each title is limited to 45 characters.
        titles[i]->setMaxLength(45);
        titles[i]->move(90, titleTops[i], 4740, 285);
        label(i, Frame1, titleLabels[i], 4860, titleTops[i] + 30, 1620, 225);
    }
    txtTitle1 = titles[0];
    txtTitle2 = titles[1];
    txtTitle3 = titles[2];
    txtTitle4 = titles[3];

    Frame2 = add<ui::Frame>(QStringLiteral("Frame2"));
    Frame2->setCaption(QStringLiteral("الخطوط :"));
    rtl(Frame2);
    Frame2->move(30, 1770, 6540, 1290);
    // The save button and the three toggles form a row 315 apart (60, 375, 690, 1005), with the
    // size and font boxes to their right and the line-kind list at the far right.
    CmdSave = add<ui::CommandButton>(QStringLiteral("CmdSave"), Frame2);
    CmdSave->setPicture(tickPicture());
    CmdSave->move(60, 255, 300, 285);
    ChkUndrLn = add<ui::CheckBox>(QStringLiteral("ChkUndrLn"), Frame2);
    ChkUndrLn->move(375, 255, 300, 285);
    makeToggle(ChkUndrLn, QLatin1Char('U'));
    ChkItl = add<ui::CheckBox>(QStringLiteral("ChkItl"), Frame2);
    ChkItl->move(690, 255, 300, 285);
    makeToggle(ChkItl, QLatin1Char('I'));
    ChkBold = add<ui::CheckBox>(QStringLiteral("ChkBold"), Frame2);
    ChkBold->move(1005, 255, 300, 285);
    makeToggle(ChkBold, QLatin1Char('B'));
    // The size and font boxes let the user type as well as pick. A typed font name that is not
    // listed makes fontChosen false, so the sample then keeps its last font.
    cboSize = add<ui::ComboBox>(QStringLiteral("cboSize"), Frame2, ui::ComboBox::DropDownCombo);
    cboSize->move(1305, 255, 750, 315);
    cboFont = add<ui::ComboBox>(QStringLiteral("cboFont"), Frame2, ui::ComboBox::DropDownCombo);
    cboFont->move(2085, 255, 2580, 315);
    // The line-kind list only allows picking, so its listIndex always names one of the five kinds
    // once it is filled.
    CboTitle = add<ui::ComboBox>(QStringLiteral("CboTitle"), Frame2, ui::ComboBox::DropDownList);
    rtl(CboTitle);
    CboTitle->setBackColor(ListBack);
    CboTitle->move(4695, 255, 1635, 315);
    lblSampleFont = add<ui::Label>(QStringLiteral("lblSampleFont"), Frame2);
    lblSampleFont->setCaption(QStringLiteral("Sample - أبجد"));
    lblSampleFont->setAlignment(2);
    lblSampleFont->move(75, 600, 6360, 645);

    // The detail-field list is placed on the window itself, not in a frame. Its list index (0 to
    // 3) is what gets stored as "Fields".
    cboFields = add<ui::ComboBox>(QStringLiteral("cboFields"), {}, ui::ComboBox::DropDownList);
    rtl(cboFields);
    cboFields->setBackColor(ListBack);
    cboFields->move(30, 3120, 4875, 315);
    label(4, {}, QStringLiteral("حقول التفاصيل :"), 4950, 3150, 1545, 225);

    FramePaperSize0 = add<ui::Frame>(QStringLiteral("FramePaperSize0"));
    rtl(FramePaperSize0);
    FramePaperSize0->move(30, 3465, 6540, 810);
    CboPrinter = add<ui::ComboBox>(QStringLiteral("CboPrinter"), FramePaperSize0, ui::ComboBox::DropDownList);
    CboPrinter->setBackColor(ListBack);
    CboPrinter->move(1665, 180, 3615, 315);
    label(5, FramePaperSize0, QStringLiteral("الطابعة :"), 5310, 210, 1155, 225);
    lblPort = add<ui::Label>(QStringLiteral("lblPort"), FramePaperSize0);
    lblPort->setCaption(QStringLiteral("."));
    // The port line alone is kept left-to-right, unlike the captions around it.
    lblPort->setRightToLeft(false);
    lblPort->move(1680, 510, 3570, 225);
    label(6, FramePaperSize0, QStringLiteral("الموقع :"), 5325, 495, 1155, 225);

    ChkPaid = add<ui::CheckBox>(QStringLiteral("ChkPaid"));
    ChkPaid->setCaption(QStringLiteral("طلب إدخال المبلغ المدفوع ."));
    rtl(ChkPaid);
    ChkPaid->move(3135, 4365, 3240, 255);
    txtCopies = add<ui::TextBox>(QStringLiteral("txtCopies"));
    txtCopies->setText(QStringLiteral("1"));
    txtCopies->setAlignment(2);
    // Only one digit fits, so the number of copies ranges from 0 to 9 as typed. A 0 is reset to 1
    // when focus leaves the box.
    txtCopies->setMaxLength(1);
    txtCopies->move(4755, 4695, 495, 285);
    label(7, {}, QStringLiteral("عدد النسخ :"), 5295, 4710, 1155, 225);

    CmdPreView = add<ui::CommandButton>(QStringLiteral("CmdPreView"));
    CmdPreView->setCaption(QStringLiteral("معاينة"));
    CmdPreView->move(150, 5280, 1485, 330);
    cmdCancel = add<ui::CommandButton>(QStringLiteral("cmdCancel"));
    cmdCancel->setCaption(QStringLiteral("إلغاء"));
    cmdCancel->setCancel(true);
    cmdCancel->move(4545, 5280, 960, 330);
    cmdOK = add<ui::CommandButton>(QStringLiteral("cmdOK"));
    cmdOK->setCaption(QStringLiteral("موافق"));
    cmdOK->setDefault(true);
    cmdOK->move(5535, 5280, 960, 330);

    // --- events ---
    CboTitle->onClick = [this] { chooseLineKind(); };
    // The font and size boxes refresh the sample both on click and on losing focus, so a value
    // typed by hand is applied when the user leaves the box.
    cboFont->onClick = [this] { ShowSampleFont(); };
    cboFont->onLostFocus = [this] { ShowSampleFont(); };
    cboSize->onClick = [this] { ShowSampleFont(); };
    cboSize->onLostFocus = [this] { ShowSampleFont(); };
    ChkBold->onClick = [this] { ShowSampleFont(); };
    ChkItl->onClick = [this] { ShowSampleFont(); };
    ChkUndrLn->onClick = [this] { ShowSampleFont(); };
    // Only the save button writes a line kind's font; OK and Preview never store fonts.
    CmdSave->onClick = [this] { saveFont(); };
    CboPrinter->onClick = [this] { showPort(); };
    txtCopies->onLostFocus = [this] {
        // A copies text that ValNum reads as 0 becomes "1" again, so at least one copy is kept.
        if (common::ValNum(txtCopies->text()) == 0) txtCopies->setText(QStringLiteral("1"));
    };
    // OK stores the receipt settings before closing. Cancel closes without storing them, though
    // fonts already saved with the save button stay saved.
    cmdOK->onClick = [this] {
        SaveReceiptSettings();
        unload();
    };
    cmdCancel->onClick = [this] { unload(); };
    CmdPreView->onClick = [this] {
        // The settings are stored first because the preview reads its titles from the stored
        // settings when it loads, not from this window's boxes.
        SaveReceiptSettings();
        frmCashrPrev preview(m_ctx);
        // The test clock is passed on only when one was set; otherwise the preview uses today's
        // date.
        if (m_today) preview.setToday(m_today);
        // The printer is passed as the list's text, which for the first entry is the translated
        // default-printer entry, not a device name.
        preview.vPrinterName = CboPrinter->text();
        preview.showModal();
        preview.unload();
    };
}

QString frmCashierStup::defaultPrinterEntry() const
{
    return common::GetLangMsg(m_ctx, QStringLiteral("_الطابعة الإفتراضية_"));
}

void frmCashierStup::onLoad()
{
    m_loading = true;
    const CashierSettings s(m_ctx);

    // 1. The window's set-up, then 500 twips up and to the left of the centre.
    common::SetFormFont(m_ctx, this);
    if (common::GetLanguage(m_ctx) == QLatin1String("E")) {
        common::MakeLTR(this);
        common::SetFormLang(m_ctx, this);
    }
    common::CenterForm(this);
    // The move is applied after centring, so the window ends 500 up and 500 left of the centred
    // position.
    moveTo(left() - 500, top() - 500);
    // The sample label starts in the window's font. chooseLineKind takes the family and size of
    // this font as the defaults for a line kind with no stored font.
    lblSampleFont->setFont(font());

    // 2. The detail fields.
    const QString price = common::GetLangMsg(m_ctx, QStringLiteral("السعر"));
    const QString quantity = common::GetLangMsg(m_ctx, QStringLiteral("الكمية"));
    const QString fieldNames[4] = {QStringLiteral("رقم الصنف"), QStringLiteral("اسم الصنف(عربي)"),
                                   QStringLiteral("اسم الصنف(انجليزي)"),
                                   QStringLiteral("اسم الصنف(حسب اللغه)")};
    for (const QString& f : fieldNames)
        cboFields->addItem(price + QStringLiteral("   ") + quantity + QStringLiteral("   ") +
                           common::GetLangMsg(m_ctx, f));
    cboFields->setListIndex(0);

    // From the printer list to the end, a step that fails is passed over and the next one runs.
    auto step = [](const std::function<void()>& f) {
        // Any std::exception from a step is swallowed. The step's controls may be left partly
        // filled while the later steps still run.
        try {
            f();
        } catch (const std::exception&) {
        }
    };
    // The default printer's name is read once and serves as the fallback for both printer lookups
    // below.
    const QString defaultPrinter = platform::defaultPrinterName();
    // 3. The printers: the default-printer entry, then every installed printer in the system's order.
    step([&] {
        // Index 0 is always the default-printer entry; showPort treats index 0 as the default
        // printer.
        CboPrinter->addItem(defaultPrinterEntry());
        for (const QString& name : platform::printerNames())
            CboPrinter->addItem(name);
    });
    // 4. The options' printer choice, else the default-printer entry.
    step([&] {
        // The lookup is exact and case-sensitive. With no stored value the default printer's own
        // name is searched, which matches its installed entry rather than index 0. A name that is
        // no longer installed falls back to index 0.
        const QString wanted = s.settingValue(QStringLiteral("CashierPrinter"), defaultPrinter);
        const int i = CboPrinter->comboBox()->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
        CboPrinter->setListIndex(i >= 0 ? i : 0);
        showPort();
    });
    // 5. The screen's fonts, sorted.
    step([&] {
        // Sorting ignores case, so for example "arial" and "Arial Black" end up next to each
        // other.
        QStringList families = QFontDatabase::families();
        families.sort(Qt::CaseInsensitive);
        for (const QString& f : families)
            cboFont->addItem(f);
    });
    // 6. The sizes.
    step([&] {
        for (const char* size : {"6", "8", "10", "12", "14", "16", "18", "24", "36", "72"})
            cboSize->addItem(QString::fromLatin1(size));
        // Index 2 is "10", the size shown before any line kind is chosen.
        cboSize->setListIndex(2);
    });
    // 7. The line kinds; choosing the first shows its font.
    step([&] {
        // The line kind's index plus 1 (1 to 5) is the suffix of its stored font keys, for example
        // FontName3 for the details line.
        for (const char* kind :
             {"أعلى الصفحة(1)", "أعلى الصفحة(2)", "التفاصيل", "أسفل الصفحة(1)", "أسفل الصفجة(2)"})
            CboTitle->addItem(common::GetLangMsg(m_ctx, QString::fromUtf8(kind)));
        // Selecting the first kind loads its stored font. This must come after the font and size
        // lists are filled, or findText cannot find the stored font name.
        CboTitle->setListIndex(0); // runs the line kind's click
    });
    // 8. The stored values.
    step([&] {
        txtTitle1->setText(s.value(QStringLiteral("Title1")));
        txtTitle2->setText(s.value(QStringLiteral("Title2")));
        txtTitle3->setText(s.value(QStringLiteral("Title3")));
        txtTitle4->setText(s.value(QStringLiteral("Title4")));
        // The stored value is used only when it is a whole number from 0 to 3. For example, "2"
        // selects the third entry, while "2.5" or "7" leaves the entry chosen in step 2.
        const double fields = common::ValNum(s.value(QStringLiteral("Fields"), QStringLiteral("3")));
        if (fields >= 0 && fields <= 3 && fields == double(int(fields))) cboFields->setListIndex(int(fields));
        // With no stored value the box is checked. Any non-zero number checks it, for example "2"
        // reads as checked.
        ChkPaid->setValue(common::ValNum(s.value(QStringLiteral("ShowPaid"), QStringLiteral("1"))) != 0 ? 1
                                                                                                        : 0);
        txtCopies->setText(
            shortestNumberText(common::ValNum(s.value(QStringLiteral("Copies"), QStringLiteral("1")))));
    });
    // 9. The receipt's own printer wins when it is still listed.
    step([&] {
        // The receipt's own "Printer" value is taken only when it is found in the list; otherwise
        // the choice from step 4 stays. Since the list's text is what gets saved, a saved
        // default-printer entry is found again at index 0.
        const QString wanted = s.value(QStringLiteral("Printer"), defaultPrinter);
        const int i = CboPrinter->comboBox()->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0) {
            CboPrinter->setListIndex(i);
            showPort();
        }
    });
    m_loading = false;
}

bool frmCashierStup::fontChosen() const
{
    const int i = cboFont->listIndex();
    // The box's text must equal the entry at its list index. Picking an entry and then editing the
    // text by hand makes this false.
    return i >= 0 && cboFont->text() == cboFont->list(i);
}

void frmCashierStup::chooseLineKind()
{
    const int index = CboTitle->listIndex();
    if (index < 0) return;
    const QString k = QString::number(index + 1);
    const CashierSettings s(m_ctx);
    const QFont sample = lblSampleFont->font();
    // The stored name and size fall back to the sample label's current family and size, so a kind
    // with no stored font shows the font shown last.
    const QString name = s.value(QStringLiteral("FontName") + k, sample.family());
    const double storedSize =
        common::ValNum(s.value(QStringLiteral("FontSize") + k, shortestNumberText(sample.pointSizeF())));
    // The stored size is rounded half to even, for example 10.5 becomes 10 and 11.5 becomes 12.
    const int size = int(platform::roundHalfEven(storedSize));
    const int bold = int(common::ValNum(s.value(QStringLiteral("FontBold") + k)));
    const int italic = int(common::ValNum(s.value(QStringLiteral("FontItalic") + k)));
    const int underline = int(common::ValNum(s.value(QStringLiteral("FontUndrLn") + k)));

    const int f = cboFont->comboBox()->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A stored font that is not installed leaves the font box on its previous choice.
    if (f >= 0) {
        cboFont->setListIndex(f);
        cboFont->setText(cboFont->list(f)); // a name typed before is replaced by the entry
    }
    cboSize->setText(QString::number(size));
    ChkBold->setValue(bold != 0 ? 1 : 0);
    ChkItl->setValue(italic != 0 ? 1 : 0);
    ChkUndrLn->setValue(underline != 0 ? 1 : 0);
    ShowSampleFont();
    // ShowSampleFont enables the save button, so it is disabled again afterwards: the values just
    // loaded equal the stored ones.
    CmdSave->setEnabled(false);
}

void frmCashierStup::ShowSampleFont()
{
    if (!fontChosen()) return;
    // The font is built from the list entry, not from the text, so the sample only ever uses an
    // installed family.
    QFont f(cboFont->list(cboFont->listIndex()));
    double size = common::ValNum(cboSize->text());
    // Sizes below 3, including text that reads as 0, are drawn at 6. This affects only the sample:
    // saveFont stores the typed number.
    if (size < 3) size = 6;
    f.setPointSizeF(size);
    f.setBold(ChkBold->value() == 1);
    f.setItalic(ChkItl->value() == 1);
    f.setUnderline(ChkUndrLn->value() == 1);
    lblSampleFont->setFont(f);
    CmdSave->setEnabled(true);
}

void frmCashierStup::saveFont()
{
    const int index = CboTitle->listIndex();
    if (index < 0) return;
    const QString k = QString::number(index + 1);
    const CashierSettings s(m_ctx);
    // The name is stored from the box's text, and the size as the shortest text of its number. The
    // style flags are stored as "1" or "0".
    s.setValue(QStringLiteral("FontName") + k, cboFont->text());
    s.setValue(QStringLiteral("FontSize") + k, shortestNumberText(common::ValNum(cboSize->text())));
    s.setValue(QStringLiteral("FontBold") + k,
               ChkBold->value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    s.setValue(QStringLiteral("FontItalic") + k,
               ChkItl->value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    s.setValue(QStringLiteral("FontUndrLn") + k,
               ChkUndrLn->value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    // Disabling the button marks the stored font as matching what is shown, until the next change
    // calls ShowSampleFont.
    CmdSave->setEnabled(false);
}

void frmCashierStup::SaveReceiptSettings()
{
    const CashierSettings s(m_ctx);
    s.setValue(QStringLiteral("Title1"), txtTitle1->text());
    s.setValue(QStringLiteral("Title2"), txtTitle2->text());
    s.setValue(QStringLiteral("Title3"), txtTitle3->text());
    s.setValue(QStringLiteral("Title4"), txtTitle4->text());
    s.setValue(QStringLiteral("Printer"), CboPrinter->text());
    s.setValue(QStringLiteral("ShowPaid"), ChkPaid->value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    // "Fields" is stored as the list index, which onLoad accepts only from 0 to 3.
    s.setValue(QStringLiteral("Fields"), QString::number(cboFields->listIndex()));
    // Copies go through ValNum and back to text, so the stored value is a plain number, not the
    // raw typed text.
    s.setValue(QStringLiteral("Copies"), shortestNumberText(common::ValNum(txtCopies->text())));
}

void frmCashierStup::showPort()
{
    const int i = CboPrinter->listIndex();
    if (i < 0) return;
    // The default-printer entry names no printer of its own: it shows where the default one stands.
    const QString printer = i == 0 ? platform::defaultPrinterName() : CboPrinter->list(i);
    try {
        // printerPort returns an optional. With no port the label keeps its previous text, for
        // example the "." set in the constructor.
        if (auto port = platform::printerPort(printer)) lblPort->setCaption(*port);
    } catch (const std::exception&) {
        // A port that cannot be read leaves the line as it was.
    }
}

} // namespace tools::options
