// The calculator window's fixed geometry in twips, the key rectangles and the colour list.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

namespace abacus {

// Client area and elements, in twips.
inline constexpr int ClientWidthTwips = 1680;
inline constexpr int ClientHeightTwips = 2235;
inline constexpr QRect DisplayTwips{-15, 15, 1680, 315}; // lblDisp: left, top, width, height
inline constexpr QRect StripTwips{15, 2115, 330, 90};    // Image1

// One key's rectangle in client pixels; right and bottom are edges, not the last pixel inside.
struct KeyRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const KeyRect&) const = default;
};
using KeyRects = std::array<KeyRect, 19>;

// Four columns of keys 355 twips wide and 300 high with 45-twip gaps, 60 twips in from the left
// and below the display; "=" spans the last two columns. Each edge is converted to pixels with
// the twips per pixel of its direction, rounded half to even.
KeyRects layoutKeys(int displayHeightTwips, int twipsPerPixelX, int twipsPerPixelY);

// Whether a point (client pixels, not rounded) lies in a key, all four edges included.
bool inKey(QPointF pixel, const KeyRect& key);
// The first key, in key order, that holds the point; -1 when none does.
int keyAt(QPointF pixel, const KeyRects& keys);

// The nine background colours, index 1 to 9 (9 repeats 8).
QColor backColour(int index);
// The colour index that a stored "BackColor" text gives on loading: 1 to 9 as stored, else 1.
int colourIndexOnLoad(const QString& stored);
// The index after a colour change: the stored index (none counts as 0) plus 1, kept in 1 to 8.
int nextColourIndex(const QString& stored);

// Where the window goes on loading, in twips: the stored left and top (500 when missing or no
// number), pulled back so that the window ends at the screen's right and bottom edges when it
// would reach beyond them. A position off the left or top edge stays as stored.
QPoint windowPositionOnLoad(const QString& storedLeft, const QString& storedTop, QSize windowTwips,
                            QSize screenTwips);

} // namespace abacus
