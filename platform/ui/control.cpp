// Control: registration with the form, twips geometry, common properties and the event bridge that
// turns Qt's keyboard, mouse and focus events into the classic events.
#include "control.h"

#include "form.h"
#include "key_route_p.h"
#include "keys.h"
#include "twips.h"

#include "platform/core/error.h"
#include "platform/ui/event_guard.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QVariant>

namespace platform::ui {

namespace {

// Marks the widgets whose events a control watches, so that a key finds the control nearest the
// focus however many watched widgets it passes on its way up to the window.
constexpr char WatchedBy[] = "tallexWatchedBy";

// Captions that the style draws (buttons, check boxes, option buttons, frame titles, tabs, a combo
// box's text, grid cells) are laid out in the reading direction of their control: the painter the
// style is handed reads left to right whatever the widget's direction, which put the colon of an
// Arabic caption on its right, Latin words and numbers out of reading order and arrows unmirrored.
class ReadingDirectionStyle : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        Qt::LayoutDirection direction = option->direction;
        if (element == CE_TabBarTabLabel && widget && widget->property(CaptionsLeftToRight).toBool())
            direction = Qt::LeftToRight;
        else if (element == CE_HeaderLabel)
            if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option))
                direction = textDirection(header->text, direction);
        const DirectionGuard keep(painter, direction);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const DirectionGuard keep(painter, option->direction);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    struct DirectionGuard
    {
        DirectionGuard(QPainter* p, Qt::LayoutDirection direction) : painter(p)
        {
            painter->save();
            painter->setLayoutDirection(direction);
        }
        ~DirectionGuard() { painter->restore(); }
        DirectionGuard(const DirectionGuard&) = delete;
        DirectionGuard& operator=(const DirectionGuard&) = delete;
        QPainter* painter;
    };
};

// One for the process, over the application's style; it lives as long as any widget may use it.
QStyle* readingDirectionStyle()
{
    static QStyle* style = new ReadingDirectionStyle;
    return style;
}

} // namespace

Qt::LayoutDirection textDirection(const QString& text, Qt::LayoutDirection fallback)
{
    for (const QChar ch : text) {
        switch (ch.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return fallback;
}

Control::Control(const ControlInit& init, const QString& kind)
    : QObject(init.form), m_form(init.form), m_name(init.name), m_kind(kind), m_index(init.index),
      m_container(init.container)
{
    if (!m_form) throw Error(err::ObjectRequired, {}, QStringLiteral("Control"));
    if (m_container.control && m_container.control->form() != m_form)
        throw Error(err::InvalidProcedureCall, QStringLiteral("The container belongs to another form"));
    setObjectName(m_index >= 0 ? QStringLiteral("%1(%2)").arg(m_name).arg(m_index) : m_name);
    m_form->registerControl(this);
}

Control::~Control()
{
    if (m_form) m_form->unregisterControl(this);
    // The widget belongs to its container's widget tree; take it away with the control unless the
    // whole tree is already going.
    if (m_widget) delete m_widget.data();
}

QWidget* Control::childArea(int) const
{
    throw Error(err::InvalidProcedureCall, QStringLiteral("%1 cannot contain controls").arg(m_kind));
}

QWidget* Control::containerWidget() const
{
    if (m_container.control) return m_container.control->childArea(m_container.tab);
    return m_form->clientArea();
}

void Control::setWidget(QWidget* w)
{
    m_widget = w;
    w->setObjectName(objectName());
    if (!m_mouseWidget) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        m_mouseWidget = area ? area->viewport() : w;
    }
    watch(w);
    w->setStyle(readingDirectionStyle());
    for (QWidget* child : w->findChildren<QWidget*>()) {
        watch(child);
        child->setStyle(readingDirectionStyle());
    }
    // Each control has its own direction; none follows its form's or container's (a control without
    // the flag stays left to right, as the classic ones did).
    w->setLayoutDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    applyGeometry();
    w->setVisible(m_visible);
    w->setEnabled(m_enabled);
}

void Control::setMouseWidget(QWidget* w)
{
    m_mouseWidget = w;
    if (w) watch(w);
}

void Control::watch(QWidget* w)
{
    w->removeEventFilter(this);
    w->installEventFilter(this);
    w->setProperty(WatchedBy, QVariant::fromValue(static_cast<QObject*>(this)));
}

namespace {

bool firstWatchedOnTheKeysWay(QObject* watched)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    // A key starts at the focus when it is on its way up from there, else at the widget it was sent
    // to. Qt hands a key nobody took to each parent in turn: only the first watched widget on that
    // way takes it, so that a control inside a frame or on a tab page sees it once, and the
    // window's preview runs once.
    QWidget* focus = QApplication::focusWidget();
    QWidget* origin = focus && (focus == w || w->isAncestorOf(focus)) ? focus : w;
    QWidget* first = origin;
    while (first && !first->property(WatchedBy).isValid())
        first = first->parentWidget();
    return first == w;
}

// The key a control took last, and where: Qt hands a key nobody took on to the parents in the same
// event, and the focus may have moved meanwhile (a handler that opens a run focuses its Stop
// button), so a parent must know that the key was taken below it already.
struct TakenKey
{
    const QEvent* event = nullptr;
    QEvent::Type type = QEvent::None;
    int key = 0;
    // An event of a later key may lie at the same address: the time tells them apart.
    quint64 timestamp = 0;
    QPointer<QWidget> at;
};

bool sameKey(const TakenKey& t, const QKeyEvent* event)
{
    return t.event == event && t.type == event->type() && t.key == event->key() &&
           t.timestamp == event->timestamp() && t.at;
}

TakenKey& takenKey()
{
    static TakenKey taken;
    return taken;
}

bool takenBelow(const QWidget* w, const QKeyEvent* event)
{
    const TakenKey& t = takenKey();
    return sameKey(t, event) && w->isAncestorOf(t.at);
}

} // namespace

