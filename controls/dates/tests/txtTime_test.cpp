// Tests of the time box: SetTime through TimeValue, design mode, the keys of both boxes with QTest,
// the leaving rules, dispatch identifiers, the held width and the property bag.
#include "controls/dates/txtTime.h"
#include "platform/core/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/twips.h"
#include "testkit/testkit.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace dates;
using platform::ui::twipsToPixels;
using testkit::errorOf;

namespace {

// A host window holds a time box and a line edit named next. Moving the focus to next leaves the
// box, so the tests can drive its leaving rules through focus changes.
class TimeBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(300, 120);
        box = placeTimeBox(host.get(), 150, 150);
        next = new QLineEdit(host.get());
        next->setObjectName(QStringLiteral("next"));
        next->setGeometry(10, 60, 100, 22);
        // The window opens with the focus outside the box: leaving a box would set its time.
        next->setFocus();
        host->show();
        // The window is made active and waited for so that the focus changes the tests make
        // actually take effect. The two assertions stop the test if the window never activates or
        // the focus is elsewhere.
        QApplication::setActiveWindow(host.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        ASSERT_EQ(QApplication::focusWidget(), next);
    }
    void TearDown() override
    {
        // The host, and the box with it, is destroyed before the driver's failures are read, so
        // anything recorded while the widgets go away is still reported.
        host.reset();
        EXPECT_TRUE(platform::ui::TestDriver::failures().isEmpty())
            << platform::ui::TestDriver::failures().join(QStringLiteral("; ")).toStdString();
    }
    // "hh|mm" as the two boxes show them.
    QString boxes() const { return box->txtH()->text() + u'|' + box->txtM()->text(); }

    // Declared first, this scope is built before the host and destroyed after it.
    platform::ui::UiTestScope ui;
    std::unique_ptr<QWidget> host;
    txtTime* box = nullptr;
    QLineEdit* next = nullptr;
};

} // namespace

TEST_F(TimeBoxTest, SetTimeThroughTimeValue)
{
    const struct
    {
        const char* time;
        const char* boxes;
        const char* value;
    } cases[] = {
        {"", "00|00", "00:00"},        {"7:5", "07|05", "07:05"},      {"24:00", "00|00", "00:00"},
        {"23:60", "23|00", "23:00"},   {"12:30:45", "12|30", "12:30"}, {":30", "00|30", "00:30"},
        {"10:", "10|00", "10:00"},     {"ab:cd", "00|00", "00:00"},    {"-3:-1", "00|00", "00:00"},
        {"23:59", "23|59", "23:59"},   {"1.5:2.5", "02|02", "02:02"}, // halves to the even neighbour
        {"32767:0", "00|00", "00:00"},
    };
    for (const auto& c : cases) {
        // Setting 9:9 first makes each case start from a different time, so a case that left the
        // boxes untouched would fail.
        box->setTimeValue(QStringLiteral("9:9")); // something else first
        box->setTimeValue(QString::fromUtf8(c.time));
        EXPECT_EQ(boxes(), QString::fromLatin1(c.boxes)) << c.time;
        EXPECT_EQ(box->Value(), QString::fromLatin1(c.value)) << c.time;
        // TimeValue keeps the text exactly as given. Only the boxes and Value are normalized, and
        // Hour and Minute read back the boxes.
        EXPECT_EQ(box->TimeValue(), QString::fromUtf8(c.time)) << c.time;
        EXPECT_EQ(box->Hour() + u'|' + box->Minute(), QString::fromLatin1(c.boxes)) << c.time;
    }
}

TEST_F(TimeBoxTest, APartBeyondSixteenBitsFailsAndKeepsTheBoxes)
{
    // 40000 and -32769 fall outside the sixteen-bit range of -32768 to 32767 and raise Overflow.
    // TimeValue already holds the new text when the error comes, but the boxes and Value keep
    // 07:05.
    for (const char* time : {"40000:10", "10:40000", "-32769:00"}) {
        box->setTimeValue(QStringLiteral("7:5"));
        EXPECT_EQ(errorOf([&] { box->setTimeValue(QString::fromLatin1(time)); }), platform::err::Overflow)
            << time;
        EXPECT_EQ(box->TimeValue(), QString::fromLatin1(time));
        EXPECT_EQ(boxes(), QStringLiteral("07|05"));
        EXPECT_EQ(box->Value(), QStringLiteral("07:05"));
    }
}

