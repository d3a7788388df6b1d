// Recordset and Field: rows read at open, moved through in memory, written through by key.
#include "platform/data/recordset.h"

#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/select_shape_p.h"
#include "platform/data/sql_util_p.h"
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <sqlite3.h>
#include <sys/mman.h>
#include <utility>

namespace platform {

using detail::quoteId;
using detail::raiseEngine;

namespace {

// Alias of the rowid that load puts in front of a statement's own columns. Because load starts its
// fields at `hidden`, this column never becomes a field.
const QString kHiddenKey = QStringLiteral("__tallex_key");

[[noreturn]] void raiseData(const QString& msg)
{
    throw Error(err::DataEngine, msg, QStringLiteral("SQLite"));
}

// A table name alone (plain, "quoted" or [bracketed]) rather than a statement.
bool isTableName(const QString& source, QString& name)
{
    // Three forms: [bracketed], "quoted" with doubled quotes inside, or one word. For example, "My
    // ""T""" gives My "T" and [Order Details] gives Order Details; anything with more in it is a
    // statement.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:\\[([^\\]]+)\\]|\"((?:[^\"]|\"\")+)\"|([\\w]+))\\s*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    const auto m = re.match(source);
    if (!m.hasMatch()) return false;
    name = !m.captured(1).isEmpty()   ? m.captured(1)
           : !m.captured(2).isEmpty() ? m.captured(2).replace(QLatin1String("\"\""), QLatin1String("\""))
                                      : m.captured(3);
    // A source that is just the word select (quoted or not) is taken as a statement, not a table.
    return name.compare(QLatin1String("select"), Qt::CaseInsensitive) != 0;
}

// Words that make a statement's rows something other than rows of one table.
bool selectsPlainRows(const QString& sql)
{
    static const QRegularExpression start(QStringLiteral("^\\s*select\\s"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression grouped(
        QStringLiteral("\\b(distinct|group|union|intersect|except|window)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (!start.match(sql).hasMatch()) return false;
    // Quoted text does not count.
    QString bare = sql;
    // Quoted strings and quoted names are blanked first, so a column named [group] or a text such
    // as 'union' keeps the rows plain.
    static const QRegularExpression quoted(
        QStringLiteral("'(?:[^']|'')*'|\"(?:[^\"]|\"\")*\"|\\[[^\\]]*\\]"));
    bare.replace(quoted, QStringLiteral(" "));
    return !grouped.match(bare).hasMatch();
}

// The engine's column affinity from a declared type, by its rules in their order.
char affinityOf(const QString& declType)
{
    // The checks run in the engine's order, and the first hit wins. For example, FLOATING POINT
    // contains INT and so gets 'I', and CHARINT gets 'I' too. An empty type gets 'B'; anything
    // else unmatched (DECIMAL, DATE, BOOLEAN) gets 'N'.
    const QString t = declType.toUpper();
    auto has = [&](const char* x) { return t.contains(QLatin1String(x)); };
    if (has("INT")) return 'I';
    if (has("CHAR") || has("CLOB") || has("TEXT")) return 'T';
    if (has("BLOB") || t.isEmpty()) return 'B';
    if (has("REAL") || has("FLOA") || has("DOUB")) return 'R';
    return 'N';
}

// The value as the engine stores it in a column of the affinity; false when only reading the
// row back can tell (text into a numeric column, numbers into a text column).
bool storedForm(Variant& v, char affinity, bool yesNo)
{
    // Traced cases: 5 into a REAL column becomes 5.0. 3.0 into an INTEGER or NUMERIC column
    // becomes 3; the 9.2e18 bound keeps that cast inside long long. A Bool goes to a Yes/No column
    // unchanged, and elsewhere becomes -1 or 0 and then follows the Long rules. Text or a number
    // into a text column returns false, because the engine's converted form is only known by
    // reading it back.
    switch (v.type()) {
    case Variant::Type::Empty:
        v = Variant::null();
        return true;
    case Variant::Type::Null:
    case Variant::Type::Bytes:
        return true;
    case Variant::Type::Bool:
        if (yesNo) return true;
        v = Variant(v.asBool() ? -1 : 0);
        [[fallthrough]];
    case Variant::Type::Long:
        if (affinity == 'T') return false;
        if (affinity == 'R') v = Variant(double(v.asLong()));
        return true;
    case Variant::Type::Double: {
        if (affinity == 'T') return false;
        const double d = v.asDouble();
        if ((affinity == 'I' || affinity == 'N') && d == std::floor(d) && std::fabs(d) < 9.2e18)
            v = Variant(static_cast<long long>(d));
        return true;
    }
    case Variant::Type::String:
        return affinity == 'T' || affinity == 'B';
    }
    return false;
}

// True counts as -1 and False as 0; text and binary values count as 0.
double numberOf(const Variant& v)
{
    switch (v.type()) {
    case Variant::Type::Long:
        return double(v.asLong());
    case Variant::Type::Double:
        return v.asDouble();
    case Variant::Type::Bool:
        return v.asBool() ? -1 : 0;
    default:
        return 0;
    }
}

// Text read as a number for comparisons with number fields ("True"/"False" as Yes/No).
bool criterionNumber(const Variant& v, double& out)
{
    // For example, " 12.5 " gives 12.5 and "true" gives -1. Text that is no number, such as "yes",
    // returns false, and then meets fails the criterion.
    if (v.isNumeric()) {
        out = numberOf(v);
        return true;
    }
    if (!v.isString()) return false;
    const QString t = v.asString().trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        out = -1;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        out = 0;
        return true;
    }
    bool ok = false;
    out = t.toDouble(&ok);
    return ok && !t.isEmpty();
}

// Null and Empty give empty text; binary values are read as UTF-8.
QString textOf(const Variant& v)
{
    if (v.isString()) return v.asString();
    if (v.type() == Variant::Type::Bool) return boolText(v.asBool());
    if (v.isNull() || v.isEmpty()) return {};
    if (v.isBytes()) return QString::fromUtf8(v.asBytes());
    return CStr(v);
}

// Order for Sort: Null first, then numbers, then text without case, then binary.
int rankOf(const Variant& v)
{
    if (v.isNull() || v.isEmpty()) return 0;
    if (v.isNumeric()) return 1;
    if (v.isString()) return 2;
    return 3;
}

// Values of different ranks order by rank alone. Numbers compare as doubles, so Long 2 equals
// Double 2.0, and two Nulls compare equal.
int compareValues(const Variant& a, const Variant& b)
{
    const int ra = rankOf(a), rb = rankOf(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
    case 1: {
        const double x = numberOf(a), y = numberOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2:
        return a.asString().compare(b.asString(), Qt::CaseInsensitive);
    case 3:
        return a.asBytes() < b.asBytes() ? -1 : (b.asBytes() < a.asBytes() ? 1 : 0);
    default:
        return 0;
    }
}

// Both * and % stand for any run and both ? and _ for one character; every other character is
// escaped, so "a.b" matches only a literal dot. The anchors make the whole value match, and a
// wildcard also spans line breaks.
QRegularExpression likePattern(const QString& pattern)
{
    QString re = QStringLiteral("^");
    for (QChar c : pattern) {
        if (c == u'*' || c == u'%')
            re += QLatin1String(".*");
        else if (c == u'?' || c == u'_')
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    re += QLatin1Char('$');
    return QRegularExpression(re, QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption |
                                      QRegularExpression::UseUnicodePropertiesOption);
}

// Like over many rows: the common shapes ("x", "x*", "*x", "*x*") compare directly; any other
// pattern is compiled once and kept, since a filter tests the same few patterns on every row.
bool likeMatches(const QString& value, const QString& pattern)
{
    // Only one leading and one trailing wildcard are stripped. Traced: "*ab*" becomes contains
    // "ab". "*" alone leaves an empty core with anyStart only, so endsWith("") matches every
    // value. "a*b" keeps a wildcard inside and goes to a regular expression.
    const auto isAny = [](QChar c) { return c == u'*' || c == u'%'; };
    qsizetype from = 0, to = pattern.size();
    const bool anyStart = to > 0 && isAny(pattern.at(0));
    if (anyStart) ++from;
    const bool anyEnd = to > from && isAny(pattern.at(to - 1));
    if (anyEnd) --to;
    const QStringView core = QStringView(pattern).mid(from, to - from);
    bool plain = true;
    for (QChar c : core)
        if (isAny(c) || c == u'?' || c == u'_') plain = false;
    if (plain) {
        if (anyStart && anyEnd) return value.contains(core, Qt::CaseInsensitive);
        if (anyStart) return value.endsWith(core, Qt::CaseInsensitive);
        if (anyEnd) return value.startsWith(core, Qt::CaseInsensitive);
        return value.compare(core, Qt::CaseInsensitive) == 0;
    }
    // Each thread has its own cache. It is emptied whole once it holds more than 64 patterns,
    // which bounds its size without tracking use.
    static thread_local QHash<QString, QRegularExpression> compiled;
    auto it = compiled.constFind(pattern);
    if (it == compiled.constEnd()) {
        if (compiled.size() > 64) compiled.clear();
        it = compiled.insert(pattern, likePattern(pattern));
    }
    return it->match(value).hasMatch();
}

// IsNull and IsNotNull are decided first. Any other operator is false when either side is Null or
// Empty, so Ne against Null never matches.
bool meets(const Variant& fv, const Criterion& c)
{
    using Op = Criterion::Op;
    const bool isNull = fv.isNull() || fv.isEmpty();
    if (c.op == Op::IsNull) return isNull;
    if (c.op == Op::IsNotNull) return !isNull;
    if (isNull || c.value.isNull() || c.value.isEmpty()) return false;
    switch (c.op) {
    case Op::Like:
        // The text operators compare the text forms of both sides, so a number field holding 123
        // meets Contains "2".
        return likeMatches(textOf(fv), textOf(c.value));
    case Op::Contains:
        return textOf(fv).contains(textOf(c.value), Qt::CaseInsensitive);
    case Op::StartsWith:
        return textOf(fv).startsWith(textOf(c.value), Qt::CaseInsensitive);
    case Op::TextEq:
        return textOf(fv).compare(textOf(c.value), Qt::CaseInsensitive) == 0;
    default:
        break;
    }
    int cmp;
    // A number field compares only with a criterion that reads as a number. Otherwise every
    // operator, Ne included, is false.
    if (fv.isNumeric()) {
        double y;
        if (!criterionNumber(c.value, y)) return false;
        const double x = numberOf(fv);
        cmp = x < y ? -1 : (x > y ? 1 : 0);
    } else if (fv.isBytes()) {
        // Binary values compare only with binary criteria, byte by byte.
        if (!c.value.isBytes()) return false;
        cmp = fv.asBytes() == c.value.asBytes() ? 0 : (fv.asBytes() < c.value.asBytes() ? -1 : 1);
    } else {
        // Any other field, text included, compares as text without case against the criterion's
        // text form.
        cmp = fv.asString().compare(textOf(c.value), Qt::CaseInsensitive);
    }
    switch (c.op) {
    case Op::Eq:
        return cmp == 0;
    case Op::Ne:
        return cmp != 0;
    case Op::Lt:
        return cmp < 0;
    case Op::Le:
        return cmp <= 0;
    case Op::Gt:
        return cmp > 0;
    case Op::Ge:
        return cmp >= 0;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------- Field

QString Field::name() const
{
    return m_rs->m_columns[m_index].name;
}
QString Field::declaredType() const
{
    return m_rs->m_columns[m_index].declType;
}
DataType Field::type() const
{
    return m_rs->m_columns[m_index].type;
}
int Field::classicType() const
{
    const Recordset::Column& c = m_rs->m_columns[size_t(m_index)];
    // The field counts as the row key when its base column is the key column the recordset writes
    // by; read-only fields have no base column.
    const bool rowidKey =
        !c.baseColumn.isEmpty() && m_rs->m_keyColumn.compare(c.baseColumn, Qt::CaseInsensitive) == 0;
    return classicTypeOf(c.declType, rowidKey);
}
int Field::definedSize() const
{
    return m_rs->m_columns[m_index].size;
}
QString Field::baseColumn() const
{
    return m_rs->m_columns[m_index].baseColumn;
}
Variant Field::value() const
{
    return m_rs->readValue(m_index);
}
QString Field::text() const
{
    return textOf(value());
}

// Text counts in UTF-8 bytes, so "é" is 2. Numbers and Yes/No count the characters of their text
// form.
int64_t Field::actualSize() const
{
    const Variant v = value();
    if (v.isBytes()) return v.asBytes().size();
    if (v.isString()) return v.asString().toUtf8().size();
    if (v.isNull() || v.isEmpty()) return 0;
    return textOf(v).size();
}

void Field::setValue(const Variant& v)
{
    m_rs->assign(m_index, v);
}

// Each call hands on the next piece; the position per field lives in m_chunkPos, and a move or
// update resets it. Traced: for a 10-byte value, three calls of getChunk(4) give 4, 4 and 2 bytes,
// then empty. Text is handed on as UTF-8.
QByteArray Field::getChunk(int64_t size)
{
    const Variant v = value();
    if (v.isNull() || v.isEmpty() || size <= 0) return {};
    const QByteArray all = v.isBytes() ? v.asBytes() : textOf(v).toUtf8();
    int64_t& pos = m_rs->m_chunkPos[m_index];
    if (pos >= all.size()) return {};
    const QByteArray piece = all.mid(pos, size);
    pos += piece.size();
    return piece;
}

// The first append after a move, an update or a new record starts from nothing and so replaces the
// stored value. Later appends in the same edit add to the buffer; a buffered value that is not
// binary is dropped.
void Field::appendChunk(const QByteArray& bytes)
{
    // Checked first, so with no current record nothing is assigned.
    m_rs->checkCurrent();
    Variant current;
    if (m_rs->m_editMode != Recordset::EditMode::None && m_rs->m_chunkAppending[m_index]) {
        current = m_rs->m_buffer[m_index];
    }
    QByteArray data = current.isBytes() ? current.asBytes() : QByteArray();
    data.append(bytes);
    m_rs->assign(m_index, Variant(data));
    m_rs->m_chunkAppending[m_index] = true;
}

// ---------------------------------------------------------------- Recordset

Recordset::Recordset(std::shared_ptr<Connection> cnn, const QString& source, const Params& params)
{
    open(std::move(cnn), source, params);
}

Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

void Recordset::open(std::shared_ptr<Connection> cnn, const QString& source, const Params& params)
{
    QString table;
    // Only a bare table name without parameters takes the table path, which selects every column
    // with the name quoted; anything else runs as the statement given.
    if (params.isEmpty() && isTableName(source, table)) {
        openTable(std::move(cnn), table);
        return;
    }
    close();
    m_cnn = std::move(cnn);
    m_source = source;
    m_sql = source;
    m_params = params;
    load();
}

void Recordset::openTable(std::shared_ptr<Connection> cnn, const QString& table)
{
    close();
    m_cnn = std::move(cnn);
    m_source = table;
    m_sql = QStringLiteral("SELECT * FROM ") + quoteId(table);
    m_params.clear();
    load();
}

// The connection and source stay, yet requery refuses afterwards because m_open is false. Clearing
// m_cells destroys every cell of the rows.
void Recordset::close()
{
    m_open = false;
    m_columns.clear();
    m_byName.clear();
    m_byExactName.clear();
    m_firstOfName.clear();
    m_rows.clear();
    m_cells.clear();
    m_view.clear();
    m_baseTable.clear();
    m_keyColumn.clear();
    m_keyField = -1;
    m_editMode = EditMode::None;
    m_buffer.clear();
    m_dirty.clear();
    m_pos = 0;
    m_currentDeleted = false;
    m_filter.clear();
    m_sort.clear();
    m_writeSql.clear();
    m_lastWrite = nullptr;
}

// A pending edit is dropped here without being written, unlike the moves, which write it first.
// The same statement and parameters are read again, and filter and sort stay.
void Recordset::requery()
{
    if (!m_open) raiseData(QStringLiteral("Operation is not allowed when the object is closed."));
    m_editMode = EditMode::None;
    load();
}

namespace {

// Finalizes the statement on every way out, including the exceptions raiseEngine throws.
struct Prepared
{
    sqlite3_stmt* st = nullptr;
    ~Prepared()
    {
        if (st) sqlite3_finalize(st);
    }
};

// Where a result column comes from: the index of its source in the FROM clause (-1 when that
// cannot be told) and whether it is that source's column as it stands.
struct ColumnSource
{
    int source = -1;
    bool plain = false;
};

// The columns that "*" gives for a table or view, lower case; empty when the name is unknown.
QStringList columnsOf(sqlite3* db, const QString& table)
{
    QStringList names;
    Prepared info;
    // Hidden columns of virtual tables (hidden 1) are left out. Generated columns, which "*" also
    // gives, have other hidden values and stay.
    static const QByteArray sql = "SELECT name FROM pragma_table_xinfo(?) WHERE hidden <> 1";
    // A statement that fails to prepare gives an empty list, the same as an unknown name, so the
    // source counts as unknown.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &info.st, nullptr) != SQLITE_OK)
        return names;
    sqlite3_bind_text16(info.st, 1, table.utf16(), int(table.size() * 2), SQLITE_TRANSIENT);
    while (sqlite3_step(info.st) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.st, 0))).toLower();
    return names;
}

// Tells for each of the `selected` result columns of sql its source (see ColumnSource); the
// sources' table names (empty for sub-queries) go to tables. False when the statement cannot be
// read so far, or its columns do not add up to what the engine selects (then no column can be
// put down to a source).
bool columnSources(sqlite3* db, const QString& sql, int selected, std::vector<ColumnSource>& out,
                   QStringList& tables)
{
    using Kind = detail::SelectShape::Item::Kind;
    detail::SelectShape shape;
    if (!detail::readSelectShape(sql, shape)) return false;
    const qsizetype count = shape.sources.size();
    QList<QStringList> columns;
    QList<bool> known;
    for (const auto& src : shape.sources) {
        tables << src.table;
        columns << (src.table.isEmpty() ? QStringList() : columnsOf(db, src.table));
        known << !columns.last().isEmpty();
    }
    // The one source whose alias matches; a qualifier that matches two sources gives -1.
    auto byQualifier = [&](const QString& q) {
        int found = -1;
        for (qsizetype s = 0; s < count; ++s) {
            if (shape.sources[s].alias.compare(q, Qt::CaseInsensitive) != 0) continue;
            if (found >= 0) return -1;
            found = int(s);
        }
        return found;
    };
    // An unqualified column: the one source that has a column of that name.
    auto byColumn = [&](const QString& column) {
        // With a single source every column is taken as its own. With several, one unknown source
        // gives -1, since the column might be its. For example, with FROM a JOIN b where both have
        // x, a bare x gives -1.
        if (count == 1) return 0;
        int found = -1;
        for (qsizetype s = 0; s < count; ++s) {
            if (!known[s]) return -1;
            if (!columns[s].contains(column.toLower())) continue;
            if (found >= 0) return -1;
            found = int(s);
        }
        return found;
    };

    out.clear();
    for (const auto& item : shape.items) {
        if (item.kind == Kind::Other) {
            out.push_back({});
        } else if (item.kind == Kind::Column) {
            out.push_back(
                {item.qualifier.isEmpty() ? byColumn(item.column) : byQualifier(item.qualifier), true});
        } else { // "*" gives every source's columns in turn, "x.*" those of x
            const int only = item.qualifier.isEmpty() ? -1 : byQualifier(item.qualifier);
            // An x.* whose x matches no single source makes the whole reading fail.
            if (!item.qualifier.isEmpty() && only < 0) return false;
            for (qsizetype s = 0; s < count; ++s) {
                if (only >= 0 && s != only) continue;
                if (!known[s]) return false;
                for (qsizetype c = 0; c < columns[s].size(); ++c)
                    out.push_back({int(s), true});
            }
        }
    }
    // For example, a "*" over a source whose columns were found, but which selects fewer or more
    // columns than the engine reports, returns false.
    return int(out.size()) == selected;
}

} // namespace

void Recordset::load()
{
    sqlite3* db = m_cnn->handle();
    QList<Variant> flat;
    // flat holds the values to bind, in the order of the expanded statement's parameters.
    const QString sql = detail::expandLists(m_sql, m_params, flat);

    auto prepare = [&](const QString& text, Prepared& p) {
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &p.st, nullptr);
    };
    Prepared p;
    int rc = prepare(sql, p);
    if (rc != SQLITE_OK) raiseEngine(db, rc);
    // A statement that prepares but yields no statement object is text with nothing to run, such
    // as blanks or comments only.
    if (!p.st) raiseData(QStringLiteral("Command text was not set for the command object."));

    // The one table every column that has an origin comes from.
    auto baseOf = [](sqlite3_stmt* st, int from) {
        QString table;
        bool single = true;
        for (int i = from; i < sqlite3_column_count(st); ++i) {
            const char* t = sqlite3_column_table_name(st, i);
            const char* d = sqlite3_column_database_name(st, i);
            if (!t) continue;
            const QString name = QString::fromUtf8(t);
            if (qstrcmp(d, "main") != 0 ||
                (!table.isEmpty() && table.compare(name, Qt::CaseInsensitive) != 0))
                single = false;
            table = name;
        }
        return single ? table : QString();
    };
    QString base = baseOf(p.st, 0);
    // Which source of the FROM clause each result column comes from, and whether it is a column
    // as it stands (a lookup or a second copy of the table has the same origin, but another row).
    const int selected = sqlite3_column_count(p.st);
    std::vector<ColumnSource> sources;
    QStringList sourceTables;
    // The base is kept only when every result column can be put down to a source.
    if (!base.isEmpty() && !columnSources(db, sql, selected, sources, sourceTables)) base.clear();
    // In a self-join both copies of the table match here; keySource then picks the copy whose row
    // is written.
    auto ofBase = [&](int source) {
        return source >= 0 && !sourceTables[source].isEmpty() &&
               sourceTables[source].compare(base, Qt::CaseInsensitive) == 0;
    };
    QString keyColumn;
    QSet<QString> defaults; // lower-case names of base columns with a DEFAULT
    int keyField = -1;
    int keySource = -1; // the source whose row the key names
    int hidden = 0;     // leading result columns that are not fields
    if (!base.isEmpty()) {
        // The INTEGER PRIMARY KEY is the rowid itself; tables without one are reached by rowid.
        Prepared info;
        prepare(QStringLiteral("SELECT name, type, pk, dflt_value IS NOT NULL FROM pragma_table_info(?)"),
                info);
        sqlite3_bind_text16(info.st, 1, base.utf16(), int(base.size() * 2), SQLITE_TRANSIENT);
        QStringList pkCols;
        QString pkType;
        while (sqlite3_step(info.st) == SQLITE_ROW) {
            const QString name =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.st, 0)));
            if (sqlite3_column_int(info.st, 3)) defaults << name.toLower();
            if (sqlite3_column_int(info.st, 2) > 0) {
                pkCols << name;
                pkType = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.st, 1)));
            }
        }
        // Only a single-column key declared exactly INTEGER is the rowid itself. An INT key, or a
        // key over several columns, falls back to rowid.
        const bool ipk =
            pkCols.size() == 1 && pkType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        keyColumn = ipk ? pkCols.first() : QStringLiteral("rowid");
        if (ipk) {
            // The first plain result column of the base that is the key column becomes the key
            // field; its source becomes the one whose row may be written.
            for (int i = 0; i < selected; ++i) {
                const char* t = sqlite3_column_table_name(p.st, i);
                const char* o = sqlite3_column_origin_name(p.st, i);
                if (t && o && sources[size_t(i)].plain && ofBase(sources[size_t(i)].source) &&
                    keyColumn.compare(QString::fromUtf8(o), Qt::CaseInsensitive) == 0) {
                    keyField = i;
                    keySource = sources[size_t(i)].source;
                    break;
                }
            }
        }
        if (keyField < 0) {
            // Select the key as well, in front of what the statement selects (only one table can
            // be meant by an unqualified rowid).
            Prepared withKey;
            bool ok = false;
            // Only a statement over the base alone, with no grouping words, can take the added
            // rowid without changing its rows.
            if (sourceTables.size() == 1 && ofBase(0) && selectsPlainRows(sql)) {
                static const QRegularExpression start(QStringLiteral("^\\s*select\\s"),
                                                      QRegularExpression::CaseInsensitiveOption);
                QString keyed = sql;
                const auto m = start.match(keyed);
                // Inserted right after the leading select. For example, "SELECT a FROM t" becomes
                // "SELECT _rowid_ AS __tallex_key, a FROM t".
                keyed.insert(m.capturedEnd(),
                             QStringLiteral("_rowid_ AS ") + kHiddenKey + QStringLiteral(", "));
                // A table without a rowid fails to prepare here and so stays read-only.
                if (prepare(keyed, withKey) == SQLITE_OK && withKey.st) {
                    const char* t = sqlite3_column_table_name(withKey.st, 0);
                    // The added column must itself come from the base, and every other column must
                    // still come from it.
                    ok = t && base.compare(QString::fromUtf8(t), Qt::CaseInsensitive) == 0 &&
                         baseOf(withKey.st, 0) == base;
                }
            }
            if (ok) {
                // The keyed statement takes the place of p; the first one is finalized when
                // withKey goes out of scope.
                std::swap(p.st, withKey.st);
                hidden = 1;
                keySource = 0;
            } else {
                // With no base, assign, addNew and deleteRecord all refuse.
                base.clear(); // read-only
                keyColumn.clear();
            }
        }
    }

