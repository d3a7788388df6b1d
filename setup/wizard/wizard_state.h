// The wizard's module state beside the setup library's context (setup::context(), whose cnn is the
// wizard's connection), and the procedures every page shares: the cancel question, the wizard's
// branch, translated texts and the library's message boxes.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class Connection;
}

namespace setup {

class WizardPage;

struct WizardState
{
    QString NewFilePath;         // the data file made in this run; "" when none
    bool WizardStopped = false;  // the wizard is being cancelled or finished
    bool WizardFinished = false; // Finish was pressed: the new data file is kept
    int32_t WizardBranchID = 0;  // the branch that the branch page made
};
WizardState& wizard();

// The wizard's connection: the host's until the start page opens the new data file, then the
// wizard's own. It lives in setup::context().cnn, where the common kit finds it.
std::shared_ptr<platform::Connection>& WizardConnection();
// Drops the wizard's hold on its connection (the wizard's own connection closes with it); nothing
// happens when there is none.
void closeWizardConnection();

// Asks whether the wizard is to be given up; answers True at once while WizardStopped is set.
bool ConfirmCancelWizard();
int32_t GetWizardBranchID();

// The start page, created on first use (its banner picture is every page's).
WizardPage& startPage();

// The page that follows a page of the wizard, by the page's name ("FrmWizStart" is followed by the
// branch page). The pages register themselves; nullptr when none follows (yet).
using PageFactory = std::function<WizardPage*()>;
void setPageAfter(const QString& pageName, PageFactory factory);
WizardPage* pageAfter(const QString& pageName);

// The text to show for an Arabic text in the setup library's language (the text itself when the
// translation cannot be had).
QString lang(const QString& arabic);
// The right-to-left flags of the library's message boxes.
int rtlFlags();
// A message box of the library: its own title when given, else the window title the host handed
// over.
int box(const QString& prompt, int buttons, const QString& title = {});

} // namespace setup
