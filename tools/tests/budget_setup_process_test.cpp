// Two workstations add cards to the balance-sheet choice of two branches at the same moment, each a
// budget_setup_agent process on one data file: every adding rewrites the whole working table, and
// no row of either branch, nor of a third one, is lost.
#include "testkit/testkit.h"

#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "product/fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

namespace {

// Waits on the agents are bounded only so that a broken add fails instead of hanging.
constexpr int kPatienceMs = 30000;

// Runs budget_setup_agent from the test binary's own directory with the data file and branch as
// arguments. Commands go to the agent one per line on stdin, and replies come back one per line on
// stdout.
class BudgetAgent
{
public:
    BudgetAgent(const QString& file, int branch)
    {
        m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/budget_setup_agent"));
        m_process.setArguments({file, QString::number(branch)});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    // A running agent is asked to quit and its stdin is closed. If it has not finished within five
    // seconds it is killed, so a stuck agent cannot outlive the test.
    ~BudgetAgent()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        send(QStringLiteral("quit"));
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    void send(const QString& command)
    {
        m_process.write((command + QLatin1Char('\n')).toUtf8());
        m_process.waitForBytesWritten(1000);
    }
    // The next line the agent writes ("" when it wrote none in time).
    QString next()
    {
        QElapsedTimer t;
        t.start();
        while (true) {
            // A single read may end in the middle of a line or hold several lines. Output
            // therefore collects in m_partial, one complete line is returned at a time, and the
            // rest stays buffered for the next call.
            const int nl = int(m_partial.indexOf('\n'));
            if (nl >= 0) {
                const QString line = QString::fromUtf8(m_partial.left(nl));
                m_partial.remove(0, nl + 1);
                return line;
            }
            // Returning an empty string when time runs out or the agent has exited lets the
            // caller's assertion fail instead of hanging.
            if (t.elapsed() > kPatienceMs || m_process.state() == QProcess::NotRunning) return QString();
            m_process.waitForReadyRead(100);
            m_partial += m_process.readAllStandardOutput();
        }
    }

private:
    QProcess m_process;
    QByteArray m_partial;
};

QStringList chosen(platform::Connection& cnn, int branch)
{
    QStringList out;
    platform::Statement st(cnn.shared_from_this(),
                           QStringLiteral("SELECT AccNo FROM BudgetSetup WHERE BranchID = ? ORDER BY AccNo"));
    st.bind(1, int64_t(branch));
    while (st.step())
        out << st.column(0).text();
    return out;
}

} // namespace

TEST(BudgetSetupProcesses, TwoBranchesAddingAtOnceLoseNoRow)
{
    testkit::ScopedSettingsRoot settings;
    fixtures::CompanyFile company;
    // Branch 1 works on the debit side, branch 2 on the credit side; branch 3 has a saved choice.
    QList<product::Card> cards;
    // Each branch n gets a top card "n" with children "n1" to "n3". Only branch 2 is on the credit
    // side.
    for (int branch = 1; branch <= 3; ++branch) {
        const QString top = QString::number(branch);
        const int credit = branch == 2 ? 1 : 0;
        cards.append({top,
                      QStringLiteral("_"),
                      QStringLiteral("رئيسي"),
                      QStringLiteral("Main"),
                      0,
                      branch,
                      {},
                      {},
                      credit});
        for (int i = 1; i <= 3; ++i)
            cards.append({top + QString::number(i),
                          top,
                          QStringLiteral("فرعي"),
                          QStringLiteral("Sub"),
                          0,
                          branch,
                          {},
                          {},
                          credit});
    }
    company.addCards(cards);
    company.exec(QStringLiteral("UPDATE CardAcc SET BudgetSelect = -1 WHERE BranchID = 3"));
    {
        // This block drops its connection handle before the agents start. Branch 3's saved choice
        // is copied into the working table so that the agents' rewrites have a third branch's rows
        // to keep.
        auto cnn = platform::Connection::open(company.path());
        cnn->execute(
            QStringLiteral("INSERT INTO BudgetSetup (AccNo, AccNameA, AccNameE, Credit, fFather, Haves, "
                           "BranchID) SELECT AccNo, AccNameA, AccNameE, Credit, fFather, Haves, BranchID "
                           "FROM CardAcc WHERE BranchID = 3"));
    }

    BudgetAgent a(company.path(), 1), b(company.path(), 2);
    // Waiting for ready and then loaded from both agents means both have the file open before any
    // add starts.
    ASSERT_EQ(a.next(), QStringLiteral("ready"));
    ASSERT_EQ(b.next(), QStringLiteral("ready"));
    a.send(QStringLiteral("load"));
    b.send(QStringLiteral("load"));
    ASSERT_EQ(a.next(), QStringLiteral("loaded"));
    ASSERT_EQ(b.next(), QStringLiteral("loaded"));
    // Both commands of a round are sent before either reply is awaited, so the two adds overlap.
    // In round 2, for example, agent a adds debit card 12 and agent b adds credit card 22.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        a.send(QStringLiteral("add 1%1 0").arg(round));
        b.send(QStringLiteral("add 2%1 1").arg(round));
        EXPECT_EQ(a.next(), QStringLiteral("added"));
        EXPECT_EQ(b.next(), QStringLiteral("added"));
    }
    auto cnn = platform::Connection::open(company.path());
    // The ancestor "1" comes from the first add, and 11, 12 and 13 each come from one round, with
    // nothing duplicated. Branch 3's rows must match what was inserted before the agents ran.
    EXPECT_EQ(chosen(*cnn, 1), QStringList({"1", "11", "12", "13"}));
    EXPECT_EQ(chosen(*cnn, 2), QStringList({"2", "21", "22", "23"}));
    EXPECT_EQ(chosen(*cnn, 3), QStringList({"3", "31", "32", "33"}));
}
