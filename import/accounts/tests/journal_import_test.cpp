// The journal import: replacement by number within the branch, missing accounts, descriptions as
// they stand, the linking of the run's lines, a stop, the company's calendar and a failing entry.
#include "accounts_fixture.h"

#include "controls/dates/HijriCalendar.h"
#include "platform/ui/message_box.h"

using namespace acctest;
namespace ui = platform::ui;

namespace {

// Header holds one Gaid row as headers() reads it; the map that holds it is keyed by GaidNo, and
// id is the row's ID, which lines() takes to find the entry's GaidDetails.
struct Header
{
    qint64 id = 0;
    QString date;
    QString time;
    qint64 user = 0;
    qint64 type = 0;
    double debit = 0;
    double credit = 0;
};

// Line holds one GaidDetails row in the column order lines() selects; accId is compared with
// accIds, which maps an account number to the ID the chart import gave it.
struct Line
{
    qint64 accId = 0;
    QString details;
    QString billNo;
    QString billDate;
    qint64 billId = 0;
    qint64 billType = 0;
    double debit = 0;
    double credit = 0;
};

} // namespace

class JournalTest : public AccountsTest
{
protected:
    // The chart of old branch 1 in branch 1, as the account import writes it.
    void importChart()
    {
        // An ASSERT inside a void helper only leaves the helper, so a test that calls it goes on
        // with an empty accIds; the seven accounts are those of old branch 1.
        ASSERT_EQ(imp.importAll().written, 7);
        accIds.clear();
        const auto c = chart();
        for (auto it = c.cbegin(); it != c.cend(); ++it)
            accIds.insert(it.key(), it->id);
    }

    QMap<qint64, Header> headers(qint64 branch = 1)
    {
        QMap<qint64, Header> out;
        platform::Statement st(
            cnn().shared_from_this(),
            QStringLiteral("SELECT GaidNo, ID, fDate, fTime, UserID, GaidType, Debit, Credit "
                           "FROM Gaid WHERE BranchID = ?"));
        st.bind(1, int64_t(branch));
        while (st.step()) {
            // QMap::insert would quietly keep the later row, so a second header with one number in
            // the branch is reported here. Such a header is what a replacement that left the old
            // one behind would produce.
            EXPECT_FALSE(out.contains(st.column(0).toLong())) << "two headers of one number";
            out.insert(st.column(0).toLong(),
                       Header{st.column(1).toLong(), st.column(2).text(), st.column(3).text(),
                              st.column(4).toLong(), st.column(5).toLong(), st.column(6).toDouble(),
                              st.column(7).toDouble()});
        }
        return out;
    }

    QList<Line> lines(qint64 gaidId)
    {
        QList<Line> out;
        platform::Statement st(
            cnn().shared_from_this(),
            QStringLiteral("SELECT AccNoID, Details, BillNo, BillDate, BillID, BillType, Debit, Credit "
                           "FROM GaidDetails WHERE GaidID = ? ORDER BY ID"));
        // ORDER BY ID returns the lines in the order they were written, which lets callers treat
        // the first line as the debit and the second as the credit.
        st.bind(1, int64_t(gaidId));
        while (st.step())
            out << Line{st.column(0).toLong(),   st.column(1).text(),    st.column(2).text(),
                        st.column(3).text(),     st.column(4).toLong(),  st.column(5).toLong(),
                        st.column(6).toDouble(), st.column(7).toDouble()};
        return out;
    }

    QMap<QString, qint64> accIds;
};

