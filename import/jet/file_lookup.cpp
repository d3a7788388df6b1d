/*
 * Builds paths inside an older edition's folder and finds its files by name without regard to
 * case. findFileNoCase tries the exact path first and lists the folder only when that misses; the
 * stock-file and general-file lookups build on it and on joinPath. Every folder is given forward
 * slashes in place of backslashes before it is used.
 */
#include "import/jet/file_lookup.h"

#include <QDir>
#include <QFileInfo>

namespace import::jet {

QString joinPath(const QString& folder, const QString& name)
{
    QString f = folder;
    // Backslashes become slashes before the trailing-slash test, so "C:\data\" gives "C:/data/"
    // plus the name, with no doubled separator. An empty folder gives the bare name.
    f.replace(u'\\', u'/');
    if (f.isEmpty()) return name;
    if (!f.endsWith(u'/')) f += u'/';
    return f + name;
}

QString findFileNoCase(const QString& folder, const QString& name)
{
    const QString exact = joinPath(folder, name);
    // The exact spelling wins when it exists; otherwise the first case-blind match in name order
    // is returned.
    if (QFileInfo(exact).isFile()) return exact;
    QDir dir(QString(folder).replace(u'\\', u'/'));
    if (!dir.exists()) return {};
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return joinPath(folder, e);
    return {};
}

QString stockFileIn(const QString& folder)
{
    const QString found = findFileNoCase(folder, QStringLiteral("TALLEX001.MDB"));
    // When nothing matches, the path is still returned so that the caller can look it up again and
    // report it missing.
    return found.isEmpty() ? joinPath(folder, QStringLiteral("TALLEX001.MDB")) : found;
}

QStringList mdbFilesIn(const QString& folder)
{
    QDir dir(QString(folder).replace(u'\\', u'/'));
    QStringList out;
    for (const QString& e : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (e.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) out << e;
    // QDir::Name alone sorts with regard to case, so the list is sorted again: "b.mdb" then
    // "C.MDB", not "C.MDB" first.
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

bool isRefusedYearFile(const QString& fileName)
{
    QString name = fileName;
    name.replace(u'\\', u'/');
    // Only the last path component counts, so "c:\x\oxvant.mdb" becomes "OXVANT.MDB" and is
    // refused.
    name = name.mid(name.lastIndexOf(u'/') + 1).toUpper();
    return name == QLatin1String("OXVANT.MDB") || name == QLatin1String("PLUXEN1.MDB") ||
           name == QLatin1String("DUVRIK0.MDB") || name == QLatin1String("DUVRIK1.MDB");
}

QString generalFileIn(const QString& folder)
{
    return findFileNoCase(folder, QStringLiteral("OXVANT.MDB"));
}

} // namespace import::jet
