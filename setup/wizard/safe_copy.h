// Making a new data file from the template: a copy that never replaces an existing file.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace setup {

// Whether a typed name can be a file name inside the data folder: not empty, no "/" or "\", not
// "." or "..", no control character.
bool isPlainFileName(const QString& name);

// Copies `source` to `target` without ever replacing a file at `target`: the bytes go to a
// temporary file in the target's folder (whose name no "*.MDB" listing takes), which is then linked
// into place. Raises error 58 "File already exists" when `target` exists by then (the existing file
// is not touched), 53 when the source is missing, 75 and the system's text for other failures;
// the temporary file is removed on every failure. The new file is writable by its owner even when
// the source is read-only. `progress` (tests) is called after each piece with the bytes written.
void copyNoReplace(const QString& source, const QString& target,
                   const std::function<void(int64_t written)>& progress = {});

} // namespace setup
