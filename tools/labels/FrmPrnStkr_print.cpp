// FrmPrnStkr: the print command, the two print runs (one label per page, a grid of labels), the
// stop button and the printer set-up.
#include "tools/labels/FrmPrnStkr.h"

#include "common/data_helpers.h"
#include "common/language.h"
#include "platform/data/recordset.h"
#include "platform/sys/printers.h"
#include "platform/ui/message_box.h"
#include "tools/labels/printer_choice.h"
#include "tools/labels/stkr_queue.h"

#include <QApplication>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <stdexcept>

namespace tools::labels {

using namespace platform::ui;

namespace {

// The literal goes to common::GetLangMsg as UTF-8 together with the context, and the text it
// returns is what the user sees.
QString msg(const common::LibraryContext& ctx, const char* text)
{
    return common::GetLangMsg(ctx, QString::fromUtf8(text));
}

// A function-local static keeps the test chooser across calls; it stays empty until
// setPrinterChooser assigns one through this reference.
PrinterChooser& printerChooser()
{
    static PrinterChooser chooser;
    return chooser;
}

// Three routes in order: a chooser set by tests, the host's own list when pdfPrinterOffered()
// holds, else Qt's print dialog. Each route answers false on cancel and leaves name and paper
// untouched.
bool choosePrinter(const common::LibraryContext& ctx, QString& name, QSizeF& paper, QWidget* parent)
{
    if (printerChooser()) return printerChooser()(name, paper, parent);
    if (pdfPrinterOffered()) {
        // The system's dialog knows only the system's printers: the host's list instead.
        FrmPrinterChoice choice(ctx, name, parent);
        choice.showModal();
        if (!choice.accepted()) return false;
        name = choice.printer();
        paper = choice.paper();
        return true;
    }
    // The dialog starts at the current printer only when one is named; otherwise QPrinter starts
    // at its own default.
    QPrinter printer;
    if (!name.isEmpty()) printer.setPrinterName(name);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    name = printer.printerName();
    // fullRect in points times 20 gives twips, as one point is 20 twips. For example, an A4 sheet
    // of about 595.3 by 841.9 points becomes about 11906 by 16838 twips.
    paper = printer.pageLayout().fullRect(QPageLayout::Point).size() * 20.0;
    return true;
}

QRectF rectOf(const Control* c)
{
    return {c->left(), c->top(), c->width(), c->height()};
}

} // namespace

void setPrinterChooser(PrinterChooser chooser)
{
    printerChooser() = std::move(chooser);
}

// This is the only place a run gives way to queued events. A click on the stop button arrives here
// and sets StopPrinting, which the run loops check after their next step.
void FrmPrnStkr::doEvents()
{
    QCoreApplication::processEvents();
    if (onPendingEvents) onPendingEvents();
}

// Runs a step of a run; on a failure the user may run it again (Retry) or give the run up
// (Cancel: answers false).
bool FrmPrnStkr::runStep(const std::function<void()>& step)
{
    // Only exceptions derived from std::exception are caught and offered for Retry. Anything else,
    // such as Cancelled, leaves this loop untouched.
    for (;;) {
        try {
            step();
            return true;
        } catch (const std::exception&) {
        }
        const int answer = msgBox(msg(m_ctx, "حدث خطأ أثناء الطباعة"),
                                  vbRetryCancel + vbCritical + common::MsgRtlFlags(m_ctx));
        if (answer != vbRetry) return false;
    }
}

// The label's origin is the margin typed, measured from the paper's edge.
double FrmPrnStkr::offset(Box margin, float)
{
    // The float argument is unused. A typed margin of "1.5" gives 1.5, while an empty, zero or
    // negative margin such as "-2" gives 0.
    const double m = common::ValNum(m_model.text(margin));
    return m > 0 ? m : 0;
}

void FrmPrnStkr::onQueryUnload(bool& cancel, bool)
{
    // The title bar's close does nothing during a run, as the window's other buttons do.
    if (m_printing) cancel = true;
}

// The print twins must carry the design's font, alignment, direction and char set before a run,
// because ApplyTXT reads all of them from the twin. Cmd_Print_Click calls this after creating the
// printer and before either run.
void FrmPrnStkr::CopyProperities()
{
    const std::array<std::pair<Label*, Label*>, 6> pairs{{{lblCompany2, lblCompany1},
                                                          {LblTitle2, LblTitle1},
                                                          {LblItemNo2, LblItemNo1},
                                                          {LblPrice2, LblPrice1},
                                                          {lblGroup2, lblGroup1},
                                                          {lblText2, lblText1}}};
    for (auto [twin, design] : pairs) {
        twin->setFont(design->font());
        twin->setAlignment(design->alignment());
        twin->setRightToLeft(design->rightToLeft());
        setCharSet(twin, charSet(design));
    }
    Barcode2->setStyle(Barcode1->style());
    Barcode2Control->move(Barcode1Control->left(), Barcode1Control->top(), Barcode1Control->width(),
                          Barcode1Control->height());
}

void FrmPrnStkr::ApplyTXT(Label* twin)
{
    const QString text = twin->caption();
    // The text is printed right-to-left when either the twin's flag is set or the caption itself
    // reads right-to-left. A right-to-left caption therefore prints correctly even on a
    // left-to-right element.
    m_printer->text(rectOf(twin), text, twin->font(), twin->alignment(),
                    twin->rightToLeft() || text.isRightToLeft());
}

void FrmPrnStkr::ApplyPIc(BarcodeElement* twin)
{
    // The rectangle comes from the control that matches the twin: Barcode2Control for Barcode2,
    // and Barcode1Control for any other element.
    Control* c = twin == Barcode2 ? Barcode2Control : Barcode1Control;
    m_printer->barcode(rectOf(c), twin->style(), twin->data());
}

// Every print twin at its design element's place moved by (dx, dy); the barcode and the frame
// take their design element's size.
void FrmPrnStkr::placeTwins(double dx, double dy)
{
    // The eight pairs include the barcode control and the frame, so the whole label keeps its
    // design layout. Only the position shifts, while each size is copied from the design.
    const std::array<std::pair<Control*, Control*>, 8> pairs{{{lblCompany2, lblCompany1},
                                                              {LblTitle2, LblTitle1},
                                                              {LblItemNo2, LblItemNo1},
                                                              {LblPrice2, LblPrice1},
                                                              {lblGroup2, lblGroup1},
                                                              {lblText2, lblText1},
                                                              {Barcode2Control, Barcode1Control},
                                                              {lblBorder2, lblBorder1}}};
    for (auto [twin, design] : pairs)
        twin->move(design->left() + dx, design->top() + dy, design->width(), design->height());
}

// One label at the twins' places: the frame, the visible texts, the visible barcode.
void FrmPrnStkr::printLabel()
{
    // The label's own rectangle: the frame stands 10 twips inside it, at the twins' offset.
    m_printer->setLabelRect(QRectF(lblBorder2->left() - lblBorder1->left(), lblBorder2->top() - lblBorder1->top(),
                                   Pic1->width(), Pic1->height()));
    // A ticked ChkHideBrdr (value 1) skips the frame, and any other value draws it.
    if (ChkHideBrdr->value() != 1) {
        // A Cancel in runStep becomes a runtime_error, which both run loops turn into Cancelled.
        if (!runStep([&] { m_printer->rectangle(rectOf(lblBorder2)); })) throw std::runtime_error("cancel");
    }
    // Visibility is read from the design element, while the text printed is the twin's caption.
    const std::array<std::pair<Label*, Label*>, 6> texts{{{LblItemNo1, LblItemNo2},
                                                          {lblCompany1, lblCompany2},
                                                          {LblTitle1, LblTitle2},
                                                          {LblPrice1, LblPrice2},
                                                          {lblGroup1, lblGroup2},
                                                          {lblText1, lblText2}}};
    for (auto [design, twin] : texts) {
        if (design->visible() && !runStep([&] { ApplyTXT(twin); })) throw std::runtime_error("cancel");
    }
    if (Barcode1Control->visible() && !runStep([&] { ApplyPIc(Barcode2); }))
        throw std::runtime_error("cancel");
}

namespace {
// Cancelled does not derive from std::exception, so runStep never catches it. It passes up through
// the steps to the catch at the end of each run.
struct Cancelled
{
};

// The copies of the current queue row; an empty or non-numeric count is a failure of the step.
long long rowCount()
{
    // The count is truncated toward zero, so "3.7" gives 3 copies. A blank or non-numeric count
    // throws inside runStep, which offers Retry. A zero or negative count gives no copies.
    const QString text = StkrRec()[QStringLiteral("fCount")].text().trimmed();
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok) throw std::runtime_error("fCount");
    return static_cast<long long>(v);
}
} // namespace

