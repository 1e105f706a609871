// gbdbf: a command-line tool over Gearbook's dBASE engine, for scripts and tests.

#include "platform/dbase/csv.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

using namespace gb::dbase;

namespace {

// A single stream over standard output, built on first use and shared by every command. It
// buffers, so it is flushed before anything goes to standard error, so that the rows already
// printed come before the message.
QTextStream &out() {
    static QTextStream s(stdout);
    return s;
}

// The matching stream over standard error, for the usage text, error messages and the count that
// append reports.
QTextStream &err() {
    static QTextStream s(stderr);
    return s;
}

// Printed to standard error with exit status 2 when there are too few arguments or the command is
// not known.
const char *kUsage = R"(usage: gbdbf COMMAND TABLE [ARGS]

  info TABLE                         header, columns and index tags
  dump TABLE [--tag NAME] [--start COL=VALUE]... [--end COL=VALUE]...
                                     rows as CSV, in physical or tag order, optionally
                                     within a key range given as column values
  create TABLE COL:TYPE[:LEN[:DEC]]... [--no-index]
                                     a new empty table (TYPE one of C N D L M B)
  append TABLE [CSV] [--by-position] rows from a CSV file (or standard input) whose
                                     header row names the columns
  addtag TABLE NAME EXPRESSION [--descending]
  deltag TABLE NAME
  pack TABLE
  reindex TABLE
  check TABLE                        verifies table, memo and index against each other;
                                     exits 1 when there is a problem
  salvage TABLE                      writes the table anew keeping all it can read, and says
                                     what it could not; exits 0 when nothing was lost, 1 when
                                     something was, 2 when the table could not be salvaged
)";

// Opens the table at a path on construction. The engine takes the folder and the file name
// separately, so the path is split with QFileInfo. The open mode and the current tag are set
// before open() is called.
struct Table {
    DbfTable t;
    Table(const QString &path, bool exclusive, const QString &tag = QString()) {
        const QFileInfo fi(path);
        t.setFolder(fi.absolutePath());
        t.setFileName(fi.fileName());
        t.setExclusive(exclusive);
        t.setCurrentTag(tag);
        t.open();
    }
};

// Turns a field type letter into a word for info; any letter not in the list reads "other".
QString typeName(char type) {
    switch (type) {
    case 'C': return QStringLiteral("character");
    case 'N': return QStringLiteral("numeric");
    case 'F': return QStringLiteral("float");
    case 'D': return QStringLiteral("date");
    case 'L': return QStringLiteral("logical");
    case 'M': return QStringLiteral("memo");
    case 'B': return QStringLiteral("binary");
    case 'G': return QStringLiteral("general");
    default: return QStringLiteral("other");
    }
}

// Opens the table shared, not exclusive, and only prints. The version is printed in hex padded to
// two digits (3 prints "0x03"), while the language driver is not padded.
int cmdInfo(const QStringList &args) {
    Table tb(args.value(0), false);
    const DbfHeader &h = tb.t.header();
    out() << "table: " << tb.t.path() << "\n";
    out() << "version: 0x" << QString::number(h.version, 16).rightJustified(2, QLatin1Char('0')) << "\n";
    out() << "last update: " << h.lastUpdate.toString(Qt::ISODate) << "\n";
    out() << "records: " << h.recordCount << "\n";
    out() << "header length: " << h.headerLength << "\n";
    out() << "record length: " << h.recordLength << "\n";
    out() << "language driver: 0x" << QString::number(h.languageDriver, 16) << "\n";
    out() << "production index: " << (h.mdxFlag ? "yes" : "no") << "\n";
    out() << "columns: " << tb.t.fieldCount() << "\n";
    for (int i = 0; i < tb.t.fieldCount(); ++i) {
        const FieldDef &f = tb.t.field(i);
        out() << "  " << i << " " << QString::fromLatin1(f.name) << " " << QChar::fromLatin1(f.type) << " "
              << f.length << " " << f.decimals << " (" << typeName(f.type) << ")\n";
    }
    const auto tags = tb.t.tags();
    out() << "tags: " << tags.size() << "\n";
    for (const TagInfo &t : tags)
        out() << "  " << t.name << " " << t.expression << (t.options.descending ? " DESCENDING" : "")
              << (t.options.unique ? " UNIQUE" : "") << " (" << QChar::fromLatin1(t.keyType) << " "
              << t.keyLength << ")\n";
    return 0;
}

// One cell of the current row in a dump. Binary and general columns are written as the hex of
// their bytes, which append reads back with fromHex. An empty logical column gives an empty cell
// instead of its string form.
QString cell(DbfTable &t, int i) {
    const FieldDef &f = t.field(i);
    if (f.type == 'B' || f.type == 'G')
        return QString::fromLatin1(t.asBytes(i).toHex());
    if (f.type == 'L')
        return t.isEmpty(i) ? QString() : t.asString(i);
    return t.asString(i);
}

