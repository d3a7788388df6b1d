// The wizard's shorter copy of the lookup, on the setup library's own state: what it leaves out and
// what it does differently from the tools library's dialog.
#include "testkit/layout_check.h"
#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/ui.h"
#include "product/fixtures.h"
#include "setup/lookup_browse.h"
#include "setup/setup_context.h"
#include "testkit/testkit.h"
#include "tools/lookups/FrmBrowseM.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>

using platform::ui::Form;
using platform::ui::TestDriver;
using tools::lookups::FrmBrowseM;
namespace ui = platform::ui;

namespace {

// Used both as the context's settings name and by setSetting, so values the tests write are the
// ones the dialog reads.
const QString SettingsName = QStringLiteral("QUORVEX\\TALLEXSETUP");

void sendKey(QWidget* w, int key, const QString& text = {})
{
    // Press and release are sent as a pair, because the dialog searches again when a key is
    // released.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

class ShortCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cnn = platform::Connection::open(company.path());
        // Unit 1500 lets the separator test tell 1 from 1500; the three Arabic names fix the row
        // order that the double-click test depends on.
        company.exec(QStringLiteral("INSERT INTO Unit (ID, AName, EName) VALUES (1, 'حبة', 'Piece'), "
                                    "(2, 'كرتون', 'Carton'), (1500, 'طن', 'Ton')"));
        common::LibraryContext& c = setup::context();
        c.cnn = cnn;
        c.iniPath = SettingsName;
    }
    void TearDown() override
    {
        // Clears the shared context fields the tests set, so later tests begin without them.
        setup::context().cnn.reset();
        setup::context().iniPath.clear();
        setup::context().langCnn.reset();
    }
    void setSetting(const QString& key, const QString& value)
    {
        platform::SettingsStore(SettingsName).setValue(QStringLiteral("Setting"), key, value);
    }
    QString lookup(std::function<void(FrmBrowseM&)> act, int16_t field = 1, const QString& text = {})
    {
        // The handler runs while GetFrmBrowse is blocked on the modal dialog; act has to close it,
        // and GetFrmBrowse's answer is what the test checks.
        TestDriver::onModal(QStringLiteral("FrmBrowseM"), [&](Form& f) { act(static_cast<FrmBrowseM&>(f)); });
        // Condition "ID > 0" keeps all three units; the number and ID fields are both the ID
        // column.
        return setup::GetFrmBrowse(QStringLiteral("ID > 0"), QStringLiteral("Unit"), QStringLiteral("ID"),
                                   QStringLiteral("AName"), QStringLiteral("ID"), QStringLiteral("الرقم"),
                                   QStringLiteral("الاسم"), field, text, cnn);
    }

    testkit::ScopedSettingsRoot settings;
    ui::UiTestScope uiScope;
    fixtures::CompanyFile company;
    std::shared_ptr<platform::Connection> cnn;
};

} // namespace

TEST_F(ShortCopyTest, WhatTheShorterCopyLeavesOut)
{
    lookup([](FrmBrowseM& w) {
        EXPECT_TRUE(w.library().shortCopy);
        // one search value, the bare count, no item list and no pane
        EXPECT_FALSE(w.Text2->visible());
        EXPECT_FALSE(w.Combo3->visible());
        EXPECT_FALSE(w.Grid1->visible());
        EXPECT_FALSE(w.CmdInsert->visible());
        EXPECT_FALSE(w.GrdUnit->visible());
        // The count with no filter covers all three units.
        EXPECT_EQ(w.lblTotal->caption(), QStringLiteral("3"));
        EXPECT_EQ(w.outerHeight(), 6700);
        // typed apostrophes are kept; every key released searches again
        w.Text1->setFocus();
        sendKey(w.Text1->lineEdit(), Qt::Key_Apostrophe, QStringLiteral("'"));
        EXPECT_EQ(w.Text1->text(), QStringLiteral("'"));
        // A search on an apostrophe matches no unit name, so the count falls to 0.
        w.CmdFilter->fireClick();
        EXPECT_EQ(w.lblTotal->caption(), QStringLiteral("0"));
        // Only the key release happens here, with no Filter click, yet the count goes back to 3.
        sendKey(w.Text1->lineEdit(), Qt::Key_Backspace);
        EXPECT_EQ(w.Text1->text(), QString());
        EXPECT_EQ(w.lblTotal->caption(), QStringLiteral("3"));
        // Insert adds nothing
        sendKey(w.Text1->lineEdit(), Qt::Key_Insert);
        EXPECT_EQ(w.Grid1->rows(), 1);
        w.cmdCancel->fireClick();
    });
}

