// frmQuorvex: the about window, which slides in from beyond the screen's top-left corner to the
// middle and closes on any key, any mouse button or its "X".
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tools::hints {

class frmQuorvex : public platform::ui::Form
{
    Q_OBJECT
public:
    frmQuorvex();

    platform::ui::Label* Label2;
    platform::ui::Timer* Timer1;

    // The step of the slide, in twips a tick.
    static constexpr double Step = 500;

    // Moves the window one step towards the middle of the screen (the timer calls it).
    void tick();

protected:
    void onKeyDown(int& keyCode, int shift) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// Steps 1 and 2 of showing: the 1 ms timer, and the window placed fully beyond the top-left corner.
void prepareQuorvexFrm(frmQuorvex& frm);

// Shows the about window modally, sliding in; returns when it has closed.
void ShowQuorvexFrm();

} // namespace tools::hints
