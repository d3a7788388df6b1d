// FrmOptions: the pages and their controls, loading, saving and the followers of check boxes.
#include "tools/options/FrmOptions.h"

#include "common/checked_numbers.h"
#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "common/system_services.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/recordset.h"
#include "platform/sys/printers.h"
#include "platform/ui/message_box.h"
#include "tools/options/options_model.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <algorithm>

namespace tools::options {

namespace {

// Runs an action when the popup it watches is shown (a combo box's list dropping down).
class DropDownWatcher : public QObject
{
public:
    // The popup passed as parent owns the watcher through Qt's parent-child ownership, so the
    // watcher is deleted together with the popup it watches.
    DropDownWatcher(QObject* parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action))
    {
    }

protected:
    // Fires the action on every Show event of the watched object, so the action runs each time the
    // list drops down. It returns false so the popup still receives and handles the event
    // normally.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) m_action();
        return false;
    }

private:
    // Called once for each Show event; it captures the form, so it must not outlive it, which the
    // popup parenting ensures.
    std::function<void()> m_action;
};

} // namespace

namespace ui = platform::ui;

namespace {

// Background given to the hint sample by followHint while the hide-tooltip box is checked with
// value 1.
const QColor LightGrey(192, 192, 192);

// Returns the same pointer it was given, so it can wrap a control inline; the results are mostly
// ignored here.
ui::Control* rtl(ui::Control* c)
{
    c->setRightToLeft(true);
    return c;
}

// Turns a check box value into the decimal text stored in settings and in the company row, e.g. 1
// becomes "1" and a grayed 2 becomes "2".
QString checkText(int v)
{
    return QString::number(v);
}

} // namespace

// A function-local static built on the first call; since a reference is returned, assigning
// through it changes what every later call gets.
FrmOptions::FileChooser& FrmOptions::fileChooser()
{
    static FileChooser chooser = [](const QString& filter, const QString& folder, const QString& name) {
        QString qtFilter;
        // The filter is pairs of description and pattern separated by '|'.
        // "Sound|*.wav;*.mp3|All|*.*" becomes "Sound (*.wav *.mp3);;All (*.*)". An unpaired
        // trailing part is ignored because the loop needs i + 1 inside the list.
        const QStringList parts = filter.split(QLatin1Char('|'));
        for (int i = 0; i + 1 < parts.size(); i += 2) {
            if (!qtFilter.isEmpty()) qtFilter += QStringLiteral(";;");
            qtFilter += parts[i] + QStringLiteral(" (") +
                        QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
        }
        // With folder "D:/data" and name "a.wav" the start is "D:/data/a.wav". A missing name
        // gives the folder alone, and a missing folder gives the name alone.
        const QString start =
            name.isEmpty() ? folder : (folder.isEmpty() ? name : folder + QLatin1Char('/') + name);
        return common::chooseFileToOpen(nullptr, start, qtFilter);
    };
    return chooser;
}

// Builds every control first, then shifts the page controls, then binds columns, then wires
// actions. Binding must come after building because its lambdas capture the control pointers.
FrmOptions::FrmOptions(common::LibraryContext& ctx) : ui::Form(QStringLiteral("FrmOptions")), m_ctx(ctx)
{
    setBorderStyle(bsFixedDialog);
    setClientSize(8640, 6960);
    setCaption(QStringLiteral("خدمات البرنامج"));
    setRightToLeft(true);
    setKeyPreview(true);

    // Five pages, captioned in order by the loop below; buildPage0 to buildPage4 each fill the
    // page with the same index.
    SSTab2 = add<ui::SSTab>(QStringLiteral("SSTab2"), {}, 5);
    SSTab2->move(60, 60, 8520, 6000);
    const QString tabs[5] = {QStringLiteral("إعدادات المنشأة"), QStringLiteral("الفواتير "),
                             QStringLiteral("الطابعات"), QStringLiteral("المحاسبة"), QStringLiteral("أخرى")};
    for (int i = 0; i < 5; ++i)
        SSTab2->setTabCaption(i, tabs[i]);

    buildPage0();
    buildPage1();
    buildPage2();
    buildPage3();
    buildPage4();

    // These two boxes and the buttons sit on the form below the tab control, which ends at 60 +
    // 6000 = 6060, so they are not on any page.
    Check3 = add<ui::CheckBox>(QStringLiteral("Check3"));
    Check3->setCaption(QStringLiteral("اختيار لغة البرنامج في بداية التشغيل"));
    rtl(Check3);
    Check3->move(3900, 6120, 4680, 255);
    ChkFont = add<ui::CheckBox>(QStringLiteral("ChkFont"));
    ChkFont->setCaption(QStringLiteral("استخدام الخط الإفتراضي في الشاشات"));
    rtl(ChkFont);
    ChkFont->move(3900, 6420, 4680, 255);
    cmdCancel = add<ui::CommandButton>(QStringLiteral("cmdCancel"));
    cmdCancel->setCaption(QStringLiteral("إلغاء"));
    cmdCancel->setCancel(true);
    cmdCancel->move(60, 6300, 1200, 390);
    cmdOK = add<ui::CommandButton>(QStringLiteral("cmdOK"));
    cmdOK->setCaption(QStringLiteral("موافق"));
    cmdOK->move(1380, 6300, 1200, 390);

    // The form closes only when SaveOptions reports success. A refused number or a failed write
    // keeps it open with the entered values intact.
    cmdOK->onClick = [this] {
        if (SaveOptions()) unload();
    };
    // Cancel unloads without calling any saving step, so nothing that was loaded is written back.
    cmdCancel->onClick = [this] { unload(); };
    // The pages' controls are measured from the tab control's top, below its row of tabs.
    for (ui::Control* c : controls())
        if (c->container() == SSTab2) c->move(c->left(), c->top() + 360);
    // The tab row height must equal the 360 added to every page control just above; changing one
    // without the other misplaces all page controls.
    SSTab2->setTabHeight(360);

    bindColumns();
    wireActions();
}

FrmOptions::~FrmOptions() = default;

// --- pages ---

