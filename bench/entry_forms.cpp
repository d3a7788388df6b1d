// Sales invoices (and, for information, purchase invoices) saved through the entry form in the importer's
// order (OpenMyRec, Cmd_Add, the fill, the recompute, Cmd_Save) against plain prepared SQL writing the same
// header and line rows and the same balance updates, one transaction per document, at 1,000 and 10,000
// documents, the two paths taking turns in chunks of 100 documents, each on its own company file. Prints the
// seconds of each path and the ratio to the baseline measured in the same run.
//
// The allocator keeps the memory it is given back: by default it returns the freed top of the heap
// to the system after each transaction, and the database's page cache faults it in again at the
// next. On a virtual machine a page fault costs so much that this dominated both paths early in the
// run and faded as the heap settled, so the 1,000-document ratio came out near 1 and the ratio
// seemed to grow with the count, while the per-document work of either path does not.
#include "bench_support.h"
#include "common/language.h"
#include "import/entry/FrmInvBuy.h"
#include "import/entry/FrmInvSales.h"
#include "import/import_context.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "product/fixtures.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace {

using import::entry::FrmInvBuy;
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
    c.execute(
        QStringLiteral("INSERT INTO Provider (ID, BranchID, fNo, AName, EName) VALUES (3, 1, 3, 'p', 'p')"));
}

using Clock = std::chrono::steady_clock;

