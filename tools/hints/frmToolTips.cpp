// frmToolTips: the search hint window, its placement beside a control, its animation and lifetime.
#include "tools/hints/frmToolTips.h"

#include "common/data_helpers.h"
#include "common/language.h"
#include "platform/core/error.h"
#include "platform/store/settings_store.h"
#include "platform/ui/twips.h"
#include "tools/hints/hint_pictures.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>

namespace tools::hints {

using namespace platform::ui;

namespace {

// The hint text, passed through GetLangMsg so the English interface shows its translation.
const QString SearchHint = QStringLiteral("للبحث « أكتب النص ثم اضغط مفتاح Ctrl");
const QString SettingSection = QStringLiteral("Setting");
const QString HideKey = QStringLiteral("HideToolTip");

// One hint window per process; the QPointer turns null when the window is deleted, so hintWindow
// builds a new one.
QPointer<frmToolTips>& instance()
{
    static QPointer<frmToolTips> window;
    return window;
}

// HideToolTip defaults to "0"; only a value that reads as the number 1 turns hints off.
bool hintsOff(const common::LibraryContext& ctx)
{
    const QString stored =
        platform::SettingsStore(ctx.iniPath).value(SettingSection, HideKey, QStringLiteral("0"));
    return common::ValNum(stored) == 1;
}

// Kinds drawn by their window rather than being windows themselves: they have no handle to place
// a hint by.
bool windowless(const Control& c)
{
    static const QStringList kinds = {QStringLiteral("Label"), QStringLiteral("Image"),
                                      QStringLiteral("Shape"), QStringLiteral("Line"),
                                      QStringLiteral("Timer"), QStringLiteral("Menu")};
    // A control with no widget counts as windowless too.
    return kinds.contains(c.kind()) || !c.widget();
}

// The design: the icon and the text below the close mark.
constexpr double WindowHeight = 480;
constexpr double TextTop = 165;
constexpr double IconTop = 180;
constexpr double IconSize = 240;

} // namespace

// Shared by every hint window and kept when ShowToolTips replaces the window; only reaching
// LifeTicks resets it.
int16_t frmToolTips::HintTickCount = 0;

frmToolTips::frmToolTips(const common::LibraryContext& ctx) : Form(QStringLiteral("frmToolTips")), m_ctx(ctx)
{
    setBorderStyle(bsNone);
    // Above every window, and never the active window nor the one with the focus.
    // A tool-tip window: no frame, no activation, no focus, above the others.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    // With these flags and the attribute below, showing the hint neither activates it nor takes
    // the focus from the control it points at.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    const QPalette tips = QToolTip::palette();
    clientArea()->setAutoFillBackground(true);
    QPalette pal = clientArea()->palette();
    pal.setColor(QPalette::Window, tips.color(QPalette::ToolTipBase));
    clientArea()->setPalette(pal);
    // The design width; ShowToolTips sets the real width from the text.
    setClientSize(3000, WindowHeight);

    lbltxt = add<Label>(QStringLiteral("lbltxt"));
    lbltxt->move(50, TextTop, 2500, 255);
    lbltxt->setWordWrap(false);
    lbltxt->setBackColor(tips.color(QPalette::ToolTipBase));
    lbltxt->setForeColor(tips.color(QPalette::ToolTipText));
    Img = add<Image>(QStringLiteral("Img"));
    Img->move(2600, IconTop, IconSize, IconSize);
    Img->setPicture(hintIcon());
    Label1 = add<Label>(QStringLiteral("Label1"));
    Label1->move(0, 0, 150, 150);
    Label1->setCaption(QStringLiteral("x"));
    Label1->setAlignment(2);
    Label1->setForeColor(Qt::white);
    Label1->setBackColor(QColor(255, 128, 128));
    Label1->setBackStyle(1);
    QFont small = Label1->font();
    small.setPixelSize(9);
    small.setBold(true);
    Label1->setFont(small);
    Timer1 = add<Timer>(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    // Off until onActivate, so the animation and lifetime count only start once the window is
    // shown.
    Timer1->setEnabled(false);

    for (Control* c :
         {static_cast<Control*>(lbltxt), static_cast<Control*>(Img), static_cast<Control*>(Label1)})
        c->widget()->setFocusPolicy(Qt::NoFocus);
    Timer1->onTimer = [this] { tick(); };
    // Clicking the text or the icon only hides the hint; clicking the close mark also stores
    // HideKey as 1, which makes every later ShowToolTips call return at once.
    auto hide = [this] { ShowHintWindow(m_ctx, false); };
    Img->onClick = hide;
    lbltxt->onClick = hide;
    Label1->onClick = [this] {
        platform::SettingsStore(m_ctx.iniPath).setValue(SettingSection, HideKey, QStringLiteral("1"));
        ShowHintWindow(m_ctx, false);
    };
}

void frmToolTips::onActivate()
{
    Timer1->setEnabled(true);
}

void frmToolTips::mouseReleaseEvent(QMouseEvent* event)
{
    Form::mouseReleaseEvent(event);
    // A left-button release anywhere on the window hides it.
    if (event->button() == Qt::LeftButton) ShowHintWindow(m_ctx, false);
}

void frmToolTips::tick()
{
    // The icon runs down through the window and starts again from the top.
    if (Img->top() + Img->height() > outerHeight()) Img->setTop(-30);
    Img->setTop(Img->top() + 10);
    // After LifeTicks ticks the window stops its timer and hides itself.
    if (++HintTickCount >= LifeTicks) {
        HintTickCount = 0;
        Timer1->setEnabled(false);
        ShowHintWindow(m_ctx, false);
    }
}

frmToolTips& hintWindow(const common::LibraryContext& ctx)
{
    QPointer<frmToolTips>& w = instance();
    // Built on first use with the context given then; later calls return that window whatever
    // context they pass.
    if (!w) w = new frmToolTips(ctx);
    return *w;
}

void destroyHintWindow()
{
    // Deleting the window nulls the QPointer, so the next hintWindow call builds a fresh one.
    delete instance().data();
}

bool hintVisible()
{
    return instance() && instance()->isVisible();
}

void ShowHintWindow(const common::LibraryContext& ctx, bool show)
{
    frmToolTips& w = hintWindow(ctx);
    if (show) {
        try {
            // Any standard exception from showing is swallowed, so a hint that cannot be shown
            // never stops the caller.
            w.showModeless();
        } catch (const std::exception&) {
        }
    } else {
        // Loading first lets a hide work on a window never loaded.
        w.load();
        w.hide();
    }
}

void ShowToolTips(const common::LibraryContext& ctx, Control* vObject, bool vShow)
{
    // Checked before anything else, so with hints off even a hide is skipped.
    if (hintsOff(ctx)) return;
    if (!vShow) {
        ShowHintWindow(ctx, false);
        return;
    }
    // A missing control fails with error 91.
    if (!vObject) throw platform::Error(91, {}, QStringLiteral("ShowToolTips"));
    if (windowless(*vObject))
        throw platform::Error(ErrNoSuchProperty,
                              QStringLiteral("Object doesn't support this property or method"),
                              QStringLiteral("ShowToolTips"));
    // The control's top-left corner in global pixels, converted to twips for placing the window.
    const QPoint origin = vObject->widget()->mapToGlobal(QPoint(0, 0));
    const double x = pixelsToTwips(origin.x());
    const double y = pixelsToTwips(origin.y());

    // A fresh window: controls and timer as designed.
    frmToolTips& w = hintWindow(ctx);
    // Deleting the old window nulls the QPointer, so hintWindow builds a new one with its controls
    // and timer as designed.
    if (w.isLoaded()) w.unload();
    delete &w;
    frmToolTips& fresh = hintWindow(ctx);
    fresh.load();
    fresh.lbltxt->setCaption(common::GetLangMsg(ctx, SearchHint));
    const QFontMetrics metrics(fresh.lbltxt->font());
    // The label is sized to its translated text plus 4 pixels, so the window fits the text in
    // either language.
    fresh.lbltxt->setWidth(pixelsToTwips(metrics.horizontalAdvance(fresh.lbltxt->caption()) + 4));

    // The window's bottom edge sits on the control's top edge.
    fresh.setTop(y - fresh.outerHeight());
    // Text, 100 twips of margin and the icon make the width.
    fresh.setOuterWidth(fresh.lbltxt->width() + 100 + fresh.Img->width());
    // In Arabic the window's right edge lines up with the control's right edge, the icon right of
    // the text; if that puts its left edge off the screen, it lines up on the left instead with
    // the icon first, as in English.
    if (common::GetLanguage(ctx) == QLatin1String("A")) {
        fresh.setLeft(x + vObject->width() - fresh.outerWidth());
        fresh.lbltxt->setLeft(50);
        fresh.Img->setLeft(fresh.lbltxt->left() + fresh.lbltxt->width());
        if (fresh.left() < 0) {
            fresh.setLeft(x);
            fresh.Img->setLeft(0);
            fresh.lbltxt->setLeft(fresh.Img->left() + fresh.Img->width());
        }
    } else {
        fresh.Img->setLeft(0);
        fresh.setLeft(x);
        fresh.lbltxt->setLeft(fresh.Img->left() + fresh.Img->width());
    }
    ShowHintWindow(ctx, true);
    try {
        // Focus goes back to the control the hint points at; any standard exception from setting
        // it is ignored.
        vObject->setFocus();
    } catch (const std::exception&) {
    }
}

} // namespace tools::hints
