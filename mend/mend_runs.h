// TallexMend's runs over data files: the start (Form_Load), the upgrade of one file
// (UpgradeFile), the compaction (CompactFile), the archive marking and the move of the archive
// folder's files into the data folder.
//
// A file is held exclusively from its compaction to the end of its upgrade (in the archive move,
// to the end of its marking and move), so no other process opens it in between; the program's
// own connections open under that hold. Under that hold, before the first change, the engine's
// full check reads the file: a damaged one is told and left byte for byte as it is.
#pragma once

#include "mend/quantities.h"
#include "mend/start_plan.h"
#include "platform/core/error.h"
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {
class FileInUseLock;
}

namespace mend {

// The settings the runs read (never write).
inline constexpr char kSettingsApp[] = "QUORVEX\\TALLEX2";
// The in-use wording of the boxes.
inline constexpr char kInUseText[] = "الملف قيد الإستخدام من قبل مستخدم آخر";

// What the runs draw on: Form1 in the program, a recorder in tests.
class MendWindow
{
public:
    virtual ~MendWindow() = default;
    virtual void showWindow() {}
    virtual void setCaption(const QString&) {}
    // The width of the progress bar's filled part, in twips (0 to 6000).
    virtual void setProgress(int) {}
    // The file list of the folder in hand.
    virtual void listFiles(const QStringList&) {}
    virtual void processEvents() {}
    virtual bool stopRequested() const { return false; }
};

// Thrown to end the program at once (a stop request, read after a file).
struct EndProgram
{
};

// Fix(i / n * 6000): the share of n files done before file i, in twips.
int progressTwips(int i, int n);

class MendRuns
{
public:
    explicit MendRuns(MendWindow& window, QString commandLine = {});
    virtual ~MendRuns();
    MendRuns(const MendRuns&) = delete;
    MendRuns& operator=(const MendRuns&) = delete;

    // The start: runs what the plan asks for and answers the program's exit code.
    int start(const StartPlan& plan);

    virtual void ScanFiles();
    virtual void Copy_Files_From_Archive();
    virtual void CompactFile(const QString& path);
    virtual void UpgradeFile(const QString& path);
    virtual bool Add_ArchiveMode_To_File(const QString& path);
    virtual int ConvertQuantities(const QString& path);

    // The folder mode: every "*.MDB" file of the folder, compacted unless told otherwise.
    void runFolder(const QString& folder, bool compact);

    // An unattended run shows no window and waits on no box: what a box would say goes to the
    // standard error, a question takes the answer that changes nothing more (Cancel, No, ignore),
    // and the run goes on with its next file. start() then answers non-zero when anything was
    // skipped so.
    void setUnattended(bool unattended) { m_unattended = unattended; }
    bool unattended() const { return m_unattended; }
    int skipped() const { return m_skipped; }
    // The plain text report of a file's repeated invoice numbers, beside the file.
    static QString repeatedNumbersReportPath(const QString& dataFile);

    // True when the run found path damaged: the file is left as it is, neither compacted, nor
    // upgraded, marked or moved, and the user was told once (kDamagedText).
    bool damaged(const QString& path) const { return m_damaged.contains(path); }

    // Lets go of the file held since its compaction or upgrade (if any).
    void releaseHold();
    bool holds(const QString& path) const;

    // The replace dialog: answers "1", "2" (with `name` the name to copy under), "3" or "" for a
    // clash of the archive file `existing`. Shows frmReplaceFile unless set.
    std::function<QString(const QString& existing, QString& name)> askReplace;
    // The quantity conversion's options (the pauses).
    ConversionOptions conversion;
    // The application name of the settings.
    QString settingsApp = QString::fromUtf8(kSettingsApp);

    // "*.MDB" files of a folder, letter case ignored, in name order.
    static QStringList listDataFiles(const QString& folder);
    // A folder and a file name joined with exactly one "/".
    static QString joinPath(const QString& folder, const QString& name);
    // The name of folder's file that equals name without regard to case ("" when none).
    static QString findNoCase(const QString& folder, const QString& name);
    // "Archive_<k>_<name>" with the smallest k from 1 that names no file of the folder.
    static QString proposeArchiveName(const QString& folder, const QString& name);
    // A plain file name: not empty, no "/", not "." or "..".
    static bool isPlainFileName(const QString& name);

protected:
    MendWindow& window() { return m_window; }
    const QString& commandLine() const { return m_commandLine; }

private:
    // The run's boxes. Unattended: the text to the standard error and the given answer, counted
    // as a skip when skips is true.
    int box(const QString& text, int buttons, int unattendedAnswer, bool skips);
    // The error box of the upgrade and the marking: the path, "Err:" and the number, the
    // description; Retry and Cancel. True for Retry; unattended a skip. A failure that says the
    // file is damaged offers no Retry: the file is reported damaged (reportDamaged) instead.
    bool retry(const QString& path, const platform::Error& error);
    // Tells the user, once per file, that path is damaged and left as it is; unattended a skip.
    void reportDamaged(const QString& path);
    void reportRepeatedNumbers(const QString& path, const QStringList& numbers);
    bool ensureHold(const QString& path);
    // A file that is no company data file (empty, not a database, another program's database) is
    // told as such and left as it is: true when it was refused. A file that cannot be read is
    // left to the compaction and the upgrade, which tell why.
    bool refusedAsNoCompanyFile(const QString& path);
    void scanFolder(const QString& folder);
    void moveIntoDataFolder(const QString& source, const QString& dataFolder, const QString& name);
    bool moveOnce(const QString& source, const QString& dataFolder, const QString& name, QString& about);

    MendWindow& m_window;
    QString m_commandLine;
    std::unique_ptr<platform::FileInUseLock> m_hold;
    QString m_holdPath;
    bool m_keepHold = false;     // the archive move keeps the hold past the upgrade
    bool m_stepProgress = false; // the bar follows the steps of the one file
    bool m_unattended = false;
    int m_skipped = 0;
    QSet<QString> m_damaged; // files of this run found damaged
};


} // namespace mend
