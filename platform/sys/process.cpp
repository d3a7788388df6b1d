// Starting programs and waiting for them; finding programs by the application paths or PATH.
#include "platform/sys/process.h"
#include "platform/core/error.h"
#include "platform/store/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

// True only for a regular file with execute permission; folders and missing paths fail.
bool isExecutableFile(const QString& path)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

// "App.exe" gives ["App.exe", "App"]; ".exe" alone is kept as the only name, since nothing would
// remain.
QStringList candidateNames(const QString& name)
{
    QStringList names{name};
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) && name.size() > 4)
        names << name.left(name.size() - 4);
    return names;
}

} // namespace

int runAndWait(const QString& program, const QStringList& arguments, WaitMode mode,
               const QString& workingFolder)
{
    QProcess process;
    // Output and errors go straight to ours; input stays managed here so it can be closed below.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ManagedInputChannel);
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    // Waits for the start without a time limit; a failed start raises err::FileNotFound with Qt's
    // reason.
    if (!process.waitForStarted(-1))
        throw Error(err::FileNotFound,
                    QStringLiteral("File not found: %1 (%2)").arg(program, process.errorString()));
    process.closeWriteChannel(); // a program that reads its input sees the end at once

    // Without a QCoreApplication there is no event loop to run, so the call falls through to the
    // blocking wait.
    if (mode == WaitMode::ProcessEvents && QCoreApplication::instance()) {
        // Keep windows painting and timers running while the program works.
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        // errorOccurred also fires for errors that leave the program running, so the loop quits
        // only on a crash or once the process has stopped.
        QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
            if (e == QProcess::Crashed || process.state() == QProcess::NotRunning) loop.quit();
        });
        // A program that has already ended would never emit finished again, and exec() would then
        // wait forever.
        if (process.state() != QProcess::NotRunning) loop.exec();
    }
    // In Block mode this is the whole wait; after the loop it returns at once.
    process.waitForFinished(-1);
    if (process.exitStatus() == QProcess::CrashExit) return -1;
    return process.exitCode();
}

bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder,
                   qint64* pid)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    return process.startDetached(pid);
}

QString appPathsKey(const QString& name)
{
    return QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + name;
}

QString findProgram(const QString& name, const QStringList& extraFolders)
{
    if (name.trimmed().isEmpty()) return {};
    // A name with a folder part is tried only as given, relative to the current folder, with and
    // without ".exe"; there is no search.
    if (name.contains(QLatin1Char('/'))) {
        for (const QString& candidate : candidateNames(name))
            if (isExecutableFile(candidate)) return QFileInfo(candidate).absoluteFilePath();
        return {};
    }
    // The current user's entry is tried before the machine's, and the registered path is also
    // tried without ".exe".
    for (Hive hive : {Hive::CurrentUser, Hive::LocalMachine}) {
        const QString registered = Registry::read(hive, appPathsKey(name), QString()).toText().trimmed();
        if (registered.isEmpty()) continue;
        for (const QString& candidate : candidateNames(registered))
            if (isExecutableFile(candidate)) return QFileInfo(candidate).absoluteFilePath();
    }
    // Candidates form the outer loop, so "X.exe" is looked for in every folder before "X" is.
    for (const QString& candidate : candidateNames(name)) {
        for (const QString& folder : extraFolders) {
            const QString path = QDir(folder).filePath(candidate);
            // Empty entries are skipped, since QDir("") would mean the current folder.
            if (!folder.isEmpty() && isExecutableFile(path)) return QFileInfo(path).absoluteFilePath();
        }
    }
    for (const QString& candidate : candidateNames(name)) {
        // QStandardPaths::findExecutable searches PATH and answers an absolute path, or "" when
        // nothing is found.
        const QString found = QStandardPaths::findExecutable(candidate);
        if (!found.isEmpty()) return found;
    }
    return {};
}

} // namespace platform
