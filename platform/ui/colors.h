// Colours as the classic Long values (0x00BBGGRR), the sixteen-colour palette and system colours.
#pragma once

#include <QColor>

namespace platform::ui {

// A colour Long: blue in the high byte, red in the low. System colours have the high bit set
// (0x80000000 | index), for example vbButtonFace.
QColor colorFromLong(long value);
long colorToLong(const QColor& color);
// RGB() as the classic function builds it.
constexpr long rgb(int red, int green, int blue)
{
    return long(red) | (long(green) << 8) | (long(blue) << 16);
}
// The classic sixteen-colour palette, 0..15 (9 light blue, 12 light red).
QColor qbColor(int index);

// System colours, taken from the application palette.
constexpr long vbButtonFace = 0x8000000F;
constexpr long vbWindowBackground = 0x80000005;
constexpr long vbWindowText = 0x80000008;
constexpr long vbButtonText = 0x80000012;
constexpr long vbGrayText = 0x80000011;
constexpr long vbHighlight = 0x8000000D;
constexpr long vbHighlightText = 0x8000000E;
constexpr long vbInfoBackground = 0x80000018;

} // namespace platform::ui
