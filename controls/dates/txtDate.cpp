// txtDate: the date box's properties, SetDate, drop-down button, storage, layout and keyboard entry.
#include "controls/dates/txtDate.h"

#include "controls/dates/FrmPage.h"
#include "controls/dates/FrmPage_Eng.h"
#include "controls/dates/HijriCalendar.h"
#include "controls/dates/box_rules.h"
#include "platform/core/error.h"
#include "platform/ui/colors.h"
#include "platform/ui/control_site.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QToolButton>

using namespace platform::ui;

namespace dates {

namespace {

constexpr int FrameBorder = 1; // pixels of the frame's border; children lie inside it

// "In two digits": at least two digits, the sign in front (7 gives 07, -1 gives -01).
QString twoDigits(int64_t n)
{
    const QString digits = QString::number(n < 0 ? -n : n).rightJustified(2, u'0');
    return n < 0 ? u'-' + digits : digits;
}

// The numeric value of a box's text, bounded so that arithmetic on it cannot overflow.
int numberIn(const QString& text)
{
    return static_cast<int>(qBound(-99999.0, numberOf(text), 99999.0));
}
int numberIn(const QLineEdit* box)
{
    return numberIn(box->text());
}

// A font whose every attribute counts as set, so that a widget keeps it when its parent's font changes.
QFont explicitFont(const QFont& source)
{
    QFont f = source;
    f.setFamily(source.family());
    f.setPointSizeF(source.pointSizeF());
    f.setWeight(source.weight());
    f.setItalic(source.italic());
    f.setUnderline(source.underline());
    f.setStrikeOut(source.strikeOut());
    return f;
}

// The boxes were laid out for a small screen font: a larger font is drawn at the largest size at which
// a four-digit year still fits the year box, so that no digit is cut off.
QFont fittedFont(const QFont& font, int width)
{
    QFont f = explicitFont(font);
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(QStringLiteral("0000")) > width)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    return f;
}

// The drop-down button's picture: a small calendar sheet, drawn here rather than stored.
QIcon calendarIcon()
{
    QPixmap pm(11, 11);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(0, 1, 10, 9);
    p.fillRect(1, 2, 9, 2, QColor(176, 0, 0));
    p.setPen(QColor(64, 64, 64));
    for (int x : {2, 5, 8})
        for (int y : {5, 7})
            p.drawPoint(x, y);
    p.drawLine(2, 0, 2, 1);
    p.drawLine(8, 0, 8, 1);
    p.end();
    return QIcon(pm);
}

struct MemberEntry
{
    const char* name;
    int dispId;
};

constexpr MemberEntry Members[] = {
    {"Enabled", txtDate::DispEnabled},
    {"Refresh", txtDate::DispRefresh},
    {"CalendarType", txtDate::DispCalendarType},
    {"ShowPage", txtDate::DispShowPage},
    {"DateValue", txtDate::DispDateValue},
    {"ShowBrowse", txtDate::DispShowBrowse},
    {"SetDate", txtDate::DispSetDate},
    {"BackColor", txtDate::DispBackColor},
    {"Value", txtDate::DispValue},
    {"Year", txtDate::DispYear},
    {"Day", txtDate::DispDay},
    {"Month", txtDate::DispMonth},
    {"Font", txtDate::DispFont},
    {"RightToLeft", txtDate::DispRightToLeft},
    {"AutoChange", txtDate::DispAutoChange},
};

// Keys that raise a key press (characters, Enter, Backspace, Esc) give its character code; others 0.
int keyAsciiOf(const QKeyEvent* ke)
{
    switch (ke->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Delete:
        return 0;
    default:
        break;
    }
    const QString t = ke->text();
    if (t.isEmpty() || t.at(0).unicode() == 0x7f) return 0;
    return t.at(0).unicode();
}

} // namespace

