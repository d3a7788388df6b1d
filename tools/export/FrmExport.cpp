// FrmExport: the export of branch data as six rowset XML files.
#include "tools/export/FrmExport.h"

#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "common/system_services.h"
#include "controls/dates/HijriCalendar.h"
#include "controls/dates/txtDate.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "tools/export/rowset_xml.h"
#include "tools/tools_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tools {

using namespace platform::ui;

namespace {

const QString SettingSection = QStringLiteral("Setting");
const QString ExportPathKey = QStringLiteral("ExportPath");
const QString Ext = QStringLiteral(".EXP");

// The kinds in the order they are written.
constexpr int KindOrder[6] = {0, 3, 4, 5, 1, 2};

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

} // namespace

// Builds the controls at their design sizes and wires the three buttons; nothing is read from the
// company file until onLoad runs.
FrmExport::FrmExport(common::LibraryContext& ctx, QWidget* parent)
    : Form(QStringLiteral("FrmExport"), parent), m_ctx(ctx)
{
    setClientSize(6405, 2280);
    setCaption(QStringLiteral("تصدير البيانات"));
    setRightToLeft(true);

    Frame2 = add<Frame>(QStringLiteral("Frame2"));
    Frame2->move(120, 60, 6165, 645);
    Frame2->setCaption(QStringLiteral("تصدير الى :"));
    Frame2->setRightToLeft(true);
    const Container f2(Frame2);
    Label2 = add<Label>(QStringLiteral("Label2"), f2);
    Label2->move(5280, 270, 765, 285);
    Label2->setCaption(QStringLiteral("المجلد :"));
    Label2->setRightToLeft(true);
    Label2->setAlignment(1);
    txtExportPath = add<TextBox>(QStringLiteral("txtExportPath"), f2);
    txtExportPath->move(600, 240, 4620, 315);
    txtExportPath->setRightToLeft(false); // paths read left to right
    CmdSaveWave = add<CommandButton>(QStringLiteral("CmdSaveWave"), f2);
    CmdSaveWave->move(120, 240, 420, 315);
    CmdSaveWave->setCaption(QStringLiteral(".."));

    Frame1 = add<Frame>(QStringLiteral("Frame1"));
    Frame1->move(120, 780, 6165, 900);
    Frame1->setCaption(QStringLiteral("الفترة :"));
    Frame1->setRightToLeft(true);
    const Container f1(Frame1);
    // Only items 0, 1 and 8 of Label1 are created, so the other slots keep their null initial
    // value.
    for (int i : {0, 1}) {
        Label1[i] = addItem<Label>(QStringLiteral("Label1"), i, f1);
        Label1[i]->move(i == 0 ? 4920 : 1980, 300, 1125, 285);
        Label1[i]->setCaption(i == 0 ? QStringLiteral("من تاريخ :") : QStringLiteral("إلى تاريخ :"));
        Label1[i]->setRightToLeft(true);
        Label1[i]->setAlignment(1);
    }
    txtDate1 = dates::placeDateBox(*this, QStringLiteral("txtDate1"), 3180, 270, f1);
    txtDate2 = dates::placeDateBox(*this, QStringLiteral("txtDate2"), 240, 270, f1);

    Label1[8] = addItem<Label>(QStringLiteral("Label1"), 8);
    Label1[8]->move(5280, 1830, 885, 285);
    Label1[8]->setCaption(QStringLiteral("الفرع :"));
    Label1[8]->setRightToLeft(true);
    Label1[8]->setAlignment(1);
    CboBranch = add<ComboBox>(QStringLiteral("CboBranch"));
    CboBranch->move(2640, 1800, 2580, 315);
    CboBranch->setRightToLeft(true);

    cmdOK = add<CommandButton>(QStringLiteral("cmdOK"));
    cmdOK->move(1380, 1770, 1140, 405);
    cmdOK->setCaption(QStringLiteral("موافق"));
    cmdCancel = add<CommandButton>(QStringLiteral("cmdCancel"));
    cmdCancel->move(120, 1770, 1140, 405);
    cmdCancel->setCaption(QStringLiteral("إلغاء الأمر"));
    cmdCancel->setCancel(true);

    CmdSaveWave->onClick = [this] { saveWaveClick(); };
    cmdOK->onClick = [this] { okClick(); };
    // Cancel unloads the window without writing anything or touching the ini file.
    cmdCancel->onClick = [this] { unload(); };
}

