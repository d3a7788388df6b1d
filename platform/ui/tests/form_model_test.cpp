// The control model: twips geometry read back exactly, index order, containers, arrays, kinds and the
// properties each kind has.
#include "platform/ui/ui.h"

#include "platform/core/error.h"
#include "testkit/testkit.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QImage>
#include <QMenu>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

using namespace platform::ui;
using platform::Error;

namespace {

// A form holding one control of each kind tested below, some placed inside containers: the check
// box in the frame, the text box on page 1 of the tab control, and both array buttons in the
// picture box. The order of the add calls is the index order that the controls test expects.
class FrmModel : public Form
{
public:
    FrmModel() : Form(QStringLiteral("FrmModel"))
    {
        setClientSize(6000, 4000);
        Label1 = add<Label>(QStringLiteral("Label1"));
        Frame1 = add<Frame>(QStringLiteral("Frame1"));
        Check1 = add<CheckBox>(QStringLiteral("Check1"), Frame1);
        // The empty container leaves the tab control on the form itself; the text box below goes
        // on page 1, which is not the current page until setTab(1).
        SSTab1 = add<SSTab>(QStringLiteral("SSTab1"), {}, 2);
        Text1 = add<TextBox>(QStringLiteral("Text1"), SSTab1->page(1));
        Picture1 = add<PictureBox>(QStringLiteral("Picture1"));
        // Two addItem calls under the same name with indexes 0 and 1 make one control array; each
        // item has its own member here.
        Cmd0 = addItem<CommandButton>(QStringLiteral("Cmd"), 0, Picture1);
        Cmd1 = addItem<CommandButton>(QStringLiteral("Cmd"), 1, Picture1);
        Timer1 = add<Timer>(QStringLiteral("Timer1"));
        Line1 = add<Line>(QStringLiteral("Line1"));
        MnuFile = add<Menu>(QStringLiteral("MnuFile"));
        MnuOpen = add<Menu>(QStringLiteral("MnuOpen"), MnuFile);
    }
    Label* Label1;
    Frame* Frame1;
    CheckBox* Check1;
    SSTab* SSTab1;
    TextBox* Text1;
    PictureBox* Picture1;
    CommandButton* Cmd0;
    CommandButton* Cmd1;
    Timer* Timer1;
    Line* Line1;
    Menu* MnuFile;
    Menu* MnuOpen;
};

// Doubles, so that a fractional twips value such as 1234.5 can be checked for an exact read-back.
struct Box
{
    double left, top, width, height;
};

} // namespace

// Each numbered case sets all four edges in twips, then checks that the model returns them
// unchanged while the widget's pixel edges are each rounded from twips at 15 per pixel. The width
// in pixels is therefore the difference of two rounded edges, not a rounded width. For the last
// box, left 100 gives round(6.67) = 7 and the right edge 1334.5 gives round(88.97) = 89, so 82
// pixels wide; top 7 gives 0 and the bottom 106 gives 7.
TEST(FormModel, GeometryInTwipsReadsBackExactlyAndMapsToPixels)
{
    FrmModel f;
    // Multiples of 15 map to whole pixels; others are kept exactly and rounded only on screen.
    const Box boxes[] = {
        {0, 0, 1500, 300}, {120, 240, 1215, 285}, {4000, 3600, 1000, 375}, {100, 7, 1234.5, 99}};
    for (const Box& b : boxes) {
        f.Label1->move(b.left, b.top, b.width, b.height);
        EXPECT_EQ(f.Label1->left(), b.left);
        EXPECT_EQ(f.Label1->top(), b.top);
        EXPECT_EQ(f.Label1->width(), b.width);
        EXPECT_EQ(f.Label1->height(), b.height);
        const QRect px = f.Label1->widget()->geometry();
        EXPECT_EQ(px.x(), qRound(b.left / 15));
        EXPECT_EQ(px.y(), qRound(b.top / 15));
        EXPECT_EQ(px.x() + px.width(), qRound((b.left + b.width) / 15));
        EXPECT_EQ(px.y() + px.height(), qRound((b.top + b.height) / 15));
    }
    // Only left and width change here; the top and height stay at the last box's 7 and 99 twips.
    // Left 450 maps to pixel 30, width 2250 to 150 pixels, top 7 to 0 and height 99 to 7.
    f.Label1->setLeft(450);
    f.Label1->setWidth(2250);
    EXPECT_EQ(f.Label1->left(), 450);
    EXPECT_EQ(f.Label1->widget()->geometry(), QRect(30, 0, 150, 7));
}

