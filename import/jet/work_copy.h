// The private folder of one importer window and the work copies made in it.
//
// Each importer window gets a folder of its own that only its user can enter, so that two users or
// two windows never share a copy of a company's data; it is removed, with everything in it, when
// the window closes. A work copy is a SQLite file converted from an older edition's Jet file: the
// importers read it, delete from it and throw it away. The conversion's untouched result is kept
// beside it, so that a reopen while the source is unchanged (same size, modification time and
// inode) gives a fresh copy without reading the Jet file again.
#pragma once

#include "import/jet/jet_conversion.h"
#include "platform/sys/temp_files.h"
#include <QString>
#include <QStringList>
#include <memory>

namespace import::jet {

// The error number of a source that is a Jet file whose pages cannot be read (the classic
// "unrecognized database format"); its description is the source's path.
inline constexpr int kDamagedFileError = 3343;

class WorkCopyFolder
{
public:
    // Creates the private folder (mode 0700) in the temporary folder, or in parent.
    explicit WorkCopyFolder(const QString& parent = {});
    ~WorkCopyFolder();
    WorkCopyFolder(const WorkCopyFolder&) = delete;
    WorkCopyFolder& operator=(const WorkCopyFolder&) = delete;

    const QString& path() const { return m_folder.path(); }
    // The name of the work copy of the file being opened; other copies (the accounting edition's
    // general file) take names of their own.
    static const QString& defaultName();
    // Where the work copy of that name lives while it exists.
    QString workCopyPath(const QString& name = defaultName()) const;

    // Makes a fresh work copy of tables of source (every table when empty) and answers its path.
    // A complete copy replaces the one before; nothing else is ever left in the folder by a
    // failure. Answers "" when the user cancelled. Raises platform::Error (kDamagedFileError for a
    // damaged source; otherwise err::DataEngine, the
    // cause as description, a missing table by its name) when the conversion fails; the folder
    // then holds no work copy.
    QString makeWorkCopy(const QString& source, const QStringList& tables,
                         const JetConversion::Options& options, const QString& name = defaultName());
    // Ends a conversion under way (from a progress window's button).
    void cancel();
    // Drops a work copy (the pristine conversion stays for a reopen).
    void removeWorkCopy(const QString& name = defaultName());

private:
    QString keyFor(const QString& source, const QStringList& tables, const QString& codePage) const;
    QString pristinePath(const QString& name) const;
    QString keyPath(const QString& name) const;

    platform::TempFolder m_folder;
    JetConversion* m_running = nullptr;
    bool m_cancelRequested = false;
};

} // namespace import::jet
