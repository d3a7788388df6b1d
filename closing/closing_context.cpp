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

ClosingContext& state()
{
    static ClosingContext s;
    return s;
}

int amountDecimals(const QString& amountFormat)
{
    const qsizetype point = amountFormat.indexOf(u'.');
    return point < 0 ? 0 : int(amountFormat.size() - point - 1);
}

QString fixedText10(const QString& text)
{
    return text.left(10).leftJustified(10, u' ');
}

} // namespace closing
