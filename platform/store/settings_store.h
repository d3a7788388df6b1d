// SettingsStore: the per-user application settings (application name, section, key -> text),
// kept as one INI file per application name under the store root.
#pragma once

#include "platform/store/ini_file.h"
#include <QString>

namespace platform {

// The classic per-user settings. An application name such as "QUORVEX\TALLEX2" names one file:
// <root>/settings/QUORVEX/TALLEX2.ini (each backslash a folder; names made safe, so no name can
// reach outside the root). Sections are sections of that file and may hold backslashes
// ("BarCode\3" is one section). Application names, sections and keys are matched without regard
// to case. Values are text; the typed getters read that text.
//
// Reads never fail: a missing file, section or key gives the default. Writes raise
// platform::Error: 5 for an empty application name, section or key, 70/75 when the file cannot
// be written. Each write reaches the disk before it returns (atomic replace after fsync).
class SettingsStore
{
public:
    explicit SettingsStore(QString appName) : m_appName(std::move(appName)) {}
    const QString& appName() const { return m_appName; }

    // The text stored under section/key, or defaultValue when it is missing.
    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    bool contains(const QString& section, const QString& key) const;

    // Typed readers: a missing key or an empty text gives the default. Numbers are read as Val
    // reads them ("." decimal point, leading number only, no number gives 0); intValue rounds
    // half to even and keeps within the int range. boolValue: "True"/"False" in any case, else a
    // number that is not 0.
    int intValue(const QString& section, const QString& key, int defaultValue = 0) const;
    double doubleValue(const QString& section, const QString& key, double defaultValue = 0) const;
    bool boolValue(const QString& section, const QString& key, bool defaultValue = false) const;

    void setValue(const QString& section, const QString& key, const QString& value);
    void setValue(const QString& section, const QString& key, const char* value)
    {
        setValue(section, key, QString::fromUtf8(value));
    }
    // Numbers are stored as their shortest text with "." as decimal point; Yes/No as
    // "True"/"False" (the classic text of a Boolean).
    void setValue(const QString& section, const QString& key, int value);
    void setValue(const QString& section, const QString& key, double value);
    void setValue(const QString& section, const QString& key, bool value);

    // Delete one key / one whole section (only that section: "BarCode" leaves "BarCode\3"
    // alone). Answer whether something was deleted; a missing one is no error.
    bool remove(const QString& section, const QString& key);
    bool removeSection(const QString& section);

    // Every key and value of a section, in the order they were first written; empty when the
    // section is missing.
    KeyValueList section(const QString& section) const;
    QStringList sectionNames() const;

    // The file that holds this application name's settings ("" for an empty name).
    QString filePath() const;

    // Classic-style one-call forms.
    static QString get(const QString& appName, const QString& section, const QString& key,
                       const QString& defaultValue = {})
    {
        return SettingsStore(appName).value(section, key, defaultValue);
    }
    static void save(const QString& appName, const QString& section, const QString& key, const QString& value)
    {
        SettingsStore(appName).setValue(section, key, value);
    }

private:
    QString m_appName;
};

} // namespace platform
