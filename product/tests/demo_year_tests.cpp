// The demo company's year of trading, read with plain SQLite: documents spread over the fiscal
// year, each whole; the journal balanced and posted; customers' and cards' balances recomputed from
// the documents and the journal lines agree with what the file holds; the build gives the same
// year every time.
#include "product/tests/sqlite_read.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <cmath>

using sqliteread::Db;

namespace {

QString demoPath()
{
    return QDir(testkit::productDir()).filePath(QStringLiteral("Files/DEMO.MDB"));
}

int64_t units(const QVariant& v)
{
    return v.isNull() ? 0 : std::llround(v.toDouble() * 10000.0);
}

qint64 count(const Db& db, const QString& sql)
{
    return db.value(sql).toLongLong();
}

struct Kind
{
    const char* header;
    const char* lines;
    const char* key;
    qint64 least;
};

// Every document table with its lines.
const Kind kinds[] = {
    {"SaleInvoice", "SInvSData", "InvoiceID", 24},  {"RSaleInvoice", "RSInvSData", "InvoiceID", 4},
    {"BuyInvoice", "BInvData", "InvoiceID", 12},    {"RBuyInvoice", "RBInvData", "InvoiceID", 4},
    {"Receipt", "ReceiptDetails", "ReceiptID", 12}, {"Payment", "PaymentDetails", "PaymentID", 12},
    {"Gaid", "GaidDetails", "GaidID", 24},
};

} // namespace

TEST(DemoYear, DocumentsSpreadOverTheFiscalYear)
{
    Db db(demoPath());
    ASSERT_TRUE(db.isOpen());
    const QString start = db.value(QStringLiteral("SELECT StartYear FROM SysInfo")).toString();
    const QString end = db.value(QStringLiteral("SELECT EndYear FROM SysInfo")).toString();
    for (const Kind& k : kinds) {
        const QString h = QLatin1String(k.header);
        EXPECT_GE(count(db, QStringLiteral("SELECT count(*) FROM %1").arg(h)), k.least) << k.header;
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE BranchID IS NOT 1").arg(h)), 0)
            << k.header;
        // Dates are the company's own "yyyy/mm/dd" inside its year.
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE fDate NOT GLOB "
                                           "'[0-9][0-9][0-9][0-9]/[0-9][0-9]/[0-9][0-9]' OR fDate < '%2' OR "
                                           "fDate > '%3'")
                                .arg(h, start, end)),
                  0)
            << k.header;
        const qint64 months =
            count(db, QStringLiteral("SELECT count(DISTINCT substr(fDate, 6, 2)) FROM %1").arg(h));
        EXPECT_GE(months, 6) << k.header;
    }
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(DISTINCT substr(fDate, 6, 2)) FROM SaleInvoice")), 12);
    // Both ways of paying, and a cheque among the vouchers.
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(DISTINCT Payment) FROM SaleInvoice")), 2);
    for (const char* t : {"BuyInvoice", "RSaleInvoice", "RBuyInvoice"})
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(DISTINCT Payment) FROM %1").arg(QLatin1String(t))),
                  2)
            << t;
    EXPECT_GE(count(db, QStringLiteral("SELECT count(*) FROM Receipt WHERE ftype = 1 AND BillNo <> ''")), 1);
    EXPECT_GE(count(db, QStringLiteral("SELECT count(*) FROM Payment WHERE ftype = 1 AND BillNo <> ''")), 1);
}

