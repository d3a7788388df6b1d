// Event code guard.
#include "platform/ui/event_guard.h"

#include "platform/core/error.h"
#include "platform/ui/message_box.h"

#include <exception>

namespace platform::ui {

// Only Error and std::exception are caught; anything else f throws still propagates. Answers true
// only when f returned normally, so callers can tell whether the handler ran to its end.
bool runEventHandler(const std::function<void()>& f)
{
    try {
        f();
        return true;
    } catch (const Error& e) {
        msgBox(QStringLiteral("Run-time error '%1':\n\n%2").arg(e.number()).arg(e.description()), vbCritical);
    } catch (const std::exception& e) {
        msgBox(QString::fromUtf8(e.what()), vbCritical);
    }
    return false;
}

} // namespace platform::ui
