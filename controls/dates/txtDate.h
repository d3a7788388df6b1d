// txtDate: the date box control (year, month and day boxes with a drop-down month page).
#pragma once

#include "controls/dates/property_bag.h"
#include "platform/ui/control.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace platform::ui {
class Form;
} // namespace platform::ui

namespace dates {

class MonthPage;

// A date shown in three boxes, year / month / day from left to right, and a drop-down button that
// opens the month page. Hosts bind late: by property name (the Qt properties below) or by dispatch
// identifier (getByDispId, putByDispId, invokeByDispId). Every property set emits propertyChanged with
// the property's name so that the host window knows to store it (WriteProperties).
class txtDate : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(short CalendarType READ CalendarType WRITE setCalendarType)
    Q_PROPERTY(bool ShowPage READ ShowPage WRITE setShowPage)
    Q_PROPERTY(QString DateValue READ DateValue WRITE setDateValue)
    Q_PROPERTY(bool ShowBrowse READ ShowBrowse WRITE setShowBrowse)
    Q_PROPERTY(long BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(QString Value READ Value WRITE setValue)
    Q_PROPERTY(QString Year READ Year WRITE setYear)
    Q_PROPERTY(QString Day READ Day WRITE setDay)
    Q_PROPERTY(QString Month READ Month WRITE setMonth)
    Q_PROPERTY(QFont Font READ Font WRITE setFontProperty)
    Q_PROPERTY(bool RightToLeft READ RightToLeft WRITE setRightToLeft)
    Q_PROPERTY(bool AutoChange READ AutoChange WRITE setAutoChange)

public:
    // Dispatch identifiers of the control's interface; hosts call members by these numbers.
    enum DispId : int {
        DispEnabled = 0x6803000C,
        DispRefresh = 0x60030025,
        DispCalendarType = 0x6803000A,
        DispShowPage = 0x68030009,
        DispDateValue = 0x68030008,
        DispShowBrowse = 0x68030007,
        DispSetDate = 0x60030026,
        DispBackColor = 0x68030006,
        DispValue = 0x68030005,
        DispYear = 0x68030004,
        DispDay = 0x68030003,
        DispMonth = 0x68030002,
        DispFont = -512, // the standard font identifier
        DispRightToLeft = 0x68030001,
        DispAutoChange = 0x68030000,
    };
    // Dispatch identifier of the Change event.
    static constexpr int DispChangeEvent = 1;

    // The frame's size, which a new box takes; the width is kept on every resize.
    static constexpr double FrameWidthTwips = 1350;
    static constexpr double FrameHeightTwips = 300;

    explicit txtDate(QWidget* parent = nullptr);
    ~txtDate() override;

    // ---- properties
    bool Enabled() const;
    void setEnabledProperty(bool on);
    short CalendarType() const { return m_calendarType; }
    void setCalendarType(short code);
    bool ShowPage() const { return m_showPage; }
    void setShowPage(bool on); // error 387 at design time
    QString DateValue() const { return m_dateValue; }
    void setDateValue(const QString& text); // runs SetDate
    bool ShowBrowse() const;
    void setShowBrowse(bool on);
    long BackColor() const { return m_backColor; }
    void setBackColor(long color);
    QString Value() const { return m_value; }
    void setValue(const QString& text); // error 387 at design time
    QString Year() const;
    void setYear(const QString& text);
    QString Month() const;
    void setMonth(const QString& text);
    QString Day() const;
    void setDay(const QString& text);
    QFont Font() const;
    void setFontProperty(const QFont& font);
    // Reading the flag also copies it into the library's language flag (not into the name tables).
    bool RightToLeft() const;
    void setRightToLeft(bool on);
    bool AutoChange() const { return m_autoChange; }
    void setAutoChange(bool on);

    // ---- methods
    Q_INVOKABLE void Refresh();
    // Puts DateValue into the three boxes and sets Value; returns an empty variant.
    Q_INVOKABLE QVariant SetDate();

    // ---- late binding by dispatch identifier; an unknown identifier raises error 438
    QVariant getByDispId(int dispId) const;
    void putByDispId(int dispId, const QVariant& value);
    QVariant invokeByDispId(int dispId);
    // The identifier of a member by name, 0 when the box has no such member.
    static int dispIdOf(const QString& member);

    // ---- container services
    // Design mode: the box sits on a window being designed; ShowPage and Value refuse to be set.
    void setDesignMode(bool on) { m_designMode = on; }
    bool designMode() const { return m_designMode; }
    // A box newly placed on a window (the state of a new box).
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // ---- typing, as a user types (for drivers that work the box from outside)
    // Whether text can be typed into the boxes: "yyyy/mm/dd" (at most 4, 2 and 2 digits 0-9) or "".
    static bool canTypeDate(const QString& text);
    // Types the year, the month and the day into their boxes in that order, leaving each box so that
    // its rules run (a day past the month's end is cut, a short year gets its century); "" empties
    // the date. Text canTypeDate refuses changes nothing and answers false.
    bool typeDate(const QString& text);

    // ---- the drop-down button: what a click on it does (tests and hosts may call it)
    void CmdShow_Click();
    // Where the page goes for a pointer at (x, y) screen pixels; all sizes in twips; result in twips.
    static QPointF pagePlacement(QPoint pointerPixels, double screenWidth, double screenHeight,
                                 double pageWidth, double pageHeight, double boxWidth);

    // ---- constituent controls
    QFrame* Picture1() const { return m_picture1; }
    QLineEdit* txtY() const { return m_txtY; }
    QLineEdit* txtM() const { return m_txtM; }
    QLineEdit* txtD() const { return m_txtD; }
    QLabel* Label1(int index) const { return m_label1[index]; }
    QToolButton* CmdShow() const { return m_cmdShow; }
    // The page of the last drop-down (none before the first).
    MonthPage* page() const { return m_page.get(); }
    // Height of the box and top of its boxes in twips (kept exact when set in twips).
    double heightTwips() const { return m_heightTwips; }
    void setHeightTwips(double twips);
    double boxTopTwips() const { return m_boxTopTwips; }

signals:
    void Change();
    void propertyChanged(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void propertyChangedNotice(const QString& name) { emit propertyChanged(name); }
    void emptyDate();
    void layoutBoxes();
    void applyBackColor();
    void applyBoxFont(const QFont& font, bool separators);
    void boxKeyDown(QLineEdit* box, int& keyCode, int shift);
    void boxKeyPress(QLineEdit* box, int& keyAscii);
    void boxKeyUp(QLineEdit* box, int keyCode, int shift);
    void boxLostFocus(QLineEdit* box);
    void dayRules();
    void monthRules();
    void yearRules();
    // Today's year, month or day in the calendar of CalendarType ("yyyy", "mm", "dd").
    QString todayPart(int part) const;
    void fillFromBoxesAndCorrectDay();
    // Sets DateValue from the three boxes as they show them.
    void setDateFromBoxes();
    // The day as typed, when the rules cut it against a month or year that the user has not typed yet.
    int typedDayBeforeCut();
    void rememberTypedDay(int typed);

    QFrame* m_picture1;
    QLineEdit* m_txtY;
    QLabel* m_label1[2];
    QLineEdit* m_txtM;
    QLineEdit* m_txtD;
    QToolButton* m_cmdShow;
    std::unique_ptr<MonthPage> m_page;

    bool m_autoChange = false;
    bool m_rightToLeft = true;
    QString m_value;
    QString m_dateValue;
    short m_calendarType = 0;
    bool m_showPage = false;
    long m_backColor = static_cast<long>(0x80000005);
    bool m_designMode = false;
    double m_heightTwips = FrameHeightTwips;
    double m_boxTopTwips = 0;
    // A typed day that the rules cut to a shorter month (0: none), and the text the day box got then.
    // Typing the month and year afterwards checks the typed day against them instead, so that 29 typed
    // before 02 and 2024 stays 29 even when today's year is not a leap year.
    int m_typedDay = 0;
    QString m_cutDayText;
};

// Places a new date box on a host widget at a position in twips and returns it.
txtDate* placeDateBox(QWidget* parent, double leftTwips, double topTwips);
// Places a new date box on a window of the control model, as control `name` (kind "txtDate") at a
// position in twips within its container. The form's passes over its controls (fonts, mirroring) reach
// the box: setting the control's right-to-left flag sets the box's RightToLeft.
txtDate* placeDateBox(platform::ui::Form& form, const QString& name, double leftTwips, double topTwips,
                      platform::ui::Container in = {});

} // namespace dates