bool takeKeyTakenBelow(const QWidget* window, const QKeyEvent* event)
{
    TakenKey& t = takenKey();
    const bool taken = sameKey(t, event) && (t.at == window || window->isAncestorOf(t.at));
    if (taken) t = TakenKey{};
    return taken;
}

void Control::raiseNoSuchProperty(const char* property) const
{
    throw Error(ErrNoSuchProperty, {}, QStringLiteral("%1.%2").arg(m_name, QLatin1String(property)));
}

// --- geometry ---

double Control::left() const
{
    if (!hasPosition()) raiseNoSuchProperty("Left");
    return m_left;
}

double Control::top() const
{
    if (!hasPosition()) raiseNoSuchProperty("Top");
    return m_top;
}

double Control::width() const
{
    if (!hasPosition()) raiseNoSuchProperty("Width");
    return m_width;
}

double Control::height() const
{
    if (!hasPosition()) raiseNoSuchProperty("Height");
    return m_height;
}

void Control::setLeft(double v)
{
    move(v, top(), m_width, m_height);
}

void Control::setTop(double v)
{
    move(left(), v, m_width, m_height);
}

void Control::setWidth(double v)
{
    move(left(), m_top, v, m_height);
}

void Control::setHeight(double v)
{
    move(left(), m_top, m_width, v);
}

void Control::move(double l, double t)
{
    move(l, t, width(), m_height);
}

void Control::move(double l, double t, double w, double h)
{
    if (!hasPosition()) raiseNoSuchProperty("Left");
    if (w < 0 || h < 0) throw Error(380, QStringLiteral("Invalid property value"));
    m_left = l;
    m_top = t;
    m_width = w;
    m_height = h;
    applyGeometry();
}

void Control::applyGeometry()
{
    if (!m_widget || !hasPosition()) return;
    // Round the edges, not the sizes, so that controls that touch in twips touch in pixels.
    const int x = twipsToPixels(m_left);
    const int y = twipsToPixels(m_top);
    m_widget->setGeometry(x, y, twipsToPixels(m_left + m_width) - x, twipsToPixels(m_top + m_height) - y);
    geometryChanged();
}

// --- texts ---

QString Control::caption() const
{
    raiseNoSuchProperty("Caption");
}

