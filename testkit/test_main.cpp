// Test main: a QApplication on the offscreen platform with a fixed font, and a private settings
// root per test program so that no test reads the user's or another test's settings.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsRoot(QDir::tempPath() + QStringLiteral("/tallex-settings-XXXXXX"));
    qputenv("TALLEX_SETTINGS_ROOT", settingsRoot.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
