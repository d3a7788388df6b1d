// frmCalculator: display, self-drawn keypad, colour strip, keyboard and mouse, settings, clipboard.
#include "abacus/frmCalculator.h"

#include "platform/core/error.h"
#include "platform/store/settings_store.h"
#include "platform/ui/twips.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace abacus {

namespace {

const QString SectionSetting = QStringLiteral("Setting");
const QString SectionOptions = QStringLiteral("Options");
const QString KeyLeft = QStringLiteral("Left");
const QString KeyTop = QStringLiteral("Top");
const QString KeyBackColor = QStringLiteral("BackColor");

QFont boldTahoma(double points)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

// The colour strip: the eight colours a click cycles through, side by side.
class ColourStrip : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int w = width();
        for (int i = 0; i < 8; ++i) {
            const int x0 = i * w / 8;
            const int x1 = (i + 1) * w / 8;
            p.fillRect(QRect(x0, 0, x1 - x0, height()), backColour(i + 1));
        }
        p.setPen(QColor(128, 128, 128));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The character a key press types: its text, or for keys that carry none the control code the
// keyboard table knows them by.
QChar typedChar(const QKeyEvent* e)
{
    if (!e->text().isEmpty()) return e->text().at(0);
    switch (e->key()) {
    case Qt::Key_Escape:
        return QChar(27);
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    default:
        return QChar();
    }
}

// Settings writes that fail cost the user only a remembered position or colour; the program
// shows no message of its own.
template <typename Write> void writeQuietly(Write&& write)
{
    try {
        write();
    } catch (const platform::Error&) {
    }
}

} // namespace

StartLanguage startLanguage(const QString& argumentText)
{
    if (argumentText.isEmpty()) return StartLanguage::None;
    return argumentText == QLatin1String("A") ? StartLanguage::Arabic : StartLanguage::English;
}

frmCalculator::frmCalculator(bool arabic, const QString& programName, QWidget* parent)
    : QWidget(parent), m_programName(programName.isEmpty() ? defaultProgramName() : programName)
{
    setObjectName(QStringLiteral("frmCalculator"));
    // A small tool window: thin title bar with a close button, no taskbar button, always on top.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    // Tool windows do not end the program when closed; this one is the whole program.
    setAttribute(Qt::WA_QuitOnClose, true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(boldTahoma(9.75));

    m_lblDisp = new QLabel(QStringLiteral("0"), this);
    m_lblDisp->setObjectName(QStringLiteral("lblDisp"));
    m_lblDisp->setFont(boldTahoma(11.25));
    m_lblDisp->setAutoFillBackground(true);
    QPalette pal = m_lblDisp->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    m_lblDisp->setPalette(pal);
    m_lblDisp->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_lblDisp->setLineWidth(1);
    m_lblDisp->setMargin(2);
    m_lblDisp->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_lblDisp->installEventFilter(this);

    m_image1 = new ColourStrip(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setCursor(Qt::PointingHandCursor);
    m_image1->installEventFilter(this);

    if (arabic) {
        setWindowTitle(QStringLiteral("آلة حاسبة"));
        m_lblDisp->setToolTip(QStringLiteral("نسخ"));
        setLayoutDirection(Qt::RightToLeft);
    } else {
        setWindowTitle(QStringLiteral("Calculator"));
        m_lblDisp->setToolTip(QStringLiteral("Copy"));
        setLayoutDirection(Qt::LeftToRight);
    }
    // Numbers read left to right and stay at the right edge in both languages ("-3", not "3-").
    m_lblDisp->setLayoutDirection(Qt::LeftToRight);
    Form_Load();
}

QString frmCalculator::defaultProgramName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

int frmCalculator::toPixelsX(int twips) const
{
    return qRound(double(twips) / m_twipsX);
}
int frmCalculator::toPixelsY(int twips) const
{
    return qRound(double(twips) / m_twipsY);
}

void frmCalculator::Form_Load()
{
    // Positions are kept in twips at the fixed 15 twips a pixel that every window uses.
    m_twipsX = m_twipsY = int(platform::ui::TwipsPerPixel);
    setFixedSize(toPixelsX(ClientWidthTwips), toPixelsY(ClientHeightTwips));
    m_lblDisp->setGeometry(toPixelsX(DisplayTwips.x()), toPixelsY(DisplayTwips.y()),
                           toPixelsX(DisplayTwips.width()), toPixelsY(DisplayTwips.height()));
    m_image1->setGeometry(toPixelsX(StripTwips.x()), toPixelsY(StripTwips.y()), toPixelsX(StripTwips.width()),
                          toPixelsY(StripTwips.height()));

    const platform::SettingsStore own(m_programName);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screenTwips = screen ? screen->geometry().size() * m_twipsX : QSize(INT_MAX, INT_MAX);
    const QSize windowTwips(frameGeometry().width() * m_twipsX, frameGeometry().height() * m_twipsY);
    const QPoint place = windowPositionOnLoad(own.value(SectionSetting, KeyLeft),
                                              own.value(SectionSetting, KeyTop), windowTwips, screenTwips);
    move(toPixelsX(place.x()), toPixelsY(place.y()));

    setBackColour(
        colourIndexOnLoad(platform::SettingsStore(colourAppName()).value(SectionOptions, KeyBackColor)));

    m_lblDisp->setText(m_engine.display());
    LayoutKeys();
    m_pressedKey = -1;
}

void frmCalculator::showOnTop()
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    setFocus();
}

void frmCalculator::setBackColour(int index)
{
    m_colourIndex = index;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, backColour(index));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    update();
}

