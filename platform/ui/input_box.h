// The input box: a prompt, a one-line text and OK/Cancel.
#pragma once

#include <QString>

namespace platform::ui {

// Shows the input box modally. Returns the text typed, or "" when cancelled (ok, when given, tells
// the two apart). The title defaults to appTitle(). In test mode the text comes from the TestDriver
// queue.
QString inputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {},
                 bool* ok = nullptr);

} // namespace platform::ui
