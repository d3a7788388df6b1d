// FrmCopyCatg: the branch and class choices, starting and stopping a run, and its messages.
#include "tools/lookups/FrmCopyCatg.h"

#include "common/checked_numbers.h"
#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/recordset.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace tools::lookups {

namespace ui = platform::ui;

namespace {

// Two stacked boxes and an arrow from the one to the other: items going from branch to branch.
QPixmap copyIcon()
{
    // A 32 by 32 picture on a transparent background.
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 60, 20), 1.2));
    p.setBrush(QColor(225, 175, 95));
    p.drawRect(QRectF(2.5, 4.5, 11, 9));
    p.drawRect(QRectF(18.5, 18.5, 11, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 110, 60));
    QPainterPath arrow;
    arrow.moveTo(9, 16);
    arrow.lineTo(9, 23);
    arrow.lineTo(13, 23);
    arrow.lineTo(13, 20);
    arrow.lineTo(17, 24.5);
    arrow.lineTo(13, 29);
    arrow.lineTo(13, 26);
    arrow.lineTo(6, 26);
    arrow.lineTo(6, 16);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return pix;
}

} // namespace

FrmCopyCatg::FrmCopyCatg(common::LibraryContext& ctx) : ui::Form(QStringLiteral("FrmCopyCatg")), m_ctx(ctx)
{
    setBorderStyle(bsFixedDialog);
    // A fixed dialog without a close box: a run cannot be cut short by closing the window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setClientSize(5400, 5520);
    setCaption(QStringLiteral("نقل البيانات بين الفروع"));
    setRightToLeft(true);

    const QString captions[3] = {QStringLiteral("نسخ من فرع :"), QStringLiteral("الى فرع :"),
                                 QStringLiteral("الفئات :")};
    // The three labels stand 480 apart, level with the two branch lists and the class list.
    const double tops[3] = {180, 660, 1140};
    for (int i = 0; i < 3; ++i) {
        Label1[i] = addItem<ui::Label>(QStringLiteral("Label1"), i);
        Label1[i]->setCaption(captions[i]);
        Label1[i]->setRightToLeft(true);
        Label1[i]->setAlignment(1);
        Label1[i]->move(3600, tops[i], 1680, 285);
    }
    CboBranch = add<ui::ComboBox>(QStringLiteral("CboBranch"), {}, ui::ComboBox::DropDownList);
    CboBranch->setRightToLeft(true);
    CboBranch->move(780, 135, 2760, 315);
    CboToBranch = add<ui::ComboBox>(QStringLiteral("CboToBranch"), {}, ui::ComboBox::DropDownList);
    CboToBranch->setRightToLeft(true);
    CboToBranch->move(780, 615, 2760, 315);
    List1 = add<ui::ListBox>(QStringLiteral("List1"), {}, false, true);
    List1->setRightToLeft(true);
    List1->move(780, 1140, 2760, 2460);
    CmdSelect[0] = addItem<ui::CommandButton>(QStringLiteral("CmdSelect"), 0);
    CmdSelect[0]->setCaption(QStringLiteral("تحديد الكل"));
    CmdSelect[0]->move(2190, 3660, 1350, 360);
    CmdSelect[1] = addItem<ui::CommandButton>(QStringLiteral("CmdSelect"), 1);
    CmdSelect[1]->setCaption(QStringLiteral("إزالة التحديد"));
    CmdSelect[1]->move(780, 3660, 1350, 360);
    Check1 = add<ui::CheckBox>(QStringLiteral("Check1"));
    Check1->setCaption(QStringLiteral("تحديث بيانات الصنف اذا كان موجود ."));
    Check1->setRightToLeft(true);
    Check1->setAlignment(1);
    Check1->move(780, 4110, 4500, 300);
    ProgressBar1 = add<ui::ProgressBar>(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMin(0);
    ProgressBar1->setMax(100);
    ProgressBar1->move(120, 4500, 5160, 270);
    ProgressBar1->setVisible(false);
    CmdStart = add<ui::CommandButton>(QStringLiteral("CmdStart"));
    CmdStart->setCaption(QStringLiteral("إبدأ"));
    CmdStart->move(3900, 4920, 1380, 420);
    CmdExit = add<ui::CommandButton>(QStringLiteral("CmdExit"));
    CmdExit->setCaption(QStringLiteral("خروج Esc"));
    CmdExit->move(120, 4920, 1380, 420);
    // "Esc" on its caption: the key presses it whenever it is enabled (not during a run).
    CmdExit->setCancel(true);
    Image1 = add<ui::Image>(QStringLiteral("Image1"));
    Image1->setPicture(copyIcon());
    Image1->move(120, 150, 480, 480);

    // Choosing the source branch reloads its classes.
    CboBranch->onClick = [this] { fillClasses(); };
    CmdSelect[0]->onClick = [this] { tick(true); };
    CmdSelect[1]->onClick = [this] { tick(false); };
    CmdStart->onClick = [this] { start(); };
    CmdExit->onClick = [this] { unload(); };
}

QString FrmCopyCatg::msg(const QString& text) const
{
    return common::GetLangMsg(m_ctx, text);
}

void FrmCopyCatg::message(const QString& text, int style)
{
    ui::msgBox(msg(text), style + common::MsgRtlFlags(m_ctx), m_ctx.appTitle);
}

void FrmCopyCatg::onLoad()
{
    common::SetUpForm(m_ctx, this);
    const bool english = common::GetLanguage(m_ctx) == QLatin1String("E");
    // Branch and class names come from the English or the Arabic column, following the language.
    const QString name = english ? QStringLiteral("EName") : QStringLiteral("AName");
    common::FillCombo(m_ctx, CboBranch, QStringLiteral("Branch"), name, QStringLiteral("ID"), 0);
    common::FillCombo(m_ctx, CboToBranch, QStringLiteral("Branch"), name, QStringLiteral("ID"), 0);
    common::SetComboItem(CboBranch, common::GetLastBranch(m_ctx));
    // No target branch is chosen when the window opens, so the user has to pick one.
    CboToBranch->setListIndex(-1);
}

void FrmCopyCatg::onQueryUnload(bool& cancel, bool)
{
    // Closing is refused while a run is in progress.
    cancel = isRunning();
}

bool FrmCopyCatg::isRunning() const
{
    // The progress bar's visibility is the run flag: CopyItemsToBranch shows it, and it is hidden
    // at the end, on a failure, or when the user confirms a stop.
    return ProgressBar1->visible();
}

void FrmCopyCatg::fillClasses()
{
    List1->clear();
    const bool english = common::GetLanguage(m_ctx) == QLatin1String("E");
    auto cnn = common::sharedConnection(m_ctx, QStringLiteral("FrmCopyCatg"));
    // Each class's ID is kept as its list entry's item data, which CopyItemsToBranch reads back.
    platform::Recordset rs(cnn,
                           QStringLiteral("SELECT ID, %1 AS Name FROM Class WHERE BranchID = ?")
                               .arg(english ? QStringLiteral("EName") : QStringLiteral("AName")),
                           {common::GetComboID(CboBranch)});
    while (!rs.eof()) {
        List1->addItem(rs[QStringLiteral("Name")].text());
        List1->setItemData(List1->newIndex(), long(rs[QStringLiteral("ID")].value().toLong()));
        rs.moveNext();
    }
}

void FrmCopyCatg::tick(bool on)
{
    // The current entry is noted and restored, so ticking every entry does not move it.
    const int noted = List1->listIndex();
    for (int i = 0; i < List1->listCount(); ++i)
        List1->setSelected(i, on);
    List1->setListIndex(noted);
}

void FrmCopyCatg::setRunControls(bool enabled)
{
    for (ui::Control* c : std::initializer_list<ui::Control*>{CboBranch, CboToBranch, List1, CmdSelect[0],
                                                              CmdSelect[1], CmdExit})
        c->setEnabled(enabled);
    CmdStart->setCaption(msg(enabled ? QStringLiteral("بدء النسخ") : QStringLiteral("توقف")));
}

void FrmCopyCatg::start()
{
    // CmdStart stays enabled during a run and acts as Stop: on Yes, the progress bar is hidden,
    // which clears isRunning().
    if (isRunning()) {
        if (ui::msgBox(msg(QStringLiteral("هل تريد التوقف ؟")),
                       ui::vbYesNo + ui::vbQuestion + common::MsgRtlFlags(m_ctx),
                       m_ctx.appTitle) == ui::vbYes)
            ProgressBar1->setVisible(false);
        return;
    }
    const int32_t from = common::GetComboID(CboBranch);
    const int32_t to = common::GetComboID(CboToBranch);
    // The checks run in order: source chosen, target chosen, then the two branches differ.
    if (from == 0) {
        message(QStringLiteral("حدد الفرع الذي تريد نسخ الإصناف منه"), ui::vbCritical);
        if (isVisible()) CboBranch->setFocus();
        return;
    }
    if (to == 0) {
        message(QStringLiteral("حدد الفرع الذي تريد نسخ الإصناف إليه"), ui::vbCritical);
        if (isVisible()) CboToBranch->setFocus();
        return;
    }
    if (from == to) {
        message(QStringLiteral("لايمكن نقل أصناف الى نفس الفرع"), ui::vbCritical);
        return;
    }
    // Everything except CmdStart is disabled, so the run can only be stopped through it.
    setRunControls(false);
    try {
        CopyItemsToBranch();
    } catch (const platform::Error& e) {
        // The run has no handling of its own and the window cannot be closed during it: report the
        // failure and return to idle, keeping what was written.
        ProgressBar1->setVisible(false);
        if (e.number() == platform::err::Overflow)
            ui::msgBox(common::overflowText(m_ctx, QStringLiteral("fNo"), e.description()),
                       ui::vbExclamation + common::MsgRtlFlags(m_ctx), m_ctx.appTitle);
        else
            ui::msgBox(e.description(), ui::vbCritical + common::MsgRtlFlags(m_ctx), m_ctx.appTitle);
    } catch (const std::exception& e) {
        ProgressBar1->setVisible(false);
        ui::msgBox(QString::fromUtf8(e.what()), ui::vbCritical + common::MsgRtlFlags(m_ctx), m_ctx.appTitle);
    }
    // Controls are enabled again after a normal end and after any caught failure.
    setRunControls(true);
}

void FrmCopyCatg::CopyItemsToBranch()
{
    QList<int32_t> classes;
    // Only selected classes are copied, by the IDs kept in their item data.
    for (int i = 0; i < List1->listCount(); ++i)
        if (List1->selected(i)) classes << int32_t(List1->itemData(i));
    if (classes.isEmpty()) {
        message(QStringLiteral("يجب تحديد بند واحد على الأقل"), ui::vbInformation);
        return;
    }
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    auto cnn = common::sharedConnection(m_ctx, QStringLiteral("FrmCopyCatg"));
    // The form itself is passed in; its setProgress, processEvents and updateExisting are its side
    // of the run.
    lookups::CopyItemsToBranch(*cnn, common::GetComboID(CboBranch), common::GetComboID(CboToBranch), classes,
                               *this);
    ProgressBar1->setVisible(false);
}

void FrmCopyCatg::setProgress(int percent)
{
    ProgressBar1->setValue(percent);
    // Besides moving the bar, the percentage goes to onItemProgress when one is set.
    if (onItemProgress) onItemProgress(percent);
}

void FrmCopyCatg::processEvents()
{
    // Pumps pending events so the window repaints and a Stop click is handled during the run.
    QApplication::processEvents();
}

bool FrmCopyCatg::updateExisting() const
{
    // Checkbox value 1 means checked.
    return Check1->value() == 1;
}

void CopyCatg(common::LibraryContext& ctx)
{
    // The connection is required before the window is built; after the modal run the window is
    // unloaded.
    common::requireConnection(ctx, QStringLiteral("CopyCatg"));
    FrmCopyCatg w(ctx);
    w.showModal();
    w.unload();
}

} // namespace tools::lookups
