// Tests of the table locks across processes: each workstation is a lock_agent process on one data
// file, driven through its standard input and read back from its standard output.
#include "lock_fixture.h"
#include "platform/data/statement.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using locktest::kFlag;
using locktest::kQueue;

namespace {

// Waits on the agents are bounded only so that a broken lock fails instead of hanging.
constexpr int kPatienceMs = 30000;

class Agent
{
public:
    Agent(const QString& file, const QString& lockName, const QString& user, double scale,
          const QString& runtimeDir)
        : m_user(user)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/lock_agent"));
        m_process.setArguments({file, lockName, user, QStringLiteral("--scale"), QString::number(scale)});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~Agent()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        send(QStringLiteral("quit"));
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(1000)) {
            m_process.kill(); // still waiting for a lock
            m_process.waitForFinished(2000);
        }
    }

    const QString& user() const { return m_user; }
    void send(const QString& command)
    {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        m_process.waitForBytesWritten(1000);
    }
    // Takes what the agent wrote; answers the new lines.
    QStringList read()
    {
        QStringList added;
        m_partial += m_process.readAllStandardOutput();
        int nl;
        while ((nl = m_partial.indexOf('\n')) >= 0) {
            added << QString::fromUtf8(m_partial.left(nl));
            m_partial.remove(0, nl + 1);
        }
        m_lines << added;
        return added;
    }
    const QStringList& lines() const { return m_lines; }
    // Lines from index `from` on that begin with word.
    QStringList said(const QString& word, int from = 0) const
    {
        QStringList found;
        for (int i = from; i < m_lines.size(); ++i)
            if (m_lines[i] == word || m_lines[i].startsWith(word + QLatin1Char(' '))) found << m_lines[i];
        return found;
    }
    bool hasSaid(const QString& word, int from = 0) const { return !said(word, from).isEmpty(); }
    // The notices shown, by holder name.
    QStringList notices(int from = 0) const
    {
        QStringList names;
        for (const QString& l : said(QStringLiteral("notice"), from))
            names << l.mid(7);
        return names;
    }
    // Seconds of the agent's lock clock that its last "got" waited, and the clock's time then (the
    // agents' clocks count from one origin, so their times compare).
    double lastWait() const { return gotField(2); }
    double lastGotAt() const { return gotField(3); }

private:
    double gotField(int i) const
    {
        const QStringList got = said(QStringLiteral("got"));
        return got.isEmpty() ? -1 : got.last().section(QLatin1Char(' '), i, i).toDouble();
    }

    QString m_user;
    QProcess m_process;
    QByteArray m_partial;
    QStringList m_lines;
};

class LockProcesses : public ::testing::Test
{
protected:
    void SetUp() override { ctx = file.context(); }

    Agent& start(const QString& lockName, const QString& user, double scale = 1.0)
    {
        agents.push_back(std::make_unique<Agent>(file.path(), lockName, user, scale, file.folder()));
        return *agents.back();
    }
    // Reads the agents' output until done() holds; false when the patience runs out.
    bool waitUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(kPatienceMs);
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            for (auto& a : agents)
                for (const QString& l : a->read())
                    if (l.startsWith(QLatin1String("error")) && !refused.contains(a.get()))
                        ADD_FAILURE() << a->user().toStdString() << ": " << l.toStdString();
            if (done()) return true;
            if (deadline.hasExpired()) return false;
            QThread::msleep(2);
        }
    }
    bool allReady()
    {
        return waitUntil([this] {
            for (auto& a : agents)
                if (!a->hasSaid(QStringLiteral("ready"))) return false;
            return true;
        });
    }
    QString list() { return locktest::users(*ctx.cnn); }

    locktest::LockFile file;
    common::LibraryContext ctx;
    std::vector<std::unique_ptr<Agent>> agents;
    QSet<const Agent*> refused; // agents whose commands are meant to fail
};

