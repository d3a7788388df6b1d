// Temporary folder choice when the environment names a folder that does not exist.
#include "platform/sys/temp_files.h"
#include "testkit/testkit.h"

#include <QFile>

TEST(TempFolderFallback, AMissingTmpdirNeverPutsFilesInTheRoot)
{
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent-tallex-tmp");
    const QString folder = platform::tempFolder();
    const QString file = platform::createTempFile(QStringLiteral("QV"));
    qputenv("TMPDIR", old);
    if (old.isEmpty())
        qunsetenv("TMPDIR");
    EXPECT_EQ(folder, "/tmp");
    EXPECT_TRUE(file.startsWith("/tmp/")) << file.toStdString();
    QFile::remove(file);
}
