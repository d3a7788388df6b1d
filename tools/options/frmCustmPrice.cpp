// frmCustmPrice: loading the two keys and storing the chosen ones.
#include "tools/options/frmCustmPrice.h"

#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "tools/options/options_model.h"

namespace tools::options {

namespace ui = platform::ui;

// A fixed tool window with two frames. Each frame holds a "CTRL + key" label and a list of keys.
frmCustmPrice::frmCustmPrice(common::LibraryContext& ctx)
    : ui::Form(QStringLiteral("frmCustmPrice")), m_ctx(ctx)
{
    setBorderStyle(bsFixedToolWindow);
    setClientSize(4560, 2400);
    setCaption(QStringLiteral("تخصيص"));
    setRightToLeft(true);

    // Both frames share the same left edge, width and height and differ only in their top (60 and
    // 960).
    auto frame = [&](const QString& name, const QString& caption, double top) {
        auto* f = add<ui::Frame>(name);
        f->setCaption(caption);
        f->setRightToLeft(true);
        f->move(60, top, 4440, 840);
        return f;
    };
    // The combo and label are taken by reference, so each call fills in the window's own member
    // pointers.
    auto keyRow = [&](ui::Frame* f, const QString& comboName, const QString& labelName, ui::ComboBox*& combo,
                      ui::Label*& label) {
        label = add<ui::Label>(labelName, f);
        label->setCaption(QStringLiteral("CTRL + مفتاح "));
        label->setRightToLeft(true);
        label->move(2400, 390, 1560, 255);
        combo = add<ui::ComboBox>(comboName, f, ui::ComboBox::DropDownList);
        combo->move(1200, 360, 1140, 315);
    };
    Frame1 = frame(QStringLiteral("Frame1"), QStringLiteral("إخفاء أو إظهار أدنى سعر بيع :"), 60);
    keyRow(Frame1, QStringLiteral("Combo1"), QStringLiteral("Label2"), Combo1, Label2);
    Frame2 = frame(QStringLiteral("Frame2"), QStringLiteral("إخفاء أو إظهار سعر التكلفة :"), 960);
    keyRow(Frame2, QStringLiteral("Combo2"), QStringLiteral("Label1"), Combo2, Label1);

    cmdCancel = add<ui::CommandButton>(QStringLiteral("cmdCancel"));
    cmdCancel->setCaption(QStringLiteral("إلغاء"));
    cmdCancel->setCancel(true);
    cmdCancel->move(1200, 1920, 1080, 360);
    cmdOK = add<ui::CommandButton>(QStringLiteral("cmdOK"));
    cmdOK->setCaption(QStringLiteral("موافق"));
    cmdOK->setDefault(true);
    cmdOK->move(2400, 1920, 1080, 360);

    cmdOK->onClick = [this] {
        const OptionSettings s(m_ctx);
        // Each key is stored only when an entry is chosen, and as the entry's item data (a
        // character code), not its text. A list with no choice leaves its stored key as it was.
        if (Combo1->listIndex() >= 0)
            s.setValue(QStringLiteral("PriceKey1"), QString::number(Combo1->itemData(Combo1->listIndex())));
        if (Combo2->listIndex() >= 0)
            s.setValue(QStringLiteral("PriceKey2"), QString::number(Combo2->itemData(Combo2->listIndex())));
        unload();
    };
    cmdCancel->onClick = [this] { unload(); };
}

void frmCustmPrice::onLoad()
{
    common::CenterForm(this);
    common::SetFormFont(m_ctx, this);
    if (common::GetLanguage(m_ctx) == QLatin1String("E")) {
        common::MakeLTR(this);
        common::SetFormLang(m_ctx, this);
    }
    const OptionSettings s(m_ctx);
    ui::ComboBox* combos[2] = {Combo1, Combo2};
    const QString keys[2] = {QStringLiteral("PriceKey1"), QStringLiteral("PriceKey2")};
    for (ui::ComboBox* c : combos) {
        // The lists are cleared first, so loading the window again does not add the keys twice.
        c->clear();
        for (const QString& k : priceKeyTexts()) {
            c->addItem(k);
            // Each entry carries the code of its text's first character; for example, an entry "A"
            // carries 65. This is the number that OK stores.
            c->setItemData(c->newIndex(), long(k.at(0).unicode()));
        }
    }
    // The stored key is read as an integer, falling back to 48 when it is missing or unreadable,
    // and SetComboItem uses it to choose that list's entry.
    for (int i = 0; i < 2; ++i)
        common::SetComboItem(combos[i],
                             readSetting(s.value(keys[i], QStringLiteral("48")), SettingRead::Integer, 48));
}

} // namespace tools::options
