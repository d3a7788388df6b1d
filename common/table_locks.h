// The table locks kept in rows of LockTables: the queue lock (HardLockTable) and the flag lock
// (HardLockTable000, LockTable), with the clock and notice window that their waits use.
#pragma once

#include "common/context.h"
#include <QString>
#include <functional>
#include <memory>

namespace common {

// The rules of the waits, in the clock's seconds and milliseconds.
namespace lock_rules {
constexpr int holdSeconds = 15; // a queue head or a set flag older than this is taken over
constexpr int pauseMs = 100;    // after each write of the queue, so that the others see it
constexpr int pollMs = 20;      // between reads of the row, so that a wait does not spin
} // namespace lock_rules

// Time for the lock waits. The product waits on the steady clock; tests drive a fake one, and the
// cross-process helper runs a scaled one so that 15 seconds pass in a fraction of that.
class LockClock
{
public:
    virtual ~LockClock() = default;
    // Seconds on this clock from a fixed origin (only differences count).
    virtual double seconds() = 0;
    // Pauses for milliseconds of this clock.
    virtual void sleep(int milliseconds) = 0;
};

// The steady clock of the machine; scale > 1 makes its time run that many times faster (the
// rules stay 15 seconds and 100 ms of this clock).
class SteadyLockClock final : public LockClock
{
public:
    explicit SteadyLockClock(double scale = 1.0);
    double seconds() override;
    void sleep(int milliseconds) override;
    double scale() const { return m_scale; }

private:
    double m_scale;
};

// The notice that names the holder while a queue lock waits: frmLocked in the product.
class LockNotice
{
public:
    virtual ~LockNotice() = default;
    // What Label1 shows now ("" until a holder was shown).
    virtual QString holderName() const = 0;
    // Shows the window (not modal), puts the name into Label1 and repaints both.
    virtual void showHolder(const QString& name) = 0;
};
// Makes the notice when a wait first needs it; the wait unloads it (destroys it) when it ends.
using LockNoticeFactory = std::function<std::unique_ptr<LockNotice>()>;

// What the waits run on; the defaults are the product's: the steady clock and frmLocked.
struct LockServices
{
    LockClock* clock = nullptr; // not owned; nullptr: the steady clock
    LockNoticeFactory notice;   // empty: frmLocked
    bool takeFlagLock = true;   // false: the caller's work runs without the table's flag lock
};

// The queue lock. WhishAction exactly "UnLock" leaves the queue of sTable (every occurrence of the
// caller's bracketed name); any other text joins it and waits until vUser heads it, removing a head
// that stays first longer than 15 seconds. A lock name without a row returns at once. A user name
// holding "[" or "]" raises error 5 before anything is read or written.
void HardLockTable(const LibraryContext& ctx, const QString& WhishAction, const QString& sTable,
                   const QString& vUser, const LockServices& services = {});

// The flag lock. WhishAction exactly "UnLock" clears the flag of sTable; any other text waits for it
// to clear (at most 15 seconds, then takes it over) and sets it. A lock name without a row, or an
// empty flag, raises error 13 and writes nothing; releasing it changes nothing.
void HardLockTable000(const LibraryContext& ctx, const QString& WhishAction, const QString& sTable,
                      const LockServices& services = {});

// The same steps as HardLockTable000, for the library's own writes.
void LockTable(const LibraryContext& ctx, const QString& WhishAction, const QString& sTable,
               const LockServices& services = {});

// Takes the flag lock of sTable for its life (LockTable "Lock"), releases it when it goes
// (LockTable "UnLock"); a failing release in the destructor is swallowed.
class ScopedTableLock
{
public:
    ScopedTableLock(const LibraryContext& ctx, const QString& sTable, const LockServices& services = {});
    ~ScopedTableLock();
    ScopedTableLock(const ScopedTableLock&) = delete;
    ScopedTableLock& operator=(const ScopedTableLock&) = delete;
    // Releases now; the destructor then does nothing. Raises what the release raises.
    void release();

private:
    LibraryContext m_ctx;
    QString m_table;
    LockServices m_services;
    bool m_held = false;
};

// Exposed for tests: the conditional steps on the row, each one statement. Each answers whether a
// row changed.
namespace lock_steps {
// The list of the queue ("" when the row is missing or the value empty).
QString readUsers(const LibraryContext& ctx, const QString& sTable);
// Appends entry when it does not occur in the list.
bool appendIfAbsent(const LibraryContext& ctx, const QString& sTable, const QString& entry);
// Removes every occurrence of entry from a list that is not empty (rewriting it even when absent).
bool removeAll(const LibraryContext& ctx, const QString& sTable, const QString& entry);
// Removes every occurrence of head only while the list still begins with it.
bool removeHeadIfFirst(const LibraryContext& ctx, const QString& sTable, const QString& head);
// The head of a list: up to and including its first "]" (the whole text when it has none).
QString headOf(const QString& list);
// Sets the flag only when it is clear.
bool takeIfClear(const LibraryContext& ctx, const QString& sTable);
} // namespace lock_steps

} // namespace common
