// entry_agent: one importing workstation for the crash and concurrency tests of the entry forms.
//
//   entry_agent <data file> <product folder> <kind> <count> <first number> [stop point] [k]
//
// kind: "sales" (credit invoices of customer 12, two lines each), "returns" (returns of two lines),
// "both" (an invoice and a return per step) or "replace" (each invoice after the first replaces the
// previous one, which has a return). Numbers run from the first number on. With a stop point
// ("replaced", "header", "line", "balance", "commit", "committed") the agent prints "stopped" when the k-th
// time of that point is reached (k defaults to 1) and waits there to be killed; before each save it
// then prints "ready <invoice|return> <replaced ID or 0> <number>" and waits for a line on its input,
// so that the test can read the rows as they are before the save. A failed save prints
// "error <description>" and exits 1; the end prints "done <ids>".
#include "agent_workstation.h"
#include "import/entry/FrmInvSales.h"
#include "import/entry/FrmInvSales_R.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

using namespace import::entry;
using entryagent::say;

namespace {

void fill(EntryFrame& f, int number, bool credit, int64_t saleId)
{
    f.vBrnID = 1;
    f.OpenMyRec();
    f.Cmd_Add.press("Cmd_Add");
    f.CboPayment.ListIndex = credit ? 1 : 0;
    if (credit) f.vCustomerID = 12;
    f.vCashierID = 5;
    f.txtfNo.Text = QString::number(number);
    if (auto* tag = f.textBox(QStringLiteral("txtSaleNo"))) tag->Tag = QString::number(saleId);
    f.Grid1.setRows(4);
    for (int r = 1; r <= 2; ++r) {
        const double price = number % 7 + r + 0.25;
        f.Grid1.setTextMatrix(r, 11, QString::number(r));
        f.Grid1.setTextMatrix(r, 4, QStringLiteral("2"));
        f.Grid1.setTextMatrix(r, 5, f.amount(price));
        f.Grid1.setTextMatrix(r, 6, f.amount(2 * price));
        f.Grid1.setTextMatrix(r, 8, f.amount(2 * price));
        f.Grid1.setTextMatrix(r, 9, QStringLiteral("1"));
    }
    f.lblTotal.Text = f.amount(2 * (number % 7 + 1.25) + 2 * (number % 7 + 2.25));
    f.txtDiscount2.Text = QStringLiteral("1");
    f.txtDiscount2_KeyPress(13);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    entryagent::Workstation ws;
    if (!ws.start(app.arguments(), QStringLiteral("ENTRY\\AGENT"))) return 2;
    const QString& kind = ws.kind;
    const int count = ws.count;
    const int first = ws.first;
    const QString& stopAt = ws.stopAt;
    const EntryContext& ec = ws.ec;
    FrmInvSales sales(ec);
    sales.Load();
    FrmInvSales_R returns(ec);
    returns.Load();
    // The test reads the rows between saves: nothing of this process is open while it waits.
    auto ready = [&](const char* form, int64_t replaced, int number) {
        if (stopAt.isEmpty()) return;
        say(QStringLiteral("ready %1 %2 %3").arg(QLatin1String(form)).arg(replaced).arg(number));
        std::string line;
        std::getline(std::cin, line);
    };
    QStringList ids;
    int64_t previous = 0;
    try {
        for (int i = 0; i < count; ++i) {
            const int number = first + i;
            if (kind == QLatin1String("sales") || kind == QLatin1String("both")) {
                fill(sales, number, true, 0);
                ready("invoice", 0, number);
                sales.Cmd_Save.press("Cmd_Save");
                ids << QString::number(sales.savedId());
            }
            if (kind == QLatin1String("returns") || kind == QLatin1String("both")) {
                fill(returns, number, false, 0);
                ready("return", 0, number);
                returns.Cmd_Save.press("Cmd_Save");
                ids << QString::number(returns.savedId());
            }
            if (kind == QLatin1String("replace")) {
                fill(sales, number, true, 0);
                ready("invoice", previous, number);
                const int64_t id = previous ? sales.SaveReplacing(previous) : sales.Save();
                fill(returns, number, false, id);
                ready("return", 0, number);
                returns.Cmd_Save.press("Cmd_Save");
                previous = id;
                ids << QString::number(id);
            }
        }
    } catch (const platform::Error& e) {
        say(QStringLiteral("error ") + e.description());
        return 1;
    }
    say(QStringLiteral("done ") + ids.join(QLatin1Char(' ')));
    return 0;
}
