// FrmOptions: the controls that act at once (background preview, backup folder, logo, margins,
// sub-dialogs, quantity conversion, customer display, importer, sound file).
#include "common/data_helpers.h"
#include "common/language.h"
#include "common/system_services.h"
#include "platform/core/error.h"
#include "platform/sys/process.h"
#include "platform/ui/message_box.h"
#include "platform/ui/twips.h"
#include "tools/options/FrmDueDate.h"
#include "tools/options/FrmMargin.h"
#include "tools/options/FrmOptions.h"
#include "tools/options/frmCashierStup.h"
#include "tools/options/frmCustmPrice.h"
#include "tools/options/importer_entry.h"
#include "tools/options/options_model.h"
#include "tools/tools_context.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace tools::options {

namespace ui = platform::ui;

// Entries 0 and 1 name no picture file; from the third entry on, the entry's text is a file name
// under the program's BG/ folder, so an entry "x.jpg" reads appPath + "BG/x.jpg".
void FrmOptions::showBackground(bool dropDown)
{
    const int i = CboBackGrd->listIndex();
    try {
        if (i >= 2) {
            const QPixmap pic(m_ctx.appPath + QStringLiteral("BG/") + CboBackGrd->list(i));
            // While the list is dropped down the preview panel is shown and only a readable
            // picture replaces the current one, so passing over an unreadable entry keeps the last
            // preview; after the choice the picture is set as read, and a null one clears it.
            if (dropDown) {
                Picture1->setVisible(true);
                if (!pic.isNull()) ImgBK->setPicture(pic);
            } else {
                ImgBK->setPicture(pic);
            }
        } else if (!dropDown) {
            // The first two entries clear the preview only once chosen, not while the list is
            // open.
            ImgBK->setPicture({});
        }
    } catch (const std::exception&) {
        // The preview is only a help: a picture that cannot be read leaves it as it is.
    }
}

void FrmOptions::chooseBackupFolder()
{
    QString chosen = common::BrowseFolders(txtBackupPath, langMsg(QStringLiteral("موقع النسخ الإحتياطي")),
                                           this, tools::folderChooser());
    // An empty answer, or one of a single character, counts as cancelled and leaves both the box
    // and the stored setting unchanged.
    if (chosen.size() <= 1) return;
    // The stored folder always ends in a slash, so "D:/Backup" is kept as "D:/Backup/".
    if (!chosen.endsWith(QLatin1Char('/'))) chosen += QLatin1Char('/');
    txtBackupPath->setText(chosen);
    // Written to the settings at once, not with the other options on OK.
    OptionSettings(m_ctx).setValue(QStringLiteral("BackUpTo"), chosen);
}

void FrmOptions::loadLogo()
{
    QString folder = m_ctx.appPath;
    // Trailing slashes are stripped but a lone "/" is kept, so "/opt/app//" becomes "/opt/app".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString file = fileChooser()(
        QStringLiteral("All picture Files|*.bmp;*.gif;*.jpg|Bitmaps|*.bmp|GIF Image|*.gif|MPEG Images|*.JPG"),
        folder, {});
    if (file.isEmpty()) return;
    const QPixmap loaded(file);
    // A file that cannot be decoded leaves both picture boxes as they were.
    if (loaded.isNull()) return;
    PicTmpLogo->setPicture(loaded);
    // Painted onto the logo box, stretched to its size.
    const QSize size(qMax(1, int(ui::twipsToPixels(PicLogo->width()))),
                     qMax(1, int(ui::twipsToPixels(PicLogo->height()))));
    // The box's width and height are in twips; each is converted to pixels and floored at 1, so a
    // zero-sized box still gives a valid 1x1 pixmap.
    QPixmap painted(size);
    // The white fill shows under any transparent parts of the picture.
    painted.fill(Qt::white);
    QPainter p(&painted);
    p.drawPixmap(QRect(QPoint(0, 0), size), loaded);
    // The painter is ended before the pixmap is handed to PicLogo.
    p.end();
    PicLogo->setPicture(painted);
}

