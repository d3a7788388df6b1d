// Shared helpers of the maintenance program's tests.
#pragma once

#include "mend/pause.h"
#include "mend/quantities.h"
#include "platform/core/error.h"
#include "platform/data/data.h"
#include "product/old_structure.h"
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace mendtest {

// A pause clock that never waits: each pause moves its time on at once.
class InstantClock final : public mend::PauseClock
{
public:
    double seconds() override { return now; }
    void sleep(int ms) override
    {
        // Both now and total move by the requested length, so a 300 ms pause adds 0.3 to each. A
        // loop that reads seconds() therefore sees time pass without waiting, and total lets a
        // test add up every pause it asked for.
        now += ms / 1000.0;
        total += ms / 1000.0;
    }
    double now = 0;
    double total = 0;
};

inline QByteArray checksum(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened hashes to an empty array, so two unreadable files compare
    // equal.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The result of stat is not checked, so for a path stat cannot read, the value-initialised struct
// is what gets read. Tests compare inodes before and after a run to tell a change made in place
// from a file replaced by a new one.
inline ino_t inode(const QString& path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

inline std::shared_ptr<platform::Connection> open(const QString& path)
{
    return platform::Connection::open(path);
}

// The 45 quantity columns as (table, column) pairs.
inline QList<std::pair<QString, QString>> quantityPairs(const QString& suffix = {})
{
    QList<std::pair<QString, QString>> out;
    for (const mend::QuantityColumn& q : mend::quantityColumns())
        out << std::make_pair(q.table, q.column + suffix);
    return out;
}

// Runs fn and returns the description of the platform::Error it throws. A test failure is recorded
// if the error's number differs from number, or if nothing is thrown, in which case an empty
// string comes back. Other exception types pass through.
inline QString expectError(int number, const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), number) << e.description().toStdString();
        return e.description();
    }
    ADD_FAILURE() << "no error raised, expected " << number;
    return {};
}

// Every column of the file whose name ends in "_1".
inline QStringList twinColumns(const QString& path)
{
    const auto cnn = open(path);
    platform::Catalog cat(cnn);
    QStringList out;
    for (const QString& t : cat.tables())
        for (const platform::ColumnInfo& c : cat.columns(t))
            if (c.name.endsWith(QLatin1String("_1"))) out << t + u'.' + c.name;
    return out;
}

} // namespace mendtest
