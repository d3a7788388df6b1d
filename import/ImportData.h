// ImportData: the import library's public class. StartUpdate fixes the library's module values for
// the call, opens the translation database and a connection of its own to the company data file,
// shows the source chooser and returns when it has been closed, its connection closed again.
#pragma once

#include <QString>

namespace import {

// The product's full name, the title of the library's message boxes (translated).
inline const QString ProductFullName = QStringLiteral("نظام Tallex للمخزون والمحاسبة");

// The critical message when the company data file cannot be opened: its translated heading is
// followed directly by the error number, a line feed and the description.
inline const QString OpenFailureHeading = QStringLiteral("حدث الخطأ التالي:");

class ImportData
{
public:
    // The product folder (file names are appended to it), the settings name, and the data source
    // of the company data file (its name, or "DSN=<name>"). Every failure is reported to the user in
    // a message box; the answer tells a caller that keeps a log whether the chooser was shown (false:
    // the translation database or the company data file could not be opened). A run-time error
    // raised inside the chooser or an importer window that reaches here still closes the connection
    // before it goes on.
    bool StartUpdate(const QString& AppPath, const QString& INI_Path, const QString& vODBC);
};

// The data file of a data source given as its name or as "DSN=<name>[;...]"; "" when the text
// names none or the data source is not registered.
QString dataFileOfSource(const QString& vODBC);

} // namespace import

// The entry point that the options dialog resolves after loading this library: creates an
// ImportData, runs StartUpdate with the three NUL-terminated UTF-16 texts and releases it. No
// failure leaves it.
extern "C" __attribute__((visibility("default"))) void
tallexImportStartUpdate(const char16_t* AppPath, const char16_t* INI_Path, const char16_t* vODBC);
