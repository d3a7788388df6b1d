// Temporary folder choice when the environment names a folder that does not exist.
#include "platform/core/error.h"
#include "platform/sys/temp_files.h"
#include "testkit/testkit.h"

#include <QFile>

TEST(TempFolderFallback, AMissingTmpdirNeverPutsFilesInTheRoot)
{
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent-tallex-tmp");
    const QString folder = platform::tempFolder();
    int number = 0;
    try {
        platform::createTempFile(QStringLiteral("QV"));
    } catch (const platform::Error& e) {
        number = e.number();
    }
    qputenv("TMPDIR", old);
    if (old.isEmpty()) qunsetenv("TMPDIR");
    EXPECT_EQ(folder, "");
    EXPECT_EQ(number, platform::err::PathNotFound);
}
