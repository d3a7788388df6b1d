// Form: life cycle (load, show, modal loop, activation, unload), twips geometry, controls, menus,
// the Default and Cancel buttons, and grabbing windows to pictures.
#include "form.h"

#include "controls.h"
#include "key_route_p.h"
#include "keys.h"
#include "test_driver.h"
#include "twips.h"

#include "platform/core/error.h"
#include "platform/ui/event_guard.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace platform::ui {

namespace {

// Forms in the order they were last shown, to tell which one a modal child returns to.
QList<QPointer<Form>>& shownOrder()
{
    static QList<QPointer<Form>> order;
    return order;
}

void noteShown(Form* f)
{
    auto& order = shownOrder();
    order.removeIf([f](const QPointer<Form>& p) { return !p || p == f; });
    order.append(f);
}

// Border allowances in twips: the classic frame widths and caption heights, fixed so that a window's
// outer size means the same on every desktop.
constexpr double FrameThin = 90;     // fixed borders: 3 pixels each side
constexpr double FrameSizable = 120; // sizable borders: 4 pixels each side
constexpr double Caption = 345;      // title bar, 23 pixels
constexpr double ToolCaption = 270;  // tool window title bar, 18 pixels

} // namespace

Form::Form(const QString& name, QWidget* parent) : QDialog(parent), m_name(name)
{
    setObjectName(name);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setBorderStyle(bsFixedDialog);
    setWindowTitle(name);
}

Form::~Form()
{
    m_inUnload = true;
    if (m_loop) m_loop->exit();
    // Controls reach back into the form when they go, so they go while it is whole.
    const QList<Control*> controls = m_controls;
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        delete *it;
}

// --- life cycle ---

void Form::load()
{
    if (m_loaded) return;
    m_loaded = true;
    onLoad();
}

void Form::activate()
{
    onActivate();
}

void Form::showModeless()
{
    load();
    if (!m_loaded) return; // the load code unloaded the window
    const bool wasHidden = !isVisible();
    m_returnTo = nullptr;
    applyGeometry();
    QDialog::setVisible(true);
    noteShown(this);
    if (wasHidden) activate();
}

void Form::showModal()
{
    load();
    if (!m_loaded) return;
    if (isVisible()) throw Error(400, QStringLiteral("Form already displayed; can't show modally"), m_name);

    std::function<void(Form&)> callback;
    // A live form with nothing queued for it waits for whatever drives the event loop.
    const bool test =
        TestDriver::testMode() && !(TestDriver::liveForms() && TestDriver::pendingModals() == 0);
    if (test && !TestDriver::takeModal(*this, &callback))
        return; // reported by the driver; nothing to answer this window

    m_returnTo = activeForm();
    setWindowModality(Qt::ApplicationModal);
    applyGeometry();
    QDialog::setVisible(true);
    noteShown(this);
    activate();

    if (test) {
        QTimer::singleShot(0, this, [this, callback] {
            if (!isVisible()) return;
            try {
                callback(*this);
            } catch (const std::exception& e) {
                TestDriver::fail(QStringLiteral("The test callback for %1 raised: %2")
                                     .arg(m_name, QString::fromUtf8(e.what())));
            }
            if (isVisible()) {
                TestDriver::fail(
                    QStringLiteral("Modal form %1 still shown after its test callback").arg(m_name));
                hide();
            }
        });
    }

    if (isVisible()) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_loop = nullptr;
    }
    setWindowModality(Qt::NonModal);

    // The window under this one becomes active again: its activation code runs once control is
    // back in the event loop, as it did when a child window closed.
    if (QPointer<Form> back = m_returnTo; back && back != this && back->isVisible()) {
        QMetaObject::invokeMethod(
            back,
            [back] {
                if (back && back->isVisible()) runEventHandler([&] { back->activate(); });
            },
            Qt::QueuedConnection);
    }
    m_returnTo = nullptr;
}

void Form::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    if (!visible && m_loop) m_loop->exit();
}

