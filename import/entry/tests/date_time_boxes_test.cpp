// The date and time a document stores: the importer writes texts into the form's date and time
// boxes, which hold them by the boxes' own rules in the company's calendar (SysInfo's CalndrType and
// CalndrAutoChange), and Save stores what they hold.
#include "entry_fixture.h"

#include "controls/dates/HijriCalendar.h"
#include "import/entry/FrmInvSales_R.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"

using namespace entrytest;
using namespace import::entry;

namespace {

struct BoxCase
{
    int calendar;     // CalndrType
    int autoChange;   // CalndrAutoChange
    const char* date; // what the importer writes into txtDate1
    const char* time; // ... and into txtTime1
    const char* fDate;
    const char* fTime;
};

const BoxCase Cases[] = {
    // Gregorian company: a Gregorian date is padded; a Hijri one is converted only with the auto change.
    {0, 0, "2024/3/11", "7:5", "2024/03/11", "07:05"},
    {0, 0, "1425/03/12", "10:30", "1425/03/12", "10:30"},
    {0, 1, "1425/03/12", "23:59", "2004/05/01", "23:59"},
    {0, 1, "2004/02/31", "24:00", "2004/02/29", "00:00"},
    // Hijri company: an old document's Gregorian date becomes the Hijri date with the auto change.
    {1, 1, "2004/05/01", "12:30:45", "1425/03/12", "12:30"},
    {1, 1, "1425/3/5", "9:", "1425/03/05", "09:00"},
    {1, 0, "2004/05/01", ":30", "2004/05/01", "00:30"},
    {1, 0, "1425/02/30", "23:60", "1425/02/29", "23:00"},
    // Texts that name no date or time.
    {0, 0, "", "", "", "00:00"},
    {1, 1, "", "", "", "00:00"},
    {0, 1, "2024-03-11", "0930", "", "00:00"},
    {1, 1, "2004/05", "ab:cd", "", "00:00"},
    {1, 1, "1900/05/05", "-1:-1", "", "00:00"}, // the year 1900 is in neither calendar
    {0, 0, "//", "1.5:2.5", "", "02:02"},
};

class DateTimeBoxes : public EntryTest
{
public:
    void setCalendar(int type, int autoChange)
    {
        cnn().execute(QStringLiteral("UPDATE SysInfo SET CalndrType = ?, CalndrAutoChange = ?"),
                      {type, autoChange ? -1 : 0}); // a Yes/No column
    }
    QStringList stored(const QString& table, int64_t id)
    {
        auto st = cnn().prepare(QStringLiteral("SELECT fDate, fTime FROM %1 WHERE ID = ?").arg(table));
        st.bindAll({id});
        if (!st.step()) return {};
        return {st.column(0).text(), st.column(1).text()};
    }
};

TEST_F(DateTimeBoxes, TheSalesInvoiceStoresTheDateAndTimeAsTheBoxesHoldThem)
{
    const dates::CalendarSettingGuard guard;
    int number = 100;
    for (const BoxCase& c : Cases) {
        setCalendar(c.calendar, c.autoChange);
        FrmInvSales f(makeContext());
        f.Load();
        fillInvoice(f, 1, QString::number(++number), {{"1", "10"}}, QStringLiteral("0"),
                    QStringLiteral("0.00"));
        f.txtDate1.setDateValue(QString::fromLatin1(c.date));
        f.txtTime1.setTimeValue(QString::fromLatin1(c.time));
        EXPECT_EQ(f.txtTime1.TimeValue, QString::fromLatin1(c.time)) << "kept as given";
        f.Cmd_Save.press("Cmd_Save");
        EXPECT_EQ(stored(QStringLiteral("SaleInvoice"), f.savedId()),
                  QStringList({QString::fromLatin1(c.fDate), QString::fromLatin1(c.fTime)}))
            << c.date << " " << c.time << " calendar " << c.calendar << " auto " << c.autoChange;
        // The program's calendar stays the company's: the boxes keep their own.
        EXPECT_EQ(dates::calendarSetting(), c.calendar) << c.date;
    }
}

TEST_F(DateTimeBoxes, TheSalesReturnStoresThemByTheSameRules)
{
    const dates::CalendarSettingGuard guard;
    int number = 200;
    for (const BoxCase& c : Cases) {
        setCalendar(c.calendar, c.autoChange);
        FrmInvSales_R f(makeContext());
        f.Load();
        f.vBrnID = 1;
        f.OpenMyRec();
        f.Cmd_Add.press("Cmd_Add");
        // Emptied by New: no date, and the time box's empty text reads midnight.
        EXPECT_EQ(f.TxtDateSale.Value, QString());
        EXPECT_EQ(f.TxtTimeSale.Value, QStringLiteral("00:00"));
        f.txtfNo.Text = QString::number(++number);
        f.txtDate1.setDateValue(QString::fromLatin1(c.date));
        f.txtTime1.setTimeValue(QString::fromLatin1(c.time));
        f.Grid1.setRows(3);
        f.Grid1.setTextMatrix(1, 11, QStringLiteral("1"));
        f.Grid1.setTextMatrix(1, 4, QStringLiteral("1"));
        f.Grid1.setTextMatrix(1, 6, QStringLiteral("10.00"));
        f.txtDiscount2_KeyPress(13);
        f.Cmd_Save.press("Cmd_Save");
        EXPECT_EQ(stored(QStringLiteral("RSaleInvoice"), f.savedId()),
                  QStringList({QString::fromLatin1(c.fDate), QString::fromLatin1(c.fTime)}))
            << c.date << " " << c.time << " calendar " << c.calendar << " auto " << c.autoChange;
    }
}

TEST_F(DateTimeBoxes, ClearingEmptiesTheDateAndATimeBeyondSixteenBitsFails)
{
    setCalendar(1, 1);
    FrmInvSales f(makeContext());
    f.Load();
    f.vBrnID = 1;
    f.OpenMyRec();
    f.Cmd_Add.press("Cmd_Add");
    EXPECT_TRUE(f.txtDate1.Value.startsWith(QStringLiteral("1445/09/"))) << f.txtDate1.Value.toStdString();
    EXPECT_EQ(f.txtTime1.Value, QStringLiteral("09:05"));
    f.ClearForm();
    EXPECT_EQ(f.txtDate1.DateValue, QString());
    EXPECT_EQ(f.txtDate1.Value, QString());

    f.txtTime1.setTimeValue(QStringLiteral("10:15"));
    try {
        f.txtTime1.setTimeValue(QStringLiteral("10:40000"));
        ADD_FAILURE() << "a minute beyond 16 bits was taken";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_EQ(f.txtTime1.TimeValue, QStringLiteral("10:40000"));
    EXPECT_EQ(f.txtTime1.Value, QStringLiteral("10:15"));
}

} // namespace
