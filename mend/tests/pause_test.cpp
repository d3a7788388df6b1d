// Wait on a fake clock: each pause ends after its length, also across midnight.
#include "mend/pause.h"
#include "platform/ui/mouse_pointer.h"
#include <gtest/gtest.h>
#include <set>

namespace {

// A clock whose sleeps advance it and whose readings note the pointer shown meanwhile.
class FakeClock final : public mend::PauseClock
{
public:
    explicit FakeClock(double start) : now(start) {}
    double seconds() override
    {
        pointers.insert(platform::ui::screenMousePointer());
        return now;
    }
    void sleep(int ms) override
    {
        now += ms / 1000.0;
        slept += ms / 1000.0;
    }
    double now;
    double slept = 0;
    std::set<int> pointers;
};

} // namespace

TEST(Wait, EachPauseEndsAfterItsLengthWithTheHourglassShown)
{
    struct Case
    {
        double start;
        double seconds;
    };
    // Midnight: 86400 seconds into the day; the pause runs on a monotonic clock, so it ends anyway.
    for (const Case c :
         {Case{1000.0, 0.3}, Case{1000.0, 1.0}, Case{1000.0, 2.0}, Case{86399.8, 0.3}, Case{86399.5, 2.0}}) {
        FakeClock clock(c.start);
        mend::setPauseClock(&clock);
        platform::ui::setScreenMousePointer(platform::ui::vbDefault);
        mend::Wait(c.seconds);
        mend::setPauseClock(nullptr);
        EXPECT_GE(clock.now - c.start, c.seconds - 1e-9) << c.start << " " << c.seconds;
        EXPECT_LT(clock.now - c.start, c.seconds + 0.011) << c.start << " " << c.seconds;
        EXPECT_TRUE(clock.pointers.count(platform::ui::vbHourglass));
        EXPECT_EQ(platform::ui::screenMousePointer(), platform::ui::vbDefault);
    }
}
