// The closing window and its pages.
#include "closing/frm_locked.h"

#include "closing/account_browser.h"
#include "closing/closing_context.h"
#include "closing/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "controls/dates/txtDate.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/mouse_pointer.h"
#include "platform/ui/tree_view.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTreeView>

namespace closing {

namespace ui = platform::ui;
using platform::Currency;

namespace {

// Translates through the language connection with the rule Always; when there is no language
// connection, or the lookup raises a platform error, the Arabic text itself is shown.
QString lang(const QString& text)
{
    try {
        if (context().langCnn) return common::GetLangMsg(context(), text, common::LearnRule::Always);
    } catch (const platform::Error&) {
    }
    return text;
}

// Every box of the window goes through here, so each one gets the right-to-left flags of
// state().MsgRtlFlags added to the caller's flags, and the application's title.
int box(const QString& prompt, int flags)
{
    return ui::msgBox(prompt, flags + state().MsgRtlFlags, context().appTitle);
}

// A name that stays one file in the data folder, and one the file system can hold: the name with
// its ".MDB" within the longest file name, counted in the bytes it is stored in.
bool acceptableName(const QString& name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    // Either slash or any control character is refused, so the name can only name a file directly
    // in the data folder.
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) return false;
    // The limit is counted in bytes after QFile::encodeName, not in characters: a name of 251
    // one-byte characters passes (255 bytes with ".MDB"), and one of 252 does not. A letter that
    // takes several bytes counts several times.
    constexpr qsizetype longestFileName = 255;
    return QFile::encodeName(name + QStringLiteral(".MDB")).size() <= longestFileName;
}

// The current file's name with its extension, as a directory search gives it.
QString nameOnDisk(const QString& path)
{
    // The match ignores case so that the spelling stored on disk is kept for the default new name.
    // When nothing matches, the name as given is used.
    const QFileInfo fi(path);
    for (const QString& n : QDir(fi.absolutePath()).entryList(QDir::Files))
        if (n.compare(fi.fileName(), Qt::CaseInsensitive) == 0) return n;
    return fi.fileName();
}

// The focus goes to a control when the window can take it (a window not shown cannot).
void focus(ui::Control* c)
{
    // A platform error from setFocus is swallowed, so a check that fails before the window is
    // shown still only shows its box.
    try {
        c->setFocus();
    } catch (const platform::Error&) {
    }
}

bool existsIgnoringCase(const QString& folder, const QString& fileName)
{
    // Hidden and system files are listed too, and case is ignored, so any file with that name in
    // any spelling counts as taken.
    for (const QString& n : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (n.compare(fileName, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

QPixmap closingHeaderPicture()
{
    // The header picture is drawn at run time on a transparent 96 by 48 pixmap: a book on the left
    // and a padlock on the right.
    QPixmap pm(96, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A ledger closed with a lock: the year's book is shut, the new one follows.
    p.setPen(QPen(QColor(40, 60, 110), 1.5));
    p.setBrush(QColor(70, 110, 180));
    p.drawRoundedRect(QRectF(6, 8, 40, 34), 3, 3);
    p.setBrush(QColor(240, 236, 220));
    p.drawRect(QRectF(10, 12, 32, 26));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (int y = 17; y < 36; y += 5)
        p.drawLine(QPointF(14, y), QPointF(38, y));
    p.setPen(QPen(QColor(120, 80, 20), 2.5));
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, so 0 to 180*16 draws the upper half ring that
    // forms the padlock's shackle.
    p.drawArc(QRectF(58, 6, 20, 22), 0, 180 * 16);
    p.setPen(QPen(QColor(120, 80, 20), 1.5));
    p.setBrush(QColor(220, 170, 50));
    p.drawRoundedRect(QRectF(54, 18, 28, 24), 3, 3);
    p.setBrush(QColor(90, 60, 10));
    p.drawEllipse(QPointF(68, 28), 3, 3);
    p.drawRect(QRectF(67, 29, 2, 7));
    return pm;
}

// The tree's two 16 by 16 images, stored in the image list under the keys "Close" and "Page" that
// FillTree_Credit picks by the card's Haves.
QPixmap closingTreeImage(bool withChildren)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (withChildren) { // "Close": a closed folder
        p.setPen(QColor(150, 110, 20));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 6, 2));
    } else { // "Page": a sheet with lines
        p.setPen(QColor(90, 90, 90));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        for (int y = 5; y < 13; y += 3)
            p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    }
    return pm;
}

// All four wizard pages are built here at the same rectangle. showPage makes exactly one of them
// visible, and the buttons move between them.
Frm_Locked::Frm_Locked() : ui::Form(QStringLiteral("Frm_Locked"))
{
    setCaption(QStringLiteral("إقفال السنة المالية"));
    setClientSize(7200, 5220);
    setRightToLeft(true);
    // Right to left, and captions right-justified, so that the English mirror starts them at the left.
    auto rtl = [](ui::Control* c) {
        c->setRightToLeft(true);
        if (c->kind() == QLatin1String("Label")) c->setAlignment(1);
        return c;
    };

    auto* Picture1 = add<ui::PictureBox>(QStringLiteral("Picture1"));
    Picture1->move(0, 0, 7200, 840);
    Picture1->setBackColor(QColor(255, 255, 255));
    const ui::Container pic(Picture1);
    auto* ImgLogo = add<ui::Image>(QStringLiteral("ImgLogo"), pic);
    ImgLogo->move(120, 60, 1440, 720);
    ImgLogo->setPicture(closingHeaderPicture());
    auto* Label4 = add<ui::Label>(QStringLiteral("Label4"), pic);
    Label4->setCaption(QStringLiteral("إقفال السنة المالية . . ."));
    Label4->move(1800, 240, 5160, 360);
    rtl(Label4);
    QFont f = Label4->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    Label4->setFont(f);

    // The four frames overlap, so page() can learn the current page only by finding the visible
    // one.
    for (int i = 0; i < 4; ++i) {
        FrameWizard[i] = addItem<ui::Frame>(QStringLiteral("FrameWizard"), i);
        FrameWizard[i]->move(120, 960, 6960, 3420);
        FrameWizard[i]->setBorderStyle(0);
        rtl(FrameWizard[i]);
    }

    // Page 0: the new file and its dates.
    const ui::Container p0(FrameWizard[0]);
    auto* Label2 = add<ui::Label>(QStringLiteral("Label2"), p0);
    Label2->setCaption(
        QStringLiteral("سيتم انشاء ملف جديد للسنة الجديدة وسيتم نقل جميع البيانات مع إقفال الحسابات ، وسيتم "
                       "حفظ الملف القديم في الارشيف ."));
    Label2->move(120, 120, 6720, 660);
    Label2->setWordWrap(true);
    rtl(Label2);
    const char* captions[] = {"اسم ملف السنة المالية الجديدة :", "بداية السنة :", "نهاية السنة :"};
    for (int i = 0; i < 3; ++i) {
        auto* l = addItem<ui::Label>(QStringLiteral("Label1"), i, p0);
        l->setCaption(QString::fromUtf8(captions[i]));
        l->move(4200, 1020 + i * 480, 2640, 315);
        rtl(l);
    }
    txtNewFile = add<ui::TextBox>(QStringLiteral("txtNewFile"), p0);
    txtNewFile->move(1080, 1000, 3000, 315);
    rtl(txtNewFile);
    txtDate1 = dates::placeDateBox(*this, QStringLiteral("txtDate1"), 2280, 1480, p0);
    txtDate2 = dates::placeDateBox(*this, QStringLiteral("txtDate2"), 2280, 1960, p0);
    CmdOk_NewFile = add<ui::CommandButton>(QStringLiteral("CmdOk_NewFile"), p0);
    CmdOk_NewFile->setCaption(QStringLiteral("موافق"));
    CmdOk_NewFile->move(120, 2880, 1380, 405);
    // The branch page follows only when the work copy was prepared and its branches listed;
    // otherwise the first page stays.
    CmdOk_NewFile->onClick = [this] {
        if (PrepareWorkCopy()) showPage(1);
    };

    // Page 1: the branches.
    const ui::Container p1(FrameWizard[1]);
    auto* Label3 = addItem<ui::Label>(QStringLiteral("Label3"), 0, p1);
    Label3->setCaption(QStringLiteral("الفروع :"));
    Label3->move(5640, 120, 1200, 315);
    rtl(Label3);
    lstBranch = add<ui::ListBox>(QStringLiteral("lstBranch"), p1, false, true);
    lstBranch->move(1440, 120, 4080, 1500);
    rtl(lstBranch);
    auto* Label3b = addItem<ui::Label>(QStringLiteral("Label3"), 1, p1);
    Label3b->setCaption(QStringLiteral("ضع التأشير على الفروع التي تريد إقفال حساباتها ."));
    Label3b->move(120, 1740, 6720, 315);
    rtl(Label3b);
    chkMoveTrdeAcc = add<ui::CheckBox>(QStringLiteral("chkMoveTrdeAcc"), p1);
    chkMoveTrdeAcc->setCaption(
        QStringLiteral("نقل حسابات المتاجرة وحسابات الأرباح والخسائر بأرصدتها إلى السنة الجديدة ."));
    chkMoveTrdeAcc->move(120, 2160, 6720, 480);
    // The tag "1" tells chkMoveTrdeAcc_Click that the code, not the user, is setting the value, so
    // no explanation box appears; "0" is the normal state.
    chkMoveTrdeAcc->setTag(QStringLiteral("0"));
    rtl(chkMoveTrdeAcc);
    // Right-justified in Arabic, so that the English mirror puts the box on the left.
    chkMoveTrdeAcc->setAlignment(1);
    chkMoveTrdeAcc->onClick = [this] { chkMoveTrdeAcc_Click(); };
    CmdBrnchOK = add<ui::CommandButton>(QStringLiteral("CmdBrnchOK"), p1);
    CmdBrnchOK->setCaption(QStringLiteral("موافق"));
    CmdBrnchOK->move(120, 2880, 1380, 405);
    CmdBrnchOK->onClick = [this] { CmdBrnchOK_Click(); };

    // Page 2: the account that takes the result.
    const ui::Container p2(FrameWizard[2]);
    auto* Label6 = add<ui::Label>(QStringLiteral("Label6"), p2);
    Label6->setCaption(QStringLiteral("حدد الحساب الذي سيضاف إليه  أرباح أو خسائر السنة الحالية:"));
    Label6->move(120, 60, 6720, 315);
    rtl(Label6);
    Label5 = add<ui::Label>(QStringLiteral("Label5"), p2);
    Label5->move(3540, 420, 3300, 315);
    rtl(Label5);
    lblProfitTrad = add<ui::Label>(QStringLiteral("lblProfitTrad"), p2);
    lblProfitTrad->setCaption(QStringLiteral("المبلغ :"));
    lblProfitTrad->move(120, 420, 3300, 315);
    rtl(lblProfitTrad);
    ImageList1 = add<ui::ImageList>(QStringLiteral("ImageList1"));
    ImageList1->add(QStringLiteral("Close"), closingTreeImage(true));
    ImageList1->add(QStringLiteral("Page"), closingTreeImage(false));
    TV_AccTradAndProft = add<ui::TreeView>(QStringLiteral("TV_AccTradAndProft"), p2);
    TV_AccTradAndProft->move(120, 780, 6720, 1980);
    TV_AccTradAndProft->setImageList(ImageList1);
    OK_Balance = add<ui::CommandButton>(QStringLiteral("OK_Balance"), p2);
    OK_Balance->setCaption(QStringLiteral("موافق"));
    OK_Balance->move(120, 2880, 1380, 405);
    OK_Balance->onClick = [this] { OK_Balance_Click(); };
    Cancel_Balance = add<ui::CommandButton>(QStringLiteral("Cancel_Balance"), p2);
    Cancel_Balance->setCaption(QStringLiteral("إلغاء الأمر"));
    Cancel_Balance->move(1620, 2880, 1380, 405);
    // Showing page 1 hides the account page, which ends placeResult's wait with no account chosen.
    Cancel_Balance->onClick = [this] { showPage(1); };
    Cmd_Card = add<ui::CommandButton>(QStringLiteral("Cmd_Card"), p2);
    Cmd_Card->setCaption(QStringLiteral("كرت حساب جديد"));
    Cmd_Card->move(5040, 2880, 1800, 405);
    Cmd_Card->onClick = [this] {
        // The card browser works on context().cnn, so that connection points at the work copy
        // while the browser is open and is put back afterwards. The tree is then refilled, so a
        // card made in the browser can be chosen.
        ClosingBranchID() = m_currentBranchID;
        // The browser works on the year copy, its saves inside the run's transaction.
        const auto company = context().cnn;
        if (m_run && m_run->workConnection()) context().cnn = m_run->workConnection();
        try {
            accountBrowser().showModal();
        } catch (const platform::Error& e) {
            box(e.description(), ui::vbCritical);
        }
        unloadAccountBrowser();
        context().cnn = company;
        FillTree_Credit(m_currentBranchID);
    };

    // Page 3: the log.
    const ui::Container p3(FrameWizard[3]);
    txtReport = add<ui::TextBox>(QStringLiteral("txtReport"), p3, true);
    txtReport->move(120, 120, 6720, 3165);
    txtReport->setLocked(true);
    rtl(txtReport);

    lblStatus = add<ui::Label>(QStringLiteral("lblStatus"));
    lblStatus->move(3000, 4620, 4080, 315);
    rtl(lblStatus);
    prgRun = add<ui::ProgressBar>(QStringLiteral("prgRun"));
    prgRun->move(1620, 4650, 1260, 255);
    prgRun->setVisible(false);
    CmdCancel = add<ui::CommandButton>(QStringLiteral("CmdCancel"));
    CmdCancel->setCaption(QStringLiteral("خروج"));
    CmdCancel->move(120, 4560, 1380, 405);
    // m_exiting tells onQueryUnload that Exit's steps have already run, so unloading does not ask
    // its question a second time.
    CmdCancel->onClick = [this] {
        if (exitSteps()) {
            m_exiting = true;
            unload();
            m_exiting = false;
        }
    };
    showPage(0);
}

Frm_Locked::~Frm_Locked()
{
    setStatusLabel(nullptr);
}

int Frm_Locked::page() const
{
    // Returns -1 when no page is visible.
    for (int i = 0; i < 4; ++i)
        if (FrameWizard[i]->visible()) return i;
    return -1;
}

void Frm_Locked::showPage(int p)
{
    for (int i = 0; i < 4; ++i)
        FrameWizard[i]->setVisible(i == p);
}

void Frm_Locked::onLoad()
{
    // In English, the tree keeps its default direction; in every other language it is mirrored to
    // right to left.
    common::SetUpForm(context(), this, common::ClosingKit);
    if (common::GetLanguage(context()) != QLatin1String("E"))
        TV_AccTradAndProft->treeView()->setLayoutDirection(Qt::RightToLeft);
    else // the header spans the window: the mirror's margin would push it past the edge
        control(QStringLiteral("Picture1"))->setLeft(0);
    setStatusLabel(lblStatus);
    showPage(0);
    // With no company connection, the path is empty. ReadFiscalYear then fails and offers a retry,
    // and the default name is built from an empty name.
    const QString current = state().CompanyConnection ? state().CompanyConnection->path() : QString();
    txtNewFile->setText(current);
    for (dates::txtDate* b : {txtDate1, txtDate2}) {
        b->setCalendarType(state().CompanyCalendarType);
        b->setAutoChange(state().CompanyCalendarAutoChange);
    }
    ReadFiscalYear(current, txtDate1, txtDate2);
    // The dates read from the current year are moved one year on, keeping their month and day:
    // 2023/1/1 becomes 2024/1/1. A date box left empty stays empty.
    for (dates::txtDate* b : {txtDate1, txtDate2})
        if (!b->Value().isEmpty())
            b->setDateValue(
                QStringLiteral("%1/%2/%3").arg(platform::Val(b->Year()) + 1).arg(b->Month(), b->Day()));
    QString name = nameOnDisk(current);
    const int dot = name.lastIndexOf(u'.');
    // dot > 0 keeps a name that starts with its only dot whole. With the extension cut off,
    // "Shop.MDB" gives the default "Shop_1".
    if (dot > 0) name.truncate(dot);
    txtNewFile->setText(name + QStringLiteral("_1"));
}

// Reads StartYear and EndYear from the first row of SysInfo into the two date boxes, and clears
// both when the table has no row. It loops until it succeeds or the user declines to retry.
void Frm_Locked::ReadFiscalYear(const QString& filePath, dates::txtDate* start, dates::txtDate* end)
{
    // The current file is only read, through the closing's own connection to it.
    for (;;) {
        try {
            auto cnn = state().CompanyConnection;
            // A path that is not the file of the company connection is treated as a missing file,
            // so it reaches the same Retry or Cancel box as a failing query.
            if (!cnn || QFileInfo(cnn->path()) != QFileInfo(filePath))
                throw platform::Error(platform::err::DataEngine,
                                      QStringLiteral("Could not find file '%1'.").arg(filePath));
            platform::Statement st(cnn, QStringLiteral("SELECT StartYear, EndYear FROM SysInfo"));
            if (st.step()) {
                start->setDateValue(st.column(0).isNull() ? QString() : st.column(0).toString());
                end->setDateValue(st.column(1).isNull() ? QString() : st.column(1).toString());
            } else {
                start->setDateValue(QString());
                end->setDateValue(QString());
            }
            return;
        } catch (const platform::Error& e) {
            // The box shows the error's number, its words and the file's path. Any answer but
            // Retry returns with the date boxes as they were.
            if (box(lang(QStringLiteral("خطأ رقم :")) + QString::number(e.number()) + u'\n' +
                        common::ErrorWords(e, lang) + u'\n' + filePath,
                    ui::vbRetryCancel + ui::vbInformation) != ui::vbRetry)
                return;
        }
    }
}

// The checks come in a fixed order: start date, end date, a usable name, a name not yet taken in
// the data folder, and a current file that exists. Each failure shows its box and leaves the first
// page in place.
bool Frm_Locked::PrepareWorkCopy()
{
    if (txtDate1->Value().isEmpty()) {
        box(lang(QStringLiteral("أدخل تاريخ بداية السنة المالية")), ui::vbCritical);
        txtDate1->setFocus();
        return false;
    }
    if (txtDate2->Value().isEmpty()) {
        box(lang(QStringLiteral("أدخل تاريخ نهاية السنة المالية")), ui::vbCritical);
        txtDate2->setFocus();
        return false;
    }
    const QString name = txtNewFile->text();
    if (!acceptableName(name)) {
        box(lang(QStringLiteral("أدخل اسم الملف الجديد")), ui::vbInformation);
        focus(txtNewFile);
        return false;
    }
    QString folder = state().DataFolder;
    // Adds a trailing slash so the name can be appended. An empty data folder leaves a path
    // relative to the working directory.
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    m_newFilePath = folder + name + QStringLiteral(".MDB");
    if (existsIgnoringCase(folder, name + QStringLiteral(".MDB"))) {
        box(lang(QStringLiteral("الملف:")) + m_newFilePath + u'\n' + lang(QStringLiteral("موجود مسبقاً")),
            ui::vbInformation);
        return false;
    }
    if (!state().CompanyConnection || !QFileInfo::exists(state().CompanyConnection->path())) {
        box(lang(QStringLiteral("بعض ملفات التشغيل غير موجوده")) + u'\n' +
                lang(QStringLiteral("لايمكن انشاء الملف ,يجب إعادة تثبيت البرنامج")),
            ui::vbCritical);
        return false;
    }
    // The data folder is created first if it is missing, because both the work copy and the new
    // file are made in it.
    QDir().mkpath(folder);
    m_run = std::make_unique<ClosingRun>(state().CompanyConnection, folder,
                                         static_cast<ClosingQuestions&>(*this));
    m_run->onLog = [this](const QString& t) { AddToRptText(t); };
    m_run->progress = [this](int pct) { prgRun->setValue(qBound(0, pct, 100)); };
    if (!m_run->PrepareWorkCopy(txtDate1->Value(), txtDate2->Value())) {
        box(lang(QStringLiteral("حدث الخطأ التالي:")) + u'\n' + m_run->error(), ui::vbCritical);
        // On a failed preparation the run is dropped, together with everything it holds.
        m_run.reset();
        return false;
    }
    try {
        // The branches are listed from the work copy, not from the current file.
        FillListFromTable(lstBranch, QStringLiteral("Branch"), m_run->workConnection());
    } catch (...) {
        // The first page stays: its work copy goes, as a failed preparation's does.
        m_run.reset();
        throw;
    }
    // Every branch starts ticked, so the user unticks the branches to leave out.
    for (int i = 0; i < lstBranch->listCount(); ++i)
        lstBranch->setSelected(i, true);
    return true;
}

void Frm_Locked::chkMoveTrdeAcc_Click()
{
    if (chkMoveTrdeAcc->tag() == QLatin1String("1")) return;
    if (chkMoveTrdeAcc->value() == 1)
        box(lang(QStringLiteral(
                "عند وضع التأشير على هذا الإختيار فإن الأرصده الحالية لحسابات المتاجرة والأرباح والخسائر "
                "ستنتقل الى السنة الجديدة كأرصده إفتتاحية")),
            ui::vbInformation);
    else
        box(lang(QStringLiteral(
                "إزالة التأشير من هذا الإختيار ، يعني نقل جميع حسابات المتاجرة والأرباح والخسائر الى "
                "السنة الجديدة وتصفير أرصدتها")) +
                QStringLiteral("\r\n") +
                lang(QStringLiteral(
                    "وينتج عن ذلك التصفير وجود (أرباح أو خسائر) وسيتم إضافتها كرصيد إفتتاحي في السنة "
                    "الجديدة تحت حساب رأس المال/الأرباح المرحله.")),
            ui::vbInformation);
}

void Frm_Locked::AddToRptText(const QString& text)
{
    txtReport->setText(txtReport->text() + text + QStringLiteral("\r\n"));
}

// Collects the ticked branches with their ID and text, and runs the whole closing while this click
// waits. The run's questions open their boxes or the account page during that call. The outcome
// then decides which page follows.
void Frm_Locked::CmdBrnchOK_Click()
{
    txtReport->setText(QString());
    const bool keep = chkMoveTrdeAcc->value() == 1;
    QList<ClosingBranch> branches;
    for (int i = 0; i < lstBranch->listCount(); ++i)
        if (lstBranch->selected(i)) branches.append({int32_t(lstBranch->itemData(i)), lstBranch->list(i)});
    if (branches.isEmpty()) {
        box(lang(QStringLiteral("حدد الفروع التي تريد إقفال حساباتها")), ui::vbCritical);
        focus(lstBranch);
        return;
    }
    // Without a prepared run nothing happens. This case can arise after a finished or undone
    // closing.
    if (!m_run) return;
    prgRun->setValue(0);
    prgRun->setVisible(true);
    m_outcome = m_run->run(branches, keep, m_newFilePath, state().vODBCName, state().INI_Path);
    prgRun->setVisible(false);
    ShowStatus(QString());
    // The box is the user's choice again, whatever the run's questions did to it.
    chkMoveTrdeAcc->setTag(QStringLiteral("1"));
    chkMoveTrdeAcc->setValue(keep ? 1 : 0);
    chkMoveTrdeAcc->setTag(QStringLiteral("0"));
    switch (m_outcome) {
    case ClosingOutcome::Done:
        // Done: the old file's connections and the run are dropped, and the log page shows what
        // was done.
        state().CompanyConnection.reset();
        context().cnn.reset();
        m_run.reset();
        showPage(3);
        break;
    case ClosingOutcome::NotStarted:
    case ClosingOutcome::Cancelled:
        showPage(1);
        break;
    default:
        box(lang(QStringLiteral("حدث الخطأ التالي:")) + u'\n' + m_run->error(), ui::vbCritical);
        // In these two outcomes the new file is already in place, so the run is dropped and the
        // log page is shown. The branch page would offer a second closing.
        if (m_outcome == ClosingOutcome::RepointFailed || m_outcome == ClosingOutcome::MarkFailed) {
            m_run.reset();
            showPage(3);
        } else if (m_outcome == ClosingOutcome::Undone) {
            // Nothing of the run is left: the first page again, to start over once the other
            // program has let go of the file.
            m_run.reset();
            showPage(0);
        } else {
            // RunFailed and MoveFailed keep the run and its work copy, and go back to the branch
            // page, from where the closing can be started again.
            showPage(1);
        }
        break;
    }
}

bool Frm_Locked::confirmStart()
{
    // Only OK starts the closing. Cancel, or closing the box, is false.
    return box(lang(QStringLiteral(
                   "لبدء إقفال السنة المالية أنفر زر <موافق> أو أنقر زر <إلغاء الأمر> للتراجع")),
               ui::vbOKCancel + ui::vbQuestion) == ui::vbOK;
}

bool Frm_Locked::carryResult(const QString& branch, Currency result)
{
    // The captions of the account page are set before the question, so they are ready when
    // placeResult shows that page.
    lblProfitTrad->setCaption(lang(QStringLiteral("المبلغ:")) + result.format(QStringLiteral("0.00")));
    Label5->setCaption(lang(QStringLiteral("الفرع:")) + branch);
    return box(lang(QStringLiteral("توجد أرباح وخسائر للفرع :")) + branch + QStringLiteral("\r\n") +
                   lang(QStringLiteral("هل تريد إدراج المبلغ كرصيد إفتتاحي للسنة الجديدة ؟")),
               ui::vbYesNo + ui::vbQuestion) == ui::vbYes;
}

// The branch name is not used: the question is the same for every branch.
bool Frm_Locked::keepTradingBalances(const QString&)
{
    return box(lang(QStringLiteral("إذا لم ترغب في نقل صافي الربح أو الخسارة إلى السنة الجديدة")) +
                   QStringLiteral("\r\n") +
                   lang(QStringLiteral(
                       "فمن الأفضل نقل أرصدة حسابات المتاجرة وحسابات الأرباح والخسائر كأرصدة إفتتاحية "
                       "للسنة الجديدة")) +
                   QStringLiteral("\r\n") +
                   lang(QStringLiteral("هل تريد نقل أرصدة حسابات المتاجرة وحسابات الأرباح والخسائر ؟")),
               ui::vbYesNo + ui::vbQuestion) == ui::vbYes;
}

// Shows the account page and waits for it in a nested event loop, so the window keeps working
// while the run is in progress. OK_Balance_Click leaves the page with m_placed set; Cancel_Balance
// leaves it with m_placed empty.
std::optional<QString> Frm_Locked::placeResult(int32_t branchId, Currency result)
{
    m_currentBranchID = branchId;
    m_netResult = result;
    m_placed.reset();
    FillTree_Credit(branchId);
    showPage(2);
    // Exit is disabled, and m_waiting makes exitSteps refuse the title bar's close, so the work
    // copy cannot be discarded while the run waits here.
    CmdCancel->setEnabled(false);
    m_waiting = true;
    // Wait, with the window working, until the account page gives way to the branch page.
    QEventLoop loop;
    while (FrameWizard[2]->visible())
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    m_waiting = false;
    CmdCancel->setEnabled(true);
    return m_placed;
}

int Frm_Locked::confirmDropped()
{
    // The box's answer goes back unchanged, as the run's 6, 7 or 2. The default button is the
    // second one, No.
    return box(lang(QStringLiteral("لم يتم إدراج مبلغ أرباح أو خسائر السنة الحاليه الى السنة الجديدة")) +
                   u'\r' + lang(QStringLiteral("هل أنت متأكد ؟")),
               ui::vbYesNoCancel + ui::vbDefaultButton2 + ui::vbQuestion);
}

bool Frm_Locked::retryFiscalYear(const QString& error)
{
    return box(lang(QStringLiteral("خطأ رقم :")) + error, ui::vbRetryCancel + ui::vbInformation) ==
           ui::vbRetry;
}

// Fills the tree with the branch's credit-side balance-sheet cards (fType 0, Credit 1), read from
// the run's work connection, or from state().WorkConnection when there is no run.
void Frm_Locked::FillTree_Credit(int32_t branchId)
{
    OK_Balance->setVisible(false);
    Cmd_Card->setVisible(false);
    QString accNo; // the row being placed, for the question after a failure
    // A failing step asks whether to go on: Yes goes on with the next step (or the next row), No
    // leaves the tree as far as it got, without the two buttons.
    auto goOn = [&](const platform::Error& e) {
        return box(lang(QStringLiteral("رقم الحساب:")) + accNo + u'\n' +
                       lang(QStringLiteral("حدث خطأ رقم:")) + QString::number(e.number()) + u'\n' +
                       e.description() + u'\n' + lang(QStringLiteral("هل تريد الاستمرار؟")),
                   ui::vbYesNo + ui::vbQuestion) == ui::vbYes;
    };
    // The hourglass is shown for as long as the guard lives, including on each early return.
    ui::MousePointerGuard hourglass;

    struct Row
    {
        QString accNo, father, name;
        // A card with Haves above 0 gets the folder image "Close"; others get the sheet image
        // "Page".
        bool haves;
    };
    QList<Row> rows;
    try {
        auto cnn = m_run ? m_run->workConnection() : state().WorkConnection;
        if (!cnn) throw platform::Error(91, QStringLiteral("Object variable or With block variable not set"));
        const QString nameCol = QStringLiteral("AccName") + common::GetLanguage(context());
        platform::Statement st(
            cnn, QStringLiteral("SELECT AccNo, fFather, [%1], Haves FROM CardAcc WHERE BranchID = ? "
                                "AND fType = 0 AND Credit = 1 ORDER BY fFather, AccNo")
                     .arg(nameCol));
        st.bind(1, int64_t(branchId));
        while (st.step()) {
            auto text = [&](int i) { return st.column(i).isNull() ? QString() : st.column(i).toString(); };
            accNo = text(0);
            rows.append({accNo, text(1), text(2), !st.column(3).isNull() && platform::Val(text(3)) > 0});
        }
        accNo.clear();
    } catch (const platform::Error& e) {
        // When the query fails, No returns with both buttons hidden. Yes goes on with the rows
        // read before the failure.
        if (!goOn(e)) return;
        accNo.clear();
    }

    ui::Node* root = nullptr;
    try {
        TV_AccTradAndProft->clear();
        // Node keys are "R" plus the account number. The root is plain "R", and a card's parent
        // node is "R" plus its fFather.
        root = TV_AccTradAndProft->addRoot(QStringLiteral("R"), lang(QStringLiteral("ميزانية - دائن")));
    } catch (const platform::Error& e) {
        if (!goOn(e)) return;
    }

    // The query's order is no promise that a parent comes before its children ("_" sorts after the
    // digits): the cards are placed level by level from the top, each parent's children in the
    // query's order. A card whose parent never comes (or failed) fails as its own row.
    ui::Node* last = root;
    const qsizetype total = rows.size();
    qsizetype added = 0;
    auto place = [&](const Row& r) {
        accNo = r.accNo;
        const bool top = r.father.isEmpty() || r.father == QLatin1String("_");
        ui::Node* n = TV_AccTradAndProft->add(top ? QStringLiteral("R") : u'R' + r.father, ui::tvwChild,
                                              u'R' + r.accNo, r.accNo + QStringLiteral("  ") + r.name,
                                              r.haves ? QStringLiteral("Close") : QStringLiteral("Page"));
        n->setTag(r.accNo);
        last = n;
        ++added;
        // The percentage counts placed cards: 3 of 12 shows "25 % ". The total is above zero
        // whenever a card is placed.
        ShowStatus(QString::number(added * 100 / total) + QStringLiteral(" % "));
    };
    // A card whose father is empty or "_" is filed under "" as a top card.
    QHash<QString, QList<qsizetype>> children; // a parent's number ("" for the top) -> its rows
    for (qsizetype i = 0; i < total; ++i) {
        const Row& r = rows[i];
        const bool top = r.father.isEmpty() || r.father == QLatin1String("_");
        children[top ? QString() : r.father].append(i);
    }
    QList<bool> tried(total, false);
    QList<QString> parents{QString()};
    QSet<QString> expanded;
    for (qsizetype p = 0; p < parents.size(); ++p) {
        // Each parent number is expanded only once, so each row is tried at most once in this pass
        // even when account numbers repeat.
        if (expanded.contains(parents[p])) continue;
        expanded.insert(parents[p]);
        for (const qsizetype i : children.value(parents[p])) {
            tried[i] = true;
            try {
                place(rows[i]);
                parents.append(rows[i].accNo);
            } catch (const platform::Error& e) {
                if (!goOn(e)) return;
            }
        }
    }
    // Rows that no level reached, such as those whose parent is missing or failed, are tried here.
    // An add under a missing key fails as that row's own error.
    for (qsizetype i = 0; i < total; ++i) {
        if (tried[i]) continue;
        try {
            place(rows[i]);
        } catch (const platform::Error& e) {
            if (!goOn(e)) return;
        }
    }
    accNo.clear();

    try {
        if (root) root->setExpanded(true);
        if (last) last->ensureVisible();
    } catch (const platform::Error& e) {
        if (!goOn(e)) return;
    }

    // From here failures are ignored.
    try {
        if (root) TV_AccTradAndProft->setSelectedItem(root);
    } catch (const platform::Error&) {
    }
    ShowStatus(QString());
    // The buttons come back only after the whole fill. A No at any failure returns with them
    // hidden, so no account can be chosen from a partial tree.
    OK_Balance->setVisible(true);
    Cmd_Card->setVisible(true);
}

void Frm_Locked::OK_Balance_Click()
{
    ui::Node* n = TV_AccTradAndProft->selectedItem();
    // The root is a heading, not an account, and is refused like an empty selection.
    if (!n || n->key() == QLatin1String("R")) {
        box(lang(QStringLiteral("حدد رقم الحساب")), ui::vbCritical);
        return;
    }
    // Only a card without children in the tree can take the amount.
    if (n->children() > 0) {
        box(lang(QStringLiteral("هذا الحساب غير قابل للحركة")), ui::vbInformation);
        return;
    }
    // The account number is the node key without its leading "R".
    const QString acc = n->key().mid(1);
    // Each part is translated without the blanks around it, the blanks set between the parts.
    if (box(lang(QStringLiteral("سيتم إضافة المبلغ(")) + u' ' + m_netResult.toString() + u' ' +
                lang(QStringLiteral(") الى رقم الحساب (")) + u' ' + acc + u' ' +
                lang(QStringLiteral(") كرصيد إفتتاحي")) + u'\r' + lang(QStringLiteral("هل تريد الاستمرار؟")),
            ui::vbYesNo + ui::vbQuestion) != ui::vbYes)
        return;
    // The run adds the amount (inside its transaction) and logs it.
    m_placed = acc;
    // Clearing the amount and showing the branch page ends placeResult's wait, with m_placed as
    // its answer.
    m_netResult = Currency();
    showPage(1);
}

bool Frm_Locked::exitSteps()
{
    // Refused while the account page waits, because the run is still in progress inside
    // placeResult.
    if (m_waiting) return false;
    if (m_run && m_run->workConnection()) {
        // With a work copy, exiting discards it after a question whose default is No. A No keeps
        // the window open.
        if (box(lang(QStringLiteral("التراجع عن إقفال السنة المالية")) + QStringLiteral("\r\n") +
                    lang(QStringLiteral("هل أنت واثق ؟")),
                ui::vbYesNo + ui::vbDefaultButton2 + ui::vbQuestion) != ui::vbYes)
            return false;
        m_run->discardWorkCopy();
        m_run.reset();
    }
    // The old file's connections are dropped on every exit, with or without a run.
    state().CompanyConnection.reset();
    context().cnn.reset();
    return true;
}

void Frm_Locked::onQueryUnload(bool& cancel, bool closing)
{
    // The title bar's close runs Exit's steps, and is refused like Exit while the run waits.
    if (closing && !m_exiting && !exitSteps()) cancel = true;
}

void Frm_Locked::onUnload()
{
    // The status line is released on unload, so ShowStatus does not write to a closed window's
    // label.
    setStatusLabel(nullptr);
}

} // namespace closing
