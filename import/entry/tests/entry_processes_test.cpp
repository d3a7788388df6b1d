// Documents stored whole or not at all across processes: a saving process killed at each point of
// its save, the flag it left taken over, and four workstations saving into one branch at once.
#include "entry_fixture.h"

#include "import/entry/FrmInvSales_R.h"
#include "platform/data/connection.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <cmath>
#include <csignal>

using namespace entrytest;
using namespace import::entry;

namespace {

// The rows of the document tables and the customers, each row as the text of its columns, by ID.
struct Row
{
    QString text;
    int64_t parent = 0; // a line's InvoiceID, a return's InvSaleID
    double debit = 0;   // a customer's Debit (Null counts 0), kept out of its text
    bool operator==(const Row& o) const { return text == o.text && parent == o.parent && debit == o.debit; }
};
using Table = QMap<int64_t, Row>;
using Rows = QMap<QString, Table>;

class EntryProcesses : public EntryTest
{
protected:
    Rows rows()
    {
        const struct
        {
            const char* table;
            const char* parent;
        } tables[] = {{"SaleInvoice", "0"},
                      {"SInvSData", "InvoiceID"},
                      {"RSaleInvoice", "InvSaleID"},
                      {"RSInvSData", "InvoiceID"},
                      {"Customer", "0"}};
        Rows out;
        for (const auto& t : tables) {
            auto st = cnn().prepare(QStringLiteral("SELECT ID, %2, * FROM %1 ORDER BY ID")
                                        .arg(QLatin1String(t.table), QLatin1String(t.parent)));
            Table& table = out[QLatin1String(t.table)];
            while (st.step()) {
                Row r;
                r.parent = st.column(1).toLong();
                for (int c = 2; c < st.columnCount(); ++c) {
                    if (st.columnName(c) == QLatin1String("Debit")) {
                        r.debit = st.column(c).isNull() ? 0 : st.column(c).toDouble();
                        continue;
                    }
                    r.text += (st.column(c).isNull() ? QStringLiteral("<null>") : st.column(c).text()) + u'|';
                }
                table[st.column(0).toLong()] = r;
            }
        }
        return out;
    }
    double column(const QString& table, int64_t id, const char* col)
    {
        return cnn()
            .scalar(
                QStringLiteral("SELECT IFNULL(%1, 0) FROM %2 WHERE ID = ?").arg(QLatin1String(col), table),
                {id})
            .toDouble();
    }
    // After a save killed part-way, exactly one of two states: the rows as they were before the save
    // (`before`), or those rows less the replaced invoice with its lines, its returns and theirs, plus
    // the new document whole (its header of `number` and its two lines), with each customer's Debit
    // moved by the replaced credit invoice's Net out and the new one's Net in.
    void expectOldOrNew(const Rows& before, const QString& form, int64_t replaced, int number)
    {
        const Rows after = rows();
        keptNew = false;
        if (after == before) return;
        keptNew = true;
        const bool invoice = form == QLatin1String("invoice");
        const QString header = invoice ? QStringLiteral("SaleInvoice") : QStringLiteral("RSaleInvoice");
        const QString lines = invoice ? QStringLiteral("SInvSData") : QStringLiteral("RSInvSData");
        Rows expected = before;
        auto dropLinesOf = [&](const QString& table, int64_t id) {
            for (auto it = expected[table].begin(); it != expected[table].end();)
                it = it->parent == id ? expected[table].erase(it) : std::next(it);
        };
        if (replaced != 0) {
            ASSERT_TRUE(before.value(QStringLiteral("SaleInvoice")).contains(replaced));
            expected[QStringLiteral("SaleInvoice")].remove(replaced);
            dropLinesOf(QStringLiteral("SInvSData"), replaced);
            for (auto it = expected[QStringLiteral("RSaleInvoice")].begin();
                 it != expected[QStringLiteral("RSaleInvoice")].end();) {
                if (it->parent != replaced) {
                    ++it;
                    continue;
                }
                dropLinesOf(QStringLiteral("RSInvSData"), it.key());
                it = expected[QStringLiteral("RSaleInvoice")].erase(it);
            }
        }
        // A const map answers its values by copy: take each table once.
        const Table afterHeaders = after.value(header), beforeHeaders = before.value(header);
        const Table afterLines = after.value(lines), beforeLines = before.value(lines);
        QList<int64_t> added;
        for (auto it = afterHeaders.begin(); it != afterHeaders.end(); ++it)
            if (!beforeHeaders.contains(it.key())) added.append(it.key());
        ASSERT_EQ(added.size(), 1) << "neither the old rows nor one new " << header.toStdString();
        const int64_t id = added.front();
        EXPECT_EQ(column(header, id, "InvoiceNo"), number);
        expected[header][id] = afterHeaders.value(id);
        int newLines = 0;
        for (auto it = afterLines.begin(); it != afterLines.end(); ++it)
            if (it->parent == id) {
                EXPECT_FALSE(beforeLines.contains(it.key()));
                expected[lines][it.key()] = *it;
                ++newLines;
            }
        EXPECT_EQ(newLines, 2) << "the new document is not whole";
        // The balances: the replaced credit invoice's Net taken back, the new one's added.
        if (replaced != 0) {
            ASSERT_NE(replacedCustomer, 0) << "the replaced invoice was not read before the save";
            if (replacedPayment == 1 && expected[QStringLiteral("Customer")].contains(replacedCustomer))
                expected[QStringLiteral("Customer")][replacedCustomer].debit -= replacedNet;
        }
        if (invoice && column(header, id, "Payment") == 1) {
            const auto customer = static_cast<int64_t>(column(header, id, "CustomerID"));
            if (expected[QStringLiteral("Customer")].contains(customer))
                expected[QStringLiteral("Customer")][customer].debit += column(header, id, "Net");
        }
        for (Table& t : expected)
            for (Row& r : t)
                r.debit = std::round(r.debit * 10000) / 10000;
        Rows rounded = after;
        for (Table& t : rounded)
            for (Row& r : t)
                r.debit = std::round(r.debit * 10000) / 10000;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_TRUE(rounded[it.key()] == *it)
                << "rows of " << it.key().toStdString() << " are neither the old ones nor the new ones";
    }
    // What the replaced invoice was, read while the saving process waited before its save.
    void noteReplaced(int64_t replaced)
    {
        replacedCustomer = replacedPayment = 0;
        replacedNet = 0;
        if (replaced == 0) return;
        replacedCustomer =
            static_cast<int64_t>(column(QStringLiteral("SaleInvoice"), replaced, "CustomerID"));
        replacedPayment = static_cast<int64_t>(column(QStringLiteral("SaleInvoice"), replaced, "Payment"));
        replacedNet = column(QStringLiteral("SaleInvoice"), replaced, "Net");
    }
    bool keptNew = false; // the last check found the new document
    int64_t replacedCustomer = 0, replacedPayment = 0;
    double replacedNet = 0;

