// The options dialog's rules without its window: settings readings, the company row's columns,
// printer and background lists, page margins and the due-date terms' records.
#include "platform/core/error.h"
#include "platform/data/recordset.h"
#include "platform/store/settings_store.h"
#include "platform/sys/printers.h"
#include "tools/options/due_date_model.h"
#include "tools/options/options_model.h"
#include "tools_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>

namespace {

using namespace tools::options;
using platform::Variant;
using toolstest::ToolsTest;

// Integer falls back to the default for "abc" and "" and trims " 7 " to 7. ValNum drops the comma,
// so "1,5" gives 15, and gives 0, not the default 3, for "abc". Number reads the leading number
// and rounds it, so "2.6x" gives 3 and "1,5" stops at the comma and gives 1.
TEST(OptionsReadings, SettingsConvertOrFallBackToTheirDefault)
{
    struct Case
    {
        const char* stored;
        SettingRead how;
        int def;
        int expected;
    } cases[] = {
        {"1", SettingRead::Integer, 0, 1},   {"abc", SettingRead::Integer, 1, 1},
        {"", SettingRead::Integer, 1, 1},    {" 7 ", SettingRead::Integer, 0, 7},
        {"1,5", SettingRead::ValNum, 0, 15}, {"abc", SettingRead::ValNum, 3, 0},
        {"2.6x", SettingRead::Number, 0, 3}, {"1,5", SettingRead::Number, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readSetting(QString::fromUtf8(c.stored), c.how, c.def), c.expected) << c.stored;
    // A stored position is kept only from 0 to count - 1: with seven entries, 9 and -1 give the
    // default 0, and 6 is kept.
    EXPECT_EQ(readListPosition(QStringLiteral("9"), 7, 0), 0);
    EXPECT_EQ(readListPosition(QStringLiteral("-1"), 2, 0), 0);
    EXPECT_EQ(readListPosition(QStringLiteral("6"), 7, 0), 6);
}

TEST(OptionsReadings, BackupIntervalFollowsTheListPosition)
{
    // Positions 0 to 6 map to these intervals in days, one for each of the seven mode texts.
    const char* days[] = {"0", "1", "2", "3", "7", "15", "30"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(backupIntervalDays(i), QString::fromLatin1(days[i]));
    EXPECT_EQ(backupModeTexts().size(), 7);
}

// Each kind turns a stored value into the text the dialog shows, and the shown text back into a
// stored value. Written values are compared by their text. AutoGaidOpt is inverted: stored 1 shows
// "0", and shown "1" writes 2. CashrShowAsPrcnt maps 1 to "0", 0 to "1" and any other value to
// "-1", which writes back as 0.
TEST(OptionsReadings, ColumnsShowAndWriteAsTheirKind)
{
    using K = ColumnKind;
    struct Case
    {
        K kind;
        Variant stored;
        QString shown;
        Variant written;
    } cases[] = {
        {K::Text, Variant::null(), QString(), Variant(QString())},
        {K::YesNo, Variant(-1), QStringLiteral("1"), Variant(-1)},
        {K::YesNo, Variant(0), QStringLiteral("0"), Variant(0)},
        {K::YesNoNullNo, Variant::null(), QStringLiteral("0"), Variant(0)},
        {K::NonZeroUnlessNull, Variant(5), QStringLiteral("1"), Variant(-1)},
        {K::NonZeroUnlessNull, Variant::null(), QStringLiteral("0"), Variant(0)},
        {K::AutoGaidOpt, Variant(1), QStringLiteral("0"), Variant(1)},
        {K::AutoGaidOpt, Variant(0), QStringLiteral("1"), Variant(2)},
        {K::ValNumText, Variant(-1), QStringLiteral("-1"), Variant(-1.0)},
        {K::ComboId, Variant(4), QStringLiteral("4"), Variant(4)},
        {K::CheckState, Variant(1), QStringLiteral("1"), Variant(1)},
        {K::CheckStateNullZero, Variant::null(), QStringLiteral("0"), Variant(0)},
        {K::CashrShowAsPrcnt, Variant(1), QStringLiteral("0"), Variant(1)},
        {K::CashrShowAsPrcnt, Variant(0), QStringLiteral("1"), Variant(0)},
        {K::CashrShowAsPrcnt, Variant(5), QStringLiteral("-1"), Variant(0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(showColumn(c.kind, c.stored), c.shown) << int(c.kind);
        EXPECT_EQ(writeColumn(c.kind, c.shown).text(), c.written.text()) << int(c.kind);
    }
    // The comma is dropped, so "1,5" writes 15; text that is no number writes 0.
    EXPECT_EQ(writeColumn(K::ValNumText, QStringLiteral("1,5")).toDouble(), 15);
    EXPECT_EQ(writeColumn(K::ValNumText, QStringLiteral("abc")).toDouble(), 0);
    // A Long column takes the nearest whole number and refuses what it cannot hold.
    EXPECT_EQ(writeColumn(K::ValNumLong, QStringLiteral("1,5")).toLong(), 15);
    EXPECT_EQ(writeColumn(K::ValNumLong, QStringLiteral("3.5")).toLong(), 4);
    // 2147483648 and -2147483649 are one past either end of a 32-bit signed Long, and 1e300 and
    // 1e999 are far outside it. Each raises err::Overflow.
    for (const char* text : {"1e300", "2147483648", "-2147483649", "1e999"}) {
        try {
            writeColumn(K::ValNumLong, QString::fromLatin1(text));
            ADD_FAILURE() << text;
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), platform::err::Overflow) << text;
        }
    }
    EXPECT_THROW(writeColumn(K::ValNumText, QStringLiteral("1e999")), platform::Error);
    // The first typed number its column cannot hold, unless it is shown as it was loaded.
    const QSet<QString> all = {QStringLiteral("AutoGaidLines"), QStringLiteral("DueValue"), QStringLiteral("ReSale")};
    const QMap<QString, QString> typed = {{QStringLiteral("AutoGaidLines"), QStringLiteral("5")},
                                          {QStringLiteral("DueValue"), QStringLiteral("1e999")},
                                          {QStringLiteral("ReSale"), QStringLiteral("1e10")}};
    EXPECT_EQ(firstNumberOutOfRange(typed, all, {}), QStringLiteral("DueValue"));
    EXPECT_EQ(firstNumberOutOfRange(typed, all, {{QStringLiteral("DueValue"), QStringLiteral("1e999")}}),
              QStringLiteral("ReSale"));
    EXPECT_EQ(firstNumberOutOfRange(typed, {QStringLiteral("AutoGaidLines")}, {}), QString());
    // CheckState raises on a Null and on 3.
    EXPECT_THROW(showColumn(K::CheckState, Variant::null()), platform::Error);
    EXPECT_THROW(showColumn(K::CheckState, Variant(3)), platform::Error);
    // Both orders hold 36 columns, the count the round-trip test below loads.
    EXPECT_EQ(companyColumnsWriteOrder().size(), 36);
    EXPECT_EQ(companyColumnsLoadOrder().size(), 36);
}

class CompanyRowTest : public ToolsTest
{
protected:
    // Reads SysInfo through loadCompanyRow, collecting each shown text by column. loaded gets the
    // names of the columns read, and hadRow, when given, gets whether a row was there.
    QMap<QString, QString> load(QSet<QString>& loaded, bool* hadRow = nullptr)
    {
        platform::Recordset rs(cnn, QStringLiteral("SELECT * FROM SysInfo"));
        QMap<QString, QString> shown;
        const bool row = loadCompanyRow(
            rs, [&](const QString& c, const QString& v) { shown[c] = v; }, loaded);
        if (hadRow) *hadRow = row;
        return shown;
    }
    // Gives the option columns that may hold Null a value, since a Null option stops
    // loadCompanyRow, as the Null-option test below shows.
    void fillNulls()
    {
        cnn->execute(
            QStringLiteral("UPDATE SysInfo SET HideDisCol=0, NoSaleIfZero=0, FixPrices=0, FixInvSale=0, "
                           "CustmrMobile=0, CashrShowDscnt=0, CashrShowAsPrcnt=0, Stmnt30_60_90=0, "
                           "StmntShowUnPost=0, StmntWhile=0, CatgAdd=0, CatgDel=0, CatgEdit=0, "
                           "CatgAutoNo=0"));
    }
};

// All 36 columns load. Each is then given a new shown value and written, and loading again gives
// exactly those values back. Stored numbers differ where the kind maps them: AutoGaidOpt "1" is
// stored as 2, and HideDisCol "1" as -1.
TEST_F(CompanyRowTest, EveryColumnRoundTripsThroughLoadAndWrite)
{
    fillNulls();
    QSet<QString> loaded;
    QMap<QString, QString> shown = load(loaded);
    ASSERT_EQ(loaded.size(), 36);
    QMap<QString, QString> changed = {
        {"Name", "اسم"},         {"Address", "عنوان"},      {"Name_E", "New Co."},
        {"Address_E", "Street"}, {"Phone", "123"},          {"Fax", "456"},
        {"CalndrType", "1"},     {"CalndrAutoChange", "1"}, {"AutoCreateGaid", "1"},
        {"AutoDoneGaid", "1"},   {"AutoGaidOpt", "1"},      {"AutoGaidLines", "12"},
        {"AutoGaidType", "2"},   {"PrintHeader", "0"},      {"HideDisCol", "1"},
        {"AddHideCol", "1"},     {"NoSaleIfZero", "1"},     {"DueInv", "1"},
        {"DueValue", "5"},       {"ReSale", "-1"},          {"CatgAdd", "1"},
        {"CatgDel", "1"},        {"CatgEdit", "1"},         {"CatgAutoNo", "1"},
        {"Currency1A", "دينار"}, {"Currency1E", "Dinar"},   {"Currency2A", "فلس"},
        {"Currency2E", "Fils"},  {"FixPrices", "1"},        {"FixInvSale", "1"},
        {"CustmrMobile", "1"},   {"CashrShowDscnt", "1"},   {"CashrShowAsPrcnt", "1"},
        {"Stmnt30_60_90", "1"},  {"StmntShowUnPost", "1"},  {"StmntWhile", "1"},
    };
    ASSERT_EQ(changed.size(), 36);
    {
        platform::Recordset rs(cnn, QStringLiteral("SELECT * FROM SysInfo"));
        writeCompanyRow(rs, changed, loaded);
    }
    QSet<QString> again;
    EXPECT_EQ(load(again), changed);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM SysInfo")).toLong(), 1);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT AutoGaidOpt FROM SysInfo")).toLong(), 2);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT HideDisCol FROM SysInfo")).toLong(), -1);
}

