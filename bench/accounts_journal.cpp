// The journal import of the accounts importer against two baselines measured in the same run, on
// 100,000 old journal lines (1,000 entries of 100 lines, and 20,000 entries of 5 lines) read from a
// work copy into a company file with a 500-account chart:
//   (a) the import as built (per-entry flag lock and transaction, the linking, the sub-card pass);
//   (b) a plain INSERT ... SELECT of the same rows between the two files (ATTACH);
//   (c) the same per-entry transactions and lock-row writes in plain SQL, with the linking.
// Prints the seconds of each and the ratios a/b and a/c. An argument n divides the entry counts by
// n (a shorter run on a slow disk), a second argument ("a", "b" or "c") runs one pass alone; the
// files live in the temporary folder ($TMPDIR).
#include "bench_support.h"
#include "common/language.h"
#include "import/accounts/acc_import.h"
#include "import/import_context.h"
#include "import/jet/tests/jet_fixtures.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "product/fixtures.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

namespace fx = import::jet::fixtures;
using platform::Variant;

// The chart has 10 parent accounts, numbered 1 to 10, and each one has the child accounts counted
// by the next constant.
constexpr int Parents = 10;
constexpr int ChildrenEach = 49; // 10 parents and 490 leaves: 500 accounts

// Maps a running line index to a leaf account number that chart() creates: the parent is i % 10 +
// 1 and the child is (i / 10) % 49 + 1, padded to three digits. For example, i = 0 gives "1001"
// and i = 13 gives "4002". The numbers repeat every 490 lines, so every leaf account gets used.
QString leaf(int i)
{
    const int p = i % Parents + 1;
    return QString::number(p) +
           QStringLiteral("%1").arg(i / Parents % ChildrenEach + 1, 3, 10, QLatin1Char('0'));
}

// Each parent card comes first, followed by its 49 children. A child's number is the parent number
// plus three zero-padded digits, and its second field holds the parent number, so each child
// matches a value leaf() returns.
QList<product::Card> chart()
{
    QList<product::Card> cards;
    for (int p = 1; p <= Parents; ++p) {
        cards.append({QString::number(p), QStringLiteral("_"), QStringLiteral("رئيسي"), QString()});
        for (int c = 1; c <= ChildrenEach; ++c)
            cards.append({QString::number(p) + QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0')),
                          QString::number(p), QStringLiteral("فرعي"), QString()});
    }
    return cards;
}

// Writes entries numbered 1..entries with `lines` lines each. Every line except the last debits
// 2.0, and the last credits 2.0 × (lines − 1), so each entry balances: with 5 lines, four debits
// of 2 are matched by one credit of 8. k runs across all entries, so accounts keep advancing from
// one entry to the next.
void writeWorkCopy(const QString& path, int entries, int lines)
{
    fx::WorkCopyWriter w(path, fx::yearFileSchema());
    platform::Connection& c = *w.connection();
    // All rows go into one transaction, so building the work copy adds little to the run.
    c.begin();
    platform::Statement ins(w.connection(), QStringLiteral("INSERT INTO \"Gaid\" VALUES (?, ?, ?, ?, ?, ?)"));
    int k = 0;
    for (int e = 1; e <= entries; ++e)
        for (int l = 0; l < lines; ++l, ++k) {
            const bool debit = l + 1 < lines;
            ins.execute({e, QStringLiteral("2023-03-01 00:00:00"), leaf(k), QStringLiteral("بيان القيد"),
                         debit ? 2.0 : 0.0, debit ? 0.0 : 2.0 * (lines - 1)});
        }
    c.commit();
}

// Opens the company file as the library context's connection and the work copy as the importer's
// OldDb, and times only importAllGaid. Both connections are released before returning, so neither
// stays open into the next pass.
double asBuilt(const QString& company, const QString& work)
{
    common::LibraryContext& ctx = import::context();
    ctx.cnn = platform::Connection::open(company);
    import::accounts::AccountImporter imp;
    imp.OldDb = platform::Connection::open(work);
    imp.targetBranch = 1;
    const double ms = bench::timedMs([&] { imp.importAllGaid(); });
    imp.OldDb.reset();
    ctx.cnn.reset();
    return ms / 1000.0;
}

