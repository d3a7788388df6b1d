// Running TallexHost from tests.
#include "testkit/host_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testkit {

QProcessEnvironment hostEnvironment(const QProcessEnvironment& extra, const QStringList& unset)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The host's windows open on the offscreen platform, so no display is needed.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // extra is applied after the defaults, so it can override QT_QPA_PLATFORM or bring back
    // XDG_RUNTIME_DIR. unset is applied last and wins over both.
    env.insert(extra);
    for (const QString& name : unset)
        env.remove(name);
    return env;
}

void startHost(QProcess& p, const QStringList& args, const QProcessEnvironment& extra,
               const QStringList& unset)
{
    p.setProcessEnvironment(hostEnvironment(extra, unset));
    p.start(outDir() + QStringLiteral("/TallexHost"), args);
    // Uses EXPECT, not ASSERT, so a host that fails to start is recorded and the test goes on.
    EXPECT_TRUE(p.waitForStarted()) << "TallexHost did not start: " << p.errorString().toStdString();
}

HostRun runHost(const QStringList& args, int timeoutMs, const QProcessEnvironment& extra,
                const QStringList& unset)
{
    QProcess p;
    startHost(p, args, extra, unset);
    HostRun r;
    // waitForFinished answers false when timeoutMs passes first.
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        ADD_FAILURE() << "TallexHost did not finish within " << timeoutMs / 1000 << " s: killed";
        p.kill();
        // The wait after kill is bounded, so a process that ignores the kill cannot hang the test.
        p.waitForFinished(10000);
    }
    // exitCode stays -1 for a killed or crashed host, since only a normal exit sets it.
    if (r.finished && p.exitStatus() == QProcess::NormalExit) r.exitCode = p.exitCode();
    // Read after the end, so this takes everything buffered. Standard output is trimmed; standard
    // error is not.
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

static bool copyWritable(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite, so copying onto an existing file fails.
    if (!QFile::copy(from, to)) {
        ADD_FAILURE() << "cannot copy " << from.toStdString() << " to " << to.toStdString();
        return false;
    }
    // Gives owner read and write only, so a copy of a read-only source is still writable.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

QString HostFiles::builtDemo()
{
    const QString demo = productDir() + QStringLiteral("/Files/DEMO.MDB");
    return QFileInfo(demo).isFile() ? demo : QString();
}

bool HostFiles::copyDemo()
{
    const QString demo = builtDemo();
    if (demo.isEmpty()) {
        ADD_FAILURE() << "the demo company is not built";
        return false;
    }
    return copyWritable(demo, data());
}

bool HostFiles::copyProduct(const QStringList& only)
{
    const QString to = product();
    if (!QDir().mkpath(to)) {
        ADD_FAILURE() << "cannot make " << to.toStdString();
        return false;
    }
    QStringList names = only;
    // An empty list means every file at the top of productDir; QDir::Files leaves out subfolders.
    if (names.isEmpty()) names = QDir(productDir()).entryList(QDir::Files);
    for (const QString& name : names)
        if (!copyWritable(productDir() + QLatin1Char('/') + name, to + QLatin1Char('/') + name)) return false;
    return true;
}

QStringList HostFiles::dataArgs() const
{
    return {QStringLiteral("--data"), data(), QStringLiteral("--product"), product()};
}

QStringList HostFiles::scriptArgs(const QString& script)
{
    if (script.isEmpty()) return {};
    // The counter numbers each script file, run1.txt then run2.txt, so each call writes a fresh
    // file.
    const QString file = m_dir.file(QStringLiteral("run%1.txt").arg(++m_scripts));
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    f.write(script.toUtf8());
    return {QStringLiteral("--script"), file};
}

} // namespace testkit
