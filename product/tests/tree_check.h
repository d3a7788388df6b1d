// Independent check of a table's card trees: Haves and SubCardsID against AccNo and fFather.
#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace treecheck {

struct Row
{
    qint64 id;
    QString accNo;
    QString father;
    qint64 haves;
    QString subCardsId;
    qint64 branch;
};

inline QList<Row> readRows(sqlite3* db, const QString& table, bool hasBranch)
{
    QList<Row> rows;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT ID, AccNo, fFather, Haves, SubCardsID, %1 FROM \"%2\"")
                               .arg(hasBranch ? QStringLiteral("BranchID") : QStringLiteral("0"), table)
                               .toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return rows;
    auto text = [&](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    };
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.append(Row{sqlite3_column_int64(st, 0), text(1), text(2), sqlite3_column_int64(st, 3), text(4),
                        sqlite3_column_int64(st, 5)});
    sqlite3_finalize(st);
    return rows;
}

// Problems found, one line each; empty when every card is right: every parent exists (or is "_"),
// Haves counts the direct children, a leaf's list is its own ID and a parent's list is the set of
// all its descendants' IDs without its own.
inline QStringList problems(const QList<Row>& rows)
{
    QStringList out;
    QMap<qint64, QMap<QString, const Row*>> byNo;
    for (const Row& r : rows)
        byNo[r.branch][r.accNo] = &r;
    auto descendants = [&](const Row& top) {
        QSet<QString> ids;
        QStringList frontier{top.accNo};
        QSet<QString> visited{top.accNo};
        while (!frontier.isEmpty()) {
            const QString no = frontier.takeFirst();
            for (const Row& r : rows)
                if (r.branch == top.branch && r.father == no && !visited.contains(r.accNo)) {
                    visited.insert(r.accNo);
                    ids.insert(QString::number(r.id));
                    frontier.append(r.accNo);
                }
        }
        return ids;
    };
    for (const Row& r : rows) {
        const QString who = QStringLiteral("card %1 (branch %2)").arg(r.accNo).arg(r.branch);
        if (r.father != QLatin1String("_") && !byNo[r.branch].contains(r.father))
            out << who + QStringLiteral(": parent ") + r.father + QStringLiteral(" missing");
        qint64 children = 0;
        for (const Row& c : rows)
            children += (c.branch == r.branch && c.father == r.accNo) ? 1 : 0;
        if (r.haves != children)
            out << who + QStringLiteral(": Haves %1, children %2").arg(r.haves).arg(children);
        const QStringList listed = r.subCardsId.split(QLatin1Char(','), Qt::KeepEmptyParts);
        const QSet<QString> got(listed.begin(), listed.end());
        QSet<QString> want = descendants(r);
        if (want.isEmpty()) want.insert(QString::number(r.id));
        if (got != want || listed.size() != got.size())
            out << who + QStringLiteral(": SubCardsID \"%1\"").arg(r.subCardsId);
    }
    return out;
}

} // namespace treecheck