TEST_F(TimeBoxTest, DesignTimeRefusesValue)
{
    box->setTimeValue(QStringLiteral("8:15"));
    box->setDesignMode(true);
    EXPECT_EQ(errorOf([&] { box->setValue(QStringLiteral("11:11")); }), platform::err::NotSetAtDesignTime);
    EXPECT_EQ(box->Value(), QStringLiteral("08:15"));

    // Without ":" SetTime fills the boxes and then sets Value through its let, which refuses.
    EXPECT_EQ(errorOf([&] { box->setTimeValue(QStringLiteral("1130")); }), platform::err::NotSetAtDesignTime);
    EXPECT_EQ(box->TimeValue(), QStringLiteral("1130"));
    EXPECT_EQ(boxes(), QStringLiteral("00|00"));
    EXPECT_EQ(box->Value(), QStringLiteral("08:15"));

    // With ":" the value is stored directly.
    EXPECT_EQ(errorOf([&] { box->setTimeValue(QStringLiteral("9:30")); }), 0);
    EXPECT_EQ(box->Value(), QStringLiteral("09:30"));
}

TEST_F(TimeBoxTest, ArrowKeysStepTheBoxes)
{
    // Each case focuses one box, fills both, presses one arrow and expects "hh|mm". Up on hour 23
    // wraps to 00, but Down on 00 stays at 00. Minute 59 up carries one into the hour and shows
    // minute 0 unpadded. Minute 00 down borrows from the hour, giving 9|59, except at hour 00,
    // which stays.
    const struct
    {
        bool minuteBox;
        const char* hour;
        const char* minute;
        Qt::Key key;
        const char* result; // "hh|mm" after the key
    } cases[] = {
        {false, "23", "10", Qt::Key_Up, "00|10"},   {false, "00", "10", Qt::Key_Down, "00|10"},
        {false, "05", "10", Qt::Key_Down, "04|10"}, {false, "9", "10", Qt::Key_Up, "10|10"},
        {true, "09", "59", Qt::Key_Up, "10|0"},     {true, "23", "59", Qt::Key_Up, "00|0"},
        {true, "10", "00", Qt::Key_Down, "9|59"},   {true, "00", "00", Qt::Key_Down, "00|59"},
        {true, "10", "01", Qt::Key_Down, "10|00"},  {true, "10", "30", Qt::Key_Up, "10|31"},
    };
    for (const auto& c : cases) {
        // The focus goes to next before the time is set, so the box is set while unfocused. It
        // then returns to the chosen box before the key is pressed.
        next->setFocus();
        box->setTimeValue(QStringLiteral("12:34"));
        QLineEdit* b = c.minuteBox ? box->txtM() : box->txtH();
        b->setFocus();
        box->setHour(QString::fromLatin1(c.hour));
        box->setMinute(QString::fromLatin1(c.minute));
        QTest::keyClick(b, c.key);
        EXPECT_EQ(boxes(), QString::fromLatin1(c.result)) << c.minuteBox << ' ' << c.hour << ':' << c.minute;
        // After a step the whole text is selected and the focus stays in the box.
        EXPECT_EQ(b->selectedText(), b->text());
        EXPECT_EQ(QApplication::focusWidget(), b);
        // The arrows change the boxes only.
        EXPECT_EQ(box->TimeValue(), QStringLiteral("12:34"));
        EXPECT_EQ(box->Value(), QStringLiteral("12:34"));
    }

    // 23:59 stepped up, then leaving the minute box.
    box->txtM()->setFocus();
    box->setHour(QStringLiteral("23"));
    box->setMinute(QStringLiteral("59"));
    QTest::keyClick(box->txtM(), Qt::Key_Up);
    // Leaving the minute box applies its rules to 00|0, which pads it to 00|00 and sets Value.
    next->setFocus();
    EXPECT_EQ(boxes(), QStringLiteral("00|00"));
    EXPECT_EQ(box->Value(), QStringLiteral("00:00"));

    // Right in the hour box and Left in the minute box move between them.
    box->txtH()->setFocus();
    QTest::keyClick(box->txtH(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), box->txtM());
    QTest::keyClick(box->txtM(), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), box->txtH());
}

