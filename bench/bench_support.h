// Shared by the benchmarks that run the product's windows on a company file made from the template:
// the timing of one piece of work, and a fresh copy of the template beside the build's programs.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace bench {

// The processor time (user and system) of this process so far, in seconds. Beside the wall clock it
// shows what a path itself costs, apart from how long the disk takes to flush.
inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

inline double timedMs(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The build's product folder (template, translation database) beside the benchmark programs.
inline QString productDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../out/product");
}

// Copies the template data file to `path`, writable; false (and says why) when it is not built.
inline bool copyTemplate(const QString& path)
{
    if (!QFile::copy(productDir() + QStringLiteral("/TALLEXDB.mdb"), path)) {
        std::fprintf(stderr, "no template in %s\n", qPrintable(productDir()));
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// Copies the translation database from `product` into `folder`, writable (the product learns new
// texts into it); false (and says why) when it is not built.
inline bool copyTranslations(const QString& folder, const QString& product = productDir())
{
    const QString path = folder + QStringLiteral("/ZELQUA.DRV");
    if (!QFile::copy(product + QStringLiteral("/ZELQUA.DRV"), path)) {
        std::fprintf(stderr, "no translation database in %s\n", qPrintable(product));
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

} // namespace bench
