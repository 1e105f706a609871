/*
 * Compiles key-expression text into a Program. The Program holds a vector of typed nodes whose
 * operands refer to other nodes by index, a root index, the key's type and length, the sorted
 * distinct column indexes used, and a scratch size. KeyExpression::compile creates the Impl and
 * runs a Parser on it. The Parser tokenizes, then descends recursively from .OR. down to
 * primaries, checking operand types and computing character widths as each node is added. Operands
 * are always added before the node that uses them. Every error goes through failExpression with
 * the text and a message.
 */
#include "platform/dbase/keyexpr_p.h"

#include "platform/dbase/dberror.h"

#include <algorithm>
#include <memory>

// The parser of key expressions: tokens to a tree of typed nodes, the widths of character nodes
// and the scratch regions fixed as it goes.

namespace gb::dbase {

using namespace keyexprprivate;

namespace {

// An entry of the function table: its name and the allowed argument count range, checked in
// function().
struct Function {
    const char *name;
    int minArgs;
    int maxArgs;
};

// Every entry needs at least one argument, which is why function() can read args[0]
// unconditionally.
constexpr Function kFunctions[] = {
    {"UPPER", 1, 1}, {"SUBSTR", 2, 3}, {"LEFT", 2, 2},  {"RIGHT", 2, 2}, {"TRIM", 1, 1},
    {"RTRIM", 1, 1}, {"LTRIM", 1, 1},  {"MLINE", 2, 2}, {"DTOS", 1, 1},  {"DTOC", 1, 1},
    {"STR", 1, 3},   {"VAL", 1, 1},    {"IIF", 3, 3},
};

// The letters match the node type codes and are used only in error messages.
const char *typeName(char type) {
    switch (type) {
    case 'C': return "character";
    case 'N': return "numeric";
    case 'D': return "date";
    case 'L': return "logical";
    case 'M': return "memo";
    default: return "unknown";
    }
}

class Parser {
public:
    Parser(const QByteArray &text, const FieldList &fields, Program &out)
        : m_text(text), m_fields(fields), m_out(out) {}

    // The order matters: tokenize, parse, reject leftover tokens, then derive the key type and
    // length from the root. A logical root reaches the default branch and is rejected.
    void run() {
        m_tokens = tokenize(m_text);
        if (peek().kind == Tok::End)
            fail(QStringLiteral("the expression is empty"));
        const int root = parseOr();
        // A stray ")" gets its own message before the general check for leftover tokens.
        if (peek().kind == Tok::RParen)
            fail(QStringLiteral("unbalanced parenthesis: unexpected \")\" at position %1")
                     .arg(peek().pos + 1));
        if (peek().kind != Tok::End)
            fail(QStringLiteral("unexpected %1 at position %2 after the end of the expression")
                     .arg(tokenText(peek()))
                     .arg(peek().pos + 1));
        const Node &r = node(root);
        m_out.root = root;
        switch (r.type) {
        case 'C':
            // A zero-width key comes from, for example, '' or SUBSTR(NAME, 5, 0).
            if (r.width == 0)
                fail(QStringLiteral("the key is empty"));
            if (r.width > kMaxKeyLength)
                fail(QStringLiteral("the key is too long (%1 bytes, at most %2)")
                         .arg(r.width)
                         .arg(kMaxKeyLength));
            m_out.type = 'C';
            m_out.length = r.width;
            break;
        // Numeric and date keys have fixed lengths whatever the expression.
        case 'N':
            m_out.type = 'N';
            m_out.length = kNumericKeyLength;
            break;
        case 'D':
            m_out.type = 'D';
            m_out.length = kDateKeyLength;
            break;
        case 'M': fail(QStringLiteral("a memo column can only be used through MLINE()")); break;
        default:
            fail(QStringLiteral("a %1 expression cannot be an index key")
                     .arg(QLatin1String(typeName(r.type))));
        }
        // column() records an index for every reference. Sorting and then removing duplicates
        // turns [3, 1, 3] into [1, 3].
        std::sort(m_out.fields.begin(), m_out.fields.end());
        m_out.fields.erase(std::unique(m_out.fields.begin(), m_out.fields.end()), m_out.fields.end());
    }

private:
    // Never returns, so callers need no code after a call to it.
    [[noreturn]] void fail(const QString &what) const { failExpression(m_text, what); }

