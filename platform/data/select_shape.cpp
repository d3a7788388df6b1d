// Reading the result list and FROM clause of a SELECT statement (no evaluation, no rewriting).
#include "platform/data/select_shape_p.h"

#include <QSet>
#include <vector>

namespace platform::detail {

namespace {

// One unit of statement text. A quoted name is kept as Name, not Word, so "[from]" still counts as
// a name where the bare word FROM would end a clause.
struct Token
{
    enum class Kind { Word, Name, Literal, Punct };
    Kind kind;
    QString text; // a quoted name without its quotes; punctuation as its one character
};

// Letters, digits, combining marks, '_' and '$' continue a word, so "t1" or "a$b" is one Word.
// Text that starts with a digit is taken by the number branch of tokenize first.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.isMark();
}

// Splits the text into words, quoted names, literals and single punctuation characters; comments
// and blanks go. False for text that ends inside a quote or a comment.
bool tokenize(const QString& sql, std::vector<Token>& out)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            // The comment runs to the newline, and the next pass skips that newline as a blank. A
            // line comment at the very end of the text needs no newline and is accepted, while an
            // unclosed block comment returns false.
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0) return false;
            i = end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // A bracket closes only with ']' and cannot be doubled. The other quotes close with
            // themselves, and a doubled one stands for the character itself: 'it''s' gives the
            // literal text it's.
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString text;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= n) return false;
                if (sql.at(j) == close) {
                    if (close != u']' && j + 1 < n &&
                        sql.at(j + 1) == close) { // doubled: the character itself
                        text += close;
                        ++j;
                        continue;
                    }
                    break;
                }
                text += sql.at(j);
            }
            // Only a single quote makes a Literal; a double quote, backtick or bracket makes a
            // Name.
            out.push_back({c == u'\'' ? Token::Kind::Literal : Token::Kind::Name, text});
            i = j + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql.at(i + 1).isDigit())) {
            qsizetype j = i;
            while (j < n && (isWordChar(sql.at(j)) || sql.at(j) == u'.' ||
                             ((sql.at(j) == u'+' || sql.at(j) == u'-') &&
                              (sql.at(j - 1) == u'e' || sql.at(j - 1) == u'E'))))
                ++j;
            out.push_back({Token::Kind::Literal, sql.mid(i, j - i)});
            i = j;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            out.push_back({Token::Kind::Word, sql.mid(i, j - i)});
            i = j;
        } else {
            // Every other character is its own token, so "<=" becomes two Punct tokens and "::"
            // two dots' worth of separate tokens; the readers below only test single characters.
            out.push_back({Token::Kind::Punct, QString(c)});
            ++i;
        }
    }
    return true;
}

bool isWord(const Token& t, const char* word)
{
    // Only bare words match, and without regard to case; a quoted "select" is a name, never the
    // keyword.
    return t.kind == Token::Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isPunct(const Token& t, char16_t c)
{
    return t.kind == Token::Kind::Punct && t.text.size() == 1 && t.text.at(0) == c;
}

// Words that end a source or the FROM clause, or join sources; none of them is an alias.
bool isClauseWord(const Token& t)
{
    static const QSet<QString> words = {
        QStringLiteral("on"),      QStringLiteral("using"),   QStringLiteral("join"),
        QStringLiteral("natural"), QStringLiteral("left"),    QStringLiteral("right"),
        QStringLiteral("full"),    QStringLiteral("inner"),   QStringLiteral("cross"),
        QStringLiteral("outer"),   QStringLiteral("indexed"), QStringLiteral("not"),
        QStringLiteral("where"),   QStringLiteral("group"),   QStringLiteral("having"),
        QStringLiteral("order"),   QStringLiteral("limit"),   QStringLiteral("window"),
        QStringLiteral("union"),   QStringLiteral("except"),  QStringLiteral("intersect"),
        QStringLiteral("as"),      QStringLiteral("from"),    QStringLiteral("select")};
    // The set is built once and compared with the lower-cased word.
    return t.kind == Token::Kind::Word && words.contains(t.text.toLower());
}

bool isJoinWord(const Token& t)
{
    return isWord(t, "join") || isWord(t, "natural") || isWord(t, "left") || isWord(t, "right") ||
           isWord(t, "full") || isWord(t, "inner") || isWord(t, "cross") || isWord(t, "outer");
}

// Tokens that end the FROM clause when met outside parentheses; the source scan stops at the first
// one.
bool isEndOfFrom(const Token& t)
{
    return isPunct(t, u';') || isWord(t, "where") || isWord(t, "group") || isWord(t, "having") ||
           isWord(t, "order") || isWord(t, "limit") || isWord(t, "window") || isWord(t, "union") ||
           isWord(t, "except") || isWord(t, "intersect");
}

// A name as it may stand for a table, alias or column.
bool isName(const Token& t)
{
    // Keeping clause words out of names is what lets alias stripping and the source scan tell "t
    // x" apart from "t WHERE" or "t JOIN".
    return t.kind == Token::Kind::Name || (t.kind == Token::Kind::Word && !isClauseWord(t));
}

// The index just after the parenthesis that closes the one at `open`; -1 when it never closes.
qsizetype afterClosing(const std::vector<Token>& t, qsizetype open)
{
    // The token at `open` must be '('. For "( a ( b ) )" at index 0 the depth goes 1, 2, 1, 0 and
    // the result is 6, one past the last token.
    int depth = 0;
    for (qsizetype i = open; i < qsizetype(t.size()); ++i) {
        if (isPunct(t[size_t(i)], u'(')) ++depth;
        if (isPunct(t[size_t(i)], u')') && --depth == 0) return i + 1;
    }
    return -1;
}

// Classifies one result item from its tokens, which it receives by value because it trims them.
SelectShape::Item readItem(std::vector<Token> t)
{
    using Kind = SelectShape::Item::Kind;
    SelectShape::Item item;
    qsizetype k = qsizetype(t.size());
    // Leave out the alias: "... AS x" or "... x" after a name.
    if (k >= 3 && isWord(t[size_t(k - 2)], "as") && isName(t[size_t(k - 1)]))
        k -= 2;
    else if (k >= 2 && isName(t[size_t(k - 1)]) && isName(t[size_t(k - 2)]))
        k -= 1;
    // Examples: "price AS p" keeps one token, giving Column price. "t.price p" keeps t . price, a
    // qualified Column. "a + b" ends in a Punct before b, so nothing is cut and it stays Other.
    t.resize(size_t(k));
    auto star = [](const Token& x) { return isPunct(x, u'*'); };
    auto dot = [](const Token& x) { return isPunct(x, u'.'); };
    if (k == 1 && star(t[0])) {
        item.kind = Kind::Star;
    } else if (k == 1 && isName(t[0])) {
        item.kind = Kind::Column;
        item.column = t[0].text;
    } else if ((k == 3 || k == 5) && dot(t[size_t(k - 2)]) && isName(t[size_t(k - 3)]) &&
               (k == 3 || (dot(t[1]) && isName(t[0])))) {
        const Token& last = t[size_t(k - 1)];
        item.qualifier = t[size_t(k - 3)].text;
        if (star(last)) {
            item.kind = Kind::Star;
        } else if (isName(last)) {
            item.kind = Kind::Column;
            item.column = last.text;
        }
    }
    // A three- or five-token shape whose last token is neither star nor name has already set the
    // qualifier; it is dropped so an Other item never carries one.
    if (item.kind == Kind::Other) item.qualifier.clear();
    return item;
}

} // namespace