FrmExport::~FrmExport() = default;

QString FrmExport::msg(const QString& text) const
{
    // A lookup that raises platform::Error falls back to the Arabic text itself, so a missing
    // translation still shows a sentence.
    try {
        return common::GetLangMsg(m_ctx, text);
    } catch (const platform::Error&) {
        return text;
    }
}

// The value MsgRtlFlags gives, added to the style of every msgBox this window shows.
int FrmExport::rtl() const
{
    return int(common::MsgRtlFlags(m_ctx));
}

// Kinds index both this table and the table list in ExportTable, so kind k is table k written
// under name k; for example kind 3, Category, becomes A00002. The kind must be 0 to 5.
QString FrmExport::fileOfKind(int kind)
{
    static const char* const names[6] = {"A00001", "A00005", "A00006", "A00002", "A00003", "A00004"};
    return QString::fromLatin1(names[kind]);
}

void FrmExport::onLoad()
{
    // The box is empty when the ini file has no ExportPath entry yet.
    txtExportPath->setText(
        platform::SettingsStore(m_ctx.iniPath).value(SettingSection, ExportPathKey, QString()));

    QString none;
    const QString autoChange =
        common::GetFieldValue(m_ctx, QStringLiteral("SysInfo"), QStringLiteral("CalndrAutoChange"), none);
    const auto calendar = int16_t(common::ValNum(
        common::GetFieldValue(m_ctx, QStringLiteral("SysInfo"), QStringLiteral("CalndrType"), none)));
    // Auto change counts as on unless the stored value is empty, "0", or "False" in any letter
    // case.
    const bool autoOn = !autoChange.isEmpty() && autoChange != QLatin1String("0") &&
                        autoChange.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
    QString today;
    {
        // Today in the company's calendar; the thread's calendar setting is left as it was.
        const dates::CalendarSettingGuard guard;
        // A calendar type of 1 is passed on as 1, and every other stored value as 0; the date
        // boxes below get the same choice.
        today = dates::TodayIn(calendar == 1 ? 1 : 0);
    }
    for (dates::txtDate* box : {txtDate1, txtDate2}) {
        box->setCalendarType(calendar == 1 ? 1 : 0);
        box->setAutoChange(autoOn);
    }
    txtDate1->setDateValue(today);
    txtDate2->setDateValue(today);

    common::FillCombo(m_ctx, CboBranch, QStringLiteral("Branch"),
                      common::GetLanguage(m_ctx) + QStringLiteral("Name"), QStringLiteral("ID"), 0);
    // This extra entry carries item data 0, which buildExportFilter reads as every branch. The
    // list then starts on its first entry.
    CboBranch->addItem(msg(QStringLiteral("_الكل_")));
    CboBranch->setItemData(CboBranch->newIndex(), 0);
    CboBranch->setListIndex(0);
    // In English the window is mirrored and its captions translated, as the other tools windows are.
    common::SetUpForm(m_ctx, this);
}

void FrmExport::saveWaveClick()
{
    const QString chosen =
        common::BrowseFolders(txtExportPath, msg(QStringLiteral("موقع الإرشيف")), this, folderChooser());
    // An answer of zero or one characters is ignored, and the box and the ini file stay as they
    // were.
    if (chosen.size() <= 1) return;
    // The export always goes into a folder named Export under the chosen one: "D:/backup" gives
    // "D:/backup/Export". PrepareExportFolder offers to create it, and the ini file keeps it for
    // the next onLoad.
    const QString path = withSlash(chosen) + QStringLiteral("Export");
    txtExportPath->setText(path);
    platform::SettingsStore(m_ctx.iniPath).setValue(SettingSection, ExportPathKey, path);
    QGuiApplication::restoreOverrideCursor();
}