// The scale sizes are the client area in twips. The outer width adds the frame to that client
// width.
TEST(FormModel, FormClientAndOuterSizeInTwips)
{
    FrmModel f;
    EXPECT_EQ(f.scaleWidth(), 6000);
    EXPECT_EQ(f.scaleHeight(), 4000);
    // 6000 twips give exactly 400 pixels, and 4000 / 15 = 266.67 rounds up to 267.
    EXPECT_EQ(f.clientArea()->size(), QSize(400, 267)); // 4000 twips round to 267 pixels
    EXPECT_EQ(f.outerWidth(), 6000 + f.frameWidth());
    // The frame width stays fixed, so setting the outer width changes the client width by the same
    // amount.
    f.setOuterWidth(7290);
    EXPECT_EQ(f.outerWidth(), 7290);
    EXPECT_EQ(f.scaleWidth(), 7290 - f.frameWidth());
    // With no border the frame adds nothing, so the outer and client widths are equal.
    f.setBorderStyle(Form::bsNone);
    EXPECT_EQ(f.outerWidth(), f.scaleWidth());

    // Centring puts the form halfway across the leftover screen space, with both the form and the
    // screen measured in twips.
    f.centerOnScreen();
    EXPECT_DOUBLE_EQ(f.left(), (screenWidthTwips() - f.outerWidth()) / 2);
    EXPECT_DOUBLE_EQ(f.top(), (screenHeightTwips() - f.outerHeight()) / 2);
    EXPECT_GT(screenWidthTwips(), 0);
}

// Controls are listed in the order they were added. An array item shows its index after its name,
// and each entry ends with its kind.
TEST(FormModel, ControlsInIndexOrderWithKindsAndContainers)
{
    FrmModel f;
    QStringList seen;
    for (Control* c : f.controls())
        seen << QStringLiteral("%1%2:%3").arg(
            c->name(), c->isArrayItem() ? QString::number(c->index()) : QString(), c->kind());
    EXPECT_EQ(
        seen.join(QLatin1Char(' ')),
        QStringLiteral("Label1:Label Frame1:Frame Check1:CheckBox SSTab1:SSTab Text1:TextBox "
                       "Picture1:PictureBox Cmd0:CommandButton Cmd1:CommandButton Timer1:Timer Line1:Line "
                       "MnuFile:Menu MnuOpen:Menu"));

    // A control placed on the form itself has no container. A contained control's widget is
    // parented to the container's widget.
    EXPECT_EQ(f.Label1->container(), nullptr);
    EXPECT_EQ(f.Check1->container(), f.Frame1);
    EXPECT_EQ(f.Check1->widget()->parentWidget(), f.Frame1->widget());
    EXPECT_EQ(f.Text1->container(), f.SSTab1);
    EXPECT_EQ(f.Text1->containerTab(), 1);
    EXPECT_EQ(f.Cmd1->container(), f.Picture1);
    // containerTab is -1 for a control that does not sit on a tab page.
    EXPECT_EQ(f.Label1->containerTab(), -1);
    EXPECT_EQ(f.MnuOpen->container(), f.MnuFile);

    EXPECT_EQ(f.control(QStringLiteral("cmd"), 1), f.Cmd1); // names match without regard to case
    EXPECT_EQ(f.control(QStringLiteral("Cmd")), nullptr);   // an array needs its index
    // The array's items come back ordered by their indexes.
    EXPECT_EQ(f.controlArray(QStringLiteral("Cmd")), (QList<Control*>{f.Cmd0, f.Cmd1}));
    EXPECT_EQ(f.controlAs<TextBox>(QStringLiteral("Text1")), f.Text1);
}

