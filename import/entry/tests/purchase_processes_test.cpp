// Purchase and voucher documents stored whole or not at all across processes: a saving process
// killed inside its save (and inside a replacement), its flag taken over by the next save, and
// workstations saving every kind into one branch at once.
#include "purchase_fixture.h"

#include "import/entry/FrmInvBuy.h"
#include "platform/data/connection.h"

#include <QCoreApplication>
#include <QProcess>
#include <csignal>

using namespace entrytest;
using namespace import::entry;

namespace {

struct Kind
{
    const char* name;   // the agent's kind
    const char* header; // header table
    const char* lines;  // line table
    const char* key;    // its column naming the header
    int perDocument;    // lines or detail rows of each document the agent saves
    const char* flag;
};

const Kind kBuy{"buy", "BuyInvoice", "BInvData", "InvoiceID", 2, "BuyInvoice"};
const Kind kReturn{"rbuy", "RBuyInvoice", "RBInvData", "InvoiceID", 2, "RBuyInvoice"};
const Kind kReceiptKind{"receipt", "Receipt", "ReceiptDetails", "ReceiptID", 1, "Receipt"};
const Kind kPaymentKind{"payment", "Payment", "PaymentDetails", "PaymentID", 1, "Payment"};

class PurchaseProcesses : public PurchaseTest
{
protected:
    std::unique_ptr<QProcess> agent(const QStringList& args) { return startAgent("purchase_agent", args); }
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
    // Every header has exactly its lines, and no line is without its header.
    void expectWhole(const Kind& k)
    {
        SCOPED_TRACE(k.header);
        EXPECT_EQ(
            count(QStringLiteral("SELECT count(*) FROM %1 h WHERE (SELECT count(*) FROM %2 l WHERE l.%3 = "
                                 "h.ID) <> %4")
                      .arg(QLatin1String(k.header), QLatin1String(k.lines), QLatin1String(k.key))
                      .arg(k.perDocument)),
            0);
        EXPECT_EQ(count(QStringLiteral(
                            "SELECT count(*) FROM %2 l WHERE NOT EXISTS (SELECT 1 FROM %1 h WHERE h.ID = "
                            "l.%3)")
                            .arg(QLatin1String(k.header), QLatin1String(k.lines), QLatin1String(k.key))),
                  0);
    }
    static QString numberColumn(const Kind& k)
    {
        if (QLatin1String(k.header) == QLatin1String("Receipt")) return QStringLiteral("ReceiptNo");
        if (QLatin1String(k.header) == QLatin1String("Payment")) return QStringLiteral("PaymentNo");
        return QStringLiteral("InvoiceNo");
    }
    std::vector<Kind> kinds{kBuy, kReturn, kReceiptKind, kPaymentKind};
    // The kinds a replacement applies to, with the time of "header" and "commit" that falls in the
    // replacing save.
    std::vector<std::pair<Kind, int>> replaceable{{kBuy, 3}, {kReceiptKind, 2}, {kPaymentKind, 2}};
};

TEST_F(PurchaseProcesses, AProcessKilledInsideASaveLeavesWholeDocuments)
{
    const QString untouched = untouchedTables();
    int number = 1;
    for (const Kind& k : kinds) {
        for (const auto& [point, nth] :
             {std::pair{"header", 2}, std::pair{"line", 1}, std::pair{"commit", 2}}) {
            SCOPED_TRACE(std::string(k.name) + " " + point);
            auto p = agent({QString::fromLatin1(k.name), QStringLiteral("5"), QString::number(number),
                            QString::fromLatin1(point), QString::number(nth)});
            const QString out = waitFor(*p, QStringLiteral("stopped"));
            ASSERT_TRUE(out.contains(QStringLiteral("stopped"))) << out.toStdString();
            killHard(*p);
            number += 10;
            expectWhole(k);
            // The first document was stored; the one killed inside its save left nothing.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                .arg(QLatin1String(k.header),
                                     QLatin1String(k.header) == QLatin1String("Receipt")   ? "ReceiptNo"
                                     : QLatin1String(k.header) == QLatin1String("Payment") ? "PaymentNo"
                                                                                           : "InvoiceNo"),
                            {number - 10 + nth - 1}),
                      0);
            // The next save takes the dead process's flag over and succeeds.
            auto next = agent({QString::fromLatin1(k.name), QStringLiteral("1"), QString::number(number++)});
            ASSERT_TRUE(next->waitForFinished(60000));
            EXPECT_EQ(next->exitCode(), 0) << QString::fromUtf8(next->readAllStandardOutput()).toStdString();
            expectWhole(k);
            EXPECT_FALSE(flagSet(QString::fromLatin1(k.flag)));
        }
    }
    EXPECT_EQ(untouchedTables(), untouched);
}

