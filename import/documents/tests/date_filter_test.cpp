// The period dialog and the date filter on a fresh work copy of the older stock file.
#include "import/documents/FrmFilter.h"
#include "import/documents/date_filter.h"
#include "import/jet/old_file_handler.h"
#include "import/jet/tests/jet_fixtures.h"
#include "import/jet/tests/jet_test_support.h"
#include "import/tests/import_fixture.h"

#include "controls/dates/txtDate.h"
#include "platform/core/error.h"
#include "platform/ui/controls.h"

#include <QDir>
#include <QImage>
#include <QRectF>

using import::documents::FrmFilter;
using import::jet::OldFileHandler;
namespace fx = import::jet::fixtures;
namespace ui = platform::ui;
namespace docs = import::documents;

namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

const platform::Variant N = platform::Variant::null();

using jettest::copyReader;

// The stock fixture with documents around January 2024 in branch 1 (the second entry of the old
// branch list) and documents of branch 2 (the first entry) far outside that month.
void writeOldFile(const QString& path)
{
    fx::writeStockFile(path);
    auto cnn = platform::Connection::open(path);
    auto add = [&](const char* table, const QList<platform::Variant>& values) {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        cnn->execute(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                         .arg(platform::Catalog::quoteIdentifier(s(table)), marks.join(u',')),
                     platform::Params(values.begin(), values.end()));
    };
    // Branch 1: the month's last day late in the afternoon, the day after the month, and a voucher
    // on the month's first day with a time of day.
    add("ف_مبيعات",
        {1, 104, 0, s("نقدي"), -1, 1.0, 0.0, 1.0, N, "2024-01-31 15:30:00", "2024-01-31 15:30:00"});
    add("ف_مبيعات",
        {1, 105, 0, s("نقدي"), -1, 1.0, 0.0, 1.0, N, "2024-02-01 00:00:00", "2024-02-01 00:00:00"});
    add("ف_مشتروات",
        {1, 202, 5, s("شركة التوريد"), 0, 9.0, 0.0, 9.0, "", "2024-01-31 00:00:00", "2024-01-31 00:00:00"});
    add("السندات", {1, 5, "2024-01-01 10:00:00", 1, 0, s("عميل"), 12, s("مؤسسة النور"), 5.0, 0, N, "", ""});
    add("السندات", {1, 6, "2023-12-31 23:59:59", 1, 0, s("عميل"), 12, s("مؤسسة النور"), 6.0, 0, N, "", ""});
    // Branch 2: out of the month on both sides.
    add("ف_مبيعات",
        {2, 901, 0, s("نقدي"), -1, 1.0, 0.0, 1.0, N, "2022-05-05 00:00:00", "2022-05-05 00:00:00"});
    add("ف_مشتروات",
        {2, 902, 5, s("شركة التوريد"), 0, 9.0, 0.0, 9.0, "", "2025-03-01 00:00:00", "2025-03-01 00:00:00"});
    add("السندات", {2, 9, "2025-01-01 00:00:00", 0, 0, s("عميل"), 7, s("محلات الأمل"), 5.0, 0, N, "", ""});
}

QList<qint64> numbers(platform::Connection& cnn, const char* table, const char* column, int branch)
{
    QList<qint64> out;
    platform::Statement st(cnn.shared_from_this(),
                           QStringLiteral("SELECT %2 FROM %1 WHERE \"رقم_الفرع\" = ? ORDER BY %2")
                               .arg(platform::Catalog::quoteIdentifier(s(table)),
                                    platform::Catalog::quoteIdentifier(s(column))));
    st.bind(1, int64_t(branch));
    while (st.step())
        out << st.column(0).toLong();
    return out;
}

struct Numbers
{
    QList<qint64> sales, purchases, vouchers;
    bool operator==(const Numbers&) const = default;
};

Numbers documents(platform::Connection& cnn, int branch)
{
    return {numbers(cnn, "ف_مبيعات", "رقم_الفاتورة", branch),
            numbers(cnn, "ف_مشتروات", "رقم_الفاتورة", branch), numbers(cnn, "السندات", "رقم_السند", branch)};
}

void PrintTo(const Numbers& n, std::ostream* os)
{
    auto list = [](const QList<qint64>& l) {
        QStringList t;
        for (qint64 v : l)
            t << QString::number(v);
        return t.join(u',').toStdString();
    };
    *os << "sales {" << list(n.sales) << "} purchases {" << list(n.purchases) << "} vouchers {"
        << list(n.vouchers) << "}";
}

qint64 rows(platform::Connection& cnn, const char* table)
{
    return cnn
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(platform::Catalog::quoteIdentifier(s(table))))
        .toLong();
}

