// platform::Statement: a prepared statement bound and run again and again (bulk work).
#pragma once

#include "platform/core/variant.h"
#include "platform/data/data_types.h"
#include <QString>
#include <cstdint>
#include <memory>

struct sqlite3_stmt;

namespace platform {

class Connection;

// A prepared statement of one connection, kept prepared for its life. Bind values to its "?"
// placeholders (1-based, as the engine counts them), then execute() for a change or step() for
// rows. Yes/No values bind as -1/0; Empty and Null bind as NULL. Value lists are not taken here
// (error 5): use Connection::execute for IN lists. Failures raise err::DataEngine.
class Statement
{
public:
    Statement(std::shared_ptr<Connection> cnn, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int parameterCount() const;
    void bind(int index, const Variant& value);
    void bind(int index, int64_t value);
    void bind(int index, double value);
    void bind(int index, const QString& value);
    void bindNull(int index);
    // Binds all values from the first placeholder on.
    void bindAll(const Params& params);
    void clearBindings();

    // Runs to the end, resets for the next use and returns the rows changed.
    int64_t execute();
    int64_t execute(const Params& params)
    {
        bindAll(params);
        return execute();
    }

    // Reading: step() moves to the next row (false at the end); reset() starts over.
    bool step();
    void reset();
    int columnCount() const;
    QString columnName(int i) const;
    QString columnDeclaredType(int i) const;
    Variant column(int i) const; // Null for NULL, Long, Double, String or Bytes

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    void check(int rc) const;

    std::shared_ptr<Connection> m_cnn;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace platform
