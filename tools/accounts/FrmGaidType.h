// FrmGaidType: the journal-entry types, one at a time (table GaidType).
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "tools/accounts/gaid_type_model.h"

#include <memory>

namespace tools::accounts {

// Edits GaidType records one at a time through GaidTypeModel, with buttons for add, edit, save,
// delete, find and navigation, and matching function keys.
class FrmGaidType : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit FrmGaidType(common::LibraryContext& ctx);
    ~FrmGaidType() override;

    // Shows the current record and the buttons of its mode.
    void ViewRec();
    // Returns null until onLoad has created the model, and the window keeps ownership of it.
    GaidTypeModel* model() const { return m_model.get(); }

    platform::ui::Frame* Frame1;
    platform::ui::TextBox *txtAName, *txtEName;
    platform::ui::CommandButton *Cmd_Add, *Cmd_Save, *Cmd_Edit, *Cmd_Find, *Cmd_Del, *Cmd_Exit;
    platform::ui::CommandButton *Cmd_First, *Cmd_Pre, *Cmd_Next, *Cmd_Last;
    platform::ui::Label* Lb_CurRec;

protected:
    void onLoad() override;
    void onKeyDown(int& keyCode, int shift) override;

private:
    // Takes the model's mode as 0 to 2 and stores it back in the model as well as setting the
    // buttons.
    void SetButtons(int mode);
    void showModel();
    void save();
    void remove();
    void find();
    void exitOrUndo();
    void focusName();
    void message(const QString& text, int style);
    QString langMsg(const QString& text) const;

    common::LibraryContext& m_ctx;
    std::unique_ptr<GaidTypeModel> m_model;
};

} // namespace tools::accounts