TEST_F(ShortCopyTest, NumbersAreReadWithoutRemovingThousandsSeparators)
{
    // The search field is 0, the number field, and the search text is "1,500".
    setSetting(QStringLiteral("BrowseEM1"), QStringLiteral("2")); // whole field
    // "1,500" reads as 1 here: the unit 1 is found, not 1500.
    EXPECT_EQ(lookup([](FrmBrowseM& w) { w.cmdOK->fireClick(); }, 0, QStringLiteral("1,500")),
              QStringLiteral("1"));
}

TEST_F(ShortCopyTest, ADoubleClickChoosesWithoutAFlagAndOkWithNoRowsSaysSo)
{
    EXPECT_EQ(lookup([](FrmBrowseM& w) {
                  // Row index 1 in name order is طن, which is why the expected answer is 1500 and
                  // not the first unit.
                  QTableView* v = w.DataGrid1->view();
                  const QPoint p = v->visualRect(v->model()->index(1, 0)).center();
                  QMouseEvent press(QEvent::MouseButtonPress, p, v->viewport()->mapToGlobal(p),
                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                  QCoreApplication::sendEvent(v->viewport(), &press);
                  QMouseEvent dbl(QEvent::MouseButtonDblClick, p, v->viewport()->mapToGlobal(p),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                  QCoreApplication::sendEvent(v->viewport(), &dbl);
              }),
              QStringLiteral("1500")); // by name: حبة، طن، كرتون
    EXPECT_EQ(lookup([](FrmBrowseM& w) {
                  w.Text1->setText(QStringLiteral("zzz"));
                  w.CmdFilter->fireClick();
                  // Queued before OK, so the message box that OK raises with an empty grid is
                  // answered; the dialog stays open until Cancel, which answers "0".
                  TestDriver::queueAnswer(ui::vbOK);
                  w.cmdOK->fireClick();
                  EXPECT_TRUE(w.isVisible());
                  EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("يجب تحديد أي بند"));
                  w.cmdCancel->fireClick();
              }),
              QStringLiteral("0"));
}

TEST_F(ShortCopyTest, InEnglishItIsMirroredAndOnlyItsMatchModesAreTranslated)
{
    testkit::TempDir dir;
    // A copy in a temporary folder, so the test never opens the product's own translation file.
    const QString lang = dir.file(QStringLiteral("ZELQUA.DRV"));
    ASSERT_TRUE(QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"), lang));
    setup::context().langCnn = platform::Connection::open(lang);
    // With language E the dialog lays out left to right, yet its caption and OK text stay Arabic;
    // only the entries of Combo1 are translated.
    setSetting(QStringLiteral("Language"), QStringLiteral("E"));
    // Screenshots are saved only when TALLEX_PICTURES names a folder; the layout checks run either
    // way.
    const QString picture = qEnvironmentVariable("TALLEX_PICTURES");
    lookup([&](FrmBrowseM& w) {
        EXPECT_FALSE(w.Combo1->rightToLeft());
        EXPECT_EQ(w.caption(), QStringLiteral("استعراض"));
        EXPECT_EQ(w.cmdOK->caption(), QStringLiteral("موافق"));
        EXPECT_NE(w.Combo1->list(0), QStringLiteral("أي جزء من الحقل"));
        // mirrored: the label now stands at the left of its search box
        EXPECT_LT(w.Label1[0]->left(), w.Text1->left());
        if (!picture.isEmpty())
            ui::grabToPng(&w, QDir(picture).filePath(QStringLiteral("lookup_setup_E.png")));
        testkit::expectNoOverlaps(w);
        w.cmdCancel->fireClick();
    });
    // The Arabic layout gets the same overlap check and screenshot, so the two directions can be
    // set side by side.
    setSetting(QStringLiteral("Language"), QStringLiteral("A"));
    lookup([&](FrmBrowseM& w) {
        if (!picture.isEmpty())
            ui::grabToPng(&w, QDir(picture).filePath(QStringLiteral("lookup_setup_A.png")));
        testkit::expectNoOverlaps(w);
        w.cmdCancel->fireClick();
    });
}
