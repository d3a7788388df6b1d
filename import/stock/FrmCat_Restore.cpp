// FrmCat_Restore: the stock importer window.
#include "import/stock/FrmCat_Restore.h"

#include "common/form_setup.h"
#include "import/FrmOverWrite.h"
#include "import/WinSeek.h"
#include "import/account_browser.h"
#include "import/account_tree.h"
#include "import/documents/FrmFilter.h"
#include "import/documents/date_filter.h"
#include "import/documents/renumbering.h"
#include "import/entry/entry_registry.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/ui/mouse_pointer.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace import::stock {

namespace ui = platform::ui;
using platform::Variant;

namespace {

// Turns a UTF-8 literal (the Arabic captions) into a QString.
QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Heights and positions are in twips: a box is 315 high and the rows start 375 apart, leaving 60
// between them.
constexpr double kRowH = 315;
constexpr double kStep = 375;
// Where the rows of a tab page begin, clear of the tab row.
constexpr double kTop = 540;

// The navigation pictures: one or two triangles and a bar, pointing the way the button moves in a
// right-to-left window (first is rightmost).
QPixmap navPicture(int kind, bool rightToLeft = true)
{
    // An 18 × 14 transparent picture, painted with one fill colour and no outline.
    QPixmap pm(18, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 60, 120));
    // kind 0 first, 1 previous, 2 next, 3 last; first and previous point right.
    const bool right = (kind < 2) == rightToLeft;
    auto triangle = [&](double x) {
        QPolygonF t;
        // Each triangle is 7 wide and spans y 1 to 13, with its point at mid-height.
        if (right)
            t << QPointF(x, 1) << QPointF(x + 7, 7) << QPointF(x, 13);
        else
            t << QPointF(x + 7, 1) << QPointF(x, 7) << QPointF(x + 7, 13);
        p.drawPolygon(t);
    };
    // First and last get a triangle plus a bar at its point: pointing right, the triangle spans
    // 4–11 and the bar 13–15; pointing left, the triangle spans 7–14 and the bar 3–5.
    if (kind == 0 || kind == 3) {
        triangle(right ? 4 : 7);
        p.drawRect(right ? QRectF(13, 1, 2, 12) : QRectF(3, 1, 2, 12));
    } else {
        // Previous and next get a single triangle centred in the 18-wide picture (5.5 to 12.5).
        triangle(5.5);
    }
    return pm;
}

} // namespace