    QString tokenText(const Token &t) const {
        if (t.kind == Tok::End)
            return QStringLiteral("end of text");
        // Quotes the token's source span, delimiters included, so a string shows with its quotes.
        return quoted(QByteArrayView(m_text).sliced(t.pos, t.len));
    }

    // The last token is the end marker; parsePrimary fails as soon as it takes that one, so
    // parsing stops there.
    const Token &peek() const { return m_tokens[m_next]; }
    const Token &take() { return m_tokens[m_next++]; }
    bool accept(Tok kind) {
        if (peek().kind != kind)
            return false;
        ++m_next;
        return true;
    }

    // ---- nodes

    Node &node(int i) { return m_out.nodes[i]; }

    // The only place nodes are appended. Checking the width here bounds every character value as
    // it is built, including sums from concatenation. Returns the new node's index.
    int add(Node n) {
        if (n.type == 'C' && n.width > kMaxValueWidth)
            fail(QStringLiteral("a character value is too long (%1 bytes)").arg(n.width));
        m_out.nodes.push_back(std::move(n));
        return static_cast<int>(m_out.nodes.size()) - 1;
    }

    // Regions are laid end to end: reserving 10 and then 20 from an empty program gives offsets 0
    // and 10 and a scratchSize of 30.
    int reserveScratch(int bytes) {
        const int offset = m_out.scratchSize;
        m_out.scratchSize += bytes;
        return offset;
    }

    void expectType(int i, char type, const QString &where) {
        const char actual = node(i).type;
        if (actual != type)
            fail(QStringLiteral("%1 must be %2, not %3")
                     .arg(where, QLatin1String(typeName(type)), QLatin1String(typeName(actual))));
    }

    // A whole-number constant such as the 1 and 40 of SUBSTR(NAME, 1, 40).
    bool constantInt(int i, int &value) {
        // Only a literal or a negated literal counts; 1+1 is not a constant.
        const Node &n = node(i);
        Int128 v;
        if (n.op == Op::LitNum)
            v = n.num;
        else if (n.op == Op::Neg && node(n.a).op == Op::LitNum)
            v = -node(n.a).num;
        else
            return false;
        // Literal values are stored scaled by kScale, so this drops the fraction, e.g. 2.7 becomes
        // 2.
        v /= kScale;
        // The clamp keeps the conversion to int in range.
        value = static_cast<int>(std::clamp<Int128>(v, -1000000, 1000000));
        return true;
    }

    // ---- grammar, lowest precedence first

    // Guards the recursion of the parser against absurdly nested text.
    struct Depth {
        // Counts the frames of the parse methods that hold a Depth; the count drops again when the
        // frame ends.
        explicit Depth(Parser &p) : parser(p) {
            if (++parser.m_depth > kMaxDepth)
                parser.fail(QStringLiteral("the expression is nested too deeply"));
        }
        ~Depth() { --parser.m_depth; }
        Depth(const Depth &) = delete;
        Depth &operator=(const Depth &) = delete;
        Parser &parser;
    };
    // One nesting level of parentheses passes through parseOr, parseNot and parseUnary, costing 3.
    // With 3 more at the top, about 65 nested levels fit within 200.
    static constexpr int kMaxDepth = 200;

    // Precedence runs .OR., .AND., .NOT., comparison, + and -, unary, primary. The loops make the
    // operators left-associative: A .OR. B .OR. C becomes (A .OR. B) .OR. C.
    int parseOr() {
        const Depth depth(*this);
        int left = parseAnd();
        while (peek().kind == Tok::Or) {
            take();
            const int right = parseAnd();
            left = logical(Op::Or, left, right, QStringLiteral(".OR."));
        }
        return left;
    }

