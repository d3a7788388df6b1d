// TallexTools: the hand-over members, and the members that forward to the library's procedures
// and windows.
#include "tools/TallexTools.h"

#include "common/card_trees.h"
#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "common/system_services.h"
#include "common/table_locks.h"
#include "platform/core/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/message_box.h"
#include "tools/accounts/FrmBudgetSetup.h"
#include "tools/accounts/FrmGaidType.h"
#include "tools/accounts/GetAccNoFromTree.h"
#include "tools/accounts/GetCostNoFromTree.h"
#include "tools/backup/FrmBackup.h"
#include "tools/backup/FrmSendByEmail.h"
#include "tools/dialer/FrmDialer.h"
#include "tools/dialogs/small_dialogs.h"
#include "tools/export/FrmExport.h"
#include "tools/hints/frmQuorvex.h"
#include "tools/hints/frmToolTips.h"
#include "tools/labels/stkr_queue.h"
#include "tools/language/FrmLaguage.h"
#include "tools/lookups/FrmCopyCatg.h"
#include "tools/lookups/GetFrmBrowse.h"
#include "tools/lookups/bookmarks.h"
#include "tools/options/FrmOptions.h"
#include "tools/tools_context.h"
#include "tools/words/Spelling.h"

namespace tools {

namespace {

// "Object doesn't support this property or method": a member whose window or procedure this build
// does not carry.
constexpr int ErrNotAvailable = 438;

// The result is thrown away at every call site. It is called for its check, which raises a
// platform::Error naming the member passed in when the host has not handed over the settings name.
const QString& settingsName(const char* member)
{
    return common::requireSettingsName(context(), QString::fromLatin1(member));
}

// Like settingsName, but the check is for the shared connection. Each member calls it before doing
// any work, so a missing connection fails with that member's name.
platform::Connection& connection(const char* member)
{
    return common::requireConnection(context(), QString::fromLatin1(member));
}

} // namespace

void TallexTools::ShowQuorvexFrm()
{
    hints::ShowQuorvexFrm();
}

int32_t TallexTools::GetCostIdOfAcc(int32_t vBranchID, int32_t vAccID)
{
    // The check comes first, so a missing connection is reported under GetCostIdOfAcc and not by
    // the procedure further in.
    connection("GetCostIdOfAcc");
    return common::GetCostIdOfAcc(context(), vBranchID, vAccID);
}

void TallexTools::ShowToolTips(platform::ui::Control* vObject, bool vShow)
{
    // Tooltips need the settings name, so its absence fails here under this member's name.
    settingsName("ShowToolTips");
    hints::ShowToolTips(context(), vObject, vShow);
}

void TallexTools::ShowSendFileByEmail(const QString& vFile, const QString& vFilePath, bool vIsFileArchive)
{
    settingsName("ShowSendFileByEmail");
    tools::ShowSendFileByEmail(context(), vFile, vFilePath, vIsFileArchive);
}

void TallexTools::HardLockTable(QString WhishAction, QString sTable, QString vUser)
{
    // The arguments are taken by value and passed on. Only the connection is checked here; the
    // user and action are not.
    connection("HardLockTable");
    common::HardLockTable(context(), WhishAction, sTable, vUser);
}

QString TallexTools::GetCostNoFromTree(bool AllowAddew, bool AllowEdit, bool AllowDel, int16_t vDefault,
                                       const QString& vString)
{
    connection("GetCostNoFromTree");
    // The connection is checked before the settings name, so when neither has been handed over,
    // the error the caller sees is about the connection.
    settingsName("GetCostNoFromTree");
    return accounts::GetCostNoFromTree(context(), AllowAddew, AllowEdit, AllowDel, vDefault, vString);
}

void TallexTools::CopyCatg()
{
    connection("CopyCatg");
    lookups::CopyCatg(context());
}

// No hand-over is needed: only the path is passed on.
int32_t TallexTools::DelFile(const QString& vFile)
{
    return common::DelFile(vFile);
}

void TallexTools::ExportData()
{
    connection("ExportData");
    settingsName("ExportData");
    tools::ExportData(context());
}

QString TallexTools::GetRegEntry(const QString& strKey, const QString& strSubKeys, const QString& strValName,
                                 int32_t& lngType)
{
    // lngType is a reference, so the callee can write the value's type back to the caller.
    return common::GetRegEntry(strKey, strSubKeys, strValName, lngType);
}

int16_t TallexTools::MsgYesNo(const QString& vMsg)
{
    return dialogs::MsgYesNo(context(), vMsg);
}

void TallexTools::SetDefaultPrinter(const QString& vPrinterName)
{
    common::SetDefaultPrinter(vPrinterName);
}

int32_t TallexTools::Deltree(QString& DirPath)
{
    // DirPath is a reference, so the callee may change the caller's string.
    return common::Deltree(DirPath);
}

void TallexTools::SetAppTitle(const QString& vTitle)
{
    // The title is stored in the shared context first, so later windows can read it, and only then
    // shown through the platform.
    context().appTitle = vTitle;
    platform::ui::setAppTitle(vTitle);
}

bool TallexTools::SetKbLayout(const QString& strLocaleId)
{
    return common::SetKbLayout(strLocaleId);
}

void TallexTools::ShowBackup(bool AutoBAckup)
{
    settingsName("ShowBackup");
    tools::ShowBackup(context(), AutoBAckup);
}

void TallexTools::ShowSample()
{
    dialogs::ShowSample();
}

void TallexTools::StkrCloseRec(int32_t vUserID)
{
    // The label records need neither check here; only the context is passed on.
    labels::StkrCloseRec(context(), vUserID);
}

void TallexTools::StkrShowForm()
{
    labels::StkrShowForm(context());
}

bool TallexTools::StkrOpenRec(int32_t vUserID)
{
    return labels::StkrOpenRec(context(), vUserID);
}

int32_t TallexTools::BookMarks_Bill(int16_t BillType, int32_t Bill_ID, bool SaveBill, bool DelBill)
{
    connection("BookMarks_Bill");
    // The defaults in the header make a plain BookMarks_Bill(type) call use bill 0 and neither
    // save nor delete.
    return lookups::BookMarks_Bill(context(), BillType, Bill_ID, SaveBill, DelBill);
}

void TallexTools::FillGridSN(platform::ui::Control* Grd, bool WithOutSerial, int32_t RowColor)
{
    // Every failure is ignored, an object that is no flex grid included.
    common::FillGridSN(qobject_cast<platform::ui::MSFlexGrid*>(Grd), WithOutSerial, RowColor);
}

QString TallexTools::Get_Fathers(const QString& AccNo, int32_t vBranchID, bool IsAccCard)
{
    connection("Get_Fathers");
    return common::Get_Fathers(context(), AccNo, vBranchID, IsAccCard);
}

QString TallexTools::GetAccNoFromTree(bool AllowAddew, bool AllowEdit, bool AllowDel, int16_t vDefault,
                                      const QString& vString)
{
    connection("GetAccNoFromTree");
    settingsName("GetAccNoFromTree");
    return accounts::GetAccNoFromTree(context(), AllowAddew, AllowEdit, AllowDel, vDefault, vString);
}

QString TallexTools::GetFieldValue(const QString& vTable, const QString& vField, QString& vCondition)
{
    // No check is made here. vCondition is a reference, so the callee may rewrite the caller's
    // condition.
    return common::GetFieldValue(context(), vTable, vField, vCondition);
}

void TallexTools::GetOptionsForm(bool vCmdOkEnabled, int16_t vShowTab)
{
    // A fresh dialog on every call: the flag first, then the loading, then the host's page.
    options::FrmOptions dialog(context());
    dialog.CmdOkEnabled = vCmdOkEnabled;
    dialog.load();
    dialog.SSTab2->setTab(vShowTab);
    dialog.showModal();
    // unload runs once the modal loop has returned, whatever the user chose. The dialog is a
    // local, so nothing of it outlives the call.
    dialog.unload();
}

QString TallexTools::GetSubCards1(int32_t vBranchID, const QString& CardNo, bool IsCardAcc)
{
    connection("GetSubCards1");
    return common::GetSubCards1(context(), vBranchID, CardNo, IsCardAcc);
}

QString TallexTools::GetText(bool vReadOnly, const QString& vDefault, const std::optional<QString>& vCaption)
{
    // Leaving vCaption out passes std::nullopt, which is different from an empty caption.
    return dialogs::GetText(context(), vReadOnly, vDefault, vCaption);
}

void TallexTools::HardLockTable000(QString WhishAction, QString sTable)
{
    connection("HardLockTable000");
    common::HardLockTable000(context(), WhishAction, sTable);
}

void TallexTools::InitialCnn(const std::shared_ptr<platform::Connection>& vActiveCnn)
{
    // One more reference to the host's connection; the previous one is let go. Nothing is tested.
    context().cnn = vActiveCnn;
}

bool TallexTools::InitialLang(const QString& vFile)
{
    // The path is stored before the translation database is opened, so it stays in the context
    // even when InitialLang returns false.
    context().langPath = vFile;
    return common::InitialLang(context(), vFile);
}

void TallexTools::MakeLTR(platform::ui::Form* Frm)
{
    common::MakeLTR(Frm);
}

void TallexTools::SeTAppPath(const QString& vPath, const QString& INI_Path, const QString& vODBC)
{
    // Only the three values are stored; nothing is checked. The context is shared, so the last
    // call from any TallexTools object wins.
    common::LibraryContext& ctx = context();
    ctx.appPath = vPath;
    ctx.iniPath = INI_Path;
    ctx.odbcName = vODBC;
}

void TallexTools::SetFormFont(platform::ui::Form* Frm)
{
    settingsName("SetFormFont");
    common::memberSetFormFont(context(), Frm);
}

QString TallexTools::GetLangMsg(const QString& TXT)
{
    // Empty text returns empty before the settings-name check, so this case works even before the
    // host's hand-over.
    if (TXT.isEmpty()) return {};
    settingsName("GetLangMsg");
    return common::memberGetLangMsg(context(), TXT);
}

void TallexTools::CallPhone(const QString& PhoneNum, const QString& vKey1, const QString& vKey2)
{
    settingsName("CallPhone");
    dialer::CallPhone(context(), PhoneNum, vKey1, vKey2);
}

void TallexTools::SetComboItem(platform::ui::Control* CboBox, int32_t Ind)
{
    common::SetComboItem(CboBox, Ind);
}

QString TallexTools::BrowseFolders(platform::ui::Control* szPathObj, const QString& szPrompt,
                                   QWidget* hWnd_Frm)
{
    return common::BrowseFolders(szPathObj, szPrompt, hWnd_Frm, folderChooser());
}

int32_t TallexTools::CreateDir(QString& strDir)
{
    // The boolean becomes -1 for a folder that was made and 0 otherwise. For example, a successful
    // create returns -1, not 1.
    return common::CreateDir(strDir) ? -1 : 0;
}

void TallexTools::FillCombo(platform::ui::Control* CboBox, const QString& TbName, const QString& vFieldName,
                            const QString& vFieldID, int32_t vBranchID)
{
    auto* combo = qobject_cast<platform::ui::ComboBox*>(CboBox);
    // A null control raises 91 and a control that is not a ComboBox raises ErrNotAvailable. Both
    // errors name FillCombo.
    if (!combo) throw platform::Error(CboBox ? ErrNotAvailable : 91, {}, QStringLiteral("FillCombo"));
    common::FillCombo(context(), combo, TbName, vFieldName, vFieldID, vBranchID);
}

int32_t TallexTools::GetComboID(platform::ui::Control* Cbo)
{
    return common::GetComboID(Cbo);
}

QString TallexTools::GetFrmBrowse(const QString& v_Query, const QString& TableName, const QString& FieldNo,
                                  const QString& FieldName, const QString& FieldID, const QString& TitleNo,
                                  const QString& TitleName, int16_t vDefaultField, const QString& vDefaultTxt,
                                  const std::shared_ptr<platform::Connection>& vConn,
                                  const QString& v3rdFldName, const QString& v3rdFldTitle, bool vMultiSelect)
{
    // The shared flag is cleared before the lookup, so a double-click from an earlier lookup
    // cannot carry over into this one.
    browseDoubleClicked() = false;
    const QString answer =
        lookups::GetFrmBrowse(v_Query, TableName, FieldNo, FieldName, FieldID, TitleNo, TitleName,
                              vDefaultField, vDefaultTxt, vConn, v3rdFldName, v3rdFldTitle, vMultiSelect);
    // The shared flag is copied into this object. If GetFrmBrowse throws, this line is never
    // reached and SkipGridClick keeps its earlier value.
    m_skipGridClick = browseDoubleClicked();
    return answer;
}

void TallexTools::SetFormLang(platform::ui::Form* Frm)
{
    common::SetFormLang(context(), Frm);
}

void TallexTools::ShowBudgetSetup(int32_t vBranchID)
{
    accounts::FrmBudgetSetup frm(context());
    // The branch must be set before showModal, because the window builds its model from vBranchID
    // when it loads.
    frm.vBranchID = vBranchID;
    frm.showModal();
    frm.unload();
}

void TallexTools::ShowGaidType()
{
    accounts::FrmGaidType frm(context());
    // Unlike ShowBudgetSetup, nothing is set before the window opens.
    frm.showModal();
    frm.unload();
}

void TallexTools::ShowLanguageFrm()
{
    settingsName("ShowLanguageFrm");
    tools::ShowLanguageFrm(context());
}

QString TallexTools::ToWords(QString& Num, QString& Lang)
{
    return words::ToWords(context(), Num, Lang);
}

void TallexTools::UpdateSubCardsID(const QString& vAccNo, int32_t vBranchID, bool vGetAllFathers,
                                   platform::ui::Control* ObjProgress, bool IsAccCard)
{
    connection("UpdateSubCardsID");
    // Only the connection is checked. The progress control is passed on as it came, and may be
    // null.
    common::UpdateSubCardsID(context(), vAccNo, vBranchID, vGetAllFathers, ObjProgress, IsAccCard);
}

QString TallexTools::GetTempFile()
{
    // This needs no hand-over and no check.
    return common::GetTempFile();
}

} // namespace tools
