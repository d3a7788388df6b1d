// The options dialog's loading and saving rules.
#include "tools/options/options_model.h"

#include "common/checked_numbers.h"
#include "common/data_helpers.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/recordset.h"
#include "platform/store/settings_store.h"
#include "platform/sys/printers.h"
#include "tools/options/receipt_layout.h"

#include <QDir>
#include <cmath>
#include <optional>

namespace tools::options {

using platform::Variant;

// --- settings ---

OptionSettings::OptionSettings(const common::LibraryContext& ctx)
    : m_app(common::requireSettingsName(ctx, QStringLiteral("FrmOptions")))
{
}

// Each call opens a new SettingsStore under the stored settings name and works in the "Setting"
// section, so no store is held between calls; value, contains, setValue and remove all work this
// way.
QString OptionSettings::value(const QString& key, const QString& defaultValue) const
{
    return platform::SettingsStore(m_app).value(SettingSection, key, defaultValue);
}

bool OptionSettings::contains(const QString& key) const
{
    return platform::SettingsStore(m_app).contains(SettingSection, key);
}

void OptionSettings::setValue(const QString& key, const QString& value) const
{
    platform::SettingsStore(m_app).setValue(SettingSection, key, value);
}

void OptionSettings::remove(const QString& key) const
{
    platform::SettingsStore(m_app).remove(SettingSection, key);
}

// Integer trims the text and parses it as a double, so "3.5" is accepted and rounded half to even
// (3.5 gives 4, 2.5 gives 2). ValNum and Number return whatever their parser yields, rounded, and
// never fall back to the default here.
int readSetting(const QString& stored, SettingRead how, int defaultValue)
{
    switch (how) {
    case SettingRead::Integer: {
        bool ok = false;
        const double v = stored.trimmed().toDouble(&ok);
        // The bound keeps the int cast below in range: "3000000000" reads as the default, while
        // "-2147483647" is kept.
        if (!ok || std::abs(v) > 2147483647.0) return defaultValue;
        return int(platform::roundHalfEven(v));
    }
    case SettingRead::ValNum:
        return int(platform::roundHalfEven(common::ValNum(stored)));
    case SettingRead::Number:
        return int(platform::roundHalfEven(platform::Val(stored)));
    }
    // Reached only for a SettingRead value outside its three enumerators.
    return defaultValue;
}

int readListPosition(const QString& stored, int count, int defaultValue)
{
    // The default itself is not range-checked. With count 7, "7" or "-1" gives the default, and
    // "2.5" rounds to 2 and is kept.
    const int v = readSetting(stored, SettingRead::Integer, defaultValue);
    return v >= 0 && v < count ? v : defaultValue;
}

QStringList backupModeTexts()
{
    return {QStringLiteral("دوماً"),          QStringLiteral("كل يوم"),   QStringLiteral("كل يومين"),
            QStringLiteral("كل ثلاثة أيام"), QStringLiteral("كل اسبوع"), QStringLiteral("كل اسبوعين"),
            QStringLiteral("كل شهر")};
}

QString backupIntervalDays(int position)
{
    // The table follows backupModeTexts' seven entries position by position: position 4 gives "7"
    // and position 6 gives "30". Any position outside 0 to 6 gives "0", the same as position 0.
    static const int days[] = {0, 1, 2, 3, 7, 15, 30};
    return QString::number(position >= 0 && position < 7 ? days[position] : 0);
}

// --- the company row ---

const QList<ColumnSpec>& companyColumnsWriteOrder()
{
    using K = ColumnKind;
    // This list also drives companyColumnKind, firstNumberOutOfRange and writeCompanyRow, so a
    // column's kind is defined only here.
    static const QList<ColumnSpec> columns = {
        {QStringLiteral("Name"), K::Text},
        {QStringLiteral("Address"), K::Text},
        {QStringLiteral("Name_E"), K::Text},
        {QStringLiteral("Address_E"), K::Text},
        {QStringLiteral("Phone"), K::Text},
        {QStringLiteral("Fax"), K::Text},
        {QStringLiteral("CalndrType"), K::ListPosition},
        {QStringLiteral("CalndrAutoChange"), K::YesNo},
        {QStringLiteral("AutoCreateGaid"), K::YesNo},
        {QStringLiteral("AutoDoneGaid"), K::YesNo},
        {QStringLiteral("AutoGaidOpt"), K::AutoGaidOpt},
        {QStringLiteral("AutoGaidLines"), K::ValNumText},
        {QStringLiteral("AutoGaidType"), K::ComboId},
        {QStringLiteral("PrintHeader"), K::YesNoNullNo},
        {QStringLiteral("HideDisCol"), K::NonZeroUnlessNull},
        {QStringLiteral("AddHideCol"), K::NonZeroUnlessNull},
        {QStringLiteral("NoSaleIfZero"), K::NonZeroUnlessNull},
        {QStringLiteral("DueInv"), K::YesNoNullNo},
        {QStringLiteral("DueValue"), K::ValNumText},
        {QStringLiteral("ReSale"), K::ValNumLong},
        {QStringLiteral("CatgAdd"), K::CheckStateNullZero},
        {QStringLiteral("CatgDel"), K::CheckStateNullZero},
        {QStringLiteral("CatgEdit"), K::CheckStateNullZero},
        {QStringLiteral("CatgAutoNo"), K::CheckStateNullZero},
        {QStringLiteral("Currency1A"), K::Currency},
        {QStringLiteral("Currency1E"), K::Currency},
        {QStringLiteral("Currency2A"), K::Currency},
        {QStringLiteral("Currency2E"), K::Currency},
        {QStringLiteral("FixPrices"), K::CheckState},
        {QStringLiteral("FixInvSale"), K::CheckState},
        {QStringLiteral("CustmrMobile"), K::CheckState},
        {QStringLiteral("CashrShowDscnt"), K::CheckState},
        {QStringLiteral("CashrShowAsPrcnt"), K::CashrShowAsPrcnt},
        {QStringLiteral("Stmnt30_60_90"), K::CheckState},
        {QStringLiteral("StmntShowUnPost"), K::CheckState},
        {QStringLiteral("StmntWhile"), K::CheckState},
    };
    return columns;
}

const QList<ColumnSpec>& companyColumnsLoadOrder()
{
    // Built once, on first use. Each kind is looked up in the write-order list, so the two lists
    // cannot disagree on a column's kind; a name missing from that list would raise 3265 here.
    // Only AutoGaidType and PrintHeader sit elsewhere than in the write order.
    static const QList<ColumnSpec> columns = [] {
        const char* order[] = {
            "Name",         "Address",        "Name_E",           "Address_E",      "Phone",
            "Fax",          "CalndrType",     "CalndrAutoChange", "AutoCreateGaid", "AutoDoneGaid",
            "AutoGaidType", "AutoGaidOpt",    "AutoGaidLines",    "HideDisCol",     "AddHideCol",
            "NoSaleIfZero", "PrintHeader",    "DueInv",           "DueValue",       "ReSale",
            "CatgAdd",      "CatgDel",        "CatgEdit",         "CatgAutoNo",     "Currency1A",
            "Currency1E",   "Currency2A",     "Currency2E",       "FixPrices",      "FixInvSale",
            "CustmrMobile", "CashrShowDscnt", "CashrShowAsPrcnt", "Stmnt30_60_90",  "StmntShowUnPost",
            "StmntWhile"};
        QList<ColumnSpec> list;
        for (const char* c : order) {
            const QString name = QString::fromLatin1(c);
            list.append({name, companyColumnKind(name)});
        }
        return list;
    }();
    return columns;
}

ColumnKind companyColumnKind(const QString& column)
{
    // A case-insensitive linear search over the write-order entries; an unknown name raises 3265
    // with the name appended.
    for (const ColumnSpec& c : companyColumnsWriteOrder())
        if (c.column.compare(column, Qt::CaseInsensitive) == 0) return c.kind;
    throw platform::Error(3265, QStringLiteral("Item not found in this collection: ") + column);
}

namespace {

[[noreturn]] void invalidNull()
{
    throw platform::Error(94, QStringLiteral("Invalid use of Null"));
}

int64_t wholeValue(const Variant& v)
{
    // Null raises 94 before any conversion; other values go through CLng.
    if (v.isNull()) invalidNull();
    return platform::CLng(v);
}

QString checkOf(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool isYes(const Variant& v)
{
    return platform::CBool(v);
}

} // namespace

QString showColumn(ColumnKind kind, const Variant& stored)
{
    using K = ColumnKind;
    switch (kind) {
    case K::Text:
    case K::Currency:
        // Both Null and an empty Variant show as an empty text instead of raising.
        return stored.isNull() || stored.isEmpty() ? QString() : platform::CStr(stored);
    case K::ListPosition:
        return QString::number(wholeValue(stored));
    case K::YesNo:
        if (stored.isNull()) invalidNull();
        return checkOf(isYes(stored));
    case K::YesNoNullNo:
        // Null counts as no here, where YesNo raises 94.
        return checkOf(!stored.isNull() && isYes(stored));
    case K::NonZeroUnlessNull:
        return checkOf(!stored.isNull() && platform::CDbl(stored) != 0);
    case K::AutoGaidOpt:
        // The option index is inverted against the stored value: 1 shows option "0", and any other
        // whole number (2 included) shows "1". writeColumn maps "0" back to 1 and anything else to
        // 2.
        return wholeValue(stored) == 1 ? QStringLiteral("0") : QStringLiteral("1");
    case K::ValNumText:
    case K::ValNumLong:
        if (stored.isNull()) invalidNull();
        return platform::CStr(stored);
    case K::ComboId:
        // Null shows as ID 0, where ListPosition raises 94.
        return QString::number(stored.isNull() ? 0 : wholeValue(stored));
    case K::CheckState:
    case K::CheckStateNullZero: {
        if (stored.isNull()) {
            if (kind == K::CheckStateNullZero) return QStringLiteral("0");
            invalidNull();
        }
        const int64_t v = wholeValue(stored);
        // Only 0, 1 and 2 are valid check states, so a stored -1 raises 380.
        if (v < 0 || v > 2) throw platform::Error(380, QStringLiteral("Invalid property value"));
        return QString::number(v);
    }
    case K::CashrShowAsPrcnt: {
        const int64_t v = wholeValue(stored);
        // Stored 1 shows option 0 and stored 0 shows option 1. Any other value shows "-1", meaning
        // neither option is chosen.
        return v == 1 ? QStringLiteral("0") : v == 0 ? QStringLiteral("1") : QStringLiteral("-1");
    }
    }
    return {};
}

Variant writeColumn(ColumnKind kind, const QString& shown)
{
    using K = ColumnKind;
    switch (kind) {
    case K::Text:
    case K::Currency:
        return Variant(shown);
    case K::ListPosition:
    case K::ComboId:
        // The text is parsed by ValNum and rounded half to even, so "2.5" stores 2.
        return Variant(int(platform::roundHalfEven(common::ValNum(shown))));
    case K::YesNo:
    case K::YesNoNullNo:
    case K::NonZeroUnlessNull:
        // Only the exact text "1" stores -1 (yes). The grey check state "2" stores 0.
        return Variant(shown == QLatin1String("1") ? -1 : 0);
    case K::AutoGaidOpt:
        return Variant(shown == QLatin1String("0") ? 1 : 2);
    case K::ValNumText: {
        const double v = common::ValNum(shown);
        // Checked after parsing, so a number that the Double column cannot hold raises Overflow
        // instead of being stored.
        if (!common::fitsDouble(v)) throw platform::Error(platform::err::Overflow, QStringLiteral("Overflow"));
        return Variant(v);
    }
    case K::ValNumLong:
        // CLng rounds half to even and refuses what a Long cannot hold.
        return Variant(platform::CLng(Variant(common::ValNum(shown))));
    case K::CheckState:
    case K::CheckStateNullZero:
        return Variant(int(platform::roundHalfEven(common::ValNum(shown))));
    case K::CashrShowAsPrcnt:
        // Only "0" stores 1. "1" and "-1" both store 0, so when neither option is chosen the row
        // saves as if option 1 were.
        return Variant(shown == QLatin1String("0") ? 1 : 0);
    }
    return {};
}

QString firstNumberOutOfRange(const QMap<QString, QString>& shown, const QSet<QString>& loaded,
                              const QMap<QString, QString>& loadedShown)
{
    // This follows writeCompanyRow's skipping rules. A column that was never loaded, or whose
    // shown text equals its loaded text, is not written and so is not checked. A column missing
    // from shown reads as an empty text. For example, ReSale typed as "3000000000" fails fitsLong,
    // and "ReSale" comes back.
    for (const ColumnSpec& c : companyColumnsWriteOrder()) {
        if (c.kind != ColumnKind::ValNumText && c.kind != ColumnKind::ValNumLong) continue;
        if (!loaded.contains(c.column)) continue;
        const QString value = shown.value(c.column);
        const auto was = loadedShown.constFind(c.column);
        if (was != loadedShown.cend() && *was == value) continue;
        const double v = common::ValNum(value);
        if (!(c.kind == ColumnKind::ValNumLong ? common::fitsLong(v) : common::fitsDouble(v))) return c.column;
    }
    return {};
}

QString currencyDefault(const QString& column)
{
    if (column == QLatin1String("Currency1A")) return QStringLiteral("ريال");
    if (column == QLatin1String("Currency1E")) return QStringLiteral("Riyal");
    if (column == QLatin1String("Currency2A")) return QStringLiteral("هلله");
    if (column == QLatin1String("Currency2E")) return QStringLiteral("Halal");
    // Any name other than the four currency columns gives an empty text.
    return {};
}

bool loadCompanyRow(platform::Recordset& rs, const std::function<void(const QString&, const QString&)>& apply,
                    QSet<QString>& loaded)
{
    // When the recordset is at both BOF and EOF it has no row; nothing is shown and loaded is left
    // as it was.
    if (rs.bof() && rs.eof()) return false;
    rs.moveFirst();
    for (const ColumnSpec& c : companyColumnsLoadOrder()) {
        // A column is inserted into loaded only after apply returns. If showColumn or apply
        // raises, the failing column and those after it stay out of loaded and are not written by
        // OK.
        const QString shown = showColumn(c.kind, rs.field(c.column).value());
        apply(c.column, shown);
        loaded.insert(c.column);
    }
    return true;
}

void writeCompanyRow(platform::Recordset& rs, const QMap<QString, QString>& shown,
                     const QSet<QString>& loaded)
{
    // Two dialogs saving at once on a file without the row must make one row between them: the
    // look for the row and the insert run in one immediate transaction, and a row that another
    // workstation made since the loading is updated instead of added again.
    std::optional<platform::TransactionGuard> tx;
    // The transaction is opened only when the recordset had no row and its connection is not
    // already in a transaction. The requery inside the transaction sees a row that was added after
    // loading.
    if (rs.bof() && rs.eof() && rs.connection() && !rs.connection()->inTransaction()) {
        tx.emplace(*rs.connection(), platform::TransactionGuard::Mode::Immediate);
        rs.requery();
    }
    // adding is judged after the requery, so a row found there is updated instead of being added
    // again.
    const bool adding = rs.bof() && rs.eof();
    // When rows exist, a cursor at BOF or EOF is moved to the first row; a cursor already on a row
    // stays where it is.
    if (adding)
        rs.addNew();
    else if (rs.bof() || rs.eof())
        rs.moveFirst();
    try {
        for (const ColumnSpec& c : companyColumnsWriteOrder()) {
            // A column that was never loaded keeps its stored value; on a new row it is not set at
            // all.
            if (!loaded.contains(c.column)) continue;
            const QString value = shown.value(c.column);
            // A text or number shown as it was loaded is left as stored: its text may not give the
            // stored value back exactly (a number of more than 15 digits). Options and lists still
            // store the state they show.
            const bool typed = c.kind == ColumnKind::Text || c.kind == ColumnKind::Currency ||
                               c.kind == ColumnKind::ValNumText || c.kind == ColumnKind::ValNumLong;
            if (!adding && typed) {
                std::optional<QString> was;
                try {
                    was = showColumn(c.kind, rs.field(c.column).value());
                } catch (const platform::Error&) {
                }
                // A stored value that cannot be shown (showColumn raised, for example on a Null in
                // a ValNum column) counts as changed, and the shown value is written over it.
                if (was && *was == value) continue;
            }
            rs.field(c.column).setValue(writeColumn(c.kind, value));
        }
        rs.update();
    } catch (...) {
        // Any exception from a setValue or from update cancels the pending edit before it is
        // rethrown; tx is then left uncommitted.
        rs.cancelUpdate();
        throw;
    }
    // The commit happens only after update has succeeded, and only when this call opened the
    // transaction.
    if (tx) tx->commit();
}

// --- printers ---

PrinterChoice choosePrinters(const QString& defaultEntry, const QStringList& installed,
                             const QString (&stored)[3])
{
    PrinterChoice c;
    c.entries.append(defaultEntry);
    c.entries.append(installed);
    int sel[3] = {-1, -1, -1};
    // Each of the three stored names is compared with every entry, the default entry included.
    for (int i = 0; i < c.entries.size(); ++i)
        for (int k = 0; k < 3; ++k)
            if (c.entries[i] == stored[k]) sel[k] = i; // a later equal entry wins
    for (int k = 0; k < 3; ++k)
        c.selected[k] = sel[k] < 0 ? 0 : sel[k];
    return c;
}

std::optional<QString> printerPortFor(int index, const QStringList& installed)
{
    // Entry 0 looks up the current default printer's port; with no default printer there is no
    // label.
    if (index == 0) {
        const QString def = platform::defaultPrinterName();
        if (def.isEmpty()) return std::nullopt;
        return platform::printerPort(def);
    }
    // Entries 1 to installed.size() map to installed[index - 1], so index 1 gives installed[0].
    // Any other index gives no label.
    if (index < 1 || index > installed.size()) return std::nullopt;
    return platform::printerPort(installed[index - 1]);
}

// --- background pictures ---

QStringList backgroundFiles(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists()) return {};
    QStringList files;
    // Names are sorted without regard to case, and their endings are compared in lower case, so
    // "A.JPG" is kept and "b.jpeg" is not.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        const QString lower = name.toLower();
        if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".bmp")))
            files.append(name);
    }
    return files;
}

