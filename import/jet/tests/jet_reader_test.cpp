// TallexJetReader on the genuine Jet files, started and watched by JetConversion.
#include "import/jet/jet_conversion.h"
#include "import/jet/jet_schema.h"
#include "jet_test_support.h"
#include "platform/data/catalog.h"
#include <QProcess>
#include <QRegularExpression>
#include <utility>

using import::jet::JetConversion;
using import::jet::JetType;

namespace {

// Converts source into folder/"copy.sqlite"; answers the copy's path, "" on failure (with why).
QString convert(const testkit::TempDir& dir, const QString& source, const QStringList& tables,
                const QString& codePage, QString* why = nullptr)
{
    // Every call writes to the same file name in dir, so a second conversion into one folder aims
    // at the first one's copy.
    const QString copy = dir.file(QStringLiteral("copy.sqlite"));
    // An empty table list converts every table of the source, as the first test shows with nwind's
    // nine tables; the options name the reader program and the code page the source's text is
    // decoded with.
    JetConversion c(source, copy, tables, jettest::options(codePage));
    const auto outcome = c.run();
    // The error text is taken whatever the outcome, so a failing test can print why next to its
    // assertion.
    if (why) *why = c.errorText();
    // Only a complete run counts as success; every other outcome answers an empty path, which the
    // callers' ASSERT_FALSE(copy.isEmpty()) turns into a failure.
    return outcome == JetConversion::Outcome::Complete ? copy : QString();
}

qint64 count(const std::shared_ptr<platform::Connection>& cnn, const QString& table)
{
    // The name is quoted because the genuine tables include a space ("Order Details") and
    // non-ASCII letters, which would not parse as bare identifiers.
    return cnn->scalar(QStringLiteral("SELECT count(*) FROM ") + platform::Catalog::quoteIdentifier(table))
        .asLong();
}

} // namespace

