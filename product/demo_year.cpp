// Build step after tallex_mkproduct: gives the demo company a year of trading. Sales and purchase
// invoices, their returns, receipts and payments are saved through the entry forms' models, the
// way the importer stores documents, so that the rows and the customers' balances are exactly what
// the forms write; then the year's journal entries (one per document, an opening entry and the
// monthly expenses) are written posted, and the cards' movements are posted from them.
//
//   tallex_mkdemo_year <product folder>
//
// Everything is fixed (a fixed seed, fixed dates inside the demo's fiscal year), so that two builds
// give the same file. The demo is worked on in a copy beside it and renamed over it at the end, so
// that a failed run leaves the demo as tallex_mkproduct wrote it.
#include "import/entry/FrmInvBuy.h"
#include "import/entry/FrmInvBuy_R.h"
#include "import/entry/FrmInvSales.h"
#include "import/entry/FrmInvSales_R.h"
#include "import/entry/FrmPayment.h"
#include "import/entry/FrmReceipt.h"
#include "import/entry/entry_numbers.h"
#include "import/import_context.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/ui/message_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace import::entry;

namespace {

constexpr int Year = 2026; // inside the demo's fiscal year 2026/01/01 - 2026/12/31
// Every query and every saved document is limited to this branch.
constexpr int BranchID = 1;

// Amounts in units of 1/10000, as currency columns are kept, so that sums are exact.
int64_t units(const platform::Variant& v)
{
    // Null counts as zero and values round to the nearest unit; for example, 12.345 gives 123450.
    return v.isNull() ? 0 : std::llround(v.toDouble() * 10000.0);
}
double fromUnits(int64_t u)
{
    return static_cast<double>(u) / 10000.0;
}

// Filled from Category's CategoryID, AName, U1, SPriceU1 and CostPrice, in that order.
struct Item
{
    int64_t id;
    QString name;
    int64_t unit;
    double salePrice;
    double costPrice;
};

// ID, fNo and AName of a customer or supplier row.
struct Party
{
    int64_t id;
    QString no;
    QString name;
};

// Saves the documents first, then writes the journal from the saved invoice, receipt and payment
// rows, then posts the cards from that journal. The order is required, because each step reads
// what the one before it stored.
class DemoYear
{
public:
    // A fixed seed makes every pick, and so every quantity and amount, the same in each build.
    explicit DemoYear(platform::Connection& cnn) : m_cnn(cnn), m_random(20260101u) {}

    void run()
    {
        readMasters();
        EntryContext ec;
        ec.lib = &import::context();
        ec.AmountFormat = QStringLiteral("0.00");
        // The forms read the time through this, so each at() call dates the next document saved.
        ec.now = [this] { return m_now; };
        // Every question a form asks gets the answer No, without any prompt being shown.
        ec.prompter = [](const QString&, int) { return int(platform::ui::vbNo); };
        FrmInvSales sales(ec);
        FrmInvSales_R salesReturn(ec);
        FrmInvBuy buy(ec);
        FrmInvBuy_R buyReturn(ec);
        FrmReceipt receipt(ec);
        FrmPayment payment(ec);
        for (EntryFrame* f :
             std::initializer_list<EntryFrame*>{&sales, &salesReturn, &buy, &buyReturn, &receipt, &payment})
            f->Load();

        // Each document kind has its own number sequence, running from 1 through the year.
        int saleNo = 0, saleReturnNo = 0, buyNo = 0, buyReturnNo = 0, receiptNo = 0, paymentNo = 0;
        // Each month gets two purchases, three sales, one receipt and one payment, plus one
        // purchase return in even months and one sales return in odd months. Over the year that is
        // 24 purchases, 36 sales, 6 returns of each kind, 12 receipts and 12 payments.
        for (int month = 1; month <= 12; ++month) {
            // Stock comes in at the start of the month, from both suppliers.
            for (int k = 0; k < 2; ++k) {
                at(month, 2 + 3 * k, 9, 0);
                const Party& p = m_providers[static_cast<size_t>((month + k) % m_providers.size())];
                // (month + k) % 2 alternates the payment kind from one purchase to the next;
                // writeJournal treats 1 as credit.
                const int64_t id = saveBuy(buy, ++buyNo, p, (month + k) % 2);
                // A return every other month, on a cash or a credit purchase in turn.
                if (month % 2 == 0 && k == (month % 4 == 0 ? 1 : 0)) {
                    at(month, 8, 11, 30);
                    saveBuyReturn(buyReturn, ++buyReturnNo, id, p, (month + k) % 2);
                }
            }
            // Three sales a month, to each customer in turn, cash and credit.
            for (int k = 0; k < 3; ++k) {
                // The sales fall on days 6, 13 and 20, at 10, 11 and 12 o'clock.
                at(month, 6 + 7 * k, 10 + k, 15);
                const Party& c = m_customers[static_cast<size_t>((month + k) % m_customers.size())];
                const int payment = (month + k) % 2;
                // Only the second sale of each month carries a discount of 5.
                const int64_t id = saveSale(sales, ++saleNo, c, payment, k == 1 ? 5 : 0);
                // A return every other month, on a credit or a cash sale in turn.
                if (month % 2 == 1 && k == (month % 4 == 1 ? 0 : 1)) {
                    at(month, 20, 12, 0);
                    saveSaleReturn(salesReturn, ++saleReturnNo, id, c, payment);
                }
            }
            // Money in from a customer, money out to a supplier.
            at(month, 25, 13, 0);
            // Receipts are by cheque in every third month and payments in every fourth.
            saveReceipt(receipt, ++receiptNo, m_customers[static_cast<size_t>(month % m_customers.size())],
                        month % 3 == 0);
            at(month, 26, 13, 30);
            savePayment(payment, ++paymentNo, m_providers[static_cast<size_t>(month % m_providers.size())],
                        month % 4 == 0);
        }
        // Both steps read what the forms stored, so they run after all the saves.
        writeJournal();
        postCards();
    }

private:
    void at(int month, int day, int hour, int minute)
    {
        m_now = QDateTime(QDate(Year, month, day), QTime(hour, minute));
    }
    // Gives 0 to n-1, so n must be positive.
    int pick(int n) { return static_cast<int>(m_random() % static_cast<uint32_t>(n)); }

