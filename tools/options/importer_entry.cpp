// Starting the importer through its library's exported entry point.
#include "tools/options/importer_entry.h"

#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>

namespace tools::options {

namespace {
QString& overridePath()
{
    static QString path;
    return path;
}
} // namespace

QString importLibraryPath()
{
    if (!overridePath().isEmpty()) return overridePath();
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&importLibraryPath), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() +
               QStringLiteral("/TallexImport");
    return QStringLiteral("TallexImport");
}

void setImportLibraryPath(const QString& path)
{
    overridePath() = path;
}

ImportStart startImporter(const common::LibraryContext& ctx)
{
    QLibrary lib(importLibraryPath());
    if (!lib.load()) return ImportStart::LibraryMissing;
    auto entry = reinterpret_cast<ImportEntry>(lib.resolve(ImportEntryName));
    if (!entry) return ImportStart::EntryMissing;
    // The texts stay alive across the call; utf16() is NUL-terminated.
    const QString app = ctx.appPath, ini = ctx.iniPath, odbc = ctx.odbcName;
    entry(reinterpret_cast<const char16_t*>(app.utf16()), reinterpret_cast<const char16_t*>(ini.utf16()),
          reinterpret_cast<const char16_t*>(odbc.utf16()));
    // The library stays loaded: the importer's windows and statics may outlive the call.
    return ImportStart::Done;
}

} // namespace tools::options