// Converts every table of nwind.mdb with the Western code page and checks names, row counts,
// declared types and the shape of each kind of value against what the genuine file holds.
TEST(JetReader, WesternFileConvertsEveryTableWithItsRowsAndMappedTypes)
{
    // Defines nwind as the file's path and skips the test when the shared test data is absent from
    // the checkout.
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    testkit::TempDir dir;
    QString why;
    const QString copy = convert(dir, nwind, {}, QStringLiteral("CP1252"), &why);
    ASSERT_FALSE(copy.isEmpty()) << why.toStdString();
    auto cnn = jettest::openCopy(copy);
    platform::Catalog cat(cnn);
    QStringList tables = cat.tables();
    // Sorted because only the set of names is compared, not the catalog's order; the umlauted name
    // shows the table names were decoded with CP1252.
    tables.sort();
    EXPECT_EQ(tables, (QStringList{"Categories", "Customers", "Employees", "Order Details", "Orders",
                                   "Products", "Shippers", "Suppliers", QStringLiteral("Umsätze")}));
    // Counts the genuine file is known to hold; a short count would mean rows were dropped in
    // copying.
    EXPECT_EQ(count(cnn, QStringLiteral("Customers")), 91);
    EXPECT_EQ(count(cnn, QStringLiteral("Orders")), 830);
    EXPECT_EQ(count(cnn, QStringLiteral("Order Details")), 2155);
    EXPECT_EQ(count(cnn, QStringLiteral("Umsätze")), 830);

    // One column of each Jet type the file holds, with the declaration the mapping gives it.
    const struct
    {
        const char* table;
        const char* column;
        JetType type;
        int size;
    } typed[] = {
        {"Order Details", "OrderID", JetType::Long, 0},    {"Order Details", "Quantity", JetType::Int, 0},
        {"Order Details", "UnitPrice", JetType::Money, 0}, {"Order Details", "Discount", JetType::Float, 0},
        {"Orders", "OrderDate", JetType::DateTime, 0},     {"Customers", "CustomerID", JetType::Text, 5},
        {"Customers", "CompanyName", JetType::Text, 40},   {"Categories", "Description", JetType::Memo, 0},
        {"Categories", "Picture", JetType::Ole, 0},        {"Products", "Discontinued", JetType::Bool, 0},
    };
    // Each column is checked twice: the catalog's declared type against declaredTypeFor, and the
    // stored CREATE text against columnSqlFor, so both the type name and the whole column
    // declaration must come from the reader's mapping.
    for (const auto& t : typed) {
        const auto col = cat.column(QString::fromUtf8(t.table), QString::fromUtf8(t.column));
        ASSERT_TRUE(col.has_value()) << t.table << "." << t.column;
        EXPECT_EQ(col->declaredType, import::jet::declaredTypeFor(t.type, t.size))
            << t.table << "." << t.column;
        // sqlite_schema keeps the CREATE TABLE statement as written, which is why a substring test
        // on it can find the column's SQL.
        const QString sql = cnn->scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = ?"),
                                        {QString::fromUtf8(t.table)})
                                .asString();
        EXPECT_TRUE(sql.contains(import::jet::columnSqlFor(QString::fromUtf8(t.column), t.type, t.size)))
            << t.table << "." << t.column;
    }

    // Western text decoded with its code page, in names and values.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Customers WHERE Address LIKE ?"),
                          {QStringLiteral("%Bolívar%")})
                  .asLong(),
              1);
    // Money exact at four decimals.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT printf('%.4f', Freight) FROM Orders WHERE OrderID = 10248"))
                  .asString(),
              QStringLiteral("32.3800"));
    // A Freight value with more than four decimals would leave a remainder above 1e-6 once scaled
    // by 10000; zero such rows means every money value landed on an exact ten-thousandth.
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT count(*) FROM Orders WHERE abs(Freight * 10000 - round(Freight * "
                                   "10000)) > 1e-6"))
            .asLong(),
        0);
    // The sum catches drift that single values hide, since small errors would add up across the
    // 830 orders.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT printf('%.4f', sum(Freight)) FROM Orders")).asString(),
              QStringLiteral("64942.6900"));
    // Every date has a four-digit year and a time; Null stays Null and is not an empty text.
    const QString dateShape =
        QStringLiteral("[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
    // %1 takes the column name; NULL rows are left out of the GLOB test, so only stored dates must
    // have the "yyyy-mm-dd hh:mm:ss" shape.
    for (const char* c : {"OrderDate", "RequiredDate", "ShippedDate"})
        EXPECT_EQ(
            cnn->scalar(QStringLiteral("SELECT count(*) FROM Orders WHERE %1 IS NOT NULL AND NOT %1 GLOB ?")
                            .arg(QString::fromLatin1(c)),
                        {dateShape})
                .asLong(),
            0)
            << c;
    // A date without a time of day still carries the time part 00:00:00.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT OrderDate FROM Orders WHERE OrderID = 10248")).asString(),
              QStringLiteral("1994-08-04 00:00:00"));
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT BirthDate FROM Employees WHERE EmployeeID = 1")).asString(),
              QStringLiteral("1948-12-08 00:00:00"));
    // Nulls are counted directly, and the empty-text count below must be zero, so the reader did
    // not turn Null into "".
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Orders WHERE ShippedDate IS NULL")).asLong(),
              21);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Customers WHERE Region IS NULL")).asLong(),
              60);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Customers WHERE Region = ''")).asLong(), 0);
    // Yes/No as -1 and 0; OLE and memo whole.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Products WHERE Discontinued = -1")).asLong(),
              8);
    // No value other than -1 and 0 may appear in the Yes/No column.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Products WHERE Discontinued NOT IN (-1, 0)"))
                  .asLong(),
              0);
    // Pictures over 10000 bytes show OLE values are copied whole rather than cut at some short
    // limit.
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT count(*) FROM Categories WHERE length(Picture) > 10000")).asLong(),
        8);
    // A note longer than 250 characters shows memo text is not cut to a short text's length.
    EXPECT_GT(cnn->scalar(QStringLiteral("SELECT max(length(Notes)) FROM Employees")).asLong(), 250);
}

// Converts the same file with CP1256 instead, so the same bytes decode to other letters; the test
// passes only if the chosen code page is applied to table names as well as to values.
TEST(JetReader, TheCodePageReachesNamesAndValues)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    testkit::TempDir dir;
    QString why;
    // The byte that is "í" in 1252 is "ي" in 1256, "ä" is "ن".
    const QString copy = convert(dir, nwind, {QStringLiteral("Customers"), QStringLiteral("Umsنtze")},
                                 QStringLiteral("CP1256"), &why);
    ASSERT_FALSE(copy.isEmpty()) << why.toStdString();
    auto cnn = jettest::openCopy(copy);
    EXPECT_TRUE(platform::Catalog(cnn).hasTable(QStringLiteral("Umsنtze")));
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Customers WHERE Address LIKE ?"),
                          {QStringLiteral("%Bolيvar%")})
                  .asLong(),
              1);
    // The CP1252 spelling finding nothing shows the decoding really changed and is not fixed to
    // one page.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Customers WHERE Address LIKE ?"),
                          {QStringLiteral("%Bolívar%")})
                  .asLong(),
              0);
}