// Builds every control, wires their handlers and the engine's hooks; language, the old-file
// handler and the combo contents are left to onLoad.
FrmCat_Restore::FrmCat_Restore(const QString& productFolder, const QString& workParent)
    : ui::Form(QStringLiteral("FrmCat_Restore")), m_productFolder(productFolder), m_workParent(workParent)
{
    setBorderStyle(bsFixedDialog);
    setClientSize(9600, 7260);
    setCaption(s("استيراد بيانات من Tallex للمخزون الإصدار 1.2"));
    setRightToLeft(true);
    setKeyPreview(true);

    // The label is moved 30 down and made 30 shorter than a box, so its text lines up with the box
    // beside it; an index of 0 or more makes it an item of a control array.
    auto label = [this](const QString& name, const QString& caption, ui::Container in, double x, double y,
                        double w, int index = -1) {
        ui::Label* l = index < 0 ? add<ui::Label>(name, in) : addItem<ui::Label>(name, index, in);
        l->setCaption(caption);
        l->setRightToLeft(true);
        l->setAlignment(1);
        l->move(x, y + 30, w, kRowH - 30);
        return l;
    };
    auto button = [this](const QString& name, const QString& caption, ui::Container in, double x, double y,
                         double w, int index = -1) {
        ui::CommandButton* b =
            index < 0 ? add<ui::CommandButton>(name, in) : addItem<ui::CommandButton>(name, index, in);
        b->setCaption(caption);
        b->setRightToLeft(true);
        b->move(x, y, w, 360);
        return b;
    };

    // The labels' column is wide enough for the English "Import into branch:" on one line.
    lblBranch = label(QStringLiteral("lblBranch"), s("استيراد الى الفرع :"), {}, 7560, 120, 1920);
    CboBranch = add<ui::ComboBox>(QStringLiteral("CboBranch"));
    CboBranch->setRightToLeft(true);
    CboBranch->move(5040, 120, 2400, kRowH);
    lblOldFile = label(QStringLiteral("lblOldFile"), s("ملف قاعدة البيانات :"), {}, 7560, 540, 1920);
    txtOldDBFile = add<ui::TextBox>(QStringLiteral("txtOldDBFile"));
    txtOldDBFile->move(2280, 540, 5160, kRowH);
    CmdDialog = button(QStringLiteral("CmdDialog"), QStringLiteral("..."), {}, 1800, 518, 420);
    CmdOpenOldDB = button(QStringLiteral("CmdOpenOldDB"), s("فتح"), {}, 600, 518, 1140);
    lblOldBranch = label(QStringLiteral("lblOldBranch"), s("الفرع :"), {}, 7560, 960, 1920);
    CboOldBranch = add<ui::ComboBox>(QStringLiteral("CboOldBranch"));
    CboOldBranch->setRightToLeft(true);
    CboOldBranch->move(5040, 960, 2400, kRowH);
    CmdFilter = button(QStringLiteral("CmdFilter"), s("تصفية..."), {}, 3600, 938, 1320);

    // The tab control is created with six pages, one for each kind of record: items, customers,
    // suppliers, sales, purchases, vouchers.
    SSTab1 = add<ui::SSTab>(QStringLiteral("SSTab1"), {}, 6);
    SSTab1->setLayoutRightToLeft(true);
    SSTab1->setTabHeight(360);
    SSTab1->move(120, 1440, 9360, 4680);
    const char* const captions[6] = {"كروت الأصناف",    "كروت العملاء",     "كروت الموردين",
                                     "فواتير المبيعات", "فواتير المشتريات", "السندات"};
    for (int t = 0; t < 6; ++t)
        SSTab1->setTabCaption(t, s(captions[t]));
    // buildTabs has to run before the handlers below are wired, since many of them (CboRSalesNo,
    // OptType, ChkClass, CmdAccCustmr…) are controls it creates.
    buildTabs();

    // The run's bars: a frame 6030 twips wide, the inner bar from 15 to 6000.
    for (int i = 0; i < 2; ++i) {
        ShapeOut[size_t(i)] = addItem<ui::Shape>(QStringLiteral("ShapeOut"), i);
        ShapeOut[size_t(i)]->move(1785, 6210 + i * 210, 6030, 165);
        ShapeIN[size_t(i)] = addItem<ui::ProgressBar>(QStringLiteral("ShapeIN"), i);
        // A minimum of 15 matches the lower bound setBar clamps to, so an empty bar still has its
        // inner edge.
        ShapeIN[size_t(i)]->setMin(15);
        ShapeIN[size_t(i)]->setMax(6000);
        ShapeIN[size_t(i)]->setValue(15);
        ShapeIN[size_t(i)]->move(1800, 6225 + i * 210, 6000, 135);
    }

    CmdImport = button(QStringLiteral("CmdImport"), s("استيراد"), {}, 8160, 6720, 1320);
    CmdImportAll = button(QStringLiteral("CmdImportAll"), s("استيراد الكل"), {}, 6720, 6720, 1320);
    CmdStop = button(QStringLiteral("CmdStop"), s("توقف"), {}, 5520, 6720, 1080);
    Cmd_First = button(QStringLiteral("Cmd_First"), {}, {}, 4920, 6720, 480);
    Cmd_Pre = button(QStringLiteral("Cmd_Pre"), {}, {}, 4380, 6720, 480);
    Lb_CurRec = add<ui::Label>(QStringLiteral("Lb_CurRec"));
    Lb_CurRec->setAlignment(2);
    Lb_CurRec->setRightToLeft(true);
    Lb_CurRec->setBorderStyle(1);
    Lb_CurRec->move(2940, 6750, 1380, 300);
    Cmd_Next = button(QStringLiteral("Cmd_Next"), {}, {}, 2400, 6720, 480);
    Cmd_Last = button(QStringLiteral("Cmd_Last"), {}, {}, 1860, 6720, 480);
    Cmd_Exit = button(QStringLiteral("Cmd_Exit"), s("خروج  Esc"), {}, 120, 6720, 1320);
    const char* const tips[4] = {"السجل الأول", "السجل السابق", "السجل التالي", "آخر سجل"};
    ui::CommandButton* nav[4] = {Cmd_First, Cmd_Pre, Cmd_Next, Cmd_Last};
    // Indexes 0 to 3 stand for first, previous, next and last, the same numbers navigate switches
    // on.
    for (int i = 0; i < 4; ++i) {
        nav[i]->setPicture(navPicture(i));
        nav[i]->setToolTipText(s(tips[i]));
        nav[i]->onClick = [this, i] { navigate(i); };
    }
    // Import and filter stay off until an old branch is chosen; CboOldBranch_Click and syncOldFile
    // turn them on.
    for (ui::Control* c : {static_cast<ui::Control*>(CmdImport), static_cast<ui::Control*>(CmdImportAll),
                           static_cast<ui::Control*>(CmdStop), static_cast<ui::Control*>(CmdFilter)})
        c->setEnabled(false);
    for (ui::CommandButton* b : nav)
        b->setEnabled(false);

    // m_syncing is set while a combo is refilled in code, so its handler does not run for those
    // changes.
    CboBranch->onClick = [this] {
        if (!m_syncing) CboBranch_Click();
    };
    CboOldBranch->onClick = [this] {
        if (!m_syncing) CboOldBranch_Click();
    };
    SSTab1->onClick = [this] { SSTab1_Click(); };
    CboRSalesNo->onClick = [this] {
        if (m_syncing) return;
        // The chosen return is shown by its place in the list, which is the order in which
        // showInvoice filled it from the engine.
        m_engine.showReturn(true, CboRSalesNo->listIndex());
        showReturnBoxes(true);
    };
    CboRBuyNo->onClick = [this] {
        if (m_syncing) return;
        m_engine.showReturn(false, CboRBuyNo->listIndex());
        showReturnBoxes(false);
    };
    CmdImport->onClick = [this] { CmdImport_Click(); };
    CmdImportAll->onClick = [this] { CmdImportAll_Click(); };
    CmdStop->onClick = [this] { m_engine.stop(); };
    Cmd_Exit->onClick = [this] { Cmd_Exit_Click(); };
    CmdDialog->onClick = [this] { CmdDialog_Click(); };
    CmdOpenOldDB->onClick = [this] { CmdOpenOldDB_Click(); };
    OptType[0]->onClick = [this] { OptType_Click(); };
    OptType[1]->onClick = [this] { OptType_Click(); };
    ChkClass->onClick = [this] { ChkClass_Click(); };
    ChkProvider->onClick = [this] { ChkProvider_Click(); };
    // Enter (13) moves to the unit box only once a class is chosen.
    CboClass->onKeyDown = [this](int& keyCode, int) {
        // Enter with a class chosen moves on to the unit.
        if (keyCode == 13 && CboClass->listIndex() >= 0) CboUnit->setFocus();
    };
    // Item 0 of each account button array lies on the voucher tab, item 1 on the matching party
    // tab.
    for (int i = 0; i < 2; ++i) {
        CmdAccCustmr[size_t(i)]->onClick = [this, i] { CmdAcc_Click(true, i); };
        CmdAccProvdr[size_t(i)]->onClick = [this, i] { CmdAcc_Click(false, i); };
    }
    CmdFilter->onClick = [this] { CmdFilter_Click(); };
    for (int i = 0; i < 2; ++i)
        CmdStartInvNo[size_t(i)]->onClick = [this, i] { CmdStartInvNo_Click(i); };

    // A refused record names the box to correct while the run still has the boxes disabled: the
    // focus goes there once the run has given the window back.
    m_engine.hooks.focus = [this](const QString& name) { m_pendingFocus = name; };
    // Pending events are processed during a run, so a click on the enabled Stop button can be
    // handled while the run is still going.
    m_engine.hooks.processEvents = [] { QCoreApplication::processEvents(); };
    m_engine.hooks.progress = [this](int w) { setBar(1, w); };
    m_engine.hooks.docProgress = [this](int w) { setBar(0, w); };
    m_engine.hooks.view = [this] { ViewRec(); };
}

FrmCat_Restore::~FrmCat_Restore()
{
    // The recordset is closed before closeOldFile drops the engine's database and the handler.
    m_engine.OldRs.close();
    closeOldFile();
}

