// Data sources in <root>/odbc.ini: one section per name with its driver, data file and attributes.
#include "platform/store/data_sources.h"
#include "platform/core/error.h"
#include "platform/store/store_root.h"

namespace platform {

namespace {

const QString kDriver = QStringLiteral("Driver");
const QString kDbq = QStringLiteral("DBQ");

bool is(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString stripBraces(QString s)
{
    s = s.trimmed();
    if (s.startsWith(QLatin1Char('{')) && s.endsWith(QLatin1Char('}'))) s = s.mid(1, s.size() - 2);
    return s;
}

IniFile sourcesFile()
{
    return IniFile(DataSources::filePath());
}

} // namespace

QString DataSource::attribute(const QString& key) const
{
    for (const auto& kv : attributes)
        if (is(kv.first, key)) return kv.second;
    return {};
}

QString DataSources::filePath()
{
    return storeRoot() + QStringLiteral("/odbc.ini");
}

bool DataSources::isPasswordKey(const QString& key)
{
    const QString k = key.trimmed();
    return is(k, QStringLiteral("PWD")) || k.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

KeyValueList DataSources::parseAttributes(const QString& attributeText)
{
    KeyValueList out;
    QString text = attributeText;
    text.replace(QLatin1Char('\n'), QLatin1Char(';'));
    for (const QString& field : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = field.left(eq).trimmed();
        if (key.isEmpty()) continue;
        QString value = field.mid(eq + 1);
        value.remove(QLatin1Char('\r'));
        out.append({key, value});
    }
    return out;
}

void DataSources::registerSource(const QString& name, const QString& driver, const QString& dataFile,
                                 const KeyValueList& attributes)
{
    const QString section = name.trimmed();
    if (section.isEmpty())
        throw Error(err::InvalidProcedureCall,
                    QStringLiteral("Invalid procedure call or argument: empty data source name"));
    KeyValueList kept;
    for (const auto& kv : attributes) {
        if (isPasswordKey(kv.first) || is(kv.first, kDriver) || is(kv.first, kDbq)) continue;
        kept.append(kv);
    }
    sourcesFile().update([&](IniDocument& doc) {
        // A new registration replaces the old one whole, so no attribute of it lingers.
        doc.removeSection(section);
        doc.addSection(section);
        doc.setValue(section, kDriver, stripBraces(driver));
        doc.setValue(section, kDbq, dataFile);
        for (const auto& kv : kept)
            doc.setValue(section, kv.first, kv.second);
        return true;
    });
}

void DataSources::registerFromAttributeText(const QString& name, const QString& driver,
                                            const QString& attributeText)
{
    const KeyValueList attributes = parseAttributes(attributeText);
    QString theDriver = driver;
    QString dataFile;
    for (const auto& kv : attributes) {
        if (is(kv.first, kDbq))
            dataFile = kv.second.trimmed();
        else if (is(kv.first, kDriver) && theDriver.isEmpty())
            theDriver = kv.second;
    }
    registerSource(name, theDriver, dataFile, attributes);
}

std::optional<DataSource> DataSources::find(const QString& name)
{
    const IniDocument doc = sourcesFile().read();
    for (const auto& s : doc.sections()) {
        if (!is(s.name, name.trimmed())) continue;
        DataSource ds;
        ds.name = s.name;
        for (const auto& kv : s.entries) {
            if (is(kv.first, kDriver))
                ds.driver = kv.second;
            else if (is(kv.first, kDbq))
                ds.dataFile = kv.second;
            else if (!isPasswordKey(kv.first)) // never hand back one written by hand
                ds.attributes.append(kv);
        }
        return ds;
    }
    return std::nullopt;
}

QString DataSources::dataFile(const QString& name)
{
    const auto ds = find(name);
    return ds ? ds->dataFile : QString();
}

QStringList DataSources::names()
{
    return sourcesFile().read().sectionNames();
}

bool DataSources::remove(const QString& name)
{
    if (!find(name)) return false;
    return sourcesFile().update([&](IniDocument& doc) { return doc.removeSection(name.trimmed()); }, true);
}

} // namespace platform
