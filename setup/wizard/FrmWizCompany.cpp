// The company page of the wizard.
#include "setup/wizard/FrmWizCompany.h"

#include "common/data_helpers.h"
#include "common/language.h"
#include "common/system_services.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "setup/setup_context.h"
#include "setup/wizard/wizard_state.h"

#include <QTemporaryFile>

namespace setup {

using namespace platform::ui;

namespace {
// SettingSection and HideLogoKey name the settings entry at context().iniPath that records whether
// the logo is hidden; pageLoad reads it with "0" as default and saveBeforeFinish writes "1" or
// "0".
const QString SettingSection = QStringLiteral("Setting");
const QString HideLogoKey = QStringLiteral("HideLogo");
} // namespace

PictureChooser& pictureChooser()
{
    // The default chooser turns "text|pattern;pattern" pairs into Qt's "text (pattern pattern)"
    // form joined by ";;": "Bitmaps|*.bmp|GIF Image|*.gif" becomes "Bitmaps (*.bmp);;GIF Image
    // (*.gif)". A trailing text with no pattern after it is dropped by the i + 1 bound.
    static PictureChooser chooser = [](const QString& filter, const QString& folder) {
        QString qtFilter;
        const QStringList parts = filter.split(QLatin1Char('|'));
        for (int i = 0; i + 1 < parts.size(); i += 2) {
            if (!qtFilter.isEmpty()) qtFilter += QStringLiteral(";;");
            qtFilter += parts[i] + QStringLiteral(" (") +
                        QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
        }
        return common::chooseFileToOpen(nullptr, folder, qtFilter);
    };
    // A function-local static, so a test that assigns through the returned reference replaces the
    // chooser for every later call.
    return chooser;
}

QString FrmWizCompany::pictureFilter()
{
    return QStringLiteral(
        "All picture Files|*.bmp;*.gif;*.jpg|Bitmaps|*.bmp|GIF Image|*.gif|MPEG Images|*.JPG");
}

FrmWizCompany::FrmWizCompany(QWidget* parent)
    : WizardPage(QStringLiteral("FrmWizCompany"), Buttons{true, false, true, true}, parent)
{
    // Five captions but four text boxes: the loop places a label for each, and on the fifth, the
    // calendar's, it stops before making a box because the combo box is made separately below.
    const QStringList labels{QStringLiteral("اسم المنشأة :"), QStringLiteral("العنوان :"),
                             QStringLiteral("الهاتف :"), QStringLiteral("فاكس :"),
                             QStringLiteral("نوع التقويم :")};
    TextBox** boxes[4] = {&txtName, &txtAddress, &txtPhone, &txtFax};
    const char* names[4] = {"txtName", "txtAddress", "txtPhone", "txtFax"};
    const int limits[4] = {45, 45, 15, 15};
    // Labels sit at the page's right edge for right-to-left reading; each box ends 60 units left
    // of its label, and each row lies 345 below the previous one.
    const double labelLeft = PageWidth - 120 - 1500, boxRight = labelLeft - 60;
    for (int i = 0; i < 5; ++i) {
        auto* l = add<Label>(QStringLiteral("Label%1").arg(10 + i));
        l->move(labelLeft, BodyTop + 60 + i * 345, 1500, 300);
        l->setCaption(labels[i]);
        l->setRightToLeft(true);
        l->setAlignment(1);
        // Breaking here keeps boxes, names and limits indexed only from 0 to 3, matching their
        // four entries.
        if (i == 4) break;
        *boxes[i] = add<TextBox>(QString::fromLatin1(names[i]));
        // Name and address get the wide box; phone and fax get the narrow one.
        const double width = i < 2 ? 3300 : 1800;
        (*boxes[i])->move(boxRight - width, BodyTop + 30 + i * 345, width, 315);
        (*boxes[i])->setRightToLeft(true);
        (*boxes[i])->setMaxLength(limits[i]);
    }
    CboCalendar = add<ComboBox>(QStringLiteral("CboCalendar"));
    CboCalendar->move(boxRight - 1800, BodyTop + 30 + 4 * 345, 1800, 315);
    CboCalendar->setRightToLeft(true);
    ChkChangeDate = add<CheckBox>(QStringLiteral("ChkChangeDate"));
    // The automatic-change check box takes a sixth row under the calendar and has no label of its
    // own.
    ChkChangeDate->move(boxRight - 1800, BodyTop + 30 + 5 * 345, 1800 + 1560, 315);
    ChkChangeDate->setCaption(QStringLiteral("تحويل تلقائي للتاريخ"));
    ChkChangeDate->setRightToLeft(true);

    Image1 = add<Image>(QStringLiteral("Image1"));
    Image1->move(120, BodyTop + 30, 1800, 900);
    Image1->setStretch(true);
    ChkHideLogo = add<CheckBox>(QStringLiteral("ChkHideLogo"));
    ChkHideLogo->move(120, BodyTop + 960, 1800, 285);
    ChkHideLogo->setCaption(QStringLiteral("إخفاء"));
    ChkHideLogo->setRightToLeft(true);
    CmdLoadLogo = add<CommandButton>(QStringLiteral("CmdLoadLogo"));
    CmdLoadLogo->move(120, BodyTop + 1290, 700, 345);
    CmdLoadLogo->setCaption(QStringLiteral("تحميل..."));
    CmdLoadLogo->onClick = [this] { loadLogo(); };
    CmdSaveLogo = add<CommandButton>(QStringLiteral("CmdSaveLogo"));
    CmdSaveLogo->move(850, BodyTop + 1290, 700, 345);
    CmdSaveLogo->setCaption(QStringLiteral("حفظ"));
    CmdSaveLogo->onClick = [this] { saveLogoClick(); };
    CmdDelLogo = add<CommandButton>(QStringLiteral("CmdDelLogo"));
    CmdDelLogo->move(1580, BodyTop + 1290, 700, 345);
    CmdDelLogo->setCaption(QStringLiteral("حذف"));
    CmdDelLogo->onClick = [this] { deleteLogo(); };
    Label6 = add<Label>(QStringLiteral("Label6"));
    Label6->move(120, BodyTop + 1695, 3495, 1200);
    Label6->setRightToLeft(true);
    Label6->setAlignment(1);
    Label6->setWordWrap(true);
}

FrmWizCompany::~FrmWizCompany() = default;

bool FrmWizCompany::hasPicture() const
{
    return !Image1->picture().isNull();
}

void FrmWizCompany::pageLoad()
{
    // Every field is reset before reading, so with no SysInfo row the page shows empty boxes, the
    // first calendar entry and cleared check boxes.
    CboCalendar->clear();
    CboCalendar->addItem(lang(QStringLiteral("ميلادي")));
    CboCalendar->addItem(lang(QStringLiteral("هجري")));
    CboCalendar->setListIndex(0);
    for (TextBox* b : {txtName, txtAddress, txtPhone, txtFax})
        b->setText(QString());
    ChkChangeDate->setValue(0);
    Image1->setPicture(QPixmap());
    try {
        platform::Statement st(WizardConnection(),
                               QStringLiteral("SELECT Name, Address, Phone, Fax, CalndrType, "
                                              "CalndrAutoChange FROM SysInfo LIMIT 1"));
        // Only the first SysInfo row is read; when there is none the defaults set above stay.
        if (st.step()) {
            TextBox* boxes[4] = {txtName, txtAddress, txtPhone, txtFax};
            for (int i = 0; i < 4; ++i)
                if (!st.column(i).isNull()) boxes[i]->setText(st.column(i).toString());
            const int calendar = int(st.column(4).toLong());
            // A stored calendar value outside the list keeps the first entry.
            if (calendar >= 0 && calendar < CboCalendar->listCount()) CboCalendar->setListIndex(calendar);
            ChkChangeDate->setValue(st.column(5).toBool() ? 1 : 0);
        }
        // The logo is read from Logo1 first; only when that gives no picture is LogoTMP tried,
        // which is where saveBeforeFinish keeps a hidden logo.
        QString mode = QStringLiteral("READ");
        common::LogoPicture(context(), mode, Image1, QString(), QStringLiteral("Logo1"));
        if (!hasPicture()) {
            mode = QStringLiteral("READ");
            common::LogoPicture(context(), mode, Image1, QString(), QStringLiteral("LogoTMP"));
        }
        // Any nonzero integer in the setting checks ChkHideLogo; a missing entry reads as "0".
        ChkHideLogo->setValue(platform::SettingsStore(context().iniPath)
                                          .value(SettingSection, HideLogoKey, QStringLiteral("0"))
                                          .toInt() != 0
                                  ? 1
                                  : 0);
        const QString twoBreaks = QStringLiteral("\r\n\r\n");
        Label6->setCaption(lang(QStringLiteral("- ينصح بإدراج شعار بمقاس 6×4 .")) + twoBreaks +
                           lang(QStringLiteral("- يطبع الشعار دائماً في أعلى كل صفحه.")) + twoBreaks +
                           lang(QStringLiteral("- يمكن إخفاء الشعار (عدم طباعته موقتا).")));
    } catch (const platform::Error& e) {
        // An error numbered 3021 is passed over without a message; any other shows its
        // description.
        if (e.number() != 3021) box(e.description(), vbExclamation + rtlFlags());
    }
}

void FrmWizCompany::loadLogo()
{
    try {
        // The chooser starts in the application folder; an empty answer, as on cancel, leaves the
        // current picture.
        const QString file = pictureChooser()(pictureFilter(), context().appPath);
        if (file.isEmpty()) return;
        QPixmap picture(file);
        // A file that does not load as a picture leaves Image1 as it was.
        if (!picture.isNull()) Image1->setPicture(picture);
    } catch (const platform::Error&) {
    }
}

// Writes the picture to a private temporary bitmap and stores it in `column` of Logo: the product
// folder may be read-only, and a fixed name there would be shared by every user.
void FrmWizCompany::storeLogo(const QString& column)
{
    // With no picture nothing is written, so storing never clears a logo already saved.
    if (!hasPicture()) return;
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/logo-XXXXXX.bmp"));
    // A failed open or save returns without storing; the temporary file is removed when `file`
    // leaves scope, after LogoPicture has been given its name.
    if (!file.open() || !Image1->picture().save(&file, "BMP")) return;
    // Closing flushes the bitmap to disk before LogoPicture reads it by file name.
    file.close();
    QString mode = QStringLiteral("SAVE");
    common::LogoPicture(context(), mode, Image1, file.fileName(), column);
}

void FrmWizCompany::saveLogoClick()
{
    storeLogo(QStringLiteral("Logo1"));
}

void FrmWizCompany::deleteLogo()
{
    // No is the default button, so pressing Enter keeps the logo.
    if (box(lang(QStringLiteral("هل تريد بالتأكيد حذف الشعار نهائياً؟")),
            vbYesNo + vbQuestion + vbDefaultButton2 + rtlFlags()) != vbYes)
        return;
    Image1->setPicture(QPixmap());
    // Both columns are deleted so that pageLoad's fallback to LogoTMP cannot bring the logo back.
    for (const char* column : {"Logo1", "LogoTMP"}) {
        QString mode = QStringLiteral("DEL");
        common::LogoPicture(context(), mode, Image1, QString(), QString::fromLatin1(column));
    }
}

bool FrmWizCompany::saveBeforeFinish()
{
    // Every step runs even when an earlier one failed, but a company whose fields or logo were not
    // saved is not kept as finished: the first failure is shown and the page stays open.
    QString failure;
    auto note = [&failure](const platform::Error& e) {
        if (failure.isEmpty()) failure = QString::number(e.number()) + QLatin1Char('\n') + e.description();
    };
    try {
        platform::Connection& cnn = *WizardConnection();
        // CalndrAutoChange is stored as -1 when checked and 0 otherwise; a combo with no
        // selection, index -1, is stored as calendar 0.
        const platform::Params values{txtName->text(),
                                      txtAddress->text(),
                                      txtPhone->text(),
                                      txtFax->text(),
                                      int64_t(std::max(0, CboCalendar->listIndex())),
                                      int64_t(ChkChangeDate->value() == 1 ? -1 : 0)};
        // Only one SysInfo row is kept: the first row is updated by its rowid, and a row is
        // inserted only when the table has none.
        const platform::Variant row = cnn.scalar(QStringLiteral("SELECT rowid FROM SysInfo LIMIT 1"));
        if (row.isNull() || row.isEmpty()) {
            cnn.execute(QStringLiteral("INSERT INTO SysInfo (Name, Address, Phone, Fax, CalndrType, "
                                       "CalndrAutoChange) VALUES (?, ?, ?, ?, ?, ?)"),
                        values);
        } else {
            platform::Params p = values;
            // The rowid goes in as the seventh parameter, for the WHERE clause.
            p << row;
            cnn.execute(QStringLiteral("UPDATE SysInfo SET Name = ?, Address = ?, Phone = ?, Fax = ?, "
                                       "CalndrType = ?, CalndrAutoChange = ? WHERE rowid = ?"),
                        p);
        }
    } catch (const platform::Error& e) {
        note(e);
    }
    try {
        // The picture is first stored in Logo1; the next step then moves it to LogoTMP when the
        // logo is to be hidden.
        saveLogoClick();
    } catch (const platform::Error& e) {
        note(e);
    }
    try {
        // Hiding with a picture moves the logo to LogoTMP and deletes Logo1, so the hidden logo is
        // kept but not in Logo1; otherwise the logo goes to Logo1.
        if (ChkHideLogo->value() == 1 && hasPicture()) {
            storeLogo(QStringLiteral("LogoTMP"));
            QString mode = QStringLiteral("DEL");
            common::LogoPicture(context(), mode, Image1, QString(), QStringLiteral("Logo1"));
        } else {
            storeLogo(QStringLiteral("Logo1"));
        }
    } catch (const platform::Error& e) {
        note(e);
    }
    try {
        // A failure to write the hide setting is not recorded as a failure and does not keep the
        // page open.
        platform::SettingsStore(context().iniPath)
            .setValue(SettingSection, HideLogoKey,
                      ChkHideLogo->value() == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const platform::Error&) {
    }
    // Only the first failure noted, with its number and description, is shown.
    if (!failure.isEmpty()) {
        box(failure, vbExclamation + rtlFlags());
        return false;
    }
    return true;
}

FrmWizCompany& wizCompanyPage()
{
    // QPointer becomes null once the page is destroyed, letting keptPage make a new one.
    static QPointer<FrmWizCompany> page;
    return keptPage(page);
}

} // namespace setup
