// gearbook-cli: Gearbook's work for scripts and cron jobs, on the same code as the program.
//
//   gearbook-cli report --pdf FILE [--one-record N] [--data DIR] [--user ID --password PW]
//   gearbook-cli labels --pdf FILE [--template NAME] [--one-record N] [--data DIR] [...]
//
// prints the current report definition, or the current label definition, of the current
// database into a PDF file. The data are
// those of the program beside it, or of DIR (the program's folder or its DATA folder). Exits
// with 0 when the file was written, else with a message on standard error and a code above 0.

#include "app/folders.h"
#include "app/prompt.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/table.h"
#include "printing/labellist.h"
#include "printing/labeloutput.h"
#include "printing/reportoutput.h"
#include "shell/appcontext.h"
#include "shell/startup.h"
#include "store/database.h"
#include "store/login.h"
#include "store/tableschema.h"
#include "store/users.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

namespace {

using namespace gb;

constexpr int kUsageError = 2;
constexpr int kFailed = 1;

const char *const kUsage =
    "Usage: gearbook-cli report --pdf FILE [--one-record N] [--data DIR] [--user ID --password PW]\n"
    "       gearbook-cli labels --pdf FILE [--template NAME] [--one-record N] [--data DIR]\n"
    "                           [--user ID --password PW]\n"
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
    "  --user ID --password PW  when the installation asks for a login\n";

QTextStream &err() {
    static QTextStream s(stderr);
    return s;
}

// Messages go to standard error; every question is answered with its last (cautious) button.
class CliPrompt : public Prompt {
public:
    Button ask(const Message &m) override {
        err() << m.text << Qt::endl;
        for (Button b : {Cancel, No, Ok, Yes})
            if (m.buttons & b)
                return b;
        return Ok;
    }
    bool askText(const QString &, const QString &, QString &) override { return false; }
};

struct Options {
    bool labels = false;
    QString labelTemplate;
    QString pdf;
    QString data;
    QString user;
    QString password;
    qint64 oneRecord = -1;
};

int fail(const QString &message, int code = kFailed) {
    err() << "gearbook-cli: " << message << Qt::endl;
    return code;
}

// The data root: the folder that holds the DATA folder.
QString dataRootOf(const QString &dir) {
    const QDir d(dir);
    if (QFileInfo(d.filePath(QStringLiteral("DATA"))).isDir())
        return d.absolutePath();
    if (d.dirName().compare(QLatin1String("DATA"), Qt::CaseInsensitive) == 0 && d.exists())
        return QFileInfo(d.absolutePath()).absolutePath();
    return QString();
}

int runReport(const Options &o) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    shell::AppContext context(shell::startup::establishFolders(programFolder));
    app::Folders &folders = context.folders();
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
    folders.databaseFolder = folders.publicDataFolder();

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

    const QString databaseFile = context.loadUserSettings();
    context.prepareDatabase(databaseFile);
    try {
        if (!context.openDatabase())
            return fail(QStringLiteral("the database %1 could not be opened").arg(databaseFile));
    } catch (const dbase::DbError &e) {
        return fail(e.message());
    }

    dbase::DbfTable &table = context.database()->data();
    printing::ReportSource source;
    source.table = &table;
    source.schema = &context.schema();
    source.index = context.sortIndex();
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
        error = printing::applyStock(labels, programFolder);
        if (error.isEmpty()) {
            const printing::LabelSettings settings =
                printing::LabelSettings::of(printing::printableLabels(labels, table));
            error = printing::labelsToPdf(settings, source, QFileInfo(o.pdf).absoluteFilePath());
        }
    } else {
        error = printing::reportToPdf(context.report(), source, QFileInfo(o.pdf).absoluteFilePath());
    }
    context.closeDatabase();
    if (!error.isEmpty())
        return fail(error);
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    // Fonts need a window system connection; scripts and cron jobs have no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    CliPrompt prompt;
    gb::setPrompt(&prompt);

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        err() << kUsage;
        return args.isEmpty() ? kUsageError : 0;
    }
    const QString command = args.takeFirst();
    if (command != QLatin1String("report") && command != QLatin1String("labels"))
        return fail(QStringLiteral("unknown command \"%1\"\n").arg(command) + QLatin1String(kUsage),
                    kUsageError);
    Options o;
    o.labels = command == QLatin1String("labels");
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (args.isEmpty())
            return fail(QStringLiteral("%1 needs a value").arg(a), kUsageError);
        const QString value = args.takeFirst();
        // Paths are the caller's, relative to where the command was given: the start-up moves
        // into the program folder.
        if (a == QLatin1String("--pdf")) {
            o.pdf = QFileInfo(value).absoluteFilePath();
        } else if (a == QLatin1String("--template") && o.labels) {
            o.labelTemplate = value;
        } else if (a == QLatin1String("--data")) {
            o.data = QFileInfo(value).absoluteFilePath();
        } else if (a == QLatin1String("--user")) {
            o.user = value;
        } else if (a == QLatin1String("--password")) {
            o.password = value;
        } else if (a == QLatin1String("--one-record")) {
            bool ok = false;
            o.oneRecord = value.toLongLong(&ok);
            if (!ok || o.oneRecord < 0)
                return fail(QStringLiteral("--one-record needs a record number"), kUsageError);
        } else {
            return fail(QStringLiteral("unknown option %1").arg(a), kUsageError);
        }
    }
    if (o.pdf.isEmpty())
        return fail(QStringLiteral("%1 needs --pdf FILE").arg(command), kUsageError);
    const int rc = runReport(o);
    gb::setPrompt(nullptr);
    return rc;
}
