/*
 * Runs the reader program as a child process to turn one Jet file into a SQLite work copy, then
 * decides whether that copy may be kept. run() starts the process and spins a local event loop; in
 * it, standard output is parsed line by line into progress callbacks and standard error is kept as
 * a bounded tail. A single-shot watchdog, restarted on each standard-output read, kills a silent
 * reader. cancel() reaches the process through the shared Impl, whose process and loop pointers
 * are set only while run() is inside. Any result short of complete removes the work copy and
 * partial files and fills errorText.
 */
#include "import/jet/jet_conversion.h"

#include "platform/store/settings_store.h"
#include "platform/sys/process.h"
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <dlfcn.h>

namespace import::jet {

namespace {

// What is kept of the reader's standard error: its last lines, where its cause stands. A damaged
// file can make the reader's library print without end; the importer must not keep all of it.
constexpr qsizetype kErrorTailBytes = 4096;
// A progress line is short; a longer one is no progress line and is dropped.
constexpr qsizetype kLongestLine = 4096;

// Appends, then trims from the front: with 4000 bytes kept and 200 more arriving, the oldest 104
// are dropped and the last 4096 remain.
void keepTail(QByteArray& buffer, const QByteArray& more)
{
    buffer += more;
    if (buffer.size() > kErrorTailBytes) buffer.remove(0, buffer.size() - kErrorTailBytes);
}

} // namespace

int readerTimeoutSeconds(const QString& settingsAppName)
{
    // With no application name there are no settings to read; a stored 0 or negative value also
    // falls back to the default.
    if (settingsAppName.isEmpty()) return kDefaultReaderTimeoutSeconds;
    const int v = platform::SettingsStore(settingsAppName)
                      .intValue(QStringLiteral("Import"), QStringLiteral("JetReaderTimeout"),
                                kDefaultReaderTimeoutSeconds);
    return v > 0 ? v : kDefaultReaderTimeoutSeconds;
}

QString readerProgram()
{
    QStringList folders;
    // Without a QCoreApplication there is no application folder, so only the library's folder and
    // PATH are searched.
    if (QCoreApplication::instance()) folders << QCoreApplication::applicationDirPath();
    // The folder of the library this code is linked into (the importer lands beside the reader).
    Dl_info info{};
    // dladdr on this function's own address gives the file of the shared object that holds it.
    if (dladdr(reinterpret_cast<void*>(&readerProgram), &info) && info.dli_fname)
        folders << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    for (const QString& f : folders) {
        const QString p = f + QStringLiteral("/TallexJetReader");
        if (QFileInfo(p).isExecutable()) return p;
    }
    return platform::findProgram(QStringLiteral("TallexJetReader"));
}

// State shared by run() and cancel(). process and loop point at objects on run()'s stack and are
// non-null only while run() is executing.
struct JetConversion::Impl
{
    QString source;
    QString workCopy;
    QStringList tables;
    Options options;
    QProcess* process = nullptr;
    QEventLoop* loop = nullptr;
    bool cancelled = false;
    bool timedOut = false;
    // Set by a "done" line from the reader; a zero exit code without it does not count as
    // complete.
    bool sawDone = false;
    // The reader's process id, 0 until it has started. The partial files to remove are named after
    // it.
    qint64 pid = 0;
    QByteArray outBuffer;
    QByteArray errText;

    // With pid 1234 and work copy "a.db", the files removed are "a.db", "a.db.partial-1234" and
    // "a.db.partial-1234-journal". Before a pid is known, only the work copy is removed.
    void removeLeftovers() const
    {
        QFile::remove(workCopy);
        if (pid > 0) {
            const QString partial = workCopy + QStringLiteral(".partial-%1").arg(pid);
            QFile::remove(partial);
            QFile::remove(partial + QStringLiteral("-journal"));
        }
    }

