// txtTime: the time box's properties, SetTime, keys, leaving rules, layout and storage.
#include "controls/dates/txtTime.h"

#include "controls/dates/HijriCalendar.h"
#include "controls/dates/box_rules.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/ui/colors.h"
#include "platform/ui/control_site.h"
#include "platform/ui/controls.h"
#include "platform/ui/event_guard.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>

using namespace platform::ui;

namespace dates {

namespace {

constexpr int FrameBorder = 1; // pixels of the frame's border; the boxes lie inside it
// Height of each edit box in twips; layoutBoxes converts it to pixels and centres it within the
// frame's height.
constexpr double BoxHeightTwips = 285;

// The numeric value of a box's text, bounded so that arithmetic on it cannot overflow.
qint64 valueOf(const QString& text)
{
    // The value is clamped before rounding, so a box holding "99999999999" counts as 1000000000
    // and adding or subtracting one stays far inside qint64; llround rounds halves away from zero,
    // so "7.5" gives 8.
    return std::llround(qBound(-1e9, platform::Val(text), 1e9));
}

// The "00" form: at least two digits, the sign in front (7 gives 07, -1 gives -01).
QString twoDigits(qint64 n)
{
    // The magnitude is padded rather than the signed number, because "-1" already has two
    // characters and would stay unpadded; rightJustified never cuts, so 123 stays "123".
    const QString digits = QString::number(n < 0 ? -n : n).rightJustified(2, u'0');
    return n < 0 ? u'-' + digits : digits;
}

// One name-to-identifier pair for dispIdOf's lookup.
struct MemberEntry
{
    const char* name;
    int dispId;
};

// The names dispIdOf recognises; a name missing here gives 0.
constexpr MemberEntry Members[] = {
    {"Enabled", txtTime::DispEnabled},     {"Refresh", txtTime::DispRefresh},
    {"TimeValue", txtTime::DispTimeValue}, {"BackColor", txtTime::DispBackColor},
    {"Value", txtTime::DispValue},         {"Minute", txtTime::DispMinute},
    {"Hour", txtTime::DispHour},           {"Font", txtTime::DispFont},
};

// The parent's font, or the application's font for a box without a parent, as the one placed on a
// form starts. WriteProperties and ReadProperties use it as the Font default too.
QFont ambientFontOf(const QWidget* w)
{
    return w->parentWidget() ? w->parentWidget()->font() : QApplication::font();
}

} // namespace

// Fonts and colours are applied only after the frame, both boxes and the colon label exist, since
// applyFont and applyBackColor touch all four.
txtTime::txtTime(QWidget* parent) : QWidget(parent)
{
    // Fixed left to right so the hour stays left of the minute whatever the host's direction.
    setLayoutDirection(Qt::LeftToRight);
    m_picture1 = new QFrame(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    // A sunken edge: the frame reaches one pixel past the box's right and bottom sides, where only
    // its light edge would show.
    m_picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_picture1->setLineWidth(FrameBorder);
    m_picture1->setAutoFillBackground(true);

    // Created in the tab order of the box: hour, then minute.
    const auto makeBox = [this](const char* name) {
        auto* box = new QLineEdit(m_picture1);
        box->setObjectName(QString::fromLatin1(name));
        // Two characters per box; boxKeyUp moves on once a box is full at two.
        box->setMaxLength(2);
        box->setFrame(false);
        // Negative side margins trim the edit's own padding so two digits fit the narrow box.
        box->setTextMargins(-2, 0, -2, 0);
        box->setContentsMargins(0, 0, 0, 0);
        box->setAlignment(Qt::AlignCenter);
        // Focus and key events of both boxes pass through eventFilter.
        box->installEventFilter(this);
        return box;
    };
    m_txtH = makeBox("txtH");
    m_label1 = new QLabel(QStringLiteral(":"), m_picture1);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setAutoFillBackground(true);
    m_txtM = makeBox("txtM");
    // Focusing the control puts the caret in the hour box.
    setFocusProxy(m_txtH);
    setFocusPolicy(Qt::StrongFocus);

    applyFont(ambientFontOf(this));
    applyBackColor();
    // A new box takes the frame's size.
    resize(twipsToPixels(FrameWidthTwips), twipsToPixels(ShownHeightTwips));
    // Called directly because a widget that is not yet shown gets its resizeEvent only later, when
    // it is shown.
    layoutBoxes();
}

txtTime::~txtTime() = default;

// ---- properties

bool txtTime::Enabled() const
{
    return isEnabled();
}

void txtTime::setEnabledProperty(bool on)
{
    // Disabling the widget disables the frame, boxes and label with it.
    QWidget::setEnabled(on);
    emit propertyChanged(QStringLiteral("Enabled"));
}

void txtTime::setTimeValue(const QString& text)
{
    // Stored and announced before SetTime parses it, so if SetTime throws, TimeValue holds the new
    // text while the boxes keep the old.
    m_timeValue = text;
    emit propertyChanged(QStringLiteral("TimeValue"));
    SetTime();
}

void txtTime::setBackColor(long color)
{
    m_backColor = color;
    applyBackColor();
    emit propertyChanged(QStringLiteral("BackColor"));
}

void txtTime::setValue(const QString& text)
{
    // Thrown before anything is stored, so at design time Value and its signal stay untouched.
    if (m_designMode) throw platform::Error(platform::err::NotSetAtDesignTime);
    m_value = text;
    emit propertyChanged(QStringLiteral("Value"));
}

QString txtTime::Minute() const
{
    return m_txtM->text();
}

void txtTime::setMinute(const QString& text)
{
    // Set as given, without the leaving rules: "75" stays until the box loses focus or SetTime
    // runs.
    m_txtM->setText(text);
    emit propertyChanged(QStringLiteral("Minute"));
}

QString txtTime::Hour() const
{
    return m_txtH->text();
}

void txtTime::setHour(const QString& text)
{
    m_txtH->setText(text);
    emit propertyChanged(QStringLiteral("Hour"));
}

QFont txtTime::Font() const
{
    // The frame's font stands for all four widgets, since applyFont gives each the same font.
    return m_picture1->font();
}

void txtTime::setFontProperty(const QFont& font)
{
    applyFont(font);
    emit propertyChanged(QStringLiteral("Font"));
}

void txtTime::Refresh()
{
    repaint();
}

void txtTime::applyBackColor()
{
    // Both roles are set: the frame and label paint Window, the line edits paint Base.
    const QColor c = colorFromLong(m_backColor);
    for (QWidget* w : std::initializer_list<QWidget*>{m_picture1, m_txtM, m_txtH, m_label1}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, c);
        pal.setColor(QPalette::Base, c);
        w->setPalette(pal);
    }
}

void txtTime::applyFont(const QFont& font)
{
    // Resolved against the application's font, so that the boxes keep it when the window's font changes.
    const QFont own = font.resolve(QApplication::font());
    for (QWidget* w : std::initializer_list<QWidget*>{m_picture1, m_txtM, m_txtH, m_label1})
        w->setFont(own);
}

// ---- SetTime

void txtTime::SetTime()
{
    // Both parts are read before any box changes: a part beyond 16 bits raises the overflow error and
    // leaves the boxes as they were.
    const SettledTime t = settleTime(m_timeValue);
    // The minute box is filled before the hour box.
    m_txtM->setText(t.minute);
    m_txtH->setText(t.hour);
    // Without a colon the value goes through setValue, which throws at design time after the boxes
    // have already changed.
    if (!t.hasColon) {
        setValue(t.value()); // refused at design time
        return;
    }
    // Setting the boxes to their own text only emits propertyChanged for Hour and Minute; m_value
    // is then set directly, with no signal and no design-time refusal.
    setHour(m_txtH->text());
    setMinute(m_txtM->text());
    m_value = t.value();
}

// ---- late binding

int txtTime::dispIdOf(const QString& member)
{
    // Linear, case-insensitive search, so "minute" finds DispMinute.
    for (const MemberEntry& e : Members)
        if (member.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) return e.dispId;
    return 0;
}

QVariant txtTime::getByDispId(int dispId) const
{
    switch (dispId) {
    case DispEnabled:
        return Enabled();
    case DispTimeValue:
        return TimeValue();
    case DispBackColor:
        // fromValue keeps the variant's type long.
        return QVariant::fromValue<long>(BackColor());
    case DispValue:
        return Value();
    case DispMinute:
        return Minute();
    case DispHour:
        return Hour();
    case DispFont:
        return Font();
    default:
        // DispRefresh lands here too; only invokeByDispId runs it.
        throw platform::Error(ErrNoSuchProperty);
    }
}

void txtTime::putByDispId(int dispId, const QVariant& value)
{
    switch (dispId) {
    case DispEnabled:
        return setEnabledProperty(value.toBool());
    case DispTimeValue:
        return setTimeValue(value.toString());
    case DispBackColor:
        // The variant is read as 64 bits and narrowed to long.
        return setBackColor(static_cast<long>(value.toLongLong()));
    case DispValue:
        return setValue(value.toString());
    case DispMinute:
        return setMinute(value.toString());
    case DispHour:
        return setHour(value.toString());
    case DispFont:
        return setFontProperty(value.value<QFont>());
    default:
        throw platform::Error(ErrNoSuchProperty);
    }
}

QVariant txtTime::invokeByDispId(int dispId)
{
    // Refresh runs the method; invoking any other identifier reads that property, and an unknown
    // one throws from getByDispId.
    if (dispId == DispRefresh) {
        Refresh();
        return {};
    }
    return getByDispId(dispId);
}

// ---- storage

void txtTime::InitProperties()
{
    // Only the two strings are cleared; the boxes keep whatever text they hold.
    m_timeValue.clear();
    m_value.clear();
}

void txtTime::ReadProperties(const PropertyBag& bag)
{
    // Fields are set directly, not through the setters, so reading emits no propertyChanged and
    // runs no SetTime; each default matches the one WriteProperties passes.
    QWidget::setEnabled(bag.readProperty(QStringLiteral("Enabled"), true).toBool());
    m_timeValue = bag.readProperty(QStringLiteral("TimeValue"), QString()).toString();
    m_txtH->setText(bag.readProperty(QStringLiteral("Hour"), QStringLiteral("00")).toString());
    m_txtM->setText(bag.readProperty(QStringLiteral("Minute"), QStringLiteral("00")).toString());
    m_backColor = static_cast<long>(
        bag.readProperty(QStringLiteral("BackColor"), qlonglong(vbWindowBackground)).toLongLong());
    applyBackColor();
    m_value = bag.readProperty(QStringLiteral("Value"), QString()).toString();
    applyFont(bag.readProperty(QStringLiteral("Font"), ambientFontOf(this)).value<QFont>());
}

void txtTime::WriteProperties(PropertyBag& bag) const
{
    // The third argument is the default, the same one ReadProperties falls back on for each
    // property.
    bag.writeProperty(QStringLiteral("Enabled"), isEnabled(), true);
    bag.writeProperty(QStringLiteral("TimeValue"), m_timeValue, QString());
    bag.writeProperty(QStringLiteral("Hour"), m_txtH->text(), QStringLiteral("00"));
    bag.writeProperty(QStringLiteral("Minute"), m_txtM->text(), QStringLiteral("00"));
    bag.writeProperty(QStringLiteral("BackColor"), qlonglong(m_backColor), qlonglong(vbWindowBackground));
    bag.writeProperty(QStringLiteral("Value"), m_value, QString());
    bag.writeProperty(QStringLiteral("Font"), Font(), ambientFontOf(this));
}

// ---- layout

void txtTime::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show requested by the program resizes to the shown size; a show from the window
    // system keeps the current size. resizeEvent then brings the width back to FrameWidthTwips.
    if (!event->spontaneous()) resize(twipsToPixels(ShownWidthTwips), twipsToPixels(ShownHeightTwips));
}

