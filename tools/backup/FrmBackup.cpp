// FrmBackup: the backup window, its backup run and automatic mode; frmBackupInfo.
#include "tools/backup/FrmBackup.h"

#include "common/form_setup.h"
#include "common/language.h"
#include "common/system_services.h"
#include "platform/data/file_lock.h"
#include "platform/core/error.h"
#include "platform/data/compaction.h"
#include "platform/data/connection.h"
#include "platform/data/file_lock.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "platform/ui/mouse_pointer.h"
#include "tools/tools_context.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStyle>
#include <cerrno>
#include <cstring>

namespace tools {

using namespace platform::ui;

namespace {

// The settings group in the ini file at m_ctx.iniPath that holds BackUpTo and Path_Files.
const QString Section = QStringLiteral("Setting");
// The fixed line, passed through translate, that errorBoxText places between the path and the
// error number.
const QString ErrorLine = QStringLiteral("حدث الخطأ التالي");

// Adds a slash only when one is missing, so "D:/Backup" and "D:/Backup/" both become "D:/Backup/"
// before a file name is appended.
QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

// Focus where the control can take it (a window being driven without being shown cannot).
void focus(Control* c)
{
    if (c->widget() && c->widget()->isVisible() && c->widget()->isEnabled()) c->setFocus();
}

void letEventsThrough()
{
    // Long loops call this so that repaints happen and a click on CmdExit reaches its handler.
    // This is the only way vStopRequested can be set while a run is going.
    QCoreApplication::processEvents();
}

// The box of an unexpected error in a run: the path, the fixed line, number and description; for a
// refused container our own sentence instead of the engine's words.
QString errorBoxText(const QString& path, const platform::Error& e,
                     const std::function<QString(const QString&)>& translate)
{
    // A refused container is described by the backup library's own text, with no error number.
    if (const auto* refused = dynamic_cast<const backup::ContainerRefused*>(&e))
        return backup::containerRefusalText(*refused, path, translate);
    const QString description = common::ErrorWords(e, translate);
    // For example, error 70 on a path gives the path, a newline, the translated fixed line, a
    // newline, then "70", a tab and the description.
    return path + QLatin1Char('\n') + translate(ErrorLine) + QLatin1Char('\n') + QString::number(e.number()) +
           QLatin1Char('\t') + description;
}

} // namespace

// --- frmBackupInfo ---

frmBackupInfo::frmBackupInfo(const common::LibraryContext& ctx, QWidget* parent)
    : Form(QStringLiteral("frmBackupInfo"), parent), m_ctx(ctx)
{
    setClientSize(5400, 2100);
    setCaption(QStringLiteral("النسخ الإحتياطي"));
    setRightToLeft(true);
    const QString captions[3] = {QStringLiteral("اسم ملف النسخ الإحتياطي :"),
                                 QStringLiteral("ملفات جديدة تم إضافتها :"),
                                 QStringLiteral("ملفات تم تحديثها :")};
    for (int i = 0; i < 3; ++i) {
        // Three rows of captions, 420 apart starting at 240. The matching Label2 boxes on the left
        // are filled by CmdStartBackup_Click after load.
        Label1[i] = addItem<Label>(QStringLiteral("Label1"), i);
        Label1[i]->move(3000, 240 + i * 420, 2220, 285);
        Label1[i]->setCaption(captions[i]);
        Label1[i]->setRightToLeft(true);
        Label1[i]->setAlignment(1);
    }
    for (int i = 0; i < 3; ++i) {
        Label2[i] = addItem<Label>(QStringLiteral("Label2"), i);
        Label2[i]->move(180, 240 + i * 420, 2760, 285);
        Label2[i]->setRightToLeft(true);
        Label2[i]->setAlignment(1);
    }
    cmdOK = add<CommandButton>(QStringLiteral("cmdOK"));
    cmdOK->move(1980, 1530, 1440, 405);
    cmdOK->setCaption(QStringLiteral("موافق"));
    cmdOK->setRightToLeft(true);
    cmdOK->setDefault(true);
    // Being both default and cancel, cmdOK closes the box on Enter and on Escape.
    cmdOK->setCancel(true);
    cmdOK->onClick = [this] { unload(); };
}

void frmBackupInfo::onLoad()
{
    common::SetUpForm(m_ctx, this);
}

// --- FrmBackup: layout ---

FrmBackup::FrmBackup(common::LibraryContext& ctx, QWidget* parent)
    : Form(QStringLiteral("FrmBackup"), parent), m_ctx(ctx)
{
    setClientSize(7800, 7080);
    setCaption(QStringLiteral("النسخ الإحتياطي"));
    setRightToLeft(true);

    auto rtlLabel = [](Label* l, const QString& caption) {
        l->setCaption(caption);
        l->setRightToLeft(true);
        l->setAlignment(1);
    };

    Label2 = add<Label>(QStringLiteral("Label2"));
    Label2->move(120, 120, 7560, 375);
    rtlLabel(Label2, QStringLiteral("النسخ الإحتياطي . . ."));
    QFont big = Label2->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    Label2->setFont(big);

    // Two tabs: page 0 holds the restore controls and page 1 the backup controls.
    SSTab1 = add<SSTab>(QStringLiteral("SSTab1"), {}, 2);
    SSTab1->move(120, 540, 7560, 5700);
    SSTab1->setTabCaption(0, QStringLiteral("إسترجاع"));
    SSTab1->setTabCaption(1, QStringLiteral("نسخ إحتياطي"));
    SSTab1->setTabHeight(360);

    // Restore tab.
    Frame2 = add<Frame>(QStringLiteral("Frame2"), SSTab1->page(0));
    Frame2->move(120, 480, 7320, 5100);
    Frame2->setRightToLeft(true);
    const Container f2(Frame2);

    // Backup tab.
    Frame1 = add<Frame>(QStringLiteral("Frame1"), SSTab1->page(1));
    Frame1->move(120, 480, 7320, 5100);
    Frame1->setRightToLeft(true);
    const Container f1(Frame1);

    // Backup tab, in index order: folder, name, passwords, files.
    Label1[0] = addItem<Label>(QStringLiteral("Label1"), 0, f1);
    Label1[0]->move(3120, 180, 4080, 255);
    rtlLabel(Label1[0], QStringLiteral("محرك الأقراص أو موقع النسح الإحتياطي :"));
    txtBackupTo = add<TextBox>(QStringLiteral("txtBackupTo"), f1);
    txtBackupTo->move(600, 480, 6600, 315);
    txtBackupTo->setLocked(true);
    CmdDialogB[0] = addItem<CommandButton>(QStringLiteral("CmdDialogB"), 0, f1);
    CmdDialogB[0]->move(120, 480, 420, 315);

    Label1[1] = addItem<Label>(QStringLiteral("Label1"), 1, f1);
    Label1[1]->move(3120, 900, 4080, 255);
    rtlLabel(Label1[1], QStringLiteral("اسم ملف النسخ الإحتياطي :"));
    cboBackupFile = add<ComboBox>(QStringLiteral("cboBackupFile"), f1, ComboBox::DropDownCombo);
    cboBackupFile->move(600, 1200, 6600, 315);
    CmdDel = add<CommandButton>(QStringLiteral("CmdDel"), f1);
    CmdDel->move(120, 1200, 420, 315);
    CmdDel->setPicture(QApplication::style()->standardIcon(QStyle::SP_TrashIcon).pixmap(16, 16));
    CmdDel->setToolTipText(QStringLiteral("حذف"));

    Label1[2] = addItem<Label>(QStringLiteral("Label1"), 2, f1);
    Label1[2]->move(5640, 1680, 1560, 255);
    rtlLabel(Label1[2], QStringLiteral("كلمة المرور :"));
    txtPW1[0] = addItem<TextBox>(QStringLiteral("txtPW1"), 0, f1);
    txtPW1[0]->move(3840, 1640, 1740, 315);
    Label1[3] = addItem<Label>(QStringLiteral("Label1"), 3, f1);
    Label1[3]->move(1920, 1680, 1860, 255);
    rtlLabel(Label1[3], QStringLiteral("تأكيد كلمة المرور :"));
    txtPW1[1] = addItem<TextBox>(QStringLiteral("txtPW1"), 1, f1);
    txtPW1[1]->move(120, 1640, 1740, 315);

    Label1[4] = addItem<Label>(QStringLiteral("Label1"), 4, f1);
    Label1[4]->move(3120, 2160, 4080, 255);
    rtlLabel(Label1[4], QStringLiteral("حدد الملفات التي تريد نسخها ."));
    ChkHideArchive = add<CheckBox>(QStringLiteral("ChkHideArchive"), f1);
    ChkHideArchive->move(120, 2140, 2940, 285);
    ChkHideArchive->setCaption(QStringLiteral("إخفاء ملفات الأرشيف"));
    ChkHideArchive->setRightToLeft(true);
    ChkHideArchive->setAlignment(1);
    // lstFiles[0] shows display names. lstFileName[0], hidden at the same spot, holds the names on
    // disk and their archive codes. Both are filled in the same order, so index i names the same
    // file in each list.
    lstFiles[0] = addItem<ListBox>(QStringLiteral("lstFiles"), 0, f1, true);
    lstFiles[0]->move(120, 2460, 7080, 1560);
    lstFiles[0]->setRightToLeft(true);
    lstFileName[0] = addItem<ListBox>(QStringLiteral("lstFileName"), 0, f1);
    lstFileName[0]->move(120, 2460, 1200, 600);
    lstFileName[0]->setVisible(false);
    lblStatus[0] = addItem<Label>(QStringLiteral("lblStatus"), 0, f1);
    lblStatus[0]->move(120, 4080, 7080, 255);
    lblStatus[0]->setRightToLeft(true);
    lblStatus[0]->setAlignment(1);
    lblStatus[0]->setLeftToRightText(true); // a file's name, read left to right
    ProgressBar2[0] = addItem<ProgressBar>(QStringLiteral("ProgressBar2"), 0, f1);
    ProgressBar2[0]->move(120, 4350, 7080, 195);
    CmdStartBackup = add<CommandButton>(QStringLiteral("CmdStartBackup"), f1);
    CmdStartBackup->move(5520, 4620, 1680, 405);
    CmdStartBackup->setCaption(QStringLiteral("بدء النسخ"));
    CmdStartBackup->setRightToLeft(true);

    // Restore tab: folder, containers, password, files, destination.
    Label1[5] = addItem<Label>(QStringLiteral("Label1"), 5, f2);
    Label1[5]->move(3120, 180, 4080, 255);
    rtlLabel(Label1[5], QStringLiteral("محرك الأقراص أو موقع النسح الإحتياطي :"));
    txtRestoreFrom = add<TextBox>(QStringLiteral("txtRestoreFrom"), f2);
    txtRestoreFrom->move(600, 480, 6600, 315);
    txtRestoreFrom->setLocked(true);
    CmdDialogB[1] = addItem<CommandButton>(QStringLiteral("CmdDialogB"), 1, f2);
    CmdDialogB[1]->move(120, 480, 420, 315);

    Label1[6] = addItem<Label>(QStringLiteral("Label1"), 6, f2);
    Label1[6]->move(3840, 900, 3360, 255);
    rtlLabel(Label1[6], QStringLiteral("اسم ملف النسخ الإحتياطي :"));
    FileRestore = add<ListBox>(QStringLiteral("FileRestore"), f2);
    FileRestore->move(3840, 1200, 3360, 1140);
    FileRestore->setRightToLeft(false); // file names read left to right
    Label1[7] = addItem<Label>(QStringLiteral("Label1"), 7, f2);
    Label1[7]->move(1980, 900, 1740, 255);
    rtlLabel(Label1[7], QStringLiteral("كلمة المرور :"));
    txtPW1[2] = addItem<TextBox>(QStringLiteral("txtPW1"), 2, f2);
    txtPW1[2]->move(1980, 1200, 1740, 315);
    CmdOpen = add<CommandButton>(QStringLiteral("CmdOpen"), f2);
    CmdOpen->move(1980, 1620, 1740, 405);
    CmdOpen->setCaption(QStringLiteral("فتح"));
    CmdOpen->setRightToLeft(true);

    Label1[8] = addItem<Label>(QStringLiteral("Label1"), 8, f2);
    Label1[8]->move(3120, 2460, 4080, 255);
    rtlLabel(Label1[8], QStringLiteral("حدد الملفات التي تريد استرجاعها ."));
    lstFiles[1] = addItem<ListBox>(QStringLiteral("lstFiles"), 1, f2, true);
    lstFiles[1]->move(120, 2760, 7080, 1020);
    lstFiles[1]->setRightToLeft(true);
    lstFileName[1] = addItem<ListBox>(QStringLiteral("lstFileName"), 1, f2);
    lstFileName[1]->move(120, 2760, 1200, 600);
    lstFileName[1]->setVisible(false);

    Label1[9] = addItem<Label>(QStringLiteral("Label1"), 9, f2);
    Label1[9]->move(5640, 3900, 1560, 255);
    rtlLabel(Label1[9], QStringLiteral("استرجاع الى :"));
    txtFilesPath = add<TextBox>(QStringLiteral("txtFilesPath"), f2);
    txtFilesPath->move(600, 3860, 4980, 315);
    txtFilesPath->setLocked(true);
    CmdDialogB[2] = addItem<CommandButton>(QStringLiteral("CmdDialogB"), 2, f2);
    CmdDialogB[2]->move(120, 3860, 420, 315);
    lblStatus[1] = addItem<Label>(QStringLiteral("lblStatus"), 1, f2);
    lblStatus[1]->move(120, 4260, 5280, 255);
    lblStatus[1]->setRightToLeft(true);
    lblStatus[1]->setAlignment(1);
    lblStatus[1]->setLeftToRightText(true); // a file's name, read left to right
    ProgressBar2[1] = addItem<ProgressBar>(QStringLiteral("ProgressBar2"), 1, f2);
    ProgressBar2[1]->move(120, 4560, 5280, 195);
    CmdStartRestore = add<CommandButton>(QStringLiteral("CmdStartRestore"), f2);
    CmdStartRestore->move(5520, 4560, 1680, 405);
    CmdStartRestore->setCaption(QStringLiteral("بدء الإسترجاع"));
    CmdStartRestore->setRightToLeft(true);

    // All three folder buttons show "..." and all three password boxes are masked and hold at most
    // ten characters.
    for (int i = 0; i < 3; ++i) {
        CmdDialogB[i]->setCaption(QStringLiteral("..."));
        txtPW1[i]->setPasswordChar(QStringLiteral("*"));
        txtPW1[i]->setMaxLength(10);
        txtPW1[i]->setRightToLeft(true);
    }
    for (auto* t : {txtBackupTo, txtRestoreFrom, txtFilesPath})
        t->setRightToLeft(false); // paths read left to right
    cboBackupFile->setRightToLeft(false);
    for (int i = 0; i < 2; ++i) {
        lblStatus[i]->setVisible(false);
        ProgressBar2[i]->setVisible(false);
    }

    // Outside the tabs.
    ProgressBar1 = add<ProgressBar>(QStringLiteral("ProgressBar1"));
    ProgressBar1->move(120, 6420, 5880, 255);
    ProgressBar1->setVisible(false);
    CmdExit = add<CommandButton>(QStringLiteral("CmdExit"));
    CmdExit->move(6240, 6360, 1440, 420);
    CmdExit->setCaption(QStringLiteral("خروج"));
    CmdExit->setRightToLeft(true);

    // An overlay that packOrUnpack shows over the tabs while a container is packed or unpacked.
    Frame3 = add<Frame>(QStringLiteral("Frame3"));
    Frame3->move(1560, 2700, 4680, 1140);
    Frame3->setRightToLeft(true);
    // Opaque, so that the tab under it does not show through while it is up.
    Frame3->setBackColor(QApplication::palette().color(QPalette::Window));
    lblZIP = add<Label>(QStringLiteral("lblZIP"), Container(Frame3));
    lblZIP->move(180, 300, 4320, 315);
    lblZIP->setRightToLeft(true);
    lblZIP->setAlignment(2);
    ProgressZIP = add<ProgressBar>(QStringLiteral("ProgressZIP"), Container(Frame3));
    ProgressZIP->move(180, 720, 4320, 225);
    Frame3->setVisible(false);

    // The window opens on the backup tab.
    SSTab1->setTab(1);

    // Handlers.
    CmdStartBackup->onClick = [this] { CmdStartBackup_Click(); };
    CmdExit->onClick = [this] { CmdExit_Click(); };
    CmdDel->onClick = [this] { CmdDel_Click(); };
    for (int i = 0; i < 3; ++i)
        CmdDialogB[i]->onClick = [this, i] { CmdDialogB_Click(i); };
    // Choosing another container clears both password boxes, since a password belongs to one
    // container.
    cboBackupFile->onClick = [this] {
        txtPW1[0]->setText({});
        txtPW1[1]->setText({});
    };
    // Toggling the box lists the data folder again from txtFilesPath, and every file is then left
    // unselected.
    ChkHideArchive->onClick = [this] {
        FillDataFiles(txtFilesPath->text());
        for (int i = 0; i < lstFiles[0]->listCount(); ++i)
            lstFiles[0]->setSelected(i, false);
    };
    for (int i = 0; i < 2; ++i)
        lstFiles[i]->onClick = [this, i] { lstFileName[i]->setListIndex(lstFiles[i]->listIndex()); };
    // SSTab1_Click is given the tab being left, not the tab being entered.
    SSTab1->onClick = [this] { SSTab1_Click(SSTab1->previousTab()); };
    FileRestore->onClick = [this] { FileRestore_Click(); };
    FileRestore->onDblClick = [this] { CmdOpen->fireClick(); };
    CmdOpen->onClick = [this] { CmdOpen_Click(); };
    CmdStartRestore->onClick = [this] { CmdStartRestore_Click(); };
}

FrmBackup::~FrmBackup() = default;

QString FrmBackup::msg(const QString& text) const
{
    // If translation fails the untranslated text is shown, so message boxes still appear while an
    // error is being handled.
    try {
        return common::GetLangMsg(m_ctx, text);
    } catch (const platform::Error&) {
        return text;
    }
}

int FrmBackup::rtl() const
{
    // The flags are added to each msgBox style so the boxes read in the direction of the language.
    return int(common::MsgRtlFlags(m_ctx));
}

// --- loading and activation ---

void FrmBackup::onLoad()
{
    common::SetUpForm(m_ctx, this);
    // The tab row reads from the right in Arabic, backup first; mirrored, backup comes first from the
    // left. The tab control has no reading flag of its own for the mirroring to clear.
    if (common::GetLanguage(m_ctx) == QLatin1String("E")) {
        SSTab1->setLayoutRightToLeft(true);
        // Nor has the progress bar, so the mirroring leaves it where Exit now stands: it goes to the
        // window's other side as well.
        ProgressBar1->setLeft(scaleWidth() - (ProgressBar1->left() + ProgressBar1->width()));
    }
    const platform::SettingsStore store(m_ctx.iniPath);
    // Each step is independent: a failure in one is swallowed, and the later steps still run.
    auto skipOnError = [](const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
        }
    };
    skipOnError([&] {
        // By default the folder is "Backup/" under the application path. The same folder serves
        // the backup tab and the restore tab.
        const QString to =
            store.value(Section, QStringLiteral("BackUpTo"), m_ctx.appPath + QStringLiteral("Backup/"));
        txtBackupTo->setText(to);
        txtRestoreFrom->setText(to);
    });
    skipOnError([&] { refreshFileRestore(); });
    QString dataFolder;
    skipOnError([&] {
        dataFolder =
            store.value(Section, QStringLiteral("Path_Files"), m_ctx.appPath + QStringLiteral("Files/"));
        common::CreateDir(dataFolder);
        txtFilesPath->setText(dataFolder);
    });
    skipOnError([&] {
        FillDataFiles(dataFolder);
        // On opening, every listed data file is selected.
        for (int i = 0; i < lstFiles[0]->listCount(); ++i)
            lstFiles[0]->setSelected(i, true);
    });
    // Each folder button is enabled exactly when its tab's start button is.
    CmdDialogB[0]->setEnabled(CmdStartBackup->enabled());
    CmdDialogB[1]->setEnabled(CmdStartRestore->enabled());
    skipOnError([&] {
        QString to = txtBackupTo->text();
        common::CreateDir(to);
    });
    skipOnError([&] {
        FillBackupFiles(cboBackupFile, txtBackupTo->text(), QStringLiteral("*.VQZ"));
        // Whatever name the listing kept, the box then shows the proposed name for today.
        cboBackupFile->setText(backup::proposedContainerName(today()));
    });
    // This runs after the listing, so m_backupDiskNames lines up with the combo's items.
    skipOnError([&] { keepTen(); });
}