void FrmOptions::buildPage0()
{
    // Every page builder starts from the tab page with its own index; frames created on it become
    // containers for the rest.
    const ui::Container page = SSTab2->page(0);
    Frame11 = add<ui::Frame>(QStringLiteral("Frame11"), page);
    Frame11->setCaption(QStringLiteral("بيانات المنشأة:"));
    rtl(Frame11);
    Frame11->move(60, 60, 8280, 1380);
    // Each label sits 2280 to the right of its box, just past the box's 2220 width, and 30 lower
    // so its text lines up with the box text. All six labels share the array name Label1 and
    // differ by index.
    auto field = [&](const QString& name, const QString& caption, int index, double left, double top,
                     int max) {
        auto* l = addItem<ui::Label>(QStringLiteral("Label1"), index, Frame11);
        l->setCaption(caption);
        rtl(l);
        // Each column is a text box and its caption, wide enough for the English captions.
        l->move(left + 2280, top + 30, 1800, 255);
        auto* t = add<ui::TextBox>(name, Frame11);
        t->setMaxLength(max);
        t->move(left, top, 2220, 315);
        return t;
    };
    // Only the Arabic name and address boxes are set right-to-left. The English, phone and fax
    // boxes keep left-to-right; names and addresses take 45 characters and phone and fax take 15.
    txtName = field(QStringLiteral("txtName"), QStringLiteral("الإسم (عربي):"), 0, 4170, 270, 45);
    rtl(txtName);
    txtAddress = field(QStringLiteral("txtAddress"), QStringLiteral("العنوان (عربي):"), 1, 4170, 630, 45);
    rtl(txtAddress);
    txtPhone = field(QStringLiteral("txtPhone"), QStringLiteral("الهاتف :"), 2, 4170, 990, 15);
    txtName_E = field(QStringLiteral("txtName_E"), QStringLiteral("الإسم (انجليزي):"), 3, 60, 270, 45);
    txtAddress_E =
        field(QStringLiteral("txtAddress_E"), QStringLiteral("العنوان (انجليزي):"), 4, 60, 630, 45);
    txtFax = field(QStringLiteral("txtFax"), QStringLiteral("فاكس :"), 5, 60, 990, 15);

    Label5 = add<ui::Label>(QStringLiteral("Label5"), page);
    Label5->setCaption(QStringLiteral("نوع التقويم :"));
    rtl(Label5);
    Label5->move(6900, 1560, 1380, 255);
    // Created empty; onLoad fills its two entries, and the CalndrType column stores the selected
    // position.
    CboCalendar = add<ui::ComboBox>(QStringLiteral("CboCalendar"), page, ui::ComboBox::DropDownList);
    rtl(CboCalendar);
    CboCalendar->move(4800, 1530, 2040, 315);
    ChkChangeDate = add<ui::CheckBox>(QStringLiteral("ChkChangeDate"), page);
    ChkChangeDate->setCaption(QStringLiteral("تحويل تلقائي للتاريخ"));
    rtl(ChkChangeDate);
    ChkChangeDate->move(1200, 1560, 3480, 255);

    Frame4 = add<ui::Frame>(QStringLiteral("Frame4"), page);
    Frame4->setCaption(QStringLiteral("العملة :"));
    rtl(Frame4);
    Frame4->move(4200, 1950, 4140, 1560);
    // The order of the four captions matches TxtCurrency 0 to 3 and the Currency1A, Currency1E,
    // Currency2A, Currency2E columns bound in bindColumns.
    const QString currency[4] = {
        QStringLiteral("الجزء الأول (عربي) :"), QStringLiteral("الجزء الأول (انجليزي) :"),
        QStringLiteral("الجزء الثاني(عربي) :"), QStringLiteral("الجزء الثاني(انجليزي) :")};
    for (int i = 0; i < 4; ++i) {
        auto* l = addItem<ui::Label>(QStringLiteral("Label7"), i, Frame4);
        l->setCaption(currency[i]);
        rtl(l);
        l->move(2100, 270 + i * 315, 1980, 255);
        TxtCurrency[i] = addItem<ui::TextBox>(QStringLiteral("TxtCurrency"), i, Frame4);
        TxtCurrency[i]->setMaxLength(15);
        // Even indexes 0 and 2 are the Arabic parts, so only they read right-to-left.
        if (i % 2 == 0) rtl(TxtCurrency[i]);
        // Rows are 315 apart, so box 3 sits at 240 + 945 = 1185, inside the frame's 1560 height.
        TxtCurrency[i]->move(120, 240 + i * 315, 1920, 300);
    }

    Frame7 = add<ui::Frame>(QStringLiteral("Frame7"), page);
    Frame7->setCaption(QStringLiteral("الشعار :"));
    rtl(Frame7);
    Frame7->move(60, 1950, 4080, 2280);
    // PicLogo shows the stored logo, and storeLogo saves whatever picture it holds. PicTmpLogo is
    // never shown.
    PicLogo = add<ui::PictureBox>(QStringLiteral("PicLogo"), Frame7);
    PicLogo->setBorderStyle(1);
    PicLogo->setBackColor(Qt::white);
    PicLogo->move(1740, 270, 2220, 1860);
    PicTmpLogo = add<ui::PictureBox>(QStringLiteral("PicTmpLogo"), Frame7);
    PicTmpLogo->setVisible(false);
    PicTmpLogo->move(120, 1500, 300, 300);
    auto logoButton = [&](const QString& name, const QString& caption, double top) {
        auto* b = add<ui::CommandButton>(name, Frame7);
        b->setCaption(caption);
        b->move(120, top, 1500, 360);
        return b;
    };
    // The three buttons stack 420 apart (270, 690, 1110), each 360 high.
    CmdLoadLogo = logoButton(QStringLiteral("CmdLoadLogo"), QStringLiteral("تحميل..."), 270);
    CmdDelLogo = logoButton(QStringLiteral("CmdDelLogo"), QStringLiteral("حذف"), 690);
    CmdSaveLogo = logoButton(QStringLiteral("CmdSaveLogo"), QStringLiteral("حفظ"), 1110);
    ChkHideLogo = add<ui::CheckBox>(QStringLiteral("ChkHideLogo"), Frame7);
    ChkHideLogo->setCaption(QStringLiteral("إخفاء"));
    rtl(ChkHideLogo);
    ChkHideLogo->move(120, 1620, 1500, 255);

    Frame3 = add<ui::Frame>(QStringLiteral("Frame3"), page);
    Frame3->setCaption(QStringLiteral("ترابط الأصناف داخل الفروع :"));
    rtl(Frame3);
    Frame3->move(4200, 3570, 4140, 1080);
    // Shared by this page's check boxes: creates one inside the given frame with a fixed height of
    // 255 and right-to-left text.
    auto check = [&](ui::Frame* f, const QString& name, const QString& caption, double left, double top,
                     double w) {
        auto* c = add<ui::CheckBox>(name, f);
        c->setCaption(caption);
        rtl(c);
        c->move(left, top, w, 255);
        return c;
    };
    ChkCatgAdd = check(Frame3, QStringLiteral("ChkCatgAdd"), QStringLiteral("الإضافة"), 2760, 300, 1260);
    ChkCatgDel = check(Frame3, QStringLiteral("ChkCatgDel"), QStringLiteral("الحذف"), 1440, 300, 1260);
    ChkCatgEdit = check(Frame3, QStringLiteral("ChkCatgEdit"), QStringLiteral("التعديل"), 120, 300, 1260);
    ChkCatgAutoNo = check(Frame3, QStringLiteral("ChkCatgAutoNo"), QStringLiteral("ترقيم الأصناف تلقائياً ."),
                          120, 660, 3900);

    FramePaperSize3 = add<ui::Frame>(QStringLiteral("FramePaperSize3"), page);
    FramePaperSize3->setCaption(QStringLiteral("الفاصله العشرية :"));
    rtl(FramePaperSize3);
    FramePaperSize3->move(60, 4290, 4080, 840);
    // Not set right-to-left: its two entries are number patterns, and onLoad picks one from the
    // Decimal setting.
    CboDecimal = add<ui::ComboBox>(QStringLiteral("CboDecimal"), FramePaperSize3, ui::ComboBox::DropDownList);
    CboDecimal->move(2880, 330, 1080, 315);
    chkThousand = check(FramePaperSize3, QStringLiteral("chkThousand"), QStringLiteral("مع فاصلة الالف ."),
                        120, 360, 2700);
}

