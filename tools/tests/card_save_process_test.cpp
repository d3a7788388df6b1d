// Two workstations save the same new card number under one parent at the same moment, each a
// card_save_agent process on one data file: exactly one stores it, the other is told it is taken.
#include "testkit/testkit.h"

#include "platform/data/connection.h"
#include "product/fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace {

// Waits on the agents are bounded only so that a broken save fails instead of hanging.
constexpr int kCardPatienceMs = 30000;

class SaveAgent
{
public:
    explicit SaveAgent(const QString& file)
    {
        m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/card_save_agent"));
        m_process.setArguments({file});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~SaveAgent()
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
            const int nl = int(m_partial.indexOf('\n'));
            if (nl >= 0) {
                const QString line = QString::fromUtf8(m_partial.left(nl));
                m_partial.remove(0, nl + 1);
                return line;
            }
            if (t.elapsed() > kCardPatienceMs || m_process.state() == QProcess::NotRunning) return QString();
            m_process.waitForReadyRead(100);
            m_partial += m_process.readAllStandardOutput();
        }
    }

private:
    QProcess m_process;
    QByteArray m_partial;
};

} // namespace

TEST(CardSaveProcesses, OneNumberIsStoredOnceWhenTwoWorkstationsSaveIt)
{
    testkit::ScopedSettingsRoot settings;
    fixtures::CompanyFile company;
    company.addCards({{"1", "_", "الأصول", "Assets"}, {"101", "1", "الصندوق", "Cash"}});
    SaveAgent a(company.path()), b(company.path());
    ASSERT_EQ(a.next(), QStringLiteral("ready"));
    ASSERT_EQ(b.next(), QStringLiteral("ready"));

    for (int round = 0; round < 10; ++round) {
        const QString number = QString::number(110 + round);
        SCOPED_TRACE(number.toStdString());
        const QString command = QStringLiteral("save 1 ") + number;
        a.send(command);
        b.send(command);
        QStringList answers{a.next(), b.next()};
        answers.sort(); // "saved <ID>" after "taken"
        ASSERT_EQ(answers.size(), 2);
        EXPECT_TRUE(answers[0].startsWith(QStringLiteral("saved "))) << answers.join(" | ").toStdString();
        EXPECT_EQ(answers[1], QStringLiteral("taken")) << answers.join(" | ").toStdString();
    }
    auto cnn = platform::Connection::open(company.path());
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM CardAcc WHERE fFather = '1'")).toLong(), 11);
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT count(DISTINCT AccNo) FROM CardAcc WHERE fFather = '1'")).toLong(),
        11);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Haves FROM CardAcc WHERE AccNo = '1'")).toLong(), 11);
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = 'CardAcc'")).toLong(),
        0);
}
