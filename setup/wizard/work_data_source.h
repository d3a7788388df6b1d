// The work data source of the wizard: its registration on one data file at a time and the
// connections opened through it.
#pragma once

#include <QString>
#include <memory>

namespace platform {
class Connection;
}

namespace setup {

// The data source through which the wizard reaches the files it builds or reads.
inline const QString WorkDataSourceName = QStringLiteral("TALLEX2-LCK");
inline const QString AccessDriver = QStringLiteral("Microsoft Access Driver (*.mdb)");

// The registration's twelve attribute fields joined by ";".
QString workAttributeText(const QString& DSNname, const QString& vPath, bool vExclusive);

// Registers DSNname on the data file vPath, replacing its previous registration. No password is
// registered. When the registration fails, its error is shown ("Error number: ", the number, a
// carriage return and the description) and False is answered.
bool RegisterDatabase(const QString& DSNname, const QString& vPath, bool vExclusive);

// Opens a connection through a registered data source. The file is never created. When the
// registration asks for exclusive use, the file is taken exclusively against every other
// connection (error 55 when another holds it) and the lock lives as long as the connection.
// With expectedFile given, a registration that names another file raises error 5 instead of
// opening it, so that a failed registration cannot send the caller's writes to another file.
std::shared_ptr<platform::Connection> openThroughDataSource(const QString& DSNname,
                                                            const QString& expectedFile = {});

} // namespace setup
