// Internal: pins that keep this process's descriptors of a data file open while it is used.
#pragma once

#include <QString>

namespace platform::detail {

// Registers a user of the file (a connection opened without a lock of its own) so that no
// descriptor of the file is closed while it is open. Returns a slot to hand to unpinFile.
int pinFile(const QString& path);
void unpinFile(int slot);

} // namespace platform::detail
