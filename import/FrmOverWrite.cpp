// FrmOverWrite: the replace prompt.
#include "import/FrmOverWrite.h"

#include "import/import_module.h"

#include <QLabel>
#include <QPointer>

namespace import {

namespace ui = platform::ui;

namespace {
// Pixels kept free at each end of a description line.
constexpr int kInkRoom = 2;
} // namespace

FrmOverWrite::FrmOverWrite() : ui::Form(QStringLiteral("FrmOverWrite"))
{
    setBorderStyle(bsFixedDialog);
    setClientSize(6480, 2760);
    setCaption(QStringLiteral("استبدال"));
    setRightToLeft(true);

    // Two descriptions, each a heading over two right-aligned lines.
    const QString headings[2] = {QStringLiteral("إستبدال السجل :"), QStringLiteral("بالسجل الجديد :")};
    for (int i = 0; i < 2; ++i) {
        Label1[i] = addItem<ui::Label>(QStringLiteral("Label1"), i);
        Label1[i]->setCaption(headings[i]);
        Label1[i]->setRightToLeft(true);
        Label1[i]->setAlignment(1);
        Label1[i]->move(120, 120 + i * 1080, 6240, 255);
        auto* text = add<ui::Label>(i == 0 ? QStringLiteral("lblOld") : QStringLiteral("lblNew"));
        text->setRightToLeft(true);
        text->setAlignment(1);
        text->setWordWrap(true);
        // A line that starts with "ر" has ink a pixel past the end of its advance: a little room
        // at both ends keeps the first letter whole in Arabic and the mirrored English window alike.
        text->label()->setContentsMargins(kInkRoom, 0, kInkRoom, 0);
        text->move(360, 420 + i * 1080, 6000, 600);
        (i == 0 ? lblOld : lblNew) = text;
    }

    // One row under the descriptions, from the right in Arabic, taking the focus in this order.
    const QString names[5] = {QStringLiteral("CmdYes"), QStringLiteral("CmdNo"), QStringLiteral("CmdYesAll"),
                              QStringLiteral("CmdNoAll"), QStringLiteral("CmdCancel")};
    const QString captions[5] = {QStringLiteral("نعم"), QStringLiteral("لا"), QStringLiteral("نعم للكل"),
                                 QStringLiteral("لا للكل"), QStringLiteral("إلغاء الأمر")};
    ui::CommandButton* buttons[5];
    for (int i = 0; i < 5; ++i) {
        buttons[i] = add<ui::CommandButton>(names[i]);
        buttons[i]->setCaption(captions[i]);
        buttons[i]->setRightToLeft(true);
        buttons[i]->move(5160 - i * 1260, 2220, 1200, 390);
        const int digit = i + 1;
        buttons[i]->onClick = [this, digit] { answer(digit); };
    }
    CmdYes = buttons[0];
    CmdNo = buttons[1];
    CmdYesAll = buttons[2];
    CmdNoAll = buttons[3];
    CmdCancel = buttons[4];
    CmdNo->setDefault(true);
    CmdCancel->setCancel(true);
}

void FrmOverWrite::onLoad()
{
    // The locale font, and in English mirrored and translated; not centred.
    SetFormFont(this);
    if (GetLanguage() == QLatin1String("E")) {
        MakeLTR(this);
        SetFormLang(this);
    }
}

void FrmOverWrite::onActivate()
{
    // Each prompt opens on the safe answer: Enter keeps the existing record.
    CmdNo->setFocus();
}

void FrmOverWrite::onUnload()
{
    // Closed through the system: no answer.
    setTag({});
}

void FrmOverWrite::answer(int digit)
{
    setTag(QString::number(digit));
    hide();
}

namespace {
QPointer<FrmOverWrite>& kept()
{
    static QPointer<FrmOverWrite> window;
    return window;
}
} // namespace

FrmOverWrite& overWriteWindow()
{
    if (!kept()) kept() = new FrmOverWrite;
    return *kept();
}

FrmOverWrite* keptOverWriteWindow()
{
    return kept().data();
}

void unloadOverWriteWindow()
{
    delete kept().data();
    kept() = nullptr;
}

} // namespace import