    // Bound only now, because the statement may have been replaced. The added rowid takes no
    // parameter, so the same values bind to the keyed one.
    rc = detail::bindAll(p.st, flat);
    if (rc != SQLITE_OK) raiseEngine(db, rc);

    std::vector<Column> columns;
    const int n = sqlite3_column_count(p.st);
    for (int i = hidden; i < n; ++i) {
        Column c;
        c.name = QString::fromUtf8(sqlite3_column_name(p.st, i));
        c.declType = QString::fromUtf8(sqlite3_column_decltype(p.st, i));
        c.type = dataTypeOf(c.declType);
        c.size = declaredSize(c.declType);
        c.affinity = affinityOf(c.declType);
        // Only a column of the row that the key names may be written.
        const ColumnSource& from = sources.empty() ? ColumnSource{} : sources[size_t(i - hidden)];
        if (!base.isEmpty() && sqlite3_column_table_name(p.st, i) && from.plain && from.source == keySource) {
            c.baseColumn = QString::fromUtf8(sqlite3_column_origin_name(p.st, i));
            c.hasDefault = defaults.contains(c.baseColumn.toLower());
        }
        columns.push_back(std::move(c));
    }

    CellStore cells;
    std::deque<Row> rows;
    // Column 0 when the rowid was added, else the key field's column, or -1 for read-only rows,
    // which keep their default key.
    const int keyIndex = hidden ? 0 : keyField;
    while ((rc = sqlite3_step(p.st)) == SQLITE_ROW) {
        Row r;
        r.values = cells.allocate(size_t(n - hidden));
        for (int i = hidden; i < n; ++i) {
            Variant v = detail::columnValue(p.st, i);
            // The engine holds Yes/No as numbers; any non-zero number reads as true.
            if (columns[size_t(i - hidden)].type == DataType::YesNo && v.isNumeric())
                v = Variant(numberOf(v) != 0);
            r.values[i - hidden] = std::move(v);
        }
        if (keyIndex >= 0) r.key = sqlite3_column_int64(p.st, keyIndex);
        rows.push_back(r);
    }
    // A failing step raises before any member changes, so a failing Requery keeps the rows it had.
    if (rc != SQLITE_DONE) raiseEngine(db, rc);

