// The cashier receipt's layout: sections, column positions, cut and continued descriptions.
#include "tools/options/receipt_layout.h"

#include "common/data_helpers.h"
#include "common/language.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "tools/options/receipt_surface.h"

#include <QLocale>
#include <cmath>

namespace tools::options {

namespace {

// The section read by settingValue, separate from the CashierSection that value and setValue use.
const QString Setting = QStringLiteral("Setting");

// Whole numbers as the print model rounds them (halves to the even neighbour).
double whole(double x)
{
    return platform::roundHalfEven(x);
}

QString repeat(QChar c, int n)
{
    // A text of n copies of c; the sample's rule rows are 20 and 30 characters long.
    return QString(n, c);
}

} // namespace

// --- settings ---

QString CashierSettings::value(const QString& key, const QString& defaultValue) const
{
    // Each call resolves the settings name from the context again and opens a new store; nothing
    // is held between calls.
    const QString& app = common::requireSettingsName(m_ctx, QStringLiteral("CashierSetting"));
    return platform::SettingsStore(app).value(CashierSection, key, defaultValue);
}

void CashierSettings::setValue(const QString& key, const QString& value) const
{
    const QString& app = common::requireSettingsName(m_ctx, QStringLiteral("CashierSetting"));
    platform::SettingsStore(app).setValue(CashierSection, key, value);
}

QString CashierSettings::settingValue(const QString& key, const QString& defaultValue) const
{
    const QString& app = common::requireSettingsName(m_ctx, QStringLiteral("CashierSetting"));
    return platform::SettingsStore(app).value(Setting, key, defaultValue);
}

QString shortestNumberText(double value)
{
    // Zero comes back directly as "0" (so does -0.0, which compares equal to 0). Other values use
    // at most 15 significant digits without trailing zeros: 8.25 gives "8.25", 0.5 gives "0.5",
    // and 1e20 gives "1e+20".
    if (value == 0) return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

// --- the layout ---

ReceiptLayout::ReceiptLayout(const common::LibraryContext& ctx, QFont defaultFont)
    : m_ctx(ctx), m_defaultFont(std::move(defaultFont))
{
}

void ReceiptLayout::applyLineKind(ReceiptSurface& surface, int k) const
{
    // Line kind k selects the keys FontName<k>, FontSize<k> and so on. The header uses kinds 1 and
    // 2, the details kind 3, and the footer kinds 4 and 5.
    const CashierSettings s(m_ctx);
    const QString n = QString::number(k);
    surface.setFontName(s.value(QStringLiteral("FontName") + n, m_defaultFont.family()));
    surface.setFontCharset(178);
    // A font with no point size falls back to 8.25. Any non-zero style value below turns that
    // style on.
    const double defaultSize = m_defaultFont.pointSizeF() > 0 ? m_defaultFont.pointSizeF() : 8.25;
    surface.setFontSize(
        common::ValNum(s.value(QStringLiteral("FontSize") + n, shortestNumberText(defaultSize))));
    surface.setFontBold(common::ValNum(s.value(QStringLiteral("FontBold") + n)) != 0);
    surface.setFontItalic(common::ValNum(s.value(QStringLiteral("FontItalic") + n)) != 0);
    surface.setFontUnderline(common::ValNum(s.value(QStringLiteral("FontUndrLn") + n)) != 0);
}

void ReceiptLayout::reportFailure(const QString& text) const
{
    // The error's text alone: no icon, no reading flags.
    platform::ui::msgBox(text, platform::ui::vbOKOnly, m_ctx.appTitle);
}

bool ReceiptLayout::guarded(const std::function<void()>& draw) const
{
    // Only platform::Error and std::exception are reported and turned into false; other exceptions
    // pass through to the caller.
    try {
        draw();
        return true;
    } catch (const platform::Error& e) {
        reportFailure(e.description());
    } catch (const std::exception& e) {
        reportFailure(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool ReceiptLayout::DrawReceiptHeader(ReceiptSurface& surface, const ReceiptData& data) const
{
    return guarded([&] {
        for (int i = 0; i < 2; ++i) {
            applyLineKind(surface, i + 1);
            // The line is centred in the scale width. With a width of 4536 and a text 1000 wide,
            // it starts at 1768.
            surface.setCurrentX((surface.scaleWidth() - surface.textWidth(data.header.value(i))) / 2);
            surface.print(data.header.value(i));
        }
        // Printing an empty text leaves a blank line after the part.
        surface.print(QString());
    });
}

bool ReceiptLayout::DrawReceiptDetails(ReceiptSurface& surface, const ReceiptData& data) const
{
    return guarded([&] {
        applyLineKind(surface, 3);
        // The four invoice lines share one value column, placed after the first label.
        const QString labels[4] = {common::GetLangMsg(m_ctx, QStringLiteral("رقم الفاتورة")),
                                   common::GetLangMsg(m_ctx, QStringLiteral("التاريخ")),
                                   common::GetLangMsg(m_ctx, QStringLiteral("الصندوق")),
                                   common::GetLangMsg(m_ctx, QStringLiteral("المستخدم"))};
        double v = 0;
        if (surface.rightToLeft()) {
            // Read from the right: each label ends at the right edge and its value ends a space
            // and the same step short of the first label, so that the colon stands between them.
            const double right = surface.scaleLeft() + surface.scaleWidth();
            // With a first label 600 wide and a space 40 wide, the step is 690, so every value
            // ends 690 units left of the right edge.
            const double step = whole(surface.textWidth(labels[0]) + surface.textWidth(QStringLiteral(" ")) + 50);
            for (int i = 0; i < 4; ++i) {
                surface.setCurrentX(right - surface.textWidth(labels[i]));
                surface.print(labels[i], false);
                const QString value = QStringLiteral(": ") + data.header.value(4 + i);
                surface.setCurrentX(right - step - surface.textWidth(value));
                surface.print(value);
            }
        } else {
            for (int i = 0; i < 4; ++i) {
                surface.print(labels[i], false);
                // The value column is set once, 50 units past the end of the first label, and is
                // reused for the other three lines.
                if (i == 0) v = whole(surface.currentX() + 50);
                surface.setCurrentX(v);
                surface.print(QStringLiteral(": ") + data.header.value(4 + i));
            }
        }
        surface.print(QString());

        // Each column holds its widest entry and a space, so that a caption ("Quantity") never
        // runs into the next column; numbers keep the classic room at the least.
        auto isRule = [](const QString& text) {
            return text.contains(QStringLiteral("-----")) || text.contains(QStringLiteral("====="));
        };
        auto columnWidth = [&](int col, const QString& least) {
            double w = surface.textWidth(least);
            const double space = surface.textWidth(QStringLiteral(" "));
            for (const auto& row : data.rows)
                if (!isRule(row[size_t(col)])) w = qMax(w, surface.textWidth(row[size_t(col)]) + space);
            return whole(w);
        };
        // Rule rows are left out of the widths, so their 20 dashes do not widen a column. If
        // column 0's widest entry is 700 with a space of 40, and "0000.000" is 640, x1 is 740. The
        // positions add up: x2 = x1 + column 1, and x3 = x2 + column 2.
        const double x1 = columnWidth(0, QStringLiteral("0000.000"));
        const double x2 = x1 + columnWidth(1, QStringLiteral("0000.000"));
        const double x3 = x2 + columnWidth(2, QStringLiteral("00000"));

        for (qsizetype r = 0; r < data.rows.size(); ++r) {
            const auto& row = data.rows[r];
            // The last row is printed 2 points larger and in bold. The footer's applyLineKind sets
            // the size and weight again.
            if (r == data.rows.size() - 1) {
                surface.setFontSize(surface.fontSize() + 2);
                surface.setFontBold(true);
            }
            // The same y is restored before each column, because each print moves to the next
            // line.
            const double y = whole(surface.currentY());
            surface.print(row[0]);
            surface.setCurrentX(x1);
            surface.setCurrentY(y);
            surface.print(row[1]);
            surface.setCurrentX(x2);
            surface.setCurrentY(y);
            surface.print(row[2]);
            surface.setCurrentX(x3);
            surface.setCurrentY(y);
            QString s = row[3];
            // Characters are dropped from the end until the description ends inside the scale
            // width. A rule row is cut this way and never continued.
            while (!s.isEmpty() && x3 + surface.textWidth(s) > surface.scaleWidth())
                s.chop(1);
            const bool rule = isRule(row[3]);
            // A description too long for the line goes on at the next line, cut between words
            // where it has a space.
            if (s.size() < row[3].size() && !rule) {
                // The cut moves back to the last space when one exists past the start. If "Big red
                // box" fits only up to "Big red b", then "Big red" is printed and "box" follows at
                // x3 on the next line.
                const qsizetype space = s.lastIndexOf(QLatin1Char(' '));
                if (space > 0) s.truncate(space);
                surface.print(s);
                surface.setCurrentX(x3);
                surface.print(row[3].mid(s.size()).trimmed());
            } else {
                surface.print(s);
            }
        }
        surface.print(QString());
    });
}

bool ReceiptLayout::DrawReceiptFooter(ReceiptSurface& surface, const ReceiptData& data) const
{
    return guarded([&] {
        for (int i = 2; i < 4; ++i) {
            applyLineKind(surface, i + 2);
            surface.setCurrentX((surface.scaleWidth() - surface.textWidth(data.header.value(i))) / 2);
            surface.print(data.header.value(i));
        }
    });
}

bool ReceiptLayout::drawReceipt(ReceiptSurface& surface, const ReceiptData& data) const
{
    // The order is clear, header, details and footer, stopping at the first part that fails
    // (guarded has already shown its message). scaleLeft is restored before the details' result is
    // checked, so a failure does not leave the -30 shift in place.
    surface.setScaleLeft(0);
    surface.clear();
    if (!DrawReceiptHeader(surface, data)) return false;
    // The details stand 30 units inside the left edge.
    surface.setScaleLeft(-30);
    const bool details = DrawReceiptDetails(surface, data);
    surface.setScaleLeft(0);
    if (!details) return false;
    return DrawReceiptFooter(surface, data);
}

// --- the sample ---

void readReceiptTitles(const common::LibraryContext& ctx, ReceiptData& data)
{
    const CashierSettings s(ctx);
    // Title1 to Title4 fill header[0] to header[3]. The header prints the first two and the footer
    // the last two.
    for (int i = 0; i < 4; ++i)
        data.header[i] = s.value(QStringLiteral("Title") + QString::number(i + 1));
}

void FillSampleReceipt(const common::LibraryContext& ctx, ReceiptData& data, const QDate& today,
                       const RetryStep& retryStep)
{
    // Each step may be offered again after a failure; false from the offer ends the filling.
    auto step = [&](const std::function<void()>& f) -> bool {
        for (;;) {
            try {
                f();
                return true;
            } catch (const std::exception& e) {
                // Without a retryStep, a failure propagates to the caller; only std::exception is
                // caught.
                if (!retryStep) throw;
                if (!retryStep(e)) return false;
            }
        }
    };
    auto tr = [&](const char* arabic) { return common::GetLangMsg(ctx, QString::fromUtf8(arabic)); };

    // header[4] to header[7] are the values of the four detail lines: a number, today's date in
    // the system short format, and placeholders for the other two.
    const QString question = QStringLiteral("?????");
    if (!step([&] { data.header[4] = QStringLiteral("0001"); })) return;
    if (!step([&] { data.header[5] = QLocale::system().toString(today, QLocale::ShortFormat); })) return;
    if (!step([&] { data.header[6] = question; })) return;
    if (!step([&] { data.header[7] = question; })) return;

    data.rows.clear();
    auto rule = [](QChar c) {
        return std::array<QString, 4>{repeat(c, 20), repeat(c, 20), repeat(c, 20), repeat(c, 30)};
    };
    if (!step([&] { data.rows.append({tr("الإجمالي"), tr("السعر"), tr("الكمية"), tr("الوصف")}); })) return;
    if (!step([&] { data.rows.append(rule(QLatin1Char('='))); })) return;
    for (int item = 1; item <= 3; ++item) {
        const bool ok = step([&] {
            // Fields is read again for every item, and int() truncates, so "2.9" gives 2. A value
            // outside 0 to 3 leaves the name empty.
            const int fields = int(
                common::ValNum(CashierSettings(ctx).value(QStringLiteral("Fields"), QStringLiteral("3"))));
            QString name;
            switch (fields) {
            case 0:
                name = tr("رقم الصنف");
                break;
            case 1:
                name = tr("اسم الصنف(عربي)");
                break;
            case 2:
                name = tr("اسم الصنف(انجيزي)");
                break;
            case 3:
                name = tr("اسم الصنف(حسب اللغه)");
                break;
            default:
                break;
            }
            // The amounts are 500, 1000 and 1500 with two decimals. The totals below are fixed
            // texts, not sums of these amounts.
            const QString amount = platform::formatNumber(500.0 * item, 2, false);
            data.rows.append({amount, amount, QStringLiteral("1"), name});
        });
        if (!ok) return;
    }
    if (!step([&] { data.rows.append(rule(QLatin1Char('-'))); })) return;
    if (!step([&] { data.rows.append({QStringLiteral("3000.00"), {}, {}, tr("المجموع")}); })) return;
    if (!step([&] { data.rows.append({QStringLiteral("-120.00"), {}, {}, tr("الحسم")}); })) return;
    if (!step([&] { data.rows.append(rule(QLatin1Char('='))); })) return;
    if (!step([&] { data.rows.append({QStringLiteral("2880.00"), {}, {}, tr("إجمالي المبلغ")}); })) return;
    if (!step([&] { data.rows.append({QStringLiteral("2900.00"), {}, {}, tr("المبلغ المدفوع")}); })) return;
    // This step's result is not checked, since nothing follows it.
    step([&] { data.rows.append({QStringLiteral("20.00"), {}, {}, tr("المبلغ المتبقي")}); });
}

// --- the page ---

platform::PrinterPage receiptRollPage()
{
    // 80 mm at 567 twips to the centimetre; the height of an A4 sheet, which is as much as shows.
    return {4536, 16838, 4536};
}

platform::PrinterPage receiptPage(const QString& printerName)
{
    // The named printer's page is tried first, then the default printer's, and last the 80 mm
    // roll.
    if (auto page = platform::printerPage(printerName)) return *page;
    const QString fallback = platform::defaultPrinterName();
    if (!fallback.isEmpty())
        if (auto page = platform::printerPage(fallback)) return *page;
    return receiptRollPage();
}

} // namespace tools::options
