// gearbook-cli: Gearbook's work for scripts and cron jobs, on the same code as the program.
//
//   gearbook-cli report --pdf FILE [--one-record N] [--data DIR] [--user ID --password PW]
//   gearbook-cli labels --pdf FILE [--template NAME] [--one-record N] [--data DIR] [...]
//   gearbook-cli export (--csv FILE | --text FILE [--separator S] [--delimiter D] | --dbf NAME) [...]
//   gearbook-cli import (--csv FILE | --text FILE [--separator S] [--delimiter D] | --dbf NAME) [...]
//   gearbook-cli html DIR [--data DIR] [--user ID --password PW]
//   gearbook-cli backup|check|pack|reindex|repair [--data DIR] [--user ID --password PW]
//   gearbook-cli restore [--lists yes|no] [--data DIR] [--user ID --password PW]
//
// prints the current report definition, or the current label definition, of the current
// database into a PDF file; or exports the records of the current database, in its current
// order, or imports records into it; or writes the site of the current HTML report definition
// (html1.dat) into a folder, its main page index.htm; or maintains the current database as the
// Maintenance window does, writing the same entries into the maintenance log. The data are
// those of the program beside it, or of DIR (the program's folder or its DATA folder). Exits
// with 0 when the file was written, else with a message on standard error and a code above 0;
// an import that refused records exits with 1.

#include "app/folders.h"
#include "app/prompt.h"
#include "exchange/csvexporter.h"
#include "exchange/csvimporter.h"
#include "exchange/dbfexchange.h"
#include "exchange/exchangefields.h"
#include "exchange/textexporter.h"
#include "exchange/textimporter.h"
#include "html/htmldata.h"
#include "html/sitegenerator.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "printing/labellist.h"
#include "printing/labeloutput.h"
#include "printing/reportoutput.h"
#include "settings/datetext.h"
#include "shell/appcontext.h"
#include "shell/startup.h"
#include "store/database.h"
#include "store/login.h"
#include "store/maintenance.h"
#include "store/tableschema.h"
#include "store/users.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

