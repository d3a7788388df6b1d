// CURRENCY columns hold amounts that read back exactly and sum exactly in SQL.
#include "data_fixture.h"
#include "platform/core/currency.h"

#include <QTemporaryDir>

using platform::Currency;
using platform::Variant;

// Six chosen unit amounts, one negative and one too large for 32 bits, plus a thousand rows of
// 1000 units each, must each read back equal and must sum to an exact whole.
TEST(CurrencyColumn, AmountsReadBackAndSumExactly)
{
    QTemporaryDir dir;
    auto cnn = datatest::makeFile(dir.filePath(QStringLiteral("c.mdb")),
                                  QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Amount CURRENCY)"));
    // Many lines of 0.1 drift when added as doubles; in ten-thousandths they add exactly.
    const QList<int64_t> amounts{1000, 2000, -1, 123456789012, 5, 99999};
    // One guard covers all 1006 inserts, and the commit makes them visible to the reads below.
    platform::TransactionGuard tx(*cnn);
    for (int64_t u : amounts)
        cnn->execute(QStringLiteral("INSERT INTO T (Amount) VALUES (?)"),
                     {Currency::fromUnits(u).toVariant()});
    for (int k = 0; k < 1000; ++k)
        cnn->execute(QStringLiteral("INSERT INTO T (Amount) VALUES (?)"),
                     {Currency::fromUnits(1000).toVariant()});
    tx.commit();

    // The six amounts go first into an empty table, so their IDs are 1 to 6 in list order.
    for (int i = 0; i < amounts.size(); ++i)
        EXPECT_EQ(Currency::fromVariant(
                      cnn->scalar(QStringLiteral("SELECT Amount FROM T WHERE ID = ?"), {Variant(i + 1)})),
                  Currency::fromUnits(amounts[i]));

    // 1000 × 1000 for the repeated rows, plus 123456892015 from the six amounts, gives
    // 123457892015.
    int64_t expected = 1000 * 1000;
    for (int64_t u : amounts)
        expected += u;
    const Variant sum = cnn->scalar(
        QStringLiteral("SELECT SUM(%1) FROM T").arg(platform::currencyUnitsSql(QStringLiteral("Amount"))));
    // The sum must come back as a Long, not a Double, for the exact comparison that follows.
    ASSERT_EQ(sum.type(), Variant::Type::Long);
    EXPECT_EQ(sum.asLong(), expected);
}
