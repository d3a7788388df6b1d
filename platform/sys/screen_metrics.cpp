// Screen metrics of the primary screen.
#include "platform/sys/screen_metrics.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Answers null when there is no application object or it is only a QCoreApplication, so every
// caller below falls back to its default instead of asking Qt for a screen.
QScreen* primary()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                        : nullptr;
}

int twipsPerPixel(double dpi)
{
    if (dpi <= 0) return 15;
    // Rounds to the nearest whole twip and never goes below 1: at 120 dpi 1440/120 gives 12, at
    // 2000 dpi 0.72 rounds to 1. A zero or negative dpi gives 15, the value at 96 dpi.
    return std::max(1, int(std::lround(1440.0 / dpi)));
}

} // namespace

int twipsPerPixelX()
{
    QScreen* s = primary();
    return s ? twipsPerPixel(s->logicalDotsPerInchX()) : 15;
}

int twipsPerPixelY()
{
    QScreen* s = primary();
    return s ? twipsPerPixel(s->logicalDotsPerInchY()) : 15;
}

QSize screenSizePixels()
{
    QScreen* s = primary();
    return s ? s->geometry().size() : QSize(0, 0);
}

QSize screenSizeTwips()
{
    const QSize px = screenSizePixels();
    return QSize(px.width() * twipsPerPixelX(), px.height() * twipsPerPixelY());
}

QPoint cursorPosition()
{
    return primary() ? QCursor::pos() : QPoint();
}

} // namespace platform
