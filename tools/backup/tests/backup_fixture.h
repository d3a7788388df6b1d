// Shared helpers of the backup tests: working copies from the product's template, files of given
// sizes, reading a container back.
#pragma once

#include "platform/data/connection.h"
#include "platform/data/file_hold.h"
#include "testkit/testkit.h"
#include "tools/backup/vqz_container.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>
#include <gtest/gtest.h>

namespace backuptest {

inline QString templatePath()
{
    return testkit::productDir() + QStringLiteral("/VQZ.dll");
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Bytes that differ at every position of a block, so that a misplaced block shows.
inline QByteArray patternBytes(qint64 size, int seed = 7)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = 2463534242u + quint32(seed);
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x & 0xff);
    }
    return b;
}

// A new working copy from the template.
inline QString newWorkingCopy(const QString& path)
{
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(templatePath(), path)) << templatePath().toStdString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

struct StoredRow
{
    bool isArchive = false;
    QString fName;
    QByteArray data;
};

// The rows of TB1 of a working copy, in rowid order.
inline QList<StoredRow> storedRows(const QString& workCopy)
{
    auto cnn = tools::backup::openWorkingCopy(workCopy);
    QList<StoredRow> rows;
    auto st = cnn->prepare(QStringLiteral("SELECT IsArchive, fName, fData FROM TB1 ORDER BY rowid"));
    while (st.step()) {
        StoredRow r;
        r.isArchive = st.column(0).toDouble() != 0;
        r.fName = st.column(1).toString();
        const platform::Variant d = st.column(2);
        if (d.isBytes()) r.data = d.asBytes();
        rows.append(r);
    }
    return rows;
}

// Unpacks a container into `workCopy` and answers its rows; fails the test when unpacking fails.
inline QList<StoredRow> unpackRows(const QString& container, const QString& workCopy)
{
    tools::backup::ZlibTool z;
    z.InputFile = container;
    z.OutputFile = workCopy;
    z.Decompress();
    EXPECT_EQ(z.Status, tools::backup::StatusSuccess);
    if (z.Status != tools::backup::StatusSuccess) return {};
    return storedRows(workCopy);
}

inline QString tb2Password(const QString& workCopy)
{
    auto cnn = tools::backup::openWorkingCopy(workCopy);
    return tools::backup::containerPassword(*cnn);
}

// A small sound SQLite database at `path` whose content depends on `seed`; about `bytes` large.
inline QByteArray makeDatabase(const QString& path, qint64 bytes = 8192, int seed = 1)
{
    QFile::remove(path);
    {
        platform::OpenOptions o;
        o.create = true;
        auto cnn = platform::Connection::open(path, o);
        // The tables and columns by which a restore knows a company data file, on small pages so
        // that a file of a few kilobytes can hold them.
        cnn->execute(QStringLiteral("PRAGMA page_size = 1024"));
        for (const auto& [table, columns] : platform::companyFileCore()) {
            QStringList defs = columns;
            if (table == QLatin1String("SysInfo")) defs << QStringLiteral("IsArchive");
            if (defs.isEmpty()) defs << QStringLiteral("ID");
            cnn->execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(QLatin1Char(','))));
        }
        cnn->execute(QStringLiteral("CREATE TABLE Filler (ID INTEGER PRIMARY KEY, B BLOB)"));
        platform::TransactionGuard tx(*cnn, platform::TransactionGuard::Mode::Immediate);
        const qint64 start = cnn->scalar(QStringLiteral("PRAGMA page_count")).toLong() * 1024;
        for (qint64 done = start, i = 0; i == 0 || done < bytes; done += 3000, ++i)
            cnn->execute(QStringLiteral("INSERT INTO Filler (B) VALUES (?)"),
                         {platform::Variant(patternBytes(3000, seed * 1000 + int(i)))});
        tx.commit();
    }
    return readAll(path);
}

// Whether two database files hold the same pages, apart from the header's counters that a
// write-back into an existing file moves on (change counter, schema cookie, version-valid-for and
// the writer's version number).
inline bool samePages(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size() || a.size() < 100) return false;
    QByteArray x = a, y = b;
    for (const auto& [from, to] : {std::pair{24, 28}, std::pair{40, 44}, std::pair{92, 100}})
        for (int i = from; i < to; ++i)
            x[i] = y[i] = 0;
    return x == y;
}

// A container written directly: TB1 rows as given (name, archive flag, bytes), TB2's password,
// packed whole. Rows that the product would never write (hostile names) go in as they are.
inline void makeContainer(const QString& container, const QList<StoredRow>& rows, const QString& fPW = {})
{
    const QString work = container + QStringLiteral(".work");
    newWorkingCopy(work);
    {
        auto cnn = tools::backup::openWorkingCopy(work);
        for (const StoredRow& r : rows)
            cnn->execute(QStringLiteral("INSERT INTO TB1 (IsArchive, fName, fData) VALUES (?, ?, ?)"),
                         {platform::Variant(qint64(r.isArchive ? -1 : 0)), platform::Variant(r.fName),
                          platform::Variant(r.data)});
        tools::backup::writeContainerInfo(*cnn, fPW, QStringLiteral("/somewhere/"));
    }
    tools::backup::ZlibTool z;
    z.InputFile = work;
    z.OutputFile = container;
    z.Compress();
    EXPECT_EQ(z.Status, tools::backup::StatusSuccess);
    QFile::remove(work);
}

// Every file below a folder (hidden ones included) with its bytes' digest: a snapshot to compare.
inline QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> m;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        m.insert(p, QCryptographicHash::hash(readAll(p), QCryptographicHash::Md5));
    }
    return m;
}

} // namespace backuptest
