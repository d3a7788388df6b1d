// The TallexClose library's own context, one per process for this library only.
#include "closing/closing_context.h"

namespace closing {

common::LibraryContext& context()
{
    static common::LibraryContext ctx = [] {
        common::LibraryContext c;
        c.libraryName = QStringLiteral("TallexClose");
        return c;
    }();
    return ctx;
}

} // namespace closing
