// The setting rules of the date box and the time box: what a box holds once a host gives it a date
// text or a time text. The widgets (txtDate, txtTime) and the windowless holders of the importer's
// entry forms both apply them, so that a date or time stored through either reads the same.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace dates {

// One pass of the date box's SetDate over a date text, without the auto change.
struct DatePass
{
    bool empty = true; // the text names no date: the boxes and Value are emptied
    int year = 0;      // the numbers the boxes get
    int month = 0;
    int day = 0;
    // The calendar the year names (Hijri below 1900): the setting SetDate leaves, once the text had
    // two "/" (also when its year could not be formed into a date).
    bool yearRead = false;
    int16_t calendar = 0;
    QString yearText;  // 1425
    QString monthText; // 03
    QString dayText;   // 05
    QString value() const { return empty ? QString() : yearText + u'/' + monthText + u'/' + dayText; }
    // The date of the pass as a "yyyy/mm/dd" text (the year zero-padded), for painting a month page.
    QString chosen() const;
};

// Reads a date text as the date box does: "//" or a text without two "/" names no date; a month
// outside 1 to 12 becomes 1; a day beyond the month's length becomes the last day and a day below 1
// the first; a year that its calendar cannot hold names no date. Touches no calendar setting.
DatePass readDatePass(const QString& dateValue);

// The auto change of a date the box holds: the text of that date in the calendar `calendarType`,
// when it differs from the date text given (`dateValue`), so that the box runs again with it.
std::optional<QString> autoChangedText(const DatePass& pass, int16_t calendarType, const QString& dateValue);

// What a date box holds after its date text is set: the text it keeps (changed only by the auto
// change) and its Value, "yyyy/mm/dd" or empty.
struct SettledDate
{
    QString dateValue;
    QString value;
    DatePass pass;
};
SettledDate settleDate(const QString& dateValue, int16_t calendarType, bool autoChange);

// What the time box holds after its time text is set.
struct SettledTime
{
    bool hasColon = false; // false: both boxes "00" and Value "00:00"
    QString hour;          // two digits, 00 to 23
    QString minute;        // two digits, 00 to 59
    QString value() const { return hour + u':' + minute; }
};
// Hour before the first ":", minute after it, each read by the leading-number rule and rounded half
// to even; an hour outside 1 to 23 or a minute outside 1 to 59 becomes 0. A part beyond the 16-bit
// range raises the overflow error (6).
SettledTime settleTime(const QString& timeValue);

} // namespace dates