// Fills the six tab pages; the control arrays shared between pages (cashier, account, start-number
// items) get their indexes here.
void FrmCat_Restore::buildTabs()
{
    auto label = [this](const QString& name, const QString& caption, ui::Container in, double x, double y,
                        double w, int index = -1) {
        ui::Label* l = index < 0 ? add<ui::Label>(name, in) : addItem<ui::Label>(name, index, in);
        l->setCaption(caption);
        l->setRightToLeft(true);
        l->setAlignment(1);
        l->move(x, y + 30, w, kRowH - 30);
        return l;
    };
    auto box = [this](const QString& name, ui::Container in, double x, double y, double w, int index = -1) {
        ui::TextBox* t = index < 0 ? add<ui::TextBox>(name, in) : addItem<ui::TextBox>(name, index, in);
        t->setRightToLeft(true);
        t->setAlignment(1);
        t->move(x, y, w, kRowH);
        return t;
    };
    auto combo = [this](const QString& name, ui::Container in, double x, double y, double w, int index = -1) {
        ui::ComboBox* c = index < 0 ? add<ui::ComboBox>(name, in) : addItem<ui::ComboBox>(name, index, in);
        c->setRightToLeft(true);
        c->move(x, y, w, kRowH);
        return c;
    };
    auto check = [this](const QString& name, const QString& caption, ui::Container in, double x, double y,
                        double w) {
        ui::CheckBox* c = add<ui::CheckBox>(name, in);
        c->setCaption(caption);
        c->setRightToLeft(true);
        c->setAlignment(1);
        c->move(x, y, w, kRowH);
        return c;
    };
    // Unlike the constructor's buttons, these are always control-array items and are kRowH high
    // instead of 360.
    auto button = [this](const QString& name, const QString& caption, ui::Container in, double x, double y,
                         double w, int index) {
        ui::CommandButton* b = addItem<ui::CommandButton>(name, index, in);
        b->setCaption(caption);
        b->setRightToLeft(true);
        b->move(x, y, w, kRowH);
        return b;
    };

    // Tab 0: the item card. Right half: number, names, class, unit, classification; left half:
    // quantities, cost, location and the six prices.
    ui::Container p0 = SSTab1->page(0);
    // Rows run down from kTop in steps of kStep: 540, 915, 1290 and so on.
    double y = kTop;
    label(QStringLiteral("lblCategoryNo"), s("رقم الصنف :"), p0, 7680, y, 1560);
    TxtCategoryNo = box(QStringLiteral("TxtCategoryNo"), p0, 5640, y, 1920);
    y += kStep;
    label(QStringLiteral("lblAName"), s("الوصف (عربي) :"), p0, 7680, y, 1560);
    TxtAName = box(QStringLiteral("TxtAName"), p0, 5640, y, 1920);
    y += kStep;
    label(QStringLiteral("lblEName"), s("الوصف (انجليزي) :"), p0, 7680, y, 1560);
    TxtEName = box(QStringLiteral("TxtEName"), p0, 5640, y, 1920);
    y += kStep;
    label(QStringLiteral("lblClass"), s("الفئة :"), p0, 7680, y, 1560);
    CboClass = combo(QStringLiteral("CboClass"), p0, 5640, y, 1920);
    y += kStep;
    label(QStringLiteral("lblUnit"), s("الوحدة :"), p0, 7680, y, 1560);
    CboUnit = combo(QStringLiteral("CboUnit"), p0, 5640, y, 1920);
    y += kStep;
    label(QStringLiteral("lblTasneef"), s("التصنيف :"), p0, 7680, y, 1560);
    txtTasneef = box(QStringLiteral("txtTasneef"), p0, 5640, y, 1920);
    y += kStep;
    ChkClass = check(QStringLiteral("ChkClass"), s("إستيراد التصنيف كفئات ."), p0, 5640, y, 3600);
    y += kStep;
    ChkProvider = check(QStringLiteral("ChkProvider"), s("إستيراد التصنيف كـ مورد"), p0, 5640, y, 3600);
    // An extra 60 sets the type frame apart from the check boxes above it.
    y += kStep + 60;
    FraType = add<ui::Frame>(QStringLiteral("FraType"), p0);
    FraType->setCaption(s("نوع الصنف :"));
    FraType->setRightToLeft(true);
    FraType->move(5640, y, 3600, 660);
    // The option buttons are placed in the frame's own coordinates, not the page's.
    OptType[0] = addItem<ui::OptionButton>(QStringLiteral("OptType"), 0, FraType);
    OptType[0]->setCaption(s("سلعي"));
    OptType[0]->move(1920, 270, 1560, kRowH);
    OptType[1] = addItem<ui::OptionButton>(QStringLiteral("OptType"), 1, FraType);
    OptType[1]->setCaption(s("خدمي"));
    OptType[1]->move(120, 270, 1560, kRowH);
    for (ui::OptionButton* o : OptType) {
        o->setRightToLeft(true);
        o->setAlignment(1);
    }

    y = kTop;
    // The quantity labels are Label1 items 6, 7, 10 and 9; OptType_Click hides those same items
    // together with their boxes.
    const struct
    {
        int label;
        const char* caption;
        ui::TextBox** target;
        const char* name;
    } quantities[4] = {{6, "الكمية المتوفرة :", &TxtAQuantity, "TxtAQuantity"},
                       {7, "كمية الجرد :", &TxtIQuantity, "TxtIQuantity"},
                       {10, "الكمية المطلوبة :", &TxtRQuantity, "TxtRQuantity"},
                       {9, "نقطة الطلب :", &TxtRPoint, "TxtRPoint"}};
    for (const auto& q : quantities) {
        Label1[size_t(q.label)] = label(QStringLiteral("Label1"), s(q.caption), p0, 3720, y, 1800, q.label);
        *q.target = box(QString::fromLatin1(q.name), p0, 1920, y, 1680);
        y += kStep;
    }
    label(QStringLiteral("lblCostPrice"), s("سعر التكلفة :"), p0, 3720, y, 1800);
    TxtCostPrice = box(QStringLiteral("TxtCostPrice"), p0, 1920, y, 1680);
    y += kStep;
    label(QStringLiteral("lblLocation"), s("الموقع :"), p0, 3720, y, 1800);
    TxtLocation = box(QStringLiteral("TxtLocation"), p0, 1920, y, 1680);
    const char* const priceCaptions[6] = {"نسبة الربح% (قطاعي)", "نسبة الربح% (جمله)", "سعر البيع",
                                          "أدنى سعر بيع",        "سعر الجمله",         "سعر السوق"};
    // Six prices in a 3 × 2 grid: for example i = 4 gives x = 3720 − 1·1800 = 1920 and py = 540 +
    // 2400 + 780 = 3720, with its box 330 below and 90 in.
    for (int i = 0; i < 6; ++i) {
        const double x = 3720 - (i % 3) * 1800;
        const double py = kTop + 2400 + (i / 3) * 780;
        ui::Label* l = label(QStringLiteral("lblPrice"), s(priceCaptions[i]), p0, x, py, 1740, i);
        l->setAlignment(2);
        txtPrice[size_t(i)] = box(QStringLiteral("txtPrice"), p0, x + 90, py + 330, 1560, i);
    }

    // Tabs 1 and 2: the customer and supplier cards.
    auto partyTab = [&](int tab, bool customers) {
        ui::Container p = SSTab1->page(tab);
        const QString pre = customers ? QStringLiteral("Customer") : QStringLiteral("Prov");
        const char* const captions[6] = {customers ? "رقم العميل:" : "رقم المورد :",
                                         customers ? "اسم العميل (عربي) :" : "اسم المورد (عربي) :",
                                         "الشخص المسئول (عربي) :",
                                         "العنوان (عربي) :",
                                         "الهاتف :",
                                         "فاكس :"};
        const QString names[6] = {customers ? QStringLiteral("txtCustomerNo") : QStringLiteral("txtProvNo"),
                                  customers ? QStringLiteral("txtCustomerName")
                                            : QStringLiteral("TxtProvName"),
                                  QStringLiteral("txt%1Person").arg(pre),
                                  QStringLiteral("txt%1Address").arg(pre),
                                  QStringLiteral("txt%1Phone").arg(pre),
                                  QStringLiteral("txt%1Fax").arg(pre)};
        std::array<ui::TextBox*, 6> boxes{};
        double ry = kTop;
        for (int i = 0; i < 6; ++i) {
            label(QStringLiteral("lbl%1%2").arg(pre).arg(i), s(captions[i]), p, 6840, ry, 2400);
            boxes[size_t(i)] = box(names[i], p, 2640, ry, 4080);
            ry += kStep + 45;
        }
        // An extra 120 sets the account check apart from the six rows.
        ry += 120;
        ui::CheckBox* chk =
            check(customers ? QStringLiteral("ChkAddCustmAcc") : QStringLiteral("ChkAddProvAcc"),
                  customers ? s("إدراج رقم حساب للعميل .") : s("إدراج رقم حساب للمورد ."), p, 2640, ry, 6600);
        ry += kStep + 45;
        label(customers ? QStringLiteral("lblAccCustomer") : QStringLiteral("lblAccProvider"),
              customers ? s("رقم حساب العملاء :") : s("رقم حساب الموردين :"), p, 6840, ry, 2400, 1);
        ui::TextBox* acc =
            box(customers ? QStringLiteral("txtAccCustomer") : QStringLiteral("txtAccProvider"), p, 4080, ry,
                2640, 1);
        ui::CommandButton* b =
            button(customers ? QStringLiteral("CmdAccCustmr") : QStringLiteral("CmdAccProvdr"),
                   QStringLiteral("..."), p, 3600, ry, 420, 1);
        if (customers) {
            txtCustomerNo = boxes[0];
            txtCustomerName = boxes[1];
            txtCustomerPerson = boxes[2];
            txtCustomerAddress = boxes[3];
            txtCustomerPhone = boxes[4];
            txtCustomerFax = boxes[5];
            ChkAddCustmAcc = chk;
            txtAccCustomer[1] = acc;
            CmdAccCustmr[1] = b;
        } else {
            txtProvNo = boxes[0];
            TxtProvName = boxes[1];
            txtProvPerson = boxes[2];
            txtProvAddress = boxes[3];
            txtProvPhone = boxes[4];
            txtProvFax = boxes[5];
            ChkAddProvAcc = chk;
            txtAccProvider[1] = acc;
            CmdAccProvdr[1] = b;
        }
    };
    partyTab(1, true);
    partyTab(2, false);

    // Tabs 3 and 4: invoices and their returns.
    auto invoiceTab = [&](int tab) {
        const bool sales = tab == 3;
        ui::Container p = SSTab1->page(tab);
        const int idx = tab - 3;
        const QString pre = sales ? QStringLiteral("Sales") : QStringLiteral("Buy");
        const char* const captions[4] = {
            sales ? "رقم الفاتورة :" : "رقم فاتورة الشراء :",
            sales ? "تاريخ الفاتورة :" : "تاريخ فاتورة الشراء :", sales ? "اسم العميل :" : "اسم المورد :",
            sales ? "قيمة الفاتورة :" : "قيمة فاتورة الشراء :"};
        const QString names[4] = {sales ? QStringLiteral("TxtSalesNo") : QStringLiteral("txtBuyNo"),
                                  QStringLiteral("Txt%1Date").arg(pre), QStringLiteral("Txt%1Name").arg(pre),
                                  QStringLiteral("Txt%1Amount").arg(pre)};
        std::array<ui::TextBox*, 4> boxes{};
        double ry = kTop;
        for (int i = 0; i < 4; ++i) {
            label(QStringLiteral("lbl%1%2").arg(pre).arg(i), s(captions[i]), p, 7440, ry, 1800);
            boxes[size_t(i)] = box(names[i], p, 5040, ry, 2280);
            ry += kStep + 45;
        }
        label(QStringLiteral("lblCashier"), s("الصندوق :"), p, 7440, ry, 1800, idx);
        CboCashier[size_t(idx)] = combo(QStringLiteral("CboCashier"), p, 5040, ry, 2280, idx);

        ui::Frame* f = add<ui::Frame>(QStringLiteral("Fra%1Returns").arg(pre), p);
        f->setCaption(sales ? s("فواتير الإرتجاع :") : s("فواتير إرتجاع المشتريات :"));
        f->setRightToLeft(true);
        // The returns frame stands left of the invoice rows; the controls inside it use the
        // frame's coordinates, starting at 360.
        f->move(240, kTop - 60, 4560, 2040);
        const char* const rCaptions[4] = {
            "رقم الارتجاع :", "تاريخ الارتجاع :", sales ? "اسم العميل :" : "اسم المورد :", "قيمة الارتجاع :"};
        ui::ComboBox* rNo = nullptr;
        std::array<ui::TextBox*, 3> rBoxes{};
        double fy = 360;
        for (int i = 0; i < 4; ++i) {
            label(QStringLiteral("lblR%1%2").arg(pre).arg(i), s(rCaptions[i]), f, 2640, fy, 1800);
            // The first row of the frame is the list of return numbers; the other rows are plain
            // boxes made without the box lambda, so they keep their default alignment.
            if (i == 0) {
                rNo = combo(QStringLiteral("CboR%1No").arg(pre), f, 240, fy, 2280);
            } else {
                const QString n[3] = {QStringLiteral("TxtR%1Date"), QStringLiteral("TxtR%1Name"),
                                      QStringLiteral("TxtR%1Amount")};
                ui::TextBox* t = add<ui::TextBox>(n[i - 1].arg(pre), f);
                t->setRightToLeft(true);
                t->move(240, fy, 2280, kRowH);
                rBoxes[size_t(i - 1)] = t;
            }
            fy += kStep + 45;
        }
        // The renumbering row sits at kTop + 3180 = 3720; SSTab1_Click moves its box and button
        // again to follow the label.
        lblStartInvNo[size_t(idx)] = label(QStringLiteral("lblStartInvNo"),
                                           sales ? s("إعادة ترقيم فواتير المبيعات إبتداءً من الرقم :")
                                                 : s("إعادة ترقيم فواتير المشتريات إبتداءً من الرقم :"),
                                           p, 4800, kTop + 3180, 4440, idx);
        txtStartInvNo[size_t(idx)] = box(QStringLiteral("txtStartInvNo"), p, 3480, kTop + 3180, 1270, idx);
        CmdStartInvNo[size_t(idx)] =
            button(QStringLiteral("CmdStartInvNo"), s("بدء الترقيم"), p, 2200, kTop + 3180, 1270, idx);
        if (sales) {
            TxtSalesNo = boxes[0];
            TxtSalesDate = boxes[1];
            TxtSalesName = boxes[2];
            TxtSalesAmount = boxes[3];
            CboRSalesNo = rNo;
            TxtRSalesDate = rBoxes[0];
            TxtRSalesName = rBoxes[1];
            TxtRSalesAmount = rBoxes[2];
        } else {
            txtBuyNo = boxes[0];
            TxtBuyDate = boxes[1];
            TxtBuyName = boxes[2];
            TxtBuyAmount = boxes[3];
            CboRBuyNo = rNo;
            TxtRBuyDate = rBoxes[0];
            TxtRBuyName = rBoxes[1];
            TxtRBuyAmount = rBoxes[2];
        }
    };
    invoiceTab(3);
    invoiceTab(4);

    // Tab 5: the vouchers.
    ui::Container p5 = SSTab1->page(5);
    // The voucher boxes are listed top to bottom, each paired with its member pointer.
    const struct
    {
        const char* caption;
        ui::TextBox** target;
        const char* name;
    } vouchers[5] = {{"رقم السند :", &txtSndNo, "txtSndNo"},
                     {"تاريخ السند :", &txtSndDate, "txtSndDate"},
                     {"الاسم :", &txtSndName, "txtSndName"},
                     {"المبلغ :", &txtSndMoney, "txtSndMoney"},
                     {"البيان :", &txtSndDetail, "txtSndDetail"}};
    y = kTop;
    for (int i = 0; i < 5; ++i) {
        label(QStringLiteral("lblSnd%1").arg(i), s(vouchers[i].caption), p5, 7440, y, 1800);
        *vouchers[i].target = box(QString::fromLatin1(vouchers[i].name), p5, 4560, y, 2760);
        y += kStep + 45;
    }
    lblSndType = label(QStringLiteral("lblSndType"), s("نوع السند :"), p5, 7440, y, 1800);
    txtSndType = box(QStringLiteral("txtSndType"), p5, 4560, y, 2760);
    y += kStep + 45;
    // Cashier item 2 belongs to the vouchers.
    label(QStringLiteral("lblCashier"), s("الصندوق :"), p5, 7440, y, 1800, 2);
    CboCashier[2] = combo(QStringLiteral("CboCashier"), p5, 4560, y, 2760, 2);
    // The left column holds the parent accounts for vouchers: item 0 of each account array.
    double vy = kTop;
    label(QStringLiteral("lblAccCustomer"), s("رقم حساب العملاء :"), p5, 2400, vy, 1920, 0);
    txtAccCustomer[0] = box(QStringLiteral("txtAccCustomer"), p5, 720, vy, 1560, 0);
    CmdAccCustmr[0] = button(QStringLiteral("CmdAccCustmr"), QStringLiteral("..."), p5, 240, vy, 420, 0);
    vy += kStep + 45;
    label(QStringLiteral("lblAccProvider"), s("رقم حساب الموردين :"), p5, 2400, vy, 1920, 0);
    txtAccProvider[0] = box(QStringLiteral("txtAccProvider"), p5, 720, vy, 1560, 0);
    CmdAccProvdr[0] = button(QStringLiteral("CmdAccProvdr"), QStringLiteral("..."), p5, 240, vy, 420, 0);
    vy += kStep + 45;
    ChkAutoSND = check(QStringLiteral("ChkAutoSND"), s("ترقيم السندات تلقائياً ."), p5, 240, vy, 4080);
}

