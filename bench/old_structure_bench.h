// Shared by the benchmarks on a large old-structure file: timing, plain SQL on the raw C API, and
// the alternating comparison of our work against the same work in plain SQL on copies of one file.
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>

namespace oldbench {

inline double seconds(const std::function<void()>& fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline void exec(sqlite3* db, const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", err, sql.toUtf8().constData());
        sqlite3_free(err);
        std::exit(1);
    }
}

struct Best
{
    double ours = 1e9;
    double plain = 1e9;
};

// Two rounds on fresh copies of source ("A.MDB" for ours, "B.MDB" for plain SQL), each going first
// once so that neither profits from the other's warm cache; the best time of each.
inline Best compareOnCopies(const QTemporaryDir& dir, const QString& source,
                            const std::function<void(const QString&)>& ours,
                            const std::function<void(const QString&)>& plain)
{
    const QString a = dir.filePath(QStringLiteral("A.MDB"));
    const QString b = dir.filePath(QStringLiteral("B.MDB"));
    Best best;
    for (int round = 0; round < 2; ++round) {
        QFile::remove(a);
        QFile::remove(b);
        QFile::copy(source, a);
        QFile::copy(source, b);
        if (round == 0) best.plain = std::min(best.plain, seconds([&] { plain(b); }));
        best.ours = std::min(best.ours, seconds([&] { ours(a); }));
        if (round == 1) best.plain = std::min(best.plain, seconds([&] { plain(b); }));
    }
    return best;
}

} // namespace oldbench
