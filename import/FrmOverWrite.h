// FrmOverWrite: asks whether an imported record may replace one that the company data file already
// holds. The caller writes the two descriptions, shows it modally and reads the digit of the
// button pressed from its Tag; the window hides itself and stays loaded between prompts.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <array>

namespace import {

class FrmOverWrite : public platform::ui::Form
{
    Q_OBJECT
public:
    FrmOverWrite();

    std::array<platform::ui::Label*, 2> Label1{};
    platform::ui::Label* lblOld;
    platform::ui::Label* lblNew;
    platform::ui::CommandButton* CmdYes;
    platform::ui::CommandButton* CmdNo;
    platform::ui::CommandButton* CmdYesAll;
    platform::ui::CommandButton* CmdNoAll;
    platform::ui::CommandButton* CmdCancel;

protected:
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;

private:
    void answer(int digit);
};

// The window the importers keep between prompts, made on first use.
FrmOverWrite& overWriteWindow();
FrmOverWrite* keptOverWriteWindow();
// Unloads the kept window (each importer does so when its own window closes).
void unloadOverWriteWindow();

} // namespace import