void FrmBackup::keepTen()
{
    // Only dated containers count and go, oldest first: a hand-named container neither pushes a
    // new dated backup out nor is deleted without a question.
    QStringList shown;
    // The list passed on holds the names on disk at the combo's indexes, not the upper-cased names
    // shown.
    for (int i = 0; i < cboBackupFile->listCount(); ++i)
        shown.append(m_backupDiskNames.value(i));
    const QStringList beyond = backup::containersBeyondTen(shown);
    const QString text = cboBackupFile->text();
    for (const QString& name : beyond) {
        common::DelFile(withSlash(txtBackupTo->text()) + name);
        // The name's item goes from both the disk-name list and the combo at the same index, so
        // the two stay aligned.
        const int i = int(m_backupDiskNames.indexOf(name));
        if (i >= 0) {
            m_backupDiskNames.removeAt(i);
            cboBackupFile->removeItem(i);
        }
    }
    // The typed text is put back because removing items can change the combo's text.
    cboBackupFile->setText(text);
}

void FrmBackup::onActivate()
{
    repaint();
    // In automatic mode activation starts the run itself. Once it ends, finish presses CmdExit and
    // the window closes.
    if (vAutoBackup && !m_runActive) CmdStartBackup->fireClick();
}

void FrmBackup::onQueryUnload(bool& cancel, bool closing)
{
    // The window stays while a run is in hand; Stop (CmdExit) ends a run after its current file.
    if (m_runActive) cancel = true;
}

