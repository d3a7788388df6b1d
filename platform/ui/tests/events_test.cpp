// Keyboard and mouse events with the classic key codes, shift masks and twips positions.
#include "platform/ui/ui.h"

#include "platform/core/error.h"
#include "testkit/testkit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace platform::ui;

namespace {

// A form whose KeyDown override records each key it receives as code/shift and swallows F5 by
// setting the code to 0.
class FrmKeys : public Form
{
public:
    FrmKeys() : Form(QStringLiteral("FrmKeys"))
    {
        // Positions and sizes here are in twips. Mouse positions come back at 15 twips per pixel
        // in MouseEventsInTwipsAndLabelClicks.
        setClientSize(4500, 2000);
        Text1 = add<TextBox>(QStringLiteral("Text1"));
        Text1->move(150, 150, 3000, 300);
        Label1 = add<Label>(QStringLiteral("Label1"));
        Label1->move(150, 600, 3000, 450);
        Label1->setCaption(QStringLiteral("label"));
        CmdDefault = add<CommandButton>(QStringLiteral("CmdDefault"));
        CmdDefault->move(150, 1200, 1200, 375);
        // This is the button that Return in Text1 presses in EnterPressesTheDefaultButton.
        CmdDefault->setDefault(true);
    }
    QStringList formKeys;
    TextBox* Text1;
    Label* Label1;
    CommandButton* CmdDefault;

protected:
    // Reached for keys when no control has the focus, or first for every key when KeyPreview is
    // on.
    void onKeyDown(int& keyCode, int shift) override
    {
        formKeys << QStringLiteral("form:%1/%2").arg(keyCode).arg(shift);
        if (keyCode == vbKeyF5) keyCode = 0;
    }
};

// One key pressed and released, without separate presses of the modifier keys.
void sendKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text = {})
{
    // sendEvent delivers at once, so the handlers have run before sendKey returns.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

} // namespace

TEST(Events, KeyDownPressAndUpWithClassicCodes)
{
    FrmKeys f;
    f.showModeless();
    QApplication::setActiveWindow(&f);
    f.Text1->setFocus();
    QStringList seen;
    f.Text1->onKeyDown = [&](int& code, int shift) {
        seen << QStringLiteral("down:%1/%2").arg(code).arg(shift);
    };
    f.Text1->onKeyPress = [&](int& ascii) { seen << QStringLiteral("press:%1").arg(ascii); };
    f.Text1->onKeyUp = [&](int& code, int) { seen << QStringLiteral("up:%1").arg(code); };
    // Shift+A: KeyDown gets code 65 with shift mask 1, and KeyPress gets the typed 'A', also 65.
    sendKey(f.Text1->widget(), Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    // F1 carries no text, so no KeyPress comes between its down and up.
    sendKey(f.Text1->widget(), Qt::Key_F1, Qt::NoModifier);
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("down:65/1"), QStringLiteral("press:65"), QStringLiteral("up:65"),
                           QStringLiteral("down:112/0"), QStringLiteral("up:112")}));
    EXPECT_EQ(f.Text1->text(), QStringLiteral("A"));
    // Without KeyPreview, keys meant for Text1 never reach the form's onKeyDown.
    EXPECT_TRUE(f.formKeys.isEmpty()); // no key preview

    // With no control focused, keys are the form's own, once each.
    f.setFocus();
    sendKey(&f, Qt::Key_F2, Qt::NoModifier);
    EXPECT_EQ(f.formKeys, QStringList{QStringLiteral("form:113/0")});
    f.hide();
}

TEST(Events, KeyCodeZeroSwallowsAndChangedKeyAsciiTypesAnotherCharacter)
{
    FrmKeys f;
    f.showModeless();
    f.Text1->onKeyDown = [](int& code, int) {
        if (code == vbKeyX) code = 0;
    };
    f.Text1->onKeyPress = [](int& ascii) {
        if (ascii == 'a')
            ascii = 'b';
        else if (ascii == '1')
            ascii = 0;
    };
    // 'a' is turned into 'b' at KeyPress. 'x' is zeroed at KeyDown, so no KeyPress follows. '1' is
    // dropped at KeyPress, and 'c' passes. The text is "bc".
    QTest::keyClicks(f.Text1->widget(), QStringLiteral("ax1c"));
    EXPECT_EQ(f.Text1->text(), QStringLiteral("bc"));
    f.hide();
}