    int parseAnd() {
        int left = parseNot();
        while (peek().kind == Tok::And) {
            take();
            const int right = parseNot();
            left = logical(Op::And, left, right, QStringLiteral(".AND."));
        }
        return left;
    }

    // Both sides must be logical, and the node is logical.
    int logical(Op op, int left, int right, const QString &name) {
        expectType(left, 'L', QStringLiteral("the left side of %1").arg(name));
        expectType(right, 'L', QStringLiteral("the right side of %1").arg(name));
        Node n;
        n.op = op;
        n.type = 'L';
        n.a = left;
        n.b = right;
        return add(n);
    }

    // Recursion lets .NOT. .NOT. X nest; "!" lexes as the same token.
    int parseNot() {
        const Depth depth(*this);
        if (peek().kind == Tok::Not) {
            take();
            const int operand = parseNot();
            expectType(operand, 'L', QStringLiteral("the operand of .NOT."));
            Node n;
            n.op = Op::Not;
            n.type = 'L';
            n.a = operand;
            return add(n);
        }
        return parseComparison();
    }

    // At most one comparison per level: in A < B < C the second "<" is left unparsed and reported
    // as unexpected by the caller.
    int parseComparison() {
        const int left = parseAdditive();
        if (peek().kind != Tok::Relop && peek().kind != Tok::Dollar)
            return left;
        const Token op = take();
        const int right = parseAdditive();
        const char lt = node(left).type, rt = node(right).type;
        const QString name = tokenText(op);
        Node n;
        n.type = 'L';
        n.a = left;
        n.b = right;
        n.rel = op.rel;
        // $ tests whether one character value contains the other; rel is copied from the token but
        // only relational operators set it.
        if (op.kind == Tok::Dollar) {
            expectType(left, 'C', QStringLiteral("the left side of %1").arg(name));
            expectType(right, 'C', QStringLiteral("the right side of %1").arg(name));
            n.op = Op::Contains;
        } else if (lt != rt || (lt != 'C' && lt != 'N' && lt != 'D')) {
            fail(QStringLiteral("%1 cannot compare %2 and %3 values")
                     .arg(name, QLatin1String(typeName(lt)), QLatin1String(typeName(rt))));
        } else {
            n.op = lt == 'C' ? Op::CmpChar : lt == 'N' ? Op::CmpNum : Op::CmpDate;
        }
        // The region is as large as both sides together: a 10-wide column against a 3-byte literal
        // reserves 13 bytes.
        if (n.op == Op::Contains || n.op == Op::CmpChar)
            n.scratch = reserveScratch(node(left).width + node(right).width);
        return add(n);
    }

    int parseAdditive() {
        int left = parseUnary();
        while (peek().kind == Tok::Plus || peek().kind == Tok::Minus) {
            const bool plus = take().kind == Tok::Plus;
            const int right = parseUnary();
            left = binary(plus, left, right);
        }
        // There is no multiplicative level, so * and / are lexed but rejected here with their
        // position.
        if (peek().kind == Tok::Star || peek().kind == Tok::Slash)
            fail(QStringLiteral("the operator %1 at position %2 is not supported in a key")
                     .arg(tokenText(peek()))
                     .arg(peek().pos + 1));
        return left;
    }