void FrmOptions::deleteLogo()
{
    // The default button is No, so pressing Enter does not delete.
    if (ui::msgBox(langMsg(QStringLiteral("هل تريد بالتأكيد حذف الشعار نهائياً؟")),
                   ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2 + common::MsgRtlFlags(m_ctx)) !=
        ui::vbYes)
        return;
    PicLogo->setPicture({});
    QString mode = QStringLiteral("DEL");
    // Both Logo1 and LogoTMP are removed immediately, without waiting for OK.
    common::LogoPicture(m_ctx, mode, PicLogo, {}, QStringLiteral("Logo1"));
    // The mode is set to DEL again so the second call does not depend on what the first left in
    // it.
    mode = QStringLiteral("DEL");
    common::LogoPicture(m_ctx, mode, PicLogo, {}, QStringLiteral("LogoTMP"));
}

void FrmOptions::editMargins(int i)
{
    // i picks both the settings key suffix and the printer frame whose caption is added to the
    // margin dialog's title.
    const QString k = MarginSuffixes[i];
    const OptionSettings s(m_ctx);
    PageSetup page = readPageSetup(s, k);
    FrmMargin margins(m_ctx);
    margins.load();
    margins.txtMarginLeft->setText(page.left);
    margins.txtMarginTop->setText(page.top);
    margins.txtMarginBottom->setText(page.bottom);
    margins.Option1[page.landscape ? 1 : 0]->setValue(true);
    // Setting the option and firing its click lets the margin dialog react as if the user had
    // picked the orientation.
    margins.Option1[page.landscape ? 1 : 0]->fireClick();
    margins.setCaption(margins.caption() + QStringLiteral(" - ") + FramePrinters[i]->caption());
    margins.cboSize->setListIndex(page.paper);
    margins.showModal();
    // Only a dialog closed with tag OK writes back; landscape is stored as "first option not set".
    if (margins.tag() == QLatin1String("OK")) {
        page.left = margins.txtMarginLeft->text();
        page.top = margins.txtMarginTop->text();
        page.bottom = margins.txtMarginBottom->text();
        page.landscape = !margins.Option1[0]->value();
        page.paper = margins.cboSize->listIndex();
        savePageSetup(s, k, page);
    }
    margins.unload();
}

void FrmOptions::editDueDates()
{
    {
        // The inner scope destroys the terms editor before the combo is refilled.
        FrmDueDate terms(m_ctx);
        terms.showModal();
        terms.unload();
    }
    // Refilled so terms added, renamed or removed in the editor appear; the name column follows
    // the current language.
    common::FillCombo(m_ctx, CboDueDate, QStringLiteral("DueDate"),
                      common::GetLanguage(m_ctx) + QStringLiteral("Name"), QStringLiteral("ID"), 0);
}

void FrmOptions::convertQuantities()
{
    if (ui::msgBox(
            langMsg(QStringLiteral("سيتم إجراء تغييرات على قواعد البيانات ولن يمكنك التراجع بعد ذلك")) +
                QStringLiteral("\r\n") + langMsg(QStringLiteral("هل تريد الاستمرار؟")),
            ui::vbYesNo + ui::vbCritical + ui::vbDefaultButton2 + common::MsgRtlFlags(m_ctx)) != ui::vbYes)
        return;
    const QString dataFile = OptionSettings(m_ctx).value(QStringLiteral("DataBaseFile"));
    // The form is disabled while the external programs run; events are still processed, so it
    // repaints but takes no input.
    setEnabled(false);
    // Each program gets its arguments as a list: no shell, and a path with blanks stays one argument.
    QString failure;
    // findProgram answers empty when no program is found, and that is reported as a failure to
    // start.
    const QString mend = platform::findProgram(m_ctx.appPath + QStringLiteral("TallexMend"));
    if (mend.isEmpty()) {
        failure = langMsg(QStringLiteral("تعذر تشغيل برنامج الصيانة"));
    } else {
        try {
            const int code = platform::runAndWait(mend, {QStringLiteral("/CONVERTQTY:") + dataFile},
                                                  platform::WaitMode::ProcessEvents, m_ctx.appPath);
            // A non-zero exit code is reported together with its number.
            if (code != 0)
                failure = langMsg(QStringLiteral("انتهى برنامج الصيانة برمز خطأ")) + QStringLiteral(" ") +
                          QString::number(code);
        } catch (const std::exception&) {
            failure = langMsg(QStringLiteral("تعذر تشغيل برنامج الصيانة"));
        }
    }
    // The second program runs whether or not the conversion failed, and its own failures are
    // ignored.
    const QString sheets = platform::findProgram(m_ctx.appPath + QStringLiteral("TallexSheets"));
    if (!sheets.isEmpty()) {
        try {
            platform::runAndWait(sheets, {}, platform::WaitMode::ProcessEvents, m_ctx.appPath);
        } catch (const std::exception&) {
            // The report program is only offered after the conversion; its absence changes nothing.
        }
    }
    // The form is enabled again before any failure message is shown.
    setEnabled(true);
    if (!failure.isEmpty()) ui::msgBox(failure, ui::vbCritical + common::MsgRtlFlags(m_ctx));
    // Disabled once the quantities read as double-precision numbers.
    try {
        CmdConvertQtyType->setEnabled(quantityNeedsConversion());
    } catch (const std::exception&) {
        // If the check itself throws, the button stays disabled.
        CmdConvertQtyType->setEnabled(false);
    }
}

