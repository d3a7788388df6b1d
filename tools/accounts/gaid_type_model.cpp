/*
 * Keeps one recordset over GaidType, sorted by the name in the language shown, and copies its
 * current record into the public aName and eName boxes, the mode and the position text through
 * viewRec. Navigation moves the recordset and then calls viewRec. add and edit only set the mode
 * and action; save reads the action to choose between a new record and rewriting the current one,
 * after counting Arabic-name clashes with bound SQL. Save, cancel, delete and showId requery the
 * recordset so it matches the table, then place the cursor and run viewRec again.
 */
#include "tools/accounts/gaid_type_model.h"

#include "common/language.h"
#include "platform/data/connection.h"

namespace tools::accounts {

using platform::Criterion;
using platform::Variant;

GaidTypeModel::GaidTypeModel(const common::LibraryContext& ctx, bool english) : m_ctx(ctx), m_english(english)
{
    m_rs.openTable(ctx.cnn, QStringLiteral("GaidType"));
    // The sort field follows the language, so stepping runs in the order of the names the window
    // shows.
    m_rs.setSort(english ? QStringLiteral("EName") : QStringLiteral("AName"));
    // With no rows the cursor is not moved, and viewRec then shows the empty state.
    if (m_rs.recordCount() > 0) m_rs.moveFirst();
    viewRec();
}

QString GaidTypeModel::msg(const QString& text) const
{
    return common::GetLangMsg(m_ctx, text);
}

int64_t GaidTypeModel::currentId() const
{
    // 0 means there is no current record: the table is empty or the cursor sits before the first
    // or after the last row.
    if (m_rs.recordCount() == 0 || m_rs.bof() || m_rs.eof()) return 0;
    // The recordset's field access goes through a const_cast because this method is const.
    return const_cast<platform::Recordset&>(m_rs)[QStringLiteral("ID")].value().toLong();
}

void GaidTypeModel::reread()
{
    // Every reread ends on the first record. Callers that need another record, such as save and
    // showId, look for it afterwards.
    m_rs.requery();
    if (m_rs.recordCount() > 0) m_rs.moveFirst();
}

void GaidTypeModel::viewRec()
{
    // The boxes are cleared first, so the empty state shows no names left over from a record shown
    // earlier.
    aName.clear();
    eName.clear();
    if (m_rs.recordCount() > 0 && !m_rs.bof() && !m_rs.eof()) {
        // A Null name leaves its box empty.
        const Variant a = m_rs[QStringLiteral("AName")].value();
        const Variant e = m_rs[QStringLiteral("EName")].value();
        if (!a.isNull()) aName = a.text();
        if (!e.isNull()) eName = e.text();
        m_mode = Mode::Browsing;
        // For example, the third of five records gives "3", the translated separator word, then
        // "5".
        m_position = QStringLiteral("%1 %2 %3")
                         .arg(m_rs.absolutePosition())
                         .arg(msg(QStringLiteral("من")))
                         .arg(m_rs.recordCount());
    } else {
        m_mode = Mode::Empty;
        m_position = msg(QStringLiteral("فارغ"));
    }
}

void GaidTypeModel::first()
{
    if (m_rs.recordCount() > 0) m_rs.moveFirst();
    viewRec();
}

void GaidTypeModel::last()
{
    if (m_rs.recordCount() > 0) m_rs.moveLast();
    viewRec();
}

bool GaidTypeModel::next()
{
    if (m_rs.recordCount() == 0) return false;
    // Already past the end: the cursor goes back to the last record and the window beeps, without
    // viewRec.
    if (m_rs.eof()) {
        m_rs.moveLast();
        return true;
    }
    m_rs.moveNext();
    // A step past the last record goes back to it, and here no beep is reported.
    if (m_rs.eof()) m_rs.moveLast();
    viewRec();
    return false;
}

bool GaidTypeModel::previous()
{
    if (m_rs.recordCount() == 0) return false;
    if (m_rs.bof()) {
        m_rs.moveFirst();
        return true;
    }
    m_rs.movePrevious();
    // The beep is reported only when the step went past the first record.
    bool beep = false;
    if (m_rs.bof()) {
        m_rs.moveFirst();
        beep = true;
    }
    viewRec();
    return beep;
}

void GaidTypeModel::add()
{
    // Only the mode and action change. The boxes keep their text until the window writes the new
    // names into them.
    m_mode = Mode::Editing;
    m_action = Action::Add;
}

void GaidTypeModel::edit()
{
    m_action = Action::Edit;
    m_mode = Mode::Editing;
}

GaidTypeModel::Save GaidTypeModel::save()
{
    // One name is enough; only both empty is refused.
    if (aName.isEmpty() && eName.isEmpty()) return Save::NamesEmpty;
    // The names are compared as values, bound; the English name may repeat.
    const bool adding = m_action == Action::Add;
    int64_t clashes = 0;
    if (adding) {
        // When adding, any existing row with the same Arabic name is a clash.
        clashes = m_ctx.cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM GaidType WHERE AName = ?"), {aName})
                      .toLong();
    } else {
        const int64_t id = currentId();
        // When editing, rows with the typed name count only if it differs from the current
        // record's own AName. If the name is unchanged the second condition excludes every
        // matching row and the count is 0. IS NOT keeps a Null current name from excluding
        // everything.
        clashes = m_ctx.cnn
                      ->scalar(QStringLiteral("SELECT COUNT(*) FROM GaidType WHERE AName = ? AND "
                                              "AName IS NOT (SELECT AName FROM GaidType WHERE ID = ?)"),
                               {aName, Variant(id)})
                      .toLong();
    }
    if (clashes > 0) return Save::NameClash;
    if (adding) {
        m_rs.addNew();
    } else if (currentId() == 0) {
        m_rs.addNew();
    }
    m_rs[QStringLiteral("AName")] = Variant(aName);
    m_rs[QStringLiteral("EName")] = Variant(eName);
    m_rs.update();
    // After the requery the stored type is found again by both names. If it is not found, the
    // first type becomes current.
    reread();
    if (m_rs.recordCount() > 0) {
        const QString a = aName, e = eName;
        if (!m_rs.find({Criterion{QStringLiteral("AName"), Criterion::Op::Eq, Variant(a)},
                        Criterion{QStringLiteral("EName"), Criterion::Op::Eq, Variant(e)}}))
            m_rs.moveFirst();
    }
    m_mode = Mode::Browsing;
    m_action = Action::None;
    viewRec();
    return Save::Saved;
}

void GaidTypeModel::cancel()
{
    // A pending recordset edit is cancelled before the requery discards the cursor.
    if (m_rs.editMode() != platform::Recordset::EditMode::None) m_rs.cancelUpdate();
    m_mode = Mode::Browsing;
    m_action = Action::None;
    // reread puts the cursor on the first type, so cancel always shows the first type.
    reread();
    viewRec();
}

GaidTypeModel::Delete GaidTypeModel::remove()
{
    const int64_t id = currentId();
    // With no current record nothing is deleted and Deleted is reported.
    if (id == 0) return Delete::Deleted;
    // Journal headers and the company option keep a type's ID: a type in use stays.
    const int64_t uses =
        m_ctx.cnn
            ->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM Gaid WHERE GaidType = ?1) + "
                                    "(SELECT COUNT(*) FROM SysInfo WHERE AutoGaidType = ?1)"),
                     {Variant(id)})
            .toLong();
    if (uses > 0) return Delete::InUse;
    m_rs.deleteRecord();
    reread();
    if (m_rs.recordCount() > 0) {
        viewRec();
        return Delete::Deleted;
    }
    // The boxes keep the deleted type's names as the start of a new one.
    add();
    return Delete::NowEmpty;
}

void GaidTypeModel::showId(int64_t id)
{
    if (id == 0) return;
    reread();
    // The search runs only when rows exist, and viewRec shows whatever record the search leaves
    // current.
    if (m_rs.recordCount() > 0) m_rs.find({Criterion{QStringLiteral("ID"), Criterion::Op::Eq, Variant(id)}});
    viewRec();
}

} // namespace tools::accounts
