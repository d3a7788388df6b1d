// Test helpers: readable QString failures, private temporary folders, product folder paths.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace testkit {

// The number of the platform::Error that f raises, 0 when it raises none.
int errorOf(const std::function<void()>& f);

// A folder of its own for one test, removed afterwards.
class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The build's output folder (programs and libraries) and product folder (template files).
QString outDir();
QString productDir();
QString sourceDir();

// Points the settings store at a fresh folder for the rest of the test (restored by the dtor).
class ScopedSettingsRoot
{
public:
    ScopedSettingsRoot();
    ~ScopedSettingsRoot();
    QString path() const { return m_dir.path(); }

private:
    TempDir m_dir;
    QByteArray m_old;
};

// Lets no file of this process grow past `bytes` from limit() until the object goes: a write past it
// fails with EFBIG (the signal that would end the process is ignored meanwhile), standing in for
// a disk that fills in the middle of a run.
class FileSizeLimit
{
public:
    FileSizeLimit();
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    void limit(qint64 bytes);

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};

// Caps the address space of the calling process (a child about to read a hostile file), so that
// a file claiming gigabytes fails an allocation instead of taking the machine's memory. Does
// nothing in a build with AddressSanitizer, whose shadow memory alone exceeds any such cap.
void limitAddressSpace(quint64 bytes);

} // namespace testkit
