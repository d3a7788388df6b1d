// The pictures of the hint and about windows, drawn with QPainter so that they need no files.
#include "tools/hints/hint_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tools::hints {

// Draws the icon on a 16 by 16 transparent pixmap with antialiasing. The lens circle spans 1.5 to
// 10.5 on both axes. The handle runs from (10, 10) to (14.2, 14.2); with its 3-pixel round cap it
// still ends inside the 16 pixels.
QPixmap hintIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Lens with a light glass, and the handle to the lower right.
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    p.setBrush(QColor(170, 215, 250));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(Qt::white, 1.2));
    // Arc angles are in sixteenths of a degree. The highlight starts at 100 degrees and sweeps 70
    // degrees counter-clockwise, so it lies along the upper left of the lens.
    p.drawArc(QRectF(3.5, 3.5, 5, 5), 100 * 16, 70 * 16);
    p.setPen(QPen(QColor(120, 70, 20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.2, 14.2));
    return pm;
}

QPixmap aboutPicture()
{
    // The pixmap is not filled transparent first, because the sky gradient below paints every
    // pixel of pm.rect().
    QPixmap pm(400, 280);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 0, 280);
    sky.setColorAt(0, QColor(16, 42, 92));
    sky.setColorAt(1, QColor(40, 110, 160));
    p.fillRect(pm.rect(), sky);

    // A row of rising bars, the trade the product keeps the books of.
    const int heights[] = {40, 62, 55, 84, 78, 108, 126};
    // Bar i has its left edge at 36 + 26·i, is 18 wide and ends at y 232. For example, i = 6 has
    // its left at 192 and its top at 232 − 126 = 106. The last bar ends at x 210, inside the
    // baseline drawn from 28 to 230 just below at y 233.
    for (int i = 0; i < 7; ++i) {
        const QRectF bar(36 + i * 26, 232 - heights[i], 18, heights[i]);
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, QColor(255, 206, 84));
        g.setColorAt(1, QColor(214, 132, 30));
        p.fillRect(bar, g);
    }
    p.setPen(QPen(QColor(255, 255, 255, 170), 2));
    p.drawLine(28, 233, 230, 233);

    // A coin.
    p.setPen(QPen(QColor(150, 100, 10), 2));
    p.setBrush(QColor(250, 210, 70));
    p.drawEllipse(QRectF(300, 60, 64, 64));
    QFont coin(QStringLiteral("DejaVu Sans"));
    coin.setPixelSize(34);
    coin.setBold(true);
    p.setFont(coin);
    p.setPen(QColor(150, 100, 10));
    // The letter uses the same 64 by 64 rectangle as the coin ellipse, so AlignCenter puts it in
    // the coin's middle.
    p.drawText(QRectF(300, 60, 64, 64), Qt::AlignCenter, QStringLiteral("T"));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(38);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(220, 130, 170, 46), Qt::AlignCenter, QStringLiteral("Tallex"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(15);
    p.setFont(line);
    p.drawText(QRectF(200, 176, 196, 24), Qt::AlignCenter, QStringLiteral("المخزون والحسابات"));
    p.drawText(QRectF(200, 198, 196, 22), Qt::AlignCenter, QStringLiteral("Inventory & Accounts"));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(QColor(220, 230, 245));
    p.drawText(QRectF(0, 252, 400, 20), Qt::AlignCenter, QStringLiteral("Quorvex"));
    return pm;
}

QCursor closeMarkCursor()
{
    // Draws the cursor on a 32 by 32 transparent pixmap. The hand reaches no further right than x
    // 22, so the cross drawn between x 24 and 30 stands clear beside it.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A hand pointing up with its fingertip at (9, 1), and a red cross beside it.
    QPainterPath hand;
    hand.moveTo(7, 3);
    // The control point at y −0.5 lies above the pixmap, but the curve's peak is 0.25·3 +
    // 0.5·(−0.5) + 0.25·3 = 1.25 at x 9. That is the fingertip the (9, 1) hot spot below points
    // at.
    hand.quadTo(9, -0.5, 11, 3);
    hand.lineTo(11, 12);
    hand.quadTo(13, 10, 15, 12);
    hand.quadTo(17, 10, 19, 12.5);
    hand.quadTo(21, 11, 22, 14);
    hand.lineTo(22, 21);
    hand.quadTo(21, 26, 17, 27);
    hand.lineTo(11, 27);
    hand.quadTo(7, 25, 4, 18);
    hand.quadTo(3, 15, 6, 15.5);
    hand.lineTo(7, 17);
    hand.closeSubpath();
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    p.setPen(QPen(QColor(200, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 2), QPointF(30, 8));
    p.drawLine(QPointF(30, 2), QPointF(24, 8));
    return QCursor(pm, 9, 1);
}

} // namespace tools::hints
