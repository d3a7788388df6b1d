// System services shared by the libraries: temporary files, deleting files and folder trees,
// creating folder paths, the folder chooser, registry values, keyboard layouts, the default
// printer and the help topics of the windows.
#pragma once

#include "common/context.h"
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
namespace platform {
class FileInUseLock;
}
namespace platform::ui {
class Control;
}

namespace common {

// A new, empty file "QV~<hex>.tmp" in the user's temporary folder; "" when it cannot be made.
QString GetTempFile();

// Holds a work copy made by GetTempFile while it is in use (a shared in-use lock), so that the
// sweep below leaves it alone; nullptr when path is empty or the file is gone.
std::unique_ptr<platform::FileInUseLock> holdWorkCopy(const QString& path);
// Removes the work copies that killed runs left in the temporary folder (or `folder`): files of
// this user named as GetTempFile names them, holding a database, that no live process holds. An
// empty file is left alone: the host's own temporary file, or a copy just made whose run holds it
// before it writes a byte. Answers how many went.
int removeStaleWorkCopies(const QString& folder = {});

// Moves a file to the user's trash without asking. 0 when done, not 0 when it was not.
int32_t DelFile(const QString& vFile);

// Deletes a folder with everything in it. DirPath gets a trailing "/" while it works and loses it
// again when the folder is gone. Answers 0, or the number of the error that stopped it (76 for a
// folder that does not exist); what was deleted until then stays deleted.
int32_t Deltree(QString& DirPath);

// Creates every missing folder of a path; strDir comes back with a trailing "/". Answers whether
// the folder exists afterwards. A path longer than 255 characters is not walked.
bool CreateDir(QString& strDir);

// What shows the folder chooser: (owner, prompt, starting folder) -> chosen folder or "".
using FolderChooser = std::function<QString(QWidget* owner, const QString& prompt, const QString& start)>;
// The desktop's folder chooser (folders of the file system only).
FolderChooser systemFolderChooser();

// Qt's own file and folder pickers, laid out in the direction of the window they open over (owner,
// or the active window when none is named): over an Arabic window they read right to left. Each
// answers the chosen path, or "" when cancelled.
QString chooseFolder(QWidget* owner, const QString& prompt, const QString& start);
QString chooseFileToOpen(QWidget* owner, const QString& start, const QString& qtFilter);

// Lets the user choose a folder, starting at the text of szPathObj (its Text, or its Caption);
// "" when cancelled.
QString BrowseFolders(platform::ui::Control* szPathObj, const QString& szPrompt, QWidget* hWnd_Frm,
                      const FolderChooser& chooser = systemFolderChooser());

// One registry value as text. strKey is a hive name ("HKEY_CURRENT_USER", ...); any other name
// answers "" and leaves lngType alone. lngType receives the value's type (-1 after a failure,
// which is also shown in a message box).
QString GetRegEntry(const QString& strKey, const QString& strSubKeys, const QString& strValName,
                    int32_t& lngType);

// Activates a keyboard layout ("00000401") and answers whether it is active afterwards.
bool SetKbLayout(const QString& strLocaleId);

// Makes a printer the user's default; an empty name or a printer the print system does not know
// changes nothing.
void SetDefaultPrinter(const QString& vPrinterName);

// Help topics of the windows that answer F1.
namespace help_context {
constexpr int AccountTree = 132;    // account tree browser
constexpr int CostCentreTree = 132; // cost-centre tree browser
constexpr int BudgetSetup = 148;    // balance-sheet account selection
constexpr int Options = 101;        // options dialog
constexpr int LabelDesigner = 130;  // label designer
constexpr int PaymentTerms = 110;   // payment terms editor
} // namespace help_context

// The key code of F1, on which the windows open their help.
constexpr int HelpKeyCode = 112;

// Opens the product's help at a topic (the product folder comes from the library's context).
// Reports nothing.
void ShowHelp(const LibraryContext& ctx, QWidget* owner, int context);

} // namespace common