void txtTime::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The frame fixes the width: whatever the host sets, the box comes back to it.
    const int frameWidth = twipsToPixels(FrameWidthTwips);
    // resize here raises a second resizeEvent. Returning skips layout at the wrong width, and the
    // second call, at the frame's width, lays out. The host's height is kept.
    if (width() != frameWidth) {
        resize(frameWidth, height());
        return;
    }
    layoutBoxes();
}

void txtTime::layoutBoxes()
{
    // The frame takes the widget's whole height.
    const int frameHeight = height();
    m_picture1->setGeometry(twipsToPixels(FrameLeftTwips), twipsToPixels(FrameTopTwips),
                            twipsToPixels(FrameWidthTwips), frameHeight);
    // The boxes are centred in the frame's height, within its border.
    const int boxHeight = twipsToPixels(BoxHeightTwips);
    // With a 19-pixel box in a 25-pixel frame, top = 1 + (25 - 2 - 19) / 2 = 3; integer division
    // truncates, so a frame too short for the box gives a top of 1 or less.
    const int top = FrameBorder + (frameHeight - 2 * FrameBorder - boxHeight) / 2;
    const auto place = [top, boxHeight](QWidget* w, double left, double width) {
        w->setGeometry(FrameBorder + twipsToPixels(left), top, twipsToPixels(width), boxHeight);
    };
    // Columns in twips: the hour box runs 0 to 255, the colon 240 to 300, overlapping it by 15,
    // and the minute box 300 to 570.
    place(m_txtH, 0, 255);
    place(m_label1, 240, 60);
    place(m_txtM, 300, 270);
    // Raised so the colon draws over the overlapping hour box.
    m_label1->raise();
}

