// The built product files read with plain SQLite: structure, keys, indexes, relations and rows.
#include "platform/core/error.h"
#include "product/product_files.h"
#include "product/tests/sqlite_read.h"
#include "product/tests/tree_check.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

using sqliteread::Db;

namespace {

// Every product file these tests open (TALLEXDB.mdb, ZELQUA.DRV, VQZ.dll, Files/DEMO.MDB) is
// resolved under the test kit's product directory.
QString productFile(const QString& name)
{
    return QDir(testkit::productDir()).filePath(name);
}

// Holds what SQLite reports for one column. exists stays false when the table or the column is not
// found, and the other fields are then left empty.
struct ColumnFacts
{
    bool exists = false;
    QString declType;
    QString collation;
    bool primaryKey = false;
};

// sqlite3_table_column_metadata supplies the declared type, the collation and the key flag. Type
// and collation are upper-cased, so comparisons with "NOCASE" or "VARCHAR(255)" do not depend on
// how the schema spelled them.
ColumnFacts facts(const Db& db, const QString& table, const QString& column)
{
    ColumnFacts f;
    const char* type = nullptr;
    const char* coll = nullptr;
    int notNull = 0, pk = 0, autoinc = 0;
    if (sqlite3_table_column_metadata(db.handle(), nullptr, table.toUtf8().constData(),
                                      column.toUtf8().constData(), &type, &coll, &notNull, &pk,
                                      &autoinc) != SQLITE_OK)
        return f;
    f.exists = true;
    // A column declared without a type comes back as a null pointer, which becomes an empty
    // declType.
    f.declType = QString::fromUtf8(type ? type : "").toUpper();
    f.collation = QString::fromUtf8(coll ? coll : "").toUpper();
    f.primaryKey = pk != 0;
    return f;
}

// The name matches without regard to case. SQLite table names are unique ignoring case, so the
// count is either 0 or 1.
bool tableExists(const Db& db, const QString& table)
{
    return db.value(
                 QStringLiteral(
                     "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '%1' COLLATE NOCASE")
                     .arg(table))
               .toInt() == 1;
}

// Looks for the keyword in the table's CREATE text, so the answer covers the whole table rather
// than one column. SQLite only allows AUTOINCREMENT on an INTEGER PRIMARY KEY.
bool isAutoIncrement(const Db& db, const QString& table)
{
    const QString sql =
        db.value(QStringLiteral(
                     "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1' COLLATE NOCASE")
                     .arg(table))
            .toString();
    return sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
}

// Whether a declared type satisfies an expectation of the expectations file.
bool typeMatches(const QString& want, const ColumnFacts& f, bool autoIncrement)
{
    // The words in the expectations file are kinds, not SQLite types. NUMBER accepts any of these
    // four declared types, WHOLE only INTEGER or LONG, and any word not handled below must equal
    // the upper-cased declared type exactly, e.g. "VARCHAR(255)".
    static const QStringList numbers{QStringLiteral("INTEGER"), QStringLiteral("LONG"),
                                     QStringLiteral("DOUBLE"), QStringLiteral("CURRENCY")};
    if (want == QLatin1String("ANY")) return true;
    // AUTONUMBER needs all three: a declared INTEGER, membership in the primary key, and
    // AUTOINCREMENT in the table text. Without AUTOINCREMENT, SQLite may hand out the number of a
    // deleted last row again.
    if (want == QLatin1String("AUTONUMBER"))
        return f.declType == QLatin1String("INTEGER") && f.primaryKey && autoIncrement;
    if (want == QLatin1String("WHOLE"))
        return f.declType == QLatin1String("INTEGER") || f.declType == QLatin1String("LONG");
    if (want == QLatin1String("NUMBER")) return numbers.contains(f.declType);
    // TEXT* accepts unbounded TEXT or a VARCHAR of any length.
    if (want == QLatin1String("TEXT*"))
        return f.declType == QLatin1String("TEXT") || f.declType.startsWith(QLatin1String("VARCHAR("));
    return f.declType == want;
}

} // namespace

