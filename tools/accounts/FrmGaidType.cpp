// FrmGaidType: the journal-entry types editor's window over its model.
#include "tools/accounts/FrmGaidType.h"

#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "platform/core/error.h"
#include "platform/ui/message_box.h"
#include "tools/lookups/GetFrmBrowse.h"

#include <QApplication>

namespace tools::accounts {

namespace ui = platform::ui;

namespace {

// Virtual-key codes compared in onKeyDown, each matching the shortcut printed on a button's
// caption: F2 new, F3 edit, F5 save, F7 find, F8 delete, Esc exit or undo.
constexpr int KeyEsc = 27, KeyF2 = 113, KeyF3 = 114, KeyF5 = 116, KeyF7 = 118, KeyF8 = 119;

} // namespace

// Builds every control and wires each button to the model. The model is created only in onLoad, so
// no handler may run before the window has loaded.
FrmGaidType::FrmGaidType(common::LibraryContext& ctx) : ui::Form(QStringLiteral("FrmGaidType")), m_ctx(ctx)
{
    setBorderStyle(bsFixedDialog);
    setClientSize(5880, 2400);
    setCaption(QStringLiteral("أنواع القيود"));
    setRightToLeft(true);
    setKeyPreview(true);

    // Both name boxes sit inside Frame1, so SetButtons can lock or unlock them with one call.
    Frame1 = add<ui::Frame>(QStringLiteral("Frame1"));
    Frame1->setRightToLeft(true);
    Frame1->move(60, 0, 5760, 1000);
    const QString labels[2] = {QStringLiteral("الاسم  (عربي) :"), QStringLiteral("الاسم (انجليزي) :")};
    const QString names[2] = {QStringLiteral("txtAName"), QStringLiteral("txtEName")};
    ui::TextBox* boxes[2];
    // Index 0 is the Arabic name and 1 the English one. Each row sits 390 units below the one
    // before, with its label to the right of its box.
    for (int i = 0; i < 2; ++i) {
        auto* l = addItem<ui::Label>(QStringLiteral("Label1"), i, Frame1);
        l->setCaption(labels[i]);
        l->setRightToLeft(true);
        l->move(4120, 240 + i * 390, 1560, 255);
        boxes[i] = add<ui::TextBox>(names[i], Frame1);
        // The English name is Latin text: read left to right from the left edge, in both languages.
        boxes[i]->setRightToLeft(i == 0);
        boxes[i]->setAlignment(i == 0 ? 1 : 0);
        boxes[i]->setMaxLength(50);
        boxes[i]->move(600, 210 + i * 390, 3480, 315);
    }
    txtAName = boxes[0];
    txtEName = boxes[1];

    // The helper adds each button to the form itself, not to Frame1, so locking the frame leaves
    // the buttons usable. Every button is 360 units high.
    auto button = [&](const QString& name, const QString& caption, double left, double top, double w) {
        auto* b = add<ui::CommandButton>(name);
        b->setCaption(caption);
        b->move(left, top, w, 360);
        return b;
    };
    // The six action buttons stand in one row, 965 units apart, so Add lands rightmost in the
    // right-to-left layout.
    Cmd_Exit = button(QStringLiteral("Cmd_Exit"), QStringLiteral("خروج  Esc"), 45, 1120, 960);
    Cmd_Del = button(QStringLiteral("Cmd_Del"), QStringLiteral("حذف  F8"), 1010, 1120, 960);
    Cmd_Find = button(QStringLiteral("Cmd_Find"), QStringLiteral("بحث F7"), 1975, 1120, 960);
    Cmd_Save = button(QStringLiteral("Cmd_Save"), QStringLiteral("حفظ  F5"), 2940, 1120, 960);
    Cmd_Edit = button(QStringLiteral("Cmd_Edit"), QStringLiteral("تعديل  F3"), 3905, 1120, 960);
    Cmd_Add = button(QStringLiteral("Cmd_Add"), QStringLiteral("جديد  F2"), 4870, 1120, 960);

    // Right to left: the first record's button stands on the right.
    Cmd_Last = button(QStringLiteral("Cmd_Last"), {}, 60, 1680, 480);
    Cmd_Next = button(QStringLiteral("Cmd_Next"), {}, 560, 1680, 480);
    Cmd_Pre = button(QStringLiteral("Cmd_Pre"), {}, 4820, 1680, 480);
    Cmd_First = button(QStringLiteral("Cmd_First"), {}, 5340, 1680, 480);
    // The four navigation buttons get no caption text; the shared helper gives them pictures, and
    // the tooltips below name them.
    common::SetNavigationPictures(this, true);
    Cmd_First->setToolTipText(QStringLiteral("السجل الأول"));
    Cmd_Pre->setToolTipText(QStringLiteral("السجل السابق"));
    Cmd_Next->setToolTipText(QStringLiteral("السجل التالي"));
    Cmd_Last->setToolTipText(QStringLiteral("آخر سجل"));
    // Shows the model's position while browsing, or the translated empty word that SetButtons
    // writes in mode 0.
    Lb_CurRec = add<ui::Label>(QStringLiteral("Lb_CurRec"));
    Lb_CurRec->setAlignment(2);
    Lb_CurRec->setBorderStyle(1);
    Lb_CurRec->move(1100, 1720, 3660, 300);

    Cmd_First->onClick = [this] {
        m_model->first();
        ViewRec();
    };
    Cmd_Last->onClick = [this] {
        m_model->last();
        ViewRec();
    };
    // A true answer from next() or previous() beeps. ViewRec runs in either case, so the controls
    // show whatever record the model now holds.
    Cmd_Next->onClick = [this] {
        if (m_model->next()) QApplication::beep();
        ViewRec();
    };
    Cmd_Pre->onClick = [this] {
        if (m_model->previous()) QApplication::beep();
        ViewRec();
    };
    Cmd_Add->onClick = [this] {
        // The boxes keep the shown type's names as the start of the new one.
        m_model->add();
        SetButtons(1);
    };
    // Mode 1 enables Save, unlocks Frame1 and turns the Esc button into undo.
    Cmd_Edit->onClick = [this] {
        m_model->edit();
        SetButtons(1);
        focusName();
    };
    Cmd_Save->onClick = [this] { save(); };
    Cmd_Del->onClick = [this] { remove(); };
    Cmd_Find->onClick = [this] { find(); };
    Cmd_Exit->onClick = [this] { exitOrUndo(); };
}

FrmGaidType::~FrmGaidType() = default;

// Focus moves only while the window is shown; on a hidden window the call does nothing.
void FrmGaidType::focusName()
{
    if (isVisible()) txtAName->setFocus();
}

QString FrmGaidType::langMsg(const QString& text) const
{
    return common::GetLangMsg(m_ctx, text);
}

// The text is translated before it is shown, and the current language's right-to-left flags are
// added to the caller's style.
void FrmGaidType::message(const QString& text, int style)
{
    ui::msgBox(langMsg(text), style + common::MsgRtlFlags(m_ctx), m_ctx.appTitle);
}

// English mirrors the layout before the form is centred. The model is created after
// sharedConnection runs with the form's name, and ViewRec then shows its first state.
void FrmGaidType::onLoad()
{
    common::SetFormFont(m_ctx, this);
    // Only the language code "E" switches to left to right; any other value keeps the
    // right-to-left layout built in the constructor.
    const bool english = common::GetLanguage(m_ctx) == QLatin1String("E");
    if (english) {
        common::MakeLTR(this);
        common::MirrorNavigationBar(this);
        common::SetFormLang(m_ctx, this);
    }
    common::CenterForm(this);
    common::sharedConnection(m_ctx, QStringLiteral("FrmGaidType"));
    m_model = std::make_unique<GaidTypeModel>(m_ctx, english);
    ViewRec();
}

void FrmGaidType::ViewRec()
{
    m_model->viewRec();
    showModel();
}

// Puts the model's boxes, position and mode on the window.
void FrmGaidType::showModel()
{
    txtAName->setText(m_model->aName);
    txtEName->setText(m_model->eName);
    // The model's mode goes through SetButtons, which writes it back to the model, so the enum
    // must keep its values 0 to 2.
    SetButtons(int(m_model->mode()));
    // In mode 0 SetButtons has already written the empty caption, and in mode 1 the previous
    // position text stays.
    if (m_model->mode() == GaidTypeModel::Mode::Browsing) Lb_CurRec->setCaption(m_model->position());
}

// Mode 2 enables edit, delete, find, navigation and Add, disables Save and locks Frame1. Mode 1
// disables all of those except Save, which it enables, and unlocks Frame1. Mode 0 enables Add but
// leaves Frame1 as it was.
void FrmGaidType::SetButtons(int mode)
{
    // A value outside 0 to 2 changes neither the model nor the buttons.
    if (mode < 0 || mode > 2) return;
    m_model->setMode(GaidTypeModel::Mode(mode));
    const bool browsing = mode == 2;
    for (ui::CommandButton* b : {Cmd_Edit, Cmd_Del, Cmd_Find, Cmd_First, Cmd_Pre, Cmd_Next, Cmd_Last})
        b->setEnabled(browsing);
    Cmd_Add->setEnabled(mode != 1);
    Cmd_Save->setEnabled(mode == 1);
    if (mode != 0) Frame1->setEnabled(mode == 1);
    // The caption doubles as the mode flag: exitOrUndo compares it with the translated exit text
    // to choose between undo and closing.
    Cmd_Exit->setCaption(langMsg(mode == 1 ? QStringLiteral("تراجع Esc") : QStringLiteral("خروج  Esc")));
    if (mode == 0) Lb_CurRec->setCaption(langMsg(QStringLiteral("فارغ")));
}

// The boxes are copied into the model first, because the model checks and stores its own fields,
// not the controls.
void FrmGaidType::save()
{
    m_model->aName = txtAName->text();
    m_model->eName = txtEName->text();
    // On either refusal the mode and the typed names stay as they are, and focus returns to the
    // Arabic name.
    switch (m_model->save()) {
    case GaidTypeModel::Save::NamesEmpty:
        message(QStringLiteral("ادخل  الاسم"), ui::vbInformation);
        focusName();
        return;
    case GaidTypeModel::Save::NameClash:
        message(QStringLiteral("الاسم موجود مسبقاً"), ui::vbCritical);
        focusName();
        return;
    case GaidTypeModel::Save::Saved:
        showModel();
        return;
    }
}

// No is the default answer, and any answer other than Yes leaves the record untouched.
void FrmGaidType::remove()
{
    if (ui::msgBox(langMsg(QStringLiteral("هل تريد حذف هذا النوع ؟")),
                   ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2 + common::MsgRtlFlags(m_ctx),
                   m_ctx.appTitle) != ui::vbYes)
        return;
    switch (m_model->remove()) {
    case GaidTypeModel::Delete::InUse:
        message(QStringLiteral("لا يمكن حذف نوع قيد مستخدم"), ui::vbExclamation);
        return;
    case GaidTypeModel::Delete::Deleted:
        showModel();
        return;
    // With no type left, the window goes straight into mode 1 to enter a new one.
    case GaidTypeModel::Delete::NowEmpty:
        // The deleted type's names stay in the boxes as the start of a new one.
        SetButtons(1);
        return;
    }
}

// The lookup lists GaidType rows with ID above 0, showing the current language's name column,
// which is the language code plus "Name", so "EName" for E.
void FrmGaidType::find()
{
    try {
        const QString lang = common::GetLanguage(m_ctx);
        const QString answer = tools::lookups::GetFrmBrowse(
            QStringLiteral("ID >0 "), platform::Params{}, QStringLiteral("GaidType"), QStringLiteral("ID"),
            lang + QStringLiteral("Name"), QStringLiteral("ID"), QStringLiteral("-"),
            langMsg(QStringLiteral("اسم الفئه")), -1, QString(), m_ctx.cnn);
        // A blank or non-numeric answer converts to 0 and changes nothing.
        const int64_t id = answer.trimmed().toLongLong();
        if (id != 0) {
            m_model->showId(id);
            showModel();
        }
    } catch (const platform::Error& e) {
        // Error 3021 is passed over without a message; any other failure is shown as a warning.
        if (e.number() == 3021) return;
        message(e.description(), ui::vbExclamation);
    }
}

// Any caption other than the translated exit text means an add or edit is open. Esc then cancels
// it in the model and shows the kept record again; otherwise the form unloads.
void FrmGaidType::exitOrUndo()
{
    if (Cmd_Exit->caption() != langMsg(QStringLiteral("خروج  Esc"))) {
        m_model->cancel();
        showModel();
        return;
    }
    unload();
}

// Each handled key is set to 0 even when its button is disabled, so the key never reaches the
// focused control. Esc and F7 fire without checking visibility; the others fire only when their
// button is visible.
void FrmGaidType::onKeyDown(int& keyCode, int /*shift*/)
{
    auto press = [&](ui::CommandButton* b, bool needVisible) {
        if (b->enabled() && (!needVisible || b->visible())) b->fireClick();
        keyCode = 0;
    };
    switch (keyCode) {
    case KeyEsc:
        press(Cmd_Exit, false);
        break;
    case KeyF2:
        press(Cmd_Add, true);
        break;
    case KeyF3:
        press(Cmd_Edit, true);
        break;
    case KeyF5:
        press(Cmd_Save, true);
        break;
    case KeyF7:
        press(Cmd_Find, false);
        break;
    case KeyF8:
        press(Cmd_Del, true);
        break;
    default:
        break;
    }
}

} // namespace tools::accounts