    m_columns = std::move(columns);
    m_rows = std::move(rows);
    m_cells = std::move(cells);
    m_baseTable = base;
    m_keyColumn = keyColumn;
    m_keyField = hidden ? -1 : keyField;
    m_byName.clear();
    m_byExactName.clear();
    m_writeSql.clear();
    m_lastWrite = nullptr;
    // Where names repeat (for example, two id columns of a join), only the first of each spelling
    // is marked. Name lookups, exact or without case, find that first one.
    m_firstOfName.assign(m_columns.size(), false);
    m_nextGuess = 0;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const QString k = m_columns[i].name.toLower();
        if (!m_byName.contains(k)) {
            m_byName.insert(k, int(i));
            m_byExactName.insert(m_columns[i].name, int(i));
            m_firstOfName[i] = true;
        }
    }
    m_editMode = EditMode::None;
    m_buffer.assign(m_columns.size(), Variant());
    m_dirty.assign(m_columns.size(), false);
    m_chunkPos.assign(m_columns.size(), 0);
    m_chunkAppending.assign(m_columns.size(), false);
    m_open = true;
    // Filter and sort are kept across Requery; a sort key that no longer exists is dropped.
    rebuildView();
}

// The groups of m_filter are alternatives: a row is kept when any group matches it. Within a group
// every criterion must hold. Rows deleted through this recordset are always left out.
void Recordset::rebuildView()
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        if (r.deleted) continue;
        bool keep = m_filter.isEmpty();
        for (const Criteria& group : m_filter) {
            if (matches(r, group)) {
                keep = true;
                break;
            }
        }
        if (keep) m_view.push_back(int(i));
    }
    if (!m_sort.isEmpty()) {
        std::vector<std::pair<int, bool>> keys;
        // Sort fields that are no longer found are skipped, not raised.
        for (const SortKey& k : m_sort) {
            const int idx = fieldIndex(k.field);
            if (idx >= 0) keys.push_back({idx, k.descending});
        }
        // The sort is stable, so rows with equal keys keep their reading order.
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            for (const auto& [idx, desc] : keys) {
                const int c = compareValues(m_rows[size_t(a)].values[size_t(idx)],
                                            m_rows[size_t(b)].values[size_t(idx)]);
                if (c != 0) return desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    // Every rebuild goes back to the first record.
    m_pos = 0;
    m_currentDeleted = false;
    resetChunks();
}

bool Recordset::matches(const Row& row, const Criteria& criteria) const
{
    for (const Criterion& c : criteria) {
        const int idx = fieldIndex(c.field);
        // A field that is not found fails the whole group.
        if (idx < 0 || !meets(row.values[size_t(idx)], c)) return false;
    }
    return true;
}

int64_t Recordset::recordCount() const
{
    return m_open ? int64_t(m_view.size()) : -1;
}
bool Recordset::bof() const
{
    // An empty view is at both BOF and EOF.
    return m_view.empty() || m_pos < 0;
}
bool Recordset::eof() const
{
    return m_view.empty() || m_pos >= int64_t(m_view.size());
}

void Recordset::resetChunks()
{
    std::fill(m_chunkPos.begin(), m_chunkPos.end(), 0);
    std::fill(m_chunkAppending.begin(), m_chunkAppending.end(), false);
}

namespace {
void requireOpen(bool open)
{
    if (!open)
        throw Error(err::DataEngine, QStringLiteral("Operation is not allowed when the object is closed."),
                    QStringLiteral("SQLite"));
}
} // namespace

void Recordset::moveFirst()
{
    requireOpen(m_open);
    // The pending edit is written first; if that write raises, the position stays where it was.
    if (m_editMode != EditMode::None) update();
    m_pos = 0;
    m_currentDeleted = false;
    resetChunks();
}

void Recordset::moveLast()
{
    requireOpen(m_open);
    if (m_editMode != EditMode::None) update();
    m_pos = int64_t(m_view.size()) - 1;
    // On an empty view the position stays 0, where bof and eof both hold.
    if (m_view.empty()) m_pos = 0;
    m_currentDeleted = false;
    resetChunks();
}

void Recordset::moveNext()
{
    requireOpen(m_open);
    if (m_editMode != EditMode::None) update();
    if (eof() && !m_currentDeleted) throw Error(err::NoCurrentRecord);
    // Traced: in a view of five records at position 2, deleteRecord erases that entry, so the
    // former fourth record is now at 2 and moveNext only clears the flag.
    if (m_currentDeleted)
        m_currentDeleted = false; // the next record has already moved into this place
    else
        ++m_pos;
    resetChunks();
}

void Recordset::movePrevious()
{
    requireOpen(m_open);
    if (m_editMode != EditMode::None) update();
    // The first call at record 1 goes to position -1 (BOF); a second call raises. After a delete
    // it reaches the record before the deleted one.
    if (bof()) throw Error(err::NoCurrentRecord);
    m_currentDeleted = false;
    --m_pos;
    if (m_view.empty()) m_pos = 0;
    resetChunks();
}

int64_t Recordset::absolutePosition() const
{
    // Records count from 1; an empty view or a position before the first gives PosBOF.
    if (bof()) return m_pos < 0 || m_view.empty() ? PosBOF : PosEOF;
    if (eof()) return PosEOF;
    return m_pos + 1;
}

void Recordset::setAbsolutePosition(int64_t position)
{
    requireOpen(m_open);
    // The range is checked before the pending edit is written, so a bad position leaves the edit
    // pending.
    if (position < 1 || position > int64_t(m_view.size()))
        throw Error(err::InvalidProcedureCall,
                    QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in "
                                   "conflict with one another."));
    if (m_editMode != EditMode::None) update();
    m_pos = position - 1;
    m_currentDeleted = false;
    resetChunks();
}

