// The opening and closing of an older edition's file, one handler per importer window.
//
// The stock importer opens the stock edition's data file ("TALLEX001.MDB"); the accounts importer
// opens a year file of the accounting edition's folder. Either way the user's file is only read: it
// is converted into a work copy in the window's private folder, and the window reads and deletes
// in that copy only. The handler keeps the state the window's controls show (the open button's
// caption, the old branch list and its choice, and the buttons that depend on an open file) in a
// small struct; the window puts it on its controls and answers the branch choice through a hook.
//
// Every step of an opening or closing that fails shows "Err:", the number, a line feed and the
// description with Abort, Retry and Ignore: Abort ends where it failed, Retry runs the step again,
// Ignore goes on with the next step. A failed conversion cannot be ignored: there is nothing else
// to read, so Ignore ends the opening as Abort does.
#pragma once

#include "import/jet/jet_conversion.h"
#include "import/jet/old_branches.h"
#include "import/jet/work_copy.h"
#include "platform/data/connection.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace import::jet {

class FrmConvertOld;

// What the importer window's controls show.
struct OldFileState
{
    QString openCaption;            // CmdOpenOldDB: the translated "فتح" or "اغلاق"
    bool filterEnabled = false;     // CmdFilter (stock importer)
    bool file1Enabled = true;       // File1 (accounts importer)
    bool importGaidEnabled = false; // CmdImportGaid (accounts importer)
    QList<OldBranch> branches;      // CboOldBranch's entries, in list order
    int chosenBranch = -1;          // the chosen entry, -1 for none
};

class OldFileHandler
{
public:
    enum class Edition { Stock, Accounting };

    struct Hooks
    {
        // The importer's translation of a text (its GetLangMsg); the text itself when unset.
        std::function<QString(const QString&)> translate;
        // The importer's message-box reading flags (its MsgRtlFlags); 0 when unset.
        std::function<int32_t()> msgRtlFlags;
        // The old branch choice changed (entry index, -1 when the choice was cleared).
        std::function<void(int index)> branchChosen;
        // Closes the window's record set over the work copy, when it has one open.
        std::function<void()> closeNewRs;
        // Right-to-left layout of the progress window.
        bool rightToLeft = true;
        // The importer's settings name: the reader's silence allowed ("Import", "JetReaderTimeout")
        // is read under it; the default when empty.
        QString settingsAppName;
    };

    // folderParent: where the private folder is made (the temporary folder when empty).
    // productFolder: the stock importer's default file is "TALLEX001.MDB" there.
    OldFileHandler(Edition edition, Hooks hooks, const QString& productFolder = {},
                   const QString& folderParent = {});
    // The window closes: an open file is closed, then the private folder goes with everything in it.
    ~OldFileHandler();
    OldFileHandler(const OldFileHandler&) = delete;
    OldFileHandler& operator=(const OldFileHandler&) = delete;

    Edition edition() const { return m_edition; }
    const OldFileState& state() const { return m_state; }
    // Open exactly when the button reads the translated "اغلاق".
    bool isOpen() const;

    // The stock importer's txtOldDBFile: the full path of the old file.
    const QString& oldDbFile() const { return m_oldDbFile; }
    void setOldDbFile(const QString& path);

    // The accounts importer's File1: the folder it lists, its "*.mdb" files (any case) and the chosen one.
    const QString& file1Folder() const { return m_file1Folder; }
    void setFile1Folder(const QString& folder);
    QStringList file1Files() const;
    const QString& file1Chosen() const { return m_file1Chosen; }
    void setFile1Chosen(const QString& fileName);

    // CmdOpenOldDB clicked: opens while the file is closed, closes while it is open.
    void cmdOpenOldDbClick();
    // The stock importer's file search found folder (WinSeek's tag): closes an open file, points
    // txtOldDBFile at the folder's "TALLEX001.MDB" and opens it. A tag of at most one character
    // does nothing. The accounts importer's search only sets File1's folder (setFile1Folder).
    void openFoundFolder(const QString& folder);

    // An opening, closing or file search is under way. Its conversion keeps the window's events
    // going, so the window may be closed meanwhile: the handler must not be dropped then.
    bool busy() const { return m_busy > 0; }
    // The window closes while busy: the conversion under way is ended (its reader and partial
    // copy with it) and the opening stops at its next step. The window drops the handler once
    // the call under way has returned (busy() is false).
    void abandon();

    // The work copy while the file is open (OldDb), else null.
    const std::shared_ptr<platform::Connection>& oldDb() const { return m_oldDb; }
    QString workCopyPath() const;
    const QString& privateFolder() const;

    // The conversion's options (reader program, code page, timeout); tests shorten and replace them.
    JetConversion::Options& conversionOptions() { return m_options; }
    // The progress window, while a conversion runs and after (for a cancel from a test).
    FrmConvertOld* progressWindow() const { return m_progress.get(); }

private:
    enum class StepEnd { Next, Stop };
    // Runs one step under the failure box; answers Stop when the opening or closing ends there.
    StepEnd step(const std::function<void()>& body, bool ignoreEnds = false);
    int rtlFlags() const;
    QString tr(const QString& text) const;
    void chooseBranch(int index);

    void openStock();
    void openAccounting();
    void close();
    // Converts source into the work copy of that name; "" when the user cancelled.
    QString convert(const QString& source, const QStringList& tables, const QString& name);

    Edition m_edition;
    Hooks m_hooks;
    JetConversion::Options m_options;
    std::unique_ptr<WorkCopyFolder> m_folder;
    int m_busy = 0;
    bool m_abandoned = false;
    std::unique_ptr<FrmConvertOld> m_progress;
    std::shared_ptr<platform::Connection> m_oldDb;
    OldFileState m_state;
    QString m_oldDbFile;
    QString m_file1Folder;
    QString m_file1Chosen;
};

// The failure box's text: "Err:", the number, a line feed and the description.
QString oldFileErrorText(int number, const QString& description);

} // namespace import::jet