// --- the members ---

bool FrmBackup::IsDBfileOK(const QString& vFile)
{
    // The flag is reset for each file, and StoreFile reads it after storing that file to warn that
    // it was stored uncompacted.
    m_damagedInHand = false;
    try {
        // Compaction rewrites the file, so it is done only when no one else, of any program,
        // reads or writes it; otherwise the question below offers to store it as it is.
        platform::compactInPlace(vFile);
        return true;
    } catch (const platform::Error& e) {
        // The compaction checked the file and left it untouched: stored byte for byte, since the
        // backup may become the only copy of what the damage has not reached.
        if (platform::isDamageError(e)) {
            m_damagedInHand = true;
            return true;
        }
        // The engine's own words stay as they are, after a sentence of ours.
        // The host's own connection to its open file is no other program's.
        const QString why = e.number() != platform::err::FileAlreadyOpen
                                ? msg(QStringLiteral("تعذر ضغط الملف :")) + u' ' + e.description()
                            : platform::FileInUseLock::heldByThisProcess(vFile)
                                ? msg(QStringLiteral("الملف مستخدم حالياً."))
                                : msg(QStringLiteral("الملف مستخدم حالياً من برنامج آخر."));
        const QString text = vFile + QLatin1Char('\n') + why + QLatin1Char('\n') +
                             msg(QStringLiteral("توجد مشكله في الملف الحالي.")) + QLatin1Char('\n') +
                             msg(QStringLiteral("هل تريد الاستمرار؟"));
        // Yes stores the file as it is. No also turns off automatic mode, so finish does not close
        // the window on the way out.
        if (msgBox(text, vbYesNo + vbQuestion + vbDefaultButton2 + rtl()) == vbYes) return true;
        vAutoBackup = false;
        return false;
    }
}

