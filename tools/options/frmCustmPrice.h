// frmCustmPrice: the keys that, pressed with Ctrl, hide or show the lowest sale price
// ("PriceKey1") and the cost price ("PriceKey2").
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tools::options {

class frmCustmPrice : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit frmCustmPrice(common::LibraryContext& ctx);

    platform::ui::Frame *Frame1, *Frame2;
    platform::ui::ComboBox *Combo1, *Combo2;
    platform::ui::Label *Label1, *Label2;
    platform::ui::CommandButton *cmdOK, *cmdCancel;

protected:
    void onLoad() override;

private:
    common::LibraryContext& m_ctx;
};

} // namespace tools::options
