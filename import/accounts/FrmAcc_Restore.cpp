// FrmAcc_Restore: the accounts importer window.
#include "import/accounts/FrmAcc_Restore.h"

#include "import/FrmOverWrite.h"
#include "import/WinSeek.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/ui/colors.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"
#include "platform/ui/pictures.h"

#include <QApplication>
#include <QDir>

namespace import::accounts {

namespace ui = platform::ui;

namespace {

// Also a state marker: journalRunning compares the journal button's caption with the translation
// of this text.
const QString Stop = QStringLiteral("توقف");
const QString ImportGaidCaption = QStringLiteral("استيراد القيود");
// SetMode puts this caption back on the exit button each time it runs.
const QString ExitCaption = QStringLiteral("خروج  Esc");

// Labels here are indexed control-array items (name plus index), right-to-left, alignment 1,
// always 255 high.
ui::Label* label(ui::Form* f, const QString& name, int index, ui::Container in, const QString& caption,
                 double left, double top, double width)
{
    auto* l = f->addItem<ui::Label>(name, index, in);
    l->setCaption(caption);
    l->setRightToLeft(true);
    l->setAlignment(1);
    l->move(left, top, width, 255);
    return l;
}

// The alignment follows the direction: 1 for right-to-left boxes, 0 for the left-to-right ones.
// Every box is 315 high.
ui::TextBox* textBox(ui::Form* f, const QString& name, ui::Container in, int maxLength, double left,
                     double top, double width, bool rtl = true)
{
    auto* t = f->add<ui::TextBox>(name, in);
    t->setMaxLength(maxLength);
    t->setRightToLeft(rtl);
    t->setAlignment(rtl ? 1 : 0);
    t->move(left, top, width, 315);
    return t;
}

ui::Frame* group(ui::Form* f, const QString& name, ui::Container in, const QString& caption, double left,
                 double top, double width, double height)
{
    auto* g = f->add<ui::Frame>(name, in);
    g->setCaption(caption);
    g->setRightToLeft(true);
    g->move(left, top, width, height);
    return g;
}

// Top-level buttons only, each 390 high; buttons inside frames are added directly.
ui::CommandButton* button(ui::Form* f, const QString& name, const QString& caption, double left, double top,
                          double width)
{
    auto* b = f->add<ui::CommandButton>(name);
    b->setCaption(caption);
    b->setRightToLeft(true);
    b->move(left, top, width, 390);
    return b;
}

} // namespace

// folderParent is handed to the old-file handler as the parent of its work folder. Only controls,
// hooks and click handlers are set up here; lists are filled in onLoad.
FrmAcc_Restore::FrmAcc_Restore(const QString& folderParent) : ui::Form(QStringLiteral("FrmAcc_Restore"))
{
    setBorderStyle(bsFixedDialog);
    setClientSize(9000, 8100);
    setCaption(QStringLiteral("استيراد بيانات من Tallex للمحاسبة الإصدار 1.0"));
    setRightToLeft(true);
    setKeyPreview(true);

    // The old file: its folder's year files, the search, the open button and the old branches.
    Frame3 = group(this, QStringLiteral("Frame3"), {}, QStringLiteral("قاعدة البيانات القديمة :"), 120, 60,
                   8760, 2100);
    label(this, QStringLiteral("Label1"), 0, Frame3, QStringLiteral("ملف قاعدة البيانات :"), 6600, 330, 2040);
    // Holds the file names found in the current folder, so it stays left-to-right in either
    // language.
    File1 = add<ui::ListBox>(QStringLiteral("File1"), Frame3);
    File1->setRightToLeft(false);
    File1->move(2520, 300, 4000, 1080);
    CmdDialog = add<ui::CommandButton>(QStringLiteral("CmdDialog"), Frame3);
    CmdDialog->setCaption(QStringLiteral("..."));
    CmdDialog->move(1920, 300, 480, 360);
    CmdOpenOldDB = add<ui::CommandButton>(QStringLiteral("CmdOpenOldDB"), Frame3);
    CmdOpenOldDB->setCaption(QStringLiteral("فتح"));
    CmdOpenOldDB->setRightToLeft(true);
    CmdOpenOldDB->move(240, 300, 1560, 390);
    label(this, QStringLiteral("Label1"), 1, Frame3, QStringLiteral("الفرع :"), 6600, 1590, 2040);
    CboOldBranch = add<ui::ComboBox>(QStringLiteral("CboOldBranch"), Frame3, ui::ComboBox::DropDownList);
    CboOldBranch->setRightToLeft(true);
    CboOldBranch->move(2520, 1530, 4000, 330);

    label(this, QStringLiteral("Label1"), 2, {}, QStringLiteral("استيراد الى الفرع :"), 6720, 2310, 2160);
    CboBranch = add<ui::ComboBox>(QStringLiteral("CboBranch"), {}, ui::ComboBox::DropDownList);
    CboBranch->setRightToLeft(true);
    CboBranch->move(2640, 2250, 4000, 330);

    // The record fields.
    Frame7 = group(this, QStringLiteral("Frame7"), {}, QString(), 120, 2700, 8760, 3360);
    label(this, QStringLiteral("Label1"), 3, Frame7, QStringLiteral("رقم الحساب:"), 6600, 270, 2040);
    txtAccNo = textBox(this, QStringLiteral("txtAccNo"), Frame7, 12, 4200, 240, 2300);
    label(this, QStringLiteral("Label1"), 4, Frame7, QStringLiteral("اسم الحساب (عربي):"), 6600, 630, 2040);
    txtAccNameA = textBox(this, QStringLiteral("txtAccNameA"), Frame7, 60, 240, 600, 6260);
    label(this, QStringLiteral("Label1"), 5, Frame7, QStringLiteral("اسم الحساب (انجليزي):"), 6600, 990,
          2040);
    // The English name is only cleared by ClearRec and read by fields(); ViewRec puts nothing from
    // the old card into it.
    txtAccNameE = textBox(this, QStringLiteral("txtAccNameE"), Frame7, 60, 240, 960, 6260, false);
    label(this, QStringLiteral("Label1"), 6, Frame7, QStringLiteral("الحساب الرئيسي:"), 6600, 1350, 2040);
    txtAccFather = textBox(this, QStringLiteral("txtAccFather"), Frame7, 12, 4200, 1320, 2300);
    // A bordered label showing the name of the old file's parent account for the current record.
    Label2 = add<ui::Label>(QStringLiteral("Label2"), Frame7);
    Label2->setRightToLeft(true);
    Label2->setAlignment(1);
    Label2->setBorderStyle(1);
    Label2->move(240, 1320, 3840, 315);

    auto* kind = group(this, QStringLiteral("Frame2"), Frame7, QStringLiteral(" نوع الحساب الختامي:"), 5760,
                       1740, 2880, 660);
    CboAccType = add<ui::ComboBox>(QStringLiteral("CboAccType"), kind, ui::ComboBox::DropDownList);
    CboAccType->setRightToLeft(true);
    CboAccType->move(120, 270, 2640, 315);
    auto* nature =
        group(this, QStringLiteral("Frame4"), Frame7, QStringLiteral("طبيعة الحساب:"), 2940, 1740, 2700, 660);
    ChkDebit = add<ui::CheckBox>(QStringLiteral("ChkDebit"), nature);
    ChkDebit->setCaption(QStringLiteral("مدين"));
    ChkDebit->setRightToLeft(true);
    ChkDebit->setAlignment(1);
    ChkDebit->move(1380, 300, 1200, 255);
    ChkCredit = add<ui::CheckBox>(QStringLiteral("ChkCredit"), nature);
    ChkCredit->setCaption(QStringLiteral("دائن"));
    ChkCredit->setRightToLeft(true);
    ChkCredit->setAlignment(1);
    ChkCredit->move(120, 300, 1200, 255);
    auto* limit =
        group(this, QStringLiteral("Frame5"), Frame7, QStringLiteral("الحد الأعلى :"), 120, 1740, 2700, 660);
    label(this, QStringLiteral("Label3"), 0, limit, QStringLiteral("مـديـن:"), 1860, 300, 720);
    txtMaxDebit = textBox(this, QStringLiteral("txtMaxDebit"), limit, 15, 120, 270, 1680);

    auto* current = group(this, QStringLiteral("Frame6"), Frame7, QStringLiteral("الرصيد الحالي :"), 4440,
                          2460, 4200, 780);
    label(this, QStringLiteral("Label3"), 1, current, QStringLiteral("مـديـن:"), 3360, 360, 720);
    txtDebit = textBox(this, QStringLiteral("txtDebit"), current, 15, 2160, 330, 1140);
    label(this, QStringLiteral("Label3"), 2, current, QStringLiteral("دائـن:"), 1320, 360, 720);
    txtCredit = textBox(this, QStringLiteral("txtCredit"), current, 15, 120, 330, 1140);
    auto* opening = group(this, QStringLiteral("Frame8"), Frame7, QStringLiteral("الرصيدالافتتاحي  :"), 120,
                          2460, 4200, 780);
    label(this, QStringLiteral("Label3"), 3, opening, QStringLiteral("مـديـن:"), 3360, 360, 720);
    txtStartDebit = textBox(this, QStringLiteral("txtStartDebit"), opening, 15, 2160, 330, 1140);
    label(this, QStringLiteral("Label3"), 4, opening, QStringLiteral("دائـن:"), 1320, 360, 720);
    txtStartCredit = textBox(this, QStringLiteral("txtStartCredit"), opening, 15, 120, 330, 1140);

    // The progress of a run: hidden until one starts.
    Frame1 = group(this, QStringLiteral("Frame1"), {}, QString(), 120, 6120, 8760, 780);
    lblGaidStatus = add<ui::Label>(QStringLiteral("lblGaidStatus"), Frame1);
    lblGaidStatus->setCaption(QStringLiteral(". . ."));
    lblGaidStatus->setRightToLeft(true);
    lblGaidStatus->setAlignment(1);
    lblGaidStatus->move(120, 150, 8520, 255);
    Bar1 = add<ui::ProgressBar>(QStringLiteral("Bar1"), Frame1);
    Bar1->move(120, 480, 8520, 195);
    Frame1->setVisible(false);

    // Navigation, first at the reading start.
    Cmd_First = button(this, QStringLiteral("Cmd_First"), QString(), 8400, 7020, 480);
    Cmd_Pre = button(this, QStringLiteral("Cmd_Pre"), QString(), 7860, 7020, 480);
    Lb_CurRec = add<ui::Label>(QStringLiteral("Lb_CurRec"));
    Lb_CurRec->setRightToLeft(true);
    Lb_CurRec->setAlignment(2);
    Lb_CurRec->move(5760, 7080, 2040, 255);
    Cmd_Next = button(this, QStringLiteral("Cmd_Next"), QString(), 5220, 7020, 480);
    Cmd_Last = button(this, QStringLiteral("Cmd_Last"), QString(), 4680, 7020, 480);
    // true gives the arrows for the right-to-left layout; onLoad swaps them for English.
    setNavigationPictures(true);
    Cmd_First->setToolTipText(QStringLiteral("السجل الأول"));
    Cmd_Pre->setToolTipText(QStringLiteral("السجل السابق"));
    Cmd_Next->setToolTipText(QStringLiteral("السجل التالي"));
    Cmd_Last->setToolTipText(QStringLiteral("آخر سجل"));

    CmdImport = button(this, QStringLiteral("CmdImport"), QStringLiteral("استيراد"), 7320, 7560, 1560);
    CmdImportAll =
        button(this, QStringLiteral("CmdImportAll"), QStringLiteral("استيراد الكل"), 5580, 7560, 1620);
    CmdStop = button(this, QStringLiteral("CmdStop"), Stop, 3840, 7560, 1620);
    CmdImportGaid = button(this, QStringLiteral("CmdImportGaid"), ImportGaidCaption, 1980, 7560, 1740);
    Cmd_Exit = button(this, QStringLiteral("Cmd_Exit"), ExitCaption, 120, 7560, 1740);

    // Everything that needs an open file or a chosen old branch starts disabled.
    // CboOldBranch_Click and syncOldFile enable these buttons later.
    for (ui::CommandButton* b :
         {CmdStop, CmdImport, CmdImportAll, Cmd_First, Cmd_Pre, Cmd_Next, Cmd_Last, CmdImportGaid})
        b->setEnabled(false);

    // The old file's handler: the work copy lives in a private folder of this window.
    import::jet::OldFileHandler::Hooks hooks;
    hooks.translate = [](const QString& s) { return GetLangMsg(s); };
    hooks.msgRtlFlags = [] { return msgRtlFlags(); };
    // Refills the old-branch combo from the handler's state. m_fillingBranches mutes the combo's
    // click handler during the refill. When index is negative or already selected,
    // CboOldBranch_Click is called directly; otherwise the index is set on the combo.
    hooks.branchChosen = [this](int index) {
        m_fillingBranches = true;
        CboOldBranch->clear();
        for (const import::jet::OldBranch& b : m_oldFile->state().branches) {
            CboOldBranch->addItem(b.text);
            // The branch number is stored as item data, and CboOldBranch_Click reads it back as
            // the old branch to query.
            CboOldBranch->setItemData(CboOldBranch->newIndex(), long(b.number.toLong()));
        }
        m_fillingBranches = false;
        if (index < 0 || CboOldBranch->listIndex() == index)
            CboOldBranch_Click();
        else
            CboOldBranch->setListIndex(index);
    };
    // Right-to-left unless the language is "E".
    hooks.rightToLeft = GetLanguage() != QLatin1String("E");
    hooks.settingsAppName = context().iniPath;
    m_oldFile = std::make_unique<import::jet::OldFileHandler>(
        import::jet::OldFileHandler::Edition::Accounting, hooks, QString(), folderParent);

    // Maps a field the importer rejected to its box. Focus moves only when both the box and the
    // record frame are enabled, so during a run with Frame7 disabled nothing takes focus.
    m_imp.focus = [this](FocusField f) {
        ui::TextBox* box = f == FocusField::AccNo         ? txtAccNo
                           : f == FocusField::AccNameA    ? txtAccNameA
                           : f == FocusField::AccFather   ? txtAccFather
                           : f == FocusField::StartCredit ? txtStartCredit
                           : f == FocusField::StartDebit  ? txtStartDebit
                           : f == FocusField::MaxDebit    ? txtMaxDebit
                                                          : nullptr;
        if (box && box->enabled() && Frame7->enabled()) box->setFocus();
    };
    m_imp.status = [this](const QString& text) {
        // The journal run shows its frame again for the sub-card pass, after a stop too.
        if (m_journal) Frame1->setVisible(true);
        lblGaidStatus->setCaption(text);
        lblGaidStatus->refresh();
    };
    m_imp.progress = [this](int i, int n) { showProgress(i, n); };
    // Pumping events lets a click on Stop, or on the journal button, reach its handler while a run
    // is under way.
    m_imp.doEvents = [] { QCoreApplication::processEvents(); };

    CmdDialog->onClick = [this] { CmdDialog_Click(); };
    CmdOpenOldDB->onClick = [this] { CmdOpenOldDB_Click(); };
    // A click only records the chosen year file; opening waits for CmdOpenOldDB.
    File1->onClick = [this] { m_oldFile->setFile1Chosen(File1->text()); };
    CboOldBranch->onClick = [this] {
        if (!m_fillingBranches) CboOldBranch_Click();
    };
    CboBranch->onClick = [this] { CboBranch_Click(); };
    // -1 on an empty list makes ViewRec fall back to the empty mode.
    Cmd_First->onClick = [this] {
        m_pos = m_imp.oldCards().isEmpty() ? -1 : 0;
        ViewRec();
    };
    Cmd_Last->onClick = [this] {
        m_pos = int(m_imp.oldCards().size()) - 1;
        ViewRec();
    };
    // Already at or past the end (e.g. n=5, m_pos=5), it clamps to 4, beeps, counts the beep and
    // skips the redraw. With n=0 and m_pos=-1, the increment gives 0, which is reset to -1, and
    // ViewRec shows the empty state.
    Cmd_Next->onClick = [this] {
        const int n = int(m_imp.oldCards().size());
        if (m_pos >= n) {
            m_pos = n - 1;
            ++m_beeps;
            QApplication::beep();
            return;
        }
        // Past the end it goes back to the last row, without a beep.
        if (++m_pos >= n) m_pos = n - 1;
        ViewRec();
    };
    // From -1 with rows it jumps to 0 and beeps without a redraw. From 0 the decrement gives -1,
    // which is reset to 0 with a beep, and record 1 is redrawn.
    Cmd_Pre->onClick = [this] {
        const int n = int(m_imp.oldCards().size());
        if (m_pos < 0) {
            m_pos = n > 0 ? 0 : -1;
            ++m_beeps;
            QApplication::beep();
            return;
        }
        if (--m_pos < 0) {
            m_pos = n > 0 ? 0 : -1;
            ++m_beeps;
            QApplication::beep();
        }
        ViewRec();
    };
    CmdImport->onClick = [this] { CmdImport_Click(); };
    CmdImportAll->onClick = [this] { CmdImportAll_Click(); };
    // Only asks the importer to stop; CmdImportAll_Click restores the controls itself once
    // importAll returns.
    CmdStop->onClick = [this] { m_imp.stop(); };
    CmdImportGaid->onClick = [this] { CmdImportGaid_Click(); };
    Cmd_Exit->onClick = [this] { Cmd_Exit_Click(); };
}

FrmAcc_Restore::~FrmAcc_Restore()
{
    // The old database handle is released in the destructor body, before any member is destroyed.
    m_imp.OldDb.reset();
}

bool FrmAcc_Restore::journalRunning() const
{
    // The caption reads the translated Stop only between the start and the end of a journal run in
    // CmdImportGaid_Click.
    return CmdImportGaid->caption() == GetLangMsg(Stop);
}

void FrmAcc_Restore::onLoad()
{
    SetFormFont(this);
    if (GetLanguage() == QLatin1String("E")) {
        MakeLTR(this);
        SetFormLang(this);
        // Mirrored, the first record lies at the left: the arrows turn with it.
        setNavigationPictures(false);
    }
    CboAccType->clear();
    // The order of the three types gives list indexes 0 to 2, which ViewRec sets straight from a
    // card's CboAccType.
    for (const char* k : {"ميزانية", "أرباح وخسائر", "متاجرة"})
        CboAccType->addItem(GetLangMsg(QString::fromUtf8(k)));
    // The first branch is selected and CboBranch_Click is called explicitly, so the target branch
    // is known before any import.
    FillCombo(CboBranch, QStringLiteral("Branch"));
    if (CboBranch->listCount() > 0) {
        CboBranch->setListIndex(0);
        CboBranch_Click();
    }
    // Starts with no record shown: importing and navigation stay off until an old branch is
    // chosen.
    SetMode(0);
    CboOldBranch->clear();
    // A file list starts on the current folder until the search points it elsewhere.
    m_oldFile->setFile1Folder(QDir::currentPath());
    refillFile1();
}

void FrmAcc_Restore::onKeyDown(int& keyCode, int)
{
    // Escape is consumed by zeroing keyCode. It fires the exit button only when that button is
    // enabled, so Escape does nothing during an import-all run.
    if (keyCode == ui::vbKeyEscape) {
        keyCode = 0;
        if (Cmd_Exit->enabled()) Cmd_Exit->fireClick();
    }
}

void FrmAcc_Restore::onUnload()
{
    // Closed while an opening converts a file: the conversion ends with the window.
    if (m_oldFile && m_oldFile->busy()) m_oldFile->abandon();
    // The overwrite window kept for this importer is unloaded with it.
    unloadOverWriteWindow();
}

// First and Last get end arrows (second argument true), Pre and Next single arrows. First and Pre
// point the opposite way to Next and Last.
void FrmAcc_Restore::setNavigationPictures(bool rightToLeft)
{
    Cmd_First->setPicture(ui::navigationArrow(!rightToLeft, true));
    Cmd_Pre->setPicture(ui::navigationArrow(!rightToLeft, false));
    Cmd_Next->setPicture(ui::navigationArrow(rightToLeft, false));
    Cmd_Last->setPicture(ui::navigationArrow(rightToLeft, true));
}

void FrmAcc_Restore::setNavigation(bool on)
{
    for (ui::CommandButton* b : {Cmd_First, Cmd_Pre, Cmd_Next, Cmd_Last})
        b->setEnabled(on);
}

// Mode 2 means a record is shown: import and navigation are on. Any other value turns them off and
// shows "empty". The CmdStop guard matters because ViewRec calls SetMode for each card importAll
// shows, and it must not re-enable what setRunControls disabled.
void FrmAcc_Restore::SetMode(int mode)
{
    // Inert while every account is imported.
    if (CmdStop->enabled()) return;
    const bool browsing = mode == 2;
    CmdImport->setEnabled(browsing);
    CmdImportAll->setEnabled(browsing);
    setNavigation(browsing);
    Frame7->setEnabled(true);
    Cmd_Exit->setCaption(GetLangMsg(ExitCaption));
    if (!browsing) Lb_CurRec->setCaption(GetLangMsg(QStringLiteral("فارغ")));
}

void FrmAcc_Restore::ClearRec()
{
    for (ui::TextBox* t : {txtAccNo, txtAccNameA, txtAccNameE, txtAccFather, txtStartCredit, txtStartDebit,
                           txtDebit, txtCredit, txtMaxDebit})
        t->setText(QString());
}

// Clears the boxes, then shows m_pos or falls back to mode 0 when m_pos is out of range. With
// three cards and m_pos 2, the counter reads record 3 of 3.
void FrmAcc_Restore::ViewRec()
{
    ClearRec();
    ChkCredit->setValue(0);
    ChkDebit->setValue(0);
    SetMode(2);
    const QList<OldCard>& list = m_imp.oldCards();
    if (list.isEmpty() || m_pos < 0 || m_pos >= list.size()) {
        SetMode(0);
        return;
    }
    const OldCard& c = list[m_pos];
    txtAccNo->setText(c.boxes.txtAccNo);
    txtAccNameA->setText(c.boxes.txtAccNameA);
    txtAccFather->setText(c.boxes.txtAccFather);
    txtMaxDebit->setText(c.boxes.txtMaxDebit);
    ChkCredit->setValue(c.boxes.ChkCredit);
    ChkDebit->setValue(c.boxes.ChkDebit);
    txtStartCredit->setText(c.boxes.txtStartCredit);
    txtStartDebit->setText(c.boxes.txtStartDebit);
    CboAccType->setListIndex(c.boxes.CboAccType);
    // A parent account in light red, a leaf in light blue.
    const QColor colour = ui::qbColor(c.parent ? 12 : 9);
    for (ui::Control* x :
         std::initializer_list<ui::Control*>{txtAccNo, txtAccNameA, txtAccNameE, txtAccFather, txtStartCredit,
                                             txtStartDebit, txtDebit, txtCredit, txtMaxDebit, Label2})
        x->setForeColor(colour);
    Label2->setCaption(QString());
    // The parent's name is looked up in the old file from the card's father number.
    Label2->setCaption(m_imp.oldParentName(c.boxes.txtAccFather));
    Lb_CurRec->setCaption(GetLangMsg(QStringLiteral("سجل")) + QLatin1Char(' ') + QString::number(m_pos + 1) +
                          QLatin1Char(' ') + GetLangMsg(QStringLiteral("من")) + QLatin1Char(' ') +
                          QString::number(list.size()));
}

// Gathers the boxes as they stand, so the user's corrections are what gets imported.
AccountBoxes FrmAcc_Restore::fields() const
{
    AccountBoxes b;
    b.txtAccNo = txtAccNo->text();
    b.txtAccNameA = txtAccNameA->text();
    b.txtAccNameE = txtAccNameE->text();
    b.txtAccFather = txtAccFather->text();
    b.txtStartCredit = txtStartCredit->text();
    b.txtStartDebit = txtStartDebit->text();
    b.txtMaxDebit = txtMaxDebit->text();
    // Any check value other than 1, such as a grayed 2, counts as 0.
    b.ChkCredit = ChkCredit->value() == 1 ? 1 : 0;
    b.ChkDebit = ChkDebit->value() == 1 ? 1 : 0;
    b.CboAccType = CboAccType->listIndex();
    return b;
}

// Copies the handler's state onto the controls after each open or close. OldDb is fetched again
// because opening or closing can change it.
void FrmAcc_Restore::syncOldFile()
{
    const import::jet::OldFileState& s = m_oldFile->state();
    // The combo is emptied with its click muted once the handler has no branches, e.g. after
    // closing the file.
    if (s.branches.isEmpty() && CboOldBranch->listCount() > 0) {
        m_fillingBranches = true;
        CboOldBranch->clear();
        m_fillingBranches = false;
    }
    CmdOpenOldDB->setCaption(s.openCaption);
    File1->setEnabled(s.file1Enabled);
    CmdImportGaid->setEnabled(s.importGaidEnabled);
    m_imp.OldDb = m_oldFile->oldDb();
}

void FrmAcc_Restore::refillFile1()
{
    // Reads the file names for the handler's current File1 folder.
    File1->clear();
    for (const QString& f : m_oldFile->file1Files())
        File1->addItem(f);
    // Listed, not chosen: the user picks the year file.
    File1->setListIndex(-1);
}

// The search dialog is kept between uses. Its pattern is set only when it differs, because
// setPattern empties the found list; a repeat search therefore still shows the earlier results.
void FrmAcc_Restore::CmdDialog_Click()
{
    WinSeek& seek = winSeek();
    if (seek.pattern() != QLatin1String("Oxvant.mdb")) seek.setPattern(QStringLiteral("Oxvant.mdb"));
    seek.showModal();
    // An empty tag, from a cancel or an unloaded dialog, leaves the folder and list unchanged.
    const QString folder = seek.isLoaded() ? seek.tag() : QString();
    if (!folder.isEmpty()) {
        m_oldFile->setFile1Folder(folder);
        refillFile1();
    }
}

void FrmAcc_Restore::CmdOpenOldDB_Click()
{
    // When nothing is open, the selected file is recorded first, or "" when none is selected. With
    // a file open, the same handler click closes it instead.
    if (!m_oldFile->isOpen()) m_oldFile->setFile1Chosen(File1->listIndex() >= 0 ? File1->text() : QString());
    m_oldFile->cmdOpenOldDbClick();
    syncOldFile();
}

// Without a selected old branch, the record and import controls go off. Otherwise they come on,
// the old cards are requeried for that branch, the first is shown and the target branch is
// re-read.
void FrmAcc_Restore::CboOldBranch_Click()
{
    ClearRec();
    const int i = CboOldBranch->listIndex();
    if (i < 0) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{CmdImport, CmdImportAll, Frame7})
            c->setEnabled(false);
        setNavigation(false);
        m_imp.OldDb = m_oldFile->oldDb();
        return;
    }
    for (ui::Control* c : std::initializer_list<ui::Control*>{CmdImport, CmdImportAll, Frame7})
        c->setEnabled(true);
    setNavigation(true);
    m_imp.OldDb = m_oldFile->oldDb();
    // Reads back the branch number branchChosen stored as item data.
    m_imp.oldBranch = platform::Variant(qint64(CboOldBranch->itemData(i)));
    m_imp.requeryOld();
    m_pos = m_imp.oldCards().isEmpty() ? -1 : 0;
    CboBranch_Click();
    ViewRec();
}

