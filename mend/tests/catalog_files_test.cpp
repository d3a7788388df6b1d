// The catalog on company data files: one column mapping for the template and for later changes,
// sizes, per-table index names, widening, the sequence and relations.
#include "mend_test_support.h"
#include "product/fixtures.h"

using namespace platform;
using mendtest::expectError;

namespace {

// Maps a template column kind to the catalog's type code. Integer and Long both give Long, so a
// template Integer column is added as Long. Any kind not listed gives Unknown, and the mapping
// test skips such columns.
CatalogType codeOf(product::ColumnKind k)
{
    switch (k) {
    case product::ColumnKind::Integer:
    case product::ColumnKind::Long:
        return CatalogType::Long;
    case product::ColumnKind::Double:
        return CatalogType::Double;
    case product::ColumnKind::Currency:
        return CatalogType::Currency;
    case product::ColumnKind::YesNo:
        return CatalogType::YesNo;
    case product::ColumnKind::Text:
        return CatalogType::Text;
    case product::ColumnKind::Memo:
        return CatalogType::Memo;
    default:
        return CatalogType::Unknown;
    }
}

} // namespace

// Takes one template column per kind and nullability. For each, it compares the column as read
// from the template's file with the same column added by addColumn to a scratch table. It then
// checks that a copy of the template's own declaration and the added column refuse and accept the
// same values and store them alike.
TEST(OneColumnMapping, TemplateColumnsAndColumnsAddedByAStepReadAndRefuseAlike)
{
    fixtures::CompanyFile file({QStringLiteral("MAP.MDB"), false, false});
    const auto cnn = mendtest::open(file.path());
    Catalog cat(cnn);
    // One column of each kind (and of each nullability) the template declares.
    QList<std::pair<const product::Table*, const product::Column*>> picked;
    // Keys join the kind's number and notNull. A NOT NULL Text column and a nullable Text column
    // give two keys, so both are picked; a second nullable Text column is skipped.
    QSet<QString> kinds;
    for (const product::Table& t : product::companySchema().tables)
        for (const product::Column& c : t.columns) {
            const QString key = QStringLiteral("%1/%2").arg(int(c.kind)).arg(c.notNull);
            if (codeOf(c.kind) == CatalogType::Unknown || kinds.contains(key)) continue;
            kinds.insert(key);
            picked << std::make_pair(&t, &c);
        }
    // ASSERT stops the test if fewer than seven pairs turn up, since a shorter pick would leave
    // kinds unchecked.
    ASSERT_GE(picked.size(), 7);
    // n numbers the scratch tables, so each picked column gets fresh Added_n and Declared_n tables
    // that the loop never reuses.
    int n = 0;
    for (const auto& [table, col] : picked) {
        ++n;
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(table->name, col->name).toStdString());
        // The template's file, and a scratch table with the column as a step adds it.
        const ColumnInfo declared = cat.requireColumn(table->name, col->name);
        const QString scratchT = QStringLiteral("Added_%1").arg(n);
        // The scratch table starts with only its autonumber ID, so the column added next is its
        // only other column.
        cat.createTable({scratchT, {ColumnDef::autoNumber(QStringLiteral("ID"))}, {}});
        cat.addColumn(scratchT,
                      ColumnDef::of(col->name, codeOf(col->kind), col->size, !col->notNull, col->defaultSql));
        const ColumnInfo added = cat.requireColumn(scratchT, col->name);
        // Every attribute the catalog reads back must match, the no-case flag included.
        EXPECT_EQ(added.typeCode, declared.typeCode);
        EXPECT_EQ(added.size, declared.size);
        EXPECT_EQ(added.nullable, declared.nullable);
        EXPECT_EQ(added.defaultSql, declared.defaultSql);
        EXPECT_EQ(added.noCase, declared.noCase);

        // The same values are refused by both: a copy of the template's own declaration and the
        // added column.
        const QString declaredT = QStringLiteral("Declared_%1").arg(n);
        // The declared table is built from columnSql, the template's own SQL text for the column.
        // Refusals are therefore tested against the declaration as written, not only as the
        // catalog reads it.
        cnn->execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, %2)")
                         .arg(Catalog::quoteIdentifier(declaredT), product::columnSql(*col)));
        QList<Variant> bad;
        QList<Variant> good;
        // YesNo accepts only -1 and 0. Numeric columns refuse non-numeric text, the empty string
        // included, but take numeric text such as "12". Text refuses one letter over its size and
        // takes exactly its size.
        if (col->kind == product::ColumnKind::YesNo) {
            bad = {Variant(-2), Variant(1), Variant("abc")};
            good = {Variant(-1), Variant(0)};
        } else if (col->isNumeric()) {
            bad = {Variant("abc"), Variant("")};
            good = {Variant(2.5), Variant(7), Variant("12")};
        } else if (col->kind == product::ColumnKind::Text) {
            // ص takes two bytes in UTF-8. Accepting col->size of them and refusing one more means
            // the test expects the size to count characters, not bytes.
            bad = {Variant(QString(col->size + 1, u'ص'))};
            // "0012" is kept as a text value. The quote() comparison below shows whether both
            // tables stored it the same way.
            good = {Variant(QString(col->size, u'ص')), Variant("0012")};
        } else {
            // Any remaining kind has no length limit in the test, so only a 300-letter value is
            // tried, and it must be accepted.
            good = {Variant(QString(300, u'ص'))};
        }
        // Both tables get the same inserts in the same order, so their stored values can be
        // compared row by row at the end.
        for (const QString& t : {scratchT, declaredT}) {
            const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                                       .arg(Catalog::quoteIdentifier(t), Catalog::quoteIdentifier(col->name));
            for (const Variant& v : bad)
                expectError(err::DataEngine, [&] { cnn->execute(insert, {v}); });
            for (const Variant& v : good)
                EXPECT_NO_THROW(cnn->execute(insert, {v}))
                    << t.toStdString() << " " << v.text().toStdString();
        }
        // quote() keeps storage types apart: the text '12' prints with quotes, the number 12
        // without. Equal strings therefore mean both tables stored the same values in the same
        // storage types.
        EXPECT_EQ(
            cnn->scalar(QStringLiteral("SELECT group_concat(quote(%1), ',') FROM %2")
                            .arg(Catalog::quoteIdentifier(col->name), Catalog::quoteIdentifier(scratchT))),
            cnn->scalar(QStringLiteral("SELECT group_concat(quote(%1), ',') FROM %2")
                            .arg(Catalog::quoteIdentifier(col->name), Catalog::quoteIdentifier(declaredT))));
    }
}

