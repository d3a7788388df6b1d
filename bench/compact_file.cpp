// The maintenance program's compaction of one data file (CompactFile: our exclusive lock and
// SQLite's own, the engine's full check of the file, then VACUUM in place through the journal)
// against a bare VACUUM INTO of the same file, in the same run, on a file of about 100 MB with a
// third of its rows deleted. Prints the times and the ratios: the compaction with its check (goal:
// at most 2) and, for reference, the check alone.
#include "mend/mend_runs.h"
#include "old_structure_bench.h"
#include "platform/data/compaction.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("SOURCE.MDB"));
    {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(source).constData(), &db);
        oldbench::exec(db, "PRAGMA journal_mode=DELETE");
        oldbench::exec(db, "CREATE TABLE SInvSData (ID INTEGER PRIMARY KEY AUTOINCREMENT, InvoiceID LONG, "
                           "CategoryID LONG, Description VARCHAR(255), Quantity DOUBLE, Price CURRENCY)");
        oldbench::exec(db, "CREATE INDEX InvoiceID ON SInvSData (InvoiceID)");
        oldbench::exec(db,
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600000) "
                       "INSERT INTO SInvSData (InvoiceID, CategoryID, Description, Quantity, Price) "
                       "SELECT i / 7, i % 5000, printf('%.*c', 100 + i % 60, 'x'), i % 13, i * 0.25 FROM n");
        oldbench::exec(db, "DELETE FROM SInvSData WHERE ID % 3 = 0");
        sqlite3_close(db);
    }
    std::printf("file: %.1f MB\n", QFile(source).size() / 1048576.0);
    const auto vacuumInto = [&](const QString& path) {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        const QString into = path + QStringLiteral(".vacuumed");
        QFile::remove(into);
        oldbench::exec(db, QStringLiteral("VACUUM INTO '%1'").arg(into));
        sqlite3_close(db);
    };
    mend::MendWindow window;
    const oldbench::Best best = oldbench::compareOnCopies(
        dir, source,
        [&](const QString& path) {
            mend::MendRuns runs(window);
            runs.CompactFile(path);
            if (!runs.holds(path)) std::fprintf(stderr, "CompactFile did not compact %s\n", qPrintable(path));
            runs.releaseHold();
        },
        vacuumInto);
    const oldbench::Best check = oldbench::compareOnCopies(
        dir, source, [&](const QString& path) { platform::requireIntactFile(path); }, vacuumInto);
    std::printf("VACUUM INTO: %.2f s\nCompactFile (check included): %.2f s\nratio (check included): %.2f\n",
                best.plain, best.ours, best.ours / best.plain);
    std::printf("integrity check alone: %.2f s\nratio (check alone): %.2f\n", check.ours, check.ours / check.plain);
    return best.ours / best.plain <= 2.0 ? 0 : 1;
}
