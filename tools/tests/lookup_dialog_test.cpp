// The lookup window driven as a user drives it: typing, moving, choosing, the item list with its
// units, the layouts, the saved settings, failures, and the host's member around it.
#include "tools_fixture.h"

#include "platform/core/error.h"
#include "platform/data/recordset.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "tools/lookups/FrmBrowseM.h"
#include "tools/lookups/GetFrmBrowse.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>

using namespace toolstest;
using namespace tools::lookups;
using platform::ui::Form;
using platform::ui::TestDriver;
namespace ui = platform::ui;

namespace {

// Section under which every setting in these tests is read and written.
const QString Section = QStringLiteral("Setting");

// Sends press then release through sendEvent, which delivers synchronously, so the widget has
// handled the key before this returns and the test can check the effect at once.
void sendKey(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(w, &release);
}

// Types text into a box key by key, as a user would.
void type(ui::TextBox* box, const QString& text)
{
    for (QChar c : text) {
        // Qt key codes for printable ASCII equal the upper-case character code, so 'b' goes as
        // Qt::Key_B with the text "b"; other characters, such as Arabic letters, go as Key_unknown
        // and rely on the text alone.
        const int key = c.unicode() < 128 ? c.toUpper().unicode() : int(Qt::Key_unknown);
        sendKey(box->lineEdit(), key, QString(c));
    }
}

void doubleClickRow(ui::DataGrid* grid, int row)
{
    QTableView* v = grid->view();
    // Column 1 rather than 0, so the click lands on the name cell of the given row.
    const QPoint p = v->visualRect(v->model()->index(row, 1)).center();
    QMouseEvent press(QEvent::MouseButtonPress, p, v->viewport()->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, v->viewport()->mapToGlobal(p), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v->viewport(), &release);
    // Press, release, double-click, release is the order Qt itself delivers for a double-click, so
    // handlers that watch single clicks see the same sequence as with a real mouse.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, v->viewport()->mapToGlobal(p), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v->viewport(), &dbl);
    QCoreApplication::sendEvent(v->viewport(), &release);
}

// Fixture that hands over a fresh tools object and adds three units and five branch-1 items; the
// IDs are out of step with the item numbers, so a test can tell a row's position from its answer.
class LookupDialogTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        tools::TallexTools t;
        handOver(t);
        // Items ordered by number: A100 (ID 4), A200 (ID 2), B300 (ID 5), B400 (ID 1), C500 (ID 3).
        company->exec(QStringLiteral(
            "INSERT INTO Unit (ID, AName, EName) VALUES (1, 'حبة', 'Piece'), (2, 'كرتون', 'Carton'), "
            "(3, 'درزن', 'Dozen');"
            "INSERT INTO Category (CategoryID, CategoryNo, BranchID, AName, EName, AQuantity, U1, SPriceU1, "
            "WholeSalePriceU1, LSPriceU1, U2, U3, SPriceU3, WholeSalePriceU3, LSPriceU3) VALUES "
            "(4, 'A100', 1, 'تفاح', 'Apple', 7, 1, 1.5, 1.25, 1, 0, 2, 12, 11, 10),"
            "(2, 'A200', 1, 'موز', 'Banana', 3, 0, 0, 0, 0, 0, 0, 0, 0, 0),"
            "(5, 'B300', 1, 'تمر', 'Dates', 0, 3, 5, 4, 3, 0, 0, 0, 0, 0),"
            "(1, 'B400', 1, 'عنب', 'Grapes', 1, 1, 2, 2, 2, 0, 0, 0, 0, 0),"
            "(3, 'C500', 1, 'برتقال', 'Orange', 9, 2, 20, 18, 16, 0, 0, 0, 0, 0)"));
    }

    QString setting(const QString& key) const
    {
        return platform::SettingsStore(SettingsName).value(Section, key, QStringLiteral("<none>"));
    }
    void setSetting(const QString& key, const QString& value)
    {
        platform::SettingsStore(SettingsName).setValue(Section, key, value);
    }

    // One call to GetFrmBrowse. The defaults ask for an item on branch 1 by number and name, as a
    // single choice with no third column.
    struct Call
    {
        QString where = QStringLiteral("BranchID = 1");
        QString table = QStringLiteral("Category");
        QString fieldNo = QStringLiteral("CategoryNo");
        QString fieldName = QStringLiteral("AName");
        QString fieldId = QStringLiteral("CategoryID");
        QString titleNo = QStringLiteral("رقم الصنف");
        QString titleName = QStringLiteral("اسم الصنف");
        int16_t defaultField = 0;
        QString defaultText;
        // When left empty, no third column is asked for; items() sets it to the stock quantity.
        QString third;
        QString thirdTitle;
        bool multi = false;
    };

    // Runs a lookup with the window acted on by `act` while it is shown.
    QString lookup(const Call& c, std::function<void(FrmBrowseM&)> act)
    {
        // The handler runs once the window goes modal. Every act given here ends by closing the
        // window through OK, Cancel, Enter or a double-click, and that is what lets GetFrmBrowse
        // return.
        TestDriver::onModal(QStringLiteral("FrmBrowseM"), [&](Form& f) { act(static_cast<FrmBrowseM&>(f)); });
        // Answers the chosen ID as text, or "0" when cancelled; in multi-select it answers
        // item:unit pairs joined by commas.
        return GetFrmBrowse(c.where, c.table, c.fieldNo, c.fieldName, c.fieldId, c.titleNo, c.titleName,
                            c.defaultField, c.defaultText, cnn, c.third, c.thirdTitle, c.multi);
    }

    // multi picks the layout with the chosen list. third adds AQuantity as a third column, which
    // in these tests is what brings up the unit pane.
    Call items(bool multi = false, bool third = true)
    {
        Call c;
        c.multi = multi;
        if (third) {
            c.third = QStringLiteral("AQuantity");
            c.thirdTitle = QStringLiteral("الكمية");
        }
        return c;
    }
};

