// TallexMend: the data file maintenance program.
#include "mend/mend_program.h"
#include "platform/ui/test_driver.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Tests run the program as a child process with nobody to answer its boxes and no time to
    // wait: each box is then answered with OK and its text written to the standard output, and
    // the pauses are left out.
    mend::ConversionOptions options;
    if (qEnvironmentVariableIsSet("TALLEX_MEND_TEST")) {
        options.pauses = false;
        platform::ui::TestDriver::setTestMode(true);
        platform::ui::TestDriver::setMessageBoxHandler([](const platform::ui::ShownBox& box) {
            std::fprintf(stdout, "box: %s\n", box.prompt.toUtf8().constData());
            std::fflush(stdout);
            return 1;
        });
    }
    return mend::runCommandLine(mend::commandLineOf(QCoreApplication::arguments()), options);
}