TEST(Events, KeyPreviewLetsTheFormSeeKeysFirst)
{
    FrmKeys f;
    f.setKeyPreview(true);
    f.showModeless();
    QApplication::setActiveWindow(&f);
    f.Text1->setFocus();
    int textKeys = 0;
    f.Text1->onKeyDown = [&](int&, int) { ++textKeys; };
    // F5 reaches the form first and is zeroed there, so Text1 never sees it. Ctrl+Down (40, shift
    // mask 2) reaches both, leaving textKeys at 1.
    sendKey(f.Text1->widget(), Qt::Key_F5, Qt::NoModifier); // the form swallows F5
    sendKey(f.Text1->widget(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(f.formKeys, (QStringList{QStringLiteral("form:116/0"), QStringLiteral("form:40/2")}));
    EXPECT_EQ(textKeys, 1);
    f.hide();
}

TEST(Events, EnterPressesTheDefaultButton)
{
    FrmKeys f;
    f.showModeless();
    int clicks = 0;
    f.CmdDefault->onClick = [&] { ++clicks; };
    // Return in a text box that does not keep it goes to the default button.
    QTest::keyClick(f.Text1->widget(), Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    // Zeroing the code in KeyDown keeps this Return from reaching the default button, so clicks
    // stays at 1.
    f.Text1->onKeyDown = [](int& code, int) {
        if (code == vbKeyReturn) code = 0; // a text box that takes Enter for itself
    };
    QTest::keyClick(f.Text1->widget(), Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    f.hide();
}

TEST(Events, MouseEventsInTwipsAndLabelClicks)
{
    FrmKeys f;
    f.showModeless();
    QStringList seen;
    f.Label1->onMouseDown = [&](int button, int shift, double x, double y) {
        seen << QStringLiteral("down %1 %2 %3 %4").arg(button).arg(shift).arg(x).arg(y);
    };
    f.Label1->onMouseUp = [&](int button, int, double, double) {
        seen << QStringLiteral("up %1").arg(button);
    };
    f.Label1->onClick = [&] { seen << QStringLiteral("click"); };
    f.Label1->onDblClick = [&] { seen << QStringLiteral("dblclick"); };
    // Pixel (10,4) arrives as 150,60 twips at 15 twips per pixel. The left button is 1 and shift
    // mask 1 means Shift.
    QTest::mouseClick(f.Label1->widget(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 4));
    // The right button is 2 and raises no Click, so the list ends with its up.
    QTest::mouseClick(f.Label1->widget(), Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("down 1 1 150 60"), QStringLiteral("up 1"), QStringLiteral("click"),
                           QStringLiteral("down 2 0 30 30"), QStringLiteral("up 2")}));
    seen.clear();
    // Only the presence of dblclick is checked, not the events around it.
    QTest::mouseDClick(f.Label1->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_TRUE(seen.contains(QStringLiteral("dblclick")));

    // A click on a label inside a frame is the label's only.
    auto* frame = f.add<Frame>(QStringLiteral("Frame1"));
    frame->move(3300, 150, 1000, 1000);
    // Label2's position is relative to the frame.
    auto* inner = f.add<Label>(QStringLiteral("Label2"), frame);
    inner->move(150, 300, 600, 300);
    int frameClicks = 0, innerClicks = 0;
    frame->onClick = [&] { ++frameClicks; };
    inner->onClick = [&] { ++innerClicks; };
    // The click stays with the label and is not passed up to the frame.
    QTest::mouseClick(inner->widget(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(innerClicks, 1);
    EXPECT_EQ(frameClicks, 0);
    f.hide();
}

TEST(Events, FocusEvents)
{
    FrmKeys f;
    f.showModeless();
    QApplication::setActiveWindow(&f);
    f.CmdDefault->setFocus();
    QStringList seen;
    f.Text1->onGotFocus = [&] { seen << QStringLiteral("got"); };
    f.Text1->onLostFocus = [&] { seen << QStringLiteral("lost"); };
    f.Text1->setFocus();
    EXPECT_TRUE(f.Text1->hasFocus());
    f.CmdDefault->setFocus();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("got"), QStringLiteral("lost")}));
    f.hide();
    EXPECT_THROW(f.Text1->setFocus(), platform::Error); // hidden: the classic error 5
}

TEST(EventErrors, AnErrorInEventCodeIsShownAndTheWindowGoesOn)
{
    Form f(QStringLiteral("FrmFails"));
    f.setClientSize(3000, 1500);
    auto* button = f.add<CommandButton>(QStringLiteral("Command1"));
    button->move(150, 150, 1200, 375);
    int clicks = 0;
    button->onClick = [&] {
        ++clicks;
        // Error 13 escapes the handler. The test expects it shown as a critical message box and
        // the form to keep working.
        throw platform::Error(13);
    };
    f.showModeless();
    // Each error box needs an answer queued; without one the driver reports a failure.
    TestDriver::queueAnswer(vbOK);
    QTest::mouseClick(button->widget(), Qt::LeftButton);
    TestDriver::queueAnswer(vbOK);
    QTest::mouseClick(button->widget(), Qt::LeftButton); // the window still takes clicks

    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(TestDriver::shown().size(), 2);
    EXPECT_EQ(TestDriver::shown().front().prompt, QStringLiteral("Run-time error '13':\n\nType mismatch"));
    EXPECT_EQ(TestDriver::shown().front().buttons & vbCritical, vbCritical);
    f.unload();
}
