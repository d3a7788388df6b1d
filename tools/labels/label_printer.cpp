// The label print jobs: pages kept until the job ends, then recorded or drawn through QPrinter.
#include "tools/labels/label_printer.h"

#include "tools/labels/barcode_element.h"

#include <QDir>
#include <QPageSize>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextOption>

namespace tools::labels {

void LabelPrinter::beginJob(int copies, QSizeF pageTwips)
{
    if (m_open) return;
    m_job = PrintJob{};
    m_job.copies = copies;
    m_job.page = pageTwips;
    m_job.pages.append(QList<PrintOp>());
    m_open = true;
}

void LabelPrinter::newPage()
{
    if (m_open) m_job.pages.append(QList<PrintOp>());
}

void LabelPrinter::add(PrintOp op)
{
    if (!m_open) beginJob(1, {11906, 16838});
    op.clip = m_clip;
    m_job.pages.last().append(std::move(op));
}

void LabelPrinter::text(const QRectF& rect, const QString& text, const QFont& font, int alignment, bool rtl)
{
    PrintOp op;
    op.kind = PrintOp::Text;
    op.rect = rect;
    op.text = text;
    op.font = font;
    op.alignment = alignment;
    op.rightToLeft = rtl;
    add(std::move(op));
}

void LabelPrinter::rectangle(const QRectF& rect)
{
    PrintOp op;
    op.kind = PrintOp::Rect;
    op.rect = rect;
    add(std::move(op));
}

void LabelPrinter::barcode(const QRectF& rect, int style, const QString& data)
{
    PrintOp op;
    op.kind = PrintOp::Barcode;
    op.rect = rect;
    op.style = style;
    op.text = data;
    add(std::move(op));
}

bool LabelPrinter::endJob()
{
    if (!m_open) return true;
    if (!print(m_job)) return false; // the job stays open: a retry prints it again
    m_open = false;
    m_job = PrintJob{};
    return true;
}

void LabelPrinter::cancelJob()
{
    if (!m_open) return;
    m_open = false;
    m_job = PrintJob{};
    if (auto* r = dynamic_cast<RecordingLabelPrinter*>(this)) ++r->cancelled;
}

bool RecordingLabelPrinter::print(const PrintJob& job)
{
    if (++m_prints == failPrint) return false;
    printed.append(job);
    return true;
}

QtLabelPrinter::QtLabelPrinter(QString printerName, QString pdfFolder)
    : m_printer(std::move(printerName)), m_folder(std::move(pdfFolder))
{
}

bool QtLabelPrinter::print(const PrintJob& job)
{
    QPrinter printer(QPrinter::HighResolution);
    if (m_folder.isEmpty()) {
        printer.setPrinterName(m_printer);
    } else {
        QDir dir(m_folder);
        int n = 1;
        QString file;
        do
            file = dir.filePath(QStringLiteral("job-%1.pdf").arg(n++, 3, 10, QLatin1Char('0')));
        while (QFile::exists(file));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        m_files.append(file);
    }
    printer.setFullPage(true);
    // The layout's paper, in points (20 twips each); the printer's own paper where it refuses it.
    const QPageSize size(job.page / 20.0, QPageSize::Point, QString(), QPageSize::ExactMatch);
    if (job.page.width() > 0 && job.page.height() > 0) printer.setPageSize(size);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setCopyCount(std::max(1, job.copies));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const double k = printer.resolution() / 1440.0; // device units per twip
    auto dev = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    for (int p = 0; p < job.pages.size(); ++p) {
        if (p > 0 && !printer.newPage()) return false;
        for (const PrintOp& op : job.pages[p]) {
            if (op.clip.isEmpty())
                painter.setClipping(false);
            else
                painter.setClipRect(dev(op.clip));
            switch (op.kind) {
            case PrintOp::Rect:
                painter.setPen(QPen(Qt::black, std::max(1.0, 15 * k)));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(dev(op.rect));
                break;
            case PrintOp::Barcode:
                drawBarcode(painter, dev(op.rect), encodeBarcode(op.style, op.text));
                break;
            case PrintOp::Text: {
                QFont f = op.font;
                painter.setFont(f);
                painter.setPen(Qt::black);
                QTextOption o;
                // Left and right are the paper's, whatever the text's direction.
                const Qt::Alignment h = op.alignment == 1   ? Qt::AlignRight | Qt::AlignAbsolute
                                        : op.alignment == 2 ? Qt::AlignHCenter
                                                            : Qt::AlignLeft | Qt::AlignAbsolute;
                o.setAlignment(h | Qt::AlignTop);
                o.setTextDirection(op.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
                o.setWrapMode(QTextOption::NoWrap);
                const QRectF r = dev(op.rect);
                QString text = op.text;
                if (!op.clip.isEmpty()) {
                    // A text longer than its label keeps its start and ends in an ellipsis, as far
                    // from the far side of the label as it stands from the near one (at most the
                    // label's text margin, so that a text standing well inside, such as one in the
                    // right half, keeps the room the preview gives it), and clear of the frame (10
                    // twips inside the label, its line 15 twips wide) whatever its place: cut bare
                    // at the edge, an Arabic text would lose its first words, which stand at the
                    // side it runs over.
                    const QRectF c = dev(op.clip);
                    const double clear = 40 * k;
                    const double margin = LabelTextMargin * k;
                    const double leftGap = std::max(clear, std::min(margin, r.left() - c.left()));
                    const double rightGap = std::max(clear, std::min(margin, c.right() - r.right()));
                    const double room =
                        op.alignment == 1   ? r.right() - c.left() - rightGap
                        : op.alignment == 2 ? 2 * (std::min(r.center().x() - c.left(), c.right() - r.center().x()) - clear)
                                            : c.right() - r.left() - leftGap;
                    text = QFontMetricsF(f, painter.device()).elidedText(text, Qt::ElideRight, std::max(0.0, room));
                }
                painter.drawText(r, text, o);
                break;
            }
            }
        }
    }
    return painter.end();
}

QString pdfPrinterName()
{
    return QStringLiteral("PDF");
}

QString pdfPrinterFolder()
{
    return qEnvironmentVariable("TALLEX_PDF_PRINTER_DIR");
}

namespace {
LabelPrinterFactory& factory()
{
    static LabelPrinterFactory f;
    return f;
}
} // namespace

void setLabelPrinterFactory(LabelPrinterFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<LabelPrinter> makeLabelPrinter(const QString& printerName)
{
    if (factory()) return factory()(printerName);
    const QString folder = pdfPrinterFolder();
    if (!folder.isEmpty() && printerName == pdfPrinterName())
        return std::make_unique<QtLabelPrinter>(printerName, folder);
    return std::make_unique<QtLabelPrinter>(printerName, QString());
}

} // namespace tools::labels