void Control::setCaption(const QString&)
{
    raiseNoSuchProperty("Caption");
}

QString Control::text() const
{
    raiseNoSuchProperty("Text");
}

void Control::setText(const QString&)
{
    raiseNoSuchProperty("Text");
}

QString Control::toolTipText() const
{
    if (!hasToolTip()) raiseNoSuchProperty("ToolTipText");
    return m_widget->toolTip();
}

void Control::setToolTipText(const QString& tip)
{
    if (!hasToolTip()) raiseNoSuchProperty("ToolTipText");
    m_widget->setToolTip(tip);
}

// --- direction, alignment, font, colours ---

bool Control::rightToLeft() const
{
    if (!hasRightToLeft()) raiseNoSuchProperty("RightToLeft");
    return m_rightToLeft;
}

void Control::setRightToLeft(bool rtl)
{
    if (!hasRightToLeft()) raiseNoSuchProperty("RightToLeft");
    m_rightToLeft = rtl;
    if (m_widget) m_widget->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    applyAlignment();
}

void Control::setLayoutRightToLeft(bool rtl)
{
    if (m_widget) m_widget->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

bool Control::layoutRightToLeft() const
{
    return m_widget && m_widget->layoutDirection() == Qt::RightToLeft;
}

int Control::alignment() const
{
    if (!hasAlignment()) raiseNoSuchProperty("Alignment");
    return m_alignment;
}

void Control::setAlignment(int a)
{
    if (!hasAlignment()) raiseNoSuchProperty("Alignment");
    if (a < 0 || a > 2) throw Error(380, QStringLiteral("Invalid property value"));
    m_alignment = a;
    applyAlignment();
}

void Control::applyAlignment() {}

QFont Control::font() const
{
    if (!hasFont()) raiseNoSuchProperty("Font");
    return m_widget ? m_widget->font() : QApplication::font();
}

void Control::setFont(const QFont& f)
{
    if (!hasFont()) raiseNoSuchProperty("Font");
    if (m_widget) m_widget->setFont(f);
}

QColor Control::foreColor() const
{
    if (!m_widget) raiseNoSuchProperty("ForeColor");
    return m_widget->palette().color(QPalette::WindowText);
}

void Control::setForeColor(const QColor& c)
{
    if (!m_widget) raiseNoSuchProperty("ForeColor");
    QPalette pal = m_widget->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Active, role, c), pal.setColor(QPalette::Inactive, role, c);
    m_widget->setPalette(pal);
}

QColor Control::backColor() const
{
    if (!m_widget) raiseNoSuchProperty("BackColor");
    return m_widget->palette().color(QPalette::Window);
}

void Control::setBackColor(const QColor& c)
{
    if (!m_widget) raiseNoSuchProperty("BackColor");
    QPalette pal = m_widget->palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        pal.setColor(role, c);
    m_widget->setPalette(pal);
    m_widget->setAutoFillBackground(true);
}

// --- state ---

void Control::setVisible(bool v)
{
    m_visible = v;
    applyVisible(v);
}

void Control::applyVisible(bool v)
{
    if (m_widget) m_widget->setVisible(v);
}

void Control::setEnabled(bool e)
{
    m_enabled = e;
    applyEnabled(e);
}

void Control::applyEnabled(bool e)
{
    if (m_widget) m_widget->setEnabled(e);
}

void Control::setFocus()
{
    // The classic SetFocus failed on a hidden or disabled control (error 5).
    if (!m_widget || !m_widget->isVisible() || !m_widget->isEnabled())
        throw Error(err::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"),
                    m_name + QStringLiteral(".SetFocus"));
    m_widget->setFocus(Qt::OtherFocusReason);
}

bool Control::hasFocus() const
{
    if (!m_widget) return false;
    QWidget* f = QApplication::focusWidget();
    return f && (f == m_widget || m_widget->isAncestorOf(f));
}

void Control::refresh()
{
    if (m_widget) m_widget->repaint();
}

void Control::zOrder(int position)
{
    if (!m_widget) return;
    if (position == 0)
        m_widget->raise();
    else
        m_widget->lower();
}

