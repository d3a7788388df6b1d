// The queue lock and the flag lock over rows of LockTables. Every step that reads and then writes the
// row is one conditional statement, so that two workstations arriving together cannot both win.
#include "common/table_locks.h"
#include "common/language.h"

#include "common/frmLocked.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/ui/mouse_pointer.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace common {

namespace {

const QString kUnLock = QStringLiteral("UnLock");

platform::Connection& connectionOf(const LibraryContext& ctx)
{
    if (!ctx.cnn) throw platform::Error(91, QStringLiteral("Object variable or With block variable not set"));
    return *ctx.cnn;
}

LockClock& clockOf(const LockServices& services)
{
    static SteadyLockClock steady;
    return services.clock ? *services.clock : steady;
}

// A wait notes its start in whole seconds.
double startNow(LockClock& clock)
{
    return std::round(clock.seconds());
}

bool expired(LockClock& clock, double start)
{
    return clock.seconds() > start + lock_rules::holdSeconds;
}

QString bracketed(const QString& user)
{
    return QLatin1Char('[') + user + QLatin1Char(']');
}

// The holder's name: the head without its brackets.
QString nameOf(const QString& head)
{
    QString name = head;
    if (name.startsWith(QLatin1Char('['))) name.remove(0, 1);
    if (name.endsWith(QLatin1Char(']'))) name.chop(1);
    return name;
}

// Whatever way a lock step ends, the pointer goes back to its default shape (not to the one shown
// before: the locks always left the default pointer behind).
class DefaultPointerOnExit
{
public:
    DefaultPointerOnExit() = default;
    ~DefaultPointerOnExit() { setDefault(); }
    void setDefault() { platform::ui::setScreenMousePointer(platform::ui::vbDefault); }
    DefaultPointerOnExit(const DefaultPointerOnExit&) = delete;
    DefaultPointerOnExit& operator=(const DefaultPointerOnExit&) = delete;
};

// The arrow with hourglass for the length of a wait.
class WaitPointer : public DefaultPointerOnExit
{
public:
    WaitPointer() { platform::ui::setScreenMousePointer(platform::ui::vbArrowHourglass); }
};

// The notice window of one wait: made when a holder is first shown, unloaded when the wait ends.
class NoticeSlot
{
public:
    explicit NoticeSlot(const LockServices& services) : m_factory(services.notice) {}
    void showHolder(const QString& name)
    {
        if (!m_notice) m_notice = m_factory ? m_factory() : makeFrmLockedNotice();
        if (m_notice->holderName() != name) m_notice->showHolder(name);
    }

private:
    const LockNoticeFactory& m_factory;
    std::unique_ptr<LockNotice> m_notice;
};

void pause(LockClock& clock)
{
    clock.sleep(lock_rules::pauseMs);
}

void joinQueue(const LibraryContext& ctx, const QString& sTable, const QString& vUser, LockClock& clock,
               const LockServices& services)
{
    const QString entry = bracketed(vUser);
    if (lock_steps::appendIfAbsent(ctx, sTable, entry)) pause(clock);

    double start = startNow(clock);
    WaitPointer pointer;
    NoticeSlot notice(services);
    for (;;) {
        QString list = lock_steps::readUsers(ctx, sTable);
        if (list.isEmpty()) break; // no queue (or no row): nothing to wait for
        const QString head = lock_steps::headOf(list);
        if (head == entry) break;
        notice.showHolder(nameOf(head));

        // The pause sits between the two reads of a pass, so that a holder leaving during it is
        // seen by the second read and the next holder's time starts afresh.
        clock.sleep(lock_rules::pollMs);
        list = lock_steps::readUsers(ctx, sTable);
        if (!list.contains(head)) start = startNow(clock); // the holder left: the next one gets its full time
        if (expired(clock, start)) {
            // The holder has stayed first too long: remove it on its behalf, unless it left meanwhile.
            if (lock_steps::removeHeadIfFirst(ctx, sTable, head)) pause(clock);
            pointer.setDefault();
            start = startNow(clock);
        }
    }
}

void leaveQueue(const LibraryContext& ctx, const QString& sTable, const QString& vUser, LockClock& clock)
{
    DefaultPointerOnExit pointer;
    if (lock_steps::removeAll(ctx, sTable, bracketed(vUser))) pause(clock);
}

// Reads the flag as a Boolean; a missing row or an empty flag does not convert (error 13).
bool readFlag(const LibraryContext& ctx, const QString& sTable)
{
    const platform::Variant v = connectionOf(ctx).scalar(
        QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = ?"), {sTable});
    if (v.isEmpty() || v.isNull()) return platform::CBool(platform::Variant(QString()));
    return platform::CBool(v);
}

void takeFlag(const LibraryContext& ctx, const QString& sTable, LockClock& clock)
{
    const double start = startNow(clock);
    WaitPointer pointer;
    for (;;) {
        if (lock_steps::takeIfClear(ctx, sTable)) return;
        // Not taken: tell a missing row or an empty flag (error 13) from a flag that is set.
        const bool set = readFlag(ctx, sTable);
        if (expired(clock, start)) break;
        if (set) clock.sleep(lock_rules::pollMs); // a flag cleared since is tried again at once
    }
    // The holder has kept it too long: take it over.
    connectionOf(ctx).execute(QStringLiteral("UPDATE LockTables SET fLocked = -1 WHERE TableName = ?"),
                              {sTable});
}

void releaseFlag(const LibraryContext& ctx, const QString& sTable)
{
    connectionOf(ctx).execute(QStringLiteral("UPDATE LockTables SET fLocked = 0 WHERE TableName = ?"),
                              {sTable});
}

} // namespace

SteadyLockClock::SteadyLockClock(double scale) : m_scale(scale > 0 ? scale : 1.0) {}

double SteadyLockClock::seconds()
{
    // From the steady clock's own origin, so that clocks of one scale agree across processes.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count() * m_scale;
}

void SteadyLockClock::sleep(int milliseconds)
{
    if (milliseconds <= 0) return;
    std::this_thread::sleep_for(std::chrono::microseconds(qint64(milliseconds * 1000.0 / m_scale)));
}

namespace lock_steps {

QString readUsers(const LibraryContext& ctx, const QString& sTable)
{
    return connectionOf(ctx)
        .scalar(QStringLiteral("SELECT vUsers FROM LockTables WHERE TableName = ?"), {sTable})
        .text();
}

bool appendIfAbsent(const LibraryContext& ctx, const QString& sTable, const QString& entry)
{
    return connectionOf(ctx).execute(
               QStringLiteral("UPDATE LockTables SET vUsers = coalesce(vUsers, '') || ? "
                              "WHERE TableName = ? AND instr(coalesce(vUsers, ''), ?) = 0"),
               {entry, sTable, entry}) > 0;
}

bool removeAll(const LibraryContext& ctx, const QString& sTable, const QString& entry)
{
    return connectionOf(ctx).execute(QStringLiteral("UPDATE LockTables SET vUsers = replace(vUsers, ?, '') "
                                                    "WHERE TableName = ? AND coalesce(vUsers, '') <> ''"),
                                     {entry, sTable}) > 0;
}

bool removeHeadIfFirst(const LibraryContext& ctx, const QString& sTable, const QString& head)
{
    if (head.isEmpty()) return false;
    return connectionOf(ctx).execute(QStringLiteral("UPDATE LockTables SET vUsers = replace(vUsers, ?, '') "
                                                    "WHERE TableName = ? AND instr(vUsers, ?) = 1"),
                                     {head, sTable, head}) > 0;
}

QString headOf(const QString& list)
{
    const int close = list.indexOf(QLatin1Char(']'));
    return close < 0 ? list : list.left(close + 1);
}

bool takeIfClear(const LibraryContext& ctx, const QString& sTable)
{
    return connectionOf(ctx).execute(
               QStringLiteral("UPDATE LockTables SET fLocked = -1 WHERE TableName = ? AND fLocked = 0"),
               {sTable}) > 0;
}

} // namespace lock_steps

void HardLockTable(const LibraryContext& ctx, const QString& WhishAction, const QString& sTable,
                   const QString& vUser, const LockServices& services)
{
    // The queue is a run of bracketed names: a bracket inside a name would end its entry early, so
    // that no one could find the head again and two workstations would hold the lock at once.
    if (vUser.contains(QLatin1Char('[')) || vUser.contains(QLatin1Char(']'))) {
        const QString text = QStringLiteral("لا يمكن أن يحتوي اسم المستخدم في قفل الجداول على [ أو ] :");
        QString shown = text;
        try {
            shown = GetLangMsg(ctx, text);
        } catch (const platform::Error&) {
            // No translation database: the refusal still stands, in Arabic.
        }
        throw platform::Error(platform::err::InvalidProcedureCall, shown + u' ' + vUser,
                              QStringLiteral("HardLockTable"));
    }
    LockClock& clock = clockOf(services);
    if (WhishAction == kUnLock)
        leaveQueue(ctx, sTable, vUser, clock);
    else
        joinQueue(ctx, sTable, vUser, clock, services);
}

void HardLockTable000(const LibraryContext& ctx, const QString& WhishAction, const QString& sTable,
                      const LockServices& services)
{
    if (WhishAction == kUnLock)
        releaseFlag(ctx, sTable);
    else
        takeFlag(ctx, sTable, clockOf(services));
}

void LockTable(const LibraryContext& ctx, const QString& WhishAction, const QString& sTable,
               const LockServices& services)
{
    HardLockTable000(ctx, WhishAction, sTable, services);
}

ScopedTableLock::ScopedTableLock(const LibraryContext& ctx, const QString& sTable,
                                 const LockServices& services)
    : m_ctx(ctx), m_table(sTable), m_services(services)
{
    LockTable(m_ctx, QStringLiteral("Lock"), m_table, m_services);
    m_held = true;
}

ScopedTableLock::~ScopedTableLock()
{
    if (!m_held) return;
    try {
        LockTable(m_ctx, kUnLock, m_table, m_services);
    } catch (...) {
        // The row stays set; the next taker takes it over after its wait.
    }
}

void ScopedTableLock::release()
{
    if (!m_held) return;
    m_held = false;
    LockTable(m_ctx, kUnLock, m_table, m_services);
}

} // namespace common
