// Registry values kept in one INI file per hive: a section per key path, a typed text per value.
#include "platform/store/registry.h"
#include "platform/core/error.h"
#include "platform/store/store_root.h"

namespace platform {

namespace {

// Pairs a hive with the exact spelling used both as its public name and as the base name of its
// INI file in filePath.
struct HiveName
{
    Hive hive;
    const char* name;
};

// Scanned front to back by hiveFromName and hiveName; the name match is case-sensitive, so
// "hkey_users" finds nothing.
constexpr HiveName kHives[] = {
    {Hive::ClassesRoot, "HKEY_CLASSES_ROOT"},
    {Hive::CurrentConfig, "HKEY_CURRENT_CONFIG"},
    {Hive::CurrentUser, "HKEY_CURRENT_USER"},
    {Hive::DynData, "HKEY_DYN_DATA"},
    {Hive::LocalMachine, "HKEY_LOCAL_MACHINE"},
    {Hive::PerformanceData, "HKEY_PERFORMANCE_DATA"},
    {Hive::Users, "HKEY_USERS"},
};

// Stored form of a value: "<kind>:<data>", the kinds named as a registry export names them.
QString encodeValue(const RegValue& v)
{
    // DWord keeps only the low 32 bits and QWord pads to 16 digits, so 255 stores as
    // "dword:000000ff" or "qword:00000000000000ff"; a multi-string is joined with NUL characters,
    // and binary becomes comma-separated hex pairs such as "hex:01,ab,ff".
    switch (v.type) {
    case RegType::String:
        return QStringLiteral("sz:") + v.text;
    case RegType::ExpandString:
        return QStringLiteral("expand_sz:") + v.text;
    case RegType::DWord:
        return QStringLiteral("dword:") +
               QString::number(uint32_t(v.number), 16).rightJustified(8, QLatin1Char('0'));
    case RegType::QWord:
        return QStringLiteral("qword:") +
               QString::number(qulonglong(v.number), 16).rightJustified(16, QLatin1Char('0'));
    case RegType::MultiString:
        return QStringLiteral("multi_sz:") + v.strings.join(QChar(0));
    case RegType::Binary:
        return QStringLiteral("hex:") + QString::fromLatin1(v.bytes.toHex(','));
    case RegType::None:
        break;
    }
    // A None value has no stored form, so writing one raises the same error as an empty key path,
    // before any file is touched.
    throw Error(err::InvalidProcedureCall,
                QStringLiteral("Invalid procedure call or argument: no value type"));
}

RegValue decodeValue(const QString& stored)
{
    RegValue v;
    // Only the first colon splits kind from data, so the data may itself hold colons.
    const qsizetype colon = stored.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        v.type = RegType::String; // a hand-written plain value reads as text
        v.text = stored;
        return v;
    }
    // Kind is compared in lower case, so "DWORD:ff" reads like "dword:ff".
    const QString kind = stored.left(colon).toLower();
    const QString data = stored.mid(colon + 1);
    bool ok = true;
    if (kind == QLatin1String("sz")) {
        v.type = RegType::String;
        v.text = data;
    } else if (kind == QLatin1String("expand_sz")) {
        v.type = RegType::ExpandString;
        v.text = data;
    } else if (kind == QLatin1String("dword")) {
        v.type = RegType::DWord;
        // Parsed as base 16 after trimming blanks; non-hex text or more than 32 bits clears ok.
        v.number = data.trimmed().toUInt(&ok, 16);
    } else if (kind == QLatin1String("qword")) {
        v.type = RegType::QWord;
        v.number = data.trimmed().toULongLong(&ok, 16);
    } else if (kind == QLatin1String("multi_sz")) {
        v.type = RegType::MultiString;
        // Empty data means no strings at all, since split would otherwise give one empty string.
        v.strings = data.isEmpty() ? QStringList{} : data.split(QChar(0));
    } else if (kind == QLatin1String("hex")) {
        v.type = RegType::Binary;
        v.bytes = QByteArray::fromHex(data.toLatin1());
    } else {
        v.type = RegType::String;
        v.text = stored;
    }
    if (!ok) return RegValue{}; // a damaged number is no value rather than a wrong one
    return v;
}

// True only for strict descendants of key, in normalized form: with key "Software\A",
// "SOFTWARE\a\B" is under it, while "Software\AB" (no backslash at position 10) and "Software\A"
// itself are not. The empty key, the hive root, has every non-empty section under it.
bool isUnder(const QString& section, const QString& key)
{
    if (key.isEmpty()) return !section.isEmpty();
    return section.size() > key.size() && section.at(key.size()) == QLatin1Char('\\') &&
           section.startsWith(key, Qt::CaseInsensitive);
}

IniFile hiveFile(Hive hive)
{
    return IniFile(Registry::filePath(hive));
}

// Writes need a real key: a path that normalizes to nothing, such as "\", names the hive root and
// is refused.
QString requireKey(const QString& keyPath)
{
    const QString key = Registry::normalizeKeyPath(keyPath);
    if (key.isEmpty())
        throw Error(err::InvalidProcedureCall,
                    QStringLiteral("Invalid procedure call or argument: empty key path"));
    return key;
}

} // namespace