txtDate::txtDate(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(twipsToPixels(FrameWidthTwips));
    resize(twipsToPixels(FrameWidthTwips), twipsToPixels(FrameHeightTwips));

    m_picture1 = new QFrame(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    // The frame of the style's own fields, not a black line, so that the box looks like the boxes
    // beside it.
    m_picture1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_picture1->setLineWidth(FrameBorder);
    m_picture1->setAutoFillBackground(true);

    // Created in the tab order of the box: day, month, year, then the button.
    const auto makeBox = [this](const char* name, int maxLength) {
        auto* box = new QLineEdit(m_picture1);
        box->setObjectName(QString::fromLatin1(name));
        box->setMaxLength(maxLength);
        box->setFrame(false);
        // Use the box's full width: the line edit keeps a margin of its own on each side.
        box->setTextMargins(-2, 0, -2, 0);
        box->setContentsMargins(0, 0, 0, 0);
        box->setAlignment(Qt::AlignCenter);
        box->setLayoutDirection(Qt::LeftToRight);
        box->installEventFilter(this);
        return box;
    };
    m_txtD = makeBox("txtD", 2);
    m_txtM = makeBox("txtM", 2);
    m_txtY = makeBox("txtY", 4);
    for (int i = 0; i < 2; ++i) {
        m_label1[i] = new QLabel(QStringLiteral("/"), m_picture1);
        m_label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        m_label1[i]->setAlignment(Qt::AlignCenter);
        m_label1[i]->setAutoFillBackground(true);
    }
    m_cmdShow = new QToolButton(m_picture1);
    m_cmdShow->setObjectName(QStringLiteral("CmdShow"));
    m_cmdShow->setIcon(calendarIcon());
    m_cmdShow->setIconSize(QSize(11, 11));
    // The button takes the focus when clicked, so the box being left runs its rules first, but Tab
    // passes it by: typing a date moves on to the host's next field.
    m_cmdShow->setFocusPolicy(Qt::ClickFocus);
    connect(m_cmdShow, &QToolButton::clicked, this, [this] { CmdShow_Click(); });
    setFocusProxy(m_txtD);
    setFocusPolicy(Qt::StrongFocus);

    loadNameTables(arabicNames());
    applyBoxFont(parent ? parent->font() : QApplication::font(), true);
    applyBackColor();
    layoutBoxes();
}

txtDate::~txtDate() = default;

// ---- properties

bool txtDate::Enabled() const
{
    return isEnabled();
}

void txtDate::setEnabledProperty(bool on)
{
    QWidget::setEnabled(on);
    propertyChangedNotice(QStringLiteral("Enabled"));
}

void txtDate::setCalendarType(short code)
{
    m_calendarType = code;
    propertyChangedNotice(QStringLiteral("CalendarType"));
}

void txtDate::setShowPage(bool on)
{
    if (m_designMode) throw platform::Error(platform::err::NotSetAtDesignTime);
    m_showPage = on;
    propertyChangedNotice(QStringLiteral("ShowPage"));
}

void txtDate::setDateValue(const QString& text)
{
    m_dateValue = text;
    propertyChangedNotice(QStringLiteral("DateValue"));
    SetDate();
}

bool txtDate::ShowBrowse() const
{
    return m_cmdShow->isEnabled();
}

void txtDate::setShowBrowse(bool on)
{
    m_cmdShow->setEnabled(on);
    propertyChangedNotice(QStringLiteral("ShowBrowse"));
}

void txtDate::setBackColor(long color)
{
    m_backColor = color;
    applyBackColor();
    propertyChangedNotice(QStringLiteral("BackColor"));
}

void txtDate::setValue(const QString& text)
{
    if (m_designMode) throw platform::Error(platform::err::NotSetAtDesignTime);
    m_value = text;
    propertyChangedNotice(QStringLiteral("Value"));
}

QString txtDate::Year() const
{
    return m_txtY->text();
}
QString txtDate::Month() const
{
    return m_txtM->text();
}
QString txtDate::Day() const
{
    return m_txtD->text();
}

void txtDate::setYear(const QString& text)
{
    m_typedDay = 0;
    m_txtY->setText(text);
    propertyChangedNotice(QStringLiteral("Year"));
}

void txtDate::setMonth(const QString& text)
{
    m_typedDay = 0;
    m_txtM->setText(text);
    propertyChangedNotice(QStringLiteral("Month"));
}

void txtDate::setDay(const QString& text)
{
    m_typedDay = 0;
    m_txtD->setText(text);
    propertyChangedNotice(QStringLiteral("Day"));
}

QFont txtDate::Font() const
{
    return m_picture1->font();
}

void txtDate::setFontProperty(const QFont& font)
{
    applyBoxFont(font, false); // the separators keep theirs until the box is loaded again
    propertyChangedNotice(QStringLiteral("Font"));
}

bool txtDate::RightToLeft() const
{
    setArabicNames(m_rightToLeft);
    return m_rightToLeft;
}

void txtDate::setRightToLeft(bool on)
{
    m_rightToLeft = on;
    setArabicNames(on);
    loadNameTables(on);
    propertyChangedNotice(QStringLiteral("RightToLeft"));
}

void txtDate::setAutoChange(bool on)
{
    m_autoChange = on;
    propertyChangedNotice(QStringLiteral("AutoChange"));
}

void txtDate::Refresh()
{
    repaint();
}

void txtDate::applyBackColor()
{
    const QColor c = colorFromLong(m_backColor);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_picture1, m_txtY, m_txtM, m_txtD, m_label1[0], m_label1[1]}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, c);
        pal.setColor(QPalette::Base, c);
        w->setPalette(pal);
    }
}

