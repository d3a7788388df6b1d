// Temporary files and private temporary folders.
#pragma once

#include <QString>

namespace platform {

// The user's temporary folder (TMPDIR, else /tmp), without a trailing "/".
QString tempFolder();

// Creates a new, empty file with a unique name "<prefix><hex number>.tmp" (for example
// "QV~1A2F.tmp", upper-case hex of one to four digits, as the classic temporary names) in folder,
// or in the temporary folder when folder is empty, and answers its full path. The file is created
// exclusively (never an existing file) and readable by its owner only. Raises platform::Error
// (76 when the folder is missing, 70 when it cannot be written, 75 when every name is taken).
QString createTempFile(const QString& prefix, const QString& folder = {});

// Creates a new folder "<prefix>XXXXXX" that only its owner can enter, in the temporary folder
// (or in parent), and answers its path. Raises platform::Error as createTempFile does.
QString createTempFolder(const QString& prefix, const QString& parent = {});

// A private temporary folder that removes itself with all its content when it goes out of scope
// (unless released). The removal never follows a symbolic link placed inside.
class TempFolder
{
public:
    explicit TempFolder(const QString& prefix = QStringLiteral("tallex-"), const QString& parent = {});
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }
    // Keeps the folder; answers its path.
    QString release();

private:
    QString m_path;
    bool m_remove = true;
};

} // namespace platform
