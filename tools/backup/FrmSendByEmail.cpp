// FrmSendByEmail: the one-file package for sending by mail.
#include "tools/backup/FrmSendByEmail.h"

#include "common/form_setup.h"
#include "common/language.h"
#include "common/system_services.h"
#include "platform/data/file_lock.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/ui/message_box.h"
#include "tools/tools_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tools {

using namespace platform::ui;

namespace {

// Appends a slash only when the path lacks one, so "/home/u" becomes "/home/u/" and "/home/u/"
// stays as it is. An empty path becomes "/".
QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

} // namespace

// Only the progress frame starts visible. The result frame and the exit button appear after a
// successful run. txtBackupTo, CmdStartBackup and lblFile are never shown: they carry the target
// folder, the run trigger and the file name.
FrmSendByEmail::FrmSendByEmail(common::LibraryContext& ctx, QWidget* parent)
    : Form(QStringLiteral("FrmSendByEmail"), parent), m_ctx(ctx)
{
    setClientSize(7155, 1305);
    setCaption(QStringLiteral("إعداد الملف لإرساله بالبريد"));
    setRightToLeft(true);

    Frame2 = add<Frame>(QStringLiteral("Frame2"));
    Frame2->move(120, 60, 6915, 1125);
    Frame2->setRightToLeft(true);
    const Container f2(Frame2);
    ProgressBar2 = add<ProgressBar>(QStringLiteral("ProgressBar2"), f2);
    ProgressBar2->move(180, 300, 6555, 255);
    lblZIP = add<Label>(QStringLiteral("lblZIP"), f2);
    lblZIP->move(180, 660, 6555, 285);
    lblZIP->setCaption(QStringLiteral("جاري ضغط الملفات..."));
    lblZIP->setRightToLeft(true);
    lblZIP->setAlignment(2);
    lblZIP->setVisible(false);

    Frame1 = add<Frame>(QStringLiteral("Frame1"));
    Frame1->move(1440, 60, 5595, 1125);
    Frame1->setRightToLeft(true);
    const Container f1(Frame1);
    const QString captions[3] = {QStringLiteral("اسم الملف"), QStringLiteral("نوعه"),
                                 QStringLiteral("الموقع")};
    // Builds three rows of label and locked box, each row 330 units below the one before. For row
    // 2 the label sits at y 780 and its box at 760, 20 units higher than the label.
    for (int i = 0; i < 3; ++i) {
        Label1[i] = addItem<Label>(QStringLiteral("Label1"), i, f1);
        Label1[i]->move(4320, 120 + i * 330, 1155, 285);
        Label1[i]->setCaption(captions[i]);
        Label1[i]->setRightToLeft(true);
        Label1[i]->setAlignment(1);
        Text1[i] = addItem<TextBox>(QStringLiteral("Text1"), i, f1);
        Text1[i]->move(120, 100 + i * 330, 4140, 300);
        Text1[i]->setLocked(true);
        Text1[i]->setRightToLeft(false); // names and paths read left to right
    }
    Frame1->setVisible(false);

    CmdExit = add<CommandButton>(QStringLiteral("CmdExit"));
    CmdExit->move(120, 420, 1200, 405);
    CmdExit->setCaption(QStringLiteral("خروج"));
    CmdExit->setRightToLeft(true);
    CmdExit->setCancel(true);
    CmdExit->setVisible(false);

    txtBackupTo = add<TextBox>(QStringLiteral("txtBackupTo"));
    txtBackupTo->setVisible(false);
    CmdStartBackup = add<CommandButton>(QStringLiteral("CmdStartBackup"));
    CmdStartBackup->setCaption(QStringLiteral("بدء النسخ"));
    CmdStartBackup->setVisible(false);
    lblFile = add<Label>(QStringLiteral("lblFile"));
    lblFile->setVisible(false);

    CmdExit->onClick = [this] { unload(); };
    CmdStartBackup->onClick = [this] { run(); };
}

FrmSendByEmail::~FrmSendByEmail() = default;

// Translates through the language database. If the lookup throws platform::Error, the Arabic text
// comes back unchanged, so a box still shows a message.
QString FrmSendByEmail::msg(const QString& text) const
{
    try {
        return common::GetLangMsg(m_ctx, text);
    } catch (const platform::Error&) {
        return text;
    }
}

// The context's right-to-left flags as an int, so they can be added to the style flags passed to
// msgBox.
int FrmSendByEmail::rtl() const
{
    return int(common::MsgRtlFlags(m_ctx));
}

// Uppercases first, so ".mdb" in any case matches the removal. remove() drops every ".MDB", not
// only the last one: "a.mdb.mdb" gives "A.VQZ".
QString FrmSendByEmail::packageName(const QString& file)
{
    QString name = file.toUpper() + backup::ContainerExt;
    return name.remove(QStringLiteral(".MDB"));
}

void FrmSendByEmail::onLoad()
{
    common::SetUpForm(m_ctx, this);
    // The chooser starts in the user's own folder.
    txtBackupTo->setText(withSlash(QDir::homePath()));
}

// m_ran makes the run start only on the first activation. A later activation, for example after a
// message box closes, does not start a second run.
void FrmSendByEmail::onActivate()
{
    if (m_ran) return;
    m_ran = true;
    CmdStartBackup->fireClick();
}

