// IniDocument and IniFile: the INI text files under the store root that keep settings, registry
// values and data sources, read without locks and changed under a lock file with atomic replace.
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

// An ordered key/value list, as a whole section reads back.
using KeyValueList = QList<QPair<QString, QString>>;

// One INI file in memory. Section and key names are matched without regard to case (as the
// registry matched them) and keep the spelling of their first writer; order is kept. Sections and
// keys are found through an index kept with the lists, so a file of hundreds of thousands of keys
// parses in linear time and answers each lookup at once; copies share lists and index until one of
// them changes.
//
// On disk: UTF-8, "[Section]" lines and "key=value" lines. Any character is allowed in names and
// values; "%", control characters, and the few characters that would break a line's meaning
// ("=" and leading "[", ";", "#" in keys, "]" in section names, blanks at either end of a name or
// value) are written as %XX, so a hand-edited "key = value" line reads as "key" and "value". Only
// ASCII blanks are trimmed when reading: other spaces (no-break, em, ideographic...) are kept as
// written.
class IniDocument
{
public:
    struct Section
    {
        QString name;
        KeyValueList entries;
    };

    static IniDocument parse(const QByteArray& text);
    QByteArray serialize() const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    // Adds the section and the key when missing; keeps their place and spelling otherwise.
    void setValue(const QString& section, const QString& key, const QString& value);
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section);
    // Creates an empty section when missing (a registry key without values).
    void addSection(const QString& section);

    bool hasSection(const QString& section) const;
    KeyValueList entries(const QString& section) const; // empty when the section is missing
    QStringList sectionNames() const;
    const QList<Section>& sections() const { return m_sections; }
    // Removes every section for which `drop` answers true; answers how many went.
    qsizetype removeSectionsIf(const std::function<bool(const Section&)>& drop);
    bool isEmpty() const { return m_sections.isEmpty(); }

private:
    // Position of a section in m_sections, of a key in its section's entries; -1 when missing.
    qsizetype sectionAt(const QString& section) const;
    qsizetype keyAt(qsizetype sectionPos, const QString& key) const;
    qsizetype appendSection(const QString& name);
    void reindexSections();
    void reindexKeys(qsizetype sectionPos);

    QList<Section> m_sections;
    // Names folded to one case -> positions. m_keyIndex runs parallel to m_sections.
    QHash<QString, qsizetype> m_sectionIndex;
    QList<QHash<QString, qsizetype>> m_keyIndex;
};

// One INI file on disk. Reads see either the old or the new file, never half of one (writes
// replace the file atomically, after fsync). Every change takes the lock on "<file>.lock" (one
// that the system drops when its holder dies, so a killed writer never blocks the next), reads
// the file afresh and applies itself to what is on disk then, so two processes changing different
// keys keep each other's values. Temporary files that killed writers left ("<file>.~tmp...") are
// removed by the next change.
class IniFile
{
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }

    // The file's content; an empty document when the file is missing or unreadable.
    IniDocument read() const;

    // Applies change to the current content under the lock. When change answers true the file
    // is written (created with its folders when missing; removed when the document became
    // empty and removeWhenEmpty is set). Raises platform::Error (70 when the lock cannot be
    // taken, 75 when the file cannot be written). Answers what change answered.
    bool update(const std::function<bool(IniDocument&)>& change, bool removeWhenEmpty = false) const;

private:
    QString m_path;
};

} // namespace platform
