// Tests of the item-details panel: a new panel, folding and opening by click and by Docking, the
// resize rule, the language switch, the events, dispatch identifiers, the property bag, and the
// host window's RightToLeft that creating and loading need.
#include "controls/goodspane/ItemDetails.h"
#include "platform/core/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/twips.h"
#include "testkit/testkit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace goodspane;
using platform::ui::twipsToPixels;
using testkit::errorOf;

namespace {

// Sizes in twips converted to pixels. The open width is the frame's 10080 plus the folded box's
// 270, so an open English panel has its box at x = FrameWidth, and an open Arabic panel has its
// frame at x = FoldedWidth.
const int OpenWidth = twipsToPixels(10350);
const int FoldedWidth = twipsToPixels(270);
const int Height = twipsToPixels(555);
const int FrameWidth = twipsToPixels(10080);

// Each test gets a fresh, active host window with a field "before" ahead of any panel. Focus then
// has somewhere to go on both sides when a click on the details box sends its Tab.
class ItemDetailsTest : public ::testing::Test
{
protected:
    // The window must be active, or mouse clicks and focusWidget checks would not reflect real
    // focus. The ASSERT ends the test at once if activation never arrives.
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(760, 120);
        before = new QLineEdit(host.get());
        before->setObjectName(QStringLiteral("before"));
        before->setGeometry(10, 80, 100, 22);
        host->show();
        QApplication::setActiveWindow(host.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    // Resetting host deletes every panel and field parented to it. Only then are the failures
    // collected by the TestDriver reported, joined by "; ".
    void TearDown() override
    {
        host.reset();
        EXPECT_TRUE(platform::ui::TestDriver::failures().isEmpty())
            << platform::ui::TestDriver::failures().join(QStringLiteral("; ")).toStdString();
    }
    // A panel on the host window, in the window's language; a field after it in the tab order.
    ItemDetails* place(bool arabic)
    {
        // The host's RightToLeft property must be set before placing. The panel reads it when it
        // is created, and a window without it makes creation fail, as the bare-window test shows.
        host->setProperty("RightToLeft", arabic);
        // The "after" field is created after the panel, so it follows the panel in the default Qt
        // tab order, which is creation order among siblings.
        ItemDetails* p = placeItemDetails(host.get(), 150, 150);
        auto* after = new QLineEdit(host.get());
        after->setObjectName(QStringLiteral("after"));
        after->setGeometry(120, 80, 100, 22);
        after->show();
        return p;
    }
    // Nine entries in the same order as expectedCaptions: the seven column captions, the details
    // box's tooltip, then the hide-price box's text.
    QStringList captions(ItemDetails* p) const
    {
        QStringList out;
        for (int i = 0; i < 7; ++i)
            out << p->Label1(i)->text();
        return out << p->Check1()->toolTip() << p->ChkHidePrice()->text();
    }
    // Comparisons are exact, so the trailing space in the Arabic hide-price caption must stay.
    static QStringList expectedCaptions(bool arabic)
    {
        QStringList out;
        if (arabic)
            out << QStringLiteral("الكميه المتوفرة") << QStringLiteral("سعر البيع")
                << QStringLiteral("أدنى سعر بيع") << QStringLiteral("سعر الجمله")
                << QStringLiteral("سعر السوق") << QStringLiteral("سعر التكلفه") << QStringLiteral("الموقع")
                << QStringLiteral("تفاصيل...") << QStringLiteral("إخفاء سعر الصنف ");
        else
            out << QStringLiteral("Qty. Available") << QStringLiteral("Sale price")
                << QStringLiteral("Least price") << QStringLiteral("Whole sale")
                << QStringLiteral("Market price") << QStringLiteral("Cost price")
                << QStringLiteral("Location") << QStringLiteral("Details...")
                << QStringLiteral("Hide prices");
        return out;
    }

    // Members are destroyed in reverse order of declaration, so this scope outlives host.
    platform::ui::UiTestScope ui;
    std::unique_ptr<QWidget> host;
    QLineEdit* before = nullptr;
};

} // namespace

// Both languages run on the same host. Each panel is deleted at the end of its pass, so only one
// panel is on the window at a time.
TEST_F(ItemDetailsTest, ANewPanelIsOpenInTheWindowsLanguage)
{
    for (bool arabic : {true, false}) {
        ItemDetails* p = place(arabic);
        EXPECT_EQ(p->size(), QSize(OpenWidth, Height)) << arabic;
        EXPECT_EQ(p->Docking(), 1);
        EXPECT_TRUE(p->Check1()->isChecked());
        // All six amount properties start as the text "0", not as an empty string.
        for (const QString& v :
             {p->Available(), p->Price(), p->LeastPrice(), p->WholePrice(), p->MarketPrice(), p->CostPrice()})
            EXPECT_EQ(v, QStringLiteral("0"));
        EXPECT_EQ(p->Location(), QString());
        EXPECT_EQ(p->RightToLeft(), arabic);
        EXPECT_EQ(captions(p), expectedCaptions(arabic));
        EXPECT_EQ(p->ForeColor(), 0);
        EXPECT_EQ(p->HiddenPrice(), 0);
        EXPECT_TRUE(p->HiddenPriceEnabled());
        // Arabic: the box at the left edge, the frame after it; English: the frame first, the box at the end.
        EXPECT_EQ(p->Check1()->x(), arabic ? 0 : FrameWidth);
        EXPECT_EQ(p->FrameDetails()->x(), arabic ? FoldedWidth : 0);
        delete p;
    }
}

// Twip positions of the seven caption columns, measured from the frame's left edge in the Arabic
// layout and paired with their back colours. For example, the first column spans 8940 to 10065,
// inside the 10080-wide frame. The location column is wider, spanning 1245 to 3405.
TEST_F(ItemDetailsTest, ColumnsStandAtTheirPlacesWithTheirColours)
{
    ItemDetails* p = place(true);
    const struct
    {
        double left, width;
        QColor back;
    } columns[] = {{8940, 1125, QColor(234, 239, 169)}, {7830, 1125, QColor(255, 200, 200)},
                   {6720, 1125, QColor(185, 234, 255)}, {5610, 1125, QColor(255, 255, 255)},
                   {4500, 1125, QColor(185, 234, 255)}, {3390, 1125, QColor(255, 200, 200)},
                   {1245, 2160, QColor(234, 239, 169)}};
    QLabel* values[] = {p->lblAvailable(),   p->lblPrice(),     p->lblLeastPrice(), p->lblWholePrice(),
                        p->lblMarketPrice(), p->lblCostPrice(), p->lblLoc()};
    for (int i = 0; i < 7; ++i) {
        QLabel* caption = p->Label1(i);
        EXPECT_EQ(caption->parentWidget(), p->FrameDetails());
        // Every caption is 285 twips tall and starts 15 twips above the frame's top.
        EXPECT_EQ(caption->geometry(), QRect(twipsToPixels(columns[i].left), twipsToPixels(-15),
                                             twipsToPixels(columns[i].width), twipsToPixels(285)))
            << i;
        // Each value label has its caption's x and size, moved 270 twips down.
        EXPECT_EQ(values[i]->geometry(), caption->geometry().translated(0, twipsToPixels(270))) << i;
        EXPECT_EQ(caption->palette().color(QPalette::Window), columns[i].back) << i;
        EXPECT_EQ(values[i]->palette().color(QPalette::Window), columns[i].back) << i;
        // Value text is blue in every column, whatever the back colour.
        EXPECT_EQ(values[i]->palette().color(QPalette::WindowText), QColor(0, 0, 255)) << i;
        EXPECT_TRUE(caption->alignment() & Qt::AlignHCenter);
    }
    // The hide-price box starts 30 twips in and 60 down from the frame's origin, to the left of
    // the location column.
    EXPECT_EQ(p->ChkHidePrice()->geometry(),
              QRect(twipsToPixels(30), twipsToPixels(60), twipsToPixels(1110), twipsToPixels(420)));
    EXPECT_EQ(p->FrameDetails()->size(), QSize(FrameWidth, Height));
    EXPECT_EQ(p->Check1()->size(), QSize(FoldedWidth, Height));

    // In English the frame is mirrored: the columns read from the left in the same order, the
    // hide-price box stands at the frame's right side.
    ItemDetails* e = place(false);
    for (int i = 0; i < 7; ++i) {
        // The English layout mirrors each column inside the 10080 frame. Column 0 lands at 10080 -
        // (8940 + 1125) = 15, column 1 at 1125, and the location column at 10080 - 3405 = 6675, so
        // x grows with the index.
        const double left = 10080 - (columns[i].left + columns[i].width);
        EXPECT_EQ(e->Label1(i)->x(), twipsToPixels(left)) << i;
        EXPECT_EQ(e->Label1(i)->width(), twipsToPixels(columns[i].width)) << i;
        if (i > 0) EXPECT_GT(e->Label1(i)->x(), e->Label1(i - 1)->x()) << i;
    }
    EXPECT_EQ(e->lblLoc()->x(), e->Label1(6)->x());
    // The box spans 30 to 1140 in the Arabic layout, so its mirrored left edge is 10080 - 1140.
    EXPECT_EQ(e->ChkHidePrice()->x(), twipsToPixels(10080 - 1140));
}

// Folded, the box is at x 0 in both languages. Each click raises ChkDocking once. After reopening,
// the layout returns to the language's open positions.
TEST_F(ItemDetailsTest, ClickingTheDetailsBoxFoldsAndOpens)
{
    for (bool arabic : {false, true}) {
        ItemDetails* p = place(arabic);
        QSignalSpy docking(p, &ItemDetails::ChkDocking);
        // The first click folds the panel, because a new panel starts open (Docking 1).
        QTest::mouseClick(p->Check1(), Qt::LeftButton);
        EXPECT_EQ(p->size(), QSize(FoldedWidth, Height)) << arabic;
        EXPECT_EQ(p->Docking(), 0);
        EXPECT_EQ(p->Check1()->x(), 0);
        EXPECT_EQ(docking.size(), 1);
        // The Tab sent after the click moved the focus on from the box.
        EXPECT_NE(QApplication::focusWidget(), p->Check1());
        EXPECT_NE(QApplication::focusWidget(), nullptr);

        QTest::mouseClick(p->Check1(), Qt::LeftButton);
        EXPECT_EQ(p->size(), QSize(OpenWidth, Height));
        EXPECT_EQ(p->Docking(), 1);
        EXPECT_EQ(docking.size(), 2);
        EXPECT_EQ(p->FrameDetails()->x(), arabic ? FoldedWidth : 0);
        EXPECT_EQ(p->Check1()->x(), arabic ? 0 : FrameWidth);
        delete p;
    }
}

// The panel is folded before the language is toggled twice. The box must still sit at x 0 inside
// the folded width, and reopening must give the English open layout with the box still inside the
// panel.
TEST_F(ItemDetailsTest, AFoldedEnglishPanelSwitchedToArabicAndBackKeepsItsBoxVisible)
{
    ItemDetails* p = place(false);
    p->setDocking(0);
    p->setRightToLeft(true);
    p->setRightToLeft(false);
    EXPECT_EQ(p->Check1()->x(), 0);
    EXPECT_TRUE(p->rect().contains(p->Check1()->geometry()));
    EXPECT_EQ(p->width(), FoldedWidth);
    p->setDocking(1);
    EXPECT_EQ(p->FrameDetails()->x(), 0);
    EXPECT_EQ(p->Check1()->x(), FrameWidth);
    EXPECT_TRUE(p->rect().contains(p->Check1()->geometry()));
}

// The panel's size depends only on Docking. Any resize or setGeometry from the host snaps back to
// that size, even one matching the other state's size.
TEST_F(ItemDetailsTest, TheHostCannotResizeThePanel)
{
    ItemDetails* p = place(false);
    // FoldedWidth by Height is included so that the folded size is refused while the panel is
    // open.
    for (const QSize size : {QSize(100, 100), QSize(2000, 10), QSize(FoldedWidth, Height)}) {
        p->resize(size);
        EXPECT_EQ(p->size(), QSize(OpenWidth, Height)) << size.width();
    }
    p->setDocking(0);
    for (const QSize size : {QSize(100, 100), QSize(OpenWidth, Height)}) {
        p->resize(size);
        EXPECT_EQ(p->size(), QSize(FoldedWidth, Height)) << size.width();
    }
    p->setGeometry(0, 0, 500, 500);
    EXPECT_EQ(p->size(), QSize(FoldedWidth, Height));
}

// Setting Docking to its current value does nothing: no signal, no Tab, and focus stays on the
// box. A real change behaves like a click.
TEST_F(ItemDetailsTest, DockingActsAsAClickOnlyWhenItChanges)
{
    ItemDetails* p = place(false);
    QSignalSpy docking(p, &ItemDetails::ChkDocking);
    p->Check1()->setFocus();
    p->setDocking(1);
    EXPECT_EQ(docking.size(), 0);
    EXPECT_EQ(QApplication::focusWidget(), p->Check1());
    EXPECT_EQ(p->width(), OpenWidth);

    p->setDocking(0);
    EXPECT_EQ(docking.size(), 1);
    EXPECT_EQ(p->width(), FoldedWidth);
    EXPECT_NE(QApplication::focusWidget(), p->Check1()); // the Tab keystroke too

    // Out-of-range Docking raises error 380 and leaves the value unchanged.
    EXPECT_EQ(errorOf([&] { p->setDocking(2); }), 380);
    EXPECT_EQ(p->Docking(), 0);
}

// The hide-price flag only reports changes. Setting it to its current value is silent, each change
// raises ChkChange, and the price text and label stay as they were.
TEST_F(ItemDetailsTest, TheHidePriceBoxRaisesChkChangeAndHidesNothing)
{
    ItemDetails* p = place(true);
    p->setPrice(QStringLiteral("12.50"));
    QSignalSpy change(p, &ItemDetails::ChkChange);
    p->setHiddenPrice(0);
    EXPECT_EQ(change.size(), 0);
    p->setHiddenPrice(1);
    EXPECT_EQ(change.size(), 1);
    EXPECT_EQ(p->HiddenPrice(), 1);
    // The click lands at the box's centre, inside its clickable area.
    QTest::mouseClick(p->ChkHidePrice(), Qt::LeftButton, {}, p->ChkHidePrice()->rect().center());
    EXPECT_EQ(change.size(), 2);
    EXPECT_EQ(p->HiddenPrice(), 0);
    EXPECT_EQ(p->Price(), QStringLiteral("12.50"));
    EXPECT_TRUE(p->lblPrice()->isVisible());

    p->setHiddenPriceEnabled(false);
    EXPECT_FALSE(p->ChkHidePrice()->isEnabled());
    // -1 is refused with error 380, even while the box is disabled.
    EXPECT_EQ(errorOf([&] { p->setHiddenPrice(-1); }), 380);
}

// A single setRightToLeft call switches all nine captions and raises propertyChanged once. The
// price label keeps its own right-to-left direction while the others follow the language.
TEST_F(ItemDetailsTest, RightToLeftSwitchesEveryCaptionAtOnce)
{
    ItemDetails* p = place(true);
    QSignalSpy changed(p, &ItemDetails::propertyChanged);
    p->setRightToLeft(false);
    EXPECT_FALSE(p->RightToLeft());
    EXPECT_EQ(captions(p), expectedCaptions(false));
    EXPECT_EQ(p->ChkHidePrice()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(p->Label1(3)->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(p->lblLoc()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(p->lblPrice()->layoutDirection(), Qt::RightToLeft); // keeps its own
    EXPECT_EQ(changed.size(), 1);
    p->setRightToLeft(true);
    EXPECT_TRUE(p->RightToLeft());
    EXPECT_EQ(captions(p), expectedCaptions(true));
    EXPECT_EQ(p->ChkHidePrice()->layoutDirection(), Qt::RightToLeft);
}

// Each row has a property name, its dispatch identifier (descending from ForeColor to Available),
// and a value to store. ForeColor is passed as qlonglong 255, so its round trip compares as the
// text "255".
TEST_F(ItemDetailsTest, HostsBindByDispatchIdentifier)
{
    ItemDetails* p = place(true);
    const struct
    {
        const char* name;
        int dispId;
        QVariant value;
    } members[] = {
        {"ForeColor", 0x6803000C, qlonglong(255)},
        {"Price", 0x6803000B, QStringLiteral("1")},
        {"LeastPrice", 0x6803000A, QStringLiteral("2")},
        {"WholePrice", 0x68030009, QStringLiteral("3")},
        {"MarketPrice", 0x68030008, QStringLiteral("4")},
        {"CostPrice", 0x68030007, QStringLiteral("5")},
        {"RightToLeft", 0x68030006, false},
        {"HiddenPrice", 0x68030005, 1},
        {"HiddenPriceEnabled", 0x68030004, false},
        {"Location", 0x68030003, QStringLiteral("A-12")},
        {"Docking", 0x68030002, 0},
        {"Enabled", 0x68030001, false},
        {"Available", 0x68030000, QStringLiteral("1,250")},
    };
    QSignalSpy changed(p, &ItemDetails::propertyChanged);
    for (const auto& m : members) {
        // Each row checks the name-to-identifier lookup, a put and get round trip compared as
        // text, and the name carried by the propertyChanged signal.
        EXPECT_EQ(ItemDetails::dispIdOf(QString::fromLatin1(m.name)), m.dispId) << m.name;
        p->putByDispId(m.dispId, m.value);
        EXPECT_EQ(p->getByDispId(m.dispId).toString(), m.value.toString()) << m.name;
        // takeLast removes the newest emission, so each pass checks only the signal raised by its
        // own put.
        EXPECT_EQ(changed.takeLast().at(0).toString(), QString::fromLatin1(m.name));
    }
    EXPECT_EQ(p->lblLoc()->text(), QStringLiteral("A-12"));
    EXPECT_EQ(p->lblAvailable()->text(), QStringLiteral("1,250"));
    EXPECT_EQ(ItemDetails::dispIdOf(QStringLiteral("Font")), -512);
    EXPECT_EQ(ItemDetails::dispIdOf(QStringLiteral("Refresh")), 0x60030014);
    // 0x6803000D is one past the highest property identifier in the table, and reading it raises
    // error 438.
    EXPECT_EQ(errorOf([&] { p->getByDispId(0x6803000D); }), 438);

    // The table left Enabled false, Docking 0 and HiddenPrice 1. Each of the next puts is
    // therefore a change and fires its event once. Enabled is turned back on before the mouse
    // click.
    int docking = 0, change = 0, click = 0;
    p->connectEvent(ItemDetails::DispChkDockingEvent, p, [&] { ++docking; });
    p->connectEvent(ItemDetails::DispChkChangeEvent, p, [&] { ++change; });
    p->connectEvent(ItemDetails::DispClickEvent, p, [&] { ++click; });
    p->putByDispId(ItemDetails::DispEnabled, true);
    p->putByDispId(ItemDetails::DispDocking, 1);
    p->putByDispId(ItemDetails::DispHiddenPrice, 0);
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(2, 2)); // only the surface outside its parts
    EXPECT_EQ(docking, 1);
    EXPECT_EQ(change, 1);
    EXPECT_EQ(click, 1);
    // 4 is not an event identifier, so connecting to it raises error 438.
    EXPECT_EQ(errorOf([&] { p->connectEvent(4, p, [] {}); }), 438);
}

// Font starts as the host's font. Setting it reaches the caption and value labels and the
// hide-price box. The last check shows the designed label font really was different, so the test
// proves a change.
TEST_F(ItemDetailsTest, FontReachesTheLabelsAndTheHidePriceBox)
{
    ItemDetails* p = place(true);
    const QFont designed = p->Label1(0)->font();
    EXPECT_EQ(p->Font(), host->font());
    p->setFontProperty(QFont(QStringLiteral("DejaVu Serif"), 9));
    EXPECT_EQ(p->Font().family(), QStringLiteral("DejaVu Serif"));
    for (QWidget* w : std::initializer_list<QWidget*>{p->Label1(0), p->Label1(6), p->lblPrice(), p->lblLoc(),
                                                      p->ChkHidePrice()})
        EXPECT_EQ(w->font().family(), QStringLiteral("DejaVu Serif")) << w->objectName().toStdString();
    EXPECT_NE(designed.family(), QStringLiteral("DejaVu Serif"));
}

TEST_F(ItemDetailsTest, PropertyBagRoundTripFollowsTheLoadingWindow)
{
    ItemDetails* p = place(false);
    // A panel with only default values writes nothing to the bag.
    PropertyBag empty;
    p->WriteProperties(empty);
    EXPECT_TRUE(empty.values().isEmpty()) << empty.values().keys().join(u',').toStdString();

    p->setForeColor(0x123456);
    p->setAvailable(QStringLiteral("7"));
    p->setPrice(QStringLiteral("10"));
    p->setLeastPrice(QStringLiteral("8"));
    p->setWholePrice(QStringLiteral("9"));
    p->setMarketPrice(QStringLiteral("11"));
    p->setCostPrice(QStringLiteral("6"));
    p->setLocation(QStringLiteral("رف 3"));
    p->setHiddenPrice(1);
    p->setHiddenPriceEnabled(false);
    p->setFontProperty(QFont(QStringLiteral("DejaVu Serif"), 9));
    p->setDocking(0);
    PropertyBag bag;
    p->WriteProperties(bag);
    EXPECT_FALSE(bag.contains(QStringLiteral("RightToLeft"))); // False is the default
    EXPECT_FALSE(bag.contains(QStringLiteral("Enabled")));
    EXPECT_EQ(bag.readProperty(QStringLiteral("Docking")).toInt(), 0);

    // Loaded into an Arabic window: the panel speaks Arabic although the stored flag said English.
    host->setProperty("RightToLeft", true);
    auto* loaded = new ItemDetails(host.get());
    loaded->show();
    QSignalSpy docking(loaded, &ItemDetails::ChkDocking);
    QSignalSpy change(loaded, &ItemDetails::ChkChange);
    loaded->ReadProperties(bag);
    EXPECT_TRUE(loaded->RightToLeft());
    EXPECT_EQ(captions(loaded), expectedCaptions(true));
    EXPECT_EQ(loaded->ForeColor(), 0x123456);
    // Concatenating the six amounts checks all of them at once: "7" + "10" + "8" + "9" + "11" +
    // "6" gives "71089116".
    EXPECT_EQ(loaded->Available() + loaded->Price() + loaded->LeastPrice() + loaded->WholePrice() +
                  loaded->MarketPrice() + loaded->CostPrice(),
              QStringLiteral("71089116"));
    EXPECT_EQ(loaded->Location(), QStringLiteral("رف 3"));
    EXPECT_EQ(loaded->HiddenPrice(), 1);
    EXPECT_FALSE(loaded->HiddenPriceEnabled());
    EXPECT_EQ(loaded->Font().family(), QStringLiteral("DejaVu Serif"));
    // Restoring values that differ from a new panel's runs their click handling.
    EXPECT_EQ(loaded->Docking(), 0);
    EXPECT_EQ(loaded->size(), QSize(FoldedWidth, Height));
    EXPECT_EQ(docking.size(), 1);
    EXPECT_EQ(change.size(), 1);
    // Only the panel's own font is loaded: the labels keep theirs until Font is set.
    EXPECT_NE(loaded->Label1(0)->font().family(), QStringLiteral("DejaVu Serif"));

    // And the other way: an Arabic panel loaded into an English window.
    PropertyBag arabic;
    // The stored flag says Arabic, but the English window decides. The panel ends up with English
    // captions and the open English layout, with its box at FrameWidth.
    arabic.writeProperty(QStringLiteral("RightToLeft"), true, false);
    host->setProperty("RightToLeft", false);
    auto* english = new ItemDetails(host.get());
    english->ReadProperties(arabic);
    EXPECT_FALSE(english->RightToLeft());
    EXPECT_EQ(captions(english), expectedCaptions(false));
    EXPECT_EQ(english->Check1()->x(), FrameWidth);
}

// A plain QWidget has no RightToLeft property. Placing a panel on it raises error 438 and adds no
// child. A panel built directly on it raises the same error on ReadProperties and InitProperties.
TEST_F(ItemDetailsTest, AHostWindowWithoutRightToLeftMakesCreatingAndLoadingFail)
{
    QWidget bare;
    // The child count before placing is kept, so the test can prove a failed placement leaves
    // nothing on the window.
    const int childrenBefore = int(bare.children().size());
    EXPECT_EQ(errorOf([&] { placeItemDetails(&bare, 0, 0); }), 438);
    EXPECT_EQ(int(bare.children().size()), childrenBefore); // nothing left on the window
    ItemDetails loose(&bare);
    EXPECT_EQ(errorOf([&] { loose.ReadProperties(PropertyBag()); }), 438);
    EXPECT_EQ(errorOf([&] { loose.InitProperties(); }), 438);
}

// On a Form, the form's RightToLeft sets the panel's language when it is placed. The placed
// control is registered under its name with kind "ItemDetails", and changing that control's flag
// later flips the captions too.
TEST_F(ItemDetailsTest, OnAWindowOfTheControlModel)
{
    for (bool arabic : {true, false}) {
        platform::ui::Form form(QStringLiteral("FrmItemDemo"));
        form.setRightToLeft(arabic);
        form.setClientSize(10800, 1400);
        ItemDetails* p = placeItemDetails(form, QStringLiteral("ItemDetails1"), 225, 300);
        EXPECT_EQ(p->RightToLeft(), arabic);
        EXPECT_EQ(captions(p), expectedCaptions(arabic));
        EXPECT_EQ(form.control(QStringLiteral("ItemDetails1"))->kind(), QStringLiteral("ItemDetails"));
        EXPECT_EQ(p->size(), QSize(OpenWidth, Height));
        // The window's mirroring pass sets the control's flag, and with it the panel's language.
        form.control(QStringLiteral("ItemDetails1"))->setRightToLeft(!arabic);
        EXPECT_EQ(p->RightToLeft(), !arabic);
        EXPECT_EQ(captions(p), expectedCaptions(!arabic));
    }
}

// Pictures of both languages are saved under the test output directory. A caption check runs
// before the window opens.
TEST_F(ItemDetailsTest, PicturesOpenAndFoldedInBothLanguages)
{
    const QString dir = testkit::outDir() + QStringLiteral("/pictures");
    QDir().mkpath(dir);
    for (bool arabic : {true, false}) {
        platform::ui::Form form(QStringLiteral("FrmItemDemo"));
        form.setRightToLeft(arabic);
        form.setClientSize(10800, 1200);
        ItemDetails* p = placeItemDetails(form, QStringLiteral("ItemDetails1"), 225, 300);
        p->setAvailable(QStringLiteral("1,250"));
        p->setPrice(QStringLiteral("12.50"));
        p->setLeastPrice(QStringLiteral("11.75"));
        p->setWholePrice(QStringLiteral("10.90"));
        p->setMarketPrice(QStringLiteral("13.00"));
        p->setCostPrice(QStringLiteral("9.40"));
        p->setLocation(arabic ? QStringLiteral("المستودع الرئيسي - رف 3")
                              : QStringLiteral("Main store - shelf 3"));
        // Every caption fits its column.
        for (int i = 0; i < 7; ++i) {
            // Every caption must fit its column's width, measured with the label's own font.
            const QFontMetrics fm(p->Label1(i)->font());
            EXPECT_LE(fm.horizontalAdvance(p->Label1(i)->text()), p->Label1(i)->width())
                << arabic << ' ' << i;
        }
        const QString lang = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        // The callback runs once FrmItemDemo is showing modally. It saves the open window, folds
        // the panel, then saves the folded window and a 4x enlargement of the panel. Hiding the
        // form ends showModal, so the loop can move to the next language.
        platform::ui::TestDriver::onModal(QStringLiteral("FrmItemDemo"), [&](platform::ui::Form& f) {
            EXPECT_TRUE(
                platform::ui::grabToPng(&f, dir + QStringLiteral("/ItemDetails_open_%1.png").arg(lang)));
            p->setDocking(0);
            EXPECT_TRUE(
                platform::ui::grabToPng(&f, dir + QStringLiteral("/ItemDetails_folded_%1.png").arg(lang)));
            const QImage box = platform::ui::grabWidget(p);
            EXPECT_TRUE(box.scaled(box.size() * 4)
                            .save(dir + QStringLiteral("/ItemDetails_folded_%1_x4.png").arg(lang)));
            f.hide();
        });
        form.showModal();
    }
}
