// The rowset XML writer.
#include "tools/export/rowset_xml.h"

#include "platform/core/error.h"
#include "platform/data/statement.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <cmath>

namespace tools::exportxml {

namespace {

// The namespace URIs that writeRowsetXml binds to the prefixes s, dt, rs and z. They are written
// out exactly as they stand.
const QString NsS = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString NsDt = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString NsRs = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString NsZ = QStringLiteral("#RowsetSchema");

// Each kind decides both the datatype written in the schema and how a value is turned into text in
// the rows.
enum class Kind { Int, I2, Ui1, Boolean, String, LongString, Float, Currency, DateTime, Binary };

struct TypeOf
{
    Kind kind = Kind::String;
    // maxLength is written only for String, LongString and Binary; for the other kinds the 255
    // default goes unused.
    int maxLength = 255;
};

// The checks run in order on the trimmed, upper-cased declared type, and the first matching prefix
// decides: "INTEGER" is Int, "MEMO" is LongString, and "VARCHAR(50)" matches nothing and becomes a
// String of 50.
TypeOf typeOf(const QString& declared)
{
    const QString t = declared.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("\\((\\d+)\\)"));
    const auto m = sized.match(t);
    // A size in parentheses sets maxLength, and 255 is used without one.
    const int size = m.hasMatch() ? m.captured(1).toInt() : 255;
    auto starts = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (t.startsWith(QLatin1String(n))) return true;
        return false;
    };
    if (starts({"YESNO", "BIT", "BOOL"})) return {Kind::Boolean};
    if (starts({"BYTE", "TINYINT"})) return {Kind::Ui1};
    if (starts({"SHORT", "SMALLINT"})) return {Kind::I2};
    if (starts({"CURRENCY", "MONEY"})) return {Kind::Currency};
    // LONG counts only on its own or followed by a space, so LONGTEXT and LONGBINARY are not taken
    // as integers. INT also covers INTEGER.
    if (starts({"COUNTER", "AUTOINCREMENT", "LONG ", "INT"}) || t == QLatin1String("LONG"))
        return {Kind::Int};
    if (starts({"DOUBLE", "REAL", "FLOAT", "SINGLE", "NUMERIC", "DECIMAL"})) return {Kind::Float};
    if (starts({"DATE", "TIME"})) return {Kind::DateTime};
    if (starts({"LONGBINARY", "BLOB", "BINARY", "VARBINARY"})) return {Kind::Binary, size};
    // TEXT with a size, such as "TEXT(100)", falls through to a String of 100; only an unsized
    // text type is long.
    if (starts({"LONGTEXT", "MEMO", "TEXT"}) && !m.hasMatch()) return {Kind::LongString, 536870910};
    return {Kind::String, size};
}

// Only a name that passes is used as the attribute name. "Unit Price" (a space) or "1stQty" (a
// leading digit) fails, and so does any name starting with "xml" in any letter case.
bool isXmlName(const QString& n)
{
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_\\x{0080}-\\x{FFFD}][A-Za-z0-9_.\\-\\x{0080}-\\x{FFFD}]*$"));
    return !n.isEmpty() && re.match(n).hasMatch() && !n.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

// The first character XML 1.0 cannot hold, or -1.
qsizetype badCharAt(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        // Below 0x20, only tab, line feed and carriage return are allowed.
        if (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) return i;
        if (u == 0xFFFE || u == 0xFFFF) return i;
        // A high surrogate counts only when a low one follows it; the pair is one character and
        // both units are skipped. A lone low surrogate fails.
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= s.size() || !QChar::isLowSurrogate(s[i + 1].unicode())) return i;
            ++i;
        } else if (QChar::isLowSurrogate(u)) {
            return i;
        }
    }
    return -1;
}

QString number(double d)
{
    // Whole numbers smaller than 1e15 in size are written as plain integers: 1e10 gives
    // "10000000000" rather than an exponent form.
    if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    // 15 significant digits are tried first, and 17 only when 15 do not read back to the same
    // double: 0.1 stays "0.1", while 0.1 + 0.2 needs "0.30000000000000004".
    QString s = QString::number(d, 'g', 15);
    if (s.toDouble() != d) s = QString::number(d, 'g', 17);
    return s;
}