void txtDate::applyBoxFont(const QFont& font, bool separators)
{
    m_picture1->setFont(explicitFont(font));
    const QFont fitted = fittedFont(font, twipsToPixels(435));
    for (QWidget* w : std::initializer_list<QWidget*>{m_txtY, m_txtM, m_txtD})
        w->setFont(fitted);
    if (separators)
        for (QLabel* l : m_label1)
            l->setFont(fitted);
}

// ---- SetDate

void txtDate::emptyDate()
{
    m_txtY->clear();
    m_txtM->clear();
    m_txtD->clear();
    setValue(QString());
}

QVariant txtDate::SetDate()
{
    m_typedDay = 0;
    const DatePass pass = readDatePass(m_dateValue);
    const int16_t remembered = calendarSetting();
    // The setting follows the calendar that the year names, and stays there.
    if (pass.yearRead) setCalendarSetting(pass.calendar);
    if (pass.empty) {
        emptyDate();
        return {};
    }
    const int y = pass.year, m = pass.month, d = pass.day;
    m_txtY->setText(pass.yearText);
    m_txtM->setText(pass.monthText);
    m_txtD->setText(pass.dayText);
    setYear(pass.yearText);
    setMonth(pass.monthText);
    setDay(pass.dayText);

    if (m_autoChange) {
        m_value = pass.value();
        if (const std::optional<QString> converted = autoChangedText(pass, m_calendarType, m_dateValue)) {
            // The converted date runs through SetDate again, which fills the boxes, paints an open
            // page and sets Value for it; an empty conversion empties the box.
            setDateValue(*converted);
            return {};
        }
    }

    if (m_showPage && m_page) {
        int16_t Y = static_cast<int16_t>(y), M = static_cast<int16_t>(m), D = static_cast<int16_t>(d);
        FillMonthPage(*m_page, Y, M, D);
        setCalendarSetting(remembered);
        if (numberIn(pass.chosen().left(4)) != numberIn(m_txtY))
            FillMonthMenu(static_cast<int16_t>(numberIn(m_txtY)), *m_page);
        setYear(pass.yearText);
        setMonth(pass.monthText);
        setDay(pass.dayText);
        setValue(pass.chosen());
        return {};
    }

    m_value = pass.value();
    propertyChangedNotice(QStringLiteral("Value"));
    return {};
}