// ---- keys and leaving rules

bool txtTime::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    // Other watched objects get the default handling.
    if (!box || (box != m_txtH && box != m_txtM)) return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::FocusIn:
        // The box handles its focus event first, then all its text is selected. Returning true
        // stops the event from reaching the box a second time.
        static_cast<QObject*>(box)->event(event);
        SelectAllText(box);
        return true;
    case QEvent::FocusOut: {
        static_cast<QObject*>(box)->event(event);
        // Switching to another window (a message box) is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to another window or a popup runs no leaving rules.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return true;
        // A time the host left beyond 16 bits in a box fails here: shown, not thrown through the toolkit.
        runEventHandler([this, box] { box == m_txtH ? hourLostFocus() : minuteLostFocus(); });
        return true;
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // Enter acts as Tab; the Enter character itself is dropped.
            sendTabKeystroke();
            return true;
        }
        const int keyCode = keyCodeFromQt(ke->key(), ke->modifiers());
        // Arrows are consumed (true); any other key returns false and reaches the box as usual.
        return box == m_txtH ? hourKeyDown(keyCode) : minuteKeyDown(keyCode);
    }
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Auto-repeat releases pass straight to the box with no check.
        if (ke->isAutoRepeat()) return false;
        // The box takes the release first, so boxKeyUp sees the box's final text.
        static_cast<QObject*>(box)->event(event);
        boxKeyUp(box, keyCodeFromQt(ke->key(), ke->modifiers()));
        return true;
    }
    default:
        return false;
    }
}