namespace {

using namespace gb;

// Exit codes: 2 for a wrong command line, 1 for a failed run or an import that refused records,
// and 3 (kInUse) when maintenance cannot have the database to itself. 0 means the work succeeded.
constexpr int kUsageError = 2;
constexpr int kFailed = 1;

const char *const kUsage =
    "Usage: gearbook-cli report --pdf FILE [--one-record N] [--data DIR] [--user ID --password PW]\n"
    "       gearbook-cli labels --pdf FILE [--template NAME] [--one-record N] [--data DIR]\n"
    "                           [--user ID --password PW]\n"
    "       gearbook-cli export|import --csv FILE [--data DIR] [--user ID --password PW]\n"
    "       gearbook-cli export|import --text FILE [--separator S] [--delimiter D] [--data DIR] [...]\n"
    "       gearbook-cli export|import --dbf NAME [--overwrite yes] [--data DIR] [...]\n"
    "       gearbook-cli html DIR [--data DIR] [--user ID --password PW]\n"
    "       gearbook-cli backup|restore|check|pack|reindex|repair [--data DIR] [...]\n"
    "\n"
    "  report       prints the current report definition of the current database\n"
    "  labels       prints the current label definition of the current database (the\n"
    "               program's defaults: the stock \"AV 12_294\" and every field but memos\n"
    "               and pictures, one a line)\n"
    "  --pdf FILE   the PDF file to write\n"
    "  --template NAME  labels: the saved label definition of this name (label.dat)\n"
    "  --one-record N  only the record with record number N\n"
    "  --data DIR   the folder of the installation, or its DATA folder (default: the\n"
    "               folder of this program)\n"
    "  --user ID --password PW  when the installation asks for a login\n"
    "  export       writes every record of the current database, in its current order, into\n"
    "               a file: every field but the pictures\n"
    "  import       appends the records of a file to the current database; prints how many\n"
    "               were read, written and refused, and exits with 1 when any was refused\n"
    "  --csv FILE   a spreadsheet file: comma-separated values with a header row, UTF-8 with\n"
    "               a byte-order mark (import: UTF-8 or Windows-1252, columns matched to the\n"
    "               fields by their titles)\n"
    "  --text FILE  a text file: a line per record, the fields in their order, Windows-1252\n"
    "  --separator S  tab (the default), comma or any one character\n"
    "  --delimiter D  none (the default), quote or any one character\n"
    "  --dbf NAME   a table NAME.DBF in the EXPIMP folder of the data folder\n"
    "  --overwrite yes  export --dbf: replace a table of that name\n"
    "  html DIR     writes the site of the current HTML report definition of the current\n"
    "               database into the folder DIR (made when missing), its main page\n"
    "               DIR/index.htm; exits with 1 when the site could not be made or some\n"
    "               values could not be read\n"
    "  backup       copies the current database and the lookup lists into its BACKUP folder,\n"
    "               with a checksum list (xxh128sum -c reads it); the previous backup is\n"
    "               replaced only once the new one is whole\n"
    "  restore      puts the backup in place of the current database (checked against its\n"
    "               checksum list first); the replaced table is kept as TEMP$$$.DBF\n"
    "  --lists yes|no  restore: the lookup lists too (default yes)\n"
    "  check        checks the database, its catalog, the lookup lists and the backup without\n"
    "               changing anything; prints what it finds and exits with 1 when anything\n"
    "  pack         removes the deleted records and builds the indexes again\n"
    "  reindex      builds the indexes again\n"
    "  repair       writes the table anew keeping all that can be read (the original is kept\n"
    "               as TEMP$$$.DBF), numbering the records from 1; prints what it could not\n"
    "               read\n"
    "  Maintenance needs the database to itself (check, backup excepted): exit code 3 when\n"
    "  another user has it open.\n";

// One stream to standard error is shared by every message; Qt::endl flushes after each line.
QTextStream &err() {
    static QTextStream s(stderr);
    return s;
}

// Messages go to standard error; every question is answered with its last (cautious) button.
class CliPrompt : public Prompt {
public:
    // The message is echoed first. The answer is the first of Cancel, No, Ok and Yes that the
    // message offers, so a Yes|No question gets No; when none of them is offered, the answer is
    // Ok.
    Button ask(const Message &m) override {
        err() << m.text << Qt::endl;
        for (Button b : {Cancel, No, Ok, Yes})
            if (m.buttons & b)
                return b;
        return Ok;
    }
    // Text questions are always declined, and the output string is left untouched.
    bool askText(const QString &, const QString &, QString &) override { return false; }
};

// The order matters: main treats Backup and every command after it as maintenance by testing with
// >=.
enum class Command { Report, Labels, Export, Import, Html, Backup, Restore, Check, Pack, Reindex, Repair };
enum class FileKind { None, Csv, Text, Dbf };

// Holds everything the command line set; main fills it before any run function reads it.
struct Options {
    Command command = Command::Report;
    bool labels = false;
    FileKind kind = FileKind::None;
    QString file; // the --csv or --text file, or the --dbf name
    // The defaults match the help text: a tab separator, and 0 for no delimiter.
    char separator = exchange::TextOptions::kTab;
    char delimiter = 0;
    bool overwrite = false;
    QString labelTemplate;
    QString pdf;
    QString site; // html: the folder of the site
    QString data;
    QString user;
    QString password;
    // -1 means every record; main accepts only values of 0 or more.
    qint64 oneRecord = -1;
    bool restoreLists = true;
};

constexpr int kInUse = 3;

// Adds the program's name in front of the message and returns the code, so callers can write
// return fail(...).
int fail(const QString &message, int code = kFailed) {
    err() << "gearbook-cli: " << message << Qt::endl;
    return code;
}

// The data root: the folder that holds the DATA folder.
QString dataRootOf(const QString &dir) {
    // Accepts either the installation folder, which holds a DATA subfolder, or the DATA folder
    // itself, whose name is matched without regard to case. Given .../inst/data, it returns
    // .../inst; an empty result means the folder is neither.
    const QDir d(dir);
    if (QFileInfo(d.filePath(QStringLiteral("DATA"))).isDir())
        return d.absolutePath();
    if (d.dirName().compare(QLatin1String("DATA"), Qt::CaseInsensitive) == 0 && d.exists())
        return QFileInfo(d.absolutePath()).absolutePath();
    return QString();
}

// The installation's current database opened in context, as the program opens it (the login when
// the installation asks for one). 0, or the exit code after the message.
int openCurrentDatabase(shell::AppContext &context, const Options &o) {
    app::Folders &folders = context.folders();
    // Program options are read first because they decide whether a login is needed; when they
    // cannot be read, no login is asked for.
    const bool programRead = shell::startup::readProgramOptions(folders, context.programOptions());
    if (!o.data.isEmpty()) {
        const QString root = dataRootOf(o.data);
        if (root.isEmpty())
            return fail(QStringLiteral("no data folder in %1").arg(o.data));
        folders.dataRootFolder = root;
    } else if (!QFileInfo(folders.publicDataFolder()).isDir()) {
        return fail(QStringLiteral("no data folder at %1 (start the program once, or give --data)")
                        .arg(folders.publicDataFolder()));
    }
    // The database folder starts as the public data folder and is replaced below by the one the
    // login result gives.
    folders.databaseFolder = folders.publicDataFolder();

    // The supervisor login is the default and is used as it is when the installation asks for no
    // login.
    store::LoginResult login = store::supervisorLogin(folders);
    if (programRead && store::loginNeeded(context.programOptions())) {
        if (o.user.isEmpty())
            return fail(QStringLiteral("this installation asks for a login: give --user and --password"));
        store::UserList users;
        users.load(folders);
        login = store::tryLogin(o.user, o.password, context.programOptions(), folders, users);
        if (!login.ok())
            return fail(store::loginFailureText(login.status));
    }
    context.session() = login.session;
    folders.databaseFolder = login.databaseFolder;

    // User settings are loaded only after the session and the database folder are set; the
    // returned name is the database file that is prepared and opened.
    const QString databaseFile = context.loadUserSettings();
    context.prepareDatabase(databaseFile);
    // Opening can fail by returning false or by throwing DbError; both end in a message and exit
    // code 1.
    try {
        if (!context.openDatabase())
            return fail(QStringLiteral("the database %1 could not be opened").arg(databaseFile));
    } catch (const dbase::DbError &e) {
        return fail(e.message());
    }
    return 0;
}

// Serves both the report and the labels command; the same ReportSource feeds either PDF output.
int runReport(const Options &o) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    shell::AppContext context(shell::startup::establishFolders(programFolder));
    if (const int rc = openCurrentDatabase(context, o))
        return rc;
    app::Folders &folders = context.folders();
    const QString databaseFile = context.database()->fileName();