TEST_F(JournalTest, RunReplacesByNumberWithinTheBranchAndLinksItsLines)
{
    importChart();
    // The branch's own entry 5 with two lines, the same number in branch 2, and a host entry whose
    // line's document number equals an account number.
    company.exec(QStringLiteral(
        "INSERT INTO Gaid (ID, GaidNo, BranchID, UserID, fDate, fTime, GaidType, Debit, Credit) "
        "VALUES (500, 5, 1, 1, '2022/05/05', '10:00', 1, 7, 7), "
        "(501, 5, 2, 1, '2022/05/05', '10:00', 1, 9, 9), "
        "(502, 77, 1, 1, '2022/06/06', '11:00', 1, 3, 3)"));
    // Row 501's account 4242 and row 502's 4343 are not in the chart, and row 502's BillNo '111'
    // with BillType 2 matches an account number; the checks after the run show that the linking
    // leaves both rows as they were.
    company.exec(
        QStringLiteral("INSERT INTO GaidDetails (GaidID, AccNoID, Details, BillNo, BillType, Debit, Credit) "
                       "VALUES (500, %1, 'host', '12', 1, 7, 0), (500, %1, 'host', '13', 1, 0, 7), "
                       "(501, 4242, 'other branch', '111', 1, 9, 9), "
                       "(502, 4343, 'invoice', '111', 2, 3, 3)")
            .arg(accIds["111"]));

    // Summed over every branch before the run, so that the check afterwards shows that importing
    // entries moves no LastGaidNo counter.
    const qint64 lastNos = count(QStringLiteral("SELECT coalesce(SUM(LastGaidNo), 0) FROM Branch"));
    QStringList statuses;
    imp.status = [&](const QString& t) { statuses << t; };
    const auto r = imp.importAllGaid();
    // Four old entries give four headers; the lines are 2 + 1 + 2 + 2 = 7, because entry 2 loses
    // the line whose account the chart lacks.
    EXPECT_EQ(r.total, 4);
    EXPECT_EQ(r.entries, 4);
    EXPECT_EQ(r.lines, 7);
    EXPECT_FALSE(r.stopped);
    EXPECT_FALSE(r.failed);
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
    // The status shows the entry's own number over the count of entries, so entry 5 is reported as
    // 5 / 4.
    EXPECT_EQ(statuses.first(), s("جاري استيراد القيد رقم: 1 / 4"));
    EXPECT_TRUE(statuses.contains(s("جاري استيراد القيد رقم: 5 / 4")));
    EXPECT_TRUE(statuses.last().startsWith(s("يتم الآن ربط أرقام الحسابات الفرعيه: ")));

    const auto h = headers();
    // These are the imported 1, 2, 3 and 5 plus the host's 77; 5 appears once, so row 500 was
    // replaced rather than joined by a second header.
    EXPECT_EQ(h.keys(), (QList<qint64>{1, 2, 3, 5, 77}));
    // The replaced entry's lines went with its header.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GaidDetails WHERE GaidID = 500")), 0);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM GaidDetails WHERE GaidID NOT IN (SELECT ID FROM Gaid)")),
        0);
    // The same number in branch 2 and the host's entry are untouched.
    EXPECT_EQ(headers(2).value(5).id, 501);
    EXPECT_EQ(headers(2).value(5).debit, 9.0);
    ASSERT_EQ(lines(501).size(), 1);
    EXPECT_EQ(lines(501).first().billNo, "111");
    EXPECT_EQ(lines(501).first().accId, 4242);
    ASSERT_EQ(lines(502).size(), 1);
    EXPECT_EQ(lines(502).first().billNo, "111");
    EXPECT_EQ(lines(502).first().accId, 4343);

    // Every imported header gets fixed values: time 00:00, user -1 and type 3. Each of its lines
    // gets BillNo "0", BillType 8, no bill ID and an empty bill date. The process tests also use
    // UserID -1 to tell imported entries from host entries.
    for (qint64 no : {1, 2, 3, 5}) {
        const Header& e = h[no];
        EXPECT_EQ(e.time, "00:00");
        EXPECT_EQ(e.user, -1);
        EXPECT_EQ(e.type, 3);
        for (const Line& l : lines(e.id)) {
            EXPECT_EQ(l.billNo, "0");
            EXPECT_EQ(l.billType, 8);
            EXPECT_EQ(l.billId, 0);
            EXPECT_EQ(l.billDate, "");
        }
    }
    EXPECT_EQ(h[1].date, "2023/01/01");
    EXPECT_EQ(h[5].date, "2023/12/31");
    const auto e1 = lines(h[1].id);
    ASSERT_EQ(e1.size(), 2);
    EXPECT_EQ(e1[0].accId, accIds["111"]);
    EXPECT_EQ(e1[0].debit, 100.0);
    EXPECT_EQ(e1[1].accId, accIds["211"]);
    EXPECT_EQ(e1[1].credit, 100.0);
    // An account the chart lacks: its line is left out, the header keeps the old totals.
    EXPECT_EQ(lines(h[2].id).size(), 1);
    // 40 is the old entry's total, kept even though one of its lines was dropped.
    EXPECT_EQ(h[2].debit, 40.0);
    EXPECT_EQ(h[2].credit, 40.0);
    // The description is kept as it stands.
    for (const Line& l : lines(h[3].id))
        EXPECT_EQ(l.details, s("سداد 'نقدي'"));
    EXPECT_EQ(h[5].debit, 5.0);
    EXPECT_EQ(lines(h[5].id).size(), 2);
    // The import changes no journal counter, and the old file still holds every entry.
    EXPECT_EQ(count(QStringLiteral("SELECT coalesce(SUM(LastGaidNo), 0) FROM Branch")), lastNos);
    // The old file keeps one row per line, so its eight rows are the four entries' eight lines,
    // the dropped line included.
    EXPECT_EQ(imp.OldDb->scalar(QStringLiteral("SELECT COUNT(*) FROM \"Gaid\"")).toLong(), 8);
    expectListsRebuilt(chart());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LockTables WHERE fLocked <> 0")), 0);
    EXPECT_EQ(imp.ImportAnswer, -1);

    // A second run writes every entry once more under the same numbers.
    EXPECT_EQ(imp.importAllGaid().entries, 4);
    // The replacement deletes the lines together with the header, so the second run leaves exactly
    // seven lines in branch 1 outside entry 77, not fourteen.
    EXPECT_EQ(headers().keys(), (QList<qint64>{1, 2, 3, 5, 77}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GaidDetails g JOIN Gaid h ON h.ID = g.GaidID "
                                   "WHERE h.BranchID = 1 AND h.GaidNo <> 77")),
              7);
}