// Reads the unit pane from row 1, since row 0 is the header. Each row holds the unit name, three
// prices and the unit ID; for example, A100's second unit gives كرتون, 12.00, 11.00, 10.00, 2.
QList<QStringList> paneRows(const FrmBrowseM& w)
{
    QList<QStringList> rows;
    for (int r = 1; r < w.GrdUnit->rows(); ++r) {
        QStringList row;
        for (int c = 0; c < 5; ++c)
            row << w.GrdUnit->textMatrix(r, c);
        rows << row;
    }
    return rows;
}

} // namespace

TEST_F(LookupDialogTest, TypingMovingAndEnterChooseTheThirdRow)
{
    QString count;
    const QString id = lookup(Call{}, [&](FrmBrowseM& w) {
        EXPECT_EQ(w.lblTotal->caption(), QStringLiteral("نتائج البحث:  5  بند"));
        EXPECT_EQ(w.focusWidget(), w.Text1->widget()); // the search box takes the first key
        // With the number field searched, "0" occurs in all five item numbers, so the count stays
        // at 5. Two Down keys from row 0 then reach row 2, which is B300 with ID 5.
        type(w.Text1, QStringLiteral("0"));
        count = w.lblTotal->caption();
        sendKey(w.Text1->lineEdit(), Qt::Key_Down);
        sendKey(w.Text1->lineEdit(), Qt::Key_Down);
        EXPECT_EQ(w.DataGrid1->row(), 2);
        EXPECT_EQ(w.DataGrid1->cellText(2, 0), QStringLiteral("B300"));
        sendKey(w.Text1->lineEdit(), Qt::Key_Return, QStringLiteral("\r"));
    });
    EXPECT_EQ(id, QStringLiteral("5"));
    EXPECT_EQ(count, QStringLiteral("نتائج البحث:  5  بند"));

    // Typed further the count follows; an apostrophe typed never reaches the box.
    lookup(Call{}, [&](FrmBrowseM& w) {
        type(w.Text1, QStringLiteral("b'3"));
        EXPECT_EQ(w.Text1->text(), QStringLiteral("b3"));
        // "b3" matches B300 alone, so upper and lower case are not told apart; the filter button
        // with "B" then finds B300 and B400.
        EXPECT_EQ(w.lblTotal->caption(), QStringLiteral("نتائج البحث:  1  بند"));
        w.Text1->setText(QStringLiteral("B"));
        w.CmdFilter->fireClick();
        EXPECT_EQ(w.lblTotal->caption(), QStringLiteral("نتائج البحث:  2  بند"));
        w.cmdCancel->fireClick();
    });
}

