// FrmCopyCatg: copies the items of chosen classes from one branch to another.
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "tools/lookups/copy_catg.h"

namespace tools::lookups {

class FrmCopyCatg : public platform::ui::Form, private CopyRunHost
{
    Q_OBJECT
public:
    explicit FrmCopyCatg(common::LibraryContext& ctx);

    // Whether a run is in progress: the progress bar is visible exactly then.
    bool isRunning() const;
    // The run behind CmdStart: the checks, the run and the return to idle.
    void CopyItemsToBranch();

    // Called when an item is taken up, after its progress is shown (tests act in a run here).
    std::function<void(int percent)> onItemProgress;

    platform::ui::Label* Label1[3];
    platform::ui::ComboBox *CboBranch, *CboToBranch;
    platform::ui::ListBox* List1;
    platform::ui::CommandButton* CmdSelect[2];
    platform::ui::CheckBox* Check1;
    platform::ui::ProgressBar* ProgressBar1;
    platform::ui::CommandButton *CmdStart, *CmdExit;
    platform::ui::Image* Image1;

protected:
    void onLoad() override;
    void onQueryUnload(bool& cancel, bool closing) override;

private:
    bool running() const override { return isRunning(); }
    void setProgress(int percent) override;
    void processEvents() override;
    bool updateExisting() const override;

    void fillClasses();
    void start();
    void tick(bool on);
    void setRunControls(bool enabled);
    void message(const QString& text, int style);
    QString msg(const QString& text) const;

    common::LibraryContext& m_ctx;
};

// TallexTools.CopyCatg: shows the window modally and returns when it is closed.
void CopyCatg(common::LibraryContext& ctx);

} // namespace tools::lookups
