// The store root folder and the mapping of backslash separated names to safe file paths.
#include "platform/store/store_root.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace platform {

QString storeRoot()
{
    const QString root = qEnvironmentVariable("TALLEX_SETTINGS_ROOT");
    if (!root.isEmpty()) return QDir::cleanPath(root);
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.isEmpty() && QDir::isAbsolutePath(config))
        return QDir::cleanPath(config + QStringLiteral("/tallex"));
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config/tallex"));
}

namespace storepath {

QStringList splitName(const QString& name)
{
    QStringList parts;
    QString current;
    auto flush = [&] {
        const QString t = current.trimmed();
        if (!t.isEmpty()) parts << t;
        current.clear();
    };
    for (QChar c : name) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('/'))
            flush();
        else
            current += c;
    }
    flush();
    return parts;
}

QString encodePart(const QString& part)
{
    QString out;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char16_t c = part.at(i).unicode();
        const bool escape = c == u'%' || c == u'/' || c < 0x20 || c == 0x7f || (i == 0 && c == u'.');
        if (escape)
            out += QLatin1Char('%') + QString::number(c, 16).rightJustified(2, QLatin1Char('0')).toUpper();
        else
            out += QChar(c);
    }
    // File names are limited to 255 bytes; keep long names distinct by a hash of the whole.
    if (out.toUtf8().size() > 200) {
        const QByteArray hash =
            QCryptographicHash::hash(part.toLower().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        QString cut = out.left(60);
        while (cut.toUtf8().size() > 180)
            cut.chop(1);
        out = cut + QLatin1Char('~') + QString::fromLatin1(hash);
    }
    return out;
}

namespace {

// The entry of folder named name, found without regard to case when the exact name is missing;
// name itself when nothing matches.
QString resolve(const QString& folder, const QString& name)
{
    const QString exact = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact)) return exact;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return folder + QLatin1Char('/') + e;
    return exact;
}

} // namespace

QString fileFor(const QString& folder, const QString& name, const QString& suffix)
{
    const QStringList parts = splitName(name);
    if (parts.isEmpty()) return {};
    QString path = folder;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        path = resolve(path, encodePart(parts[i]) + (last ? suffix : QString()));
    }
    return path;
}

} // namespace storepath

} // namespace platform
