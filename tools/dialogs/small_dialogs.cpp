// The small dialogs: FrmYesNo, FrmGetTxt, FrmSample and the procedures that show them.
#include "tools/dialogs/small_dialogs.h"

#include "common/form_setup.h"
#include "platform/ui/message_box.h"
#include "platform/ui/twips.h"
#include "tools/dialogs/dialog_pictures.h"

namespace tools::dialogs {

using namespace platform::ui;

namespace {
// The tag an accepting button leaves on the window; the showing procedures compare against it to
// tell acceptance from cancel.
const QString AcceptedTag = QStringLiteral("OK");
}

FrmYesNo::FrmYesNo(const common::LibraryContext& ctx, QWidget* parent)
    : Form(QStringLiteral("FrmYesNo"), parent), m_ctx(ctx)
{
    setBorderStyle(bsFixedDialog);
    setClientSize(5640, 2220);
    setRightToLeft(true);

    Picture1 = add<PictureBox>(QStringLiteral("Picture1"));
    Picture1->move(4980, 240, 480, 480);
    Picture1->setPicture(questionIcon());
    Picture1->setBorderStyle(0);
    lblMsg = add<Label>(QStringLiteral("lblMsg"));
    lblMsg->move(240, 240, 4560, 840);
    lblMsg->setCaption(QStringLiteral("."));
    lblMsg->setRightToLeft(true);
    lblMsg->setAlignment(1);
    lblMsg->setWordWrap(true);
    Check1 = add<CheckBox>(QStringLiteral("Check1"));
    Check1->move(240, 1200, 5220, 285);
    Check1->setCaption(QStringLiteral("لا تسأل هذا السؤال"));
    Check1->setRightToLeft(true);
    Check1->setAlignment(1);
    OKButton = add<CommandButton>(QStringLiteral("OKButton"));
    OKButton->move(2910, 1650, 1200, 405);
    OKButton->setCaption(QStringLiteral("نعم"));
    OKButton->setRightToLeft(true);
    OKButton->setDefault(true);
    CancelButton = add<CommandButton>(QStringLiteral("CancelButton"));
    CancelButton->move(1530, 1650, 1200, 405);
    CancelButton->setCaption(QStringLiteral("لا"));
    CancelButton->setRightToLeft(true);
    CancelButton->setCancel(true);

    // Hiding rather than unloading ends showModal while the window stays loaded, so the caller can
    // still read the tag and the tick.
    OKButton->onClick = [this] {
        setTag(AcceptedTag);
        hide();
    };
    CancelButton->onClick = [this] {
        setTag(QString());
        hide();
    };
}

void FrmYesNo::onLoad()
{
    // The caption is empty while SetUpForm runs, and the application title goes in afterwards.
    setCaption(QString());
    common::SetUpForm(m_ctx, this);
    setCaption(appTitle());
}

FrmGetTxt::FrmGetTxt(const common::LibraryContext& ctx, QWidget* parent)
    : Form(QStringLiteral("FrmGetTxt"), parent), m_ctx(ctx)
{
    setBorderStyle(bsFixedDialog);
    setClientSize(4680, 1260);
    setRightToLeft(true);

    Text1 = add<TextBox>(QStringLiteral("Text1"));
    Text1->move(120, 180, 4440, 315);
    Text1->setRightToLeft(true);
    Text1->setAlignment(1);
    cmdOK = add<CommandButton>(QStringLiteral("cmdOK"));
    cmdOK->move(2400, 690, 1260, 405);
    cmdOK->setCaption(QStringLiteral("موافق"));
    cmdOK->setRightToLeft(true);
    cmdOK->setDefault(true);
    cmdCancel = add<CommandButton>(QStringLiteral("cmdCancel"));
    cmdCancel->move(1020, 690, 1260, 405);
    cmdCancel->setCaption(QStringLiteral("إلغاء الأمر"));
    cmdCancel->setRightToLeft(true);
    cmdCancel->setCancel(true);

    // As in FrmYesNo, the window is only hidden, so GetText can still read Text1 and the tag.
    cmdOK->onClick = [this] {
        setTag(AcceptedTag);
        hide();
    };
    cmdCancel->onClick = [this] {
        setTag(QString());
        hide();
    };
}

void FrmGetTxt::onLoad()
{
    common::SetUpForm(m_ctx, this);
}

FrmSample::FrmSample(QWidget* parent) : Form(QStringLiteral("FrmSample"), parent)
{
    setBorderStyle(bsFixedDialog);
    const QPixmap picture = samplePicture();
    // The window is sized to the picture, its pixels converted with pixelsToTwips, and Image1 then
    // fills the whole client area.
    setClientSize(pixelsToTwips(picture.width()), pixelsToTwips(picture.height()));
    setCaption(QStringLiteral("مثال"));

    Image1 = add<Image>(QStringLiteral("Image1"));
    Image1->move(0, 0, scaleWidth(), scaleHeight());
    Image1->setPicture(picture);
    // Clicking anywhere on the picture closes the window.
    Image1->onClick = [this] { unload(); };
}

void FrmSample::onLoad()
{
    // Shown as drawn: no locale font, no mirroring, no translation.
    common::CenterForm(this);
}

int16_t MsgYesNo(const common::LibraryContext& ctx, const QString& vMsg)
{
    FrmYesNo frm(ctx);
    frm.load();
    frm.setCaption(appTitle());
    // The window was translated on loading, so the question goes in as the caller wrote it.
    frm.lblMsg->setCaption(vMsg);
    frm.showModal();
    // Closed by its close box: the window is gone, and a fresh one would answer no, unticked.
    if (!frm.isLoaded()) return 7;
    // Returns 6 for yes and 7 for no, the message-box answer codes. A tick adds 5, so yes with a
    // tick gives 11 and no with a tick gives 12.
    int16_t answer = frm.tag() == AcceptedTag ? 6 : 7;
    if (frm.Check1->value() == 1) answer += 5;
    frm.unload();
    return answer;
}

QString GetText(const common::LibraryContext& ctx, bool vReadOnly, const QString& vDefault,
                const std::optional<QString>& vCaption)
{
    FrmGetTxt frm(ctx);
    frm.load();
    frm.Text1->setText(vDefault);
    // An absent or empty caption gives the application title.
    frm.setCaption(vCaption && !vCaption->isEmpty() ? *vCaption : appTitle());
    // Read-only leaves only Cancel working, so the text is shown and vDefault always comes back.
    frm.Text1->setLocked(vReadOnly);
    frm.cmdOK->setEnabled(!vReadOnly);
    frm.showModal();
    // Closed by its close box, the dialog returns the default.
    if (!frm.isLoaded()) return vDefault;
    const QString answer = frm.tag() == AcceptedTag ? frm.Text1->text() : vDefault;
    frm.unload();
    return answer;
}

void ShowSample()
{
    FrmSample frm;
    frm.showModal();
    // Clicking the picture unloads the window; otherwise it is unloaded here.
    if (frm.isLoaded()) frm.unload();
}

} // namespace tools::dialogs