int backgroundSelection(const QStringList& entries, const QString& stored)
{
    int selected = 0;
    const int i = entries.indexOf(stored);
    // An exact match of the stored text selects its entry. The special texts below then override
    // it: random selects 1 and none selects 0.
    if (i >= 0) selected = i;
    if (stored == QLatin1String("_عشوائي_") || stored == QLatin1String("_Random_")) selected = 1;
    if (stored == QLatin1String("_بدون_") || stored == QLatin1String("_None_")) selected = 0;
    // A result past the list's end (random with only one entry) falls back to 0.
    return selected < entries.size() ? selected : 0;
}

// --- page margins ---

QString marginText(double value)
{
    // Always two decimals: 0.5 gives "0.50" and 1.234 gives "1.23".
    return QString::number(value, 'f', 2);
}

PageSetup readPageSetup(const OptionSettings& s, const QString& suffix)
{
    PageSetup p;
    // Each key carries the kind's suffix, as in "MarginLeft-Inv". A stored "0.5" passes through
    // ValNum and opens as "0.50".
    p.left =
        marginText(common::ValNum(s.value(QStringLiteral("MarginLeft-") + suffix, QStringLiteral("0.01"))));
    p.top =
        marginText(common::ValNum(s.value(QStringLiteral("MarginTop-") + suffix, QStringLiteral("0.50"))));
    p.bottom =
        marginText(common::ValNum(s.value(QStringLiteral("MarginBottom-") + suffix, QStringLiteral("0.50"))));
    // Any non-zero number reads as landscape.
    p.landscape = common::ValNum(s.value(QStringLiteral("Orientation-") + suffix, QStringLiteral("0"))) != 0;
    const double paper = common::ValNum(s.value(QStringLiteral("PSize-") + suffix, QStringLiteral("0")));
    const int index = int(platform::roundHalfEven(paper));
    // The paper index is rounded half to even; "4" or "-1" opens on entry 0.
    p.paper = index >= 0 && index <= 3 ? index : 0;
    return p;
}

