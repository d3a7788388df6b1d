// Internal to the windows kit: how a key's way up from the focus to its window is shared between
// the controls that watch widgets on that way and the window itself.
#pragma once

class QKeyEvent;
class QWidget;

namespace platform::ui {

// Whether a control inside `window` has already taken this key (its window's preview and its own
// handlers ran) on the key's way up to the window. The window then does not take it as its own a
// second time, even when a handler moved the focus meanwhile. Answers once per key: the record is
// dropped when read.
bool takeKeyTakenBelow(const QWidget* window, const QKeyEvent* event);

} // namespace platform::ui
