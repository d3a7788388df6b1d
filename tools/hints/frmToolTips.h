// frmToolTips: the search hint shown above a control of the host, and the procedures that show
// and hide it (ShowToolTips, ShowHintWindow).
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <cstdint>

namespace tools::hints {

// The hint: a balloon in the tool-tip colours with a moving icon, the search hint and an "x" that
// switches hints off for good. It floats above the other windows and never takes the activation
// or the focus. One window serves every call; it hides itself after 50 ticks of its timer.
class frmToolTips : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit frmToolTips(const common::LibraryContext& ctx);

    platform::ui::Label* lbltxt;
    platform::ui::Image* Img;
    platform::ui::Label* Label1;
    platform::ui::Timer* Timer1;

    // Ticks counted so far; kept by the window class, so that reloading the window keeps it.
    static int16_t HintTickCount;

    // The ticks after which the hint hides itself.
    static constexpr int LifeTicks = 50;

    // Runs one tick of Timer1 (the timer calls it; tests drive it too).
    void tick();

protected:
    void onActivate() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const common::LibraryContext& m_ctx;
};

// The hint window, created on first use (hidden and unloaded).
frmToolTips& hintWindow(const common::LibraryContext& ctx);
// Deletes the hint window (the library's end; tests). HintTickCount stays.
void destroyHintWindow();
// Whether the hint window exists and is shown.
bool hintVisible();

// Shows the hint window above every window without activating it (True), or hides it (False,
// which loads it hidden when it was not loaded).
void ShowHintWindow(const common::LibraryContext& ctx, bool show);

// Shows the search hint directly above vObject (right edges aligned in Arabic while it fits on the
// screen, left edges aligned otherwise), or hides it; nothing at all when "HideToolTip" is 1.
// The focus goes back to the control. A control without a window of its own (a label, an image,
// a shape, a line, a timer, a menu) raises error 438, and no control error 91, before anything is
// shown.
void ShowToolTips(const common::LibraryContext& ctx, platform::ui::Control* vObject, bool vShow);

} // namespace tools::hints