    dbase::DbfTable &table = context.database()->data();
    printing::ReportSource source;
    source.table = &table;
    source.schema = &context.schema();
    source.index = context.sortIndex();
    // The loop walks the table from the first row, comparing the record-number column, and leaves
    // the table on the match for the one-record output. When there is no match, the command fails
    // before any PDF is written.
    if (o.oneRecord >= 0) {
        table.first();
        while (!table.eof() && table.asInteger(store::kRecordNumberColumn) != o.oneRecord)
            table.next();
        if (table.eof())
            return fail(QStringLiteral("no record number %1 in %2").arg(o.oneRecord).arg(databaseFile));
        source.oneRecord = true;
    }
    QString error;
    if (o.labels) {
        printing::LabelRec labels;
        // Without --template, a default-constructed label definition is used; with it, the name
        // must exist in label.dat.
        if (!o.labelTemplate.isEmpty()) {
            printing::LabelList list;
            list.loadList(app::Folders::join(folders.dataFolder, QStringLiteral("label.dat")));
            const int at = list.indexOfName(o.labelTemplate);
            if (at < 0) {
                context.closeDatabase();
                return fail(QStringLiteral("no label definition named \"%1\"").arg(o.labelTemplate));
            }
            labels = list.at(at);
        }
        // The stock is applied before the labels are laid out, and any error text it returns stops
        // the PDF.
        error = printing::applyStock(labels, programFolder);
        if (error.isEmpty()) {
            const printing::LabelSettings settings =
                printing::LabelSettings::of(printing::printableLabels(labels, table));
            error = printing::labelsToPdf(settings, source, QFileInfo(o.pdf).absoluteFilePath());
        }
    } else {
        error = printing::reportToPdf(context.report(), source, QFileInfo(o.pdf).absoluteFilePath());
    }
    // The database is closed before any error is reported, whatever the outcome.
    context.closeDatabase();
    if (!error.isEmpty())
        return fail(error);
    return 0;
}

