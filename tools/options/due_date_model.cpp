// The due-date terms editor's records.
#include "tools/options/due_date_model.h"

#include "common/data_helpers.h"
#include "platform/core/conversions.h"
#include "platform/data/connection.h"

namespace tools::options {

using platform::Criterion;
using platform::Variant;

namespace {
// Rows are ordered by day count, ties by ID, and navigation follows that order.
const QString Source = QStringLiteral("SELECT * FROM DueDate ORDER BY fDays, ID");

QString fieldText(platform::Recordset& rs, const char* name)
{
    // Null and empty values both read as an empty string.
    const Variant v = rs.field(QString::fromLatin1(name)).value();
    return v.isNull() || v.isEmpty() ? QString() : platform::CStr(v);
}
} // namespace

DueDateRecords::DueDateRecords(std::shared_ptr<platform::Connection> cnn) : m_cnn(std::move(cnn))
{
    m_rs.open(m_cnn, Source);
    settle();
}

int64_t DueDateRecords::count() const
{
    return m_rs.recordCount();
}

int64_t DueDateRecords::position() const
{
    // Position 0 means there is no current row: the set is empty or the cursor is before the first
    // or after the last row.
    if (count() == 0 || m_rs.bof() || m_rs.eof()) return 0;
    return m_rs.absolutePosition();
}

QString DueDateRecords::aName() const
{
    if (position() == 0) return {};
    // fieldText needs a non-const recordset, hence the cast inside a const reader.
    return fieldText(const_cast<platform::Recordset&>(m_rs), "AName");
}

QString DueDateRecords::eName() const
{
    if (position() == 0) return {};
    return fieldText(const_cast<platform::Recordset&>(m_rs), "EName");
}

QString DueDateRecords::days() const
{
    if (position() == 0) return {};
    return fieldText(const_cast<platform::Recordset&>(m_rs), "fDays");
}

int64_t DueDateRecords::currentId() const
{
    if (position() == 0) return 0;
    return platform::CLng(const_cast<platform::Recordset&>(m_rs).field(QStringLiteral("ID")).value());
}

void DueDateRecords::settle()
{
    // Browse holds only when rows exist and the cursor is on one; otherwise Empty.
    m_state = count() > 0 && position() > 0 ? State::Browse : State::Empty;
}

void DueDateRecords::reload()
{
    // The filter is cleared before requerying so the whole table is reloaded.
    m_rs.clearFilter();
    m_rs.requery();
}

void DueDateRecords::first()
{
    if (count() > 0) m_rs.moveFirst();
}

void DueDateRecords::last()
{
    if (count() > 0) m_rs.moveLast();
}

void DueDateRecords::next()
{
    if (count() == 0) return;
    if (!m_rs.eof()) m_rs.moveNext();
    // Stepping past the end lands back on the last row, so next on the last row stays there.
    if (m_rs.eof()) m_rs.moveLast();
}

bool DueDateRecords::previous()
{
    // Answers false only when it ran into the beginning and settled on the first row; an empty set
    // answers true.
    if (count() == 0) return true;
    if (!m_rs.bof()) m_rs.movePrevious();
    if (m_rs.bof()) {
        m_rs.moveFirst();
        return false;
    }
    return true;
}

void DueDateRecords::beginAdd()
{
    m_adding = true;
    m_state = State::Entry;
}

void DueDateRecords::beginEdit()
{
    // Editing needs a current row, so it is ignored outside Browse.
    if (m_state != State::Browse) return;
    m_adding = false;
    m_state = State::Entry;
}

DueDateRecords::SaveResult DueDateRecords::save(const QString& aName, const QString& eName,
                                                const QString& days)
{
    // At least one of the two names is required.
    if (aName.isEmpty() && eName.isEmpty()) return SaveResult::NameMissing;
    const double fDays = common::ValNum(days);
    const int64_t editedId = m_adding ? 0 : currentId();
    int64_t savedId = 0;
    // The name check and the write share one transaction, so no other write can take the name
    // between them.
    m_cnn->beginImmediate();
    try {
        platform::Params find{aName};
        // Only AName must be unique; EName may repeat.
        QString sql = QStringLiteral("SELECT COUNT(*) FROM DueDate WHERE AName = ?");
        if (!m_adding) {
            // Keeping the row's own name is no clash.
            sql += QStringLiteral(" AND ID <> ?");
            find.append(Variant(qlonglong(editedId)));
        }
        if (platform::CLng(m_cnn->scalar(sql, find)) > 0) {
            // The transaction is rolled back before the clash is reported.
            m_cnn->rollback();
            return SaveResult::NameExists;
        }
        if (m_adding) {
            m_cnn->execute(QStringLiteral("INSERT INTO DueDate (AName, EName, fDays) VALUES (?, ?, ?)"),
                           {aName, eName, fDays});
            savedId = m_cnn->lastInsertId();
        } else {
            m_cnn->execute(QStringLiteral("UPDATE DueDate SET AName = ?, EName = ?, fDays = ? WHERE ID = ?"),
                           {aName, eName, fDays, Variant(qlonglong(editedId))});
            savedId = editedId;
        }
        m_cnn->commit();
    } catch (...) {
        // On any error an open transaction is rolled back and the error rethrown; nothing is
        // reloaded and the state stays Entry.
        if (m_cnn->inTransaction()) m_cnn->rollback();
        throw;
    }
    reload();
    // Find the saved row again by its names, then by its key.
    m_rs.setFilter({Criterion{QStringLiteral("AName"), Criterion::Op::Eq, Variant(aName)},
                    Criterion{QStringLiteral("EName"), Criterion::Op::Eq, Variant(eName)}});
    int64_t id = 0;
    if (!m_rs.eof()) id = platform::CLng(m_rs.field(QStringLiteral("ID")).value());
    // Falls back to the key from the write when no row matches both names.
    if (id == 0) id = savedId;
    m_rs.clearFilter();
    if (id != 0) m_rs.find({Criterion{QStringLiteral("ID"), Criterion::Op::Eq, Variant(qlonglong(id))}});
    // If the row cannot be found, the cursor goes to the first row.
    if (m_rs.eof() && count() > 0) m_rs.moveFirst();
    m_adding = false;
    settle();
    return SaveResult::Saved;
}

void DueDateRecords::cancel()
{
    m_adding = false;
    reload();
    // Leaves entry mode by requerying and working out the state again from the reloaded rows.
    settle();
}

void DueDateRecords::removeCurrent()
{
    // Deletion needs a current row, so it is ignored outside Browse.
    if (m_state != State::Browse) return;
    m_rs.deleteRecord();
    reload();
    settle();
}

} // namespace tools::options
