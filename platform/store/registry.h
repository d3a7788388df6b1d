// Registry values: hive, key path and value name -> a typed value (text or number), kept as one
// INI file per hive under the store root.
#pragma once

#include "platform/store/ini_file.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace platform {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig, PerformanceData, DynData };

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
// "HKEY_CURRENT_CONFIG", "HKEY_PERFORMANCE_DATA", "HKEY_DYN_DATA", spelled exactly so; any
// other name gives nothing.
std::optional<Hive> hiveFromName(const QString& name);
QString hiveName(Hive hive);

// Value types, numbered as the registry numbers them (what a reader hands back as the type).
enum class RegType : int {
    None = 0,
    String = 1,       // REG_SZ
    ExpandString = 2, // REG_EXPAND_SZ
    Binary = 3,       // REG_BINARY
    DWord = 4,        // REG_DWORD
    MultiString = 7,  // REG_MULTI_SZ
    QWord = 11,       // REG_QWORD
};

struct RegValue
{
    RegType type = RegType::None; // None: the value does not exist
    QString text;                 // String, ExpandString
    QStringList strings;          // MultiString
    uint64_t number = 0;          // DWord, QWord
    QByteArray bytes;             // Binary

    bool exists() const { return type != RegType::None; }
    // The value as text: the string itself; a number in decimal; the strings joined by line
    // feeds; binary data as Latin-1 text; "" when missing.
    QString toText() const;
};

// Registry values under <root>/registry/<HIVE>.ini: one section per key path. Key paths are
// backslash separated ("SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\X.exe"); a leading,
// trailing or doubled backslash is ignored and "/" counts as a backslash. Key paths and value
// names are matched without regard to case. The empty value name is the key's default value.
//
// Reads never fail (a missing hive file, key or value reads as a value of type None). Writes
// raise platform::Error (5 for an empty key path, 70/75 when the file cannot be written).
class Registry
{
public:
    static RegValue read(Hive hive, const QString& keyPath, const QString& valueName);
    static bool keyExists(Hive hive, const QString& keyPath); // with values, or created, or a parent
    static QStringList valueNames(Hive hive, const QString& keyPath);
    static QStringList subKeys(Hive hive, const QString& keyPath); // direct children's names

    static void createKey(Hive hive, const QString& keyPath);
    static void writeString(Hive hive, const QString& keyPath, const QString& valueName, const QString& text,
                            RegType type = RegType::String); // String or ExpandString
    static void writeDWord(Hive hive, const QString& keyPath, const QString& valueName, uint32_t number);
    static void writeQWord(Hive hive, const QString& keyPath, const QString& valueName, uint64_t number);
    static void writeMultiString(Hive hive, const QString& keyPath, const QString& valueName,
                                 const QStringList& strings);
    static void writeBinary(Hive hive, const QString& keyPath, const QString& valueName,
                            const QByteArray& bytes);
    static void write(Hive hive, const QString& keyPath, const QString& valueName, const RegValue& value);

    // Answer whether something was deleted. deleteKey removes the key with all its subkeys.
    static bool deleteValue(Hive hive, const QString& keyPath, const QString& valueName);
    static bool deleteKey(Hive hive, const QString& keyPath);

    // The key path in its canonical form ("" when nothing is left).
    static QString normalizeKeyPath(const QString& keyPath);
    static QString filePath(Hive hive);
};

} // namespace platform
