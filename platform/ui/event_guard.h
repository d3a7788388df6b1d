// Runs a window's event code so that a run-time error it raises is shown to the user instead of
// unwinding through the toolkit's event loop (which would end the program).
#pragma once

#include <QString>
#include <functional>

namespace platform::ui {

// Runs f; a platform::Error is shown as the classic "Run-time error 'N':" box, any other
// exception with its text. Answers false when f failed.
bool runEventHandler(const std::function<void()>& f);

} // namespace platform::ui