int Recordset::fieldCount() const
{
    return int(m_columns.size());
}

Field Recordset::field(int index)
{
    if (index < 0 || index >= int(m_columns.size())) throw Error(err::ItemNotFound);
    return Field(this, index);
}

Field Recordset::field(const QString& name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(err::ItemNotFound,
                    standardDescription(err::ItemNotFound) + QStringLiteral(" (") + name + u')');
    return Field(this, i);
}

bool Recordset::hasField(const QString& name) const
{
    return fieldIndex(name) >= 0;
}
int Recordset::fieldIndex(const QString& name) const
{
    // Fields are mostly named in the order of the columns, record after record: try the one
    // after the last field named first (only a column that is the first of its spelling).
    const size_t guess = m_nextGuess < m_columns.size() ? m_nextGuess : 0;
    if (guess < m_firstOfName.size() && m_firstOfName[guess] && m_columns[guess].name == name) {
        m_nextGuess = guess + 1;
        return int(guess);
    }
    const auto it = m_byExactName.constFind(name);
    if (it != m_byExactName.constEnd()) m_nextGuess = size_t(*it) + 1;
    // The exact spelling is tried first and then the name without case, so NAME finds Name; a
    // match found only without case does not move the guess.
    return it != m_byExactName.constEnd() ? *it : m_byName.value(name.toLower(), -1);
}