// The forms' path on its own company file: one document d as the importer saves it.
template <class Form> class ViaForms
{
public:
    explicit ViaForms(const QString& productDir)
    {
        if (!bench::copyTranslations(m_dir.path(), productDir))
            throw std::runtime_error("no translation database");
        common::LibraryContext& ctx = import::context();
        ctx.appPath = m_dir.path() + QLatin1Char('/');
        ctx.iniPath = QStringLiteral("BENCH\\ENTRY");
        if (!common::OpenProductLang(ctx)) throw std::runtime_error("no translation database");
        ctx.cnn = platform::Connection::open(m_company.path());
        prepareCompany(*ctx.cnn);
        m_form = std::make_unique<Form>(import::entry::EntryContext::fromImporter());
        m_form->Load();
    }
    ~ViaForms()
    {
        m_form.reset();
        import::context().cnn.reset();
        import::context().langCnn.reset();
    }
    void save(int d)
    {
        Form& f = *m_form;
        f.vBrnID = 1;
        f.OpenMyRec();
        f.Cmd_Add.press("Cmd_Add");
        const bool credit = d % 2 == 0;
        f.CboPayment.ListIndex = credit ? 1 : 0;
        if constexpr (std::is_same_v<Form, FrmInvSales>) {
            if (credit) f.vCustomerID = 12;
        } else {
            f.vProviderID = credit ? 3 : -1;
            f.txtDate1.setDateValue(QStringLiteral("2024/03/11"));
        }
        f.vCashierID = 5;
        f.txtfNo.Text = QString::number(d);
        f.Grid1.setRows(Lines + 2);
        double total = 0;
        for (int r = 1; r <= Lines; ++r) {
            const double p = price(d, r);
            total += 2 * p;
            if constexpr (!std::is_same_v<Form, FrmInvSales>) f.Grid1.setTextMatrix(r, 1, QString::number(r));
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
        if constexpr (!std::is_same_v<Form, FrmInvSales>) f.lblAmount.Text = f.amount(total);
        f.txtDiscount2.Text = QStringLiteral("0");
        f.txtDiscount2_KeyPress(13);
        f.Cmd_Save.press("Cmd_Save");
    }

private:
    fixtures::CompanyFile m_company;
    QTemporaryDir m_dir;
    std::unique_ptr<Form> m_form;
};

// The baseline on its own company file: the same rows and balance updates by prepared statements.
class ViaSql
{
public:
    ViaSql()
        : m_cnn(platform::Connection::open(m_company.path())),
          m_header(m_cnn,
                   QStringLiteral("INSERT INTO SaleInvoice (fDate, fTime, CustomerID, CustomerName, Payment, "
                                  "CashierAccID, BranchID, note, "
                                  "Total, Net, Discount, SaleManID, SMinvNo, SMinvDate, DueDate, UserID, "
                                  "InvoiceNo) "
                                  "VALUES (?, ?, ?, '', ?, 5, 1, '', ?, ?, 0, -1, '', '', '', 0, ?)")),
          m_line(m_cnn,
                 QStringLiteral("INSERT INTO SInvSData (InvoiceID, CategoryID, Description, UnitID, "
                                "Quantity, ActualQty, Price, Discount, "
                                "Total, HidePrice, SpecialOffer, ActualPrice, CostPrice, Net, ExpireDate) "
                                "VALUES (?, ?, '', 1, 2, 2, ?, 0, ?, 0, 0, ?, 0, ?, '')")),
          m_debit(m_cnn, QStringLiteral("UPDATE Customer SET Debit = IFNULL(Debit, 0) + ? WHERE ID = 12"))
    {
        prepareCompany(*m_cnn);
    }
    void save(int d)
    {
        const bool credit = d % 2 == 0;
        double total = 0;
        for (int r = 1; r <= Lines; ++r)
            total += 2 * price(d, r);
        m_cnn->beginImmediate();
        m_header.execute({QStringLiteral("2024/03/11"), QStringLiteral("09:00"), credit ? 12 : -1,
                          credit ? 1 : 0, total, total, d});
        const int64_t id = m_cnn->lastInsertId();
        for (int r = 1; r <= Lines; ++r) {
            const double p = price(d, r);
            m_line.execute({id, r, p, 2 * p, p, 2 * p});
        }
        if (credit) m_debit.execute({total});
        m_cnn->commit();
    }

private:
    fixtures::CompanyFile m_company;
    std::shared_ptr<platform::Connection> m_cnn;
    platform::Statement m_header, m_line, m_debit;
};

// The purchase invoice's baseline: the same header and line rows (a purchase moves no balance).
class ViaSqlBuy
{
public:
    ViaSqlBuy()
        : m_cnn(platform::Connection::open(m_company.path())),
          m_header(m_cnn,
                   QStringLiteral("INSERT INTO BuyInvoice (UserID, InvoiceNo, fDate, fTime, ProviderID, "
                                  "ProviderName, Payment, CashierAccID, UpdatePrice, BranchID, note, "
                                  "Total, Net, Discount, ProvInvNo, ProvInvDate, DueDate) "
                                  "VALUES (0, ?, '2024/03/11', '09:00', ?, '', ?, 5, 0, 1, '', ?, ?, 0, "
                                  "'0', '', '')")),
          m_line(m_cnn,
                 QStringLiteral("INSERT INTO BInvData (InvoiceID, CategoryID, Description, UnitID, "
                                "Quantity, ActualQty, Price, Discount, Total, ActualPrice, ExpireDate, "
                                "BonusOffer) VALUES (?, ?, '', 1, 2, 2, ?, 0, ?, ?, '', 0)"))
    {
        prepareCompany(*m_cnn);
    }
    void save(int d)
    {
        const bool credit = d % 2 == 0;
        double total = 0;
        for (int r = 1; r <= Lines; ++r)
            total += 2 * price(d, r);
        m_cnn->beginImmediate();
        m_header.execute({d, credit ? 3 : -1, credit ? 1 : 0, total, total});
        const int64_t id = m_cnn->lastInsertId();
        for (int r = 1; r <= Lines; ++r) {
            const double p = price(d, r);
            m_line.execute({id, r, p, 2 * p, p});
        }
        m_cnn->commit();
    }

private:
    fixtures::CompanyFile m_company;
    std::shared_ptr<platform::Connection> m_cnn;
    platform::Statement m_header, m_line;
};

// Both paths over n documents, in alternating chunks, so that a change in the machine's load during
// the run weighs on both alike. Answers the seconds of each.
template <class Form, class Sql> std::pair<double, double> measure(int n, const QString& productDir)
{
    Sql sql;
    ViaForms<Form> forms(productDir);
    constexpr int Chunk = 100;
    double sqlSeconds = 0, formSeconds = 0;
    for (int from = 1; from <= n; from += Chunk) {
        const int to = std::min(n, from + Chunk - 1);
        auto t0 = Clock::now();
        for (int d = from; d <= to; ++d)
            sql.save(d);
        auto t1 = Clock::now();
        for (int d = from; d <= to; ++d)
            forms.save(d);
        auto t2 = Clock::now();
        sqlSeconds += std::chrono::duration<double>(t1 - t0).count();
        formSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    return {formSeconds, sqlSeconds};
}

} // namespace

int main(int argc, char** argv)
{
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString product = QStringLiteral(TALLEX_BENCH_PRODUCT_DIR);
    // The counts of sales invoices may be given (the purchase row then uses the first).
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        if (const int n = std::atoi(argv[i]); n > 0) counts.push_back(n);
    if (counts.empty()) counts = {1000, 10000};
    for (int n : counts) {
        const auto [forms, sql] = measure<FrmInvSales, ViaSql>(n, product);
        std::printf("%6d invoices: forms %.2f s, plain SQL %.2f s, ratio %.2f\n", n, forms, sql, forms / sql);
        std::fflush(stdout);
    }
    // The purchase invoice, for information.
    const auto [forms, sql] = measure<FrmInvBuy, ViaSqlBuy>(counts.front(), product);
    std::printf("%6d purchase invoices: forms %.2f s, plain SQL %.2f s, ratio %.2f\n", counts.front(), forms,
                sql, forms / sql);
    return 0;
}