void FrmOptions::buildPage1()
{
    const ui::Container page = SSTab2->page(1);
    Frame5 = add<ui::Frame>(QStringLiteral("Frame5"), page);
    rtl(Frame5);
    Frame5->move(60, 60, 8280, 5160);
    // top is the running row position. Each check call places its box there and then advances it
    // by 330, so boxes stack in call order; inserting a box moves every later row down.
    double top = 180;
    auto check = [&](const QString& name, const QString& caption) {
        auto* c = add<ui::CheckBox>(name, Frame5);
        c->setCaption(caption);
        rtl(c);
        c->move(120, top, 8040, 255);
        top += 330;
        return c;
    };
    // Ten checks start at 180, which leaves top at 180 + 10 * 330 = 3480 for the discount option
    // buttons.
    ChkBarCode = check(QStringLiteral("ChkBarCode"), QStringLiteral("استخدام الباركود في الفواتير"));
    ChkShowInvPaid = check(QStringLiteral("ChkShowInvPaid"),
                           QStringLiteral("عرض شاشة (المبلغ المدفوع) عند حفظ فاتورة المبيعات ."));
    chkTitle = check(QStringLiteral("chkTitle"), QStringLiteral("طباعة اسم المنشأة في التقارير"));
    ChkPrnDiscount =
        check(QStringLiteral("ChkPrnDiscount"), QStringLiteral("عدم طباعة الحسم لكل صنف في الفاتورة ."));
    ChkAddHideCol = check(QStringLiteral("ChkAddHideCol"),
                          QStringLiteral("إظهار قيمة الصنف المخفي مع قيمة الصنف الذي قبله ."));
    ChkNoSaleIfZero = check(QStringLiteral("ChkNoSaleIfZero"),
                            QStringLiteral("عدم السماح بالبيع إذا كانت الكمية أصغر أو يساوي (صفر) ."));
    ChkFixPrice = check(QStringLiteral("ChkFixPrice"),
                        QStringLiteral("جبر أسعار البيع في كرت الصنف إلى أعداد صحيحة ( بدون كسور ) ."));
    chkFixInvSale = check(QStringLiteral("chkFixInvSale"), QStringLiteral("جبر قيمة فاتورة المبيعات ."));
    ChkMobile =
        check(QStringLiteral("ChkMobile"), QStringLiteral("رفض بيانات العميل في حالة تكرار رقم الجوال."));
    ChkCashrShowDscnt =
        check(QStringLiteral("ChkCashrShowDscnt"), QStringLiteral("إظهار الحسم لكل صنف في فواتير الكاشير ."));
    // The two buttons share one row, side by side, and are enabled only while ChkCashrShowDscnt is
    // 1 (see followCashrDscnt).
    for (int i = 0; i < 2; ++i) {
        OptCashrDscnt[i] = addItem<ui::OptionButton>(QStringLiteral("OptCashrDscnt"), i, Frame5);
        OptCashrDscnt[i]->setCaption(i == 0 ? QStringLiteral("على شكل نسبه")
                                            : QStringLiteral("على شكل مبلغ"));
        rtl(OptCashrDscnt[i]);
        OptCashrDscnt[i]->move(i == 0 ? 5760 : 3840, top, 1800, 255);
    }
    // A design default only; the CashrShowAsPrcnt column overrides it during loading.
    OptCashrDscnt[0]->setValue(true);
    // Skips 390, so chkDueInv is created at 3870 and check then advances top to 4200.
    top += 390;
    chkDueInv = check(QStringLiteral("chkDueInv"), QStringLiteral("التنبيه عن الفواتير المستحقه تلقائياً"));
    // Pulled back to 3870 and into the right half of the row, so the "before N days" controls can
    // share its left half.
    chkDueInv->move(4200, top - 330, 3960, 255);
    auto label = [&](int index, const QString& caption, double left, double t, double w) {
        auto* l = addItem<ui::Label>(QStringLiteral("Label3"), index, Frame5);
        l->setCaption(caption);
        rtl(l);
        l->move(left, t, w, 255);
        return l;
    };
    // Brings top back to 3870, chkDueInv's row, so the labels and txtDueValue line up with it.
    top -= 330;
    label(0, QStringLiteral("قبل:"), 3420, top, 660);
    txtDueValue = add<ui::TextBox>(QStringLiteral("txtDueValue"), Frame5);
    txtDueValue->setMaxLength(15);
    txtDueValue->setAlignment(2);
    txtDueValue->move(2400, top - 30, 960, 315);
    label(1, QStringLiteral("يوم"), 1800, top, 540);
    // Rows step by 450 from here: the return limit row is at 4320 and the due-term row at 4770,
    // both inside Frame5's 5160 height.
    top += 450;
    label(2, QStringLiteral("عدم السماح بإرتجاع المبيعات بعد مرور :"), 4800, top, 3360);
    txtReSale = add<ui::TextBox>(QStringLiteral("txtReSale"), Frame5);
    txtReSale->setMaxLength(15);
    txtReSale->setAlignment(2);
    txtReSale->move(3780, top - 30, 960, 315);
    label(3, QStringLiteral("يوم.   (-1) = مجال مفتوح ."), 1200, top, 2520);
    top += 450;
    label(4, QStringLiteral("مدة استحقاق الفواتير الآجلة :"), 5400, top, 2760);
    CboDueDate = add<ui::ComboBox>(QStringLiteral("CboDueDate"), Frame5, ui::ComboBox::DropDownList);
    rtl(CboDueDate);
    CboDueDate->move(2760, top - 30, 2580, 315);
    CmdDueInv = add<ui::CommandButton>(QStringLiteral("CmdDueInv"), Frame5);
    CmdDueInv->setCaption(QStringLiteral("..."));
    CmdDueInv->move(2280, top - 30, 420, 315);

    // Each click reruns the follower, so dependent controls are enabled or cleared as the box
    // changes; onLoad runs the same followers once after loading.
    ChkCashrShowDscnt->onClick = [this] { followCashrDscnt(); };
    chkDueInv->onClick = [this] { followDueInv(); };
    CmdDueInv->onClick = [this] { editDueDates(); };
}

void FrmOptions::buildPage2()
{
    const ui::Container page = SSTab2->page(2);
    const QString captions[4] = {QStringLiteral("طابعة الفواتير"), QStringLiteral("طابعة السندات"),
                                 QStringLiteral("طابعة التقارير"), QStringLiteral("طابعة الكاشير")};
    // Each frame starts 60 below the previous one: 60 + 1620 + 60 = 1740, 1740 + 1260 + 60 = 3060
    // and 3060 + 1260 + 60 = 4380.
    const double tops[4] = {60, 1740, 3060, 4380}, heights[4] = {1620, 1260, 1260, 780};
    for (int i = 0; i < 4; ++i) {
        FramePrinters[i] = addItem<ui::Frame>(QStringLiteral("FramePrinters"), i, page);
        FramePrinters[i]->setCaption(captions[i]);
        rtl(FramePrinters[i]);
        FramePrinters[i]->move(60, tops[i], 8280, heights[i]);
    }
    // Only the first three frames get a printer list, a port label and a margins button; the
    // cashier frame gets a check box and a setup button instead. Their labels share Label4 with
    // indexes i*2 and i*2+1, 0 to 5.
    for (int i = 0; i < 3; ++i) {
        auto* l = addItem<ui::Label>(QStringLiteral("Label4"), i * 2, FramePrinters[i]);
        l->setCaption(QStringLiteral("الطابعة :"));
        rtl(l);
        l->move(7020, 330, 1140, 255);
        CboPrinter[i] = addItem<ui::ComboBox>(QStringLiteral("CboPrinter"), i, FramePrinters[i],
                                              ui::ComboBox::DropDownList);
        CboPrinter[i]->move(2640, 300, 4320, 315);
        rtl(CboPrinter[i]); // its first entry, the default printer, is Arabic, as the page's other lists
        auto* p = addItem<ui::Label>(QStringLiteral("Label4"), i * 2 + 1, FramePrinters[i]);
        p->setCaption(QStringLiteral("الموقع :"));
        rtl(p);
        p->move(7020, 690, 1140, 255);
        lblPort[i] = addItem<ui::Label>(QStringLiteral("lblPort"), i, FramePrinters[i]);
        lblPort[i]->move(2640, 690, 4320, 255);
        CmdMargin[i] = addItem<ui::CommandButton>(QStringLiteral("CmdMargin"), i, FramePrinters[i]);
        CmdMargin[i]->setCaption(QStringLiteral("هوامش الصفحة..."));
        CmdMargin[i]->move(120, 300, 2400, 360);
        // i is captured by value, so each list refreshes only its own port label and each button
        // edits only its own margins.
        CboPrinter[i]->onClick = [this, i] { showPort(i); };
        CmdMargin[i]->onClick = [this, i] { editMargins(i); };
    }
    auto check = [&](ui::Frame* f, const QString& name, const QString& caption, double left, double top,
                     double w) {
        auto* c = add<ui::CheckBox>(name, f);
        c->setCaption(caption);
        rtl(c);
        c->move(left, top, w, 255);
        return c;
    };
    ChkDrawInv = check(FramePrinters[0], QStringLiteral("ChkDrawInv"), QStringLiteral("تسطير الفاتورة"), 5760,
                       1020, 2400);
    for (int i = 0; i < 2; ++i) {
        OptInvSize[i] = addItem<ui::OptionButton>(QStringLiteral("OptInvSize"), i, FramePrinters[0]);
        OptInvSize[i]->setCaption(i == 0 ? QStringLiteral("حجم عادي") : QStringLiteral("A5"));
        rtl(OptInvSize[i]);
        OptInvSize[i]->move(i == 0 ? 4080 : 2640, 1020, i == 0 ? 1500 : 1380, 255);
    }
    // A design default; onLoad sets both buttons from InvSize, and SaveOptions writes 1 for the
    // first and 2 for the second.
    OptInvSize[0]->setValue(true);
    ChkTrans2Inv = check(FramePrinters[0], QStringLiteral("ChkTrans2Inv"),
                         QStringLiteral("طباعة فواتير التحويل على طابعة الفواتير ."), 2640, 1320, 5520);
    ChkDrawVoucher = check(FramePrinters[1], QStringLiteral("ChkDrawVoucher"),
                           QStringLiteral("تسطير السندات"), 5760, 1020 - 60, 2400);
    ChkCashierPrnt = check(FramePrinters[3], QStringLiteral("ChkCashierPrnt"),
                           QStringLiteral("إستخدام طابعة كاشير"), 4560, 360, 3600);
    CmdCashierSetup = add<ui::CommandButton>(QStringLiteral("CmdCashierSetup"), FramePrinters[3]);
    CmdCashierSetup->setCaption(QStringLiteral("إعداد..."));
    CmdCashierSetup->move(120, 300, 2400, 360);
    // Only a value of 1 enables the setup button; see followCashier.
    ChkCashierPrnt->onClick = [this] { followCashier(); };
}