// Reusing an index already taken in an array raises error 360, while a new index extends the
// array; after index 2 the array holds three items.
TEST(FormModel, NameAlreadyUsedRaises360)
{
    FrmModel f;
    try {
        f.addItem<CommandButton>(QStringLiteral("Cmd"), 1);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 360);
    }
    EXPECT_NO_THROW(f.addItem<CommandButton>(QStringLiteral("Cmd"), 2));
    EXPECT_EQ(f.controlArray(QStringLiteral("Cmd")).size(), 3);
}

// Deleting the Control object also destroys its widget, which the QPointer shows by becoming null,
// and lowers the form's control count by one.
TEST(FormModel, DeletingAControlTakesItOutOfTheForm)
{
    FrmModel f;
    const int before = f.controlCount();
    QPointer<QWidget> w = f.Cmd1->widget();
    delete f.Cmd1;
    EXPECT_EQ(f.controlCount(), before - 1);
    EXPECT_TRUE(w.isNull());
}

// Each entry reads or writes a property that the control's kind does not have. Every such access
// must raise ErrNoSuchProperty, not pass silently.
TEST(FormModel, PropertiesAKindLacksRaise438)
{
    FrmModel f;
    struct Case
    {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Timer.Left", [&] { (void)f.Timer1->left(); }},
        {"Line.Width", [&] { f.Line1->setWidth(10); }},
        {"Menu.Left", [&] { (void)f.MnuOpen->left(); }},
        {"TextBox.Caption", [&] { (void)f.Text1->caption(); }},
        {"Label.Text", [&] { (void)f.Label1->text(); }},
        {"SSTab.RightToLeft", [&] { f.SSTab1->setRightToLeft(false); }},
        {"Frame.Alignment", [&] { f.Frame1->setAlignment(1); }},
        {"Timer.ToolTipText", [&] { f.Timer1->setToolTipText(QStringLiteral("x")); }},
        {"Menu.ToolTipText", [&] { (void)f.MnuOpen->toolTipText(); }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << " raised nothing";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), ErrNoSuchProperty) << c.what;
        }
    }
    // The has queries report whether a kind has a property without raising an error.
    EXPECT_TRUE(f.Label1->hasRightToLeft());
    EXPECT_FALSE(f.Timer1->hasPosition());
    EXPECT_FALSE(f.Line1->hasPosition());
    EXPECT_TRUE(f.Check1->hasAlignment());
}

