// The screen's mouse pointer (default, hourglass, arrow with hourglass) and a guard that restores it.
#pragma once

namespace platform::ui {

enum MousePointer : int {
    vbDefault = 0,
    vbArrow = 1,
    vbCrosshair = 2,
    vbIbeam = 3,
    vbSizePointer = 5,
    vbHourglass = 11,
    vbNoDrop = 12,
    vbArrowHourglass = 13,
    vbArrowQuestion = 14,
    vbSizeAll = 15,
    vbCustom = 99,
};

// The pointer shown over every window of the application (the classic Screen.MousePointer).
int screenMousePointer();
void setScreenMousePointer(int pointer);

// Shows a pointer (the hourglass by default) for the guard's life, then puts back the pointer that was
// shown before, on every exit path.
class MousePointerGuard
{
public:
    explicit MousePointerGuard(int pointer = vbHourglass);
    ~MousePointerGuard();
    MousePointerGuard(const MousePointerGuard&) = delete;
    MousePointerGuard& operator=(const MousePointerGuard&) = delete;

private:
    int m_previous;
};

} // namespace platform::ui
