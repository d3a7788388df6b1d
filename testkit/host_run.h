// TallexHost run from a test the way a scripting client runs it: a separate process on the test's
// own copies of the demo company and the product folder, its windows answered by a script, its exit
// code and output collected, and never left to hang.
#pragma once

#include "testkit/testkit.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testkit {

// What a host run gave back.
struct HostRun
{
    bool finished = false; // ended by itself within the time given
    int exitCode = -1;     // -1 when it crashed or was killed
    QString out;           // standard output, trimmed
    QString err;           // standard error as written
};

// The environment a host process gets: the test's own (its settings root included) on the
// offscreen platform and without a runtime folder, as on a freshly set-up machine; `extra` over it
// and the variables named in `unset` taken out of it.
QProcessEnvironment hostEnvironment(const QProcessEnvironment& extra = {}, const QStringList& unset = {});

// Starts TallexHost with args, for a test that watches the process or kills it itself (QProcess's
// destructor kills one still running). Fails the test when it does not start.
void startHost(QProcess& p, const QStringList& args, const QProcessEnvironment& extra = {},
               const QStringList& unset = {});

// Runs TallexHost with args to its end. A host still running after timeoutMs is killed and fails
// the test, so that a hung host cannot hang the test.
HostRun runHost(const QStringList& args, int timeoutMs = 90000, const QProcessEnvironment& extra = {},
                const QStringList& unset = {});

// A test's own copies of what the host works on, in the test's folder: the demo company (data())
// and a product folder (product()). The host's windows learn the texts they show into the product
// folder's translation database, which the build's product folder must not take.
class HostFiles
{
public:
    explicit HostFiles(const TempDir& dir) : m_dir(dir) {}

    // The demo company the build made, or an empty string when it made none.
    static QString builtDemo();

    // Copies the demo company to data(), writable; false (and a test failure) when it cannot.
    bool copyDemo();
    // Copies the build's product files into product(), writable: every file at its top, or only
    // the files named. False (and a test failure) when a copy fails.
    bool copyProduct(const QStringList& only = {});

    QString data() const { return m_dir.file(QStringLiteral("DEMO.MDB")); }
    QString product() const { return m_dir.file(QStringLiteral("product")); }
    // "--data data() --product product()".
    QStringList dataArgs() const;
    // "--script <file>" for a new file of the folder holding script; none for an empty script.
    QStringList scriptArgs(const QString& script);

private:
    const TempDir& m_dir;
    int m_scripts = 0;
};

} // namespace testkit
