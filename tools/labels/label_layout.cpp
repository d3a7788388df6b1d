// The label layout model: conversions, the page arithmetic and the change rules.
#include "tools/labels/label_layout.h"

#include "common/data_helpers.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tools::labels {

namespace {

// This factor is shared by ConvertTOCm and ConvertTOTwip, so the two conversions are inverses
// except for the two-decimal rounding in ConvertTOCm.
constexpr float TwipsPerCm = 567.0f;

// A whole number kept within the 16-bit range of the counters.
int16_t toInt16(double value)
{
    // The value is clamped first so the cast cannot overflow. Callers pass values already floored
    // or rounded.
    return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
}

} // namespace

float ConvertTOCm(float twips)
{
    // 2268 twips give 4.0 cm and 1417.5 give 2.5. A quotient such as 3.9118 becomes "3.91" and is
    // read back as 3.91.
    const float q = twips / TwipsPerCm;
    // Two decimals, rounded, as the "##.00" pattern shows them; the text is read back.
    return static_cast<float>(common::ValNum(QString::number(static_cast<double>(q), 'f', 2)));
}

float ConvertTOTwip(float cm)
{
    return cm * TwipsPerCm;
}

QString singleText(float value)
{
    if (value == 0) return QStringLiteral("0");
    // At 1e7 and above, the 'g' format would switch to an exponent, so the whole number is written
    // out: 12345678 stays "12345678".
    if (std::fabs(value) >= 1e7f) return QString::number(static_cast<double>(value), 'f', 0);
    QString text = QString::number(static_cast<double>(value), 'g', 7);
    if (text.contains(QLatin1Char('e'))) // below 1e-4: write it out in plain form
    {
        text = QString::number(static_cast<double>(value), 'f', 12);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
}

QString doubleText(double value)
{
    if (value == 0) return QStringLiteral("0");
    if (std::fabs(value) >= 1e15) return QString::number(value, 'f', 0);
    QString text = QString::number(value, 'g', 15);
    // Tiny values that 'g' would write with an exponent fall back to the single-precision plain
    // form.
    if (text.contains(QLatin1Char('e'))) return singleText(static_cast<float>(value));
    return text;
}

bool isPlainNumber(const QString& text)
{
    // "12.", ".5" and " 3 " match. "", "1.2.3", "-1" and "1e3" do not.
    static const QRegularExpression number(QStringLiteral(R"(^\s*(\d+\.?\d*|\.\d+)\s*$)"));
    return number.match(text).hasMatch();
}

LabelLayout::LabelLayout()
{
    // The texts are written directly rather than through setText, so neither callbacks nor rules
    // run during construction. Every other box starts empty.
    for (auto& t : m_text)
        t = QString();
    for (Box b : {Box::TxtStkrInRow, Box::lblRows, Box::LblPageAllowStkr, Box::TXtCount, Box::LblPages})
        m_text[static_cast<size_t>(b)] = QStringLiteral("0");
    m_text[static_cast<size_t>(Box::TxtStep)] = QStringLiteral("50");
}

void LabelLayout::setText(Box box, const QString& value)
{
    auto& slot = m_text[static_cast<size_t>(box)];
    // This early return is what ends the rule chains. A rule that rewrites its own box, such as
    // TxtStep, runs a second time only if the text changed, and then stops.
    if (slot == value) return;
    slot = value;
    // The mirror callback runs before the rule, so a widget shows each value before any nested
    // writes that follow from it.
    if (onTextChanged) onTextChanged(box, value);
    runRule(box);
}

void LabelLayout::setLabelSize(float width, float height)
{
    m_labelW = width;
    m_labelH = height;
    if (onLabelResized) onLabelResized();
}

float LabelLayout::step() const
{
    return static_cast<float>(common::ValNum(text(Box::TxtStep)));
}

void LabelLayout::runRule(Box box)
{
    const auto val = [this](Box b) { return common::ValNum(text(b)); };
    switch (box) {
    case Box::SizeW:
        // The page box in centimetres feeds the twips box. That box's own rule then updates the
        // page model, calls onPageResized and rechecks the labels per row.
        setText(Box::TxtPageW, singleText(ConvertTOTwip(static_cast<float>(val(Box::SizeW)))));
        break;
    case Box::SizeH:
        setText(Box::TxtPageH, singleText(ConvertTOTwip(static_cast<float>(val(Box::SizeH)))));
        break;
    case Box::TxtPageW:
    case Box::TxtPageH:
        // A zero value, and any text the helper reads as 0, leaves the page size as it was.
        if (val(box) != 0) {
            (box == Box::TxtPageW ? m_pageW : m_pageH) = static_cast<float>(val(box));
            if (onPageResized) onPageResized();
            checkPerRow();
        }
        break;
    case Box::TxtMargLCm:
        marginRule(Box::TxtMargLCm, Box::SizeW, Box::TxtPageMargeL);
        break;
    case Box::TxtMargTCm:
        marginRule(Box::TxtMargTCm, Box::SizeH, Box::TxtPageMargeT);
        break;
    case Box::TxtPageMargeL:
    case Box::TxtPageMargeT:
    case Box::TxtStkrInRow:
        checkPerRow();
        break;
    case Box::TxtStkrWCm:
        labelCmRule(Box::TxtStkrWCm, Box::TxtStkrW);
        break;
    case Box::TxtStkrHCm:
        labelCmRule(Box::TxtStkrHCm, Box::TxtStkrH);
        break;
    case Box::TxtStkrW:
    case Box::TxtStkrH:
        if (val(box) != 0) {
            (box == Box::TxtStkrW ? m_labelW : m_labelH) = static_cast<float>(val(box));
            if (onLabelResized) onLabelResized();
            checkPerRow();
        }
        break;
    case Box::TXtCount:
        setText(Box::LblPages, singleText(CalcPages()));
        break;
    case Box::TxtStep:
        // The step is rewritten in its normal double form: "50.0" becomes "50", and the repeated
        // rule then finds the text unchanged.
        setText(Box::TxtStep, doubleText(val(Box::TxtStep)));
        break;
    default:
        break;
    }
}

void LabelLayout::marginRule(Box cmBox, Box pageBox, Box twipsBox)
{
    const QString margin = text(cmBox);
    // Text that is not a plain number, such as "-1", is replaced by "0". That write runs this rule
    // again and gives a 0-twip margin.
    if (!isPlainNumber(margin)) {
        setText(cmBox, QStringLiteral("0"));
        return;
    }
    // A margin wider than the page becomes the page size as the page box shows it. A page box
    // that holds no number sets no limit.
    const QString page = text(pageBox);
    // The page box is compared in centimetres. With a page of "21" and a margin of "30", the
    // margin becomes "21", and the rerun of the rule then converts it.
    if (isPlainNumber(page) && common::ValNum(page) < common::ValNum(margin)) {
        setText(cmBox, page);
        return;
    }
    setText(twipsBox, singleText(ConvertTOTwip(static_cast<float>(common::ValNum(margin)))));
    // The second write only normalises the twips text to double form. Each write that changes the
    // text runs the twips box's rule, which rechecks the labels per row.
    setText(twipsBox, doubleText(common::ValNum(text(twipsBox))));
}

void LabelLayout::labelCmRule(Box cmBox, Box twipsBox)
{
    const QString size = text(cmBox);
    if (!isPlainNumber(size)) {
        setText(cmBox, QStringLiteral("0"));
        return;
    }
    setText(twipsBox, singleText(ConvertTOTwip(static_cast<float>(common::ValNum(size)))));
}

void LabelLayout::checkPerRow()
{
    // The margin counts twice, once for each side. Under the default rounding mode, nearbyint
    // rounds halves to even: 284.25 gives 568.5, which rounds to 568.
    const double margin2 = std::nearbyint(2 * common::ValNum(text(Box::TxtPageMargeL))); // halves to even
    const double perRow = common::ValNum(text(Box::TxtStkrInRow));
    const float w = m_labelW;
    const float W = m_pageW;
    // With a 11906-twip page, a 567-twip margin and 2268-twip labels, 50 per row overflows. The
    // count is lowered to floor(10772 / 2268) = 4, and that write reruns this check, which then
    // fits and sets the page count.
    if (w > 0 && static_cast<float>(perRow * w + margin2) > W) {
        const double fit = std::floor((W - margin2) / w);
        setText(Box::TxtStkrInRow, doubleText(std::max(fit, 0.0)));
        return;
    }
    setText(Box::LblPages, singleText(CalcPages()));
}

float LabelLayout::CalcPages()
{
    const double perRow = common::ValNum(text(Box::TxtStkrInRow));
    const double total = common::ValNum(text(Box::TXtCount));
    if (perRow != 0 && total != 0 && m_labelH > 0) {
        // A 16838-twip page with a 567-twip top margin and 1417.5-twip labels gives floor(15704 /
        // 1417.5) = 11 rows. A label taller than the page still counts as one row.
        int16_t rows = toInt16(std::floor((m_pageH - 2 * common::ValNum(text(Box::TxtPageMargeT))) /
                                          static_cast<double>(m_labelH)));
        if (rows < 1) rows = 1;
        setText(Box::lblRows, QString::number(rows));
        const int16_t capacity = toInt16(std::nearbyint(rows * perRow));
        if (capacity > 0) {
            setText(Box::LblPageAllowStkr, QString::number(capacity));
            // Any fraction of a page rounds up: with 11 rows of 5 labels (55 per page), 100 labels
            // give 1.82 and so 2 pages.
            float pages = static_cast<float>(total / capacity);
            if (pages != std::floor(pages)) pages = std::floor(pages) + 1;
            return pages;
        }
    }
    // Without labels per row, a total or a label height, or without room for a label, the per-page
    // and rows counters show 0 and the answer is 0.
    setText(Box::LblPageAllowStkr, QStringLiteral("0"));
    setText(Box::lblRows, QStringLiteral("0"));
    return 0;
}

bool LabelLayout::resizeLabel(int index)
{
    const float s = step();
    float w = m_labelW;
    float h = m_labelH;
    switch (index) {
    case 0:
        w += s;
        break;
    case 1:
        w -= s;
        break;
    case 2:
        h += s;
        break;
    case 3:
        h -= s;
        break;
    default:
        return false;
    }
    // A size below one step (or below nothing) would leave no label to print.
    if (w <= 0 || h <= 0 || ((index == 1 && w < s) || (index == 3 && h < s))) return false;
    setLabelSize(w, h);
    // These writes go through labelCmRule back into the twips boxes and the label size. The size
    // therefore settles on the two-decimal centimetre value: 2218 twips gives 3.91 cm and then
    // 2216.97 twips.
    setText(Box::TxtStkrHCm, singleText(ConvertTOCm(m_labelH)));
    setText(Box::TxtStkrWCm, singleText(ConvertTOCm(m_labelW)));
    // Writing "50" runs the per-row check, which lowers the count to what fits. If the box already
    // reads "50", no rule runs.
    setText(Box::TxtStkrInRow, QStringLiteral("50"));
    return true;
}

} // namespace tools::labels