// ---- drop-down button

QPointF txtDate::pagePlacement(QPoint pointer, double screenWidth, double screenHeight, double pageWidth,
                               double pageHeight, double boxWidth)
{
    double top = pointer.y() * TwipsPerPixel;
    double left = pointer.x() * TwipsPerPixel;
    if (screenHeight - pageHeight < top) top = top - pageHeight - 100;
    if (screenWidth - pageWidth < left) {
        left = screenWidth - pageWidth - boxWidth;
        top += 100;
    }
    return QPointF(qRound(left), qRound(top));
}

QString txtDate::todayPart(int part) const
{
    // TodayIn leaves the setting at the box's calendar, under which its text is read back at once.
    const std::optional<int64_t> today = readDate(TodayIn(m_calendarType));
    if (!today) return {};
    const DateForm form = part == 0 ? DateForm::Year : part == 1 ? DateForm::Month : DateForm::Day;
    return writeDate(*today, form);
}

void txtDate::CmdShow_Click()
{
    if (m_showPage) {
        setShowPage(false);
        return;
    }
    if (numberIn(m_txtY) == 0) m_txtY->setText(todayPart(0));
    if (numberIn(m_txtM) == 0) m_txtM->setText(todayPart(1));
    if (numberIn(m_txtD) == 0) m_txtD->setText(todayPart(2));
    setYear(QString::number(numberIn(m_txtY)));
    setMonth(m_txtM->text());
    setDay(m_txtD->text());

    if (m_rightToLeft)
        m_page = std::make_unique<FrmPage>();
    else
        m_page = std::make_unique<FrmPage_Eng>();
    MonthPage& page = *m_page;
    page.txt_D = m_txtD;
    page.txt_M = m_txtM;
    page.txt_Y = m_txtY;

    const QFont font = Font();
    for (int i = 1; i <= 42; ++i)
        page.lblDay[i]->setFont(font);
    for (int c = 0; c < 7; ++c)
        page.lblDayName[c]->setFont(font);
    for (Label* l : {page.lblYear, page.lblMonth, page.lblToday})
        l->setFont(font);

    setShowPage(true);
    setDateValue(m_txtY->text() + u'/' + m_txtM->text() + u'/' + m_txtD->text());

    emit Change();

    const QPointF at = pagePlacement(QCursor::pos(), screenWidthTwips(), screenHeightTwips(),
                                     page.outerWidth(), page.outerHeight(), FrameWidthTwips);
    page.moveTo(at.x(), at.y());
    FillMonthMenu(static_cast<int16_t>(numberIn(m_txtY)), page);
    page.showModal();
    setShowPage(false);

    // The box takes over the date the page left in the boxes, as leaving a box does, so that a host
    // reading Value right after the drop-down gets the chosen day.
    if (!m_txtY->text().isEmpty() && !m_txtM->text().isEmpty() && !m_txtD->text().isEmpty())
        setDateValue(m_txtY->text() + u'/' + m_txtM->text() + u'/' + m_txtD->text());
}

// ---- late binding

int txtDate::dispIdOf(const QString& member)
{
    for (const MemberEntry& e : Members)
        if (member.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) return e.dispId;
    return 0;
}

QVariant txtDate::getByDispId(int dispId) const
{
    switch (dispId) {
    case DispEnabled:
        return Enabled();
    case DispCalendarType:
        return QVariant::fromValue<short>(CalendarType());
    case DispShowPage:
        return ShowPage();
    case DispDateValue:
        return DateValue();
    case DispShowBrowse:
        return ShowBrowse();
    case DispBackColor:
        return QVariant::fromValue<long>(BackColor());
    case DispValue:
        return Value();
    case DispYear:
        return Year();
    case DispDay:
        return Day();
    case DispMonth:
        return Month();
    case DispFont:
        return Font();
    case DispRightToLeft:
        return RightToLeft();
    case DispAutoChange:
        return AutoChange();
    default:
        throw platform::Error(438);
    }
}

