// Finding the editions' files without regard to case, and the work-copy fixtures.
#include "import/jet/edition_tables.h"
#include "import/jet/file_lookup.h"
#include "import/jet/old_branches.h"
#include "import/jet/tests/jet_fixtures.h"
#include "jet_test_support.h"
#include "platform/data/catalog.h"
#include <QFile>

using namespace import::jet;

namespace {

// Opening for writing creates an empty file (or empties one) so the lookups have a name on disk;
// QFile closes it when it goes out of scope.
void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// Reads the first column of every row, as text, in the order the statement yields them, so a whole
// result can be compared in one EXPECT_EQ.
QStringList column(const std::shared_ptr<platform::Connection>& cnn, const QString& sql)
{
    QStringList out;
    platform::Statement st = cnn->prepare(sql);
    while (st.step())
        out << st.column(0).toString();
    return out;
}

} // namespace

TEST(JetFiles, NamesAreFoundWithoutRegardToCaseAndKeepTheirNameOnDisk)
{
    testkit::TempDir dir;
    touch(dir.file(QStringLiteral("Tallex001.mdb")));
    touch(dir.file(QStringLiteral("Oxvant.MDB")));
    touch(dir.file(QStringLiteral("acc2023.Mdb")));
    touch(dir.file(QStringLiteral("notes.txt")));
    // A file named just mdb, with no dot before it, must not count as an .mdb file.
    touch(dir.file(QStringLiteral("mdb")));
    // A folder whose name ends in .mdb, which lookups must pass over as no file.
    QDir().mkpath(dir.file(QStringLiteral("folder.mdb")));

    EXPECT_EQ(stockFileIn(dir.path()), dir.path() + QStringLiteral("/Tallex001.mdb"));
    // A trailing slash on the folder gives the same path, with no doubled separator.
    EXPECT_EQ(stockFileIn(dir.path() + u'/'), dir.path() + QStringLiteral("/Tallex001.mdb"));
    EXPECT_EQ(generalFileIn(dir.path()), dir.path() + QStringLiteral("/Oxvant.MDB"));
    EXPECT_EQ(findFileNoCase(dir.path(), QStringLiteral("ACC2023.MDB")),
              dir.path() + QStringLiteral("/acc2023.Mdb"));
    EXPECT_EQ(findFileNoCase(dir.path(), QStringLiteral("FOLDER.MDB")), QString()); // a folder is no file
    EXPECT_EQ(findFileNoCase(dir.path() + QStringLiteral("/none"), QStringLiteral("X.MDB")), QString());
    // Names only, sorted without regard to case: a case-sensitive order would put Oxvant and
    // Tallex001 before acc2023.
    EXPECT_EQ(mdbFilesIn(dir.path()),
              (QStringList{QStringLiteral("acc2023.Mdb"), QStringLiteral("Oxvant.MDB"),
                           QStringLiteral("Tallex001.mdb")}));

    testkit::TempDir empty;
    // With nothing to find, stockFileIn still gives a path, to TALLEX001.MDB in upper case, while
    // generalFileIn gives an empty string.
    EXPECT_EQ(stockFileIn(empty.path()), empty.path() + QStringLiteral("/TALLEX001.MDB"));
    EXPECT_EQ(generalFileIn(empty.path()), QString());
    // Backslashes become forward slashes, and one separator joins folder and name.
    EXPECT_EQ(joinPath(QStringLiteral("C:\\data\\old"), QStringLiteral("TALLEX001.MDB")),
              QStringLiteral("C:/data/old/TALLEX001.MDB"));

    // Matching ignores case and looks at the file name even with folders before it. A suffix such
    // as .bak, another number (DUVRIK2) or an empty name is not refused.
    const struct
    {
        const char* name;
        bool refused;
    } names[] = {
        {"OXVANT.MDB", true},
        {"oxvant.mdb", true},
        {"Oxvant.Mdb", true},
        {"PLUXEN1.MDB", true},
        {"pluxen1.mdb", true},
        {"DUVRIK0.mdb", true},
        {"/old/acc/duvrik1.MDB", true},
        {"ACC2023.MDB", false},
        {"OXVANT.MDB.bak", false},
        {"DUVRIK2.MDB", false},
        {"", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(isRefusedYearFile(QString::fromUtf8(n.name)), n.refused) << n.name;
}

TEST(JetFixtures, TheStockFileHasTheEditionsTablesDeclaredAsTheReaderDeclaresThem)
{
    testkit::TempDir dir;
    const QString path = dir.file(QStringLiteral("stock.sqlite"));
    fixtures::writeStockFile(path);
    auto cnn = jettest::openCopy(path);
    platform::Catalog cat(cnn);
    QStringList expected = stockFileTables();
    QStringList got = cat.tables();
    // Both lists are sorted, so only the set of tables is compared, not the order the catalog
    // gives.
    expected.sort();
    got.sort();
    EXPECT_EQ(got, expected);
    // SQLite keeps each CREATE statement as written, so each stored text must equal
    // createTableSql's for that table.
    for (const fixtures::Table& t : fixtures::stockSchema())
        EXPECT_EQ(
            cnn->scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = ?"), {t.name}).asString(),
            fixtures::createTableSql(t));

    // Branches in stored order, not in their numbers' order.
    EXPECT_EQ(column(cnn, QStringLiteral("SELECT الاسم FROM الفروع")),
              (QStringList{QStringLiteral("فرع الشمال"), QStringLiteral("الفرع الرئيسي")}));
    // A001 has no description, and A003 has no stock count.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM الاصناف WHERE الوصف IS NULL")).asLong(), 1);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM الاصناف WHERE كميه_الجرد IS NULL")).asLong(),
              1);
    // Null, zero and negative quantities count three sale lines.
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT count(*) FROM ف1_مبيعات WHERE الكميه IS NULL OR الكميه <= 0"))
            .asLong(),
        3);
    // Only Z999 is missing from the items.
    EXPECT_EQ(cnn->scalar(QStringLiteral(
                              "SELECT count(*) FROM ف1_مبيعات WHERE رقم_الصنف NOT IN (SELECT رقم_الصنف FROM "
                              "الاصناف)"))
                  .asLong(),
              1);
    // Both sales returns refer to invoice 101.
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT count(*) FROM ف_ارتجاع_مبيعات WHERE رقم_الفاتورة = 101")).asLong(),
        2);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT رقم_المورد FROM ف_ارتجاع_مشتروات")).asLong(),
              -fixtures::kSupplierNo);
    // Only voucher 3 is a cheque without a date.
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT count(*) FROM السندات WHERE شيك <> 0 AND تاريخ_الشيك1 IS NULL"))
            .asLong(),
        1);
    // Invoice 101 falls on the period's first day and 102 on its last; 103, a day later, is not
    // counted.
    EXPECT_EQ(
        cnn->scalar(
               QStringLiteral("SELECT count(*) FROM ف_مبيعات WHERE substr(تاريخ_الفاتوره1, 1, 10) IN (?, ?)"),
               {QString::fromLatin1(fixtures::kPeriodFrom), QString::fromLatin1(fixtures::kPeriodTo)})
            .asLong(),
        2);

    const QString empty = dir.file(QStringLiteral("empty.sqlite"));
    fixtures::writeEmptyBranchesStockFile(empty);
    // The schema is there, but there are no branches.
    EXPECT_EQ(jettest::openCopy(empty)->scalar(QStringLiteral("SELECT count(*) FROM الفروع")).asLong(), 0);
}

