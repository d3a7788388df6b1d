// Documents stored whole or not at all across processes: a saving process killed at each point of
// its save, the flag it left taken over, and four workstations saving into one branch at once.
#include "entry_fixture.h"

#include "import/entry/FrmInvSales_R.h"
#include "platform/data/connection.h"

#include <QCoreApplication>
#include <QProcess>
#include <csignal>

using namespace entrytest;
using namespace import::entry;

namespace {

class EntryProcesses : public EntryTest
{
protected:
    std::unique_ptr<QProcess> agent(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/entry_agent"),
                 QStringList{company.path(), import::context().appPath} + args);
        EXPECT_TRUE(p->waitForStarted(30000));
        return p;
    }
    // Waits for a line of the agent's output starting with the word; the whole output so far.
    static QString waitFor(QProcess& p, const QString& word)
    {
        QString out;
        while (!out.contains(word)) {
            if (!p.waitForReadyRead(60000)) break;
            out += QString::fromUtf8(p.readAllStandardOutput());
        }
        return out;
    }
    static void killHard(QProcess& p)
    {
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished(30000);
    }
    // Every header has exactly its lines (two), no line is without its header, and each customer's
    // Debit is the sum of the stored credit invoices' Net.
    void expectConsistent()
    {
        platform::Connection& c = cnn();
        for (const auto& [h, l] :
             {std::pair{"SaleInvoice", "SInvSData"}, std::pair{"RSaleInvoice", "RSInvSData"}}) {
            EXPECT_EQ(
                c.scalar(QStringLiteral("SELECT count(*) FROM %1 h WHERE (SELECT count(*) FROM %2 l WHERE "
                                        "l.InvoiceID = h.ID) <> 2")
                             .arg(QLatin1String(h), QLatin1String(l)))
                    .toLong(),
                0)
                << h;
            EXPECT_EQ(c.scalar(QStringLiteral(
                                   "SELECT count(*) FROM %2 l WHERE NOT EXISTS (SELECT 1 FROM %1 h WHERE "
                                   "h.ID = l.InvoiceID)")
                                   .arg(QLatin1String(h), QLatin1String(l)))
                          .toLong(),
                      0)
                << l;
        }
        EXPECT_EQ(c.scalar(QStringLiteral(
                               "SELECT count(*) FROM Customer c WHERE round(IFNULL(c.Debit, 0), 4) <> "
                               "round((SELECT IFNULL(sum(Net), 0) FROM SaleInvoice s WHERE s.Payment = 1 "
                               "AND s.CustomerID = c.ID), 4)"))
                      .toLong(),
                  0);
    }
};

TEST_F(EntryProcesses, AProcessKilledInsideASaveLeavesWholeDocumentsAndItsFlagIsTakenOver)
{
    const struct
    {
        const char* kind;
        const char* point;
        int k;
        const char* flag;
    } stops[] = {{"sales", "header", 3, "Sales"},   {"sales", "line", 5, "Sales"},
                 {"sales", "balance", 2, "Sales"},  {"sales", "commit", 3, "Sales"},
                 {"returns", "line", 4, "RSales"},  {"replace", "replaced", 2, "Sales"},
                 {"replace", "header", 3, "Sales"}, {"replace", "balance", 3, "Sales"},
                 {"replace", "commit", 3, "Sales"}};
    // Each step of "replace" saves an invoice and then a return, and both pass every point: the
    // k-th time of a point counts both.
    int number = 1;
    for (const auto& s : stops) {
        SCOPED_TRACE(std::string(s.kind) + " " + s.point);
        auto p = agent({QString::fromLatin1(s.kind), QStringLiteral("10"), QString::number(number),
                        QString::fromLatin1(s.point), QString::number(s.k)});
        const QString out = waitFor(*p, QStringLiteral("stopped"));
        ASSERT_TRUE(out.contains(QStringLiteral("stopped"))) << out.toStdString();
        killHard(*p);
        number += 20;
        expectConsistent();
        EXPECT_TRUE(flagSet(QString::fromLatin1(s.flag)));
        // The next save takes the dead process's flag over (a fast clock) and succeeds.
        common::SteadyLockClock fast(1000);
        EntryContext ec = makeContext();
        ec.lockServices.clock = &fast;
        FrmInvSales f(ec);
        f.Load();
        fillInvoice(f, 1, QString::number(number++), {{"1", "10"}, {"1", "5"}}, QStringLiteral("0"),
                    QStringLiteral("0.00"));
        if (QLatin1String(s.flag) == QLatin1String("RSales")) {
            FrmInvSales_R r(ec);
            r.Load();
            fillInvoice(r, 1, QString::number(number++), {{"1", "10"}, {"1", "5"}}, QStringLiteral("0"),
                        QStringLiteral("0.00"));
            EXPECT_GT(r.Save(), 0);
        }
        EXPECT_GT(f.Save(), 0);
        expectConsistent();
        EXPECT_FALSE(flagSet(QStringLiteral("Sales")));
        EXPECT_FALSE(flagSet(QStringLiteral("RSales")));
    }
}

TEST_F(EntryProcesses, FourWorkstationsSaveIntoOneBranchAtOnce)
{
    constexpr int perAgent = 100;
    std::vector<std::unique_ptr<QProcess>> agents;
    // Return numbers overlap between agents (each agent's range starts 100 after the previous one);
    // invoice numbers must not, so each agent's invoices go in their own thousand.
    for (int i = 0; i < 4; ++i)
        agents.push_back(
            agent({QStringLiteral("both"), QString::number(perAgent), QString::number(1 + i * 1000)}));
    QStringList ids;
    for (auto& p : agents) {
        ASSERT_TRUE(p->waitForFinished(300000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        ASSERT_TRUE(out.startsWith(QStringLiteral("done "))) << out.toStdString();
        ids += out.mid(5).split(u' ');
    }
    EXPECT_EQ(ids.size(), 4 * perAgent * 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SaleInvoice")), 4 * perAgent);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RSaleInvoice")), 4 * perAgent);
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT ID) FROM SaleInvoice")), 4 * perAgent);
    expectConsistent();
    EXPECT_FALSE(flagSet(QStringLiteral("Sales")));
    EXPECT_FALSE(flagSet(QStringLiteral("RSales")));
}

TEST_F(EntryProcesses, TwoProcessesSavingOneInvoiceNumber)
{
    auto a = agent({QStringLiteral("sales"), QStringLiteral("1"), QStringLiteral("500")});
    auto b = agent({QStringLiteral("sales"), QStringLiteral("1"), QStringLiteral("500")});
    ASSERT_TRUE(a->waitForFinished(60000));
    ASSERT_TRUE(b->waitForFinished(60000));
    EXPECT_EQ(a->exitCode() + b->exitCode(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SaleInvoice")), 1);
    expectConsistent();
    EXPECT_FALSE(flagSet(QStringLiteral("Sales")));
}

} // namespace