    std::unique_ptr<QProcess> agent(const QStringList& args) { return startAgent("entry_agent", args); }
    // The state before the save that the agent stopped in: what it saves and replaces, and the rows.
    struct BeforeSave
    {
        QString form;
        int64_t replaced = 0;
        int number = 0;
        Rows rows;
    };
    // Lets the agent run save by save, reading the rows before each, until it stops inside one.
    bool runToStop(QProcess& p, BeforeSave& before, QString& out)
    {
        for (;;) {
            while (!p.canReadLine())
                if (!p.waitForReadyRead(60000)) return false;
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            out += line + u'\n';
            if (line == QLatin1String("stopped")) return true;
            const QStringList w = line.split(u' ');
            if (w.size() != 4 || w[0] != QLatin1String("ready")) return false;
            before.form = w[1];
            before.replaced = w[2].toLongLong();
            before.number = w[3].toInt();
            before.rows = rows();
            noteReplaced(before.replaced);
            p.write("go\n");
            p.waitForBytesWritten(30000);
        }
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
                 {"replace", "commit", 3, "Sales"}, {"replace", "committed", 3, "Sales"}};
    // Each step of "replace" saves an invoice and then a return, and both pass every point: the
    // k-th time of a point counts both.
    int number = 1;
    for (const auto& s : stops) {
        SCOPED_TRACE(std::string(s.kind) + " " + s.point);
        auto p = agent({QString::fromLatin1(s.kind), QStringLiteral("10"), QString::number(number),
                        QString::fromLatin1(s.point), QString::number(s.k)});
        BeforeSave before;
        QString out;
        ASSERT_TRUE(runToStop(*p, before, out)) << out.toStdString();
        killHard(*p);
        number += 20;
        if (QLatin1String(s.kind) == QLatin1String("replace")) {
            // Every stop of these is inside the invoice's replacement.
            EXPECT_EQ(before.form, QStringLiteral("invoice"));
            EXPECT_NE(before.replaced, 0);
        }
        expectOldOrNew(before.rows, before.form, before.replaced, before.number);
        // Killed inside the transaction, the save leaves nothing; killed after its commit, all of it.
        EXPECT_EQ(keptNew, QLatin1String(s.point) == QLatin1String("committed"));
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
