// purchase_agent: one importing workstation for the crash and concurrency tests of the purchase and
// voucher entry forms.
//
//   purchase_agent <data file> <product folder> <kind> <count> <first number> [stop point] [k]
//
// kind: "buy" (purchase invoices of two lines), "rbuy" (purchase returns of two lines), "receipt",
// "payment" (vouchers of one detail row), or "replace-buy", "replace-receipt", "replace-payment"
// (each document after the first replaces the previous one; a replaced purchase invoice has a
// return). Numbers run from the first number on. With a stop point ("replaced", "header", "line",
// "commit") the agent prints "stopped" when the k-th time of that point is reached (k defaults to 1)
// and waits there to be killed. A failed save prints "error <description>" and exits 1; the end
// prints "done <ids>".
#include "agent_workstation.h"
#include "import/entry/FrmInvBuy.h"
#include "import/entry/FrmInvBuy_R.h"
#include "import/entry/FrmPayment.h"
#include "import/entry/FrmReceipt.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

using namespace import::entry;
using entryagent::say;

namespace {

// A purchase invoice or return of two lines: the importer's order up to the recompute.
void fillLines(EntryFrame& f, int number)
{
    f.vBrnID = 1;
    f.OpenMyRec();
    f.Cmd_Add.press("Cmd_Add");
    f.vCashierID = 5;
    f.txtfNo.Text = QString::number(number);
    f.txtDate1.setDateValue(QStringLiteral("2024/05/01"));
    f.Grid1.setRows(4);
    double total = 0;
    for (int r = 1; r <= 2; ++r) {
        const double price = number % 7 + r + 0.25;
        total += 2 * price;
        f.Grid1.setTextMatrix(r, 1, QString::number(r));
        f.Grid1.setTextMatrix(r, 11, QString::number(r));
        f.Grid1.setTextMatrix(r, 4, QStringLiteral("2"));
        f.Grid1.setTextMatrix(r, 5, f.amount(price));
        f.Grid1.setTextMatrix(r, 6, f.amount(2 * price));
        f.Grid1.setTextMatrix(r, 8, f.amount(2 * price));
        f.Grid1.setTextMatrix(r, 9, QStringLiteral("1"));
        f.Grid1.setTextMatrix(r, 13, f.amount(price));
    }
    f.lblTotal.Text = f.amount(total);
    f.lblAmount.Text = f.amount(total);
    f.txtDiscount2.Text = QStringLiteral("1");
    f.txtDiscount2_KeyPress(13);
}

// A voucher: the importer's values, a cheque for odd numbers.
void fillVoucher(EntryFrame& f, int number)
{
    f.vBrnID = 1;
    f.OpenMyRec();
    f.Cmd_Add.press("Cmd_Add");
    f.vCashierID = 5;
    f.txtDate1.setDateValue(QStringLiteral("2024/05/02"));
    f.txtfNo.Text = QString::number(number);
    f.textBox(QStringLiteral("txtMoney1"))->Text = QString::number(100 + number);
    f.comboBox(QStringLiteral("CboType"))->ListIndex = number % 2;
    f.textBox(QStringLiteral("txtBillNo"))->Text = QString::number(number);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    entryagent::Workstation ws;
    if (!ws.start(app.arguments(), QStringLiteral("ENTRY\\PURCHASE"))) return 2;
    const QString& kind = ws.kind;
    const int count = ws.count;
    const int first = ws.first;
    const EntryContext& ec = ws.ec;
    const bool replacing = kind.startsWith(QLatin1String("replace-"));
    const QString base = replacing ? kind.mid(8) : kind;
    std::unique_ptr<EntryFrame> form;
    if (base == QLatin1String("buy")) form = std::make_unique<FrmInvBuy>(ec);
    if (base == QLatin1String("rbuy")) form = std::make_unique<FrmInvBuy_R>(ec);
    if (base == QLatin1String("receipt")) form = std::make_unique<FrmReceipt>(ec);
    if (base == QLatin1String("payment")) form = std::make_unique<FrmPayment>(ec);
    // A replaced purchase invoice has a return imported for it, which goes with it.
    std::unique_ptr<FrmInvBuy_R> returns;
    if (replacing && base == QLatin1String("buy")) {
        returns = std::make_unique<FrmInvBuy_R>(ec);
        returns->Load();
    }
    if (!form) {
        say(QStringLiteral("unknown kind"));
        return 2;
    }
    form->Load();
    QStringList ids;
    int64_t previous = 0;
    try {
        for (int i = 0; i < count; ++i) {
            const int number = first + i;
            if (form->kind().gridCols > 0)
                fillLines(*form, number);
            else
                fillVoucher(*form, number);
            const int64_t id = replacing && previous ? form->SaveReplacing(previous) : form->Save();
            ids << QString::number(id);
            previous = id;
            if (returns) {
                fillLines(*returns, number);
                returns->txtBuyNo.Tag = QString::number(id);
                returns->Save();
            }
        }
    } catch (const platform::Error& e) {
        say(QStringLiteral("error ") + e.description());
        return 1;
    }
    say(QStringLiteral("done ") + ids.join(QLatin1Char(' ')));
    return 0;
}
