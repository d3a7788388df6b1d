// The host's TallexTools: its hand-over after the data file is open, and every member offered by
// name, with scratch windows standing in for the host's own where a member takes a window or control.
#include "host/member_registry.h"

#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/ui/controls.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/form.h"
#include "tools/TallexTools.h"

#include <QTextStream>
#include <memory>

namespace {

using host::optionalArg;
using host::requiredArg;
using platform::Variant;
namespace ui = platform::ui;

// Each helper here reads argument i through requiredArg before converting it, so a missing
// argument is handled the same way for every member; text passes the string on unconverted.
QString text(const QStringList& a, int i)
{
    return requiredArg(a, i);
}
// The text goes through a Variant into the platform's CLng, so "12" gives 12 and any conversion
// failure comes from CLng itself.
int32_t lng(const QStringList& a, int i)
{
    return platform::CLng(Variant(requiredArg(a, i)));
}
// Same as lng but through CInt, giving the 16-bit value that the int16_t parameters below take.
int16_t intg(const QStringList& a, int i)
{
    return platform::CInt(Variant(requiredArg(a, i)));
}
// Boolean arguments are parsed by host::boolArg, not by Variant conversion, so they accept
// whatever boolArg accepts.
bool flag(const QStringList& a, int i)
{
    return host::boolArg(requiredArg(a, i));
}
// Booleans answered by members go through host::printable, so they print the way the host prints
// any Variant bool.
QString yesNo(bool b)
{
    return host::printable(Variant(b));
}
QString number(int64_t n)
{
    return QString::number(n);
}

// A window of the host's own for the members that work on one.
struct Scratch : ui::Form
{
    // Every Scratch carries the same form name; each one is a local inside a single member call,
    // so it and its controls go when that call returns.
    Scratch() : ui::Form(QStringLiteral("FrmHostScratch")) {}
};

// Fills a scratch combo box the way the host fills its own.
ui::ComboBox* filledCombo(tools::TallexTools& t, Scratch& form, const QStringList& a)
{
    // The combo is named Combo1, and arguments 0 to 2 go over as text and argument 3 as a Long.
    // Every member that uses this helper therefore takes TbName, vFieldName, vFieldID and
    // vBranchID first, and its own arguments from index 4.
    auto* combo = form.add<ui::ComboBox>(QStringLiteral("Combo1"));
    t.FillCombo(combo, text(a, 0), text(a, 1), text(a, 2), lng(a, 3));
    // The returned combo belongs to the caller's form and is used only while that Scratch is in
    // scope.
    return combo;
}

// The hand-over, in the order the product's main program makes it. The translation database is
// handed over last; where this build cannot open it yet the host goes on without translations.
void handOver(tools::TallexTools& t, const host::HostContext& ctx)
{
    // InitialCnn is skipped when the context has no connection; the other hand-over steps run
    // regardless.
    if (ctx.connection) t.InitialCnn(ctx.connection);
    // The path, settings name and data source go over unconditionally, even when they are empty.
    t.SeTAppPath(ctx.productPath, ctx.settingsName, ctx.dataSourceName);
    t.SetAppTitle(ctx.title);
    // An empty langFile skips InitialLang entirely.
    if (!ctx.langFile.isEmpty()) {
        try {
            t.InitialLang(ctx.langFile);
        } catch (const platform::Error& e) {
            // An error numbered 438 is dropped silently and any other platform::Error is written
            // to stderr; either way handOver returns normally. Exceptions of other types are not
            // caught here and leave registerTools.
            if (e.number() != 438)
                QTextStream(stderr) << "TallexTools.InitialLang: " << e.description() << Qt::endl;
        }
    }
}

void registerTools(host::MemberRegistry& r, host::HostContext& ctx)
{
    // One TallexTools object serves every member registered below, so what one member changes in
    // it, for example through InitialCnn or SetAppTitle, is what later calls see.
    auto tools = std::make_shared<tools::TallexTools>();
    // The hand-over runs before any member is registered, so the first call through the registry
    // already finds the connection and paths in place.
    handOver(*tools, ctx);
    const QString g = QStringLiteral("TallexTools");
    // Each member keeps the object alive for as long as the registry holds it.
    auto add = [&](const char* name, QStringList params,
                   std::function<QString(tools::TallexTools&, const QStringList&)> f,
                   const char* description = "") {
        // The wrapper captures the shared_ptr by value, and that copy is what keeps the object
        // alive. f turns the registry's string list into the typed TallexTools call, and the
        // description is read as UTF-8.
        r.add(
            g, QString::fromLatin1(name), params, [tools, f](const QStringList& a) { return f(*tools, a); },
            QString::fromUtf8(description));
    };
    // InitialCnn and GetFrmBrowse capture this pointer rather than a copy, so they read
    // ctx.connection as it is when they are called; ctx has to stay alive for as long as those
    // members can run.
    const host::HostContext* hostCtx = &ctx;

    add(
        "SkipGridClick", {}, [](auto& t, auto&) { return yesNo(t.SkipGridClick()); },
        "the last lookup's double-click flag");
    // Members without a result answer an empty string; anything they do shows only on screen.
    add("ShowQuorvexFrm", {}, [](auto& t, auto&) {
        t.ShowQuorvexFrm();
        return QString();
    });
    // Both ids go through CLng, and the numeric answer comes back as decimal text.
    add("GetCostIdOfAcc", {"vBranchID", "vAccID"},
        [](auto& t, auto& a) { return number(t.GetCostIdOfAcc(lng(a, 0), lng(a, 1))); });
    add("ShowToolTips", {"vShow"}, [](auto& t, auto& a) {
        // The hint sits above a control on the screen: the scratch window is shown first, in the
        // middle of the screen, with the focus in its box.
        Scratch form;
        auto* box = form.add<ui::TextBox>(QStringLiteral("Text1"));
        box->move(240, 600, 3000, 315);
        form.centerOnScreen();
        form.showModeless();
        box->setFocus();
        // The window and its box are destroyed when this lambda returns.
        t.ShowToolTips(box, flag(a, 0));
        return QString();
    });
    // vIsFileArchive is parsed by boolArg, while the other two arguments pass through as text.
    add("ShowSendFileByEmail", {"vFile", "vFilePath", "vIsFileArchive"}, [](auto& t, auto& a) {
        t.ShowSendFileByEmail(text(a, 0), text(a, 1), flag(a, 2));
        return QString();
    });
    add("HardLockTable", {"WhishAction", "sTable", "vUser"}, [](auto& t, auto& a) {
        t.HardLockTable(text(a, 0), text(a, 1), text(a, 2));
        return QString();
    });
    add("GetCostNoFromTree", {"AllowAddew", "AllowEdit", "AllowDel", "vDefault", "vString"},
        [](auto& t, auto& a) {
            // The first four arguments are required, while vString comes from optionalArg and may
            // be left off.
            return t.GetCostNoFromTree(flag(a, 0), flag(a, 1), flag(a, 2), intg(a, 3), optionalArg(a, 4));
        });
    add("CopyCatg", {}, [](auto& t, auto&) {
        t.CopyCatg();
        return QString();
    });
    add("DelFile", {"vFile"}, [](auto& t, auto& a) { return number(t.DelFile(text(a, 0))); });
    add("ExportData", {}, [](auto& t, auto&) {
        t.ExportData();
        return QString();
    });
    add("GetRegEntry", {"strKey", "strSubKeys", "strValName"}, [](auto& t, auto& a) {
        int32_t type = 0;
        // type is a local that the call may fill in; it is then dropped, so only the returned text
        // reaches the caller, and strValName may be left off.
        return t.GetRegEntry(text(a, 0), text(a, 1), optionalArg(a, 2), type);
    });
    add("MsgYesNo", {"vMsg"}, [](auto& t, auto& a) { return number(t.MsgYesNo(text(a, 0))); });
    add("SetDefaultPrinter", {"vPrinterName"}, [](auto& t, auto& a) {
        t.SetDefaultPrinter(text(a, 0));
        return QString();
    });
    add("Deltree", {"DirPath"}, [](auto& t, auto& a) {
        QString path = text(a, 0);
        return number(t.Deltree(path));
    });
    add("SetAppTitle", {"vTitle"}, [](auto& t, auto& a) {
        t.SetAppTitle(text(a, 0));
        return QString();
    });
    add("SetKbLayout", {"strLocaleId"}, [](auto& t, auto& a) { return yesNo(t.SetKbLayout(text(a, 0))); });
    add("ShowBackup", {"AutoBAckup"}, [](auto& t, auto& a) {
        t.ShowBackup(flag(a, 0));
        return QString();
    });
    add("ShowSample", {}, [](auto& t, auto&) {
        t.ShowSample();
        return QString();
    });
    add("StkrCloseRec", {"vUserID"}, [](auto& t, auto& a) {
        t.StkrCloseRec(lng(a, 0));
        return QString();
    });
    add("StkrShowForm", {}, [](auto& t, auto&) {
        t.StkrShowForm();
        return QString();
    });
    // The opened-or-not result is printed through yesNo.
    add("StkrOpenRec", {"vUserID"}, [](auto& t, auto& a) { return yesNo(t.StkrOpenRec(lng(a, 0))); });
    add("BookMarks_Bill", {"BillType", "Bill_ID", "SaveBill", "DelBill"}, [](auto& t, auto& a) {
        // Only BillType is required. A missing Bill_ID becomes 0 and a missing SaveBill or DelBill
        // becomes false, so the arguments "3" alone call BookMarks_Bill(3, 0, false, false).
        const int32_t id = a.size() > 1 ? lng(a, 1) : 0;
        const bool save = a.size() > 2 && flag(a, 2);
        const bool del = a.size() > 3 && flag(a, 3);
        return number(t.BookMarks_Bill(intg(a, 0), id, save, del));
    });
    add("FillGridSN", {"Rows", "WithOutSerial", "RowColor"}, [](auto& t, auto& a) {
        // A scratch grid of that many rows; answers column 0 of each row after the numbering.
        Scratch form;
        auto* grid = form.add<ui::MSFlexGrid>(QStringLiteral("Grid1"));
        // FillGridSN writes into a three-column grid, and only column 0 is read back.
        grid->setCols(3);
        // One row is added on top of Rows: with Rows = 4 the grid has 5 rows, and the loop below
        // reads rows 1 to 4, leaving row 0 out.
        grid->setRows(lng(a, 0) + 1);
        t.FillGridSN(grid, flag(a, 1), lng(a, 2));
        QStringList col0;
        for (int r = 1; r < grid->rows(); ++r)
            col0.append(grid->textMatrix(r, 0));
        // Cells are joined with single spaces, so an empty cell shows up as two adjacent spaces.
        return col0.join(QLatin1Char(' '));
    });
    add("Get_Fathers", {"AccNo", "vBranchID", "IsAccCard"},
        [](auto& t, auto& a) { return t.Get_Fathers(text(a, 0), lng(a, 1), flag(a, 2)); });
    add("GetAccNoFromTree", {"AllowAddew", "AllowEdit", "AllowDel", "vDefault", "vString"},
        [](auto& t, auto& a) {
            return t.GetAccNoFromTree(flag(a, 0), flag(a, 1), flag(a, 2), intg(a, 3), optionalArg(a, 4));
        });
    add(
        "GetFieldValue", {"vTable", "vField", "vCondition"},
        [](auto& t, auto& a) {
            QString condition = optionalArg(a, 2);
            return t.GetFieldValue(text(a, 0), text(a, 1), condition);
        },
        "one value of the data file: Select vField From vTable [WHERE vCondition]");
    add("GetOptionsForm", {"vCmdOkEnabled", "vShowTab"}, [](auto& t, auto& a) {
        // vShowTab goes through CInt to the 16-bit tab number.
        t.GetOptionsForm(flag(a, 0), intg(a, 1));
        return QString();
    });
    add("GetSubCards1", {"vBranchID", "CardNo", "IsCardAcc"},
        [](auto& t, auto& a) { return t.GetSubCards1(lng(a, 0), text(a, 1), flag(a, 2)); });
    add("GetText", {"vReadOnly", "vDefault", "vCaption"}, [](auto& t, auto& a) {
        // Unlike vDefault, which optionalArg fills in when it is missing, the caption is nullopt
        // when fewer than three arguments are given, so GetText can tell an absent caption from an
        // empty one; a given "" stays an empty string.
        const std::optional<QString> caption = a.size() > 2 ? std::optional<QString>(a[2]) : std::nullopt;
        return t.GetText(flag(a, 0), optionalArg(a, 1), caption);
    });
    add("HardLockTable000", {"WhishAction", "sTable"}, [](auto& t, auto& a) {
        t.HardLockTable000(text(a, 0), text(a, 1));
        return QString();
    });
    add("InitialCnn", {"vDataFile"}, [hostCtx](auto& t, auto& a) {
        // Without a file the host's own connection is handed over again; with one, a connection
        // to that data file.
        const QString file = optionalArg(a, 0);
        // Connection::open runs afresh on every call that names a file, and any failure it raises
        // is not caught here, so it reaches whoever called the member.
        t.InitialCnn(file.isEmpty() ? hostCtx->connection : platform::Connection::open(file));
        return QString();
    });
    // Unlike in the hand-over, no error from InitialLang is filtered here, and its boolean result
    // is answered.
    add("InitialLang", {"vFile"}, [](auto& t, auto& a) { return yesNo(t.InitialLang(text(a, 0))); });
    add("MakeLTR", {}, [](auto& t, auto&) {
        Scratch form;
        // The window is never shown, and nothing about it is answered after MakeLTR has worked on
        // it.
        t.MakeLTR(&form);
        return QString();
    });
    add("SeTAppPath", {"vPath", "INI_Path", "vODBC"}, [](auto& t, auto& a) {
        // vODBC may be left off, while the path and the settings name are required.
        t.SeTAppPath(text(a, 0), text(a, 1), optionalArg(a, 2));
        return QString();
    });
    add("SetFormFont", {}, [](auto& t, auto&) {
        Scratch form;
        t.SetFormFont(&form);
        return QString();
    });
    add("GetLangMsg", {"TXT"}, [](auto& t, auto& a) { return t.GetLangMsg(text(a, 0)); });
    add("CallPhone", {"PhoneNum", "vKey1", "vKey2"}, [](auto& t, auto& a) {
        t.CallPhone(text(a, 0), optionalArg(a, 1), optionalArg(a, 2));
        return QString();
    });
    add("SetComboItem", {"TbName", "vFieldName", "vFieldID", "vBranchID", "Ind"}, [](auto& t, auto& a) {
        // Fills a scratch combo, selects by item data and answers the chosen entry's text.
        Scratch form;
        ui::ComboBox* combo = filledCombo(t, form, a);
        // Ind is argument 4, after the four arguments that filledCombo uses.
        t.SetComboItem(combo, lng(a, 4));
        // A listIndex below 0 means no entry was selected, and it is answered as an empty string.
        return combo->listIndex() < 0 ? QString() : combo->list(combo->listIndex());
    });
    add("BrowseFolders", {"szPath", "szPrompt"}, [](auto& t, auto& a) {
        Scratch form;
        auto* box = form.add<ui::TextBox>(QStringLiteral("Text1"));
        // The box is prefilled with szPath, empty when it is not given, and handed to
        // BrowseFolders with a null third argument; the returned text is the answer.
        box->setText(optionalArg(a, 0));
        return t.BrowseFolders(box, optionalArg(a, 1), nullptr);
    });
    add("CreateDir", {"strDir"}, [](auto& t, auto& a) {
        QString dir = text(a, 0);
        return number(t.CreateDir(dir));
    });
    add("FillCombo", {"TbName", "vFieldName", "vFieldID", "vBranchID"}, [](auto& t, auto& a) {
        // Answers the entries of a scratch combo, one "item data<TAB>text" a line.
        Scratch form;
        ui::ComboBox* combo = filledCombo(t, form, a);
        QStringList lines;
        for (int i = 0; i < combo->listCount(); ++i)
            lines.append(QString::number(combo->itemData(i)) + QLatin1Char('\t') + combo->list(i));
        return lines.join(QLatin1Char('\n'));
    });
    add("GetComboID", {"TbName", "vFieldName", "vFieldID", "vBranchID", "ListIndex"}, [](auto& t, auto& a) {
        Scratch form;
        ui::ComboBox* combo = filledCombo(t, form, a);
        // The index is set after the combo is filled, so ListIndex picks among the entries
        // FillCombo put in, and GetComboID is asked about that selection.
        combo->setListIndex(lng(a, 4));
        return number(t.GetComboID(combo));
    });
    add("GetFrmBrowse",
        {"v_Query", "TableName", "FieldNo", "FieldName", "FieldID", "TitleNo", "TitleName", "vDefaultField",
         "vDefaultTxt", "v3rdFldName", "v3rdFldTitle", "vMultiSelect"},
        [hostCtx](auto& t, auto& a) {
            // The arguments map position by position, except that the host's connection is
            // inserted as the tenth call argument. A missing vDefaultField becomes -1 and a
            // missing vMultiSelect becomes false.
            return t.GetFrmBrowse(
                optionalArg(a, 0), text(a, 1), text(a, 2), text(a, 3), text(a, 4), optionalArg(a, 5),
                optionalArg(a, 6), a.size() > 7 ? intg(a, 7) : int16_t(-1), optionalArg(a, 8),
                hostCtx->connection, optionalArg(a, 9), optionalArg(a, 10), a.size() > 11 && flag(a, 11));
        });
    add("SetFormLang", {}, [](auto& t, auto&) {
        Scratch form;
        t.SetFormLang(&form);
        return QString();
    });
    add("ShowBudgetSetup", {"vBranchID"}, [](auto& t, auto& a) {
        t.ShowBudgetSetup(lng(a, 0));
        return QString();
    });
    add("ShowGaidType", {}, [](auto& t, auto&) {
        t.ShowGaidType();
        return QString();
    });
    add("ShowLanguageFrm", {}, [](auto& t, auto&) {
        t.ShowLanguageFrm();
        return QString();
    });
    add("ToWords", {"Num", "Lang"}, [](auto& t, auto& a) {
        QString num = text(a, 0);
        QString lang = text(a, 1);
        return t.ToWords(num, lang);
    });
    add("UpdateSubCardsID", {"vAccNo", "vBranchID", "vGetAllFathers", "IsAccCard"}, [](auto& t, auto& a) {
        Scratch form;
        auto* progress = form.add<ui::ProgressBar>(QStringLiteral("ProgressBar1"));
        // The progress bar lives on an unshown scratch window, and IsAccCard is passed after it.
        t.UpdateSubCardsID(text(a, 0), lng(a, 1), flag(a, 2), progress, flag(a, 3));
        return QString();
    });
    add("GetTempFile", {}, [](auto& t, auto&) { return t.GetTempFile(); });
}

// The constructor of this namespace-scope object runs during static initialisation, with
// registerTools as its argument.
const host::Registrar registrar(registerTools);

} // namespace