void FrmExport::buildExportFilter()
{
    // The filter and parameters are cleared first, so a second click on OK does not keep values
    // from the first.
    ExportParams.clear();
    const int32_t branch = common::GetComboID(CboBranch);
    // Branch 3 with both dates filled gives "BranchID  = ? AND (fDate >= ?) AND (fDate <= ?)" with
    // parameters 3, the first date and the second date. The all-branches entry gives "BranchID  <>
    // 0" and no branch parameter. The placeholders and ExportParams must stay in the same order.
    if (branch == 0) {
        ExportFilter = QStringLiteral("BranchID  <> 0");
    } else {
        ExportFilter = QStringLiteral("BranchID  = ?");
        ExportParams.append(int64_t(branch));
    }
    // An empty date box leaves that side of the period open.
    if (!txtDate1->Value().isEmpty()) {
        ExportFilter += QStringLiteral(" AND (fDate >= ?)");
        ExportParams.append(txtDate1->Value());
    }
    if (!txtDate2->Value().isEmpty()) {
        ExportFilter += QStringLiteral(" AND (fDate <= ?)");
        ExportParams.append(txtDate2->Value());
    }
}

bool FrmExport::PrepareExportFolder()
{
    QString P = txtExportPath->text();
    const QFileInfo info(P);
    if (info.isDir()) {
        // Only what an earlier, interrupted export may have left: its temporary files. The six
        // files themselves are replaced when the new ones are complete; nothing else is touched.
        QDir dir(P);
        // The pattern matches the names okClick gives its temporary files. QDir::Hidden is
        // included because those names begin with a dot.
        for (const QString& f : dir.entryList({QStringLiteral(".A0000?.EXP.*")}, QDir::Files | QDir::Hidden))
            dir.remove(f);
        return true;
    }
    // A missing folder is created only after Yes. No ends the export before anything is written.
    if (msgBox(P + QLatin1Char('\n') + msg(QStringLiteral("المجلد غير موجود ! هل تريد إنشاؤه ؟")),
               vbYesNo + vbQuestion + rtl()) != vbYes)
        return false;
    common::CreateDir(P);
    // The result is whether the folder exists after CreateDir, whatever CreateDir itself did.
    return QFileInfo(txtExportPath->text()).isDir();
}

void FrmExport::cannotWrite(int number, const QString& path, int error, const QString& qtWords) const
{
    // The system's reason as the failing call left it in errno; Qt's words only when there is none.
    const QString reason = error ? QString::fromLocal8Bit(std::strerror(error)) : qtWords;
    // The number travels with the error: 75 or 61 tells okClick that the description is already a
    // complete sentence.
    throw platform::Error(number,
                          msg(QStringLiteral("تعذرت الكتابة في الملف :")) + u' ' + path +
                              (reason.isEmpty() ? QString() : u'\n' + reason),
                          QStringLiteral("ExportData"));
}

void FrmExport::ExportTable(int kind, const QString& target)
{
    // Indexed by kind, in the same order as the names in fileOfKind.
    static const char* const tables[6] = {"Branch",   "JobOrder", "SInvSData",
                                          "Category", "Customer", "Provider"};
    const QString table = QString::fromLatin1(tables[kind]);
    QString sql;
    platform::Params params;
    // Only job orders and sales-invoice lines are limited to the branch and period. The other four
    // kinds write their whole table and bind no parameters.
    if (kind == 1) {
        sql = QStringLiteral("Select * From JobOrder WHERE ") + ExportFilter;
        params = ExportParams;
    } else if (kind == 2) {
        QString filter = ExportFilter;
        // "BranchID  = ?" becomes "SaleInvoice.BranchID  = ?" and "(fDate >= ?)" becomes
        // "(SaleInvoice.fDate >= ?)". Each line is therefore chosen by its invoice's branch and
        // date, and the parameters keep their order.
        filter.replace(QStringLiteral("BranchID "), QStringLiteral("SaleInvoice.BranchID "));
        filter.replace(QStringLiteral("(fDate "), QStringLiteral("(SaleInvoice.fDate "));
        sql = QStringLiteral("SELECT SInvSData.* FROM SaleInvoice INNER JOIN SInvSData ON SaleInvoice.ID = "
                             "SInvSData.InvoiceID WHERE ") +
              filter;
        params = ExportParams;
    } else {
        sql = QStringLiteral("SELECT * FROM ") + table;
    }
    platform::Connection& cnn = common::requireConnection(m_ctx, QStringLiteral("ExportData"));
    platform::Statement st = cnn.prepare(sql);
    st.bindAll(params);
    // Every column is marked as coming from this kind's table under its own name. For kind 2 that
    // table is SInvSData, the only table whose columns are selected.
    QList<exportxml::RowsetColumn> columns = exportxml::columnsOf(st);
    for (exportxml::RowsetColumn& c : columns) {
        c.baseTable = table;
        c.baseColumn = c.name;
    }
    // The user knows the file by the name it gets once the export is whole.
    const QString shown = QFileInfo(target).absolutePath() + QLatin1Char('/') + fileOfKind(kind) + Ext;
    QFile out(target);
    // errno is cleared just before each check, so the value cannotWrite reports belongs to this
    // open or flush and not to an earlier call.
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        cannotWrite(75, shown, errno, out.errorString());
    // This call may raise UnwritableCharacter or platform::Error; the partly written file is left
    // for okClick to delete.
    exportxml::writeRowsetXml(out, st, columns);
    errno = 0;
    if (!out.flush() || out.error() != QFileDevice::NoError) cannotWrite(61, shown, errno, out.errorString());
    out.close();
}