// Runs when the window loads. It applies the form's centring, font and language, creates the
// old-file handler, and fills the branch and unit lists.
void FrmCat_Restore::onLoad()
{
    common::CenterForm(this);
    SetFormFont(this);
    // In English the form is mirrored; the tabs and the navigation pictures are then reset to
    // left-to-right.
    if (GetLanguage() == QLatin1String("E")) {
        MakeLTR(this);
        SetFormLang(this);
        // Left to right the tabs start at the left and the first record lies to the left.
        SSTab1->setLayoutRightToLeft(false);
        ui::CommandButton* nav[4] = {Cmd_First, Cmd_Pre, Cmd_Next, Cmd_Last};
        for (int i = 0; i < 4; ++i)
            nav[i]->setPicture(navPicture(i, false));
    }
    m_engine.AmountFormat = import::module().AmountFormat;
    // An empty product folder falls back to the application's path.
    const QString product = m_productFolder.isEmpty() ? import::context().appPath : m_productFolder;
    import::jet::OldFileHandler::Hooks h;
    h.translate = [](const QString& t) { return GetLangMsg(t); };
    h.msgRtlFlags = [] { return msgRtlFlags(); };
    // Whenever the handler chooses a branch, the window redraws from the handler's state.
    h.branchChosen = [this](int) { syncOldFile(); };
    h.settingsAppName = import::context().iniPath;
    h.rightToLeft = GetLanguage() != QLatin1String("E");
    // Until this point m_oldFile is null; every handler that uses it checks for that first.
    m_oldFile = std::make_unique<import::jet::OldFileHandler>(import::jet::OldFileHandler::Edition::Stock, h,
                                                              product, m_workParent);

    OptType[0]->setValue(true);
    FillCombo(CboBranch, QStringLiteral("Branch"));
    FillCombo(CboUnit, QStringLiteral("Unit"));
    if (CboUnit->listCount() > 0) CboUnit->setListIndex(0);
    if (CboBranch->listCount() > 0) {
        CboBranch->setListIndex(0);
        // The branch handler is called here only while the target branch is still below zero after
        // the index was set.
        if (CboBranch->listIndex() == 0 && m_engine.targetBranch < 0) CboBranch_Click();
    }
    // The class option is set and its handler called directly, so that the class combo and the
    // classification box are enabled to match.
    ChkClass->setValue(1);
    ChkClass_Click();
    // Mode 0 disables navigation and import and shows the empty caption.
    SetRecordButtons(0);
    txtOldDBFile->setText(m_oldFile->oldDbFile());
    CboOldBranch->clear();
    SSTab1->setTabEnabled(0, true);
}

