// The cashier receipt's layout: the settings of section "CashierSetting", the sample receipt, the
// header, details and footer drawn on any receipt surface, and the page a printer gives.
#pragma once

#include "common/context.h"
#include "platform/sys/printers.h"

#include <QDate>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace tools::options {

class ReceiptSurface;

inline const QString CashierSection = QStringLiteral("CashierSetting");

// The settings of the receipt, read and written under the library's settings name.
class CashierSettings
{
public:
    explicit CashierSettings(const common::LibraryContext& ctx) : m_ctx(ctx) {}
    QString value(const QString& key, const QString& defaultValue = {}) const;
    void setValue(const QString& key, const QString& value) const;
    // A value of section "Setting" (the options' own printer choice).
    QString settingValue(const QString& key, const QString& defaultValue = {}) const;

private:
    const common::LibraryContext& m_ctx;
};

// A number as its shortest decimal text ("10", "10.5"), as numbers are stored in the section.
QString shortestNumberText(double value);

// The receipt to draw: header values 0 to 3 the titles, 4 the invoice number, 5 the date, 6 the
// cash box, 7 the user; rows of the total, the price, the quantity and the description.
struct ReceiptData
{
    QStringList header = QStringList(8);
    QList<std::array<QString, 4>> rows;
};

// Draws a receipt from the stored settings. Every line kind's font is read at the moment it is used.
class ReceiptLayout
{
public:
    // defaultFont: the font a line kind without stored values takes (the drawing window's own).
    ReceiptLayout(const common::LibraryContext& ctx, QFont defaultFont);

    // Sets the surface's font to line kind k (1 to 5).
    void applyLineKind(ReceiptSurface& surface, int k) const;

    // Each draws its section from the surface's pen and answers true when it drew all of it. A
    // failure is shown in a box with the error's text alone and answers false.
    bool DrawReceiptHeader(ReceiptSurface& surface, const ReceiptData& data) const;
    bool DrawReceiptDetails(ReceiptSurface& surface, const ReceiptData& data) const;
    bool DrawReceiptFooter(ReceiptSurface& surface, const ReceiptData& data) const;

    // The whole receipt: clears the surface, draws the header, moves the origin 30 units in for
    // the details, back for the footer. Answers false when a section failed.
    bool drawReceipt(ReceiptSurface& surface, const ReceiptData& data) const;

private:
    void reportFailure(const QString& text) const;
    // Runs one section; a failure is reported and answers false.
    bool guarded(const std::function<void()>& draw) const;
    const common::LibraryContext& m_ctx;
    QFont m_defaultFont;
};

// Reads the four titles ("Title1" to "Title4") into header values 0 to 3.
void readReceiptTitles(const common::LibraryContext& ctx, ReceiptData& data);

// Fills header values 4 to 7 and the sample rows (the item lines' descriptions by "Fields"). A step
// that fails is offered again through retryStep (true: repeat it, false: stop filling); without it
// the failure propagates.
using RetryStep = std::function<bool(const std::exception& failure)>;
void FillSampleReceipt(const common::LibraryContext& ctx, ReceiptData& data, const QDate& today,
                       const RetryStep& retryStep = {});

// The page a receipt printed on `printerName` takes: that printer's page when it is installed, else
// the default printer's, else (no printer at all) an 80 mm roll.
platform::PrinterPage receiptPage(const QString& printerName);
// The common receipt roll, 80 mm wide.
platform::PrinterPage receiptRollPage();

} // namespace tools::options