    int64_t cardID(const QString& accNo)
    {
        const platform::Variant v = m_cnn.scalar(
            QStringLiteral("SELECT ID FROM CardAcc WHERE BranchID = ? AND AccNo = ?"), {BranchID, accNo});
        // A missing card stops the run with the account number in the message.
        if (v.isNull()) throw platform::Error(5, QStringLiteral("The demo has no card %1").arg(accNo));
        return v.toLong();
    }

    void readMasters()
    {
        // The fixed orderings make the rotations over items, customers and suppliers come out the
        // same in every build.
        auto items = m_cnn.prepare(QStringLiteral("SELECT CategoryID, AName, U1, SPriceU1, CostPrice FROM "
                                                  "Category WHERE BranchID = ? AND fType = 0 "
                                                  "ORDER BY CategoryNo"));
        items.bindAll({BranchID});
        while (items.step())
            m_items.push_back({items.column(0).toLong(), items.column(1).text(), items.column(2).toLong(),
                               items.column(3).toDouble(), items.column(4).toDouble()});
        for (const char* table : {"Customer", "Provider"}) {
            auto st =
                m_cnn.prepare(QStringLiteral("SELECT ID, fNo, AName FROM %1 WHERE BranchID = ? ORDER BY fNo")
                                  .arg(QLatin1String(table)));
            st.bindAll({BranchID});
            auto& list = QLatin1String(table) == QLatin1String("Customer") ? m_customers : m_providers;
            while (st.step())
                list.push_back({st.column(0).toLong(), st.column(1).text(), st.column(2).text()});
        }
        // The rotations in run divide by these sizes, so the run stops here instead of going on
        // with an empty list.
        if (m_items.size() < 2 || m_customers.empty() || m_providers.empty())
            throw platform::Error(5, QStringLiteral("The demo's items, customers or suppliers are missing"));
        m_mainCash = cardID(QStringLiteral("1211"));
        m_salesCash = cardID(QStringLiteral("1212"));
        m_customersCard = cardID(QStringLiteral("123"));
        m_suppliersCard = cardID(QStringLiteral("22"));
    }

    struct GridLine
    {
        const Item* item;
        int qty;
        double price;
    };

