// What an entry form runs on: the importer's context (connection, translation database, language
// letter), its amount format and message-box flags, the services of the flag lock, a clock for
// today and now, and the prompter that asks the undo question.
#pragma once

#include "common/context.h"
#include "common/table_locks.h"
#include "platform/core/error.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace import::entry {

// A document the form refuses (a press out of order, a call the form does not offer). Nothing of
// the document is written when it arrives.
class EntryError : public platform::Error
{
public:
    explicit EntryError(const QString& description);
};

struct EntryContext
{
    common::LibraryContext* lib = nullptr; // the importer's context; nullptr: import::context()
    QString AmountFormat = QStringLiteral("0.00");
    int32_t MsgRtlFlags = 0;
    common::LockServices lockServices; // of the flag lock
    std::function<QDateTime()> now;    // empty: the system clock
    // Asks a question in a message box of the given style and answers the button (vbYes, vbNo...);
    // empty: the platform's message box.
    std::function<int(const QString& prompt, int style)> prompter;
    // Called at the points of a save ("replaced", "header", "line", "balance", "commit"), so that a
    // crash test can stop a process there; empty in the product.
    std::function<void(const char* point)> probe;

    // What the importer's engine hands over: its context and the module values StartUpdate set.
    static EntryContext fromImporter();

    common::LibraryContext& library() const;
    platform::Connection& cnn() const; // raises when the importer has no open connection
    QDateTime currentTime() const;
    int ask(const QString& prompt, int style) const;
};

} // namespace import::entry