TEST_F(LookupDialogTest, DoubleClickOkAndEnterTellSkipGridClick)
{
    tools::TallexTools t;
    EXPECT_FALSE(t.SkipGridClick());
    const auto call = [&](std::function<void(FrmBrowseM&)> act, bool multi = false) {
        TestDriver::onModal(QStringLiteral("FrmBrowseM"), [&](Form& f) { act(static_cast<FrmBrowseM&>(f)); });
        return t.GetFrmBrowse(QStringLiteral("BranchID = 1"), QStringLiteral("Category"),
                              QStringLiteral("CategoryNo"), QStringLiteral("AName"),
                              QStringLiteral("CategoryID"), QStringLiteral("رقم"), QStringLiteral("اسم"), 0,
                              QString(), cnn, QString(), QString(), multi);
    };
    // SkipGridClick is set by a double-click and cleared by OK or Enter. Row 1 is A200 (ID 2), row
    // 0 is A100 (ID 4) and row 3 is B400 (ID 1).
    EXPECT_EQ(call([](FrmBrowseM& w) { doubleClickRow(w.DataGrid1, 1); }), QStringLiteral("2"));
    EXPECT_TRUE(t.SkipGridClick());
    EXPECT_EQ(call([](FrmBrowseM& w) { w.cmdOK->fireClick(); }), QStringLiteral("4"));
    EXPECT_FALSE(t.SkipGridClick());
    EXPECT_EQ(call([](FrmBrowseM& w) { doubleClickRow(w.DataGrid1, 0); }), QStringLiteral("4"));
    // Enter on the grid answers the current row and leaves the flag False, although the
    // double-click just before had set it.
    EXPECT_EQ(call([](FrmBrowseM& w) {
                  w.DataGrid1->setRow(3);
                  sendKey(w.DataGrid1->view(), Qt::Key_Return, QStringLiteral("\r"));
              }),
              QStringLiteral("1"));
    EXPECT_FALSE(t.SkipGridClick());
    // A double-click on an empty result sets the flag all the same; a later OK still reports it.
    EXPECT_EQ(call([](FrmBrowseM& w) {
                  // Filtering on zzz leaves no rows. The double-click then shows a box, answered
                  // OK from the queue, and the window stays open until OK on the refilled list.
                  w.Text1->setText(QStringLiteral("zzz"));
                  w.CmdFilter->fireClick();
                  TestDriver::queueAnswer(ui::vbOK);
                  doubleClickRow(w.DataGrid1, 0);
                  EXPECT_TRUE(w.isVisible());
                  w.Text1->setText(QString());
                  w.CmdFilter->fireClick();
                  w.cmdOK->fireClick();
              }),
              QStringLiteral("4"));
    EXPECT_TRUE(t.SkipGridClick());
    // In multi-select a double-click adds the row, and the flag stays False.
    EXPECT_EQ(call(
                  [](FrmBrowseM& w) {
                      // Row 4 is C500 (ID 3). With no third column its unit part is 0, and the
                      // list grows to two rows: the header plus one.
                      doubleClickRow(w.DataGrid1, 4);
                      EXPECT_EQ(w.Grid1->rows(), 2);
                      w.cmdOK->fireClick();
                  },
                  true),
              QStringLiteral("3:0"));
    EXPECT_FALSE(t.SkipGridClick());
}

TEST_F(LookupDialogTest, CancelAndAChosenIdZeroGiveZero)
{
    // Cancel answers "0" in both layouts, and so does choosing a row whose ID is 0, so a caller
    // cannot tell the two apart.
    EXPECT_EQ(lookup(Call{}, [](FrmBrowseM& w) { w.cmdCancel->fireClick(); }), QStringLiteral("0"));
    EXPECT_EQ(lookup(items(true), [](FrmBrowseM& w) { w.cmdCancel->fireClick(); }), QStringLiteral("0"));
    company->exec(QStringLiteral("INSERT INTO Unit (ID, AName, EName) VALUES (0, 'بدون', 'None')"));
    Call units;
    // ID >= 0 lets the new unit 0 in; ordered by ID, it is the first row, the one OK takes.
    units.where = QStringLiteral("ID >= 0");
    units.table = QStringLiteral("Unit");
    units.fieldNo = QStringLiteral("ID");
    units.fieldId = QStringLiteral("ID");
    EXPECT_EQ(lookup(units,
                     [](FrmBrowseM& w) {
                         EXPECT_EQ(w.DataGrid1->cellText(0, 1), QStringLiteral("بدون"));
                         w.cmdOK->fireClick();
                     }),
              QStringLiteral("0"));
}