void FrmPrnStkr::PrintOneStkrInPage()
{
    // Page size and margins are typed in the layout boxes, and the margins become the single
    // offset used for every label of this run.
    const QSizeF page(common::ValNum(m_model.text(Box::TxtPageW)),
                      common::ValNum(m_model.text(Box::TxtPageH)));
    Pic2->move(Pic2->left(), Pic2->top(), page.width(), page.height());
    const double top = offset(Box::TxtPageMargeT, 0.6f);
    const double left = offset(Box::TxtPageMargeL, 0.5f);
    ReadData();
    // Every page puts the label at the same place, so the twins are placed once before the loop.
    placeTwins(left, top);
    const QString prefix = msg(m_ctx, "جاري طباعة الصفحة رقم:");
    lblStatus->setTag(prefix);
    long long pageNo = 0;
    const int count = lstCatg->listCount();
    try {
        for (int i = 0; i < count; ++i) {
            if (lstCatg->selected(i)) {
                // The list is locked during the run, so its click is run here.
                lstCatg->setListIndex(i);
                // Running the click makes this row the current one in the queue before rowCount
                // reads it.
                lstCatg_Click();
                long long copies = 0;
                if (!runStep([&] { copies = rowCount(); })) throw Cancelled{};
                if (copies > 0) {
                    doEvents();
                    // pageNo counts the queue rows printed, not the physical sheets.
                    ++pageNo;
                    lblStatus->setCaption(prefix + QLatin1Char(' ') + QString::number(pageNo));
                    doEvents();
                    // Each queue row is one job whose copy count is the row's count, clamped to
                    // int. For example, 5000000000 becomes 2147483647.
                    m_printer->beginJob(static_cast<int>(std::min<long long>(copies, INT_MAX)), page);
                    try {
                        printLabel();
                    } catch (const std::runtime_error&) {
                        throw Cancelled{};
                    }
                    if (!runStep([&] {
                            if (!m_printer->endJob()) throw std::runtime_error("print");
                        }))
                        throw Cancelled{};
                }
                if (StopPrinting) break;
            }
            if (StopPrinting) break;
        }
    } catch (const Cancelled&) {
        // On Cancel the open job is dropped and the status is cleared at once. The return skips
        // the final endJob.
        m_printer->cancelJob();
        lblStatus->setCaption(QString());
        return;
    }
    if (StopPrinting) {
        m_printer->cancelJob();
    } else {
        lblStatus->setCaption(msg(m_ctx, "يتم الآن إرسال الطباعة.."));
        // repaint paints the status immediately, since the event loop does not run while endJob
        // works.
        lblStatus->widget()->repaint();
        m_printer->endJob();
    }
    lblStatus->setCaption(QString());
}

