// FrmDueDate: the payment terms of credit invoices, one term at a time (table DueDate).
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "tools/options/due_date_model.h"

#include <memory>

namespace tools::options {

class FrmDueDate : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit FrmDueDate(common::LibraryContext& ctx);
    ~FrmDueDate() override;

    // Shows the current row and the state's buttons.
    void ViewRec();
    DueDateRecords* records() const { return m_records.get(); }

    platform::ui::Frame* Frame1;
    platform::ui::TextBox *txtAName, *txtEName, *txtDays;
    platform::ui::CommandButton *Cmd_Add, *Cmd_Save, *Cmd_Edit, *Cmd_Del, *Cmd_Exit;
    platform::ui::CommandButton *Cmd_First, *Cmd_Pre, *Cmd_Next, *Cmd_Last;
    platform::ui::Label* Lb_CurRec;

protected:
    void onLoad() override;
    void onKeyDown(int& keyCode, int shift) override;

private:
    void showState();
    void save();
    void remove();
    void exitOrUndo();
    void focusName();
    QString langMsg(const QString& text) const;

    common::LibraryContext& m_ctx;
    std::unique_ptr<DueDateRecords> m_records;
};

} // namespace tools::options