TEST_F(LookupDialogTest, SearchFieldChoices)
{
    // "-" as the number title switches to the name field, and the rows come by name.
    Call types = Call{};
    // Names in Arabic order put برتقال first, which is how the test sees the switch to the name
    // field; on closing, the choice is kept as BrowseEM2 = 1.
    types.titleNo = QStringLiteral("-");
    lookup(types, [](FrmBrowseM& w) {
        EXPECT_EQ(w.Combo2->listIndex(), 1);
        EXPECT_EQ(w.DataGrid1->cellText(0, 1), QStringLiteral("برتقال"));
        w.cmdCancel->fireClick();
    });
    EXPECT_EQ(setting(QStringLiteral("BrowseEM2")), QStringLiteral("1"));

    // -1 keeps the remembered field, 0 and 1 override it for the call.
    setSetting(QStringLiteral("BrowseEM2"), QStringLiteral("1"));
    setSetting(QStringLiteral("BrowseEM1"), QStringLiteral("2"));
    Call c;
    // -1 takes both combos from BrowseEM1 and BrowseEM2. The statement is checked by its ending,
    // where the field name appears upper-cased.
    c.defaultField = -1;
    lookup(c, [](FrmBrowseM& w) {
        EXPECT_EQ(w.Combo2->listIndex(), 1);
        EXPECT_EQ(w.Combo1->listIndex(), 2);
        EXPECT_TRUE(w.statement().endsWith(QStringLiteral("Order By ANAME")));
        w.cmdCancel->fireClick();
    });
    // 0 overrides the stored name choice for this call only, until the closing window writes its
    // own choice back.
    c.defaultField = 0;
    lookup(c, [](FrmBrowseM& w) {
        EXPECT_EQ(w.Combo2->listIndex(), 0);
        EXPECT_TRUE(w.statement().endsWith(QStringLiteral("Order By CATEGORYNO")));
        w.cmdCancel->fireClick();
    });
    // The window stored what was chosen when it closed.
    EXPECT_EQ(setting(QStringLiteral("BrowseEM2")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("BrowseEM1")), QStringLiteral("2"));

    // Stored values that are no index of their list fall back to the first item.
    for (const char* bad : {"7", "1.5", "x", "-1"}) {
        SCOPED_TRACE(bad);
        setSetting(QStringLiteral("BrowseEM1"), QString::fromLatin1(bad));
        setSetting(QStringLiteral("BrowseEM2"), QString::fromLatin1(bad));
        c.defaultField = -1;
        lookup(c, [](FrmBrowseM& w) {
            EXPECT_EQ(w.Combo1->listIndex(), 0);
            EXPECT_EQ(w.Combo2->listIndex(), 0);
            w.cmdCancel->fireClick();
        });
    }
}

TEST_F(LookupDialogTest, ADefaultTextOpensTheDialogFiltered)
{
    Call c;
    // Field 1 is the name field, so the default text filters names rather than numbers and the
    // window opens already narrowed.
    c.defaultField = 1;
    c.defaultText = QStringLiteral("ت");
    lookup(c, [](FrmBrowseM& w) {
        EXPECT_EQ(w.Text1->text(), QStringLiteral("ت"));
        EXPECT_EQ(w.DataGrid1->rowCount(), 3); // تفاح، تمر، برتقال
        EXPECT_EQ(w.lblTotal->caption(), QStringLiteral("نتائج البحث:  3  بند"));
        w.cmdCancel->fireClick();
    });
}

