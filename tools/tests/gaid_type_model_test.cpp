// The journal-entry types editor's rules without a window: modes, positions, stepping with its
// beeps, the Arabic-name clash, deleting (and refusing to delete a type in use), and finding by ID.
#include "tools_fixture.h"

#include "tools/accounts/gaid_type_model.h"

using namespace toolstest;
using tools::accounts::GaidTypeModel;
using Mode = GaidTypeModel::Mode;

namespace {

// Fixture for the model tests: the types are inserted straight through the connection, so a model
// only sees the rows that exist when it is constructed.
class GaidTypeModelTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        tools::TallexTools t;
        handOver(t);
        // Every test starts with no types, so counts such as rows() == 3 refer only to rows the
        // test itself adds.
        cnn->execute(QStringLiteral("DELETE FROM GaidType")); // start from no types
    }
    int64_t addType(const QString& a, const QString& e)
    {
        cnn->execute(QStringLiteral("INSERT INTO GaidType (AName, EName) VALUES (?, ?)"), {a, e});
        // last_insert_rowid is per connection, so it returns the ID of the row just inserted
        // through cnn, which tests later pass to showId or compare with currentId.
        return cnn->scalar(QStringLiteral("SELECT last_insert_rowid()")).toLong();
    }
    int64_t rows(const QString& where = QStringLiteral("1"), const platform::Params& p = {})
    {
        // The default "1" counts every row; p binds the ? placeholders in the fragment, e.g.
        // rows("ID = ?", {id}).
        return cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM GaidType WHERE ") + where, p).toLong();
    }
    void threeTypes()
    {
        // The insertion order matches neither sort order: by Arabic name the order is Opening,
        // Adjust, Daily (ا before ت before ق); by English name it is Adjust, Daily, Opening.
        addType(QStringLiteral("قيد يومية"), QStringLiteral("Daily"));
        addType(QStringLiteral("افتتاحي"), QStringLiteral("Opening"));
        addType(QStringLiteral("تسوية"), QStringLiteral("Adjust"));
    }
};

TEST_F(GaidTypeModelTest, OpensEmptyOrBrowsingSortedByTheLanguagesName)
{
    {
        // Scoped so this empty-table model is gone before any rows are added; with no rows it
        // opens in Empty mode and the position shows the empty caption.
        GaidTypeModel m(tools::context(), false);
        EXPECT_EQ(m.mode(), Mode::Empty);
        EXPECT_EQ(m.position(), QStringLiteral("فارغ"));
        EXPECT_TRUE(m.aName.isEmpty());
    }
    threeTypes();
    GaidTypeModel ar(tools::context(), false);
    EXPECT_EQ(ar.mode(), Mode::Browsing);
    EXPECT_EQ(ar.position(), QStringLiteral("1 من 3"));
    EXPECT_EQ(ar.aName, QStringLiteral("افتتاحي"));
    EXPECT_EQ(ar.eName, QStringLiteral("Opening"));
    // The second constructor argument picks the English-name order, so the first record is Adjust
    // rather than Opening.
    GaidTypeModel en(tools::context(), true);
    EXPECT_EQ(en.eName, QStringLiteral("Adjust"));
}

TEST_F(GaidTypeModelTest, StepsBeepOnlyBeforeTheFirst)
{
    threeTypes();
    GaidTypeModel m(tools::context(), true); // Adjust, Daily, Opening
    // previous and next return whether to beep: previous on the first record beeps and stays; next
    // on the last does not beep and also stays.
    EXPECT_TRUE(m.previous()) << "Cmd_Pre on the first beeps";
    EXPECT_EQ(m.eName, QStringLiteral("Adjust"));
    EXPECT_EQ(m.position(), QStringLiteral("1 من 3"));
    EXPECT_FALSE(m.next());
    EXPECT_EQ(m.eName, QStringLiteral("Daily"));
    m.last();
    EXPECT_EQ(m.position(), QStringLiteral("3 من 3"));
    EXPECT_FALSE(m.next()) << "Cmd_Next on the last does not beep";
    EXPECT_EQ(m.eName, QStringLiteral("Opening"));
    EXPECT_EQ(m.position(), QStringLiteral("3 من 3"));
    EXPECT_FALSE(m.previous());
    EXPECT_EQ(m.eName, QStringLiteral("Daily"));
    m.first();
    EXPECT_EQ(m.eName, QStringLiteral("Adjust"));
}

