// The one root folder of the per-user store, and the safe mapping of names to files under it.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The store's root folder: the environment variable TALLEX_SETTINGS_ROOT when set, otherwise
// $XDG_CONFIG_HOME/tallex, otherwise ~/.config/tallex. Read afresh at every call, so that a test
// that points the variable elsewhere is obeyed at once.
QString storeRoot();

namespace storepath {

// Splits a backslash (or slash) separated name such as "QUORVEX\TALLEX2" into its non-empty
// parts, blanks at the ends of each part removed.
QStringList splitName(const QString& name);

// One part made safe as a single file or folder name: "%", "/", control characters and a
// leading "." are written as %XX (so "." and ".." cannot climb out), and very long parts are cut
// and completed with a hash. Never empty for a non-empty part.
QString encodePart(const QString& part);

// The file for a backslash separated name under folder (created folders are not made here):
// every part but the last becomes a folder, the last a file with the given suffix. Existing
// folders and files are found without regard to case, as the registry found its keys.
// Answers "" when the name has no parts.
QString fileFor(const QString& folder, const QString& name, const QString& suffix);

} // namespace storepath

} // namespace platform
