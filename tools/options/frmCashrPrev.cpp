// frmCashrPrev: the sample receipt, the page sized from the printer, the drawing and the shadow.
#include "tools/options/frmCashrPrev.h"

#include "common/form_setup.h"
#include "common/language.h"
#include "platform/core/error.h"
#include "platform/ui/message_box.h"
#include "tools/options/receipt_surface.h"

#include <QApplication>
#include <QPainter>

namespace tools::options {

namespace ui = platform::ui;

namespace {
constexpr double TwipsPerPixel = 15.0; // the page picture is drawn at 96 dots to the inch
}

frmCashrPrev::frmCashrPrev(common::LibraryContext& ctx) : ui::Form(QStringLiteral("frmCashrPrev")), m_ctx(ctx)
{
    setBorderStyle(bsFixedDialog);
    setClientSize(6585, 6075);
    setCaption(QStringLiteral("معاينه"));
    setRightToLeft(true);

    Picture1 = add<ui::PictureBox>(QStringLiteral("Picture1"));
    Picture1->setBackColor(Qt::white);
    Picture1->move(30, 45, 2025, 5385);
    LineV = add<ui::Line>(QStringLiteral("LineV"));
    LineV->setBorderColor(QColor(128, 128, 128));
    LineV->setPoints(2055, 105, 2055, 5415);
    LineH = add<ui::Line>(QStringLiteral("LineH"));
    LineH->setBorderColor(QColor(128, 128, 128));
    LineH->setPoints(105, 5430, 2055, 5445);
    Command2 = add<ui::CommandButton>(QStringLiteral("Command2"));
    Command2->setCaption(QStringLiteral("موافق"));
    Command2->setDefault(true);
    Command2->setCancel(true);
    Command2->move(255, 5550, 1230, 345);
    Command2->onClick = [this] { unload(); };
}

void frmCashrPrev::onLoad()
{
    // The preview keeps its own font and the receipt its own layout in every language; in English
    // the window's title and button speak English, as every other window does.
    if (common::GetLanguage(m_ctx) == QLatin1String("E")) common::SetFormLang(m_ctx, this);
    readReceiptTitles(m_ctx, m_data);
}

void frmCashrPrev::onActivate()
{
    DrawReceiptPreview();
}

void frmCashrPrev::FillSampleReceipt()
{
    const QDate today = m_today ? m_today() : QDate::currentDate();
    tools::options::FillSampleReceipt(m_ctx, m_data, today, [this](const std::exception& failure) {
        int number = 0;
        QString text = QString::fromLocal8Bit(failure.what());
        if (auto* e = dynamic_cast<const platform::Error*>(&failure)) {
            number = e->number();
            text = e->description();
        }
        QString label = QStringLiteral("حدث الخطأ التالي:");
        try {
            label = common::GetLangMsg(m_ctx, label);
        } catch (const std::exception&) {
            // The translation may be what failed: the box still has to be shown.
        }
        const QString prompt =
            text + QLatin1Char('\n') + label + QString::number(number) + QLatin1Char('\n') + text;
        const int answer = ui::msgBox(prompt, ui::vbRetryCancel | ui::vbQuestion | common::MsgRtlFlags(m_ctx),
                                      m_ctx.appTitle);
        return answer == ui::vbRetry;
    });
}

void frmCashrPrev::DrawReceiptPreview()
{
    FillSampleReceipt();
    const platform::PrinterPage printer = receiptPage(vPrinterName);

    // The page as wide as the printer's sheet, its scale the printer's printable width.
    Picture1->setWidth(printer.width);
    const int widthPx = qMax(1, int(printer.width / TwipsPerPixel + 0.5));
    const int heightPx = qMax(1, int(Picture1->height() / TwipsPerPixel + 0.5));
    m_page = QImage(widthPx, heightPx, QImage::Format_RGB32);
    m_page.setDotsPerMeterX(3780); // 96 dots to the inch
    m_page.setDotsPerMeterY(3780);
    m_page.fill(Qt::white);
    m_scaleWidth = printer.printableWidth > 0 ? printer.printableWidth : printer.width;

    bool drawn = false;
    {
        QPainter painter(&m_page);
        painter.setFont(QApplication::font(this));
        PainterSurface surface(painter, 96, m_scaleWidth / printer.width);
        surface.setScaleWidth(m_scaleWidth);
        surface.setRightToLeft(common::GetLanguage(m_ctx) == QLatin1String("A"));
        const ReceiptLayout layout(m_ctx, font());
        drawn = layout.drawReceipt(surface, m_data);
    }
    Picture1->setPicture(QPixmap::fromImage(m_page));
    if (!drawn) return;

    // The shadow along the page's right edge and under it; the window fits the page.
    Picture1->setWidth(printer.width + 100);
    const double right = Picture1->left() + Picture1->width();
    LineV->setPoints(right, LineV->y1(), right, LineV->y2());
    LineH->setPoints(LineH->x1(), LineH->y1(), right, LineH->y2());
    setOuterWidth(Picture1->width() + 200);
    common::CenterForm(this);
}

} // namespace tools::options
