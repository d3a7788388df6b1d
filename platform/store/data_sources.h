// Data sources, the stand-in of ODBC: a name -> a data file and the attributes it was registered
// with, kept per user in <root>/odbc.ini (one section per data source).
#pragma once

#include "platform/store/ini_file.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

struct DataSource
{
    QString name;
    QString driver;          // for example "Microsoft Access Driver (*.mdb)", without braces
    QString dataFile;        // the data file's path (the "DBQ" attribute)
    KeyValueList attributes; // every attribute as registered but the driver, the path and passwords

    // An attribute's value by its name, without regard to case ("" when missing).
    QString attribute(const QString& key) const;
};

// The registered data sources. Names are matched without regard to case. Registering a name
// again replaces its previous registration whole. No password is ever stored: attributes named
// "PWD", or whose name holds "password", are dropped whatever the caller passes.
//
// Reads never fail; writes raise platform::Error (5 for an empty name, 70/75 when the file cannot
// be written).
class DataSources
{
public:
    static void registerSource(const QString& name, const QString& driver, const QString& dataFile,
                               const KeyValueList& attributes = {});
    // Registers from a classic attribute text: "key=value" fields joined by ";" (or line feeds;
    // a field without "=" is ignored). The value is everything after the first "=", kept as it
    // stands ("Extended Properties= DSN=X" keeps " DSN=X"); keys lose their outer blanks. A value
    // in braces ("DBQ={/a;b/c.MDB}", "}}" for a '}' inside) is read whole, without its braces,
    // whatever it holds. "DBQ" gives the data file (outer blanks dropped unless braced) and
    // "Driver" the driver unless one is passed.
    static void registerFromAttributeText(const QString& name, const QString& driver,
                                          const QString& attributeText);

    static std::optional<DataSource> find(const QString& name);
    // The data file of a data source; "" when it is not registered.
    static QString dataFile(const QString& name);
    static QStringList names();
    static bool remove(const QString& name);

    // A value as it goes into an attribute text: as it stands when it holds nothing the reading
    // would split or trim (';', '=', braces, line breaks, outer blanks), else in braces with each
    // '}' doubled. parseAttributes gives back the value whole.
    static QString attributeValue(const QString& value);
    // Splits a classic attribute text as registerFromAttributeText does (passwords not yet dropped).
    static KeyValueList parseAttributes(const QString& attributeText);
    static bool isPasswordKey(const QString& key);
    static QString filePath();
};

} // namespace platform
