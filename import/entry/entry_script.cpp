/*
 * Applies "Name=Value" texts to an entry form and drives one save with them. applyValue tries
 * fixed names first, then grid cells, then the form's own lookups, and raises on a name none of
 * them takes. scriptedSave sets the order of the form's steps around those values. entrySaveOnFile
 * points the import library's context at a company file for the length of one such save.
 */
#include "import/entry/entry_script.h"

#include "common/language.h"
#include "import/entry/entry_registry.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/data/connection.h"
#include "platform/store/settings_store.h"

#include <QRegularExpression>

namespace import::entry {

namespace {

int32_t longValue(const QString& name, const QString& text)
{
    // Only a trimmed run of digits that fits in 32 bits is accepted; "3.5" or "99999999999" raise
    // instead of being cut.
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        throw EntryError(QStringLiteral("%1: %2 is not a whole number").arg(name, text));
    return static_cast<int32_t>(v);
}

} // namespace

void applyValue(EntryFrame& f, const QString& assignment)
{
    const qsizetype eq = assignment.indexOf(QLatin1Char('='));
    // eq is -1 with no "=" and 0 with an empty name; both are refused. The value is everything
    // after the first "=", untrimmed, so later "=" signs belong to it.
    if (eq <= 0) throw EntryError(QStringLiteral("Not a Name=Value: %1").arg(assignment));
    const QString name = assignment.left(eq).trimmed();
    const QString value = assignment.mid(eq + 1);

    if (name == QLatin1String("vBrnID")) {
        f.vBrnID = longValue(name, value);
        return;
    }
    if (name == QLatin1String("vCashierID")) {
        f.vCashierID = longValue(name, value);
        return;
    }
    if (name == QLatin1String("vCustomerID")) {
        f.vCustomerID = longValue(name, value);
        return;
    }
    if (name == QLatin1String("txtDate1")) {
        f.txtDate1.setDateValue(value);
        return;
    }
    if (name == QLatin1String("txtTime1")) {
        f.txtTime1.setTimeValue(value);
        return;
    }
    if (name == QLatin1String("CboPayment")) {
        const int32_t i = longValue(name, value);
        if (i < -1 || i >= f.CboPayment.items.size())
            throw EntryError(QStringLiteral("CboPayment has no item %1").arg(i));
        f.CboPayment.ListIndex = i;
        return;
    }
    if (name == QLatin1String("Grid1.Rows")) {
        // One document holds at most kMaxScriptedLines lines, besides the title row and the entry row:
        // a larger count is refused before anything is allocated.
        const int32_t rows = longValue(name, value);
        // With kMaxScriptedLines at 10000, 10002 rows pass and 10003 are refused.
        if (rows > kMaxScriptedLines + 2)
            throw EntryError(QStringLiteral("Grid1.Rows: %1 is more than %2 lines").arg(value).arg(kMaxScriptedLines));
        f.Grid1.setRows(rows);
        return;
    }
    static const QRegularExpression cellName(QStringLiteral("^Grid1\\((\\d+),(\\d+)\\)$"));
    if (const auto m = cellName.match(name); m.hasMatch()) {
        // A subscript too large for a whole number is outside the grid too, never row 0.
        bool rowOk = false, colOk = false;
        const qlonglong row = m.captured(1).toLongLong(&rowOk);
        const qlonglong col = m.captured(2).toLongLong(&colOk);
        // toLongLong gives 0 when it fails, so the ok flags keep an overlong subscript from
        // writing cell 0; past this check, row and col fit in int.
        if (!rowOk || !colOk || row >= f.Grid1.Rows() || col >= f.Grid1.Cols())
            throw platform::Error(platform::err::SubscriptOutOfRange,
                                  QStringLiteral("Subscript out of range: %1").arg(name));
        f.Grid1.setTextMatrix(int(row), int(col), value);
        return;
    }
    if (int32_t* own = f.publicValue(name)) {
        *own = longValue(name, value);
        return;
    }
    if (ComboBox* combo = f.comboBox(name)) {
        const int32_t i = longValue(name, value);
        if (i < -1 || i >= combo->items.size())
            throw EntryError(QStringLiteral("%1 has no item %2").arg(name).arg(i));
        combo->ListIndex = i;
        return;
    }
    if (DateBox* date = f.dateBox(name)) {
        date->setDateValue(value);
        return;
    }
    if (name.endsWith(QLatin1String(".Tag"))) {
        // "txtName.Tag" sets the tag of box txtName; when there is no such box the name falls
        // through to the error and is not tried as a box name.
        if (TextBox* box = f.textBox(name.chopped(4))) {
            box->Tag = value;
            return;
        }
    } else if (TextBox* box = f.textBox(name)) {
        box->Text = value;
        return;
    }
    throw EntryError(QStringLiteral("%1 has no value named %2").arg(f.kind().name, name));
}

int64_t scriptedSave(EntryFrame& f, const QStringList& assignments)
{
    qsizetype i = 0;
    // Only the leading run of vBrnID values is applied before OpenMyRec; a vBrnID placed after any
    // other name is applied after Cmd_Add with the rest.
    for (; i < assignments.size() && assignments[i].startsWith(QLatin1String("vBrnID=")); ++i)
        applyValue(f, assignments[i]);
    f.OpenMyRec();
    f.Cmd_Add.press("Cmd_Add");
    for (; i < assignments.size(); ++i)
        applyValue(f, assignments[i]);
    // Forms with grid columns get the discount box's Enter handling on the scripted lines before
    // Cmd_Save.
    if (f.kind().gridCols > 0) f.txtDiscount2_KeyPress(13);
    f.Cmd_Save.press("Cmd_Save");
    return f.savedId();
}

int64_t entrySaveOnFile(const QString& dataFile, const QString& productPath, const QString& settingsName,
                        const QString& formName, const QStringList& assignments)
{
    // The name and the file are checked before the context is touched, so these errors leave it as
    // it was.
    if (!FormRegistry::names().contains(formName))
        throw EntryError(QStringLiteral("No entry form named %1").arg(formName));
    if (dataFile.isEmpty()) throw EntryError(QStringLiteral("No company file is open"));
    // Copies the context and module values now and writes them back from its destructor, on a
    // normal return or an exception alike.
    struct Restore
    {
        common::LibraryContext ctx = import::context();
        ModuleValues values = import::module();
        ~Restore()
        {
            import::context() = ctx;
            import::module() = values;
        }
    } restore;
    common::LibraryContext& ctx = import::context();
    ctx.appPath = productPath;
    ctx.iniPath = settingsName;
    ctx.cnn.reset();
    ctx.langCnn.reset();
    if (!common::OpenProductLang(ctx))
        throw EntryError(QStringLiteral("The translation database in %1 cannot be opened").arg(productPath));
    // Opening reads the file already: it waits as long as the save does.
    platform::OpenOptions options;
    options.busyTimeoutMs = platform::kSaveBusyTimeoutMs;
    ctx.cnn = platform::Connection::open(dataFile, options);
    const QString decimal =
        platform::SettingsStore(settingsName).value(QStringLiteral("Setting"), QStringLiteral("Decimal"));
    import::module().AmountFormat =
        platform::Val(decimal) == 0 ? QStringLiteral("0.00") : QStringLiteral("0.000");
    import::module().MsgRtlFlags = import::GetLanguage() == QLatin1String("A") ? common::RtlMsgBoxFlags : 0;

    // A local registry, not forms(): its form is built on this context and is destroyed before
    // restore, which was declared first, puts the old context back.
    FormRegistry registry;
    return scriptedSave(registry.form(formName), assignments);
}

} // namespace import::entry