void FrmPrnStkr::DrowPic2()
{
    // column starts at 0 so that the first copy moves it to 1 and takes the same-row branch.
    long long row = 1, column = 0, pageNo = 1;
    const QSizeF page(common::ValNum(m_model.text(Box::TxtPageW)),
                      common::ValNum(m_model.text(Box::TxtPageH)));
    Pic2->move(Pic2->left(), Pic2->top(), page.width(), page.height());
    const double top = offset(Box::TxtPageMargeT, 0.6f);
    const double left = offset(Box::TxtPageMargeL, 0.5f);
    const double W = common::ValNum(m_model.text(Box::TxtStkrW));
    const double H = common::ValNum(m_model.text(Box::TxtStkrH));
    const long long perRow = static_cast<long long>(common::ValNum(TxtStkrInRow->caption()));
    const long long rows = static_cast<long long>(common::ValNum(lblRows->caption()));
    ReadData();
    // The twins start one label width to the left. The first same-row step adds W back, so the
    // first label lands at (left, top).
    placeTwins(left - W, top);
    const QString prefix = msg(m_ctx, "جاري طباعة الصفحة رقم:");
    lblStatus->setTag(prefix);
    const int count = lstCatg->listCount();
    try {
        for (int i = 0; i < count; ++i) {
            if (lstCatg->selected(i)) {
                // The list is locked during the run, so its click is run here.
                lstCatg->setListIndex(i);
                lstCatg_Click();
                long long copies = 0;
                if (!runStep([&] { copies = rowCount(); })) throw Cancelled{};
                // Trace with perRow 3 and rows 2: copies 1 to 3 fill row 1, copy 4 starts row 2 at
                // top + H, and copy 7 starts a new page back on row 1.
                for (long long c = 1; c <= copies; ++c) {
                    doEvents();
                    ++column;
                    m_printer->beginJob(1, page);
                    // perRow is never 0 here, because Cmd_Print_Click refuses a zero label count
                    // per row.
                    if (perRow < column) {
                        column = 1;
                        ++row;
                        if (rows < row) {
                            row = 1;
                            m_printer->newPage();
                            ++pageNo;
                        }
                        placeTwins(left, top + (row - 1) * H);
                    } else {
                        // The twins move one label width right of their current offset, which is
                        // read back from the frame twin's distance to the design frame.
                        placeTwins(lblBorder2->left() - lblBorder1->left() + W,
                                   lblBorder2->top() - lblBorder1->top());
                    }
                    lblStatus->setCaption(prefix + QLatin1Char(' ') + QString::number(pageNo));
                    doEvents();
                    try {
                        printLabel();
                    } catch (const std::runtime_error&) {
                        throw Cancelled{};
                    }
                    // A stop breaks out of the copies loop first, and the check after it leaves
                    // the queue loop too.
                    if (StopPrinting) break;
                }
            }
            if (StopPrinting) break;
        }
        if (StopPrinting) {
            m_printer->cancelJob();
        } else {
            lblStatus->setCaption(msg(m_ctx, "يتم الآن إرسال الطباعة.."));
            lblStatus->widget()->repaint();
            if (!runStep([&] {
                    if (!m_printer->endJob()) throw std::runtime_error("print");
                }))
                throw Cancelled{};
        }
    } catch (const Cancelled&) {
        // Unlike the one-per-page run, a Cancel here falls through, so the status is cleared on
        // the next line.
        m_printer->cancelJob();
    }
    lblStatus->setCaption(QString());
}

