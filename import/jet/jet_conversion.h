// The importer's side of a conversion: starts TallexJetReader for one source file, follows its
// progress, ends it when it stops answering or when the user cancels, and leaves either the
// complete work copy or nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace import::jet {

// The code page of the older editions' Jet 3 text.
inline const char* const kEditionCodePage = "CP1256";
// The reader's silence after which it is taken as hung (setting "JetReaderTimeout", seconds).
constexpr int kDefaultReaderTimeoutSeconds = 30;

// The setting's value for an application name: section "Import", key "JetReaderTimeout", in whole
// seconds; the default when missing or not above 0.
int readerTimeoutSeconds(const QString& settingsAppName);

// The reader program: beside the running program or beside this library, else on PATH; "" when
// it is nowhere.
QString readerProgram();

struct ConversionProgress
{
    QString table;
    qint64 done = 0;  // rows of this table written so far
    qint64 total = 0; // rows the table holds, as its definition counts them
};

class JetConversion
{
public:
    struct Options
    {
        QString program; // empty: readerProgram()
        QString codePage = QString::fromLatin1(kEditionCodePage);
        int idleTimeoutMs = kDefaultReaderTimeoutSeconds * 1000;
        std::function<void(const ConversionProgress&)> onProgress; // called inside run()
        std::function<void(qint64 pid)> onStarted;                 // tests: the reader's process id
    };

    enum class Outcome { Complete, Failed, Cancelled };

    // Converts tables (every table of the file when empty) of source into a new SQLite file
    // workCopy. The code page reaches the reader through its own environment only.
    JetConversion(QString source, QString workCopy, QStringList tables, Options options);
    ~JetConversion();
    JetConversion(const JetConversion&) = delete;
    JetConversion& operator=(const JetConversion&) = delete;

    // Runs the reader to its end while this thread keeps handling events (a progress window
    // stays alive and its button can cancel). Complete: workCopy holds every row. Otherwise
    // nothing is left at workCopy (nor the reader's partial file) and errorText() says why.
    Outcome run();
    // Ends the reader; run() then answers Cancelled. Safe to call from a handler inside run().
    void cancel();
    bool isRunning() const;

    const QString& errorText() const { return m_error; }
    // After a failure: the source is a Jet file that the reader could not read through (its own
    // verdict, or a crash).
    bool sourceDamaged() const { return m_damaged; }

    // The reader's exit code for a damaged file.
    static constexpr int kDamagedExitCode = 3;

private:
    struct Impl;
    Impl* d;
    QString m_error;
    bool m_damaged = false;
};

} // namespace import::jet