TEST_F(PurchaseProcesses, AProcessKilledInsideAReplacementLeavesTheOldDocumentWhole)
{
    int number = 100;
    // The agent saves its first document plainly and replaces it with the second; a replaced purchase
    // invoice has a return saved after it, which passes the same points.
    for (const auto& [k, later] : replaceable) {
        for (const char* point : {"replaced", "header", "commit"}) {
            SCOPED_TRACE(std::string(k.name) + " " + point);
            const int nth = QLatin1String(point) == QLatin1String("replaced") ? 1 : later;
            auto p = agent({QStringLiteral("replace-") + QString::fromLatin1(k.name), QStringLiteral("3"),
                            QString::number(number), QString::fromLatin1(point), QString::number(nth)});
            const QString out = waitFor(*p, QStringLiteral("stopped"));
            ASSERT_TRUE(out.contains(QStringLiteral("stopped"))) << out.toStdString();
            killHard(*p);
            expectWhole(k);
            // The old document is there whole, with its return, and the new one is not.
            EXPECT_EQ(rows(QStringLiteral("SELECT %2 FROM %1").arg(QLatin1String(k.header), numberColumn(k))),
                      QStringList{QString::number(number)});
            if (QLatin1String(k.header) == QLatin1String("BuyInvoice")) {
                expectWhole(kReturn);
                EXPECT_EQ(
                    count(QStringLiteral("SELECT count(*) FROM RBuyInvoice r JOIN BuyInvoice b ON b.ID = "
                                         "r.InvBuyID")),
                    1);
                cnn().execute(QStringLiteral("DELETE FROM RBuyInvoice"));
            }
            cnn().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(k.header)));
            cnn().execute(QStringLiteral("UPDATE LockTables SET fLocked = 0"));
            number += 10;
        }
    }
    // Without a stop the agent replaces each document by the next: the last one is there whole.
    for (const auto& [k, later] : replaceable) {
        SCOPED_TRACE(k.name);
        auto p = agent({QStringLiteral("replace-") + QString::fromLatin1(k.name), QStringLiteral("4"),
                        QString::number(number)});
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << QString::fromUtf8(p->readAllStandardOutput()).toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT %2 FROM %1").arg(QLatin1String(k.header), numberColumn(k))),
                  QStringList{QString::number(number + 3)});
        expectWhole(k);
    }
    // The last invoice's return is the only one left: the earlier ones went with their invoices.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM RBuyInvoice")), 1);
}

TEST_F(PurchaseProcesses, WorkstationsSaveEveryKindIntoOneBranchAtOnce)
{
    constexpr int perAgent = 40;
    std::vector<std::unique_ptr<QProcess>> agents;
    // Overlapping numbers: every agent's range starts 20 after the previous one.
    for (size_t i = 0; i < kinds.size(); ++i)
        agents.push_back(agent({QString::fromLatin1(kinds[i].name), QString::number(perAgent),
                                QString::number(1 + 20 * static_cast<int>(i))}));
    // A second purchase-invoice workstation on the same numbers as the first.
    agents.push_back(agent({QStringLiteral("buy"), QString::number(perAgent), QStringLiteral("1")}));
    QStringList ids;
    for (auto& p : agents) {
        ASSERT_TRUE(p->waitForFinished(300000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        ASSERT_TRUE(out.startsWith(QStringLiteral("done "))) << out.toStdString();
        ids += out.mid(5).split(u' ');
    }
    EXPECT_EQ(ids.size(), static_cast<qsizetype>(agents.size()) * perAgent);
    for (const Kind& k : kinds) {
        const int expected = perAgent * (QLatin1String(k.name) == QLatin1String("buy") ? 2 : 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT ID) FROM %1").arg(QLatin1String(k.header))),
                  expected);
        expectWhole(k);
        EXPECT_FALSE(flagSet(QString::fromLatin1(k.flag)));
    }
}

} // namespace
