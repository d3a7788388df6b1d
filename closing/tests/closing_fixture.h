// A company data file with a journal for the closing's statements and helpers: two branches with the
// same card numbers, trading (fType 2) and profit-and-loss (fType 1) cards two and three levels
// deep, top-level leaves with postings, opening balances, an unposted entry and entries just
// outside the year.
#pragma once

#include "closing/closing_context.h"
#include "platform/core/currency.h"
#include "platform/data/connection.h"
#include "product/fixtures.h"
#include "testkit/testkit.h"

#include <QHash>

namespace closingtest {

// Whether a text holds a letter of the Arabic script.
inline bool hasArabic(const QString& text)
{
    for (const QChar c : text)
        if (c.script() == QChar::Script_Arabic && c.isLetter()) return true;
    return false;
}

// An amount written as text in a test, as the currency type holds it.
inline platform::Currency cur(const char* text)
{
    return *platform::Currency::parse(QString::fromLatin1(text));
}

inline const QString YearStart = QStringLiteral("2025/01/01");
inline const QString YearEnd = QStringLiteral("2025/12/31");

struct Journal
{
    testkit::ScopedSettingsRoot settings;
    fixtures::CompanyFile file;
    QHash<QString, qint64> b1; // branch 1: AccNo -> ID
    QHash<QString, qint64> b2; // branch 2
    int nextGaid = 1;

    Journal()
    {
        file.exec(QStringLiteral(
            "INSERT INTO Branch (ID, AName, EName) VALUES (2, 'الفرع الثاني', 'Second branch')"));
        file.exec(QStringLiteral(
            "INSERT INTO Branch (ID, AName, EName) VALUES (3, 'فرع بلا حسابات', 'Empty branch')"));
        b1 = file.addCards(chart(1));
        b2 = file.addCards(chart(2));
        // Opening balances: 0 unless given, as the product writes them.
        file.exec(QStringLiteral("UPDATE CardAcc SET StartDebit = 0, StartCredit = 0"));
        file.exec(QStringLiteral("UPDATE CardAcc SET StartDebit = 100 WHERE BranchID = 1 AND AccNo = '4'"));
        file.exec(QStringLiteral("UPDATE CardAcc SET StartCredit = 50 WHERE BranchID = 1 AND AccNo = '7'"));
        file.exec(QStringLiteral("UPDATE CardAcc SET StartDebit = 9000 WHERE BranchID = 2 AND AccNo = '4'"));

        // Branch 1, trading.
        entry(1, "2025/03/01", {{"411", 1000.25, 0}});
        entry(1, "2025/04/01", {{"412", 0, 300}});
        entry(1, "2025/09/01", {{"42", 0, 1500}});
        entry(1, "2025/05/01", {{"3", 0, 200.10}});
        // Branch 1, profit and loss.
        entry(1, "2025/02/01", {{"611", 400, 0}});
        entry(1, "2025/08/01", {{"62", 150.5, 0}});
        entry(1, "2025/05/05", {{"71", 0, 100}});
        entry(1, "2025/07/15", {{"71", 0, 150.5}});
        entry(1, "2025/10/10", {{"8", 80, 0}});
        // Never counted: unposted, just before and just after the year.
        entry(1, "2025/06/15", {{"42", 0, 99999}, {"611", 5555, 0}}, false);
        entry(1, "2024/12/31", {{"411", 55555, 0}, {"71", 0, 444}});
        entry(1, "2026/01/01", {{"411", 55555, 0}, {"8", 333, 0}});
        // Branch 2, the same numbers.
        entry(2, "2025/03/01", {{"411", 7777, 0}, {"611", 3333, 0}, {"71", 0, 11}});
        // A sub-card list of branch 1 that names a card of branch 2: its lines belong to branch 2.
        file.exec(
            QStringLiteral(
                "UPDATE CardAcc SET SubCardsID = SubCardsID || ',%1' WHERE BranchID = 1 AND AccNo = '6'")
                .arg(b2.value(QStringLiteral("611"))));
        file.exec(
            QStringLiteral(
                "UPDATE CardAcc SET SubCardsID = SubCardsID || ',%1' WHERE BranchID = 1 AND AccNo = '4'")
                .arg(b2.value(QStringLiteral("411"))));

        closing::ClosingContext& s = closing::state();
        s = closing::ClosingContext();
        s.CompanyConnection = platform::Connection::open(file.path());
        s.FiscalYearStart = YearStart;
        s.FiscalYearEnd = YearEnd;
        closing::context().iniPath = QStringLiteral("ClosingTest");
        closing::context().cnn = s.CompanyConnection;
    }
    ~Journal()
    {
        closing::state() = closing::ClosingContext();
        closing::context().cnn.reset();
        closing::context().langCnn.reset();
    }

    static QList<product::Card> chart(qint64 branch)
    {
        QList<product::Card> cards = {
            // trading: 4 > 41 > 411, 412; 4 > 42; 3 a top-level leaf
            {"4", "_", "المتاجرة", "Trading", 2},
            {"41", "4", "المشتريات", "Purchases", 2},
            {"411", "41", "مشتريات محلية", "Local purchases", 2},
            {"412", "41", "مردودات المشتريات", "Purchase returns", 2},
            {"42", "4", "المبيعات", "Sales", 2},
            {"3", "_", "مبيعات أخرى", "Other sales", 2},
            // profit and loss: 6 > 61 > 611; 6 > 62; 7 > 71; 8 a top-level leaf
            {"6", "_", "المصروفات", "Expenses", 1},
            {"61", "6", "مصروفات إدارية", "Administration", 1},
            {"611", "61", "الرواتب", "Salaries", 1},
            {"62", "6", "الإيجار", "Rent", 1},
            {"7", "_", "الإيرادات", "Revenues", 1},
            {"71", "7", "إيرادات أخرى", "Other revenues", 1},
            {"8", "_", "مصروفات متنوعة", "Sundry expenses", 1},
            // a balance-sheet card, never listed
            {"1", "_", "الأصول", "Assets", 0},
        };
        for (auto& c : cards)
            c.BranchID = branch;
        return cards;
    }

    struct Line
    {
        const char* accNo;
        double debit;
        double credit;
    };
    void entry(int branch, const char* date, std::initializer_list<Line> lines, bool done = true)
    {
        const int id = nextGaid++;
        file.exec(QStringLiteral(
                      "INSERT INTO Gaid (ID, GaidNo, BranchID, fDate, Done) VALUES (%1, %1, %2, '%3', %4)")
                      .arg(id)
                      .arg(branch)
                      .arg(QString::fromLatin1(date))
                      .arg(done ? -1 : 0));
        const auto& ids = branch == 1 ? b1 : b2;
        for (const Line& l : lines)
            file.exec(QStringLiteral(
                          "INSERT INTO GaidDetails (GaidID, AccNoID, Debit, Credit) VALUES (%1, %2, %3, %4)")
                          .arg(id)
                          .arg(ids.value(QString::fromLatin1(l.accNo)))
                          .arg(l.debit, 0, 'f', 4)
                          .arg(l.credit, 0, 'f', 4));
    }
};

} // namespace closingtest
