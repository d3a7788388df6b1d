// The renumbering of the target branch's invoices and returns.
#include "import/documents/renumbering.h"
#include "import/tests/import_fixture.h"

#include "platform/core/error.h"
#include "platform/data/statement.h"
#include "platform/ui/message_box.h"

#include <QCoreApplication>
#include <QProcess>
#include <csignal>
#include <unistd.h>

namespace docs = import::documents;
using docs::RenumberKind;

namespace {

// One row to insert: its number, the text stored in fDate, and its branch, which is branch 1
// unless given.
struct Doc
{
    int64_t no;
    const char* date;
    int branch = 1;
};

class RenumberTest : public importtest::ImportTest
{
protected:
    // Rows in the order given (their IDs rise in that order); answers their IDs.
    QList<int64_t> add(const QString& table, const QList<Doc>& docs)
    {
        QList<int64_t> ids;
        for (const Doc& d : docs) {
            cnn().execute(
                QStringLiteral("INSERT INTO %1 (InvoiceNo, fDate, BranchID) VALUES (?, ?, ?)").arg(table),
                {d.no, QString::fromLatin1(d.date), d.branch});
            // The ID the insert was given; a tie between two invoices on the same day is broken by
            // these IDs, which rise in the order the rows are given.
            ids << cnn().lastInsertId();
        }
        return ids;
    }
    // The numbers of the rows, by ID.
    QList<int64_t> numbersOf(const QString& table, const QList<int64_t>& ids)
    {
        QList<int64_t> out;
        for (int64_t id : ids)
            out << cnn()
                       .scalar(QStringLiteral("SELECT InvoiceNo FROM %1 WHERE ID = ?").arg(table), {id})
                       .toLong();
        return out;
    }
    // The LockTables flag of an entry form's lock name: the tests read -1 while the renumbering
    // holds it and 0 once it is freed.
    int64_t flag(const char* lock)
    {
        return cnn()
            .scalar(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = ?"),
                    {QString::fromLatin1(lock)})
            .toLong();
    }
};

} // namespace

