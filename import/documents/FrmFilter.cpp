// FrmFilter: the period of the documents that the stock importer keeps.
#include "import/documents/FrmFilter.h"

#include "controls/dates/txtDate.h"
#include "import/import_module.h"
#include "platform/ui/controls.h"

namespace import::documents {

namespace ui = platform::ui;

// The dialog is laid out right to left in Arabic; for English, onLoad reverses the layout after
// the controls are placed.
FrmFilter::FrmFilter() : ui::Form(QStringLiteral("FrmFilter"))
{
    setBorderStyle(bsFixedDialog);
    setClientSize(4800, 2640);
    setCaption(QStringLiteral("تصفية البيانات"));
    setRightToLeft(true);

    Label1 = add<ui::Label>(QStringLiteral("Label1"));
    Label1->setCaption(QStringLiteral("تصفية الفواتير والسندات التي تواريخها خارج نطاق الفترة المحددة ."));
    Label1->setRightToLeft(true);
    Label1->setAlignment(1);
    Label1->setWordWrap(true);
    Label1->move(120, 120, 4560, 480);

    Frame1 = add<ui::Frame>(QStringLiteral("Frame1"));
    Frame1->setCaption(QStringLiteral("الفترة"));
    Frame1->setRightToLeft(true);
    Frame1->move(120, 720, 4560, 1200);
    // Using the frame as the container puts the labels and date boxes inside Frame1, with
    // positions measured from the frame.
    const ui::Container period(Frame1);
    const char* const captions[2] = {"من تاريخ :", "إلى تاريخ :"};
    // Two items of the Label2 array, 420 apart (at y 330 and 750), each level with the date box
    // next to it at 300 and 720.
    for (int i = 0; i < 2; ++i) {
        Label2[i] = addItem<ui::Label>(QStringLiteral("Label2"), i, period);
        Label2[i]->setCaption(QString::fromUtf8(captions[i]));
        Label2[i]->setRightToLeft(true);
        Label2[i]->setAlignment(1);
        Label2[i]->move(3000, 330 + i * 420, 1320, 255);
    }
    txtDate1 = dates::placeDateBox(*this, QStringLiteral("txtDate1"), 1440, 300, period);
    txtDate2 = dates::placeDateBox(*this, QStringLiteral("txtDate2"), 1440, 720, period);

    // Neither button answers Enter or Escape: only a click decides.
    CmdOK = add<ui::CommandButton>(QStringLiteral("CmdOK"));
    CmdOK->setCaption(QStringLiteral("موافق"));
    CmdOK->setRightToLeft(true);
    CmdOK->move(2520, 2100, 1320, 390);
    CmdCancel = add<ui::CommandButton>(QStringLiteral("CmdCancel"));
    CmdCancel->setCaption(QStringLiteral("إلغاء الأمر"));
    CmdCancel->setRightToLeft(true);
    CmdCancel->move(960, 2100, 1320, 390);

    CmdOK->onClick = [this] { CmdOK_Click(); };
    CmdCancel->onClick = [this] { CmdCancel_Click(); };
}

QString FrmFilter::fromValue() const
{
    return txtDate1->Value();
}

QString FrmFilter::toValue() const
{
    return txtDate2->Value();
}

// The font is applied first; only for English is the layout mirrored to left to right and the
// captions switched.
void FrmFilter::onLoad()
{
    SetFormFont(this);
    if (GetLanguage() == QLatin1String("E")) {
        MakeLTR(this);
        SetFormLang(this);
    }
}

void FrmFilter::onUnload()
{
    // Closed through the system: the same answer as Cancel.
    setTag({});
}

// OK hides the window without unloading it, so runDateFilter can still read both date boxes after
// showModal returns.
void FrmFilter::CmdOK_Click()
{
    setTag(QStringLiteral("OK"));
    hide();
}

void FrmFilter::CmdCancel_Click()
{
    // Cancel clears the tag, which is the same answer as closing through the system, so the caller
    // sees no "OK".
    setTag({});
    hide();
}

} // namespace import::documents
