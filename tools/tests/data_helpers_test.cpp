// The field, combo, grid and picture helpers, through the TallexTools members where the host uses
// them and directly where only the library's windows do.
#include "tools_fixture.h"

#include "common/data_helpers.h"
#include "platform/core/error.h"
#include "platform/store/settings_store.h"
#include "platform/ui/colors.h"
#include "platform/ui/controls.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "platform/ui/mouse_pointer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

using namespace toolstest;
using platform::Error;
using tools::TallexTools;
namespace ui = platform::ui;

// The table traces how ValNum reads text: commas and spaces are dropped wherever they stand (" 1
// ,000 " gives 1000, ",,,7" gives 7), reading stops at the first character that cannot continue
// the number ("12abc" gives 12, "3.5.1" gives 3.5), and text with no leading number, or empty
// text, gives 0.
TEST(ValNum, ReadsTypedNumbers)
{
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"1,234,567.50", 1234567.5}, {"", 0},           {"12abc", 12},  {"abc", 0},
        {" 1 ,000 ", 1000},          {"-2,500", -2500}, {"3.5.1", 3.5}, {",,,7", 7},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(common::ValNum(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Each test gets its own TallexTools and a form named FrmTest that owns every control the test
// adds.
class DataHelpersTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        handOver(tools);
        // Class and Logo are emptied so that row counts and first-row reads see only the rows the
        // test inserts; Branch and LockTables keep the fixture's rows, which some expectations
        // below rely on.
        company->exec(QStringLiteral("DELETE FROM Class"));
        company->exec(QStringLiteral("DELETE FROM Logo"));
    }
    TallexTools tools;
    ui::Form form{QStringLiteral("FrmTest")};
};

TEST_F(DataHelpersTest, GetFieldValuePutsWhereInFrontOfTheCallersCondition)
{
    company->exec(QStringLiteral("INSERT INTO Class (ID, BranchID, AName, EName) VALUES "
                                 "(1, 1, 'أ', 'A'), (2, 1, 'ب', NULL), (3, 2, 'ج', 'C')"));
    // The condition is passed as a modifiable string because GetFieldValue rewrites the caller's
    // variable, as the next check shows.
    QString condition = QStringLiteral("ID = 3");
    EXPECT_EQ(tools.GetFieldValue(QStringLiteral("Class"), QStringLiteral("AName"), condition),
              QStringLiteral("ج"));
    EXPECT_EQ(condition, QStringLiteral(" WHERE ID = 3"));

    // No condition: the first row of the whole table, and the variable stays empty.
    QString none;
    // With an empty condition the whole table is read and the first row answers; here that is
    // expected to be the row with ID 1.
    EXPECT_EQ(tools.GetFieldValue(QStringLiteral("Class"), QStringLiteral("EName"), none),
              QStringLiteral("A"));
    EXPECT_EQ(none, QString());

    // Null and no row both answer the empty text.
    QString nullRow = QStringLiteral("ID = 2");
    EXPECT_EQ(tools.GetFieldValue(QStringLiteral("Class"), QStringLiteral("EName"), nullRow), QString());
    QString noRow = QStringLiteral("ID = 99");
    EXPECT_EQ(tools.GetFieldValue(QStringLiteral("Class"), QStringLiteral("EName"), noRow), QString());

    // An aggregate or a qualified name is read from the first column.
    QString branch1 = QStringLiteral("BranchID = 1");
    // The field argument can be any select expression: Count(ID) over branch 1 counts IDs 1 and 2
    // and answers the text "2".
    EXPECT_EQ(tools.GetFieldValue(QStringLiteral("Class"), QStringLiteral("Count(ID)"), branch1),
              QStringLiteral("2"));
    QString max;
    EXPECT_EQ(tools.GetFieldValue(QStringLiteral("Class"), QStringLiteral("Max(ID)"), max),
              QStringLiteral("3"));
    QString joined = QStringLiteral("Class.ID = 1");
    // The table argument can be a whole join, and the value comes from a Branch row the fixture
    // database already holds, since SetUp does not empty Branch.
    EXPECT_EQ(tools.GetFieldValue(QStringLiteral("Class INNER JOIN Branch ON Class.BranchID = Branch.ID"),
                                  QStringLiteral("Branch.EName"), joined),
              QStringLiteral("Main branch"));
    // Yes/No reads as True/False.
    QString lock = QStringLiteral("TableName = 'Class'");
    // The fixture's LockTables row for Class has fLocked unset, so the answer is the text "False"
    // rather than a number.
    EXPECT_EQ(tools.GetFieldValue(QStringLiteral("LockTables"), QStringLiteral("fLocked"), lock),
              QStringLiteral("False"));
}

