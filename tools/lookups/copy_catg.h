// Copying item classes and items from one branch to another: the rules of a run, apart from the
// window that drives it, so that they are exercised without one.
#pragma once

#include <QList>
#include <cstdint>
#include <memory>

namespace platform {
class Connection;
}

namespace tools::lookups {

// What a run asks of whoever drives it (the window, or a test).
class CopyRunHost
{
public:
    virtual ~CopyRunHost() = default;
    // The run goes on while this holds (the window: while its progress bar is visible).
    virtual bool running() const = 0;
    // Progress of the item taken up, 0 to 100.
    virtual void setProgress(int percent) = 0;
    // Pending window events are processed here, twice per item (a stop click arrives then).
    virtual void processEvents() = 0;
    // Whether an item that exists in the target branch is updated; read afresh for each item.
    virtual bool updateExisting() const = 0;
};

// The ID of the target branch's class that stands for the source class: a class of the target
// branch with the same two names (Null reads as empty), else a new one numbered after the highest
// fNo, with its account links pointed at the target branch's cards of the same account numbers.
// 0 when the source class is not in the source branch. One write transaction. A new number beyond
// the Long column raises error 6 (overflow) with that number as its description, writing nothing.
int32_t CopyClassToBranch(platform::Connection& cnn, int32_t ClassID, int32_t SourceBranchID,
                          int32_t TargetBranchID);

// Copies the source branch's items of the given classes into the target branch, item by item, each
// in one write transaction; what was written before a stop or a failure stays. A failing
// statement raises to the caller.
void CopyItemsToBranch(platform::Connection& cnn, int32_t sourceBranch, int32_t targetBranch,
                       const QList<int32_t>& classIds, CopyRunHost& host);

} // namespace tools::lookups
