// Conversions between Qt keys and buttons and the classic key codes, shift masks and buttons.
#include "keys.h"

namespace platform::ui {

// Maps a Qt key to its classic code by arithmetic over the contiguous digit, letter and
// function-key runs, then by a table; any key not listed gives 0. The keypad modifier, not the key
// itself, selects the numpad codes: Qt::Key_7 gives 48 + 7 = 55, and with Qt::KeypadModifier it
// gives 96 + 7 = 103.
int keyCodeFromQt(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? vbKeyNumpad0 : vbKey0) + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return vbKeyA + (key - Qt::Key_A);
    // Qt's F1..F16 are consecutive, so Qt::Key_F3 gives 112 + 2 = 114, and the whole run stays
    // within 112..127.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F16) return vbKeyF1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return vbKeyBack;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Key_Backtab. Both keys report the Tab code, and the shift state is
    // reported separately through shiftFromQt.
    case Qt::Key_Backtab:
        return vbKeyTab;
    case Qt::Key_Clear:
        return vbKeyClear;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vbKeyReturn;
    case Qt::Key_Shift:
        return vbKeyShift;
    case Qt::Key_Control:
        return vbKeyControl;
    case Qt::Key_Alt:
        return vbKeyMenu;
    case Qt::Key_Pause:
        return vbKeyPause;
    case Qt::Key_CapsLock:
        return vbKeyCapital;
    case Qt::Key_Escape:
        return vbKeyEscape;
    case Qt::Key_Space:
        return vbKeySpace;
    case Qt::Key_PageUp:
        return vbKeyPageUp;
    case Qt::Key_PageDown:
        return vbKeyPageDown;
    case Qt::Key_End:
        return vbKeyEnd;
    case Qt::Key_Home:
        return vbKeyHome;
    case Qt::Key_Left:
        return vbKeyLeft;
    case Qt::Key_Up:
        return vbKeyUp;
    case Qt::Key_Right:
        return vbKeyRight;
    case Qt::Key_Down:
        return vbKeyDown;
    case Qt::Key_Insert:
        return vbKeyInsert;
    case Qt::Key_Delete:
        return vbKeyDelete;
    case Qt::Key_Asterisk:
        // Operator keys off the keypad get their own codes, or 0 for the asterisk. Off the keypad,
        // Plus and Equal share 187.
        return keypad ? vbKeyMultiply : 0;
    case Qt::Key_Plus:
        return keypad ? vbKeyAdd : 187;
    case Qt::Key_Minus:
        return keypad ? vbKeySubtract : 189;
    case Qt::Key_Period:
        return keypad ? vbKeyDecimal : 190;
    case Qt::Key_Slash:
        return keypad ? vbKeyDivide : 191;
    case Qt::Key_Comma:
        return 188;
    case Qt::Key_Semicolon:
        return 186;
    case Qt::Key_Equal:
        return 187;
    default:
        return 0;
    }
}

// This inverse covers fewer keys than keyCodeFromQt: vbKeyClear, vbKeyPause, vbKeyCapital and
// 186..191 give Key_unknown. It returns no modifier, so numpad codes come back as plain digits: 99
// gives Qt::Key_3, and a caller that needs the keypad must add the modifier itself.
int qtKeyFromKeyCode(int code)
{
    if (code >= vbKey0 && code <= vbKey0 + 9) return Qt::Key_0 + (code - vbKey0);
    if (code >= vbKeyNumpad0 && code <= vbKeyNumpad0 + 9) return Qt::Key_0 + (code - vbKeyNumpad0);
    if (code >= vbKeyA && code <= vbKeyA + 25) return Qt::Key_A + (code - vbKeyA);
    // vbKeyF1 + 15 is 127, the last code keyCodeFromQt produces for a function key.
    if (code >= vbKeyF1 && code <= vbKeyF1 + 15) return Qt::Key_F1 + (code - vbKeyF1);
    switch (code) {
    case vbKeyBack:
        return Qt::Key_Backspace;
    case vbKeyTab:
        return Qt::Key_Tab;
    case vbKeyReturn:
        return Qt::Key_Return;
    case vbKeyShift:
        return Qt::Key_Shift;
    case vbKeyControl:
        return Qt::Key_Control;
    case vbKeyMenu:
        return Qt::Key_Alt;
    case vbKeyEscape:
        return Qt::Key_Escape;
    case vbKeySpace:
        return Qt::Key_Space;
    case vbKeyPageUp:
        return Qt::Key_PageUp;
    case vbKeyPageDown:
        return Qt::Key_PageDown;
    case vbKeyEnd:
        return Qt::Key_End;
    case vbKeyHome:
        return Qt::Key_Home;
    case vbKeyLeft:
        return Qt::Key_Left;
    case vbKeyUp:
        return Qt::Key_Up;
    case vbKeyRight:
        return Qt::Key_Right;
    case vbKeyDown:
        return Qt::Key_Down;
    case vbKeyInsert:
        return Qt::Key_Insert;
    case vbKeyDelete:
        return Qt::Key_Delete;
    case vbKeyMultiply:
        return Qt::Key_Asterisk;
    case vbKeyAdd:
        return Qt::Key_Plus;
    case vbKeySubtract:
        return Qt::Key_Minus;
    case vbKeyDecimal:
        return Qt::Key_Period;
    case vbKeyDivide:
        return Qt::Key_Slash;
    default:
        return Qt::Key_unknown;
    }
}

// Builds the shift argument bit by bit: Shift and Ctrl together give 1 | 2 = 3. Other modifiers,
// such as Meta or the keypad flag, add nothing.
int shiftFromQt(Qt::KeyboardModifiers m)
{
    return (m.testFlag(Qt::ShiftModifier) ? vbShiftMask : 0) |
           (m.testFlag(Qt::ControlModifier) ? vbCtrlMask : 0) | (m.testFlag(Qt::AltModifier) ? vbAltMask : 0);
}

// Mouse buttons combine the same way: left and right held together give 1 | 2 = 3, and any other
// button is dropped.
int buttonFromQt(Qt::MouseButtons b)
{
    return (b.testFlag(Qt::LeftButton) ? vbLeftButton : 0) |
           (b.testFlag(Qt::RightButton) ? vbRightButton : 0) |
           (b.testFlag(Qt::MiddleButton) ? vbMiddleButton : 0);
}

} // namespace platform::ui