TEST_F(LookupDialogTest, TheUnitPaneListsTheItemsUnits)
{
    lookup(items(), [](FrmBrowseM& w) {
        EXPECT_TRUE(w.unitPaneShown());
        EXPECT_EQ(w.DataGrid1->columnCount(), 3);
        EXPECT_EQ(w.DataGrid1->cellText(0, 2), QStringLiteral("7"));
        // A100 has units in slots 1 and 3, while slot 2 holds 0, so the pane shows two rows.
        // Prices are shown with two decimals, so 1.5 appears as 1.50.
        EXPECT_EQ(paneRows(w), (QList<QStringList>{
                                   {QStringLiteral("حبة"), "1.50", "1.25", "1.00", "1"},
                                   {QStringLiteral("كرتون"), "12.00", "11.00", "10.00", "2"},
                               }));
        // The pane's current row starts on the item's first unit.
        EXPECT_EQ(w.GrdUnit->row(), 1);
        sendKey(w.Text1->lineEdit(), Qt::Key_Down); // A200 has no units
        EXPECT_TRUE(paneRows(w).isEmpty());
        w.DataGrid1->setRow(2); // the user moves in the grid
        EXPECT_EQ(paneRows(w), (QList<QStringList>{{QStringLiteral("درزن"), "5.00", "4.00", "3.00", "3"}}));
        w.cmdCancel->fireClick();
    });
}

TEST_F(LookupDialogTest, TheUnitPaneNamesUnitsInEnglish)
{
    // The language file is copied and loaded before the setting turns to English, so unit names
    // come from EName.
    const QString lang = product.file(QStringLiteral("ZELQUA.DRV"));
    ASSERT_TRUE(QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"), lang));
    tools::TallexTools t;
    t.InitialLang(lang);
    setSetting(QStringLiteral("Language"), QStringLiteral("E"));
    lookup(items(), [](FrmBrowseM& w) {
        EXPECT_EQ(paneRows(w).value(0).value(0), QStringLiteral("Piece"));
        EXPECT_FALSE(w.DataGrid1->layoutRightToLeft());
        w.cmdCancel->fireClick();
    });
}

TEST_F(LookupDialogTest, MultiSelectAnswersTheKeysInListOrder)
{
    const QString keys = lookup(items(true), [](FrmBrowseM& w) {
        w.GrdUnit->setRow(2); // A100 in its second unit
        w.CmdInsert->fireClick();
        w.CmdInsert->fireClick(); // the same item and unit again
        // Insert typed in the search box adds the current row, as the button does.
        sendKey(w.Text1->lineEdit(), Qt::Key_Down);
        sendKey(w.Text1->lineEdit(), Qt::Key_Insert); // A200, which has no units
        w.DataGrid1->setRow(4);                       // C500 in its only unit
        w.CmdInsert->fireClick();
        // Header plus A100 in كرتون twice, A200 with no unit and C500 in كرتون make five rows; the
        // same item and unit may be listed twice.
        EXPECT_EQ(w.Grid1->rows(), 5);
        EXPECT_EQ(w.Grid1->textMatrix(1, 1), QStringLiteral("A100"));
        EXPECT_EQ(w.Grid1->textMatrix(1, 2), QStringLiteral("تفاح"));
        EXPECT_EQ(w.Grid1->textMatrix(1, 3), QStringLiteral("كرتون"));
        EXPECT_EQ(w.Grid1->textMatrix(3, 3), QString());
        // Remove takes the current row out; the others keep their numbers.
        w.Grid1->setRow(2);
        w.CmdRemove->fireClick();
        EXPECT_EQ(w.Grid1->textMatrix(2, 0), QStringLiteral("3"));
        w.cmdOK->fireClick();
    });
    // After the duplicate in row 2 is removed, the answer lists item:unit pairs in list order: 4:2
    // is A100 in unit 2, 2:0 is A200 with no unit, and 3:2 is C500 in unit 2.
    EXPECT_EQ(keys, QStringLiteral("4:2,2:0,3:2"));
}

TEST_F(LookupDialogTest, WithoutAThirdFieldThePaneStaysEmptyAndUnitsAreZero)
{
    const QString keys = lookup(items(true, false), [](FrmBrowseM& w) {
        // The pane control stays visible but is not used as a unit pane and keeps only its header
        // row; the grid still ends at the same height as in the pane layout.
        EXPECT_TRUE(w.GrdUnit->visible());
        EXPECT_FALSE(w.unitPaneShown());
        EXPECT_EQ(w.GrdUnit->rows(), 1);
        EXPECT_EQ(w.DataGrid1->height(), 4755 - 1005); // the grid ends where the pane begins
        w.CmdInsert->fireClick();
        // Row 2 is B300 (ID 5). With no third field, every unit part is 0.
        w.DataGrid1->setRow(2);
        w.CmdInsert->fireClick();
        w.cmdOK->fireClick();
    });
    EXPECT_EQ(keys, QStringLiteral("4:0,5:0"));
}

TEST_F(LookupDialogTest, OkWithNothingToTakeShowsTheMessageAndStays)
{
    const QString keys = lookup(items(true), [](FrmBrowseM& w) {
        w.Text1->setText(QStringLiteral("zzz"));
        w.CmdFilter->fireClick();
        // In multi-select with an empty list, OK shows the box, answered from the queue, and the
        // window stays open.
        TestDriver::queueAnswer(ui::vbOK);
        w.cmdOK->fireClick();
        EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("يجب تحديد أي بند"));
        EXPECT_EQ(TestDriver::lastShown().buttons, 0x180030);
        EXPECT_TRUE(w.isVisible());
        // Single choice after moving past the last row says the same.
        w.cmdCancel->fireClick();
    });
    EXPECT_EQ(keys, QStringLiteral("0"));
    lookup(Call{}, [](FrmBrowseM& w) {
        // Five Down keys from row 0 move past row 4, the last of five, so no row is current and OK
        // is refused the same way.
        for (int i = 0; i < 5; ++i)
            sendKey(w.Text1->lineEdit(), Qt::Key_Down);
        TestDriver::queueAnswer(ui::vbOK);
        w.cmdOK->fireClick();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("يجب تحديد أي بند"));
        w.cmdCancel->fireClick();
    });
}