// Exit, Esc and the title bar's close box all end up here.
void FrmCat_Restore::onUnload()
{
    // The same way out for Exit, Esc and the title bar's close box.
    m_engine.OldRs.close();
    closeOldFile();
    import::entry::forms().unload(QStringLiteral("FrmInvSales"));
    import::entry::forms().unload(QStringLiteral("FrmInvBuy"));
    import::unloadOverWriteWindow();
}

void FrmCat_Restore::closeOldFile()
{
    // With no handler there is nothing to close.
    if (!m_oldFile) return;
    // Closed while an opening converts the file (its progress window keeps events going): the
    // conversion is ended now and the handler dropped once the opening has returned.
    if (m_oldFile->busy()) {
        // The handler cannot be freed while its opening is still running further up the call
        // stack; m_dropOldFile makes closedMeanwhile finish the job once that opening returns.
        m_oldFile->abandon();
        m_dropOldFile = true;
        return;
    }
    // Closed while the handler and the controls still stand: the close clears the branch choice,
    // which the window shows. Dropping the handler then removes the private folder and its copy.
    if (m_oldFile->isOpen()) {
        // On an open file the open button's action closes it, and syncOldFile then shows the
        // cleared branch list.
        m_oldFile->cmdOpenOldDbClick();
        syncOldFile();
    }
    // The engine's database pointer is released before the handler that provides it.
    m_engine.OldDb.reset();
    m_oldFile.reset();
}

// --- the old file and its branches ---

void FrmCat_Restore::syncOldFile()
{
    // Copies the handler's state into the controls: the open button's caption, whether the filter
    // is enabled, the branch list and the chosen branch.
    if (!m_oldFile) return;
    const import::jet::OldFileState& st = m_oldFile->state();
    m_syncing = true;
    CmdOpenOldDB->setCaption(st.openCaption);
    CmdFilter->setEnabled(st.filterEnabled);
    CboOldBranch->clear();
    for (const auto& b : st.branches) {
        CboOldBranch->addItem(b.text);
        // Each branch's number is stored as item data; a null number is stored as 0.
        CboOldBranch->setItemData(CboOldBranch->newIndex(), long(b.number.isNull() ? 0 : b.number.toLong()));
    }
    CboOldBranch->setListIndex(st.chosenBranch);
    m_syncing = false;
    // The database is fetched again, and CboOldBranch_Click runs with m_syncing cleared, so the
    // records of the chosen branch are loaded.
    m_engine.OldDb = m_oldFile->oldDb();
    CboOldBranch_Click();
}

// Returns true, and drops the handler, when the window was closed during an opening; callers then
// return at once without touching the handler.
bool FrmCat_Restore::closedMeanwhile()
{
    if (!m_dropOldFile) return false;
    m_dropOldFile = false;
    closeOldFile();
    return true;
}

