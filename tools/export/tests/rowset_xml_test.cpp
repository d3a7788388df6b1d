// The rowset XML writer: read back with namespaces and by xmllint, values and Nulls, awkward
// texts, names that are no XML names, and characters XML cannot hold.
#include "tools/export/rowset_xml.h"

#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "testkit/testkit.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using tools::exportxml::columnsOf;
using tools::exportxml::writeRowsetXml;

namespace {

const QString RowsetNsS = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString RowsetNsRs = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString RowsetNsZ = QStringLiteral("#RowsetSchema");
// The namespace of the dt:type attribute on each s:datatype element.
const QString NsDt = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");

// The full attribute set of each AttributeType is kept, because the tests read both its plain name
// and its rs:name.
struct RowsetReadBack
{
    QList<QXmlStreamAttributes> types; // AttributeType attributes
    QStringList dtTypes;
    QList<QXmlStreamAttributes> rows;
    bool ok = false;
};

// Parses from memory with namespace processing, matching elements by URI and local name as the
// export test's reader does.
RowsetReadBack readRowset(const QByteArray& xml)
{
    RowsetReadBack r;
    QXmlStreamReader x(xml);
    x.setNamespaceProcessing(true);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement) continue;
        if (x.namespaceUri() == RowsetNsS && x.name() == QLatin1String("AttributeType"))
            r.types.append(x.attributes());
        if (x.namespaceUri() == RowsetNsS && x.name() == QLatin1String("datatype"))
            r.dtTypes.append(x.attributes().value(NsDt, QStringLiteral("type")).toString());
        if (x.namespaceUri() == RowsetNsZ && x.name() == QLatin1String("row")) r.rows.append(x.attributes());
    }
    r.ok = !x.hasError();
    return r;
}

class RowsetXmlTest : public ::testing::Test
{
protected:
    // A new database with one column of each type the writer maps, plus a column whose name holds
    // a space.
    void SetUp() override
    {
        platform::OpenOptions o;
        o.create = true;
        cnn = platform::Connection::open(dir.path() + QStringLiteral("/x.db"), o);
        cnn->executeScript(QStringLiteral(
            "CREATE TABLE T (ID COUNTER PRIMARY KEY, AName VARCHAR(50), Note LONGTEXT, Qty SHORT, B BYTE, "
            "Flag YESNO, Price CURRENCY, Rate DOUBLE, Day DATETIME, Pic LONGBINARY, \"Bad Name\" LONG)"));
    }
    // Writes the statement's rows into an in-memory buffer using the columns columnsOf finds; any
    // exception from the writer reaches the caller, which the failing-character test relies on.
    QByteArray write(const QString& sql = QStringLiteral("SELECT * FROM T ORDER BY ID"))
    {
        auto st = cnn->prepare(sql);
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        writeRowsetXml(b, st, columnsOf(st));
        return b.data();
    }
    testkit::TempDir dir;
    std::shared_ptr<platform::Connection> cnn;
};

} // namespace

TEST_F(RowsetXmlTest, SchemaValuesAndNullsReadBack)
{
    // Row 1 sets every column, the two awkward texts as bound values; row 2 sets only ID and an
    // empty AName, so the rest are Null.
    cnn->execute(
        QStringLiteral("INSERT INTO T VALUES (1, ?, ?, 3, 200, -1, 12.5, 0.1, '2004/01/31', x'00ff10', 7)"),
        {QStringLiteral("شركة O'Neil & <Co>"), QStringLiteral("line1\r\nline2\tend \"q\"")});
    cnn->execute(QStringLiteral("INSERT INTO T (ID, AName) VALUES (2, '')"));
    const QByteArray xml = write();
    const RowsetReadBack r = readRowset(xml);
    ASSERT_TRUE(r.ok) << xml.toStdString();
    ASSERT_EQ(r.types.size(), 11);
    // The rs:number values run 1 to 11 in column order.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(r.types[i].value(RowsetNsRs, QStringLiteral("number")).toString(), QString::number(i + 1));
    // COUNTER and LONG both map to int, VARCHAR and LONGTEXT to string, CURRENCY to number and
    // LONGBINARY to bin.hex.
    EXPECT_EQ(r.dtTypes, (QStringList{"int", "string", "string", "i2", "ui1", "boolean", "number", "float",
                                      "dateTime", "bin.hex", "int"}));
    // A name that is no XML name: a made-up name, the real one in rs:name.
    EXPECT_EQ(r.types[10].value(QStringLiteral("name")).toString(), QStringLiteral("c10"));
    EXPECT_EQ(r.types[10].value(RowsetNsRs, QStringLiteral("name")).toString(), QStringLiteral("Bad Name"));
    ASSERT_EQ(r.rows.size(), 2);
    const QXmlStreamAttributes& a = r.rows[0];
    EXPECT_EQ(a.value(QStringLiteral("AName")).toString(), QStringLiteral("شركة O'Neil & <Co>"));
    EXPECT_EQ(a.value(QStringLiteral("Note")).toString(), QStringLiteral("line1\r\nline2\tend \"q\""));
    EXPECT_EQ(a.value(QStringLiteral("Qty")).toString(), QStringLiteral("3"));
    // The yes/no value -1 is written as True.
    EXPECT_EQ(a.value(QStringLiteral("Flag")).toString(), QStringLiteral("True"));
    EXPECT_EQ(a.value(QStringLiteral("Price")).toString(), QStringLiteral("12.5"));
    EXPECT_EQ(a.value(QStringLiteral("Rate")).toString(), QStringLiteral("0.1"));
    // Dates are written as date and time joined by T, and binary as lowercase hex.
    EXPECT_EQ(a.value(QStringLiteral("Day")).toString(), QStringLiteral("2004-01-31T00:00:00"));
    EXPECT_EQ(a.value(QStringLiteral("Pic")).toString(), QStringLiteral("00ff10"));
    EXPECT_EQ(a.value(QStringLiteral("c10")).toString(), QStringLiteral("7"));
    // Null: a missing attribute; an empty text: "".
    EXPECT_TRUE(r.rows[1].hasAttribute(QStringLiteral("AName")));
    EXPECT_EQ(r.rows[1].value(QStringLiteral("AName")).toString(), QString());
    EXPECT_FALSE(r.rows[1].hasAttribute(QStringLiteral("Note")));
    EXPECT_FALSE(r.rows[1].hasAttribute(QStringLiteral("Qty")));
    // CR, LF and TAB travel as character references, so a reader does not fold them.
    EXPECT_TRUE(xml.contains("&#13;") && xml.contains("&#10;") && xml.contains("&#9;")) << xml.toStdString();

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (!xmllint.isEmpty()) {
        const QString path = dir.path() + QStringLiteral("/a.xml");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        f.close();
        QProcess p;
        p.start(xmllint, {QStringLiteral("--noout"), path});
        // Waits up to 30 seconds for xmllint; its error output explains a non-zero exit.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
}

TEST_F(RowsetXmlTest, ACharacterXmlCannotHoldFailsTheExport)
{
    // A control character and U+FFFF, neither allowed in XML; each must stop the write with an
    // error naming the column.
    for (const QString& bad : {QStringLiteral("a\x01z"), QString(QChar(0xFFFF))}) {
        cnn->execute(QStringLiteral("DELETE FROM T"));
        cnn->execute(QStringLiteral("INSERT INTO T (ID, AName) VALUES (1, ?)"), {bad});
        try {
            write();
            // Reached only when the write did not throw.
            ADD_FAILURE() << "no failure";
        } catch (const platform::Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("AName"))) << e.description().toStdString();
        }
    }
}