TEST(DemoYear, EveryDocumentIsWhole)
{
    Db db(demoPath());
    ASSERT_TRUE(db.isOpen());
    for (const Kind& k : kinds) {
        const QString h = QLatin1String(k.header), l = QLatin1String(k.lines), key = QLatin1String(k.key);
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE ID NOT IN (SELECT %3 FROM %2)")
                                .arg(h, l, key)),
                  0)
            << k.header << " without lines";
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM %2 WHERE %3 NOT IN (SELECT ID FROM %1)")
                                .arg(h, l, key)),
                  0)
            << k.lines << " without a header";
    }
    // A voucher has exactly one detail row, of its amount.
    for (const auto& [h, l, key] : {std::tuple{"Receipt", "ReceiptDetails", "ReceiptID"},
                                    std::tuple{"Payment", "PaymentDetails", "PaymentID"}})
        EXPECT_EQ(count(db, QStringLiteral(
                                "SELECT count(*) FROM %1 v WHERE (SELECT count(*) FROM %2 d WHERE d.%3 = "
                                "v.ID) <> 1 OR v.Amount <> (SELECT Amount FROM %2 d WHERE d.%3 = v.ID) "
                                "OR v.Amount <= 0")
                                .arg(QLatin1String(h), QLatin1String(l), QLatin1String(key))),
                  0)
            << h;
    // Invoices: the header's net is its total less its discount; lines name known items and units.
    for (const char* h : {"SaleInvoice", "BuyInvoice"})
        EXPECT_EQ(
            count(db, QStringLiteral("SELECT count(*) FROM %1 WHERE abs(Total - Discount - Net) > 0.005 OR "
                                     "Net <= 0")
                          .arg(QLatin1String(h))),
            0)
            << h;
    for (const char* l : {"SInvSData", "RSInvSData", "BInvData", "RBInvData"})
        EXPECT_EQ(count(db, QStringLiteral(
                                "SELECT count(*) FROM %1 WHERE CategoryID NOT IN (SELECT CategoryID FROM "
                                "Category) OR UnitID NOT IN (SELECT ID FROM Unit) OR Quantity <= 0")
                                .arg(QLatin1String(l))),
                  0)
            << l;
    // A sale's lines add up to the header: the gross amounts to Total, the amounts after discount
    // to Net.
    EXPECT_EQ(
        count(db, QStringLiteral("SELECT count(*) FROM SaleInvoice s WHERE abs(s.Total - (SELECT sum(Net) "
                                 "FROM SInvSData WHERE InvoiceID = s.ID)) > 0.005 OR abs(s.Net - (SELECT "
                                 "sum(Total) FROM SInvSData WHERE InvoiceID = s.ID)) > 0.005")),
        0);
    // Returns belong to an invoice of the same party, dated on or after it.
    EXPECT_EQ(count(db, QStringLiteral(
                            "SELECT count(*) FROM RSaleInvoice r LEFT JOIN SaleInvoice s ON s.ID = "
                            "r.InvSaleID WHERE s.ID IS NULL OR s.CustomerID <> r.CustomerID OR r.fDate < "
                            "s.fDate")),
              0);
    EXPECT_EQ(
        count(db, QStringLiteral("SELECT count(*) FROM RBuyInvoice r LEFT JOIN BuyInvoice b ON b.ID = "
                                 "r.InvBuyID WHERE b.ID IS NULL OR b.ProviderID <> r.ProviderID OR r.fDate < "
                                 "b.fDate")),
        0);
    EXPECT_TRUE(db.rows(QStringLiteral("PRAGMA foreign_key_check")).isEmpty());
    EXPECT_EQ(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QLatin1String("ok"));
    // Every lock flag is clear after the forms' saves.
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM LockTables WHERE fLocked <> 0")), 0);
}

// The journal: each entry balanced, posted, its header the sum of its lines, its lines on cards
// without children; each document has one entry of its stored amount.
TEST(DemoYear, JournalBalancedAndMatchingTheDocuments)
{
    Db db(demoPath());
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM Gaid WHERE Done = 0 OR Done IS NULL")), 0);
    EXPECT_EQ(
        count(db, QStringLiteral("SELECT count(*) FROM Gaid g WHERE abs(g.Debit - (SELECT sum(Debit) FROM "
                                 "GaidDetails WHERE GaidID = g.ID)) > 0.00005 OR abs(g.Credit - (SELECT "
                                 "sum(Credit) FROM GaidDetails WHERE GaidID = g.ID)) > 0.00005 OR "
                                 "abs(g.Debit - g.Credit) > 0.00005 OR g.Debit <= 0")),
        0);
    EXPECT_EQ(
        count(db, QStringLiteral("SELECT count(*) FROM GaidDetails l LEFT JOIN CardAcc c ON c.ID = l.AccNoID "
                                 "WHERE c.ID IS NULL OR c.Haves <> 0 OR c.BranchID <> 1")),
        0);
    EXPECT_EQ(
        count(db, QStringLiteral("SELECT count(*) FROM (SELECT BranchID, GaidNo FROM Gaid GROUP BY BranchID, "
                                 "GaidNo HAVING count(*) > 1)")),
        0);
    struct Doc
    {
        const char* table;
        const char* amount;
        int billType;
    };
    for (const Doc& d : {Doc{"SaleInvoice", "Net", 1}, Doc{"RSaleInvoice", "Net", 2},
                         Doc{"BuyInvoice", "Net", 3}, Doc{"RBuyInvoice", "Net", 4}})
        EXPECT_EQ(count(db, QStringLiteral(
                                "SELECT count(*) FROM %1 x WHERE (SELECT count(DISTINCT g.ID) FROM "
                                "GaidDetails l JOIN Gaid g ON g.ID = l.GaidID WHERE l.BillType = %3 AND "
                                "l.BillID = x.ID) <> 1 OR abs(x.%2 - (SELECT sum(l.Debit) FROM GaidDetails "
                                "l WHERE l.BillType = %3 AND l.BillID = x.ID)) > 0.00005")
                                .arg(QLatin1String(d.table), QLatin1String(d.amount))
                                .arg(d.billType)),
                  0)
            << d.table;
}

