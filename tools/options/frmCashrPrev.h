// frmCashrPrev: the cashier receipt drawn from the stored settings on a white page as wide as the
// chosen printer's page.
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "tools/options/receipt_layout.h"

#include <QDate>
#include <QImage>
#include <functional>

namespace tools::options {

class frmCashrPrev : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit frmCashrPrev(common::LibraryContext& ctx);

    // The printer to preview: a printer's device name or the default-printer entry's text.
    QString vPrinterName;

    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    // Fills the sample; a failing step is offered again (Retry) or ends the filling (Cancel).
    void FillSampleReceipt();
    // Fills the sample, sizes the page and draws the receipt on it.
    void DrawReceiptPreview();

    const ReceiptData& receipt() const { return m_data; }
    // The page as last drawn.
    const QImage& page() const { return m_page; }
    // The scale the page was drawn in (the printer's printable width).
    double pageScaleWidth() const { return m_scaleWidth; }

    platform::ui::PictureBox* Picture1;
    platform::ui::Line* LineV;
    platform::ui::Line* LineH;
    platform::ui::CommandButton* Command2;

protected:
    void onLoad() override;
    void onActivate() override;

private:
    common::LibraryContext& m_ctx;
    std::function<QDate()> m_today;
    ReceiptData m_data;
    QImage m_page;
    double m_scaleWidth = 0;
};

} // namespace tools::options
