// Shared set-up of the purchase and voucher form tests: a supplier and an account card beside the
// entry tests' company, and the importer's way of filling a purchase invoice or return.
#pragma once

#include "entry_fixture.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace entrytest {

struct BuyLine
{
    QString qty;
    QString price;
    int64_t item = 1;
    QString text = QStringLiteral("صنف");
    QString unit = QStringLiteral("1");
};

class PurchaseTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        cnn().executeScript(
            QStringLiteral("INSERT INTO Provider (ID, BranchID, AccNoID, fNo, AName, EName) VALUES "
                           "(12, 1, 0, 12, 'مورد', 'S12');"
                           "INSERT INTO Unit (ID, AName, EName) VALUES (3, 'كرتون', 'Box');"));
    }

    // The importer's fill of a purchase invoice (17 columns) or return (18 columns): the values,
    // then the grid with item ID first, net column 8 a copy of the amount, column 17 left empty.
    // Total and amount labels are given as texts (empty: the amount sum).
    static void fillPurchase(import::entry::EntryFrame& f, const QString& number,
                             const std::vector<BuyLine>& lines, const QString& discount, const QString& fmt,
                             QString total = QString(), QString net = QString())
    {
        using import::entry::amountText;
        f.CboPayment.ListIndex = 0;
        f.vCashierID = 5;
        f.txtNote.Text = QStringLiteral("ملاحظة");
        f.txtDate1.setDateValue(QStringLiteral("2024/03/11"));
        f.txtfNo.Text = number;
        f.Grid1.setRows(static_cast<int>(lines.size()) + 2);
        double sum = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const BuyLine& l = lines[i];
            sum += writeLine(f, static_cast<int>(i) + 1, l.item, l.text, l.qty, l.price, l.unit,
                             QStringLiteral("0"), QStringLiteral("0"), fmt);
        }
        f.lblTotal.Text = total.isNull() ? amountText(sum, fmt) : total;
        f.txtDiscount2.Text = discount;
        f.lblAmount.Text = net.isNull() ? amountText(sum, fmt) : net;
        f.txtDiscount2_KeyPress(13);
    }

    // The host's EntrySave on the company file, run as a scripting client runs it: its exit code,
    // what it printed (the saved ID) and its error text.
    struct HostRun
    {
        int code;
        QString out, err;
    };
    HostRun hostEntrySave(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(testkit::outDir() + QStringLiteral("/TallexHost"),
                QStringList{QStringLiteral("--data"), company.path(), QStringLiteral("--product"),
                            testkit::productDir(), QStringLiteral("--call"), QStringLiteral("EntrySave")} +
                    args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The values of one row of a query, as texts ("<null>" for Null).
    QStringList row(const QString& sql, const platform::Params& p = {})
    {
        QStringList out;
        auto st = cnn().prepare(sql);
        st.bindAll(p);
        if (!st.step()) return out;
        for (int c = 0; c < st.columnCount(); ++c)
            out << (st.column(c).isNull() ? QStringLiteral("<null>") : st.column(c).text());
        return out;
    }
    // Every row of a query, one text per row, columns joined by "|".
    QStringList rows(const QString& sql, const platform::Params& p = {})
    {
        QStringList out;
        auto st = cnn().prepare(sql);
        st.bindAll(p);
        while (st.step()) {
            QStringList r;
            for (int c = 0; c < st.columnCount(); ++c)
                r << (st.column(c).isNull() ? QStringLiteral("<null>") : st.column(c).text());
            out << r.join(u'|');
        }
        return out;
    }
};

} // namespace entrytest