class DateFilterTest : public importtest::ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        oldFile = product.file(QStringLiteral("TALLEX001.MDB"));
        writeOldFile(oldFile);
        before = jettest::sha256(oldFile);
        OldFileHandler::Hooks h;
        h.translate = [](const QString& t) { return t; };
        h.branchChosen = [this](int i) { chosen << i; };
        handler = std::make_unique<OldFileHandler>(OldFileHandler::Edition::Stock, h, product.path());
        handler->conversionOptions().program = copyReader(tools);
        handler->cmdOpenOldDbClick();
        ASSERT_TRUE(handler->isOpen());
    }
    void TearDown() override
    {
        handler.reset();
        EXPECT_EQ(jettest::sha256(oldFile), before);
        ImportTest::TearDown();
    }
    platform::Connection& copy() { return *handler->oldDb(); }
    // The entry of the old branch list that holds a branch number.
    int entryOf(int number) const
    {
        const auto& b = handler->state().branches;
        for (int i = 0; i < b.size(); ++i)
            if (b[i].number.toLong() == number) return i;
        return -1;
    }

    testkit::TempDir product, tools;
    QString oldFile;
    QByteArray before;
    QList<int> chosen;
    std::unique_ptr<OldFileHandler> handler;
};

} // namespace

TEST(FilterDayText, BoxValuesBecomeDayTexts)
{
    const struct
    {
        const char* value;
        const char* day;
    } cases[] = {{"", ""},
                 {"2024/01/01", "2024-01-01"},
                 {"2024/1/5", "2024-01-05"},
                 {" 2024/12/31 ", "2024-12-31"},
                 {"2024-02-29", "2024-02-29"}};
    for (const auto& c : cases)
        EXPECT_EQ(docs::filterDayText(QString::fromLatin1(c.value)), QString::fromLatin1(c.day)) << c.value;
    for (const char* bad : {"2023/02/29", "2024/13/01", "yesterday", "2024/01/01' OR '1'='1"})
        EXPECT_EQ(testkit::errorOf([&] { docs::filterDayText(QString::fromLatin1(bad)); }),
                  platform::err::TypeMismatch)
            << bad;
}

TEST_F(DateFilterTest, PeriodKeepsDocumentsOnBothBoundsOfTheChosenBranchOnly)
{
    const int branch1 = entryOf(1);
    ASSERT_EQ(branch1, 1); // not the first entry: the reopen alone would choose branch 2
    const Numbers branch2Before = documents(copy(), 2);
    const qint64 saleReturns = rows(copy(), "ف_ارتجاع_مبيعات");
    const qint64 buyReturns = rows(copy(), "ف_ارتجاع_مشتروات");
    const QString path = handler->workCopyPath();

    const docs::DateFilterOutcome out =
        docs::applyDateFilter(*handler, 1, QStringLiteral("2024/01/01"), QStringLiteral("2024/01/31"));
    ASSERT_TRUE(out.reopened);
    EXPECT_EQ(out.chosenBranch, branch1);
    EXPECT_EQ(handler->workCopyPath(), path);
    // Sales 101, 102, 105, purchase 201, vouchers 1 to 4 and 6 go; the bounds' documents stay,
    // whatever their time of day.
    EXPECT_EQ(out.deleted, 9);
    EXPECT_EQ(documents(copy(), 1), (Numbers{{103, 104}, {202}, {5}}));
    EXPECT_EQ(documents(copy(), 2), branch2Before);
    // Returns go with their invoices at import time, never by the filter.
    EXPECT_EQ(rows(copy(), "ف_ارتجاع_مبيعات"), saleReturns);
    EXPECT_EQ(rows(copy(), "ف_ارتجاع_مشتروات"), buyReturns);
}

TEST_F(DateFilterTest, OneSidedPeriodsAndAFreshCopyEachTime)
{
    // The from side alone, then the to side alone: each run starts from a fresh copy.
    auto out = docs::applyDateFilter(*handler, 1, QStringLiteral("2024/01/01"), QString());
    EXPECT_EQ(documents(copy(), 1), (Numbers{{103, 104, 105}, {202}, {5}}));
    out = docs::applyDateFilter(*handler, 1, QString(), QStringLiteral("2023/12/31"));
    EXPECT_EQ(documents(copy(), 1), (Numbers{{101, 102}, {201}, {1, 2, 3, 4, 6}}));
    EXPECT_EQ(out.chosenBranch, entryOf(1));

    // The first entry chosen works as well.
    out = docs::applyDateFilter(*handler, 2, QStringLiteral("2023/01/01"), QStringLiteral("2024/12/31"));
    EXPECT_EQ(out.chosenBranch, entryOf(2));
    EXPECT_EQ(documents(copy(), 2), (Numbers{{}, {}, {}}));
    EXPECT_EQ(documents(copy(), 1).sales, (QList<qint64>{101, 102, 103, 104, 105}));
}

