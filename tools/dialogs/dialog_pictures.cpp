// The pictures of the small dialogs, drawn with QPainter so that they need no files.
#include "tools/dialogs/dialog_pictures.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tools::dialogs {

QPixmap questionIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient centre sits up and left of the disc's centre (16, 16), so the disc is light
    // there and darkens toward the rim.
    QRadialGradient g(QPointF(12, 10), 20);
    g.setColorAt(0, QColor(120, 170, 240));
    g.setColorAt(1, QColor(20, 70, 170));
    p.setBrush(g);
    p.setPen(QPen(QColor(10, 40, 110), 1.2));
    // Inset by 1.5 so that the 1.2-wide outline stays inside the 32-pixel square.
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}

namespace {

struct Row
{
    int depth;        // indentation level in the excerpt
    QString number;   // account number
    QString name;     // account name
    bool highlighted; // the accounts the sample is about
};

// One excerpt of the chart: a framed panel with a title band and the rows as a right-to-left tree.
void drawExcerpt(QPainter& p, const QRect& box, const QString& title, const QColor& band,
                 const QList<Row>& rows)
{
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    // Shrunk by one pixel so that the frame's right and bottom edges fall inside box.
    p.drawRect(box.adjusted(0, 0, -1, -1));

    // The title band sits inside the frame, one pixel in on each side and 24 pixels high.
    const QRect titleRect(box.left() + 1, box.top() + 1, box.width() - 2, 24);
    p.fillRect(titleRect, band);
    QFont bold(QStringLiteral("DejaVu Sans"));
    bold.setPixelSize(13);
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::white);
    p.drawText(titleRect, Qt::AlignCenter, title);

    QFont plain(QStringLiteral("DejaVu Sans"));
    plain.setPixelSize(11);
    const QFontMetrics metrics(plain);
    const int rowHeight = 22;
    const int indent = 16;
    // The first row starts 8 pixels below the band. With the boxes in samplePicture (top 42), the
    // band ends at 66 and the rows start at 74; seven 22-pixel rows then end at 228, inside the
    // box bottom at 263.
    int y = titleRect.bottom() + 8;
    for (const Row& r : rows) {
        // Rows are laid out from the right, and each depth moves 16 pixels left. For the debit
        // box, whose right edge is 621, depth 0 sits at 611 and depth 4 at 547.
        const int right = box.right() - 10 - r.depth * indent;
        // The tree's connector from the parent's row.
        if (r.depth > 0) {
            p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
            const int x = right + 10;
            // The dotted line runs 10 pixels right of this row's right edge. It goes from the
            // level of the previous row's mark bottom (y - 22 + 16) down to this row's middle,
            // then the second line turns toward this row's mark.
            p.drawLine(x, y - rowHeight + 16, x, y + rowHeight / 2);
            p.drawLine(x, y + rowHeight / 2, right + 1, y + rowHeight / 2);
        }
        // A folder for a parent, a leaf for an account that takes entries; then, reading right to
        // left, the number and the name.
        const QRect mark(right - 11, y + 5, 11, 11);
        p.setPen(QPen(QColor(110, 90, 30), 1));
        // Depths 0 to 3 are drawn as parents and depth 4 as a leaf.
        p.setBrush(r.depth < 4 ? QColor(240, 200, 90) : QColor(180, 220, 250));
        p.drawRect(mark);
        const int numberWidth = metrics.horizontalAdvance(r.number);
        // The number sits 5 pixels left of the mark, in a rect exactly its width.
        const QRect numberRect(mark.left() - 5 - numberWidth, y, numberWidth, rowHeight);
        const int nameRight = numberRect.left() - 6;
        // The name gets the space left, down to 8 pixels from the box's left edge; when too long
        // it is cut on its left side.
        const QString name = metrics.elidedText(r.name, Qt::ElideLeft, nameRight - box.left() - 8);
        const int nameWidth = metrics.horizontalAdvance(name);
        const QRect nameRect(nameRight - nameWidth, y, nameWidth, rowHeight);
        // The highlight runs from 3 pixels left of the name to 2 pixels short of the mark, so it
        // covers both the name and the number.
        if (r.highlighted)
            p.fillRect(QRect(nameRect.left() - 3, y + 2, mark.left() - nameRect.left() + 1, rowHeight - 4),
                       QColor(255, 244, 170));
        p.setFont(plain);
        p.setPen(r.highlighted ? QColor(150, 30, 20) : Qt::black);
        // Each rect is exactly its text's width, so the left alignment does not shift the text.
        p.drawText(numberRect, Qt::AlignLeft | Qt::AlignVCenter, r.number);
        p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
        y += rowHeight;
    }
}

} // namespace

QPixmap samplePicture()
{
    QPixmap pm(630, 273);
    pm.fill(QColor(236, 240, 246));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setLayoutDirection(Qt::RightToLeft);

    // Heading.
    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setPixelSize(15);
    heading.setBold(true);
    p.setFont(heading);
    p.setPen(QColor(20, 50, 120));
    p.drawText(QRect(10, 6, 610, 26), Qt::AlignCenter,
               QStringLiteral("مكان حسابات تحويل البضاعة الآجل بين الفروع في دليل الحسابات"));
    p.setPen(QPen(QColor(20, 50, 120), 1));
    p.drawLine(60, 34, 570, 34);

    // Debit on the right, where an Arabic reader starts; credit on the left.
    const QList<Row> debit = {
        {0, QStringLiteral("1"), QStringLiteral("الأصول"), false},
        {1, QStringLiteral("12"), QStringLiteral("الأصول المتداولة"), false},
        {2, QStringLiteral("123"), QStringLiteral("المدينون"), false},
        {3, QStringLiteral("12305"), QStringLiteral("الفروع المدينة"), true},
        {4, QStringLiteral("1230501"), QStringLiteral("بضاعة محولة إلى فرع جدة"), true},
        {4, QStringLiteral("1230502"), QStringLiteral("بضاعة محولة إلى فرع الدمام"), true},
        {4, QStringLiteral("1230503"), QStringLiteral("بضاعة محولة إلى فرع مكة"), true},
    };
    // Same depths and highlights as the debit list, so the two trees line up row by row.
    const QList<Row> credit = {
        {0, QStringLiteral("2"), QStringLiteral("الخصوم"), false},
        {1, QStringLiteral("21"), QStringLiteral("الخصوم المتداولة"), false},
        {2, QStringLiteral("212"), QStringLiteral("الدائنون"), false},
        {3, QStringLiteral("21205"), QStringLiteral("الفروع الدائنة"), true},
        {4, QStringLiteral("2120501"), QStringLiteral("بضاعة محولة من فرع جدة"), true},
        {4, QStringLiteral("2120502"), QStringLiteral("بضاعة محولة من فرع الدمام"), true},
        {4, QStringLiteral("2120503"), QStringLiteral("بضاعة محولة من فرع مكة"), true},
    };
    // The two 302-wide boxes at x 8 and 320 leave an 8-pixel margin at each outer side of the
    // 630-pixel picture and a 10-pixel gap between them.
    drawExcerpt(p, QRect(320, 42, 302, 222), QStringLiteral("مدين"), QColor(30, 110, 60), debit);
    drawExcerpt(p, QRect(8, 42, 302, 222), QStringLiteral("دائن"), QColor(160, 40, 40), credit);
    return pm;
}

} // namespace tools::dialogs