void FrmPrnStkr::Cmd_Print_Click()
{
    // This guards against a second click that arrives through doEvents while a run is still going.
    if (m_printing) return;
    if (common::ValNum(TXtCount->caption()) == 0 || common::ValNum(TxtStkrInRow->caption()) == 0) {
        // Each refused print is counted, and tests read the count through beeps().
        ++m_beeps;
        QApplication::beep();
        return;
    }
    // Only the five text elements and the barcode are checked, so the fixed text alone does not
    // satisfy this test.
    if (!LblItemNo1->visible() && !LblPrice1->visible() && !LblTitle1->visible() && !lblCompany1->visible() &&
        !lblGroup1->visible() && !Barcode1Control->visible()) {
        msgBox(msg(m_ctx, "يجب تحديد عنصر واحد على الأقل من عناصر الملصق"),
               vbInformation + common::MsgRtlFlags(m_ctx));
        // The element list is on the settings tab: bring it forward so that it can take the focus.
        try {
            SSTab1->setTab(1);
            List1->setFocus();
        } catch (const std::exception&) {
        }
        return;
    }
    // The PDF printer counts as a printer even when the system lists none.
    if (platform::printerNames().isEmpty() && m_printerName != pdfPrinterName()) {
        msgBox(msg(m_ctx, "لا توجد طابعة افتراضية"), vbCritical + common::MsgRtlFlags(m_ctx));
        return;
    }
    m_printing = true;
    for (Control* c : std::initializer_list<Control*>{Picture1, SSTab1, Cmd_Exit, Cmd_Save, Cmd_Print})
        c->setEnabled(false);
    CmdStop->setVisible(true);
    CmdStop->setFocus();
    StopPrinting = false;
    // Each run gets a fresh printer for the name currently chosen.
    m_printer = makeLabelPrinter(m_printerName);
    CopyProperities();
    // A single label per page is used only when rows, labels per page and labels per row all equal
    // 1. Any other layout prints as a grid.
    if (common::ValNum(lblRows->caption()) == 1 && common::ValNum(LblPageAllowStkr->caption()) == 1 &&
        common::ValNum(TxtStkrInRow->caption()) == 1)
        PrintOneStkrInPage();
    else
        DrowPic2();
    for (Control* c : std::initializer_list<Control*>{Picture1, SSTab1, Cmd_Exit, Cmd_Save, Cmd_Print})
        c->setEnabled(true);
    CmdStop->setVisible(false);
    QApplication::restoreOverrideCursor();
    // The flag is cleared last, after the controls are enabled again, so the close guard and the
    // reentry guard hold until the run is over.
    m_printing = false;
}

void FrmPrnStkr::CmdStop_Click()
{
    if (msgBox(msg(m_ctx, "هل تريد بالتأكيد إيقاف الطباعة ؟"),
               vbYesNo + vbQuestion + common::MsgRtlFlags(m_ctx)) != vbYes)
        return;
    CmdStop->setVisible(false);
    // The runs check this flag only after their current step, so a label already being printed is
    // finished.
    StopPrinting = true;
}

void FrmPrnStkr::CmdPrinter_Click()
{
    QString name = m_printerName;
    QSizeF paper;
    if (!choosePrinter(m_ctx, name, paper, this)) return;
    m_printerName = name;
    // QSizeF defaults to -1 by -1, so a chooser that gives no paper leaves the size boxes
    // unchanged. Twips are rounded before conversion, so 11905.6 becomes 11906.
    if (paper.width() > 0 && paper.height() > 0) {
        SizeW->setText(singleText(ConvertTOCm(static_cast<float>(std::round(paper.width())))));
        SizeH->setText(singleText(ConvertTOCm(static_cast<float>(std::round(paper.height())))));
    }
    lblPrinter->setCaption(msg(m_ctx, "الطابعة الحالية :") + QLatin1Char(' ') + m_printerName);
}

} // namespace tools::labels