TEST_F(LookupDialogTest, TheTwoLayouts)
{
    lookup(Call{}, [](FrmBrowseM& w) {
        // In both layouts the buttons sit 860 above the bottom (6700 - 5840 and 8500 - 7640); the
        // multi layout is 1800 taller for the chosen list.
        EXPECT_EQ(w.outerHeight(), 6700);
        EXPECT_EQ(w.cmdOK->top(), 5840);
        EXPECT_EQ(w.cmdCancel->top(), 5840);
        EXPECT_FALSE(w.Grid1->visible());
        EXPECT_FALSE(w.CmdInsert->visible());
        w.cmdCancel->fireClick();
    });
    lookup(items(true), [](FrmBrowseM& w) {
        EXPECT_EQ(w.outerHeight(), 8500);
        EXPECT_EQ(w.cmdOK->top(), 7640);
        EXPECT_TRUE(w.Grid1->visible());
        EXPECT_TRUE(w.Label1[3]->visible());
        EXPECT_EQ(w.DataGrid1->height(), 4755 - 1005);
        w.cmdCancel->fireClick();
    });
}

TEST_F(LookupDialogTest, LangArbPartialLaysTheGridsOutLeftToRight)
{
    // With LangArb Partial set, both grids run left to right while the field combo keeps right to
    // left.
    setSetting(QStringLiteral("LangArb Partial"), QStringLiteral("1"));
    lookup(items(true), [](FrmBrowseM& w) {
        EXPECT_FALSE(w.DataGrid1->layoutRightToLeft());
        EXPECT_FALSE(w.Grid1->layoutRightToLeft());
        EXPECT_TRUE(w.Combo2->layoutRightToLeft());
        w.cmdCancel->fireClick();
    });
}

