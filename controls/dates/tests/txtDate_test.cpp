// Tests of the date box: SetDate, AutoChange, properties by name and by dispatch identifier, design
// mode, change notices, the property bag, the shared name tables and the layout rule.
#include "date_box_fixture.h"

#include "platform/core/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

using namespace dates;

namespace {

struct SetDateCase
{
    const char* dateValue;
    const char* boxes;
    const char* value;
};

} // namespace

TEST_F(DateBoxTest, SetDatePadsCorrectsAndEmpties)
{
    // Each case gives a DateValue, the expected "yyyy|mm|dd" boxes and the expected Value. A month
    // below 1 or above 12 becomes 01, and a day of 00 becomes 01. A day past the month's end
    // becomes that month's last day, so 02/31 gives 29 in the leap year 2004 and 28 in 2003. Text
    // without two slashes, a year of 0 or a five-digit year empties all three boxes and Value.
    const SetDateCase cases[] = {
        {"1425/3/5", "1425|03|05", "1425/03/05"},
        {"2004/13/10", "2004|01|10", "2004/01/10"},
        {"2004/0/10", "2004|01|10", "2004/01/10"},
        {"2004/02/31", "2004|02|29", "2004/02/29"},
        {"2003/02/31", "2003|02|28", "2003/02/28"},
        {"1425/02/30", "1425|02|29", "1425/02/29"},
        {"2004/05/00", "2004|05|01", "2004/05/01"},
        {"//", "||", ""},
        {"", "||", ""},
        {"2004", "||", ""},
        {"2004/05", "||", ""},
        {"0/05/05", "||", ""},
        {"12345/01/01", "||", ""},
    };
    for (const SetDateCase& c : cases) {
        box->setDateValue(QStringLiteral("2010/10/10")); // something to empty
        box->setDateValue(QString::fromLatin1(c.dateValue));
        EXPECT_EQ(boxes(), QString::fromLatin1(c.boxes)) << c.dateValue;
        EXPECT_EQ(box->Value(), QString::fromLatin1(c.value)) << c.dateValue;
        EXPECT_EQ(box->DateValue(), QString::fromLatin1(c.dateValue)) << "kept as given without AutoChange";
    }
}

TEST_F(DateBoxTest, SetDateLeavesTheSettingAtTheDatesCalendar)
{
    // Starting from the Gregorian setting shows that the date itself switches the calendar
    // setting: the year 1425 sets it to Hijri, and a 2004 date sets it back.
    setCalendarSetting(GregorianCode);
    box->setDateValue(QStringLiteral("1425/03/05"));
    EXPECT_EQ(calendarSetting(), HijriCode);
    box->setDateValue(QStringLiteral("2004/03/05"));
    EXPECT_EQ(calendarSetting(), GregorianCode);
}

TEST_F(DateBoxTest, AutoChangeBringsTheDateIntoTheBoxCalendar)
{
    // Each case sets CalendarType and AutoChange before the date. With calendar 1, 2004/05/01
    // becomes 1425/03/12, and with calendar 0 the same Hijri date goes back to 2004/05/01. A date
    // already in the box's calendar is only padded. Here DateValue is rewritten to the converted
    // text, unlike the case without AutoChange.
    const struct
    {
        short calendar;
        const char* given;
        const char* dateValue;
        const char* boxes;
    } cases[] = {
        {1, "2004/05/01", "1425/03/12", "1425|03|12"},
        {0, "2004/5/1", "2004/05/01", "2004|05|01"},
        {0, "1425/03/12", "2004/05/01", "2004|05|01"},
        {1, "1425/3/12", "1425/03/12", "1425|03|12"},
        {1, "1900/05/05", "", "||"}, // the year 1900 converts to nothing
    };
    for (const auto& c : cases) {
        box->setCalendarType(c.calendar);
        box->setAutoChange(true);
        box->setDateValue(QString::fromLatin1(c.given));
        EXPECT_EQ(box->DateValue(), QString::fromLatin1(c.dateValue)) << c.given;
        EXPECT_EQ(boxes(), QString::fromLatin1(c.boxes)) << c.given;
        EXPECT_EQ(box->Value(), QString::fromLatin1(c.dateValue)) << c.given;
    }
}

TEST_F(DateBoxTest, CalendarTypeAndAutoChangeActAtTheNextSetDate)
{
    box->setDateValue(QStringLiteral("2004/05/01"));
    // Changing the calendar and AutoChange leaves the shown date as it was; only the explicit
    // SetDate call below converts it.
    box->setCalendarType(1);
    box->setAutoChange(true);
    EXPECT_EQ(boxes(), QStringLiteral("2004|05|01"));
    EXPECT_EQ(box->Value(), QStringLiteral("2004/05/01"));
    box->SetDate();
    EXPECT_EQ(boxes(), QStringLiteral("1425|03|12"));
}