TEST_F(JournalTest, EntriesWhoseAccountsAreAllMissingKeepTheirOldTotals)
{
    imp.targetBranch = 2; // no chart at all
    const auto r = imp.importAllGaid();
    EXPECT_EQ(r.entries, 4);
    // With no chart every line is dropped, yet each header is still written with the old file's
    // totals, e.g. entry 1 with 100 and 100.
    EXPECT_EQ(r.lines, 0);
    const auto h = headers(2);
    EXPECT_EQ(h.keys(), (QList<qint64>{1, 2, 3, 5}));
    EXPECT_EQ(h[1].debit, 100.0);
    EXPECT_EQ(h[1].credit, 100.0);
    EXPECT_EQ(h[3].debit, 10.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GaidDetails")), 0);
    // The run writes only to the target branch.
    EXPECT_TRUE(headers(1).isEmpty());
}

TEST_F(JournalTest, StopAfterThreeEntriesStillLinksAndRebuilds)
{
    importChart();
    // Clearing every SubCardsID means expectListsRebuilt below can pass only if the lists were
    // rebuilt after the stop.
    company.exec(QStringLiteral("UPDATE CardAcc SET SubCardsID = NULL"));
    int entries = 0;
    // stop() on the third call of doEvents leaves three entries written, 1, 2 and 3, with 2 + 1 +
    // 2 = 5 lines between them.
    imp.doEvents = [&] {
        if (++entries == 3) imp.stop();
    };
    const auto r = imp.importAllGaid();
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.entries, 3);
    EXPECT_EQ(headers().keys(), (QList<qint64>{1, 2, 3}));
    // Every line written carries BillNo '0', even in a stopped run.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GaidDetails WHERE BillNo <> '0'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GaidDetails")), 5);
    expectListsRebuilt(chart());
    EXPECT_EQ(imp.ImportAnswer, -1);
}