TEST(StartNumber, TextsGiveTheirNumberAndZeroOrLessGivesOne)
{
    // Halves round to the even neighbour (2.5 gives 2, 3.5 gives 4); 0.4 and -0.4 round to zero
    // and so give 1, like any text without a number; 99999999999 lies beyond the 32-bit range.
    const struct
    {
        const char* text;
        int32_t start;
    } cases[] = {{"", 1},    {"0", 1},   {"abc", 1}, {"7", 7},  {" 12", 12}, {"12abc", 12},
                 {"2.5", 2}, {"3.5", 4}, {"0.4", 1}, {"-3", 1}, {"-0.4", 1}, {"-1", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(docs::startNumberOf(QString::fromLatin1(c.text)), c.start) << c.text;
    EXPECT_EQ(testkit::errorOf([] { docs::startNumberOf(QStringLiteral("99999999999")); }),
              platform::err::Overflow);
}

TEST_F(RenumberTest, InvoicesByDateThenReturnsWithoutAnIndexFailure)
{
    // Numbers that run against the dates: given row by row, the first new number would meet a
    // number still in place under the unique (InvoiceNo, BranchID) index. Two invoices share a day.
    const auto inv =
        add(QStringLiteral("SaleInvoice"), {{3, "2024/03/01"}, {2, "2024/01/15"}, {1, "2024/01/15"}});
    // The fourth number in use, in another branch: untouched, and no obstacle.
    const auto other = add(QStringLiteral("SaleInvoice"), {{1, "2024/01/01", 2}, {4, "2024/01/02", 2}});
    const auto ret = add(QStringLiteral("RSaleInvoice"), {{2, "2024/04/01"}, {1, "2024/03/05"}});
    const auto otherRet = add(QStringLiteral("RSaleInvoice"), {{9, "2024/01/01", 2}});

    QList<int> bar;
    docs::RenumberHooks hooks;
    hooks.bar = [&](int w) { bar << w; };
    hooks.probe = [&](const char* point, int) {
        if (qstrcmp(point, "final") == 0) {
            // The documents' flags are held while the numbers change.
            EXPECT_EQ(flag("Sales"), -1);
            EXPECT_EQ(flag("RSales"), -1);
        }
    };
    const docs::RenumberResult r =
        docs::renumberDocuments(RenumberKind::Sales, 1, docs::startNumberOf(QString()), hooks);
    EXPECT_EQ(r.invoices, 3);
    EXPECT_EQ(r.returns, 2);
    EXPECT_EQ(r.next, 6);
    // Date order; the day's tie by ID.
    EXPECT_EQ(numbersOf(QStringLiteral("SaleInvoice"), inv), (QList<int64_t>{3, 1, 2}));
    EXPECT_EQ(numbersOf(QStringLiteral("RSaleInvoice"), ret), (QList<int64_t>{5, 4}));
    EXPECT_EQ(numbersOf(QStringLiteral("SaleInvoice"), other), (QList<int64_t>{1, 4}));
    EXPECT_EQ(numbersOf(QStringLiteral("RSaleInvoice"), otherRet), (QList<int64_t>{9}));
    // Three invoices give steps of 6000/3 (2000, 4000, 6000) and then 15; two returns give 3000
    // and 6000, then 15.
    EXPECT_EQ(bar, (QList<int>{2000, 4000, 6000, 15, 3000, 6000, 15}));
    EXPECT_EQ(flag("Sales"), 0);
    EXPECT_EQ(flag("RSales"), 0);
    // After a success both flags are freed and no transaction is left open on the connection.
    EXPECT_FALSE(cnn().inTransaction());
}

TEST_F(RenumberTest, PurchasesFromATypedStartAndABranchWithoutInvoices)
{
    const auto inv = add(QStringLiteral("BuyInvoice"), {{10, "2024/02/01"}, {11, "2024/01/01"}});
    const auto ret = add(QStringLiteral("RBuyInvoice"), {{-4, "2024/02/02"}});
    // With start 100, the January purchase takes 100 and the February one 101; the lone return,
    // whatever its old negative number, continues with 102.
    docs::renumberDocuments(RenumberKind::Purchases, 1, docs::startNumberOf(QStringLiteral("100")));
    EXPECT_EQ(numbersOf(QStringLiteral("BuyInvoice"), inv), (QList<int64_t>{101, 100}));
    EXPECT_EQ(numbersOf(QStringLiteral("RBuyInvoice"), ret), (QList<int64_t>{102}));
    EXPECT_EQ(flag("BuyInvoice"), 0);
    EXPECT_EQ(flag("RBuyInvoice"), 0);

    // Branch 3 has returns only: they take the numbers from the start.
    const auto lone = add(QStringLiteral("RSaleInvoice"), {{8, "2024/05/01", 3}, {7, "2024/05/02", 3}});
    QList<int> bar;
    docs::RenumberHooks hooks;
    hooks.bar = [&](int w) { bar << w; };
    const auto r =
        docs::renumberDocuments(RenumberKind::Sales, 3, docs::startNumberOf(QStringLiteral("0")), hooks);
    EXPECT_EQ(r.invoices, 0);
    EXPECT_EQ(numbersOf(QStringLiteral("RSaleInvoice"), lone), (QList<int64_t>{1, 2}));
    EXPECT_EQ(bar, (QList<int>{15, 3000, 6000, 15}));

    // A negative start still never meets the numbers on their way.
    const auto neg = add(QStringLiteral("SaleInvoice"), {{-2, "2024/01/02", 4}, {-3, "2024/01/01", 4}});
    // With start -3, the 2024/01/01 row takes -3 and the next row -2, so both rows end on the
    // numbers they already had, and no unique-index failure is raised on the way.
    docs::renumberDocuments(RenumberKind::Sales, 4, -3);
    EXPECT_EQ(numbersOf(QStringLiteral("SaleInvoice"), neg), (QList<int64_t>{-2, -3}));
}

TEST_F(RenumberTest, AFailurePartWayKeepsEveryOldNumberAndFreesTheFlags)
{
    const auto inv =
        add(QStringLiteral("SaleInvoice"), {{5, "2024/03/01"}, {6, "2024/01/01"}, {7, "2024/02/01"}});
    const auto ret = add(QStringLiteral("RSaleInvoice"), {{1, "2024/01/01"}});
    // Each round throws at the second row of one pass. Both rounds use the same rows, which the
    // first round's rollback leaves as they were.
    for (const char* point : {"temporary", "final"}) {
        SCOPED_TRACE(point);
        docs::RenumberHooks hooks;
        hooks.probe = [&](const char* p, int position) {
            if (qstrcmp(p, point) == 0 && position == 2)
                throw platform::Error(platform::err::DataEngine, QStringLiteral("disk full"));
        };
        EXPECT_EQ(testkit::errorOf([&] { docs::renumberDocuments(RenumberKind::Sales, 1, 1, hooks); }),
                  platform::err::DataEngine);
        EXPECT_EQ(numbersOf(QStringLiteral("SaleInvoice"), inv), (QList<int64_t>{5, 6, 7}));
        EXPECT_EQ(numbersOf(QStringLiteral("RSaleInvoice"), ret), (QList<int64_t>{1}));
        EXPECT_EQ(flag("Sales"), 0);
        EXPECT_EQ(flag("RSales"), 0);
        EXPECT_FALSE(cnn().inTransaction());
    }
}

// The child of the kill test: renumbers branch 1's sales of the file named by RENUMBER_KILL_FILE
// and ends itself with SIGKILL at the point RENUMBER_KILL_AT ("point:position"). Skipped unless
// started by the kill test.
TEST(RenumberKill, Child)
{
    const QByteArray at = qgetenv("RENUMBER_KILL_AT");
    if (at.isEmpty()) GTEST_SKIP() << "started only by RenumberKill.KilledPartWay";
    // The child opens the parent's file on a fresh importer context, so the renumbering runs on
    // that connection.
    importtest::clearImportContext();
    import::context().cnn = platform::Connection::open(QString::fromLocal8Bit(qgetenv("RENUMBER_KILL_FILE")));
    const QList<QByteArray> parts = at.split(':');
    docs::RenumberHooks hooks;
    hooks.probe = [&](const char* p, int position) {
        // SIGKILL cannot be caught, so neither the rollback nor the freeing of the locks runs;
        // only what the database file already holds survives.
        if (parts[0] == p && parts[1].toInt() == position) ::kill(::getpid(), SIGKILL);
    };
    // If the point is never reached, the kill after the call still ends the child as a crash.
    docs::renumberDocuments(RenumberKind::Sales, 1, 1, hooks);
    ::kill(::getpid(), SIGKILL);
}

TEST(RenumberKill, KilledPartWayLeavesEveryOldOrEveryNewNumber)
{
    // A kill at a pass's row, before the commit, must leave every old number; a kill at
    // "committed", after the commit but before the locks are freed, must leave every new one.
    const struct
    {
        const char* at;
        bool renumbered;
    } rounds[] = {{"temporary:3", false}, {"final:4", false}, {"committed:5", true}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.at);
        // Each round gets a new company file. The rows are written through a connection released
        // at the end of the block, before the child opens the file.
        fixtures::CompanyFile company;
        QList<int64_t> inv, ret;
        {
            auto cnn = platform::Connection::open(company.path());
            for (const auto& [no, date] :
                 {std::pair{3, "2024/03/01"}, {1, "2024/02/01"}, {2, "2024/01/01"}}) {
                cnn->execute(
                    QStringLiteral("INSERT INTO SaleInvoice (InvoiceNo, fDate, BranchID) VALUES (?, ?, 1)"),
                    {no, QString::fromLatin1(date)});
                inv << cnn->lastInsertId();
            }
            for (const auto& [no, date] : {std::pair{1, "2024/04/01"}, {2, "2024/03/05"}}) {
                cnn->execute(
                    QStringLiteral("INSERT INTO RSaleInvoice (InvoiceNo, fDate, BranchID) VALUES (?, ?, 1)"),
                    {no, QString::fromLatin1(date)});
                ret << cnn->lastInsertId();
            }
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RENUMBER_KILL_AT"), QString::fromLatin1(round.at));
        env.insert(QStringLiteral("RENUMBER_KILL_FILE"), company.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child is this same test program, run with a filter that selects only
        // RenumberKill.Child; it reads the point and the file from the environment set above.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RenumberKill.Child")});
        ASSERT_TRUE(child.waitForFinished(60000));
        // CrashExit is what the child's SIGKILL leaves.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        auto cnn = platform::Connection::open(company.path());
        auto numbers = [&](const char* table, const QList<int64_t>& ids) {
            QList<int64_t> out;
            for (int64_t id : ids)
                out << cnn->scalar(QStringLiteral("SELECT InvoiceNo FROM %1 WHERE ID = ?")
                                       .arg(QLatin1String(table)),
                                   {id})
                           .toLong();
            return out;
        };
        if (round.renumbered) {
            // These are the new numbers of the first sales test: the March invoice 3, the February
            // one 2, the January one 1, then the returns 5 and 4.
            EXPECT_EQ(numbers("SaleInvoice", inv), (QList<int64_t>{3, 2, 1}));
            EXPECT_EQ(numbers("RSaleInvoice", ret), (QList<int64_t>{5, 4}));
        } else {
            EXPECT_EQ(numbers("SaleInvoice", inv), (QList<int64_t>{3, 1, 2}));
            EXPECT_EQ(numbers("RSaleInvoice", ret), (QList<int64_t>{1, 2}));
        }
        // SQLite's integrity check answers "ok" when the killed write left no damage in the file.
        EXPECT_EQ(cnn->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}

TEST_F(RenumberTest, ButtonShowsAFailureAndChangesNoNumber)
{
    const auto inv = add(QStringLiteral("BuyInvoice"), {{5, "2024/03/01"}, {6, "2024/01/01"}});
    docs::RenumberHooks failing;
    QList<int> bar;
    failing.bar = [&](int w) { bar << w; };
    failing.probe = [](const char* p, int position) {
        // The failure comes at the first row of the final pass, after the first pass has already
        // moved every row.
        if (qstrcmp(p, "final") == 0 && position == 1)
            throw platform::Error(platform::err::DataEngine, QStringLiteral("disk full"));
    };
    // The queued answer closes the error box that the click shows.
    platform::ui::TestDriver::queueAnswer(platform::ui::vbOK);
    EXPECT_FALSE(docs::startInvNoClick(1, QStringLiteral("1"), 1, failing));
    EXPECT_EQ(platform::ui::TestDriver::lastShown().prompt,
              QStringLiteral("Err:%1\ndisk full").arg(platform::err::DataEngine));
    // The bar still ends at 15 after the failure.
    EXPECT_EQ(bar.last(), 15);
    EXPECT_EQ(numbersOf(QStringLiteral("BuyInvoice"), inv), (QList<int64_t>{5, 6}));

    // An empty text starts at 1: the January purchase takes 1 and the March one 2. A success shows
    // no box, so the failure's box stays the only one shown.
    EXPECT_TRUE(docs::startInvNoClick(1, QStringLiteral(""), 1));
    EXPECT_EQ(numbersOf(QStringLiteral("BuyInvoice"), inv), (QList<int64_t>{2, 1}));
    EXPECT_EQ(platform::ui::TestDriver::shown().size(), 1);
}

TEST_F(RenumberTest, AStartTheNumberColumnCannotHoldIsRefusedNamingTheBox)
{
    const auto inv = add(QStringLiteral("SaleInvoice"), {{5, "2024/03/01"}, {6, "2024/01/01"}});
    const auto ret = add(QStringLiteral("RSaleInvoice"), {{9, "2024/02/01"}});
    // Three documents: a start above 2147483645 would number the last beyond the Long range.
    for (const char* text : {"1e300", "99999999999", "2147483648", "2147483646", "2147483645.5"}) {
        // Start + 2 must fit 2147483647. Here 1e300 and 99999999999 overflow the start itself,
        // 2147483646 would give 2147483648, and 2147483645.5 rounds to the even 2147483646.
        SCOPED_TRACE(text);
        platform::ui::TestDriver::queueAnswer(platform::ui::vbOK);
        EXPECT_FALSE(docs::startInvNoClick(0, QString::fromLatin1(text), 1));
        // The box shows a message line, then txtStartInvNo(0) with the text as typed, with the
        // exclamation icon and the right-to-left flags.
        EXPECT_EQ(platform::ui::TestDriver::lastShown().prompt,
                  QStringLiteral("قيمة خارج الحدود المسموح بها\ntxtStartInvNo(0) = ") +
                      QString::fromLatin1(text));
        EXPECT_EQ(platform::ui::TestDriver::lastShown().buttons,
                  platform::ui::vbExclamation + import::msgRtlFlags());
        EXPECT_EQ(numbersOf(QStringLiteral("SaleInvoice"), inv), (QList<int64_t>{5, 6}));
        EXPECT_EQ(numbersOf(QStringLiteral("RSaleInvoice"), ret), (QList<int64_t>{9}));
        EXPECT_EQ(flag("Sales"), 0);
        EXPECT_EQ(flag("RSales"), 0);
    }
    // The highest start that still fits numbers up to the top of the range.
    EXPECT_TRUE(docs::startInvNoClick(0, QStringLiteral("2147483645"), 1));
    // The January invoice takes 2147483645, the March one 2147483646, and the return the top
    // value, 2147483647.
    EXPECT_EQ(numbersOf(QStringLiteral("SaleInvoice"), inv), (QList<int64_t>{2147483646, 2147483645}));
    EXPECT_EQ(numbersOf(QStringLiteral("RSaleInvoice"), ret), (QList<int64_t>{2147483647}));
}