QStringList namesIn(const QString& list)
{
    QStringList names;
    static const QRegularExpression bracketed(QStringLiteral("\\[([^\\]]*)\\]"));
    for (auto it = bracketed.globalMatch(list); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

TEST_F(LockProcesses, QueueKeepsArrivalOrderAndPassesTheTurnOnLeaving)
{
    Agent& a = start(kQueue, QStringLiteral("A"));
    Agent& b = start(kQueue, QStringLiteral("B"));
    Agent& c = start(kQueue, QStringLiteral("C"));
    ASSERT_TRUE(allReady());

    a.send(QStringLiteral("join"));
    ASSERT_TRUE(waitUntil([&] { return a.hasSaid(QStringLiteral("got")); }));
    b.send(QStringLiteral("join"));
    ASSERT_TRUE(waitUntil([&] { return b.notices() == QStringList{QStringLiteral("A")}; }));
    c.send(QStringLiteral("join"));
    ASSERT_TRUE(waitUntil([&] { return c.notices() == QStringList{QStringLiteral("A")}; }));

    // Both have read A as the holder and wait.
    EXPECT_EQ(list(), QStringLiteral("[A][B][C]"));
    EXPECT_FALSE(b.hasSaid(QStringLiteral("got")));
    EXPECT_FALSE(c.hasSaid(QStringLiteral("got")));

    a.send(QStringLiteral("leave"));
    ASSERT_TRUE(waitUntil([&] { return b.hasSaid(QStringLiteral("got")); }));
    // C has seen B take the turn and goes on waiting.
    ASSERT_TRUE(waitUntil([&] { return c.notices().size() == 2; }));
    EXPECT_EQ(c.notices(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_FALSE(c.hasSaid(QStringLiteral("got")));
    EXPECT_EQ(list(), QStringLiteral("[B][C]"));

    b.send(QStringLiteral("leave"));
    ASSERT_TRUE(waitUntil([&] { return c.hasSaid(QStringLiteral("got")); }));
    EXPECT_EQ(list(), QStringLiteral("[C]"));
}

TEST_F(LockProcesses, TwelveJoinersAtOnceLoseNoName)
{
    QStringList users;
    for (int i = 1; i <= 12; ++i) {
        users << QStringLiteral("WS%1").arg(i, 2, 10, QLatin1Char('0'));
        start(kQueue, users.last());
    }
    ASSERT_TRUE(allReady());

    int lost = 0;
    for (int round = 0; round < 10; ++round) {
        std::vector<int> from;
        for (auto& a : agents)
            from.push_back(int(a->lines().size()));
        for (auto& a : agents)
            a->send(QStringLiteral("join"));
        // Every agent has written its name once it holds or has shown a holder.
        ASSERT_TRUE(waitUntil([&] {
            for (size_t i = 0; i < agents.size(); ++i)
                if (!agents[i]->hasSaid(QStringLiteral("got"), from[i]) &&
                    agents[i]->notices(from[i]).isEmpty())
                    return false;
            return true;
        })) << "round "
            << round;

        const QStringList inList = namesIn(list());
        QStringList sorted = inList;
        sorted.sort();
        lost += int(users.size()) - int(QSet<QString>(inList.begin(), inList.end()).size());
        EXPECT_EQ(sorted, users) << "round " << round << ": " << list().toStdString();
        int holders = 0;
        for (size_t i = 0; i < agents.size(); ++i)
            if (agents[i]->hasSaid(QStringLiteral("got"), from[i])) {
                ++holders;
                EXPECT_EQ(inList.value(0), agents[i]->user()) << "round " << round;
            }
        EXPECT_EQ(holders, 1) << "round " << round;

        // Empty the queue: every waiter then finds no one ahead and returns.
        locktest::setUsers(*ctx.cnn, QString());
        ASSERT_TRUE(waitUntil([&] {
            for (size_t i = 0; i < agents.size(); ++i)
                if (!agents[i]->hasSaid(QStringLiteral("got"), from[i])) return false;
            return true;
        })) << "round "
            << round;
    }
    EXPECT_EQ(lost, 0);
}

TEST_F(LockProcesses, TwelveTakersAtOnceHoldTheFlagOneAtATime)
{
    for (int i = 1; i <= 12; ++i)
        start(kFlag, QStringLiteral("WS%1").arg(i, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(allReady());

    // All take at once: one holds, the eleven others have read the flag set and wait.
    for (auto& a : agents)
        a->send(QStringLiteral("take"));
    const auto count = [&](const QString& word) {
        int n = 0;
        for (auto& a : agents)
            n += a->hasSaid(word) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(
        waitUntil([&] { return count(QStringLiteral("got")) + count(QStringLiteral("waiting")) == 12; }));
    EXPECT_EQ(count(QStringLiteral("got")), 1);
    EXPECT_EQ(locktest::flag(*ctx.cnn).toLong(), -1);
    // The holder releases; each next holder does the same until all have held it.
    for (int held = 1; held <= 12; ++held) {
        ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("got")) >= held; }));
        for (auto& a : agents)
            if (a->hasSaid(QStringLiteral("got")) && !a->hasSaid(QStringLiteral("released")))
                a->send(QStringLiteral("release"));
        ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("released")) >= held; }));
    }
    EXPECT_EQ(count(QStringLiteral("got")), 12);

    // Ten rounds of all taking at once, each logging around its hold: the log of the holds, in the
    // order the data file took the writes, must never show two holders.
    for (int round = 0; round < 10; ++round) {
        std::vector<int> from;
        for (auto& a : agents)
            from.push_back(int(a->lines().size()));
        for (auto& a : agents)
            a->send(QStringLiteral("cycle"));
        ASSERT_TRUE(waitUntil([&] {
            for (size_t i = 0; i < agents.size(); ++i)
                if (!agents[i]->hasSaid(QStringLiteral("done"), from[i])) return false;
            return true;
        })) << "round "
            << round;
    }
    platform::Statement events(ctx.cnn, QStringLiteral("SELECT UserName, Event FROM LockEvents ORDER BY ID"));
    QString holder;
    int holds = 0, overlaps = 0;
    while (events.step()) {
        const QString user = events.column(0).text(), event = events.column(1).text();
        if (event == QLatin1String("got")) {
            overlaps += holder.isEmpty() ? 0 : 1;
            holder = user;
            ++holds;
        } else {
            overlaps += holder == user ? 0 : 1;
            holder.clear();
        }
    }
    EXPECT_EQ(holds, 120);
    EXPECT_EQ(overlaps, 0);
}