TEST_F(CompanyRowTest, ANullOptionStopsTheLoadingAndOnlyLoadedColumnsAreWritten)
{
    // FixPrices Null, as in a file the maintenance program has not upgraded yet.
    cnn->execute(QStringLiteral("UPDATE SysInfo SET Name = 'x', FixInvSale = 1, FixPrices = NULL"));
    QSet<QString> loaded;
    QMap<QString, QString> shown;
    platform::Recordset rs(cnn, QStringLiteral("SELECT * FROM SysInfo"));
    // Loading runs in load order until the Null FixPrices raises: Currency2E, loaded before it, is
    // in loaded, and FixPrices is not.
    EXPECT_THROW(loadCompanyRow(
                     rs, [&](const QString& c, const QString& v) { shown[c] = v; }, loaded),
                 platform::Error);
    EXPECT_TRUE(loaded.contains(QStringLiteral("Currency2E")));
    EXPECT_FALSE(loaded.contains(QStringLiteral("FixPrices")));
    shown[QStringLiteral("Name")] = QStringLiteral("y");
    shown[QStringLiteral("FixInvSale")] = QStringLiteral("0"); // a design value, never loaded
    // Writing touches only loaded columns, so Name becomes y while FixInvSale stays 1.
    writeCompanyRow(rs, shown, loaded);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Name FROM SysInfo")).toString(), QStringLiteral("y"));
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT FixInvSale FROM SysInfo")).toLong(), 1);
}