void FrmOptions::buildPage3()
{
    const ui::Container page = SSTab2->page(3);
    Frame2 = add<ui::Frame>(QStringLiteral("Frame2"), page);
    Frame2->setCaption(QStringLiteral("القيود :"));
    rtl(Frame2);
    Frame2->move(60, 60, 8280, 3360);
    // Takes a Container rather than a Frame so the same helper can place boxes inside Frame2 and
    // directly on the page below it.
    auto check = [&](ui::Container in, const QString& name, const QString& caption, double left, double top,
                     double w) {
        auto* c = add<ui::CheckBox>(name, in);
        c->setCaption(caption);
        rtl(c);
        c->move(left, top, w, 255);
        return c;
    };
    ChkCreateGaid =
        check(Frame2, QStringLiteral("ChkCreateGaid"), QStringLiteral("إنشاء قيد تلقائي"), 4200, 300, 3960);
    for (int i = 0; i < 2; ++i) {
        OptAutoGaid[i] = addItem<ui::OptionButton>(QStringLiteral("OptAutoGaid"), i, Frame2);
        OptAutoGaid[i]->setCaption(i == 0 ? QStringLiteral("قيد لكل حركه")
                                          : QStringLiteral("قيد واحد لكل الحركات"));
        rtl(OptAutoGaid[i]);
        // Both buttons are enabled only while ChkCreateGaid is 1, together with the line count and
        // ChkAutoDone (see followCreateGaid).
        OptAutoGaid[i]->move(i == 0 ? 5160 : 1980, 660, i == 0 ? 3000 : 3120, 255);
    }
    ChkAutoDone =
        check(Frame2, QStringLiteral("ChkAutoDone"), QStringLiteral("ترحيل تلقائي"), 5400, 1020, 2520);
    auto label = [&](int index, const QString& caption, double left, double top, double w) {
        auto* l = addItem<ui::Label>(QStringLiteral("Label6"), index, Frame2);
        l->setCaption(caption);
        rtl(l);
        l->move(left, top, w, 255);
    };
    label(0, QStringLiteral("عدد أسطر القيد التلقائي :"), 5400, 1410, 2820);
    txtAutoGaidLines = add<ui::TextBox>(QStringLiteral("txtAutoGaidLines"), Frame2);
    // Three characters is the typing limit; bindColumns may raise it to fit a longer stored value.
    txtAutoGaidLines->setMaxLength(3);
    txtAutoGaidLines->setAlignment(2);
    txtAutoGaidLines->move(4560, 1380, 780, 315);
    label(1, QStringLiteral("نوع القيد الإفتراضي :"), 5400, 1830, 2520);
    // Filled in onLoad from the GaidType table. Its column stores the item's ID, not its position.
    CboGaidType = add<ui::ComboBox>(QStringLiteral("CboGaidType"), Frame2, ui::ComboBox::DropDownList);
    rtl(CboGaidType);
    CboGaidType->move(2640, 1800, 2700, 315);
    ChkGaidDetail = check(Frame2, QStringLiteral("ChkGaidDetail"), QStringLiteral("تكرار البيان في القيد ."),
                          2640, 2280, 5520);
    ChkGais_S = check(Frame2, QStringLiteral("ChkGais_S"),
                      QStringLiteral("عدم إظهار شاشة القيود (المختصره) ."), 2640, 2640, 5520);
    // Placed on the page itself below Frame2, which ends at 60 + 3360 = 3420.
    ChkStatmnt = check(page, QStringLiteral("ChkStatmnt"),
                       QStringLiteral("إخفاء تعمير الذمم الموجود في أسفل كشف الحساب ."), 180, 3600, 8040);
    ChkStmnt1 =
        check(page, QStringLiteral("ChkStmnt1"),
              QStringLiteral("إخفاء (عدد الحركات) و (إجمالي الفترة) من كشف الحساب ."), 180, 3960, 8040);
    ChkShowNoPost = check(page, QStringLiteral("ChkShowNoPost"),
                          QStringLiteral("إظهار حركات القيود الغير مرحله في كشف الحساب ."), 180, 4320, 8040);
    ChkCreateGaid->onClick = [this] { followCreateGaid(); };
}