void Control::fireClick()
{
    if (onClick) runEventHandler([&] { onClick(); });
}

// --- events ---

bool Control::filterEvent(QObject*, QEvent*)
{
    return false;
}

bool Control::eventFilter(QObject* watched, QEvent* event)
{
    if (filterEvent(watched, event)) return true;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    {
        if (!firstWatchedOnTheKeysWay(watched)) return false;
        auto* w = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (takenBelow(w, key)) return false;
        const TakenKey mine{event, event->type(), key->key(), key->timestamp(), w};
        takenKey() = mine;
        const bool done = handleKey(event);
        // A handler that runs a loop of its own (a print run with its Stop button) may see other
        // keys meanwhile: this one stays the key taken, for the parents it still passes.
        takenKey() = mine;
        return done;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        if (watched != m_mouseWidget) return false;
        auto* me = static_cast<QMouseEvent*>(event);
        // Positions in twips within the control itself, also when the event came to its viewport.
        const QPointF p =
            m_widget ? m_mouseWidget->mapTo(m_widget, me->position().toPoint()) : me->position();
        const int shift = shiftFromQt(me->modifiers());
        const double x = pixelsToTwips(p.x()), y = pixelsToTwips(p.y());
        if (event->type() == QEvent::MouseButtonPress) {
            if (onMouseDown) runEventHandler([&] { onMouseDown(buttonFromQt(me->button()), shift, x, y); });
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (onMouseUp) runEventHandler([&] { onMouseUp(buttonFromQt(me->button()), shift, x, y); });
            if (m_clickFromMouse && me->button() == Qt::LeftButton &&
                m_mouseWidget->rect().contains(me->position().toPoint()) && onClick)
                runEventHandler([&] { onClick(); });
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            if (me->button() == Qt::LeftButton && onDblClick) runEventHandler([&] { onDblClick(); });
        } else if (onMouseMove) {
            runEventHandler([&] { onMouseMove(buttonFromQt(me->buttons()), shift, x, y); });
        }
        // Windowless kinds (labels, frames, pictures) let clicks through to their container, which
        // would see them a second time; the classic controls kept them.
        return m_clickFromMouse && m_mouseWidget == m_widget && event->type() != QEvent::MouseMove;
    }
    case QEvent::FocusIn:
        if (watched == m_widget && onGotFocus) runEventHandler([&] { onGotFocus(); });
        return false;
    case QEvent::FocusOut:
        if (watched == m_widget && onLostFocus) runEventHandler([&] { onLostFocus(); });
        return false;
    default:
        return false;
    }
}

bool Control::handleKey(QEvent* event)
{
    if (m_inSyntheticKey) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    const int shift = shiftFromQt(ke->modifiers());
    int code = keyCodeFromQt(ke->key(), ke->modifiers());
    if (event->type() == QEvent::KeyRelease) {
        if (ke->isAutoRepeat() || !code) return false;
        if (!m_form->previewKeyUp(code, shift)) return true;
        if (onKeyUp) runEventHandler([&] { onKeyUp(code, shift); });
        return code == 0;
    }
    if (code) {
        if (!m_form->previewKeyDown(code, shift)) return true;
        if (onKeyDown) {
            runEventHandler([&] { onKeyDown(code, shift); });
            if (code == 0) return true;
        }
    }
    const QString t = ke->text();
    if (t.isEmpty()) return false;
    const int original = t.at(0).unicode();
    int ascii = original;
    if (!m_form->previewKeyPress(ascii)) return true;
    if (onKeyPress) runEventHandler([&] { onKeyPress(ascii); });
    if (ascii == 0) return true;
    if (ascii != original) {
        // The handler typed another character: send that one instead of the key pressed.
        QKeyEvent replacement(QEvent::KeyPress, Qt::Key_unknown, ke->modifiers(), QString(QChar(ascii)));
        m_inSyntheticKey = true;
        QCoreApplication::sendEvent(
            QApplication::focusWidget() ? QApplication::focusWidget() : m_widget.data(), &replacement);
        m_inSyntheticKey = false;
        return true;
    }
    return false;
}

} // namespace platform::ui
