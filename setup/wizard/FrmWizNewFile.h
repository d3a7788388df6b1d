// FrmWizNewFile: the wizard's page for the new data file's name and its fiscal year. It checks the
// entries and answers the start page through its Tag: "OK" for Next, "" for Previous.
#pragma once

#include "setup/wizard/WizardPage.h"

namespace dates {
class txtDate;
}

namespace setup {

class FrmWizNewFile : public WizardPage
{
    Q_OBJECT
public:
    explicit FrmWizNewFile(QWidget* parent = nullptr);
    ~FrmWizNewFile() override;

    // What the start page reads: the name as typed (not trimmed) and the two dates.
    QString fileName() const;
    QString startValue() const;
    QString endValue() const;

    static constexpr int NameLength = 30;

    platform::ui::Label* Label3;
    platform::ui::Label* Label1;
    platform::ui::TextBox* TxtFile;
    platform::ui::Label* Label4;
    dates::txtDate* txtStart;
    platform::ui::Label* Label5;
    dates::txtDate* txtEnd;

protected:
    void pageLoad() override;
    void previousStep() override;
    void nextStep() override;

private:
    void endChanged();
    void exchangeDates();
};

// The one new-file page of the library, created on first use.
FrmWizNewFile& newFilePage();

} // namespace setup
