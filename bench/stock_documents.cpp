// The stock importer's sales invoices against the entry form driven directly: n old sales invoices of
// five lines (half on credit, 500 items, 200 customers, all of them already in the target branch)
// imported by "import all" from a work copy, against the same documents saved through FrmInvSales in
// the importer's order (OpenMyRec, Cmd_Add, the fill, the recompute, Cmd_Save), each path on its own
// company file, in the same run. What the importer adds is its reading of the work copy, the view of
// each invoice and its returns, the per-line look-ups of items and old costs and the removal of the
// taken record. Prints the seconds of each path and the ratio, wall clock and processor time (the
// wall clock of both is mostly the disk's flushes of the company file), for each count given on the command
// line (1,000 and 10,000 when none is given).
//
// Both paths run the whole count in turn (the importer's run cannot be cut into chunks without
// changing what it does), the importer first.
#include "bench_support.h"
#include "common/language.h"
#include "import/entry/FrmInvSales.h"
#include "import/entry/entry_registry.h"
#include "import/import_context.h"
#include "import/jet/tests/jet_fixtures.h"
#include "import/stock/stock_import.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/ui/message_box.h"
#include "product/fixtures.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

namespace fx = import::jet::fixtures;
using import::entry::FrmInvSales;
using platform::Variant;

constexpr int Lines = 5;
constexpr int Items = 500;
constexpr int Customers = 200;
constexpr int CashBox = 5;
constexpr int Unit = 1;

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Document d: credit when even, to customer d % 200 + 1; line r sells item (5d + r) % 500 + 1.
bool credit(int d)
{
    return d % 2 == 0;
}
int customerNo(int d)
{
    return d % Customers + 1;
}
QString itemNo(int d, int r)
{
    return QStringLiteral("I%1").arg((d * Lines + r) % Items + 1, 3, 10, QLatin1Char('0'));
}
double price(int d, int r)
{
    return 1.25 + (d * 7 + r * 3) % 200;
}
double cost(int d, int r)
{
    return price(d, r) / 2;
}
double total(int d)
{
    double t = 0;
    for (int r = 1; r <= Lines; ++r)
        t += 2 * price(d, r);
    return t;
}

// The old sales invoices with their lines and cost rows, as the stock file's work copy holds them.
void writeWorkCopy(const QString& path, int n)
{
    fx::WorkCopyWriter w(path, fx::stockSchema());
    auto c = w.connection();
    c->begin();
    w.add(s("الفروع"), {1, s("الفرع الرئيسي")});
    platform::Statement header(
        c, QStringLiteral("INSERT INTO \"%1\" VALUES (1, ?, ?, ?, ?, ?, 0, ?, '', ?, ?)").arg(s("ف_مبيعات")));
    platform::Statement line(
        c, QStringLiteral("INSERT INTO \"%1\" VALUES (1, ?, ?, ?, 2, ?)").arg(s("ف1_مبيعات")));
    platform::Statement costRow(c,
                                QStringLiteral("INSERT INTO \"%1\" VALUES (1, ?, ?, ?)").arg(s("المبيعات")));
    const QString date = QStringLiteral("2024-03-11 00:00:00");
    for (int d = 1; d <= n; ++d) {
        const bool onCredit = credit(d);
        header.execute({d, onCredit ? customerNo(d) : 0,
                        onCredit ? QStringLiteral("C%1").arg(customerNo(d)) : s("نقدي"), onCredit ? 0 : -1,
                        total(d), total(d), date, date});
        for (int r = 1; r <= Lines; ++r) {
            line.execute({d, itemNo(d, r), s("صنف"), price(d, r)});
            costRow.execute({d, itemNo(d, r), cost(d, r)});
        }
    }
    c->commit();
}

// The target branch's items and customers, made by the importer's own look-ups; answers their IDs.
struct Cards
{
    QHash<QString, int> items;
    QHash<int, int> customers;
};

Cards prepareCompany(const QString& work)
{
    import::stock::StockImporter imp;
    imp.OldDb = platform::Connection::open(work);
    imp.targetBranch = 1;
    imp.oldBranch = Variant(1);
    Cards cards;
    for (int i = 1; i <= Items; ++i) {
        const QString no = QStringLiteral("I%1").arg(i, 3, 10, QLatin1Char('0'));
        cards.items[no] = imp.EnsureCategory(no);
    }
    for (int k = 1; k <= Customers; ++k)
        cards.customers[k] = imp.EnsureCustomer(k);
    imp.OldDb.reset();
    return cards;
}