// A bad column or a missing table surfaces as platform::Error and is not turned into an empty
// answer.
TEST_F(DataHelpersTest, GetFieldValueFailuresReachTheCaller)
{
    QString condition = QStringLiteral("NoSuchColumn = 1");
    EXPECT_THROW(tools.GetFieldValue(QStringLiteral("Class"), QStringLiteral("AName"), condition), Error);
    QString none;
    EXPECT_THROW(tools.GetFieldValue(QStringLiteral("NoSuchTable"), QStringLiteral("AName"), none), Error);
}

TEST_F(DataHelpersTest, BoundGetFieldValueKeepsValuesOutOfTheStatement)
{
    company->exec(QStringLiteral("INSERT INTO Class (ID, BranchID, AName) VALUES (1, 1, 'O''Neil')"));
    const QString name = QStringLiteral("O'Neil");
    // The bound form takes placeholders and a value list, so the apostrophe in O'Neil needs no
    // doubling and matches the stored name.
    EXPECT_EQ(common::GetFieldValue(tools::context(), QStringLiteral("Class"), QStringLiteral("ID"),
                                    QStringLiteral("AName = ? AND BranchID = ?"), {name, 1}),
              QStringLiteral("1"));
    // Text shaped like extra SQL is compared as one literal name, finds no row and answers the
    // empty text.
    EXPECT_EQ(common::GetFieldValue(tools::context(), QStringLiteral("Class"), QStringLiteral("ID"),
                                    QStringLiteral("AName = ?"), {QStringLiteral("x' OR '1'='1")}),
              QString());
}

TEST_F(DataHelpersTest, GetLastBranchReadsTheWorkstationsBranch)
{
    platform::SettingsStore store(SettingsName);
    // With no LastBranch value stored, the answer is -1.
    EXPECT_EQ(common::GetLastBranch(tools::context()), -1);
    store.setValue(QStringLiteral("Setting"), QStringLiteral("LastBranch"), "1,002");
    // Commas are dropped before the number is read, so "1,002" becomes 1002.
    EXPECT_EQ(common::GetLastBranch(tools::context()), 1002);
    store.setValue(QStringLiteral("Setting"), QStringLiteral("LastBranch"), "2.5");
    EXPECT_EQ(common::GetLastBranch(tools::context()), 2); // rounded half to even
}

TEST_F(DataHelpersTest, FillComboListsEveryBranchForZeroAndKeepsTheChosenId)
{
    company->exec(QStringLiteral("INSERT INTO Class (ID, BranchID, AName) VALUES "
                                 "(10, 1, 'نقدي'), (11, 2, 'آجل'), (12, 1, NULL), (13, 2, 'مرتجع')"));
    auto* combo = form.add<ui::ComboBox>(QStringLiteral("CboClass"));

    // Passing 0 as the branch lists rows from every branch; of IDs 10 to 13, ID 12 has no name and
    // is left out, so 3 entries remain, each holding its ID as item data.
    tools.FillCombo(combo, QStringLiteral("Class"), QStringLiteral("AName"), QStringLiteral("ID"), 0);
    ASSERT_EQ(combo->listCount(), 3); // the row without a name is skipped
    EXPECT_EQ(combo->list(0), QStringLiteral("نقدي"));
    EXPECT_EQ(combo->itemData(1), 11);
    EXPECT_EQ(combo->listIndex(), -1);

    // SetComboItem selects by item data, not by position, and GetComboID reads the data of the
    // selected entry.
    tools.SetComboItem(combo, 13);
    EXPECT_EQ(tools.GetComboID(combo), 13);
    company->exec(QStringLiteral("INSERT INTO Class (ID, BranchID, AName) VALUES (9, 2, 'أول')"));
    // After a new row is added the refill holds 4 entries and ID 13 is still the chosen one, even
    // though the entries may now stand in other places.
    tools.FillCombo(combo, QStringLiteral("Class"), QStringLiteral("AName"), QStringLiteral("ID"), 0);
    EXPECT_EQ(combo->listCount(), 4);
    EXPECT_EQ(tools.GetComboID(combo), 13);

    // One branch only; the chosen ID is gone from it, so nothing stays chosen.
    tools.FillCombo(combo, QStringLiteral("Class"), QStringLiteral("AName"), QStringLiteral("ID"), 1);
    // Branch 1 holds IDs 10 and 12, and 12 has no name, so one entry is left; ID 13 belongs to
    // branch 2, so no entry is chosen and GetComboID falls back to 0.
    EXPECT_EQ(combo->listCount(), 1);
    EXPECT_EQ(combo->listIndex(), -1);
    EXPECT_EQ(tools.GetComboID(combo), 0);
}