// Each case runs on its own freshly made old company file. The cases test failed changes, sizes,
// same-named indexes, widening, the autonumber sequence and a refused relation.
TEST(CatalogOnCompanyFiles, ChangesOnRealFiles)
{
    struct Case
    {
        const char* what;
        // Each case gets the file's path for dumps, the catalog under test and the raw connection
        // for direct SQL.
        std::function<void(const QString& path, Catalog& cat, Connection& cnn)> run;
    };
    const QList<Case> cases = {
        {"an existing column (of another type) or a missing table: nothing changes",
         [](const QString& path, Catalog& cat, Connection&) {
             // Catalog dumps taken before and after prove that both failed additions leave the
             // file untouched.
             const QString before = fixtures::dumpCatalog(path);
             expectError(err::DataEngine, [&] {
                 // Category already has CategoryNo, as Text (see the next case), so adding it as
                 // Long must fail rather than change its type.
                 cat.addColumn(QStringLiteral("Category"),
                               ColumnDef::of(QStringLiteral("CategoryNo"), CatalogType::Long));
             });
             // The old file has no Costing table, so the addition fails with ItemNotFound, not a
             // data engine error.
             expectError(err::ItemNotFound, [&] {
                 cat.addColumn(QStringLiteral("Costing"),
                               ColumnDef::of(QStringLiteral("fNo"), CatalogType::Long));
             });
             EXPECT_EQ(fixtures::dumpCatalog(path), before);
         }},
        {"sizes of Text(15), Text(255) and Memo",
         [](const QString&, Catalog& cat, Connection&) {
             const ColumnInfo no =
                 cat.requireColumn(QStringLiteral("Category"), QStringLiteral("CategoryNo"));
             EXPECT_EQ(no.typeCode, CatalogType::Text);
             EXPECT_EQ(no.size, 15);
             cat.addColumn(QStringLiteral("QuotationData"),
                           ColumnDef::of(QStringLiteral("Description"), CatalogType::Text, 255));
             EXPECT_EQ(cat.requireColumn(QStringLiteral("QuotationData"), QStringLiteral("Description")).size,
                       255);
             // Each index entry is {name, columns, unique}. CostID gets a default of "0", and
             // SubAccID, as Memo, gets no size.
             cat.createTable(
                 {QStringLiteral("CostingData"),
                  {ColumnDef::autoNumber(QStringLiteral("ID")),
                   ColumnDef::of(QStringLiteral("CostID"), CatalogType::Long, 0, true, QStringLiteral("0")),
                   ColumnDef::of(QStringLiteral("SubAccID"), CatalogType::Memo)},
                  {{QStringLiteral("ID"), {QStringLiteral("ID")}, true},
                   {QStringLiteral("CostID"), {QStringLiteral("CostID")}, false}}});
             const ColumnInfo memo =
                 cat.requireColumn(QStringLiteral("CostingData"), QStringLiteral("SubAccID"));
             EXPECT_EQ(memo.typeCode, CatalogType::Memo);
             // A Memo column reads back a size of 0.
             EXPECT_EQ(memo.size, 0);
         }},
        {"indexes named alike in several tables read back and drop apart",
         [](const QString&, Catalog& cat, Connection&) {
             // Each of the three tables gets an index named ID. index() looks up by table and
             // name, so same-named indexes must stay apart.
             for (const char* t : {"Costing", "CostingData", "BranchsAcc"})
                 cat.createTable({QString::fromLatin1(t),
                                  {ColumnDef::autoNumber(QStringLiteral("ID")),
                                   ColumnDef::of(QStringLiteral("BranchID"), CatalogType::Long, 0, true,
                                                 QStringLiteral("0"))},
                                  {{QStringLiteral("ID"), {QStringLiteral("ID")}, true}}});
             for (const char* t : {"Costing", "CostingData", "BranchsAcc"}) {
                 const auto ix = cat.index(QString::fromLatin1(t), QStringLiteral("ID"));
                 ASSERT_TRUE(ix.has_value()) << t;
                 EXPECT_TRUE(ix->unique);
             }
             for (const char* t : {"Quotation", "RBuyInvoice", "SaleInvoice"})
                 EXPECT_TRUE(cat.index(QString::fromLatin1(t), QStringLiteral("fNo")).has_value()) << t;
             // The existing fNo indexes differ: Quotation's is unique and SaleInvoice's is not, so
             // a lookup that mixed tables would show here.
             EXPECT_TRUE(cat.index(QStringLiteral("Quotation"), QStringLiteral("fNo"))->unique);
             EXPECT_FALSE(cat.index(QStringLiteral("SaleInvoice"), QStringLiteral("fNo"))->unique);
             // Dropping Quotation's fNo index must leave the same-named indexes of the other two
             // tables in place.
             cat.dropIndex(QStringLiteral("Quotation"), QStringLiteral("fNo"));
             EXPECT_FALSE(cat.index(QStringLiteral("Quotation"), QStringLiteral("fNo")).has_value());
             EXPECT_TRUE(cat.index(QStringLiteral("RBuyInvoice"), QStringLiteral("fNo")).has_value());
             EXPECT_TRUE(cat.index(QStringLiteral("SaleInvoice"), QStringLiteral("fNo")).has_value());
             // A table made again keeps its indexes and gains only its missing columns.
             cat.createTable(
                 {QStringLiteral("Costing"),
                  {ColumnDef::autoNumber(QStringLiteral("ID")),
                   ColumnDef::of(QStringLiteral("fNo"), CatalogType::Long, 0, true, QStringLiteral("0"))},
                  {{QStringLiteral("Other"), {QStringLiteral("fNo")}, false}}});
             EXPECT_TRUE(cat.hasColumn(QStringLiteral("Costing"), QStringLiteral("fNo")));
             // Costing already existed, so its index list is ignored and the index "Other" is not
             // created.
             EXPECT_FALSE(cat.index(QStringLiteral("Costing"), QStringLiteral("Other")).has_value());
         }},
        {"an indexed Text(100) widened to Text(250) keeps texts, index and relation",
         [](const QString& path, Catalog& cat, Connection& cnn) {
             // A unique index and a relation are set up first, so the widening must carry both
             // over.
             cat.createIndex(QStringLiteral("GaidDetails"), QStringLiteral("Details"),
                             {QStringLiteral("Details")}, true);
             // Pointing every detail line at the smallest Gaid ID leaves no orphan rows, so the
             // relation can be added.
             cnn.execute(QStringLiteral("UPDATE GaidDetails SET GaidID = (SELECT min(ID) FROM Gaid)"));
             cat.addRelation({QStringLiteral("GaidGaidDetails"),
                              QStringLiteral("GaidDetails"),
                              {QStringLiteral("GaidID")},
                              QStringLiteral("Gaid"),
                              {QStringLiteral("ID")},
                              true,
                              true});
             // Details is dumped with ID, so a text that moved to another row would also show up
             // as a difference.
             const QString texts =
                 fixtures::dumpValues(path, {{"GaidDetails", "Details"}, {"GaidDetails", "ID"}});
             cat.changeColumn(QStringLiteral("GaidDetails"),
                              ColumnDef::of(QStringLiteral("Details"), CatalogType::Text, 250));
             EXPECT_EQ(cat.requireColumn(QStringLiteral("GaidDetails"), QStringLiteral("Details")).size, 250);
             EXPECT_EQ(fixtures::dumpValues(path, {{"GaidDetails", "Details"}, {"GaidDetails", "ID"}}),
                       texts);
             const auto ix = cat.index(QStringLiteral("GaidDetails"), QStringLiteral("Details"));
             ASSERT_TRUE(ix.has_value());
             EXPECT_TRUE(ix->unique);
             const auto fks = cat.foreignKeys(QStringLiteral("GaidDetails"));
             ASSERT_EQ(fks.size(), 1);
             EXPECT_EQ(fks[0].name, QStringLiteral("GaidGaidDetails"));
             // The relation keeps its name and its update rule through the rebuild.
             EXPECT_EQ(fks[0].onUpdate, QStringLiteral("CASCADE"));
         }},
        {"after deleting the last row and a rebuild the next ID is above the deleted one",
         [](const QString&, Catalog& cat, Connection& cnn) {
             // Example: if the last CategoryID is 12 and that row is deleted, the row inserted
             // after the rebuild must get more than 12. So the rebuild keeps the autonumber
             // sequence rather than restarting from the current maximum.
             const int64_t last = cnn.scalar(QStringLiteral("SELECT max(CategoryID) FROM Category")).asLong();
             cnn.execute(QStringLiteral("DELETE FROM Category WHERE CategoryID = ?"), {last});
             cat.changeColumn(QStringLiteral("Category"),
                              ColumnDef::of(QStringLiteral("CategoryNo"), CatalogType::Text, 20));
             cnn.execute(QStringLiteral("INSERT INTO Category (CategoryNo) VALUES ('new')"));
             EXPECT_GT(cnn.lastInsertId(), last);
         }},
        {"a relation over an orphan row is not added and the file is unchanged",
         [](const QString& path, Catalog& cat, Connection&) {
             // The orphan row was made by the loop below before this case ran. Both dumps are
             // taken afterwards, so they include it.
             const QString before = fixtures::dumpCatalog(path);
             const QString values =
                 fixtures::dumpValues(path, {{"SInvSData", "InvoiceID"}, {"SInvSData", "Quantity"}});
             expectError(err::DataEngine, [&] {
                 cat.addRelation({QStringLiteral("SaleInvoiceSInvSData"),
                                  QStringLiteral("SInvSData"),
                                  {QStringLiteral("InvoiceID")},
                                  QStringLiteral("SaleInvoice"),
                                  {QStringLiteral("ID")}});
             });
             // The failed relation leaves no trace in the catalog, and the data is not changed
             // either.
             EXPECT_EQ(fixtures::dumpCatalog(path), before);
             EXPECT_EQ(fixtures::dumpValues(path, {{"SInvSData", "InvoiceID"}, {"SInvSData", "Quantity"}}),
                       values);
         }},
    };
    // A fresh file per case keeps each case from seeing another's changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::OldCompanyFile file;
        const auto cnn = mendtest::open(file.path());
        Catalog cat(cnn);
        // Only the orphan case has a row broken, chosen by the start of its description. Renaming
        // that description would silently drop this setup.
        if (QLatin1String(c.what).startsWith(QLatin1String("a relation over")))
            cnn->execute(QStringLiteral("UPDATE SInvSData SET InvoiceID = 9999 WHERE rowid = 1"));
        c.run(file.path(), cat, *cnn);
    }
}
