// Sales invoices saved through the entry form in the importer's order (OpenMyRec, Cmd_Add, the
// fill, the recompute, Cmd_Save) against plain prepared SQL writing the same header and line rows
// and the same balance updates, one transaction per document, at 1,000 and 10,000 documents.
// Prints the seconds of each path and the ratio to the baseline measured in the same run.
//
// The allocator keeps the memory it is given back: by default it returns the freed top of the heap
// to the system after each transaction, and the database's page cache faults it in again at the
// next. On a virtual machine a page fault costs so much that this dominated both paths early in the
// run and faded as the heap settled, so the 1,000-document ratio came out near 1 and the ratio
// seemed to grow with the count, while the per-document work of either path does not.
#include "common/language.h"
#include "import/entry/FrmInvSales.h"
#include "import/import_context.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "product/fixtures.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <malloc.h>

namespace {

using import::entry::FrmInvSales;

constexpr int Lines = 5;

double price(int doc, int line)
{
    return 1.25 + (doc * 7 + line * 3) % 200;
}

void prepareCompany(platform::Connection& c)
{
    c.execute(QStringLiteral(
        "INSERT INTO Customer (ID, BranchID, fNo, AName, EName, Debit) VALUES (12, 1, 12, 'c', 'c', 0)"));
}

double viaForms(int n, const QString& productDir)
{
    fixtures::CompanyFile company;
    QTemporaryDir dir;
    QFile::copy(productDir + QStringLiteral("/ZELQUA.DRV"), dir.filePath(QStringLiteral("ZELQUA.DRV")));
    QFile::setPermissions(dir.filePath(QStringLiteral("ZELQUA.DRV")), QFile::ReadOwner | QFile::WriteOwner);
    common::LibraryContext& ctx = import::context();
    ctx.appPath = dir.path() + QLatin1Char('/');
    ctx.iniPath = QStringLiteral("BENCH\\ENTRY");
    if (!common::OpenProductLang(ctx)) return -1;
    ctx.cnn = platform::Connection::open(company.path());
    prepareCompany(*ctx.cnn);

    import::entry::EntryContext ec = import::entry::EntryContext::fromImporter();
    FrmInvSales f(ec);
    f.Load();
    const auto start = std::chrono::steady_clock::now();
    for (int d = 1; d <= n; ++d) {
        f.vBrnID = 1;
        f.OpenMyRec();
        f.Cmd_Add.press("Cmd_Add");
        const bool credit = d % 2 == 0;
        f.CboPayment.ListIndex = credit ? 1 : 0;
        if (credit) f.vCustomerID = 12;
        f.vCashierID = 5;
        f.txtfNo.Text = QString::number(d);
        f.Grid1.setRows(Lines + 2);
        double total = 0;
        for (int r = 1; r <= Lines; ++r) {
            const double p = price(d, r);
            total += 2 * p;
            f.Grid1.setTextMatrix(r, 11, QString::number(r));
            f.Grid1.setTextMatrix(r, 4, QStringLiteral("2"));
            f.Grid1.setTextMatrix(r, 5, f.amount(p));
            f.Grid1.setTextMatrix(r, 6, f.amount(2 * p));
            f.Grid1.setTextMatrix(r, 8, f.amount(2 * p));
            f.Grid1.setTextMatrix(r, 9, QStringLiteral("1"));
            f.Grid1.setTextMatrix(r, 10, QStringLiteral("2"));
            f.Grid1.setTextMatrix(r, 13, f.amount(p));
        }
        f.lblTotal.Text = f.amount(total);
        f.txtDiscount2.Text = QStringLiteral("0");
        f.txtDiscount2_KeyPress(13);
        f.Cmd_Save.press("Cmd_Save");
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ctx.cnn.reset();
    ctx.langCnn.reset();
    return s;
}

double viaSql(int n)
{
    fixtures::CompanyFile company;
    auto c = platform::Connection::open(company.path());
    prepareCompany(*c);
    platform::Statement header(
        c, QStringLiteral("INSERT INTO SaleInvoice (fDate, fTime, CustomerID, CustomerName, Payment, "
                          "CashierAccID, BranchID, note, "
                          "Total, Net, Discount, SaleManID, SMinvNo, SMinvDate, DueDate, UserID, InvoiceNo) "
                          "VALUES (?, ?, ?, '', ?, 5, 1, '', ?, ?, 0, -1, '', '', '', 0, ?)"));
    platform::Statement line(
        c, QStringLiteral("INSERT INTO SInvSData (InvoiceID, CategoryID, Description, UnitID, Quantity, "
                          "ActualQty, Price, Discount, "
                          "Total, HidePrice, SpecialOffer, ActualPrice, CostPrice, Net, ExpireDate) "
                          "VALUES (?, ?, '', 1, 2, 2, ?, 0, ?, 0, 0, ?, 0, ?, '')"));
    platform::Statement debit(
        c, QStringLiteral("UPDATE Customer SET Debit = IFNULL(Debit, 0) + ? WHERE ID = 12"));
    const auto start = std::chrono::steady_clock::now();
    for (int d = 1; d <= n; ++d) {
        const bool credit = d % 2 == 0;
        double total = 0;
        for (int r = 1; r <= Lines; ++r)
            total += 2 * price(d, r);
        c->beginImmediate();
        header.execute({QStringLiteral("2024/03/11"), QStringLiteral("09:00"), credit ? 12 : -1,
                        credit ? 1 : 0, total, total, d});
        const int64_t id = c->lastInsertId();
        for (int r = 1; r <= Lines; ++r) {
            const double p = price(d, r);
            line.execute({id, r, p, 2 * p, p, 2 * p});
        }
        if (credit) debit.execute({total});
        c->commit();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int n : {1000, 10000}) {
        const double sql = viaSql(n);
        const double forms = viaForms(n, QStringLiteral(TALLEX_BENCH_PRODUCT_DIR));
        std::printf("%6d invoices: forms %.2f s, plain SQL %.2f s, ratio %.2f\n", n, forms, sql, forms / sql);
        std::fflush(stdout);
    }
    return 0;
}