TEST_F(DataHelpersTest, FillComboPutsTypedTextBack)
{
    company->exec(QStringLiteral("INSERT INTO Class (ID, BranchID, AName) VALUES (1, 1, 'نقدي')"));
    auto* editable =
        form.add<ui::ComboBox>(QStringLiteral("CboFree"), ui::Container{}, ui::ComboBox::DropDownCombo);
    editable->setText(QStringLiteral("يكتب"));
    // A DropDownCombo accepts free text, so the text typed before the refill is still there
    // afterwards, even though no list entry is chosen.
    tools.FillCombo(editable, QStringLiteral("Class"), QStringLiteral("AName"), QStringLiteral("ID"), 1);
    EXPECT_EQ(editable->listIndex(), -1);
    EXPECT_EQ(editable->text(), QStringLiteral("يكتب"));
    // A list that takes no free text ignores the failure of putting the text back.
    auto* list = form.add<ui::ComboBox>(QStringLiteral("CboList"));
    EXPECT_NO_THROW(
        tools.FillCombo(list, QStringLiteral("Class"), QStringLiteral("AName"), QStringLiteral("ID"), 1));
    EXPECT_EQ(list->listCount(), 1);
}

TEST_F(DataHelpersTest, ComboItemHelpersWorkOnListBoxesAndRefuseOtherControls)
{
    auto* list = form.add<ui::ListBox>(QStringLiteral("List1"));
    for (int i = 0; i < 3; ++i) {
        list->addItem(QString::number(i));
        list->setItemData(i, 100 + i);
    }
    // ListBox works with the same helpers: 102 is the data of the third item, so index 2 is
    // chosen.
    tools.SetComboItem(list, 102);
    EXPECT_EQ(list->listIndex(), 2);
    EXPECT_EQ(tools.GetComboID(list), 102);
    // An ID that no item holds clears the choice, and GetComboID then answers 0.
    tools.SetComboItem(list, 7);
    EXPECT_EQ(list->listIndex(), -1);
    EXPECT_EQ(tools.GetComboID(list), 0);

    auto* label = form.add<ui::Label>(QStringLiteral("Label1"));
    // A control that is neither a combo nor a list box, or a null pointer, is refused with
    // platform::Error.
    EXPECT_THROW(tools.SetComboItem(label, 1), Error);
    EXPECT_THROW(tools.GetComboID(nullptr), Error);
}

TEST_F(DataHelpersTest, FillGridSNNumbersAndStripesTheRows)
{
    auto* grid = form.add<ui::MSFlexGrid>(QStringLiteral("Grid1"));
    // Row 0 is the header row, so rows 1 to 4 are the data rows checked below.
    grid->setCols(4);
    grid->setRows(5);
    grid->setRow(2);
    grid->setCol(3);
    const long stripe = ui::rgb(200, 230, 255);

    // false asks for row numbers in column 0; the colour is passed as the packed long value cut to
    // int32_t.
    tools.FillGridSN(grid, false, int32_t(stripe));
    for (int r = 1; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(grid->textMatrix(r, 0), QString::number(r));
        grid->setRow(r);
        grid->setCol(2);
        // Colour is read per current cell, so the loop moves to each row first; odd rows stay
        // white and even rows get the stripe, for example row 1 white and row 2 the stripe.
        EXPECT_EQ(grid->cellBackColor(), r % 2 ? QColor(Qt::white) : ui::colorFromLong(stripe));
    }
    // The call leaves the grid visible and the mouse pointer back at its default.
    EXPECT_TRUE(grid->visible());
    EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault);

    // Without numbers column 0 keeps its text and is striped too.
    grid->setTextMatrix(2, 0, QStringLiteral("x"));
    // true keeps column 0's text, so the "x" written before survives while the stripe reaches
    // column 0 as well.
    tools.FillGridSN(grid, true, int32_t(stripe));
    EXPECT_EQ(grid->textMatrix(2, 0), QStringLiteral("x"));
    grid->setRow(2);
    grid->setCol(0);
    EXPECT_EQ(grid->cellBackColor(), ui::colorFromLong(stripe));
}

