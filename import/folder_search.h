// The file search of the importer: every folder of the computer's real file systems that holds a
// file matching a name pattern, walked without the window so that it can be stopped and tested.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace import {

// The roots of "every drive": the mounted real file systems that are ready (no proc, sysfs,
// devtmpfs, tmpfs and the like), "/" first, the others by path.
QStringList searchRoots();

// Whether a file name matches the pattern ("*" and "?" wildcards), without regard to case.
bool nameMatches(const QString& pattern, const QString& fileName);

// A found folder as the list shows it: its path without a trailing "/", and "/" for the root.
QString folderEntry(const QString& path);

struct FolderSearch
{
    // Called as each folder is entered (the path as folderEntry gives it); answering true stops
    // the whole search at once: no folder adds further matches and no further root is walked.
    std::function<bool(const QString& folder)> enter;
    // Called once for each matching file, with the folder's entry; the folder's matches come after
    // those of its subfolders.
    std::function<void(const QString& folder)> found;

    struct Outcome
    {
        int folders = 0;      // folders entered
        int unreadable = 0;   // folders that could not be read, skipped without a message
        bool stopped = false; // enter answered true
    };
    // Walks each root in turn without crossing into another mounted file system and without
    // following symbolic links (links to files are no matches either).
    Outcome run(const QStringList& roots, const QString& pattern) const;
};

} // namespace import