void FrmAcc_Restore::CboBranch_Click()
{
    // Any later import writes into the branch chosen here.
    m_imp.targetBranch = GetComboID(CboBranch);
}

// Does nothing when no record is shown.
void FrmAcc_Restore::CmdImport_Click()
{
    const QList<OldCard>& list = m_imp.oldCards();
    if (m_pos < 0 || m_pos >= list.size()) return;
    // Copied, not referenced, because requeryOld below replaces the list the reference would point
    // into.
    const OldCard card = list[m_pos];
    const AccountOutcome outcome = m_imp.importOne(card, fields());
    // A refused account stays shown with its corrections, for the user to mend.
    if (outcome == AccountOutcome::Written || outcome == AccountOutcome::Skipped) {
        // After a written or skipped account the old list is reread and the first row of the new
        // list is shown.
        m_imp.requeryOld();
        m_pos = m_imp.oldCards().isEmpty() ? -1 : 0;
        ViewRec();
    }
}

// false disables every editing, navigation and exit control and enables only Stop; an enabled Stop
// also makes SetMode inert.
void FrmAcc_Restore::setRunControls(bool enabled)
{
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{Frame7, Frame3, CboBranch, CmdImportAll, CmdImport, Cmd_Exit,
                                             Cmd_Pre, Cmd_First, Cmd_Next, Cmd_Last})
        c->setEnabled(enabled);
    CmdStop->setEnabled(!enabled);
}

