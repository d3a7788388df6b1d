// The barcode element over zint's vector output.
#include "tools/labels/barcode_element.h"

#include <QPainter>
#include <zint.h>

#include <memory>

namespace tools::labels {

// The position of each name is the style number that mapStyle and barcodeInput switch on. Index 0,
// "None", is style 0, which encodeBarcode answers with an empty symbol and no reason.
QStringList barcodeTypeNames()
{
    return {QStringLiteral("None"),
            QStringLiteral("Code 2 of 5"),
            QStringLiteral("Interleaved 2 of 5"),
            QStringLiteral("Code 3 of 9"),
            QStringLiteral("Codabar (Rationalized)"),
            QStringLiteral("Extended Code 3 of 9"),
            QStringLiteral("Code 128-A"),
            QStringLiteral("Code 128-B"),
            QStringLiteral("Code 128-C"),
            QStringLiteral("UPC-A"),
            QStringLiteral("MSI (Plessey)"),
            QStringLiteral("Code 93"),
            QStringLiteral("Extended Code 93"),
            QStringLiteral("EAN-13"),
            QStringLiteral("EAN-8"),
            QStringLiteral("PostNet"),
            QStringLiteral("ANSI 3 of 9"),
            QStringLiteral("ANSI 3 of 9 (extended)"),
            QStringLiteral("Code 128 (auto)"),
            QStringLiteral("UCC/EAN-128"),
            QStringLiteral("UPC-E"),
            QStringLiteral("Royal Mail RM4SCC")};
}

namespace {

// Code 39 and Code 93 without their extended forms carry only these characters.
bool basicCode39(const QString& s)
{
    // The blank is part of the set. An empty string passes.
    static const QString set = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
    for (QChar c : s)
        if (!set.contains(c)) return false;
    return true;
}

// Only ASCII digits pass, so barcodeInput must turn Arabic-Indic digits into ASCII first. An empty
// string passes.
bool allDigits(const QString& s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Zeros go on the left, and a string already at or over the width is kept as it is: "12345" at
// width 11 gives "00000012345".
QString leftPad(const QString& s, int width)
{
    return s.size() >= width ? s : QString(width - s.size(), QLatin1Char('0')) + s;
}

// A zero symbology stays only with the refusal of an unknown style, so encodeBarcode never hands
// it to zint.
struct Mapping
{
    int symbology = 0;
    int option2 = 0;
    int inputMode = UNICODE_MODE;
    QString refusal; // set when the data cannot be carried before zint is asked
};

// Checks run on the text from barcodeInput, so padding and digit conversion have already happened.
// A refusal from a per-style check stops the later digits-only and EAN-8 length checks.
Mapping mapStyle(int style, const QString& input)
{
    const QString digitsOnly = QStringLiteral("Only the digits 0 to 9 can be encoded in this barcode type.");
    Mapping m;
    switch (style) {
    case 1:
        m.symbology = BARCODE_C25IND;
        break;
    case 2:
        m.symbology = BARCODE_C25INTER;
        break;
    case 3:
    case 16:
        m.symbology = BARCODE_CODE39;
        m.option2 = style == 16 ? 1 : 0; // the mod-43 check character
        if (!basicCode39(input))
            m.refusal =
                QStringLiteral("Code 39 carries only capital letters, digits and - . $ / + % and the blank.");
        break;
    case 4:
        m.symbology = BARCODE_CODABAR;
        break;
    case 5:
    case 17:
        m.symbology = BARCODE_EXCODE39;
        m.option2 = style == 17 ? 1 : 0;
        break;
    case 6:
    case 8:
    case 18:
        m.symbology = BARCODE_CODE128;
        break;
    case 7:
        m.symbology = BARCODE_CODE128B;
        break;
    case 9:
        m.symbology = BARCODE_UPCA;
        break;
    case 10:
        m.symbology = BARCODE_MSI_PLESSEY;
        m.option2 = 1; // mod-10 check digit
        break;
    case 11:
        m.symbology = BARCODE_CODE93;
        if (!basicCode39(input))
            m.refusal =
                QStringLiteral("Code 93 carries only capital letters, digits and - . $ / + % and the blank.");
        break;
    case 12:
        m.symbology = BARCODE_CODE93;
        break;
    case 13:
        m.symbology = BARCODE_EANX;
        break;
    case 14:
        // Eight digits are a complete EAN-8 with its check digit: encoded as that EAN-8 when the
        // check digit is right, refused when it is not (seven digits get theirs added).
        m.symbology = input.size() == 8 ? BARCODE_EANX_CHK : BARCODE_EANX;
        break;
    case 15:
        m.symbology = BARCODE_POSTNET;
        break;
    case 19:
        m.symbology = BARCODE_GS1_128;
        m.inputMode = GS1_MODE | GS1PARENS_MODE;
        // Only the leading parenthesis is checked here. GS1PARENS_MODE leaves the rest of the
        // identifier syntax to zint, whose error text becomes the reason.
        if (!input.startsWith(QLatin1Char('(')))
            m.refusal = QStringLiteral(
                "GS1-128 data must be written with application identifiers, as (01)09501101530003.");
        break;
    case 20:
        m.symbology = BARCODE_UPCE;
        break;
    case 21:
        m.symbology = BARCODE_RM4SCC;
        break;
    default:
        m.refusal = QStringLiteral("Unknown barcode type.");
        break;
    }
    if (m.refusal.isEmpty()) {
        // These styles take digits only. Because barcodeInput pads first, "12a" for EAN-13 becomes
        // "000000000012a" and is refused here.
        const bool numeric = style == 1 || style == 2 || style == 9 || style == 10 || style == 13 ||
                             style == 14 || style == 15 || style == 20;
        if (numeric && !allDigits(input))
            m.refusal = digitsOnly;
        else if (style == 14 && input.size() > 8)
            m.refusal = QStringLiteral("EAN-8 carries at most 8 digits.");
    }
    return m;
}

} // namespace

// Arabic-Indic (U+0660–U+0669) and extended Arabic-Indic (U+06F0–U+06F9) digits map by offset from
// the range start, so U+0663 becomes '3'.
QString barcodeInput(int style, const QString& data)
{
    QString s = data;
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(static_cast<char16_t>(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(static_cast<char16_t>(u'0' + (u - 0x06F0)));
    }
    switch (style) {
    case 4: // Codabar needs start and stop characters
    {
        static const QString startStop = QStringLiteral("ABCDabcd");
        // Data already starting and ending with a start/stop letter is kept. Otherwise it is
        // wrapped in 'A', so "123" becomes "A123A" and a lone "A" becomes "AAA".
        if (s.size() < 2 || !startStop.contains(s.front()) || !startStop.contains(s.back()))
            s = QLatin1Char('A') + s + QLatin1Char('A');
        break;
    }
    case 9:
        // UPC-A, EAN-13 and EAN-8 are padded to their lengths without the check digit (11, 12, 7).
        // Longer data is left for the checks in mapStyle and for zint.
        s = leftPad(s, 11);
        break;
    case 13:
        s = leftPad(s, 12);
        break;
    case 14:
        s = leftPad(s, 7);
        break;
    case 21:
        s = s.toUpper();
        break;
    default:
        break;
    }
    return s;
}

BarcodeSymbol encodeBarcode(int style, const QString& data)
{
    BarcodeSymbol out;
    // Style 0 and empty data both give a symbol with no reason, so BarcodeElement emits no refusal
    // and draws nothing.
    if (style == 0) return out;
    if (data.isEmpty()) // nothing to encode is no fault of the data
        return out;
    const QString input = barcodeInput(style, data);
    const Mapping m = mapStyle(style, input);
    if (!m.refusal.isEmpty()) {
        out.reason = m.refusal;
        return out;
    }
    // The deleter frees the zint symbol on every return below, including the error paths.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> sym(ZBarcode_Create(), &ZBarcode_Delete);
    if (!sym) {
        out.reason = QStringLiteral("The barcode could not be made.");
        return out;
    }
    sym->symbology = m.symbology;
    sym->option_2 = m.option2;
    sym->input_mode = m.inputMode;
    // These settings drop the text, quiet zones, border and guard descent, and set scale 1. The
    // vector then holds only the bars, in zint's own units, which drawBarcode stretches to fit.
    sym->show_hrt = 0;
    sym->output_options = BARCODE_NO_QUIET_ZONES;
    sym->whitespace_width = 0;
    sym->whitespace_height = 0;
    sym->border_width = 0;
    sym->guard_descent = 0;
    sym->scale = 1;
    const QByteArray bytes = input.toUtf8();
    int rc = ZBarcode_Encode(sym.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                             static_cast<int>(bytes.size()));
    // Return codes below ZINT_ERROR are warnings, so the vector is still built for them.
    if (rc < ZINT_ERROR) rc = ZBarcode_Buffer_Vector(sym.get(), 0);
    if (rc >= ZINT_ERROR || !sym->vector) {
        // zint's error text is preferred as the reason. The fixed sentence covers an empty text
        // and a missing vector.
        out.reason = QString::fromLatin1(sym->errtxt);
        if (out.reason.isEmpty())
            out.reason = QStringLiteral("The data cannot be encoded in this barcode type.");
        return out;
    }
    out.encoded = true;
    out.size = QSizeF(sym->vector->width, sym->vector->height);
    for (auto* r = sym->vector->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7) // foreground
            out.bars.append(QRectF(r->x, r->y, r->width, r->height));
    return out;
}

void drawBarcode(QPainter& painter, const QRectF& target, const BarcodeSymbol& symbol, const QColor& colour)
{
    // The symbol and target must both have non-empty sizes, which also rules out division by zero
    // below.
    if (!symbol.encoded || symbol.size.isEmpty() || target.isEmpty()) return;
    // Width and height scale separately, so the bars fill the target exactly and need not keep
    // their proportions. A 100×50 symbol in a 200×25 target gives sx 2 and sy 0.5.
    const double sx = target.width() / symbol.size.width();
    const double sy = target.height() / symbol.size.height();
    // Saving and restoring the painter leaves the caller's pen and brush as they were.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const QRectF& bar : symbol.bars)
        painter.drawRect(QRectF(target.left() + bar.x() * sx, target.top() + bar.y() * sy, bar.width() * sx,
                                bar.height() * sy));
    painter.restore();
}

BarcodeElement::BarcodeElement(QWidget* parent) : QWidget(parent)
{
    // The background is not auto-filled because paintEvent fills the whole rectangle white itself.
    setAutoFillBackground(false);
}

void BarcodeElement::setData(const QString& data)
{
    // An unchanged value neither re-encodes nor repeats a refusal signal.
    if (data == m_data) return;
    m_data = data;
    encode();
}

void BarcodeElement::setStyle(int16_t style)
{
    if (style == m_style) return;
    m_style = style;
    encode();
}

void BarcodeElement::encode()
{
    // Each change is re-encoded in full. Every encoding that ends with a reason emits refused,
    // even when the reason is the same as last time.
    m_symbol = encodeBarcode(m_style, m_data);
    if (!m_symbol.reason.isEmpty()) emit refused(m_symbol.reason);
    update();
}

void BarcodeElement::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // No colour is passed, so the bars use drawBarcode's default black.
    drawBarcode(p, QRectF(rect()), m_symbol);
}

} // namespace tools::labels