int16_t FrmBackup::Is_File_Archive(const QString& vFile)
{
    return backup::Is_File_Archive(vFile);
}

// --- listings ---

bool FrmBackup::listingStep(const std::function<void()>& step)
{
    // Retry runs the step again. Ignore returns true and the caller goes on with whatever the step
    // left in names. Abort, or an error number of 0 or below, returns false and the caller leaves
    // its lists as they were.
    for (;;) {
        try {
            step();
            return true;
        } catch (const platform::Error& e) {
            if (e.number() <= 0) return false;
            const int answer = msgBox(msg(QStringLiteral("خطأ رقم:")) + QString::number(e.number()) +
                                          QLatin1Char('\n') + e.description(),
                                      vbAbortRetryIgnore + vbQuestion + rtl());
            if (answer == vbRetry) continue;
            return answer == vbIgnore;
        }
    }
}

void FrmBackup::FillDataFiles(const QString& vFolder)
{
    const QString folder = withSlash(vFolder);
    QStringList names;
    if (!listingStep([&] { names = backup::listFolder(folder, QStringLiteral("*.MDB")); })) return;
    // The lists are cleared only after a listing that succeeded or was ignored.
    lstFiles[0]->clear();
    lstFileName[0]->clear();
    // The tag keeps the folder listed; StoreFile later reads it from lstFiles[0] and stores it as
    // the container's source folder.
    lstFiles[0]->setTag(folder);
    for (const QString& n : names) {
        int a = Is_File_Archive(folder + n);
        // A code of -1 marks an archive and 2 is never shown. With the box checked, archives are
        // turned into 2 and drop out too.
        if (ChkHideArchive->value() == 1 && a == -1) a = 2;
        if (a == 2) continue;
        // The hidden list keeps the name as it is on disk: that is the file opened and the name
        // stored, so a restore brings the same file back.
        lstFileName[0]->addItem(n);
        lstFileName[0]->setItemData(lstFileName[0]->newIndex(), a);
        // The shown name drops the last four characters, the extension, so "SALES.MDB" shows as
        // "SALES".
        QString shown = n.left(n.size() - 4);
        if (a == -1) shown += QStringLiteral(" - ") + msg(QStringLiteral("أرشيف"));
        lstFiles[0]->addItem(shown);
    }
}

void FrmBackup::FillBackupFiles(ComboBox* cbo, const QString& vFolder, const QString& vPattern)
{
    const QString folder = withSlash(vFolder);
    // The text is read before clear, so the container that was chosen can be chosen again after
    // the listing.
    const QString remembered = cbo->text();
    QStringList names;
    if (!listingStep([&] { names = backup::listFolder(folder, vPattern); })) return;
    cbo->clear();
    cbo->setTag(folder);
    // Only the backup combo keeps the names on disk. CmdDel_Click, keepTen and containerFileName
    // read them by the combo's index.
    if (cbo == cboBackupFile) m_backupDiskNames = names;
    for (const QString& n : names)
        cbo->addItem(n.toUpper());
    int found = -1;
    // The match is against the upper-cased names shown. For example, a remembered "B.VQZ" finds
    // "b.vqz" on disk; a typed name that is not listed gives way to today's proposed name.
    for (int i = 0; i < cbo->listCount() && found < 0; ++i)
        if (cbo->list(i) == remembered) found = i;
    if (found >= 0)
        cbo->setListIndex(found);
    else
        cbo->setText(backup::proposedContainerName(today()));
}

QString FrmBackup::containerFileName(const QString& shown) const
{
    // A name typed and not listed, or one beyond the disk-name list, is used exactly as typed.
    for (int i = 0; i < cboBackupFile->listCount(); ++i)
        if (cboBackupFile->list(i) == shown && i < m_backupDiskNames.size()) return m_backupDiskNames[i];
    return shown;
}

void FrmBackup::refreshFileRestore()
{
    FileRestore->clear();
    // There is no listingStep here, so an error reaches the caller; onLoad and SSTab1_Click
    // swallow it.
    for (const QString& n : backup::listFolder(withSlash(txtRestoreFrom->text()), QStringLiteral("*.VQZ")))
        FileRestore->addItem(n);
}

// --- the backup run ---

bool FrmBackup::attempt(const QString& target, const std::function<void()>& step)
{
    // The step is repeated for as long as the user answers Retry. Any other answer gives false and
    // the caller ends the run.
    for (;;) {
        try {
            step();
            return true;
        } catch (const platform::Error& e) {
            if (msgBox(failureText(target, e), vbRetryCancel + vbQuestion + rtl()) != vbRetry) return false;
        }
    }
}