void FrmOptions::buildPage4()
{
    const ui::Container page = SSTab2->page(4);
    Frame31 = add<ui::Frame>(QStringLiteral("Frame31"), page);
    rtl(Frame31);
    Frame31->move(60, 60, 8280, 5160);
    auto check = [&](const QString& name, const QString& caption, double left, double top, double w) {
        auto* c = add<ui::CheckBox>(name, Frame31);
        c->setCaption(caption);
        rtl(c);
        c->move(left, top, w, 255);
        return c;
    };
    auto label = [&](int index, const QString& caption, double left, double top, double w) {
        auto* l = addItem<ui::Label>(QStringLiteral("Label8"), index, Frame31);
        l->setCaption(caption);
        rtl(l);
        l->move(left, top, w, 255);
    };
    auto button = [&](const QString& name, const QString& caption, double left, double top, double w) {
        auto* b = add<ui::CommandButton>(name, Frame31);
        b->setCaption(caption);
        b->move(left, top, w, 360);
        return b;
    };
    // ChkBackup enables CboBackup and CmdDialog through followBackup; a grayed value 2 also counts
    // as on there.
    ChkBackup =
        check(QStringLiteral("ChkBackup"), QStringLiteral("إجراء نسخة إحتياطية للبيانات"), 4680, 240, 3480);
    CboBackup = add<ui::ComboBox>(QStringLiteral("CboBackup"), Frame31, ui::ComboBox::DropDownList);
    rtl(CboBackup);
    CboBackup->move(2280, 210, 2340, 315);
    label(0, QStringLiteral("موقع النسخ الإحتياطي :"), 6240, 630, 1920);
    txtBackupPath = add<ui::TextBox>(QStringLiteral("txtBackupPath"), Frame31);
    // Locked so the path is not typed in; the "..." button runs chooseBackupFolder, and onLoad
    // fills it from BackUpTo.
    txtBackupPath->setLocked(true);
    txtBackupPath->move(720, 600, 5460, 315);
    CmdDialog = button(QStringLiteral("CmdDialog"), QStringLiteral("..."), 120, 585, 540);
    ChkRepar =
        check(QStringLiteral("ChkRepar"),
              QStringLiteral("عدم إجراء أي صيانة لملفات قواعد البيانات من هذا الجهاز ."), 120, 1020, 8040);
    CmdHidePrice = button(QStringLiteral("CmdHidePrice"),
                          QStringLiteral("تخصيص مفاتيح إخفاء أسعار الصنف . . ."), 4140, 1380, 4020);
    CmdCustmrSCR = button(QStringLiteral("CmdCustmrSCR"), QStringLiteral("شاشة الزبون"), 120, 1380, 3900);
    CmdImport[0] = addItem<ui::CommandButton>(QStringLiteral("CmdImport"), 0, Frame31);
    CmdImport[0]->setCaption(QStringLiteral("استيراد بيانات من الإصدار الأول"));
    CmdImport[0]->move(4140, 1800, 4020, 360);
    CmdImport[1] = addItem<ui::CommandButton>(QStringLiteral("CmdImport"), 1, Frame31);
    CmdImport[1]->setCaption(QStringLiteral("استيراد بيانات من الإصدار الحالي"));
    CmdImport[1]->move(120, 1800, 3900, 360);
    CmdConvertQtyType =
        button(QStringLiteral("CmdConvertQtyType"),
               QStringLiteral("تحويل قاعدة البيانات لإستيعاب الفاصلة العشرية في الكميات"), 120, 2220, 8040);
    chkHideToolTip =
        check(QStringLiteral("chkHideToolTip"), QStringLiteral("إخفاء التلميح"), 5760, 2760, 2400);
    // A sample of the search hint. followHint swaps its back colour between LightGrey and the
    // colour onLoad records in m_hintBack.
    frameDataCbo = add<ui::PictureBox>(QStringLiteral("frameDataCbo"), Frame31);
    frameDataCbo->setBackColor(QColor(255, 255, 225));
    frameDataCbo->setBorderStyle(1);
    frameDataCbo->move(120, 2670, 5520, 420);
    ImgDataCbo = add<ui::Image>(QStringLiteral("ImgDataCbo"), frameDataCbo);
    ImgDataCbo->move(5040, 60, 360, 270);
    lblDataCbo = add<ui::Label>(QStringLiteral("lblDataCbo"), frameDataCbo);
    rtl(lblDataCbo);
    lblDataCbo->setAlignment(1); // beside the sample's picture: right-justified, left in English
    lblDataCbo->setBackColor(QColor(255, 255, 225));
    lblDataCbo->move(60, 90, 4920, 255);
    label(1, QStringLiteral("الصورة الخلفية :"), 6240, 3300, 1920);
    CboBackGrd = add<ui::ComboBox>(QStringLiteral("CboBackGrd"), Frame31, ui::ComboBox::DropDownList);
    CboBackGrd->move(3000, 3270, 3180, 315);
    rtl(CboBackGrd); // its first entries are Arabic
    // A hidden preview of the chosen background. showBackground shows it, and losing focus on the
    // list hides it again.
    Picture1 = add<ui::PictureBox>(QStringLiteral("Picture1"), Frame31);
    Picture1->setBorderStyle(1);
    Picture1->move(120, 3270, 2760, 1800);
    Picture1->setVisible(false);
    ImgBK = add<ui::Image>(QStringLiteral("ImgBK"), Picture1);
    ImgBK->setStretch(true);
    ImgBK->move(0, 0, 2700, 1740);
    // Never shown. onLoad fills it with the same file names it adds to CboBackGrd after that
    // list's two fixed entries, so file k is list entry k + 2.
    File1 = add<ui::ListBox>(QStringLiteral("File1"), Frame31);
    File1->setVisible(false);
    label(2, QStringLiteral("ملف الصوت بعد الحفظ :"), 6240, 3780, 1920);
    txtSaveWave = add<ui::TextBox>(QStringLiteral("txtSaveWave"), Frame31);
    txtSaveWave->move(3000, 3750, 3180, 315);
    CmdSaveWave = button(QStringLiteral("CmdSaveWave"), QStringLiteral(".."), 2460, 3735, 480);

    ChkBackup->onClick = [this] { followBackup(); };
    chkHideToolTip->onClick = [this] { followHint(); };
    CmdDialog->onClick = [this] { chooseBackupFolder(); };
    CmdSaveWave->onClick = [this] { chooseSoundFile(); };
    // A click previews with false, while dropping the list down (the watcher below) previews with
    // true.
    CboBackGrd->onClick = [this] { showBackground(false); };
    CboBackGrd->onLostFocus = [this] { Picture1->setVisible(false); };
    // The list dropped down: its popup window is being shown.
    QWidget* popup = CboBackGrd->comboBox()->view()->window();
    // Parented to the popup, so it is deleted with it and needs no explicit cleanup.
    popup->installEventFilter(new DropDownWatcher(popup, [this] { showBackground(true); }));
}

// --- the company columns and their controls ---

void FrmOptions::bindColumns()
{
    // A stored value is shown whole: a box's length limits typing, not what the file holds, so that
    // OK writes back what was loaded. A longer value lifts the limit to its own length.
    auto text = [this](const QString& column, ui::TextBox* box) {
        // The design typing limit is read once, at bind time, before any stored value could raise
        // it. A box without a line edit records 0.
        const int typed = box->lineEdit() ? box->lineEdit()->maxLength() : 0;
        // Each column gets a getter, which SaveOptions reads, and a setter, which loading feeds.
        // With limit 45, a 60-character value raises it to 60, and a later 10-character value
        // returns it to 45.
        m_columns[column] = {[box] { return box->text(); }, [box, typed](const QString& v) {
                                 if (QLineEdit* e = box->lineEdit()) e->setMaxLength(std::max(typed, int(v.size())));
                                 box->setText(v);
                             }};
    };
    auto check = [this](const QString& column, ui::CheckBox* box) {
        // The setter uses QString::toInt, so text that is not a number gives 0 and unchecks the
        // box.
        m_columns[column] = {[box] { return checkText(box->value()); },
                             [box](const QString& v) { box->setValue(v.toInt()); }};
    };
    auto options = [this](const QString& column, ui::OptionButton* o0, ui::OptionButton* o1) {
        // Reads "0" when the first button is on, "1" when the second is on, and "-1" when neither
        // is.
        m_columns[column] = {[o0, o1] {
                                 return o0->value()   ? QStringLiteral("0")
                                        : o1->value() ? QStringLiteral("1")
                                                      : QStringLiteral("-1");
                             },
                             [o0, o1](const QString& v) {
                                 // "Neither" needs both buttons cleared, which an exclusive group
                                 // does not allow while it is exclusive.
                                 for (ui::OptionButton* o : {o0, o1}) {
                                     // Exclusivity is dropped so that both buttons can be cleared,
                                     // then restored after the stored choice is applied.
                                     o->radioButton()->setAutoExclusive(false);
                                     o->setValue(false);
                                 }
                                 // A value other than "0" or "1" leaves both cleared, and the
                                 // getter then reads it back as "-1".
                                 if (v == QLatin1String("0")) o0->setValue(true);
                                 if (v == QLatin1String("1")) o1->setValue(true);
                                 for (ui::OptionButton* o : {o0, o1})
                                     o->radioButton()->setAutoExclusive(true);
                             }};
    };
    text(QStringLiteral("Name"), txtName);
    text(QStringLiteral("Address"), txtAddress);
    text(QStringLiteral("Name_E"), txtName_E);
    text(QStringLiteral("Address_E"), txtAddress_E);
    text(QStringLiteral("Phone"), txtPhone);
    text(QStringLiteral("Fax"), txtFax);
    // Stores the list position. The calendar list is filled in onLoad before the company row is
    // loaded, so the position exists when the setter runs.
    m_columns[QStringLiteral("CalndrType")] = {
        [this] { return QString::number(CboCalendar->listIndex()); },
        [this](const QString& v) { CboCalendar->setListIndex(v.toInt()); }};
    check(QStringLiteral("CalndrAutoChange"), ChkChangeDate);
    check(QStringLiteral("AutoCreateGaid"), ChkCreateGaid);
    check(QStringLiteral("AutoDoneGaid"), ChkAutoDone);
    options(QStringLiteral("AutoGaidOpt"), OptAutoGaid[0], OptAutoGaid[1]);
    text(QStringLiteral("AutoGaidLines"), txtAutoGaidLines);
    // Stores the item's ID via GetComboID and restores it by ID. This depends on onLoad filling
    // CboGaidType from the GaidType table before the row is loaded.
    m_columns[QStringLiteral("AutoGaidType")] = {
        [this] { return QString::number(common::GetComboID(CboGaidType)); },
        [this](const QString& v) { common::SetComboItem(CboGaidType, v.toInt()); }};
    check(QStringLiteral("PrintHeader"), chkTitle);
    check(QStringLiteral("HideDisCol"), ChkPrnDiscount);
    check(QStringLiteral("AddHideCol"), ChkAddHideCol);
    check(QStringLiteral("NoSaleIfZero"), ChkNoSaleIfZero);
    // The setter also runs followDueInv, so txtDueValue's enabled state matches the loaded value.
    // Turning the box off clears txtDueValue.
    m_columns[QStringLiteral("DueInv")] = {[this] { return checkText(chkDueInv->value()); },
                                           [this](const QString& v) {
                                               chkDueInv->setValue(v.toInt());
                                               followDueInv();
                                           }};
    text(QStringLiteral("DueValue"), txtDueValue);
    text(QStringLiteral("ReSale"), txtReSale);
    check(QStringLiteral("CatgAdd"), ChkCatgAdd);
    check(QStringLiteral("CatgDel"), ChkCatgDel);
    check(QStringLiteral("CatgEdit"), ChkCatgEdit);
    check(QStringLiteral("CatgAutoNo"), ChkCatgAutoNo);
    // The same order as TxtCurrency, so index i binds box i to its column.
    const char* currency[4] = {"Currency1A", "Currency1E", "Currency2A", "Currency2E"};
    for (int i = 0; i < 4; ++i)
        text(QString::fromLatin1(currency[i]), TxtCurrency[i]);
    check(QStringLiteral("FixPrices"), ChkFixPrice);
    check(QStringLiteral("FixInvSale"), chkFixInvSale);
    check(QStringLiteral("CustmrMobile"), ChkMobile);
    check(QStringLiteral("CashrShowDscnt"), ChkCashrShowDscnt);
    options(QStringLiteral("CashrShowAsPrcnt"), OptCashrDscnt[0], OptCashrDscnt[1]);
    check(QStringLiteral("Stmnt30_60_90"), ChkStatmnt);
    check(QStringLiteral("StmntShowUnPost"), ChkShowNoPost);
    check(QStringLiteral("StmntWhile"), ChkStmnt1);
}

