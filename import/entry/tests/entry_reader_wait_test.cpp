// Saves through the host's EntrySave while another program holds a read transaction on the company
// file for longer than the engine's default wait: a save that is not first in line waits behind the
// one that is, in every connection it goes through, and both complete once the reader lets go.
#include "purchase_fixture.h"

#include "platform/data/connection.h"
#include "testkit/sqlite_shell.h"
#include "testkit/testkit.h"

#include <QElapsedTimer>
#include <QThread>

using namespace entrytest;

namespace {

class ReaderWait : public PurchaseTest
{
protected:
    // One sales invoice of one line saved by a TallexHost process of its own.
    std::unique_ptr<QProcess> startSave(int number)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->start(testkit::outDir() + QStringLiteral("/TallexHost"),
                 {QStringLiteral("--data"), company.path(), QStringLiteral("--product"), testkit::productDir(),
                  QStringLiteral("--call"), QStringLiteral("EntrySave"), QStringLiteral("FrmInvSales"),
                  QStringLiteral("vBrnID=1"), QStringLiteral("vCashierID=5"), QStringLiteral("txtDate1=2024/03/11"),
                  QStringLiteral("CboPayment=0"), QStringLiteral("txtfNo=%1").arg(number),
                  QStringLiteral("Grid1.Rows=3"), QStringLiteral("Grid1(1,11)=1"), QStringLiteral("Grid1(1,1)=1"),
                  QStringLiteral("Grid1(1,4)=1"), QStringLiteral("Grid1(1,5)=10"), QStringLiteral("Grid1(1,6)=10"),
                  QStringLiteral("Grid1(1,8)=10"), QStringLiteral("Grid1(1,9)=1"), QStringLiteral("lblTotal=10"),
                  QStringLiteral("lblAmount=10"), QStringLiteral("txtDiscount2=0")});
        EXPECT_TRUE(p->waitForStarted(30000));
        return p;
    }

    // Whether a writer is waiting to commit: it keeps new readers out (a read at once is refused).
    bool writerWaiting()
    {
        try {
            platform::OpenOptions o;
            o.busyTimeoutMs = 0;
            auto probe = platform::Connection::open(company.path(), o);
            probe->scalar(QStringLiteral("SELECT count(*) FROM LockTables"));
            return false;
        } catch (const platform::Error&) {
            return true;
        }
    }
};

TEST_F(ReaderWait, SavesBehindALongReaderWaitAndComplete)
{
    testkit::SqliteShell reader(company.path());
    ASSERT_EQ(reader.beginRead(), QStringLiteral("1"));
    QElapsedTimer held;
    held.start();

    // The first save reaches its commit and waits there for the reader.
    auto first = startSave(501);
    QElapsedTimer waited;
    waited.start();
    while (!writerWaiting() && waited.elapsed() < 30000)
        QThread::msleep(50);
    ASSERT_TRUE(writerWaiting()) << "the first save never came to wait for the reader";

    // The second save starts while the first waits: even its reads wait now, longer than the
    // engine's default 5 s.
    auto second = startSave(502);
    QThread::msleep(7000);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(second->state(), QProcess::Running) << second->readAllStandardError().constData();
    reader.run(QStringLiteral("COMMIT;"));
    EXPECT_GT(held.elapsed(), 7000);

    for (QProcess* p : {first.get(), second.get()}) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
        EXPECT_GT(QString::fromUtf8(p->readAllStandardOutput()).trimmed().toLongLong(), 0);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SaleInvoice WHERE InvoiceNo IN (501, 502)")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SInvSData")), 2);
    EXPECT_FALSE(flagSet(QStringLiteral("Sales")));
}

} // namespace
