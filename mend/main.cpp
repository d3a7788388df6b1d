// TallexMend: the data file maintenance program.
#include "common/language.h"
#include "mend/form1.h"
#include "mend/mend_runs.h"
#include "mend/pause.h"
#include "mend/start_plan.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include <QApplication>
#include <QLocale>
#include <cstdio>

namespace {

void print(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Tests run the program as a child process: what the window shows goes to the standard output
// (with TALLEX_MEND_TRACE set).
class TracedForm1 final : public mend::Form1
{
public:
    void showWindow() override
    {
        print(QStringLiteral("window shown"));
        Form1::showWindow();
    }
    void setProgress(int twips) override
    {
        print(QStringLiteral("progress %1").arg(twips));
        Form1::setProgress(twips);
    }
    void setCaption(const QString& caption) override
    {
        print(QStringLiteral("caption %1").arg(caption));
        Form1::setCaption(caption);
    }
};

// Tests: pauses pass at once.
class InstantClock final : public mend::PauseClock
{
public:
    double seconds() override { return m_now; }
    void sleep(int ms) override { m_now += ms / 1000.0; }

private:
    double m_now = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program speaks Arabic only: its boxes and Qt's own dialogs too.
    common::SetBoxCaptions([](const QString& text) { return text; });
    platform::ui::useQtTranslation(QLocale(QLocale::Arabic));
    const mend::StartPlan plan = mend::decideStart(QCoreApplication::arguments().mid(1));
    // Tests run the program with nobody to answer its boxes and no time to wait: each box is
    // answered (Yes to a question, Cancel to an error, OK otherwise) with its text written to
    // the standard output, the replace dialog takes TALLEX_MEND_REPLACE ("1", "2:<name>", "3"),
    // and the pauses are left out.
    const bool testing = qEnvironmentVariableIsSet("TALLEX_MEND_TEST");
    std::unique_ptr<mend::Form1> form;
    if (testing && qEnvironmentVariableIsSet("TALLEX_MEND_TRACE"))
        form = std::make_unique<TracedForm1>();
    else
        form = std::make_unique<mend::Form1>();
    mend::MendRuns runs(*form, plan.commandLine);
    // A folder run and a run told to keep its window hidden have nobody to answer a box.
    runs.setUnattended(plan.mode == mend::StartPlan::Mode::Folder || plan.hidden);
    if (testing) {
        runs.conversion.pauses = false;
        static InstantClock clock;
        mend::setPauseClock(&clock);
        platform::ui::TestDriver::setTestMode(true);
        platform::ui::TestDriver::setMessageBoxHandler([](const platform::ui::ShownBox& box) {
            print(QStringLiteral("box: ") + box.prompt);
            switch (box.buttons & 7) {
            case platform::ui::vbYesNo:
                return int(platform::ui::vbYes);
            case platform::ui::vbRetryCancel:
                return int(platform::ui::vbCancel);
            default:
                return int(platform::ui::vbOK);
            }
        });
        runs.askReplace = [](const QString&, QString& name) {
            const QString answer = qEnvironmentVariable("TALLEX_MEND_REPLACE", QStringLiteral("3"));
            if (answer.startsWith(QLatin1String("2:"))) {
                name = answer.mid(2);
                return QStringLiteral("2");
            }
            return answer;
        };
    }
    return runs.start(plan);
}
