// FrmWizStart: the wizard's first page. It shows the data folder, lets the user choose another,
// and on Next makes the new data file from the template, writes its fiscal year, registers the
// work data source on it and opens the wizard's own connection to it; its Cancel ends the wizard
// and deletes the new file unless the wizard was finished.
#pragma once

#include "common/system_services.h"
#include "setup/wizard/WizardPage.h"

#include <functional>

namespace setup {

class FrmWizStart : public WizardPage
{
    Q_OBJECT
public:
    explicit FrmWizStart(QWidget* parent = nullptr);
    ~FrmWizStart() override;

    // The data folder as the page shows it, with its trailing "/".
    QString dataFolder() const;

    // Empties the list, then adds every "*.mdb" file of the folder (any case) without its last
    // four characters.
    void FillFileList(platform::ui::ListBox* list, const QString& folder);
    // Writes the fiscal year into a data file through the work data source; False when the user
    // gave up a failing step.
    bool WriteFiscalYear(const QString& path, const QString& startDate, const QString& endDate);

    platform::ui::Label* Label3;
    platform::ui::Label* Label1;
    platform::ui::TextBox* txtPath_Files;
    platform::ui::CommandButton* CmdDailogFiles;
    platform::ui::Label* lblStatus;
    platform::ui::ListBox* lstFiles;
    platform::ui::ListBox* File1;

protected:
    void pageLoad() override;
    void nextStep() override;
    void cancelCleanUp() override;

private:
    void chooseFolder();
    // Runs a step of Next; a failure shows its description with Retry and Cancel. False when the
    // user cancelled.
    bool step(const std::function<void()>& f);
    // Refreshes lstFiles from the folder and answers whether it holds `fileName` (any case).
    bool folderHolds(const QString& folder, const QString& fileName);
    // Removes the file this Next has just made, after a failure further on.
    void dropNewFile(const QString& path);
};

// The one start page of the library, created on first use.
FrmWizStart& wizStartPage();

// What shows the folder chooser of the start page (tests put their own).
common::FolderChooser& folderChooser();

// Tests: called by Next with "copy" just before the template is copied and with "open" just
// before the wizard's connection is opened, with the new file's path.
std::function<void(const QString& step, const QString& path)>& wizardStepHook();

} // namespace setup