TEST_F(LookupDialogTest, ColumnWidthsAreSavedPerKindOfLookup)
{
    lookup(items(), [](FrmBrowseM& w) {
        // Widths are rounded to whole pixels at 15 twips a pixel, so 700 becomes 47 pixels, or
        // 705. The 200-pixel drag is saved as 200 × 15 = 3000 under BrowseC1_1, and BrowseC1_2 is
        // never written.
        EXPECT_EQ(w.DataGrid1->columnWidth(0), 1800);
        EXPECT_EQ(w.DataGrid1->columnWidth(2), 705);                    // 700 twips to the nearest pixel
        w.DataGrid1->view()->horizontalHeader()->resizeSection(0, 200); // the user drags a column
        w.cmdCancel->fireClick();
    });
    EXPECT_EQ(setting(QStringLiteral("BrowseC1_1")), QStringLiteral("3000"));
    EXPECT_EQ(setting(QStringLiteral("BrowseC1_2")), QStringLiteral("<none>"));
    // The lookup without a third column keeps its own widths and is unaffected by the 3000 saved
    // for the three-column one, which the next call gets back.
    lookup(Call{}, [](FrmBrowseM& w) {
        EXPECT_EQ(w.DataGrid1->columnWidth(0), 1995); // 2000 twips to the nearest pixel
        EXPECT_EQ(w.DataGrid1->columnWidth(1), 5505);
        w.cmdCancel->fireClick();
    });
    lookup(items(), [](FrmBrowseM& w) {
        EXPECT_EQ(w.DataGrid1->columnWidth(0), 3000);
        w.cmdCancel->fireClick();
    });
}

TEST_F(LookupDialogTest, CtrlWithThePriceKeyTogglesThePriceColumns)
{
    // With H-CostPriceCatg at #, the two price columns start at 50. Ctrl with the key stored in
    // PriceKey1 widens them to 1545 and empties the setting, and pressing it again restores both.
    setSetting(QStringLiteral("H-CostPriceCatg"), QStringLiteral("#"));
    setSetting(QStringLiteral("PriceKey1"), QStringLiteral("65")); // "A"
    lookup(items(), [&](FrmBrowseM& w) {
        EXPECT_EQ(w.GrdUnit->colWidth(2), 50);
        EXPECT_EQ(w.GrdUnit->colWidth(3), 50);
        sendKey(w.Text1->lineEdit(), Qt::Key_A, QString(), Qt::ControlModifier);
        EXPECT_EQ(w.GrdUnit->colWidth(2), 1545);
        EXPECT_EQ(w.GrdUnit->colWidth(3), 1545);
        EXPECT_EQ(setting(QStringLiteral("H-CostPriceCatg")), QString());
        sendKey(w.Text1->lineEdit(), Qt::Key_A, QString(), Qt::ControlModifier);
        EXPECT_EQ(w.GrdUnit->colWidth(3), 50);
        EXPECT_EQ(setting(QStringLiteral("H-CostPriceCatg")), QStringLiteral("#"));
        sendKey(w.Text1->lineEdit(), Qt::Key_0, QString(), Qt::ControlModifier); // not the key
        EXPECT_EQ(w.GrdUnit->colWidth(3), 50);
        w.cmdCancel->fireClick();
    });
}

TEST_F(LookupDialogTest, ARejectedConditionAsksRetryOrCancelAndTheDialogStays)
{
    Call c;
    // The unknown column fails the query. The Retry answer brings the same box back, and the
    // Cancel answer leaves the dialog open to be cancelled; both boxes are counted by their button
    // flags.
    c.where = QStringLiteral("NoSuchColumn = 1");
    TestDriver::queueAnswer(ui::vbRetry);
    TestDriver::queueAnswer(ui::vbCancel);
    EXPECT_EQ(lookup(c, [](FrmBrowseM& w) { w.cmdCancel->fireClick(); }), QStringLiteral("0"));
    int boxes = 0;
    for (const ui::ShownBox& b : TestDriver::shown())
        if (b.buttons == ui::vbRetryCancel + ui::vbMsgBoxRight + ui::vbMsgBoxRtlReading) ++boxes;
    EXPECT_EQ(boxes, 2);
}

