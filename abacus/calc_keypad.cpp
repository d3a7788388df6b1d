// Key rectangles, hit tests and the colour list of the calculator window.
#include "abacus/calc_keypad.h"

#include "platform/core/conversions.h"

#include <cmath>

namespace abacus {

namespace {

// Twips over twips per pixel, rounded half to even: 45 twips at 2 per pixel is 22.5 and gives 22.
int toPixels(int twips, int twipsPerPixel)
{
    return int(platform::roundHalfEven(double(twips) / double(twipsPerPixel)));
}

// A stored whole number, or `fallback` when the text is no number.
int storedNumber(const QString& stored, int fallback)
{
    // Blank text gives the fallback before any parsing; a non-number, an infinity or a value
    // beyond a billion in size gives it too, and the rest round half to even, so "2.5" gives 2.
    if (stored.trimmed().isEmpty()) return fallback;
    bool ok = false;
    const double v = stored.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e9) return fallback;
    return int(platform::roundHalfEven(v));
}

} // namespace

// Key i sits in column i % 4 and row i / 4; "=" (key 18) is column 2, row 4, so with the 315-twip
// display its left is 860, top 1755, right 1615 and bottom 2055 twips, which at 15 twips per pixel
// give 57, 117, 108 and 137.
KeyRects layoutKeys(int displayHeightTwips, int twipsPerPixelX, int twipsPerPixelY)
{
    KeyRects keys;
    for (int i = 0; i < int(keys.size()); ++i) {
        const int column = i % 4;
        const int row = i / 4;
        const int left = 60 + column * 400;
        const int top = displayHeightTwips + 60 + row * 345;
        const int right = left + (i == int(keys.size()) - 1 ? 755 : 355);
        const int bottom = top + 300;
        keys[size_t(i)] = {toPixels(left, twipsPerPixelX), toPixels(top, twipsPerPixelY),
                           toPixels(right, twipsPerPixelX), toPixels(bottom, twipsPerPixelY)};
    }
    return keys;
}

bool inKey(QPointF p, const KeyRect& k)
{
    return k.left <= p.x() && p.x() <= k.right && k.top <= p.y() && p.y() <= k.bottom;
}

int keyAt(QPointF pixel, const KeyRects& keys)
{
    for (int i = 0; i < int(keys.size()); ++i)
        if (inKey(pixel, keys[size_t(i)])) return i;
    return -1;
}

QColor backColour(int index)
{
    static constexpr int rgb[9][3] = {{244, 244, 244}, {215, 250, 255}, {223, 253, 232},
                                      {252, 252, 207}, {185, 234, 255}, {255, 221, 131},
                                      {255, 200, 200}, {157, 214, 255}, {157, 214, 255}};
    // An index outside 1 to 9, 0 and 10 included, takes the first colour.
    if (index < 1 || index > 9) index = 1;
    const auto& c = rgb[index - 1];
    return QColor(c[0], c[1], c[2]);
}

int colourIndexOnLoad(const QString& stored)
{
    const int v = storedNumber(stored, 1);
    return v >= 1 && v <= 9 ? v : 1;
}

int nextColourIndex(const QString& stored)
{
    // No stored value counts as 0 and gives 1; a stored 8 or 9 steps past 8 and wraps to 1, so
    // clicks cycle through 1 to 8.
    const int v = storedNumber(stored, 0) + 1;
    return v >= 1 && v <= 8 ? v : 1;
}

QPoint windowPositionOnLoad(const QString& storedLeft, const QString& storedTop, QSize windowTwips,
                            QSize screenTwips)
{
    int left = storedNumber(storedLeft, 500);
    int top = storedNumber(storedTop, 500);
    // For example, left 20000 with an 1800-twip-wide window on a 19200-twip-wide screen becomes
    // 17400.
    if (left + windowTwips.width() > screenTwips.width()) left = screenTwips.width() - windowTwips.width();
    if (top + windowTwips.height() > screenTwips.height()) top = screenTwips.height() - windowTwips.height();
    return {left, top};
}

} // namespace abacus
