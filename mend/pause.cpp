// The pause: the hourglass and the window messages, for a length measured on the pause clock.
#include "mend/pause.h"

#include "platform/ui/mouse_pointer.h"
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>

namespace mend {

namespace {
// The clock a test installed through setPauseClock; while it is null, pauseClock answers the
// steady clock.
PauseClock* g_clock = nullptr;
}

double SteadyPauseClock::seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SteadyPauseClock::sleep(int milliseconds)
{
    // Negative lengths become zero before the cast, because a negative int turned into an unsigned
    // count would wrap to an enormous sleep.
    QThread::msleep(static_cast<unsigned long>(std::max(0, milliseconds)));
}

PauseClock& pauseClock()
{
    static SteadyPauseClock steady;
    return g_clock ? *g_clock : steady;
}

void setPauseClock(PauseClock* clock)
{
    g_clock = clock;
}

void Wait(double seconds)
{
    platform::ui::MousePointerGuard hourglass;
    PauseClock& clock = pauseClock();
    const double start = clock.seconds();
    for (;;) {
        // With no application object there are no messages to process, and the loop only sleeps.
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const double left = seconds - (clock.seconds() - start);
        if (left <= 0) break;
        // Each round sleeps at most 10 ms so messages keep flowing; the last round sleeps the
        // remainder, at least 1 ms: 0.0043 s left gives 4 ms, 0.0004 s gives 1.
        clock.sleep(std::clamp(static_cast<int>(left * 1000.0), 1, 10));
    }
}

} // namespace mend
