// platform::Error: the run-time error that a failing step raises, with the classic error numbers.
#pragma once

#include <QString>
#include <exception>
#include <string>

namespace platform {

// Error numbers that callers test for; the descriptions follow the classic run-time wording.
namespace err {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int SubscriptOutOfRange = 9;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyOpen = 55;
constexpr int FileExists = 58;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidUseOfNull = 94;
constexpr int ObjectRequired = 424;
constexpr int NotSetAtDesignTime = 387; // property can't be set at design time
constexpr int NotReadAtRunTime = 393;
constexpr int NoCurrentRecord = 3021;   // BOF or EOF is True, or the current record was deleted
constexpr int ItemNotFound = 3265;      // item not found in the collection (field name)
constexpr int DataEngine = -2147467259; // the data engine's own failure (message carried along)
} // namespace err

// Raises the classic error for a failed system call: 76 for a missing path, 70 for refused
// access, 75 for anything else (the system's text carried along).
[[noreturn]] void raiseSystemError(int errnoValue, const QString& what);

// Classic description for a number, "" when the number has none of its own.
QString standardDescription(int number);

class Error : public std::exception
{
public:
    Error(int number, QString description = {}, QString source = {});

    int number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const QString& source() const noexcept { return m_source; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_number;
    QString m_description;
    QString m_source;
    std::string m_what;
};

// err::FileAlreadyOpen for a file that another connection or program holds ("File already in use:
// <path>"), with the path kept apart so that a window can put its own sentence before it.
class FileInUseError : public Error
{
public:
    explicit FileInUseError(const QString& path, QString source = {});
    const QString& path() const noexcept { return m_path; }

private:
    QString m_path;
};

} // namespace platform