// The 15-second rules, with the agents' clocks running 7.5 times faster (2 s of real time each).
constexpr double kScale = 7.5;

TEST_F(LockProcesses, UserNameWithABracketIsRefusedAndTheOthersHoldTheQueueAlone)
{
    // A name that got into the list would end its entry early: no one would find that head again,
    // and the next workstation would hold the lock beside it.
    Agent& bad = start(kQueue, QStringLiteral("Ali]"));
    Agent& b = start(kQueue, QStringLiteral("B"));
    Agent& c = start(kQueue, QStringLiteral("C"));
    refused.insert(&bad);
    ASSERT_TRUE(allReady());

    bad.send(QStringLiteral("join"));
    ASSERT_TRUE(waitUntil([&] { return bad.hasSaid(QStringLiteral("error")); }));
    EXPECT_TRUE(bad.said(QStringLiteral("error")).first().startsWith(QLatin1String("error 5 ")));
    EXPECT_FALSE(bad.hasSaid(QStringLiteral("got")));
    EXPECT_EQ(list(), QString());

    b.send(QStringLiteral("join"));
    ASSERT_TRUE(waitUntil([&] { return b.hasSaid(QStringLiteral("got")); }));
    c.send(QStringLiteral("join"));
    ASSERT_TRUE(waitUntil([&] { return c.notices() == QStringList{QStringLiteral("B")}; }));
    // Refused on leaving too: it must not cut the others' entries out of the list.
    bad.send(QStringLiteral("leave"));
    ASSERT_TRUE(waitUntil([&] { return bad.said(QStringLiteral("error")).size() == 2; }));
    EXPECT_EQ(list(), QStringLiteral("[B][C]"));
    EXPECT_FALSE(c.hasSaid(QStringLiteral("got")));

    b.send(QStringLiteral("leave"));
    ASSERT_TRUE(waitUntil([&] { return c.hasSaid(QStringLiteral("got")); }));
    EXPECT_EQ(list(), QStringLiteral("[C]"));
    EXPECT_EQ(bad.notices(), QStringList());
}

TEST_F(LockProcesses, QueueHeadThatStaysIsRemovedAndEachNewHolderShown)
{
    Agent& a = start(kQueue, QStringLiteral("A"), kScale);
    Agent& b = start(kQueue, QStringLiteral("B"), kScale);
    Agent& c = start(kQueue, QStringLiteral("C"), kScale);
    ASSERT_TRUE(allReady());

    a.send(QStringLiteral("join"));
    ASSERT_TRUE(waitUntil([&] { return a.hasSaid(QStringLiteral("got")); }));
    b.send(QStringLiteral("join"));
    ASSERT_TRUE(waitUntil([&] { return b.notices() == QStringList{QStringLiteral("A")}; }));
    c.send(QStringLiteral("join"));

    // A never leaves: B removes it after 15 s; B never leaves either: C removes B 15 s later.
    ASSERT_TRUE(waitUntil([&] { return b.hasSaid(QStringLiteral("got")); }));
    EXPECT_GE(b.lastWait(), 14.0);
    EXPECT_EQ(namesIn(list()), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    ASSERT_TRUE(waitUntil([&] { return c.hasSaid(QStringLiteral("got")); }));
    EXPECT_GE(c.lastGotAt() - b.lastGotAt(), 14.0); // B had its full time at the head
    EXPECT_EQ(list(), QStringLiteral("[C]"));
    EXPECT_EQ(c.notices(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(LockProcesses, FlagHeldTooLongIsTakenOver)
{
    Agent& a = start(kFlag, QStringLiteral("A"), kScale);
    Agent& b = start(kFlag, QStringLiteral("B"), kScale);
    ASSERT_TRUE(allReady());

    a.send(QStringLiteral("take"));
    ASSERT_TRUE(waitUntil([&] { return a.hasSaid(QStringLiteral("got")); }));
    b.send(QStringLiteral("take"));
    ASSERT_TRUE(waitUntil([&] { return b.hasSaid(QStringLiteral("waiting")); }));
    ASSERT_TRUE(waitUntil([&] { return b.hasSaid(QStringLiteral("got")); }));
    EXPECT_GE(b.lastWait(), 14.0);
    EXPECT_EQ(locktest::flag(*ctx.cnn).toLong(), -1);
}

} // namespace
