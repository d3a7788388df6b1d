// Parsing of the schema descriptions and the SQLite statements made from them.
#include "product/schema.h"

#include "platform/core/error.h"
#include "platform/data/catalog.h"
#include <QRegularExpression>

namespace product {

namespace {

[[noreturn]] void fail(const QString& group, int line, const QString& what)
{
    throw platform::Error(platform::err::InvalidProcedureCall,
                          QStringLiteral("%1.schema line %2: %3").arg(group).arg(line).arg(what));
}

// Maps a type word, compared without case, to its kind. `size` is reset to 0 and set only for
// text(n) with n from 1 to 255, so "text(0)" or "text(300)" give nullopt, which parseColumn
// reports as an unknown type.
std::optional<ColumnKind> kindOf(const QString& word, int& size)
{
    static const QRegularExpression textRe(QStringLiteral("^text\\((\\d+)\\)$"));
    const QString w = word.toLower();
    size = 0;
    if (w == QLatin1String("autonumber")) return ColumnKind::AutoNumber;
    if (w == QLatin1String("integer")) return ColumnKind::Integer;
    if (w == QLatin1String("long")) return ColumnKind::Long;
    if (w == QLatin1String("double")) return ColumnKind::Double;
    if (w == QLatin1String("currency")) return ColumnKind::Currency;
    if (w == QLatin1String("yesno")) return ColumnKind::YesNo;
    if (w == QLatin1String("memo")) return ColumnKind::Memo;
    if (w == QLatin1String("binary")) return ColumnKind::Binary;
    const auto m = textRe.match(w);
    if (m.hasMatch()) {
        size = m.captured(1).toInt();
        if (size > 0 && size <= 255) return ColumnKind::Text;
    }
    return std::nullopt;
}

// Empty pieces between commas are dropped, so "a,,b" gives two names. The pieces are trimmed here
// but not checked; parseSchema checks them against the table's columns.
QStringList splitColumns(const QString& inParens)
{
    QStringList out;
    for (const QString& c : inParens.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << c.trimmed();
    return out;
}

// `words` holds the column name, its type word, then options: notnull, limit (sized text only),
// and "default" followed by one value. A trailing "default" with no value falls through to the
// unknown-option error. A value of null, in any case, leaves defaultSql empty, meaning no default.
Column parseColumn(const QStringList& words, const QString& group, int lineNo)
{
    Column c;
    c.name = words.at(0);
    if (words.size() < 2) fail(group, lineNo, QStringLiteral("column %1 has no type").arg(c.name));
    const auto kind = kindOf(words.at(1), c.size);
    if (!kind) fail(group, lineNo, QStringLiteral("unknown type %1").arg(words.at(1)));
    c.kind = *kind;
    // Tracks an explicit default, so "default null" on a number column stays without a default
    // instead of getting the implied "0".
    bool defaultGiven = false;
    for (int i = 2; i < words.size(); ++i) {
        const QString w = words.at(i).toLower();
        if (w == QLatin1String("notnull")) {
            c.notNull = true;
        } else if (w == QLatin1String("limit")) {
            if (c.kind != ColumnKind::Text) fail(group, lineNo, QStringLiteral("limit needs a sized text"));
            c.enforceSize = true;
        } else if (w == QLatin1String("default") && i + 1 < words.size()) {
            const QString v = words.at(++i);
            defaultGiven = true;
            c.defaultSql = v.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ? QString() : v;
        } else {
            fail(group, lineNo, QStringLiteral("unknown option %1").arg(words.at(i)));
        }
    }
    // Numbers and yes/no columns start at 0 unless told otherwise, as the original tables did.
    if (!defaultGiven && c.isNumeric() && c.kind != ColumnKind::AutoNumber)
        c.defaultSql = QStringLiteral("0");
    // Refuses a notnull column without a default unless it is an autonumber. "Qty long notnull"
    // passes because of the implied "0", while "Name text(20) notnull" fails.
    if (c.notNull && c.defaultSql.isEmpty() && c.kind != ColumnKind::AutoNumber)
        fail(group, lineNo, QStringLiteral("notnull column %1 needs a default").arg(c.name));
    return c;
}

// Splits a line into words, keeping a quoted text ('a b') as one word.
QStringList words(const QString& line)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (const QChar ch : line) {
        // The quote character stays in the word, so 'a b' reaches parseColumn with its quotes and
        // is kept as an SQL literal. An unclosed quote runs to the end of the line.
        if (ch == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && ch.isSpace()) {
            if (!cur.isEmpty()) out << cur;
            cur.clear();
        } else {
            cur += ch;
        }
    }
    if (!cur.isEmpty()) out << cur;
    return out;
}

} // namespace

// AutoNumber counts as numeric here; parseColumn excludes it separately when giving the implied
// "0" default.
bool Column::isNumeric() const
{
    switch (kind) {
    case ColumnKind::AutoNumber:
    case ColumnKind::Integer:
    case ColumnKind::Long:
    case ColumnKind::Double:
    case ColumnKind::Currency:
    case ColumnKind::YesNo:
        return true;
    default:
        return false;
    }
}

// Embedded double quotes are doubled, so a"b becomes "a""b".
QString quoteName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// AutoNumber is mapped too, but columnSql never asks for it. The empty return after the switch is
// reached only for a value outside the enum.
QString declaredType(const Column& c)
{
    switch (c.kind) {
    case ColumnKind::AutoNumber:
        return QStringLiteral("INTEGER");
    case ColumnKind::Integer:
        return QStringLiteral("INTEGER");
    case ColumnKind::Long:
        return QStringLiteral("LONG");
    case ColumnKind::Double:
        return QStringLiteral("DOUBLE");
    case ColumnKind::Currency:
        return QStringLiteral("CURRENCY");
    case ColumnKind::YesNo:
        return QStringLiteral("YESNO");
    case ColumnKind::Text:
        return QStringLiteral("VARCHAR(%1)").arg(c.size);
    case ColumnKind::Memo:
        // TEXT, not MEMO: MEMO would give the column numeric affinity and turn "12" into 12.
        return QStringLiteral("TEXT");
    case ColumnKind::Binary:
        return QStringLiteral("BLOB");
    }
    return {};
}

// AutoNumber columns ignore notNull, size and default and go through ColumnDef::autoNumber. Other
// columns pass nullability as the inverse of notNull, and defaultSql as given (empty for none).
QString columnSql(const Column& c)
{
    // One mapping for the template and every later change of structure: the catalog's.
    if (c.kind == ColumnKind::AutoNumber)
        return platform::Catalog::columnSql(platform::ColumnDef::autoNumber(c.name));
    return platform::Catalog::columnSql(
        platform::ColumnDef(c.name, declaredType(c), !c.notNull, c.defaultSql));
}

const Column* Table::column(const QString& n) const
{
    for (const Column& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Columns come first, then one named FOREIGN KEY constraint per relation, with the cascade clauses
// appended as flagged, all joined by a comma and a new line.
QString Table::createSql() const
{
    QStringList parts;
    for (const Column& c : columns)
        parts << columnSql(c);
    for (const Relation& r : relations) {
        QString fk =
            QStringLiteral("CONSTRAINT %1 FOREIGN KEY (%2) REFERENCES %3 (%4)")
                .arg(quoteName(r.name), quoteName(r.column), quoteName(r.refTable), quoteName(r.refColumn));
        if (r.updateCascade) fk += QStringLiteral(" ON UPDATE CASCADE");
        if (r.deleteCascade) fk += QStringLiteral(" ON DELETE CASCADE");
        parts << fk;
    }
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
        .arg(quoteName(name), parts.join(QStringLiteral(",\n  ")));
}

// Gives one statement per index. The name goes through indexSqlName because SQLite index names are
// global, so index InvNo of SaleInvoice becomes "SaleInvoice_InvNo".
QStringList Table::indexSql() const
{
    QStringList out;
    for (const Index& ix : indexes) {
        QStringList cols;
        for (const QString& c : ix.columns)
            cols << quoteName(c);
        out << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(),
                        quoteName(indexSqlName(name, ix.name)), quoteName(name),
                        cols.join(QStringLiteral(", ")));
    }
    return out;
}

const Table* Schema::table(const QString& n) const
{
    for (const Table& t : tables)
        if (t.name.compare(n, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// Each table's CREATE TABLE comes directly before its own indexes, and tables keep the description
// order, so referenced tables are created first when they are described first.
QStringList Schema::statements() const
{
    QStringList out;
    for (const Table& t : tables) {
        out << t.createSql();
        out << t.indexSql();
    }
    return out;
}

// Lines are handled in order. A "table" line opens a new current table; otherwise the line is
// tried as an index, then as a relation, and failing both it is parsed as a column. The first word
// "table" is compared with case, unlike the index and relation keywords.
Schema parseSchema(const QString& text, const QString& group)
{
    static const QRegularExpression indexRe(QStringLiteral("^(unique\\s+)?index\\s+(\\S+)\\s*\\(([^)]*)\\)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression relationRe(
        QStringLiteral("^relation\\s+(\\S+)\\s+(\\S+)\\s*->\\s*([^.\\s]+)\\.(\\S+)((?:\\s+(?:update|delete)"
                       "\\s+cascade)*)$"),
        QRegularExpression::CaseInsensitiveOption);
    Schema schema;
    Table* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = lines.at(i);
        // Everything from the first '#' on is dropped before trimming; blank results are skipped.
        if (const int hash = line.indexOf(QLatin1Char('#')); hash >= 0) line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty()) continue;
        const QStringList w = words(line);
        if (w.at(0) == QLatin1String("table")) {
            if (w.size() != 2) fail(group, lineNo, QStringLiteral("table needs one name"));
            if (schema.table(w.at(1))) fail(group, lineNo, QStringLiteral("table %1 twice").arg(w.at(1)));
            schema.tables.append(Table{w.at(1), group, {}, {}, {}});
            // `current` points into schema.tables. It is re-pointed after every append, so a
            // reallocation never leaves it dangling.
            current = &schema.tables.last();
            continue;
        }
        if (!current) fail(group, lineNo, QStringLiteral("line outside a table"));
        if (const auto m = indexRe.match(line); m.hasMatch()) {
            // Capture 1 is the optional "unique" prefix. Index columns must be declared above the
            // index line, since they are checked against the columns parsed so far.
            Index ix{m.captured(2), splitColumns(m.captured(3)), !m.captured(1).isEmpty()};
            for (const QString& c : ix.columns)
                if (!current->column(c))
                    fail(group, lineNo, QStringLiteral("index on unknown column %1").arg(c));
            current->indexes.append(ix);
            continue;
        }
        if (const auto m = relationRe.match(line); m.hasMatch()) {
            // Cascade options may appear in any order and may repeat; only whether "update" or
            // "delete" occurs matters. The referenced table and column are not checked here;
            // parseGroups checks them across all groups.
            const QString opts = m.captured(5).toLower();
            Relation r{m.captured(1),
                       m.captured(2),
                       m.captured(3),
                       m.captured(4),
                       opts.contains(QLatin1String("update")),
                       opts.contains(QLatin1String("delete"))};
            if (!current->column(r.column))
                fail(group, lineNo, QStringLiteral("relation on unknown column %1").arg(r.column));
            current->relations.append(r);
            continue;
        }
        const Column c = parseColumn(w, group, lineNo);
        // Column names clash without regard to case, so "ID" and "id" are refused.
        if (current->column(c.name)) fail(group, lineNo, QStringLiteral("column %1 twice").arg(c.name));
        current->columns.append(c);
    }
    return schema;
}

namespace {

// Parses each group's embedded "<group>.schema" in the order given and appends its tables. A table
// name repeated across groups, in any case, is an error. Every relation's target table and column
// must then exist somewhere in the combined schema.
Schema parseGroups(const QStringList& groups)
{
    Schema all;
    for (const QString& g : groups) {
        const Schema part = parseSchema(embeddedText(g + QStringLiteral(".schema")), g);
        for (const Table& t : part.tables) {
            if (all.table(t.name))
                throw platform::Error(platform::err::InvalidProcedureCall,
                                      QStringLiteral("table %1 described twice").arg(t.name));
            all.tables.append(t);
        }
    }
    // A relation must point at a table described before it, so that creating in order works.
    for (const Table& t : all.tables)
        for (const Relation& r : t.relations)
            if (!all.table(r.refTable) || !all.table(r.refTable)->column(r.refColumn))
                throw platform::Error(platform::err::InvalidProcedureCall,
                                      QStringLiteral("relation %1 points at nothing").arg(r.name));
    return all;
}

} // namespace

// Parsed once, on the first call, and shared afterwards; the group order fixes the table order and
// so the statement order. If parsing throws, the static stays uninitialized and the next call
// parses again.
const Schema& companySchema()
{
    static const Schema s =
        parseGroups({QStringLiteral("company"), QStringLiteral("accounts"), QStringLiteral("journal"),
                     QStringLiteral("masters"), QStringLiteral("documents"), QStringLiteral("host")});
    return s;
}

// Same lazy, once-only parse as companySchema, over the single "lang" group.
const Schema& langSchema()
{
    static const Schema s = parseGroups({QStringLiteral("lang")});
    return s;
}

// Same lazy, once-only parse, over the single "backup" group.
const Schema& backupSchema()
{
    static const Schema s = parseGroups({QStringLiteral("backup")});
    return s;
}

} // namespace product