TEST(FormModel, RightToLeftAndAlignmentSetTheWidget)
{
    FrmModel f;
    f.Label1->setRightToLeft(true);
    EXPECT_TRUE(f.Label1->rightToLeft());
    EXPECT_EQ(f.Label1->widget()->layoutDirection(), Qt::RightToLeft);
    auto* label = static_cast<QLabel*>(f.Label1->widget());
    // Alignment 1 is right and 2 is centre; both are checked on the QLabel's own flags. A value of
    // 3 is refused.
    f.Label1->setAlignment(1);
    // Absolute: right stays right in a right-to-left label.
    EXPECT_EQ(label->alignment() & (Qt::AlignRight | Qt::AlignAbsolute), Qt::AlignRight | Qt::AlignAbsolute);
    f.Label1->setAlignment(2);
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    EXPECT_THROW(f.Label1->setAlignment(3), Error);

    // The check box stands at its reading start: on the right exactly for a right-to-left one,
    // whichever way it is aligned (mirroring swaps the alignment).
    for (int a : {0, 1}) {
        // Alignment is set first so that each direction is checked under both alignments. The
        // layout direction follows RightToLeft alone.
        f.Check1->setAlignment(a);
        f.Check1->setRightToLeft(false);
        EXPECT_EQ(f.Check1->widget()->layoutDirection(), Qt::LeftToRight) << a;
        f.Check1->setRightToLeft(true);
        EXPECT_EQ(f.Check1->widget()->layoutDirection(), Qt::RightToLeft) << a;
    }
    f.Check1->setRightToLeft(false);

    // A text box starts its text, and its caret, at its reading start unless aligned otherwise.
    auto* edit = static_cast<QLineEdit*>(f.Text1->widget());
    // Masks in the absolute flag along with the horizontal side, so an absolute right can be told
    // apart from a right that mirroring would flip.
    const auto side = [&] { return edit->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute); };
    f.Text1->setRightToLeft(true);
    // With alignment 0 in a right-to-left box, the text starts at the absolute right.
    EXPECT_EQ(side(), Qt::AlignRight | Qt::AlignAbsolute);
    f.Text1->setAlignment(1);
    EXPECT_EQ(side(), Qt::AlignRight | Qt::AlignAbsolute);
    f.Text1->setAlignment(2);
    // Centre needs no absolute flag, because mirroring does not move it.
    EXPECT_EQ(side(), Qt::AlignHCenter);
    f.Text1->setAlignment(0);
    f.Text1->setRightToLeft(false);
    // With alignment 0 in a left-to-right box, the text starts at the absolute left; alignment 1
    // stays absolute right in either direction.
    EXPECT_EQ(side(), Qt::AlignLeft | Qt::AlignAbsolute);
    f.Text1->setAlignment(1);
    EXPECT_EQ(side(), Qt::AlignRight | Qt::AlignAbsolute);
    f.Text1->setAlignment(0);

    // The caption keeps the ampersand, while the label's drawn text comes without it.
    f.Label1->setCaption(QStringLiteral("&الحساب"));
    EXPECT_EQ(f.Label1->caption(), QStringLiteral("&الحساب"));
    EXPECT_EQ(label->text(), QStringLiteral("الحساب"));
    // A carriage return and line feed (or a carriage return alone) is drawn as one line break;
    // the caption keeps the text as given.
    f.Label1->setCaption(QStringLiteral("رقم :3\r\nالاسم\rأخير"));
    EXPECT_EQ(f.Label1->caption(), QStringLiteral("رقم :3\r\nالاسم\rأخير"));
    EXPECT_EQ(label->text(), QStringLiteral("رقم :3\nالاسم\nأخير"));
    f.Label1->setToolTipText(QStringLiteral("تلميح"));
    EXPECT_EQ(f.Label1->toolTipText(), QStringLiteral("تلميح"));
}