// A non-positive total just zeroes the bar. Otherwise i is clamped into range: with i=12 and n=10
// the bar shows 10.
void FrmAcc_Restore::showProgress(int i, int n)
{
    if (n <= 0) {
        Bar1->setValue(0);
        return;
    }
    Bar1->setMax(n);
    Bar1->setValue(std::clamp(i, 0, n));
    Bar1->refresh();
}

// Locks the window for the run, imports every old card and afterwards shows the first row of the
// reread list.
void FrmAcc_Restore::CmdImportAll_Click()
{
    setRunControls(false);
    Frame1->setVisible(true);
    const QString from = GetLangMsg(QStringLiteral("من"));
    const QString record = GetLangMsg(QStringLiteral("سجل"));
    // The total is counted before the run, so the status reads "record k of total" against the
    // starting list.
    const int total = int(m_imp.oldCards().size());
    int shown = 0;
    // The first callback shows each card before it is imported. The second returns the boxes just
    // filled, so each card goes in with the values ViewRec displayed.
    m_imp.importAll(
        [&](const OldCard& card) {
            const QList<OldCard>& list = m_imp.oldCards();
            // The loop keeps the last matching row; when no row matches, m_pos keeps its previous
            // value.
            for (int k = 0; k < list.size(); ++k)
                if (list[k].rowId == card.rowId) m_pos = k;
            ViewRec();
            ++shown;
            lblGaidStatus->setCaption(record + QLatin1Char(' ') + QString::number(shown) + QLatin1Char(' ') +
                                      from + QLatin1Char(' ') + QString::number(total));
        },
        [this](const OldCard&) { return fields(); });
    // Runs after importAll returns, whether it finished or was stopped.
    Frame1->setVisible(false);
    lblGaidStatus->setCaption(QStringLiteral(". . ."));
    setRunControls(true);
    m_pos = m_imp.oldCards().isEmpty() ? -1 : 0;
    ViewRec();
}