// What an export or import did: the counts on standard output, the reasons and notes on
// standard error.
void report(const exchange::ExchangeResult &r) {
    QTextStream out(stdout);
    out << r.counts() << Qt::endl;
    for (const QString &line : r.details())
        err() << line << Qt::endl;
}

int runExchange(const Options &o) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    shell::AppContext context(shell::startup::establishFolders(programFolder));
    if (const int rc = openCurrentDatabase(context, o))
        return rc;
    const bool importing = o.command == Command::Import;
    // This is checked only after the database is open, because the rights come from the session
    // that the login set.
    if (importing && !exchange::importAllowed(context.session(), context.folders())) {
        context.closeDatabase();
        return fail(
            QStringLiteral("import needs the right to change the database: your access is read-only"));
    }
    dbase::DbfTable &table = context.database()->data();
    const store::RecordSchema &schema = context.schema();
    // Exports read the table through the current sort index, so records come out in the database's
    // current order.
    const exchange::RecordView view{&table, context.sortIndex(), 'A'};
    exchange::ExchangeResult result;
    try {
        switch (o.kind) {
        case FileKind::Csv:
            // Imports write into the table itself, while exports read through the view.
            result = importing ? exchange::CsvImporter(schema).run(table, o.file)
                               : exchange::CsvExporter(schema, {}).run(view, o.file);
            break;
        case FileKind::Text: {
            exchange::TextOptions text;
            text.fields = exchange::exchangeableFields();
            text.separator = o.separator;
            text.delimiter = o.delimiter;
            result = importing ? exchange::TextImporter(schema, text).run(table, o.file)
                               : exchange::TextExporter(schema, text).run(view, o.file);
            break;
        }
        case FileKind::Dbf:
            result = importing ? exchange::DbfImporter(context.folders()).run(table, o.file)
                               : exchange::DbfExporter(context.folders()).run(view, o.file, o.overwrite);
            break;
        // main refuses an exchange that has no file kind, so this case leaves the result
        // default-constructed.
        case FileKind::None: break;
        }
    } catch (const exchange::ExchangeError &e) {
        context.closeDatabase();
        return fail(e.message());
    } catch (const dbase::DbError &e) {
        context.closeDatabase();
        return fail(e.message());
    }
    context.closeDatabase();
    report(result);
    // A DBF export also prints, on standard output, a line built from the path of the written
    // table.
    if (!importing && o.kind == FileKind::Dbf)
        QTextStream(stdout) << exchange::DbfExporter::successMessage(result.path) << Qt::endl;
    // A run that refused any record exits with 1 even though its counts were printed.
    return result.refused > 0 ? kFailed : 0;
}

