// The lookup entry's steps, from the caller's description to the answer.
#include "tools/lookups/browse_entry.h"

#include "common/data_helpers.h"
#include "platform/core/conversions.h"
#include "platform/store/settings_store.h"

#include <cmath>

namespace tools::lookups {

// With count 2, a stored "1" gives 1, while "1.5", "-1" and "2" each give 0: a fraction, a
// negative value and an index past the end all fall back to the first entry.
int rememberedIndex(const QString& stored, int count)
{
    const double v = common::ValNum(stored);
    if (v != std::floor(v) || v < 0 || v >= count) return 0;
    return int(v);
}

QString runLookup(const LookupLibrary& lib, const BrowseRequest& r)
{
    *lib.browseWhere = r.where.toUpper();
    *lib.browseTable = r.table.toUpper();
    // The bound-values slot is optional: a library state without one keeps only the condition
    // text.
    if (lib.whereParams) *lib.whereParams = r.whereParams;

    // Every lookup works on a window of its own, gone when the call returns.
    FrmBrowseM w(lib);
    // The field texts are split once here, and the window gets copies of the parsed parts for
    // building its statement.
    const BrowseFields f = parseBrowseFields(r.fieldNo, r.fieldName, r.fieldId, r.thirdField);
    w.ThirdField = r.thirdField;
    w.ThirdTitle = r.thirdTitle;
    w.MultiSelect = r.multiSelect;
    w.IdField = f.idField;
    w.NoField = f.noField;
    w.NameField = f.nameField;
    w.NoColumn = f.noColumn;
    w.NameColumn = f.nameColumn;
    w.NoOrder = f.noOrder;
    w.NameOrder = f.nameOrder;

    w.load();
    w.Combo2->setList(0, r.titleNo);
    w.Combo2->setList(1, r.titleName);
    w.DataGrid1->setColumnCaption(0, r.titleNo);
    w.DataGrid1->setColumnCaption(1, r.titleName);
    w.BrowseCnn = r.cnn;

    // The choices are set first and the grid filled once, after all of them.
    const platform::SettingsStore settings(lib.ctx->iniPath);
    const QString section = QStringLiteral("Setting");
    w.setHoldFilling(true);
    w.Combo2->setListIndex(
        rememberedIndex(settings.value(section, QStringLiteral("BrowseEM2"), QStringLiteral("0")), 2));
    // An explicit default field overrides the remembered one: 0 and 1 are used as they are, 2 or
    // more becomes 0, and a negative value keeps the remembered index.
    if (r.defaultField >= 0) w.Combo2->setListIndex(r.defaultField < 2 ? r.defaultField : 0);
    w.Combo1->setListIndex(rememberedIndex(
        settings.value(section, QStringLiteral("BrowseEM1"), QStringLiteral("0")), w.Combo1->listCount()));
    w.setHoldFilling(false);
    w.FillGrid();

    w.Text1->setText(r.defaultText);
    // A non-empty default text is searched as soon as the grid is filled, before the window is
    // shown.
    if (!r.defaultText.isEmpty()) w.applySearch();

    w.setTag(QString());
    w.showModal();
    const QString tag = w.tag();
    QString result;
    // An empty tag means the user cancelled and gives "0". Multi-select without shortCopy passes
    // the "ItemID:UnitID" list through as it is. Every other tag goes through a number and back to
    // text, so "42" gives "42".
    if (tag.isEmpty())
        result = QStringLiteral("0");
    else if (r.multiSelect && !lib.shortCopy)
        result = tag;
    else
        result = platform::CStr(platform::Variant(common::ValNum(tag)));
    // The window is unloaded only after its tag has been read.
    w.unload();
    return result;
}

} // namespace tools::lookups
