// Statement: one prepared statement, bound and run repeatedly.
#include "platform/data/statement.h"

#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/sql_util_p.h"
#include <sqlite3.h>

namespace platform {

// Prepares once with the engine's persistent flag, since the statement is kept and re-run for its
// whole life. The UTF-8 length is passed so the engine reads exactly that many bytes.
Statement::Statement(std::shared_ptr<Connection> cnn, const QString& sql) : m_cnn(std::move(cnn))
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(m_cnn->handle(), utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    if (rc != SQLITE_OK) detail::raiseEngine(m_cnn->handle(), rc);
    // Text that holds only whitespace or comments prepares with SQLITE_OK but gives no statement.
    // Raising here lets every other method rely on m_stmt being set.
    if (!m_stmt) detail::raiseEngine(m_cnn->handle(), SQLITE_MISUSE, QStringLiteral("empty statement"));
}

Statement::~Statement()
{
    if (m_stmt) sqlite3_finalize(m_stmt);
}

// The moved-from object is left with a null statement, so its destructor finalizes nothing.
Statement::Statement(Statement&& other) noexcept : m_cnn(std::move(other.m_cnn)), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

// The held statement is finalized before this object takes the other's. The self-check stops it
// from finalizing the very statement it would take.
Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        if (m_stmt) sqlite3_finalize(m_stmt);
        m_cnn = std::move(other.m_cnn);
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK) detail::raiseEngine(m_cnn->handle(), rc);
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}
void Statement::bind(int index, const Variant& value)
{
    check(detail::bindValue(m_stmt, index, value));
}
void Statement::bind(int index, int64_t value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
}
void Statement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value));
}
void Statement::bind(int index, const QString& value)
{
    check(detail::bindText(m_stmt, index, value));
}
void Statement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index));
}

// params[0] goes to placeholder 1, and so on. A value list is refused when it is reached, after
// the values before it are bound.
void Statement::bindAll(const Params& params)
{
    for (qsizetype i = 0; i < params.size(); ++i) {
        if (params[i].isList())
            throw Error(err::InvalidProcedureCall,
                        QStringLiteral("A prepared statement takes no value lists"));
        bind(int(i + 1), params[i].value());
    }
}

void Statement::clearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

// Steps past every row until the end. It resets before raising, so the statement can run again,
// and a reset keeps the bindings. A read-only statement returns 0, because the connection's change
// count still holds the last changing statement's count: a SELECT run after an UPDATE of 3 rows
// would otherwise report 3.
int64_t Statement::execute()
{
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(m_stmt);
    if (rc != SQLITE_DONE) detail::raiseEngine(m_cnn->handle(), rc);
    return sqlite3_stmt_readonly(m_stmt) ? 0 : sqlite3_changes64(m_cnn->handle());
}

// Only an error resets before raising. At the end it returns false and leaves the statement as it
// is, and reset() starts it over.
bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(m_stmt);
    detail::raiseEngine(m_cnn->handle(), rc);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}
int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}
QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}
QString Statement::columnDeclaredType(int i) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, i));
}
// Meaningful only while step() has just returned true.
Variant Statement::column(int i) const
{
    return detail::columnValue(m_stmt, i);
}

} // namespace platform
