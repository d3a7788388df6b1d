// FrmDueDate: the terms editor's window over its records.
#include "tools/options/FrmDueDate.h"

#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "common/system_services.h"
#include "platform/ui/message_box.h"

#include <QApplication>

namespace tools::options {

namespace ui = platform::ui;

namespace {

// Key codes compared against keyCode in onKeyDown. With key preview on, the form receives them
// before the focused control.
constexpr int KeyEsc = 27, KeyF1 = 112, KeyF2 = 113, KeyF3 = 114, KeyF5 = 116, KeyF8 = 119;

} // namespace

// Builds the controls and wires their clicks to m_records. m_records is created only in onLoad, so
// none of these handlers may run before the window is loaded.
FrmDueDate::FrmDueDate(common::LibraryContext& ctx) : ui::Form(QStringLiteral("FrmDueDate")), m_ctx(ctx)
{
    setBorderStyle(bsFixedDialog);
    setClientSize(5400, 2760);
    setCaption(QStringLiteral("مدة استحقاق الفواتير الآجلة :"));
    setRightToLeft(true);
    setKeyPreview(true);

    Frame1 = add<ui::Frame>(QStringLiteral("Frame1"));
    Frame1->setRightToLeft(true);
    Frame1->move(60, 0, 5280, 1380);
    const QString labels[3] = {QStringLiteral("الإسم (عربي) :"), QStringLiteral("الإسم (انجليزي) :"),
                               QStringLiteral("عدد الأيام :")};
    const QString names[3] = {QStringLiteral("txtAName"), QStringLiteral("txtEName"),
                              QStringLiteral("txtDays")};
    ui::TextBox* boxes[3];
    // Three label and box rows, 390 apart. Only the Arabic name box is right to left, and each box
    // takes at most 20 characters.
    for (int i = 0; i < 3; ++i) {
        auto* l = addItem<ui::Label>(QStringLiteral("Label1"), i, Frame1);
        l->setCaption(labels[i]);
        l->setRightToLeft(true);
        l->move(3690, 240 + i * 390, 1530, 255);
        boxes[i] = add<ui::TextBox>(names[i], Frame1);
        boxes[i]->setRightToLeft(i == 0);
        boxes[i]->setAlignment(1); // right-aligned
        boxes[i]->setMaxLength(20);
        boxes[i]->move(960, 210 + i * 390, 2700, 315);
    }
    txtAName = boxes[0];
    txtEName = boxes[1];
    txtDays = boxes[2];

    // Places a command button at the given position with the fixed height of 360 and returns it,
    // so each button is one call.
    auto button = [&](const QString& name, const QString& caption, double left, double top, double w) {
        auto* b = add<ui::CommandButton>(name);
        b->setCaption(caption);
        b->move(left, top, w, 360);
        return b;
    };
    Cmd_Exit = button(QStringLiteral("Cmd_Exit"), QStringLiteral("خروج  Esc"), 60, 1500, 1000);
    Cmd_Del = button(QStringLiteral("Cmd_Del"), QStringLiteral("حذف  F8"), 1130, 1500, 1000);
    Cmd_Edit = button(QStringLiteral("Cmd_Edit"), QStringLiteral("تعديل  F3"), 2200, 1500, 1000);
    Cmd_Save = button(QStringLiteral("Cmd_Save"), QStringLiteral("حفظ  F5"), 3270, 1500, 1000);
    Cmd_Add = button(QStringLiteral("Cmd_Add"), QStringLiteral("جديد  F2"), 4340, 1500, 1000);

    // Right to left: the first record's button stands on the right.
    Cmd_Last = button(QStringLiteral("Cmd_Last"), {}, 60, 2040, 480);
    Cmd_Next = button(QStringLiteral("Cmd_Next"), {}, 560, 2040, 480);
    Cmd_Pre = button(QStringLiteral("Cmd_Pre"), {}, 4340, 2040, 480);
    Cmd_First = button(QStringLiteral("Cmd_First"), {}, 4860, 2040, 480);
    // Runs after the four navigation buttons exist, since it sets the pictures on them.
    common::SetNavigationPictures(this, true);
    Cmd_First->setToolTipText(QStringLiteral("السجل الأول"));
    Cmd_Pre->setToolTipText(QStringLiteral("السجل السابق"));
    Cmd_Next->setToolTipText(QStringLiteral("السجل التالي"));
    Cmd_Last->setToolTipText(QStringLiteral("آخر سجل"));
    Lb_CurRec = add<ui::Label>(QStringLiteral("Lb_CurRec"));
    Lb_CurRec->setAlignment(2);
    Lb_CurRec->setBorderStyle(1);
    Lb_CurRec->move(1100, 2080, 3180, 300);

    // Each move is followed by ViewRec, which refills the boxes and the position caption from the
    // new current row.
    Cmd_First->onClick = [this] {
        m_records->first();
        ViewRec();
    };
    Cmd_Last->onClick = [this] {
        m_records->last();
        ViewRec();
    };
    Cmd_Next->onClick = [this] {
        m_records->next();
        ViewRec();
    };
    Cmd_Pre->onClick = [this] {
        // Moving back from the first row fails with a beep, and the same row is shown again.
        if (!m_records->previous()) QApplication::beep();
        ViewRec();
    };
    // The boxes are cleared and days start at "0" before the records object enters adding.
    // showState is called rather than ViewRec, because ViewRec would blank the boxes again.
    Cmd_Add->onClick = [this] {
        txtAName->setText({});
        txtEName->setText({});
        txtDays->setText(QStringLiteral("0"));
        m_records->beginAdd();
        showState();
        focusName();
    };
    // Editing starts from the values already shown, so only the buttons and the frame change.
    Cmd_Edit->onClick = [this] {
        m_records->beginEdit();
        showState();
        focusName();
    };
    Cmd_Save->onClick = [this] { save(); };
    Cmd_Del->onClick = [this] { remove(); };
    Cmd_Exit->onClick = [this] { exitOrUndo(); };
}

FrmDueDate::~FrmDueDate() = default;

// Focus is moved only while the window is shown, so calls made before it appears do nothing.
void FrmDueDate::focusName()
{
    // The window takes the focus only while it is on the screen.
    if (isVisible()) txtAName->setFocus();
}

QString FrmDueDate::langMsg(const QString& text) const
{
    return common::GetLangMsg(m_ctx, text);
}

// In English the window is mirrored, including its navigation bar. The records open on the
// connection shared under this window's name and are shown at once.
void FrmDueDate::onLoad()
{
    common::SetFormFont(m_ctx, this);
    if (common::GetLanguage(m_ctx) == QLatin1String("E")) {
        common::MakeLTR(this);
        common::MirrorNavigationBar(this);
        common::SetFormLang(m_ctx, this);
    }
    common::CenterForm(this);
    m_records =
        std::make_unique<DueDateRecords>(common::sharedConnection(m_ctx, QStringLiteral("FrmDueDate")));
    ViewRec();
}

// The boxes are emptied first, so an empty table or position 0 shows blanks. For row 3 of 7 the
// caption reads "3", the translated joining word, then "7".
void FrmDueDate::ViewRec()
{
    txtAName->setText({});
    txtEName->setText({});
    txtDays->setText({});
    if (m_records->state() != DueDateRecords::State::Empty && m_records->position() > 0) {
        txtAName->setText(m_records->aName());
        txtEName->setText(m_records->eName());
        txtDays->setText(m_records->days());
        Lb_CurRec->setCaption(QString::number(m_records->position()) + QLatin1Char(' ') +
                              langMsg(QStringLiteral("من")) + QLatin1Char(' ') +
                              QString::number(m_records->count()));
    }
    showState();
}

// Browse enables every button but Save. Entry enables only Save and Exit, which then undoes, plus
// the input frame. Empty enables only Add and Exit, and the caption shows the empty-table word.
void FrmDueDate::showState()
{
    using S = DueDateRecords::State;
    const S s = m_records->state();
    Cmd_Add->setEnabled(s != S::Entry);
    Cmd_Edit->setEnabled(s == S::Browse);
    Cmd_Del->setEnabled(s == S::Browse);
    Cmd_Save->setEnabled(s == S::Entry);
    for (ui::CommandButton* b : {Cmd_First, Cmd_Pre, Cmd_Next, Cmd_Last})
        b->setEnabled(s == S::Browse);
    Frame1->setEnabled(s == S::Entry);
    Cmd_Exit->setCaption(langMsg(s == S::Entry ? QStringLiteral("تراجع Esc") : QStringLiteral("خروج  Esc")));
    if (s == S::Empty) Lb_CurRec->setCaption(langMsg(QStringLiteral("فارغ")));
}

// The records object checks the name. On a missing or duplicate name a message is shown and the
// window stays in entry with focus on the name; any other result redisplays the current row.
void FrmDueDate::save()
{
    using R = DueDateRecords::SaveResult;
    const R r = m_records->save(txtAName->text(), txtEName->text(), txtDays->text());
    if (r == R::NameMissing) {
        ui::msgBox(langMsg(QStringLiteral("ادخل الإسم")), ui::vbInformation + common::MsgRtlFlags(m_ctx),
                   m_ctx.appTitle);
        focusName();
        return;
    }
    if (r == R::NameExists) {
        ui::msgBox(langMsg(QStringLiteral("الإسم موجود مسبقاً")), ui::vbCritical + common::MsgRtlFlags(m_ctx),
                   m_ctx.appTitle);
        focusName();
        return;
    }
    ViewRec();
}

void FrmDueDate::remove()
{
    // The second button, No, is the default, so pressing Enter does not delete.
    if (ui::msgBox(langMsg(QStringLiteral("هل تريد حذف السجل الحالي؟")),
                   ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2 + common::MsgRtlFlags(m_ctx),
                   m_ctx.appTitle) != ui::vbYes)
        return;
    m_records->removeCurrent();
    ViewRec();
}

// In entry, Esc and Exit drop the unsaved changes and show the current row again; otherwise the
// window unloads.
void FrmDueDate::exitOrUndo()
{
    if (m_records->state() == DueDateRecords::State::Entry) {
        m_records->cancel();
        ViewRec();
        return;
    }
    unload();
}

void FrmDueDate::onKeyDown(int& keyCode, int /*shift*/)
{
    // A key fires its button only when that button is enabled and visible. keyCode is zeroed in
    // every case, so the key never reaches the focused control.
    auto press = [&](ui::CommandButton* b) {
        if (b->enabled() && b->visible()) b->fireClick();
        keyCode = 0;
    };
    switch (keyCode) {
    case KeyF1:
        common::ShowHelp(m_ctx, this, common::help_context::PaymentTerms);
        keyCode = 0;
        break;
    case KeyEsc:
        press(Cmd_Exit);
        break;
    case KeyF2:
        press(Cmd_Add);
        break;
    case KeyF3:
        press(Cmd_Edit);
        break;
    case KeyF5:
        press(Cmd_Save);
        break;
    case KeyF8:
        press(Cmd_Del);
        break;
    default:
        break;
    }
}

} // namespace tools::options
