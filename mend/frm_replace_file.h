// frmReplaceFile: asks what to do with an archive file whose name the data folder already holds.
// Each button sets Tag ("1" replace, "2" copy under Text1's name, "3" ignore) and hides the
// window; closed any other way, Tag stays empty (taken as ignore).
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace mend {

class frmReplaceFile : public platform::ui::Form
{
    Q_OBJECT
public:
    frmReplaceFile();

    platform::ui::Label* Label1_0;
    platform::ui::Label* Label1_1;
    platform::ui::Label* Label2;
    platform::ui::CommandButton* CmdOK;
    platform::ui::CommandButton* CmdCopy;
    platform::ui::TextBox* Text1;
    platform::ui::CommandButton* CmdIgnore;
};

} // namespace mend
