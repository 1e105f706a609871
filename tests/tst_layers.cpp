// The layers of the program, from the bottom up: the text codec, the dBASE engine beside the
// picture files (platform/image), app/, then settings/ and store/, then search/ printing/ html/
// exchange/, then editors/ pictures/ links/, and shell/, which assembles everything (main.cpp and
// the command line in cli/ above it). A file may include its own folder's files and those of the
// layers below it, nothing above and no peer. Outside ui/ folders no file includes window code:
// the engine (text codec and dBASE) uses Qt Core alone, the rest Qt Core and Gui.
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Place {
    int layer = -1;      // -1: not a place of the program
    QString module;      // "platform/dbase", "shell", ...
    bool ui = false;     // in a ui/ folder: window code
    bool engine = false; // the text codec and the dBASE engine: Qt Core alone
};

Place placeOf(const QString &relativePath) {
    static const QList<QPair<QString, int>> layers = {
        {QStringLiteral("platform/text"), 0},
        {QStringLiteral("platform/dbase"), 1},
        {QStringLiteral("platform/image"), 1},
        {QStringLiteral("app"), 2},
        {QStringLiteral("settings"), 3},
        {QStringLiteral("store"), 4},
        {QStringLiteral("search"), 5},
        {QStringLiteral("printing"), 5},
        {QStringLiteral("html"), 5},
        {QStringLiteral("exchange"), 5},
        {QStringLiteral("editors"), 6},
        {QStringLiteral("pictures"), 6},
        {QStringLiteral("links"), 6},
        {QStringLiteral("shell"), 7},
        {QStringLiteral("cli"), 8},
    };
    Place p;
    if (relativePath == QLatin1String("main.cpp")) {
        p.layer = 8;
        p.module = QStringLiteral("main");
        p.ui = true;
        return p;
    }
    for (const auto &[module, layer] : layers)
        if (relativePath.startsWith(module + QLatin1Char('/'))) {
            p.layer = layer;
            p.module = module;
            p.ui = relativePath.contains(QLatin1String("/ui/"));
            p.engine = module == QLatin1String("platform/text") || module == QLatin1String("platform/dbase");
        }
    return p;
}

// The Qt module a header such as <QWidget> comes from: "QtWidgets", or "" when none has it.
QString qtModuleOf(const QString &header) {
    static const QString root = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    static QHash<QString, QString> known;
    if (known.contains(header))
        return known[header];
    QString found;
    for (const char *m :
         {"QtCore", "QtGui", "QtWidgets", "QtPrintSupport", "QtCharts", "QtSvg", "QtSvgWidgets", "QtTest",
          "QtSerialPort", "QtOpenGL", "QtOpenGLWidgets", "QtNetwork"})
        if (QFile::exists(root + QLatin1Char('/') + QLatin1String(m) + QLatin1Char('/') + header)) {
            found = QLatin1String(m);
            break;
        }
    known.insert(header, found);
    return found;
}

// Every include of every source under root that crosses the rules: "file:line: why".
QStringList layerProblems(const QString &root) {
    static const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"));
    QStringList problems;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        const Place from = placeOf(relative);
        if (from.layer < 0)
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        int lineNumber = 0;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine());
            ++lineNumber;
            const QRegularExpressionMatch m = includeLine.match(line);
            if (!m.hasMatch())
                continue;
            const QString target = m.captured(2);
            const QString where = QStringLiteral("%1:%2: ").arg(relative).arg(lineNumber);
            if (m.captured(1) == QLatin1String("<")) {
                const QString module = qtModuleOf(target);
                if (from.engine && !from.ui && !module.isEmpty() && module != QLatin1String("QtCore"))
                    problems << where + QStringLiteral("the engine uses Qt Core alone, not %1 (<%2>)")
                                            .arg(module, target);
                else if (!from.ui && !module.isEmpty() && module != QLatin1String("QtCore") &&
                         module != QLatin1String("QtGui"))
                    problems << where + QStringLiteral("core code uses Qt Core and Gui alone, not %1 (<%2>)")
                                            .arg(module, target);
                continue;
            }
            const Place to = placeOf(target);
            if (to.layer < 0)
                continue; // a file beside it, or generated
            if (to.ui && !from.ui)
                problems << where + QStringLiteral("core code includes window code (%1)").arg(target);
            else if (to.module != from.module && to.layer >= from.layer)
                problems << where +
                                QStringLiteral("%1 may not use %2 (%3)").arg(from.module, to.module, target);
        }
    }
    problems.sort();
    return problems;
}

void write(const QString &path, const QByteArray &text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class TestLayers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theProgramKeepsItsLayers() {
        const QStringList problems = layerProblems(QStringLiteral(GB_SOURCE_DIR));
        QVERIFY2(problems.isEmpty(), qPrintable(QLatin1Char('\n') + problems.join(QLatin1Char('\n'))));
    }

    // The check finds what it is for: a tree with one include of each wrong kind.
    void wrongIncludesAreNamedWithFileAndLine() {
        QTemporaryDir dir;
        write(
            dir.filePath(QStringLiteral("store/database.cpp")),
            "#include \"store/database.h\"\n#include \"app/prompt.h\"\n#include \"shell/ui/mainwindow.h\"\n");
        write(dir.filePath(QStringLiteral("settings/options.cpp")),
              "// options\n#include \"store/sortindex.h\"\n");
        write(dir.filePath(QStringLiteral("platform/dbase/table.cpp")),
              "#include \"platform/text/codepage.h\"\n#include <QColor>\n#include \"app/folders.h\"\n");
        write(dir.filePath(QStringLiteral("platform/image/imagefile.cpp")),
              "#include \"platform/text/codepage.h\"\n#include <QImage>\n#include \"app/folders.h\"\n"
              "#include <QWidget>\n#include \"platform/dbase/table.h\"\n");
        write(dir.filePath(QStringLiteral("search/filter.cpp")),
              "#include <QWidget>\n#include \"printing/report.h\"\n");
        write(dir.filePath(QStringLiteral("shell/ui/window.cpp")),
              "#include <QWidget>\n#include \"search/ui/dlg.h\"\n");
        QCOMPARE(
            layerProblems(dir.path()),
            (QStringList{
                QStringLiteral(
                    "platform/dbase/table.cpp:2: the engine uses Qt Core alone, not QtGui (<QColor>)"),
                QStringLiteral("platform/dbase/table.cpp:3: platform/dbase may not use app (app/folders.h)"),
                QStringLiteral(
                    "platform/image/imagefile.cpp:3: platform/image may not use app (app/folders.h)"),
                QStringLiteral("platform/image/imagefile.cpp:4: core code uses Qt Core and Gui alone, not "
                               "QtWidgets (<QWidget>)"),
                QStringLiteral("platform/image/imagefile.cpp:5: platform/image may not use platform/dbase "
                               "(platform/dbase/table.h)"),
                QStringLiteral(
                    "search/filter.cpp:1: core code uses Qt Core and Gui alone, not QtWidgets (<QWidget>)"),
                QStringLiteral("search/filter.cpp:2: search may not use printing (printing/report.h)"),
                QStringLiteral("settings/options.cpp:2: settings may not use store (store/sortindex.h)"),
                QStringLiteral(
                    "store/database.cpp:3: core code includes window code (shell/ui/mainwindow.h)"),
            }));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
