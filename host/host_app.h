// TallexHost: the command line, the opening of the company data file, the main window with its
// menu of members, and the picture of the window it shows.
#pragma once

#include "host/member_registry.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>

class QPlainTextEdit;

namespace host {

// TallexHost [--dsn NAME | --data FILE] [--product DIR] [--snap FILE.png | --script FILE]
//            [--call Member args... [--then Member args...]...]
// Everything after the member's name is its arguments, up to a "--then" that starts the next call.
struct CommandLine
{
    QString dataSourceName;
    QString dataFile;
    QString fallbackFile; // --fallback: registered under --dsn when that source is missing
    QString productPath;
    QString snapFile;
    QString scriptFile; // --script: answers for the windows the member shows (with --call)
    bool call = false;
    QString member;
    QStringList args;
    // "--then Member args..." after a call's arguments: members called next in the same process
    // (a queue opened by one member and shown by the next), each as its name and arguments.
    QList<QStringList> then;
    bool help = false;
    QString error; // non-empty when the command line cannot be used
};
CommandLine parseCommandLine(const QStringList& arguments); // without the program name
QString usage();

// Opens the data file named by the command line (through the data source, or the path) into the
// context; raises platform::Error when the data source is unknown or the file cannot be opened.
void openDataFile(const CommandLine& cmd, HostContext& context);

// Keeps the workstation's current branch (setting "LastBranch" of section "Setting") as the
// product's main program does: when it is missing or names no branch of the open data file, it is
// set to the file's first branch. Does nothing without a data file or when the file has no branch.
void ensureCurrentBranch(const HostContext& context);

// When TALLEX_PDF_PRINTER_DIR names a folder, the host offers a printer named "PDF" besides the
// system's (the default when the system has none): the label runs write its jobs as PDF files into
// that folder, so a run driven from outside prints to files. Answers whether it was offered.
bool offerPdfPrinter();

// Adds the host's own members (group "Host"): DataFile, DataSourceName, SettingsName, ProductPath.
void registerHostMembers(MemberRegistry& registry, HostContext& context);

// The main window: a menu per class with its members, a log of calls and results.
class HostWindow : public QMainWindow
{
    Q_OBJECT
public:
    HostWindow(MemberRegistry& registry, HostContext& context);
    // Runs a member as the menu does (arguments asked with input boxes) and logs the outcome.
    void runFromMenu(const Member& member);
    void log(const QString& line);

private:
    void buildMenus();
    void updateStatus();
    MemberRegistry& m_registry;
    HostContext& m_context;
    QPlainTextEdit* m_log;
};

// Watches for modal windows (a member's window, a message box) in a run that no user can answer.
// Once a picture file is set, the first modal window that appears is drawn to it when laid out;
// every modal window is then closed as its title bar's close button would close it, and reported on
// stderr, so that a headless run never waits for a user.
class WindowSnapper : public QObject
{
public:
    explicit WindowSnapper(QObject* parent = nullptr);
    void setSnapFile(const QString& file) { m_file = file; }
    bool done() const { return m_done; }
    bool saved() const { return m_saved; }
    int closed() const { return m_closed; }
    // Draws this window instead (when no modal window appeared).
    void snap(QWidget* w);

private:
    void poll();
    QString m_file;
    QTimer m_timer;
    bool m_done = false;
    bool m_saved = false;
    int m_closed = 0;
    bool m_busy = false;
};

// The whole program; returns its exit code: 0 done, 1 a member or the data file failed (the error
// number and description on stderr), 2 a bad command line or an unknown member, 3 the script failed
// (the line on stderr).
int runHost(int argc, char** argv);

} // namespace host