    // Picks the operation from both types. For character values + concatenates and - uses
    // ConcatTrim, both with the summed width: 10 and 15 give 25. Otherwise: number ± number, date
    // ± number, number + date swapped so the date is operand a, and date - date giving a number.
    int binary(bool plus, int left, int right) {
        const char lt = node(left).type, rt = node(right).type;
        Node n;
        n.a = left;
        n.b = right;
        if (lt == 'C' && rt == 'C') {
            n.op = plus ? Op::Concat : Op::ConcatTrim;
            n.type = 'C';
            n.width = node(left).width + node(right).width;
        } else if (lt == 'N' && rt == 'N') {
            n.op = plus ? Op::Add : Op::Sub;
            n.type = 'N';
        } else if (lt == 'D' && rt == 'N') {
            n.op = plus ? Op::DateAdd : Op::DateSub;
            n.type = 'D';
        } else if (plus && lt == 'N' && rt == 'D') {
            n.op = Op::DateAdd;
            n.type = 'D';
            n.a = right;
            n.b = left;
        } else if (!plus && lt == 'D' && rt == 'D') {
            n.op = Op::DateDiff;
            n.type = 'N';
        } else {
            fail(QStringLiteral("the operator %1 cannot combine %2 and %3 values")
                     .arg(plus ? QStringLiteral("+") : QStringLiteral("-"), QLatin1String(typeName(lt)),
                          QLatin1String(typeName(rt))));
        }
        return add(n);
    }

    int parseUnary() {
        const Depth depth(*this);
        // Both signs need a numeric operand. Unary + adds no node; unary - adds a Neg, the form
        // constantInt recognises, e.g. -5.
        if (peek().kind == Tok::Minus || peek().kind == Tok::Plus) {
            const bool minus = take().kind == Tok::Minus;
            const int operand = parseUnary();
            expectType(operand, 'N',
                       minus ? QStringLiteral("the operand of unary -")
                             : QStringLiteral("the operand of unary +"));
            if (!minus)
                return operand;
            Node n;
            n.op = Op::Neg;
            n.type = 'N';
            n.a = operand;
            return add(n);
        }
        return parsePrimary();
    }

    int parsePrimary() {
        const Token t = take();
        switch (t.kind) {
        case Tok::LParen: {
            // Parentheses add no node; the inner index is returned as is.
            const int inner = parseOr();
            if (!accept(Tok::RParen))
                fail(QStringLiteral("unbalanced parenthesis: the one at position %1 is not closed")
                         .arg(t.pos + 1));
            return inner;
        }
        case Tok::Number: {
            // Counts the digits before the dot (all digits when there is none): "123.45" gives 3
            // and ".5" gives 0. More than 28 is rejected before conversion.
            int intDigits = static_cast<int>(t.text.indexOf('.'));
            if (intDigits < 0)
                intDigits = static_cast<int>(t.text.size());
            if (intDigits > 28)
                fail(QStringLiteral("the number %1 is too large").arg(tokenText(t)));
            Node n;
            n.op = Op::LitNum;
            n.type = 'N';
            n.num = parseNumber(t.text.constData(), t.text.size());
            return add(n);
        }
        case Tok::String: {
            Node n;
            n.op = Op::LitChar;
            n.type = 'C';
            n.str = t.text;
            // A literal's width is its byte count, so '' has width 0.
            n.width = static_cast<int>(t.text.size());
            return add(n);
        }
        case Tok::Date: return dateConstant(t);
        case Tok::True:
        case Tok::False: {
            Node n;
            n.op = Op::LitBool;
            n.type = 'L';
            n.p1 = t.kind == Tok::True;
            return add(n);
        }
        case Tok::Ident:
            if (peek().kind == Tok::LParen)
                return function(t);
            // The alias is not checked; only the name after "->" is looked up, so X->NAME resolves
            // as NAME.
            if (peek().kind == Tok::Arrow) { // ALIAS->FIELD
                take();
                const Token name = take();
                if (name.kind != Tok::Ident)
                    fail(QStringLiteral("a column name must follow \"->\" at position %1").arg(name.pos + 1));
                return column(name);
            }
            return column(t);
        // fail never returns, so this case does not fall through.
        case Tok::End: fail(QStringLiteral("the expression ends too early"));
        case Tok::RParen:
            fail(QStringLiteral("unbalanced parenthesis: unexpected \")\" at position %1").arg(t.pos + 1));
        default: fail(QStringLiteral("unexpected %1 at position %2").arg(tokenText(t)).arg(t.pos + 1));
        }
    }