void FrmCat_Restore::CmdOpenOldDB_Click()
{
    if (!m_oldFile) return;
    // The handler takes the path from the box before it opens the file.
    m_oldFile->setOldDbFile(txtOldDBFile->text());
    m_oldFile->cmdOpenOldDbClick();
    if (closedMeanwhile()) return;
    syncOldFile();
}

void FrmCat_Restore::CmdDialog_Click()
{
    import::WinSeek& w = import::winSeek();
    w.setPattern(QStringLiteral("TALLEX001.MDB"));
    w.showModal();
    // The search window leaves the folder it found in its tag; if it was unloaded instead, the
    // folder is empty.
    const QString folder = w.isLoaded() ? w.tag() : QString();
    if (!m_oldFile) return;
    m_oldFile->openFoundFolder(folder);
    if (closedMeanwhile()) return;
    txtOldDBFile->setText(m_oldFile->oldDbFile());
    syncOldFile();
}

void FrmCat_Restore::CboOldBranch_Click()
{
    // The item boxes start empty: names and number empty, quantities and cost "0", prices "0.00".
    m_engine.item = ItemBoxes{};
    // The check options are kept in the fresh boxes, so that showItem and the engine see the
    // user's choice.
    m_engine.item.chkClass = ChkClass->value() == 1;
    m_engine.item.chkProvider = ChkProvider->value() == 1;
    showItem();
    const int i = CboOldBranch->listIndex();
    m_engine.OldDb = m_oldFile ? m_oldFile->oldDb() : nullptr;
    // With no branch chosen or no database open, the recordset is closed and the tabs and import
    // buttons are disabled.
    if (i < 0 || !m_engine.OldDb) {
        m_engine.oldBranch = Variant::null();
        m_engine.OldRs.close();
        CmdImport->setEnabled(false);
        CmdImportAll->setEnabled(false);
        SSTab1->setEnabled(false);
        ViewRec();
        return;
    }
    CmdImport->setEnabled(true);
    CmdImportAll->setEnabled(true);
    SSTab1->setEnabled(true);
    // The item data holds the old branch's number, as syncOldFile stored it.
    m_engine.oldBranch = Variant(long(CboOldBranch->itemData(i)));
    m_engine.tab = SSTab1->tab();
    m_engine.openOldRs();
    ViewRec();
}

void FrmCat_Restore::SSTab1_Click()
{
    // Every tab change sets FirstVoucher back to true, even when no branch is chosen.
    m_engine.FirstVoucher = true;
    m_engine.tab = SSTab1->tab();
    // With no old branch chosen only the tab number is kept; no recordset is opened.
    if (CboOldBranch->listIndex() < 0) return;
    ui::MousePointerGuard hourglass;
    m_engine.openOldRs();
    // Tabs 3, 4 and 5 map to cashier lists 0, 1 and 2.
    if (m_engine.tab >= 3) fillCashierList(m_engine.tab - 3);
    if (m_engine.tab == 3) {
        // The box follows its label in the reading direction: to its left in Arabic, to its right
        // in the mirrored English window.
        ui::TextBox* t = txtStartInvNo[0];
        ui::Label* l = lblStartInvNo[0];
        ui::CommandButton* b = CmdStartInvNo[0];
        if (GetLanguage() == QLatin1String("E")) {
            t->setLeft(l->left() + l->width() + 50);
            b->setLeft(t->left() + t->width() + 10);
        } else {
            // In Arabic: 4800 − 50 − 1270 = 3480 for the box and 3480 − 10 − 1270 = 2200 for the
            // button, the same places buildTabs gave them.
            t->setLeft(l->left() - 50 - t->width());
            b->setLeft(t->left() - 10 - b->width());
        }
    }
    ViewRec();
}

void FrmCat_Restore::CboBranch_Click()
{
    // The class list is refilled for the new target branch only when a branch is chosen (id 0 or
    // more).
    m_engine.targetBranch = GetComboID(CboBranch);
    if (SSTab1->tab() >= 3) fillCashierList(SSTab1->tab() - 3);
    if (m_engine.targetBranch >= 0)
        FillCombo(CboClass, QStringLiteral("Class"), QStringLiteral("BranchID = ?"),
                  {int(m_engine.targetBranch)});
}

// Refills one cashier combo for the target branch while keeping the user's cashier: its id is
// noted, the chosen place is set to −1 when nothing was chosen, and the combo is rebuilt from the
// engine's list at the engine's chosen place.
void FrmCat_Restore::fillCashierList(int index)
{
    ComboList& list = m_engine.CboCashier[size_t(index)];
    ui::ComboBox* c = CboCashier[size_t(index)];
    list.chooseId(GetComboID(c));
    if (c->listIndex() < 0) list.chosen = -1;
    m_engine.FillCashierCombo(list, m_engine.targetBranch);
    c->clear();
    for (const auto& e : list.entries) {
        c->addItem(e.text);
        c->setItemData(c->newIndex(), long(e.id));
    }
    c->setListIndex(list.chosen);
}

// --- views ---

void FrmCat_Restore::SetRecordButtons(int mode)
{
    // While a run is going (Stop enabled), the buttons are left to runControls.
    if (CmdStop->enabled()) return;
    // Only mode 2 enables; 0 and any other value disable.
    const bool on = mode == 2;
    for (ui::CommandButton* b : {Cmd_First, Cmd_Pre, Cmd_Next, Cmd_Last})
        b->setEnabled(on);
    Cmd_Exit->setCaption(GetLangMsg(s("خروج  Esc")));
    CmdImport->setEnabled(on);
    CmdImportAll->setEnabled(on);
    if (!on) Lb_CurRec->setCaption(GetLangMsg(s("فارغ")));
}

// Asks the engine to fill the boxes of the current tab from the current record, shows them, and
// enables navigation only when a record was shown.
void FrmCat_Restore::ViewRec()
{
    bool shown = false;
    switch (m_engine.tab) {
    case 0:
        m_engine.item.chkClass = ChkClass->value() == 1;
        m_engine.item.chkProvider = ChkProvider->value() == 1;
        shown = m_engine.viewItem();
        showItem();
        // When an item is shown, the type is set back to goods.
        if (shown) OptType[0]->setValue(true);
        break;
    case 1:
    case 2:
        shown = m_engine.viewParty(m_engine.tab == 1 ? PartyKind::Customer : PartyKind::Provider);
        showParty(m_engine.tab == 1);
        break;
    case 3:
    case 4:
        shown = m_engine.viewInvoice(m_engine.tab == 3);
        showInvoice(m_engine.tab == 3);
        break;
    case 5:
        shown = m_engine.viewVoucher();
        showVoucher();
        break;
    default:
        shown = false;
        break;
    }
    // Mode 2 is applied first, then mode 0 when nothing was shown, so the empty caption replaces
    // the position.
    SetRecordButtons(2);
    if (!shown) {
        SetRecordButtons(0);
        return;
    }
    Lb_CurRec->setCaption(m_engine.positionCaption());
}

