// Exporting 100,000 sales-invoice lines through the export's rowset writer against writing the same
// rows with QXmlStreamWriter straight from a plain SQLite statement. Prints both times and the ratio
// of the writer to that baseline, measured in the same run.
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "tools/export/rowset_xml.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;

double seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The baseline: the same columns and rows, attributes written as text, Nulls left out.
void plainWrite(const QString& db, const QString& out)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(db.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT * FROM SInvSData", -1, &st, nullptr);
    QFile f(out);
    f.open(QIODevice::WriteOnly);
    QXmlStreamWriter x(&f);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("xml"));
    x.writeNamespace(QStringLiteral("#RowsetSchema"), QStringLiteral("z"));
    x.writeStartElement(QStringLiteral("data"));
    const int n = sqlite3_column_count(st);
    QStringList names;
    for (int i = 0; i < n; ++i)
        names.append(QString::fromUtf8(sqlite3_column_name(st, i)));
    while (sqlite3_step(st) == SQLITE_ROW) {
        x.writeStartElement(QStringLiteral("#RowsetSchema"), QStringLiteral("row"));
        for (int i = 0; i < n; ++i) {
            if (sqlite3_column_type(st, i) == SQLITE_NULL) continue;
            x.writeAttribute(names[i],
                             QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
        }
        x.writeEndElement();
    }
    x.writeEndDocument();
    sqlite3_finalize(st);
    sqlite3_close(h);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/bench.db");
    {
        platform::OpenOptions o;
        o.create = true;
        auto cnn = platform::Connection::open(db, o);
        cnn->executeScript(QStringLiteral(
            "CREATE TABLE SInvSData (ID COUNTER PRIMARY KEY, InvoiceID LONG, CategoryID LONG, Description "
            "VARCHAR(255), UnitID LONG, Quantity DOUBLE, ActualQty DOUBLE, Price CURRENCY);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
            " INSERT INTO SInvSData SELECT i, i / 10, i % 500, 'صنف رقم ' || i, 1, i % 7 + 0.5, NULL, i * "
            "0.25 FROM n;"));
    }
    // Each path three times, interleaved, the best of each kept: the machine is shared.
    double base = 1e9;
    double ours = 1e9;
    auto cnn = platform::Connection::open(db);
    for (int round = 0; round < 3; ++round) {
        base = std::min(base, seconds([&] { plainWrite(db, dir.path() + QStringLiteral("/plain.xml")); }));
        ours = std::min(ours, seconds([&] {
                            auto st = cnn->prepare(QStringLiteral("SELECT * FROM SInvSData"));
                            QFile f(dir.path() + QStringLiteral("/A00006.EXP"));
                            f.open(QIODevice::WriteOnly);
                            tools::exportxml::writeRowsetXml(f, st, tools::exportxml::columnsOf(st));
                        }));
    }
    std::printf("rows %d: plain QXmlStreamWriter %.3f s, rowset writer %.3f s, ratio %.2f\n", kRows, base,
                ours, ours / base);
    return 0;
}