// Baseline (b) is two set-based statements in one immediate transaction. Headers are grouped by
// entry number and carry the summed debit and credit. Their date is the first ten characters of
// the earliest date with '-' turned into '/', so "2023-03-01 00:00:00" becomes "2023/03/01". Lines
// find their header by branch and entry number and their account by number; the inner join drops
// any line whose account is missing.
double plainInsertSelect(const QString& company, const QString& work)
{
    auto c = platform::Connection::open(company);
    const double ms = bench::timedMs([&] {
        // The ATTACH runs inside the timed lambda, so its cost counts toward (b).
        c->execute(QStringLiteral("ATTACH DATABASE ? AS old"), {work});
        c->beginImmediate();
        c->execute(QStringLiteral(
            "INSERT INTO Gaid (UserID, BranchID, GaidNo, fDate, fTime, GaidType, Debit, Credit) "
            "SELECT -1, 1, \"رقم_القيد\", replace(substr(min(\"التاريخ\"), 1, 10), '-', '/'), '00:00', 3, "
            "sum(\"مدين\"), sum(\"دائن\") FROM old.\"Gaid\" GROUP BY \"رقم_القيد\""));
        c->execute(QStringLiteral(
            "INSERT INTO GaidDetails (GaidID, AccNoID, Details, BillDate, BillNo, BillID, Debit, Credit, "
            "BillType) "
            "SELECT h.ID, a.ID, o.\"البيان\", '', '0', 0, o.\"مدين\", o.\"دائن\", 8 FROM old.\"Gaid\" o "
            "JOIN Gaid h ON h.BranchID = 1 AND h.GaidNo = o.\"رقم_القيد\" "
            "JOIN CardAcc a ON a.BranchID = 1 AND a.AccNo = o.\"رقم_الحساب\" ORDER BY o.rowid"));
        c->commit();
        c->execute(QStringLiteral("DETACH DATABASE old"));
    });
    return ms / 1000.0;
}