int runHtml(const Options &o) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    shell::AppContext context(shell::startup::establishFolders(programFolder));
    if (const int rc = openCurrentDatabase(context, o))
        return rc;
    const QString dataFolder = context.folders().dataFolder;
    const QString definitionFile = html::HtmlData::pathIn(dataFolder);
    html::HtmlData definition;
    // A missing definition is not an error: the default-constructed one is used and a note goes to
    // standard error. A definition that exists but cannot be read stops the command.
    if (QFileInfo::exists(definitionFile)) {
        if (!definition.load(definitionFile)) {
            context.closeDatabase();
            return fail(QStringLiteral("the HTML report definition %1 could not be read")
                            .arg(QDir::toNativeSeparators(definitionFile)));
        }
    } else {
        err() << "gearbook-cli: no HTML report definition yet (" << QDir::toNativeSeparators(definitionFile)
              << "): the site has the first start's settings" << Qt::endl;
    }
    html::RecordSource source;
    source.table = &context.database()->data();
    source.schema = &context.schema();
    source.index = context.sortIndex();
    // Dates in the site use the system's date separator.
    source.dateSeparator = settings::systemDateSeparator();
    html::SiteOptions options;
    options.userFileFolder = dataFolder;
    html::SiteResult result;
    try {
        // The main page is always index.htm inside the site folder given on the command line.
        result = html::generateSite(definition, source, QDir(o.site).filePath(QStringLiteral("index.htm")),
                                    options);
    } catch (const dbase::DbError &e) {
        context.closeDatabase();
        return fail(e.message());
    }
    context.closeDatabase();
    // Messages are printed before the result is judged, so they appear even when generation
    // failed.
    for (const QString &m : result.messages)
        err() << m << Qt::endl;
    if (!result.ok)
        return fail(result.error);
    QTextStream(stdout) << QDir::toNativeSeparators(result.mainPage) << Qt::endl;
    // At this point the site exists and its path has been printed, yet values that could not be
    // read still make the exit code 1.
    if (result.databaseErrors > 0)
        return fail(result.databaseErrorWarning());
    return 0;
}

int runMaintenance(const Options &o) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    shell::AppContext context(shell::startup::establishFolders(programFolder));
    if (const int rc = openCurrentDatabase(context, o))
        return rc;
    // Check only reads, so a read-only user may run it; every other maintenance command needs
    // write access.
    if (o.command != Command::Check && context.readOnly()) {
        context.closeDatabase();
        return fail(QStringLiteral("this user may only read the database"));
    }
    store::Database &db = *context.database();
    store::Maintenance maintenance(db, context.maintenanceLog(), &context.reminderStamps(),
                                   store::Maintenance::databaseNameOf(db));
    store::Maintenance::Result r;
    // Only maintenance commands reach this switch; any other command would leave r
    // default-constructed.
    switch (o.command) {
    case Command::Backup: r = maintenance.backup(); break;
    case Command::Restore: r = maintenance.restore(o.restoreLists); break;
    case Command::Check: r = maintenance.verify(); break;
    case Command::Pack: r = maintenance.pack(); break;
    case Command::Reindex: r = maintenance.reindex(); break;
    case Command::Repair: r = maintenance.repair(); break;
    default: break;
    }
    // The maintenance files are saved only after the database is closed and a changing command
    // completed; a check never saves them.
    context.closeDatabase();
    if (r.done && o.command != Command::Check)
        context.saveMaintenanceFiles();
    QString text = r.message;
    // Carriage returns in the message become newlines for the terminal.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // For check, the findings are the result: each goes to standard output, any finding gives exit
    // 1, and the summary message is printed only when there are none.
    if (o.command == Command::Check) {
        for (const QString &line : std::as_const(r.details))
            QTextStream(stdout) << line << Qt::endl;
        if (r.details.isEmpty())
            QTextStream(stdout) << text << Qt::endl;
        return r.details.isEmpty() ? 0 : kFailed;
    }
    for (const QString &line : std::as_const(r.details))
        err() << line << Qt::endl;
    // The exclusive-access case is recognised by comparing the message with its constant, and it
    // gets exit code 3 so a script can tell it apart from a failure.
    if (r.message == store::Maintenance::kNeedsExclusive)
        return fail(text, kInUse);
    // A run that did not finish, or that counted failures, exits with 1 and the message on
    // standard error; only a clean run prints the message on standard output.
    if (!r.done || r.failed > 0)
        return fail(text);
    QTextStream(stdout) << text << Qt::endl;
    return 0;
}

