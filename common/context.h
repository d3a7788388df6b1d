// LibraryContext: the library-wide state that the host's hand-over leaves behind. Each library
// (tools, import, setup, closing) owns one; the common kit works on the one it is given.
#pragma once

#include <QString>
#include <memory>

namespace platform {
class Connection;
}

namespace common {

struct LibraryContext
{
    QString libraryName;                           // "TallexKit", "TallexImport", ...
    std::shared_ptr<platform::Connection> cnn;     // the company data file
    QString appPath;                               // the product folder
    QString iniPath;                               // settings application name, "QUORVEX\TALLEX2"
    QString odbcName;                              // the host's data source name
    QString appTitle;                              // window title
    QString langPath;                              // the translation database's path
    std::shared_ptr<platform::Connection> langCnn; // the translation database
};

} // namespace common
