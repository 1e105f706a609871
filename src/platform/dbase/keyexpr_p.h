#pragma once

// What the files of KeyExpression (keyexpr.cpp, keyexprlexer.cpp, keyexprparser.cpp and
// keyexprevaluator.cpp) share and nothing else uses.
//
// A key expression is parsed once into a small tree of typed nodes held in one vector. Every
// character node has a width fixed at compile time: the most bytes it can produce. Evaluating a
// character node writes at most that many bytes at a destination and returns how many it wrote
// (TRIM and friends may write fewer); the key is padded with blanks at the end. Nodes that need
// a child's value somewhere else than at their own destination (SUBSTR, comparisons...) own a
// region of a scratch buffer whose size is also known at compile time, so an evaluation
// allocates nothing but the key it returns (and the memo text MLINE reads).
//
// Numbers are exact decimals: a 128-bit integer counting billionths. Dates are Julian day
// numbers; an empty date is day 0.

#include "platform/dbase/keyexpr.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace gb::dbase {

namespace keyexprprivate {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

constexpr int kMaxKeyLength = KeyExpression::kMaxKeyLength;
constexpr int kMemoLineWidth = KeyExpression::kMemoLineWidth;
constexpr int kMaxValueWidth = 4096;  // widest character value inside an expression
constexpr int kNumericKeyLength = 12; // dBASE IV MDX numeric key
constexpr int kDateKeyLength = 8;     // dBASE IV MDX date key
constexpr int kDecimals = 9;          // decimals kept by numbers
constexpr int64_t kScale = 1000000000;
constexpr int kNumericKeyBias = 0x34; // exponent byte of a numeric key for a value in [1, 10)
constexpr int kNumericKeyDigits = 20;

constexpr Int128 pow10(int n) {
    Int128 v = 1;
    for (int i = 0; i < n; ++i)
        v *= 10;
    return v;
}

// Numbers saturate at +-10^28 instead of overflowing.
constexpr Int128 kMaxNumber = pow10(28 + kDecimals);

// Reads a number the way VAL() and numeric fields are read (see keyexprevaluator.cpp).
Int128 parseNumber(const char *p, qsizetype n);
// The Julian day of a date; 0 when there is no such date.
int64_t julianDay(int year, int month, int day);

enum class Op : uint8_t {
    // character
    FieldChar,
    LitChar,
    Concat,
    ConcatTrim,
    Upper,
    Substr,
    Right,
    Trim,
    LTrim,
    MLine,
    Str,
    Dtos,
    Dtoc,
    IifChar,
    // numeric
    FieldNum,
    FieldInt,
    LitNum,
    Add,
    Sub,
    Neg,
    Val,
    DateDiff,
    IifNum,
    // date
    FieldDate,
    LitDate,
    DateAdd,
    DateSub,
    IifDate,
    // logical
    FieldBool,
    LitBool,
    Not,
    And,
    Or,
    CmpChar,
    CmpNum,
    CmpDate,
    Contains,
    IifBool,
    // a memo column, only read through MLINE
    FieldMemo,
};

enum class Rel : uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

struct Node {
    Op op = Op::LitChar;
    char type = 'C'; // 'C', 'N', 'D', 'L' or 'M'
    Rel rel = Rel::Eq;
    bool fixed = false; // SUBSTR/LEFT with a length: pad the result to the width
    int width = 0;      // character nodes: most bytes produced
    int a = -1, b = -1, c = -1;
    int field = -1;
    int scratch = 0; // offset of this node's region of the scratch buffer
    int p1 = 0, p2 = 0;
    Int128 num = 0;
    int64_t jd = 0;
    QByteArray str;
};

// A compiled expression.
struct Program {
    QByteArray text;
    std::vector<Node> nodes;
    int root = -1;
    char type = 'C';
    int length = 0;
    int scratchSize = 0;
    QVector<int> fields;
};

// ---- tokens of the text

enum class Tok : uint8_t {
    End,
    Ident,
    Number,
    String,
    Date,
    LParen,
    RParen,
    Comma,
    Plus,
    Minus,
    Star,
    Slash,
    Arrow,
    Relop,
    Dollar,
    And,
    Or,
    Not,
    True,
    False,
};

struct Token {
    Tok kind = Tok::End;
    int pos = 0; // 0-based offset in the text
    int len = 0;
    Rel rel = Rel::Eq;
    QByteArray text; // identifier (upper case), string contents or date contents
};

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The tokens of text, the last one Tok::End; DbError when a character starts no token.
std::vector<Token> tokenize(const QByteArray &text);

// Throws the DbError that names the expression text and what is wrong with it.
[[noreturn]] void failExpression(const QByteArray &text, const QString &what);
// Bytes of the expression in double quotes, for messages.
QString quoted(QByteArrayView bytes);

} // namespace keyexprprivate

struct KeyExpression::Impl : keyexprprivate::Program {};

} // namespace gb::dbase