// Every table and column that the system names is in the template, declared with the type it is
// described with (the expectations file is written from the table descriptions, not from the schema).
TEST(Template, HoldsEveryDescribedColumnWithItsType)
{
    // PRODUCT_TESTS_DIR must expand to a string literal, because it is joined to the file name by
    // literal concatenation.
    QFile file(QStringLiteral(PRODUCT_TESTS_DIR "/expected_columns.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << file.fileName().toStdString();
    Db db(productFile(QStringLiteral("TALLEXDB.mdb")));
    ASSERT_TRUE(db.isOpen());
    QStringList wrong;
    int checked = 0;
    QTextStream in(&file);
    while (!in.atEnd()) {
        // Lines are trimmed first, so blank lines made of spaces and indented '#' comments are
        // skipped as well.
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // Each line holds three words: table, column and kind. When the kind is TABLE, only the
        // table's presence is checked and the second word is ignored.
        const QStringList w = line.split(QRegularExpression(QStringLiteral("\\s+")));
        // A malformed line stops the whole test instead of being counted as a mismatch.
        ASSERT_EQ(w.size(), 3) << line.toStdString();
        // Tables and columns are counted alike.
        ++checked;
        if (w.at(2) == QLatin1String("TABLE")) {
            if (!tableExists(db, w.at(0))) wrong << QStringLiteral("table %1 missing").arg(w.at(0));
            continue;
        }
        // A missing table also shows up here as a missing column, because the metadata call fails
        // for both.
        const ColumnFacts f = facts(db, w.at(0), w.at(1));
        if (!f.exists)
            wrong << QStringLiteral("%1.%2 missing").arg(w.at(0), w.at(1));
        else if (!typeMatches(w.at(2), f, isAutoIncrement(db, w.at(0))))
            wrong << QStringLiteral("%1.%2 is %3, expected %4").arg(w.at(0), w.at(1), f.declType, w.at(2));
    }
    // The lower bound catches an expectations file that is truncated or nearly empty, which would
    // otherwise pass with little checked.
    EXPECT_GT(checked, 500);
    // All mismatches are gathered first and reported together in a single failure.
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

// Text compares without regard to case everywhere, and every key is an AutoNumber that never hands
// a number out twice.
TEST(Template, TextIgnoresCaseAndKeysAreAutoIncrement)
{
    Db db(productFile(QStringLiteral("TALLEXDB.mdb")));
    ASSERT_TRUE(db.isOpen());
    QStringList wrong;
    // The sqlite% filter leaves out internal tables such as sqlite_sequence, which AUTOINCREMENT
    // creates and which has no key.
    const QStringList tables = db.column(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
    EXPECT_GT(tables.size(), 60);
    for (const QString& t : tables) {
        for (const auto& c :
             db.rows(QStringLiteral("SELECT name, type, pk FROM pragma_table_info('%1')").arg(t))) {
            const QString name = c.at(0).toString();
            const QString type = c.at(1).toString().toUpper();
            const ColumnFacts f = facts(db, t, name);
            // Only text-typed columns must be NOCASE. A VARCHAR column without a COLLATE clause
            // reports BINARY and is listed.
            if ((type == QLatin1String("TEXT") || type.startsWith(QLatin1String("VARCHAR"))) &&
                f.collation != QLatin1String("NOCASE"))
                wrong << QStringLiteral("%1.%2 collates %3").arg(t, name, f.collation);
            // Every key column of a table lacking AUTOINCREMENT is listed. A table with no primary
            // key adds nothing.
            if (c.at(2).toInt() != 0 && !isAutoIncrement(db, t))
                wrong << QStringLiteral("%1.%2 is a key without AUTOINCREMENT").arg(t, name);
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

// Named indexes keep their per-table names under the table's prefix.
TEST(Template, IndexesCarryTheirTableNames)
{
    // name is the index name without its table prefix. columns lists the indexed columns
    // comma-joined, in index order.
    struct Case
    {
        const char* table;
        const char* name;
        const char* columns;
        bool unique;
    };
    const Case cases[] = {
        {"SaleInvoice", "InvNo", "InvoiceNo,BranchID", true},
        {"RBuyInvoice", "InvoiceNo", "InvoiceNo", false},
        {"Quotation", "fNo", "QuotationNo", false},
        {"Costing", "ID", "ID", true},
        {"Costing", "BranchID", "BranchID", false},
        {"CostingData", "ID", "ID", true},
        {"CostingData", "CostID", "CostID", false},
        {"BranchsAcc", "ID", "ID", true},
        {"BranchsAcc", "BranchID", "BranchID", false},
    };
    Db db(productFile(QStringLiteral("TALLEXDB.mdb")));
    ASSERT_TRUE(db.isOpen());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.name);
        // The stored name is the table and the name joined by an underscore, e.g.
        // SaleInvoice_InvNo. SQLite index names share one namespace across the file, so the bare
        // names such as ID would otherwise collide between Costing, CostingData and BranchsAcc.
        const QString sqlName = QStringLiteral("%1_%2").arg(QLatin1String(c.table), QLatin1String(c.name));
        const auto list =
            db.rows(QStringLiteral("SELECT \"unique\" FROM pragma_index_list('%1') WHERE name = '%2'")
                        .arg(QLatin1String(c.table), sqlName));
        // Exactly one index must carry that name on that table.
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list.first().first().toInt() != 0, c.unique);
        // Ordering by seqno makes column order part of the check, e.g. InvoiceNo before BranchID
        // for SaleInvoice_InvNo.
        EXPECT_EQ(
            db.column(QStringLiteral("SELECT name FROM pragma_index_info('%1') ORDER BY seqno").arg(sqlName))
                .join(QLatin1Char(',')),
            QLatin1String(c.columns));
    }
}

// The cost-centre relations update in cascade; document lines go with their header.
TEST(Template, RelationsAreDeclared)
{
    struct Case
    {
        const char* table;
        const char* column;
        const char* parent;
        const char* onUpdate;
        const char* onDelete;
    };
    const Case cases[] = {
        {"CostingData", "CostID", "Costing", "CASCADE", "NO ACTION"},
        {"Costing", "BranchID", "Branch", "CASCADE", "NO ACTION"},
        {"GaidDetails", "GaidID", "Gaid", "CASCADE", "CASCADE"},
        {"SInvSData", "InvoiceID", "SaleInvoice", "CASCADE", "CASCADE"},
        {"RBInvData", "InvoiceID", "RBuyInvoice", "CASCADE", "CASCADE"},
        {"PaymentDetails", "PaymentID", "Payment", "CASCADE", "CASCADE"},
    };
    Db db(productFile(QStringLiteral("TALLEXDB.mdb")));
    ASSERT_TRUE(db.isOpen());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        // Each row describes one child-to-parent column pair; filtering on the child column
        // isolates the relation under test.
        const auto fk =
            db.rows(QStringLiteral(
                        "SELECT \"table\", \"to\", on_update, on_delete FROM pragma_foreign_key_list('%1') "
                        "WHERE \"from\" = '%2'")
                        .arg(QLatin1String(c.table), QLatin1String(c.column)));
        // Exactly one foreign key may start at that column.
        ASSERT_EQ(fk.size(), 1);
        EXPECT_EQ(fk.first().at(0).toString(), QLatin1String(c.parent));
        // Every relation here points at the parent's ID column.
        EXPECT_EQ(fk.first().at(1).toString(), QLatin1String("ID"));
        EXPECT_EQ(fk.first().at(2).toString(), QLatin1String(c.onUpdate));
        EXPECT_EQ(fk.first().at(3).toString(), QLatin1String(c.onDelete));
    }
}

// The rows a new company file starts with.
TEST(Template, HoldsTheStartingRows)
{
    Db db(productFile(QStringLiteral("TALLEXDB.mdb")));
    ASSERT_TRUE(db.isOpen());
    // One company row, not an archive (a -1 would make every new file an archive).
    const auto sys = db.rows(QStringLiteral("SELECT IsArchive, typeof(IsArchive) FROM SysInfo"));
    ASSERT_EQ(sys.size(), 1);
    EXPECT_EQ(sys.first().at(0).toInt(), 0);
    EXPECT_EQ(sys.first().at(1).toString(), QLatin1String("integer"));

    // A row for every lock name the libraries take, with an empty queue and a clear flag.
    const QStringList locks{"CardAcc",  "Costing",     "Class",      "Gaid",  "Category",
                            "Customer", "Receipt",     "Payment",    "Sales", "BuyInvoice",
                            "RSales",   "RBuyInvoice", "SaleInvoice"};
    for (const QString& name : locks) {
        const auto row = db.rows(
            QStringLiteral("SELECT vUsers, fLocked FROM LockTables WHERE TableName = '%1'").arg(name));
        ASSERT_EQ(row.size(), 1) << name.toStdString();
        // The invalid QVariant that rows() gives for a Null does not equal QVariant(QString()).
        // This check therefore fails on a Null queue as well as on a non-empty one.
        EXPECT_EQ(row.first().at(0), QVariant(QString())) << name.toStdString();
        EXPECT_EQ(row.first().at(1).toInt(), 0) << name.toStdString();
    }

    // The supervisor's rights are a text that a branch token can be appended to (not Null).
    EXPECT_EQ(db.rows(QStringLiteral("SELECT Permission FROM UserAndRight WHERE UserName = 'Supervisor'")),
              (QList<QVariantList>{{QVariant(QString())}}));

    // No branch, no cards, no documents: the wizard fills them.
    for (const char* t :
         {"Branch", "CardAcc", "Cashier", "Class", "Gaid", "SaleInvoice", "Category", "Customer"})
        EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toInt(), 0) << t;
}

// The default chart holds the cards the wizard looks up, as one consistent tree.
TEST(Template, DefaultChartIsOneTreeWithTheWizardsCards)
{
    Db db(productFile(QStringLiteral("TALLEXDB.mdb")));
    ASSERT_TRUE(db.isOpen());
    // Each account number the wizard looks up must appear exactly once; a duplicate would fail
    // just as a missing one would.
    for (const char* no : {"421", "321", "1221", "1222", "1211", "1212", "411", "1282", "311", "511", "521"})
        EXPECT_EQ(
            db.value(QStringLiteral("SELECT count(*) FROM NewAcc WHERE AccNo = '%1'").arg(QLatin1String(no)))
                .toInt(),
            1)
            << no;
    const auto rows = treecheck::readRows(db.handle(), QStringLiteral("NewAcc"), false);
    // The lower bound keeps a nearly empty chart from passing the tree check trivially.
    EXPECT_GT(rows.size(), 30);
    const QStringList bad = treecheck::problems(rows);
    EXPECT_TRUE(bad.isEmpty()) << bad.join(QLatin1Char('\n')).toStdString();
    // Account kinds and sides are copied from the parents by the editors: keep them consistent here.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM NewAcc c JOIN NewAcc p ON p.AccNo = c.fFather "
                                      "WHERE c.fType <> p.fType OR c.Credit <> p.Credit"))
                  .toInt(),
              0);
}

