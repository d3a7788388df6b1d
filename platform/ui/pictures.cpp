/*
 * Draws record-navigation arrows in code: a filled, antialiased, unoutlined triangle on a
 * transparent 16 by 16 pixmap.
 */
#include "platform/ui/pictures.h"

#include <QColor>
#include <QPainter>
#include <QPolygonF>

namespace platform::ui {

QPixmap navigationArrow(bool pointsLeft, bool bar)
{
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 70, 140));
    // Pointing left, the tip is at x 3, the base at 11 and the bar over x 1 to 3. Pointing right
    // mirrors this: tip 13, base 5, bar 13 to 15.
    const double tip = pointsLeft ? 3 : 13, base = pointsLeft ? 11 : 5;
    p.drawPolygon(QPolygonF({QPointF(tip, 8), QPointF(base, 2), QPointF(base, 14)}));
    if (bar) p.drawRect(QRectF(pointsLeft ? 1 : 13, 2, 2, 12));
    return pix;
}

} // namespace platform::ui
