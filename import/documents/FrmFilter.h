// FrmFilter: asks for the period of documents that the stock importer keeps. It only collects the
// two dates and says whether the user confirmed: Tag reads "OK" after OK and "" after Cancel or a
// close through the title bar. Both buttons hide the window without unloading it, so the caller
// still reads the dates from the boxes and unloads the window afterwards.
#pragma once

#include "platform/ui/form.h"

namespace dates {
class txtDate;
}
namespace platform::ui {
class CommandButton;
class Frame;
class Label;
} // namespace platform::ui

namespace import::documents {

class FrmFilter : public platform::ui::Form
{
    Q_OBJECT
public:
    FrmFilter();

    platform::ui::Label* Label1;
    platform::ui::Frame* Frame1;
    platform::ui::Label* Label2[2];
    dates::txtDate* txtDate1;
    dates::txtDate* txtDate2;
    platform::ui::CommandButton* CmdOK;
    platform::ui::CommandButton* CmdCancel;

    // The dates as the boxes give them ("" for a box without a date).
    QString fromValue() const;
    QString toValue() const;

protected:
    void onLoad() override;
    void onUnload() override;

private:
    void CmdOK_Click();
    void CmdCancel_Click();
};

} // namespace import::documents