void FrmExport::okClick()
{
    if (txtExportPath->text().isEmpty()) {
        msgBox(msg(QStringLiteral("يجب تحديد مسار/موقع تصدير البيانات")), vbOKOnly + vbExclamation + rtl());
        return;
    }
    // Nothing is built or written unless the folder exists by this point.
    if (!PrepareExportFolder()) return;
    buildExportFilter();
    const QString folder = withSlash(txtExportPath->text());
    // The six files are written beside the old ones and swapped in only when all are written, so
    // a failure leaves the previous export whole.
    QStringList temps;
    auto dropTemps = [&] {
        for (const QString& t : temps)
            QFile::remove(t);
    };
    try {
        for (int kind : KindOrder) {
            // QTemporaryFile replaces the six X's with a unique suffix, giving a dot-prefixed name
            // such as ".A00002.EXP.<suffix>" beside the final file. Because it sits in the same
            // folder, the rename below stays within one file system.
            QTemporaryFile t(folder + QLatin1Char('.') + fileOfKind(kind) + Ext + QStringLiteral(".XXXXXX"));
            // The file is kept after t is destroyed, because ExportTable reopens it by name and
            // the rename below needs it.
            t.setAutoRemove(false);
            errno = 0;
            if (!t.open()) cannotWrite(75, folder + fileOfKind(kind) + Ext, errno, t.errorString());
            // The name is recorded before ExportTable writes the file, so a failure inside
            // ExportTable still leaves it on the list that dropTemps removes.
            temps.append(t.fileName());
            // The file is closed so that ExportTable's own QFile is the only handle writing to it.
            t.close();
            ExportTable(kind, temps.last());
        }
        // Renaming begins only after all six files are written, and each rename replaces the
        // earlier file of that name. KindOrder[i] maps the write position back to its kind, so
        // position 1 is kind 3, A00002.
        for (int i = 0; i < 6; ++i) {
            std::error_code ec;
            std::filesystem::rename(temps[i].toStdString(),
                                    (folder + fileOfKind(KindOrder[i]) + Ext).toStdString(), ec);
            if (ec) cannotWrite(75, folder + fileOfKind(KindOrder[i]) + Ext, ec.value(), {});
            // A cleared entry marks a file already moved into place, so dropTemps has no temporary
            // name to remove for it.
            temps[i].clear();
        }
    } catch (const exportxml::UnwritableCharacter& e) {
        // The message names the column and its character code, for example "(U+0001)".
        dropTemps();
        msgBox(msg(QStringLiteral("يحتوي العمود على حرف لا يمكن حفظه في ملف XML :")) + u' ' + e.column() +
                   QStringLiteral(" (") + e.code() + u')',
               vbOKOnly + vbCritical + rtl());
    } catch (const platform::Error& e) {
        dropTemps();
        // Write failures carry our sentence already; anything else is the engine's, after ours.
        const bool ours = e.number() == 75 || e.number() == 61;
        msgBox(ours ? e.description()
                    : msg(QStringLiteral("حدث الخطأ التالي")) + u'\n' + QString::number(e.number()) + u'\t' +
                          e.description(),
               vbOKOnly + vbCritical + rtl());
    }
}

// Returns once the modal window has been closed.
void ExportData(common::LibraryContext& ctx)
{
    FrmExport frm(ctx);
    frm.showModal();
}

} // namespace tools
