/*
 * Shows the program's help pages, built into resources as topicN.html, in a browser window with
 * Contents, Back, Forward and find-in-page controls. showTopic opens a page, falling back to the
 * contents topic when the number has no page. Before showing, it re-parents the window under any
 * open modal dialog so that the window can still be used. An event filter on that dialog moves the
 * window back to top level when the dialog hides or is destroyed. The window title follows the
 * loaded page's title, and the find note is cleared on a page change or on typing.
 */
#include "app/ui/helpwindow.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

// The pages are compiled into the program (help.qrc); the library that carries them is static,
// so its resources are registered by name.
static void registerHelpPages() {
    static bool registered = false;
    // The static flag makes registration run once per process, from whichever of the constructor,
    // hasTopic or topics runs first.
    if (!registered) {
        Q_INIT_RESOURCE(help);
        registered = true;
    }
}

namespace gb::app {

namespace {

const QString kPageFolder = QStringLiteral(":/help/");

// Topic 7 becomes ":/help/topic7.html".
QString pageFile(int topic) {
    return kPageFolder + QStringLiteral("topic%1.html").arg(topic);
}

QPushButton *toolButton(QWidget *parent, const QString &text, const char *objectName, const QString &hint) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
    registerHelpPages();
    setObjectName(QStringLiteral("HelpWindow"));
    setAccessibleName(QStringLiteral("Help"));
    setWindowTitle(QStringLiteral("Gearbook Help"));

    m_contents = toolButton(this, QStringLiteral("&Contents"), "B_Contents", QStringLiteral("Help Contents"));
    m_back = toolButton(this, QStringLiteral("< &Back"), "B_Back", QStringLiteral("Previous Topic"));
    m_forward = toolButton(this, QStringLiteral("&Forward >"), "B_Forward", QStringLiteral("Next Topic"));
    m_findText = new QLineEdit(this);
    m_findText->setObjectName(QStringLiteral("E_Find"));
    m_findText->setAccessibleName(QStringLiteral("Find"));
    m_findText->setPlaceholderText(QStringLiteral("Find in this topic"));
    m_findText->setClearButtonEnabled(true);
    m_find = toolButton(this, QStringLiteral("F&ind"), "B_Find", QStringLiteral("Find Text In This Topic"));
    m_findStatus = new QLabel(this);
    m_findStatus->setObjectName(QStringLiteral("L_FindStatus"));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpText"));
    m_browser->setAccessibleName(QStringLiteral("Help Text"));
    // Links to outside pages are handed to the desktop's handler instead of being loaded here.
    m_browser->setOpenExternalLinks(true);
    m_browser->document()->setDefaultStyleSheet(QStringLiteral(
        "h1 { font-size: x-large; color: #1f3f6f; } h2 { font-size: large; color: #1f3f6f; }"
        "p, li { line-height: 120%; } code, kbd { font-family: monospace; } "
        "table { border-collapse: collapse; } td, th { padding: 2px 6px; } pre { white-space: pre-wrap; }"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_contents);
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addSpacing(12);
    bar->addWidget(m_findText, 1);
    bar->addWidget(m_find);
    bar->addWidget(m_findStatus);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);
    resize(640, 560);

    // Back and Forward start disabled; after that the browser's history signals enable and disable
    // them.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_contents, &QPushButton::clicked, this, [this] { showTopic(kContentsTopic); });
    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::pageChanged);
    connect(m_find, &QPushButton::clicked, this, &HelpWindow::findNext);
    connect(m_findText, &QLineEdit::returnPressed, this, &HelpWindow::findNext);
    // Editing the search text clears an earlier "not found" note.
    connect(m_findText, &QLineEdit::textChanged, m_findStatus, &QLabel::clear);
}

// Takes the filter off the modal owner that is still being followed.
HelpWindow::~HelpWindow() {
    if (m_modalOwner)
        m_modalOwner->removeEventFilter(this);
}

// A topic of 0 or below never has a page; any other topic has one only if its resource file
// exists.
bool HelpWindow::hasTopic(int topic) {
    registerHelpPages();
    return topic > 0 && QFile::exists(pageFile(topic));
}

