// lock_agent: one workstation for the cross-process lock tests. It opens a data file and runs the
// commands read from its standard input, one a line, reporting each outcome on standard output:
//
//   lock_agent <data file> <lock name> <user name> [--scale N]
//
//   join      HardLockTable "Lock"    -> "got <user> <seconds waited> <clock time>"
//   leave     HardLockTable "UnLock"  -> "left <user>"
//   take      LockTable "Lock"        -> "got <user> <seconds waited> <clock time>"
//   release   LockTable "UnLock"      -> "released <user>"
//   cycle     take, write "got" and "rel" events into table LockEvents around a short piece of
//             work, release                -> "done <user>"
//   quit
//
// While waiting it reports "waiting <user>" once per command (the first pause between reads) and
// "notice <holder>" each time the notice window would show a new holder. A failure is reported as
// "error <number> <description>". --scale N runs the lock clock N times faster than real time, so
// that the 15-second rules pass in 15/N seconds. "ready <user>" tells that the file is open.
#include "common/table_locks.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"

#include <QApplication>
#include <QByteArray>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The scaled clock, telling the test when a command first pauses between reads of the row.
class AgentClock final : public common::LockClock
{
public:
    AgentClock(double scale, QString user) : m_clock(scale), m_user(std::move(user)) {}
    double seconds() override { return m_clock.seconds(); }
    void sleep(int milliseconds) override
    {
        if (milliseconds == common::lock_rules::pollMs && !m_saidWaiting) {
            m_saidWaiting = true;
            say(QStringLiteral("waiting ") + m_user);
        }
        m_clock.sleep(milliseconds);
    }
    void newCommand() { m_saidWaiting = false; }

private:
    common::SteadyLockClock m_clock;
    QString m_user;
    bool m_saidWaiting = false;
};

class AgentNotice final : public common::LockNotice
{
public:
    QString holderName() const override { return m_name; }
    void showHolder(const QString& name) override
    {
        m_name = name;
        say(QStringLiteral("notice ") + name);
    }

private:
    QString m_name;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        say(QStringLiteral("usage: lock_agent <data file> <lock name> <user name> [--scale N]"));
        return 2;
    }
    const QString file = args[1], lockName = args[2], user = args[3];
    double scale = 1.0;
    const int at = args.indexOf(QStringLiteral("--scale"));
    if (at > 0 && at + 1 < args.size()) scale = args[at + 1].toDouble();

    common::LibraryContext ctx;
    ctx.libraryName = QStringLiteral("lock_agent");
    try {
        ctx.cnn = platform::Connection::open(file);
    } catch (const platform::Error& e) {
        say(QStringLiteral("error %1 %2").arg(e.number()).arg(e.description()));
        return 1;
    }
    AgentClock clock(scale, user);
    common::LockServices services;
    services.clock = &clock;
    services.notice = [] { return std::make_unique<AgentNotice>(); };
    say(QStringLiteral("ready ") + user);

    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line).trimmed();
        if (command.isEmpty()) continue;
        if (command == QLatin1String("quit")) break;
        clock.newCommand();
        const double started = clock.seconds();
        // "<seconds waited> <clock time>"
        const auto waited = [&] {
            const double now = clock.seconds();
            return QString::number(now - started, 'f', 2) + QLatin1Char(' ') + QString::number(now, 'f', 2);
        };
        try {
            if (command == QLatin1String("join")) {
                common::HardLockTable(ctx, QStringLiteral("Lock"), lockName, user, services);
                say(QStringLiteral("got %1 %2").arg(user, waited()));
            } else if (command == QLatin1String("leave")) {
                common::HardLockTable(ctx, QStringLiteral("UnLock"), lockName, user, services);
                say(QStringLiteral("left ") + user);
            } else if (command == QLatin1String("take")) {
                common::LockTable(ctx, QStringLiteral("Lock"), lockName, services);
                say(QStringLiteral("got %1 %2").arg(user, waited()));
            } else if (command == QLatin1String("release")) {
                common::LockTable(ctx, QStringLiteral("UnLock"), lockName, services);
                say(QStringLiteral("released ") + user);
            } else if (command == QLatin1String("cycle")) {
                common::LockTable(ctx, QStringLiteral("Lock"), lockName, services);
                const QString sql = QStringLiteral("INSERT INTO LockEvents (UserName, Event) VALUES (?, ?)");
                ctx.cnn->execute(sql, {user, QStringLiteral("got")});
                // A little work while holding, so that a second holder would overlap this one.
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
                ctx.cnn->execute(sql, {user, QStringLiteral("rel")});
                common::LockTable(ctx, QStringLiteral("UnLock"), lockName, services);
                say(QStringLiteral("done ") + user);
            } else {
                say(QStringLiteral("error 5 unknown command ") + command);
            }
        } catch (const platform::Error& e) {
            say(QStringLiteral("error %1 %2").arg(e.number()).arg(e.description()));
        }
    }
    return 0;
}