    // The importer's fill of an invoice grid: item ID first, the amounts in the amount format, the
    // net column a copy of the amount; answers the gross total.
    static double fillGrid(EntryFrame& f, const std::vector<GridLine>& lines)
    {
        f.Grid1.setRows(static_cast<int>(lines.size()) + 2);
        double total = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            const GridLine& l = lines[i];
            const double gross = l.qty * l.price;
            total += gross;
            f.Grid1.setTextMatrix(r, 11, QString::number(l.item->id));
            f.Grid1.setTextMatrix(r, 1, QString::number(l.item->id));
            f.Grid1.setTextMatrix(r, 2, l.item->name);
            f.Grid1.setTextMatrix(r, 4, QString::number(l.qty));
            f.Grid1.setTextMatrix(r, 5, f.amount(l.price));
            f.Grid1.setTextMatrix(r, 6, f.amount(gross));
            f.Grid1.setTextMatrix(r, 8, f.amount(gross));
            f.Grid1.setTextMatrix(r, 9, QString::number(l.item->unit));
            f.Grid1.setTextMatrix(r, 10, QString::number(l.qty));
            f.Grid1.setTextMatrix(r, 12, QStringLiteral("0"));
            f.Grid1.setTextMatrix(r, 13, f.amount(l.price));
            f.Grid1.setTextMatrix(r, 14, QStringLiteral("0"));
            f.Grid1.setTextMatrix(r, 15, f.amount(l.item->costPrice));
        }
        return total;
    }

    std::vector<GridLine> someLines(bool selling, int most)
    {
        std::vector<GridLine> out;
        // n is between 1 and most. The items are consecutive from a random start and wrap around;
        // with five items, a start of 4 and three lines gives items 4, 0 and 1.
        const int n = 1 + pick(most);
        const int first = pick(static_cast<int>(m_items.size()));
        for (int i = 0; i < n && i < static_cast<int>(m_items.size()); ++i) {
            const Item& it = m_items[static_cast<size_t>((first + i) % m_items.size())];
            out.push_back(
                {&it, selling ? 2 + pick(9) : 10 + 5 * pick(5), selling ? it.salePrice : it.costPrice});
        }
        return out;
    }

    static void open(EntryFrame& f, int number, int32_t cashier)
    {
        // The branch is set before the records are opened, and the document starts with the Add
        // button, as a user would start one.
        f.vBrnID = BranchID;
        f.OpenMyRec();
        f.Cmd_Add.press("Cmd_Add");
        f.vCashierID = cashier;
        f.txtfNo.Text = QString::number(number);
    }
    // The recompute and the save, as the importer ends a document.
    static int64_t finish(EntryFrame& f, const QString& discount, double total)
    {
        // Only invoice forms have grid columns. Receipts and payments go straight to Save.
        if (f.kind().gridCols > 0) {
            f.lblTotal.Text = f.amount(total);
            f.txtDiscount2.Text = discount;
            // The net shown is the total minus the discount; for example, 120.50 with "5" gives
            // 115.50.
            f.lblAmount.Text = f.amount(total - readNumber(discount));
            f.txtDiscount2_KeyPress(13);
        }
        f.Cmd_Save.press("Cmd_Save");
        return f.savedId();
    }

    int64_t saveSale(FrmInvSales& f, int number, const Party& c, int payment, int discount)
    {
        // Sales use the sales cash card as cashier, while the other documents use the main cash
        // card.
        open(f, number, static_cast<int32_t>(m_salesCash));
        f.vCustomerID = static_cast<int32_t>(c.id);
        f.txtCusNo.Text = c.no;
        f.txtCustomerName.Text = c.name;
        f.CboPayment.ListIndex = payment;
        f.txtNote.Text = QStringLiteral("مبيعات الشهر");
        const double total = fillGrid(f, someLines(true, 3));
        return finish(f, QString::number(discount), total);
    }

    // A return of part of a sale: one unit of its first line.
    void saveSaleReturn(FrmInvSales_R& f, int number, int64_t saleID, const Party& c, int payment)
    {
        open(f, number, static_cast<int32_t>(m_salesCash));
        f.vCustomerID = static_cast<int32_t>(c.id);
        f.textBox(QStringLiteral("txtCusNo"))->Text = c.no;
        f.textBox(QStringLiteral("TxtCusName"))->Text = c.name;
        // The sale's record ID, not its invoice number, goes into both Text and Tag.
        f.textBox(QStringLiteral("txtSaleNo"))->Text = QString::number(saleID);
        f.textBox(QStringLiteral("txtSaleNo"))->Tag = QString::number(saleID);
        f.CboPayment.ListIndex = payment;
        f.txtNote.Text = QStringLiteral("مردود");
        const Item& it = lineItem(QStringLiteral("SInvSData"), saleID);
        const double total = fillGrid(f, {{&it, 1, it.salePrice}});
        finish(f, QStringLiteral("0"), total);
    }

