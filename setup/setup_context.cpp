// The TallexSetup library's own context, one per process for this library only.
#include "setup/setup_context.h"

namespace setup {

common::LibraryContext& context()
{
    static common::LibraryContext ctx = [] {
        common::LibraryContext c;
        c.libraryName = QStringLiteral("TallexSetup");
        return c;
    }();
    return ctx;
}

} // namespace setup
