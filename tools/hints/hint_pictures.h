// The pictures of the hint and about windows, drawn here: the hint's icon, the about picture and
// the pointer of the about window's close mark.
#pragma once

#include <QCursor>
#include <QPixmap>

namespace tools::hints {

// 16 by 16: a magnifying glass, the hint being about searching.
QPixmap hintIcon();

// The about picture, 400 by 280 pixels (the window's 6000 by 4200 twips).
QPixmap aboutPicture();

// A pointing hand with a small cross, over the about window's "X".
QCursor closeMarkCursor();

} // namespace tools::hints