    int64_t saveBuy(FrmInvBuy& f, int number, const Party& p, int payment)
    {
        open(f, number, static_cast<int32_t>(m_mainCash));
        f.vProviderID = static_cast<int32_t>(p.id);
        f.txtProvNo.Text = p.no;
        f.txtProviderName.Text = p.name;
        f.CboPayment.ListIndex = payment;
        f.txtNote.Text = QStringLiteral("مشتريات");
        const double total = fillGrid(f, someLines(false, 3));
        // Every third purchase number (3, 6, 9 and so on) gets a discount of 10.
        return finish(f, number % 3 == 0 ? QStringLiteral("10") : QStringLiteral("0"), total);
    }

    void saveBuyReturn(FrmInvBuy_R& f, int number, int64_t buyID, const Party& p, int payment)
    {
        open(f, number, static_cast<int32_t>(m_mainCash));
        f.vProviderID = static_cast<int32_t>(p.id);
        f.textBox(QStringLiteral("txtProvNo"))->Text = p.no;
        f.textBox(QStringLiteral("TxtProvName"))->Text = p.name;
        f.txtBuyNo.Text = QString::number(buyID);
        f.txtBuyNo.Tag = QString::number(buyID);
        f.CboPayment.ListIndex = payment;
        f.txtNote.Text = QStringLiteral("مردود");
        const Item& it = lineItem(QStringLiteral("BInvData"), buyID);
        // Two units of the purchase's first line, at cost.
        const double total = fillGrid(f, {{&it, 2, it.costPrice}});
        finish(f, QStringLiteral("0"), total);
    }

    const Item& lineItem(const QString& lines, int64_t invoiceID)
    {
        const int64_t id =
            m_cnn
                .scalar(QStringLiteral("SELECT CategoryID FROM %1 WHERE InvoiceID = ? ORDER BY ID LIMIT 1")
                            .arg(lines),
                        {invoiceID})
                .toLong();
        for (const Item& it : m_items)
            if (it.id == id) return it;
        // When no line is found, or its item was not read by readMasters, the first item is
        // returned.
        return m_items.front();
    }

    void saveReceipt(FrmReceipt& f, int number, const Party& c, bool cheque)
    {
        open(f, number, static_cast<int32_t>(m_mainCash));
        // The money comes from the customers' card; the customer appears only by name.
        f.vFrom_AccNoID = static_cast<int32_t>(m_customersCard);
        f.txtFrom.Text = c.name;
        // The amount is 100 to 275 in steps of 25.
        f.txtMoney1.Text = QString::number(100 + 25 * pick(8));
        f.CboType.ListIndex = cheque ? 1 : 0;
        f.txtDetails1.Text = QStringLiteral("دفعة من الحساب");
        if (cheque) {
            // Cheques get a bill number of 7000 plus the receipt number, and the document's own
            // date.
            f.txtBillNo.Text = QString::number(7000 + number);
            f.txtBillDate.setDateValue(f.txtDate1.Value);
        }
        // An empty discount and a zero total, since finish uses them only for grid forms.
        finish(f, QString(), 0);
    }

    void savePayment(FrmPayment& f, int number, const Party& p, bool cheque)
    {
        open(f, number, static_cast<int32_t>(m_mainCash));
        f.vTo_AccNoID = static_cast<int32_t>(m_suppliersCard);
        f.txtTo.Text = p.name;
        // The amount is 400 to 1100 in steps of 100, paid to the suppliers' card.
        f.txtMoney1.Text = QString::number(400 + 100 * pick(8));
        f.CboType.ListIndex = cheque ? 1 : 0;
        f.txtDetails.Text = QStringLiteral("سداد دفعة");
        if (cheque) {
            f.txtBillNo.Text = QString::number(9000 + number);
            f.txtBillDate.setDateValue(f.txtDate1.Value);
        }
        finish(f, QString(), 0);
    }

    // ---- The journal ----

    struct JLine
    {
        int64_t card;
        // In units, like units() gives; in every entry this program builds, a line has either a
        // debit or a credit, not both.
        int64_t debit; // units
        int64_t credit;
        QString details;
    };
    struct JEntry
    {
        QString date, time;
        // 1 for ordinary entries; only the opening entry uses 2. billType stays 0 for entries that
        // are not invoices.
        int gaidType = 1;
        int billType = 0;
        int64_t billID = 0;
        QString billNo;
        std::vector<JLine> lines;
    };