void txtDate::putByDispId(int dispId, const QVariant& value)
{
    switch (dispId) {
    case DispEnabled:
        return setEnabledProperty(value.toBool());
    case DispCalendarType:
        return setCalendarType(static_cast<short>(value.toInt()));
    case DispShowPage:
        return setShowPage(value.toBool());
    case DispDateValue:
        return setDateValue(value.toString());
    case DispShowBrowse:
        return setShowBrowse(value.toBool());
    case DispBackColor:
        return setBackColor(static_cast<long>(value.toLongLong()));
    case DispValue:
        return setValue(value.toString());
    case DispYear:
        return setYear(value.toString());
    case DispDay:
        return setDay(value.toString());
    case DispMonth:
        return setMonth(value.toString());
    case DispFont:
        return setFontProperty(value.value<QFont>());
    case DispRightToLeft:
        return setRightToLeft(value.toBool());
    case DispAutoChange:
        return setAutoChange(value.toBool());
    default:
        throw platform::Error(438);
    }
}

QVariant txtDate::invokeByDispId(int dispId)
{
    switch (dispId) {
    case DispRefresh:
        Refresh();
        return {};
    case DispSetDate:
        return SetDate();
    default:
        return getByDispId(dispId);
    }
}

// ---- storage

void txtDate::InitProperties()
{
    m_autoChange = false;
    m_rightToLeft = true;
    m_value.clear();
    m_dateValue.clear();
    m_calendarType = 0;
    m_showPage = false;
    m_txtY->clear();
    m_txtM->clear();
    m_txtD->clear();
    m_cmdShow->setEnabled(true);
    QWidget::setEnabled(true);
    m_backColor = static_cast<long>(vbWindowBackground);
    applyBackColor();
    applyBoxFont(parentWidget() ? parentWidget()->font() : QApplication::font(), true);
}

void txtDate::ReadProperties(const PropertyBag& bag)
{
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    QWidget::setEnabled(bag.readProperty(QStringLiteral("Enabled"), true).toBool());
    m_calendarType = static_cast<short>(bag.readProperty(QStringLiteral("CalendarType"), 0).toInt());
    m_showPage = bag.readProperty(QStringLiteral("ShowPage"), false).toBool();
    m_dateValue = bag.readProperty(QStringLiteral("DateValue"), QString()).toString();
    m_cmdShow->setEnabled(bag.readProperty(QStringLiteral("ShowBrowse"), true).toBool());
    m_txtY->setText(bag.readProperty(QStringLiteral("Year"), QString()).toString());
    m_txtM->setText(bag.readProperty(QStringLiteral("Month"), QString()).toString());
    m_txtD->setText(bag.readProperty(QStringLiteral("Day"), QString()).toString());
    m_backColor = static_cast<long>(
        bag.readProperty(QStringLiteral("BackColor"), qlonglong(vbWindowBackground)).toLongLong());
    applyBackColor();
    m_value = bag.readProperty(QStringLiteral("Value"), QString()).toString();
    applyBoxFont(bag.readProperty(QStringLiteral("Font"), ambient).value<QFont>(), true);
    m_rightToLeft = bag.readProperty(QStringLiteral("RightToLeft"), true).toBool();
    setCalendarSetting(m_calendarType == 1 ? HijriCode : GregorianCode);
    setArabicNames(m_rightToLeft);
    loadNameTables(m_rightToLeft);
    m_autoChange = bag.readProperty(QStringLiteral("AutoChange"), false).toBool();
}

