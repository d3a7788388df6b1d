// System services shared by the libraries, over the platform's files, registry, keyboard
// layouts, printers and help.
#include "common/system_services.h"

#include "platform/core/error.h"
#include "platform/data/file_lock.h"
#include "platform/store/registry.h"
#include "platform/sys/file_ops.h"
#include "platform/sys/help.h"
#include "platform/sys/keyboard_layout.h"
#include "platform/sys/printers.h"
#include "platform/sys/temp_files.h"
#include "platform/ui/control.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"

#include <QDir>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <unistd.h>

namespace common {

namespace {
// Every path here is normalised with this separator: Deltree, CreateDir and BrowseFolders add it
// to the end of a path or drop it.
const QChar Sep = QLatin1Char('/');
// CreateDir builds folders only for a path of at most this many characters, trailing separator
// included. A longer path is only checked for being an existing folder, so 255 characters are
// created and 256 are just tested.
constexpr int MaxWalkedPath = 255;
// Deltree answers this number for an empty path or the root, without touching anything.
constexpr int ErrPathFileAccess = 75;
} // namespace

// Answers the new file's path, or empty when its creation throws anything at all.
QString GetTempFile()
{
    try {
        // With no usable temporary folder the platform raises path-not-found: the answer is "".
        return platform::createTempFile(QStringLiteral("QV~"));
    } catch (...) {
        return {};
    }
}

// The shared lock makes removeStaleWorkCopies' exclusive attempt fail for as long as the returned
// object lives. An empty path or a failing lock gives null, so the copy is then unprotected.
std::unique_ptr<platform::FileInUseLock> holdWorkCopy(const QString& path)
{
    if (path.isEmpty()) return nullptr;
    try {
        return platform::FileInUseLock::tryAcquire(path, platform::FileInUseLock::Mode::Shared);
    } catch (const platform::Error&) {
        return nullptr;
    }
}

// Answers the count of copies actually removed. Journals are removed too but are not counted.
int removeStaleWorkCopies(const QString& folder)
{
    const QString dir = folder.isEmpty() ? platform::tempFolder() : folder;
    if (dir.isEmpty()) return 0;
    // Matches names such as "QV~1A.tmp": one to four upper-case hex digits.
    static const QRegularExpression name(QStringLiteral("^QV~[0-9A-F]{1,4}\\.tmp$"));
    static const QByteArray header("SQLite format 3", 16);
    int removed = 0;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& fi : entries) {
        // Symbolic links and files owned by another user are never touched.
        if (!name.match(fi.fileName()).hasMatch() || fi.isSymLink() || fi.ownerId() != ::geteuid()) continue;
        const QString path = fi.absoluteFilePath();
        {
            QFile f(path);
            // A file that does not begin with these 16 bytes is not a work copy. The braces close
            // the file before the lock is tried.
            if (!f.open(QIODevice::ReadOnly) || f.read(header.size()) != header) continue;
        }
        try {
            // A run that is alive holds its copy; a killed one held nothing any more.
            const auto lock = platform::FileInUseLock::tryExclusive(path);
            // Null means a live run still holds the copy, so it stays.
            if (!lock) continue;
            // The journal goes under the same exclusive lock as its copy, before the copy itself.
            QFile::remove(path + QStringLiteral("-journal"));
            if (QFile::remove(path)) ++removed;
        } catch (const platform::Error&) {
            // Gone meanwhile, or not ours to remove.
        }
    }
    return removed;
}

