// frmQuorvex: the about window and its slide to the middle of the screen.
#include "tools/hints/frmQuorvex.h"

#include "tools/hints/hint_pictures.h"

#include <QMouseEvent>

namespace tools::hints {

using namespace platform::ui;

// A borderless window whose background is the about picture; key preview lets onKeyDown close it
// whichever control has the focus.
frmQuorvex::frmQuorvex() : Form(QStringLiteral("frmQuorvex"))
{
    setBorderStyle(bsNone);
    setClientSize(6000, 4200);
    setKeyPreview(true);
    QPalette pal = clientArea()->palette();
    pal.setBrush(QPalette::Window, QBrush(aboutPicture()));
    clientArea()->setPalette(pal);
    clientArea()->setAutoFillBackground(true);

    Label2 = add<Label>(QStringLiteral("Label2"));
    Label2->move(60, 45, 105, 195);
    Label2->setCaption(QStringLiteral("X"));
    Label2->setForeColor(Qt::white);
    QFont bold = Label2->font();
    bold.setPixelSize(11);
    bold.setBold(true);
    Label2->setFont(bold);
    Label2->widget()->setCursor(closeMarkCursor());
    Timer1 = add<Timer>(QStringLiteral("Timer1"));
    // 100 ms by default; prepareQuorvexFrm switches it to 1 ms.
    Timer1->setInterval(100);

    Label2->onClick = [this] { unload(); };
    Timer1->onTimer = [this] { tick(); };
}

void frmQuorvex::tick()
{
    // Each direction stops at the first step that reaches or passes the middle.
    if ((screenWidthTwips() - outerWidth()) / 2 > left()) setLeft(left() + Step);
    if ((screenHeightTwips() - outerHeight()) / 2 > top()) setTop(top() + Step);
}

void frmQuorvex::onKeyDown(int& keyCode, int)
{
    // Zeroing the code swallows the key before the window closes.
    keyCode = 0;
    unload();
}

void frmQuorvex::mousePressEvent(QMouseEvent* event)
{
    Form::mousePressEvent(event);
    unload();
}

void prepareQuorvexFrm(frmQuorvex& frm)
{
    frm.Timer1->setInterval(1);
    // The negative of the outer size puts the whole window just beyond the screen's top-left
    // corner, so the slide starts from out of sight.
    frm.moveTo(-frm.outerWidth(), -frm.outerHeight());
}

void ShowQuorvexFrm()
{
    frmQuorvex frm;
    prepareQuorvexFrm(frm);
    frm.showModal();
    // Closes the window if it is still loaded when showModal returns.
    if (frm.isLoaded()) frm.unload();
}

} // namespace tools::hints
