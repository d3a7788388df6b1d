// The page base of the wizard.
#include "setup/wizard/WizardPage.h"

#include "common/form_setup.h"
#include "common/language.h"
#include "setup/setup_context.h"
#include "setup/wizard/wizard_state.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace setup {

using namespace platform::ui;

// Drawn at 56 by 56 pixels; ImgLogo stretches it to its 840 by 840 box.
QPixmap wizardBanner()
{
    // A new company's data file: a sheet with a folded corner and ruled lines, a spark of a star
    // where it is being made, on a soft blue disc.
    const int size = 56;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient disc(0, 0, size, size);
    disc.setColorAt(0, QColor(0x5b, 0x9b, 0xd5));
    disc.setColorAt(1, QColor(0x1f, 0x4e, 0x79));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    // Inset by one pixel so the antialiased edge of the disc is not cut off at the border of the
    // pixmap.
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));

    QPainterPath sheet;
    sheet.moveTo(16, 10);
    sheet.lineTo(34, 10);
    sheet.lineTo(42, 18);
    sheet.lineTo(42, 46);
    sheet.lineTo(16, 46);
    sheet.closeSubpath();
    p.setBrush(QColor(0xfd, 0xfd, 0xf8));
    p.setPen(QPen(QColor(0x1a, 0x30, 0x50), 1.2));
    p.drawPath(sheet);
    QPainterPath fold;
    fold.moveTo(34, 10);
    fold.lineTo(34, 18);
    fold.lineTo(42, 18);
    p.setBrush(QColor(0xc9, 0xd8, 0xe8));
    p.drawPath(fold);
    p.setPen(QPen(QColor(0x7f, 0x9c, 0xb8), 1.4));
    // Draws four ruled lines, at y = 24, 29, 34 and 39 (44 passes 40).
    for (int y = 24; y <= 40; y += 5)
        p.drawLine(QPointF(20, y), QPointF(38, y));

    QPainterPath star;
    const QPointF c(43, 41);
    // Eight points, 45 degrees apart, starting straight up. Even points lie at radius 9 and odd
    // ones at 3.2, which gives a four-pointed star centred on (43, 41).
    for (int i = 0; i < 8; ++i) {
        const double r = (i % 2 == 0) ? 9 : 3.2;
        const double a = i * M_PI / 4 - M_PI / 2;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(0x8a, 0x5a, 0x00), 1));
    p.setBrush(QColor(0xff, 0xc8, 0x3d));
    p.drawPath(star);
    return pixmap;
}

WizardPage::WizardPage(const QString& name, const Buttons& buttons, QWidget* parent) : Form(name, parent)
{
    setClientSize(PageWidth, PageHeight);
    setRightToLeft(true);

    Picture1 = add<PictureBox>(QStringLiteral("Picture1"));
    // Mirroring to left-to-right puts a control at the outer width less its right edge less 100
    // twips: a banner short of the right edge by that difference lands at the left edge in both.
    Picture1->move(0, 0, PageWidth - std::max(0.0, 100 - frameWidth()), BannerHeight);
    Picture1->setBackColor(Qt::white);
    Picture1->setRightToLeft(true);
    const Container banner(Picture1);
    ImgLogo = add<Image>(QStringLiteral("ImgLogo"), banner);
    // The logo starts at 7215 - 1080 = 6135 and is 840 wide, so it ends 240 short of the right
    // edge, the same margin the buttons keep.
    ImgLogo->move(PageWidth - 1080, 90, 840, 840);
    ImgLogo->setStretch(true);
    Label2 = add<Label>(QStringLiteral("Label2"), banner);
    Label2->move(240, 330, PageWidth - 1560, 375);
    Label2->setCaption(QStringLiteral("معالج فتح منشأة جديدة ..."));
    Label2->setRightToLeft(true);
    Label2->setAlignment(1);
    QFont title = Label2->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.25);
    Label2->setFont(title);

    Line1 = add<Line>(QStringLiteral("Line1"));
    Line1->setPoints(120, BodyBottom + 75, PageWidth - 120, BodyBottom + 75);
    Line1->setBorderColor(QColor(0xa0, 0xa0, 0xa0));

    // Right to left: Previous at the right, Cancel at the left; mirroring turns the row round.
    const double w = 1215, h = 375, top = PageHeight - 510;
    CmdPreStep = add<CommandButton>(QStringLiteral("CmdPreStep"));
    CmdPreStep->move(PageWidth - 240 - w, top, w, h);
    CmdPreStep->setCaption(QStringLiteral("السابق"));
    CmdNextStep = add<CommandButton>(QStringLiteral("CmdNextStep"));
    CmdNextStep->move(PageWidth - 240 - 2 * w - 60, top, w, h);
    CmdNextStep->setCaption(QStringLiteral("التالي"));
    CmdFinish = add<CommandButton>(QStringLiteral("CmdFinish"));
    CmdFinish->move(PageWidth - 240 - 3 * w - 120, top, w, h);
    CmdFinish->setCaption(QStringLiteral("إنهاء"));
    CmdCancel = add<CommandButton>(QStringLiteral("CmdCancel"));
    CmdCancel->move(240, top, w, h);
    CmdCancel->setCaption(QStringLiteral("إلغاء الأمر"));
    for (CommandButton* b : {CmdPreStep, CmdNextStep, CmdFinish, CmdCancel})
        b->setRightToLeft(true);

    CmdPreStep->setEnabled(buttons.previous);
    CmdNextStep->setEnabled(buttons.next);
    CmdFinish->setEnabled(buttons.finish);
    // Exactly one of Next and Finish becomes the default button.
    if (buttons.finishIsDefault)
        CmdFinish->setDefault(true);
    else
        CmdNextStep->setDefault(true);

    CmdPreStep->onClick = [this] { previousStep(); };
    CmdNextStep->onClick = [this] { nextStep(); };
    CmdFinish->onClick = [this] { finishClick(); };
    CmdCancel->onClick = [this] { cancelClick(); };
}