// Returns false when the source is not a regular file. The connection to W opens only on the first
// call. A missing or empty W is first replaced by a copy of the template from appPath, made owner
// read and write so the copy can be written whatever the template's permissions. Any
// platform::Error while opening gives false.
bool FrmSendByEmail::StorePackageFile(const QString& W, const QString& vFolder, const QString& vFileName,
                                      bool vIsArchive)
{
    const QString P = withSlash(vFolder) + vFileName;
    if (!QFileInfo(P).isFile()) return false;
    try {
        if (!vPackageCnn) {
            if (!QFileInfo::exists(W) || QFileInfo(W).size() == 0) {
                QFile::remove(W);
                if (!QFile::copy(m_ctx.appPath + backup::TemplateName, W)) return false;
                QFile::setPermissions(W, QFile::ReadOwner | QFile::WriteOwner);
            }
            vPackageCnn = backup::openWorkingCopy(W);
        }
    } catch (const platform::Error&) {
        return false;
    }
    // The percent callback feeds ProgressBar2. The events callback lets the window repaint and
    // take input while blocks are stored.
    backup::StoreProgress progress;
    progress.percent = [this](int percent) { ProgressBar2->setValue(percent); };
    progress.events = [] { QCoreApplication::processEvents(); };
    const backup::StoreResult r = backup::storeFileData(*vPackageCnn, P, vFileName, vIsArchive, progress);
    // Only Added or Replaced count as success. Any other result returns false before the container
    // info is written.
    if (r != backup::StoreResult::Added && r != backup::StoreResult::Replaced) return false;
    try {
        // Writes an empty password, so the package opens without one. The recorded folder is
        // vFilePath.
        backup::writeContainerInfo(*vPackageCnn, QString(), vFilePath);
    } catch (const platform::Error&) {
        return false;
    }
    return true;
}

void FrmSendByEmail::run()
{
    const QString chosen =
        common::BrowseFolders(txtBackupTo, msg(QStringLiteral("حفظ الملف في:")), this, folderChooser());
    // An answer of zero or one character counts as a cancel, and the exit button's click unloads
    // the window.
    if (chosen.size() <= 1) {
        CmdExit->fireClick();
        return;
    }
    txtBackupTo->setText(withSlash(chosen));
    // Drops any connection left from an earlier call, so StorePackageFile opens this run's working
    // copy.
    vPackageCnn.reset();
    vPackageName = packageName(vFile);
    ProgressBar2->setValue(0);
    ProgressBar2->setVisible(true);
    lblZIP->setVisible(false);
    // The working copy holds the data file unencrypted: deleted for good on every way out.
    QString W = common::GetTempFile();
    struct DropWork
    {
        QString& w;
        ~DropWork()
        {
            if (!w.isEmpty()) QFile::remove(w);
        }
    } dropWork{W};
    // Declared after dropWork, so this hold is destroyed first: the working copy is released
    // before DropWork deletes it.
    const auto workHold = common::holdWorkCopy(W);
    bool stored = false;
    // An empty W, meaning no temporary file was obtained, skips storing, so stored stays false.
    if (!W.isEmpty() && StorePackageFile(W, vFilePath, vFile, vIsFileArchive)) {
        QCoreApplication::processEvents();
        stored = true;
    }
    ProgressBar2->setValue(0);
    ProgressBar2->setVisible(false);
    // A failed store returns with the progress hidden and the window still open. DropWork removes
    // W.
    if (!stored) return;
    // Closes the connection so the working copy is not held open while it is compressed.
    vPackageCnn.reset();
    lblZIP->setVisible(true);
    // Disables the window for the compression and processes events so lblZIP is painted before the
    // blocking Compress call.
    setEnabled(false);
    QCoreApplication::processEvents();
    const QString package = txtBackupTo->text() + vPackageName;
    // Asks only when the package already exists. Any answer but Yes re-enables the window and
    // closes it without writing.
    if (QFileInfo::exists(package) &&
        msgBox(package + QLatin1Char('\n') + msg(QStringLiteral("الملف موجود مسبقا هل تريد استبداله؟")),
               vbYesNo + vbQuestion + rtl()) != vbYes) {
        setEnabled(true);
        CmdExit->fireClick();
        return;
    }
    // Written beside the package and renamed over it: an old package stays whole until then.
    ZlibTool1.InputFile = W;
    ZlibTool1.OutputFile = package;
    ZlibTool1.Compress();
    lblZIP->setVisible(false);
    // On failure the reason text is built with msg as translator, and the progress frame stays in
    // place. On success the boxes show the data file's own name, the type "VQZ" and the target
    // folder, and the result frame replaces the progress frame.
    if (ZlibTool1.Status != backup::StatusSuccess) {
        const QString why = backup::zlibFailureText(ZlibTool1, [this](const QString& t) { return msg(t); });
        msgBox(msg(QStringLiteral("حدث خطأ أثناء ضغط الملفات")) + QLatin1Char('\n') + why,
               vbCritical + rtl());
    } else {
        msgBox(msg(QStringLiteral("تم حفظ الملف بنجاح !")), vbInformation + rtl());
        Text1[0]->setText(vFile);
        Text1[1]->setText(QStringLiteral("VQZ"));
        Text1[2]->setText(txtBackupTo->text());
        Frame1->setVisible(true);
        Frame2->setVisible(false);
        CmdExit->setVisible(true);
    }
    setEnabled(true);
}

void ShowSendFileByEmail(common::LibraryContext& ctx, const QString& vFile, const QString& vFilePath,
                         bool vIsFileArchive)
{
    // The fields must be set before showModal, because the first activation starts run(), which
    // reads them.
    FrmSendByEmail frm(ctx);
    frm.vFile = vFile;
    frm.vFilePath = vFilePath;
    frm.vIsFileArchive = vIsFileArchive;
    frm.lblFile->setCaption(vFile);
    frm.showModal();
}

} // namespace tools