Variant Recordset::valueAt(int64_t position, int index) const
{
    if (position < 1 || position > int64_t(m_view.size())) throw Error(err::NoCurrentRecord);
    if (index < 0 || index >= int(m_columns.size())) throw Error(err::ItemNotFound);
    // Reads the stored rows, never the edit buffer.
    return m_rows[size_t(m_view[size_t(position - 1)])].values[size_t(index)];
}

QStringList Recordset::fieldNames() const
{
    QStringList out;
    for (const Column& c : m_columns)
        out << c.name;
    return out;
}

void Recordset::setFilter(const Criteria& criteria)
{
    setFilterAny(criteria.isEmpty() ? QList<Criteria>{} : QList<Criteria>{criteria});
}

void Recordset::setFilterAny(const QList<Criteria>& groups)
{
    requireOpen(m_open);
    // Every field name is checked before the pending edit is written and the filter replaced, so
    // an unknown name changes nothing.
    for (const Criteria& g : groups)
        for (const Criterion& c : g)
            field(c.field); // unknown names raise 3265 before anything changes
    if (m_editMode != EditMode::None) update();
    m_filter = groups;
    rebuildView();
}

bool Recordset::find(const Criteria& criteria, bool skipCurrent, bool forward)
{
    requireOpen(m_open);
    for (const Criterion& c : criteria)
        field(c.field);
    if (m_editMode != EditMode::None) update();
    const int64_t size = int64_t(m_view.size());
    // The search starts from the current record. At BOF it starts forward from the first record,
    // at EOF backward from the last. After a delete it starts forward from the record that moved
    // into the place, and backward from the one before it.
    int64_t i = std::clamp<int64_t>(m_pos, -1, size);
    if (m_currentDeleted && forward) skipCurrent = false;
    if (skipCurrent || i < 0 || i >= size) i += forward ? 1 : -1;
    if (!forward && m_currentDeleted) i = m_pos - 1;
    m_currentDeleted = false;
    resetChunks();
    for (; i >= 0 && i < size; i += forward ? 1 : -1) {
        if (matches(m_rows[size_t(m_view[size_t(i)])], criteria)) {
            m_pos = i;
            return true;
        }
    }
    // When nothing matches, the position ends at EOF (forward) or BOF (backward).
    m_pos = forward ? size : -1;
    return false;
}

