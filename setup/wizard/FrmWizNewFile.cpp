// The new-file page of the wizard.
#include "setup/wizard/FrmWizNewFile.h"

#include "controls/dates/txtDate.h"
#include "platform/ui/message_box.h"
#include "setup/wizard/wizard_state.h"

#include <QDate>

namespace setup {

using namespace platform::ui;

FrmWizNewFile::FrmWizNewFile(QWidget* parent)
    : WizardPage(QStringLiteral("FrmWizNewFile"), Buttons{true, true, false, false}, parent)
{
    Label3 = add<Label>(QStringLiteral("Label3"));
    Label3->move(240, BodyTop + 60, PageWidth - 480, 315);
    Label3->setCaption(QStringLiteral("أدخل اسم ملف المنشأه الجديده وحدد تاريخ بداية ونهاية السنه المالية"));

    // Labels sit at the right edge; boxes end 120 units left of their labels.
    const double labelLeft = PageWidth - 240 - 2160, labelWidth = 2160, boxRight = labelLeft - 120;
    Label1 = add<Label>(QStringLiteral("Label1"));
    Label1->move(labelLeft, BodyTop + 780, labelWidth, 285);
    Label1->setCaption(QStringLiteral("اسم الملف :"));
    TxtFile = add<TextBox>(QStringLiteral("TxtFile"));
    TxtFile->move(boxRight - 3000, BodyTop + 750, 3000, 315);
    TxtFile->setMaxLength(NameLength);

    Label4 = add<Label>(QStringLiteral("Label4"));
    Label4->move(labelLeft, BodyTop + 1380, labelWidth, 285);
    Label4->setCaption(QStringLiteral("بداية السنة المالية :"));
    Label5 = add<Label>(QStringLiteral("Label5"));
    Label5->move(labelLeft, BodyTop + 1860, labelWidth, 285);
    Label5->setCaption(QStringLiteral("نهاية السنة المالية :"));
    for (Control* c :
         {static_cast<Control*>(Label3), static_cast<Control*>(Label1), static_cast<Control*>(Label4),
          static_cast<Control*>(Label5), static_cast<Control*>(TxtFile)}) {
        c->setRightToLeft(true);
        c->setAlignment(1);
    }
    // The date boxes line up with the name box's reading edge.
    const double dateLeft = boxRight - dates::txtDate::FrameWidthTwips;
    txtStart = dates::placeDateBox(*this, QStringLiteral("txtStart"), dateLeft, BodyTop + 1350);
    txtEnd = dates::placeDateBox(*this, QStringLiteral("txtEnd"), dateLeft, BodyTop + 1830);

    // Selecting the whole name on focus lets typing replace it at once.
    TxtFile->onGotFocus = [this] {
        TxtFile->setSelStart(0);
        TxtFile->setSelLength(int(TxtFile->text().size()));
    };
    // Only a change of the end date triggers the order check; a start date moved past the end is
    // only caught by nextStep.
    connect(txtEnd, &dates::txtDate::Change, this, [this] { endChanged(); });
}

FrmWizNewFile::~FrmWizNewFile() = default;

QString FrmWizNewFile::fileName() const
{
    return TxtFile->text();
}
QString FrmWizNewFile::startValue() const
{
    return txtStart->Value();
}
QString FrmWizNewFile::endValue() const
{
    return txtEnd->Value();
}

void FrmWizNewFile::pageLoad()
{
    // A page loaded again starts from its defaults: the name box empty, the current calendar year.
    TxtFile->setText(QString());
    // Padding to four digits keeps the "yyyy/mm/dd" texts comparable as strings.
    const QString year = QString::number(QDate::currentDate().year()).rightJustified(4, QLatin1Char('0'));
    txtStart->setDateValue(year + QStringLiteral("/01/01"));
    txtEnd->setDateValue(year + QStringLiteral("/12/31"));
    // An empty tag means the page was not confirmed; nextStep sets "OK" and previousStep clears it
    // again.
    setTag(QString());
}

void FrmWizNewFile::exchangeDates()
{
    // Both values are read before either box is written, so the swap loses neither date.
    const QString start = txtStart->Value();
    const QString end = txtEnd->Value();
    txtEnd->setDateValue(start);
    txtStart->setDateValue(end);
}

void FrmWizNewFile::endChanged()
{
    // Compared as texts: "yyyy/mm/dd" sorts as the dates do, and an empty end sorts first.
    if (QString::compare(txtStart->Value(), txtEnd->Value(), Qt::CaseSensitive) > 0) exchangeDates();
}

void FrmWizNewFile::previousStep()
{
    // Going back clears the tag, so the caller sees no confirmed file.
    setTag(QString());
    hide();
}

void FrmWizNewFile::nextStep()
{
    const int style = vbOKOnly + vbInformation + rtlFlags();
    // A name of spaces alone counts as empty.
    if (TxtFile->text().trimmed().isEmpty()) {
        box(lang(QStringLiteral("أدخل اسم الملف")), style);
        TxtFile->setFocus();
        return;
    }
    if (txtStart->Value().isEmpty()) {
        box(lang(QStringLiteral("حدد تاريخ بداية السنة المالية")), style);
        txtStart->setFocus();
        return;
    }
    if (txtEnd->Value().isEmpty()) {
        box(lang(QStringLiteral("حدد تاريخ نهاية السنة المالية")), style);
        txtEnd->setFocus();
        return;
    }
    // Reversed dates are swapped rather than rejected: a start of "yyyy/12/31" and an end of
    // "yyyy/01/01" leave as start "yyyy/01/01" and end "yyyy/12/31".
    if (QString::compare(txtStart->Value(), txtEnd->Value(), Qt::CaseSensitive) > 0) exchangeDates();
    setTag(QStringLiteral("OK"));
    hide();
}

FrmWizNewFile& newFilePage()
{
    // Made on first use; once used and unloaded, made afresh (see keptPage).
    static QPointer<FrmWizNewFile> page;
    return keptPage(page);
}

} // namespace setup