    int dateConstant(const Token &t) {
        const QByteArray inner = t.text.trimmed();
        Node n;
        n.op = Op::LitDate;
        n.type = 'D';
        // Blank forms such as {} or {  /  /  } compile to the empty date, jd 0.
        if (inner.isEmpty() || inner == "/  /" || inner.simplified() == "/ /") {
            n.jd = 0;
            return add(n);
        }
        int parts[3] = {-1, -1, -1};
        int digits[3] = {0, 0, 0};
        int part = 0;
        for (char c : inner) {
            // Setting part to 3 marks a failure. This happens on a fifth digit in a part, a
            // separator with no digits before it, a third separator, or any other character except
            // a space.
            if (isDigit(c) && part < 3) {
                parts[part] = (parts[part] < 0 ? 0 : parts[part]) * 10 + (c - '0');
                if (++digits[part] > 4)
                    part = 3; // too many digits
            } else if ((c == '/' || c == '-' || c == '.') && part < 3 && parts[part] >= 0) {
                ++part;
            } else if (c != ' ') {
                part = 3;
                break;
            }
        }
        int year = parts[2];
        // part is 2 only after exactly two separators with no failure; year >= 0 means the third
        // part has digits. One- or two-digit years get 1900 added.
        if (part == 2 && year >= 0 && digits[2] <= 2)
            year += 1900; // {mm/dd/yy}, as with SET CENTURY OFF
        n.jd = part == 2 && year > 0 ? julianDay(year, parts[0], parts[1]) : 0;
        // A julianDay result of 0 is reported as an invalid constant.
        if (n.jd == 0)
            fail(QStringLiteral("invalid date constant %1 (expected {mm/dd/yyyy})").arg(tokenText(t)));
        return add(n);
    }

    int column(const Token &t) {
        int index = -1;
        // The first match wins. A stored name is cut at its first NUL, trimmed and uppercased, so
        // "name" padded with NULs matches the token NAME.
        for (int i = 0; i < m_fields.size(); ++i) {
            QByteArray name = m_fields[i].name;
            const int nul = static_cast<int>(name.indexOf('\0'));
            if (nul >= 0)
                name.truncate(nul);
            if (name.trimmed().toUpper() == t.text) {
                index = i;
                break;
            }
        }
        if (index < 0)
            fail(QStringLiteral("unknown column %1").arg(tokenText(t)));
        const FieldDef &f = m_fields[index];
        Node n;
        n.field = index;
        // Maps column type letters to node ops. A negative character length becomes width 0, and
        // memo columns stay type M, which run() rejects as a root.
        switch (f.type) {
        case 'C':
            n.op = Op::FieldChar;
            n.type = 'C';
            n.width = std::max(f.length, 0);
            break;
        case 'N':
        case 'F':
            n.op = Op::FieldNum;
            n.type = 'N';
            break;
        case 'I':
        case '+':
            n.op = Op::FieldInt;
            n.type = 'N';
            break;
        case 'D':
            n.op = Op::FieldDate;
            n.type = 'D';
            break;
        case 'L':
            n.op = Op::FieldBool;
            n.type = 'L';
            break;
        case 'M':
            n.op = Op::FieldMemo;
            n.type = 'M';
            break;
        default:
            fail(QStringLiteral("column %1 of type '%2' cannot be used in a key")
                     .arg(tokenText(t), QString(QLatin1Char(f.type))));
        }
        // Recorded once per reference; run() removes the duplicates.
        m_out.fields.push_back(index);
        return add(n);
    }

    const Function *findFunction(const QByteArray &name) const {
        for (const Function &f : kFunctions)
            if (name == f.name)
                return &f;
        // dBASE accepts a function name shortened to its first four letters or more.
        const Function *match = nullptr;
        // Only prefixes of four or more letters are tried, and one matching two names returns
        // null. "SUBS" finds SUBSTR, while a name longer than the function's, such as UPPERX,
        // never matches.
        if (name.size() >= 4) {
            for (const Function &f : kFunctions) {
                if (QByteArrayView(f.name).startsWith(name)) {
                    if (match)
                        return nullptr;
                    match = &f;
                }
            }
        }
        return match;
    }