void FrmCat_Restore::showInvoice(bool sales)
{
    const InvoiceBoxes& b = sales ? m_engine.sales : m_engine.purchases;
    (sales ? TxtSalesNo : txtBuyNo)->setText(b.No);
    (sales ? TxtSalesDate : TxtBuyDate)->setText(b.Date);
    (sales ? TxtSalesName : TxtBuyName)->setText(b.Name);
    (sales ? TxtSalesAmount : TxtBuyAmount)->setText(b.Amount);
    ui::ComboBox* list = sales ? CboRSalesNo : CboRBuyNo;
    // The returns list is refilled under m_syncing, so its handler does not reach the engine for
    // these changes.
    m_syncing = true;
    list->clear();
    for (const QString& r : b.returns)
        list->addItem(r);
    list->setListIndex(b.chosenReturn);
    m_syncing = false;
    showReturnBoxes(sales);
}

void FrmCat_Restore::showReturnBoxes(bool sales)
{
    const InvoiceBoxes& b = sales ? m_engine.sales : m_engine.purchases;
    (sales ? TxtRSalesDate : TxtRBuyDate)->setText(b.RDate);
    (sales ? TxtRSalesName : TxtRBuyName)->setText(b.RName);
    (sales ? TxtRSalesAmount : TxtRBuyAmount)->setText(b.RAmount);
}

void FrmCat_Restore::showVoucher()
{
    const StockImporter::VoucherBoxes& v = m_engine.voucher;
    txtSndNo->setText(v.No);
    txtSndDate->setText(v.Date);
    txtSndType->setText(v.Type);
    txtSndType->setTag(v.TypeTag);
    txtSndName->setText(v.Name);
    txtSndMoney->setText(v.Money);
    txtSndDetail->setText(v.Detail);
    // An empty caption from the engine leaves the label's previous text.
    if (!v.Caption.isEmpty()) lblSndType->setCaption(v.Caption);
}

void FrmCat_Restore::showItem()
{
    const ItemBoxes& b = m_engine.item;
    TxtCategoryNo->setText(b.CategoryNo);
    TxtAName->setText(b.AName);
    TxtEName->setText(b.EName);
    TxtAQuantity->setText(b.AQuantity);
    TxtIQuantity->setText(b.IQuantity);
    TxtRQuantity->setText(b.RQuantity);
    TxtRPoint->setText(b.RPoint);
    TxtCostPrice->setText(b.CostPrice);
    TxtLocation->setText(b.Location);
    txtTasneef->setText(b.Tasneef);
    for (int i = 0; i < 6; ++i)
        txtPrice[size_t(i)]->setText(b.price[size_t(i)]);
}

void FrmCat_Restore::showParty(bool customers)
{
    const PartyBoxes& b = customers ? m_engine.customer : m_engine.provider;
    ui::TextBox* boxes[6] = {
        customers ? txtCustomerNo : txtProvNo,         customers ? txtCustomerName : TxtProvName,
        customers ? txtCustomerPerson : txtProvPerson, customers ? txtCustomerAddress : txtProvAddress,
        customers ? txtCustomerPhone : txtProvPhone,   customers ? txtCustomerFax : txtProvFax};
    const QString values[6] = {b.No, b.Name, b.Person, b.Address, b.Phone, b.Fax};
    for (int i = 0; i < 6; ++i)
        boxes[i]->setText(values[i]);
}

// Copies the engine's class list and choice back into the combo; runImport calls this after each
// run, since toEngine handed the list to the engine.
void FrmCat_Restore::showClassList()
{
    m_syncing = true;
    CboClass->clear();
    for (const auto& e : m_engine.CboClass.entries) {
        CboClass->addItem(e.text);
        CboClass->setItemData(CboClass->newIndex(), long(e.id));
    }
    CboClass->setListIndex(m_engine.CboClass.chosen);
    m_syncing = false;
}

// The boxes as the user left them, into the engine.
void FrmCat_Restore::toEngine()
{
    // Everything the engine reads during a run is taken from the controls here, right before the
    // run.
    m_engine.targetBranch = GetComboID(CboBranch);
    m_engine.tab = SSTab1->tab();
    ItemBoxes& i = m_engine.item;
    i.CategoryNo = TxtCategoryNo->text();
    i.AName = TxtAName->text();
    i.EName = TxtEName->text();
    i.AQuantity = TxtAQuantity->text();
    i.IQuantity = TxtIQuantity->text();
    i.RQuantity = TxtRQuantity->text();
    i.RPoint = TxtRPoint->text();
    i.CostPrice = TxtCostPrice->text();
    i.Location = TxtLocation->text();
    i.Tasneef = txtTasneef->text();
    for (int k = 0; k < 6; ++k)
        i.price[size_t(k)] = txtPrice[size_t(k)]->text();
    // Service items are the second option.
    i.service = OptType[1]->value();
    i.chkClass = ChkClass->value() == 1;
    i.chkProvider = ChkProvider->value() == 1;
    auto party = [](PartyBoxes& b, ui::TextBox* const(&boxes)[6], ui::CheckBox* chk, ui::TextBox* acc) {
        b.No = boxes[0]->text();
        b.Name = boxes[1]->text();
        b.Person = boxes[2]->text();
        b.Address = boxes[3]->text();
        b.Phone = boxes[4]->text();
        b.Fax = boxes[5]->text();
        b.addAccount = chk->value() == 1;
        b.parentAcc = acc->text();
    };
    ui::TextBox* const c[6] = {txtCustomerNo,      txtCustomerName,  txtCustomerPerson,
                               txtCustomerAddress, txtCustomerPhone, txtCustomerFax};
    ui::TextBox* const p[6] = {txtProvNo,      TxtProvName,  txtProvPerson,
                               txtProvAddress, txtProvPhone, txtProvFax};
    party(m_engine.customer, c, ChkAddCustmAcc, txtAccCustomer[1]);
    party(m_engine.provider, p, ChkAddProvAcc, txtAccProvider[1]);
    // The class and unit lists go to the engine together with their ids and the chosen place.
    m_engine.CboClass.entries.clear();
    for (int k = 0; k < CboClass->listCount(); ++k)
        m_engine.CboClass.entries.append({CboClass->list(k), int32_t(CboClass->itemData(k))});
    m_engine.CboClass.chosen = CboClass->listIndex();
    m_engine.CboUnit.entries.clear();
    for (int k = 0; k < CboUnit->listCount(); ++k)
        m_engine.CboUnit.entries.append({CboUnit->list(k), int32_t(CboUnit->itemData(k))});
    m_engine.CboUnit.chosen = CboUnit->listIndex();
    m_engine.autoVoucherNo = ChkAutoSND->value() == 1;
    m_engine.voucherCustomerParent = txtAccCustomer[0]->text();
    m_engine.voucherProviderParent = txtAccProvider[0]->text();
    // All three cashier lists are copied: sales, purchases and vouchers.
    for (int k = 0; k < 3; ++k) {
        ComboList& list = m_engine.CboCashier[size_t(k)];
        list.entries.clear();
        for (int e = 0; e < CboCashier[size_t(k)]->listCount(); ++e)
            list.entries.append(
                {CboCashier[size_t(k)]->list(e), int32_t(CboCashier[size_t(k)]->itemData(e))});
        list.chosen = CboCashier[size_t(k)]->listIndex();
    }
}

// --- navigation ---

