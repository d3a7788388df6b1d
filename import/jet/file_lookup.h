// Finding the older editions' files by name without regard to case. Their names were written on a
// file system that ignores case ("TALLEX001.MDB", "Oxvant.mdb"); here every path opened keeps the
// name as it is on disk.
#pragma once

#include <QString>
#include <QStringList>

namespace import::jet {

// folder, "/" unless it ends with one, and name. Backslashes in folder become "/".
QString joinPath(const QString& folder, const QString& name);
// The path of the regular file in folder whose name equals name without regard to case, with the
// name on disk (an exact match first); "" when there is none.
QString findFileNoCase(const QString& folder, const QString& name);
// The stock edition's data file in folder: the file found as "TALLEX001.MDB" in any case, else
// the path it would have.
QString stockFileIn(const QString& folder);
// The regular files of folder whose names end in ".mdb" in any case, names only, in name order
// without regard to case.
QStringList mdbFilesIn(const QString& folder);
// The accounting edition's files that are no year file: "OXVANT.MDB", "PLUXEN1.MDB",
// "DUVRIK0.MDB", "DUVRIK1.MDB", compared in capitals (the folder part of a path is ignored).
bool isRefusedYearFile(const QString& fileName);
// The accounting edition's general file in folder, in any case; "" when missing.
QString generalFileIn(const QString& folder);

} // namespace import::jet