    int function(const Token &t) {
        const Function *f = findFunction(t.text);
        if (!f)
            fail(QStringLiteral("unknown function %1").arg(tokenText(t)));
        const Token &open = take();
        std::vector<int> args;
        if (peek().kind != Tok::RParen) {
            // Each argument is a full expression, so commas and ")" end it.
            do {
                args.push_back(parseOr());
            } while (accept(Tok::Comma));
        }
        // Distinguishes an unclosed parenthesis at the end of the text from any other stray token.
        if (!accept(Tok::RParen)) {
            if (peek().kind == Tok::End)
                fail(QStringLiteral("unbalanced parenthesis: the one at position %1 is not closed")
                         .arg(open.pos + 1));
            fail(QStringLiteral("unexpected %1 at position %2 in the arguments of %3()")
                     .arg(tokenText(peek()))
                     .arg(peek().pos + 1)
                     .arg(QLatin1String(f->name)));
        }
        const QString fname = QLatin1String(f->name);
        const int count = static_cast<int>(args.size());
        if (count < f->minArgs || count > f->maxArgs) {
            const QString expected = f->minArgs == f->maxArgs
                                         ? QString::number(f->minArgs)
                                         : QStringLiteral("%1 to %2").arg(f->minArgs).arg(f->maxArgs);
            fail(QStringLiteral("%1() takes %2 arguments, not %3").arg(fname, expected).arg(count));
        }
        auto argType = [&](int k, char type) {
            expectType(args[k], type, QStringLiteral("argument %1 of %2()").arg(k + 1).arg(fname));
        };
        const QByteArray name(f->name);
        Node n;
        n.a = args[0];
        // These keep the source width; TRIM and RTRIM share one op.
        if (name == "UPPER" || name == "TRIM" || name == "RTRIM" || name == "LTRIM") {
            argType(0, 'C');
            n.op = name == "UPPER" ? Op::Upper : name == "LTRIM" ? Op::LTrim : Op::Trim;
            n.type = 'C';
            n.width = node(args[0]).width;
        } else if (name == "SUBSTR" || name == "LEFT") {
            argType(0, 'C');
            argType(1, 'N');
            const int srcWidth = node(args[0]).width;
            int start = 1, len = 0;
            bool constStart = true;
            // LEFT(x, n) becomes SUBSTR(x, 1, n) by adding a literal node for 1 (kScale, the
            // scaled 1). Its n is args[1], already checked as numeric.
            if (name == "LEFT") {
                Node one;
                one.op = Op::LitNum;
                one.type = 'N';
                one.num = kScale;
                n.b = add(one);
                n.c = args[1];
            } else {
                n.b = args[1];
                n.c = count > 2 ? args[2] : -1;
                constStart = constantInt(n.b, start);
                if (constStart && start < 1)
                    fail(QStringLiteral("the start of SUBSTR() must be 1 or more"));
            }
            // A constant length gives exactly that width and marks it fixed: SUBSTR(NAME, 3, 5)
            // has width 5. Without a length, a constant start gives srcWidth - start + 1: a
            // 10-wide NAME from 3 gives 8, and a start past the end gives 0. Any non-constant part
            // falls back to the source width.
            if (n.c >= 0) {
                if (name == "SUBSTR")
                    argType(2, 'N');
                if (constantInt(n.c, len)) {
                    if (len < 0)
                        fail(QStringLiteral("the length of %1() cannot be negative").arg(fname));
                    n.width = len;
                    n.fixed = true;
                } else {
                    n.width = srcWidth;
                }
            } else {
                n.width = constStart ? std::max(srcWidth - start + 1, 0) : srcWidth;
            }
            n.op = Op::Substr;
            n.type = 'C';
            n.scratch = reserveScratch(srcWidth);
        } else if (name == "RIGHT") {
            argType(0, 'C');
            argType(1, 'N');
            int len = 0;
            n.width = node(args[0]).width;
            // Only a constant length narrows the width: RIGHT(NAME, 20) on a 10-wide column stays
            // 10.
            if (constantInt(args[1], len)) {
                if (len < 0)
                    fail(QStringLiteral("the length of RIGHT() cannot be negative"));
                n.width = std::min(len, n.width);
            }
            n.op = Op::Right;
            n.type = 'C';
            n.b = args[1];
            n.scratch = reserveScratch(node(args[0]).width);
        } else if (name == "MLINE") {
            // The argument must itself be a memo node. Its field index is copied, while n.a still
            // points at that node.
            if (node(args[0]).type != 'M')
                fail(QStringLiteral("argument 1 of MLINE() must be a memo column"));
            argType(1, 'N');
            n.op = Op::MLine;
            n.type = 'C';
            n.width = kMemoLineWidth;
            n.field = node(args[0]).field;
            n.b = args[1];
        } else if (name == "DTOS" || name == "DTOC") {
            // DTOS and DTOC both produce 8 bytes.
            argType(0, 'D');
            n.op = name == "DTOS" ? Op::Dtos : Op::Dtoc;
            n.type = 'C';
            n.width = 8;
        } else if (name == "STR") {
            argType(0, 'N');
            // Defaults are length 10 and 0 decimals; both must be constants. p2 is capped by the
            // length, so STR(X, 5, 8) stores 5.
            int len = 10, dec = 0;
            if (count > 1 && !constantInt(args[1], len))
                fail(QStringLiteral("the length of STR() must be a number constant"));
            if (count > 2 && !constantInt(args[2], dec))
                fail(QStringLiteral("the decimals of STR() must be a number constant"));
            if (len < 1 || len > kMaxValueWidth)
                fail(QStringLiteral("the length of STR() must be 1 or more"));
            if (dec < 0)
                fail(QStringLiteral("the decimals of STR() cannot be negative"));
            n.op = Op::Str;
            n.type = 'C';
            n.width = len;
            n.p2 = std::min(dec, len);
        } else if (name == "VAL") {
            argType(0, 'C');
            n.op = Op::Val;
            n.type = 'N';
            // The result is numeric; the scratch region is as large as the character argument.
            n.scratch = reserveScratch(node(args[0]).width);
        } else if (name == "IIF") {
            argType(0, 'L');
            const Node &x = node(args[1]), &y = node(args[2]);
            // Both results must share a type other than memo. The width is the larger of the two:
            // 'AB' and 'ABCD' give 4.
            if (x.type != y.type || x.type == 'M')
                fail(QStringLiteral("the two results of IIF() must be of the same type, not %1 and %2")
                         .arg(QLatin1String(typeName(x.type)), QLatin1String(typeName(y.type))));
            n.type = x.type;
            n.op = x.type == 'C'   ? Op::IifChar
                   : x.type == 'N' ? Op::IifNum
                   : x.type == 'D' ? Op::IifDate
                                   : Op::IifBool;
            n.width = std::max(x.width, y.width);
            n.b = args[1];
            n.c = args[2];
        }
        return add(n);
    }

    // The Parser holds references, so the text, fields and output must outlive it; compile() uses
    // it within a single statement.
    const QByteArray &m_text;
    const FieldList &m_fields;
    Program &m_out;
    std::vector<Token> m_tokens;
    // m_next indexes m_tokens; m_depth is the current depth counted by Depth.
    size_t m_next = 0;
    int m_depth = 0;
};

} // namespace

// run() fills the Impl in place. The returned expression receives the Impl only after run() has
// returned.
KeyExpression KeyExpression::compile(const QByteArray &text, const FieldList &fields) {
    auto impl = std::make_shared<Impl>();
    impl->text = text;
    Parser(text, fields, *impl).run();
    KeyExpression expr;
    expr.d = std::move(impl);
    return expr;
}

} // namespace gb::dbase
