// The printer choice of a host that offers printers the system's print dialog cannot show (the
// PDF printer): the print system's printers by name, with the paper of the one chosen.
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QSizeF>

namespace tools::labels {

class FrmPrinterChoice : public platform::ui::Form
{
    Q_OBJECT
public:
    // Lists the print system's printers with `current` chosen (the first when it is not listed).
    FrmPrinterChoice(const common::LibraryContext& ctx, const QString& current, QWidget* parent = nullptr);

    platform::ui::Label* Label1;
    platform::ui::ComboBox* cboPrinter;
    platform::ui::Label* lblPaper;
    platform::ui::CommandButton* cmdOK;
    platform::ui::CommandButton* cmdCancel;

    bool accepted() const { return m_accepted; }
    QString printer() const;
    // The chosen printer's paper in twips (empty when the print system knows none).
    QSizeF paper() const;

private:
    void showPaper();
    common::LibraryContext m_ctx;
    bool m_accepted = false;
};

// Whether the print system offers the PDF printer (the host does when TALLEX_PDF_PRINTER_DIR
// names a folder): then the printer is chosen with FrmPrinterChoice instead of the system's dialog.
bool pdfPrinterOffered();

} // namespace tools::labels
