// Drawing surfaces for receipts in the classic print model: a font, a pen position (x, y), printing
// with or without a line break, text widths in the current font and the scale width. The preview's
// page, a real printer page and a recording surface for tests all lay receipts out the same way.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <memory>

class QPainter;
class QPaintDevice;
class QPrinter;
class QImage;

namespace tools::options {

// The print model. Lengths are in scale units (twips as a rule). A line break moves the pen to the
// start of the next line: x back to the scale's left edge, y down by the current font's line height.
class ReceiptSurface
{
public:
    virtual ~ReceiptSurface() = default;

    // --- the font ---
    QString fontName() const { return m_fontName; }
    void setFontName(const QString& name) { m_fontName = name; }
    // Kept for the layout's sake; Unicode fonts have no character sets, so it changes nothing.
    int fontCharset() const { return m_charset; }
    void setFontCharset(int charset) { m_charset = charset; }
    double fontSize() const { return m_fontSize; }
    void setFontSize(double points) { m_fontSize = points; }
    bool fontBold() const { return m_bold; }
    void setFontBold(bool on) { m_bold = on; }
    bool fontItalic() const { return m_italic; }
    void setFontItalic(bool on) { m_italic = on; }
    bool fontUnderline() const { return m_underline; }
    void setFontUnderline(bool on) { m_underline = on; }
    QFont font() const;

    // --- the pen and the scale ---
    double currentX() const { return m_x; }
    void setCurrentX(double x) { m_x = x; }
    double currentY() const { return m_y; }
    void setCurrentY(double y) { m_y = y; }
    // The x coordinate of the surface's left edge. Moving it moves the origin; the pen stays where
    // it stands on the page, so its x changes with it.
    double scaleLeft() const { return m_scaleLeft; }
    void setScaleLeft(double left)
    {
        m_x += left - m_scaleLeft;
        m_scaleLeft = left;
    }
    double scaleTop() const { return m_scaleTop; }
    // The usable width in scale units.
    double scaleWidth() const { return m_scaleWidth; }
    void setScaleWidth(double width) { m_scaleWidth = width; }

    // Reading order of printed text: right to left changes the order of the characters within a
    // printed text, never where the text starts.
    bool rightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool on) { m_rightToLeft = on; }

    // --- printing ---
    virtual double textWidth(const QString& text) const = 0;
    virtual double textHeight() const = 0; // the current font's line height
    // Prints text at the pen; the pen then stands after it, or at the next line's start.
    void print(const QString& text, bool lineBreak = true);
    // Clears the surface; the pen goes to the top left corner.
    virtual void clear();

protected:
    // Draws text with its left end at (x, y), y the top of the line; lineBreak tells whether the
    // print asked for a line break after it.
    virtual void drawText(double x, double y, const QString& text, bool lineBreak) = 0;

    QString m_fontName;
    int m_charset = 0;
    double m_fontSize = 8.25;
    bool m_bold = false, m_italic = false, m_underline = false;
    double m_x = 0, m_y = 0;
    double m_scaleLeft = 0, m_scaleTop = 0, m_scaleWidth = 0;
    bool m_rightToLeft = false;
};

// Draws on a paint device (the preview's page picture, a printer page) through a painter. Scale
// units are twips multiplied by unitsPerTwip (the page picture's scale may differ from its size).
class PainterSurface : public ReceiptSurface
{
public:
    // The painter must stay active for the surface's life. dpi is the device's logical resolution.
    PainterSurface(QPainter& painter, double dpi, double unitsPerTwip = 1.0);
    double textWidth(const QString& text) const override;
    double textHeight() const override;
    void clear() override;

protected:
    void drawText(double x, double y, const QString& text, bool lineBreak) override;

private:
    QFont deviceFont() const;
    QPainter& m_painter;
    double m_dpi;
    double m_unitsPerTwip;
};

// Records every printed text with its place and font, measuring with fixed metrics: each character
// is fontSize * charWidthPerPoint wide and a line fontSize * lineHeightPerPoint high. For tests.
class RecordingSurface : public ReceiptSurface
{
public:
    struct Printed
    {
        double x = 0, y = 0;
        QString text;
        QString fontName;
        double fontSize = 0;
        bool bold = false, italic = false, underline = false;
        bool lineBreak = true;
    };
    explicit RecordingSurface(double scaleWidth, double charWidthPerPoint = 10,
                              double lineHeightPerPoint = 24);
    double textWidth(const QString& text) const override;
    double textHeight() const override;
    void clear() override;
    const QList<Printed>& printed() const { return m_printed; }

protected:
    void drawText(double x, double y, const QString& text, bool lineBreak) override;

private:
    double m_charWidth, m_lineHeight;
    QList<Printed> m_printed;
};

} // namespace tools::options
