// backup_agent: the other process of the backup tests.
//   backup_agent hold <data file> <stop file>
//       holds a connection on the data file and commits pairs of rows into table AgentRows until
//       the stop file appears; prints "ready" once started and the rows it committed at the end.
//   backup_agent backup <product folder> <kill point>
//       runs an automatic backup with the settings of TALLEX_SETTINGS_ROOT and kills itself with
//       SIGKILL the first time the run reaches the kill point ("none": runs to the end).
//   backup_agent restore <working copy> <target folder> <stored name> <kill point> [hit]
//       restores a stored file, answering Yes to the replace question, and kills itself with
//       SIGKILL the hit-th time (1 unless given) the restore reaches the kill point.
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/ui/form.h"
#include "platform/ui/test_driver.h"
#include "tools/backup/FrmBackup.h"
#include "tools/backup/vqz_container.h"
#include "tools/tools_context.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <cstdio>

namespace {

int hold(const QString& dataFile, const QString& stopFile)
{
    auto cnn = platform::Connection::open(dataFile);
    cnn->execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS AgentRows (ID INTEGER PRIMARY KEY, Pair INTEGER)"));
    std::printf("ready\n");
    std::fflush(stdout);
    qint64 committed = 0;
    qint64 pair = 0;
    while (!QFileInfo::exists(stopFile)) {
        try {
            platform::TransactionGuard tx(*cnn, platform::TransactionGuard::Mode::Immediate);
            ++pair;
            cnn->execute(QStringLiteral("INSERT INTO AgentRows (Pair) VALUES (?)"), {pair});
            cnn->execute(QStringLiteral("INSERT INTO AgentRows (Pair) VALUES (?)"), {pair});
            tx.commit();
            committed += 2;
        } catch (const platform::Error& e) {
            std::fprintf(stderr, "write failed: %s\n", e.what());
        }
        QThread::msleep(2);
    }
    std::printf("%lld\n", committed);
    std::fflush(stdout);
    return 0;
}

int backup(const QString& productFolder, const QString& killPoint)
{
    const QByteArray point = killPoint.toUtf8();
    tools::backup::setCheckpointHook([point](const char* at) {
        if (point == at) std::raise(SIGKILL);
    });
    common::LibraryContext& ctx = tools::context();
    ctx.appPath = productFolder.endsWith(QLatin1Char('/')) ? productFolder : productFolder + QLatin1Char('/');
    ctx.iniPath = QStringLiteral("QUORVEX\\TALLEX2");
    platform::ui::TestDriver::setTestMode(true);
    int failures = 0;
    platform::ui::TestDriver::setFailureHandler([&failures](const QString& m) {
        std::fprintf(stderr, "%s\n", m.toUtf8().constData());
        ++failures;
    });
    platform::ui::TestDriver::onModal(QStringLiteral("FrmBackup"), [](platform::ui::Form& f) { f.unload(); });
    tools::ShowBackup(ctx, true);
    std::printf("done\n");
    return failures == 0 ? 0 : 1;
}

int restore(const QStringList& a)
{
    const QByteArray point = a[5].toUtf8();
    const int hit = a.size() > 6 ? a[6].toInt() : 1;
    int seen = 0;
    tools::backup::setCheckpointHook([point, hit, &seen](const char* at) {
        if (point == at && ++seen == hit) std::raise(SIGKILL);
    });
    auto cnn = tools::backup::openWorkingCopy(a[2]);
    tools::backup::RestoreHooks hooks;
    hooks.confirmReplace = [](const QString&) { return true; };
    QString error;
    const auto r = tools::backup::restoreFileData(*cnn, a[3], a[4], false, hooks, &error);
    std::printf("%d %s\n", int(r), error.toUtf8().constData());
    return r == tools::backup::RestoreResult::Written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 4 && a[1] == QLatin1String("hold")) return hold(a[2], a[3]);
    if (a.size() == 4 && a[1] == QLatin1String("backup")) return backup(a[2], a[3]);
    if (a.size() >= 6 && a[1] == QLatin1String("restore")) return restore(a);
    std::fprintf(stderr, "usage: backup_agent hold FILE STOPFILE | backup PRODUCT KILLPOINT\n");
    return 2;
}
