/*
 * Builds the context an entry form runs on and gives each service a fallback. The library is the
 * importer's own context when lib is null, the clock is the system clock when now is empty, and
 * questions go to the platform message box when no prompter is set.
 */
#include "import/entry/entry_context.h"

#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/data/connection.h"
#include "platform/ui/message_box.h"

namespace import::entry {

EntryError::EntryError(const QString& description)
    : platform::Error(5, description, QStringLiteral("TallexImport"))
{
}

EntryContext EntryContext::fromImporter()
{
    EntryContext c;
    c.lib = &import::context();
    c.AmountFormat = import::module().AmountFormat;
    c.MsgRtlFlags = import::msgRtlFlags();
    return c;
}

common::LibraryContext& EntryContext::library() const
{
    return lib ? *lib : import::context();
}

platform::Connection& EntryContext::cnn() const
{
    const auto& c = library().cnn;
    // An EntryError here stops the form before anything is written.
    if (!c) throw EntryError(QStringLiteral("The importer has no open connection to the company file."));
    return *c;
}

QDateTime EntryContext::currentTime() const
{
    return now ? now() : QDateTime::currentDateTime();
}

int EntryContext::ask(const QString& prompt, int style) const
{
    if (prompter) return prompter(prompt, style);
    // The caller's style already carries MsgRtlFlags.
    return platform::ui::msgBox(prompt, style, library().appTitle);
}

} // namespace import::entry