// Each pair of buttons is grabbed as images and compared pixel for pixel. A right-to-left caption
// must look like the reversed caption on a left-to-right button, and the same caption in both
// directions must look different.
TEST(FormModel, CaptionsMenusAndListsReadInTheirControlsDirection)
{
    // A right-to-left button shows ">>" as a reader from the right does, and puts the colon of an
    // Arabic caption at its left: drawn, it looks like the same caption spelled the other way round
    // on a left-to-right button.
    FrmModel f;
    f.Cmd0->move(0, 0, 1500, 450);
    f.Cmd1->move(0, 600, 1500, 450);
    // Both buttons get their direction and caption, then are grabbed; Cmd0 is always right to left
    // and Cmd1 always left to right.
    const auto drawn = [&](const QString& rtlCaption, const QString& ltrCaption) {
        f.Cmd0->setRightToLeft(true);
        f.Cmd0->setCaption(rtlCaption);
        f.Cmd1->setRightToLeft(false);
        f.Cmd1->setCaption(ltrCaption);
        return std::pair(grabWidget(f.Cmd0->widget()), grabWidget(f.Cmd1->widget()));
    };
    for (const auto& [rtl, ltr] : {std::pair(QStringLiteral(">>"), QStringLiteral("<<")),
                                   std::pair(QStringLiteral("ب:"), QStringLiteral(":ب"))}) {
        const auto [a, b] = drawn(rtl, ltr);
        EXPECT_EQ(a, b) << rtl.toStdString();
        const auto [c, d] = drawn(ltr, ltr);
        EXPECT_NE(c, d) << rtl.toStdString(); // the direction is what made them alike
    }

    // Menus open as windows of their own: every one of them, submenus too, takes the form's
    // direction, also when a mirroring pass turns the form left to right.
    f.setRightToLeft(true);
    // The submenu is added under MnuOpen after the form is already right to left.
    auto* sub = f.add<Menu>(QStringLiteral("MnuSub"), f.MnuOpen);
    sub->setCaption(QStringLiteral("فرعي"));
    // Switching the form's direction must carry over to the QMenu of each menu checked, top level
    // and nested.
    for (bool rtl : {true, false}) {
        f.setRightToLeft(rtl);
        const Qt::LayoutDirection want = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        EXPECT_EQ(f.MnuFile->menu()->layoutDirection(), want) << rtl;
        EXPECT_EQ(f.MnuOpen->menu()->layoutDirection(), want) << rtl;
    }

    // A combo box lists its entries in its own direction.
    auto* combo = f.add<ComboBox>(QStringLiteral("Combo1"), Container{}, ComboBox::DropDownList);
    combo->move(0, 1200, 2000, 315);
    combo->addItem(QStringLiteral("أول"));
    combo->addItem(QStringLiteral("ثان"));
    // The form is shown so that showPopup opens a real popup window whose direction can be read.
    f.showModeless();
    auto* box = static_cast<QComboBox*>(combo->widget());
    for (bool rtl : {true, false}) {
        combo->setRightToLeft(rtl);
        box->showPopup();
        EXPECT_EQ(box->view()->window()->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight) << rtl;
        box->hidePopup();
    }
    f.hide();
}

// A reference QTabBar with the strip's style and font, right to left and without a base, draws the
// caption in the order a reader expects. The strip's tab must match it pixel for pixel.
TEST(FormModel, TabStripCaptionsReadAsOneLeftToRightLine)
{
    // The strip's tabs follow its direction, but a caption stored as "(name (side" is one left-to-right
    // line: drawn, it must look like "name (side)" drawn right to left, brackets turned inward.
    FrmModel f;
    f.setRightToLeft(true);
    auto* strip = f.add<TabStrip>(QStringLiteral("TabStrip1"));
    strip->move(0, 0, 5000, 900);
    strip->setLayoutRightToLeft(true);
    strip->addTab(QStringLiteral("(حسابات (دائن"));
    f.showModeless();
    QTabBar* bar = strip->tabBar();
    QTabBar reference;
    reference.setStyle(bar->style());
    reference.setFont(bar->font());
    reference.setDrawBase(false);
    reference.setLayoutDirection(Qt::RightToLeft);
    reference.addTab(QStringLiteral("حسابات (دائن)"));
    reference.resize(bar->size());
    reference.show();
    // The tabs must be the same size, or the pixel comparison below could not match.
    ASSERT_EQ(bar->tabRect(0).size(), reference.tabRect(0).size());
    const auto tab = [](QTabBar* b) {
        return grabWidget(b).copy(b->tabRect(0)).convertToFormat(QImage::Format_RGB32);
    };
    const QImage wanted = tab(&reference);
    EXPECT_EQ(tab(bar), wanted);
    // The same reference bar given the caption as stored draws differently, which shows that the
    // strip reorders the caption.
    reference.setTabText(0, QStringLiteral("(حسابات (دائن"));
    EXPECT_NE(tab(&reference), wanted)
        << "laid out right to left the stored caption turns its brackets outward";
    f.hide();
}

