// Internal helpers shared by the data layer's sources: binding, reading values, placeholders.
#pragma once

#include "platform/core/error.h"
#include "platform/core/variant.h"
#include "platform/data/connection.h"
#include "platform/data/data_types.h"
#include <QString>
#include <sqlite3.h>

namespace platform::detail {

// Binds one value (Yes/No as -1/0, Empty and Null as NULL); returns the engine's code.
int bindValue(sqlite3_stmt* st, int index, const Variant& v);
// Binds text as UTF-8 (the files' encoding), handing the converted copy to the engine.
int bindText(sqlite3_stmt* st, int index, const QString& s);
// The value of a result column: Null, Long, Double, String or Bytes.
Variant columnValue(sqlite3_stmt* st, int i);
// Expands the placeholder of each ValueList parameter into one per value ("NULL" for an empty
// list) and flattens the parameters to match. Raises error 5 when the counts do not match.
QString expandLists(const QString& sql, const Params& params, QList<Variant>& flat);
// Binds flat values from the first placeholder on.
int bindAll(sqlite3_stmt* st, const QList<Variant>& flat);
// The engine's error as platform::Error (number err::DataEngine), with the engine's result code
// kept, so that callers can tell a damaged file from a busy or unreadable one.
class EngineError : public Error
{
public:
    EngineError(int resultCode, const QString& description);
    int resultCode() const noexcept { return m_resultCode; }

private:
    int m_resultCode;
};

// The engine's error of a connection as EngineError (number err::DataEngine).
[[noreturn]] void raiseEngine(sqlite3* db, int rc, const QString& context = {});

QString quoteId(const QString& name);

// A statement from the connection's cache, handed back however the caller leaves.
struct CachedUse
{
    Connection& cnn;
    sqlite3_stmt* st;
    ~CachedUse() { cnn.releaseCachedStatement(st); }
};

} // namespace platform::detail