std::optional<Hive> hiveFromName(const QString& name)
{
    for (const HiveName& h : kHives)
        if (name == QLatin1String(h.name)) return h.hive;
    return std::nullopt;
}

QString hiveName(Hive hive)
{
    for (const HiveName& h : kHives)
        if (h.hive == hive) return QLatin1String(h.name);
    return {};
}

QString RegValue::toText() const
{
    switch (type) {
    case RegType::String:
    case RegType::ExpandString:
        return text;
    case RegType::DWord:
    case RegType::QWord:
        // Both number kinds print in decimal, so 255 reads as "255".
        return QString::number(qulonglong(number));
    case RegType::MultiString:
        return strings.join(QLatin1Char('\n'));
    case RegType::Binary:
        // Each byte becomes the character of the same code.
        return QString::fromLatin1(bytes);
    case RegType::None:
        break;
    }
    return {};
}

QString Registry::normalizeKeyPath(const QString& keyPath)
{
    // The parts from splitName are rejoined with single backslashes; section lookup and isUnder
    // compare against this form.
    return storepath::splitName(keyPath).join(QLatin1Char('\\'));
}

QString Registry::filePath(Hive hive)
{
    // For example <root>/registry/HKEY_CURRENT_USER.ini.
    return storeRoot() + QStringLiteral("/registry/") + hiveName(hive) + QStringLiteral(".ini");
}

RegValue Registry::read(Hive hive, const QString& keyPath, const QString& valueName)
{
    // Reads the whole hive file afresh, without the lock, on every call.
    const auto stored = hiveFile(hive).read().value(normalizeKeyPath(keyPath), valueName);
    return stored ? decodeValue(*stored) : RegValue{};
}

bool Registry::keyExists(Hive hive, const QString& keyPath)
{
    const QString key = normalizeKeyPath(keyPath);
    const IniDocument doc = hiveFile(hive).read();
    // The hive root always exists, even with no file; a key also exists when some deeper key
    // implies it.
    if (key.isEmpty() || doc.hasSection(key)) return true;
    for (const auto& s : doc.sections())
        if (isUnder(s.name, key)) return true;
    return false;
}

QStringList Registry::valueNames(Hive hive, const QString& keyPath)
{
    QStringList names;
    for (const auto& kv : hiveFile(hive).read().entries(normalizeKeyPath(keyPath)))
        names << kv.first;
    return names;
}