void txtDate::WriteProperties(PropertyBag& bag) const
{
    const QFont ambient = parentWidget() ? parentWidget()->font() : QApplication::font();
    bag.writeProperty(QStringLiteral("Enabled"), isEnabled(), true);
    bag.writeProperty(QStringLiteral("CalendarType"), int(m_calendarType), 0);
    bag.writeProperty(QStringLiteral("DateValue"), m_dateValue, QString());
    bag.writeProperty(QStringLiteral("ShowBrowse"), m_cmdShow->isEnabled(), true);
    bag.writeProperty(QStringLiteral("Year"), m_txtY->text(), QString());
    bag.writeProperty(QStringLiteral("Month"), m_txtM->text(), QString());
    bag.writeProperty(QStringLiteral("Day"), m_txtD->text(), QString());
    bag.writeProperty(QStringLiteral("BackColor"), qlonglong(m_backColor), qlonglong(vbWindowBackground));
    bag.writeProperty(QStringLiteral("Value"), m_value, QString());
    bag.writeProperty(QStringLiteral("Font"), m_picture1->font(), ambient);
    bag.writeProperty(QStringLiteral("RightToLeft"), m_rightToLeft, true);
    bag.writeProperty(QStringLiteral("AutoChange"), m_autoChange, false);
}

// ---- layout

void txtDate::setHeightTwips(double twips)
{
    m_heightTwips = twips;
    resize(width(), twipsToPixels(twips));
    layoutBoxes();
}

void txtDate::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keep the exact twips a host gave through setHeightTwips; a height set in pixels gives its own.
    if (twipsToPixels(m_heightTwips) != height()) m_heightTwips = pixelsToTwips(height());
    layoutBoxes();
}

void txtDate::layoutBoxes()
{
    const int h = height();
    m_picture1->setGeometry(0, 0, width(), h);
    m_boxTopTwips = (m_heightTwips - 210) / 2 - 4;
    const int top = FrameBorder + twipsToPixels(m_boxTopTwips);
    const auto place = [top](QWidget* w, double left, double width, double height) {
        w->setGeometry(FrameBorder + twipsToPixels(left), top, twipsToPixels(width), twipsToPixels(height));
    };
    // A pixel clear of the frame; the separators narrower, so that no part covers its neighbour.
    place(m_txtY, 15, 435, 210);
    place(m_label1[0], 450, 75, 195);
    place(m_txtM, 525, 210, 210);
    place(m_label1[1], 735, 75, 210);
    place(m_txtD, 810, 210, 210);
    const int inner = h - 2 * FrameBorder;
    m_cmdShow->setGeometry(FrameBorder + twipsToPixels(1020), FrameBorder + twipsToPixels(7),
                           twipsToPixels(270), inner);
}

void txtDate::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A font or a direction set on the box itself (a host window's font or mirroring pass), not one
    // inherited from the window, is the box's Font or RightToLeft.
    if (event->type() == QEvent::FontChange && testAttribute(Qt::WA_SetFont) && font() != Font())
        setFontProperty(font());
    if (event->type() == QEvent::LayoutDirectionChange && testAttribute(Qt::WA_SetLayoutDirection)) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        if (rtl != m_rightToLeft) setRightToLeft(rtl);
    }
}

// ---- keyboard entry

bool txtDate::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || (box != m_txtY && box != m_txtM && box != m_txtD))
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::FocusIn:
        static_cast<QObject*>(box)->event(event);
        SelectAllText(box);
        return true;
    case QEvent::FocusOut: {
        static_cast<QObject*>(box)->event(event);
        // Switching to another window (the month page, a message box) is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) boxLostFocus(box);
        return true;
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) return false;
        int keyCode = keyCodeFromQt(ke->key(), ke->modifiers());
        const int before = keyCode;
        if (keyCode) boxKeyDown(box, keyCode, shiftFromQt(ke->modifiers()));
        const bool consumedAtKeyDown = keyCode == 0 && before != 0;
        int keyAscii = keyAsciiOf(ke);
        if (keyAscii) {
            boxKeyPress(box, keyAscii);
            return keyAscii == 0;
        }
        return consumedAtKeyDown;
    }
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->isAutoRepeat()) return false;
        static_cast<QObject*>(box)->event(event);
        boxKeyUp(box, keyCodeFromQt(ke->key(), ke->modifiers()), shiftFromQt(ke->modifiers()));
        return true;
    }
    default:
        return false;
    }
}