TEST_F(TimeBoxTest, LeavingRules)
{
    // Each case fills both boxes while one has the focus, then moves the focus to next, so only
    // the focused box's leaving rule runs. Leaving the minute box carries 75 into the hour, so
    // 10:75 gives 11:00 and 23:60 gives 00:00. Leaving the hour box with minute 75 gives 10:00. An
    // hour of 24 or x gives 00, and so does an empty minute.
    const struct
    {
        bool leaveMinute;
        const char* hour;
        const char* minute;
        const char* value;
    } cases[] = {
        {true, "10", "75", "11:00"},  {false, "10", "75", "10:00"}, {true, "23", "60", "00:00"},
        {false, "24", "30", "00:30"}, {false, "x", "5", "00:05"},   {true, "7", "", "07:00"},
        {false, "7", "5", "07:05"},
    };
    for (const auto& c : cases) {
        QLineEdit* b = c.leaveMinute ? box->txtM() : box->txtH();
        b->setFocus();
        box->setHour(QString::fromLatin1(c.hour));
        box->setMinute(QString::fromLatin1(c.minute));
        next->setFocus();
        EXPECT_EQ(box->Value(), QString::fromLatin1(c.value))
            << c.leaveMinute << ' ' << c.hour << ':' << c.minute;
        EXPECT_EQ(box->txtH()->text() + u':' + box->txtM()->text(), QString::fromLatin1(c.value));
    }
}

TEST_F(TimeBoxTest, TypingAWholeTimeLeavesEachBoxByItsRules)
{
    const struct
    {
        const char* typed;
        const char* value;
    } cases[] = {
        {"10:75", "11:00"}, {"24:30", "00:30"}, {"7:5", "07:05"}, {"23:59", "23:59"}, {"", "00:00"}, {"9:", "09:00"},
    };
    for (const auto& c : cases) {
        // typeTime returns true when the text could be typed into the two boxes. Each box is then
        // left by its own rules, so 10:75 carries to 11:00 just as in the leaving test.
        EXPECT_TRUE(box->typeTime(QString::fromLatin1(c.typed))) << c.typed;
        EXPECT_EQ(box->Value(), QString::fromLatin1(c.value)) << c.typed;
        EXPECT_EQ(box->txtH()->text() + u':' + box->txtM()->text(), QString::fromLatin1(c.value)) << c.typed;
    }
    // What no one could type into the two boxes changes nothing.
    box->typeTime(QStringLiteral("08:15"));
    // A missing colon, a three-digit minute or hour, a dot, a letter or non-ASCII digits are
    // refused, and 08:15 stays in both Value and the boxes.
    for (const char* typed : {"8", "08:150", "123:00", "08.15", "x:15", "٠٨:١٥"}) {
        EXPECT_FALSE(box->typeTime(QString::fromUtf8(typed))) << typed;
        EXPECT_EQ(box->Value(), QStringLiteral("08:15")) << typed;
        EXPECT_EQ(boxes(), QStringLiteral("08|15")) << typed;
    }
}

TEST_F(TimeBoxTest, TypingMovesOnAndEnterActsAsTab)
{
    box->txtH()->setFocus();
    // One digit keeps the focus in the hour box. The second digit fills it and moves to the minute
    // box, which leaves the hour box and so sets Value to 08:00.
    QTest::keyClicks(box->txtH(), QStringLiteral("0"));
    EXPECT_EQ(QApplication::focusWidget(), box->txtH());
    QTest::keyClicks(box->txtH(), QStringLiteral("8"));
    EXPECT_EQ(QApplication::focusWidget(), box->txtM());
    EXPECT_EQ(box->Value(), QStringLiteral("08:00")); // the hour box was left
    QTest::keyClicks(box->txtM(), QStringLiteral("45"));
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(box->Value(), QStringLiteral("08:45"));

    // Keypad digits count too.
    box->txtH()->setFocus();
    QTest::keyClick(box->txtH(), Qt::Key_1, Qt::KeypadModifier);
    QTest::keyClick(box->txtH(), Qt::Key_3, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), box->txtM());
    EXPECT_EQ(box->Value(), QStringLiteral("13:45"));

    // Enter moves on as Tab does; the Enter character is dropped.
    box->txtH()->setFocus();
    box->setHour(QStringLiteral("6"));
    // Return leaves the hour box as Tab would and pads 6 to 06; Enter does the same from the
    // minute box.
    QTest::keyClick(box->txtH(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), box->txtM());
    EXPECT_EQ(box->txtH()->text(), QStringLiteral("06"));
    QTest::keyClick(box->txtM(), Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(box->Value(), QStringLiteral("06:45"));

    // Entering a box selects its whole text, so typing replaces it.
    box->txtM()->setFocus();
    EXPECT_EQ(box->txtM()->selectedText(), QStringLiteral("45"));
}