bool Form::unload()
{
    if (!m_loaded) {
        hide();
        return true;
    }
    if (m_inUnload) return true;
    bool cancel = false;
    onQueryUnload(cancel, false);
    if (cancel) return false;
    m_inUnload = true;
    onUnload();
    m_loaded = false;
    hide();
    m_inUnload = false;
    return true;
}

void Form::closeEvent(QCloseEvent* event)
{
    if (m_inUnload || !m_loaded) {
        event->accept();
        return;
    }
    bool cancel = false;
    if (!runEventHandler([&] { onQueryUnload(cancel, true); }) || cancel) {
        event->ignore();
        return;
    }
    m_inUnload = true;
    runEventHandler([&] { onUnload(); });
    m_loaded = false;
    m_inUnload = false;
    event->accept();
    hide();
}

Form* Form::activeForm()
{
    const auto& order = shownOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (*it && (*it)->isVisible()) return *it;
    return nullptr;
}

// --- geometry ---

double Form::frameWidth() const
{
    switch (m_borderStyle) {
    case bsNone:
        return 0;
    case bsSizable:
    case bsSizableToolWindow:
        return FrameSizable;
    default:
        return FrameThin;
    }
}

double Form::frameHeight() const
{
    double h = 0;
    switch (m_borderStyle) {
    case bsNone:
        h = 0;
        break;
    case bsSizable:
        h = FrameSizable + Caption;
        break;
    case bsSizableToolWindow:
        h = FrameSizable + ToolCaption;
        break;
    case bsFixedToolWindow:
        h = FrameThin + ToolCaption;
        break;
    default:
        h = FrameThin + Caption;
    }
    if (m_menuBar && m_menuBar->isVisibleTo(const_cast<Form*>(this)))
        h += pixelsToTwips(m_menuBar->sizeHint().height());
    return h;
}

double Form::outerWidth() const
{
    return m_clientWidth + frameWidth();
}

double Form::outerHeight() const
{
    return m_clientHeight + frameHeight();
}

void Form::setLeft(double twips)
{
    m_left = twips;
    applyGeometry();
}

void Form::setTop(double twips)
{
    m_top = twips;
    applyGeometry();
}

void Form::setOuterWidth(double twips)
{
    m_clientWidth = qMax(0.0, twips - frameWidth());
    applyGeometry();
    onResize();
}

void Form::setOuterHeight(double twips)
{
    m_clientHeight = qMax(0.0, twips - frameHeight());
    applyGeometry();
    onResize();
}

void Form::moveTo(double left, double top)
{
    m_left = left;
    m_top = top;
    applyGeometry();
}

void Form::moveTo(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_clientWidth = qMax(0.0, width - frameWidth());
    m_clientHeight = qMax(0.0, height - frameHeight());
    applyGeometry();
    onResize();
}

void Form::setClientSize(double width, double height)
{
    m_clientWidth = width;
    m_clientHeight = height;
    applyGeometry();
    onResize();
}

void Form::setBorderStyle(BorderStyle style)
{
    m_borderStyle = style;
    Qt::WindowFlags flags = Qt::Dialog;
    switch (style) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsFixedToolWindow:
    case bsSizableToolWindow:
        flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    default:
        flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    }
    if (style == bsSizable) flags |= Qt::WindowMinMaxButtonsHint;
    const bool shown = isVisible();
    setWindowFlags(flags);
    if (shown) QDialog::setVisible(true);
    applyGeometry();
}

void Form::centerOnScreen()
{
    m_top = (screenHeightTwips() - outerHeight()) / 2;
    m_left = (screenWidthTwips() - outerWidth()) / 2;
    applyGeometry();
}

void Form::applyGeometry()
{
    const int menuH = m_menuBar && !m_menuBar->isHidden() ? m_menuBar->sizeHint().height() : 0;
    const int w = twipsToPixels(m_clientWidth);
    const int h = twipsToPixels(m_clientHeight) + menuH;
    if (m_borderStyle == bsSizable || m_borderStyle == bsSizableToolWindow) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(w, h);
    } else {
        setFixedSize(w, h);
    }
    move(twipsToPixels(m_left), twipsToPixels(m_top));
    layoutClient();
}