TEST_F(DateBoxTest, YearMonthDayWriteTheirBoxOnly)
{
    box->setDateValue(QStringLiteral("1425/03/05"));
    // setYear and setMonth write their own box exactly as given, so the month shows 7 unpadded,
    // while Value and DateValue keep the last SetDate result.
    box->setYear(QStringLiteral("1430"));
    box->setMonth(QStringLiteral("7"));
    EXPECT_EQ(boxes(), QStringLiteral("1430|7|05"));
    EXPECT_EQ(box->Value(), QStringLiteral("1425/03/05"));
    EXPECT_EQ(box->DateValue(), QStringLiteral("1425/03/05"));
}

TEST_F(DateBoxTest, MembersByDispatchIdentifierAndByName)
{
    box->putByDispId(txtDate::DispCalendarType, 1);
    box->putByDispId(0x68030000, true); // AutoChange
    box->putByDispId(txtDate::DispDateValue, QStringLiteral("2018/10/23"));
    EXPECT_EQ(box->getByDispId(0x68030005).toString(), QStringLiteral("1440/02/13")); // Value
    EXPECT_EQ(box->getByDispId(0x68030004).toString(), QStringLiteral("1440"));       // Year
    EXPECT_EQ(box->getByDispId(0x68030002).toString(), QStringLiteral("02"));         // Month
    EXPECT_EQ(box->getByDispId(0x68030003).toString(), QStringLiteral("13"));         // Day
    EXPECT_EQ(box->getByDispId(0x6803000A).toInt(), 1);
    EXPECT_FALSE(box->invokeByDispId(0x60030026).isValid()); // SetDate returns an empty variant
    EXPECT_EQ(box->getByDispId(-512).value<QFont>(), box->Font());

    // The lookup matches "value" to Value, so case does not matter here; an unknown name gives 0
    // rather than an error.
    EXPECT_EQ(txtDate::dispIdOf(QStringLiteral("value")), 0x68030005);
    EXPECT_EQ(txtDate::dispIdOf(QStringLiteral("Refresh")), 0x60030025);
    EXPECT_EQ(txtDate::dispIdOf(QStringLiteral("Nothing")), 0);
    try {
        // An unknown identifier throws a platform::Error carrying 438 instead of returning an
        // empty variant.
        box->getByDispId(0x12345);
        ADD_FAILURE() << "unknown member answered";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 438);
    }

    // The same members late-bound by name through the Qt property system.
    EXPECT_TRUE(box->setProperty("DateValue", QStringLiteral("1425/01/01")));
    EXPECT_EQ(box->property("Value").toString(), QStringLiteral("1425/01/01"));
    EXPECT_EQ(box->property("Day").toString(), QStringLiteral("01"));
    EXPECT_TRUE(box->setProperty("CalendarType", QVariant::fromValue<short>(0)));
    EXPECT_EQ(box->CalendarType(), 0);
    // AutoChange is still on from the dispatch put above, so SetDate with calendar 0 turns
    // 1425/01/01 into the Gregorian 2004/02/21.
    EXPECT_TRUE(QMetaObject::invokeMethod(box, "SetDate"));
    EXPECT_EQ(box->Value(), QStringLiteral("2004/02/21"));
}

TEST_F(DateBoxTest, DesignModeRefusesShowPageAndValue)
{
    // Value is set before design mode because design mode refuses it. After the loop, both refused
    // puts must have left ShowPage false and Value unchanged.
    box->setValue(QStringLiteral("2004/01/01"));
    box->setDesignMode(true);
    for (int id : {int(txtDate::DispShowPage), int(txtDate::DispValue)}) {
        try {
            box->putByDispId(id, id == txtDate::DispValue ? QVariant(QStringLiteral("x")) : QVariant(true));
            ADD_FAILURE() << "set at design time: " << id;
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), platform::err::NotSetAtDesignTime);
        }
    }
    EXPECT_FALSE(box->ShowPage());
    EXPECT_EQ(box->Value(), QStringLiteral("2004/01/01"));
    // Other properties are set at design time as usual.
    box->setCalendarType(1);
    EXPECT_EQ(box->CalendarType(), 1);

    // A DateValue without a second "/" empties the boxes through Value, which then refuses.
    box->setYear(QStringLiteral("2004"));
    EXPECT_THROW(box->setDateValue(QStringLiteral("2004")), platform::Error);
    EXPECT_EQ(boxes(), QStringLiteral("||"));
}

