// Starting programs: start and wait for the end (with or without processing window messages),
// start without waiting, and finding a program by the application paths or PATH.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

enum class WaitMode {
    ProcessEvents, // windows stay alive (repaint, timers) while the program runs
    Block,         // nothing of this process runs until the program ends
};

// Starts program with its arguments (no shell: each argument is passed as it stands) in
// workingFolder (the current folder when empty), waits for it to end and answers its exit code;
// -1 when it crashed or was killed by a signal. Its standard output and error go to ours; its
// standard input is closed. Raises platform::Error 53 when the program cannot be started.
int runAndWait(const QString& program, const QStringList& arguments, WaitMode mode = WaitMode::ProcessEvents,
               const QString& workingFolder = {});

// Starts program without waiting; it outlives us. Answers whether it started (its process id in
// pid when given).
bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder = {},
                   qint64* pid = nullptr);

// The full path of a program, "" when not found. Looks, in order:
// 1. an absolute or relative path with a folder part: that file when it is executable;
// 2. the registry's application paths: the default value of
//    "SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\<name>" under HKEY_CURRENT_USER, then
//    HKEY_LOCAL_MACHINE, when it names an executable file;
// 3. each folder of extraFolders (for example the product folder);
// 4. the folders of PATH.
// A name ending in ".exe" (any case) is also looked for without it in steps 3 and 4, since the
// programs of this system carry no extension here ("TallexMend.exe" finds "TallexMend").
QString findProgram(const QString& name, const QStringList& extraFolders = {});

// The registry key that holds a program's application path.
QString appPathsKey(const QString& name);

} // namespace platform
