// Damaged copies of a sound company data file, made byte by byte the ways files are found damaged:
// a table's root page overwritten by an empty table's page, a zeroed page, a cell pointer out of
// range, a file cut inside a page, a cell whose size reads 2^32-1, a record whose header claims a
// blob of gigabytes. Shared by the tests of the maintenance program and of the backup.
#pragma once

#include "product/fixtures.h"
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace damaged {

enum class Kind {
    RootPageSwapped,
    ZeroedPage,
    CellPointerOutOfRange,
    CutInsidePage,
    CellSizeHuge,
    RecordClaimsHugeBlob,
};

struct Case
{
    const char* name; // also a file name part: no blanks
    Kind kind;
};

inline const QList<Case>& cases()
{
    static const QList<Case> all = {
        {"root_swapped", Kind::RootPageSwapped},     {"zeroed_page", Kind::ZeroedPage},
        {"cell_pointer", Kind::CellPointerOutOfRange}, {"cut_in_page", Kind::CutInsidePage},
        {"cell_size", Kind::CellSizeHuge},           {"huge_blob", Kind::RecordClaimsHugeBlob},
    };
    return all;
}

// A journal worth damaging: 109 entries of table Gaid (more than one page, under the index on
// fDate) with their 243 lines; and an empty label queue (table Stkr), whose page the root page
// swap takes.
inline void fillJournal(const QString& path)
{
    fixtures::exec(path, "DELETE FROM Stkr");
    fixtures::exec(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 109) "
               "INSERT INTO Gaid (GaidNo, BranchID, UserID, fDate, fTime, GaidType, Debit, Credit, Done) "
               "SELECT 1000 + i, 1, 1, printf('2024/%02d/%02d', i % 12 + 1, i % 28 + 1), '10:00', 1, "
               "i * 10, i * 10, -1 FROM n");
    fixtures::exec(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 243) "
               "INSERT INTO GaidDetails (GaidID, AccNoID, CostID, Details, Debit, Credit, BillType) "
               "SELECT (SELECT min(ID) FROM Gaid) + i % 109, 1, 0, printf('line %d of the journal', i), "
               "i, 0, 8 FROM n");
}

namespace detail {

inline int queryInt(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    int v = -1;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

inline int u16(const QByteArray& b, qsizetype at)
{
    return (uchar(b[at]) << 8) | uchar(b[at + 1]);
}

inline quint32 u32(const QByteArray& b, qsizetype at)
{
    return (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) | (quint32(uchar(b[at + 2])) << 8) |
           quint32(uchar(b[at + 3]));
}

// The engine's variable-length integer at `at`; `length` gets its byte count.
inline quint64 varint(const QByteArray& b, qsizetype at, int& length)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i) {
        const uchar c = uchar(b[at + i]);
        v = (v << 7) | (c & 0x7f);
        if (!(c & 0x80)) {
            length = i + 1;
            return v;
        }
    }
    length = 9;
    return (v << 8) | uchar(b[at + 8]);
}

inline qsizetype pageStart(int page, int pageSize)
{
    return qsizetype(page - 1) * pageSize;
}

inline qsizetype headerStart(int page, int pageSize)
{
    return pageStart(page, pageSize) + (page == 1 ? 100 : 0);
}

// The first leaf page of the table whose root is `root` (the leftmost child, level by level).
inline int firstLeaf(const QByteArray& b, int pageSize, int root)
{
    int page = root;
    for (int depth = 0; depth < 20; ++depth) {
        const qsizetype h = headerStart(page, pageSize);
        if (uchar(b[h]) == 0x0D) return page;
        if (uchar(b[h]) != 0x05) break;
        const int cell = u16(b, h + 12);
        page = int(u32(b, pageStart(page, pageSize) + cell));
    }
    ADD_FAILURE() << "no leaf page under page " << root;
    return root;
}

} // namespace detail

// Writes a copy of the sound file `sound` to `target`, damaged the given way in table Gaid (see
// fillJournal); the root page swap takes the page of an empty table of the file.
inline void makeDamagedCopy(const QString& sound, const QString& target, Kind kind)
{
    QFile in(sound);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray b = in.readAll();
    in.close();
    int pageSize = detail::u16(b, 16);
    if (pageSize == 1) pageSize = 65536;
    ASSERT_LE(pageSize, 32768); // a cell pointer of 0xFFF0 must point past the page
    const int root = detail::queryInt(sound, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Gaid'"));
    ASSERT_GT(root, 1);
    ASSERT_GE(detail::queryInt(sound, QStringLiteral("SELECT count(*) FROM Gaid")), 100) << "fillJournal first";
    const int leaf = detail::firstLeaf(b, pageSize, root);
    const qsizetype leafHeader = detail::headerStart(leaf, pageSize);
    const qsizetype firstCell = detail::pageStart(leaf, pageSize) + detail::u16(b, leafHeader + 8);
    switch (kind) {
    case Kind::RootPageSwapped: {
        // An empty table's root page: a leaf without cells.
        const int empty = detail::queryInt(
            sound, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND rootpage > 1 "
                                  "AND name = 'Stkr'"));
        ASSERT_GT(empty, 1);
        ASSERT_EQ(detail::queryInt(sound, QStringLiteral("SELECT count(*) FROM Stkr")), 0);
        b.replace(detail::pageStart(root, pageSize), pageSize, b.mid(detail::pageStart(empty, pageSize), pageSize));
        break;
    }
    case Kind::ZeroedPage:
        b.replace(detail::pageStart(leaf, pageSize), pageSize, QByteArray(pageSize, '\0'));
        break;
    case Kind::CellPointerOutOfRange:
        b[leafHeader + 8] = char(0xFF);
        b[leafHeader + 9] = char(0xF0);
        break;
    case Kind::CutInsidePage: {
        const qsizetype pages = b.size() / pageSize;
        b.truncate(qsizetype(pages / 2) * pageSize + pageSize / 2);
        break;
    }
    case Kind::CellSizeHuge: {
        // The cell's payload size, 2^32-1 in the engine's five-byte form, over its first bytes.
        const char huge[] = {char(0x8F), char(0xFF), char(0xFF), char(0xFF), char(0x7F)};
        b.replace(firstCell, 5, QByteArray(huge, 5));
        break;
    }
    case Kind::RecordClaimsHugeBlob: {
        int n = 0;
        qsizetype at = firstCell;
        detail::varint(b, at, n); // payload size
        at += n;
        detail::varint(b, at, n); // row id
        at += n;
        const quint64 headerSize = detail::varint(b, at, n);
        ASSERT_GE(headerSize, 6u);
        // The first column's serial type claims a blob of about 2^31 bytes.
        const char huge[] = {char(0x8F), char(0xFF), char(0xFF), char(0xFF), char(0x7C)};
        b.replace(at + n, 5, QByteArray(huge, 5));
        break;
    }
    }
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(b), b.size());
}

} // namespace damaged