bool txtTime::hourKeyDown(int keyCode)
{
    switch (keyCode) {
    case vbKeyUp: {
        const qint64 n = valueOf(m_txtH->text()) + 1;
        // "09" becomes "10"; "23" becomes 24, shown as "00".
        m_txtH->setText(n > 23 ? QStringLiteral("00") : twoDigits(n)); // 23 wraps to 00
        SelectAllText(m_txtH);
        return true;
    }
    case vbKeyDown: {
        const qint64 n = valueOf(m_txtH->text()) - 1;
        // "01" and "00" both give "00".
        m_txtH->setText(n < 1 ? QStringLiteral("00") : twoDigits(n)); // stops at 00
        SelectAllText(m_txtH);
        return true;
    }
    case vbKeyRight:
        m_txtM->setFocus(Qt::TabFocusReason);
        return true;
    default:
        return false;
    }
}

bool txtTime::minuteKeyDown(int keyCode)
{
    switch (keyCode) {
    case vbKeyUp: {
        const qint64 n = valueOf(m_txtM->text()) + 1;
        m_txtM->setText(twoDigits(n));
        // Minute "59" with hour "23": n = 60, hour becomes 24 and then "00", and the minute box
        // shows "0".
        if (n > 59) {
            // The minute carries into the hour; the plain numbers are brought to two digits on leaving.
            const qint64 hour = valueOf(m_txtH->text()) + 1;
            m_txtH->setText(QString::number(hour));
            m_txtM->setText(QString::number(n - 60));
            if (hour > 23) m_txtH->setText(QStringLiteral("00"));
        }
        SelectAllText(m_txtM);
        return true;
    }
    case vbKeyDown: {
        const qint64 n = valueOf(m_txtM->text()) - 1;
        m_txtM->setText(twoDigits(n));
        // Minute "00" with hour "05" gives hour "4" and minute "59"; with hour "00" or "01" the
        // hour is "00".
        if (n < 0) {
            const qint64 hour = valueOf(m_txtH->text()) - 1;
            m_txtH->setText(QString::number(hour));
            m_txtM->setText(QStringLiteral("59"));
            if (hour < 1) m_txtH->setText(QStringLiteral("00"));
        }
        SelectAllText(m_txtM);
        return true;
    }
    case vbKeyLeft:
        m_txtH->setFocus(Qt::BacktabFocusReason);
        return true;
    default:
        return false;
    }
}

