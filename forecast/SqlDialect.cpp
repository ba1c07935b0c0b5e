/*
 * Rewrites a Jet SELECT into SQL that SQLite accepts, turning TOP n into LIMIT and giving
 * single-table queries a fixed row order through rowid. The text is first cut into tokens that
 * keep their offsets, so the result is spliced from the original string and untouched parts keep
 * their spelling and spacing. Checks on the tokens then decide whether a rowid tie-break may be
 * added, and whether the query is plain enough to describe also as a table, a column list and a
 * query for rowids alone. Text that does not tokenize or does not start with SELECT passes through
 * unchanged.
 */
#include "forecast/SqlDialect.h"

#include <optional>
#include <utility>
#include <vector>

namespace qrx {

namespace {

// A piece of the query, with offsets into the original text so that spans can be cut out of it.
// Both parentheses of a pair carry the depth outside them: in `count(a)` only `a` has depth 1.
struct Token {
    enum Type { Word, Number, Literal, Symbol } type;
    qsizetype start;
    qsizetype end; ///< one past the last character
    int depth;     ///< parentheses around the token
    QString text;

    // Matches unquoted words only, so a column written `[from]` or `"order"` is never taken for a
    // keyword.
    bool is(const char* word) const {
        return type == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(QChar c) const { return type == Symbol && text.size() == 1 && text[0] == c; }
};

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

/// Splits a query into words, numbers, quoted literals/identifiers and symbols; returns
/// false when a quote or bracket is left open.
bool tokenize(const QString& sql, std::vector<Token>& tokens) {
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        Token::Type type = Token::Symbol;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
            c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            for (;;) {
                if (i >= n)
                    return false;
                if (sql[i] == close) {
                    // A doubled quote stands for one quote inside the literal.
                    if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                        // `'it''s'` therefore stays one literal of seven characters. Brackets have
                        // no such escape: the first `]` closes the name.
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            type = Token::Literal;
        } else if (c.isDigit()) {
            // Letters and points are taken in too, so `10.5` and `5a` are each one Number token;
            // whoever needs an integer must check the conversion.
            while (i < n && (isWordChar(sql[i]) || sql[i] == QLatin1Char('.')))
                ++i;
            type = Token::Number;
        } else if (isWordChar(c)) {
            while (i < n && isWordChar(sql[i]))
                ++i;
            type = Token::Word;
        } else {
            ++i;
            // Lowered before the token is stored, while an opening parenthesis raises the depth
            // only after it is stored.
            if (c == QLatin1Char(')'))
                --depth;
        }
        tokens.push_back({type, start, i, depth, sql.mid(start, i - start)});
        if (c == QLatin1Char('(') && type == Token::Symbol)
            ++depth;
    }
    return true;
}

// Tests the name alone. The caller also looks for a following parenthesis, so a plain column
// called `first` or `total` does not count.
bool isAggregate(const Token& t) {
    static const char* names[] = {"count", "sum",   "min",          "max",   "avg",
                                  "total", "first", "group_concat", "stdev", "var"};
    for (const char* name : names)
        if (t.is(name))
            return true;
    return false;
}

/// A single-table query whose rows map one to one onto table rows, so that rowid can
/// break ties between equal sort keys.
bool rowsAreTableRows(const std::vector<Token>& tokens, std::size_t selectListStart) {
    // 0 can mean "not found yet" because token 0 is the SELECT keyword.
    std::size_t from = 0;
    for (std::size_t i = selectListStart; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // Words inside parentheses belong to subqueries or function arguments and say nothing
        // about the outer query's rows.
        if (t.depth != 0)
            continue;
        if (t.is("group") || t.is("having") || t.is("union") || t.is("join") || t.is("distinct") ||
            t.is("intersect") || t.is("except") || t.is("limit"))
            return false;
        if (from == 0 && t.is("from"))
            from = i;
        if (from == 0 && isAggregate(t) && i + 1 < tokens.size() &&
            tokens[i + 1].isSymbol(QLatin1Char('(')))
            return false;
    }
    if (from == 0 || from + 1 >= tokens.size())
        return false;
    const Token& table = tokens[from + 1];
    if (table.type != Token::Word && table.type != Token::Literal)
        return false;
    if (from + 2 == tokens.size())
        return true;
    const Token& after = tokens[from + 2];
    // Anything else after the table name, such as an alias or the comma before a second table,
    // rules the query out.
    return after.is("where") || after.is("order") || after.isSymbol(QLatin1Char(';'));
}

/// The name an identifier token stands for, without its brackets or quotes.
QString identifier(const Token& t) {
    if (t.type == Token::Word)
        return t.text;
    // A single-quoted literal is a string, not a name, and gives an empty result, which
    // plainColumns takes as a refusal.
    if (t.type != Token::Literal || t.text.startsWith(QLatin1Char('\'')))
        return QString();
    const QChar open = t.text.front();
    QString inner = t.text.mid(1, t.text.size() - 2);
    // Undoes the doubling that tokenize let through: `"a""b"` becomes `a"b`.
    if (open != QLatin1Char('['))
        inner.replace(QString(2, open), QString(open));
    return inner;
}

/// The select list when it is `*` or plain column names separated by commas, with the
/// index of the FROM token; nullopt otherwise.
std::optional<std::pair<QStringList, std::size_t>> plainColumns(const std::vector<Token>& tokens,
                                                                std::size_t listStart) {
    QStringList columns;
    std::size_t i = listStart;
    // For `*` the returned list stays empty, which is how it differs from named columns.
    if (i < tokens.size() && tokens[i].isSymbol(QLatin1Char('*'))) {
        ++i;
    } else {
        for (;;) {
            if (i >= tokens.size() || tokens[i].is("from"))
                return std::nullopt;
            const QString name = identifier(tokens[i]);
            if (name.isEmpty())
                return std::nullopt;
            columns << name;
            ++i;
            if (i < tokens.size() && tokens[i].isSymbol(QLatin1Char(',')))
                ++i;
            else
                break;
        }
    }
    // An alias, an expression or a qualified name such as `t.a` leaves some other token here, so
    // the list is not plain.
    if (i >= tokens.size() || !tokens[i].is("from"))
        return std::nullopt;
    return std::make_pair(columns, i);
}

/// Index of the top-level ORDER keyword followed by BY, or 0.
std::size_t findOrderBy(const std::vector<Token>& tokens) {
    // The search starts at 1, which keeps 0 free to mean that there is no such clause.
    for (std::size_t i = 1; i + 1 < tokens.size(); ++i)
        if (tokens[i].depth == 0 && tokens[i].is("order") && tokens[i + 1].is("by"))
            return i;
    return 0;
}

} // namespace

TranslatedQuery translateJetSql(const QString& jetSql) {
    std::vector<Token> tokens;
    if (!tokenize(jetSql, tokens) || tokens.empty() || !tokens.front().is("select"))
        return {jetSql, QString(), {}}; // not ours to rewrite; SQLite judges it

    // Drop one trailing semicolon so that clauses can be appended.
    qsizetype textEnd = jetSql.size();
    // The token is removed along with the text, so the checks below see the query as ending before
    // it.
    if (tokens.back().isSymbol(QLatin1Char(';'))) {
        textEnd = tokens.back().start;
        tokens.pop_back();
    }

    // Spans must be added in text order, since the splicing below walks forward through them. The
    // tokens themselves stay in the list, so indexes remain valid.
    std::vector<std::pair<qsizetype, qsizetype>> cuts; // spans of the text to leave out
    std::size_t next = 1;
    if (next < tokens.size() && tokens[next].is("distinctrow"))
        cuts.push_back({tokens[next].start, tokens[next].end}), ++next;
    else if (next < tokens.size() && (tokens[next].is("distinct") || tokens[next].is("all")))
        ++next;

    QString limit;
    if (next + 1 < tokens.size() && tokens[next].is("top")) {
        const Token& count = tokens[next + 1];
        bool ok = false;
        // The conversion refuses `10.5` and `5a`, and the type check refuses a quoted count.
        const qint64 n = count.text.toLongLong(&ok);
        if (count.type != Token::Number || !ok || n < 0)
            return {QString(), QStringLiteral("TOP must be followed by a whole number"), {}};
        if (next + 2 < tokens.size() && tokens[next + 2].is("percent"))
            return {QString(), QStringLiteral("TOP n PERCENT is not supported"), {}};
        cuts.push_back({tokens[next].start, count.end});
        limit = QStringLiteral(" LIMIT %1").arg(n);
        next += 2;
    }

    QString sql;
    qsizetype pos = 0;
    for (const auto& [from, to] : cuts) {
        sql += jetSql.mid(pos, from - pos);
        pos = to;
    }
    sql += jetSql.mid(pos, textEnd - pos);

    // Scanning starts at 1 rather than at `next` so that a DISTINCT already stepped over is still
    // seen. Such queries keep their own order and gain at most the LIMIT.
    if (!rowsAreTableRows(tokens, 1))
        return {sql + limit, QString(), std::nullopt};
    // LIMIT must come last. `SELECT TOP 5 a FROM t ORDER BY a` loses `TOP 5` and ends in `ORDER BY
    // a, rowid LIMIT 5`; without an ORDER BY the tail is ` ORDER BY rowid LIMIT 5`.
    const QString tail =
        (findOrderBy(tokens) ? QStringLiteral(", rowid") : QStringLiteral(" ORDER BY rowid")) +
        limit;

    std::optional<RowProjection> projection;
    if (const auto plain = plainColumns(tokens, next)) {
        const auto& [columns, from] = *plain;
        // The rowid query reuses the text from FROM onward with the same tail, so it picks the
        // same rows in the same order as the full query.
        projection =
            RowProjection{identifier(tokens[from + 1]), columns,
                          QStringLiteral("SELECT rowid ") +
                              jetSql.mid(tokens[from].start, textEnd - tokens[from].start) + tail};
    }
    return {sql + tail, QString(), projection};
}

} // namespace qrx
