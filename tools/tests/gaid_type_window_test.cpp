// The journal-entry types window: its modes on the controls, the keys, the refusals, finding
// through the lookup dialog, the host member, and pictures in Arabic and English.
#include "tools_fixture.h"

#include "common/language.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "tools/accounts/FrmGaidType.h"
#include "tools/lookups/FrmBrowseM.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTest>

using namespace toolstest;
using tools::accounts::FrmGaidType;
namespace ui = platform::ui;

namespace {

// Fixture for the window tests; the TallexTools member is handed over in SetUp and is also used to
// open the window as its host would.
class GaidTypeWindow : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        handOver(tools);
        cnn->execute(QStringLiteral("DELETE FROM GaidType")); // start from no types
    }
    void setting(const QString& key, const QString& value)
    {
        // Writes the key under the "Setting" section of the settings store named by SettingsName.
        platform::SettingsStore(SettingsName).setValue(QStringLiteral("Setting"), key, value);
    }
    int64_t addType(const QString& a, const QString& e)
    {
        cnn->execute(QStringLiteral("INSERT INTO GaidType (AName, EName) VALUES (?, ?)"), {a, e});
        return cnn->scalar(QStringLiteral("SELECT last_insert_rowid()")).toLong();
    }
    void threeTypes()
    {
        addType(QStringLiteral("قيد يومية"), QStringLiteral("Daily"));
        addType(QStringLiteral("افتتاحي"), QStringLiteral("Opening"));
        addType(QStringLiteral("تسوية"), QStringLiteral("Adjust"));
    }
    int64_t rows() { return cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM GaidType")).toLong(); }
    QString picturePath(const QString& name)
    {
        // Pictures go to a folder beside the test output directory; mkpath creates it if it is
        // missing, so grabToPng can write there.
        const QString out = testkit::outDir() + QStringLiteral("/../accounts-pictures");
        QDir().mkpath(out);
        return out + QLatin1Char('/') + name;
    }
    // Enabled buttons, in a fixed order, as one text.
    static QString enabled(FrmGaidType& w)
    {
        // A fixed order keeps the joined text stable, e.g. "Cmd_Add" alone for an empty table or
        // "Cmd_Save" alone while editing.
        QStringList on;
        for (ui::CommandButton* b : {w.Cmd_Add, w.Cmd_Edit, w.Cmd_Save, w.Cmd_Find, w.Cmd_Del, w.Cmd_First,
                                     w.Cmd_Pre, w.Cmd_Next, w.Cmd_Last})
            if (b->enabled()) on << b->name();
        return on.join(QLatin1Char(','));
    }
    // The record bar runs from the first record's button at the window's reading start to the
    // last one's at its end, each end arrow pointing to its own end; the English name reads left
    // to right from the left edge whatever the language.
    static void expectReadingOrder(FrmGaidType& w, bool rightToLeft)
    {
        // Listed left to right as the bar reads in English; reversed for right-to-left, and each
        // control's right edge must not pass the next one's left edge.
        QList<ui::Control*> fromLeft{w.Cmd_First, w.Cmd_Pre, w.Lb_CurRec, w.Cmd_Next, w.Cmd_Last};
        if (rightToLeft) std::reverse(fromLeft.begin(), fromLeft.end());
        for (qsizetype i = 1; i < fromLeft.size(); ++i)
            EXPECT_LE(fromLeft[i - 1]->widget()->geometry().right(), fromLeft[i]->widget()->geometry().left())
                << fromLeft[i - 1]->name().toStdString() << " before " << fromLeft[i]->name().toStdString();
        // The bar mirrors the button row above it: its ends line up with the row's ends.
        const int rowLeft = std::min(w.Cmd_Add->widget()->x(), w.Cmd_Exit->widget()->x());
        EXPECT_NEAR(fromLeft.first()->widget()->x(), rowLeft, 2);
        // Which side of its picture an end button's bar stands at (the arrow points to it).
        const auto barAtLeft = [](ui::CommandButton* b) {
            auto* button = b->widget()->findChild<QAbstractButton*>();
            // The control's widget may contain the button or be the button itself, so both are
            // tried.
            if (!button) button = qobject_cast<QAbstractButton*>(b->widget());
            const QImage image = button->icon().pixmap(button->iconSize()).toImage();
            // Samples the alpha at column 1 and at width − 2, at mid height; the more opaque side
            // is where the end bar is drawn.
            return qAlpha(image.pixel(1, image.height() / 2)) > qAlpha(image.pixel(image.width() - 2, image.height() / 2));
        };
        // In left-to-right the First button's bar is at the left and Last's at the right; in
        // right-to-left both are mirrored.
        EXPECT_EQ(barAtLeft(w.Cmd_First), !rightToLeft);
        EXPECT_EQ(barAtLeft(w.Cmd_Last), rightToLeft);
        auto* english = w.txtEName->widget()->findChild<QLineEdit*>();
        if (!english) english = qobject_cast<QLineEdit*>(w.txtEName->widget());
        ASSERT_NE(english, nullptr);
        // AlignAbsolute is part of the mask, so this requires a real left alignment that does not
        // flip under a right-to-left layout.
        EXPECT_EQ(english->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute),
                  Qt::AlignLeft | Qt::AlignAbsolute);
        EXPECT_EQ(english->layoutDirection(), Qt::LeftToRight);
        auto* arabic = w.txtAName->widget()->findChild<QLineEdit*>();
        if (!arabic) arabic = qobject_cast<QLineEdit*>(w.txtAName->widget());
        ASSERT_NE(arabic, nullptr);
        // The Arabic box only needs the right-alignment bit; other flags may be set.
        EXPECT_TRUE(arabic->alignment() & Qt::AlignRight);
    }
    tools::TallexTools tools;
};