// --- loading ---

QString FrmOptions::langMsg(const QString& text) const
{
    // All captions and list texts go through GetLangMsg with the form's context, so they follow
    // the current language.
    return common::GetLangMsg(m_ctx, text);
}

// Loads in numbered steps and records each settings key it shows. Failures inside the try block
// end the remaining steps, but the OK state and the followers are still applied afterwards.
void FrmOptions::onLoad()
{
    // Read-only here; settings are written only by SaveOptions through put and s.
    const OptionSettings s(m_ctx);
    // Marks a key as shown. put later writes only marked keys, so a key whose step never ran keeps
    // its stored value on OK.
    auto shown = [this](const QString& key) { m_loadedKeys.insert(key); };
    // A missing key reads as the default's text. readSetting parses it in the given way and falls
    // back to def.
    auto readInt = [&](const QString& key, SettingRead how, int def) {
        return readSetting(s.value(key, QString::number(def)), how, def);
    };
    auto showCheck = [&](ui::CheckBox* box, const QString& key, SettingRead how, int def) {
        const int v = readInt(key, how, def);
        // Values outside 0 to 2 use the default: a stored 5 with default 1 checks the box.
        box->setValue(v >= 0 && v <= 2 ? v : def);
        shown(key);
    };

    // 1. The hint sample's colour and text.
    m_hintBack = frameDataCbo->backColor();
    lblDataCbo->setCaption(langMsg(QStringLiteral("للبحث « أكتب النص ثم اضغط مفتاح Ctrl")));
    // 2. Place, font and language.
    common::CenterForm(this);
    common::SetFormFont(m_ctx, this);
    // Language "E" mirrors the form to left-to-right; otherwise only the tab bar is made
    // right-to-left so the first tab sits on the right.
    if (common::GetLanguage(m_ctx) == QLatin1String("E")) {
        common::MakeLTR(this);
        common::SetFormLang(m_ctx, this);
    } else {
        SSTab2->tabBar()->setLayoutDirection(Qt::RightToLeft); // the first page's tab on the right
    }
    // 3. Printers.
    FillPrinterLists();
    // 4. Journal-entry types.
    common::FillCombo(m_ctx, CboGaidType, QStringLiteral("GaidType"),
                      common::GetLanguage(m_ctx) + QStringLiteral("Name"), QStringLiteral("ID"), 0);
    // 5. Calendars.
    CboCalendar->clear();
    // Exactly two entries, in the order the CalndrType position refers to; the row may override
    // the initial 0.
    CboCalendar->addItem(langMsg(QStringLiteral("ميلادي")));
    CboCalendar->addItem(langMsg(QStringLiteral("هجري")));
    CboCalendar->setListIndex(0);
    // 6. Backup frequencies.
    CboBackup->clear();
    for (const QString& t : backupModeTexts())
        CboBackup->addItem(langMsg(t));
    // 7. Backup and journal settings.
    CboBackup->setListIndex(
        readListPosition(s.value(QStringLiteral("BackupMode"), QStringLiteral("0")), 7, 0));
    shown(QStringLiteral("BackupMode"));
    showCheck(ChkBackup, QStringLiteral("DoBackup"), SettingRead::Integer, 1);
    showCheck(ChkRepar, QStringLiteral("NoRepairDB"), SettingRead::ValNum, 0);
    showCheck(ChkGaidDetail, QStringLiteral("GaidDup"), SettingRead::Integer, 0);
    showCheck(ChkTrans2Inv, QStringLiteral("PrntTrans2Inv"), SettingRead::ValNum, 0);
    // 8. Due-date terms.
    common::FillCombo(m_ctx, CboDueDate, QStringLiteral("DueDate"),
                      common::GetLanguage(m_ctx) + QStringLiteral("Name"), QStringLiteral("ID"), 0);
    // 9. Decimals.
    CboDecimal->clear();
    CboDecimal->addItem(QStringLiteral("0.00"));
    CboDecimal->addItem(QStringLiteral("0.000"));
    // Bounded by 2, the number of entries just added, with 0 as the fallback.
    CboDecimal->setListIndex(readListPosition(s.value(QStringLiteral("Decimal"), QStringLiteral("0")), 2, 0));
    shown(QStringLiteral("Decimal"));
    // 10.
    showCheck(chkThousand, QStringLiteral("Thousand"), SettingRead::Number, 1);
    showCheck(Check3, QStringLiteral("ShowLang"), SettingRead::Integer, 1);
    showCheck(ChkFont, QStringLiteral("ChkFont"), SettingRead::Integer, 1);

    // 11. From here a failure ends the loading with its message.
    try {
        // 12. Whether the quantities still need the conversion.
        CmdConvertQtyType->setEnabled(false);
        CmdConvertQtyType->setEnabled(quantityNeedsConversion());
        // 13. The company row.
        m_rs = std::make_unique<platform::Recordset>(
            common::sharedConnection(m_ctx, QStringLiteral("FrmOptions")),
            QStringLiteral("SELECT * FROM SysInfo"));
        // Every loaded column goes through its setter and is recorded in m_loadedShown as shown.
        // m_loadedColumns collects the columns that numbersFit and writeCompanyRow treat as
        // loaded.
        const bool hasRow = loadCompanyRow(
            *m_rs,
            [this](const QString& column, const QString& v) {
                m_columns[column].set(v);
                m_loadedShown[column] = v;
            },
            m_loadedColumns);
        // With a row present, an empty currency box gets the default for the column at positions
        // 24 to 27 of the write order, matched by index to TxtCurrency.
        if (hasRow) {
            for (int i = 0; i < 4; ++i)
                if (TxtCurrency[i]->text().isEmpty())
                    TxtCurrency[i]->setText(currencyDefault(companyColumnsWriteOrder()[24 + i].column));
        } else {
            // No row: the design state is what OK will add.
            for (const ColumnSpec& c : companyColumnsWriteOrder())
                m_loadedColumns.insert(c.column);
        }
        // 14. Background pictures.
        const QString bg = m_ctx.appPath + QStringLiteral("BG");
        File1->clear();
        CboBackGrd->clear();
        // The two fixed entries come first, so a stored name is matched against them and against
        // the files that follow.
        CboBackGrd->addItem(langMsg(QStringLiteral("_بدون_")));
        CboBackGrd->addItem(langMsg(QStringLiteral("_عشوائي_")));
        for (const QString& f : backgroundFiles(bg)) {
            File1->addItem(f);
            CboBackGrd->addItem(f);
        }
        // 15. The default term.
        common::SetComboItem(CboDueDate, readInt(QStringLiteral("DueDate"), SettingRead::Integer, 0));
        shown(QStringLiteral("DueDate"));
        // 16. The background entry.
        QStringList entries;
        for (int i = 0; i < CboBackGrd->listCount(); ++i)
            entries.append(CboBackGrd->list(i));
        CboBackGrd->setListIndex(backgroundSelection(
            entries, s.value(QStringLiteral("BackGround"), langMsg(QStringLiteral("_عشوائي_")))));
        shown(QStringLiteral("BackGround"));
        // 17.
        txtSaveWave->setText(s.value(QStringLiteral("SaveWave"), m_ctx.appPath + QStringLiteral("Save.wav")));
        shown(QStringLiteral("SaveWave"));
        showCheck(ChkDrawInv, QStringLiteral("DrawInv"), SettingRead::Integer, 1);
        showCheck(ChkDrawVoucher, QStringLiteral("DrawVoucher"), SettingRead::Integer, 1);
        showCheck(ChkBarCode, QStringLiteral("UseBarCod"), SettingRead::Integer, 0);
        showCheck(ChkShowInvPaid, QStringLiteral("ShowInvPaid"), SettingRead::Integer, 1);
        showCheck(ChkCashierPrnt, QStringLiteral("PrintOnCashier"), SettingRead::ValNum, 0);
        // InvSize 1 selects the normal size, and any other value selects A5; SaveOptions writes
        // back only 1 or 2.
        const int size = readInt(QStringLiteral("InvSize"), SettingRead::Integer, 1);
        OptInvSize[0]->setValue(size == 1);
        OptInvSize[1]->setValue(size != 1);
        shown(QStringLiteral("InvSize"));
        // 18. The logo; a hidden one is still shown here.
        QString mode = QStringLiteral("READ");
        common::LogoPicture(m_ctx, mode, PicLogo, {}, QStringLiteral("Logo1"));
        if (PicLogo->picture().isNull()) {
            mode = QStringLiteral("READ");
            common::LogoPicture(m_ctx, mode, PicLogo, {}, QStringLiteral("LogoTMP"));
        }
        showCheck(ChkHideLogo, QStringLiteral("HideLogo"), SettingRead::Integer, 0);
        // 19.
        showCheck(chkHideToolTip, QStringLiteral("HideToolTip"), SettingRead::Integer, 0);
        showCheck(ChkGais_S, QStringLiteral("NoStartGaid"), SettingRead::Integer, 0);
        txtBackupPath->setText(
            s.value(QStringLiteral("BackUpTo"), m_ctx.appPath + QStringLiteral("Backup/")));
    } catch (const platform::Error& e) {
        if (e.number() != 3021) ui::msgBox(e.description(), ui::vbExclamation + common::MsgRtlFlags(m_ctx));
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromLocal8Bit(e.what()), ui::vbExclamation + common::MsgRtlFlags(m_ctx));
    }
    // 20. Saving follows the host's flag, whatever ended the loading.
    cmdOK->setEnabled(CmdOkEnabled);
    Frame7->setEnabled(CmdOkEnabled);
    CmdImport[0]->setEnabled(CmdOkEnabled);
    CmdImport[1]->setEnabled(CmdOkEnabled);

    // Run last so every dependent control matches the loaded values, including after a failure.
    followBackup();
    followCashier();
    followCashrDscnt();
    followCreateGaid();
    followDueInv();
    followHint();
}