// Baseline (c): the entry numbers are read first, and the block closes that statement before any
// writes. All other statements are prepared once and reused for every entry.
double plainPerEntry(const QString& company, const QString& work)
{
    auto c = platform::Connection::open(company);
    auto old = platform::Connection::open(work);
    const double ms = bench::timedMs([&] {
        QList<qint64> numbers;
        {
            platform::Statement st(old,
                                   QStringLiteral("SELECT DISTINCT \"رقم_القيد\" FROM \"Gaid\" ORDER BY 1"));
            while (st.step())
                numbers << st.column(0).toLong();
        }
        platform::Statement lines(
            old, QStringLiteral("SELECT \"التاريخ\", \"رقم_الحساب\", \"البيان\", \"مدين\", "
                                "\"دائن\" FROM \"Gaid\" WHERE \"رقم_القيد\" = ? ORDER BY rowid"));
        // This only sets the flag when it is 0 or null.
        platform::Statement lock(
            c, QStringLiteral("UPDATE LockTables SET fLocked = -1 WHERE TableName = 'Gaid' AND "
                              "coalesce(fLocked, 0) = 0"));
        platform::Statement unlock(
            c, QStringLiteral("UPDATE LockTables SET fLocked = 0 WHERE TableName = 'Gaid'"));
        platform::Statement del(c, QStringLiteral("DELETE FROM Gaid WHERE GaidNo = ? AND BranchID = 1"));
        platform::Statement header(
            c, QStringLiteral("INSERT INTO Gaid (UserID, BranchID, GaidNo, fDate, fTime, "
                              "GaidType, Credit, Debit) VALUES (-1, 1, ?, ?, '00:00', 3, 0, 0)"));
        platform::Statement account(
            c, QStringLiteral("SELECT ID FROM CardAcc WHERE BranchID = 1 AND AccNo = ?"));
        platform::Statement line(
            c, QStringLiteral("INSERT INTO GaidDetails (GaidID, AccNoID, Details, BillDate, BillNo, "
                              "BillID, Debit, Credit, BillType) VALUES (?, ?, ?, '', ?, 0, ?, ?, 8)"));
        platform::Statement totals(c, QStringLiteral("UPDATE Gaid SET Debit = ?, Credit = ? WHERE ID = ?"));
        QList<qint64> written;
        // Each entry's lines are read from the work copy before the lock row and the transaction.
        // Then, in order: lock, begin, delete any earlier header with this number, insert a header
        // with zero totals, write the lines, set the totals, commit, unlock.
        for (qint64 no : numbers) {
            lines.reset();
            lines.bind(1, int64_t(no));
            QList<QList<Variant>> rows;
            while (lines.step())
                rows.append(
                    {lines.column(0), lines.column(1), lines.column(2), lines.column(3), lines.column(4)});
            lock.execute();
            c->beginImmediate();
            del.execute({no});
            header.execute({no, QStringLiteral("2023/03/01")});
            const qint64 id = c->lastInsertId();
            double d = 0, cr = 0;
            for (const auto& r : rows) {
                account.reset();
                account.bind(1, r[1]);
                // Resetting both before binding and after the step ends the lookup's read. An
                // unknown account gives 0, which skips the line, but its amounts are still added
                // to the totals below.
                const qint64 acc = account.step() ? account.column(0).toLong() : 0;
                account.reset();
                if (acc) {
                    // BillNo gets the account number here for now; the closing pass after the loop
                    // overwrites it.
                    line.execute({id, acc, r[2], r[1], r[3], r[4]});
                    written << c->lastInsertId();
                }
                d += r[3].toDouble();
                cr += r[4].toDouble();
            }
            totals.execute({d, cr, id});
            c->commit();
            unlock.execute();
        }
        // After all entries, a single transaction sets BillNo to '0' on every type-8 line that
        // does not already have it.
        c->beginImmediate();
        c->execute(
            QStringLiteral("UPDATE GaidDetails SET BillNo = '0' WHERE BillType = 8 AND BillNo <> '0'"));
        c->commit();
    });
    return ms / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the QApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The translation database is copied into the temporary folder, and appPath points there.
    // Without it, OpenProductLang cannot succeed and the run ends with 1.
    if (!bench::copyTranslations(dir.path())) return 1;
    common::LibraryContext& ctx = import::context();
    ctx.appPath = dir.path() + QLatin1Char('/');
    ctx.iniPath = QStringLiteral("BENCH\\ACCOUNTS");
    if (!common::OpenProductLang(ctx)) return 1;

    struct Shape
    {
        int entries;
        int lines;
    };
    // The divisor is never below 1: a non-numeric argument gives 0 from toInt, and std::max turns
    // that into 1. For example, 10 gives 100 and 2000 entries, and the lines per entry stay the
    // same.
    const int divisor = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1;
    for (Shape shape : {Shape{1000, 100}, Shape{20000, 5}}) {
        shape.entries /= divisor;
        // The work copy is named after its entry count, so the two shapes use separate files.
        const QString work = dir.filePath(QStringLiteral("work-%1.tmp").arg(shape.entries));
        writeWorkCopy(work, shape.entries, shape.lines);
        double seconds[3];
        // A second argument names one pass ("a", "b" or "c") to run alone, for tracing.
        const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
        for (int pass = 0; pass < 3; ++pass) {
            // Starting at 1 means a skipped pass prints 1.00 and the ratios never divide by zero.
            // For example, running "b" alone prints 1.00 for a and c.
            seconds[pass] = 1;
            // Pass 0 matches "a", pass 1 "b" and pass 2 "c".
            if (!only.isEmpty() && only != QString(QChar(u'a' + pass))) continue;
            // Each pass builds its own company file with the same chart, so no pass writes into
            // another's file.
            fixtures::CompanyFile company;
            company.addCards(chart());
            seconds[pass] = pass == 0   ? asBuilt(company.path(), work)
                            : pass == 1 ? plainInsertSelect(company.path(), work)
                                        : plainPerEntry(company.path(), work);
        }
        std::printf("%6d entries of %3d lines: (a) as built %.2f s, (b) INSERT...SELECT %.2f s, "
                    "(c) per-entry plain SQL %.2f s; a/b %.1f, a/c %.2f\n",
                    shape.entries, shape.lines, seconds[0], seconds[1], seconds[2], seconds[0] / seconds[1],
                    seconds[0] / seconds[2]);
        // Flushing puts each shape's line out before the next shape's long run starts.
        std::fflush(stdout);
    }
    return 0;
}
