// Screen metrics: the primary screen's size in pixels and twips, twips per pixel, the cursor.
#pragma once

#include <QPoint>
#include <QSize>

namespace platform {

// Twips per pixel of the primary screen: 1440 / logical dots per inch (15 at 96 dpi); 15 when
// there is no screen.
int twipsPerPixelX();
int twipsPerPixelY();

// The primary screen's whole size (not only its available area); 0x0 when there is no screen.
QSize screenSizePixels();
QSize screenSizeTwips();

// The mouse cursor's position in screen pixels.
QPoint cursorPosition();

} // namespace platform