void FrmAcc_Restore::CmdImportGaid_Click()
{
    const int rtl = msgRtlFlags();
    const QString& title = context().appTitle;
    // This click arrives through event pumping while importAllGaid is still running in the first
    // click's call. Yes resets the caption, hides the frame and asks the importer to stop.
    if (journalRunning()) {
        if (ui::msgBox(GetLangMsg(QStringLiteral("هل بالتأكيد التوقف ؟")),
                       ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2 + rtl, title) == ui::vbYes) {
            CmdImportGaid->setCaption(GetLangMsg(ImportGaidCaption));
            Frame1->setVisible(false);
            m_imp.stop();
        }
        return;
    }
    // Accounts are still left while import-all is on and the old list is not empty, so the user is
    // warned that some account numbers were not moved.
    if (CmdImportAll->enabled() && !m_imp.oldCards().isEmpty()) {
        if (ui::msgBox(GetLangMsg(QStringLiteral("بعض أرقام الحسابات لم تنتقل.")) + QStringLiteral("\r\n") +
                           GetLangMsg(QStringLiteral("هل تريد استيراد القيود الآن ؟")),
                       ui::vbYesNo + ui::vbQuestion + rtl, title) != ui::vbYes)
            return;
    }
    // Confirms the replacement of an existing journal entry with the same number.
    if (ui::msgBox(GetLangMsg(QStringLiteral("في حالة وجود قيد بنفس الرقم سيتم إستبداله")) +
                       QStringLiteral("\r\n") + GetLangMsg(QStringLiteral("هل تريد الإستمرار ؟")),
                   ui::vbYesNo + ui::vbQuestion + rtl, title) != ui::vbYes)
        return;
    Frame1->setVisible(true);
    CmdImportGaid->setCaption(GetLangMsg(Stop));
    // The run reads the current old database and the target branch combo's value.
    m_imp.OldDb = m_oldFile->oldDb();
    CboBranch_Click();
    // Closing the old file, another target branch or an account import would act on what the run
    // reads: they wait for its end.
    const std::initializer_list<ui::Control*> held{Frame3, CboBranch, Frame7, CmdImport, CmdImportAll};
    // Earlier enabled states are saved so they can be restored exactly; a control that was off
    // before the run stays off.
    QList<bool> wasEnabled;
    for (ui::Control* c : held) {
        wasEnabled << c->enabled();
        c->setEnabled(false);
    }
    // m_journal makes the status callback show the progress frame again, even after a stop hid it.
    m_journal = true;
    m_imp.importAllGaid();
    m_journal = false;
    int k = 0;
    // Puts back each held control's enabled state in the same order it was saved.
    for (ui::Control* c : held)
        c->setEnabled(wasEnabled[k++]);
    CmdImportGaid->setCaption(GetLangMsg(ImportGaidCaption));
    Frame1->setVisible(false);
    lblGaidStatus->setCaption(QStringLiteral(". . ."));
    // The journal button stays off after a run, finished or stopped, until syncOldFile enables it
    // again from the handler's state.
    CmdImportGaid->setEnabled(false);
}

void FrmAcc_Restore::Cmd_Exit_Click()
{
    // Nothing while a journal import runs, also after its stop was asked, until it has ended.
    if (journalRunning() || m_imp.running()) return;
    // An open old file is closed through the handler's open/close click before the window unloads.
    if (m_oldFile->isOpen()) {
        m_oldFile->cmdOpenOldDbClick();
        syncOldFile();
    }
    unload();
}

// The window lives on the stack, so it is destroyed, and its old database handle released, as soon
// as the modal call returns.
void showAccountsImporter()
{
    FrmAcc_Restore w;
    w.showModal();
}

} // namespace import::accounts