// Moves each "FLAG COLUMN=VALUE" pair into `into`, in order, and every other argument into `rest`.
// It returns false when the value has no '=' or starts with one, as in "--start =5". A flag that
// is the last argument has nothing after it, so it is kept in `rest` as an ordinary argument.
bool parseAssignments(const QStringList &args, const QString &flag, QList<QPair<QString, QString>> &into,
                      QStringList &rest) {
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == flag && i + 1 < args.size()) {
            const QString a = args[++i];
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            if (eq <= 0)
                return false;
            into.append({a.left(eq), a.mid(eq + 1)});
        } else {
            rest << args[i];
        }
    }
    return true;
}

// Strips --tag first, then the --start pairs, then the --end pairs, leaving the table path first
// in rest2. For example, "dump t.dbf --tag NAME --start NAME=A --end NAME=M" gives the tag NAME,
// the start (NAME, A), the end (NAME, M) and rest2 = [t.dbf].
int cmdDump(const QStringList &argsIn) {
    QString tag;
    QStringList args;
    for (int i = 0; i < argsIn.size(); ++i) {
        if (argsIn[i] == QLatin1String("--tag") && i + 1 < argsIn.size())
            tag = argsIn[++i];
        else
            args << argsIn[i];
    }
    QList<QPair<QString, QString>> starts, ends;
    QStringList rest1, rest2;
    if (!parseAssignments(args, QStringLiteral("--start"), starts, rest1) ||
        !parseAssignments(rest1, QStringLiteral("--end"), ends, rest2))
        throw DbError(QStringLiteral("a range bound must read COLUMN=VALUE"));
    Table tb(rest2.value(0), false, tag);
    DbfTable &t = tb.t;
    // The bounds are column values of the key, so they have no meaning without a tag.
    if (!starts.isEmpty() || !ends.isEmpty()) {
        if (tag.isEmpty())
            throw DbError(QStringLiteral("a key range needs --tag"));
        auto setRow = [&](const QList<QPair<QString, QString>> &values) {
            for (const auto &[col, value] : values) {
                const int i = t.fieldIndex(col);
                if (i < 0)
                    throw DbError(QStringLiteral("there is no column %1").arg(col));
                t.setString(i, value);
            }
        };
        // Each group of values is set right after the call that opens its bound, and applyRange()
        // comes after both.
        t.setRangeStart();
        setRow(starts);
        t.setRangeEnd();
        setRow(ends);
        t.applyRange();
    }
    // The header row names the columns in field order, which is also the order of each row's
    // cells, so a dump fed back to append maps its columns by name.
    QStringList header;
    for (int i = 0; i < t.fieldCount(); ++i)
        header << QString::fromLatin1(t.field(i).name);
    out() << csvRow(header) << "\n";
    for (t.first(); !t.eof(); t.next()) {
        QStringList row;
        for (int i = 0; i < t.fieldCount(); ++i)
            row << cell(t, i);
        out() << csvRow(row) << "\n";
    }
    return 0;
}

// Every argument after the path is a column or --no-index, which may stand anywhere. The type
// letter is uppercased, a missing length becomes 10 and missing decimals become 0. For example,
// "price:n:8:2" gives PRICE N 8.2 and "name:c" gives a character column of width 10.
int cmdCreate(const QStringList &args) {
    FieldList fields;
    bool index = true;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--no-index")) {
            index = false;
            continue;
        }
        const QStringList p = args[i].split(QLatin1Char(':'));
        // The type part must be a single character: "A" and "A:CC" are both refused. A length that
        // is not a number reads as 0 through toInt().
        if (p.size() < 2 || p[1].size() != 1)
            throw DbError(
                QStringLiteral("a column reads NAME:TYPE[:LENGTH[:DECIMALS]], not %1").arg(args[i]));
        FieldDef f;
        f.name = p[0].toLatin1();
        f.type = p[1].at(0).toUpper().toLatin1();
        f.length = p.value(2, QStringLiteral("10")).toInt();
        f.decimals = p.value(3, QStringLiteral("0")).toInt();
        fields << f;
    }
    const QFileInfo fi(args.value(0));
    engine::createTable(fi.absolutePath(), fi.fileName(), fields, index);
    return 0;
}