// Reads a Jet 4 file's DateTest table and compares every field of its six rows as exact text.
TEST(JetReader, Jet4DatesAndTextsAreExact)
{
    JET_GENUINE_OR_SKIP(dates, "DateTestDatabase.mdb");
    testkit::TempDir dir;
    QString why;
    const QString copy = convert(dir, dates, {QStringLiteral("DateTest")}, QStringLiteral("CP1256"), &why);
    ASSERT_FALSE(copy.isEmpty()) << why.toStdString();
    auto cnn = jettest::openCopy(copy);
    // Stored day counts (whole days, no time of day), worked out by hand from 30 December 1899:
    //   44532 = 2021-12-02; 2958101 = 9999-01-01 (2958465 is 9999-12-31, 364 days earlier);
    //   -728 = 1898-01-01 (365 + 363 days before day 0); -363 = 1899-01-01; 2 = 1900-01-01;
    //   -463126 = 0632-01-01, -462760 = 0633-01-01 (632 is a leap year), -462395 = 0634-01-01.
    const struct
    {
        int id;
        const char* dateTime;
        const char* date;
        const char* time;
        const char* longText;
        const char* shortText;
    } rows[] = {
        {1, "2021-12-02 00:00:00", "2021-12-02 00:00:00", "2021-12-02 00:00:00", "Hello", "Hello"},
        {2, "9999-01-01 00:00:00", "9999-01-01 00:00:00", "9999-01-01 00:00:00", "Year 9999", "Year 1999"},
        {3, "1898-01-01 00:00:00", "1899-01-01 00:00:00", "1900-01-01 00:00:00", "Pre-1900 years",
         "Pre-1900 years"},
        {4, "0632-01-01 00:00:00", "0633-01-01 00:00:00", "0634-01-01 00:00:00", "Pre-1000 years",
         "Pre-1000 years"},
        {5, "2021-12-02 00:00:00", "2021-12-02 00:00:00", "2021-12-02 00:00:00",
         "Escaped new line \\r\\n in field", "Escaped new line \\r\\n in field"},
        {6, "2021-12-02 00:00:00", "2021-12-02 00:00:00", "2021-12-02 00:00:00", "New line\r\nin field",
         "No new line"},
    };
    // The count must equal the expected rows, so no row is missing or extra.
    EXPECT_EQ(count(cnn, QStringLiteral("DateTest")), int(std::size(rows)));
    for (const auto& r : rows) {
        // A fresh statement per row, bound to the row's IDCol, reads the five columns in the
        // listed order.
        platform::Statement st = cnn->prepare(QStringLiteral(
            "SELECT DateTimeCol, DateCol, TimeCol, LongTextCol, ShortTextCol FROM DateTest WHERE IDCol = ?"));
        st.bind(1, int64_t(r.id));
        // ASSERT rather than EXPECT: without a row the column reads below would have nothing to
        // read.
        ASSERT_TRUE(st.step()) << r.id;
        EXPECT_EQ(st.column(0).asString(), QString::fromUtf8(r.dateTime)) << r.id;
        EXPECT_EQ(st.column(1).asString(), QString::fromUtf8(r.date)) << r.id;
        EXPECT_EQ(st.column(2).asString(), QString::fromUtf8(r.time)) << r.id;
        // Row 5's backslashes stay literal text and row 6's carriage return and line feed stay
        // inside the value, so text is neither escaped nor unescaped on the way.
        EXPECT_EQ(st.column(3).asString(), QString::fromUtf8(r.longText)) << r.id;
        EXPECT_EQ(st.column(4).asString(), QString::fromUtf8(r.shortText)) << r.id;
    }
    // Jet 4 gives text sizes in bytes: the short text column holds 255 characters.
    EXPECT_EQ(platform::Catalog(cnn)
                  .column(QStringLiteral("DateTest"), QStringLiteral("ShortTextCol"))
                  ->declaredType,
              QStringLiteral("VARCHAR(255)"));
}

