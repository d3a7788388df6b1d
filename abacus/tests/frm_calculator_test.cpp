// The calculator window: geometry, keys pressed by mouse and keyboard, the clipboard, the
// settings kept across a restart, and pictures of both languages.
#include "abacus/frmCalculator.h"
#include "platform/store/settings_store.h"
#include "testkit/testkit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using abacus::frmCalculator;
using abacus::KeyChars;

namespace {

const QString TestProgram = QStringLiteral("AbacusUnderTest");

class CalculatorWindow : public ::testing::Test
{
protected:
    testkit::ScopedSettingsRoot m_root;

    platform::SettingsStore own() const { return platform::SettingsStore(TestProgram); }
    platform::SettingsStore colours() const
    {
        return platform::SettingsStore(frmCalculator::colourAppName());
    }

    static QPoint keyCentre(const frmCalculator& frm, QChar key)
    {
        return frm.keyRect(int(KeyChars.indexOf(key))).center();
    }
    static void clickKeys(frmCalculator& frm, const QString& keys)
    {
        for (QChar k : keys)
            QTest::mouseClick(&frm, Qt::LeftButton, Qt::NoModifier, keyCentre(frm, k));
    }
};

TEST_F(CalculatorWindow, GeometryInPixelsAtFifteenTwips)
{
    frmCalculator frm(false, TestProgram);
    EXPECT_EQ(frm.size(), QSize(112, 149)); // 1680 x 2235 twips
    EXPECT_EQ(frm.lblDisp()->geometry(), QRect(-1, 1, 112, 21));
    EXPECT_EQ(frm.Image1()->geometry(), QRect(1, 141, 22, 6));
    EXPECT_EQ(frm.keyRect(0), QRect(QPoint(4, 25), QPoint(27, 44)));
    EXPECT_EQ(frm.keyRect(18), QRect(QPoint(57, 117), QPoint(107, 136)));
    EXPECT_EQ(frm.keyRect(18).width(), 2 * frm.keyRect(0).width() + 3);
    // the keypad lies below the display and above the colour strip
    EXPECT_GT(frm.keyRect(0).top(), frm.lblDisp()->geometry().bottom());
    EXPECT_LT(frm.keyRect(18).bottom(), frm.Image1()->geometry().top());
    EXPECT_EQ(frm.lblDisp()->text(), "0");
}

TEST_F(CalculatorWindow, LanguageFromTheCommandLine)
{
    frmCalculator arabic(true, TestProgram);
    EXPECT_EQ(arabic.windowTitle(), QStringLiteral("آلة حاسبة"));
    EXPECT_EQ(arabic.lblDisp()->toolTip(), QStringLiteral("نسخ"));
    EXPECT_EQ(arabic.layoutDirection(), Qt::RightToLeft);
    // the keypad is not mirrored, and numbers still read left to right at the right edge
    EXPECT_EQ(arabic.keyRect(0).left(), 4);
    EXPECT_EQ(arabic.lblDisp()->layoutDirection(), Qt::LeftToRight);

    frmCalculator english(false, TestProgram);
    EXPECT_EQ(english.windowTitle(), "Calculator");
    EXPECT_EQ(english.lblDisp()->toolTip(), "Copy");
    EXPECT_EQ(english.layoutDirection(), Qt::LeftToRight);
}

TEST_F(CalculatorWindow, StaysOnTopWithoutTakingActivation)
{
    frmCalculator frm(false, TestProgram);
    frm.showOnTop();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    EXPECT_TRUE(frm.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(frm.windowType(), Qt::Tool);
    EXPECT_FALSE(frm.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(frm.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(frm.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    // (the offscreen platform activates every window it shows, so activation is not checked here)
    // the keypad takes the keys whenever the window is active
    EXPECT_EQ(QApplication::focusWidget() == &frm, frm.isActiveWindow());
    // closing the calculator ends the program
    EXPECT_TRUE(frm.testAttribute(Qt::WA_QuitOnClose));
}

TEST_F(CalculatorWindow, ClickingKeysPressesThem)
{
    frmCalculator frm(false, TestProgram);
    frm.show();
    clickKeys(frm, "12+3=");
    EXPECT_EQ(frm.lblDisp()->text(), "15");
    clickKeys(frm, "1/3=");
    EXPECT_EQ(frm.lblDisp()->text(), "0.33");
    clickKeys(frm, QStringLiteral("12\u00AB"));
    EXPECT_EQ(frm.lblDisp()->text(), "1");
    clickKeys(frm, "C");
    EXPECT_EQ(frm.lblDisp()->text(), "0");
    // the right half of "=" is "=" too
    clickKeys(frm, "5+2");
    QTest::mouseClick(&frm, Qt::LeftButton, Qt::NoModifier, frm.keyRect(18).topRight() + QPoint(-2, 2));
    EXPECT_EQ(frm.lblDisp()->text(), "7");
    EXPECT_EQ(frm.pressedKey(), -1);
    // no mouse capture is left behind to swallow the next click on another window
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(CalculatorWindow, KeyDrawnPressedUntilReleasedAndActsOnlyWhenReleasedOnIt)
{
    frmCalculator frm(false, TestProgram);
    frm.show();
    QTest::mousePress(&frm, Qt::LeftButton, Qt::NoModifier, keyCentre(frm, u'7'));
    EXPECT_EQ(frm.pressedKey(), 0);
    EXPECT_EQ(frm.lblDisp()->text(), "0");
    // let go over another key: nothing is typed, the key comes up
    QTest::mouseRelease(&frm, Qt::LeftButton, Qt::NoModifier, keyCentre(frm, u'8'));
    EXPECT_EQ(frm.pressedKey(), -1);
    EXPECT_EQ(frm.lblDisp()->text(), "0");

    // only the left button without Shift, Ctrl or Alt presses a key
    QTest::mouseClick(&frm, Qt::RightButton, Qt::NoModifier, keyCentre(frm, u'7'));
    QTest::mouseClick(&frm, Qt::LeftButton, Qt::ShiftModifier, keyCentre(frm, u'7'));
    QTest::mouseClick(&frm, Qt::LeftButton, Qt::ControlModifier, keyCentre(frm, u'7'));
    EXPECT_EQ(frm.lblDisp()->text(), "0");
    // a click in the gap between keys presses none
    QTest::mouseClick(&frm, Qt::LeftButton, Qt::NoModifier, QPoint(29, 30));
    EXPECT_EQ(frm.pressedKey(), -1);
    EXPECT_EQ(frm.lblDisp()->text(), "0");
}

TEST_F(CalculatorWindow, Keyboard)
{
    frmCalculator frm(false, TestProgram);
    frm.show();
    QTest::keyClicks(&frm, "12+3");
    QTest::keyClick(&frm, Qt::Key_Return);
    EXPECT_EQ(frm.lblDisp()->text(), "15");
    QTest::keyClicks(&frm, "200*15%");
    EXPECT_EQ(frm.lblDisp()->text(), "30");
    QTest::keyClick(&frm, Qt::Key_Escape);
    EXPECT_EQ(frm.lblDisp()->text(), "0");
    QTest::keyClicks(&frm, "45");
    QTest::keyClick(&frm, Qt::Key_Backspace);
    EXPECT_EQ(frm.lblDisp()->text(), "4");
    QTest::keyClicks(&frm, "xyz "); // not on the keypad
    EXPECT_EQ(frm.lblDisp()->text(), "4");

    // a typed key stays drawn pressed until a key comes up
    QTest::keyPress(&frm, Qt::Key_9, Qt::NoModifier);
    EXPECT_EQ(frm.pressedKey(), int(KeyChars.indexOf(u'9')));
    EXPECT_EQ(frm.lblDisp()->text(), "49");
    QTest::keyRelease(&frm, Qt::Key_9, Qt::NoModifier);
    EXPECT_EQ(frm.pressedKey(), -1);
}

TEST_F(CalculatorWindow, ClickOnTheDisplayCopiesItsText)
{
    frmCalculator frm(true, TestProgram);
    frm.show();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    clickKeys(frm, "12+3=");
    EXPECT_EQ(clipboard->text(), "before"); // keys leave the clipboard alone
    QTest::mouseClick(frm.lblDisp(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(clipboard->text(), "15");
    clickKeys(frm, "0.");
    QTest::mouseClick(frm.lblDisp(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(clipboard->text(), "0.");
}

TEST_F(CalculatorWindow, ColourAndPositionSurviveARestart)
{
    {
        frmCalculator frm(false, TestProgram);
        EXPECT_EQ(frm.colourIndex(), 1); // nothing stored
        frm.show();
        // the first change without a stored index gives colour 1, the next ones 2 and 3
        for (int expected : {1, 2, 3}) {
            QTest::mouseClick(frm.Image1(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 3));
            EXPECT_EQ(frm.colourIndex(), expected);
        }
        EXPECT_EQ(colours().value("Options", "BackColor"), "3");
        frm.move(300, 200);
        frm.close();
    }
    EXPECT_EQ(own().value("Setting", "Left"), "4500");
    EXPECT_EQ(own().value("Setting", "Top"), "3000");
    // the position is kept under the program's own name, the colour under the fixed name
    EXPECT_FALSE(colours().contains("Setting", "Left"));
    EXPECT_FALSE(own().contains("Options", "BackColor"));

    frmCalculator again(false, TestProgram);
    EXPECT_EQ(again.pos(), QPoint(300, 200));
    EXPECT_EQ(again.colourIndex(), 3);
    EXPECT_EQ(again.palette().color(QPalette::Window), abacus::backColour(3));
    EXPECT_EQ(again.grab().toImage().pixelColor(2, 140), abacus::backColour(3));
}

TEST_F(CalculatorWindow, StoredValuesOutOfRange)
{
    own().setValue("Setting", "Left", 999999);
    own().setValue("Setting", "Top", "not a number");
    colours().setValue("Options", "BackColor", 9);
    {
        frmCalculator frm(false, TestProgram);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_EQ(frm.pos(), QPoint(screen.width() - frm.width(), 500 / 15));
        EXPECT_EQ(frm.colourIndex(), 9);
        EXPECT_EQ(frm.palette().color(QPalette::Window), abacus::backColour(8));
        frm.show();
        QTest::mouseClick(frm.Image1(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 3));
        EXPECT_EQ(frm.colourIndex(), 1);
    }
    colours().setValue("Options", "BackColor", 42);
    frmCalculator frm(false, TestProgram);
    EXPECT_EQ(frm.colourIndex(), 1);
}

TEST_F(CalculatorWindow, PositionNotSavedWhenClosedMinimised)
{
    own().setValue("Setting", "Left", 1500);
    own().setValue("Setting", "Top", 1200);
    frmCalculator frm(false, TestProgram);
    frm.show();
    frm.move(400, 300);
    frm.setWindowState(Qt::WindowMinimized);
    frm.close();
    EXPECT_EQ(own().value("Setting", "Left"), "1500");
    EXPECT_EQ(own().value("Setting", "Top"), "1200");
}

// The window with a plain title bar drawn above it, since the offscreen platform draws no frame:
// the caption is where the Arabic text shows.
QImage pictureWithCaption(frmCalculator& frm)
{
    const QImage body = frm.grab().toImage();
    const int bar = 20;
    QImage picture(body.width(), body.height() + bar, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.fillRect(QRect(0, 0, body.width(), bar), QColor(0, 84, 147));
    p.setPen(Qt::white);
    QFont f = QApplication::font();
    f.setBold(true);
    p.setFont(f);
    p.setLayoutDirection(frm.layoutDirection());
    const bool rtl = frm.layoutDirection() == Qt::RightToLeft;
    const QRect close =
        rtl ? QRect(2, 2, bar - 4, bar - 4) : QRect(body.width() - bar + 2, 2, bar - 4, bar - 4);
    p.drawText(close, Qt::AlignCenter, QStringLiteral("\u00D7"));
    const QRect title = QRect(4, 0, body.width() - bar - 8, bar).translated(rtl ? bar : 0, 0);
    p.drawText(title, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), frm.windowTitle());
    p.drawImage(0, bar, body);
    return picture;
}

TEST_F(CalculatorWindow, PicturesInBothLanguages)
{
    const QString folder = testkit::outDir() + "/pictures";
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage pictures[2];
    for (bool arabic : {true, false}) {
        frmCalculator frm(arabic, TestProgram);
        frm.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
        clickKeys(frm, "1234.5");
        QTest::mousePress(&frm, Qt::LeftButton, Qt::NoModifier, keyCentre(frm, u'+'));
        const QImage picture = pictureWithCaption(frm);
        QTest::mouseRelease(&frm, Qt::LeftButton, Qt::NoModifier, keyCentre(frm, u'+'));
        const QString file = folder + (arabic ? "/TallexAbacus-A.png" : "/TallexAbacus-E.png");
        ASSERT_TRUE(picture.save(file)) << file.toStdString();
        // and three times as large, to look at the edges
        picture.scaled(picture.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(QString(file).replace(".png", "-x3.png"));
        EXPECT_EQ(QImage(file).size(), QSize(112, 169));
        pictures[arabic ? 0 : 1] = picture;
        frm.close();
    }
    // the two differ only in the caption
    EXPECT_NE(pictures[0].copy(0, 0, 112, 20), pictures[1].copy(0, 0, 112, 20));
    EXPECT_EQ(pictures[0].copy(0, 20, 112, 149), pictures[1].copy(0, 20, 112, 149));
}

TEST(CalculatorProgram, LanguageOfTheArgumentText)
{
    using abacus::StartLanguage;
    EXPECT_EQ(abacus::startLanguage(""), StartLanguage::None);
    EXPECT_EQ(abacus::startLanguage("A"), StartLanguage::Arabic);
    EXPECT_EQ(abacus::startLanguage("a"), StartLanguage::English);
    EXPECT_EQ(abacus::startLanguage("E"), StartLanguage::English);
    EXPECT_EQ(abacus::startLanguage("A B"), StartLanguage::English);
}

TEST(CalculatorProgram, EndsAtOnceWithoutAnArgument)
{
    QProcess program;
    program.start(testkit::outDir() + "/TallexAbacus", {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardError().isEmpty());
}

} // namespace