void FrmBackup::copyTemplate(const QString& workCopy)
{
    // Our sentence and the path first, then the system's reason taken at the failing call (a full
    // disk says so, never Qt's "Unknown error").
    auto failed = [this](int number, const QString& sentence, const QString& path, int error) {
        throw platform::Error(number,
                              msg(sentence) + u' ' + path +
                                  (error ? u'\n' + QString::fromLocal8Bit(std::strerror(error)) : QString()));
    };
    const QString cannotWrite = QStringLiteral("تعذرت الكتابة في الملف :");
    const QString templ = m_ctx.appPath + backup::TemplateName;
    QFile in(templ);
    if (!in.open(QIODevice::ReadOnly))
        failed(platform::err::FileNotFound, QStringLiteral("الملف غير موجود :"), templ, 0);
    QFile out(workCopy);
    // errno is cleared before each call, so the reason reported is the one set by that call, not
    // an earlier one.
    errno = 0;
    // The output is unbuffered, so a write that fails, as on a full disk, shows in write's return
    // value.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        failed(platform::err::PermissionDenied, cannotWrite, workCopy, errno);
    while (!in.atEnd()) {
        errno = 0;
        // The template is copied in blocks of 1 MiB. An empty block before the end counts as a
        // read failure.
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() && !in.atEnd())
            failed(platform::err::PathFileAccess, QStringLiteral("تعذرت قراءة الملف :"), templ, errno);
        errno = 0;
        if (out.write(block) != block.size())
            failed(platform::err::PathFileAccess, cannotWrite, workCopy, errno);
    }
}

bool FrmBackup::packOrUnpack(bool pack, const QString& input, const QString& output)
{
    lblZIP->setCaption(
        msg(pack ? QStringLiteral("جاري ضغط الملفات...") : QStringLiteral("جاري فك ضغط الملفات...")));
    ProgressZIP->setValue(0);
    Frame3->setVisible(true);
    // The overlay is raised, repainted and given the events before the window is disabled, so it
    // shows during the blocking compress or decompress.
    Frame3->zOrder(0);
    Frame3->refresh();
    letEventsThrough();
    setEnabled(false);
    ZlibTool1.InputFile = input;
    ZlibTool1.OutputFile = output;
    int shown = 0;
    ZlibTool1.onProgress = [this, &shown](qint64 done, qint64 total) {
        // The bar changes only when the whole percent changes. A total of 0 counts as 100; for
        // example, 512 of 2048 gives 25.
        const int percent = total > 0 ? int(std::min<qint64>(100, done * 100 / total)) : 100;
        if (percent == shown) return;
        shown = percent;
        ProgressZIP->setValue(percent);
        ProgressZIP->refresh();
    };
    if (pack)
        ZlibTool1.Compress();
    else
        ZlibTool1.Decompress();
    // The callback is cleared because it refers to the local shown, which goes out of scope on
    // return.
    ZlibTool1.onProgress = nullptr;
    Frame3->setVisible(false);
    setEnabled(true);
    return ZlibTool1.Status == backup::StatusSuccess;
}

QString FrmBackup::failureText(const QString& path, const platform::Error& e) const
{
    return errorBoxText(path, e, [this](const QString& t) { return msg(t); });
}

QString FrmBackup::containerOf(const QString& workCopy) const
{
    // While the zlib tool's last output is this work copy, errors name the container it was
    // unpacked from rather than the temporary file.
    return ZlibTool1.OutputFile == workCopy ? ZlibTool1.InputFile : workCopy;
}

void FrmBackup::packFailureBox(const QString& heading)
{
    const QString why = backup::zlibFailureText(ZlibTool1, [this](const QString& t) { return msg(t); });
    // When the tool gives no reason, the box holds only the heading.
    msgBox(msg(heading) + (why.isEmpty() ? QString() : QLatin1Char('\n') + why), vbCritical + rtl());
}

bool FrmBackup::CheckBackupPassword(const QString& vWorkCopy)
{
    MousePointerGuard busy;
    std::shared_ptr<platform::Connection> cnn;
    QString fPW;
    // Opening the copy and reading its password are retried together. The connection is dropped
    // before each retry and before the method returns.
    for (;;) {
        try {
            cnn = backup::openWorkingCopy(vWorkCopy);
            fPW = backup::containerPassword(*cnn);
            break;
        } catch (const platform::Error& e) {
            cnn.reset();
            if (msgBox(failureText(containerOf(vWorkCopy), e), vbRetryCancel + vbQuestion + rtl()) != vbRetry)
                return false;
        }
    }
    cnn.reset();
    // These two values decide what passwordInUse stores for the rest of the run.
    m_containerPW = fPW;
    m_passwordTakenOver = false;
    // A container with no password accepts any typed password, including none.
    if (fPW.isEmpty()) return true;
    if (backup::checkPassword(txtPW1[0]->text(), fPW)) return true;
    if (vAutoBackup) {
        // Nobody is there to type it: the container keeps its own password.
        m_passwordTakenOver = true;
        return true;
    }
    msgBox(msg(QStringLiteral("كلمة المرور غير صحيحه")), vbCritical + rtl());
    return false;
}

QString FrmBackup::passwordInUse()
{
    // The record is worked out once per run, since CmdStartBackup_Click resets it, so every file
    // stored writes the same password record. Taken over gives the container's kept record. A
    // blank box gives none. A typed password that matches the container's record reuses that
    // record; anything else makes a new record from the typed text.
    if (!m_recordInUse) {
        const QString typed = txtPW1[0]->text();
        if (m_passwordTakenOver)
            m_recordInUse = backup::keptPasswordRecord(m_containerPW);
        else if (typed.isEmpty())
            m_recordInUse = QString();
        else if (backup::isPasswordRecord(m_containerPW) && backup::checkPassword(typed, m_containerPW))
            m_recordInUse = m_containerPW;
        else
            m_recordInUse = backup::makePasswordRecord(typed);
    }
    return *m_recordInUse;
}

bool FrmBackup::StoreFile(const QString& vWorkCopy, const QString& vFolder, const QString& vFileName,
                          bool vIsArchive)
{
    const QString P = withSlash(vFolder) + vFileName;
    // A name that is no longer a regular file fails, and the run stops at it.
    if (!QFileInfo(P).isFile()) return false;
    if (!IsDBfileOK(P)) return false;
    try {
        // The connection is opened on the first file of a run and kept in vBackupCnn until
        // resetRun. The template is copied first only when the work copy does not exist.
        if (!vBackupCnn) {
            if (!QFileInfo::exists(vWorkCopy)) copyTemplate(vWorkCopy);
            vBackupCnn = backup::openWorkingCopy(vWorkCopy);
        }
    } catch (const platform::Error& e) {
        msgBox(failureText(P, e), vbCritical + rtl());
        return false;
    }
    lblStatus[0]->setCaption(vFileName);
    lblStatus[0]->refresh();
    backup::StoreProgress progress;
    progress.percent = [this](int percent) { ProgressBar2[0]->setValue(percent); };
    // The store calls this between chunks, so a Stop click is taken during a long file; it takes
    // effect after the file.
    progress.events = letEventsThrough;
    ProgressBar2[0]->setValue(0);
    QString error;
    const backup::StoreResult r =
        backup::storeFileData(*vBackupCnn, P, vFileName, vIsArchive, progress, &error);
    switch (r) {
    case backup::StoreResult::Added:
        ++vNewFilesCount;
        break;
    case backup::StoreResult::Replaced:
        ++vUpdatedFilesCount;
        break;
    case backup::StoreResult::TooLarge:
        msgBox(P + QLatin1Char('\n') +
                   msg(QStringLiteral("حجم الملف أكبر من الحد الذي يمكن نسخه (1,000,000,000 بايت).")),
               vbCritical + rtl());
        return false;
    case backup::StoreResult::Failed:
        // The container is as it was; the engine's or system's words say why (a full disk).
        msgBox(msg(QStringLiteral("تعذر نسخ الملف :")) + u' ' + P + u'\n' + error, vbCritical + rtl());
        return false;
    // An Empty result also fails the file and ends the run, without a box.
    case backup::StoreResult::Empty:
        return false;
    }
    try {
        // The container's info row is rewritten after each file with the run's password record and
        // the data folder.
        backup::writeContainerInfo(*vBackupCnn, passwordInUse(), lstFiles[0]->tag());
    } catch (const platform::Error&) {
        return false;
    }
    if (m_damagedInHand)
        msgBox(P + u'\n' + msg(QStringLiteral("الملف تالف، فحفظ في النسخة الاحتياطية كما هو دون ضغط.")),
               vbExclamation + rtl());
    return true;
}