// Strips --by-position from anywhere, then reads the CSV from the second argument or, without one,
// from standard input.
int cmdAppend(const QStringList &argsIn) {
    bool byPosition = false;
    QStringList args;
    for (const QString &a : argsIn) {
        if (a == QLatin1String("--by-position"))
            byPosition = true;
        else
            args << a;
    }
    QFile file;
    if (args.size() > 1) {
        file.setFileName(args[1]);
        if (!file.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("%1: cannot open: %2").arg(args[1], file.errorString()));
    } else if (!file.open(stdin, QIODevice::ReadOnly)) {
        throw DbError(QStringLiteral("cannot read standard input"));
    }
    QTextStream in(&file);
    CsvReader csv(in);
    Table tb(args.value(0), false);
    DbfTable &t = tb.t;
    QStringList header;
    // Empty input has no header row, so nothing is appended, the count is not printed and the exit
    // status is 0.
    if (!csv.readRow(header))
        return 0;
    QVector<int> map;
    for (int i = 0; i < header.size(); ++i) {
        // By name, each header cell is trimmed and looked up case-insensitively. By position, cell
        // i goes to column i; with a three-column table, a four-cell header fails on its fourth
        // cell. Any unmatched cell stops the command before a row is appended.
        int col = byPosition ? (i < t.fieldCount() ? i : -1) : t.fieldIndex(header[i].trimmed());
        if (col < 0)
            throw DbError(QStringLiteral("the table has no column for \"%1\"").arg(header[i]));
        map << col;
    }
    QStringList row;
    int64_t n = 0;
    while (csv.readRow(row)) {
        // A blank line reads as a single empty cell and is skipped, not appended as an empty row.
        if (row.size() == 1 && row[0].isEmpty())
            continue;
        t.append();
        // Cells past the header's count are ignored, and the columns a short row does not reach
        // keep what append() gave them.
        for (int i = 0; i < row.size() && i < map.size(); ++i) {
            const FieldDef &f = t.field(map[i]);
            if (f.type == 'B' || f.type == 'G')
                t.setBytes(map[i], QByteArray::fromHex(row[i].toLatin1()));
            else
                t.setString(map[i], row[i]);
        }
        t.post();
        ++n;
    }
    // Written once, after every row has been posted; the count goes to standard error, so standard
    // output carries no text from this command.
    t.saveChanges();
    err() << n << " rows appended\n";
    return 0;
}

// Catches its own errors instead of leaving them to main, whose status 1 would here mean
// "something was lost". The status is 2 when opening, salvaging or checking throws, or when the
// check still finds problems, 0 when the report is complete and 1 otherwise. The table is opened
// exclusive.
int cmdSalvage(const QStringList &args) {
    SalvageReport report;
    QStringList problems;
    try {
        Table tb(args.value(0), true);
        report = tb.t.salvage();
        problems = tb.t.check();
    } catch (const DbError &e) {
        out().flush();
        err() << "gbdbf: " << e.message() << "\n";
        return 2;
    }
    out() << "rows kept: " << report.rows << "\n";
    out() << "memos read whole: " << report.memos << "\n";
    out() << "memos read in part: " << report.partialMemos << "\n";
    for (const QString &m : report.mended)
        out() << "mended: " << m << "\n";
    for (const QString &l : report.lost)
        out() << "lost: " << l << "\n";
    for (const QString &p : problems)
        out() << "still wrong: " << p << "\n";
    if (!problems.isEmpty())
        return 2;
    out() << (report.complete() ? "nothing was lost\n" : "the table is consistent again\n");
    return report.complete() ? 0 : 1;
}

// The first argument is the command and the rest are its arguments. With fewer than two there is
// no table, so every command can take args[0] for granted. addtag needs three arguments and deltag
// two; with fewer they fall through to the usage text. Commands that change the files open the
// table exclusive.
int run(const QStringList &a) {
    if (a.size() < 2) {
        err() << kUsage;
        return 2;
    }
    const QString cmd = a[0];
    const QStringList args = a.mid(1);
    if (cmd == QLatin1String("info"))
        return cmdInfo(args);
    if (cmd == QLatin1String("dump"))
        return cmdDump(args);
    if (cmd == QLatin1String("create"))
        return cmdCreate(args);
    if (cmd == QLatin1String("append"))
        return cmdAppend(args);
    if (cmd == QLatin1String("addtag") && args.size() >= 3) {
        Table tb(args[0], true);
        // --descending may stand anywhere among the arguments; unique is always off from here.
        tb.t.addTag(args[1], args[2], TagOptions{args.contains(QStringLiteral("--descending")), false});
        return 0;
    }
    if (cmd == QLatin1String("deltag") && args.size() >= 2) {
        Table tb(args[0], true);
        tb.t.deleteTag(args[1]);
        return 0;
    }
    if (cmd == QLatin1String("pack")) {
        Table tb(args[0], true);
        tb.t.pack(true);
        return 0;
    }
    if (cmd == QLatin1String("salvage"))
        return cmdSalvage(args);
    if (cmd == QLatin1String("reindex")) {
        Table tb(args[0], true);
        tb.t.regenerateIndexes();
        return 0;
    }
    // A failure to open the table is reported as one of the problems, so check exits 1 rather than
    // through main's error path.
    if (cmd == QLatin1String("check")) {
        QStringList problems;
        try {
            Table tb(args[0], false);
            problems = tb.t.check();
        } catch (const DbError &e) {
            problems << e.message();
        }
        for (const QString &p : problems)
            out() << p << "\n";
        if (problems.isEmpty())
            out() << "ok\n";
        return problems.isEmpty() ? 0 : 1;
    }
    err() << kUsage;
    return 2;
}

} // namespace

// The program name is dropped before run(). A DbError from any command prints "gbdbf: message" and
// exits 1; other exceptions are not caught here.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    try {
        const int rc = run(QCoreApplication::arguments().mid(1));
        out().flush();
        return rc;
    } catch (const DbError &e) {
        out().flush();
        err() << "gbdbf: " << e.message() << "\n";
        return 1;
    }
}