TEST_F(GaidTypeWindow, ModesShowOnTheControls)
{
    {
        FrmGaidType w(tools::context());
        w.load();
        // With no types only Add is enabled, and the position label shows the empty caption.
        EXPECT_EQ(enabled(w), QStringLiteral("Cmd_Add"));
        EXPECT_EQ(w.Lb_CurRec->caption(), QStringLiteral("فارغ"));
        EXPECT_EQ(w.caption(), QStringLiteral("أنواع القيود"));
        w.unload();
    }
    threeTypes();
    FrmGaidType w(tools::context());
    w.load();
    EXPECT_EQ(enabled(w),
              QStringLiteral("Cmd_Add,Cmd_Edit,Cmd_Find,Cmd_Del,Cmd_First,Cmd_Pre,Cmd_Next,Cmd_Last"));
    // While browsing the names' frame is disabled, so they cannot be typed until F2 or F3.
    EXPECT_FALSE(w.Frame1->enabled());
    EXPECT_EQ(w.Lb_CurRec->caption(), QStringLiteral("1 من 3"));
    EXPECT_EQ(w.txtAName->text(), QStringLiteral("افتتاحي"));
    expectReadingOrder(w, true);
    // Picture suffixes follow the mode: 0 empty, 1 editing, 2 browsing.
    ASSERT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmGaidType_A_2.png"))));
    testkit::expectNoOverlaps(w);
    // F3 starts an edit: only Save stays enabled and the Exit button's caption turns into the undo
    // caption.
    QTest::keyClick(&w, Qt::Key_F3);
    EXPECT_EQ(enabled(w), QStringLiteral("Cmd_Save"));
    EXPECT_TRUE(w.Frame1->enabled());
    EXPECT_EQ(w.Cmd_Exit->caption(), QStringLiteral("تراجع Esc"));
    ASSERT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmGaidType_A_1.png"))));
    testkit::expectNoOverlaps(w);
    // F2 and F8 do nothing while their buttons are disabled.
    QTest::keyClick(&w, Qt::Key_F2);
    QTest::keyClick(&w, Qt::Key_F8);
    EXPECT_EQ(w.model()->action(), tools::accounts::GaidTypeModel::Action::Edit);
    w.txtAName->setText(QStringLiteral("تسوية"));
    // The answer is queued before F5 so the name-clash message box is answered without blocking;
    // lastShown then reports its prompt.
    ui::TestDriver::queueAnswer(ui::vbOK);
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(ui::TestDriver::lastShown().prompt, QStringLiteral("الاسم موجود مسبقاً"));
    EXPECT_EQ(w.Cmd_Exit->caption(), QStringLiteral("تراجع Esc"));
    // Esc while editing cancels and restores Opening's name, and Exit gets its exit caption back.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(w.txtAName->text(), QStringLiteral("افتتاحي"));
    EXPECT_EQ(w.Cmd_Exit->caption(), QStringLiteral("خروج  Esc"));
    // Esc while adding stores nothing and shows the first.
    w.Cmd_Last->fireClick();
    QTest::keyClick(&w, Qt::Key_F2);
    // Add starts from the names of the record shown, Daily here, as the last record in Arabic
    // order.
    EXPECT_EQ(w.txtAName->text(), QStringLiteral("قيد يومية")) << "the shown names stay as a start";
    w.txtAName->setText(QStringLiteral("جديد"));
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(w.Lb_CurRec->caption(), QStringLiteral("1 من 3"));
    // Esc while browsing closes the window.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isLoaded());
}

