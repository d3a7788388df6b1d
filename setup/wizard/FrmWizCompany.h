// FrmWizCompany: the wizard's last page. The company's name, address, telephone and fax, its
// calendar and the logo; Finish writes them into the new data file and ends the wizard, keeping the
// file.
#pragma once

#include "setup/wizard/WizardPage.h"

#include <functional>

namespace setup {

class FrmWizCompany : public WizardPage
{
    Q_OBJECT
public:
    explicit FrmWizCompany(QWidget* parent = nullptr);
    ~FrmWizCompany() override;

    platform::ui::TextBox* txtName;
    platform::ui::TextBox* txtAddress;
    platform::ui::TextBox* txtPhone;
    platform::ui::TextBox* txtFax;
    platform::ui::ComboBox* CboCalendar;
    platform::ui::CheckBox* ChkChangeDate;
    platform::ui::Image* Image1;
    platform::ui::CheckBox* ChkHideLogo;
    platform::ui::CommandButton* CmdLoadLogo;
    platform::ui::CommandButton* CmdSaveLogo;
    platform::ui::CommandButton* CmdDelLogo;
    platform::ui::Label* Label6;

    static QString pictureFilter();

protected:
    void pageLoad() override;
    bool saveBeforeFinish() override;

private:
    void loadLogo();
    void storeLogo(const QString& column);
    void saveLogoClick();
    void deleteLogo();
    bool hasPicture() const;
};

FrmWizCompany& wizCompanyPage();

// The picture-file chooser (filter in the "text|pattern|..." form, start folder); answers the
// chosen file, "" when cancelled. Tests put their own.
using PictureChooser = std::function<QString(const QString& filter, const QString& folder)>;
PictureChooser& pictureChooser();

} // namespace setup