TEST(JetFixtures, TheAccountingFolders)
{
    testkit::TempDir withGeneral;
    fixtures::writeAccountingFolder(withGeneral.path());
    // Five files: OXVANT.MDB, the year file and the three other names writeAccountingFolder adds,
    // all in upper case.
    EXPECT_EQ(mdbFilesIn(withGeneral.path()),
              (QStringList{QStringLiteral("ACC2023.MDB"), QStringLiteral("DUVRIK0.MDB"),
                           QStringLiteral("DUVRIK1.MDB"), QStringLiteral("OXVANT.MDB"),
                           QStringLiteral("PLUXEN1.MDB")}));
    auto general = jettest::openCopy(generalFileIn(withGeneral.path()));
    EXPECT_EQ(column(general, QStringLiteral("SELECT الاسم FROM Branch")),
              (QStringList{QStringLiteral("فرع الشمال"), QStringLiteral("الفرع الرئيسي")}));

    testkit::TempDir without;
    fixtures::writeAccountingFolderWithoutGeneralFile(without.path());
    // With no general file in the folder, the result is an empty string, not a path.
    EXPECT_EQ(generalFileIn(without.path()), QString());
    auto year =
        jettest::openCopy(findFileNoCase(without.path(), QString::fromLatin1(fixtures::kYearFileName)));
    EXPECT_EQ(column(year, QStringLiteral("SELECT DISTINCT رقم_الفرع FROM Card GROUP BY رقم_الفرع")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // At least one account has no upper limit.
    EXPECT_EQ(year->scalar(QStringLiteral("SELECT count(*) FROM Card WHERE الحد_الاعلى IS NULL")).asLong() >
                  0,
              true);
    // An account whose parent lives in the other branch only.
    EXPECT_EQ(year->scalar(QStringLiteral(
                               "SELECT count(*) FROM Card c WHERE c.ffather <> '' AND NOT EXISTS (SELECT 1 "
                               "FROM Card p WHERE p.رقم_الحساب = c.ffather AND p.رقم_الفرع = c.رقم_الفرع)"))
                  .asLong(),
              1);
    // Account 999 is in the journal but not in the chart.
    EXPECT_EQ(
        year->scalar(QStringLiteral(
                         "SELECT count(*) FROM Gaid WHERE رقم_الحساب NOT IN (SELECT رقم_الحساب FROM Card)"))
            .asLong(),
        1);
    // In SQL '''' is a single apostrophe; entry 3's two lines have one in their description.
    EXPECT_EQ(
        year->scalar(QStringLiteral("SELECT count(*) FROM Gaid WHERE instr(البيان, '''') > 0")).asLong(), 2);
}

// Converts nwind's Order Details and checks that its stored CREATE text equals createTableSql for
// a Table declared with the same Jet types, so a fixture declares each column as a converted file
// does.
TEST(JetFixtures, FixturesAndConvertedFilesDeclareTheSameColumnsAlike)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    testkit::TempDir dir;
    const QString copy = dir.file(QStringLiteral("c.sqlite"));
    import::jet::JetConversion conv(nwind, copy, {QStringLiteral("Order Details")},
                                    jettest::options(QStringLiteral("CP1252")));
    // Any outcome but Complete stops the test, with the conversion's error text shown.
    ASSERT_EQ(conv.run(), import::jet::JetConversion::Outcome::Complete) << conv.errorText().toStdString();
    // The reader's table as a fixture would declare it, from the file's Jet types.
    const fixtures::Table asFixture{QStringLiteral("Order Details"),
                                    {{QStringLiteral("OrderID"), JetType::Long},
                                     {QStringLiteral("ProductID"), JetType::Long},
                                     {QStringLiteral("UnitPrice"), JetType::Money},
                                     {QStringLiteral("Quantity"), JetType::Int},
                                     {QStringLiteral("Discount"), JetType::Float}}};
    EXPECT_EQ(jettest::openCopy(copy)
                  ->scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'Order Details'"))
                  .asString(),
              fixtures::createTableSql(asFixture));
}

TEST(JetFixtures, BranchListsInStoredOrderOrAscendingNumbers)
{
    // Renders each branch as "text=number" so lists compare as strings.
    auto texts = [](const QList<OldBranch>& list) {
        QStringList out;
        for (const OldBranch& b : list)
            out << b.text + u'=' + b.number.toString();
        return out;
    };
    testkit::TempDir dir;
    const QString stock = dir.file(QStringLiteral("stock.sqlite"));
    fixtures::writeStockFile(stock);
    // The stock file's branches keep their stored order, 2 before 1.
    EXPECT_EQ(texts(stockFileBranches(*jettest::openCopy(stock))),
              (QStringList{QStringLiteral("فرع الشمال=2"), QStringLiteral("الفرع الرئيسي=1")}));
    const QString empty = dir.file(QStringLiteral("empty.sqlite"));
    fixtures::writeEmptyBranchesStockFile(empty);
    EXPECT_TRUE(stockFileBranches(*jettest::openCopy(empty)).isEmpty());

    testkit::TempDir acc;
    fixtures::writeAccountingFolder(acc.path());
    EXPECT_EQ(texts(generalFileBranches(*jettest::openCopy(generalFileIn(acc.path())))),
              (QStringList{QStringLiteral("فرع الشمال=2"), QStringLiteral("الفرع الرئيسي=1")}));
    const QString year = findFileNoCase(acc.path(), QString::fromLatin1(fixtures::kYearFileName));
    // Branches from the year file carry their number as their text and come in ascending order.
    EXPECT_EQ(texts(yearFileBranches(*jettest::openCopy(year))), (QStringList{"1=1", "2=2"}));
    // The number is a Long variant, not text.
    EXPECT_EQ(yearFileBranches(*jettest::openCopy(year)).first().number.type(),
              platform::Variant::Type::Long);
}
