// Test main: a QApplication on the offscreen platform with a fixed font, and a private settings
// root per test program so that no test reads the user's or another test's settings.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/ui/test_driver.h"

namespace {
// Every test starts with empty answer queues and records, so that one test's leftovers cannot
// answer another's boxes.
class UiDriverReset : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { platform::ui::TestDriver::reset(); }
};
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsRoot(QDir::tempPath() + QStringLiteral("/tallex-settings-XXXXXX"));
    qputenv("TALLEX_SETTINGS_ROOT", settingsRoot.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    ::testing::InitGoogleTest(&argc, argv);
    // No test may wait for a user: message boxes, input boxes and modal windows are answered by the
    // test driver, and one left unanswered fails the running test at once.
    platform::ui::TestDriver::setTestMode(true);
    platform::ui::TestDriver::setFailureHandler(
        [](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    ::testing::UnitTest::GetInstance()->listeners().Append(new UiDriverReset);
    return RUN_ALL_TESTS();
}
