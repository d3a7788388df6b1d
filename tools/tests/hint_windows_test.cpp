// The hint window beside a host control (placement in both languages, the setting that silences
// it, its close mark, its lifetime and the focus) and the about window's slide and closing, with
// pictures of both.
#include "tools/hints/frmQuorvex.h"
#include "tools/hints/frmToolTips.h"

#include "small_windows_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace toolstest;
using namespace tools::hints;
namespace ui = platform::ui;

namespace {

// A window of the host with a text box, shown where the test puts it.
struct HostWindow : ui::Form
{
    HostWindow(double left, double top, double boxLeft, double boxWidth) : ui::Form(QStringLiteral("FrmHost"))
    {
        // Sizes are in twips: the box sits 600 twips down, 315 high, at the left and width the
        // test chooses.
        setClientSize(6000, 1500);
        Text1 = add<ui::TextBox>(QStringLiteral("Text1"));
        Text1->move(boxLeft, 600, boxWidth, 315);
        moveTo(left, top);
        showModeless();
        activateWindow();
        Text1->setFocus();
        // Lets the window appear and take the focus before origin() maps the box to the screen and
        // before the focus checks.
        QApplication::processEvents();
    }
    // The box's client origin on the screen, in twips.
    QPointF origin() const
    {
        const QPoint p = Text1->widget()->mapToGlobal(QPoint(0, 0));
        // Screen pixels are turned into twips so they can be compared with the hint's own twip
        // positions.
        return QPointF(ui::pixelsToTwips(p.x()), ui::pixelsToTwips(p.y()));
    }
    ui::TextBox* Text1;
};

class HintTest : public SmallWindowsTest
{
protected:
    void SetUp() override
    {
        SmallWindowsTest::SetUp();
        // HintTickCount is static and shared by every showing, so it is reset before each test and
        // again after it.
        frmToolTips::HintTickCount = 0;
    }
    void TearDown() override
    {
        // The hint window is destroyed so the next test gets a fresh one.
        destroyHintWindow();
        frmToolTips::HintTickCount = 0;
        SmallWindowsTest::TearDown();
    }
    frmToolTips& hint() { return hintWindow(tools::context()); }
};

} // namespace

