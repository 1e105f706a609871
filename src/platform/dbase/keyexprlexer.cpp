/*
 * Splits key-expression text into tokens. Each token has a kind, a start position and a length,
 * and carries its text (identifiers, numbers, strings, dates) or its relation (comparison
 * operators). tokenize() skips whitespace and then picks a branch by the first character. It
 * always ends the vector with one extra token at the text's length, left with its default kind,
 * which marks the end. A character that fits no branch, or a string or date constant with no
 * closer, is reported through failExpression with a 1-based position.
 */
#include "platform/dbase/keyexpr_p.h"

// The lexer of key expressions: text to tokens.

namespace gb::dbase::keyexprprivate {

namespace {

// Only ASCII letters and the underscore start a name, so bytes above 127 fall through to the error
// branch.
bool isIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Digits may continue a name but not start one, so "2X" lexes as the number 2 followed by the name
// X.
bool isIdentChar(char c) {
    return isIdentStart(c) || isDigit(c);
}

} // namespace

std::vector<Token> tokenize(const QByteArray &text) {
    std::vector<Token> tokens;
    const QByteArray &s = text;
    const int n = static_cast<int>(s.size());
    int i = 0;
    // Each pass produces exactly one token; the loop ends only through the return, once the
    // whitespace skip reaches the end.
    while (true) {
        while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
            ++i;
        Token t;
        // pos is set before any branch runs, so the len computed at the bottom spans all the
        // consumed text.
        t.pos = i;
        if (i >= n) {
            tokens.push_back(t);
            return tokens;
        }
        const char c = s[i];
        // Consumes exactly one character; branches that read more than one advance i themselves.
        auto single = [&](Tok kind) {
            t.kind = kind;
            ++i;
        };
        if (isIdentStart(c)) {
            while (i < n && isIdentChar(s[i]))
                ++i;
            t.kind = Tok::Ident;
            // Uppercased here so column and function lookups can compare against upper-case names,
            // e.g. "name" becomes NAME.
            t.text = s.mid(t.pos, i - t.pos).toUpper();
        } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(s[i + 1]))) {
            // Takes digits, then an optional dot and more digits. Both ".5" and "12." are
            // accepted, and "1.2.3" lexes as 1.2 followed by .3.
            while (i < n && isDigit(s[i]))
                ++i;
            if (i < n && s[i] == '.')
                for (++i; i < n && isDigit(s[i]);)
                    ++i;
            t.kind = Tok::Number;
            t.text = s.mid(t.pos, i - t.pos);
        } else if (c == '"' || c == '\'' || c == '[') {
            // There is no escape character: the first matching closer ends the string, and a
            // bracket string closes at ']'.
            const char close = c == '[' ? ']' : c;
            const int end = static_cast<int>(s.indexOf(close, i + 1));
            if (end < 0)
                failExpression(text,
                               QStringLiteral("unterminated string starting at position %1").arg(i + 1));
            t.kind = Tok::String;
            // The token text leaves out the delimiters.
            t.text = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == '{') {
            const int end = static_cast<int>(s.indexOf('}', i + 1));
            if (end < 0)
                failExpression(
                    text, QStringLiteral("unterminated date constant starting at position %1").arg(i + 1));
            t.kind = Tok::Date;
            t.text = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == '.') {
            // Dotted words such as .AND. or .t. are matched in upper case. With no closing dot,
            // end is -1, the word is empty and the text is rejected.
            const int end = static_cast<int>(s.indexOf('.', i + 1));
            const QByteArray word = end > i ? s.mid(i + 1, end - i - 1).toUpper() : QByteArray();
            if (word == "AND")
                t.kind = Tok::And;
            else if (word == "OR")
                t.kind = Tok::Or;
            else if (word == "NOT")
                t.kind = Tok::Not;
            else if (word == "T" || word == "Y")
                t.kind = Tok::True;
            else if (word == "F" || word == "N")
                t.kind = Tok::False;
            else
                failExpression(text, QStringLiteral("unexpected \".\" at position %1").arg(i + 1));
            i = end + 1;
        } else if (c == '(') {
            single(Tok::LParen);
        } else if (c == ')') {
            single(Tok::RParen);
        } else if (c == ',') {
            single(Tok::Comma);
        } else if (c == '+') {
            single(Tok::Plus);
        } else if (c == '-') {
            // "->" is checked before a plain minus so the alias arrow is not read as subtraction.
            if (i + 1 < n && s[i + 1] == '>') {
                t.kind = Tok::Arrow;
                i += 2;
            } else {
                single(Tok::Minus);
            }
        } else if (c == '*') {
            single(Tok::Star);
        } else if (c == '/') {
            single(Tok::Slash);
        } else if (c == '$') {
            single(Tok::Dollar);
        } else if (c == '=') {
            t.kind = Tok::Relop;
            t.rel = Rel::Eq;
            // Both "=" and "==" lex as equality.
            i += (i + 1 < n && s[i + 1] == '=') ? 2 : 1;
        } else if (c == '#') {
            t.kind = Tok::Relop;
            t.rel = Rel::Ne;
            ++i;
        } else if (c == '!') {
            if (i + 1 < n && s[i + 1] == '=') {
                t.kind = Tok::Relop;
                t.rel = Rel::Ne;
                i += 2;
            } else {
                single(Tok::Not);
            }
        } else if (c == '<' || c == '>') {
            t.kind = Tok::Relop;
            // Past the end the next byte reads as NUL, which matches neither '>' nor '='.
            const char next = i + 1 < n ? s[i + 1] : '\0';
            if (c == '<' && next == '>') {
                t.rel = Rel::Ne;
                i += 2;
            } else if (next == '=') {
                t.rel = c == '<' ? Rel::Le : Rel::Ge;
                i += 2;
            } else {
                t.rel = c == '<' ? Rel::Lt : Rel::Gt;
                ++i;
            }
        } else {
            failExpression(text, QStringLiteral("unexpected %1 at position %2")
                                     .arg(quoted(QByteArrayView(s.constData() + i, 1)))
                                     .arg(i + 1));
        }
        // len covers the delimiters too: 'AB' gives len 4 while text is AB. Error messages quote
        // this span.
        t.len = i - t.pos;
        tokens.push_back(t);
    }
}

} // namespace gb::dbase::keyexprprivate