// The form is never shown, so isHidden reports only what setVisible asked for.
TEST(FormModel, VisibleAndEnabledAreTheControlsOwnFlags)
{
    FrmModel f; // never shown
    EXPECT_TRUE(f.Label1->visible());
    f.Label1->setVisible(false);
    EXPECT_FALSE(f.Label1->visible());
    EXPECT_TRUE(f.Label1->widget()->isHidden());
    f.Frame1->setEnabled(false);
    // The check box's own enabled flag stays true, while its widget reports disabled because its
    // parent frame is disabled.
    EXPECT_TRUE(f.Check1->enabled()); // its own flag, though the frame disables it on screen
    EXPECT_FALSE(f.Check1->widget()->isEnabled());
    f.MnuOpen->setVisible(false);
    EXPECT_FALSE(f.MnuOpen->action()->isVisible());
}

TEST(FormModel, SSTabPagesShowOnlyTheCurrentPage)
{
    FrmModel f;
    f.SSTab1->move(0, 0, 4500, 3000);
    f.Text1->move(300, 600, 1200, 300);
    int clicks = 0;
    int previous = -1;
    // The handler records how many times it ran and the tab that was current before each change.
    f.SSTab1->onClick = [&] { ++clicks, previous = f.SSTab1->previousTab(); };
    f.showModeless();
    EXPECT_FALSE(f.Text1->widget()->isVisible()); // page 1 is not current
    // Changing the tab raises onClick once, with previousTab set to the old tab 0.
    f.SSTab1->setTab(1);
    EXPECT_TRUE(f.Text1->widget()->isVisible());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(previous, 0);
    // Coordinates are from the tab control's corner, tab row included.
    EXPECT_EQ(f.Text1->widget()->mapTo(f.SSTab1->widget(), QPoint(0, 0)), QPoint(20, 40));
    f.SSTab1->setTabCaption(1, QStringLiteral("بيانات"));
    EXPECT_EQ(f.SSTab1->tabCaption(1), QStringLiteral("بيانات"));
    f.hide();
}

