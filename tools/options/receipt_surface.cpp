// The print model shared by the receipt's surfaces, and its painter and recording surfaces.
#include "tools/options/receipt_surface.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace tools::options {

QFont ReceiptSurface::font() const
{
    QFont f(m_fontName);
    if (m_fontSize > 0) f.setPointSizeF(m_fontSize);
    f.setBold(m_bold);
    f.setItalic(m_italic);
    f.setUnderline(m_underline);
    return f;
}

void ReceiptSurface::print(const QString& text, bool lineBreak)
{
    drawText(m_x, m_y, text, lineBreak);
    if (lineBreak) {
        m_x = m_scaleLeft;
        m_y += textHeight();
    } else {
        m_x += textWidth(text);
    }
}

void ReceiptSurface::clear()
{
    m_x = m_scaleLeft;
    m_y = m_scaleTop;
}

// --- PainterSurface ---

PainterSurface::PainterSurface(QPainter& painter, double dpi, double unitsPerTwip)
    : m_painter(painter), m_dpi(dpi > 0 ? dpi : 96), m_unitsPerTwip(unitsPerTwip > 0 ? unitsPerTwip : 1)
{
    m_fontName = painter.font().family();
    m_fontSize = painter.font().pointSizeF() > 0 ? painter.font().pointSizeF() : 8.25;
    if (QPaintDevice* device = painter.device())
        m_scaleWidth = device->width() * 1440.0 / m_dpi * m_unitsPerTwip;
}

QFont PainterSurface::deviceFont() const
{
    QPaintDevice* device = m_painter.device();
    return device ? QFont(font(), device) : font();
}

double PainterSurface::textWidth(const QString& text) const
{
    const QFontMetricsF fm(deviceFont(), m_painter.device());
    return fm.horizontalAdvance(text) * 1440.0 / m_dpi * m_unitsPerTwip;
}

double PainterSurface::textHeight() const
{
    const QFontMetricsF fm(deviceFont(), m_painter.device());
    return fm.height() * 1440.0 / m_dpi * m_unitsPerTwip;
}

void PainterSurface::clear()
{
    if (QPaintDevice* device = m_painter.device())
        m_painter.fillRect(QRect(0, 0, device->width(), device->height()), Qt::white);
    ReceiptSurface::clear();
}

namespace {

// On a right-to-left receipt a value without Arabic letters (a date, a number, a Latin name) keeps
// its own left-to-right order: "14 Dec 2026" would otherwise come out as "Dec 2026 14". What goes
// before it (": ") stays where the receipt's direction puts it.
QString inReadingOrder(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && !text[start].isLetterOrNumber())
        ++start;
    if (start == text.size()) return text;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar::Direction d = text[i].direction();
        if (d == QChar::DirR || d == QChar::DirAL) return text;
    }
    return text.left(start) + QChar(0x202A) + text.mid(start) + QChar(0x202C);
}

} // namespace

void PainterSurface::drawText(double x, double y, const QString& plain, bool)
{
    if (plain.isEmpty()) return;
    const QString text = m_rightToLeft ? inReadingOrder(plain) : plain;
    const double toPixels = m_dpi / 1440.0 / m_unitsPerTwip;
    const QFont f = deviceFont();
    const QFontMetricsF fm(f, m_painter.device());
    m_painter.save();
    m_painter.setFont(f);
    m_painter.setPen(Qt::black);
    m_painter.setLayoutDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The box is exactly as wide as the text, so the reading order changes the characters' order
    // and never where the text starts.
    const QRectF box((x - m_scaleLeft) * toPixels, (y - m_scaleTop) * toPixels,
                     fm.horizontalAdvance(text) + 1, fm.height());
    m_painter.drawText(box, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextDontClip, text);
    m_painter.restore();
}

// --- RecordingSurface ---

RecordingSurface::RecordingSurface(double scaleWidth, double charWidthPerPoint, double lineHeightPerPoint)
    : m_charWidth(charWidthPerPoint), m_lineHeight(lineHeightPerPoint)
{
    m_scaleWidth = scaleWidth;
    m_fontName = QStringLiteral("Default");
    m_fontSize = 10;
}

double RecordingSurface::textWidth(const QString& text) const
{
    return text.size() * m_fontSize * m_charWidth;
}

double RecordingSurface::textHeight() const
{
    return m_fontSize * m_lineHeight;
}

void RecordingSurface::clear()
{
    m_printed.clear();
    ReceiptSurface::clear();
}

void RecordingSurface::drawText(double x, double y, const QString& text, bool lineBreak)
{
    m_printed.append({x, y, text, m_fontName, m_fontSize, m_bold, m_italic, m_underline, lineBreak});
}

} // namespace tools::options
