// Form1: TallexMend's one window. It only reports progress: the file in hand in its caption, a
// blinking "please wait" label and a bar. Closing it is refused and asks the runs to stop after
// the file in hand.
#pragma once

#include "mend/mend_runs.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace mend {

class Form1 : public platform::ui::Form, public MendWindow
{
    Q_OBJECT
public:
    Form1();

    // MendWindow
    void showWindow() override;
    void setCaption(const QString& caption) override { Form::setCaption(caption); }
    void setProgress(int twips) override;
    void listFiles(const QStringList& files) override;
    void processEvents() override;
    bool stopRequested() const override { return m_stopRequested; }

    // Timer1's tick: the label shows and hides in turn.
    void blink();

    platform::ui::Label* Label2;
    platform::ui::Shape* ShapeOut;
    platform::ui::Shape* ShapeIN;
    platform::ui::ListBox* File1;
    platform::ui::Timer* Timer1;

protected:
    void onQueryUnload(bool& cancel, bool closing) override;

private:
    bool m_stopRequested = false;
};

} // namespace mend
