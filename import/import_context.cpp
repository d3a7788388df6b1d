// The TallexImport library's own context, one per process for this library only.
#include "import/import_context.h"

namespace import {

common::LibraryContext& context()
{
    static common::LibraryContext ctx = [] {
        common::LibraryContext c;
        c.libraryName = QStringLiteral("TallexImport");
        return c;
    }();
    return ctx;
}

} // namespace import
