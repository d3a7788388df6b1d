// Shared set-up of the entry form tests: a company file on the importer's context with a second
// branch, a few customers, units and items, an entry context with a fixed clock and a scripted
// undo answer, and the importer's way of filling an invoice form.
#pragma once

#include "import/entry/FrmInvSales.h"
#include "import/entry/entry_numbers.h"
#include "import/tests/import_fixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <memory>
#include <vector>

namespace entrytest {

struct Line
{
    QString qty;
    QString price;
    int64_t item = 1;
    QString text = QStringLiteral("صنف");
    QString hide = QStringLiteral("0");
};

class EntryTest : public importtest::ImportTest
{
protected:
    void SetUp() override
    {
        importtest::ImportTest::SetUp();
        cnn().executeScript(
            QStringLiteral("INSERT INTO Branch (ID, fNo, AName, EName) VALUES (2, '2', 'فرع 2', 'B2');"
                           "INSERT INTO Customer (ID, BranchID, fNo, AName, EName, Debit) VALUES (12, 1, 12, "
                           "'عميل', 'C12', 0);"
                           "INSERT INTO Customer (ID, BranchID, fNo, AName, EName, Debit) VALUES (13, 1, 13, "
                           "'عميل 2', 'C13', NULL);"
                           "INSERT INTO Unit (ID, AName, EName) VALUES (1, 'حبة', 'Piece');"
                           "INSERT INTO Category (CategoryID, CategoryNo, BranchID, AName, EName, AQuantity) "
                           "VALUES (1, '1', 1, 'صنف 1', 'Item 1', 10), (2, '2', 1, 'صنف 2', 'Item 2', 20);"));
    }

    import::entry::EntryContext makeContext(const QString& amountFormat = QStringLiteral("0.00")) {
        import::entry::EntryContext c;
    c.lib = &import::context();
    c.AmountFormat = amountFormat;
    c.now = [this] { return now; };
    c.prompter = [this](const QString& prompt, int style) {
        asked.append(prompt);
        askedStyle = style;
        return answer;
    };
    return c;
}

// One grid line as the importer writes it, item ID first (a line of item 0 gets nothing else);
// answers its gross. The net column 8 is a copy of the amount, column 17 stays empty.
static double
writeLine(import::entry::EntryFrame& f, int r, int64_t item, const QString& text, const QString& qty,
          const QString& price, const QString& unit, const QString& hide, const QString& cost,
          const QString& amountFormat)
{
    using import::entry::amountText;
    using import::entry::readNumber;
    f.Grid1.setTextMatrix(r, 11, QString::number(item));
    if (item == 0) return 0;
    const double gross = readNumber(qty) * readNumber(price);
    f.Grid1.setTextMatrix(r, 1, QString::number(item));
    f.Grid1.setTextMatrix(r, 2, text);
    f.Grid1.setTextMatrix(r, 4, qty);
    f.Grid1.setTextMatrix(r, 5, amountText(readNumber(price), amountFormat));
    f.Grid1.setTextMatrix(r, 6, amountText(gross, amountFormat));
    f.Grid1.setTextMatrix(r, 8, amountText(gross, amountFormat));
    f.Grid1.setTextMatrix(r, 9, unit);
    f.Grid1.setTextMatrix(r, 10, qty);
    f.Grid1.setTextMatrix(r, 12, hide);
    f.Grid1.setTextMatrix(r, 13, amountText(readNumber(price), amountFormat));
    f.Grid1.setTextMatrix(r, 14, QStringLiteral("0"));
    f.Grid1.setTextMatrix(r, 15, cost);
    return gross;
}

// The importer's order for an invoice form: OpenMyRec, Cmd_Add, the values, the grid (item ID
// first), then the recompute.
static void fillInvoice(import::entry::EntryFrame& f, int32_t branch, const QString& number,
                        const std::vector<Line>& lines, const QString& discount, const QString& amountFormat)
{
    using import::entry::amountText;
    using import::entry::readNumber;
    f.vBrnID = branch;
    f.OpenMyRec();
    f.Cmd_Add.press("Cmd_Add");
    f.CboPayment.ListIndex = 0;
    f.vCashierID = 5;
    f.txtNote.Text = QStringLiteral("ملاحظة");
    f.txtDate1.setDateValue(QStringLiteral("2024/03/11"));
    f.txtfNo.Text = number;
    f.Grid1.setRows(static_cast<int>(lines.size()) + 2);
    double total = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        total += writeLine(f, static_cast<int>(i) + 1, l.item, l.text, l.qty, l.price, QStringLiteral("1"),
                           l.hide, QStringLiteral("1.5"), amountFormat);
    }
    f.lblTotal.Text = amountText(total, amountFormat);
    f.txtDiscount2.Text = discount;
    f.lblAmount.Text = amountText(total - readNumber(discount), amountFormat);
    f.txtDiscount2_KeyPress(13);
}

// An agent of the tests' folder started on the company file with these arguments.
std::unique_ptr<QProcess> startAgent(const char* program, const QStringList& args)
{
    auto p = std::make_unique<QProcess>();
    p->start(QCoreApplication::applicationDirPath() + u'/' + QLatin1String(program),
             QStringList{company.path(), import::context().appPath} + args);
    EXPECT_TRUE(p->waitForStarted(30000));
    return p;
}

bool flagSet(const QString& name)
{
    return cnn()
               .scalar(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = ?"), {name})
               .toLong() != 0;
}
int64_t count(const QString& sql, const platform::Params& p = {})
{
    return cnn().scalar(sql, p).toLong();
}
// Every row of the tables that a document must not touch, as text.
QString untouchedTables()
{
    QString out;
    for (const char* t : {"Customer", "Provider", "CardAcc", "Category"}) {
        auto st = cnn().prepare(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(t)));
        while (st.step()) {
            for (int c = 0; c < st.columnCount(); ++c)
                out += st.column(c).isNull() ? QStringLiteral("<null>|") : st.column(c).text() + u'|';
            out += u'\n';
        }
    }
    return out;
}

QDateTime now{QDate(2024, 3, 11), QTime(9, 5, 30)};
QStringList asked;
int askedStyle = 0;
int answer = 6; // vbYes
};              // namespace entrytest

} // namespace entrytest