TEST_F(GaidTypeWindow, DeletingAsksAndRefusesATypeInUse)
{
    const int64_t used = addType(QStringLiteral("أ"), QStringLiteral("A"));
    cnn->execute(QStringLiteral("INSERT INTO Gaid (GaidNo, BranchID, GaidType) VALUES (1, 1, ?)"), {used});
    FrmGaidType w(tools::context());
    w.load();
    // F8 asks first; the queued No leaves the row in place.
    ui::TestDriver::queueAnswer(ui::vbNo);
    QTest::keyClick(&w, Qt::Key_F8);
    EXPECT_EQ(rows(), 1);
    ui::TestDriver::queueAnswer(ui::vbYes);
    // Two answers are queued: Yes to the question, then OK to the refusal message that follows
    // because a Gaid row uses the type.
    ui::TestDriver::queueAnswer(ui::vbOK);
    QTest::keyClick(&w, Qt::Key_F8);
    EXPECT_EQ(ui::TestDriver::lastShown().prompt, QStringLiteral("لا يمكن حذف نوع قيد مستخدم"));
    EXPECT_EQ(rows(), 1);
    cnn->execute(QStringLiteral("DELETE FROM Gaid"));
    ui::TestDriver::queueAnswer(ui::vbYes);
    QTest::keyClick(&w, Qt::Key_F8);
    EXPECT_EQ(rows(), 0);
    // Deleting the only type leaves the window adding, with the deleted names kept and only Save
    // enabled.
    EXPECT_EQ(enabled(w), QStringLiteral("Cmd_Save"));
    EXPECT_EQ(w.txtAName->text(), QStringLiteral("أ"));
    EXPECT_EQ(w.txtEName->text(), QStringLiteral("A"));
    w.unload();
}

TEST_F(GaidTypeWindow, FindingThroughTheLookup)
{
    threeTypes();
    const int64_t daily =
        cnn->scalar(QStringLiteral("SELECT ID FROM GaidType WHERE EName = 'Daily'")).toLong();
    FrmGaidType w(tools::context());
    w.load();
    // The handler runs when FrmBrowseM is shown modally; it checks that the grid lists all three
    // types, then cancels.
    ui::TestDriver::onModal(QStringLiteral("FrmBrowseM"), [&](ui::Form& f) {
        auto& b = static_cast<tools::lookups::FrmBrowseM&>(f);
        EXPECT_EQ(b.DataGrid1->rowCount(), 3);
        b.cmdCancel->fireClick();
    });
    QTest::keyClick(&w, Qt::Key_F7);
    EXPECT_EQ(w.Lb_CurRec->caption(), QStringLiteral("1 من 3")) << "no choice changes nothing";
    // No handler is left waiting, so the lookup really was shown.
    EXPECT_EQ(ui::TestDriver::pendingModals(), 0);
    ui::TestDriver::onModal(QStringLiteral("FrmBrowseM"), [&](ui::Form& f) {
        auto& b = static_cast<tools::lookups::FrmBrowseM&>(f);
        // The row of the daily type, whatever the grid's order.
        for (int r = 0; r < b.DataGrid1->rowCount(); ++r)
            for (int c = 0; c < b.DataGrid1->columnCount(); ++c)
                if (b.DataGrid1->cellText(r, c) == QStringLiteral("قيد يومية")) b.DataGrid1->setRow(r);
        b.cmdOK->fireClick();
    });
    w.Cmd_Find->fireClick();
    // Choosing the row and pressing OK moves the editor to that type's ID.
    EXPECT_EQ(w.model()->currentId(), daily);
    EXPECT_EQ(w.txtEName->text(), QStringLiteral("Daily"));
    w.unload();
}