void txtDate::boxKeyDown(QLineEdit* box, int& keyCode, int)
{
    const bool day = box == m_txtD, month = box == m_txtM;
    switch (keyCode) {
    case vbKeyUp:
    case vbKeyDown: {
        const int n = numberIn(box) + (keyCode == vbKeyUp ? 1 : -1);
        QString text = twoDigits(n);
        if (keyCode == vbKeyUp && day && n > 31)
            text = QStringLiteral("31");
        else if (keyCode == vbKeyUp && month && n > 12)
            text = QStringLiteral("12");
        else if (keyCode == vbKeyDown && (day || month) && n < 1)
            text = QStringLiteral("01");
        box->setText(text);
        SelectAllText(box);
        keyCode = 0;
        return;
    }
    case vbKeyLeft:
        (day ? m_txtM : month ? m_txtY : m_txtD)->setFocus();
        keyCode = 0;
        return;
    case vbKeyRight:
        (day ? m_txtY : month ? m_txtD : m_txtM)->setFocus();
        keyCode = 0;
        return;
    default:
        // The year box swallows every other key at key-down (Delete, Home, End do nothing there);
        // typed characters and Backspace still reach it as key presses.
        if (box == m_txtY) keyCode = 0;
        return;
    }
}

void txtDate::boxKeyPress(QLineEdit*, int& keyAscii)
{
    if (keyAscii == 13) {
        sendTabKeystroke();
        keyAscii = 0;
        emit Change();
        return;
    }
    emit Change();
}

void txtDate::boxKeyUp(QLineEdit* box, int keyCode, int)
{
    const bool digit = (keyCode >= vbKey0 && keyCode <= vbKey0 + 9) ||
                       (keyCode >= vbKeyNumpad0 && keyCode <= vbKeyNumpad0 + 9);
    if (!digit) return;
    if (box == m_txtD && box->text().size() == 2)
        m_txtM->setFocus();
    else if (box == m_txtM && box->text().size() == 2)
        m_txtY->setFocus();
    else if (box == m_txtY && box->text().size() == 4)
        sendTabKeystroke();
}

void txtDate::boxLostFocus(QLineEdit* box)
{
    if (box == m_txtD)
        dayRules();
    else if (box == m_txtM)
        monthRules();
    else
        yearRules();
}

namespace {
const QRegularExpression& typedDateForm()
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,4})/([0-9]{1,2})/([0-9]{1,2})$"));
    return form;
}
} // namespace

bool txtDate::canTypeDate(const QString& text)
{
    return text.isEmpty() || typedDateForm().match(text).hasMatch();
}

bool txtDate::typeDate(const QString& text)
{
    if (!canTypeDate(text)) return false;
    if (text.isEmpty()) {
        for (QLineEdit* box : {m_txtY, m_txtM, m_txtD})
            box->clear();
        emit Change();
        boxLostFocus(m_txtD);
        return true;
    }
    const auto m = typedDateForm().match(text);
    const std::pair<QLineEdit*, QString> parts[] = {
        {m_txtY, m.captured(1)}, {m_txtM, m.captured(2)}, {m_txtD, m.captured(3)}};
    for (const auto& [box, part] : parts) {
        box->setText(part);
        emit Change(); // as the keys typed raise it
        boxLostFocus(box);
    }
    return true;
}

void txtDate::fillFromBoxesAndCorrectDay()
{
    const int n = DaysInMonth(m_txtY->text() + u'/' + m_txtM->text() + QStringLiteral("/01"));
    if (numberIn(m_txtD) > n) m_txtD->setText(QString::number(n));
}

void txtDate::setDateFromBoxes()
{
    setDateValue(m_txtY->text() + u'/' + m_txtM->text() + u'/' + m_txtD->text());
}