// Each format is tried in turn, and the first that parses is rewritten as yyyy-MM-ddTHH:mm:ss; a
// date alone gets 00:00:00. Text that no format fits is written unchanged.
QString dateTimeText(const QString& stored)
{
    for (const char* f :
         {"yyyy-MM-dd HH:mm:ss", "yyyy/MM/dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "yyyy/MM/dd"}) {
        const QDateTime dt = QDateTime::fromString(stored, QString::fromLatin1(f));
        if (dt.isValid()) return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    return stored;
}

} // namespace

// The description carries the code in lowercase hex of at least four digits; code() gives the same
// value in uppercase, so 0xb becomes "U+000B".
UnwritableCharacter::UnwritableCharacter(const QString& column, char16_t character)
    : platform::Error(platform::err::InvalidProcedureCall,
                      QStringLiteral("The column %1 holds a character that XML cannot hold (U+%2)")
                          .arg(column)
                          .arg(int(character), 4, 16, QLatin1Char('0'))),
      m_column(column), m_character(character)
{
}

QString UnwritableCharacter::code() const
{
    return QStringLiteral("U+") +
           QStringLiteral("%1").arg(int(m_character), 4, 16, QLatin1Char('0')).toUpper();
}

// Only the name and declared type come from the statement. nullable stays true, and keyColumn and
// autoIncrement stay false, unless the caller sets them.
QList<RowsetColumn> columnsOf(platform::Statement& st)
{
    QList<RowsetColumn> cols;
    for (int i = 0; i < st.columnCount(); ++i) {
        RowsetColumn c;
        c.name = st.columnName(i);
        c.declaredType = st.columnDeclaredType(i);
        cols.append(c);
    }
    return cols;
}

qint64 writeRowsetXml(QIODevice& out, platform::Statement& st, const QList<RowsetColumn>& columns)
{
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(false);
    // The namespaces are declared before the root element, so all four prefixes are bound on it
    // and can be used throughout.
    w.writeNamespace(NsS, QStringLiteral("s"));
    w.writeNamespace(NsDt, QStringLiteral("dt"));
    w.writeNamespace(NsRs, QStringLiteral("rs"));
    w.writeNamespace(NsZ, QStringLiteral("z"));
    w.writeStartElement(QStringLiteral("xml"));
    w.writeStartElement(NsS, QStringLiteral("Schema"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    w.writeStartElement(NsS, QStringLiteral("ElementType"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    w.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    QStringList names;
    QList<TypeOf> types;
    for (int i = 0; i < columns.size(); ++i) {
        const RowsetColumn& c = columns[i];
        // A name that cannot be an XML name is written as c followed by its zero-based position,
        // for example c3, with the real name kept in rs:name. The rows use the same made name.
        const bool made = !isXmlName(c.name);
        names.append(made ? QStringLiteral("c%1").arg(i) : c.name);
        types.append(typeOf(c.declaredType));
        const TypeOf& t = types.last();
        w.writeStartElement(NsS, QStringLiteral("AttributeType"));
        w.writeAttribute(QStringLiteral("name"), names.last());
        if (made) w.writeAttribute(NsRs, QStringLiteral("name"), c.name);
        // rs:number counts from 1, while i counts from 0.
        w.writeAttribute(NsRs, QStringLiteral("number"), QString::number(i + 1));
        if (c.nullable) w.writeAttribute(NsRs, QStringLiteral("nullable"), QStringLiteral("true"));
        if (!c.baseTable.isEmpty()) w.writeAttribute(NsRs, QStringLiteral("basetable"), c.baseTable);
        if (!c.baseColumn.isEmpty()) w.writeAttribute(NsRs, QStringLiteral("basecolumn"), c.baseColumn);
        if (c.keyColumn) w.writeAttribute(NsRs, QStringLiteral("keycolumn"), QStringLiteral("true"));
        if (c.autoIncrement) w.writeAttribute(NsRs, QStringLiteral("autoincrement"), QStringLiteral("true"));
        w.writeStartElement(NsS, QStringLiteral("datatype"));
        switch (t.kind) {
        case Kind::Int:
            w.writeAttribute(NsDt, QStringLiteral("type"), QStringLiteral("int"));
            break;
        case Kind::I2:
            w.writeAttribute(NsDt, QStringLiteral("type"), QStringLiteral("i2"));
            break;
        case Kind::Ui1:
            w.writeAttribute(NsDt, QStringLiteral("type"), QStringLiteral("ui1"));
            break;
        case Kind::Boolean:
            w.writeAttribute(NsDt, QStringLiteral("type"), QStringLiteral("boolean"));
            break;
        case Kind::Float:
            w.writeAttribute(NsDt, QStringLiteral("type"), QStringLiteral("float"));
            break;
        case Kind::Currency:
            w.writeAttribute(NsDt, QStringLiteral("type"), QStringLiteral("number"));
            w.writeAttribute(NsRs, QStringLiteral("dbtype"), QStringLiteral("currency"));
            break;
        case Kind::DateTime:
            w.writeAttribute(NsDt, QStringLiteral("type"), QStringLiteral("dateTime"));
            break;
        case Kind::Binary:
            w.writeAttribute(NsDt, QStringLiteral("type"), QStringLiteral("bin.hex"));
            w.writeAttribute(NsDt, QStringLiteral("maxLength"), QString::number(t.maxLength));
            break;
        case Kind::String:
        case Kind::LongString:
            w.writeAttribute(NsDt, QStringLiteral("type"), QStringLiteral("string"));
            w.writeAttribute(NsDt, QStringLiteral("maxLength"), QString::number(t.maxLength));
            if (t.kind == Kind::LongString)
                w.writeAttribute(NsRs, QStringLiteral("long"), QStringLiteral("true"));
            break;
        }
        w.writeEndElement(); // datatype
        w.writeEndElement(); // AttributeType
    }
    w.writeStartElement(NsS, QStringLiteral("extends"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    w.writeEndElement();
    w.writeEndElement(); // ElementType
    w.writeEndElement(); // Schema
    w.writeStartElement(NsRs, QStringLiteral("data"));
    qint64 rows = 0;
    // The header is complete before the first row is written.
    while (st.step()) {
        w.writeStartElement(NsZ, QStringLiteral("row"));
        for (int i = 0; i < columns.size(); ++i) {
            const platform::Variant v = st.column(i);
            if (v.isNull() || v.isEmpty()) continue; // a Null is a missing attribute
            QString text;
            switch (types[i].kind) {
            case Kind::Boolean:
                // Any nonzero value is written as True.
                text = v.toDouble() != 0 ? QStringLiteral("True") : QStringLiteral("False");
                break;
            case Kind::Int:
            case Kind::I2:
            case Kind::Ui1:
            case Kind::Float:
            case Kind::Currency:
                // Text held in a numeric column is written as stored; every other value goes
                // through number().
                text = v.type() == platform::Variant::Type::String ? v.toString() : number(v.toDouble());
                break;
            case Kind::DateTime:
                text = dateTimeText(v.toString());
                break;
            case Kind::Binary:
                // Bytes are written as hex. A value that is not bytes is hex-encoded from its
                // UTF-8 text.
                text = QString::fromLatin1((v.isBytes() ? v.asBytes() : v.toString().toUtf8()).toHex());
                break;
            case Kind::String:
            case Kind::LongString:
                text = v.toString();
                break;
            }
            // The check runs on the final text of every kind, and the error names the column by
            // its real name, not a made c-name.
            if (badCharAt(text) >= 0)
                throw UnwritableCharacter(columns[i].name, text[badCharAt(text)].unicode());
            w.writeAttribute(names[i], text);
        }
        w.writeEndElement();
        ++rows;
    }
    w.writeEndElement(); // rs:data
    w.writeEndElement(); // xml
    w.writeEndDocument();
    // QXmlStreamWriter records a failed write to the device rather than stopping, so one check at
    // the end turns any such failure into a platform::Error.
    if (w.hasError())
        throw platform::Error(platform::err::PathFileAccess,
                              QStringLiteral("The export file could not be written"));
    // The count includes rows whose attributes are all missing because every value was Null.
    return rows;
}

} // namespace tools::exportxml
