// The application-wide mouse pointer through Qt's override cursor.
#include "mouse_pointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform::ui {

namespace {

// Pointer last passed to setScreenMousePointer. While it is not vbDefault and a GUI application
// exists, exactly one override cursor pushed below is on Qt's stack.
int g_pointer = vbDefault;

// Values with no Qt shape of their own, such as vbArrow, vbCustom and unknown numbers, fall back
// to the arrow.
Qt::CursorShape shapeOf(int pointer)
{
    switch (pointer) {
    case vbCrosshair:
        return Qt::CrossCursor;
    case vbIbeam:
        return Qt::IBeamCursor;
    case vbSizePointer:
    case vbSizeAll:
        return Qt::SizeAllCursor;
    case vbHourglass:
        return Qt::WaitCursor;
    case vbNoDrop:
        return Qt::ForbiddenCursor;
    case vbArrowHourglass:
        return Qt::BusyCursor;
    case vbArrowQuestion:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

int screenMousePointer()
{
    return g_pointer;
}

void setScreenMousePointer(int pointer)
{
    // With no QGuiApplication instance there is no cursor to change, so only the value is kept and
    // screenMousePointer still reports it.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        g_pointer = pointer;
        return;
    }
    // One override cursor at most is ours; the default pointer removes it.
    if (pointer == vbDefault) {
        if (g_pointer != vbDefault) QGuiApplication::restoreOverrideCursor();
    } else if (g_pointer == vbDefault) {
        // Pushing only on the first non-default pointer and changing in place afterwards keeps the
        // stack at one entry, so a single restore undoes it.
        QGuiApplication::setOverrideCursor(QCursor(shapeOf(pointer)));
    } else {
        QGuiApplication::changeOverrideCursor(QCursor(shapeOf(pointer)));
    }
    g_pointer = pointer;
}

// Nested guards unwind in reverse. An inner guard saves the outer pointer and puts it back, so the
// override stays until the outermost guard ends.
MousePointerGuard::MousePointerGuard(int pointer) : m_previous(screenMousePointer())
{
    setScreenMousePointer(pointer);
}

MousePointerGuard::~MousePointerGuard()
{
    setScreenMousePointer(m_previous);
}

} // namespace platform::ui
