// The printer choice over the print system's list.
#include "tools/labels/printer_choice.h"

#include "common/language.h"
#include "platform/sys/printers.h"
#include "tools/labels/label_layout.h"
#include "tools/labels/label_printer.h"

namespace tools::labels {

using namespace platform::ui;

FrmPrinterChoice::FrmPrinterChoice(const common::LibraryContext& ctx, const QString& current, QWidget* parent)
    : Form(QStringLiteral("FrmPrinterChoice"), parent), m_ctx(ctx)
{
    auto msg = [this](const char* text) { return common::GetLangMsg(m_ctx, QString::fromUtf8(text)); };
    // A nonzero right-to-left flag means Arabic, and it both mirrors the window and decides where
    // each control is placed below.
    const bool arabic = common::MsgRtlFlags(m_ctx) != 0;
    setBorderStyle(bsFixedDialog);
    setClientSize(5100, 1800);
    setCaption(msg("اختيار الطابعة"));
    setRightToLeft(arabic);
    setKeyPreview(true);
    // Laid out right to left in Arabic: the caption on the right, the list to its left.
    auto x = [arabic](double left, double width) { return arabic ? 5100 - left - width : left; };
    Label1 = add<Label>(QStringLiteral("Label1"));
    // In Arabic, x(120, 1000) gives 5100 - 120 - 1000 = 3980, so the caption's right edge sits 120
    // twips from the window's right side, just as its left edge does in English.
    Label1->move(x(120, 1000), 180, 1000, 255);
    Label1->setCaption(msg("الطابعة :"));
    cboPrinter = add<ComboBox>(QStringLiteral("cboPrinter"));
    cboPrinter->move(x(1200, 3780), 120, 3780, 315);
    lblPaper = add<Label>(QStringLiteral("lblPaper"));
    lblPaper->move(x(1200, 3780), 600, 3780, 255);
    cmdOK = add<CommandButton>(QStringLiteral("cmdOK"));
    cmdOK->move(x(2640, 1140), 1140, 1140, 435);
    cmdOK->setCaption(msg("موافق"));
    cmdOK->setDefault(true);
    cmdCancel = add<CommandButton>(QStringLiteral("cmdCancel"));
    cmdCancel->move(x(3840, 1140), 1140, 1140, 435);
    cmdCancel->setCaption(msg("إلغاء"));
    cmdCancel->setCancel(true);

    const QStringList names = platform::printerNames();
    for (const QString& n : names)
        cboPrinter->addItem(n);
    // indexOf gives -1 for a name that is not listed, and the max turns that into 0, the first
    // printer; with no printers, no index is set at all.
    if (!names.isEmpty()) cboPrinter->setListIndex(std::max<int>(0, int(names.indexOf(current))));
    // Called once here so that the label shows the paper of the printer chosen at start, before
    // any click calls it again.
    showPaper();
    cboPrinter->onClick = [this] { showPaper(); };
    cmdOK->onClick = [this] {
        // OK counts as acceptance only when some printer is chosen; an empty list closes the
        // window unaccepted.
        m_accepted = cboPrinter->listIndex() >= 0;
        hide();
    };
    cmdCancel->onClick = [this] { hide(); };
}

QString FrmPrinterChoice::printer() const
{
    const int i = cboPrinter->listIndex();
    // An empty name stands for no choice, and it leads paper() to an empty size.
    return i >= 0 ? cboPrinter->list(i) : QString();
}

QSizeF FrmPrinterChoice::paper() const
{
    const auto page = platform::printerPage(printer());
    // A printer whose paper the print system cannot report yields an empty size, which showPaper
    // turns into a blank label.
    if (!page) return {};
    return {page->width, page->height};
}

void FrmPrinterChoice::showPaper()
{
    const QSizeF p = paper();
    // The twips are shown in centimetres, width first, for example "21 × 29.7 cm"; an empty size
    // clears the text.
    lblPaper->setCaption(p.isEmpty()
                             ? QString()
                             : singleText(ConvertTOCm(float(p.width()))) + QStringLiteral(" × ") +
                                   singleText(ConvertTOCm(float(p.height()))) + QStringLiteral(" cm"));
}

bool pdfPrinterOffered()
{
    // Both must hold: the folder is set in the environment, and the print system actually lists a
    // printer by the PDF printer's name.
    return !pdfPrinterFolder().isEmpty() && platform::printerNames().contains(pdfPrinterName());
}

} // namespace tools::labels
