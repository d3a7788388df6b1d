// Binding of values, reading of result columns and expansion of value-list placeholders.
#include "platform/data/sql_util_p.h"

#include "platform/core/error.h"
#include <QStringEncoder>
#include <algorithm>
#include <string>

namespace platform::detail {

// Returns the engine's result code. Empty and Null both bind NULL, and Yes/No binds -1 for true
// and 0 for false. A type the switch does not cover gives SQLITE_MISUSE.
int bindValue(sqlite3_stmt* st, int index, const Variant& v)
{
    switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        return sqlite3_bind_null(st, index);
    case Variant::Type::Long:
        return sqlite3_bind_int64(st, index, v.asLong());
    case Variant::Type::Double:
        return sqlite3_bind_double(st, index, v.asDouble());
    case Variant::Type::Bool:
        return sqlite3_bind_int(st, index, v.asBool() ? -1 : 0);
    case Variant::Type::String:
        return bindText(st, index, v.asString());
    case Variant::Type::Bytes: {
        const QByteArray& b = v.asBytes();
        // SQLITE_TRANSIENT has the engine copy the bytes during the call, so the array need not
        // outlive the binding.
        return sqlite3_bind_blob64(st, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    }
    return SQLITE_MISUSE;
}

int bindText(sqlite3_stmt* st, int index, const QString& s)
{
    // Converted into a buffer kept for the thread; the engine copies it into the parameter's own
    // memory, which it reuses from one execution to the next.
    thread_local std::string buf;
    // Each UTF-16 unit becomes at most three UTF-8 bytes, and a surrogate pair's two units become
    // four, so three per unit plus one always fits. For example, "é" is one unit needing two bytes
    // of the four reserved. The buffer only grows, to at least 256 bytes.
    const size_t room = size_t(s.size()) * 3 + 1;
    if (buf.size() < room) buf.resize(std::max(room, size_t(256)));
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    char* end = utf8.appendToBuffer(buf.data(), s);
    // The length comes from the encoder's end pointer, so no terminator is written or needed.
    return sqlite3_bind_text64(st, index, buf.data(), sqlite3_uint64(end - buf.data()), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

Variant columnValue(sqlite3_stmt* st, int i)
{
    // The Variant follows the value's storage type in this row, not the column's declared type.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return Variant(static_cast<long long>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return Variant(sqlite3_column_double(st, i));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        // The byte count is read after the text pointer, in the order the engine requires for
        // these two calls.
        return Variant(QString::fromUtf8(p, sqlite3_column_bytes(st, i)));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
        return Variant(QByteArray(p, sqlite3_column_bytes(st, i)));
    }
    default:
        return Variant::null();
    }
}

// Example: "a IN (?) AND b = ?" with the list {1,2,3} and the value 5 gives "a IN (?,?,?) AND b =
// ?" and flat = 1, 2, 3, 5. With no list at all the text comes back unchanged and the values are
// copied in order.
QString expandLists(const QString& sql, const Params& params, QList<Variant>& flat)
{
    flat.clear();
    bool anyList = false;
    for (const Param& p : params)
        anyList = anyList || p.isList();
    if (!anyList) {
        flat.reserve(params.size());
        for (const Param& p : params)
            flat.append(p.value());
        return sql;
    }
    // Walk the text, skipping quoted strings, quoted names and comments, and replace the n-th
    // "?" by as many placeholders as the n-th parameter's list holds.
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    const int len = int(sql.size());
    for (int i = 0; i < len; ++i) {
        const QChar c = sql[i];
        // Quoted text is copied whole, so a "?" inside it is no placeholder. An unclosed quote is
        // copied to the end of the text.
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            int j = i + 1;
            while (j < len) {
                if (sql[j] == close) {
                    if (close != u']' && j + 1 < len && sql[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QStringView(sql).mid(i, std::min(j, len - 1) - i + 1);
            i = j;
            continue;
        }
        if (c == u'-' && i + 1 < len && sql[i + 1] == u'-') {
            int j = int(sql.indexOf(u'\n', i));
            if (j < 0) j = len - 1;
            out += QStringView(sql).mid(i, j - i + 1);
            i = j;
            continue;
        }
        if (c == u'/' && i + 1 < len && sql[i + 1] == u'*') {
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            j = j < 0 ? len - 1 : j + 1;
            out += QStringView(sql).mid(i, j - i + 1);
            i = j;
            continue;
        }
        if (c == u'?') {
            // "?1" and similar numbered placeholders are refused, because expanding a list would
            // shift the numbers after it.
            if (i + 1 < len && sql[i + 1].isDigit())
                throw Error(err::InvalidProcedureCall,
                            QStringLiteral("Numbered placeholders cannot be used with value lists"));
            if (n >= params.size())
                throw Error(err::InvalidProcedureCall, QStringLiteral("More placeholders than parameters"));
            const Param& p = params[n++];
            if (!p.isList()) {
                out += u'?';
                flat.append(p.value());
            } else if (p.list().isEmpty()) {
                out += QLatin1String("NULL");
            } else {
                for (qsizetype k = 0; k < p.list().size(); ++k) {
                    out += k ? QLatin1String(",?") : QLatin1String("?");
                    flat.append(p.list()[k]);
                }
            }
            continue;
        }
        out += c;
    }
    if (n != params.size())
        throw Error(err::InvalidProcedureCall, QStringLiteral("More parameters than placeholders"));
    return out;
}

int bindAll(sqlite3_stmt* st, const QList<Variant>& flat)
{
    // A count mismatch is found before anything is bound. Parameters are numbered from 1.
    if (flat.size() != sqlite3_bind_parameter_count(st)) return SQLITE_RANGE;
    for (qsizetype i = 0; i < flat.size(); ++i) {
        const int rc = bindValue(st, int(i + 1), flat[i]);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

EngineError::EngineError(int resultCode, const QString& description)
    : Error(err::DataEngine, description, QStringLiteral("SQLite")), m_resultCode(resultCode)
{
}

void raiseEngine(sqlite3* db, int rc, const QString& context)
{
    // Without a connection the message comes from the result code alone; the message for
    // SQLITE_RANGE is replaced with a plainer one.
    QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (rc == SQLITE_RANGE)
        msg = QStringLiteral("The number of parameters does not match the statement's placeholders");
    if (!context.isEmpty()) msg += QStringLiteral(" (") + context + QLatin1Char(')');
    throw EngineError(rc, msg);
}

QString quoteId(const QString& name)
{
    // Embedded double quotes are doubled: a"b becomes "a""b".
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace platform::detail
