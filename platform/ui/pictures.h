// Small pictures the windows draw for themselves instead of shipping image files.
#pragma once

#include <QPixmap>

namespace platform::ui {

// A record-navigation button's picture, 16 by 16: a triangle pointing left or right, with a bar at
// the far end for the first and last record.
QPixmap navigationArrow(bool pointsLeft, bool bar);

} // namespace platform::ui
