// The quantity conversion on a large old-structure file against the same table rebuilds written as
// plain SQL on the raw SQLite C API. Prints the seconds of each and the ratio to the plain rebuilds,
// both measured in the same run on copies of one file.
#include "bench/old_structure_bench.h"
#include "mend/quantities.h"
#include "product/old_structure.h"
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

using oldbench::exec;
using oldbench::seconds;

// Each table of the list rebuilt with its quantity columns Double, in one transaction.
void plainRebuilds(const QString& path)
{
    product::Schema s = fixtures::oldStructureSchema();
    QSet<QString> tables;
    for (const mend::QuantityColumn& q : mend::quantityColumns())
        tables.insert(q.table);
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    exec(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
    exec(db, QStringLiteral("PRAGMA foreign_keys=OFF"));
    exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    for (product::Table t : s.tables) {
        if (!tables.contains(t.name)) continue;
        for (product::Column& c : t.columns)
            for (const mend::QuantityColumn& q : mend::quantityColumns())
                if (q.table == t.name && q.column == c.name) c.kind = product::ColumnKind::Double;
        QStringList cols;
        for (const product::Column& c : t.columns)
            cols << product::quoteName(c.name);
        const QString name = t.name;
        t.name = name + QStringLiteral("_new");
        exec(db, t.createSql());
        exec(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                     .arg(product::quoteName(t.name), cols.join(u','), product::quoteName(name)));
        exec(db, QStringLiteral("DROP TABLE ") + product::quoteName(name));
        exec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                     .arg(product::quoteName(t.name), product::quoteName(name)));
        t.name = name;
        for (const QString& ix : t.indexSql())
            exec(db, ix);
    }
    exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    fixtures::OldStructureOptions o;
    o.scale = {500000, 200000, 50000};
    std::printf(
        "making the old-structure file (500,000 sales lines, 200,000 purchase lines, 50,000 items)...\n");
    const QString source = fixtures::makeOldStructureFile(dir.path(), o);
    const oldbench::Best times = oldbench::compareOnCopies(
        dir, source,
        [](const QString& f) {
            mend::ConvertQuantities(f, {nullptr, false});
        },
        plainRebuilds);
    const double best = times.ours, bestPlain = times.plain;
    std::printf("plain SQL rebuilds:  %.2f s\n", bestPlain);
    std::printf("ConvertQuantities:   %.2f s (ratio %.2f)\n", best, best / bestPlain);
    return 0;
}