int txtDate::typedDayBeforeCut()
{
    // Only while the day box still shows what the cut left: a day typed or set since replaces it.
    if (m_typedDay > 0 && m_txtD->text() == m_cutDayText) {
        m_txtD->setText(twoDigits(m_typedDay));
        return m_typedDay;
    }
    m_typedDay = 0;
    return numberIn(m_txtD);
}

void txtDate::rememberTypedDay(int typed)
{
    // SetDate forgot any earlier day; keep this one only when the boxes hold the date the rules gave
    // (not one converted to the other calendar) and the day was cut.
    const QString fromBoxes = m_txtY->text() + u'/' + m_txtM->text() + u'/' + m_txtD->text();
    if (typed > numberIn(m_txtD) && m_dateValue == fromBoxes) {
        m_typedDay = typed;
        m_cutDayText = m_txtD->text();
    }
}

void txtDate::dayRules()
{
    if (m_txtD->text().isEmpty()) {
        setDateValue(QString());
        return;
    }
    if (numberIn(m_txtD) < 1) m_txtD->setText(QStringLiteral("01"));
    const int typed = qMin(numberIn(m_txtD), 31);
    if (numberIn(m_txtM) == 0) m_txtM->setText(todayPart(1));
    if (numberIn(m_txtY) == 0) m_txtY->setText(todayPart(0));
    fillFromBoxesAndCorrectDay();
    m_txtD->setText(twoDigits(numberIn(m_txtD)));
    setDateFromBoxes();
    rememberTypedDay(typed);
}

void txtDate::monthRules()
{
    if (m_txtM->text().isEmpty()) {
        setDateValue(QString());
        return;
    }
    m_txtM->setText(twoDigits(qBound(1, numberIn(m_txtM), 12)));
    // An empty year or day would leave a date without it ("/05/10"): fill them from today as the
    // year and day rules do.
    if (numberIn(m_txtY) == 0) m_txtY->setText(todayPart(0));
    const int typed = typedDayBeforeCut();
    if (numberIn(m_txtD) == 0) m_txtD->setText(todayPart(2));
    fillFromBoxesAndCorrectDay();
    setDateFromBoxes();
    rememberTypedDay(typed);
}

void txtDate::yearRules()
{
    if (m_txtY->text().isEmpty()) {
        setDateValue(QString());
        return;
    }
    const int year = numberIn(m_txtY);
    if (year < 1) {
        m_txtY->setText(todayPart(0));
    } else if (year < 20 || (year <= 99 && m_txtY->text().size() == 2)) {
        // A short year belongs to the current century of the box's calendar.
        const int century = m_calendarType == HijriCode ? 1400 : 2000;
        m_txtY->setText(QString::number(century + year));
    }
    if (numberIn(m_txtM) == 0) m_txtM->setText(todayPart(1));
    const int typed = typedDayBeforeCut();
    if (numberIn(m_txtD) == 0) m_txtD->setText(todayPart(2));
    fillFromBoxesAndCorrectDay();
    setDateFromBoxes();
    rememberTypedDay(typed);
}

// ---- placing a box

txtDate* placeDateBox(QWidget* parent, double leftTwips, double topTwips)
{
    auto* box = new txtDate(parent);
    box->move(twipsToPixels(leftTwips), twipsToPixels(topTwips));
    box->InitProperties();
    box->show();
    return box;
}

txtDate* placeDateBox(Form& form, const QString& name, double leftTwips, double topTwips, Container in)
{
    auto* box = new txtDate(nullptr);
    box->InitProperties();
    CustomControl::Traits traits;
    traits.rightToLeft = true;
    auto* control = form.add<CustomControl>(name, in, QStringLiteral("txtDate"), box, traits);
    control->move(leftTwips, topTwips, txtDate::FrameWidthTwips, txtDate::FrameHeightTwips);
    control->setRightToLeft(true);
    // The box lies in a window now: its font is the window's unless one is stored.
    box->setFontProperty(form.font());
    return box;
}

} // namespace dates
