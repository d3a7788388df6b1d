// What the entry agents share: their lines on the output, and the start of a workstation from the
// command line (the data file, the product folder, the kind, the count, the first number and an
// optional stop point with its k) with an entry context that stops at that point.
#pragma once

#include "common/language.h"
#include "common/table_locks.h"
#include "import/entry/entry_context.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/data/connection.h"

#include <QStringList>
#include <chrono>
#include <cstdio>
#include <thread>

namespace entryagent {

inline void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// One workstation: start() reads the arguments and opens the data file; ec is then the entry
// context whose probe prints "stopped" at the k-th time of the stop point and waits to be killed.
// It stays where it was made: the probe refers to it.
struct Workstation
{
    QString kind;
    int count = 0;
    int first = 0;
    QString stopAt;
    int stopK = 1;
    int seen = 0;
    common::SteadyLockClock clock{100}; // the 15-second takeover passes in 0.15 s
    import::entry::EntryContext ec;

    // False (after "usage" where the arguments are too few) when the agent is to exit with 2.
    bool start(const QStringList& a, const QString& iniPath)
    {
        if (a.size() < 6) {
            say(QStringLiteral("usage"));
            return false;
        }
        kind = a[3];
        count = a[4].toInt();
        first = a[5].toInt();
        stopAt = a.size() > 6 ? a[6] : QString();
        stopK = a.size() > 7 ? a[7].toInt() : 1;

        common::LibraryContext& ctx = import::context();
        ctx.appPath = a[2];
        ctx.iniPath = iniPath;
        if (!common::OpenProductLang(ctx)) return false;
        ctx.cnn = platform::Connection::open(a[1]);
        ctx.cnn->setBusyTimeout(60000);

        ec = import::entry::EntryContext::fromImporter();
        ec.lockServices.clock = &clock;
        ec.probe = [this](const char* point) {
            if (stopAt.isEmpty() || stopAt != QLatin1String(point) || ++seen != stopK) return;
            say(QStringLiteral("stopped"));
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        };
        return true;
    }
};

} // namespace entryagent