    void readLines()
    {
        outBuffer += process->readAllStandardOutput();
        int nl;
        // Only complete lines are taken; a line still missing its newline stays in outBuffer for
        // the next read.
        while ((nl = outBuffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(outBuffer.left(nl));
            outBuffer.remove(0, nl + 1);
            if (line == QLatin1String("done")) {
                sawDone = true;
                continue;
            }
            const QStringList parts = line.split(u'\t');
            // A progress line is done, total and table, separated by tabs. Any further tab is
            // joined back into the table name, so "3\t10\ta\tb" reports table "a\tb". Shorter
            // lines are ignored, and no callback is made after a cancel.
            if (parts.size() >= 3 && options.onProgress && !cancelled) {
                ConversionProgress p;
                p.done = parts.at(0).toLongLong();
                p.total = parts.at(1).toLongLong();
                p.table = parts.mid(2).join(u'\t');
                options.onProgress(p);
            }
        }
        // A remainder longer than a progress line is discarded whole. The bytes that follow it, up
        // to the next newline, are then parsed as a line of their own.
        if (outBuffer.size() > kLongestLine) outBuffer.clear();
    }
};

JetConversion::JetConversion(QString source, QString workCopy, QStringList tables, Options options)
    : d(new Impl)
{
    d->source = std::move(source);
    d->workCopy = std::move(workCopy);
    d->tables = std::move(tables);
    d->options = std::move(options);
}

JetConversion::~JetConversion()
{
    if (d->process) {
        d->process->kill();
        d->process->waitForFinished(5000);
        delete d->process;
        d->removeLeftovers();
    }
    delete d;
}

bool JetConversion::isRunning() const
{
    return d->process && d->process->state() != QProcess::NotRunning;
}

void JetConversion::cancel()
{
    // The flag is what run() reports on; a kill alone would end as a crash and read as a damaged
    // file.
    d->cancelled = true;
    if (isRunning()) d->process->kill();
}

JetConversion::Outcome JetConversion::run()
{
    // Each run starts from clean state, so a cancel made before run() is called does not carry
    // into it.
    m_error.clear();
    d->cancelled = false;
    d->timedOut = false;
    d->sawDone = false;
    d->outBuffer.clear();
    d->errText.clear();
    d->pid = 0;

    const QString program = d->options.program.isEmpty() ? readerProgram() : d->options.program;
    if (program.isEmpty()) {
        m_error = QStringLiteral("The Jet reader program TallexJetReader was not found.");
        return Outcome::Failed;
    }
    // A work copy of an earlier run never stands for this one.
    QFile::remove(d->workCopy);

    QProcess process;
    d->process = &process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MDB_JET3_CHARSET"), d->options.codePage);
    process.setProcessEnvironment(env);
    process.setProgram(program);
    // The arguments are the source, the work copy, then each table name; with no tables only the
    // two paths are passed.
    process.setArguments(QStringList{d->source, d->workCopy} + d->tables);
    // Standard input is the null device, so a reader that reads input gets end of file instead of
    // waiting.
    process.setStandardInputFile(QProcess::nullDevice());

    QEventLoop loop;
    d->loop = &loop;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // A zero or negative timeout option is raised to 1 ms.
    watchdog.setInterval(std::max(1, d->options.idleTimeoutMs));
    QObject::connect(&watchdog, &QTimer::timeout, &process, [this] {
        d->timedOut = true;
        d->process->kill();
    });
    // Only standard output restarts the watchdog: a reader that writes only to standard error
    // still counts as silent.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [this, &watchdog] {
        watchdog.start();
        d->readLines();
    });
    QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                     [this] { keepTail(d->errText, d->process->readAllStandardError()); });
    bool failedToStart = false;
    // FailedToStart is not followed by finished, so this handler is the loop's only way out in
    // that case.
    QObject::connect(&process, &QProcess::errorOccurred, &process, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);

    process.start();
    // Waits up to 10 s for the start; a false result counts as a failure to start.
    if (process.waitForStarted(10000)) {
        d->pid = process.processId();
        if (d->options.onStarted) d->options.onStarted(d->pid);
        watchdog.start();
        // A cancel made from onStarted above is acted on here, before the loop begins.
        if (d->cancelled) process.kill();
        // The loop is entered only while the reader runs; after its end, finished would not come
        // again to quit it.
        if (process.state() != QProcess::NotRunning) loop.exec(QEventLoop::AllEvents);
        // A kill from a handler may still be on its way.
        if (process.state() != QProcess::NotRunning) process.waitForFinished(10000);
    } else {
        failedToStart = true;
    }
    watchdog.stop();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    // Output the ready-read handlers have not yet seen is drained here, so a final "done" or cause
    // line is not lost.
    d->outBuffer += process.readAllStandardOutput();
    keepTail(d->errText, process.readAllStandardError());
    d->readLines();
    // The pointers are cleared before the QProcess and the loop leave scope, so a later cancel()
    // or isRunning() sees no process.
    d->process = nullptr;
    d->loop = nullptr;

    // Every sign must hold at once. For example, exit code 0 without the "done" line, or without
    // the file on disk, is a failure.
    const bool complete = !failedToStart && !d->cancelled && !d->timedOut &&
                          process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
                          d->sawDone && QFileInfo(d->workCopy).isFile();
    if (complete) return Outcome::Complete;
    d->removeLeftovers();
    if (d->cancelled) {
        m_error = QStringLiteral("The conversion was cancelled.");
        return Outcome::Cancelled;
    }
    // The reader's cause is its last line on standard error (the library may print warnings
    // before it).
    QString cause;
    // Scanning from the end skips trailing blank lines: "warn\nbad header\n" gives the cause "bad
    // header".
    const QList<QByteArray> lines = d->errText.split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (!it->trimmed().isEmpty()) {
            cause = QString::fromUtf8(it->trimmed());
            break;
        }
    // A reader that stopped answering keeps its own message: it may as well be a slow disk.
    m_damaged = !failedToStart && !d->timedOut &&
                (process.exitStatus() != QProcess::NormalExit || process.exitCode() == kDamagedExitCode);
    // The first reason that applies wins: start failure, then timeout, then crash, then the
    // reader's own last line, then a general text.
    if (failedToStart)
        m_error =
            QStringLiteral("The Jet reader program could not be started: %1").arg(process.errorString());
    else if (d->timedOut)
        m_error =
            QStringLiteral("The Jet reader stopped answering while reading %1; the file may be damaged.")
                .arg(QDir::toNativeSeparators(d->source));
    else if (process.exitStatus() != QProcess::NormalExit)
        m_error = QStringLiteral("The Jet reader failed on %1; the file may be damaged.")
                      .arg(QDir::toNativeSeparators(d->source));
    else if (!cause.isEmpty())
        m_error = cause;
    else
        m_error = QStringLiteral("The Jet reader ended without completing the work copy.");
    return Outcome::Failed;
}

} // namespace import::jet