TEST_F(GaidTypeModelTest, SavingChecksTheArabicNameOnly)
{
    threeTypes();
    GaidTypeModel m(tools::context(), false);
    // Adding without changing the shown Arabic name clashes and stores nothing.
    m.add();
    EXPECT_EQ(m.mode(), Mode::Editing);
    // add keeps the shown names as the starting values, so saving them unchanged repeats Opening's
    // Arabic name; the model stays in Editing and stores nothing.
    EXPECT_EQ(m.save(), GaidTypeModel::Save::NameClash);
    EXPECT_EQ(m.mode(), Mode::Editing);
    EXPECT_EQ(rows(), 3);
    // Both names empty are refused.
    m.aName.clear();
    m.eName.clear();
    EXPECT_EQ(m.save(), GaidTypeModel::Save::NamesEmpty);
    // The English name may repeat; a quote is stored as it is.
    m.aName = QStringLiteral("قيد 'خاص'");
    m.eName = QStringLiteral("Daily");
    ASSERT_EQ(m.save(), GaidTypeModel::Save::Saved);
    EXPECT_EQ(m.mode(), Mode::Browsing);
    EXPECT_EQ(m.action(), GaidTypeModel::Action::None);
    EXPECT_EQ(m.aName, QStringLiteral("قيد 'خاص'"));
    // Two rows now have the English name Daily, so the English name is never checked for clashes.
    EXPECT_EQ(rows(QStringLiteral("EName = 'Daily'")), 2);
    // In Arabic order the new name sorts third: it shares "قيد " with Daily's Arabic name, and the
    // quote (0x27) comes before ي, giving Opening, Adjust, the new type, Daily.
    EXPECT_EQ(m.position(), QStringLiteral("3 من 4")) << "the saved type is current";
    // ... and clashes like any other name.
    m.add();
    EXPECT_EQ(m.save(), GaidTypeModel::Save::NameClash);
    m.cancel();
    // Editing without a change saves; renaming to another type's Arabic name clashes.
    m.first();
    const int64_t id = m.currentId();
    m.edit();
    m.eName = QStringLiteral("Opening 2");
    // Saving an edit whose Arabic name is unchanged does not clash with the record's own row.
    EXPECT_EQ(m.save(), GaidTypeModel::Save::Saved);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT EName FROM GaidType WHERE ID = ?"), {id}).text(),
              QStringLiteral("Opening 2"));
    m.edit();
    m.aName = QStringLiteral("تسوية");
    EXPECT_EQ(m.save(), GaidTypeModel::Save::NameClash);
    // The clash stores nothing: Adjust's Arabic name still appears on exactly one row.
    EXPECT_EQ(rows(QStringLiteral("AName = 'تسوية'")), 1);
}

TEST_F(GaidTypeModelTest, CancellingAnAddStoresNothingAndShowsTheFirst)
{
    threeTypes();
    GaidTypeModel m(tools::context(), false);
    m.last();
    m.add();
    m.aName = QStringLiteral("جديد");
    m.cancel();
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(m.mode(), Mode::Browsing);
    // After a cancelled add the first record in Arabic order is shown, not the last one that was
    // current before add.
    EXPECT_EQ(m.aName, QStringLiteral("افتتاحي"));
}

TEST_F(GaidTypeModelTest, DeletingTheLastTypeStartsANewOne)
{
    addType(QStringLiteral("وحيد"), QStringLiteral("Only"));
    addType(QStringLiteral("ثان"), QStringLiteral("Second"));
    GaidTypeModel m(tools::context(), true);
    // In English order Only comes before Second, so the first remove deletes Only and leaves
    // Second as 1 of 1.
    EXPECT_EQ(m.remove(), GaidTypeModel::Delete::Deleted);
    EXPECT_EQ(m.position(), QStringLiteral("1 من 1"));
    EXPECT_EQ(m.eName, QStringLiteral("Second"));
    EXPECT_EQ(m.remove(), GaidTypeModel::Delete::NowEmpty);
    EXPECT_EQ(rows(), 0);
    // Removing the last row switches the model to adding, with the deleted type's names kept, so
    // one save stores it again.
    EXPECT_EQ(m.mode(), Mode::Editing);
    EXPECT_EQ(m.action(), GaidTypeModel::Action::Add);
    EXPECT_EQ(m.aName, QStringLiteral("ثان"));
    EXPECT_EQ(m.save(), GaidTypeModel::Save::Saved);
    EXPECT_EQ(rows(), 1);
}

TEST_F(GaidTypeModelTest, ATypeInUseIsNotDeleted)
{
    const int64_t used = addType(QStringLiteral("أ"), QStringLiteral("A"));
    const int64_t option = addType(QStringLiteral("ب"), QStringLiteral("B"));
    cnn->execute(QStringLiteral("INSERT INTO Gaid (GaidNo, BranchID, GaidType) VALUES (1, 1, ?)"), {used});
    cnn->execute(QStringLiteral("UPDATE SysInfo SET AutoGaidType = ?"), {option});
    // The UPDATE changes nothing when SysInfo has no row, so the row is inserted then; either way
    // AutoGaidType points at option.
    if (cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM SysInfo")).toLong() == 0)
        cnn->execute(QStringLiteral("INSERT INTO SysInfo (AutoGaidType) VALUES (?)"), {option});
    GaidTypeModel m(tools::context(), true);
    for (int64_t id : {used, option}) {
        m.showId(id);
        ASSERT_EQ(m.currentId(), id);
        // A type is in use when a Gaid row refers to it or when SysInfo.AutoGaidType names it;
        // either way it is refused and its row stays.
        EXPECT_EQ(m.remove(), GaidTypeModel::Delete::InUse);
        EXPECT_EQ(rows(QStringLiteral("ID = ?"), {id}), 1);
    }
    // Once AutoGaidType no longer names option, nothing refers to it and it can be deleted.
    cnn->execute(QStringLiteral("UPDATE SysInfo SET AutoGaidType = 0"));
    m.showId(option);
    EXPECT_EQ(m.remove(), GaidTypeModel::Delete::Deleted);
}

TEST_F(GaidTypeModelTest, ShowingByIdMovesOrEmpties)
{
    threeTypes();
    const int64_t daily =
        cnn->scalar(QStringLiteral("SELECT ID FROM GaidType WHERE EName = 'Daily'")).toLong();
    GaidTypeModel m(tools::context(), false);
    m.showId(daily);
    EXPECT_EQ(m.eName, QStringLiteral("Daily"));
    // Daily's Arabic name sorts last of the three, so showing it by ID gives position 3 of 3.
    EXPECT_EQ(m.position(), QStringLiteral("3 من 3"));
    m.showId(0);
    EXPECT_EQ(m.eName, QStringLiteral("Daily")) << "0 changes nothing";
    // An ID with no row empties the model instead of keeping the current record.
    m.showId(999);
    EXPECT_EQ(m.mode(), Mode::Empty);
}

} // namespace
