// FrmWizClass: the wizard's page for the new branch's item classes. A class has a number, two names
// and ten account links, one per kind of sale, purchase and consignment movement and their returns.
// The first class is offered ready to save; Next saves a class being entered and shows the company
// page.
#pragma once

#include "setup/wizard/WizardPage.h"

#include "platform/ui/flex_grid.h"

namespace setup {

class FrmWizClass : public WizardPage
{
    Q_OBJECT
public:
    explicit FrmWizClass(QWidget* parent = nullptr);
    ~FrmWizClass() override;

    // The highest value of Field in the rows of Table that meet Condition (all rows when empty),
    // plus one; 1 when no row has a value.
    int64_t GetMaxNo(const QString& Table, const QString& Field, const QString& Condition);
    // Shows the current class (none: empty boxes and button state 0).
    void ViewRec();

    // The ten links in the order the grid shows and Save writes them.
    static const QStringList& linkColumns();
    static const QStringList& defaultAccounts();

    platform::ui::Frame* Frame1;
    platform::ui::TextBox* txtfNo;
    platform::ui::TextBox* txtAName;
    platform::ui::TextBox* txtEName;
    platform::ui::MSFlexGrid* Grid1;
    platform::ui::CommandButton* CmdBrowse;
    platform::ui::Menu* Mnu1;
    platform::ui::Menu* Menu1[3];
    platform::ui::CommandButton* Cmd_Add;
    platform::ui::CommandButton* Cmd_Edit;
    platform::ui::CommandButton* Cmd_Save;

    QString editMode() const { return m_editMode; }
    int64_t currentClassId() const { return m_currentId; }
    // Places the browse button on column 2 of the current row, shown or hidden as wanted.
    void placeBrowse(bool show);

protected:
    void pageLoad() override;
    void nextStep() override;
    void cancelCleanUp() override;

private:
    void buttonState(int state);
    void clearRow(int row);
    void setRowAccount(int row, int64_t id);
    void addClick();
    void editClick();
    void saveClick();
    void browseClick();
    void positionOnFirst();
    QString sortColumn() const;

    QString m_editMode;
    int64_t m_currentId = 0; // the class list's current row; 0 when it has none
    int m_menuChoice = -1;
    QVector<platform::ui::Label*> m_labels;
};

FrmWizClass& wizClassPage();

} // namespace setup
