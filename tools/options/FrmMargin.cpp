// FrmMargin: loading, the preview, the defaults and the confirmation.
#include "tools/options/FrmMargin.h"

#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "platform/ui/message_box.h"
#include "tools/options/options_model.h"

namespace tools::options {

namespace ui = platform::ui;

namespace {
// The page is modelled as 21 by 29 units; margins, the red warning thresholds and the preview
// rectangle are computed in these units.
constexpr double ScaleW = 21, ScaleH = 29;
}

FrmMargin::FrmMargin(common::LibraryContext& ctx) : ui::Form(QStringLiteral("FrmMargin")), m_ctx(ctx)
{
    setBorderStyle(bsFixedDialog);
    setClientSize(4320, 3330);
    setCaption(QStringLiteral("هوامش الصفحة"));
    setRightToLeft(true);

    Frame2 = add<ui::Frame>(QStringLiteral("Frame2"));
    Frame2->setCaption(QStringLiteral("الصفحة :"));
    Frame2->setRightToLeft(true);
    Frame2->move(60, 60, 4200, 1020);
    // Two option buttons for orientation. Both share one handler that resizes the preview picture.
    for (int i = 0; i < 2; ++i) {
        Option1[i] = addItem<ui::OptionButton>(QStringLiteral("Option1"), i, Frame2);
        Option1[i]->setCaption(i == 0 ? QStringLiteral("عمودي") : QStringLiteral("أفقي"));
        Option1[i]->setRightToLeft(true);
        Option1[i]->move(i == 0 ? 2880 : 1500, 270, i == 0 ? 1200 : 1320, 255);
        Option1[i]->onClick = [this] { orientationChanged(); };
    }
    Label1 = add<ui::Label>(QStringLiteral("Label1"), Frame2);
    Label1->setCaption(QStringLiteral("حجم الورق :"));
    Label1->setRightToLeft(true);
    Label1->move(2880, 630, 1200, 255);
    cboSize = add<ui::ComboBox>(QStringLiteral("cboSize"), Frame2, ui::ComboBox::DropDownList);
    cboSize->move(300, 600, 2500, 315);

    Frame1 = add<ui::Frame>(QStringLiteral("Frame1"));
    Frame1->setCaption(QStringLiteral("هوامش الصفحة :"));
    Frame1->setRightToLeft(true);
    Frame1->move(60, 1140, 4200, 1620);
    const QString names[3] = {QStringLiteral("يسار :"), QStringLiteral("أعلى :"), QStringLiteral("أسفل :")};
    ui::TextBox* boxes[3];
    const QString boxNames[3] = {QStringLiteral("txtMarginLeft"), QStringLiteral("txtMarginTop"),
                                 QStringLiteral("txtMarginBottom")};
    const QString designText[3] = {QStringLiteral("0.01"), QStringLiteral("0.50"), QStringLiteral("0.50")};
    // Three rows 400 apart, each a caption label, the margin box and a unit label. The two labels
    // of row i take Label11 indexes 2i and 2i + 1.
    for (int i = 0; i < 3; ++i) {
        const double top = 330 + i * 400;
        auto* l = addItem<ui::Label>(QStringLiteral("Label11"), i * 2, Frame1);
        l->setCaption(names[i]);
        l->setRightToLeft(true);
        l->move(3330, top + 30, 840, 255);
        boxes[i] = add<ui::TextBox>(boxNames[i], Frame1);
        boxes[i]->setText(designText[i]);
        boxes[i]->setAlignment(2);
        boxes[i]->move(2400, top, 900, 315);
        auto* u = addItem<ui::Label>(QStringLiteral("Label11"), i * 2 + 1, Frame1);
        u->setCaption(QStringLiteral("سم ."));
        u->setRightToLeft(true);
        u->move(1860, top + 30, 480, 255);
        ui::TextBox* box = boxes[i];
        // Any edit of a margin redraws the preview and recolours the boxes.
        box->onChange = [this] { DrawMarginPreview(); };
        // Focusing a box selects its whole text, so typing replaces the value.
        box->onGotFocus = [box] {
            box->setSelStart(0);
            box->setSelLength(int(box->text().size()));
        };
    }
    txtMarginLeft = boxes[0];
    txtMarginTop = boxes[1];
    txtMarginBottom = boxes[2];
    Picture1 = add<ui::PictureBox>(QStringLiteral("Picture1"), Frame1);
    Picture1->setBackColor(Qt::white);
    Picture1->setBorderStyle(1);
    Picture1->move(300, 270, 930, 1200);
    Shape1 = add<ui::Shape>(QStringLiteral("Shape1"), Picture1);
    Shape1->setBorderColor(QColor(0, 0, 160));

    cmdDefault = add<ui::CommandButton>(QStringLiteral("cmdDefault"));
    cmdDefault->setCaption(QStringLiteral("إعدادات إفتراضية ..."));
    cmdDefault->move(60, 2880, 1800, 360);
    cmdCancel = add<ui::CommandButton>(QStringLiteral("cmdCancel"));
    cmdCancel->setCaption(QStringLiteral("إلغاء الأمر"));
    cmdCancel->setCancel(true);
    cmdCancel->move(1980, 2880, 1080, 360);
    cmdOK = add<ui::CommandButton>(QStringLiteral("cmdOK"));
    cmdOK->setCaption(QStringLiteral("موافق"));
    cmdOK->setDefault(true);
    cmdOK->move(3180, 2880, 1080, 360);

    Option1[0]->setValue(true);

    // Resets to the first paper entry, which is the translated default entry added first in
    // onLoad, portrait, and 0.50 for all three margins.
    cmdDefault->onClick = [this] {
        cboSize->setListIndex(0);
        Option1[0]->setValue(true);
        orientationChanged();
        txtMarginLeft->setText(QStringLiteral("0.50"));
        txtMarginTop->setText(QStringLiteral("0.50"));
        txtMarginBottom->setText(QStringLiteral("0.50"));
    };
    cmdCancel->onClick = [this] {
        // An empty Tag tells the caller the dialog was cancelled. Hiding rather than unloading
        // leaves the controls for the caller to read.
        setTag({});
        hide();
    };
    cmdOK->onClick = [this] {
        const int bad =
            firstMarginOutOfRange(common::ValNum(txtMarginLeft->text()), common::ValNum(txtMarginTop->text()),
                                  common::ValNum(txtMarginBottom->text()));
        if (bad >= 0) {
            ui::msgBox(common::GetLangMsg(m_ctx, QStringLiteral("القيمة خارج مجال الطباعة")),
                       ui::vbCritical + common::MsgRtlFlags(m_ctx));
            (bad == 0 ? txtMarginTop : bad == 1 ? txtMarginLeft : txtMarginBottom)->setFocus();
            return;
        }
        // Tag "OK" is the caller's sign to read the values back from the hidden window.
        setTag(QStringLiteral("OK"));
        hide();
    };
}

void FrmMargin::onLoad()
{
    common::CenterForm(this);
    common::SetFormFont(m_ctx, this);
    if (common::GetLanguage(m_ctx) == QLatin1String("E")) {
        common::MakeLTR(this);
        common::SetFormLang(m_ctx, this);
    }
    cboSize->clear();
    cboSize->addItem(common::GetLangMsg(m_ctx, QStringLiteral("_إفتراضي_")));
    // The list holds the translated default entry, then A4, A5 and Letter, with the default
    // selected.
    for (const char* p : {"A4", "A5", "Letter"})
        cboSize->addItem(QString::fromLatin1(p));
    cboSize->setListIndex(0);
}

void FrmMargin::onActivate()
{
    // Redraws on every activation so that margins the caller filled in before showing the window
    // appear in the preview.
    DrawMarginPreview();
}

void FrmMargin::orientationChanged()
{
    // The option handlers are attached before Picture1 is created. Until then it is null and there
    // is nothing to resize.
    if (!Picture1) return;
    // The preview keeps the side it stands on: its left edge in Arabic, its right edge in the
    // mirrored English window, so that it never runs over the margin boxes beside it.
    const bool portrait = Option1[0]->value();
    const double width = portrait ? 930 : 1200, height = portrait ? 1200 : 600;
    // In English the right edge is kept fixed. A 930-wide picture at 300 switched to landscape
    // (1200) moves to 300 + 930 − 1200 = 30.
    const double left = common::GetLanguage(m_ctx) == QLatin1String("E")
                            ? Picture1->left() + Picture1->width() - width
                            : Picture1->left();
    Picture1->move(left, Picture1->top(), width, height);
    DrawMarginPreview();
}

void FrmMargin::DrawMarginPreview()
{
    const double left = common::ValNum(txtMarginLeft->text());
    const double top = common::ValNum(txtMarginTop->text());
    const double bottom = common::ValNum(txtMarginBottom->text());
    const QColor black(0, 0, 0), red(255, 0, 0);
    // A margin turns red when it passes half the page in its direction: top or bottom above 14.5,
    // left above 10.5.
    txtMarginTop->setForeColor(float(top) > float(ScaleH / 2) ? red : black);
    txtMarginLeft->setForeColor(float(left) > float(ScaleW / 2) ? red : black);
    txtMarginBottom->setForeColor(float(bottom) > float(ScaleH / 2) ? red : black);
    // The printing area in scale units; a negative size keeps the previous rectangle.
    const double x = left + 0.5, y = top + 0.5;
    // Only the left margin is taken from the width. With all margins 0.5 the area is x = 1, y = 1,
    // w = 20, h = 29 − 1 − 0.5 = 27.5.
    const double h = ScaleH - (top + bottom) - 0.5, w = ScaleW - left - 0.5;
    if (w < 0 || h < 0) return;
    // Scale units become picture units. On the 930 by 1200 portrait picture, kx = 930/21 ≈ 44.3
    // and ky = 1200/29 ≈ 41.4, so w = 20 spans about 886.
    const double kx = Picture1->width() / ScaleW, ky = Picture1->height() / ScaleH;
    Shape1->move(x * kx, y * ky, w * kx, h * ky);
}

} // namespace tools::options