TEST_F(CompanyRowTest, NoRowLoadsNothingAndWritingAddsExactlyOne)
{
    // With no row, loading shows nothing and reports hadRow false. Writing every column, text and
    // currency ones empty and the rest "0", adds one row, and the empty Currency1A reads back
    // empty.
    cnn->execute(QStringLiteral("DELETE FROM SysInfo"));
    QSet<QString> loaded;
    bool hadRow = true;
    EXPECT_TRUE(load(loaded, &hadRow).isEmpty());
    EXPECT_FALSE(hadRow);
    QSet<QString> all;
    QMap<QString, QString> shown;
    for (const ColumnSpec& c : companyColumnsWriteOrder()) {
        all.insert(c.column);
        shown[c.column] = c.kind == ColumnKind::Text || c.kind == ColumnKind::Currency ? QString() : "0";
    }
    shown[QStringLiteral("Name_E")] = QStringLiteral("Fresh");
    platform::Recordset rs(cnn, QStringLiteral("SELECT * FROM SysInfo"));
    writeCompanyRow(rs, shown, all);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM SysInfo")).toLong(), 1);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Currency1A FROM SysInfo")).toString(), QString());
}

// The entry list is the default entry followed by the installed printers, and each stored name
// selects its entry's index, so "B" gives 2. An empty, unknown or default-entry name selects 0.
TEST(OptionsPrinters, ListsSelectTheStoredPrinterOrEntryZero)
{
    const QString def = QStringLiteral("_الطابعة الإفتراضية_");
    {
        const QString stored[3] = {"", "", ""};
        PrinterChoice c = choosePrinters(def, {}, stored);
        EXPECT_EQ(c.entries, QStringList{def});
        EXPECT_EQ(c.selected[0], 0);
    }
    {
        const QStringList three = {"A", "B", "C"};
        const QString stored[3] = {"B", "Gone", def};
        PrinterChoice c = choosePrinters(def, three, stored);
        EXPECT_EQ(c.entries.size(), 4);
        EXPECT_EQ(c.selected[0], 2);
        EXPECT_EQ(c.selected[1], 0);
        EXPECT_EQ(c.selected[2], 0);
    }
    {
        // A later equal entry wins.
        const QString stored[3] = {"A", "A", "A"};
        // Entries are default, A, X, A, so "A" selects index 3.
        PrinterChoice c = choosePrinters(def, {"A", "X", "A"}, stored);
        EXPECT_EQ(c.selected[0], 3);
    }
}

