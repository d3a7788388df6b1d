// Tests of starting programs and finding them.
#include "platform/core/error.h"
#include "platform/store/registry.h"
#include "platform/sys/process.h"
#include "testkit/testkit.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

using namespace platform;

namespace {

// Owner-only read, write and execute rights, so findProgram sees the script as runnable.
void writeScript(const QString& path, const QByteArray& body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A normal exit answers its code in both modes; a shell that kills itself with signal 9 has no
// exit code and answers -1.
TEST(RunAndWait, AnswersTheExitCodeInBothModes)
{
    for (WaitMode mode : {WaitMode::ProcessEvents, WaitMode::Block}) {
        EXPECT_EQ(runAndWait("/bin/sh", {"-c", "exit 3"}, mode), 3);
        EXPECT_EQ(runAndWait("/bin/sh", {"-c", "exit 0"}, mode), 0);
        EXPECT_EQ(runAndWait("/bin/sh", {"-c", "kill -9 $$"}, mode), -1);
    }
}

// Passed as a single argument, the ";" reaches echo literally, so marker would appear only if a
// shell had parsed it.
TEST(RunAndWait, ArgumentsAreNotInterpretedByAShell)
{
    testkit::TempDir dir;
    const QString marker = dir.file("marker");
    // The argument would run a command if it went through a shell.
    EXPECT_EQ(runAndWait("/bin/echo", {"; touch " + marker}, WaitMode::Block, dir.path()), 0);
    EXPECT_FALSE(QFileInfo::exists(marker));
    // The working folder is honoured.
    EXPECT_EQ(runAndWait("/bin/sh", {"-c", "touch here"}, WaitMode::Block, dir.path()), 0);
    EXPECT_TRUE(QFileInfo::exists(dir.file("here")));
}

// A zero-delay timer fires during the call only when runAndWait runs the event loop while it
// waits; in Block mode it stays pending until the processEvents at the end of the round.
TEST(RunAndWait, WindowMessagesAreProcessedOnlyWhenAsked)
{
    for (WaitMode mode : {WaitMode::ProcessEvents, WaitMode::Block}) {
        bool fired = false;
        QTimer::singleShot(0, [&] { fired = true; });
        runAndWait("/bin/sh", {"-c", "sleep 0.3"}, mode);
        EXPECT_EQ(fired, mode == WaitMode::ProcessEvents);
        QCoreApplication::processEvents(); // let a pending timer go before the next round
    }
}

// The missing program must raise 53; FAIL is reached only if no error came.
TEST(RunAndWait, AMissingProgramRaises53)
{
    try {
        runAndWait("/nonexistent/TallexSheets", {}, WaitMode::Block);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::FileNotFound);
    }
}

// The call returns without waiting, so the loop polls up to 500 times 10 ms, about 5 s, for the
// file the child creates. A missing program answers false rather than raising.
TEST(StartDetached, StartsWithoutWaiting)
{
    testkit::TempDir dir;
    qint64 pid = 0;
    ASSERT_TRUE(startDetached("/bin/sh", {"-c", "touch started"}, dir.path(), &pid));
    EXPECT_GT(pid, 0);
    for (int i = 0; i < 500 && !QFileInfo::exists(dir.file("started")); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(dir.file("started")));
    EXPECT_FALSE(startDetached("/nonexistent/TallexPole", {}));
}

TEST(FindProgram, AppPathsThenExtraFoldersThenPath)
{
    testkit::ScopedSettingsRoot root;
    testkit::TempDir dir;
    writeScript(dir.file("TallexMend"), "exit 0");
    writeScript(dir.file("pole-here"), "exit 0");
    QFile(dir.file("not-executable")).open(QIODevice::WriteOnly);

    // Through the extra folders, also by its ".exe" name.
    EXPECT_EQ(findProgram("TallexMend", {dir.path()}), dir.file("TallexMend"));
    EXPECT_EQ(findProgram("TallexMend.exe", {dir.path()}), dir.file("TallexMend"));
    EXPECT_EQ(findProgram("not-executable", {dir.path()}), "");
    EXPECT_EQ(findProgram("TallexMend"), "");

    // Through the application paths.
    EXPECT_EQ(findProgram("TallexPole.exe"), "");
    // The name is unknown until an application-path entry under LocalMachine points at the script;
    // a CurrentUser entry naming a file without execute rights is then passed over.
    Registry::writeString(Hive::LocalMachine, appPathsKey("TallexPole.exe"), "", dir.file("pole-here"));
    EXPECT_EQ(findProgram("TallexPole.exe"), dir.file("pole-here"));
    Registry::writeString(Hive::CurrentUser, appPathsKey("TallexPole.exe"), "", dir.file("not-executable"));
    EXPECT_EQ(findProgram("TallexPole.exe"), dir.file("pole-here")); // unusable entry skipped

    // Through PATH, and a path with a folder taken as it is.
    EXPECT_EQ(QFileInfo(findProgram("sh")).fileName(), "sh");
    // A name that carries a folder is taken as it is, without searching, but its ".exe" is still
    // dropped.
    EXPECT_EQ(findProgram(dir.file("TallexMend.exe")), dir.file("TallexMend"));
    EXPECT_EQ(findProgram(""), "");
}

} // namespace
