// txtTime: the time box control (an hour box and a minute box separated by a colon).
#pragma once

#include "controls/dates/property_bag.h"
#include "platform/ui/control.h"

#include <QFont>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;

namespace platform::ui {
class Form;
} // namespace platform::ui

namespace dates {

// A time of day typed as hours and minutes. The host sets the time through TimeValue, which keeps the
// text as given, and reads the normalised "hh:mm" through Value. Hosts bind late: by property name
// (the Qt properties below) or by dispatch identifier. Every property set emits propertyChanged with
// the property's name so that the host window knows to store it (WriteProperties). The box raises no
// events of its own and has no language of its own: it is always laid out left to right.
class txtTime : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(QString TimeValue READ TimeValue WRITE setTimeValue)
    Q_PROPERTY(long BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(QString Value READ Value WRITE setValue)
    Q_PROPERTY(QString Minute READ Minute WRITE setMinute)
    Q_PROPERTY(QString Hour READ Hour WRITE setHour)
    Q_PROPERTY(QFont Font READ Font WRITE setFontProperty)

public:
    enum DispId : int {
        DispEnabled = 0x68030006,
        DispRefresh = 0x60030019,
        DispTimeValue = 0x68030004,
        DispBackColor = 0x68030003,
        DispValue = 0x68030002,
        DispMinute = 0x68030001,
        DispHour = 0x68030000,
        DispFont = -512, // the standard font identifier
    };

    // The frame's place and width, which fix the box's width; the size a box takes when shown.
    static constexpr double FrameLeftTwips = 15;
    static constexpr double FrameTopTwips = 15;
    static constexpr double FrameWidthTwips = 600;
    static constexpr double ShownWidthTwips = 640;
    static constexpr double ShownHeightTwips = 300;

    explicit txtTime(QWidget* parent = nullptr);
    ~txtTime() override;

    // ---- properties
    bool Enabled() const;
    void setEnabledProperty(bool on);
    QString TimeValue() const { return m_timeValue; }
    void setTimeValue(const QString& text); // runs SetTime: error 6 for a part beyond 16 bits
    long BackColor() const { return m_backColor; }
    void setBackColor(long color);
    QString Value() const { return m_value; }
    void setValue(const QString& text); // error 387 at design time
    QString Minute() const;
    void setMinute(const QString& text);
    QString Hour() const;
    void setHour(const QString& text);
    QFont Font() const;
    void setFontProperty(const QFont& font);

    // ---- methods
    Q_INVOKABLE void Refresh();

    // ---- late binding by dispatch identifier; an unknown identifier raises error 438
    QVariant getByDispId(int dispId) const;
    void putByDispId(int dispId, const QVariant& value);
    QVariant invokeByDispId(int dispId);
    // The identifier of a member by name, 0 when the box has no such member.
    static int dispIdOf(const QString& member);

    // ---- typing, as a user types (for drivers that work the box from outside)
    // Whether text can be typed into the boxes: "hh:mm" (at most 2 and 2 digits 0-9) or "".
    static bool canTypeTime(const QString& text);
    // Types the hour and then the minute into their boxes, leaving each box so that its rules run
    // (an hour past 23 becomes 00, minutes past 59 carry an hour). Text canTypeTime refuses changes
    // nothing and answers false.
    bool typeTime(const QString& text);

    // ---- container services
    void setDesignMode(bool on) { m_designMode = on; }
    bool designMode() const { return m_designMode; }
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // ---- constituent controls
    QFrame* Picture1() const { return m_picture1; }
    QLineEdit* txtH() const { return m_txtH; }
    QLabel* Label1() const { return m_label1; }
    QLineEdit* txtM() const { return m_txtM; }

signals:
    void propertyChanged(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetTime();
    void layoutBoxes();
    void applyBackColor();
    void applyFont(const QFont& font);
    // Returns true when the key is consumed.
    bool hourKeyDown(int keyCode);
    bool minuteKeyDown(int keyCode);
    void boxKeyUp(QLineEdit* box, int keyCode);
    void hourLostFocus();
    void minuteLostFocus();

    QFrame* m_picture1;
    QLineEdit* m_txtH;
    QLabel* m_label1;
    QLineEdit* m_txtM;

    QString m_timeValue;
    QString m_value;
    long m_backColor = static_cast<long>(0x80000005);
    bool m_designMode = false;
};

// Places a new time box on a host widget at a position in twips and returns it.
txtTime* placeTimeBox(QWidget* parent, double leftTwips, double topTwips);
// Places a new time box on a window of the control model, as control `name` (kind "txtTime").
txtTime* placeTimeBox(platform::ui::Form& form, const QString& name, double leftTwips, double topTwips,
                      platform::ui::Container in = {});

} // namespace dates