void FrmOptions::onUnload()
{
    // Releasing the recordset makes m_rs null, so any later SaveOptions skips both the number
    // check and the row write.
    if (m_rs) m_rs->close();
    m_rs.reset();
}

void FrmOptions::onKeyDown(int& keyCode, int /*shift*/)
{
    // KeyPreview, set in the constructor, lets the form see this key first. Zeroing keyCode stops
    // the key from going any further.
    if (keyCode == common::HelpKeyCode) {
        common::ShowHelp(m_ctx, this, common::help_context::Options);
        keyCode = 0;
    }
}

bool FrmOptions::quantityNeedsConversion() const
{
    // Opens its own recordset. An error here propagates into onLoad's catch, leaving the convert
    // button disabled.
    platform::Recordset rs(common::sharedConnection(m_ctx, QStringLiteral("FrmOptions")),
                           QStringLiteral("SELECT Qty FROM ExpireCatg"));
    // Any field type other than Double means the quantities still need converting.
    const bool needs = rs.field(QStringLiteral("Qty")).type() != platform::DataType::Double;
    rs.close();
    return needs;
}

// --- printers ---

void FrmOptions::FillPrinterLists()
{
    const OptionSettings s(m_ctx);
    // Kept so that showPort can map a list position to an installed printer.
    m_installed = platform::printerNames();
    const QString def = platform::defaultPrinterName();
    QString stored[3];
    for (int k = 0; k < 3; ++k)
        stored[k] = s.value(PrinterKeys[k], def);
    // Builds one shared list of entries, led by the default-printer text, plus one selected
    // position for each of the three keys.
    const PrinterChoice c =
        choosePrinters(langMsg(QStringLiteral("_الطابعة الإفتراضية_")), m_installed, stored);
    // All three lists are filled before any selection is made, with identical entries.
    for (int k = 0; k < 3; ++k) {
        CboPrinter[k]->clear();
        for (const QString& e : c.entries)
            CboPrinter[k]->addItem(e);
    }
    for (int k = 0; k < 3; ++k) {
        CboPrinter[k]->setListIndex(c.selected[k]);
        showPort(k);
        // Marked as loaded only after the list and its port are set, so OK writes the printer text
        // back.
        m_loadedKeys.insert(PrinterKeys[k]);
    }
}

void FrmOptions::showPort(int i)
{
    try {
        // An empty result leaves the label unchanged, and so does an exception.
        if (auto port = printerPortFor(CboPrinter[i]->listIndex(), m_installed))
            lblPort[i]->setCaption(*port);
    } catch (const std::exception&) {
        // A port that cannot be read leaves the label as it was.
    }
}

// --- followers ---

void FrmOptions::followBackup()
{
    // Tests != 0, so a grayed value 2 counts as on here, unlike the followers that test == 1.
    const bool on = ChkBackup->value() != 0;
    CboBackup->setEnabled(on);
    CmdDialog->setEnabled(on);
}

void FrmOptions::followCashier()
{
    // Only value 1 enables setup; a grayed 2 leaves it disabled.
    CmdCashierSetup->setEnabled(ChkCashierPrnt->value() == 1);
}

void FrmOptions::followCashrDscnt()
{
    // Only value 1 enables the two option buttons; their stored choice is left as it is.
    const bool on = ChkCashrShowDscnt->value() == 1;
    OptCashrDscnt[0]->setEnabled(on);
    OptCashrDscnt[1]->setEnabled(on);
}

