// The options dialog's loading and saving rules, apart from its window: the settings it reads and
// writes, the company row's columns, the printer and background lists, the page margins and the
// price-hiding keys.
#pragma once

#include "common/context.h"
#include "platform/core/variant.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {
class Recordset;
}

namespace tools::options {

inline const QString SettingSection = QStringLiteral("Setting");

// Section "Setting" under the library's settings name.
class OptionSettings
{
public:
    explicit OptionSettings(const common::LibraryContext& ctx);
    QString value(const QString& key, const QString& defaultValue = {}) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QString& value) const;
    void remove(const QString& key) const;

private:
    QString m_app;
};

// How a stored setting becomes a control's whole number.
enum class SettingRead {
    Integer, // the text as a whole number
    ValNum,  // commas dropped, the leading number, rounded
    Number,  // the leading number, rounded
};

// A stored setting read as a whole number; text that does not convert reads as the default.
int readSetting(const QString& stored, SettingRead how, int defaultValue);
// A list position: a value outside 0 to count - 1 (or no number) reads as the default.
int readListPosition(const QString& stored, int count, int defaultValue);

// The backup list's texts, in position order, and the days each position stands for.
QStringList backupModeTexts();
QString backupIntervalDays(int position);

// --- the company row ---

// How a column of SysInfo is shown in its control and written back. The shown value is text: a
// text box's text, a check state "0"/"1", a list position, a list's chosen ID, or the index of the
// chosen option button ("-1" for none).
enum class ColumnKind {
    Text,              // the text; Null keeps the box empty
    ListPosition,      // the list position
    YesNo,             // checked when yes (-1); written -1/0
    YesNoNullNo,       // as YesNo, Null counting as no
    NonZeroUnlessNull, // checked when not 0; Null leaves it clear; written -1/0
    AutoGaidOpt,       // 1 selects option 0, anything else option 1; written 1/2
    ValNumText,        // the number as text; written as ValNum of the text (a Double column)
    ValNumLong,        // as ValNumText, into a Long column: the nearest whole number
    ComboId,           // the entry carrying the ID; written as the chosen ID, 0 for none
    CheckState,        // check state = value (0 to 2); Null is a failure
    CheckStateNullZero,
    Currency,         // the text, Null shows empty
    CashrShowAsPrcnt, // 1 selects option 0, 0 option 1, anything else neither; written 1/0
};

struct ColumnSpec
{
    QString column;
    ColumnKind kind;
};

// The 36 columns in the order OK writes them, and in the order loading shows them.
const QList<ColumnSpec>& companyColumnsWriteOrder();
const QList<ColumnSpec>& companyColumnsLoadOrder();
ColumnKind companyColumnKind(const QString& column);

// The shown value of a stored one. Raises platform::Error (94 for a Null where a number is
// needed, 380 for a check state outside 0 to 2).
QString showColumn(ColumnKind kind, const platform::Variant& stored);
// What OK stores for a shown value. A typed number that its column cannot hold raises error 6.
platform::Variant writeColumn(ColumnKind kind, const QString& shown);

// The first typed number column (in OK's order) whose shown text reads as a number that its
// column's type cannot hold, or an empty text. A column shown as it was loaded (`loadedShown`) is
// not checked: OK leaves it as stored.
QString firstNumberOutOfRange(const QMap<QString, QString>& shown, const QSet<QString>& loaded,
                              const QMap<QString, QString>& loadedShown);

// The currency boxes' defaults, given to an existing row's empty names: Currency1A, 1E, 2A, 2E.
QString currencyDefault(const QString& column);

// Shows the row's columns in loading order through apply(column, shown). When the recordset has no
// row nothing is shown and false comes back. A failing column ends the showing by raising; the
// columns shown before it are in `loaded`.
bool loadCompanyRow(platform::Recordset& rs, const std::function<void(const QString&, const QString&)>& apply,
                    QSet<QString>& loaded);

// Writes the shown values of the loaded columns into the first row (a row is added when there is
// none), in OK's order. A failure leaves the row unwritten and raises.
void writeCompanyRow(platform::Recordset& rs, const QMap<QString, QString>& shown,
                     const QSet<QString>& loaded);

// --- printers ---

struct PrinterChoice
{
    QStringList entries; // entry 0 the default-printer entry, then the installed printers
    int selected[3] = {0, 0, 0};
};
// stored: the three kinds' settings, already defaulted to the default printer's name.
PrinterChoice choosePrinters(const QString& defaultEntry, const QStringList& installed,
                             const QString (&stored)[3]);
// The port label of entry `index`: entry 0 shows where the default printer stands.
std::optional<QString> printerPortFor(int index, const QStringList& installed);

inline const QStringList PrinterKeys = {QStringLiteral("InvPrinter"), QStringLiteral("VoucherPrinter"),
                                        QStringLiteral("RptPrinter")};

// --- background pictures ---

// The picture files of folder (JPG and BMP, without regard to case), by name.
QStringList backgroundFiles(const QString& folder);
// The entry the stored setting selects; entries 0 and 1 are "none" and "random" in the dialog's
// language.
int backgroundSelection(const QStringList& entries, const QString& stored);

// --- page margins ---

inline const QStringList MarginSuffixes = {QStringLiteral("Inv"), QStringLiteral("Voucher"),
                                           QStringLiteral("Rpt")};

struct PageSetup
{
    QString left = QStringLiteral("0.01");
    QString top = QStringLiteral("0.50");
    QString bottom = QStringLiteral("0.50");
    bool landscape = false;
    int paper = 0;
};
// The margins dialog's values for one kind; a paper index outside 0 to 3 opens on entry 0.
PageSetup readPageSetup(const OptionSettings& s, const QString& suffix);
// Stores the margins (shortest decimal text of their ValNum), orientation and paper.
void savePageSetup(const OptionSettings& s, const QString& suffix, const PageSetup& page);
// A margin box's text as it is shown: the number formatted "0.00".
QString marginText(double value);

// The margins dialog's checks: the box that fails first (0 top, 1 left, 2 bottom), or -1.
int firstMarginOutOfRange(double left, double top, double bottom);

// --- price keys ---

// The 36 choosable keys "0" to "9", "A" to "Z"; their character codes are the item data.
QStringList priceKeyTexts();

} // namespace tools::options