    // One two-line entry: `amount` from the credited card to the debited one.
    static JEntry pair(const QString& date, const QString& time, int billType, int64_t billID,
                       const QString& billNo, int64_t debitCard, int64_t creditCard, int64_t amount,
                       const QString& details)
    {
        JEntry e{date, time, 1, billType, billID, billNo, {}};
        // The debit line comes first, then the credit line for the same amount, so the pair always
        // balances.
        e.lines.push_back({debitCard, amount, 0, details});
        e.lines.push_back({creditCard, 0, amount, details});
        return e;
    }

    void writeJournal()
    {
        std::vector<JEntry> entries;
        JEntry opening{
            QStringLiteral("%1/01/01").arg(Year), QStringLiteral("08:00"), 2, 0, 0, QStringLiteral("0"), {}};
        const QString capital = QStringLiteral("رأس المال المدفوع");
        // 150000 to one card and 30000 to main cash, against 180000 credited, so the entry
        // balances.
        opening.lines.push_back({cardID(QStringLiteral("1221")), 1500000000, 0, capital});
        opening.lines.push_back({m_mainCash, 300000000, 0, capital});
        opening.lines.push_back({cardID(QStringLiteral("21")), 0, 1800000000, capital});
        entries.push_back(opening);

        // One entry per document, at the amount the form stored.
        const int64_t cashSales = cardID(QStringLiteral("411")), creditSales = cardID(QStringLiteral("421"));
        const int64_t cashSR = cardID(QStringLiteral("511")), creditSR = cardID(QStringLiteral("521"));
        const int64_t cashBuy = cardID(QStringLiteral("311")), creditBuy = cardID(QStringLiteral("321"));
        struct Doc
        {
            const char* sql;
            int billType;
            const char* details;
        };
        const Doc docs[] = {
            {"SELECT ID, InvoiceNo, fDate, fTime, Payment, CashierAccID, Net FROM SaleInvoice", 1,
             "فاتورة مبيعات رقم %1"},
            {"SELECT ID, InvoiceNo, fDate, fTime, Payment, CashierAccID, Net FROM RSaleInvoice", 2,
             "مردود مبيعات رقم %1"},
            {"SELECT ID, InvoiceNo, fDate, fTime, Payment, CashierAccID, Net FROM BuyInvoice", 3,
             "فاتورة مشتريات رقم %1"},
            {"SELECT ID, InvoiceNo, fDate, fTime, Payment, CashierAccID, Net FROM RBuyInvoice", 4,
             "مردود مشتريات رقم %1"},
        };
        for (const Doc& d : docs) {
            auto st =
                m_cnn.prepare(QString::fromLatin1(d.sql) + QStringLiteral(" WHERE BranchID = ? ORDER BY ID"));
            st.bindAll({BranchID});
            while (st.step()) {
                const int64_t id = st.column(0).toLong();
                const QString no = st.column(1).text();
                // Payment 1 is credit; any other value goes through the invoice's cashier card.
                const bool credit = st.column(4).toLong() == 1;
                const int64_t cash = st.column(5).toLong();
                // The stored Net, so each entry carries the exact amount the form saved.
                const int64_t net = units(st.column(6));
                const QString text = QString::fromUtf8(d.details).arg(no);
                int64_t dr = 0, cr = 0;
                // Sales debit the customers' card or the cashier and credit sales. Sales returns
                // reverse this on the return cards. Purchases debit purchases and credit the
                // suppliers' card or the cashier. Purchase returns reverse purchases on the same
                // purchase cards.
                switch (d.billType) {
                case 1:
                    dr = credit ? m_customersCard : cash;
                    cr = credit ? creditSales : cashSales;
                    break;
                case 2:
                    dr = credit ? creditSR : cashSR;
                    cr = credit ? m_customersCard : cash;
                    break;
                case 3:
                    dr = credit ? creditBuy : cashBuy;
                    cr = credit ? m_suppliersCard : cash;
                    break;
                default:
                    dr = credit ? m_suppliersCard : cash;
                    cr = credit ? creditBuy : cashBuy;
                    break;
                }
                entries.push_back(
                    pair(st.column(2).text(), st.column(3).text(), d.billType, id, no, dr, cr, net, text));
            }
        }
        {
            auto st = m_cnn.prepare(QStringLiteral(
                "SELECT r.ID, r.ReceiptNo, r.fDate, r.fTime, r.AccIDTo, d.From_AccNoID, d.Amount, d.Details "
                "FROM "
                "Receipt r JOIN ReceiptDetails d ON d.ReceiptID = r.ID WHERE r.BranchID = ? ORDER BY r.ID"));
            st.bindAll({BranchID});
            // One entry per receipt detail row: the receipt's AccIDTo is debited and the detail's
            // From_AccNoID credited, with billType 0.
            while (st.step())
                entries.push_back(pair(
                    st.column(2).text(), st.column(3).text(), 0, st.column(0).toLong(), st.column(1).text(),
                    st.column(4).toLong(), st.column(5).toLong(), units(st.column(6)),
                    QStringLiteral("سند قبض رقم %1 - %2").arg(st.column(1).text(), st.column(7).text())));
        }
        {
            auto st = m_cnn.prepare(QStringLiteral(
                "SELECT p.ID, p.PaymentNo, p.fDate, p.fTime, d.To_AccNoID, p.AccIDFrom, d.Amount, d.Details "
                "FROM "
                "Payment p JOIN PaymentDetails d ON d.PaymentID = p.ID WHERE p.BranchID = ? ORDER BY p.ID"));
            st.bindAll({BranchID});
            // One entry per payment detail row: the detail's To_AccNoID is debited and the
            // payment's AccIDFrom credited.
            while (st.step())
                entries.push_back(pair(
                    st.column(2).text(), st.column(3).text(), 0, st.column(0).toLong(), st.column(1).text(),
                    st.column(4).toLong(), st.column(5).toLong(), units(st.column(6)),
                    QStringLiteral("سند صرف رقم %1 - %2").arg(st.column(1).text(), st.column(7).text())));
        }
        // The month's salaries, rent and bills, paid from the bank.
        const int64_t bank = cardID(QStringLiteral("1221"));
        const int64_t salaries = cardID(QStringLiteral("61")), rent = cardID(QStringLiteral("62"));
        const int64_t power = cardID(QStringLiteral("63"));
        for (int month = 1; month <= 12; ++month) {
            // The month is padded to two digits, for example 3 gives "/03/28".
            JEntry e{QStringLiteral("%1/%2/28").arg(Year).arg(month, 2, 10, QLatin1Char('0')),
                     QStringLiteral("16:00"),
                     1,
                     0,
                     0,
                     QStringLiteral("0"),
                     {}};
            const QString text = QStringLiteral("مصروفات شهر %1").arg(month);
            // Salaries of 8000, rent of 3500, and bills of 400 to 575 in steps of 25. The bank is
            // credited with their sum, so the entry balances.
            const int64_t s = 80000000, r = 35000000, p = (400 + 25 * pick(8)) * int64_t(10000);
            e.lines.push_back({salaries, s, 0, text});
            e.lines.push_back({rent, r, 0, text});
            e.lines.push_back({power, p, 0, text});
            e.lines.push_back({bank, 0, s + r + p, text});
            entries.push_back(e);
        }
        // Sorted by the joined date and time text. A stable sort keeps entries with equal stamps
        // in the order they were collected.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const JEntry& a, const JEntry& b) { return a.date + a.time < b.date + b.time; });

        // An unbalanced entry throws before the commit, and main then discards the work copy.
        platform::TransactionGuard tx(m_cnn);
        // Entry numbers run from 1 in the sorted order.
        int gaidNo = 0;
        for (const JEntry& e : entries) {
            int64_t d = 0, c = 0;
            for (const JLine& l : e.lines) {
                d += l.debit;
                c += l.credit;
            }
            // Sums in whole units, so the balance check is exact.
            if (d != c) throw platform::Error(5, QStringLiteral("An entry of the demo does not balance"));
            m_cnn.execute(
                QStringLiteral("INSERT INTO Gaid (GaidNo, BranchID, UserID, fDate, fTime, GaidType, Debit, "
                               "Credit, Done) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?)"),
                {++gaidNo, BranchID, e.date, e.time, e.gaidType, fromUnits(d), fromUnits(c),
                 platform::yesNo(true)});
            const int64_t gaidID = m_cnn.lastInsertId();
            for (const JLine& l : e.lines)
                m_cnn.execute(
                    QStringLiteral(
                        "INSERT INTO GaidDetails (GaidID, AccNoID, CostID, Details, BillDate, "
                        "BillNo, BillID, Debit, Credit, BillType) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?)"),
                    {gaidID, l.card, l.details, e.date, e.billNo, e.billID, fromUnits(l.debit),
                     fromUnits(l.credit), e.billType});
        }
        tx.commit();
    }