TEST_F(DateFilterTest, BothBoxesEmptyGiveAFreshCopyAndABadDateChangesNothing)
{
    // What an import took over is gone from the copy; the filter brings every record back.
    copy().execute(QStringLiteral("DELETE FROM \"ف_مبيعات\""));
    copy().execute(QStringLiteral("DELETE FROM \"الاصناف\""));
    const auto out = docs::applyDateFilter(*handler, 1, QString(), QString());
    EXPECT_TRUE(out.reopened);
    EXPECT_EQ(out.deleted, 0);
    EXPECT_EQ(out.chosenBranch, entryOf(1));
    EXPECT_EQ(documents(copy(), 1).sales, (QList<qint64>{101, 102, 103, 104, 105}));
    EXPECT_EQ(rows(copy(), "الاصناف"), 4);

    // A branch the old file does not list: a fresh copy, nothing filtered, the first entry chosen.
    const auto gone =
        docs::applyDateFilter(*handler, 77, QStringLiteral("2024/01/01"), QStringLiteral("2024/01/31"));
    EXPECT_EQ(gone.deleted, 0);
    EXPECT_EQ(gone.chosenBranch, 0);

    // A bound that is no date stops before the reopen: the copy stays as it was.
    copy().execute(QStringLiteral("DELETE FROM \"السندات\""));
    const auto cnnBefore = handler->oldDb().get();
    EXPECT_EQ(testkit::errorOf(
                  [&] { docs::applyDateFilter(*handler, 1, QStringLiteral("2024/02/30"), QString()); }),
              platform::err::TypeMismatch);
    EXPECT_EQ(handler->oldDb().get(), cnnBefore);
    EXPECT_EQ(rows(copy(), "السندات"), 0);
}

TEST_F(DateFilterTest, DialogConfirmFiltersAndCancelOrCloseLeavesTheCopy)
{
    copy().execute(QStringLiteral("DELETE FROM \"الاصناف\""));
    const auto cnnBefore = handler->oldDb().get();
    // Cancel after typing both dates.
    {
        FrmFilter dlg;
        ui::TestDriver::onModal(QStringLiteral("FrmFilter"), [](ui::Form& f) {
            auto& d = static_cast<FrmFilter&>(f);
            d.txtDate1->setDateValue(QStringLiteral("2024/01/01"));
            d.txtDate2->setDateValue(QStringLiteral("2024/01/31"));
            d.CmdCancel->fireClick();
        });
        const auto out = docs::runDateFilter(dlg, *handler, 1);
        EXPECT_FALSE(out.reopened);
        EXPECT_FALSE(dlg.isLoaded());
    }
    // Closed through the title bar.
    {
        FrmFilter dlg;
        ui::TestDriver::onModal(QStringLiteral("FrmFilter"), [](ui::Form& f) {
            auto& d = static_cast<FrmFilter&>(f);
            d.txtDate1->setDateValue(QStringLiteral("2024/01/01"));
            d.close();
        });
        EXPECT_FALSE(docs::runDateFilter(dlg, *handler, 1).reopened);
    }
    EXPECT_EQ(handler->oldDb().get(), cnnBefore);
    EXPECT_EQ(rows(copy(), "الاصناف"), 0);
    EXPECT_EQ(documents(copy(), 1).sales, (QList<qint64>{101, 102, 103, 104, 105}));

    // Confirmed: the period as typed, on the branch the window had chosen.
    FrmFilter dlg;
    ui::TestDriver::onModal(QStringLiteral("FrmFilter"), [](ui::Form& f) {
        auto& d = static_cast<FrmFilter&>(f);
        d.txtDate1->setDateValue(QStringLiteral("2024/01/01"));
        d.txtDate2->setDateValue(QStringLiteral("2024/01/31"));
        d.CmdOK->fireClick();
    });
    const auto out = docs::runDateFilter(dlg, *handler, 1);
    EXPECT_TRUE(out.reopened);
    EXPECT_EQ(out.chosenBranch, entryOf(1));
    EXPECT_FALSE(dlg.isLoaded());
    EXPECT_EQ(documents(copy(), 1), (Numbers{{103, 104}, {202}, {5}}));
    EXPECT_EQ(rows(copy(), "الاصناف"), 4);
}