void Recordset::setSort(const QList<SortKey>& keys)
{
    requireOpen(m_open);
    for (const SortKey& k : keys)
        field(k.field);
    if (m_editMode != EditMode::None) update();
    m_sort = keys;
    rebuildView();
}

// Traced: "[Last Name] DESC, City" gives Last Name descending, then City ascending. A name without
// brackets may hold spaces; only a last word of ASC or DESC is taken as the direction.
void Recordset::setSort(const QString& fieldList)
{
    QList<SortKey> keys;
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:\\[([^\\]]+)\\]|(.+?))\\s*(?:\\s(ASC|DESC))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& part : fieldList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto m = re.match(part);
        if (!m.hasMatch()) throw Error(err::ItemNotFound);
        SortKey k;
        k.field = m.captured(1).isEmpty() ? m.captured(2).trimmed() : m.captured(1);
        k.descending = m.captured(3).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        keys << k;
    }
    setSort(keys);
}

void Recordset::checkCurrent() const
{
    requireOpen(m_open);
    // A new record needs no current row.
    if (m_editMode == EditMode::Adding) return;
    if (m_currentDeleted || bof() || eof()) throw Error(err::NoCurrentRecord);
}

const Recordset::Row& Recordset::currentRow() const
{
    return m_rows[size_t(m_view[size_t(m_pos)])];
}

