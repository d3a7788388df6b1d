// The TallexClose library's own context: its connection, folders, settings name and language state,
// and the closing's own values (ClosingContext) that StartLock sets and every window reads.
#pragma once

#include "common/context.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace platform {
class Connection;
}

namespace closing {

// The kit's view of the library: product folder, settings name, data source name, title and the
// translation database. Its connection is CompanyConnection once StartLock has opened it.
common::LibraryContext& context();

// The closing library's module state. StartLock writes it; the closing window sets the connections
// and ClosingBranchID (kept beside the account window, account_browser.h).
struct ClosingContext
{
    QString AppPath;                               // the product folder as passed, with its trailing "/"
    QString INI_Path;                              // the settings name
    QString vODBCName;                             // the host's data source of the current company data file
    QString AmountFormat = QStringLiteral("0.00"); // "0.000" when the setting "Decimal" is not 0
    int32_t MsgRtlFlags = 0;                       // added to the library's translated message boxes
    QString DataFolder;                            // where the new year's file goes
    std::shared_ptr<platform::Connection> CompanyConnection; // the current data file (only read)
    std::shared_ptr<platform::Connection> WorkConnection;    // the year copy the closing builds
    QString FiscalYearStart = QString(10, u' ');             // "yyyy/mm/dd", always 10 characters
    QString FiscalYearEnd = QString(10, u' ');
    int16_t CompanyCalendarType = 0; // 0 Gregorian, 1 Hijri
    bool CompanyCalendarAutoChange = false;
};

ClosingContext& state();

// The amount format's number of decimals: 2 for "0.00", 3 for "0.000".
int amountDecimals(const QString& amountFormat);

// A text held in a fixed 10-character field: cut to 10 or padded with blanks.
QString fixedText10(const QString& text);

} // namespace closing