void frmCalculator::LayoutKeys()
{
    m_keyRects = layoutKeys(DisplayTwips.height(), m_twipsX, m_twipsY);
    update();
}

QRect frmCalculator::keyRect(int index) const
{
    const KeyRect& k = m_keyRects.at(size_t(index));
    return QRect(QPoint(k.left, k.top), QPoint(k.right - 1, k.bottom - 1));
}

void frmCalculator::DrawKey(int index, bool pressed)
{
    m_pressedKey = pressed ? index : -1;
    update(keyRect(index));
}

void frmCalculator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor back = palette().color(QPalette::Window);
    p.fillRect(rect(), back);
    p.setFont(font());
    const QColor light(255, 255, 255);
    const QColor shadow(160, 160, 160);
    for (int i = 0; i < KeyCount; ++i) {
        const QRect r = keyRect(i);
        const bool pressed = i == m_pressedKey;
        p.fillRect(r, back);
        p.setPen(Qt::black);
        p.drawText(pressed ? r.translated(1, 1) : r, Qt::AlignCenter | Qt::TextSingleLine,
                   QString(KeyChars.at(i)));
        // One-pixel edge: raised (light above and left) or, while pressed, sunken.
        const QColor& topLeft = pressed ? shadow : light;
        const QColor& bottomRight = pressed ? light : shadow;
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight() - QPoint(1, 0));
        p.drawLine(r.topLeft(), r.bottomLeft() - QPoint(0, 1));
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
}

void frmCalculator::DoKey(int index)
{
    m_engine.DoKey(index);
    m_lblDisp->setText(m_engine.display());
    m_lblDisp->repaint();
}

void frmCalculator::keyPressEvent(QKeyEvent* event)
{
    const int key = keyForTyped(typedChar(event));
    if (key < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    DrawKey(key, true);
    DoKey(key);
}

void frmCalculator::keyReleaseEvent(QKeyEvent* event)
{
    // A held key repeats its press; the key stays drawn pressed until it is really let go.
    if (event->isAutoRepeat()) return;
    if (m_pressedKey != -1) {
        m_pressedKey = -1;
        update();
    }
}

void frmCalculator::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton ||
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return;
    const int key = keyAt(event->position(), m_keyRects);
    if (key >= 0) DrawKey(key, true);
}

void frmCalculator::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt keeps sending the pointer to this window between press and release, so a key let go
    // outside the window is still seen; no explicit capture is taken, which would swallow the
    // next click on another window.
    if (m_pressedKey == -1) return;
    const int key = m_pressedKey;
    if (inKey(event->position(), m_keyRects.at(size_t(key)))) DoKey(key);
    DrawKey(key, false);
}

bool frmCalculator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_lblDisp && watched != m_image1) return QWidget::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) return false;
        // A click is a press and a release on the same control.
        if (widget->rect().contains(me->position().toPoint())) {
            if (watched == m_lblDisp)
                lblDisp_Click();
            else
                Image1_Click();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmCalculator::lblDisp_Click()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_lblDisp->text());
}

void frmCalculator::Image1_Click()
{
    const int index =
        nextColourIndex(platform::SettingsStore(colourAppName()).value(SectionOptions, KeyBackColor));
    setBackColour(index);
    LayoutKeys();
    writeQuietly(
        [&] { platform::SettingsStore(colourAppName()).setValue(SectionOptions, KeyBackColor, index); });
}

void frmCalculator::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmCalculator::Form_Unload()
{
    m_engine.ClearState();
    if (isMinimized()) return;
    const QPoint at = pos();
    writeQuietly([&] {
        platform::SettingsStore own(m_programName);
        own.setValue(SectionSetting, KeyLeft, at.x() * m_twipsX);
        own.setValue(SectionSetting, KeyTop, at.y() * m_twipsY);
    });
}

} // namespace abacus
