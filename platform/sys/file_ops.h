// Deleting files to the trash, deleting folder trees safely, and creating folder paths.
#pragma once

#include <QString>

namespace platform {

// The user's trash folder: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash (the freedesktop.org
// trash: "files" holds the deleted items, "info" one "<name>.trashinfo" each).
QString trashFolder();

// Moves a file, a folder or a symbolic link (the link itself) to the user's trash, with its info
// file (original path, deletion date), under a name that is unique in the trash. When the item
// lies on another file system it is copied into the trash and then deleted. Answers true when the
// item is in the trash and gone from its place; false (nothing lost) otherwise. trashedPath, when
// given, receives where the item went.
bool moveToTrash(const QString& path, QString* trashedPath = nullptr);

// As moveToTrash, for an item that stands in for another: its info file names originalPath as
// where the item came from, so that the desktop's "restore" puts it back there, and it goes under
// originalPath's name.
bool moveToTrashAs(const QString& path, const QString& originalPath, QString* trashedPath = nullptr);

// Deletes a folder with all its content: nested folders, hidden and read-only files, and
// folders without write permission (their permission is lifted first). Symbolic links are
// removed as links and never followed, whether they point to files or folders; a path that is
// itself a link is removed as a link. Entries are opened relative to their folder's descriptor,
// so a folder swapped for a link during the walk is not followed either.
// Refuses, before anything is deleted, a folder that is the root of the file system or holds it,
// however it is spelled ("/.", "/tmp/..") or reached through links (see reachesRoot).
// Stops at the first failure and raises platform::Error: 76 when the path does not exist, 70 when
// permission is refused, 75 for the root and for any other failure; what was deleted until then
// stays deleted.
void removeTree(const QString& path);

// As removeTree, answering 0 or the error number instead of raising.
int removeTreeNoThrow(const QString& path) noexcept;

// Whether deleting the folder `path` would delete `root` (the root of the file system, or a folder
// that stands for it): path names root or a folder above it once made absolute and cleaned of
// "." and "..", once with every link resolved, or it is the very same folder on disk.
bool reachesRoot(const QString& path, const QString& root = QStringLiteral("/"));

// While one lives, removeTree refuses `folder` (and every folder above it) as it refuses the root
// of the file system, which it keeps refusing as well: lets the refusal be tried on a root that
// does no harm when the refusal fails.
class ScopedProtectedFolder
{
public:
    explicit ScopedProtectedFolder(const QString& folder);
    ~ScopedProtectedFolder();
    ScopedProtectedFolder(const ScopedProtectedFolder&) = delete;
    ScopedProtectedFolder& operator=(const ScopedProtectedFolder&) = delete;

private:
    QString m_previous;
};

// Creates every missing folder of path (as "mkdir -p"); ignores every failure. Answers whether
// path exists as a folder afterwards (an existing folder answers true; an existing file false).
bool createPath(const QString& path);

} // namespace platform