TEST_F(GaidTypeWindow, TheHostMemberShowsItModally)
{
    threeTypes();
    bool shown = false;
    // ShowGaidType shows the window modally; the handler checks that it loaded the three records
    // and presses Esc so the call returns.
    ui::TestDriver::onModal(QStringLiteral("FrmGaidType"), [&](ui::Form& f) {
        auto& w = static_cast<FrmGaidType&>(f);
        shown = true;
        EXPECT_EQ(w.Lb_CurRec->caption(), QStringLiteral("1 من 3"));
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    tools.ShowGaidType();
    // Proves the handler ran, so the window was shown through the modal path.
    EXPECT_TRUE(shown);
}

TEST_F(GaidTypeWindow, EnglishPictures)
{
    struct LangCopy : testkit::TempDir
    {
        LangCopy()
        {
            // The language file is copied into a temporary directory and made owner-writable
            // before InitialLang reads it.
            QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"),
                        file(QStringLiteral("ZELQUA.DRV")));
            QFile::setPermissions(file(QStringLiteral("ZELQUA.DRV")), QFile::ReadOwner | QFile::WriteOwner);
        }
    } lang;
    setting(QStringLiteral("Language"), QStringLiteral("E"));
    // With the Language setting at "E", InitialLang switches captions to English for the rest of
    // this test.
    ASSERT_TRUE(common::InitialLang(tools::context(), lang.file(QStringLiteral("ZELQUA.DRV"))));
    {
        FrmGaidType w(tools::context());
        w.load();
        EXPECT_EQ(w.caption(), QStringLiteral("Journal entry types"));
        EXPECT_EQ(w.Lb_CurRec->caption(), QStringLiteral("Empty"));
        ASSERT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmGaidType_E_0.png"))));
        testkit::expectNoOverlaps(w);
        w.unload();
    }
    threeTypes();
    FrmGaidType w(tools::context());
    w.load();
    // In English the records are ordered by English name, so Adjust comes first.
    EXPECT_EQ(w.txtEName->text(), QStringLiteral("Adjust"));
    expectReadingOrder(w, false);
    // The button at the left edge goes to the first record.
    w.Cmd_Last->fireClick();
    ASSERT_EQ(w.Lb_CurRec->caption(), QStringLiteral("3 of 3"));
    const QList<ui::CommandButton*> bar{w.Cmd_First, w.Cmd_Pre, w.Cmd_Next, w.Cmd_Last};
    // The leftmost of the four bar buttons is found by x, so the check holds whichever button that
    // is.
    ui::CommandButton* leftmost = *std::min_element(bar.begin(), bar.end(), [](auto* a, auto* b) {
        return a->widget()->x() < b->widget()->x();
    });
    QTest::mouseClick(leftmost->widget(), Qt::LeftButton);
    // Clicking the leftmost button from 3 of 3 gives 1 of 3, so the left edge leads to the first
    // record in English.
    EXPECT_EQ(w.Lb_CurRec->caption(), QStringLiteral("1 of 3"));
    ASSERT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmGaidType_E_2.png"))));
    testkit::expectNoOverlaps(w);
    w.Cmd_Add->fireClick();
    EXPECT_EQ(w.Cmd_Exit->caption(), QStringLiteral("Undo Esc"));
    ASSERT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmGaidType_E_1.png"))));
    testkit::expectNoOverlaps(w);
    w.unload();
}

TEST_F(GaidTypeWindow, ArabicEmptyPicture)
{
    // No language is set here, so the window opens in Arabic with the table empty.
    FrmGaidType w(tools::context());
    w.load();
    ASSERT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmGaidType_A_0.png"))));
    testkit::expectNoOverlaps(w);
    w.unload();
}

} // namespace