void FrmBackup::resetRun()
{
    // resetRun closes vBackupCnn, which has to happen before the work copy is packed or deleted.
    lblStatus[0]->setCaption({});
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(false);
    Frame1->setEnabled(true);
    CmdExit->setCaption(msg(QStringLiteral("خروج")));
    CmdExit->setEnabled(true);
    ProgressBar2[0]->setVisible(false);
    lblStatus[0]->setVisible(false);
    vBackupCnn.reset();
}

void FrmBackup::commonEnd()
{
    // The containers are listed again so that one just written appears in the combo.
    FillBackupFiles(cboBackupFile, txtBackupTo->text(), QStringLiteral("*.VQZ"));
}

void FrmBackup::CmdStartBackup_Click()
{
    // Runs are guarded because events are processed during a run and could otherwise start a
    // second one.
    if (m_runActive) return;
    // A fresh start: no status, no connection, no password decided yet.
    ZlibTool1.Status.clear();
    vBackupCnn.reset();
    m_recordInUse.reset();
    m_passwordTakenOver = false;
    m_containerPW.clear();
    // Passwords are kept upper-cased; nothing has started when these checks refuse.
    txtPW1[0]->setText(txtPW1[0]->text().toUpper());
    txtPW1[1]->setText(txtPW1[1]->text().toUpper());
    // A password made only of spaces skips the confirmation check.
    if (!txtPW1[0]->text().trimmed().isEmpty() && txtPW1[0]->text() != txtPW1[1]->text()) {
        msgBox(msg(QStringLiteral("كلمة السر غير متطابقة")), vbCritical + rtl());
        focus(txtPW1[0]);
        return;
    }
    if (cboBackupFile->text().trimmed().isEmpty()) {
        msgBox(msg(QStringLiteral("أدخل اسم ملف النسخ الإحتياطي")), vbInformation + rtl());
        focus(cboBackupFile);
        return;
    }

    // The run counts as active only after the checks above have passed.
    m_runActive = true;
    QString workCopy;
    // The working copy holds every stored file unencrypted: it goes on every way out.
    struct RunEnd
    {
        FrmBackup* f;
        QString& work;
        ~RunEnd()
        {
            f->m_runActive = false;
            if (!work.isEmpty() && QFileInfo::exists(work)) QFile::remove(work);
        }
    } runEnd{this, workCopy};

    CmdExit->setCaption(msg(QStringLiteral("توقف")));
    // The container extension is added when it is missing, and the box is updated to match.
    const QString name = backup::withContainerExt(cboBackupFile->text());
    if (name != cboBackupFile->text()) cboBackupFile->setText(name);
    const QString folder = withSlash(txtBackupTo->text());
    // When the name matches a listed container, its name on disk is used for the path.
    const QString target = folder + containerFileName(name);

    // Reset (unless done already) and the common end.
    auto finish = [&](bool reset = true) {
        if (reset) resetRun();
        commonEnd();
        if (!workCopy.isEmpty() && QFileInfo::exists(workCopy)) QFile::remove(workCopy);
        m_runActive = false;
        if (vAutoBackup) CmdExit->fireClick();
    };

    // Nothing selected: nothing to store.
    int selected = 0;
    for (int i = 0; i < lstFiles[0]->listCount(); ++i)
        if (lstFiles[0]->selected(i)) ++selected;
    if (selected == 0) {
        msgBox(msg(QStringLiteral("يجب تحديد الملفات المطلوب نسخها")), vbInformation + rtl());
        finish();
        return;
    }
    // From here on the tab is locked and the Exit button asks for a stop.
    vStopRequested = false;
    Frame1->setEnabled(false);
    ProgressBar2[0]->setVisible(true);
    lblStatus[0]->setVisible(true);
    ProgressBar1->setVisible(true);
    focus(CmdExit);
    ProgressBar1->setValue(0);
    // The working copy: the template for a new container, the unpacked container otherwise.
    QString backupFolder = txtBackupTo->text();
    common::CreateDir(backupFolder);
    // Containers that killed runs left half written go, once no run writes them; so do the work
    // copies that killed runs left in the temporary folder.
    platform::removeStaleTemporariesIn(backupFolder);
    common::removeStaleWorkCopies();
    // So do the folders in which killed restores into the data folder made the trash's copies.
    backup::removeStaleTrashHolders(lstFiles[0]->tag());
    std::unique_ptr<platform::FileInUseLock> workHold;
    if (!attempt(target, [&] {
            workCopy = common::GetTempFile();
            workHold = common::holdWorkCopy(workCopy);
            if (workCopy.isEmpty())
                throw platform::Error(platform::err::PathNotFound,
                                      msg(QStringLiteral("تعذر إنشاء ملف مؤقت في :")) + u' ' +
                                          QDir::tempPath());
        })) {
        finish();
        return;
    }
    // A missing target starts from a fresh template copy, and an existing one is unpacked into the
    // work copy.
    if (!QFileInfo::exists(target)) {
        if (!attempt(target, [&] { copyTemplate(workCopy); })) {
            finish();
            return;
        }
    } else if (!packOrUnpack(false, target, workCopy)) {
        packFailureBox(QStringLiteral("حدث خطأ أثناء فك ضغط الملفات"));
        finish();
        return;
    }
    // Adding to an existing container needs its password (or the automatic mode).
    if (!CheckBackupPassword(workCopy)) {
        finish();
        return;
    }
    // The store loop; a stop or a file not stored leaves before anything is packed.
    vNewFilesCount = 0;
    vUpdatedFilesCount = 0;
    bool complete = true;
    const int count = lstFiles[0]->listCount();
    int k = 0;
    for (int i = 0; i < count; ++i) {
        lstFiles[0]->setListIndex(i);
        lstFileName[0]->setListIndex(i);
        if (!lstFiles[0]->selected(i)) continue;
        ++k;
        // Overall progress uses integer division: the second of three selected files gives 66.
        ProgressBar1->setValue(double(k * 100 / selected));
        if (!StoreFile(workCopy, lstFiles[0]->tag(), lstFileName[0]->list(i),
                       lstFileName[0]->itemData(i) == -1)) {
            complete = false;
            break;
        }
        // Stop is checked only after the events following each file, so the file being stored
        // always finishes.
        letEventsThrough();
        if (vStopRequested) {
            complete = false;
            break;
        }
    }
    // Back to the idle look; a run left early packs nothing.
    resetRun();
    if (!complete) {
        finish(false);
        return;
    }
    // The old container stays whole until the new one is complete on disk.
    if (!packOrUnpack(true, workCopy, target)) {
        packFailureBox(QStringLiteral("حدث خطأ أثناء ضغط الملفات"));
        return; // the working copy goes with runEnd
    }
    // Done: the result box, unless nobody is there to read it.
    if (!vAutoBackup) {
        frmBackupInfo info(m_ctx, this);
        info.load();
        // The name shown is the name with its extension, not the name on disk.
        info.Label2[0]->setCaption(name);
        info.Label2[1]->setCaption(QString::number(vNewFilesCount) + QLatin1Char(' ') +
                                   msg(QStringLiteral("ملف/ملفات")));
        info.Label2[2]->setCaption(QString::number(vUpdatedFilesCount) + QLatin1Char(' ') +
                                   msg(QStringLiteral("ملف/ملفات")));
        QApplication::beep();
        info.showModal();
    }
    // resetRun has already run, so finish only lists, cleans up and, in automatic mode, exits.
    finish(false);
}

