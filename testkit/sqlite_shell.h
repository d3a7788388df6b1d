// A second program on a data file: the sqlite3 shell, driven line by line, holding transactions.
#pragma once

#include <QProcess>
#include <QString>

namespace testkit {

// The `sqlite3` command-line shell on one file, as another program beside ours would use it (it
// knows nothing of our own file-in-use lock). Statements are sent one batch at a time; run()
// waits for the batch to finish and answers what the shell printed (errors included).
class SqliteShell
{
public:
    explicit SqliteShell(const QString& file, int busyTimeoutMs = 0);
    ~SqliteShell();
    SqliteShell(const SqliteShell&) = delete;
    SqliteShell& operator=(const SqliteShell&) = delete;

    QString run(const QString& sql);
    // An open write transaction that has changed the file (a row into `table`, whose one text
    // column is `column`), not committed.
    QString beginWrite(const QString& table, const QString& column, const QString& value);
    // An open read transaction (a shared lock kept on the file).
    QString beginRead();
    // Ends the shell at once (SIGKILL), as a crash would.
    void kill();
    // Whether the shell still runs.
    bool running() const { return m_p.state() == QProcess::Running; }

    // Leaves a hot journal beside `file`: the shell changes every row of `table` (setting `column`
    // to 'crashed') in a transaction that spills into the file, and is killed before the commit.
    // True when a non-empty journal is left.
    static bool crashMidWrite(const QString& file, const QString& table, const QString& column);

private:
    QProcess m_p;
};

} // namespace testkit