// Prefixes "qrc" to the resource path, giving "qrc:/help/topic7.html" for topic 7.
QUrl HelpWindow::topicUrl(int topic) {
    return QUrl(QStringLiteral("qrc") + pageFile(topic));
}

// Keeps only files whose whole name is topic, digits and .html, and returns their numbers in
// ascending order.
QList<int> HelpWindow::topics() {
    registerHelpPages();
    static const QRegularExpression name(QStringLiteral("\\Atopic([0-9]+)\\.html\\z"));
    QList<int> out;
    for (const QString &file : QDir(kPageFolder).entryList(QDir::Files)) {
        const QRegularExpressionMatch m = name.match(file);
        if (m.hasMatch())
            out << m.captured(1).toInt();
    }
    std::sort(out.begin(), out.end());
    return out;
}

void HelpWindow::showTopic(int topic) {
    followModalWindow();
    // An unknown topic shows the contents topic. The source is set only when it differs, so the
    // page already shown is not loaded again.
    const int shown = hasTopic(topic) ? topic : kContentsTopic;
    if (m_browser->source() != topicUrl(shown))
        m_browser->setSource(topicUrl(shown));
    // Raising and activating brings an already open window to the front.
    show();
    raise();
    activateWindow();
}

// Reads the number from the source path, so ".../topic12.html" gives 12; a page that is not a
// topic page gives 0.
int HelpWindow::currentTopic() const {
    static const QRegularExpression name(QStringLiteral("/topic([0-9]+)\\.html\\z"));
    const QRegularExpressionMatch m = name.match(m_browser->source().path());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString HelpWindow::pageTitle() const {
    return m_browser->documentTitle();
}

// Searches forward from the cursor; on a miss it moves the cursor to the start and searches once
// more, so the search wraps. Empty text finds nothing.
bool HelpWindow::find(const QString &text) {
    if (text.isEmpty())
        return false;
    if (m_browser->find(text))
        return true;
    QTextCursor top = m_browser->textCursor();
    top.movePosition(QTextCursor::Start);
    m_browser->setTextCursor(top);
    return m_browser->find(text);
}

void HelpWindow::findNext() {
    // An empty search shows no note rather than the not found text.
    m_findStatus->setText(find(m_findText->text()) || m_findText->text().isEmpty() ? QString()
                                                                                   : kNotFoundText);
}

void HelpWindow::pageChanged() {
    const QString title = pageTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Gearbook Help")
                                   : QStringLiteral("Gearbook Help - ") + title);
    m_findStatus->clear();
}

void HelpWindow::followModalWindow() {
    // A window that is not the modal window's own cannot be used while the modal window is open.
    QWidget *modal = QApplication::activeModalWidget();
    // Nothing to do when there is no modal window, when this window is the modal one, when it
    // already follows it, or when the modal window lies inside this one.
    if (!modal || modal == this || modal == m_modalOwner || isAncestorOf(modal))
        return;
    // setParent hides the widget, so its geometry and visibility are saved first; the place is
    // restored only if the window was visible.
    const QRect where = geometry();
    const bool wasVisible = isVisible();
    // Only one owner is followed at a time, so the earlier owner's filter is removed.
    if (m_modalOwner)
        m_modalOwner->removeEventFilter(this);
    m_modalOwner = modal;
    setParent(modal, Qt::Window);
    modal->installEventFilter(this);
    if (wasVisible)
        setGeometry(where);
}

void HelpWindow::leaveModalWindow() {
    if (!m_modalOwner)
        return;
    m_modalOwner->removeEventFilter(this);
    m_modalOwner = nullptr;
    // Returns to a top-level window at the same place, and shows it again if it was visible.
    const QRect where = geometry();
    const bool wasVisible = isVisible();
    setParent(nullptr, Qt::Window);
    setGeometry(where);
    if (wasVisible)
        show();
}

bool HelpWindow::eventFilter(QObject *watched, QEvent *event) {
    // A Hide or Destroy of the followed modal window returns this window to top level; the event
    // is still passed on.
    if (watched == m_modalOwner && (event->type() == QEvent::Hide || event->type() == QEvent::Destroy))
        leaveModalWindow();
    return QWidget::eventFilter(watched, event);
}

} // namespace gb::app