// Customers: Debit is what the credit sales added, the sum of their nets; the suppliers' balances
// are moved by no document. The customers' card holds in its debit exactly the credit sales.
TEST(DemoYear, PartiesBalancesAgreeWithTheDocuments)
{
    Db db(demoPath());
    ASSERT_TRUE(db.isOpen());
    const auto customers = db.rows(QStringLiteral("SELECT c.ID, c.Debit, (SELECT sum(Net) FROM SaleInvoice s "
                                                  "WHERE s.CustomerID = c.ID AND s.Payment = 1) "
                                                  "FROM Customer c ORDER BY c.ID"));
    ASSERT_GE(customers.size(), 2);
    int64_t owed = 0;
    int withCredit = 0;
    for (const auto& r : customers) {
        EXPECT_EQ(units(r[1]), units(r[2])) << "customer " << r[0].toLongLong();
        owed += units(r[2]);
        withCredit += units(r[2]) > 0;
    }
    EXPECT_GE(withCredit, 2);
    EXPECT_EQ(
        owed,
        units(db.value(QStringLiteral(
            "SELECT sum(l.Debit) FROM GaidDetails l WHERE l.BillType = 1 AND l.AccNoID = (SELECT ID FROM "
            "CardAcc WHERE AccNo = '123')"))));
    EXPECT_EQ(count(db, QStringLiteral(
                            "SELECT count(*) FROM Provider WHERE IFNULL(Debit, 0) <> 0 OR IFNULL(Credit, 0) "
                            "<> 0")),
              0);
}

// Cards: each card's year movements are the posted lines of its subtree, recomputed here from the
// journal; the top-level cards balance.
TEST(DemoYear, CardsBalancesAgreeWithTheJournal)
{
    Db db(demoPath());
    ASSERT_TRUE(db.isOpen());
    QHash<qint64, QPair<QString, QString>> cards; // ID -> AccNo, fFather
    QHash<QString, qint64> byNo;
    for (const auto& r :
         db.rows(QStringLiteral("SELECT ID, AccNo, fFather FROM CardAcc WHERE BranchID = 1"))) {
        cards.insert(r[0].toLongLong(), {r[1].toString(), r[2].toString()});
        byNo.insert(r[1].toString(), r[0].toLongLong());
    }
    QHash<qint64, QPair<int64_t, int64_t>> want;
    for (const auto& r : db.rows(QStringLiteral("SELECT l.AccNoID, l.Debit, l.Credit FROM GaidDetails l JOIN "
                                                "Gaid g ON g.ID = l.GaidID WHERE g.Done <> 0"))) {
        qint64 id = r[0].toLongLong();
        for (int depth = 0; cards.contains(id) && depth < 64; ++depth) {
            want[id].first += units(r[1]);
            want[id].second += units(r[2]);
            id = byNo.value(cards[id].second, 0);
        }
    }
    int moved = 0;
    int64_t topDebit = 0, topCredit = 0;
    for (const auto& r : db.rows(QStringLiteral(
             "SELECT ID, AccNo, BalanceDebit, BalanceCredit, fFather FROM CardAcc WHERE BranchID = 1"))) {
        const qint64 id = r[0].toLongLong();
        EXPECT_EQ(units(r[2]), want.value(id).first) << "card " << r[1].toString().toStdString();
        EXPECT_EQ(units(r[3]), want.value(id).second) << "card " << r[1].toString().toStdString();
        moved += units(r[2]) + units(r[3]) > 0;
        if (r[4].toString() == QLatin1String("_")) {
            topDebit += units(r[2]);
            topCredit += units(r[3]);
        }
    }
    EXPECT_GE(moved, 10);
    EXPECT_GT(topDebit, 0);
    EXPECT_EQ(topDebit, topCredit);
}

#if defined(TALLEX_MKPRODUCT) && defined(TALLEX_MKDEMO_YEAR)
// The build is deterministic: writing the product files again in another folder gives the same
// year of documents, journal and balances.
TEST(DemoYear, BuildGivesTheSameYear)
{
    testkit::TempDir dir;
    QProcess p;
    p.start(QStringLiteral(TALLEX_MKPRODUCT), {dir.path()});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    p.start(QStringLiteral(TALLEX_MKDEMO_YEAR), {dir.path()});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("Files/DEMO.MDB.year~"))));
    Db built(demoPath());
    Db again(dir.file(QStringLiteral("Files/DEMO.MDB")));
    ASSERT_TRUE(built.isOpen() && again.isOpen());
    for (const char* t : {"SaleInvoice", "SInvSData", "RSaleInvoice", "RSInvSData", "BuyInvoice", "BInvData",
                          "RBuyInvoice", "RBInvData", "Receipt", "ReceiptDetails", "Payment",
                          "PaymentDetails", "Gaid", "GaidDetails", "Customer", "CardAcc"}) {
        const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(t));
        EXPECT_EQ(built.rows(sql), again.rows(sql)) << t;
    }
}
#endif