    // Posting: each card's year movements are its subtree's posted lines.
    void postCards()
    {
        struct Card
        {
            QString accNo, father;
            int64_t debit = 0, credit = 0;
        };
        QHash<int64_t, Card> cards;
        QHash<QString, int64_t> byNo;
        auto st = m_cnn.prepare(QStringLiteral("SELECT ID, AccNo, fFather FROM CardAcc WHERE BranchID = ?"));
        st.bindAll({BranchID});
        while (st.step()) {
            cards.insert(st.column(0).toLong(), {st.column(1).text(), st.column(2).text()});
            byNo.insert(st.column(1).text(), st.column(0).toLong());
        }
        auto lines = m_cnn.prepare(
            QStringLiteral("SELECT l.AccNoID, l.Debit, l.Credit FROM GaidDetails l JOIN Gaid g ON "
                           "g.ID = l.GaidID WHERE g.Done <> 0 AND g.BranchID = ?"));
        lines.bindAll({BranchID});
        while (lines.step()) {
            int64_t id = lines.column(0).toLong();
            const int64_t d = units(lines.column(1)), c = units(lines.column(2));
            // A line is added to its card and then to each ancestor through fFather. For example,
            // a line on card A, whose father is B and grandfather C, adds to A, B and C. The walk
            // stops at a father number with no card, or after 64 steps.
            for (int depth = 0; cards.contains(id) && depth < 64; ++depth) {
                Card& k = cards[id];
                k.debit += d;
                k.credit += c;
                id = byNo.value(k.father, 0);
            }
        }
        platform::TransactionGuard tx(m_cnn);
        // Every card of the branch is written, and cards with no lines get zero.
        for (auto it = cards.cbegin(); it != cards.cend(); ++it)
            m_cnn.execute(
                QStringLiteral("UPDATE CardAcc SET BalanceDebit = ?, BalanceCredit = ? WHERE ID = ?"),
                {fromUnits(it->debit), fromUnits(it->credit), it.key()});
        tx.commit();
    }

