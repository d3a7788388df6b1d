// FrmWizCashier: the wizard's page for the new branch's cash boxes. The list is built from the
// branch's stored cash boxes, or from the four default ones of the copied chart; Next replaces the
// branch's Cashier rows by the list and shows the item-class page.
#pragma once

#include "setup/wizard/WizardPage.h"

#include <functional>

namespace setup {

class FrmWizCashier : public WizardPage
{
    Q_OBJECT
public:
    explicit FrmWizCashier(QWidget* parent = nullptr);
    ~FrmWizCashier() override;

    platform::ui::Label* Label3; // the help text
    platform::ui::ListBox* List1;
    platform::ui::CommandButton* CmdAdd;
    platform::ui::CommandButton* CmdRemove;

protected:
    void pageLoad() override;
    void nextStep() override;

private:
    void addAccount();
    void removeAccount();
};

FrmWizCashier& wizCashierPage();

// Tests: called by Next between the deletion of the branch's rows and the new ones; a throw there
// fails the write.
std::function<void()>& cashierWriteHook();

} // namespace setup
