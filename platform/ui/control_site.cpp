// Control hosting: the Tab keystroke and the host window's properties by name.
#include "platform/ui/control_site.h"

#include "platform/core/error.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform::ui {

void sendTabKeystroke()
{
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    // Sent, not posted: the focus change and the leaving code of the control left run before the
    // sender goes on.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

QVariant hostWindowProperty(const QWidget* control, const char* name)
{
    const QWidget* window = control ? control->window() : nullptr;
    if (window) {
        if (const auto* form = qobject_cast<const Form*>(window)) {
            if (qstrcmp(name, "RightToLeft") == 0) return form->rightToLeft();
        }
        const QVariant value = window->property(name);
        if (value.isValid()) return value;
    }
    throw Error(ErrNoSuchProperty, {}, QString::fromLatin1(name));
}

} // namespace platform::ui