TEST_F(DateBoxTest, EveryPropertySetNoticesItsName)
{
    // The spy collects the name carried by each propertyChanged, and the checks need every name to
    // be present, regardless of order or count. The single setDateValue call must also notice
    // Year, Month, Day and Value.
    QSignalSpy spy(box, &txtDate::propertyChanged);
    box->setEnabledProperty(false);
    box->setShowBrowse(false);
    box->setBackColor(0xFFFF);
    box->setRightToLeft(false);
    box->setAutoChange(true);
    box->setCalendarType(0);
    box->setFontProperty(QFont(QStringLiteral("DejaVu Sans"), 11));
    box->setDateValue(QStringLiteral("2004/05/01"));
    QStringList names;
    for (const QList<QVariant>& args : spy)
        names << args.at(0).toString();
    for (const char* n : {"Enabled", "ShowBrowse", "BackColor", "RightToLeft", "AutoChange", "CalendarType",
                          "Font", "DateValue", "Year", "Month", "Day", "Value"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
    // Turning Enabled off also disables the inner day box and the show button.
    EXPECT_FALSE(box->Enabled());
    EXPECT_FALSE(box->txtD()->isEnabled());
    EXPECT_FALSE(box->CmdShow()->isEnabled());
}

TEST_F(DateBoxTest, PropertyBagRoundTrip)
{
    box->setCalendarType(1);
    box->setRightToLeft(false);
    box->setAutoChange(true);
    box->setBackColor(0x00C0FFFF);
    box->setShowBrowse(false);
    box->setFontProperty(QFont(QStringLiteral("DejaVu Serif"), 12));
    box->setDateValue(QStringLiteral("1425/03/12"));
    box->setShowPage(true);
    // ShowPage is left out of the bag even though it was set true, and Enabled is left out because
    // it is still at its default.
    PropertyBag bag;
    box->WriteProperties(bag);
    EXPECT_FALSE(bag.contains(QStringLiteral("ShowPage")));
    EXPECT_FALSE(bag.contains(QStringLiteral("Enabled"))); // at its default

    // The stored texts come back as they were, without SetDate running over them.
    bag.writeProperty(QStringLiteral("Day"), QStringLiteral("7"), QString());
    // The calendar setting and the name tables are set to Gregorian and Arabic before loading. The
    // checks at the end then show that reading the bag put the setting back to Hijri and, through
    // RightToLeft false, reloaded the tables in English.
    setCalendarSetting(GregorianCode);
    loadNameTables(true);
    auto* loaded = new txtDate(host.get());
    loaded->ReadProperties(bag);
    EXPECT_EQ(loaded->CalendarType(), 1);
    EXPECT_FALSE(loaded->RightToLeft());
    EXPECT_TRUE(loaded->AutoChange());
    EXPECT_EQ(loaded->BackColor(), 0x00C0FFFF);
    EXPECT_FALSE(loaded->ShowBrowse());
    EXPECT_FALSE(loaded->ShowPage());
    EXPECT_EQ(loaded->Font().pointSize(), 12);
    EXPECT_EQ(loaded->Label1(0)->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(loaded->DateValue(), QStringLiteral("1425/03/12"));
    EXPECT_EQ(loaded->Value(), QStringLiteral("1425/03/12"));
    EXPECT_EQ(loaded->txtD()->text(), QStringLiteral("7"));
    EXPECT_EQ(calendarSetting(), HijriCode);
    EXPECT_EQ(HijriMonthNames().value(0), QStringLiteral("Muharram"));

    // An empty bag gives the state of a new box.
    auto* fresh = new txtDate(host.get());
    fresh->ReadProperties(PropertyBag());
    EXPECT_TRUE(fresh->RightToLeft());
    EXPECT_EQ(fresh->BackColor(), long(0x80000005));
    EXPECT_EQ(fresh->Font(), host->font());
}

TEST_F(DateBoxTest, FontLeavesTheSeparatorsUntilLoaded)
{
    // The separators' font is captured first. setFontProperty changes the frame and the year and
    // day boxes but leaves both separator labels with this font.
    const QFont before = box->Label1(0)->font();
    box->setFontProperty(QFont(QStringLiteral("DejaVu Serif"), 14));
    EXPECT_EQ(box->Font().pointSize(), 14);
    EXPECT_EQ(box->Picture1()->font().pointSize(), 14);
    EXPECT_EQ(box->txtY()->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(box->txtD()->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(box->Label1(0)->font(), before);
    EXPECT_EQ(box->Label1(1)->font(), before);
}

TEST_F(DateBoxTest, TheLastBoxToLoadTheTablesNamesEverything)
{
    // The month names are shared by every box, so each setRightToLeft reloads them for all: the
    // English box turns them English, and setting the first box again turns them Arabic.
    auto* english = new txtDate(host.get());
    box->setRightToLeft(true);
    english->setRightToLeft(false);
    EXPECT_EQ(HijriMonthNames().value(2), QStringLiteral("Rabi Awel"));
    box->setRightToLeft(true);
    EXPECT_EQ(HijriMonthNames().value(2), QStringLiteral("ربيع الاول"));
    // Reading the flag copies it into the language flag only.
    EXPECT_FALSE(english->RightToLeft());
    EXPECT_FALSE(arabicNames());
    // The weekday table still holds the Arabic names from the last load; only the flag changed.
    EXPECT_EQ(WeekdayNames().value(0), QStringLiteral("السبت"));
    EXPECT_EQ(todayWord(), QStringLiteral("Today:"));
    // A new box loads the tables by the language flag, and leaves the flag.
    setArabicNames(true);
    auto* third = new txtDate(host.get());
    Q_UNUSED(third);
    EXPECT_EQ(GregorianMonthNames().value(0), QStringLiteral("يناير"));
}

TEST_F(DateBoxTest, LayoutKeepsTheWidthAndCentresTheBoxes)
{
    // 2000 by 500 twips at 15 twips a pixel is 133 by 33 pixels, yet the width stays at 90 pixels,
    // which is 1350 twips.
    box->resize(2000 / 15, 500 / 15);
    EXPECT_EQ(box->width(), 90);
    box->setHeightTwips(500);
    EXPECT_EQ(box->width(), 90);
    // Going from 500 to 300 twips high moves the top from 141 to 41, half of the 200-twip change,
    // so the boxes stay centred. The frame takes the full height and the button takes two pixels
    // less.
    EXPECT_DOUBLE_EQ(box->boxTopTwips(), 141);
    EXPECT_EQ(box->Picture1()->height(), box->height());
    EXPECT_EQ(box->txtY()->y(), box->txtD()->y());
    EXPECT_EQ(box->Label1(1)->y(), box->txtD()->y());
    EXPECT_EQ(box->CmdShow()->height(), box->height() - 2);
    box->setHeightTwips(300);
    EXPECT_DOUBLE_EQ(box->boxTopTwips(), 41);
}

TEST(DateBoxPlacement, PageOpensAtThePointerAndStaysOnScreen)
{
    // Sizes are in twips at 15 a pixel, so the screen is 15360 by 11520. At pointer (100,100) the
    // page opens at 1500,1500. At y 700, 10500 plus 2445 passes 11520, so y is 10500 - 2445 - 100
    // = 7955. At x 1000, 15000 plus 3750 passes 15360, so x is 15360 - 3750 - 1350 = 10260, and y
    // is 1500 + 100 = 1600.
    const double screenW = 1024 * 15, screenH = 768 * 15, pageW = 3750, pageH = 2445, boxW = 1350;
    EXPECT_EQ(txtDate::pagePlacement({100, 100}, screenW, screenH, pageW, pageH, boxW), QPointF(1500, 1500));
    // Near the bottom: above the pointer, lower edge 100 twips above it.
    EXPECT_EQ(txtDate::pagePlacement({100, 700}, screenW, screenH, pageW, pageH, boxW),
              QPointF(1500, 700 * 15 - pageH - 100));
    // Near the right edge: one box width left of the screen's edge, 100 twips down.
    EXPECT_EQ(txtDate::pagePlacement({1000, 100}, screenW, screenH, pageW, pageH, boxW),
              QPointF(screenW - pageW - boxW, 1600));
}

TEST_F(DateBoxTest, PlacedOnAWindowOfTheControlModel)
{
    platform::ui::Form form(QStringLiteral("FrmDemo"));
    form.setClientSize(3600, 1200);
    // The placement is in twips: 240 and 360 become 16 and 24 pixels. The held width of 90 pixels
    // applies on a form as well.
    txtDate* placed = placeDateBox(form, QStringLiteral("txtDate1"), 240, 360);
    platform::ui::Control* control = form.control(QStringLiteral("txtDate1"));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->kind(), QStringLiteral("txtDate"));
    EXPECT_EQ(control->widget(), placed);
    EXPECT_EQ(placed->pos(), QPoint(16, 24));
    EXPECT_EQ(placed->width(), 90);
    EXPECT_TRUE(placed->RightToLeft());
    // A mirroring pass over the window's controls turns the box English.
    control->setRightToLeft(false);
    EXPECT_FALSE(placed->RightToLeft());
    EXPECT_EQ(GregorianMonthNames().value(0), QStringLiteral("January"));
    control->setRightToLeft(true);
    EXPECT_EQ(GregorianMonthNames().value(0), QStringLiteral("يناير"));
    // So does a font pass.
    control->setFont(QFont(QStringLiteral("DejaVu Serif"), 10));
    EXPECT_EQ(placed->Font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(placed->txtY()->font().family(), QStringLiteral("DejaVu Serif"));
}
