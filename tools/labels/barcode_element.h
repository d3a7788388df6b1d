// The label's barcode: its data and style (the symbology number of the label window's list)
// encoded by zint into bars, drawn into the element's rectangle on the design surface and on the
// printed page alike.
#pragma once

#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>

class QPainter;

namespace tools::labels {

// The symbologies in list order; the index is the style number.
QStringList barcodeTypeNames();

// One encoded symbol: bars in zint's units within a size, or the reason it could not be encoded.
struct BarcodeSymbol
{
    bool encoded = false;
    QString reason; // why nothing is drawn; empty for style 0 and for encoded data
    QSizeF size;
    QVector<QRectF> bars;
};

// The data as it reaches the symbology of a style: Arabic-Indic digits as ASCII digits, plus the
// padding, wrapping or case a style asks for.
QString barcodeInput(int style, const QString& data);
// Encodes without human-readable text and without quiet zones. Style 0 and data that the style
// cannot carry encode nothing.
BarcodeSymbol encodeBarcode(int style, const QString& data);
// Draws the bars stretched over target (nothing for a symbol that was not encoded).
void drawBarcode(QPainter& painter, const QRectF& target, const BarcodeSymbol& symbol,
                 const QColor& colour = Qt::black);

// The element on a surface. The window puts the reason of a refusal into its status line
// (refused), never into a message box.
class BarcodeElement : public QWidget
{
    Q_OBJECT
public:
    explicit BarcodeElement(QWidget* parent = nullptr);

    QString data() const { return m_data; }
    void setData(const QString& data);
    int16_t style() const { return m_style; }
    void setStyle(int16_t style);
    const BarcodeSymbol& symbol() const { return m_symbol; }

signals:
    void refused(const QString& reason);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void encode();

    QString m_data;
    int16_t m_style = 0;
    BarcodeSymbol m_symbol;
};

} // namespace tools::labels