void FrmCat_Restore::beep()
{
    // Each beep is also counted in m_beeps.
    ++m_beeps;
    QApplication::beep();
}

void FrmCat_Restore::navigate(int how)
{
    platform::Recordset& rs = m_engine.OldRs;
    // A closed or empty recordset ignores the buttons and leaves the view as it is.
    if (!rs.isOpen() || rs.recordCount() == 0) return;
    switch (how) {
    case 0:
        rs.moveFirst();
        break;
    case 3:
        rs.moveLast();
        break;
    case 2:
        // A press of next while already past the end goes to the last record and beeps, without
        // redrawing.
        if (rs.eof()) {
            rs.moveLast();
            beep();
            return;
        }
        rs.moveNext();
        // Stepping off the last record lands back on it without a beep; the beep comes only when
        // the press starts from past the end.
        if (rs.eof()) rs.moveLast();
        break;
    case 1:
        // Previous beeps both when it starts before the first record and when a step lands there.
        if (rs.bof()) {
            rs.moveFirst();
            beep();
        } else {
            rs.movePrevious();
            if (rs.bof()) {
                rs.moveFirst();
                beep();
            }
        }
        break;
    }
    ViewRec();
}

void FrmCat_Restore::onKeyDown(int& keyCode, int)
{
    // Esc is swallowed and leaves the window only while Exit is enabled, that is, not during a
    // run.
    if (keyCode == 27) {
        keyCode = 0;
        if (Cmd_Exit->enabled()) Cmd_Exit->fireClick();
    }
}

// --- the runs ---

void FrmCat_Restore::setBar(int index, int width)
{
    // Widths are clamped to the bar's range: 7000 shows as 6000 and 0 as 15.
    ShapeIN[size_t(index)]->setValue(std::clamp(width, 15, 6000));
    // The bar is repainted at once, so it moves while the run keeps the event loop busy.
    ShapeIN[size_t(index)]->refresh();
}

void FrmCat_Restore::runControls(bool running)
{
    // During a run everything but Stop is disabled; afterwards everything is enabled again and
    // Stop is disabled.
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             SSTab1, txtOldDBFile, CmdDialog, CmdOpenOldDB, CboOldBranch, CmdFilter, CboBranch, CmdImportAll,
             CmdImport, Cmd_Exit, Cmd_First, Cmd_Pre, Cmd_Next, Cmd_Last, CmdStartInvNo[0], CmdStartInvNo[1]})
        c->setEnabled(!running);
    // After a run the filter follows the handler's state, not simply the run flag.
    if (!running) CmdFilter->setEnabled(m_oldFile && m_oldFile->state().filterEnabled);
    CmdStop->setEnabled(running);
    // Both bars are emptied when a run starts and again when it ends.
    setBar(0, 15);
    setBar(1, 15);
}

void FrmCat_Restore::CmdFilter_Click()
{
    if (!m_oldFile) return;
    const int32_t branch = GetComboID(CboOldBranch);
    import::documents::FrmFilter dialog;
    const import::documents::DateFilterOutcome out =
        import::documents::runDateFilter(dialog, *m_oldFile, branch);
    // Nothing more happens when the window was closed during the filter or the copy was not
    // reopened.
    if (closedMeanwhile() || !out.reopened) return;
    // The reopen chose the first old branch; the user's branch is chosen again on the narrowed copy.
    syncOldFile();
    // The branch is chosen again only when its place still exists in the refilled list.
    if (out.chosenBranch >= 0 && out.chosenBranch < CboOldBranch->listCount())
        CboOldBranch->setListIndex(out.chosenBranch);
    // After filtering, the view goes back to the items tab.
    SSTab1->setTab(0);
    m_engine.tab = 0;
    CboOldBranch_Click();
}

void FrmCat_Restore::CmdStartInvNo_Click(int index)
{
    import::documents::RenumberHooks h;
    h.bar = [this](int w) { setBar(1, w); };
    h.lockServices = m_engine.hooks.lockServices;
    import::documents::startInvNoClick(index, txtStartInvNo[size_t(index)]->text(), GetComboID(CboBranch), h);
}

void FrmCat_Restore::CmdImport_Click()
{
    // After a single import both party tabs are redrawn from the engine's boxes, whichever tab was
    // imported.
    runImport([this] { m_engine.importOne(); });
    showParty(true);
    showParty(false);
    ViewRec();
    applyPendingFocus();
}

void FrmCat_Restore::CmdImportAll_Click()
{
    runImport([this] { m_engine.importAll(); });
    ViewRec();
    applyPendingFocus();
}

// Clears any earlier focus request, hands the boxes to the engine and disables the window before
// running; the guard below enables it again even when run throws.
void FrmCat_Restore::runImport(const std::function<void()>& run)
{
    m_pendingFocus.clear();
    toEngine();
    runControls(true);
    // However the run ends, the window is given back with its controls enabled again.
    struct GiveBack
    {
        FrmCat_Restore* w;
        ~GiveBack()
        {
            w->runControls(false);
            // The class list is shown again after every run, whether the run ended normally or by
            // an exception.
            w->showClassList();
        }
    } giveBack{this};
    run();
}

void FrmCat_Restore::applyPendingFocus()
{
    // The name is taken and cleared at the same time, so a request is used only once.
    const QString name = std::exchange(m_pendingFocus, QString());
    ui::Control* c = name.isEmpty() ? nullptr : control(name);
    // Only a box the user can reach takes the focus (a hidden window or page has none).
    if (!c || !c->widget() || !c->widget()->isVisible() || !c->widget()->isEnabled()) return;
    c->setFocus();
}

// --- options of the item tab ---

void FrmCat_Restore::OptType_Click()
{
    // Goods show the quantity boxes and their labels; service items hide them.
    const bool goods = !OptType[1]->value();
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{TxtAQuantity, TxtIQuantity, TxtRQuantity, TxtRPoint, Label1[6],
                                             Label1[7], Label1[10], Label1[9]})
        c->setVisible(goods);
}

void FrmCat_Restore::ChkClass_Click()
{
    // Importing the classification as classes clears the supplier option, disables the class combo
    // and enables the classification box.
    if (ChkClass->value() == 1) {
        ChkProvider->setValue(0);
        CboClass->setEnabled(false);
        txtTasneef->setEnabled(true);
    } else {
        CboClass->setEnabled(true);
        txtTasneef->setEnabled(false);
    }
}

void FrmCat_Restore::ChkProvider_Click()
{
    // Choosing supplier clears the class option; the two are never set together.
    if (ChkProvider->value() == 1) ChkClass->setValue(0);
}

void FrmCat_Restore::CmdAcc_Click(bool customers, int index)
{
    import::accountBrowser().vBrnchID = GetComboID(CboBranch);
    const QString no = GetAccNoFromTree();
    (customers ? txtAccCustomer : txtAccProvider)[size_t(index)]->setText(no);
}

void FrmCat_Restore::Cmd_Exit_Click()
{
    // Exit leaves through unload, the same way as Esc and the close box.
    unload();
}

void showStockImporter()
{
    // The window lives only on this stack frame, so its destructor closes the old file once the
    // modal run returns.
    FrmCat_Restore w;
    w.showModal();
}

} // namespace import::stock
