// The old file's cost of an item on an old sales invoice.
#include "import/documents/old_cost.h"
#include "import/jet/tests/jet_fixtures.h"
#include "testkit/testkit.h"

namespace fx = import::jet::fixtures;

TEST(GetOldCost, FirstMatchingCostRowOrZero)
{
    testkit::TempDir dir;
    const QString path = dir.file(QStringLiteral("copy.db"));
    fx::writeStockFile(path);
    auto cnn = platform::Connection::open(path);
    // A Null cost on a row of its own.
    cnn->execute(QStringLiteral("INSERT INTO \"المبيعات\" VALUES (1, 102, 'A002', NULL)"));
    const struct
    {
        int branch;
        const char* item;
        int invoice;
        double cost;
    } cases[] = {
        {1, "A001", 101, 4.5}, // two rows: the first stored one
        {1, "A003", 101, 2.0}, //
        {1, "A001", 102, 4.5}, // the same item on another invoice
        {1, "A002", 101, 0.0}, // sold, but no cost row
        {2, "A001", 101, 0.0}, // another branch
        {1, "A001", 999, 0.0}, // no such invoice
        {1, "A002", 102, 0.0}, // a Null cost
        {1, "A0'1", 101, 0.0}, // an apostrophe in the number is only a value
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(
            import::documents::GetOldCost(*cnn, int16_t(c.branch), QString::fromLatin1(c.item), c.invoice),
            c.cost)
            << c.branch << " " << c.item << " " << c.invoice;
    // Stored order, not the cost's order: a cheaper row added later does not come first.
    cnn->execute(QStringLiteral("INSERT INTO \"المبيعات\" VALUES (1, 101, 'A003', 1.0)"));
    EXPECT_DOUBLE_EQ(import::documents::GetOldCost(*cnn, 1, QStringLiteral("A003"), 101), 2.0);
}
