// Plain SQLite reading for the product tests, independent of the code that builds the files.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace sqliteread {

// A read-only connection; the file is never created.
class Db
{
public:
    // Opening read-only means a missing path fails instead of creating an empty file. A failed
    // open records a test failure but does not throw, so callers check isOpen() before relying on
    // the connection.
    explicit Db(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << sqlite3_errmsg(m_db);
            // A failed open can still leave a handle that carries the error message, so it is
            // closed only after the message has been read. Setting m_db to null makes isOpen()
            // false and makes rows() refuse to run.
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    // sqlite3_close treats a null handle as a no-op, so a failed open needs no separate case here.
    ~Db() { sqlite3_close(m_db); }
    // Copying is deleted because two objects would close the same handle twice.
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }

    // Every row of a query, each value as a QVariant (Null as an invalid QVariant).
    QList<QVariantList> rows(const QString& sql) const
    {
        QList<QVariantList> out;
        sqlite3_stmt* st = nullptr;
        // A missing connection or a statement that does not compile adds a failure and returns no
        // rows, so value() and column() then see an empty result.
        if (!m_db || sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot run " << sql.toStdString() << ": " << (m_db ? sqlite3_errmsg(m_db) : "");
            return out;
        }
        // Stepping stops at the first result that is not a row, and the rows read up to that point
        // are returned.
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVariantList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // Each value's storage class picks the QVariant type. Integers become qint64,
                // which is why tests compare against QVariant(qint64(...)). Text and blobs both
                // come back as QString.
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    row << QVariant(qint64(sqlite3_column_int64(st, c)));
                    break;
                case SQLITE_FLOAT:
                    row << QVariant(sqlite3_column_double(st, c));
                    break;
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                default:
                    row << QVariant(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
                }
            }
            out << row;
        }
        sqlite3_finalize(st);
        return out;
    }
    // Gives the first column of the first row, or an invalid QVariant when there is no row. A
    // count(*) query always yields one row, so toInt() gives the count.
    QVariant value(const QString& sql) const
    {
        const auto r = rows(sql);
        return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
    }
    // Gives the first column of every row as text, in query order; a Null becomes an empty string.
    QStringList column(const QString& sql) const
    {
        QStringList out;
        for (const auto& r : rows(sql))
            out << r.value(0).toString();
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace sqliteread