// --- buttons and lists ---

void FrmBackup::CmdExit_Click()
{
    // The translated Stop caption marks a run in hand. Disabling the button stops a second press,
    // and the run's loop ends after its current file.
    if (CmdExit->caption() == msg(QStringLiteral("توقف"))) {
        CmdExit->setEnabled(false);
        CmdExit->setCaption(msg(QStringLiteral("خروج")));
        vStopRequested = true;
        return;
    }
    unload();
}

void FrmBackup::CmdDel_Click()
{
    const int i = cboBackupFile->listIndex();
    // Only a listed container whose item is selected and whose text is unchanged can be deleted. A
    // typed name only beeps.
    if (i < 0 || cboBackupFile->list(i) != cboBackupFile->text()) {
        QApplication::beep();
        return;
    }
    const QString folder = withSlash(txtBackupTo->text());
    if (msgBox(txtBackupTo->text() + cboBackupFile->text() + QLatin1Char('\n') +
                   msg(QStringLiteral("هل تريد بالتأكيد حذف ملف النسخ الإحتياطي؟")),
               vbYesNo + vbQuestion + vbDefaultButton2 + rtl()) != vbYes)
        return;
    // The file on disk is the one at the item's index; the shown text is used when the disk-name
    // list is shorter.
    common::DelFile(folder + m_backupDiskNames.value(i, cboBackupFile->text()));
    FillBackupFiles(cboBackupFile, txtBackupTo->text(), QStringLiteral("*.VQZ"));
}

void FrmBackup::CmdDialogB_Click(int index)
{
    QString chosen;
    // Button 2 picks the data folder, and buttons 0 and 1 pick the backup folder shared by both
    // tabs.
    const bool dataFolder = index == 2;
    TextBox* start = dataFolder ? txtFilesPath : txtBackupTo;
    bool done = false;
    while (!done) {
        try {
            chosen = common::BrowseFolders(start, Label1[0]->caption(), this, folderChooser());
            // An empty result, or one of a single character, is taken as a cancelled dialog.
            if (chosen.size() <= 1) return;
            const QString folder = withSlash(chosen);
            if (dataFolder) {
                txtFilesPath->setText(folder);
            } else {
                txtBackupTo->setText(folder);
                txtRestoreFrom->setText(folder);
                refreshFileRestore();
                FillBackupFiles(cboBackupFile, folder, QStringLiteral("*.VQZ"));
                // Only the backup folder is saved to the settings; the data folder is changed for
                // this window alone.
                platform::SettingsStore(m_ctx.iniPath).setValue(Section, QStringLiteral("BackUpTo"), folder);
            }
            done = true;
        } catch (const platform::Error& e) {
            // Giving up puts the saved backup folder back into both boxes.
            if (msgBox(failureText(chosen, e), vbRetryCancel + vbQuestion + rtl()) != vbRetry) {
                const QString to = platform::SettingsStore(m_ctx.iniPath)
                                       .value(Section, QStringLiteral("BackUpTo"),
                                              m_ctx.appPath + QStringLiteral("Backup/"));
                txtBackupTo->setText(to);
                txtRestoreFrom->setText(to);
                return;
            }
        }
    }
}

void FrmBackup::setRestoreInputsEnabled(bool on)
{
    for (Control* c :
         std::initializer_list<Control*>{txtRestoreFrom, CmdDialogB[1], FileRestore, txtPW1[2], CmdOpen,
                                         lstFiles[1], txtFilesPath, CmdDialogB[2], CmdStartRestore})
        c->setEnabled(on);
}

void FrmBackup::SSTab1_Click(int previousTab)
{
    // A run is processing events, so a tab click can arrive while it is still going.
    if (m_runActive) return; // the lists are not refreshed under a run
    // Leaving the backup tab, the restore list is refreshed and the old file listing dropped, with
    // errors ignored. Leaving the restore tab, the backup containers are listed again.
    if (previousTab == 1) {
        try {
            refreshFileRestore();
            lstFiles[1]->clear();
        } catch (...) {
        }
    } else {
        FillBackupFiles(cboBackupFile, txtBackupTo->text(), QStringLiteral("*.VQZ"));
    }
}

// --- the restore tab ---

void FrmBackup::FileRestore_Click()
{
    // A listing always belongs to the container last opened with its password.
    lstFiles[1]->clear();
    lstFileName[1]->clear();
    txtPW1[2]->setText({});
}

void FrmBackup::CmdOpen_Click()
{
    const int i = FileRestore->listIndex();
    if (i < 0) {
        msgBox(msg(QStringLiteral("يجب تحديد ملف النسخ الإحتياطي.")), vbInformation + rtl());
        return;
    }
    OpenBackupFile(FileRestore->list(i));
}

