// The label runs' printer: a print job of pages in twips from the paper's edge, holding its pages
// until the job ends so that a cancelled job prints nothing. A recording printer for tests and one
// on QPrinter (a CUPS queue, or numbered PDF files in a folder).
#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

namespace tools::labels {

// The room a label keeps between its sides and its texts, in twips: the preview moves a text that
// grows past the label's side back inside by this much, and a printed text ends as far inside.
constexpr double LabelTextMargin = 90;

// One drawing operation of a page (twips from the paper's top left corner).
struct PrintOp
{
    enum Kind { Text, Rect, Barcode } kind = Text;
    QRectF rect;
    QString text; // the caption, or the barcode's data
    QFont font;
    int alignment = 0; // 0 left, 1 right, 2 centre
    bool rightToLeft = false;
    int style = 0; // barcode style
    QRectF clip;   // the label the operation belongs to: nothing of it shows outside; empty for none
};

struct PrintJob
{
    int copies = 1;
    QSizeF page; // twips
    QList<QList<PrintOp>> pages;
};

class LabelPrinter
{
public:
    virtual ~LabelPrinter() = default;
    // Opens a job (a first page) when none is open; the copies and paper of the open job otherwise.
    void beginJob(int copies, QSizeF pageTwips);
    void newPage();
    void text(const QRectF& rect, const QString& text, const QFont& font, int alignment, bool rtl);
    void rectangle(const QRectF& rect);
    void barcode(const QRectF& rect, int style, const QString& data);
    // The label that the following operations draw on: what they draw is cut at its edges, so that
    // no label prints into its neighbours. An empty rectangle cuts nothing.
    void setLabelRect(const QRectF& rect) { m_clip = rect; }
    // Hands the job to the printer; false when it could not be printed.
    bool endJob();
    // Drops the open job: nothing of it is printed.
    void cancelJob();
    bool jobOpen() const { return m_open; }

protected:
    virtual bool print(const PrintJob& job) = 0;

private:
    void add(PrintOp op);
    bool m_open = false;
    PrintJob m_job;
    QRectF m_clip;
};

// Keeps what reached it: the jobs ended, the jobs cancelled, and the job being built.
class RecordingLabelPrinter : public LabelPrinter
{
public:
    QList<PrintJob> printed;
    int cancelled = 0;
    // Fails the n-th print of a job (1-based) once; 0 never.
    int failPrint = 0;

protected:
    bool print(const PrintJob& job) override;

private:
    int m_prints = 0;
};

// Draws a job through QPrinter: on the named CUPS queue, or into the next numbered PDF file
// (job-001.pdf, ...) of a folder when pdfFolder is not empty.
class QtLabelPrinter : public LabelPrinter
{
public:
    QtLabelPrinter(QString printerName, QString pdfFolder);
    QStringList files() const { return m_files; }

protected:
    bool print(const PrintJob& job) override;

private:
    QString m_printer;
    QString m_folder;
    QStringList m_files;
};

// The name of the PDF printer offered when TALLEX_PDF_PRINTER_DIR names a folder.
QString pdfPrinterName();
// The folder of that printer ("" when the environment names none).
QString pdfPrinterFolder();

// Makes the printer of a run for a printer name. Tests replace it; an empty factory restores
// QtLabelPrinter (PDF files for the PDF printer).
using LabelPrinterFactory = std::function<std::unique_ptr<LabelPrinter>(const QString& printerName)>;
void setLabelPrinterFactory(LabelPrinterFactory factory);
std::unique_ptr<LabelPrinter> makeLabelPrinter(const QString& printerName);

} // namespace tools::labels