void Form::layoutClient()
{
    int menuH = 0;
    if (m_menuBar && !m_menuBar->isHidden()) {
        menuH = m_menuBar->sizeHint().height();
        m_menuBar->setGeometry(0, 0, QDialog::width(), menuH);
    }
    m_client->setGeometry(0, menuH, QDialog::width(), QDialog::height() - menuH);
}

void Form::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The user resized a sizable window: take its new client size, unless it is what the twips
    // already give (keep the exact twips then).
    const int menuH = m_menuBar && !m_menuBar->isHidden() ? m_menuBar->sizeHint().height() : 0;
    const bool changed = twipsToPixels(m_clientWidth) != QDialog::width() ||
                         twipsToPixels(m_clientHeight) != QDialog::height() - menuH;
    if (changed) {
        m_clientWidth = pixelsToTwips(QDialog::width());
        m_clientHeight = pixelsToTwips(QDialog::height() - menuH);
    }
    layoutClient();
    if (changed) onResize();
}

void Form::setRightToLeft(bool rtl)
{
    m_rightToLeft = rtl;
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Menus open as windows of their own, which take the application's direction, not the form's:
    // each one, submenus too, gets the form's.
    for (Control* c : m_controls)
        if (auto* m = qobject_cast<Menu*>(c); m && m->m_menu) m->m_menu->setLayoutDirection(layoutDirection());
}

// --- controls ---

void Form::registerControl(Control* c)
{
    for (Control* other : m_controls)
        if (other->name().compare(c->name(), Qt::CaseInsensitive) == 0 && other->index() == c->index())
            throw Error(360, QStringLiteral("Object already loaded"), c->name());
    m_controls.append(c);
}

void Form::unregisterControl(Control* c)
{
    m_controls.removeOne(c);
    if (auto* m = qobject_cast<Menu*>(c)) m_menuTitles.removeOne(m);
}

