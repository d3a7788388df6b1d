// Runs the upgrade run's list of structure steps on one file, pauses at zero, and prints "done":
//   mend_upgrade_peer <file>
// The kill tests start it with TALLEX_KILL_AFTER_STATEMENT set, so that it dies mid-run.
#include "mend/pause.h"
#include "mend/upgrade_steps.h"
#include "platform/core/error.h"
#include <iostream>

namespace {
class NoPauses final : public mend::PauseClock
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
    if (argc < 2) return 2;
    NoPauses clock;
    mend::setPauseClock(&clock);
    try {
        const QString path = QString::fromLocal8Bit(argv[1]);
        auto cnn = platform::Connection::open(path);
        platform::Catalog cat(cnn);
        mend::UpgradeContext ctx;
        ctx.path = path;
        ctx.catalog = &cat;
        const bool done = mend::RunUpgradeSteps(ctx, [](const QString& step, const platform::Error& e) {
            std::cout << "failed " << step.toStdString() << " " << e.description().toStdString() << std::endl;
            return mend::FailureAnswer::Cancel;
        });
        std::cout << (done ? "done" : "cancelled") << std::endl;
        return done ? 0 : 1;
    } catch (const platform::Error& e) {
        std::cout << "error " << e.description().toStdString() << std::endl;
        return 1;
    }
}
