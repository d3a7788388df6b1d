// Test helpers.
#include "testkit/testkit.h"

#include "platform/core/error.h"

#include <QCoreApplication>
#include <QDir>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

namespace testkit {

// Only platform::Error is caught and turned into its number; any other exception leaves errorOf
// and reaches the test. A call that returns normally gives 0.
int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const platform::Error& e) {
        return e.number();
    }
    return 0;
}

// QTemporaryDir puts a unique suffix in place of the XXXXXX and removes the folder when the
// TempDir goes. If the folder cannot be made, the test records a non-fatal failure and goes on.
TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/tallex-test-XXXXXX"))
{
    EXPECT_TRUE(m_dir.isValid());
}

static QString envOr(const char* name, const QString& fallback)
{
    const QByteArray v = qgetenv(name);
    // An unset variable and an empty one both fall back to the value fixed at build time.
    return v.isEmpty() ? fallback : QString::fromLocal8Bit(v);
}

QString outDir()
{
    return envOr("TALLEX_OUT", QStringLiteral(TALLEX_BUILD_OUT));
}
QString productDir()
{
    return envOr("TALLEX_PRODUCT_DIR", QStringLiteral(TALLEX_BUILD_PRODUCT_DIR));
}
QString sourceDir()
{
    return envOr("TALLEX_SOURCE_DIR", QStringLiteral(TALLEX_BUILD_SOURCE_DIR));
}

// The previous value is read before it is overwritten, so the destructor can put it back.
ScopedSettingsRoot::ScopedSettingsRoot() : m_old(qgetenv("TALLEX_SETTINGS_ROOT"))
{
    qputenv("TALLEX_SETTINGS_ROOT", m_dir.path().toLocal8Bit());
}

ScopedSettingsRoot::~ScopedSettingsRoot()
{
    qputenv("TALLEX_SETTINGS_ROOT", m_old);
}

struct FileSizeLimit::Saved
{
    struct rlimit limit
    {
    };
    void (*signal)(int) = SIG_DFL;
};

FileSizeLimit::FileSizeLimit() : m_saved(std::make_unique<Saved>())
{
    ::getrlimit(RLIMIT_FSIZE, &m_saved->limit);
    // While the object lives, SIGXFSZ is ignored, so a write over the limit fails with EFBIG
    // instead of ending the process. The handler it replaces is kept for the destructor.
    m_saved->signal = std::signal(SIGXFSZ, SIG_IGN);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_saved->limit);
    std::signal(SIGXFSZ, m_saved->signal);
}

void FileSizeLimit::limit(qint64 bytes)
{
    // Only the soft limit is lowered and the saved hard limit is kept, so the destructor can raise
    // the soft limit back.
    struct rlimit small = m_saved->limit;
    small.rlim_cur = rlim_t(bytes);
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
}

void limitAddressSpace(quint64 bytes)
{
#if !defined(__SANITIZE_ADDRESS__)
    // The soft and hard limits are both set, so the process cannot raise the cap again.
    const rlimit cap{rlim_t(bytes), rlim_t(bytes)};
    ::setrlimit(RLIMIT_AS, &cap);
#else
    (void)bytes;
#endif
}

} // namespace testkit
