// SqliteShell: the sqlite3 shell as a second program in tests.
#include "testkit/sqlite_shell.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace testkit {

namespace {

const QByteArray kDone = "~~done~~";

} // namespace

SqliteShell::SqliteShell(const QString& file, int busyTimeoutMs)
{
    m_p.setProcessChannelMode(QProcess::MergedChannels);
    m_p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    EXPECT_TRUE(m_p.waitForStarted(20000)) << "the sqlite3 shell did not start";
    run(QStringLiteral(".timeout %1").arg(busyTimeoutMs));
}

SqliteShell::~SqliteShell()
{
    if (m_p.state() == QProcess::Running) {
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(20000)) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }
}

QString SqliteShell::run(const QString& sql)
{
    m_p.write(sql.toUtf8() + "\n.print " + kDone + "\n");
    QByteArray out;
    while (!out.contains(kDone)) {
        if (!m_p.waitForReadyRead(30000)) {
            ADD_FAILURE() << "the sqlite3 shell did not answer: " << out.constData();
            break;
        }
        out += m_p.readAll();
    }
    return QString::fromUtf8(out.left(out.indexOf(kDone))).trimmed();
}

QString SqliteShell::beginWrite(const QString& table, const QString& column, const QString& value)
{
    return run(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO \"%1\" (\"%2\") VALUES ('%3');")
                   .arg(table, column, value));
}

QString SqliteShell::beginRead()
{
    return run(QStringLiteral("BEGIN; SELECT count(*) > -1 FROM sqlite_schema;"));
}

void SqliteShell::kill()
{
    m_p.kill();
    m_p.waitForFinished(20000);
}

bool SqliteShell::crashMidWrite(const QString& file, const QString& table, const QString& column)
{
    {
        SqliteShell shell(file, 5000);
        // A tiny cache makes the engine write changed pages into the file before the commit.
        shell.run(QStringLiteral("PRAGMA cache_size=2; BEGIN; UPDATE \"%1\" SET \"%2\" = 'crashed';")
                      .arg(table, column));
        shell.kill();
    }
    // The engine keeps the journal beside the file that a symbolic link finally names.
    const QFileInfo journal(QFileInfo(file).canonicalFilePath() + QStringLiteral("-journal"));
    return journal.exists() && journal.size() > 0;
}

} // namespace testkit
