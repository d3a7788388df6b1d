// Node images, reload picture and window icon of the card tree browsers, drawn with QPainter.
#include "common/card_images.h"

#include "common/card_browse_rules.h"
#include "platform/ui/controls.h"

#include <QPainter>
#include <QPainterPath>

namespace common {

namespace {

// Every node image is this many pixels square, and the drawings below keep their coordinates
// between 0 and 12.
constexpr int Size = 13;

// Three shades of one colour: light for highlights and the open folder's front, body for fills and
// the page's ruled lines, dark for outlines.
struct Palette
{
    QColor light, body, dark;
};

// Chosen by a key's last letter: 'Y' gives yellow, 'G' green, and any other letter red. For
// example, "PageR" falls to the default case.
Palette paletteOf(QChar letter)
{
    switch (letter.unicode()) {
    case 'Y':
        return {QColor(255, 244, 170), QColor(240, 200, 60), QColor(150, 110, 10)};
    case 'G':
        return {QColor(190, 240, 180), QColor(80, 175, 70), QColor(25, 95, 25)};
    default:
        return {QColor(255, 200, 190), QColor(215, 70, 55), QColor(120, 20, 15)};
    }
}

// Transparent, so that only the drawn shapes show against the tree's background.
QPixmap blank()
{
    QPixmap p(Size, Size);
    p.fill(Qt::transparent);
    return p;
}

void drawClosed(QPainter& g, const Palette& c)
{
    g.setPen(c.dark);
    g.setBrush(c.body);
    g.drawRect(QRect(1, 2, 5, 2));  // the tab
    g.drawRect(QRect(0, 3, 12, 8)); // the folder
    g.setPen(c.light);
    g.drawLine(1, 5, 11, 5); // highlight along the top edge
}

void drawOpen(QPainter& g, const Palette& c)
{
    g.setPen(c.dark);
    // The back is darkened by 15 percent so that the light front drawn over it stands out as the
    // open flap.
    g.setBrush(c.body.darker(115));
    g.drawRect(QRect(0, 2, 11, 9)); // the back of the folder
    QPainterPath front;
    front.moveTo(0.5, 11.5);
    front.lineTo(3.5, 5.5);
    front.lineTo(12.5, 5.5);
    front.lineTo(9.5, 11.5);
    front.closeSubpath();
    g.setBrush(c.light);
    g.drawPath(front);
}

void drawPage(QPainter& g, const Palette& c)
{
    QPainterPath sheet;
    sheet.moveTo(2.5, 0.5);
    sheet.lineTo(8.5, 0.5);
    sheet.lineTo(10.5, 2.5);
    sheet.lineTo(10.5, 12.5);
    sheet.lineTo(2.5, 12.5);
    sheet.closeSubpath();
    g.setPen(c.dark);
    g.setBrush(Qt::white);
    g.drawPath(sheet);
    g.setPen(c.body);
    // Four ruled lines at y = 4, 6, 8 and 10, in the body colour.
    for (int y = 4; y <= 10; y += 2)
        g.drawLine(4, y, 9, y);
    g.setPen(c.dark);
    // The two dark strokes mark the folded corner that the sheet's path cuts off at the top right.
    g.drawLine(8, 1, 8, 3);
    g.drawLine(8, 3, 10, 3);
}

} // namespace

QPixmap cardImage(const QString& key)
{
    // The plain keys (setup build) draw the yellow images.
    const bool plain = plainCardImageKeys().contains(key);
    // An unknown key returns a null pixmap before anything is painted. A key found in neither list
    // never reaches key.back().
    if (!plain && !cardImageKeys().contains(key)) return {};
    QPixmap p = blank();
    QPainter g(&p);
    // The shape is chosen by prefix, with anything that is not "Close" or "Open" drawn as a page.
    // For example, "OpenG" is drawn by drawOpen in green, and the plain "Open" by drawOpen in
    // yellow.
    const Palette c = paletteOf(plain ? QChar(u'Y') : key.back());
    if (key.startsWith(QLatin1String("Close")))
        drawClosed(g, c);
    else if (key.startsWith(QLatin1String("Open")))
        drawOpen(g, c);
    else
        drawPage(g, c);
    return p;
}

void fillCardImages(platform::ui::ImageList* images, bool plain)
{
    // The images are added in the key list's own order, so an image's index in the list follows
    // that order.
    for (const QString& key : plain ? plainCardImageKeys() : cardImageKeys())
        images->add(key, cardImage(key));
}

QPixmap reloadPicture()
{
    QPixmap p(20, 20);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(30, 110, 40), 2.2);
    pen.setCapStyle(Qt::RoundCap);
    g.setPen(pen);
    // Qt measures arcs in sixteenths of a degree. The arc starts at 60° and sweeps 290°, which
    // leaves a 70° gap where the arrow's head sits.
    g.drawArc(QRectF(3.5, 3.5, 13, 13), 60 * 16, 290 * 16);
    QPainterPath head; // the arrow's head at the start of the arc
    head.moveTo(15.5, 1.5);
    head.lineTo(16.5, 8.0);
    head.lineTo(10.5, 6.0);
    head.closeSubpath();
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(30, 110, 40));
    g.drawPath(head);
    return p;
}

QPixmap browseIcon()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(60, 60, 110));
    g.setBrush(QColor(235, 235, 250));
    // Two pages side by side, with short ruled lines on each, make the open ledger.
    g.drawRect(QRect(1, 2, 6, 11));
    g.drawRect(QRect(8, 2, 6, 11));
    g.setPen(QColor(120, 120, 170));
    for (int y = 5; y <= 11; y += 2) {
        g.drawLine(3, y, 6, y);
        g.drawLine(10, y, 13, y);
    }
    return p;
}

} // namespace common