WizardPage::~WizardPage() = default;

void WizardPage::onLoad()
{
    // Marks the page as used; keptPage replaces it once it has been unloaded.
    m_wasLoaded = true;
    common::LibraryContext& ctx = context();
    common::SetFormFont(ctx, this);
    // Only for "E" is the page mirrored to left to right and its texts set. Otherwise it stays
    // right to left as it was built.
    if (common::GetLanguage(ctx) == QLatin1String("E")) {
        common::MakeLTR(this, common::SetupKit);
        common::SetFormLang(ctx, this, common::SetupKit);
    }
    setCaption(ctx.appTitle);
    common::CenterForm(this);
    // Only the start page sets its picture in its constructor; every other page copies it here.
    // The call may itself make the start page.
    if (ImgLogo->picture().isNull()) {
        // The pages after the start page show the start page's picture.
        WizardPage& start = startPage();
        if (&start != this) ImgLogo->setPicture(start.ImgLogo->picture());
    }
    // The page's own loading runs last, after the font, language and caption have been applied.
    pageLoad();
}

void WizardPage::previousStep()
{
    closePage();
}

void WizardPage::finishClick()
{
    // A false answer keeps the page open and the wizard running.
    if (!saveBeforeFinish()) return;
    WizardState& w = wizard();
    w.WizardFinished = true;
    // Stopped is set together with finished, so each page waiting in showFollowing or nextStep
    // sees it on return and presses its own Cancel.
    w.WizardStopped = true;
    closePage();
}

void WizardPage::cancelClick()
{
    // The flag blocks re-entry. closePage unloads the page, which calls onQueryUnload, and that
    // must let the close through instead of pressing Cancel again.
    if (m_inCancel) return;
    m_inCancel = true;
    struct Leave
    {
        bool& flag;
        // The flag is reset on every return, including the early one when the user does not
        // confirm.
        ~Leave() { flag = false; }
    } leave{m_inCancel};
    if (!ConfirmCancelWizard()) return;
    // Cleanup runs before the page unloads.
    cancelCleanUp();
    closePage();
}

void WizardPage::pressCancel()
{
    cancelClick();
}

bool WizardPage::showFollowing(Form& page)
{
    page.showModal();
    if (wizard().WizardStopped) {
        pressCancel();
        return false;
    }
    return true;
}

void WizardPage::closePage()
{
    unload();
}

void WizardPage::onQueryUnload(bool& cancel, bool closing)
{
    // The title bar's close button is the page's Cancel: the page closes only when that confirms.
    if (closing && !m_inCancel) {
        cancel = true;
        pressCancel();
    }
}

} // namespace setup
