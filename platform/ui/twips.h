// Twips, the unit every window and control position is given in, and their pixel conversions.
#pragma once

#include <QtGlobal>

namespace platform::ui {

// 1440 twips to the inch, 567 to the centimetre; at 96 dots per inch a pixel is 15 twips. The windows
// were designed on such screens, so the conversion is fixed rather than taken from the screen: a
// window then looks the same on every machine and in headless tests.
constexpr double TwipsPerPixel = 15.0;
constexpr double TwipsPerCentimetre = 567.0;

inline int twipsToPixels(double twips)
{
    return qRound(twips / TwipsPerPixel);
}
inline double pixelsToTwips(double pixels)
{
    return pixels * TwipsPerPixel;
}

} // namespace platform::ui
