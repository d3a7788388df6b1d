// SettingsStore: per-user settings in INI files under the store root.
#include "platform/store/settings_store.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/store/store_root.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {

// A name made only of blanks, such as " ", counts as empty, so setValue raises the same error for
// it as for "".
void requireName(const QString& name, const char* what)
{
    if (name.trimmed().isEmpty())
        throw Error(err::InvalidProcedureCall,
                    QStringLiteral("Invalid procedure call or argument: empty %1").arg(QLatin1String(what)));
}

} // namespace

QString SettingsStore::filePath() const
{
    // The application name is split into folders under <root>/settings, so "QUORVEX\TALLEX2" gives
    // <root>/settings/QUORVEX/TALLEX2.ini; a name with no non-empty parts gives "".
    return storepath::fileFor(storeRoot() + QStringLiteral("/settings"), m_appName, QStringLiteral(".ini"));
}

QString SettingsStore::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QString path = filePath();
    // An empty path means the application name has no usable parts, so every read answers its
    // default without touching the disk.
    if (path.isEmpty()) return defaultValue;
    // A missing file, section or key all end as an empty optional here, which value_or turns into
    // the default.
    return IniFile(path).read().value(section, key).value_or(defaultValue);
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    const QString path = filePath();
    return !path.isEmpty() && IniFile(path).read().value(section, key).has_value();
}

int SettingsStore::intValue(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = value(section, key);
    // A stored empty or blank text reads like a missing key, so after setValue(..., "") intValue
    // still answers its default.
    if (text.trimmed().isEmpty()) return defaultValue;
    // Halves go to the even neighbour: "2.5" gives 2 and "3.5" gives 4.
    const double v = roundHalfEven(Val(text));
    // Written as a negated >= so that a NaN, for which every comparison is false, also lands on
    // the int minimum; "99999999999" takes the next line and gives 2147483647.
    if (!(v >= std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return int(v);
}

double SettingsStore::doubleValue(const QString& section, const QString& key, double defaultValue) const
{
    const QString text = value(section, key);
    // Unlike intValue there is no rounding or clamping; the number is answered as Val reads it.
    return text.trimmed().isEmpty() ? defaultValue : Val(text);
}

bool SettingsStore::boolValue(const QString& section, const QString& key, bool defaultValue) const
{
    const QString text = value(section, key).trimmed();
    if (text.isEmpty()) return defaultValue;
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    // Any other text is read as a number, so "-1" and "12abc" give true while "abc" and "0" give
    // false.
    return Val(text) != 0;
}

void SettingsStore::setValue(const QString& section, const QString& key, const QString& value)
{
    // The application name is checked first, so an empty one raises the error before filePath,
    // which would be "", is ever used.
    requireName(m_appName, "application name");
    requireName(section, "section");
    requireName(key, "key");
    IniFile(filePath()).update([&](IniDocument& doc) {
        // doc.value gives an optional, so a missing key never equals the new value and is always
        // written, even when that value is "". Returning false tells update there is nothing to
        // write.
        if (doc.value(section, key) == value) return false; // nothing to write
        doc.setValue(section, key, value);
        return true;
    });
}

void SettingsStore::setValue(const QString& section, const QString& key, int value)
{
    setValue(section, key, QString::number(value));
}

void SettingsStore::setValue(const QString& section, const QString& key, double value)
{
    // Fifteen significant digits with 'g', so 0.1 is stored as "0.1" and not as a long binary
    // expansion.
    setValue(section, key, QString::number(value, 'g', 15));
}

void SettingsStore::setValue(const QString& section, const QString& key, bool value)
{
    setValue(section, key, boolText(value));
}

bool SettingsStore::remove(const QString& section, const QString& key)
{
    const QString path = filePath();
    // The cheap read comes first, so a missing file or key answers false without going through
    // update.
    if (path.isEmpty() || !IniFile(path).read().value(section, key)) return false;
    return IniFile(path).update([&](IniDocument& doc) { return doc.removeKey(section, key); }, true);
}

bool SettingsStore::removeSection(const QString& section)
{
    const QString path = filePath();
    // hasSection matches one section name only, so removing "BarCode" leaves "BarCode\3" in place.
    if (path.isEmpty() || !IniFile(path).read().hasSection(section)) return false;
    return IniFile(path).update([&](IniDocument& doc) { return doc.removeSection(section); }, true);
}

KeyValueList SettingsStore::section(const QString& section) const
{
    const QString path = filePath();
    // With no path, an empty list, just as for a missing section.
    return path.isEmpty() ? KeyValueList{} : IniFile(path).read().entries(section);
}

QStringList SettingsStore::sectionNames() const
{
    const QString path = filePath();
    return path.isEmpty() ? QStringList{} : IniFile(path).read().sectionNames();
}

} // namespace platform