void FrmOptions::startCustomerDisplay()
{
    int32_t type = 0;
    // The program's path is read from HKEY_LOCAL_MACHINE under the key appPathsKey builds; an
    // empty answer means it was not found.
    const QString path =
        common::GetRegEntry(QStringLiteral("HKEY_LOCAL_MACHINE"),
                            platform::appPathsKey(QStringLiteral("TallexPole.exe")), {}, type);
    if (path.isEmpty()) {
        ui::msgBox(langMsg(QStringLiteral("لم يتم العثور على برنامج (شاشة الزبون)")),
                   ui::vbCritical + common::MsgRtlFlags(m_ctx));
        return;
    }
    // The only argument is "/" plus the language; a launch failure is shown as error 53 with the
    // path.
    if (!platform::startDetached(path, {QStringLiteral("/") + common::GetLanguage(m_ctx)})) {
        const platform::Error e(53, QStringLiteral("File not found: ") + path);
        ui::msgBox(QString::number(e.number()) + QStringLiteral("\r\n") + e.description(), ui::vbCritical);
    }
}

void FrmOptions::startImport()
{
    const ImportStart r = startImporter(m_ctx);
    // Every result other than Done gives the same message.
    if (r != ImportStart::Done)
        ui::msgBox(langMsg(QStringLiteral("لم يتم العثور على برنامج الاستيراد")),
                   ui::vbCritical + common::MsgRtlFlags(m_ctx));
}

void FrmOptions::chooseSoundFile()
{
    const QString current = txtSaveWave->text();
    // The current path is split at its last slash, so "C:/snd/ring.wav" opens in "C:/snd" with
    // name "ring.wav"; text with no slash becomes the name alone.
    const int p = int(current.lastIndexOf(QLatin1Char('/')));
    const QString folder = p >= 0 ? current.left(p) : QString();
    const QString name = p >= 0 ? current.mid(p + 1) : current;
    const QString chosen = fileChooser()(QStringLiteral("Wave Files|*.Wav"), folder, name);
    // Cancelling the chooser keeps the current text.
    if (!chosen.isEmpty()) txtSaveWave->setText(chosen);
}

void FrmOptions::wireActions()
{
    CmdLoadLogo->onClick = [this] { loadLogo(); };
    CmdDelLogo->onClick = [this] { deleteLogo(); };
    CmdSaveLogo->onClick = [this] { SaveLogo(); };
    // Each sub-dialog lives only for the click: created, shown modally, then unloaded.
    CmdCashierSetup->onClick = [this] {
        frmCashierStup setup(m_ctx);
        setup.showModal();
        setup.unload();
    };
    CmdHidePrice->onClick = [this] {
        frmCustmPrice keys(m_ctx);
        keys.showModal();
        keys.unload();
    };
    CmdConvertQtyType->onClick = [this] { convertQuantities(); };
    CmdCustmrSCR->onClick = [this] { startCustomerDisplay(); };
    // Both import buttons start the same importer.
    CmdImport[0]->onClick = [this] { startImport(); };
    CmdImport[1]->onClick = [this] { startImport(); };
}

} // namespace tools::options