TEST(FormModel, ComboBoxStartsWithoutAChoiceAndClicksOnChoosing)
{
    FrmModel f;
    auto* combo = f.add<ComboBox>(QStringLiteral("Combo1"));
    int clicks = 0;
    combo->onClick = [&] { ++clicks; };
    combo->addItem(QStringLiteral("يبدأ بـ"));
    combo->addItem(QStringLiteral("يتضمن"));
    // Item data is stored with the entry at index 1 and read back through listIndex.
    combo->setItemData(1, 42);
    // Adding entries chooses none, so listIndex stays -1 and no click is raised.
    EXPECT_EQ(combo->listIndex(), -1);
    EXPECT_EQ(clicks, 0);
    combo->setListIndex(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(combo->text(), QStringLiteral("يتضمن"));
    EXPECT_EQ(combo->itemData(combo->listIndex()), 42);
    // Index 2 is past the last entry (there are two), and a text that matches no entry is refused
    // by a drop-down list; both raise an Error.
    EXPECT_THROW(combo->setListIndex(2), Error);
    EXPECT_THROW(combo->setText(QStringLiteral("none")), Error); // a drop-down list takes only its entries
    // Removing the chosen entry leaves no choice, so listIndex goes back to -1.
    combo->removeItem(1);
    EXPECT_EQ(combo->listIndex(), -1);
}

TEST(FormModel, TextBoxMaxLengthCutsAtWholeCharacters)
{
    FrmModel f;
    // The limit of 6 is counted in UTF-16 units, and a surrogate pair is kept or dropped as a
    // whole. "abcde" plus an emoji would need 7 units, so the emoji goes. Four emoji need 8 units,
    // so only three fit. Three Arabic letters, an emoji and "x" come to exactly 6 units.
    f.Text1->setMaxLength(6);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    const QString five = QStringLiteral("abcde");
    struct Case
    {
        QString typed;
        QString kept;
    };
    const QList<Case> cases = {
        {five + emoji, five},                                 // the pair would straddle the limit: dropped
        {QStringLiteral("abcd") + emoji, QStringLiteral("abcd") + emoji}, // it ends at the limit: kept
        {emoji + emoji + emoji + emoji, emoji + emoji + emoji},
        {QStringLiteral("abcdefgh"), QStringLiteral("abcdef")},
        {QStringLiteral("علي") + emoji + QStringLiteral("x"), QStringLiteral("علي") + emoji + QStringLiteral("x")},
    };
    // Each case goes in two ways: through setText, and through insert at the cursor after clearing
    // the box.
    for (const Case& c : cases) {
        // Set by the program, and typed (inserted at the cursor) as a user types.
        f.Text1->setText(c.typed);
        EXPECT_EQ(f.Text1->text(), c.kept) << c.typed.toStdString();
        f.Text1->setText(QString());
        f.Text1->lineEdit()->insert(c.typed);
        EXPECT_EQ(f.Text1->text(), c.kept) << c.typed.toStdString();
    }
    // Typed into the middle of a full box: only whole characters go in, and none past the limit.
    f.Text1->setText(QStringLiteral("abcd"));
    f.Text1->lineEdit()->setCursorPosition(2);
    f.Text1->lineEdit()->insert(QStringLiteral("x") + emoji);
    EXPECT_EQ(f.Text1->text(), QStringLiteral("abxcd"));
    EXPECT_FALSE(f.Text1->text().contains(QChar(QChar::ReplacementCharacter)));
    // The UTF-8 bytes show that no lone surrogate half was left behind.
    EXPECT_EQ(f.Text1->text().toUtf8(), QByteArray("abxcd"));
}

TEST(FormModel, TimerFiresOnlyWhileEnabledWithAnInterval)
{
    FrmModel f;
    int ticks = 0;
    f.Timer1->onTimer = [&] { ++ticks; };
    // An interval of 0 stops the QTimer, and so does disabling the control. Enabling it with a
    // nonzero interval restarts it.
    f.Timer1->setInterval(0);
    EXPECT_FALSE(f.Timer1->timer()->isActive());
    f.Timer1->setInterval(1);
    EXPECT_TRUE(f.Timer1->timer()->isActive());
    f.Timer1->setEnabled(false);
    EXPECT_FALSE(f.Timer1->timer()->isActive());
    f.Timer1->setEnabled(true);
    QEventLoop loop;
    // The handler is replaced so that the first tick ends the local event loop. The test waits for
    // exactly one firing.
    f.Timer1->onTimer = [&] { ++ticks, loop.quit(); };
    loop.exec();
    EXPECT_EQ(ticks, 1);
}

TEST(FormModel, ProgressBarRefusesValuesOutsideItsRange)
{
    FrmModel f;
    auto* bar = f.add<ProgressBar>(QStringLiteral("ProgressBar1"));
    bar->setValue(50);
    EXPECT_EQ(bar->value(), 50);
    try {
        // 101 lies outside the default range and raises error 380.
        bar->setValue(101);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 380);
    }
    // After max is raised to 200, the widget holds the value scaled to 0..10000: 101 / 200 * 10000
    // = 5050.
    bar->setMax(200);
    bar->setValue(101);
    EXPECT_EQ(bar->progressBar()->value(), qRound(101.0 / 200 * 10000));
}

TEST(FormModel, MouseAndKeyHelpers)
{
    EXPECT_EQ(keyCodeFromQt(Qt::Key_Escape), vbKeyEscape);
    EXPECT_EQ(keyCodeFromQt(Qt::Key_F5), vbKeyF5);
    EXPECT_EQ(keyCodeFromQt(Qt::Key_A), vbKeyA);
    // With the keypad modifier, a digit key maps to the numpad codes, not the plain digit codes.
    EXPECT_EQ(keyCodeFromQt(Qt::Key_5, Qt::KeypadModifier), vbKeyNumpad0 + 5);
    EXPECT_EQ(keyCodeFromQt(Qt::Key_Down), vbKeyDown);
    EXPECT_EQ(qtKeyFromKeyCode(vbKeyF1), Qt::Key_F1);
    EXPECT_EQ(shiftFromQt(Qt::ShiftModifier | Qt::AltModifier), vbShiftMask | vbAltMask);
    // qbColor's numbers are checked against rgb values: 9 against pure blue and 12 against pure
    // red.
    EXPECT_EQ(colorToLong(qbColor(9)), rgb(0, 0, 255));
    EXPECT_EQ(colorToLong(qbColor(12)), rgb(255, 0, 0));
    EXPECT_EQ(colorFromLong(rgb(192, 0, 0)), QColor(192, 0, 0));
}