TEST(ProductFiles, TranslationAndBackupTemplates)
{
    Db lang(productFile(QStringLiteral("ZELQUA.DRV")));
    ASSERT_TRUE(lang.isOpen());
    // The declared types come back upper-cased from facts(), so TEXT matches however the schema
    // spelled it.
    EXPECT_EQ(facts(lang, QStringLiteral("Lang"), QStringLiteral("Ara")).declType, QLatin1String("TEXT"));
    EXPECT_EQ(facts(lang, QStringLiteral("Lang"), QStringLiteral("Eng")).declType, QLatin1String("TEXT"));
    EXPECT_EQ(lang.value(QStringLiteral("SELECT Eng FROM Lang WHERE Ara = 'موافق'")).toString(),
              QLatin1String("OK"));
    // Every Arabic text must have an English wording; both Null and an empty string count as
    // missing.
    EXPECT_EQ(lang.value(QStringLiteral("SELECT count(*) FROM Lang WHERE Eng IS NULL OR Eng = ''")).toInt(),
              0);

    Db vqz(productFile(QStringLiteral("VQZ.dll")));
    ASSERT_TRUE(vqz.isOpen());
    const struct
    {
        const char* table;
        const char* column;
        const char* type;
    } cols[] = {{"TB1", "IsArchive", "YESNO"}, {"TB1", "fName", "VARCHAR(255)"},
                {"TB1", "fData", "BLOB"},      {"TB2", "fPW", "VARCHAR(255)"},
                {"TB2", "fFiles", "TEXT"},     {"TB2", "fArchive", "VARCHAR(255)"}};
    // The backup template's types are compared exactly, including YESNO and the VARCHAR length.
    for (const auto& c : cols)
        EXPECT_EQ(facts(vqz, QLatin1String(c.table), QLatin1String(c.column)).declType, QLatin1String(c.type))
            << c.table << "." << c.column;
    // Both backup tables start empty.
    EXPECT_EQ(
        vqz.value(QStringLiteral("SELECT (SELECT count(*) FROM TB1) + (SELECT count(*) FROM TB2)")).toInt(),
        0);
    // Apart from internal tables, the backup template holds exactly these two tables.
    EXPECT_EQ(
        vqz.column(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name")),
        (QStringList{"TB1", "TB2"}));
}

TEST(ProductFiles, TranslationDatabaseGivesEachArabicTextOnce)
{
    // Which of two English wordings a window showed depended on the order of the rows.
    Db lang(productFile(QStringLiteral("ZELQUA.DRV")));
    ASSERT_TRUE(lang.isOpen());
    // The GROUP BY query lists every Arabic text stored more than once, so an empty list means
    // each text has a single row.
    EXPECT_EQ(lang.column(QStringLiteral("SELECT Ara FROM Lang GROUP BY Ara HAVING count(*) > 1")), QStringList());

    // The build refuses a text given twice, whatever its English wordings, and names it.
    testkit::TempDir dir;
    product::BuildDb db(dir.file(QStringLiteral("L.DRV")), true);
    product::createTables(db, product::langSchema());
    // "رقم الصنف" is given twice with different English (once in a rows line, once through the sql
    // line). "نعم" is given twice with the same English, and "موافق" only once. The check must
    // therefore name the first two texts and leave out the third.
    product::loadRows(db, product::langSchema(),
                      QStringLiteral("rows Lang (Ara, Eng)\nرقم الصنف | Item No.\nموافق | OK\nنعم | Yes\n"
                                     "نعم | Yes\n"
                                     "sql INSERT INTO Lang (Ara, Eng) VALUES ('رقم الصنف', 'Item number')\n"),
                      QStringLiteral("test.rows"));
    // Reaching ADD_FAILURE means the call returned without throwing.
    try {
        product::refuseDuplicateTexts(db, QStringLiteral("test.rows"));
        ADD_FAILURE() << "a duplicate was accepted";
    } catch (const platform::Error& e) {
        // Besides the error number, the description must begin with the source name passed in.
        EXPECT_EQ(e.number(), platform::err::InvalidProcedureCall);
        const QString d = e.description();
        EXPECT_TRUE(d.startsWith(QLatin1String("test.rows: "))) << d.toStdString();
        EXPECT_TRUE(d.contains(QStringLiteral("\"رقم الصنف\" (2 times)"))) << d.toStdString();
        EXPECT_TRUE(d.contains(QStringLiteral("\"نعم\" (2 times)"))) << d.toStdString();
        EXPECT_FALSE(d.contains(QStringLiteral("موافق"))) << d.toStdString();
    }
    // Filtering by English removes the second "رقم الصنف" row and both "نعم" rows, so no text is
    // left twice and the check must pass.
    db.exec(QStringLiteral("DELETE FROM Lang WHERE Eng IN ('Item number', 'Yes')"));
    EXPECT_NO_THROW(product::refuseDuplicateTexts(db, QStringLiteral("test.rows")));
}

// The demo company: one branch, a chart of three levels or more with a card whose number does not
// follow its parent's, consistent lists, and master data to work with.
TEST(ProductFiles, DemoCompany)
{
    Db db(productFile(QStringLiteral("Files/DEMO.MDB")));
    ASSERT_TRUE(db.isOpen());
    // Exactly one branch, with ID 1.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT ID FROM Branch")), (QList<QVariantList>{{QVariant(qint64(1))}}));
    // Card 200's number does not start with its parent's number 1, so the chart links parents by
    // fFather rather than by number prefix.
    EXPECT_EQ(db.value(QStringLiteral("SELECT fFather FROM CardAcc WHERE AccNo = '200'")).toString(),
              QLatin1String("1"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT fFather FROM CardAcc WHERE AccNo = '20001'")).toString(),
              QLatin1String("200"));
    const auto cards = treecheck::readRows(db.handle(), QStringLiteral("CardAcc"), true);
    const QStringList bad = treecheck::problems(cards);
    EXPECT_TRUE(bad.isEmpty()) << bad.join(QLatin1Char('\n')).toStdString();
    const auto centres = treecheck::readRows(db.handle(), QStringLiteral("Costing"), true);
    const QStringList badCentres = treecheck::problems(centres);
    EXPECT_TRUE(badCentres.isEmpty()) << badCentres.join(QLatin1Char('\n')).toStdString();
    // Beyond being a consistent tree, the cost-centre chart must hold at least three centres.
    EXPECT_GE(centres.size(), 3);
    // Each master table needs at least two rows.
    for (const char* t : {"Class", "Category", "Customer", "Provider", "Unit", "Cashier"})
        EXPECT_GE(db.value(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toInt(), 2) << t;
    // The branch's accounts point at its cards; every link declared in the schema holds.
    EXPECT_EQ(
        db.value(QStringLiteral("SELECT AccNo FROM CardAcc WHERE ID = (SELECT AccCreditID FROM Branch)"))
            .toString(),
        QLatin1String("421"));
    EXPECT_TRUE(db.rows(QStringLiteral("PRAGMA foreign_key_check")).isEmpty());
    // The template starts the supervisor with empty text; the demo company holds ",_B1" appended
    // to it.
    EXPECT_EQ(db.value(QStringLiteral("SELECT Permission FROM UserAndRight WHERE UserName = 'Supervisor'"))
                  .toString(),
              QLatin1String(",_B1"));
    // The demo company, like the template, is not an archive.
    EXPECT_EQ(db.value(QStringLiteral("SELECT IsArchive FROM SysInfo")).toInt(), 0);
}
