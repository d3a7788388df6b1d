// The import library's module values and procedures.
#include "import/import_module.h"

#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "import/import_context.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"

#include <QComboBox>

namespace import {

using platform::Error;
using platform::Variant;
namespace ui = platform::ui;

ModuleValues& module()
{
    // Created on first use and shared by every caller in the process.
    static ModuleValues values;
    return values;
}

int32_t msgRtlFlags()
{
    // Once StartUpdate has stored a value it wins, even a stored 0; only an unset value falls back
    // to the language setting.
    if (module().MsgRtlFlags) return *module().MsgRtlFlags;
    return common::MsgRtlFlags(context());
}

int importMsgBox(const QString& prompt, int style)
{
    const QString& title = context().appTitle;
    // The reading flags are added to the style arithmetically, not combined bit by bit.
    return ui::msgBox(prompt, style + msgRtlFlags(), title);
}

QString GetLanguage()
{
    return common::GetLanguage(context());
}

namespace {

platform::Connection& importCnn(const char* who)
{
    return common::requireConnection(context(), QString::fromLatin1(who));
}

} // namespace

int32_t GetNextNo(const QString& table, const QString& column, const QString& condition)
{
    platform::Connection& cnn = importCnn("GetNextNo");
    // The table, column and condition are fragments the callers write themselves.
    QString sql = QStringLiteral("select Max(") + column + QStringLiteral(") From ") + table;
    // An empty condition reads the maximum over the whole table.
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    // A maximum of 12 gives 13; a text maximum of "7.6" gives 8.6, which is rounded to 9.
    const Variant top = cnn.scalar(sql);
    // No rows, or only Null values, start the numbering at 1.
    if (top.isEmpty() || top.isNull()) return 1;
    // The leading number of the value's text ("." decimal point, 0 when it starts with none).
    return platform::CLng(Variant(platform::Val(platform::CStr(top)) + 1));
}

QString GetFieldValue(const QString& vTable, const QString& vField, const QString& vCondition)
{
    // The common helper gets a local copy, so the caller's condition string is never changed by
    // it.
    QString condition = vCondition;
    return common::GetFieldValue(context(), vTable, vField, condition);
}

QString GetFieldValue(const QString& vTable, const QString& vField, const QString& condition,
                      const platform::Params& params)
{
    return common::GetFieldValue(context(), vTable, vField, condition, params);
}

void FillCombo(ui::ComboBox* CboBox, const QString& TbName, const QString& condition,
               const platform::Params& params)
{
    // A missing combo raises error 91 before any database work.
    if (!CboBox) throw Error(91, {}, QStringLiteral("FillCombo"));
    platform::Connection& cnn = importCnn("FillCombo");

    // What is chosen now, so that the refill keeps it.
    int32_t keptId = -1;
    QString typed;
    // Free text is remembered only when no entry is chosen; otherwise the chosen entry's ID is
    // kept and the text is dropped.
    if (CboBox->listIndex() < 0)
        typed = CboBox->text();
    else
        keptId = GetComboID(CboBox);

    QString sql = QStringLiteral("SELECT * FROM ") + TbName;
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    platform::Statement st(cnn.shared_from_this(), sql);
    // The params fill the "?" placeholders of the condition in order.
    st.bindAll(params);

    // With language "E" the names come from the EName column.
    const QString nameColumn = GetLanguage() + QStringLiteral("Name");
    int idCol = -1, nameCol = -1;
    for (int i = 0; i < st.columnCount(); ++i) {
        const QString n = st.columnName(i);
        if (idCol < 0 && n.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) idCol = i;
        if (nameCol < 0 && n.compare(nameColumn, Qt::CaseInsensitive) == 0) nameCol = i;
    }
    // Thrown before the clear, so a table without an ID or a name column leaves the combo's old
    // entries in place.
    if (idCol < 0 || nameCol < 0)
        throw Error(platform::err::ItemNotFound, QStringLiteral("Item not found in this collection."),
                    QStringLiteral("FillCombo"));

    CboBox->clear();
    while (st.step()) {
        const Variant name = st.column(nameCol);
        // Rows with a Null name are skipped, so entry positions need not follow row positions; the
        // ID travels as item data, a Null ID as 0.
        if (name.isNull()) continue;
        CboBox->addItem(platform::CStr(name));
        const Variant id = st.column(idCol);
        CboBox->setItemData(CboBox->newIndex(), id.isNull() ? 0 : long(id.toLong()));
    }
    // An ID no longer in the refilled list leaves nothing chosen.
    SetComboByID(CboBox, keptId);
    // A list-only combo takes no free text: that is passed over.
    if (keptId == -1 && CboBox->comboBox()->isEditable()) CboBox->setText(typed);
}

QString GetLangMsg(const QString& TXT)
{
    return common::GetLangMsg(context(), TXT, common::LearnRule::Always);
}

int32_t GetComboID(ui::Control* Cbo)
{
    if (!Cbo) throw Error(91, {}, QStringLiteral("GetComboID"));
    // A combo box is tried first, then a list box; both read the chosen entry's item data narrowed
    // to 32 bits, and any other control is refused.
    if (auto* combo = qobject_cast<ui::ComboBox*>(Cbo)) {
        const int i = combo->listIndex();
        return i < 0 ? -1 : int32_t(combo->itemData(i));
    }
    if (auto* list = qobject_cast<ui::ListBox*>(Cbo)) {
        const int i = list->listIndex();
        return i < 0 ? -1 : int32_t(list->itemData(i));
    }
    throw Error(ui::ErrNoSuchProperty, QStringLiteral("Object doesn't support this property or method"),
                QStringLiteral("GetComboID"));
}

void SetComboByID(ui::Control* CboBox, int32_t id)
{
    common::SetComboItem(CboBox, id);
}

void LockTable(const QString& action, const QString& lockName, const common::LockServices& services)
{
    // These kit wrappers pass this library's context or kit, so the lock runs on the importer's
    // connection.
    common::LockTable(context(), action, lockName, services);
}

void MakeLTR(ui::Form* frm)
{
    common::MakeLTR(frm, common::ImportKit);
}

void SetFormLang(ui::Form* frm)
{
    common::SetFormLang(context(), frm, common::ImportKit);
}

void SetFormFont(ui::Form* frm)
{
    common::SetFormFont(context(), frm);
}

} // namespace import