TEST_F(TimeBoxTest, HostsBindByDispatchIdentifier)
{
    // TimeValue is written by its identifier and read back, along with Value, Hour and Minute, by
    // theirs. The pairs below tie each name to its identifier.
    box->putByDispId(0x68030004, QStringLiteral("7:5"));
    EXPECT_EQ(box->getByDispId(0x68030002).toString(), QStringLiteral("07:05"));
    EXPECT_EQ(box->getByDispId(0x68030004).toString(), QStringLiteral("7:5"));
    EXPECT_EQ(box->getByDispId(0x68030000).toString(), QStringLiteral("07"));
    EXPECT_EQ(box->getByDispId(0x68030001).toString(), QStringLiteral("05"));
    const struct
    {
        const char* name;
        int dispId;
    } members[] = {{"Enabled", 0x68030006},   {"Refresh", 0x60030019}, {"TimeValue", 0x68030004},
                   {"BackColor", 0x68030003}, {"Value", 0x68030002},   {"Minute", 0x68030001},
                   {"Hour", 0x68030000},      {"Font", -512}};
    for (const auto& m : members)
        EXPECT_EQ(txtTime::dispIdOf(QString::fromLatin1(m.name)), m.dispId) << m.name;
    // A member name of the date box is unknown here and gives 0, and an unknown identifier raises
    // 438.
    EXPECT_EQ(txtTime::dispIdOf(QStringLiteral("DateValue")), 0);
    EXPECT_EQ(errorOf([&] { box->getByDispId(0x68030005); }), 438);

    // Every let tells the container.
    QSignalSpy changed(box, &txtTime::propertyChanged);
    // The two puts give exactly two notices.
    box->putByDispId(0x68030006, false);
    box->putByDispId(0x68030003, qlonglong(0x00FFFF));
    EXPECT_EQ(changed.size(), 2);
    EXPECT_FALSE(box->txtH()->isEnabled());
    // The colour 0x00FFFF appears as red 255, green 255, blue 0 in the minute box's base, so the
    // low byte of the long is read as red.
    EXPECT_EQ(box->txtM()->palette().color(QPalette::Base), QColor(255, 255, 0));
}

TEST_F(TimeBoxTest, TheWidthStaysTheFramesAndTheBoxesAreCentred)
{
    // The held width is 600 twips converted to pixels. Each resize keeps that width while the box
    // and its frame take the new height.
    const int frameWidth = twipsToPixels(600);
    EXPECT_EQ(box->width(), frameWidth);
    EXPECT_EQ(box->height(), twipsToPixels(300)); // set on showing
    for (const QSize size : {QSize(200, 40), QSize(10, 20), QSize(43, 60)}) {
        box->resize(size);
        EXPECT_EQ(box->width(), frameWidth);
        EXPECT_EQ(box->height(), size.height());
        EXPECT_EQ(box->Picture1()->height(), size.height());
        EXPECT_EQ(box->txtH()->y(), box->txtM()->y());
        EXPECT_EQ(box->Label1()->y(), box->txtM()->y());
        // Centred within the frame's one-pixel border.
        const int above = box->txtM()->y() - 1;
        const int below = box->Picture1()->height() - 1 - (box->txtM()->y() + box->txtM()->height());
        EXPECT_LE(std::abs(below - above), 1) << size.height();
    }
    // Showing again gives 640 by 300 twips, brought back to the frame's width.
    box->hide();
    box->show();
    EXPECT_EQ(box->size(), QSize(frameWidth, twipsToPixels(300)));
    EXPECT_LT(box->txtH()->x(), box->Label1()->x());
    EXPECT_LT(box->Label1()->x(), box->txtM()->x());
    const QFontMetrics fm(box->txtM()->font());
    // At the shown size the minute box is wide enough for 00 in its own font.
    EXPECT_LE(fm.horizontalAdvance(QStringLiteral("00")), box->txtM()->width());
}

