// Packing a backup container's working copy of about 50 MB against zlib's own compress2 at level 6
// on the same bytes in memory, in the same run. Prints both times, the speed ratio (zlib's time
// over ours: 1.0 means as fast) and both output sizes.
#include "platform/data/connection.h"
#include "tools/backup/vqz_container.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <zlib.h>

namespace {

using Clock = std::chrono::steady_clock;

// Returns the time from a to b in seconds, as a fraction.
double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// A data file of about `mb` megabytes with rows like a company's: names, numbers, dates.
QString makeDataFile(const QString& path, int mb)
{
    platform::OpenOptions o;
    o.create = true;
    auto cnn = platform::Connection::open(path, o);
    cnn->executeScript(QStringLiteral("CREATE TABLE Lines (ID INTEGER PRIMARY KEY, AName TEXT, EName TEXT, "
                                      "Qty DOUBLE, Price DOUBLE, fDate TEXT, Notes TEXT)"));
    cnn->begin();
    auto st = cnn->prepare(QStringLiteral(
        "INSERT INTO Lines (AName, EName, Qty, Price, fDate, Notes) VALUES (?, ?, ?, ?, ?, ?)"));
    // This is a fixed-seed xorshift32 generator, so every run fills the file with the same rows.
    quint32 x = 12345;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    // The loop stops only at a multiple of 10000 with the file at or above the target. That point
    // comes right after a commit, so the size on disk covers every committed row.
    for (int i = 0; QFileInfo(path).size() < qint64(mb) * 1024 * 1024 || i % 10000 != 0; ++i) {
        st.bind(1, QStringLiteral("صنف رقم %1 من المخزن").arg(next() % 5000));
        st.bind(2, QStringLiteral("Item number %1 of the store").arg(next() % 5000));
        st.bind(3, double(next() % 1000) / 4);
        st.bind(4, double(next() % 100000) / 100);
        st.bind(5, QStringLiteral("2024/%1/%2")
                       .arg(1 + next() % 12, 2, 10, QLatin1Char('0'))
                       .arg(1 + next() % 28, 2, 10, QLatin1Char('0')));
        // The base-36 form of a random number adds varied text to each note.
        st.bind(6, QString::number(next(), 36) + QStringLiteral(" ملاحظة"));
        st.execute();
        // A commit every 10000 rows keeps each transaction bounded.
        if (i % 10000 == 9999) {
            cnn->commit();
            cnn->begin();
        }
    }
    cnn->commit();
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The template comes from the first argument, or else from the path fixed at build time.
    const QString templ = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TALLEX_BENCH_TEMPLATE);
    const QString data = makeDataFile(dir.filePath(QStringLiteral("DATA.MDB")), 50);
    const QString work = dir.filePath(QStringLiteral("work.db"));
    if (!QFile::copy(templ, work)) {
        std::fprintf(stderr, "no template at %s\n", qPrintable(templ));
        return 1;
    }
    // QFile::copy keeps the source's permissions, so this makes the copy writable.
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The block closes the connection before the working copy is read back as bytes.
        auto cnn = tools::backup::openWorkingCopy(work);
        // Any result other than Added ends the run with 1.
        if (tools::backup::storeFileData(*cnn, data, QStringLiteral("DATA.MDB"), false) !=
            tools::backup::StoreResult::Added) {
            std::fprintf(stderr, "storing failed\n");
            return 1;
        }
    }
    QFile in(work);
    in.open(QIODevice::ReadOnly);
    // Reading the whole file into memory keeps file input out of zlib's timing.
    const QByteArray bytes = in.readAll();
    // compressBound gives the worst-case output size, so compress2 always has room.
    std::vector<Bytef> out(compressBound(uLong(bytes.size())));

    double best_zlib = 1e9, best_ours = 1e9;
    uLongf zlibSize = 0;
    qint64 oursSize = 0;
    // Each side keeps its best time of three rounds to damp noise; both sizes come from the last
    // round.
    for (int round = 0; round < 3; ++round) {
        uLongf size = uLongf(out.size());
        auto t0 = Clock::now();
        compress2(out.data(), &size, reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size()),
                  6);
        auto t1 = Clock::now();
        best_zlib = std::min(best_zlib, seconds(t0, t1));
        zlibSize = size;

        // A fresh tool each round reads the working copy and writes BENCH.VQZ again, so our time
        // includes both files.
        tools::backup::ZlibTool z;
        z.InputFile = work;
        z.OutputFile = dir.filePath(QStringLiteral("BENCH.VQZ"));
        t0 = Clock::now();
        z.Compress();
        t1 = Clock::now();
        if (z.Status != tools::backup::StatusSuccess) {
            std::fprintf(stderr, "packing failed: %s\n", qPrintable(z.Status));
            return 1;
        }
        best_ours = std::min(best_ours, seconds(t0, t1));
        oursSize = QFileInfo(z.OutputFile).size();
    }
    std::printf("working copy: %lld bytes\n", static_cast<long long>(bytes.size()));
    std::printf("compress2 level 6 (memory): %.3f s, %lu bytes\n", best_zlib,
                static_cast<unsigned long>(zlibSize));
    std::printf("ZlibTool::Compress (files, flushed): %.3f s, %lld bytes\n", best_ours,
                static_cast<long long>(oursSize));
    // Below 1.0 means ours is slower: for example, zlib at 0.8 s against ours at 1.0 s gives
    // 0.800.
    std::printf("speed ratio (zlib time / ours): %.3f\n", best_zlib / best_ours);
    return 0;
}