TEST_F(DataHelpersTest, FillGridSNOnAHeaderOnlyGridOrAnotherObjectChangesNothing)
{
    auto* grid = form.add<ui::MSFlexGrid>(QStringLiteral("Grid1"));
    grid->setRows(1);
    grid->setCols(3);
    grid->setVisible(false);
    // The grid has only its header row, so no row is added, yet the call still makes the hidden
    // grid visible again.
    tools.FillGridSN(grid, false, 0xFF);
    EXPECT_EQ(grid->rows(), 1);
    EXPECT_TRUE(grid->visible());
    auto* label = form.add<ui::Label>(QStringLiteral("Label1"));
    // Unlike the combo helpers, FillGridSN ignores a control that is not a grid and a null pointer
    // and throws nothing.
    EXPECT_NO_THROW(tools.FillGridSN(label, false, 0xFF));
    EXPECT_NO_THROW(tools.FillGridSN(nullptr, false, 0xFF));
}

namespace {

// Each byte is drawn from 0 to 255, so the data holds zeros and every other byte value; the buffer
// can start uninitialized because every byte is written.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QString writeFile(const testkit::TempDir& dir, const QString& name, const QByteArray& bytes)
{
    // EXPECT rather than ASSERT lets the helper still return the path; the file is closed when f
    // leaves scope, before the caller reads it.
    QFile f(dir.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

QByteArray pngOf(const QColor& color, int side)
{
    // A solid square of one colour, encoded as PNG in memory, so a read can be checked by its size
    // and one pixel.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

TEST_F(DataHelpersTest, LogoPictureSavesAndReadsTheSameBytesAroundOnePiece)
{
    testkit::TempDir files;
    // The sizes sit just below, at and just above 16384 bytes, plus one size running past three
    // such pieces, so splitting the column and joining it again is covered at each boundary.
    for (int size : {1, 16383, 16384, 16385, 3 * 16384 + 7}) {
        SCOPED_TRACE(size);
        const QByteArray bytes = randomBytes(size);
        QString mode = QStringLiteral("save");
        common::LogoPicture(tools::context(), mode, nullptr,
                            writeFile(files, QStringLiteral("logo.bin"), bytes), QStringLiteral("Logo1"));
        // The mode is passed by reference and comes back upper-cased, so "save" becomes "SAVE".
        EXPECT_EQ(mode, QStringLiteral("SAVE"));
        EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
        // After every save Logo still holds one row, so a later save overwrites that row instead
        // of adding another.
        EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Logo")).toLong(), 1);
        EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Logo1 FROM Logo")).asBytes(), bytes);
        EXPECT_EQ(common::readLogoBytes(tools::context(), QStringLiteral("Logo1")), bytes);
    }
}

TEST_F(DataHelpersTest, LogoPictureReadLoadsThePictureAndClearsItWithoutARow)
{
    testkit::TempDir files;
    auto* picture = form.add<ui::PictureBox>(QStringLiteral("Picture1"));
    picture->setPicture(QPixmap::fromImage(QImage(4, 4, QImage::Format_RGB32)));

    // No row: the control's picture is cleared, and READ adds no row.
    QString mode = QStringLiteral("Read");
    // With no Logo row the picture that was set before is cleared, and the read does not create a
    // row.
    common::LogoPicture(tools::context(), mode, picture, {}, QStringLiteral("Logo1"));
    EXPECT_TRUE(picture->picture().isNull());
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Logo")).toLong(), 0);

    // A large picture first, then a smaller one: the read gives the smaller one whole, with
    // nothing left of the first.
    QString save = QStringLiteral("SAVE");
    common::LogoPicture(tools::context(), save, nullptr, writeFile(files, "big.png", randomBytes(40000)),
                        QStringLiteral("LogoTMP"));
    const QByteArray red = pngOf(Qt::red, 24);
    common::LogoPicture(tools::context(), save, nullptr, writeFile(files, "red.png", red),
                        QStringLiteral("Logo1"));
    mode = QStringLiteral("READ");
    common::LogoPicture(tools::context(), mode, picture, {}, QStringLiteral("Logo1"));
    ASSERT_FALSE(picture->picture().isNull());
    EXPECT_EQ(picture->picture().size(), QSize(24, 24));
    // A solid red 24 by 24 image proves the read gave the whole PNG, not a mix with the 40000
    // random bytes saved first.
    EXPECT_EQ(picture->picture().toImage().pixelColor(3, 3), QColor(Qt::red));
    // Nothing is written into the product folder.
    EXPECT_TRUE(QDir(product.path()).entryList(QDir::Files).isEmpty());

    // An empty column leaves the control's picture as it is.
    QString del = QStringLiteral("del");
    // "del" sets the column to NULL without removing the row.
    common::LogoPicture(tools::context(), del, nullptr, {}, QStringLiteral("Logo1"));
    EXPECT_TRUE(cnn->scalar(QStringLiteral("SELECT Logo1 FROM Logo")).isNull());
    common::LogoPicture(tools::context(), mode, picture, {}, QStringLiteral("Logo1"));
    // This differs from the case with no row, where the picture was cleared.
    EXPECT_EQ(picture->picture().size(), QSize(24, 24));
}

TEST_F(DataHelpersTest, LogoPictureSaveWithoutAFileOrWithAnEmptyOneStoresNothing)
{
    testkit::TempDir files;
    QString save = QStringLiteral("SAVE");
    // An empty path and a zero-length file both store nothing, and no row is created.
    common::LogoPicture(tools::context(), save, nullptr, {}, QStringLiteral("Logo1"));
    common::LogoPicture(tools::context(), save, nullptr, writeFile(files, "empty.png", {}),
                        QStringLiteral("Logo1"));
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Logo")).toLong(), 0);
    QString other = QStringLiteral("PRINT");
    // A mode other than the ones used above does nothing and shows no message box.
    common::LogoPicture(tools::context(), other, nullptr, {}, QStringLiteral("Logo1"));
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
}

TEST_F(DataHelpersTest, LogoPictureShowsItsFailureInAMessageBox)
{
    // The message box takes its title from the title set through SetAppTitle, and one OK answer is
    // queued for it.
    tools.SetAppTitle(QStringLiteral("تالكس"));
    ui::TestDriver::queueAnswer(ui::vbOK);
    QString save = QStringLiteral("SAVE");
    common::LogoPicture(tools::context(), save, nullptr, product.file("missing.png"),
                        QStringLiteral("Logo1"));
    ASSERT_EQ(ui::TestDriver::shown().size(), 1);
    const ui::ShownBox box = ui::TestDriver::lastShown();
    // The box has only an OK button, and LogoPicture returns normally after it is shown, without
    // throwing.
    EXPECT_EQ(box.prompt, QStringLiteral("File not found"));
    EXPECT_EQ(box.buttons, ui::vbOKOnly);
    EXPECT_EQ(box.title, QStringLiteral("تالكس"));

    // A column that is not a picture fails the same way, on the READ path too.
    testkit::TempDir files;
    // The text file is stored without complaint; it fails only when the READ tries to load it as a
    // picture.
    common::LogoPicture(tools::context(), save, nullptr, writeFile(files, "text.png", "not a picture"),
                        QStringLiteral("Logo1"));
    ui::TestDriver::queueAnswer(ui::vbOK);
    auto* picture = form.add<ui::PictureBox>(QStringLiteral("Picture1"));
    QString read = QStringLiteral("READ");
    common::LogoPicture(tools::context(), read, picture, {}, QStringLiteral("Logo1"));
    EXPECT_EQ(ui::TestDriver::lastShown().prompt, QStringLiteral("Invalid picture"));
}
