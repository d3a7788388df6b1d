// frmReplaceFile's layout and buttons.
#include "mend/frm_replace_file.h"

namespace mend {

using namespace platform::ui;

frmReplaceFile::frmReplaceFile() : Form(QStringLiteral("frmReplaceFile"))
{
    setBorderStyle(bsFixedDialog);
    setClientSize(4785, 3195);
    setCaption(QStringLiteral("نسخ ملفات الأرشيف"));
    setRightToLeft(true);
    setLayoutDirection(Qt::RightToLeft);

    // The buttons come first in the tab order, CmdOK leading.
    CmdOK = add<CommandButton>(QStringLiteral("CmdOK"));
    CmdOK->move(3330, 1395, 1215, 375);
    CmdOK->setCaption(QStringLiteral("إستبدال"));
    CmdCopy = add<CommandButton>(QStringLiteral("CmdCopy"));
    CmdCopy->move(3330, 1935, 1215, 375);
    CmdCopy->setCaption(QStringLiteral("نسخ باسم :"));
    Text1 = add<TextBox>(QStringLiteral("Text1"));
    Text1->move(555, 1942, 2670, 360);
    Text1->setRightToLeft(true);
    CmdIgnore = add<CommandButton>(QStringLiteral("CmdIgnore"));
    CmdIgnore->move(3330, 2475, 1215, 375);
    CmdIgnore->setCaption(QStringLiteral("تجاهل"));

    Label1_0 = addItem<Label>(QStringLiteral("Label1"), 0);
    Label1_0->move(270, 150, 4275, 375);
    Label1_0->setCaption(QStringLiteral("الملف موجود مسبقا ."));
    Label1_1 = addItem<Label>(QStringLiteral("Label1"), 1);
    Label1_1->move(270, 570, 4275, 300);
    Label1_1->setCaption(QStringLiteral("اسم الملف :"));
    Label2 = add<Label>(QStringLiteral("Label2"));
    Label2->move(240, 915, 4305, 300);
    Label2->setCaption(QStringLiteral("Label2"));
    Label2->setElideMiddle(true); // one line: a long name loses its middle, not its end (the tip shows it whole)
    for (Label* l : {Label1_0, Label1_1, Label2}) {
        l->setRightToLeft(true);
        l->setAlignment(1); // right-justified
    }
    // A file name reads left to right, its extension at its end, also when its name is Arabic.
    Label2->setLeftToRightText(true);

    CmdOK->onClick = [this] {
        setTag(QStringLiteral("1"));
        hide();
    };
    CmdCopy->onClick = [this] {
        setTag(QStringLiteral("2"));
        hide();
    };
    CmdIgnore->onClick = [this] {
        setTag(QStringLiteral("3"));
        hide();
    };
}

} // namespace mend