void savePageSetup(const OptionSettings& s, const QString& suffix, const PageSetup& page)
{
    // The margins are stored in their shortest form, so "0.50" is saved as "0.5" and "0.00" as
    // "0". readPageSetup restores the two decimals.
    s.setValue(QStringLiteral("MarginLeft-") + suffix, shortestNumberText(common::ValNum(page.left)));
    s.setValue(QStringLiteral("MarginTop-") + suffix, shortestNumberText(common::ValNum(page.top)));
    s.setValue(QStringLiteral("MarginBottom-") + suffix, shortestNumberText(common::ValNum(page.bottom)));
    s.setValue(QStringLiteral("Orientation-") + suffix,
               page.landscape ? QStringLiteral("1") : QStringLiteral("0"));
    s.setValue(QStringLiteral("PSize-") + suffix, QString::number(page.paper));
}

int firstMarginOutOfRange(double left, double top, double bottom)
{
    // Compared in single precision against half the 21 by 29 preview scale.
    const float halfHeight = 29.0f / 2, halfWidth = 21.0f / 2;
    // The order of the checks decides which box is reported. With top 15 and left 11, top fails
    // first (15 > 14.5) and 0 comes back. A left of 10.6 alone gives 1, since it is over 10.5.
    if (float(top) > halfHeight) return 0;
    if (float(left) > halfWidth) return 1;
    if (float(bottom) > halfHeight) return 2;
    return -1;
}

// --- price keys ---

QStringList priceKeyTexts()
{
    // Ten digits followed by 26 capital letters. Each entry is a single Latin-1 character.
    QStringList keys;
    for (char c = '0'; c <= '9'; ++c)
        keys.append(QString(QLatin1Char(c)));
    for (char c = 'A'; c <= 'Z'; ++c)
        keys.append(QString(QLatin1Char(c)));
    return keys;
}

} // namespace tools::options