TEST_F(JournalTest, DatesAreWrittenInTheCompanysCalendar)
{
    struct Case
    {
        const char* old;
        int calendar;
        std::optional<QString> expected;
    };
    // The Hijri value is computed, not written out; the prefix check guards the cases below
    // against a wrong conversion.
    const QString hijri = dates::GregorianToHijri(QStringLiteral("2023/01/01"));
    ASSERT_TRUE(hijri.startsWith(QStringLiteral("1444/06/")));
    // An empty old date gives an empty text, which is still a value. A date the calendar cannot
    // hold, or one that does not exist such as 30 February, gives nullopt. Both the dash form with
    // a time and the slash form are read.
    const QList<Case> cases{
        {"2023-01-01 00:00:00", 0, QStringLiteral("2023/01/01")},
        {"2023-01-01 00:00:00", 1, hijri},
        {"2023/12/31", 0, QStringLiteral("2023/12/31")},
        {"", 0, QString()},
        {"1899-12-30 00:00:00", 0, std::nullopt},
        {"1850-06-01 00:00:00", 1, std::nullopt},
        {"2023-02-30 00:00:00", 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(import::accounts::companyDateText(QString::fromLatin1(c.old), c.calendar), c.expected)
            << c.old << " " << c.calendar;

    // A run in a Hijri company.
    importChart();
    // CalndrType 1 makes the run write dates in the Hijri form, matching the calendar 1 case of
    // the table.
    company.exec(QStringLiteral("UPDATE SysInfo SET CalndrType = 1"));
    imp.importAllGaid();
    EXPECT_EQ(headers()[1].date, hijri);
    EXPECT_EQ(headers()[5].date, dates::GregorianToHijri(QStringLiteral("2023/12/31")));
}

TEST_F(JournalTest, ADateTheCalendarCannotHoldStopsTheRunNamingTheEntry)
{
    importChart();
    // Entry 3's rows get a date in 1850. The run shows one box, answered by the queued vbOK, whose
    // text ends with the entry's number, and it keeps entries 1 and 2.
    imp.OldDb->execute(
        QStringLiteral("UPDATE \"Gaid\" SET \"التاريخ\" = '1850-01-01 00:00:00' WHERE \"رقم_القيد\" = 3"));
    ui::TestDriver::queueAnswer(ui::vbOK);
    const auto r = imp.importAllGaid();
    EXPECT_TRUE(r.failed);
    ASSERT_EQ(ui::TestDriver::shown().size(), 1);
    EXPECT_TRUE(ui::TestDriver::shown().first().prompt.endsWith(QStringLiteral(" 3")));
    EXPECT_EQ(headers().keys(), (QList<qint64>{1, 2}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GaidDetails WHERE BillNo <> '0'")), 0);
}

TEST_F(JournalTest, AnOldAmountACurrencyColumnCannotHoldEndsTheRunBeforeTheEntry)
{
    // Entry 3's lines: one amount beyond the currency range, or two whose total is.
    const struct
    {
        // update changes the old file; shown is the expected last line of the box.
        const char* update;
        const char* shown;
    } cases[] = {
        {"UPDATE \"Gaid\" SET \"مدين\" = 1e300 WHERE rowid = (SELECT min(rowid) FROM \"Gaid\" "
         "WHERE \"رقم_القيد\" = 3)",
         "مدين = 1e+300"},
        {"UPDATE \"Gaid\" SET \"دائن\" = -9.3e14 WHERE rowid = (SELECT min(rowid) FROM \"Gaid\" "
         "WHERE \"رقم_القيد\" = 3)",
         "دائن = -930000000000000"},
        {"UPDATE \"Gaid\" SET \"مدين\" = 9e14 WHERE \"رقم_القيد\" = 3", "مدين = 1.8e+15"},
    };
    importChart();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Clears the headers the previous round imported, so the keys check sees only this round's
        // entries.
        company.exec(QStringLiteral("DELETE FROM Gaid"));
        // The savepoint lets each round's change to the old file be undone after the run, so the
        // next case starts from the unchanged entry 3.
        imp.OldDb->execute(QStringLiteral("SAVEPOINT amounts"));
        imp.OldDb->execute(QString::fromUtf8(c.update));
        // reset empties the boxes shown in the previous round before one OK is queued for this
        // round's box.
        ui::TestDriver::reset();
        ui::TestDriver::queueAnswer(ui::vbOK);
        const auto r = imp.importAllGaid();
        imp.OldDb->execute(QStringLiteral("ROLLBACK TO amounts"));
        imp.OldDb->execute(QStringLiteral("RELEASE amounts"));
        EXPECT_TRUE(r.failed);
        // Entries 1 and 2 are written; the run ends before anything of entry 3 or entry 5.
        EXPECT_EQ(r.entries, 2);
        ASSERT_EQ(ui::TestDriver::shown().size(), 1);
        EXPECT_EQ(ui::TestDriver::shown().first().prompt,
                  QStringLiteral("Err:6\nقيمة خارج الحدود المسموح بها\n") + QString::fromUtf8(c.shown));
        EXPECT_EQ(headers().keys(), (QList<qint64>{1, 2}));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GaidDetails WHERE abs(Debit) > 922337203685477 "
                                       "OR abs(Credit) > 922337203685477")),
                  0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LockTables WHERE fLocked <> 0")), 0);
    }
}

TEST_F(JournalTest, AFailingEntryIsRolledBackAndReportedAndEndsTheRun)
{
    importChart();
    // Entry 600 stands where the run would write entry 3 and has one line of its own, so a
    // rollback of the replacement can be seen.
    company.exec(
        QStringLiteral("INSERT INTO Gaid (ID, GaidNo, BranchID, Debit, Credit) VALUES (600, 3, 1, 1, 1)"));
    company.exec(
        QStringLiteral("INSERT INTO GaidDetails (GaidID, AccNoID, BillNo, Debit) VALUES (600, 1, 'x', 1)"));
    // The trigger refuses a line whose description holds a quote and whose credit is positive.
    // Entry 3's description is kept with its quotes, as the first test shows, so its credit line
    // is refused inside entry 3's transaction.
    company.exec(QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON GaidDetails "
                                "WHEN NEW.Details LIKE '%''%' AND NEW.Credit > 0 "
                                "BEGIN SELECT RAISE(ABORT, 'line refused'); END"));
    ui::TestDriver::queueAnswer(ui::vbOK);
    const auto r = imp.importAllGaid();
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.entries, 2);
    ASSERT_EQ(ui::TestDriver::shown().size(), 1);
    // The box starts with "Err:" and carries the database's message on a line of its own.
    EXPECT_TRUE(ui::TestDriver::shown().first().prompt.startsWith(QStringLiteral("Err:")));
    EXPECT_TRUE(ui::TestDriver::shown().first().prompt.contains(QStringLiteral("\nline refused")));
    // Entry 3 is still the one it would have replaced, with its line; entry 5 never started.
    const auto h = headers();
    EXPECT_EQ(h.keys(), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(h[3].id, 600);
    EXPECT_EQ(lines(600).size(), 1);
    // The failed unit's transaction is closed, and the check after it shows its flag lock was
    // released.
    EXPECT_FALSE(cnn().inTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LockTables WHERE fLocked <> 0")), 0);
    // What was written before the failure is linked.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GaidDetails WHERE BillNo <> '0' AND GaidID <> 600")),
              0);
}
