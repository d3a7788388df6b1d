// The per-user settings file: reading keys of a file of 200,000 keys (2.7 MB) against reading the
// same number of keys of a file of ten, the first read of the file (parsed whole) against QSettings
// reading it, and a write to the big file against writing the same bytes with QSaveFile.
// A file with one 20 MB value is measured the same way. Prints the time of each path and its
// ratio to the baseline measured in the same run.
#include "platform/store/settings_store.h"
#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int BigKeys = 200000;
constexpr int Lookups = 20000;
constexpr int Runs = 5;

const QString kSmall = QStringLiteral("BENCH\\SMALL");
const QString kBig = QStringLiteral("BENCH\\BIG");
const QString kHuge = QStringLiteral("BENCH\\HUGE");
const QString Recent = QStringLiteral("Recent");

QString keyName(int i)
{
    return QStringLiteral("K") + QString::number(i);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QByteArray keysFile(int keys)
{
    QByteArray text = "[Setting]\nLanguage=A\n\n[Recent]\n";
    for (int i = 0; i < keys; ++i)
        text += "K" + QByteArray::number(i) + "=" + QByteArray::number(i * 7) + "\n";
    return text;
}

// Reads Lookups keys spread over the file's keys; counts the ones found.
int readKeys(const platform::SettingsStore& s, int keys)
{
    int found = 0;
    for (int i = 0; i < Lookups; ++i)
        found += s.value(Recent, keyName(int(qint64(i) * 7919 % keys))).isEmpty() ? 0 : 1;
    return found;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The least that any reader of the file as text does: its bytes read and decoded.
qsizetype decoded(const QString& path)
{
    return QString::fromUtf8(bytesOf(path)).size();
}

// The file touched so that the next read parses it again (a new inode, as another writer leaves it).
void replaceWithItself(const QString& path)
{
    const QByteArray bytes = bytesOf(path);
    QSaveFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.commit();
}

double best(const std::function<void()>& work, const std::function<void()>& before = {})
{
    double ms = 1e300;
    for (int r = 0; r < Runs; ++r) {
        if (before) before();
        ms = std::min(ms, bench::timedMs(work));
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("TALLEX_SETTINGS_ROOT", dir.filePath(QStringLiteral("root")).toLocal8Bit());

    platform::SettingsStore small(kSmall), big(kBig), huge(kHuge);
    writeFile(small.filePath(), keysFile(10));
    writeFile(big.filePath(), keysFile(BigKeys));
    const qint64 bigBytes = QFileInfo(big.filePath()).size();

    // Keys read once the file is parsed: the big file against the small one.
    int foundSmall = 0, foundBig = 0;
    readKeys(small, 10);
    readKeys(big, BigKeys);
    const double lookSmall = best([&] { foundSmall = readKeys(small, 10); });
    const double lookBig = best([&] { foundBig = readKeys(big, BigKeys); });
    if (foundSmall != Lookups || foundBig != Lookups) std::fprintf(stderr, "keys missing\n");

    // The first read of a file not read before: the file read and parsed, against QSettings
    // reading the same file (it parses the whole file at its first read too), each run on a fresh
    // copy so that neither answers from what it kept.
    const double rawRead = best([&] { decoded(big.filePath()); });
    int copy = 0;
    QString fresh;
    const QByteArray bigBytes0 = bytesOf(big.filePath());
    auto freshCopy = [&] {
        fresh = QStringLiteral("BENCH\\COPY%1").arg(++copy);
        writeFile(platform::SettingsStore(fresh).filePath(), bigBytes0);
    };
    QString qsettingsValue, storeValue;
    const double qsettingsRead = best(
        [&] {
            QSettings q(platform::SettingsStore(fresh).filePath(), QSettings::IniFormat);
            qsettingsValue = q.value(Recent + QStringLiteral("/") + keyName(1)).toString();
        },
        freshCopy);
    const double firstRead =
        best([&] { storeValue = platform::SettingsStore(fresh).value(Recent, keyName(1)); }, freshCopy);
    if (qsettingsValue != storeValue || storeValue.isEmpty()) std::fprintf(stderr, "the readers disagree\n");

    // One write to the big file (the whole file written anew and flushed), against the same bytes
    // written through QSaveFile, and the read that follows it.
    int n = 0;
    const QByteArray bigContent = bytesOf(big.filePath());
    const double plainWrite = best([&] {
        QSaveFile f(dir.filePath(QStringLiteral("plain.ini")));
        f.open(QIODevice::WriteOnly);
        f.write(bigContent);
        f.flush();
        ::fsync(f.handle());
        f.commit();
    });
    const double write =
        best([&] { big.setValue(QStringLiteral("Setting"), QStringLiteral("Counter"), ++n); });
    const double readAfterWrite =
        best([&] { big.value(Recent, keyName(2)); },
             [&] { big.setValue(QStringLiteral("Setting"), QStringLiteral("Counter"), ++n); });

    // One value of 20 MB beside a few small ones.
    QByteArray hugeText = "[Setting]\nLanguage=A\nBackUpTo=/tmp/backup/\nHuge=";
    hugeText += QByteArray(20 * 1024 * 1024, 'x');
    hugeText += "\nAutoBackup=1\n";
    writeFile(huge.filePath(), hugeText);
    const double hugeRaw = best([&] { decoded(huge.filePath()); });
    const double hugeFirst = best([&] { huge.value(QStringLiteral("Setting"), QStringLiteral("BackUpTo")); },
                                  [&] { replaceWithItself(huge.filePath()); });
    const double hugeWarm = best([&] {
        for (int i = 0; i < 1000; ++i)
            huge.value(QStringLiteral("Setting"), QStringLiteral("AutoBackup"));
    });
    const double smallWarm = best([&] {
        for (int i = 0; i < 1000; ++i)
            small.value(QStringLiteral("Setting"), QStringLiteral("Language"));
    });

    std::printf("settings file of %d keys (%.1f MB), %d lookups, best of %d runs\n", BigKeys,
                double(bigBytes) / 1e6, Lookups, Runs);
    std::printf("lookups, file of 10 keys          %8.1f ms\n", lookSmall);
    std::printf("lookups, file of %d keys      %8.1f ms   ratio %.2f (aim <= 2.00)\n", BigKeys, lookBig,
                lookBig / lookSmall);
    std::printf("file read and decoded as text     %8.1f ms\n", rawRead);
    std::printf("first read, QSettings             %8.1f ms\n", qsettingsRead);
    std::printf("first read, settings store        %8.1f ms   ratio %.2f (aim <= 1.50, under 1 s)\n",
                firstRead, firstRead / qsettingsRead);
    std::printf("same bytes written by QSaveFile   %8.1f ms\n", plainWrite);
    std::printf("one key written                   %8.1f ms   ratio %.2f (aim <= 5.00)\n", write,
                write / plainWrite);
    std::printf("first read after own write        %8.1f ms   ratio %.2f to a lookup (aim <= 10)\n",
                readAfterWrite, readAfterWrite / (lookBig / Lookups));
    std::printf("20 MB value: read, decoded        %8.1f ms\n", hugeRaw);
    std::printf("20 MB value: first read           %8.1f ms   ratio %.2f (aim <= 2.00)\n", hugeFirst,
                hugeFirst / hugeRaw);
    std::printf("1000 reads, file of 10 keys       %8.1f ms\n", smallWarm);
    std::printf("1000 reads, file with 20 MB value %8.1f ms   ratio %.2f (aim <= 2.00)\n", hugeWarm,
                hugeWarm / smallWarm);
    return 0;
}
