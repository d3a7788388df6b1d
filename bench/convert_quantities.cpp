// The quantity conversion on a large old-structure file against the same table rebuilds written as
// plain SQL on the raw SQLite C API. Prints the seconds of each and the ratio to the plain rebuilds,
// both measured in the same run on copies of one file.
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

double seconds(const std::function<void()>& fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void exec(sqlite3* db, const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", err, sql.toUtf8().constData());
        sqlite3_free(err);
        std::exit(1);
    }
}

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
    const QString a = dir.filePath(QStringLiteral("A.MDB"));
    const QString b = dir.filePath(QStringLiteral("B.MDB"));
    double best = 1e9, bestPlain = 1e9;
    for (int round = 0; round < 2; ++round) {
        QFile::remove(a);
        QFile::remove(b);
        QFile::copy(source, a);
        QFile::copy(source, b);
        // Each goes first once, so that neither profits from the other's warm cache.
        if (round == 0) bestPlain = std::min(bestPlain, seconds([&] { plainRebuilds(b); }));
        best = std::min(best, seconds([&] { mend::ConvertQuantities(a, {nullptr, false}); }));
        if (round == 1) bestPlain = std::min(bestPlain, seconds([&] { plainRebuilds(b); }));
    }
    std::printf("plain SQL rebuilds:  %.2f s\n", bestPlain);
    std::printf("ConvertQuantities:   %.2f s (ratio %.2f)\n", best, best / bestPlain);
    return 0;
}
