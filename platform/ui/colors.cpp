// Colour Longs, the sixteen-colour palette and system colours from the application palette.
#include "colors.h"

#include <QApplication>
#include <QPalette>

namespace platform::ui {

QColor colorFromLong(long value)
{
    // Only the low 32 bits count, so a value reads the same whatever the width of long and whether
    // it arrived negative.
    const unsigned long v = static_cast<unsigned long>(value) & 0xFFFFFFFFul;
    if (v & 0x80000000ul) {
        const QPalette pal = QApplication::palette();
        // With the high bit set, the low byte picks a palette role; any index not listed gives the
        // window colour.
        switch (v & 0xFF) {
        case 0x0F:
            return pal.color(QPalette::Button);
        case 0x05:
            return pal.color(QPalette::Base);
        case 0x08:
            return pal.color(QPalette::Text);
        case 0x12:
            return pal.color(QPalette::ButtonText);
        case 0x11:
            return pal.color(QPalette::Disabled, QPalette::Text);
        case 0x0D:
            return pal.color(QPalette::Highlight);
        case 0x0E:
            return pal.color(QPalette::HighlightedText);
        case 0x18:
            return pal.color(QPalette::ToolTipBase);
        default:
            return pal.color(QPalette::Window);
        }
    }
    // Otherwise red is the low byte: 0x00FF8000 gives red 0, green 0x80, blue 0xFF. The top byte
    // is ignored.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

long colorToLong(const QColor& c)
{
    // Alpha is dropped.
    return rgb(c.red(), c.green(), c.blue());
}

QColor qbColor(int index)
{
    static const long table[16] = {
        rgb(0, 0, 0),       rgb(0, 0, 128),   rgb(0, 128, 0),   rgb(0, 128, 128),
        rgb(128, 0, 0),     rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192),
        rgb(128, 128, 128), rgb(0, 0, 255),   rgb(0, 255, 0),   rgb(0, 255, 255),
        rgb(255, 0, 0),     rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 255, 255)};
    // The mask wraps any index into the table: 17 gives entry 1 (navy), and -1 gives entry 15
    // (white).
    return colorFromLong(table[index & 15]);
}

} // namespace platform::ui
