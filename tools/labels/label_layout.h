// The price label's layout model: the label, the page and the page arithmetic, held as the texts
// of the window's boxes plus the sizes of the design surface (the label) and the page model.
// Every write runs the change rule of the box written, nested, before the writer goes on; a write
// that leaves a text as it was runs nothing. The window mirrors these texts into its widgets.
#pragma once

#include <QString>
#include <array>
#include <functional>

namespace tools::labels {

// The boxes and static texts of the model.
enum class Box {
    SizeW,            // page width, cm (read-only box)
    SizeH,            // page height, cm
    TxtPageW,         // page width, twips
    TxtPageH,         // page height, twips
    TxtMargLCm,       // left margin, cm
    TxtMargTCm,       // top margin, cm
    TxtPageMargeL,    // left margin, twips
    TxtPageMargeT,    // top margin, twips
    TxtStkrWCm,       // label width, cm
    TxtStkrHCm,       // label height, cm
    TxtStkrW,         // label width, twips
    TxtStkrH,         // label height, twips
    TxtStkrInRow,     // labels per row (static text)
    lblRows,          // rows per page
    LblPageAllowStkr, // labels per page
    TXtCount,         // labels to print
    LblPages,         // pages for the total
    TxtStep,          // step of the resize buttons, twips
    txtFldText,       // the fixed text
    Count
};

// Twips to centimetres, rounded to two decimals (567 twips to the centimetre).
float ConvertTOCm(float twips);
// Centimetres to twips, in single precision (29.7 gives 16839.9), not rounded to whole twips.
float ConvertTOTwip(float cm);
// The plain text of a single-precision value: at most seven significant digits, no exponent, no
// trailing zeros, "." as the decimal point whatever the locale.
QString singleText(float value);
// The plain text of a double (fifteen significant digits).
QString doubleText(double value);
// Whether a centimetre box holds a number: digits with at most one "." and nothing else but
// blanks around them. A minus sign is no number here, so no size or margin goes below 0.
bool isPlainNumber(const QString& text);

class LabelLayout
{
public:
    LabelLayout();

    QString text(Box box) const { return m_text[static_cast<size_t>(box)]; }
    // Writes a box; runs its rule (and the chains it starts) when the text changes.
    void setText(Box box, const QString& value);

    // The design surface (the label) and the page model, in twips.
    float labelWidth() const { return m_labelW; }
    float labelHeight() const { return m_labelH; }
    float pageWidth() const { return m_pageW; }
    float pageHeight() const { return m_pageH; }
    // Sets the label size directly (the resize buttons, loading); no rule runs.
    void setLabelSize(float width, float height);

    // The number of pages for the total; writes lblRows and LblPageAllowStkr, not LblPages.
    float CalcPages();
    // The per-row check: lowers the labels per row to what fits, else shows the page count.
    void checkPerRow();

    // A label resize button (index 0 "+" width, 1 "-" width, 2 "+" height, 3 "-" height), the
    // step from TxtStep. A size that would fall below one step ends the click (answer false) with
    // nothing changed; otherwise the size boxes follow in centimetres and "50" goes into
    // TxtStkrInRow so that as many labels as fit stand in a row.
    bool resizeLabel(int index);
    // The step of the resize buttons, in twips.
    float step() const;

    // Called after each text change (the window mirrors the text into its widget).
    std::function<void(Box, const QString&)> onTextChanged;
    // Called when the label or the page model changes size.
    std::function<void()> onLabelResized;
    std::function<void()> onPageResized;

private:
    void runRule(Box box);
    void marginRule(Box cmBox, Box pageBox, Box twipsBox);
    void labelCmRule(Box cmBox, Box twipsBox);

    std::array<QString, static_cast<size_t>(Box::Count)> m_text;
    float m_labelW = 2268;
    float m_labelH = 1417.5f;
    float m_pageW = 11906;
    float m_pageH = 16838;
};

} // namespace tools::labels