Control* Form::control(const QString& name, int index) const
{
    for (Control* c : m_controls)
        if (c->index() == index && c->name().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

QList<Control*> Form::controlArray(const QString& name) const
{
    QList<Control*> out;
    for (Control* c : m_controls)
        if (c->index() >= 0 && c->name().compare(name, Qt::CaseInsensitive) == 0) out.append(c);
    std::sort(out.begin(), out.end(), [](Control* a, Control* b) { return a->index() < b->index(); });
    return out;
}

void Form::addMenuTitle(Menu* m)
{
    m_menuTitles.append(m);
    updateMenuBar();
}

void Form::updateMenuBar()
{
    bool any = false;
    for (Menu* m : m_menuTitles)
        any = any || m->visible();
    if (!m_menuBar) {
        if (!any) return;
        m_menuBar = new QMenuBar(this);
    }
    m_menuBar->clear();
    for (Menu* m : m_menuTitles)
        if (m->visible()) m_menuBar->addAction(m->action());
    m_menuBar->setVisible(any);
    applyGeometry();
}

void Form::popupMenu(Menu* menu, double x, double y, Menu* defaultItem)
{
    if (!menu)
        throw Error(err::ObjectRequired, QStringLiteral("Object required"), QStringLiteral("PopupMenu"));
    if (TestDriver::testMode() && !(TestDriver::liveForms() && TestDriver::pendingMenuChoices() == 0)) {
        TestDriver::popupMenu(*menu, defaultItem);
        return;
    }
    QMenu* m = menu->menu();
    m->setLayoutDirection(layoutDirection());
    m->setDefaultAction(defaultItem ? defaultItem->action() : nullptr);
    const QPoint at =
        x < 0 || y < 0 ? QCursor::pos() : m_client->mapToGlobal(QPoint(twipsToPixels(x), twipsToPixels(y)));
    m->exec(at);
}

// --- keyboard ---

bool Form::previewKeyDown(int& keyCode, int shift)
{
    if (m_keyPreview) {
        runEventHandler([&] { onKeyDown(keyCode, shift); });
        if (keyCode == 0) return false;
    }
    return true;
}

bool Form::previewKeyPress(int& keyAscii)
{
    if (m_keyPreview) {
        runEventHandler([&] { onKeyPress(keyAscii); });
        if (keyAscii == 0) return false;
    }
    return true;
}

bool Form::previewKeyUp(int& keyCode, int shift)
{
    if (m_keyPreview) {
        runEventHandler([&] { onKeyUp(keyCode, shift); });
        if (keyCode == 0) return false;
    }
    return true;
}

bool Form::handleDefaultCancel(int keyCode)
{
    if (keyCode == vbKeyEscape) {
        for (Control* c : m_controls)
            if (auto* b = qobject_cast<CommandButton*>(c);
                b && b->isCancel() && b->button()->isEnabled() && b->button()->isVisibleTo(this)) {
                b->button()->click();
                return true;
            }
        return true; // no Cancel button: Esc does nothing (it must not close the window)
    }
    if (keyCode == vbKeyReturn) {
        if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            focused && isAncestorOf(focused)) {
            focused->click();
            return true;
        }
        for (Control* c : m_controls)
            if (auto* b = qobject_cast<CommandButton*>(c);
                b && b->isDefault() && b->button()->isEnabled() && b->button()->isVisibleTo(this)) {
                b->button()->click();
                return true;
            }
        return true;
    }
    return false;
}

void Form::keyPressEvent(QKeyEvent* event)
{
    int code = keyCodeFromQt(event->key(), event->modifiers());
    // Keys go to the focused control; they are the form's own only when no control has the focus
    // (a key a control lets go reaches the form as well, and is not the form's). Whether a control
    // took it is known from the key itself, not from the focus now: a handler (F11's print run)
    // may have moved the focus away from every control before the key arrives here.
    const bool takenBelow = takeKeyTakenBelow(this, event);
    QWidget* focus = QApplication::focusWidget();
    const bool formOwnKey = !takenBelow && (!focus || focus == this || focus == m_client);
    if (formOwnKey && code) {
        runEventHandler([&] { onKeyDown(code, shiftFromQt(event->modifiers())); });
        if (code == 0) return;
        QString t = event->text();
        if (!t.isEmpty()) {
            int ascii = t.at(0).unicode();
            runEventHandler([&] { onKeyPress(ascii); });
            if (ascii == 0) return;
        }
    }
    if (code && handleDefaultCancel(code)) return;
    // Not QDialog's: it would close the window on Esc.
    QWidget::keyPressEvent(event);
}

void Form::keyReleaseEvent(QKeyEvent* event)
{
    int code = keyCodeFromQt(event->key(), event->modifiers());
    const bool takenBelow = takeKeyTakenBelow(this, event);
    QWidget* focus = QApplication::focusWidget();
    if (!takenBelow && (!focus || focus == this || focus == m_client) && code && !event->isAutoRepeat())
        runEventHandler([&] { onKeyUp(code, shiftFromQt(event->modifiers())); });
    QWidget::keyReleaseEvent(event);
}

// --- screen and pictures ---

double screenWidthTwips()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return pixelsToTwips(s ? s->geometry().width() : 1024);
}

double screenHeightTwips()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return pixelsToTwips(s ? s->geometry().height() : 768);
}

QImage grabWidget(QWidget* widget)
{
    if (!widget) return {};
    QWidget* top = widget->window();
    const bool hidden = !top->isVisible();
    // A window never shown is not laid out or polished: show it off screen for the picture.
    if (hidden) {
        top->setAttribute(Qt::WA_DontShowOnScreen, true);
        if (auto* f = qobject_cast<Form*>(top))
            f->QDialog::setVisible(true);
        else
            top->show();
        QCoreApplication::processEvents();
    }
    const QImage image = widget->grab().toImage();
    if (hidden) {
        top->hide();
        top->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    return image;
}

bool grabToPng(QWidget* widget, const QString& fileName)
{
    const QImage image = grabWidget(widget);
    return !image.isNull() && image.save(fileName, "PNG");
}

} // namespace platform::ui