// 0 when the file went to the trash; 1 when it did not, or when anything was thrown.
int32_t DelFile(const QString& vFile)
{
    try {
        return platform::moveToTrash(vFile) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

// The caller's string gains a trailing separator at once. Only on success is it given back without
// one, so "/tmp/a" becomes "/tmp/a/" and ends as "/tmp/a"; a failing code from removeTreeNoThrow
// is passed through with the separator kept.
int32_t Deltree(QString& DirPath)
{
    if (!DirPath.endsWith(Sep)) DirPath += Sep;
    QString folder = DirPath;
    folder.chop(1);
    // The root of the file system is never a folder this procedure may empty.
    if (folder.isEmpty() || QDir(folder).isRoot()) return ErrPathFileAccess;
    const int rc = platform::removeTreeNoThrow(folder);
    if (rc != 0) return rc;
    DirPath = folder;
    return 0;
}

// strDir keeps the trailing separator added here. The answer is false when anything throws.
bool CreateDir(QString& strDir)
{
    if (!strDir.endsWith(Sep)) strDir += Sep;
    try {
        if (strDir.size() <= MaxWalkedPath) return platform::createPath(strDir);
        return QFileInfo(strDir).isDir();
    } catch (...) {
        return false;
    }
}

// Wraps chooseFolder so that BrowseFolders can be handed another chooser in tests.
FolderChooser systemFolderChooser()
{
    return [](QWidget* owner, const QString& prompt, const QString& start) -> QString {
        // A test that forgot to answer the chooser must fail, not wait for a user.
        if (platform::ui::TestDriver::testMode()) {
            platform::ui::TestDriver::fail(
                QStringLiteral("BrowseFolders: folder chooser shown in test mode"));
            return {};
        }
        return chooseFolder(owner, prompt, start);
    };
}

namespace {

QString runPicker(QFileDialog& dialog, QWidget* owner)
{
    // The direction comes from the owner's window, else the active modal widget, else the active
    // window, else the application.
    QWidget* over = owner ? owner->window() : QApplication::activeModalWidget();
    if (!over) over = QApplication::activeWindow();
    // A dialog is a window of its own and would take the application's direction, not its owner's.
    dialog.setLayoutDirection(over ? over->layoutDirection() : QGuiApplication::layoutDirection());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    // The first selected path, or empty when there is none.
    return dialog.selectedFiles().value(0);
}

} // namespace

QString chooseFolder(QWidget* owner, const QString& prompt, const QString& start)
{
    QFileDialog dialog(owner, prompt, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return runPicker(dialog, owner);
}

QString chooseFileToOpen(QWidget* owner, const QString& start, const QString& qtFilter)
{
    QFileDialog dialog(owner, QString(), start, qtFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runPicker(dialog, owner);
}

// Starts from the control's text, else its caption, else empty. The chosen path is cut at its
// first NUL, so "/home/u/" starts as "/home/u" while "/" stays "/".
QString BrowseFolders(platform::ui::Control* szPathObj, const QString& szPrompt, QWidget* hWnd_Frm,
                      const FolderChooser& chooser)
{
    QString start;
    try {
        if (szPathObj)
            start = szPathObj->hasText()      ? szPathObj->text()
                    : szPathObj->hasCaption() ? szPathObj->caption()
                                              : QString();
    } catch (...) {
        start.clear();
    }
    // The chooser opens on a folder named without its trailing separator; the root keeps its own.
    if (start.size() > 1 && start.endsWith(Sep)) start.chop(1);
    // Without a chooser nothing is shown and the answer is empty.
    if (!chooser) return {};
    try {
        QString chosen = chooser(hWnd_Frm, szPrompt, start);
        const qsizetype nul = chosen.indexOf(QChar(0));
        if (nul >= 0) chosen.truncate(nul);
        return chosen;
    } catch (...) {
        return {};
    }
}

// An unknown hive, a missing key or a missing value answer empty and leave lngType as it was. A
// thrown error sets lngType to -1 and shows "number>  description" in a critical box.
QString GetRegEntry(const QString& strKey, const QString& strSubKeys, const QString& strValName,
                    int32_t& lngType)
{
    const std::optional<platform::Hive> hive = platform::hiveFromName(strKey);
    if (!hive) return {};
    try {
        if (!platform::Registry::keyExists(*hive, strSubKeys)) return {};
        const platform::RegValue value = platform::Registry::read(*hive, strSubKeys, strValName);
        if (!value.exists()) return {};
        lngType = int32_t(value.type);
        QString text = value.toText();
        // Only string values are cut at their first NUL; other types keep their full text.
        if (value.type == platform::RegType::String || value.type == platform::RegType::ExpandString) {
            const qsizetype nul = text.indexOf(QChar(0));
            if (nul >= 0) text.truncate(nul);
        }
        return text;
    } catch (const platform::Error& e) {
        lngType = -1;
        platform::ui::msgBox(QString::number(e.number()) + QStringLiteral(">  ") + e.description(),
                             platform::ui::vbCritical, QStringLiteral("GetRegEntry"));
    } catch (const std::exception& e) {
        lngType = -1;
        platform::ui::msgBox(QStringLiteral("0>  ") + QString::fromLocal8Bit(e.what()),
                             platform::ui::vbCritical, QStringLiteral("GetRegEntry"));
    }
    return {};
}

// The answer reads the active layout back after activation rather than trusting activate, and any
// exception gives false.
bool SetKbLayout(const QString& strLocaleId)
{
    try {
        // Identifiers are hex digits: "0000040c" names the same layout as "0000040C".
        if (platform::KeyboardLayouts::active().compare(strLocaleId, Qt::CaseInsensitive) == 0) return true;
        platform::KeyboardLayouts::activate(strLocaleId);
        return platform::KeyboardLayouts::active().compare(strLocaleId, Qt::CaseInsensitive) == 0;
    } catch (...) {
        return false;
    }
}

// An empty name changes nothing, and failures are passed over silently.
void SetDefaultPrinter(const QString& vPrinterName)
{
    if (vPrinterName.isEmpty()) return;
    try {
        platform::setDefaultPrinter(vPrinterName);
    } catch (...) {
    }
}

// owner is unused; the help opens from ctx.appPath, and any failure is passed over.
void ShowHelp(const LibraryContext& ctx, QWidget* owner, int context)
{
    Q_UNUSED(owner);
    try {
        platform::showHelp(ctx.appPath, context);
    } catch (...) {
    }
}

} // namespace common