TEST_F(LookupDialogTest, ASecondStatementOrAWriteIsRefusedAndNothingChanges)
{
    // Each condition carries a second statement. Each shows exactly one box, answered Cancel, and
    // the lookup answers 0.
    const QStringList wheres = {
        QStringLiteral("1=1; DELETE FROM Unit"),
        QStringLiteral("1=1; UPDATE Category SET AName = 'x'"),
    };
    for (const QString& where : wheres) {
        SCOPED_TRACE(where.toStdString());
        TestDriver::clearShown();
        Call c;
        c.where = where;
        TestDriver::queueAnswer(ui::vbCancel);
        EXPECT_EQ(lookup(c, [](FrmBrowseM& w) { w.cmdCancel->fireClick(); }), QStringLiteral("0"));
        EXPECT_EQ(TestDriver::shown().size(), 1);
    }
    Call c;
    c.table = QStringLiteral("Unit WHERE 1=1; DELETE FROM Unit; SELECT * FROM Unit");
    c.fieldNo = QStringLiteral("ID");
    c.fieldId = QStringLiteral("ID");
    TestDriver::queueAnswer(ui::vbCancel);
    lookup(c, [](FrmBrowseM& w) { w.cmdCancel->fireClick(); });
    // The same is tried through the table name; the counts afterwards show that neither the DELETE
    // nor the UPDATE ran.
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Unit")).asLong(), 3);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT count(*) FROM Category WHERE AName = 'x'")).asLong(), 0);
}

TEST_F(LookupDialogTest, TheLibrarysOwnCallersBindTheirValues)
{
    // A value with an apostrophe and a LIKE pattern, bound rather than written into the statement.
    company->exec(QStringLiteral("UPDATE Category SET EName = 'O''Neil' WHERE CategoryID = 3"));
    TestDriver::onModal(QStringLiteral("FrmBrowseM"), [](Form& f) {
        auto& w = static_cast<FrmBrowseM&>(f);
        EXPECT_EQ(w.DataGrid1->rowCount(), 1);
        w.cmdOK->fireClick();
    });
    // The placeholders take their values from the list in order, branch 1 and then O'Neil, which
    // leaves ID 3 as the only row.
    const QString id = GetFrmBrowse(
        QStringLiteral("BranchID = ? AND EName = ?"), {int64_t(1), QStringLiteral("O'Neil")},
        QStringLiteral("Category"), QStringLiteral("CategoryNo"), QStringLiteral("AName"),
        QStringLiteral("CategoryID"), QStringLiteral("رقم"), QStringLiteral("اسم"), -1, QString(), cnn);
    EXPECT_EQ(id, QStringLiteral("3"));
    // The stored condition keeps its question marks, upper-cased, rather than the values.
    EXPECT_EQ(tools::browseWhere(), QStringLiteral("BRANCHID = ? AND ENAME = ?"));
    EXPECT_EQ(tools::browseTable(), QStringLiteral("CATEGORY"));
}

// Pictures of the dialog in both layouts, with and without the unit pane, in Arabic and English;
// written to the folder in TALLEX_PICTURES when it is set.
TEST_F(LookupDialogTest, Pictures)
{
    // Without the folder, the images are still grabbed and checked for overlaps; they are only not
    // saved.
    const QString folder = qEnvironmentVariable("TALLEX_PICTURES");
    const QString lang = product.file(QStringLiteral("ZELQUA.DRV"));
    ASSERT_TRUE(QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"), lang));
    tools::TallexTools t;
    t.InitialLang(lang);
    for (const char* language : {"A", "E"}) {
        setSetting(QStringLiteral("Language"), QString::fromLatin1(language));
        const QList<std::pair<const char*, Call>> shots = {{"single", Call{}},
                                                           {"single_units", items()},
                                                           {"multi", items(true, false)},
                                                           {"multi_units", items(true)}};
        for (const auto& [name, call] : shots) {
            lookup(call, [&](FrmBrowseM& w) {
                // The multi shots insert A100 and B300 first, so the chosen list has rows in the
                // picture.
                if (call.multi) {
                    w.CmdInsert->fireClick();
                    w.DataGrid1->setRow(2);
                    w.CmdInsert->fireClick();
                }
                const QImage image = ui::grabWidget(&w);
                EXPECT_FALSE(image.isNull());
                SCOPED_TRACE(std::string(name) + " " + language);
                expectNoOverlaps(w);
                // File names carry the shot and the language, for example
                // lookup_multi_units_E.png.
                if (!folder.isEmpty())
                    image.save(QDir(folder).filePath(
                        QStringLiteral("lookup_%1_%2.png")
                            .arg(QString::fromLatin1(name), QString::fromLatin1(language))));
                w.cmdCancel->fireClick();
            });
        }
    }
}