bool readSelectShape(const QString& sql, SelectShape& shape)
{
    // The shape is cleared first, so nothing of an earlier call survives. On a false result it may
    // still hold what was read before the failure.
    shape = {};
    std::vector<Token> t;
    // Only text that starts with the word SELECT is read; WITH, VALUES or an unbalanced quote give
    // false.
    if (!tokenize(sql, t) || t.empty() || !isWord(t[0], "select")) return false;
    const qsizetype n = qsizetype(t.size());
    qsizetype i = 1;
    if (i < n && (isWord(t[size_t(i)], "all") || isWord(t[size_t(i)], "distinct"))) ++i;

    // The result list, up to FROM.
    std::vector<Token> current;
    // Parenthesis depth keeps the commas in "coalesce(a, b)" and the FROM in "(SELECT x FROM y)"
    // from ending an item.
    int depth = 0;
    for (;; ++i) {
        if (i >= n) return false; // no FROM: no row of any table
        const Token& x = t[size_t(i)];
        if (depth == 0 && (isPunct(x, u',') || isWord(x, "from"))) {
            // An empty item, as in "SELECT , a" or "SELECT FROM t", makes the whole reading false.
            if (current.empty()) return false;
            shape.items << readItem(std::move(current));
            current.clear();
            if (isWord(x, "from")) break;
            continue;
        }
        if (isPunct(x, u'(')) ++depth;
        if (isPunct(x, u')')) --depth;
        current.push_back(x);
    }
    ++i;

    // The sources, each followed by its alias, joined by commas or JOIN.
    bool expectSource = true;
    depth = 0;
    while (i < n) {
        const Token& x = t[size_t(i)];
        if (expectSource) {
            SelectShape::Source source;
            // A parenthesised source (a sub-query or a nested join) is skipped whole and keeps an
            // empty table.
            if (isPunct(x, u'(')) {
                i = afterClosing(t, i);
                if (i < 0) return false;
            } else if (isName(x)) {
                source.table = x.text;
                ++i;
                if (i + 1 < n && isPunct(t[size_t(i)], u'.') && isName(t[size_t(i + 1)])) { // schema.table
                    source.table = t[size_t(i + 1)].text;
                    i += 2;
                }
                if (i < n && isPunct(t[size_t(i)], u'(')) { // a table-valued function
                    source.table.clear();
                    i = afterClosing(t, i);
                    if (i < 0) return false;
                }
            } else {
                return false;
            }
            // With no alias the table name qualifies its columns. A sub-query without an alias
            // ends with both fields empty.
            if (i < n && isWord(t[size_t(i)], "as")) ++i;
            if (i < n && isName(t[size_t(i)])) {
                source.alias = t[size_t(i)].text;
                ++i;
            } else {
                source.alias = source.table;
            }
            shape.sources << source;
            expectSource = false;
            continue;
        }
        // Outside a source, depth tracks the parentheses of ON or USING conditions so that their
        // contents neither end the clause nor start a source.
        if (depth == 0 && isEndOfFrom(x)) break;
        if (isPunct(x, u'(')) ++depth;
        if (isPunct(x, u')')) --depth;
        if (depth == 0 && isPunct(x, u',')) {
            expectSource = true;
        } else if (depth == 0 && isJoinWord(x) &&
                   !(i + 1 < n && isPunct(t[size_t(i + 1)], u'('))) { // LEFT(...) is a function
            while (i < n && isJoinWord(t[size_t(i)]) && !isWord(t[size_t(i)], "join"))
                ++i;
            if (i >= n || !isWord(t[size_t(i)], "join")) return false;
            expectSource = true;
        }
        ++i;
    }
    // The reading only succeeds if a source came after the last comma or JOIN; "FROM a," and "FROM
    // a JOIN" return false.
    return !expectSource && !shape.sources.isEmpty() && !shape.items.isEmpty();
}

} // namespace platform::detail
