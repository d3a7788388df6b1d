// The year-end closing run without its window: the work copy, the new fiscal year, the closing of
// each branch inside one transaction on the work copy, and the switch to the new file at the end.
// The current file is only read until the very end, when its archive mark is the one change made to
// it, and only after the new file is complete in its place.
#pragma once

#include "platform/core/currency.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Connection;
class FileInUseLock;
} // namespace platform

namespace closing {

// One card's amounts for the carry-forward.
struct CardAmounts
{
    int fType = 0; // 0 balance sheet; above 0 trading and profit-and-loss
    platform::Currency StartDebit, StartCredit, BalanceDebit, BalanceCredit;
};

// The carry-forward rules for one card: the net of opening and movements becomes the new opening
// balance on its side, the movements are cleared, and trading and profit-and-loss cards start from
// nothing unless their balances are kept (the option box ticked).
CardAmounts carryForwardCard(const CardAmounts& card, bool keepTradingBalances);

// The share done of a long step, 0 to 100.
using ProgressFn = std::function<void(int percent)>;

// Removes a branch's documents from `cnn`: the twenty document tables by BranchID (their lines
// first, by the header's key, so that no line is left even in a file without cascades), the
// transfers the branch sent (with their lines), and empties the five work tables.
void DeleteBranchDocuments(int32_t branchId, const std::shared_ptr<platform::Connection>& cnn,
                           const ProgressFn& progress = {});
// The carry-forward of every card of the branch, on exact currency.
void CarryForwardBranch(int32_t branchId, bool keepTradingBalances,
                        const std::shared_ptr<platform::Connection>& cnn, const ProgressFn& progress = {},
                        const std::function<void(const QString& accNo)>& status = {});

// The new fiscal year into SysInfo of `cnn` (a row is added when there is none).
void WriteFiscalYear(const std::shared_ptr<platform::Connection>& cnn, const QString& start,
                     const QString& end);

// The questions the run asks and the page it waits on. The window answers them with its boxes;
// tests answer them from a script.
class ClosingQuestions
{
public:
    virtual ~ClosingQuestions() = default;
    // "لبدء إقفال السنة المالية ..." — false ends the run before anything is done.
    virtual bool confirmStart() = 0;
    // "توجد أرباح وخسائر للفرع ..." — true carries the result to the new year.
    virtual bool carryResult(const QString& branch, platform::Currency result) = 0;
    // The second question after No: true keeps the trading and profit-and-loss balances.
    virtual bool keepTradingBalances(const QString& branch) = 0;
    // The account page: the account number the result goes to, or nothing (Cancel_Balance).
    virtual std::optional<QString> placeResult(int32_t branchId, platform::Currency result) = 0;
    // "هل أنت متأكد ؟": 6 Yes (go on without the result), 7 No (decide again), 2 Cancel (stop).
    virtual int confirmDropped() = 0;
    // WriteFiscalYear failed: true tries again, false cancels the preparation.
    virtual bool retryFiscalYear(const QString& error) = 0;
};

struct ClosingBranch
{
    int32_t id = 0;
    QString name;
};

// The outcome of a closing, with the state a failure leaves.
enum class ClosingOutcome {
    Done,
    NotStarted,    // refused before the start, or the start question answered Cancel
    Cancelled,     // Cancel at "هل أنت متأكد ؟": the work copy is as prepared
    RunFailed,     // a write to the work copy failed: rolled back, the work copy is as prepared
    MoveFailed,    // the new file could not be put in place: the old file is current and unmarked
    Undone,        // the old file could not be marked (another program held it): the new file
                   // was removed again, the old file is current and unchanged
    MarkFailed,    // the new file is in place, the old file is not marked and still current
    RepointFailed, // the new file is in place and the old one marked; the data source was not moved
};

class ClosingRun
{
public:
    ClosingRun(std::shared_ptr<platform::Connection> company, QString dataFolder,
               ClosingQuestions& questions);
    ~ClosingRun();

    // The work copy: the current file is first held against other processes (refused as in use when
    // another process has it open) until the run ends or the copy is given up; then a consistent snapshot of
    // the current file written by its own connection into a new file of the data folder ("QV~…", owner only),
    // checked, opened as the work connection, with the new fiscal year written. False (the reason in error(),
    // the copy removed) on failure.
    bool PrepareWorkCopy(const QString& start, const QString& end);
    const QString& workCopyPath() const { return m_workPath; }
    std::shared_ptr<platform::Connection> workConnection() const { return m_work; }
    // Removes the work copy (Exit after the preparation).
    void discardWorkCopy();

    // The run over the ticked branches, then the switch: the new file at newFilePath, the old one
    // marked, and the host's data source `dataSource` and the setting "DataBaseFile" of `iniPath`
    // pointed at the new file.
    ClosingOutcome run(const QList<ClosingBranch>& branches, bool keepTradingBalances,
                       const QString& newFilePath, const QString& dataSource, const QString& iniPath);

    const QStringList& log() const { return m_log; }
    const QString& error() const { return m_error; }

    // Called with each step's name as it is reached ("copy", "open", "deleted", "carry", "commit",
    // "move", "mark", "repoint"); tests stop or fail the run there.
    std::function<void(const char* point)> checkpoint;
    ProgressFn progress;
    std::function<void(const QString&)> onLog;

    // Work copies that a killed closing left in the data folder and that no process holds.
    static int removeStaleWorkCopies(const QString& dataFolder);

private:
    void addLog(const QString& text);
    void reach(const char* point);
    // After the archive mark failed: when the old file is surely unmarked, removes what the run
    // made (the new file, the closing's own data source) and lets go of the old file. False (the
    // new file left in place) when the mark's state cannot be told or the file cannot be removed.
    bool undoAfterFailedMark(const QString& newFilePath, const QString& movedFrom);
    void closeBranch(const ClosingBranch& b, bool keepTrading, bool& cancelled);

    std::shared_ptr<platform::Connection> m_company;
    QString m_dataFolder;
    ClosingQuestions& m_questions;
    std::shared_ptr<platform::Connection> m_work;
    std::unique_ptr<platform::FileInUseLock> m_hold; // the current file, against other processes
    // SQLite's own write hold on the current file (an open BEGIN IMMEDIATE), from before the
    // snapshot to the archive mark, which it makes: no program writes the file meanwhile.
    std::shared_ptr<platform::Connection> m_guard;
    QString m_workPath;
    QStringList m_log;
    QString m_error;
};

} // namespace closing
