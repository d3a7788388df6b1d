// The statement-count kill hook of the crash tests.
#include "platform/data/kill_hook.h"

#include "platform/core/error.h"

#include <QByteArray>
#include <atomic>
#include <csignal>
#include <sqlite3.h>
#include <unistd.h>

namespace platform::testhooks {

namespace {

// Holds -1 until the environment has been read, then 0 for off or the count at which to kill.
// Every store replaces the -1, so the environment is read at most once, and never once a test has
// set the hook.
std::atomic<int> g_killAt{-1}; // -1: not read from the environment yet
std::atomic<int> g_count{0};

// Runs for each statement as it finishes. The kill comes after the statement's effect, so a test
// sees exactly the first k writes done; for example, an at of 3 ends the process right after the
// third counted statement.
int onTrace(unsigned type, void*, void* p, void*)
{
    if (type != SQLITE_TRACE_PROFILE) return 0;
    auto* st = static_cast<sqlite3_stmt*>(p);
    if (sqlite3_stmt_readonly(st)) return 0;
    const int n = ++g_count;
    const int at = g_killAt.load();
    if (at > 0 && n >= at) ::kill(::getpid(), SIGKILL);
    return 0;
}

} // namespace

void setKillAfterStatement(int k)
{
    g_count = 0;
    // A negative k is stored as 0 (off).
    g_killAt = k < 0 ? 0 : k;
}

int countedStatements()
{
    return g_count.load();
}

bool killPointChosen(const char* name)
{
    const QByteArray chosen = qgetenv("TALLEX_KILL_AT");
    return !chosen.isEmpty() && chosen == name;
}

void killPoint(const char* name)
{
    if (killPointChosen(name)) ::kill(::getpid(), SIGKILL);
    const QByteArray failing = qgetenv("TALLEX_FAIL_AT");
    if (!failing.isEmpty() && failing == name)
        throw Error(err::PathFileAccess, QStringLiteral("Failure injected at %1").arg(QLatin1String(name)));
}

void watchConnection(sqlite3* db)
{
    // The exchange succeeds only while the value is still -1, so a value a test has set, or one
    // another thread has just read, is kept.
    if (g_killAt.load() < 0) {
        bool ok = false;
        const int k = qEnvironmentVariableIntValue("TALLEX_KILL_AFTER_STATEMENT", &ok);
        int expected = -1;
        g_killAt.compare_exchange_strong(expected, ok && k > 0 ? k : 0);
    }
    // Only connections opened while the hook is on get the trace. onTrace reads g_killAt on every
    // call, so setting 0 later silences them.
    if (g_killAt.load() > 0) sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, onTrace, nullptr);
}

} // namespace platform::testhooks