Variant Recordset::readValue(int col) const
{
    checkCurrent();
    // During an edit the buffer is read, so values assigned but not yet written read back as
    // assigned.
    if (m_editMode != EditMode::None) return m_buffer[size_t(col)];
    return currentRow().values[size_t(col)];
}

void Recordset::beginEdit()
{
    // The row is copied into the buffer only once per edit, so later assignments keep the earlier
    // ones.
    if (m_editMode != EditMode::None) return;
    checkCurrent();
    const Variant* values = currentRow().values;
    m_buffer.assign(values, values + m_columns.size());
    std::fill(m_dirty.begin(), m_dirty.end(), false);
    m_editMode = EditMode::Editing;
}

void Recordset::assign(int col, const Variant& v)
{
    // Every check runs before beginEdit, so a refused value leaves the record unedited.
    checkCurrent();
    const Column& c = m_columns[size_t(col)];
    if (m_baseTable.isEmpty()) raiseData(QStringLiteral("Current Recordset does not support updating."));
    if (c.baseColumn.isEmpty()) raiseData(QStringLiteral("Field '%1' cannot be updated.").arg(c.name));
    Variant value = coerceForColumn(v, c.type); // numeric fields refuse text that is no number
    if (c.type == DataType::YesNo && !value.isNull()) value = Variant(value.asLong() != 0);
    // Length is counted in UTF-16 units against the declared size; a size of 0 sets no limit.
    if (c.size > 0 && value.isString() && value.asString().size() > c.size)
        raiseData(
            QStringLiteral("The field '%1' is too small to accept the amount of data you attempted to add.")
                .arg(c.name));
    beginEdit();
    m_buffer[size_t(col)] = std::move(value);
    m_dirty[size_t(col)] = true;
}

void Recordset::addNew()
{
    requireOpen(m_open);
    if (m_baseTable.isEmpty()) raiseData(QStringLiteral("Current Recordset does not support updating."));
    if (m_editMode != EditMode::None) update();
    // All fields start Null and none is assigned, so an update with nothing assigned inserts
    // DEFAULT VALUES.
    m_buffer.assign(m_columns.size(), Variant::null());
    std::fill(m_dirty.begin(), m_dirty.end(), false);
    resetChunks();
    m_editMode = EditMode::Adding;
}

void Recordset::cancelUpdate()
{
    // The buffer is left as it is; with no edit mode it is no longer read.
    m_editMode = EditMode::None;
    std::fill(m_dirty.begin(), m_dirty.end(), false);
    resetChunks();
}

void Recordset::update()
{
    requireOpen(m_open);
    if (m_editMode == EditMode::None) return;
    const bool adding = m_editMode == EditMode::Adding;
    // An edit that assigned nothing writes nothing.
    if (!adding && std::find(m_dirty.begin(), m_dirty.end(), true) == m_dirty.end()) {
        cancelUpdate();
        return;
    }
    const QString& sql = writeStatement(adding);

    sqlite3* db = m_cnn->handle();
    int64_t key = 0;
    {
        sqlite3_stmt* st = m_cnn->cachedStatement(sql);
        // Gives the cached statement back when the block ends, on a throw as well.
        const detail::CachedUse release{*m_cnn, st};
        int p = 1;
        // Values bind in column order, the same order writeStatement uses for its placeholders;
        // the key binds last, for the WHERE.
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (!m_dirty[i]) continue;
            const int rc = detail::bindValue(st, p++, m_buffer[i]);
            if (rc != SQLITE_OK) raiseEngine(db, rc);
        }
        if (!adding) sqlite3_bind_int64(st, p, currentRow().key);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) raiseEngine(db, rc);
        // No row changed means no row with that key is left in the table.
        if (!adding && sqlite3_changes64(db) == 0)
            raiseData(
                QStringLiteral("Row cannot be located for updating. Some values may have been changed since "
                               "it was last read."));
        key = adding ? sqlite3_last_insert_rowid(db) : currentRow().key;
        // When the key field itself was assigned an integer, the row's key follows it.
        if (!adding && m_keyField >= 0 && m_dirty[size_t(m_keyField)] &&
            m_buffer[size_t(m_keyField)].type() == Variant::Type::Long)
            key = m_buffer[size_t(m_keyField)].asLong(); // the key itself was changed
    }

    // Runs before the row changes, since an edit reads the row's values as they were.
    fillRowAfterWrite(adding, key);
    Row* row;
    if (adding) {
        m_rows.push_back(Row{m_cells.allocate(m_columns.size()), key, false});
        row = &m_rows.back();
        // A new record joins the end of the rows in view, filter or not, until the next Requery.
        m_view.push_back(int(m_rows.size() - 1));
        m_pos = int64_t(m_view.size()) - 1;
        m_currentDeleted = false;
    } else {
        row = &m_rows[size_t(m_view[size_t(m_pos)])];
        row->key = key;
    }
    std::move(m_written.begin(), m_written.end(), row->values);
    m_editMode = EditMode::None;
    std::fill(m_dirty.begin(), m_dirty.end(), false);
    resetChunks();
}

// The statement text for the fields assigned now; the connection keeps it prepared.
const QString& Recordset::writeStatement(bool adding)
{
    // The same mode and the same assigned fields as last time reuse the text without building a
    // key.
    if (m_lastWrite && m_lastAdding == adding && m_lastDirty == m_dirty) return *m_lastWrite;
    // Traced: with three columns, editing the first and third gives "E101" and "UPDATE t SET a =
    // ?, c = ? WHERE key = ?". Adding with nothing assigned gives "A000" and INSERT ... DEFAULT
    // VALUES.
    QByteArray shape(qsizetype(m_columns.size() + 1), '0');
    shape[0] = adding ? 'A' : 'E';
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_dirty[i]) shape[qsizetype(i + 1)] = '1';
    QString& sql = m_writeSql[shape];
    if (sql.isEmpty()) {
        QString cols, marks, sets;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (!m_dirty[i]) continue;
            const QString col = quoteId(m_columns[i].baseColumn);
            cols += (cols.isEmpty() ? QString() : QStringLiteral(", ")) + col;
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
            sets += (sets.isEmpty() ? QString() : QStringLiteral(", ")) + col + QStringLiteral(" = ?");
        }
        if (adding)
            sql =
                QStringLiteral("INSERT INTO ") + quoteId(m_baseTable) +
                (cols.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                                : QStringLiteral(" (") + cols + QStringLiteral(") VALUES (") + marks + u')');
        else
            sql = QStringLiteral("UPDATE ") + quoteId(m_baseTable) + QStringLiteral(" SET ") + sets +
                  QStringLiteral(" WHERE ") + quoteId(m_keyColumn) + QStringLiteral(" = ?");
    }
    // QHash keeps its values in place until it changes, and it changes only here.
    m_lastWrite = &sql;
    m_lastAdding = adding;
    m_lastDirty = m_dirty;
    return sql;
}