    platform::Connection& m_cnn;
    std::mt19937 m_random;
    QDateTime m_now;
    std::vector<Item> m_items;
    std::vector<Party> m_customers, m_providers;
    int64_t m_mainCash = 0, m_salesCash = 0, m_customersCard = 0, m_suppliersCard = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly one argument, the product folder; otherwise the program exits with 2.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s <product folder>\n", argv[0]);
        return 2;
    }
    // Settings of the run's own: the build reads and writes nothing of the user's.
    QTemporaryDir settings;
    qputenv("TALLEX_SETTINGS_ROOT", settings.path().toLocal8Bit());
    const QDir dir(args.at(1));
    const QString demo = dir.filePath(QStringLiteral("Files/DEMO.MDB"));
    const QString work = demo + QStringLiteral(".year~");
    // A copy left by an earlier failed run is removed first, because QFile::copy does not
    // overwrite.
    QFile::remove(work);
    if (!QFile::copy(demo, work)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(demo));
        return 1;
    }
    // The copy keeps the source's permissions, which may be read-only, so the owner is given write
    // access.
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
    try {
        common::LibraryContext& ctx = import::context();
        ctx.appPath = dir.path() + QLatin1Char('/');
        ctx.iniPath = QStringLiteral("TALLEX\\DEMOYEAR");
        ctx.cnn = platform::Connection::open(work);
        // The work copy is thrown away on any failure, so the saves need not wait for the disk.
        ctx.cnn->executeScript(QStringLiteral("PRAGMA synchronous = OFF"));
        DemoYear(*ctx.cnn).run();
        // The connection is closed before the file is renamed.
        ctx.cnn.reset();
    } catch (const platform::Error& e) {
        import::context().cnn.reset();
        QFile::remove(work);
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // QFile::rename does not replace an existing file, so the old demo is removed first.
    QFile::remove(demo);
    if (!QFile::rename(work, demo)) {
        std::fprintf(stderr, "cannot replace %s\n", qPrintable(demo));
        return 1;
    }
    return 0;
}
