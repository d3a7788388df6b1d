// A data file with table LockTables for the lock tests, and helpers that read and set its rows.
#pragma once

#include "common/context.h"
#include "platform/core/variant.h"
#include "platform/data/connection.h"
#include "product/fixtures.h"

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace locktest {

// The lock names the tests use: a queue row of the host's and the flag row of the account tree.
inline const QString kQueue = QStringLiteral("HostQueue");
inline const QString kFlag = QStringLiteral("CardAcc");

// A fresh company data file with a free queue row and a clear flag row in LockTables, plus table
// LockEvents in which the cross-process helper logs what it held.
class LockFile
{
public:
    LockFile()
    {
        // Twelve processes writing one file wait mostly on the disk's syncs; the locking is the
        // same on a memory file system, where the tests run in a fraction of the time.
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tallex-locks-XXXXXX"));
        if (!m_dir || !m_dir->isValid()) m_dir = std::make_unique<QTemporaryDir>();
        m_path = fixtures::makeCompanyFile(m_dir->path());
        auto cnn = platform::Connection::open(m_path);
        cnn->executeScript(QStringLiteral(
            "CREATE TABLE LockEvents (ID INTEGER PRIMARY KEY AUTOINCREMENT, UserName TEXT, Event TEXT)"));
        // The template's rows are the system's own lock names; the queue's row stands for one of the
        // host's.
        cnn->execute(QStringLiteral("INSERT INTO LockTables (TableName, vUsers, fLocked) VALUES (?, '', 0)"),
                     {kQueue});
        cnn->execute(QStringLiteral("UPDATE LockTables SET vUsers = '', fLocked = 0 WHERE TableName = ?"),
                     {kFlag});
    }

    const QString& path() const { return m_path; }
    QString folder() const { return m_dir->path(); }

    // A context of its own on the file, as a library holds one.
    common::LibraryContext context() const
    {
        common::LibraryContext ctx;
        ctx.libraryName = QStringLiteral("locks-test");
        ctx.cnn = platform::Connection::open(m_path);
        return ctx;
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

inline QString users(platform::Connection& cnn, const QString& name = kQueue)
{
    return cnn.scalar(QStringLiteral("SELECT vUsers FROM LockTables WHERE TableName = ?"), {name}).text();
}

inline void setUsers(platform::Connection& cnn, const QString& list, const QString& name = kQueue)
{
    cnn.execute(QStringLiteral("UPDATE LockTables SET vUsers = ? WHERE TableName = ?"), {list, name});
}

// The flag as stored: -1, 0, or Null (Empty when the row is missing).
inline platform::Variant flag(platform::Connection& cnn, const QString& name = kFlag)
{
    return cnn.scalar(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = ?"), {name});
}

inline void setFlag(platform::Connection& cnn, const platform::Variant& value, const QString& name = kFlag)
{
    cnn.execute(QStringLiteral("UPDATE LockTables SET fLocked = ? WHERE TableName = ?"), {value, name});
}

} // namespace locktest
