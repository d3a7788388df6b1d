// A stand-in for the import library: exports the importer's entry point and appends the three
// texts it receives, one a line, to the file named by TALLEX_IMPORT_PROBE_LOG.
#include <QFile>
#include <QString>

extern "C" __attribute__((visibility("default"))) void
tallexImportStartUpdate(const char16_t* appPath, const char16_t* iniPath, const char16_t* odbc)
{
    QFile log(qEnvironmentVariable("TALLEX_IMPORT_PROBE_LOG"));
    if (!log.open(QIODevice::Append)) return;
    for (const char16_t* text : {appPath, iniPath, odbc})
        log.write(QString::fromUtf16(text).toUtf8() + '\n');
}