// Runs the reader program directly, without JetConversion: its arguments are the source, the work
// copy and the tables, its progress goes to standard output and its failures to standard error
// with a non-zero exit.
TEST(JetReader, TheProgramIsAToolOfItsOwn)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    testkit::TempDir dir;
    const QString copy = dir.file(QStringLiteral("shippers.sqlite"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The code page reaches the program through this environment variable; the environment stays
    // set on p for the later runs.
    env.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP1252"));
    p.setProcessEnvironment(env);
    p.start(jettest::reader(), {nwind, copy, QStringLiteral("Shippers")});
    // 60 seconds is a limit on the wait, not an expected duration; a timeout fails the test at
    // once.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Empty lines are dropped so a trailing newline adds no empty entry; the first field of the
    // Shippers lines goes from 0 to 3, the row count checked below, before "done" ends the run.
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(out, (QStringList{QStringLiteral("0\t3\tShippers"), QStringLiteral("3\t3\tShippers"),
                                QStringLiteral("done")}));
    EXPECT_EQ(count(jettest::openCopy(copy), QStringLiteral("Shippers")), 3);

    // A missing table: named on standard error, a non-zero exit, and no work copy.
    const QString other = dir.file(QStringLiteral("missing.sqlite"));
    // The second table is one nwind.mdb does not have; asking for it alongside Shippers must fail
    // the whole run.
    p.start(jettest::reader(), {nwind, other, QStringLiteral("Shippers"), QStringLiteral("الفروع")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("الفروع")));
    // Only the first run's copy remains: the failed run left neither missing.sqlite nor any
    // half-written file in dir.
    EXPECT_EQ(jettest::entries(dir.path()), QStringList{QStringLiteral("shippers.sqlite")});

    // Without its arguments it says how it is used.
    p.start(jettest::reader(), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    // The usage message is searched for as bytes in standard error.
    EXPECT_TRUE(p.readAllStandardError().contains("usage"));
}

// Damages the table list of copies of nwind.mdb and expects the reader to report a damaged file,
// not a file with no tables.
TEST(JetReader, AFileWhoseTableListCannotBeReadIsDamagedNotEmpty)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    testkit::TempDir dir;
    // Every page of the list zeroed, and only its last: a list with rows missing is no list.
    const QString zeroed = dir.file(QStringLiteral("zeroed.mdb")), partly = dir.file(QStringLiteral("partly.mdb"));
    for (const QString& source : {zeroed, partly}) {
        ASSERT_TRUE(QFile::copy(nwind, source));
        // The copies are made writable by their owner so zeroCatalogRows can open them read-write
        // whatever permissions they took from the source.
        QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // More than one page must be zeroed, or the two copies would be damaged alike and the partial
    // case would test nothing new.
    ASSERT_GT(jettest::zeroCatalogRows(zeroed), 1);
    // Exactly one page, the last of the list, is zeroed in the partial copy.
    ASSERT_EQ(jettest::zeroCatalogRows(partly, true), 1);
    // A separate output folder, so its entries check sees only what the reader wrote and not the
    // damaged sources.
    testkit::TempDir out;
    // Three runs: the fully zeroed list with all tables and with one named table, and the partly
    // zeroed list with all tables.
    for (const auto& [source, tables] : {std::pair{zeroed, QStringList()},
                                         std::pair{zeroed, QStringList{QStringLiteral("Shippers")}},
                                         std::pair{partly, QStringList()}}) {
        SCOPED_TRACE((source + u' ' + tables.join(u' ')).toStdString());
        QProcess p;
        p.start(jettest::reader(), QStringList{source, out.file(QStringLiteral("copy.sqlite"))} + tables);
        ASSERT_TRUE(p.waitForFinished(60000));
        // A normal exit shows the reader ended on its own rather than crashing, so its exit code
        // is meaningful.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // The dedicated exit code lets the caller tell damage apart from other failures.
        EXPECT_EQ(p.exitCode(), JetConversion::kDamagedExitCode);
        EXPECT_TRUE(p.readAllStandardError().contains("damaged"));
        EXPECT_FALSE(p.readAllStandardOutput().contains("done"));
        // Nothing may be left in out: no copy and no partial file.
        EXPECT_EQ(jettest::entries(out.path()), QStringList());
    }
    // The untouched file still converts: the check does not refuse a sound one.
    QString why;
    // The sound file still converts into dir, so the damage check does not reject a genuine table
    // list.
    EXPECT_FALSE(convert(dir, nwind, {QStringLiteral("Shippers")}, QStringLiteral("CP1252"), &why).isEmpty())
        << why.toStdString();
}