// The record as the table now holds it (into m_written): the written values in the form the
// engine stores them, read back from the table only where that form cannot be known here
// (defaults, conversions).
void Recordset::fillRowAfterWrite(bool adding, int64_t key)
{
    m_written.resize(m_columns.size());
    bool readBack = false;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        Variant& v = m_written[i];
        if (c.baseColumn.isEmpty()) {
            // Fields that are not columns of the table keep their old value on an edit and are
            // Null on a new record.
            v = adding ? Variant::null() : currentRow().values[i];
        } else if (m_dirty[i]) {
            v = m_buffer[i];
            readBack = !storedForm(v, c.affinity, c.type == DataType::YesNo) || readBack;
        } else if (!adding) {
            v = currentRow().values[i];
        } else if (m_keyField == int(i)) {
            v = Variant(static_cast<long long>(key));
        } else {
            v = Variant::null();
            // An unassigned column with a DEFAULT holds what the table chose, so it must be read
            // back.
            readBack = readBack || c.hasDefault;
        }
    }
    if (!readBack) return;
    QString cols;
    for (const Column& c : m_columns)
        cols += (cols.isEmpty() ? QString() : QStringLiteral(", ")) +
                (c.baseColumn.isEmpty() ? QStringLiteral("NULL") : quoteId(c.baseColumn));
    const QString sql = QStringLiteral("SELECT ") + cols + QStringLiteral(" FROM ") + quoteId(m_baseTable) +
                        QStringLiteral(" WHERE _rowid_ = ?");
    sqlite3_stmt* st = m_cnn->cachedStatement(sql);
    const detail::CachedUse release{*m_cnn, st};
    sqlite3_bind_int64(st, 1, key);
    const int rc = sqlite3_step(st);
    // A row that cannot be found raises SQLITE_NOTFOUND.
    if (rc != SQLITE_ROW) raiseEngine(m_cnn->handle(), rc == SQLITE_DONE ? SQLITE_NOTFOUND : rc);
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].baseColumn.isEmpty()) continue;
        Variant v = detail::columnValue(st, int(i));
        if (m_columns[i].type == DataType::YesNo && v.isNumeric()) v = Variant(numberOf(v) != 0);
        m_written[i] = std::move(v);
    }
}

// The source is left with no blocks, so its clear frees nothing.
Recordset::CellStore::CellStore(CellStore&& o) noexcept
    : m_blocks(std::exchange(o.m_blocks, {})), m_used(std::exchange(o.m_used, 0))
{
}

Recordset::CellStore& Recordset::CellStore::operator=(CellStore&& o) noexcept
{
    if (this != &o) {
        clear();
        m_blocks = std::exchange(o.m_blocks, {});
        m_used = std::exchange(o.m_used, 0);
    }
    return *this;
}

Variant* Recordset::CellStore::allocate(size_t count)
{
    // Blocks double with the rows up to the size of a huge page; blocks of that size ask the
    // system for huge pages, which fill with far fewer page faults.
    constexpr size_t kFirst = 64;
    constexpr size_t kHugePage = size_t(2) << 20;
    constexpr size_t kLargest = kHugePage / sizeof(Variant);
    // A row never spans two blocks. When it does not fit, the rest of the last block stays unused
    // and a new block starts.
    if (m_blocks.empty() || m_used + count > m_blocks.back().size) {
        // Blocks grow 64, 128, 256 cells and so on, up to 2 MB of cells. A row larger than that
        // gets a block of its own size.
        size_t size = m_blocks.empty() ? kFirst : std::min(m_blocks.back().size * 2, kLargest);
        size = std::max(size, count);
        const size_t bytes = size * sizeof(Variant);
        void* memory;
        if (bytes >= kHugePage) {
            // aligned_alloc needs a size that is a multiple of the alignment, so the size is
            // rounded up to whole huge pages.
            const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
            memory = std::aligned_alloc(kHugePage, rounded);
            if (memory) ::madvise(memory, rounded, MADV_HUGEPAGE); // a wish: refused, it is ordinary memory
        } else {
            memory = std::malloc(bytes);
        }
        if (!memory) throw std::bad_alloc();
        Variant* cells = static_cast<Variant*>(memory);
        // Every cell is constructed at once, which is why clear destroys whole blocks, unused
        // cells included.
        std::uninitialized_default_construct_n(cells, size);
        m_blocks.push_back({cells, size});
        m_used = 0;
    }
    Variant* cells = m_blocks.back().cells + m_used;
    m_used += count;
    return cells;
}

void Recordset::CellStore::clear()
{
    for (const Block& b : m_blocks) {
        std::destroy_n(b.cells, b.size);
        std::free(b.cells);
    }
    m_blocks.clear();
    m_used = 0;
}

void Recordset::deleteRecord()
{
    requireOpen(m_open);
    // A new record that was never written is only dropped; nothing is deleted from the table.
    if (m_editMode == EditMode::Adding) {
        cancelUpdate();
        return;
    }
    // A pending edit is discarded here, not written.
    cancelUpdate();
    checkCurrent();
    if (m_baseTable.isEmpty()) raiseData(QStringLiteral("Current Recordset does not support updating."));
    const int64_t key = currentRow().key;
    m_cnn->execute(QStringLiteral("DELETE FROM ") + quoteId(m_baseTable) + QStringLiteral(" WHERE ") +
                       quoteId(m_keyColumn) + QStringLiteral(" = ?"),
                   {Variant(static_cast<long long>(key))});
    // The row stays in m_rows with its cells, marked deleted so that rebuildView skips it. Only
    // its entry in the view goes, and until a move there is no current record.
    m_rows[size_t(m_view[size_t(m_pos)])].deleted = true;
    m_view.erase(m_view.begin() + m_pos);
    m_currentDeleted = true;
}

} // namespace platform