bool FrmBackup::OpenBackupFile(const QString& vFileName)
{
    // The unpacked copy holds every stored file unencrypted: deleted for good on every way out.
    QString workCopy;
    std::shared_ptr<platform::Connection> cnn;
    // The destructor closes the connection before deleting the file it has open. Because it is
    // declared after workCopy and cnn, it runs before either of them is destroyed.
    struct Cleanup
    {
        QString& work;
        std::shared_ptr<platform::Connection>& cnn;
        ~Cleanup()
        {
            cnn.reset();
            if (!work.isEmpty()) QFile::remove(work);
        }
    } cleanup{workCopy, cnn};
    const QString container = withSlash(txtRestoreFrom->text()) + vFileName;
    lstFiles[1]->clear();
    lstFileName[1]->clear();
    workCopy = common::GetTempFile();
    const auto workHold = common::holdWorkCopy(workCopy);
    // The failure code is reset, so the box reports only this unpack's failure.
    ZlibTool1.Failure = backup::ZlibFailure::None;
    if (workCopy.isEmpty() || !packOrUnpack(false, container, workCopy)) {
        packFailureBox(QStringLiteral("حدث خطأ أثناء فك ضغط الملفات"));
        return false;
    }
    MousePointerGuard busy;
    for (;;) {
        try {
            cnn = backup::openWorkingCopy(workCopy);
            const QString fPW = backup::containerPassword(*cnn);
            // The password is checked against the restore tab's own box, not the backup tab's.
            if (!fPW.isEmpty() && !backup::checkPassword(txtPW1[2]->text(), fPW)) {
                cnn.reset();
                msgBox(msg(QStringLiteral("كلمة المرور غير صحيحه")), vbCritical + rtl());
                focus(txtPW1[2]);
                return false;
            }
            lstFiles[1]->clear();
            lstFileName[1]->clear();
            for (const backup::StoredFile& row : backup::storedFiles(*cnn)) {
                const bool archive = row.isArchive;
                const QString& name = row.name;
                // In this list archive rows are coded 1 and others 0, unlike the backup tab's -1.
                // CmdStartRestore_Click tests for 1.
                lstFileName[1]->addItem(name.toUpper());
                lstFileName[1]->setItemData(lstFileName[1]->newIndex(), archive ? 1 : 0);
                // Names shorter than four characters show as empty instead of failing.
                QString shown = name.left(std::max<qsizetype>(0, name.size() - 4));
                if (archive) shown += QStringLiteral(" - ") + msg(QStringLiteral("أرشيف"));
                lstFiles[1]->addItem(shown);
            }
            return true;
        } catch (const platform::Error& e) {
            cnn.reset();
            lstFiles[1]->clear();
            lstFileName[1]->clear();
            if (msgBox(failureText(container, e), vbRetryCancel + vbQuestion + rtl()) != vbRetry)
                return false;
        }
    }
}

void FrmBackup::ExtractFile(const QString& vWorkCopy, const QString& vTargetFolder, const QString& vFileName,
                            bool vIsArchive)
{
    // Cleared at the start of each file, so only a Stop pressed during this file or in the events
    // right after it ends the run.
    vStopRequested = false;
    try {
        // Opened on the run's first file and kept for the rest. RunEnd in CmdStartRestore_Click
        // closes it.
        if (!vBackupCnn) vBackupCnn = backup::openWorkingCopy(vWorkCopy);
    } catch (const platform::Error& e) {
        msgBox(failureText(containerOf(vWorkCopy), e), vbCritical + rtl());
        return;
    }
    backup::RestoreHooks hooks;
    hooks.msg = [this](const QString& text) { return msg(text); };
    hooks.container = containerOf(vWorkCopy);
    hooks.confirmReplace = [this](const QString& target) {
        return msgBox(target + QLatin1Char('\n') + msg(QStringLiteral("الملف موجود مسبقا هل تريد استبداله؟")),
                      vbYesNo + vbQuestion + rtl()) == vbYes;
    };
    ProgressBar2[1]->setValue(0);
    hooks.progress = [this, &vFileName](qint64 written, qint64 size) {
        lblStatus[1]->setCaption(backup::restoreStatusText(written, size, vFileName));
        lblStatus[1]->refresh();
        // A size of 0 shows as 100 percent; 250 written of 1000 shows 25.
        ProgressBar2[1]->setValue(size > 0 ? double(std::min<qint64>(100, written * 100 / size)) : 100.0);
        letEventsThrough();
    };
    QString error, target;
    const backup::RestoreResult r =
        backup::restoreFileData(*vBackupCnn, vTargetFolder, vFileName, vIsArchive, hooks, &error, &target);
    switch (r) {
    case backup::RestoreResult::Written:
    // A declined replace, or a name with no stored row, passes silently to the next file.
    case backup::RestoreResult::Declined:
    case backup::RestoreResult::NoRow:
        return;
    case backup::RestoreResult::BadName:
    case backup::RestoreResult::InUse:
    case backup::RestoreResult::Failed:
        // The target stays as it was; the run goes on with the next file.
        msgBox((target.isEmpty() ? vFileName : target) + QLatin1Char('\n') + error, vbCritical + rtl());
        return;
    }
}

void FrmBackup::CmdStartRestore_Click()
{
    if (m_runActive) return;
    m_runActive = true;
    CmdExit->setCaption(msg(QStringLiteral("توقف")));
    vBackupCnn.reset();
    QString workCopy;
    // End steps, on every way out; the run's unpacked copy is deleted for good.
    struct RunEnd
    {
        FrmBackup* f;
        QString& work;
        ~RunEnd()
        {
            f->lblStatus[1]->setCaption({});
            f->lblStatus[1]->setVisible(false);
            f->ProgressBar2[1]->setVisible(false);
            f->ProgressBar1->setValue(0);
            f->ProgressBar1->setVisible(false);
            f->Frame1->setEnabled(true);
            f->setRestoreInputsEnabled(true);
            f->CmdExit->setCaption(f->msg(QStringLiteral("خروج")));
            f->CmdExit->setEnabled(true);
            f->vBackupCnn.reset();
            if (!work.isEmpty()) QFile::remove(work);
            f->m_runActive = false;
        }
    } runEnd{this, workCopy};

    // The count of selected files is the denominator for overall progress, as in the backup run.
    const int count = lstFiles[1]->selCount();
    if (count == 0) {
        msgBox(msg(QStringLiteral("يجب تحديد الملفات المطلوب استرجاعها")), vbInformation + rtl());
        return;
    }
    vStopRequested = false;
    Frame1->setEnabled(false);
    // The restore tab's choices stay as they are until the run ends: another container opened,
    // the listing emptied or the tab refreshed mid-run would end the run early or mix listings.
    setRestoreInputsEnabled(false);
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    lblStatus[1]->setVisible(true);
    ProgressBar2[1]->setVisible(true);
    focus(CmdExit);
    // The container is the one selected in the list now, which is not necessarily the one whose
    // listing is shown.
    const int chosen = FileRestore->listIndex();
    common::removeStaleWorkCopies();
    workCopy = common::GetTempFile();
    const auto workHold = common::holdWorkCopy(workCopy);
    ZlibTool1.Failure = backup::ZlibFailure::None;
    if (chosen < 0 || workCopy.isEmpty() ||
        !packOrUnpack(false, withSlash(txtRestoreFrom->text()) + FileRestore->list(chosen), workCopy)) {
        packFailureBox(QStringLiteral("حدث خطأ أثناء فك ضغط الملفات"));
        return;
    }
    int k = 0;
    for (int i = 0; i < lstFiles[1]->listCount(); ++i) {
        if (!lstFiles[1]->selected(i)) continue;
        ++k;
        // The second of four selected files sets the bar to 50.
        ProgressBar1->setValue(double(k * 100 / count));
        ExtractFile(workCopy, txtFilesPath->text(), lstFileName[1]->list(i),
                    lstFileName[1]->itemData(i) == 1);
        letEventsThrough();
        // A Stop takes effect between files; RunEnd then restores the controls.
        if (vStopRequested) return;
    }
}

void ShowBackup(common::LibraryContext& ctx, bool AutoBAckup)
{
    FrmBackup frm(ctx);
    // The mode is set before the window is shown, so onActivate already sees it and starts the
    // run.
    frm.vAutoBackup = AutoBAckup;
    frm.showModal();
}

} // namespace tools