TEST(OptionsPrinters, PortOfTheChosenEntry)
{
    auto fake = std::make_shared<platform::FakePrintSystem>(QStringList{"P1", "P2"}, QStringLiteral("P2"));
    fake->setPrinterPort(QStringLiteral("P1"), QStringLiteral("room 1"));
    fake->setPrinterPort(QStringLiteral("P2"), QStringLiteral("room 2"));
    platform::ScopedPrintSystem scope(fake);
    const QStringList installed = platform::printerNames();
    // Entry 0 is the default printer, P2, whose port is room 2. Entry n is installed[n - 1], so 1
    // gives P1's port, and an index past the list gives no value.
    EXPECT_EQ(printerPortFor(0, installed).value_or("?"), QStringLiteral("room 2"));
    EXPECT_EQ(printerPortFor(1, installed).value_or("?"), QStringLiteral("room 1"));
    EXPECT_FALSE(printerPortFor(5, installed).has_value());
}

TEST(OptionsBackground, PictureFilesAndTheStoredEntry)
{
    testkit::TempDir dir;
    for (const char* f : {"a.JPG", "b.bmp", "c.png"}) {
        QFile file(dir.path() + QLatin1Char('/') + QString::fromLatin1(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Only .jpg and .bmp files are listed, in any letter case, so c.png is left out.
    const QStringList files = backgroundFiles(dir.path());
    EXPECT_EQ(files, (QStringList{"a.JPG", "b.bmp"}));
    QStringList entries = {"_بدون_", "_عشوائي_"};
    entries += files;
    // The stored names _Random_ and _None_ select entries 1 and 0, as the listed entry texts do. A
    // file name selects its own index, a missing file falls back to 0, and a missing folder lists
    // nothing.
    EXPECT_EQ(backgroundSelection(entries, "_Random_"), 1);
    EXPECT_EQ(backgroundSelection(entries, "_None_"), 0);
    EXPECT_EQ(backgroundSelection(entries, "_عشوائي_"), 1);
    EXPECT_EQ(backgroundSelection(entries, "b.bmp"), 3);
    EXPECT_EQ(backgroundSelection(entries, "gone.jpg"), 0);
    EXPECT_TRUE(backgroundFiles(dir.path() + "/none").isEmpty());
}

class MarginsTest : public ToolsTest
{
};

TEST_F(MarginsTest, FreshDefaultsStoredShortestAndReadBack)
{
    tools::TallexTools t;
    handOver(t);
    OptionSettings s(tools::context());
    // With nothing stored, each suffix reads left 0.01, top and bottom 0.50, portrait and paper 0.
    for (const QString& k : MarginSuffixes) {
        PageSetup p = readPageSetup(s, k);
        EXPECT_EQ(p.left, "0.01");
        EXPECT_EQ(p.top, "0.50");
        EXPECT_EQ(p.bottom, "0.50");
        EXPECT_FALSE(p.landscape);
        EXPECT_EQ(p.paper, 0);
    }
    PageSetup p;
    p.left = "0.50";
    p.paper = 2;
    savePageSetup(s, "Inv", p);
    // Saving stores the shortest text, "0.5", while reading formats it back with two decimals.
    EXPECT_EQ(s.value("MarginLeft-Inv"), "0.5");
    EXPECT_EQ(s.value("PSize-Inv"), "2");
    EXPECT_EQ(readPageSetup(s, "Inv").left, "0.50");
    s.setValue("Orientation-Rpt", "2");
    s.setValue("PSize-Rpt", "7");
    // Orientation 2 reads as landscape, and a stored paper size of 7 reads back as 0.
    EXPECT_TRUE(readPageSetup(s, "Rpt").landscape);
    EXPECT_EQ(readPageSetup(s, "Rpt").paper, 0);
}

TEST(MarginChecks, TopThenLeftThenBottomAgainstTheFixedScale)
{
    // The second argument is checked first: 14.5 passes and 14.51 gives 0. Then the first: 10.5
    // passes and 11 gives 1. Then the third: 15 gives 2. -1 means all fit, and negative values are
    // not refused.
    EXPECT_EQ(firstMarginOutOfRange(0, 14.5, 0), -1);
    EXPECT_EQ(firstMarginOutOfRange(0, 14.51, 0), 0);
    EXPECT_EQ(firstMarginOutOfRange(11, 15, 15), 0);
    EXPECT_EQ(firstMarginOutOfRange(11, 1, 15), 1);
    EXPECT_EQ(firstMarginOutOfRange(1, 1, 15), 2);
    EXPECT_EQ(firstMarginOutOfRange(10.5, 0, 0), -1);
    EXPECT_EQ(firstMarginOutOfRange(-3, -1, 0), -1);
}

class DueDateRecordsTest : public ToolsTest
{
};

// Walks one DueDate table through its states: Empty with position 0, Entry while adding or
// editing, and Browse after a save. Positions count from 1, and rows are ordered by days.
TEST_F(DueDateRecordsTest, StatesSavingRefusalsAndOrder)
{
    cnn->execute(QStringLiteral("DELETE FROM DueDate"));
    DueDateRecords r(cnn);
    EXPECT_EQ(r.state(), DueDateRecords::State::Empty);
    EXPECT_EQ(r.position(), 0);

    r.beginAdd();
    // An empty name is refused and the add stays open.
    EXPECT_EQ(r.save("", "", "0"), DueDateRecords::SaveResult::NameMissing);
    EXPECT_EQ(r.state(), DueDateRecords::State::Entry);
    // The days text is read with its comma dropped, so "1,000" is stored as 1000.
    EXPECT_EQ(r.save("شهر", "Month", "1,000"), DueDateRecords::SaveResult::Saved);
    EXPECT_EQ(r.state(), DueDateRecords::State::Browse);
    EXPECT_EQ(r.days(), "1000");

    r.beginAdd();
    // Only the Arabic name is compared, so the same name with another English name is refused. The
    // add stays open for the next try, where "abc" days read as 0.
    EXPECT_EQ(r.save("شهر", "Other", "5"), DueDateRecords::SaveResult::NameExists);
    EXPECT_EQ(r.save("O'Neil", "Month", "abc"), DueDateRecords::SaveResult::Saved);
    EXPECT_EQ(r.aName(), "O'Neil");
    EXPECT_EQ(r.days(), "0");
    EXPECT_EQ(r.position(), 1); // 0 days sorts first
    EXPECT_EQ(r.count(), 2);

    // Keeping the row's own name is accepted; taking the other's is not.
    r.beginEdit();
    EXPECT_EQ(r.save("O'Neil", "Month", "40"), DueDateRecords::SaveResult::Saved);
    EXPECT_EQ(r.position(), 1);
    r.beginEdit();
    EXPECT_EQ(r.save("شهر", "x", "40"), DueDateRecords::SaveResult::NameExists);
    r.cancel();
    EXPECT_EQ(r.aName(), "O'Neil");

    // Moving: Next on the last row is silent, Previous on the first reports the beep.
    r.last();
    // next on the last of two rows leaves the position at 2.
    r.next();
    EXPECT_EQ(r.position(), 2);
    r.first();
    EXPECT_FALSE(r.previous());
    EXPECT_EQ(r.position(), 1);

    // Undo writes nothing.
    r.beginAdd();
    r.cancel();
    EXPECT_EQ(r.count(), 2);

    // Removing both rows empties the table and returns to Empty.
    r.removeCurrent();
    r.removeCurrent();
    EXPECT_EQ(r.state(), DueDateRecords::State::Empty);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM DueDate")).toLong(), 0);
}

} // namespace

namespace {

// Run as a second process by the test below: adds one term to the file it is given.
TEST(DueDateAgent, AddsOneTerm)
{
    // Without the variable this test is skipped, so an ordinary run never adds the row.
    const QString file = qEnvironmentVariable("TALLEX_DUEDATE_AGENT_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "run by TwoProcessesAddingOneNameLeaveOneRow";
    auto cnn = platform::Connection::open(file);
    DueDateRecords r(cnn);
    r.beginAdd();
    const auto result = r.save(QStringLiteral("مشترك"), QStringLiteral("Shared"), QStringLiteral("1"));
    // The result number goes to standard output, where the parent test reads it.
    std::printf("RESULT %d\n", int(result));
}

// Two copies of this test program run the agent test at once against the company file, each adding
// the same Arabic name. One must save and the other must be told the name exists, leaving one row.
TEST_F(DueDateRecordsTest, TwoProcessesAddingOneNameLeaveOneRow)
{
    QList<QProcess*> agents;
    for (int i = 0; i < 2; ++i) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TALLEX_DUEDATE_AGENT_FILE"), company->path());
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=DueDateAgent.AddsOneTerm")});
        agents.append(p);
    }
    QStringList results;
    for (QProcess* p : agents) {
        // Each agent gets up to 60 seconds.
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        const qsizetype at = out.indexOf(QStringLiteral("RESULT "));
        // The one character after "RESULT " is the result number. An agent that printed nothing
        // adds no entry, and the comparison below then fails.
        if (at >= 0) results.append(out.mid(at + 7, 1));
        delete p;
    }
    results.sort();
    EXPECT_EQ(results, (QStringList{"0", "2"})); // one Saved, one NameExists
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM DueDate WHERE AName = ?"), {QStringLiteral("مشترك")})
            .toLong(),
        1);
}

} // namespace
