// WizardPage: the base of every page of the new company wizard. It carries the banner, the row of
// four buttons, the common set-up on loading and the page protocol: Previous, Next, Finish and
// Cancel, the confirmation of a cancel and the unwinding through the pages once the wizard stops.
#pragma once

#include <QPointer>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QPixmap>

namespace setup {

// The wizard's banner picture, drawn for the start page's ImgLogo.
QPixmap wizardBanner();

class WizardPage : public platform::ui::Form
{
    Q_OBJECT
public:
    // What a page offers; fixed for the page's life.
    struct Buttons
    {
        bool previous = false;
        bool next = true;
        bool finish = false;
        bool finishIsDefault = false; // the last page: Finish is the default button
    };

    // The client area is the whole page; the banner lies across its top and the buttons along its
    // bottom, the page's own controls in between (from BodyTop to BodyBottom).
    static constexpr double PageWidth = 7215;
    static constexpr double PageHeight = 4725;
    static constexpr double BannerHeight = 1005;
    static constexpr double BodyTop = 1125;
    static constexpr double BodyBottom = 4020;

    WizardPage(const QString& name, const Buttons& buttons, QWidget* parent = nullptr);
    ~WizardPage() override;

    // Runs the page's Cancel as a click on its button would (the unwinding presses it).
    void pressCancel();
    // True once the page has been loaded; an unloaded page that was used is replaced by a fresh one
    // (see keptPage), so that nothing of an earlier run (its language, direction, captions) stays.
    bool wasLoaded() const { return m_wasLoaded; }

    platform::ui::PictureBox* Picture1;
    platform::ui::Image* ImgLogo;
    platform::ui::Label* Label2; // the banner's title
    platform::ui::Line* Line1;
    platform::ui::CommandButton* CmdPreStep;
    platform::ui::CommandButton* CmdNextStep;
    platform::ui::CommandButton* CmdFinish;
    platform::ui::CommandButton* CmdCancel;

protected:
    // The page's own loading, after the common set-up.
    virtual void pageLoad() {}
    // The page's buttons. Previous and Finish have the protocol's defaults: Previous closes the
    // page; Finish runs saveBeforeFinish, then marks the wizard finished and stopped and closes.
    virtual void previousStep();
    virtual void nextStep() {}
    virtual bool saveBeforeFinish() { return true; }
    // What a confirmed Cancel cleans up before the page closes (nothing by default).
    virtual void cancelCleanUp() {}

    // Shows a following page modally. When the wizard was stopped meanwhile, presses this page's
    // Cancel and answers False; otherwise True (the user came back with Previous, or the page
    // answered).
    bool showFollowing(platform::ui::Form& page);
    // Closes (unloads) the page.
    void closePage();

    void onLoad() override;
    void onQueryUnload(bool& cancel, bool closing) override;

private:
    bool m_wasLoaded = false;
    void finishClick();
    void cancelClick();
    bool m_inCancel = false;
};

// The one page of its kind. A page that was loaded and has been unloaded since is discarded (later,
// when control is back in the event loop, since its own handlers may still be on the stack) and a
// fresh one made: unloading a window discards everything it showed, its language included.
template <class Page> Page& keptPage(QPointer<Page>& slot)
{
    if (slot && slot->wasLoaded() && !slot->isLoaded() && !slot->isVisible()) {
        slot->deleteLater();
        slot = nullptr;
    }
    if (!slot) slot = new Page;
    return *slot;
}

} // namespace setup