QStringList Registry::subKeys(Hive hive, const QString& keyPath)
{
    const QString key = normalizeKeyPath(keyPath);
    QStringList children;
    const IniDocument doc = hiveFile(hive).read();
    for (const auto& s : doc.sections()) {
        if (!isUnder(s.name, key)) continue;
        // For the root the whole section name is the rest; otherwise the key and its backslash are
        // cut off.
        const QString rest = key.isEmpty() ? s.name : s.name.mid(key.size() + 1);
        const QString child = rest.section(QLatin1Char('\\'), 0, 0);
        bool seen = false;
        // Keeps the first spelling met, in section order: under "A", sections "A\B\C", "a\b",
        // "A\D" give ["B", "D"].
        for (const QString& c : children)
            seen = seen || c.compare(child, Qt::CaseInsensitive) == 0;
        if (!seen) children << child;
    }
    return children;
}

void Registry::createKey(Hive hive, const QString& keyPath)
{
    const QString key = requireKey(keyPath);
    // The unlocked check skips the lock and rewrite when the key is already there; should another
    // process create it in between, addSection keeps the existing section.
    if (keyExists(hive, key)) return;
    hiveFile(hive).update([&](IniDocument& doc) {
        doc.addSection(key);
        return true;
    });
}

void Registry::write(Hive hive, const QString& keyPath, const QString& valueName, const RegValue& value)
{
    const QString key = requireKey(keyPath);
    // Encoded before the lock is taken, so a None value fails without touching the file.
    const QString stored = encodeValue(value);
    hiveFile(hive).update([&](IniDocument& doc) {
        // Compared against the content read under the lock; an equal stored text answers false,
        // and the file is not rewritten.
        if (doc.value(key, valueName) == stored) return false;
        doc.setValue(key, valueName, stored);
        return true;
    });
}

void Registry::writeString(Hive hive, const QString& keyPath, const QString& valueName, const QString& text,
                           RegType type)
{
    RegValue v;
    // Any type other than ExpandString is stored as String.
    v.type = type == RegType::ExpandString ? RegType::ExpandString : RegType::String;
    v.text = text;
    write(hive, keyPath, valueName, v);
}

void Registry::writeDWord(Hive hive, const QString& keyPath, const QString& valueName, uint32_t number)
{
    RegValue v;
    v.type = RegType::DWord;
    v.number = number;
    write(hive, keyPath, valueName, v);
}

void Registry::writeQWord(Hive hive, const QString& keyPath, const QString& valueName, uint64_t number)
{
    RegValue v;
    v.type = RegType::QWord;
    v.number = number;
    write(hive, keyPath, valueName, v);
}

void Registry::writeMultiString(Hive hive, const QString& keyPath, const QString& valueName,
                                const QStringList& strings)
{
    RegValue v;
    v.type = RegType::MultiString;
    v.strings = strings;
    write(hive, keyPath, valueName, v);
}

void Registry::writeBinary(Hive hive, const QString& keyPath, const QString& valueName,
                           const QByteArray& bytes)
{
    RegValue v;
    v.type = RegType::Binary;
    v.bytes = bytes;
    write(hive, keyPath, valueName, v);
}

bool Registry::deleteValue(Hive hive, const QString& keyPath, const QString& valueName)
{
    const QString key = normalizeKeyPath(keyPath);
    // The unlocked read spares the lock when the value is absent; removeKey decides again under
    // the lock, and an emptied document removes the hive file.
    if (!hiveFile(hive).read().value(key, valueName)) return false;
    return hiveFile(hive).update([&](IniDocument& doc) { return doc.removeKey(key, valueName); }, true);
}

bool Registry::deleteKey(Hive hive, const QString& keyPath)
{
    const QString key = requireKey(keyPath);
    // keyExists is also true when only deeper keys exist; the update then drops the key and every
    // descendant, and answers true only if a section went.
    if (!keyExists(hive, key)) return false;
    return hiveFile(hive).update(
        [&](IniDocument& doc) {
            return doc.removeSectionsIf([&](const IniDocument::Section& s) {
                       return s.name.compare(key, Qt::CaseInsensitive) == 0 || isUnder(s.name, key);
                   }) > 0;
        },
        true);
}

} // namespace platform
