// FrmStart: the source chooser.
#include "import/FrmStart.h"

#include "common/form_setup.h"
#include "import/accounts/FrmAcc_Restore.h"
#include "import/import_module.h"
#include "import/stock/FrmCat_Restore.h"

namespace import {

namespace ui = platform::ui;

ImporterOpeners& importerOpeners()
{
    // Built once, on first call: the stock entry is wrapped in a lambda and the accounts entry is
    // the function itself. Callers get a reference they can reassign, and Cmd_OK_Click uses
    // whatever is stored there at click time.
    static ImporterOpeners openers{[] { stock::showStockImporter(); }, accounts::showAccountsImporter};
    return openers;
}

FrmStart::FrmStart() : ui::Form(QStringLiteral("FrmStart"))
{
    setBorderStyle(bsFixedDialog);
    setClientSize(5160, 2100);
    setCaption(QStringLiteral("استيراد بيانات"));
    setRightToLeft(true);

    const QString captions[3] = {QStringLiteral("استيراد من Tallex للمخزون الإصدار 1.2"),
                                 QStringLiteral("استيراد من Tallex للمحاسبة الإصدار 1.0"),
                                 QStringLiteral("استيراد من الإصدار الحالي")};
    for (int i = 0; i < 3; ++i) {
        Option1[i] = addItem<ui::OptionButton>(QStringLiteral("Option1"), i);
        Option1[i]->setCaption(captions[i]);
        Option1[i]->setRightToLeft(true);
        Option1[i]->setAlignment(1);
        // The options are stacked 420 units apart from 180, so option 2 sits at 1020.
        Option1[i]->move(240, 180 + i * 420, 4680, 315);
    }
    // No import exists for the current edition: it can never be chosen.
    Option1[2]->setEnabled(false);

    Cmd_OK = add<ui::CommandButton>(QStringLiteral("Cmd_OK"));
    Cmd_OK->setCaption(QStringLiteral("موافق"));
    Cmd_OK->setDefault(true);
    Cmd_OK->setRightToLeft(true);
    Cmd_OK->move(3720, 1530, 1200, 390);
    Command3 = add<ui::CommandButton>(QStringLiteral("Command3"));
    Command3->setCaption(QStringLiteral("خروج"));
    Command3->setCancel(true);
    Command3->setRightToLeft(true);
    Command3->move(2400, 1530, 1200, 390);

    // Option 0 starts chosen, so pressing OK without a change opens the stock importer.
    Option1[0]->setValue(true);
    Cmd_OK->onClick = [this] { Cmd_OK_Click(); };
    // Exit unloads the chooser rather than hiding it.
    Command3->onClick = [this] { unload(); };
}

void FrmStart::onLoad()
{
    // Centred; mirrored and translated in English; the designed font stays.
    common::CenterForm(this);
    if (GetLanguage() == QLatin1String("E")) {
        MakeLTR(this);
        SetFormLang(this);
    }
}

void FrmStart::Cmd_OK_Click()
{
    // The chooser stays open afterwards, with the same option chosen, for the next import.
    if (Option1[0]->value()) {
        // An unset opener is skipped, so OK then does nothing; option 2 is disabled and reaches
        // neither branch.
        if (importerOpeners().stock) importerOpeners().stock();
    } else if (Option1[1]->value()) {
        if (importerOpeners().accounts) importerOpeners().accounts();
    }
}

} // namespace import
