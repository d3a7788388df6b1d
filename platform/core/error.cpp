// platform::Error and the classic descriptions.
#include "platform/core/error.h"

#include <cerrno>
#include <cstring>

namespace platform {

// Error's constructor falls back to this text when it is given no description. Numbers not listed
// here, err::DataEngine among them, get the empty text.
QString standardDescription(int number)
{
    switch (number) {
    case err::InvalidProcedureCall:
        return QStringLiteral("Invalid procedure call or argument");
    case err::Overflow:
        return QStringLiteral("Overflow");
    case err::SubscriptOutOfRange:
        return QStringLiteral("Subscript out of range");
    case err::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case err::FileNotFound:
        return QStringLiteral("File not found");
    case err::FileAlreadyOpen:
        return QStringLiteral("File already open");
    case err::FileExists:
        return QStringLiteral("File already exists");
    case err::PermissionDenied:
        return QStringLiteral("Permission denied");
    case err::PathFileAccess:
        return QStringLiteral("Path/File access error");
    case err::PathNotFound:
        return QStringLiteral("Path not found");
    case err::InvalidUseOfNull:
        return QStringLiteral("Invalid use of Null");
    case err::ObjectRequired:
        return QStringLiteral("Object required");
    case err::NotSetAtDesignTime:
        return QStringLiteral("Property can't be set at design time");
    case err::NotReadAtRunTime:
        return QStringLiteral("Property can't be read at run time");
    case err::NoCurrentRecord:
        return QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                              "Requested operation requires a current record.");
    case err::ItemNotFound:
        return QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                              "name or ordinal.");
    default:
        return {};
    }
}

void raiseSystemError(int e, const QString& what)
{
    // A missing path component, or a component that is not a directory, raises 76 with the path in
    // the text.
    if (e == ENOENT || e == ENOTDIR)
        throw Error(err::PathNotFound, QStringLiteral("Path not found: %1").arg(what));
    // Refused access, a read-only file system included, raises 70.
    if (e == EACCES || e == EPERM || e == EROFS)
        throw Error(err::PermissionDenied, QStringLiteral("Permission denied: %1").arg(what));
    // Any other errno raises 75, with the system's own message after the path, decoded from the
    // local 8-bit encoding.
    throw Error(err::PathFileAccess, QStringLiteral("Path/File access error: %1 (%2)")
                                         .arg(what, QString::fromLocal8Bit(std::strerror(e))));
}

Error::Error(int number, QString description, QString source)
    : m_number(number),
      m_description(description.isEmpty() ? standardDescription(number) : std::move(description)),
      m_source(std::move(source))
{
    // what() must return a pointer that stays valid after the call, so the "number: description"
    // text is built once here and kept in m_what for the object's life.
    m_what = (QString::number(m_number) + QStringLiteral(": ") + m_description).toStdString();
}

// Error 55 with the path in the description; the path is also kept on its own for callers that
// word their own message.
FileInUseError::FileInUseError(const QString& path, QString source)
    : Error(err::FileAlreadyOpen, QStringLiteral("File already in use: %1").arg(path), std::move(source)),
      m_path(path)
{
}

} // namespace platform