void FrmOptions::followCreateGaid()
{
    // All four dependent controls follow ChkCreateGaid's value of exactly 1.
    const bool on = ChkCreateGaid->value() == 1;
    OptAutoGaid[0]->setEnabled(on);
    OptAutoGaid[1]->setEnabled(on);
    txtAutoGaidLines->setEnabled(on);
    ChkAutoDone->setEnabled(on);
}

void FrmOptions::followDueInv()
{
    const bool on = chkDueInv->value() != 0;
    txtDueValue->setEnabled(on);
    // Clearing means OK stores an empty DueValue whenever the warning is off.
    if (!on) txtDueValue->setText({});
}

void FrmOptions::followHint()
{
    // Only value 1 greys the sample; 0 and 2 restore m_hintBack.
    frameDataCbo->setBackColor(chkHideToolTip->value() == 1 ? LightGrey : m_hintBack);
}

// --- saving ---

void FrmOptions::put(const QString& key, const QString& value)
{
    // Writes only keys marked during loading, opening the settings afresh for each write.
    if (m_loadedKeys.contains(key)) OptionSettings(m_ctx).setValue(key, value);
}

void FrmOptions::storeLogo(const QString& column)
{
    // A private file, not one in the product folder, which may be read-only.
    QTemporaryDir dir;
    // QTemporaryDir deletes its folder when it goes out of scope, so the file exists only until
    // storeLogo returns and LogoPicture must read it within this call.
    if (!dir.isValid()) throw platform::Error(75, QStringLiteral("Path/File access error"));
    const QString file = dir.filePath(QStringLiteral("logo.bmp"));
    // The picture is written as a BMP file; a failed write throws the same error number 75 with
    // the path added.
    if (!PicLogo->picture().toImage().save(file, "BMP"))
        throw platform::Error(75, QStringLiteral("Path/File access error: ") + file);
    QString mode = QStringLiteral("SAVE");
    common::LogoPicture(m_ctx, mode, PicLogo, file, column);
}

bool FrmOptions::numbersFit(const QMap<QString, QString>& shown)
{
    // Returns the first column whose number does not fit, or an empty string when every value
    // fits.
    const QString column = firstNumberOutOfRange(shown, m_loadedColumns, m_loadedShown);
    if (column.isEmpty()) return true;
    struct NumberBox
    {
        const char* column;
        ui::TextBox* box;
        int page;
    };
    // Maps the three number columns to their boxes and page indexes, for the message and for
    // bringing the box into view.
    const NumberBox boxes[] = {{"AutoGaidLines", txtAutoGaidLines, 3}, {"DueValue", txtDueValue, 1},
                               {"ReSale", txtReSale, 1}};
    for (const NumberBox& b : boxes) {
        if (column != QLatin1String(b.column)) continue;
        ui::msgBox(common::overflowText(m_ctx, b.box->name(), shown.value(column)),
                   ui::vbExclamation + common::MsgRtlFlags(m_ctx));
        SSTab2->setTab(b.page);
        // The box is focused only when enabled; a disabled txtDueValue still gets the message and
        // its page.
        if (b.box->enabled()) b.box->setFocus();
        return false;
    }
    // A column not in the table above also refuses the save, without a message.
    return false;
}

bool FrmOptions::SaveOptions()
{
    // The company row's numbers are checked before anything is stored, so that a refused value
    // leaves the settings and the row as they were.
    QMap<QString, QString> shownColumns;
    // All getters are read once, so the values checked are exactly the values written later.
    for (auto it = m_columns.cbegin(); it != m_columns.cend(); ++it)
        shownColumns[it.key()] = it.value().get();
    // Checked only while the company row is open; nothing has been written at this point.
    if (m_rs && m_rs->isOpen() && !numbersFit(shownColumns)) return false;
    try {
        const OptionSettings s(m_ctx);
        auto check = [](ui::CheckBox* b) { return checkText(b->value()); };
        // 1.
        put(QStringLiteral("BackGround"),
            CboBackGrd->listIndex() >= 0 ? CboBackGrd->text() : CboBackGrd->list(0));
        put(QStringLiteral("BackupMode"), QString::number(CboBackup->listIndex()));
        put(QStringLiteral("DoBackup"), check(ChkBackup));
        put(QStringLiteral("NoRepairDB"), check(ChkRepar));
        put(QStringLiteral("GaidDup"), check(ChkGaidDetail));
        // Written through s, not put, but only when BackupMode was loaded; the interval comes from
        // the list position.
        if (m_loadedKeys.contains(QStringLiteral("BackupMode")))
            s.setValue(QStringLiteral("BackupInterVal"), backupIntervalDays(CboBackup->listIndex()));
        // Any stored BackupDate other than "0" is removed.
        if (s.contains(QStringLiteral("BackupDate")) &&
            s.value(QStringLiteral("BackupDate")) != QLatin1String("0"))
            s.remove(QStringLiteral("BackupDate"));
        put(QStringLiteral("Decimal"), QString::number(CboDecimal->listIndex()));
        put(QStringLiteral("Thousand"), check(chkThousand));
        put(QStringLiteral("SaveWave"), txtSaveWave->text());
        put(QStringLiteral("ShowLang"), check(Check3));
        put(QStringLiteral("UseBarCod"), check(ChkBarCode));
        put(QStringLiteral("ShowInvPaid"), check(ChkShowInvPaid));
        put(QStringLiteral("ChkFont"), check(ChkFont));
        // 2.
        put(QStringLiteral("DrawInv"), check(ChkDrawInv));
        put(QStringLiteral("DrawVoucher"), check(ChkDrawVoucher));
        // Stores 1 for the normal size and 2 for A5; onLoad treats anything other than 1 as A5.
        put(QStringLiteral("InvSize"), OptInvSize[0]->value() ? QStringLiteral("1") : QStringLiteral("2"));
        // 3. The company row, in one write.
        if (m_rs && m_rs->isOpen()) writeCompanyRow(*m_rs, shownColumns, m_loadedColumns);
        // 4.
        put(QStringLiteral("DueDate"), QString::number(common::GetComboID(CboDueDate)));
        // 5. The logo.
        if (m_loadedKeys.contains(QStringLiteral("HideLogo")) && !PicLogo->picture().isNull()) {
            if (ChkHideLogo->value() == 1) {
                storeLogo(QStringLiteral("LogoTMP"));
                QString mode = QStringLiteral("DEL");
                common::LogoPicture(m_ctx, mode, PicLogo, {}, QStringLiteral("Logo1"));
            } else {
                storeLogo(QStringLiteral("Logo1"));
            }
        }
        // 6.
        put(QStringLiteral("HideLogo"), check(ChkHideLogo));
        put(QStringLiteral("HideToolTip"), check(chkHideToolTip));
        for (int k = 0; k < 3; ++k)
            put(PrinterKeys[k], CboPrinter[k]->text());
        put(QStringLiteral("PrntTrans2Inv"), check(ChkTrans2Inv));
        put(QStringLiteral("NoStartGaid"), check(ChkGais_S));
        put(QStringLiteral("PrintOnCashier"), check(ChkCashierPrnt));
        // An exception at any step leaves the earlier writes in place and makes SaveOptions return
        // false.
        return true;
    } catch (const platform::Error& e) {
        ui::msgBox(e.description(), ui::vbExclamation + common::MsgRtlFlags(m_ctx));
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromLocal8Bit(e.what()), ui::vbExclamation + common::MsgRtlFlags(m_ctx));
    }
    return false;
}

bool FrmOptions::SaveLogo()
{
    try {
        // An empty picture counts as success and stores nothing; only platform::Error is caught
        // here.
        if (PicLogo->picture().isNull()) return true;
        storeLogo(QStringLiteral("Logo1"));
        return true;
    } catch (const platform::Error& e) {
        ui::msgBox(e.description(), ui::vbExclamation + common::MsgRtlFlags(m_ctx));
    }
    return false;
}

} // namespace tools::options
