// A read-only rowset saved as XML in the rowset persistence format that other installations of
// the product read: the schema (one AttributeType per column) and one z:row per row, a Null as a
// missing attribute.
#pragma once

#include "platform/core/error.h"

#include <QIODevice>
#include <QList>
#include <QString>

namespace platform {
class Statement;
}

namespace tools::exportxml {

struct RowsetColumn
{
    QString name;
    QString declaredType; // the catalog's declared type ("LONG", "VARCHAR(50)", "CURRENCY", ...)
    bool nullable = true;
    QString baseTable;  // empty when unknown
    QString baseColumn; // empty when unknown
    bool keyColumn = false;
    bool autoIncrement = false;
};

// What writeRowsetXml raises for a text XML cannot hold (err::InvalidProcedureCall), with the column
// and the character apart, for a window's own sentence.
class UnwritableCharacter : public platform::Error
{
public:
    UnwritableCharacter(const QString& column, char16_t character);
    const QString& column() const { return m_column; }
    char16_t character() const { return m_character; }
    // "U+0001"
    QString code() const;

private:
    QString m_column;
    char16_t m_character;
};

// The columns of a prepared query, from its declared types.
QList<RowsetColumn> columnsOf(platform::Statement& st);

// Writes every row the statement gives (stepped from where it stands) to out. A text holding a
// character that XML cannot hold raises UnwritableCharacter naming the column; what was written until then is
// incomplete and is the caller's to discard. Answers the number of rows written.
qint64 writeRowsetXml(QIODevice& out, platform::Statement& st, const QList<RowsetColumn>& columns);

} // namespace tools::exportxml
