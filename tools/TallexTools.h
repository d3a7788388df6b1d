// TallexTools: the host's entry into the tools library, its hand-over members and shared services.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace platform {
class Connection;
}
namespace platform::ui {
class Control;
class Form;
} // namespace platform::ui

namespace tools {

// The class the host creates. It keeps nothing of its own but SkipGridClick: the connection,
// folders, settings name, data source, title and translation database that the hand-over members
// store are the library's (tools::context()), shared by every TallexTools object of the process,
// and the last hand-over wins.
//
// Arguments follow the host's conventions: Integer is int16_t, Long int32_t; an argument that the
// member changes for the caller is a reference (GetRegEntry's lngType, Deltree's and CreateDir's
// path, GetFieldValue's condition, ToWords' number and language); windows and controls are the
// control model's. Members that need the connection or the settings name raise a platform::Error
// naming themselves when the host has not handed them over yet.
class TallexTools
{
public:
    TallexTools() = default;

    // Set by GetFrmBrowse: whether the lookup's row was chosen by a double-click.
    bool SkipGridClick() const { return m_skipGridClick; }
    void setSkipGridClick(bool value) { m_skipGridClick = value; }

    // 1
    void ShowQuorvexFrm();
    int32_t GetCostIdOfAcc(int32_t vBranchID, int32_t vAccID);
    void ShowToolTips(platform::ui::Control* vObject, bool vShow);
    void ShowSendFileByEmail(const QString& vFile, const QString& vFilePath, bool vIsFileArchive);
    void HardLockTable(QString WhishAction, QString sTable, QString vUser);
    QString GetCostNoFromTree(bool AllowAddew, bool AllowEdit, bool AllowDel, int16_t vDefault,
                              const QString& vString);
    void CopyCatg();
    int32_t DelFile(const QString& vFile);
    void ExportData();
    // 10
    QString GetRegEntry(const QString& strKey, const QString& strSubKeys, const QString& strValName,
                        int32_t& lngType);
    int16_t MsgYesNo(const QString& vMsg);
    void SetDefaultPrinter(const QString& vPrinterName);
    int32_t Deltree(QString& DirPath);
    void SetAppTitle(const QString& vTitle);
    bool SetKbLayout(const QString& strLocaleId);
    void ShowBackup(bool AutoBAckup);
    void ShowSample();
    void StkrCloseRec(int32_t vUserID);
    void StkrShowForm();
    // 20
    bool StkrOpenRec(int32_t vUserID);
    int32_t BookMarks_Bill(int16_t BillType, int32_t Bill_ID = 0, bool SaveBill = false,
                           bool DelBill = false);
    void FillGridSN(platform::ui::Control* Grd, bool WithOutSerial, int32_t RowColor);
    QString Get_Fathers(const QString& AccNo, int32_t vBranchID, bool IsAccCard);
    QString GetAccNoFromTree(bool AllowAddew, bool AllowEdit, bool AllowDel, int16_t vDefault,
                             const QString& vString);
    QString GetFieldValue(const QString& vTable, const QString& vField, QString& vCondition);
    void GetOptionsForm(bool vCmdOkEnabled, int16_t vShowTab);
    QString GetSubCards1(int32_t vBranchID, const QString& CardNo, bool IsCardAcc);
    QString GetText(bool vReadOnly, const QString& vDefault,
                    const std::optional<QString>& vCaption = std::nullopt);
    void HardLockTable000(QString WhishAction, QString sTable);
    // 30
    void InitialCnn(const std::shared_ptr<platform::Connection>& vActiveCnn);
    bool InitialLang(const QString& vFile);
    void MakeLTR(platform::ui::Form* Frm);
    void SeTAppPath(const QString& vPath, const QString& INI_Path, const QString& vODBC);
    void SetFormFont(platform::ui::Form* Frm);
    QString GetLangMsg(const QString& TXT);
    void CallPhone(const QString& PhoneNum, const QString& vKey1, const QString& vKey2);
    void SetComboItem(platform::ui::Control* CboBox, int32_t Ind);
    QString BrowseFolders(platform::ui::Control* szPathObj, const QString& szPrompt, QWidget* hWnd_Frm);
    int32_t CreateDir(QString& strDir);
    // 40
    void FillCombo(platform::ui::Control* CboBox, const QString& TbName, const QString& vFieldName,
                   const QString& vFieldID, int32_t vBranchID);
    int32_t GetComboID(platform::ui::Control* Cbo);
    QString GetFrmBrowse(const QString& v_Query, const QString& TableName, const QString& FieldNo,
                         const QString& FieldName, const QString& FieldID, const QString& TitleNo,
                         const QString& TitleName, int16_t vDefaultField, const QString& vDefaultTxt,
                         const std::shared_ptr<platform::Connection>& vConn, const QString& v3rdFldName,
                         const QString& v3rdFldTitle, bool vMultiSelect = false);
    void SetFormLang(platform::ui::Form* Frm);
    void ShowBudgetSetup(int32_t vBranchID);
    void ShowGaidType();
    void ShowLanguageFrm();
    QString ToWords(QString& Num, QString& Lang);
    void UpdateSubCardsID(const QString& vAccNo, int32_t vBranchID, bool vGetAllFathers,
                          platform::ui::Control* ObjProgress, bool IsAccCard);
    QString GetTempFile();
    // 49

private:
    bool m_skipGridClick = false;
};

} // namespace tools