TEST_F(TimeBoxTest, PropertyBagRoundTrip)
{
    // A new box stores nothing but its empty boxes (their default is 00).
    PropertyBag fresh;
    box->WriteProperties(fresh);
    EXPECT_EQ(fresh.values().keys(), (QStringList{QStringLiteral("Hour"), QStringLiteral("Minute")}));

    // After 24:00 the boxes read 00|00, their default, so only TimeValue and Value are stored.
    box->setTimeValue(QStringLiteral("24:00"));
    PropertyBag atDefaults;
    box->WriteProperties(atDefaults);
    EXPECT_EQ(atDefaults.values().keys(),
              (QStringList{QStringLiteral("TimeValue"), QStringLiteral("Value")}));

    // Design mode, a font, a colour and Enabled off give a bag with all five properties. With the
    // boxes at 00, it has no Hour.
    box->setDesignMode(true);
    box->setFontProperty(QFont(QStringLiteral("DejaVu Serif"), 11));
    box->setBackColor(0x00C0FFFF);
    box->setEnabledProperty(false);
    PropertyBag bag;
    box->WriteProperties(bag);
    for (const char* key : {"Enabled", "TimeValue", "BackColor", "Value", "Font"})
        EXPECT_TRUE(bag.contains(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(bag.contains(QStringLiteral("Hour")));

    auto* loaded = new txtTime(host.get());
    // The loaded box is in design mode, where setValue refuses, yet Value comes back as 00:00; so
    // reading the bag stores it without going through that check.
    loaded->setDesignMode(true);
    loaded->ReadProperties(bag);
    EXPECT_EQ(loaded->TimeValue(), QStringLiteral("24:00"));
    EXPECT_EQ(loaded->Value(), QStringLiteral("00:00"));
    EXPECT_EQ(loaded->Hour() + u'|' + loaded->Minute(), QStringLiteral("00|00"));
    EXPECT_FALSE(loaded->Enabled());
    EXPECT_EQ(loaded->BackColor(), 0x00C0FFFF);
    for (QWidget* w : std::initializer_list<QWidget*>{loaded->txtH(), loaded->txtM(), loaded->Label1()}) {
        EXPECT_EQ(w->font().family(), QStringLiteral("DejaVu Serif")) << w->objectName().toStdString();
        EXPECT_EQ(w->font().pointSize(), 11) << w->objectName().toStdString();
    }
    EXPECT_EQ(loaded->Font().pointSize(), 11);

    // The loaded box shows what was stored: the time text does not refill the boxes.
    PropertyBag odd;
    // This bag has a TimeValue and an Hour but no Value. The boxes show 03 and the default 00, and
    // Value stays empty.
    odd.writeProperty(QStringLiteral("TimeValue"), QStringLiteral("7:5"));
    odd.writeProperty(QStringLiteral("Hour"), QStringLiteral("03"));
    auto* other = new txtTime(host.get());
    other->ReadProperties(odd);
    EXPECT_EQ(other->Hour() + u'|' + other->Minute(), QStringLiteral("03|00"));
    EXPECT_EQ(other->Value(), QString());
}

TEST_F(TimeBoxTest, PictureOfTheBoxOnAWindow)
{
    platform::ui::Form form(QStringLiteral("FrmTimeDemo"));
    form.setClientSize(3000, 900);
    auto* label = form.add<platform::ui::Label>(QStringLiteral("Label1"));
    label->move(1500, 330, 1200, 285);
    label->setRightToLeft(true);
    label->setAlignment(1);
    label->setCaption(QStringLiteral("الوقت:"));
    txtTime* t = placeTimeBox(form, QStringLiteral("txtTime1"), 600, 300);
    t->setTimeValue(QStringLiteral("9:5"));
    // The handler runs while the form is shown modal. It checks the held width of 600 twips on the
    // form, saves the window and a four-times picture of the box, then hides the form. After
    // showModal returns, Value reads 09:05 from the 9:5 set earlier.
    platform::ui::TestDriver::onModal(QStringLiteral("FrmTimeDemo"), [&](platform::ui::Form& f) {
        EXPECT_EQ(t->width(), twipsToPixels(600));
        const QString dir = testkit::outDir() + QStringLiteral("/pictures");
        QDir().mkpath(dir);
        EXPECT_TRUE(platform::ui::grabToPng(&f, dir + QStringLiteral("/FrmTimeDemo.png")));
        const QImage shot = platform::ui::grabWidget(t);
        EXPECT_TRUE(shot.scaled(shot.size() * 4).save(dir + QStringLiteral("/txtTime_x4.png")));
        f.hide();
    });
    form.showModal();
    EXPECT_EQ(t->Value(), QStringLiteral("09:05"));
}
