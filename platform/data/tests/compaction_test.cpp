// Compaction into new files and the checked replacement of a data file.
#include "data_fixture.h"

#include <QDir>
#include <QFileInfo>

using namespace platform;
using datatest::expectError;

namespace {

QString dump(const QString& path)
{
    OpenOptions o;
    o.readOnly = true;
    auto cnn = Connection::open(path, o);
    return cnn
        ->scalar(QStringLiteral("SELECT group_concat(ID || ':' || Name || ':' || Nz(Pic, ''), '|') FROM "
                                "(SELECT * FROM T ORDER BY ID)"))
        .text();
}

class CompactionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto cnn =
            datatest::makeFile(file(), QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                      "Name VARCHAR(20) COLLATE NOCASE, Pic LONGBINARY);"
                                                      "CREATE INDEX T_Name ON T (Name)"));
        TransactionGuard tx(cnn);
        for (int i = 0; i < 400; ++i)
            cnn->execute(
                QStringLiteral("INSERT INTO T (Name, Pic) VALUES (?, ?)"),
                {QStringLiteral("اسم %1").arg(i), QByteArray(i % 7 ? 10 : 3000, char('a' + i % 26))});
        cnn->execute(QStringLiteral("DELETE FROM T WHERE ID % 3 = 0"));
        tx.commit();
    }
    QString file() const { return dir.file(QStringLiteral("CO.MDB")); }
    QStringList folder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
    testkit::TempDir dir;
};

} // namespace

TEST_F(CompactionTest, CompactedCopyHoldsTheSameRows)
{
    const QString copy = dir.file(QStringLiteral("COPY.MDB"));
    const QString before = dump(file());
    compactDatabase(file(), copy);
    EXPECT_EQ(dump(copy), before);
    EXPECT_FALSE(before.isEmpty());
    EXPECT_LT(QFileInfo(copy).size(), QFileInfo(file()).size());
    EXPECT_TRUE(checkDatabase(copy, false));
    // The sequence of keys goes along: a key is never handed out twice.
    auto cnn = Connection::open(copy);
    cnn->execute(QStringLiteral("INSERT INTO T (Name) VALUES ('new')"));
    EXPECT_EQ(cnn->lastInsertId(), 401);
    expectError(err::FileExists, [&] { compactDatabase(file(), copy); });
}

TEST_F(CompactionTest, CompactsWhileOthersOnlyRead)
{
    auto reader = Connection::open(file());
    const QString copy = dir.file(QStringLiteral("COPY.MDB"));
    compactDatabase(file(), copy);
    EXPECT_EQ(dump(copy), dump(file()));
}

TEST_F(CompactionTest, CompactInPlaceReplacesTheFileAndLeavesNoTemporaryFile)
{
    const QString before = dump(file());
    const qint64 size = QFileInfo(file()).size();
    compactInPlace(file());
    EXPECT_EQ(dump(file()), before);
    EXPECT_LT(QFileInfo(file()).size(), size);
    EXPECT_EQ(folder(), QStringList{QStringLiteral("CO.MDB")});
}

TEST_F(CompactionTest, InUseFileIsNotTouched)
{
    const QString before = dump(file());
    const qint64 size = QFileInfo(file()).size();
    {
        auto cnn = Connection::open(file());
        expectError(err::FileAlreadyOpen, [&] { compactInPlace(file()); });
    }
    EXPECT_EQ(QFileInfo(file()).size(), size);
    EXPECT_EQ(dump(file()), before);
    EXPECT_EQ(folder(), QStringList{QStringLiteral("CO.MDB")});
}

TEST_F(CompactionTest, DamagedReplacementIsRefusedAndTheOriginalKept)
{
    const QString before = dump(file());
    const QString bad = temporarySibling(file());
    EXPECT_TRUE(bad.startsWith(dir.path()));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, '\x5a'));
    f.close();
    expectError(err::DataEngine, [&] { replaceFileChecked(bad, file()); });
    EXPECT_EQ(dump(file()), before);
    EXPECT_TRUE(QFileInfo::exists(bad));

    testkit::TempDir other;
    const QString elsewhere = other.file(QStringLiteral("X.MDB"));
    compactDatabase(file(), elsewhere);
    expectError(err::InvalidProcedureCall, [&] { replaceFileChecked(elsewhere, file()); });

    const QString good = temporarySibling(file());
    compactDatabase(file(), good);
    replaceFileChecked(good, file());
    EXPECT_FALSE(QFileInfo::exists(good));
    EXPECT_EQ(dump(file()), before);
}