// A separator or delimiter as given on the command line: a name or one character.
bool characterOf(const QString &value, bool delimiter, char &out) {
    // Names are matched without regard to case, and only where they fit: tab and comma for a
    // separator, quote and none for a delimiter. So --delimiter tab is refused. Any other value
    // must be a single character that byteOf maps to a byte other than 0.
    const QString v = value.toLower();
    if (v == QLatin1String("tab") && !delimiter)
        out = exchange::TextOptions::kTab;
    else if (v == QLatin1String("comma") && !delimiter)
        out = exchange::TextOptions::kComma;
    else if (v == QLatin1String("quote") && delimiter)
        out = exchange::TextOptions::kQuote;
    else if (v == QLatin1String("none") && delimiter)
        out = 0;
    else if (value.size() == 1 && exchange::TextOptions::byteOf(value) != 0)
        out = exchange::TextOptions::byteOf(value);
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    // Fonts need a window system connection; scripts and cron jobs have no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set before the QGuiApplication is built, because the platform
    // plugin is chosen when it is constructed.
    QGuiApplication app(argc, argv);
    CliPrompt prompt;
    // Prompts raised by the shared code go to CliPrompt; each dispatch path below clears the
    // prompt again before main returns and prompt is destroyed.
    gb::setPrompt(&prompt);

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        err() << kUsage;
        // No arguments is a usage error (2); asking for help is a success (0).
        return args.isEmpty() ? kUsageError : 0;
    }
    const QString command = args.takeFirst();
    Options o;
    if (command == QLatin1String("report"))
        o.command = Command::Report;
    else if (command == QLatin1String("labels"))
        o.command = Command::Labels;
    else if (command == QLatin1String("export"))
        o.command = Command::Export;
    else if (command == QLatin1String("import"))
        o.command = Command::Import;
    else if (command == QLatin1String("html"))
        o.command = Command::Html;
    else if (command == QLatin1String("backup"))
        o.command = Command::Backup;
    else if (command == QLatin1String("restore"))
        o.command = Command::Restore;
    else if (command == QLatin1String("check"))
        o.command = Command::Check;
    else if (command == QLatin1String("pack"))
        o.command = Command::Pack;
    else if (command == QLatin1String("reindex"))
        o.command = Command::Reindex;
    else if (command == QLatin1String("repair"))
        o.command = Command::Repair;
    else
        return fail(QStringLiteral("unknown command \"%1\"\n").arg(command) + QLatin1String(kUsage),
                    kUsageError);
    o.labels = o.command == Command::Labels;
    const bool exchanging = o.command == Command::Export || o.command == Command::Import;
    const bool maintaining = o.command >= Command::Backup;
    if (o.command == Command::Html) {
        // The site folder is the one positional argument and must come right after html; an option
        // in its place is refused.
        if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
            return fail(QStringLiteral("html needs the folder of the site"), kUsageError);
        o.site = QFileInfo(args.takeFirst()).absoluteFilePath();
    }
    // Every option takes exactly one value, so arguments are consumed in pairs; an option left at
    // the end without a value is a usage error.
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (args.isEmpty())
            return fail(QStringLiteral("%1 needs a value").arg(a), kUsageError);
        const QString value = args.takeFirst();
        // Paths are the caller's, relative to where the command was given: the start-up moves
        // into the program folder.
        if (a == QLatin1String("--lists") && o.command == Command::Restore) {
            if (value != QLatin1String("yes") && value != QLatin1String("no"))
                return fail(QStringLiteral("--lists takes yes or no"), kUsageError);
            o.restoreLists = value == QLatin1String("yes");
        } else if (a == QLatin1String("--pdf") && !exchanging && !maintaining && o.command != Command::Html) {
            o.pdf = QFileInfo(value).absoluteFilePath();
        } else if (a == QLatin1String("--template") && o.labels) {
            o.labelTemplate = value;
        } else if (a == QLatin1String("--data")) {
            o.data = QFileInfo(value).absoluteFilePath();
        } else if (a == QLatin1String("--user")) {
            o.user = value;
        } else if (a == QLatin1String("--password")) {
            o.password = value;
        } else if (a == QLatin1String("--one-record") && !exchanging && !maintaining &&
                   o.command != Command::Html) {
            bool ok = false;
            // toLongLong rejects anything that is not a number; negative numbers are refused too,
            // since -1 stands for every record.
            o.oneRecord = value.toLongLong(&ok);
            if (!ok || o.oneRecord < 0)
                return fail(QStringLiteral("--one-record needs a record number"), kUsageError);
        } else if (exchanging && (a == QLatin1String("--csv") || a == QLatin1String("--text") ||
                                  a == QLatin1String("--dbf"))) {
            // Giving two file options, or the same one twice, is refused.
            if (o.kind != FileKind::None)
                return fail(QStringLiteral("give one of --csv, --text and --dbf"), kUsageError);
            o.kind = a == QLatin1String("--csv")    ? FileKind::Csv
                     : a == QLatin1String("--text") ? FileKind::Text
                                                    : FileKind::Dbf;
            // A DBF name is kept as given because it names a table in the EXPIMP folder; CSV and
            // text files are made absolute.
            o.file = o.kind == FileKind::Dbf ? value : QFileInfo(value).absoluteFilePath();
        } else if (exchanging && (a == QLatin1String("--separator") || a == QLatin1String("--delimiter"))) {
            const bool delimiter = a == QLatin1String("--delimiter");
            // The delimiter flag both picks which field is set and limits which names are allowed.
            if (!characterOf(value, delimiter, delimiter ? o.delimiter : o.separator))
                return fail(QStringLiteral("%1 takes %2 or one character")
                                .arg(a, QString::fromLatin1(delimiter ? "none, quote" : "tab, comma")),
                            kUsageError);
        } else if (a == QLatin1String("--overwrite") && o.command == Command::Export) {
            // Any value other than yes leaves overwriting off; such a value is not refused.
            o.overwrite = value == QLatin1String("yes");
        } else {
            return fail(QStringLiteral("unknown option %1").arg(a), kUsageError);
        }
    }
    // Dispatch order: exchange, then maintenance, then html, then the two print commands, which
    // are the only ones that need --pdf.
    if (exchanging) {
        if (o.kind == FileKind::None)
            return fail(QStringLiteral("%1 needs --csv FILE, --text FILE or --dbf NAME").arg(command),
                        kUsageError);
        const int rc = runExchange(o);
        gb::setPrompt(nullptr);
        return rc;
    }
    if (maintaining) {
        const int rc = runMaintenance(o);
        gb::setPrompt(nullptr);
        return rc;
    }
    if (o.command == Command::Html) {
        const int rc = runHtml(o);
        gb::setPrompt(nullptr);
        return rc;
    }
    // This is checked after the loop, so --pdf may appear anywhere among the options.
    if (o.pdf.isEmpty())
        return fail(QStringLiteral("%1 needs --pdf FILE").arg(command), kUsageError);
    const int rc = runReport(o);
    gb::setPrompt(nullptr);
    return rc;
}
