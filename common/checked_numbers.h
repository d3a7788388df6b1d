// Numbers typed for storing, checked against the type of the column they go into: a value that the
// column cannot hold is refused with the translated range message naming the box, never stored cut
// or turned into something else.
#pragma once

#include "common/context.h"
#include "common/language.h"

#include <QString>
#include <cstdint>

namespace common {

// The refusal's text: the translated range message, then "box = text" on a line of its own.
QString overflowText(const LibraryContext& ctx, const QString& what, const QString& text,
                     LearnRule rule = LearnRule::UnlessTallexKitExe);
// Raises error 6 (overflow) with overflowText.
[[noreturn]] void raiseOverflow(const LibraryContext& ctx, const QString& what, const QString& text,
                                LearnRule rule = LearnRule::UnlessTallexKitExe);

// Whether a Long column holds the value once it is rounded to a whole number (half to even).
bool fitsLong(double value);
// Whether a Double column holds the value (finite).
bool fitsDouble(double value);
// Whether a Currency column holds the value (finite, within its 64-bit count of ten-thousandths).
bool fitsCurrency(double value);

// The value as a Long column stores it (rounded half to even), or the refusal naming `what` and
// the `text` it was read from.
int32_t checkedLong(const LibraryContext& ctx, double value, const QString& what, const QString& text,
                    LearnRule rule = LearnRule::UnlessTallexKitExe);
// The value as a Double column stores it, or the refusal.
double checkedNumber(const LibraryContext& ctx, double value, const QString& what, const QString& text,
                     LearnRule rule = LearnRule::UnlessTallexKitExe);

} // namespace common