TEST_F(HintTest, Placement)
{
    struct Case
    {
        const char* name;
        const char* lang;
        double hostLeft, boxLeft, boxWidth;
        bool rightAligned; // else left edges aligned
        bool iconRight;    // the icon right of the text
    };
    // Arabic right-aligns the hint with the box's right edge and puts the icon right of the text
    // when there is room; near the screen's left edge, and always in English, the left edges align
    // and the icon comes first.
    const Case cases[] = {
        {"Arabic with room", "A", 6000, 600, 2400, true, true},
        {"Arabic near the screen's left edge", "A", 0, 60, 600, false, false},
        {"English", "E", 6000, 600, 2400, false, false},
        {"English near the left edge", "E", 0, 60, 600, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLanguage(QString::fromLatin1(c.lang));
        HostWindow host(c.hostLeft, 3000, c.boxLeft, c.boxWidth);
        const QPointF at = host.origin();
        tools.ShowToolTips(host.Text1, true);
        frmToolTips& w = hint();
        ASSERT_TRUE(hintVisible());
        // The hint's bottom edge meets the box's top edge exactly.
        EXPECT_DOUBLE_EQ(w.top() + w.outerHeight(), at.y()); // directly above the box
        // The outer width is the text, the icon and 100 twips more; with the icon at the right the
        // text starts at 50.
        EXPECT_DOUBLE_EQ(w.outerWidth(), w.lbltxt->width() + 100 + w.Img->width());
        if (c.rightAligned)
            EXPECT_DOUBLE_EQ(w.left() + w.outerWidth(), at.x() + host.Text1->width());
        else
            EXPECT_DOUBLE_EQ(w.left(), at.x());
        if (c.iconRight) {
            EXPECT_DOUBLE_EQ(w.lbltxt->left(), 50);
            EXPECT_DOUBLE_EQ(w.Img->left(), 50 + w.lbltxt->width());
        } else {
            EXPECT_DOUBLE_EQ(w.Img->left(), 0);
            EXPECT_DOUBLE_EQ(w.lbltxt->left(), w.Img->width());
        }
        EXPECT_EQ(w.lbltxt->caption(), QString::fromLatin1(c.lang) == QLatin1String("A")
                                           ? QStringLiteral("للبحث « أكتب النص ثم اضغط مفتاح Ctrl")
                                           : QStringLiteral("To search, type the text and press Ctrl"));
        // Shown above the others, without taking the focus from the host's box.
        EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(w.windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QApplication::processEvents();
        // After events are processed the host's line edit still holds the focus, since the hint
        // cannot accept it.
        EXPECT_EQ(QApplication::focusWidget(), host.Text1->lineEdit());
        EXPECT_NE(QApplication::activeWindow(), &w);
        tools.ShowToolTips(host.Text1, false);
        EXPECT_FALSE(hintVisible());
    }
}

TEST_F(HintTest, TheSettingSilencesShowingAndHiding)
{
    HostWindow host(3000, 3000, 600, 2400);
    // Hiding a hint never shown shows nothing.
    tools.ShowToolTips(host.Text1, false);
    EXPECT_FALSE(hintVisible());

    tools.ShowToolTips(host.Text1, true);
    ASSERT_TRUE(hintVisible());
    // Once HideToolTip is set, ShowToolTips does nothing, neither hiding a hint already shown nor
    // showing a new one.
    setSetting(QStringLiteral("Setting"), QStringLiteral("HideToolTip"), QStringLiteral(" 1"));
    tools.ShowToolTips(host.Text1, false); // does nothing: the hint stays
    EXPECT_TRUE(hintVisible());
    // Hidden directly, because the silenced call above would not hide it.
    hint().hide();
    tools.ShowToolTips(host.Text1, true);
    EXPECT_FALSE(hintVisible());
}

TEST_F(HintTest, TheCloseMarkSwitchesHintsOffForGood)
{
    HostWindow host(3000, 3000, 600, 2400);
    tools.ShowToolTips(host.Text1, true);
    ASSERT_TRUE(hintVisible());
    // Label1 is the close mark: clicking it hides the hint and writes HideToolTip = "1", which
    // refuses every later showing.
    QTest::mouseClick(hint().Label1->widget(), Qt::LeftButton);
    EXPECT_FALSE(hintVisible());
    EXPECT_EQ(setting(QStringLiteral("Setting"), QStringLiteral("HideToolTip")), QStringLiteral("1"));
    tools.ShowToolTips(host.Text1, true);
    EXPECT_FALSE(hintVisible());
}

TEST_F(HintTest, AClickOnTheHintHidesItWithoutSwitchingHintsOff)
{
    HostWindow host(3000, 3000, 600, 2400);
    tools.ShowToolTips(host.Text1, true);
    QTest::mouseClick(hint().lbltxt->widget(), Qt::LeftButton);
    EXPECT_FALSE(hintVisible());
    EXPECT_EQ(setting(QStringLiteral("Setting"), QStringLiteral("HideToolTip")), QStringLiteral("<none>"));
    tools.ShowToolTips(host.Text1, true);
    EXPECT_TRUE(hintVisible());
}

TEST_F(HintTest, TheHintHidesAfterFiftyTicksCountedAcrossReloads)
{
    HostWindow host(3000, 3000, 600, 2400);
    tools.ShowToolTips(host.Text1, true);
    EXPECT_TRUE(hint().Timer1->enabled());
    const double iconTop = hint().Img->top();
    for (int i = 0; i < 5; ++i)
        hint().tick();
    // Five ticks move the icon 50 twips down.
    EXPECT_DOUBLE_EQ(hint().Img->top(), iconTop + 50); // the icon runs down 10 twips a tick
    // A fresh showing keeps the count: only 45 ticks remain.
    tools.ShowToolTips(host.Text1, true);
    // Showing again puts the icon back at its start but keeps the count of 5, so the hint stays
    // through 44 more ticks and hides on the 45th.
    EXPECT_EQ(frmToolTips::HintTickCount, 5);
    EXPECT_DOUBLE_EQ(hint().Img->top(), iconTop);
    for (int i = 0; i < 44; ++i)
        hint().tick();
    EXPECT_TRUE(hintVisible());
    hint().tick();
    EXPECT_FALSE(hintVisible());
    // Hiding resets the count to 0 and stops the timer.
    EXPECT_EQ(frmToolTips::HintTickCount, 0);
    EXPECT_FALSE(hint().Timer1->enabled());
}

TEST_F(HintTest, TheIconStartsAgainFromTheTopOncePastTheBottom)
{
    HostWindow host(3000, 3000, 600, 2400);
    tools.ShowToolTips(host.Text1, true);
    frmToolTips& w = hint();
    double previous = w.Img->top();
    bool wrapped = false;
    for (int i = 0; i < 45; ++i) {
        w.tick();
        if (w.Img->top() < previous) {
            // When the top goes down instead of up, the icon jumps to −20, and only after its
            // bottom had passed the hint's height.
            EXPECT_DOUBLE_EQ(w.Img->top(), -20);
            EXPECT_GT(previous + w.Img->height(), w.outerHeight());
            wrapped = true;
        }
        previous = w.Img->top();
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(HintTest, AControlWithoutAWindowFailsBeforeAnythingIsShown)
{
    HostWindow host(3000, 3000, 600, 2400);
    auto* label = host.add<ui::Label>(QStringLiteral("Label1"));
    label->move(120, 120, 1200, 285);
    // A label cannot be a host: the call fails with error 438, and nothing is shown first.
    EXPECT_EQ(testkit::errorOf([&] { tools.ShowToolTips(label, true); }), 438);
    EXPECT_FALSE(hintVisible());
}

TEST_F(HintTest, Pictures)
{
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        setLanguage(lang);
        HostWindow host(6000, 3000, 600, 2400);
        tools.ShowToolTips(host.Text1, true);
        frmToolTips& w = hint();
        // The text and the icon lie inside the hint, apart.
        const QRectF client(0, 0, w.scaleWidth(), w.scaleHeight());
        EXPECT_TRUE(client.contains(rectOf(w.lbltxt)));
        EXPECT_TRUE(client.contains(rectOf(w.Img)));
        EXPECT_FALSE(rectOf(w.lbltxt).intersects(rectOf(w.Img)));
        EXPECT_FALSE(rectOf(w.lbltxt).intersects(rectOf(w.Label1)));
        savePicture(w, lang);
        tools.ShowToolTips(host.Text1, false);
    }
}

TEST(AboutWindow, SlidesFromBeyondTheCornerToRestNearTheMiddle)
{
    frmQuorvex w;
    prepareQuorvexFrm(w);
    EXPECT_EQ(w.Timer1->interval(), 1);
    EXPECT_DOUBLE_EQ(w.scaleWidth(), 6000);
    EXPECT_DOUBLE_EQ(w.scaleHeight(), 4200);
    // The about window starts wholly beyond the screen's top-left corner.
    EXPECT_DOUBLE_EQ(w.left(), -w.outerWidth());
    EXPECT_DOUBLE_EQ(w.top(), -w.outerHeight());
    const double midX = (ui::screenWidthTwips() - w.outerWidth()) / 2;
    const double midY = (ui::screenHeightTwips() - w.outerHeight()) / 2;
    w.tick();
    // Each tick moves it 500 twips right and down.
    EXPECT_DOUBLE_EQ(w.left(), -w.outerWidth() + 500);
    EXPECT_DOUBLE_EQ(w.top(), -w.outerHeight() + 500);
    for (int i = 0; i < 200; ++i)
        w.tick();
    // After 201 ticks it rests at the first position at or past the middle, so it stops less than
    // one 500-twip step beyond the middle on each axis.
    EXPECT_GE(w.left(), midX);
    EXPECT_LT(w.left(), midX + 500);
    EXPECT_GE(w.top(), midY);
    EXPECT_LT(w.top(), midY + 500);
}

TEST(AboutWindow, ClosesOnAKeyAMouseButtonOrItsMark)
{
    // The scope sets up the test driver for these standalone tests, which have no fixture.
    ui::UiTestScope scope;
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        bool rested = false;
        ui::TestDriver::onModal(QStringLiteral("frmQuorvex"), [&](ui::Form& f) {
            auto& w = static_cast<frmQuorvex&>(f);
            // Its own 1 ms timer brings it to the middle.
            const double midX = (ui::screenWidthTwips() - w.outerWidth()) / 2;
            const double midY = (ui::screenHeightTwips() - w.outerHeight()) / 2;
            // Waits up to 20 s for the window's own 1 ms timer to bring it to the middle before it
            // is closed.
            rested = QTest::qWaitFor([&] { return w.left() >= midX && w.top() >= midY; }, 20000);
            // 0 presses Space, 1 presses the right mouse button in the client area, and 2 clicks
            // the Label2 mark; each must hide the window so ShowQuorvexFrm returns.
            if (how == 0)
                QTest::keyClick(&w, Qt::Key_Space);
            else if (how == 1)
                QTest::mousePress(w.clientArea(), Qt::RightButton, {}, QPoint(200, 140));
            else
                QTest::mouseClick(w.Label2->widget(), Qt::LeftButton);
            EXPECT_FALSE(w.isVisible());
        });
        tools::TallexTools().ShowQuorvexFrm();
        EXPECT_TRUE(rested);
        EXPECT_EQ(ui::TestDriver::pendingModals(), 0);
    }
}

TEST(AboutWindow, Picture)
{
    frmQuorvex w;
    w.load();
    // Label2 has its own cursor picture.
    EXPECT_FALSE(w.Label2->widget()->cursor().pixmap().isNull());
    savePicture(w, QStringLiteral("A"));
}
