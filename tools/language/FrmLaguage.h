// FrmLaguage: the language chooser, which stores the interface language and two related settings.
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace tools {

// Carries its texts in both languages and is shown as designed: centred, but with no locale font,
// no mirroring and no translation. OK stores "ShowLang", "Language" and "LangArb Partial"; closing
// it by its title bar stores nothing.
class FrmLaguage : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit FrmLaguage(const common::LibraryContext& ctx, QWidget* parent = nullptr);

    platform::ui::Label* Label1_0; // Label1(0), "Language :"
    platform::ui::Label* Label1_1; // Label1(1), ":  اللغة"
    platform::ui::ComboBox* Combo1;
    platform::ui::CheckBox* Check2;
    platform::ui::CheckBox* Check1;
    platform::ui::CommandButton* cmdOK;

protected:
    void onLoad() override;

private:
    void cmdOK_Click();
    const common::LibraryContext& m_ctx;
};

// Shows the chooser modally and returns when it has closed.
void ShowLanguageFrm(const common::LibraryContext& ctx);

} // namespace tools
