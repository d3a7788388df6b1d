// Shared helpers of the Jet reader tests: the genuine test files, the reader program, digests.
#pragma once

#include "import/jet/jet_conversion.h"
#include "platform/data/connection.h"
#include "testkit/testkit.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>

namespace jettest {

// A genuine Jet file of the shared test data ("<ancestor>/shared/testdata/jet/<name>"), "" when
// this checkout has none.
inline QString genuineFile(const QString& name)
{
    QDir dir(testkit::sourceDir());
    for (int up = 0; up < 4; ++up) {
        const QString p = dir.filePath(QStringLiteral("shared/testdata/jet/") + name);
        if (QFileInfo(p).isFile()) return QFileInfo(p).absoluteFilePath();
        if (!dir.cdUp()) break;
    }
    return {};
}

#define JET_GENUINE_OR_SKIP(var, name)                                                                       \
    const QString var = jettest::genuineFile(QStringLiteral(name));                                          \
    if (var.isEmpty()) GTEST_SKIP() << "the shared Jet test file " name " is missing from this checkout"

inline QString reader()
{
    return testkit::outDir() + QStringLiteral("/TallexJetReader");
}

inline import::jet::JetConversion::Options options(const QString& codePage = QStringLiteral("CP1256"),
                                                   int idleTimeoutMs = 10000)
{
    import::jet::JetConversion::Options o;
    o.program = reader();
    o.codePage = codePage;
    o.idleTimeoutMs = idleTimeoutMs;
    return o;
}

// Whether the process `pid` has ended and been reaped.
inline bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// An executable shell script `name` in dir running body; "" when it cannot be written.
inline QString writeScript(const testkit::TempDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.file(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A reader that takes the fixtures (SQLite files written as the reader writes its copies) as they are.
inline QString copyReader(const testkit::TempDir& dir)
{
    return writeScript(dir, QStringLiteral("copy-reader"), "cp \"$1\" \"$2\" && echo done\n");
}

inline QByteArray sha256(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// A file's digest and modification time, to show that it was never written.
struct Fingerprint
{
    QByteArray digest;
    qint64 mtimeNs = 0;
    bool operator==(const Fingerprint&) const = default;
};

inline Fingerprint fingerprint(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {sha256(path), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

inline std::shared_ptr<platform::Connection> openCopy(const QString& path)
{
    platform::OpenOptions o;
    o.readOnly = true;
    return platform::Connection::open(path, o);
}

// The names in a folder (files and folders), for "nothing left behind" checks.
inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Zero-fills the data pages of the file's table list (the pages that the table definition on
// page 2 owns), as a disk that lost them would leave them, or only the last of them; answers how
// many pages were zeroed.
inline int zeroCatalogRows(const QString& path, bool onlyTheLast = false)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return 0;
    const QByteArray head = f.read(0x15);
    // Page 0 names the version at 0x14: 0 for Jet 3 (pages of 2048 bytes), else 4096.
    const qint64 pageSize = head.size() > 0x14 && head.at(0x14) == 0 ? 2048 : 4096;
    QList<qint64> pages;
    for (qint64 pg = 3; pg * pageSize < f.size(); ++pg) {
        f.seek(pg * pageSize);
        const QByteArray header = f.read(8);
        if (header.size() < 8 || header.at(0) != 0x01) continue;
        const quint32 owner = quint32(quint8(header.at(4))) | quint32(quint8(header.at(5))) << 8 |
                              quint32(quint8(header.at(6))) << 16 | quint32(quint8(header.at(7))) << 24;
        if (owner == 2) pages << pg;
    }
    if (onlyTheLast && !pages.isEmpty()) pages = {pages.last()};
    for (const qint64 pg : pages) {
        f.seek(pg * pageSize);
        f.write(QByteArray(int(pageSize), '\0'));
    }
    return int(pages.size());
}

} // namespace jettest
