// Wait: the maintenance program's pause between structure changes, on an injectable clock.
#pragma once

namespace mend {

// Time for the pauses: monotonic seconds (only differences count), and a short sleep. The product
// uses the steady clock, so a pause that runs across midnight or a clock change still ends; tests
// drive a fake one and wait no real time.
class PauseClock
{
public:
    virtual ~PauseClock() = default;
    virtual double seconds() = 0;
    virtual void sleep(int milliseconds) = 0;
};

class SteadyPauseClock final : public PauseClock
{
public:
    double seconds() override;
    void sleep(int milliseconds) override;
};

// The clock the pauses use; the steady clock unless a test set another (nullptr restores it).
PauseClock& pauseClock();
void setPauseClock(PauseClock* clock);

// Shows the hourglass over the whole screen and processes pending window messages until
// `seconds` have passed on the pause clock, then puts the pointer back.
void Wait(double seconds);

} // namespace mend