// Guards nest. Each guard sets the application override cursor and restores the previous pointer
// when it goes out of scope. Once the outer guard ends, no override cursor remains.
TEST(FormModel, MousePointerGuardRestoresThePreviousPointer)
{
    EXPECT_EQ(screenMousePointer(), vbDefault);
    {
        // A default-constructed guard shows the hourglass, which maps to Qt::WaitCursor.
        MousePointerGuard wait;
        EXPECT_EQ(screenMousePointer(), vbHourglass);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            MousePointerGuard busy(vbArrowHourglass);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        }
        EXPECT_EQ(screenMousePointer(), vbHourglass);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(screenMousePointer(), vbDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(FormModel, MenusPopUpAndTheDriverChoosesAnItem)
{
    FrmModel f;
    // The hidden top-level menu is used only as a pop-up, and its array items are its children.
    auto* mnuAcc = f.add<Menu>(QStringLiteral("MnuAcc"));
    mnuAcc->setCaption(QStringLiteral("MnuAcc"));
    mnuAcc->setVisible(false); // a pop-up only menu
    QStringList chosen;
    for (int i = 0; i < 3; ++i) {
        auto* item = f.addItem<Menu>(QStringLiteral("MenuAcc"), i, mnuAcc);
        // Index 1 gets the caption "-", which turns that item into a separator.
        item->setCaption(QStringList{QStringLiteral("جديد"), QStringLiteral("-"), QStringLiteral("حذف")}[i]);
        item->onClick = [&chosen, i] { chosen << QString::number(i); };
    }
    EXPECT_TRUE(f.controlAs<Menu>(QStringLiteral("MenuAcc"), 1)->action()->isSeparator());
    // The separator is drawn as a bare line (a text would stand beside it); its caption stays.
    EXPECT_TRUE(f.controlAs<Menu>(QStringLiteral("MenuAcc"), 1)->action()->text().isEmpty());
    EXPECT_EQ(f.controlAs<Menu>(QStringLiteral("MenuAcc"), 1)->caption(), QStringLiteral("-"));

    // The queued choice is taken by the first popupMenu and raises index 2's onClick. The second
    // popup finds nothing queued.
    TestDriver::queueMenuChoice(QStringLiteral("MenuAcc"), 2);
    f.popupMenu(mnuAcc);
    f.popupMenu(mnuAcc); // nothing queued: closes without a choice
    EXPECT_EQ(chosen, QStringList{QStringLiteral("2")});
    // The driver records each popped menu by name, including the one closed without a choice.
    EXPECT_EQ(TestDriver::poppedMenus(), (QStringList{QStringLiteral("MnuAcc"), QStringLiteral("MnuAcc")}));

    // Choosing does not tick an item; only code does.
    auto* item0 = f.controlAs<Menu>(QStringLiteral("MenuAcc"), 0);
    // Triggering the action leaves the checked state as it was: unchecked stays unchecked, and
    // after setChecked(true) checked stays checked.
    item0->action()->trigger();
    EXPECT_FALSE(item0->checked());
    item0->setChecked(true);
    item0->action()->trigger();
    EXPECT_TRUE(item0->checked());
    EXPECT_TRUE(item0->action()->isChecked());

    // The guard collects UI failures. Queuing a choice of a hidden item must yield exactly one of
    // them.
    ExpectUiFailures guard;
    item0->setVisible(false);
    TestDriver::queueMenuChoice(QStringLiteral("MenuAcc"), 0);
    f.popupMenu(mnuAcc);
    EXPECT_EQ(guard.failures().size(), 1); // a hidden item cannot be chosen
}