void txtTime::boxKeyUp(QLineEdit* box, int keyCode)
{
    // Digits from the main row or the numeric keypad.
    const bool digit = (keyCode >= vbKey0 && keyCode <= vbKey0 + 9) ||
                       (keyCode >= vbKeyNumpad0 && keyCode <= vbKeyNumpad0 + 9);
    if (!digit || box->text().size() != 2) return;
    // A full hour box moves to the minute box; a full minute box sends a Tab keystroke.
    if (box == m_txtH)
        m_txtM->setFocus(Qt::TabFocusReason);
    else
        sendTabKeystroke();
}

namespace {
const QRegularExpression& typedTimeForm()
{
    // Each side takes zero to two digits 0-9 and the colon is required: "7:5" and ":" match, "7"
    // does not.
    static const QRegularExpression form(QStringLiteral("^([0-9]{0,2}):([0-9]{0,2})$"));
    return form;
}
} // namespace

bool txtTime::canTypeTime(const QString& text)
{
    return text.isEmpty() || typedTimeForm().match(text).hasMatch();
}

bool txtTime::typeTime(const QString& text)
{
    if (!canTypeTime(text)) return false;
    // For "" the match fails and both captures come back empty, so the rules turn the boxes into
    // 00 and 00.
    const auto m = typedTimeForm().match(text);
    m_txtH->setText(m.captured(1));
    // The hour rules run before the minute text is set, so their TimeValue still carries the old
    // minute; minuteLostFocus then stores both.
    hourLostFocus();
    m_txtM->setText(m.captured(2));
    minuteLostFocus();
    return true;
}

void txtTime::hourLostFocus()
{
    const qint64 hour = valueOf(m_txtH->text());
    // Zero, negative and 24 or more become "00"; "7" passes here and becomes "07" below.
    if (hour < 1 || hour > 23) m_txtH->setText(QStringLiteral("00"));
    m_txtH->setText(twoDigits(valueOf(m_txtH->text())));
    setTimeValue(m_txtH->text() + u':' + m_txtM->text());
    SetTime();
}

void txtTime::minuteLostFocus()
{
    // A zero or negative minute, such as "-5", becomes "00".
    if (valueOf(m_txtM->text()) < 1) m_txtM->setText(QStringLiteral("00"));
    // "75" becomes "00" and moves the hour up by one, from "23" to "00"; the other 15 minutes are
    // not kept.
    if (valueOf(m_txtM->text()) > 59) {
        // The excess carries one hour.
        m_txtM->setText(QStringLiteral("00"));
        const qint64 hour = valueOf(m_txtH->text()) + 1;
        m_txtH->setText(hour > 23 ? QStringLiteral("00") : QString::number(hour));
    }
    m_txtM->setText(twoDigits(valueOf(m_txtM->text())));
    // TimeValue is always written as "hh:mm", so SetTime takes its branch with a colon.
    setTimeValue(m_txtH->text() + u':' + m_txtM->text());
    SetTime();
}

// ---- placing a box

txtTime* placeTimeBox(QWidget* parent, double leftTwips, double topTwips)
{
    auto* box = new txtTime(parent);
    // Moved and initialised before it is shown.
    box->move(twipsToPixels(leftTwips), twipsToPixels(topTwips));
    box->InitProperties();
    box->show();
    return box;
}

txtTime* placeTimeBox(Form& form, const QString& name, double leftTwips, double topTwips, Container in)
{
    // Created without a parent; the form's control takes it through form.add.
    auto* box = new txtTime(nullptr);
    box->InitProperties();
    CustomControl::Traits traits;
    traits.rightToLeft = false; // the box has no reading order of its own
    auto* control = form.add<CustomControl>(name, in, QStringLiteral("txtTime"), box, traits);
    // Position and size go to the control in twips, at the shown height.
    control->move(leftTwips, topTwips, txtTime::FrameWidthTwips, txtTime::ShownHeightTwips);
    // After it is added, the box takes the form's font.
    box->setFontProperty(form.font());
    return box;
}

} // namespace dates
