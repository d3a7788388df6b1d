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

namespace {

struct Field
{
    QString key, value;
    bool braced = false; // the value was written in braces and is taken exactly as it stands
};

// Splits "key=value" fields at ';' (or line feeds). A value that starts with '{' runs to the
// matching '}', "}}" inside standing for one '}', so that it may hold ';', '=', braces, line
// breaks and outer blanks; an opening brace never closed is read as a plain value.
QList<Field> splitFields(const QString& text)
{
    QList<Field> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto isBreak = [](QChar c) { return c == u';' || c == u'\n'; };
    while (i < n) {
        // The key: up to the '=' (a field without one, up to the break, is passed over).
        qsizetype j = i;
        while (j < n && text.at(j) != u'=' && !isBreak(text.at(j)))
            ++j;
        if (j >= n || text.at(j) != u'=') {
            i = j + 1;
            continue;
        }
        Field f;
        f.key = text.mid(i, j - i).trimmed();
        qsizetype v = j + 1;
        if (v < n && text.at(v) == u'{') {
            QString value;
            qsizetype k = v + 1;
            bool closed = false;
            while (k < n) {
                if (text.at(k) == u'}') {
                    if (k + 1 < n && text.at(k + 1) == u'}') {
                        value += u'}';
                        k += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += text.at(k++);
            }
            if (closed) {
                // Whatever follows the closing brace up to the next break belongs to no value.
                k += 1;
                while (k < n && !isBreak(text.at(k)))
                    ++k;
                f.value = value;
                f.braced = true;
                if (!f.key.isEmpty()) out.append(f);
                i = k + 1;
                continue;
            }
        }
        qsizetype e = v;
        while (e < n && !isBreak(text.at(e)))
            ++e;
        f.value = text.mid(v, e - v);
        f.value.remove(QLatin1Char('\r'));
        if (!f.key.isEmpty()) out.append(f);
        i = e + 1;
    }
    return out;
}

} // namespace

QString DataSources::attributeValue(const QString& value)
{
    bool plain = !value.startsWith(u' ') && !value.endsWith(u' ');
    for (const QChar c : value)
        if (c == u';' || c == u'=' || c == u'{' || c == u'}' || c == u'\n' || c == u'\r') plain = false;
    if (plain) return value;
    QString out = value;
    out.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return u'{' + out + u'}';
}

KeyValueList DataSources::parseAttributes(const QString& attributeText)
{
    KeyValueList out;
    for (const Field& f : splitFields(attributeText))
        out.append({f.key, f.value});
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
    KeyValueList attributes;
    QString theDriver = driver;
    QString dataFile;
    for (const Field& f : splitFields(attributeText)) {
        attributes.append({f.key, f.value});
        if (is(f.key, kDbq))
            dataFile = f.braced ? f.value : f.value.trimmed(); // a braced path keeps its blanks
        else if (is(f.key, kDriver) && theDriver.isEmpty())
            theDriver = f.value;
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