// The importer: "import all" on the sales tab. Answers the seconds, or -1 when not every invoice
// was written.
double viaImporter(const QString& company, const QString& work, int n, double& cpu)
{
    common::LibraryContext& ctx = import::context();
    ctx.cnn = platform::Connection::open(company);
    prepareCompany(work);
    QString firstBox;
    double seconds = 0;
    {
        import::stock::StockImporter imp;
        // Opened as the importer's window opens its work copy.
        platform::OpenOptions scratch;
        scratch.durable = false;
        imp.OldDb = platform::Connection::open(work, scratch);
        imp.targetBranch = 1;
        imp.oldBranch = Variant(1);
        imp.CboUnit.entries = {{QStringLiteral("u"), Unit}};
        imp.CboUnit.chosen = 0;
        for (auto& cashier : imp.CboCashier) {
            cashier.entries = {{QStringLiteral("cash"), CashBox}};
            cashier.chosen = 0;
        }
        imp.hooks.msgBox = [&](const QString& text, int) {
            if (firstBox.isEmpty()) firstBox = text;
            return platform::ui::vbOK;
        };
        imp.hooks.plainBox = imp.hooks.msgBox;
        imp.hooks.view = [&] { imp.viewInvoice(true); };
        imp.tab = 3;
        imp.openOldRs();
        const double cpu0 = bench::cpuSeconds();
        seconds = bench::timedMs([&] { imp.importAll(); }) / 1000.0;
        cpu = bench::cpuSeconds() - cpu0;
        imp.OldRs.close();
        imp.OldDb.reset();
    }
    import::entry::forms().unloadAll();
    const qint64 written = ctx.cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM SaleInvoice")).toLong();
    ctx.cnn.reset();
    if (written != n) {
        std::fprintf(stderr, "importer wrote %lld of %d invoices: %s\n", written, n, qPrintable(firstBox));
        return -1;
    }
    return seconds;
}

// The entry form alone, filled with the same values the importer gives it.
double viaForm(const QString& company, const QString& work, int n, double& cpu)
{
    common::LibraryContext& ctx = import::context();
    ctx.cnn = platform::Connection::open(company);
    const Cards cards = prepareCompany(work);
    double seconds = 0;
    {
        FrmInvSales f(import::entry::EntryContext::fromImporter());
        f.Load();
        const double cpu0 = bench::cpuSeconds();
        seconds = bench::timedMs([&] {
                      for (int d = 1; d <= n; ++d) {
                          f.vBrnID = 1;
                          f.OpenMyRec();
                          f.Cmd_Add.press("Cmd_Add");
                          f.CboPayment.ListIndex = credit(d) ? 1 : 0;
                          f.vCustomerID = credit(d) ? cards.customers.value(customerNo(d)) : -1;
                          f.vCashierID = CashBox;
                          f.lblTotal.Text = f.amount(total(d));
                          f.txtDiscount2.Text = QStringLiteral("0");
                          f.lblAmount.Text = f.amount(total(d));
                          f.txtDate1.setDateValue(QStringLiteral("2024/03/11"));
                          f.txtfNo.Text = QString::number(d);
                          f.Grid1.setRows(Lines + 2);
                          for (int r = 1; r <= Lines; ++r) {
                              const double p = price(d, r);
                              f.Grid1.setTextMatrix(r, 11, QString::number(cards.items.value(itemNo(d, r))));
                              f.Grid1.setTextMatrix(r, 1, itemNo(d, r));
                              f.Grid1.setTextMatrix(r, 2, s("صنف"));
                              f.Grid1.setTextMatrix(r, 4, QStringLiteral("2"));
                              f.Grid1.setTextMatrix(r, 5, QString::number(p));
                              f.Grid1.setTextMatrix(r, 6, QString::number(2 * p));
                              f.Grid1.setTextMatrix(r, 8, QString::number(2 * p));
                              f.Grid1.setTextMatrix(r, 9, QString::number(Unit));
                              f.Grid1.setTextMatrix(r, 10, QStringLiteral("2"));
                              f.Grid1.setTextMatrix(r, 12, QStringLiteral("0"));
                              f.Grid1.setTextMatrix(r, 13, QString::number(p));
                              f.Grid1.setTextMatrix(r, 14, QStringLiteral("0"));
                              f.Grid1.setTextMatrix(r, 15, QString::number(cost(d, r)));
                          }
                          f.txtDiscount2_KeyPress(13);
                          f.Cmd_Save.press("Cmd_Save");
                      }
                  }) /
                  1000.0;
        cpu = bench::cpuSeconds() - cpu0;
    }
    const qint64 written = ctx.cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM SaleInvoice")).toLong();
    ctx.cnn.reset();
    if (written != n) {
        std::fprintf(stderr, "the form saved %lld of %d invoices\n", written, n);
        return -1;
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    // The freed top of the heap stays with the process (see entry_forms.cpp for why).
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::copyTranslations(dir.path())) return 1;
    common::LibraryContext& ctx = import::context();
    ctx.appPath = dir.path() + QLatin1Char('/');
    ctx.iniPath = QStringLiteral("BENCH\\STOCK");
    if (!common::OpenProductLang(ctx)) {
        std::fprintf(stderr, "no translation database in %s\n", qPrintable(bench::productDir()));
        return 1;
    }
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        if (const int n = std::atoi(argv[i]); n > 0) counts.push_back(n);
    if (counts.empty()) counts = {1000, 10000};
    int failures = 0;
    for (int n : counts) {
        const QString work = dir.filePath(QStringLiteral("work-%1.tmp").arg(n));
        writeWorkCopy(work, n);
        double importer = 0, form = 0, importerCpu = 0, formCpu = 0;
        {
            fixtures::CompanyFile company;
            importer = viaImporter(company.path(), work, n, importerCpu);
        }
        {
            fixtures::CompanyFile company;
            form = viaForm(company.path(), work, n, formCpu);
        }
        if (importer < 0 || form < 0) {
            ++failures;
            continue;
        }
        std::printf("%6d invoices: importer %.2f s, form directly %.2f s, ratio %.2f; processor time "
                    "%.2f s against %.2f s, ratio %.2f\n",
                    n, importer, form, importer / form, importerCpu, formCpu, importerCpu / formCpu);
        std::fflush(stdout);
    }
    ctx.langCnn.reset();
    return failures == 0 ? 0 : 1;
}
