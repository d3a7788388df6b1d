// FrmMargin: the page set-up of one printed document kind (margins in centimetres, orientation,
// paper), with a preview of the printing area. It reads and writes no setting: its caller fills
// it, shows it and reads it back when the Tag holds "OK".
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tools::options {

class FrmMargin : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit FrmMargin(common::LibraryContext& ctx);

    // The preview: the printing area in units of the 21 by 29 scale.
    void DrawMarginPreview();

    platform::ui::Frame* Frame2;
    platform::ui::OptionButton* Option1[2];
    platform::ui::Label* Label1;
    platform::ui::ComboBox* cboSize;
    platform::ui::Frame* Frame1;
    platform::ui::TextBox *txtMarginLeft, *txtMarginTop, *txtMarginBottom;
    platform::ui::PictureBox* Picture1 = nullptr;
    platform::ui::Shape* Shape1;
    platform::ui::CommandButton *cmdDefault, *cmdOK, *cmdCancel;

protected:
    void onLoad() override;
    void onActivate() override;

private:
    void orientationChanged();
    common::LibraryContext& m_ctx;
};

} // namespace tools::options
