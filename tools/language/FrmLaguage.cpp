// FrmLaguage: the language chooser.
#include "tools/language/FrmLaguage.h"

#include "common/form_setup.h"
#include "platform/core/conversions.h"
#include "platform/store/settings_store.h"

namespace tools {

using namespace platform::ui;

namespace {

// All three settings that the form reads and writes live under this one section of the ini file.
const QString Section = QStringLiteral("Setting");

// A stored number as the chooser compares it; a text that is no number counts as `fallback`.
double storedNumber(const QString& stored, double fallback)
{
    try {
        return platform::CDbl(platform::Variant(stored));
    } catch (const std::exception&) {
        return fallback;
    }
}

} // namespace

FrmLaguage::FrmLaguage(const common::LibraryContext& ctx, QWidget* parent)
    : Form(QStringLiteral("FrmLaguage"), parent), m_ctx(ctx)
{
    setClientSize(6600, 2280);
    setCaption(QStringLiteral("Select interface language  اختر لغة البرنامج"));

    // Label1_0 and Label1_1 are items 0 and 1 of the one control array named Label1.
    Label1_0 = addItem<Label>(QStringLiteral("Label1"), 0);
    Label1_0->move(240, 300, 1080, 255);
    Label1_0->setCaption(QStringLiteral("Language :"));
    Label1_1 = addItem<Label>(QStringLiteral("Label1"), 1);
    Label1_1->move(5400, 300, 960, 255);
    Label1_1->setCaption(QStringLiteral(":  اللغة"));
    // Written in display order, so that the colon stands next to the list.
    Label1_1->setAlignment(1);

    Combo1 = add<ComboBox>(QStringLiteral("Combo1"), {}, ComboBox::DropDownList);
    Combo1->move(1440, 240, 3840, 315);

    Check2 = add<CheckBox>(QStringLiteral("Check2"));
    Check2->move(240, 780, 6120, 285);
    Check2->setCaption(QStringLiteral("Arabic Translation (Partialy)   الترجمة العربية - بشكل جزئي"));
    Check1 = add<CheckBox>(QStringLiteral("Check1"));
    Check1->move(240, 1140, 6120, 285);
    Check1->setCaption(QStringLiteral("Show this dialog at next time   إظهار هذه الشاشه في المرة القادمه"));

    cmdOK = add<CommandButton>(QStringLiteral("cmdOK"));
    cmdOK->move(2580, 1620, 1440, 435);
    cmdOK->setCaption(QStringLiteral("OK موافق"));
    cmdOK->setDefault(true);

    // The partial Arabic translation only goes with Arabic.
    Combo1->onClick = [this] { Check2->setVisible(Combo1->listIndex() == 0); };
    cmdOK->onClick = [this] { cmdOK_Click(); };
}

void FrmLaguage::onLoad()
{
    common::CenterForm(this);
    const platform::SettingsStore store(m_ctx.iniPath);
    Combo1->clear();
    Combo1->addItem(QStringLiteral("Arabic / عربي"));
    Combo1->addItem(QStringLiteral("English / انجليزي"));
    Combo1->setListIndex(0);
    // "A", which is also the default when the key is missing, selects Arabic at index 0; any other
    // stored text, such as "E", selects English.
    Combo1->setListIndex(
        store.value(Section, QStringLiteral("Language"), QStringLiteral("A")) == QLatin1String("A") ? 0 : 1);
    // The box is checked only for a stored value that reads as exactly 1; text that is not a
    // number counts as 0 and leaves it unchecked.
    Check2->setValue(
        storedNumber(store.value(Section, QStringLiteral("LangArb Partial"), QStringLiteral("0")), 0) == 1
            ? 1
            : 0);
    // A missing key defaults to "1" and checks the box. A stored 0 or a non-number only leaves the
    // box as it was: the exception is swallowed and nothing unchecks it.
    try {
        if (platform::CDbl(platform::Variant(
                store.value(Section, QStringLiteral("ShowLang"), QStringLiteral("1")))) == 1)
            Check1->setValue(1);
    } catch (const std::exception&) {
    }
}

void FrmLaguage::cmdOK_Click()
{
    platform::SettingsStore store(m_ctx.iniPath);
    // Index 0 is Arabic, matching the order in which onLoad lists the items.
    const bool arabic = Combo1->listIndex() == 0;
    store.setValue(Section, QStringLiteral("ShowLang"),
                   Check1->value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    store.setValue(Section, QStringLiteral("Language"), arabic ? QStringLiteral("A") : QStringLiteral("E"));
    // With English chosen, "0" is stored even when the hidden partial-translation box is still
    // checked.
    store.setValue(Section, QStringLiteral("LangArb Partial"),
                   arabic && Check2->value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    // Only this path stores anything, so closing by the title bar keeps the old settings.
    unload();
}

void ShowLanguageFrm(const common::LibraryContext& ctx)
{
    // The form lives on the stack; showModal returns after the form closes, and the form is then
    // destroyed.
    FrmLaguage frm(ctx);
    frm.showModal();
}

} // namespace tools
