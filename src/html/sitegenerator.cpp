/*
 * Builds a web site of HTML pages from a record source and a page definition: one main page and,
 * for two- or three-level reports, one page per group value at each lower level, each linked from
 * an index on the page above it. generateSite makes a Generator whose run checks the page names,
 * creates the folder, copies or converts every graphic the pages name, and reads the user's
 * template and header files once into a cache. It then writes the main page, whose body walks the
 * records and opens and finishes group pages as the group values change. Each page is written
 * either from a template page, whose marker comments (A, H, B, F) call the skeleton writers, or
 * from the skeleton alone. Failures and cancellation travel as exceptions that generateSite turns
 * into fields of the SiteResult, which also collects the pages, graphics, messages and counts as
 * they are made.
 */
#include "html/sitegenerator.h"

#include "html/htmldata.h"
#include "html/htmltext.h"
#include "html/recordbody.h"
#include "platform/dbase/dberror.h"
#include "platform/image/imagefile.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <memory>
#include <optional>

namespace gb::html {

namespace {

// The user stopped the site.
struct Cancelled {};

// A failure that ends the site, with its message.
struct SiteFailure {
    QString message;
};

// A letter of 0 gives an empty string; any other value gives the one character with that code.
QString letterText(uint8_t letter) {
    return letter == 0 ? QString() : QString(QChar(char16_t(letter)));
}

// The letter, if any, then the decimal counter: letter 'g' with counter 12 gives "g12.htm", letter
// 0 with counter 12 gives "12.htm".
QString pageName(uint8_t letter, int counter) {
    return letterText(letter) + QString::number(counter) + QLatin1String(".htm");
}

// Whether a line of a template page is a marker, and which: 'A', 'H', 'B', 'F', or 0.
char markerOf(const QString &line) {
    // A line with no "<!--" is never a marker, and the keyword must come after the first "<!--" on
    // the line.
    const qsizetype comment = line.indexOf(QLatin1String("<!--"));
    if (comment < 0)
        return 0;
    // The search and the letter both use the upper-cased copy, so "halvard:b" counts as the B
    // marker.
    const QString upper = line.toUpper();
    const qsizetype at = upper.indexOf(QLatin1String("HALVARD:"));
    // The keyword is 8 characters long, so at + 8 is the letter after the colon; a line ending
    // right at the colon has none and is not a marker.
    if (at <= comment || at + 8 >= upper.size())
        return 0;
    const char16_t c = upper[at + 8].unicode();
    return c == 'A' || c == 'H' || c == 'B' || c == 'F' ? char(c) : 0;
}

// The lines of a text file of the user's (Windows-1252).
std::optional<QStringList> readLines(const QString &path) {
    // nullopt only when the file cannot be opened; an empty file gives an empty list.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    QStringList lines = text::fromCp1252(bytes).split(QLatin1Char('\n'));
    // A final newline would leave an empty last element, so "a\nb\n" gives two lines, not three.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Lines ended with CR LF lose the CR, so a Windows file and a Unix one give the same lines.
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

bool sameFile(const QString &a, const QString &b) {
    // canonicalFilePath is empty for a file that does not exist, so a missing file never counts as
    // the same as another; links are resolved before comparing.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Carries only the look fields of the menu over; every other field of the AttributeSet keeps its
// default.
AttributeSet menuLook(const HtmlMenu &m) {
    AttributeSet a;
    a.color = m.color;
    a.style = m.style;
    a.size = m.size;
    a.fontName = m.fontName;
    a.bold = m.bold;
    a.italic = m.italic;
    a.underline = m.underline;
    return a;
}

// One page being written.
struct Page {
    PageWriter out;
    const PageData *data = nullptr;
    const QStringList *templateLines = nullptr; // none: the page has no template
    // Kept between calls of copyTemplate, so a group page that stopped at its B marker resumes on
    // the line after it.
    qsizetype next = 0;                         // the next template line
    // Set when an A marker wrote the page start and the frame, so that finishing the page writes
    // the matching frame end and page end; otherwise the file is only closed.
    bool aHandled = false;
    // Group bodies write their block and records to a page only while this is set; finishGroupPage
    // clears it.
    bool ready = false; // ready for its body
    // 1-based column of the next cell in an index table; indexEntry and indexEnd use it to open
    // and pad rows.
    int column = 1;     // of the group index table
};

class Generator {
public:
    // Holds references, so the definition, source, options and result must outlive the generator.
    Generator(const HtmlData &def, const RecordSource &source, const QString &mainPage,
              const SiteOptions &options, SiteResult &result)
        : m_def(def), m_source(source), m_options(options), m_result(result),
          m_folder(QFileInfo(mainPage).absolutePath()) {
        m_result.mainPage = QFileInfo(mainPage).absoluteFilePath();
        // Relative names of the user's files resolve against userFileFolder, or the site folder
        // when that option is empty.
        m_userFolder = m_options.userFileFolder.isEmpty() ? m_folder : m_options.userFileFolder;
    }

    void run();

private:
    QString userFile(const QString &name) const;
    const QStringList *userLines(const QString &name);
    bool copyGraphics(const PageData &p);
    bool copyGraphic(const QString &name);

    void openPage(Page &page, const PageData &data, const QString &path);
    void closePage(Page &page);
    void pageStart(Page &page);
    void frameStart(Page &page);
    void frameEnd(Page &page);
    void pageEnd(Page &page);
    void header(Page &page, const HeaderFooterData &hf);
    void title(Page &page, const HeaderFooterData &hf);
    void menu(Page &page, const HtmlMenu &menu, bool horizontal);
    // Copies template lines and handles their markers up to the end, or up to the B marker when
    // stopAtBody (true when it was met).
    bool copyTemplate(Page &page, bool stopAtBody, const std::function<void()> &body);
    void finishGroupPage(Page &page);
    void openGroupPage(Page &page, const PageData &data, const QString &name);

    void indexStart(Page &page);
    void indexEntry(Page &page, const QString &name, const QString &text);
    void indexEnd(Page &page);
    void indexOpen(Page &page);
    void indexClose(Page &page);

    void oneLevelBody(Page &page);
    void twoLevelBody(Page &page);
    void threeLevelBody(Page &page);
    void recordDone();
    void breathe();

    const HtmlData &m_def;
    const RecordSource &m_source;
    const SiteOptions &m_options;
    SiteResult &m_result;
    QString m_folder;
    QString m_userFolder;
    // Passed to RecordBody in run, so the last group values and page counters are shared between
    // the bodies here and the record writer.
    GroupTrackers m_trackers;
    std::unique_ptr<RecordBody> m_body;
    // Running record number across the whole site, raised just before each record is written, so
    // the first record is number 1.
    qint64 m_recordNumber = 0;
    // Keyed by resolved path; a nullopt entry remembers a file that could not be read, so its
    // message is given only once.
    QHash<QString, std::optional<QStringList>> m_files;
    // Resolved source paths already written, so a picture used by several pages or items is
    // handled once.
    QSet<QString> m_graphicsDone;
};

QString Generator::userFile(const QString &name) const {
    // An empty name stays empty; an absolute one is used as it stands.
    if (name.isEmpty())
        return name;
    return QFileInfo(name).isAbsolute() ? name : QDir(m_userFolder).filePath(name);
}

// A template page or header file of the user's, read once; none (and a message) when it cannot
// be opened. Read whole before a page is made, so that a template that is itself one of the
// pages is not lost.
const QStringList *Generator::userLines(const QString &name) {
    const QString path = userFile(name);
    auto it = m_files.find(path);
    if (it == m_files.end()) {
        // A failed read is cached too, so later calls neither retry nor repeat the message.
        it = m_files.insert(path, readLines(path));
        if (!it->has_value())
            m_result.messages << name + kFileNotOpened;
    }
    return it->has_value() ? &it->value() : nullptr;
}

// --- graphics

bool Generator::copyGraphic(const QString &name) {
    // The resolved path is the key, so "logo.gif" and its absolute path count as one picture.
    const QString source = userFile(name);
    if (m_graphicsDone.contains(source))
        return true;
    const QFileInfo info(source);
    // The source must be a regular file that decodes as an image, even when it is later copied
    // byte for byte.
    bool ok = info.isFile();
    QImage picture;
    if (ok) {
        picture = image::readImageFile(source);
        ok = !picture.isNull();
    }
    if (ok) {
        const QString targetName = pictureName(name, m_def.imgFormat);
        const QString target = QDir(m_folder).filePath(targetName);
        // When the target name equals the source file name (ignoring case) and is a .gif or .jpg,
        // the bytes are copied unchanged; any other picture is re-encoded in the site's format
        // under its new name.
        if (targetName.compare(info.fileName(), Qt::CaseInsensitive) == 0 &&
            (targetName.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive) ||
             targetName.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))) {
            // When the source already is the target, as with pictures kept in the site folder,
            // nothing is done: removing the target first would delete the source.
            if (!sameFile(source, target)) {
                // QFile::copy does not overwrite, so an older target is removed first.
                QFile::remove(target);
                ok = QFile::copy(source, target);
            }
        } else {
            const auto format = m_def.imgFormat == HtmlData::Jpeg ? image::Format::Jpeg : image::Format::Gif;
            ok = image::writeImageFile(picture, target, format);
        }
        if (ok)
            m_result.graphics << target;
    }
    // One message for each failing picture; it is not marked done, so a later page naming it tries
    // again.
    if (!ok) {
        m_result.messages << kGraphicError;
        return false;
    }
    m_graphicsDone.insert(source);
    return true;
}

// Every picture is tried even after a failure, so each failing one gets its message; the result is
// false if any failed.
bool Generator::copyGraphics(const PageData &p) {
    bool ok = true;
    auto one = [&](const QString &name) {
        if (!name.isEmpty() && !copyGraphic(name))
            ok = false;
    };
    if (p.includeAttrib)
        one(p.bgndPicture);
    // Menu pictures count only when the menus are written, that is inside the frame table and with
    // a menu kind set, as in frameStart.
    if (p.includeAttrib && p.embedTable && p.menuKind > 0) {
        for (const HtmlMenuItem &i : p.hMenu)
            one(i.picture);
        for (const HtmlMenuItem &i : p.vMenu)
            one(i.picture);
    }
    if (p.includeHeader)
        one(p.header.picture);
    if (p.includeFooter)
        one(p.footer.picture);
    return ok;
}

// --- the page skeleton

void Generator::openPage(Page &page, const PageData &data, const QString &path) {
    // Every field is reset because one Page object is reused for each group page in turn.
    page.data = &data;
    page.templateLines = nullptr;
    page.next = 0;
    page.aHandled = false;
    page.ready = false;
    page.column = 1;
    if (!data.templatePage.isEmpty())
        page.templateLines = userLines(data.templatePage);
    // A page that cannot be created ends the whole site; the path is recorded only once the file
    // is open.
    if (!page.out.open(path))
        throw SiteFailure{QFileInfo(path).fileName() + kFileNotCreated};
    m_result.pages << path;
}

void Generator::closePage(Page &page) {
    // A write error that shows on close becomes a SiteFailure carrying the writer's message.
    try {
        page.out.close();
    } catch (const PageWriteError &e) {
        throw SiteFailure{e.message()};
    }
}

void Generator::pageStart(Page &page) {
    const PageData &p = *page.data;
    // With the attributes off nothing is written, and the template or the body must supply the
    // page's own tags.
    if (!p.includeAttrib)
        return;
    PageWriter &out = page.out;
    // Without the prolog only the BODY tag is written, with no HTML or HEAD.
    if (p.prolog) {
        out.line(QStringLiteral("<HTML>"));
        out.line(QStringLiteral("<HEAD>"));
        if (!p.pageTitle.isEmpty())
            out.line(QLatin1String("<TITLE>") + p.pageTitle + QLatin1String("</TITLE>"));
        // All keywords go into one CONTENT attribute, each quoted and joined by ", ": {"a","b"}
        // gives CONTENT="a, b".
        if (!p.keywords.isEmpty()) {
            out.text(QStringLiteral("<META NAME=\"keywords\" CONTENT=\""));
            out.text(quoteAttribute(p.keywords.first()));
            for (qsizetype i = 1; i < p.keywords.size(); ++i)
                out.text(QLatin1String(", ") + quoteAttribute(p.keywords[i]));
            out.line(QStringLiteral("\">"));
        }
        if (!p.pageDescription.isEmpty()) {
            out.text(QStringLiteral("<META NAME=\"description\" CONTENT=\""));
            // Every description line but the last ends a line inside the attribute; the last
            // closes it, so three lines write three lines of output.
            for (qsizetype i = 0; i + 1 < p.pageDescription.size(); ++i)
                out.line(quoteAttribute(p.pageDescription[i]));
            out.line(quoteAttribute(p.pageDescription.last()) + QLatin1String("\">"));
        }
        out.line(QStringLiteral("</HEAD>"));
    }
    out.text(QLatin1String("<BODY LINK=\"") + colorText(p.linkColor) + QLatin1String("\" VLINK=\"") +
             colorText(p.vLinkColor) + QLatin1String("\" ALINK=\"") + colorText(p.aLinkColor) +
             QLatin1String("\" BGCOLOR=\"") + colorText(p.bgndColor) + QLatin1Char('"'));
    if (!p.bgndPicture.isEmpty())
        out.text(QLatin1String(" BACKGROUND=\"") +
                 fileReference(pictureName(p.bgndPicture, m_def.imgFormat)) + QLatin1Char('"'));
    out.line(QStringLiteral(">"));
}

// Lays the page out as a two-by-two table: a margin corner cell, the horizontal menu at top right,
// the vertical menu at bottom left, and the content cell at bottom right, which stays open until
// frameEnd.
void Generator::frameStart(Page &page) {
    const PageData &p = *page.data;
    if (!p.includeAttrib || !p.embedTable)
        return;
    PageWriter &out = page.out;
    const QString left = p.useLMColor
                             ? QLatin1String(" BGCOLOR=\"") + colorText(p.lMarginColor) + QLatin1Char('"')
                             : QString();
    const QString top = p.useTMColor
                            ? QLatin1String(" BGCOLOR=\"") + colorText(p.tMarginColor) + QLatin1Char('"')
                            : QString();
    out.line(QStringLiteral("<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"5\">"));
    out.line(QStringLiteral("<TR>"));
    // The corner cell takes the left margin as width and the top margin as height; the left colour
    // also fills the vertical menu cell.
    out.line(QStringLiteral("<TD WIDTH=\"%1\" HEIGHT=\"%2\"").arg(p.lMargin).arg(p.tMargin) + left +
             QLatin1Char('>'));
    out.line(QStringLiteral("</TD>"));
    out.line(QLatin1String("<TD NOWRAP") + top + QLatin1Char('>'));
    if (p.menuKind == PageData::HorizontalMenu || p.menuKind == PageData::BothMenus)
        menu(page, p.hMenu, true);
    out.line(QStringLiteral("</TD>"));
    out.line(QStringLiteral("</TR>"));
    out.line(QStringLiteral("<TR>"));
    out.line(QLatin1String("<TD VALIGN=TOP") + left + QLatin1Char('>'));
    if (p.menuKind == PageData::VerticalMenu || p.menuKind == PageData::BothMenus)
        menu(page, p.vMenu, false);
    out.line(QStringLiteral("</TD>"));
    out.line(QStringLiteral("<TD>"));
}

void Generator::frameEnd(Page &page) {
    const PageData &p = *page.data;
    // Same test as frameStart, so the closing tags appear exactly when the table was opened.
    if (!p.includeAttrib || !p.embedTable)
        return;
    page.out.line(QStringLiteral("</TD>"));
    page.out.line(QStringLiteral("</TR>"));
    page.out.line(QStringLiteral("</TABLE>"));
}

void Generator::pageEnd(Page &page) {
    const PageData &p = *page.data;
    // BODY and HTML close under the same tests that opened them in pageStart; the file is closed
    // in every case.
    if (p.includeAttrib) {
        page.out.line(QStringLiteral("</BODY>"));
        if (p.prolog)
            page.out.line(QStringLiteral("</HTML>"));
    }
    closePage(page);
}

void Generator::menu(Page &page, const HtmlMenu &m, bool horizontal) {
    PageWriter &out = page.out;
    // The look tags are built once and written around the text of every item.
    const LookLines look = LookLines::of(menuLook(m));
    for (const HtmlMenuItem &item : m) {
        const bool link = !item.link.isEmpty();
        // An item with a link wraps its picture and text in the anchor; the picture's ALT text is
        // the item's hint.
        if (link)
            out.text(QLatin1String("<A HREF=\"") + quoteAttribute(item.link) + QLatin1String("\">"));
        if (!item.picture.isEmpty())
            out.text(QLatin1String("<IMG BORDER=0 SRC=\"") +
                     fileReference(pictureName(item.picture, m_def.imgFormat)) + QLatin1String("\" ALT=\"") +
                     quoteAttribute(item.hint) + QLatin1String("\">"));
        look.writeOpen(out);
        if (item.showText)
            out.text(item.text);
        // Horizontal items stay on one line separated by spaces; vertical items each end with
        // <BR>.
        if (horizontal) {
            out.line(link ? QStringLiteral(" </A>") : QStringLiteral(" "));
        } else {
            out.text(QStringLiteral(" "));
            if (link)
                out.text(QStringLiteral(" </A>"));
            out.line(QStringLiteral("<BR>"));
        }
        look.writeClose(out);
    }
}

void Generator::title(Page &page, const HeaderFooterData &hf) {
    // An empty title writes nothing, not even the picture break below.
    if (hf.title.isEmpty())
        return;
    PageWriter &out = page.out;
    const AttributeSet &a = hf.titleAttr;
    QString open;
    QString close;
    if (a.bold)
        open += QLatin1String("<B>");
    if (a.italic)
        open += QLatin1String("<I>");
    if (a.underline)
        open += QLatin1String("<U>");
    // Close tags are built in the reverse order of the open ones, so "<B><I>" closes as
    // "</I></B>".
    if (a.underline)
        close += QLatin1String("</U>");
    if (a.italic)
        close += QLatin1String("</I>");
    if (a.bold)
        close += QLatin1String("</B>");
    const QString color = colorText(a.color);
    // A style above 0 writes heading H<style> and ignores the size; otherwise a FONT tag, with
    // SIZE only when the size is above 0.
    if (a.style > 0) {
        out.line(QLatin1String("<FONT COLOR=\"") + color + QLatin1String("\">"));
        out.line(a.centered ? QStringLiteral("<H%1 ALIGN=CENTER>").arg(a.style)
                            : QStringLiteral("<H%1>").arg(a.style));
        out.line(open + hf.title + close);
        out.line(QStringLiteral("</H%1>").arg(a.style));
        out.line(QStringLiteral("</FONT>"));
    } else {
        out.line(a.size > 0 ? QStringLiteral("<FONT COLOR=\"%1\" SIZE=%2>").arg(color).arg(a.size)
                            : QStringLiteral("<FONT COLOR=\"%1\">").arg(color));
        // Here the centring sits inside the emphasis: bold and centred gives "<B><CENTER>" and
        // "</CENTER></B>".
        if (a.centered) {
            open += QLatin1String("<CENTER>");
            close.prepend(QLatin1String("</CENTER>"));
        }
        out.line(open + hf.title + close);
        out.line(QStringLiteral("</FONT>"));
    }
    // The break is written only for a picture whose alignment value is ordered before AboveTitle.
    if (!hf.picture.isEmpty() && hf.pictureAlign < HeaderFooterData::AboveTitle)
        out.line(QStringLiteral("<BR CLEAR=LEFT>"));
}

void Generator::header(Page &page, const HeaderFooterData &hf) {
    PageWriter &out = page.out;
    if (hf.source == HeaderFooterData::HtmlFileSource) {
        // A missing file is skipped without a message; an existing one that cannot be read gets
        // its message through userLines.
        if (hf.htmlFile.isEmpty() || !QFileInfo::exists(userFile(hf.htmlFile)))
            return;
        if (const QStringList *lines = userLines(hf.htmlFile)) {
            // An empty line, then the file's lines copied exactly as they are.
            out.line();
            for (const QString &l : *lines)
                out.line(l);
        }
        return;
    }
    const uint8_t align = hf.pictureAlign;
    // The picture is centred only when the title is centred and the alignment value is beyond
    // AlignRight.
    const bool centre = hf.titleAttr.centered && align > HeaderFooterData::AlignRight;
    // The title goes above the picture for BelowTitle and below it for alignment values ordered
    // before BelowTitle.
    if (align == HeaderFooterData::BelowTitle)
        title(page, hf);
    if (centre)
        out.line(QStringLiteral("<CENTER>"));
    if (!hf.picture.isEmpty()) {
        const QString name = fileReference(pictureName(hf.picture, m_def.imgFormat));
        // A picture aligned left or right is followed by a space and a <BR>.
        const char *end = align == HeaderFooterData::AlignLeft    ? "\" ALIGN=left> <BR>"
                          : align == HeaderFooterData::AlignRight ? "\" ALIGN=right> <BR>"
                                                                  : "\">";
        out.line(QLatin1String("<IMG SRC=\"") + name + QLatin1String(end));
    }
    if (centre)
        out.line(QStringLiteral("</CENTER>"));
    if (align < HeaderFooterData::BelowTitle)
        title(page, hf);
    // The text block below is written only when there are text lines.
    if (hf.lines.isEmpty())
        return;
    const AttributeSet &a = hf.textAttr;
    const QString color = colorText(a.color);
    out.line(QStringLiteral("<P>"));
    if (a.centered)
        out.line(QStringLiteral("<CENTER>"));
    if (a.style > 0) {
        out.line(QLatin1String("<FONT COLOR=\"") + color + QLatin1String("\">"));
        out.line(QStringLiteral("<H%1>").arg(a.style));
    } else {
        out.line(a.size > 0 ? QStringLiteral("<FONT COLOR=\"%1\" SIZE=%2>").arg(color).arg(a.size)
                            : QStringLiteral("<FONT COLOR=\"%1\">").arg(color));
    }
    QString open;
    QString close;
    if (a.bold)
        open += QLatin1String("<B>");
    if (a.italic)
        open += QLatin1String("<I>");
    if (a.underline)
        open += QLatin1String("<U>");
    if (a.underline)
        close += QLatin1String("</U>");
    if (a.italic)
        close += QLatin1String("</I>");
    if (a.bold)
        close += QLatin1String("</B>");
    // The emphasis tags go on lines of their own around the text lines, which are written as
    // given, without escaping.
    out.line(open);
    for (const QString &l : hf.lines)
        out.line(l);
    out.line(close);
    if (a.style > 0)
        out.line(QStringLiteral("</H%1>").arg(a.style));
    out.line(QStringLiteral("</FONT>"));
    if (a.centered)
        out.line(QStringLiteral("</CENTER>"));
    out.line(QStringLiteral("</P>"));
}

bool Generator::copyTemplate(Page &page, bool stopAtBody, const std::function<void()> &body) {
    const QStringList &lines = *page.templateLines;
    const PageData &p = *page.data;
    bool bodyDone = false;
    while (page.next < lines.size()) {
        // Each line, the marker line included, is written before its marker is acted on, so
        // generated output follows the marker comment.
        const QString &l = lines[page.next++];
        page.out.line(l);
        switch (markerOf(l)) {
        case 'A':
            pageStart(page);
            frameStart(page);
            // Recorded so the page is later closed with frameEnd and pageEnd; without an A marker
            // the page gets no skeleton at all.
            page.aHandled = true;
            break;
        case 'H':
            if (p.includeHeader)
                header(page, p.header);
            break;
        case 'F':
            if (p.includeFooter)
                header(page, p.footer);
            break;
        case 'B':
            // A group page stops just after its B line and keeps its place in next.
            if (stopAtBody)
                return true;
            // Only the first B marker runs the body; later ones are copied and otherwise ignored.
            if (body && !bodyDone)
                body();
            bodyDone = true;
            break;
        default: break;
        }
    }
    // Reached when the template ends, whether or not any B marker was found.
    return false;
}

void Generator::openGroupPage(Page &page, const PageData &data, const QString &name) {
    // The file is created in the site folder under the group page name.
    openPage(page, data, QDir(m_folder).filePath(name));
    if (!data.templatePage.isEmpty()) {
        // A template page is written up to its B marker; then the page waits ready for the group's
        // records.
        if (page.templateLines && copyTemplate(page, true, {})) {
            page.ready = true;
            return;
        }
        // No body marker (or no template to read): the page is whole already.
        finishGroupPage(page);
        return;
    }
    // Without a template the skeleton and header are written and the page is ready at once.
    pageStart(page);
    frameStart(page);
    if (data.includeHeader)
        header(page, data.header);
    page.ready = true;
}

void Generator::finishGroupPage(Page &page) {
    const PageData &p = *page.data;
    // Cleared first, so group bodies stop writing to this page even if closing throws.
    page.ready = false;
    if (!p.templatePage.isEmpty()) {
        // Writes the template lines after the B marker, including any F marker's footer.
        if (page.templateLines)
            copyTemplate(page, false, {});
        if (page.aHandled) {
            frameEnd(page);
            pageEnd(page);
        } else {
            closePage(page);
        }
        return;
    }
    if (p.includeFooter)
        header(page, p.footer);
    frameEnd(page);
    pageEnd(page);
}

// --- the group index

void Generator::indexOpen(Page &page) {
    // The FONT tag is written only when a face or a size is set; indexClose checks the same
    // fields, so the tags pair up.
    const PageData &p = *page.data;
    if (!p.iFont.isEmpty() || p.iSize > 0) {
        QString tag = QStringLiteral("<FONT ");
        if (!p.iFont.isEmpty())
            tag += QLatin1String(" FACE=\"") + quoteAttribute(p.iFont) + QLatin1Char('"');
        if (p.iSize > 0)
            tag += QStringLiteral(" SIZE=\"%1\"").arg(p.iSize);
        page.out.line(tag + QLatin1Char('>'));
    }
    if (p.iStyle > 0)
        page.out.line(QStringLiteral("<H%1>").arg(p.iStyle));
    QString tags;
    // The tags open bold, italic, centre and indexClose closes them in reverse.
    if (p.iBold)
        tags += QLatin1String("<B>");
    if (p.iItalic)
        tags += QLatin1String("<I>");
    if (p.iCentered)
        tags += QLatin1String("<CENTER>");
    if (!tags.isEmpty())
        page.out.line(tags);
}

void Generator::indexClose(Page &page) {
    const PageData &p = *page.data;
    QString tags;
    if (p.iCentered)
        tags += QLatin1String("</CENTER>");
    if (p.iItalic)
        tags += QLatin1String("</I>");
    if (p.iBold)
        tags += QLatin1String("</B>");
    if (!tags.isEmpty())
        page.out.line(tags);
    if (p.iStyle > 0)
        page.out.line(QStringLiteral("</H%1>").arg(p.iStyle));
    if (!p.iFont.isEmpty() || p.iSize > 0)
        page.out.line(QStringLiteral("</FONT>"));
}

void Generator::indexStart(Page &page) {
    const PageData &p = *page.data;
    if (p.iCentered)
        page.out.line(QStringLiteral("<CENTER>"));
    // With columns the index is a table and its font tags go inside each cell; without, they are
    // opened once around the whole list.
    if (p.iColumns > 0) {
        QString tag = QStringLiteral("<TABLE CELLPADDING=\"8\" BORDER=\"1\"");
        // A background colour is set only when it differs from the page's own and the table is not
        // transparent.
        if (p.iTableBgndColor != p.bgndColor && !p.iTransTable)
            tag += QLatin1String(" BGCOLOR=\"") + colorText(p.iTableBgndColor) + QLatin1Char('"');
        page.out.line(tag + QLatin1Char('>'));
        page.column = 1;
    } else {
        indexOpen(page);
    }
}

void Generator::indexEntry(Page &page, const QString &name, const QString &text) {
    const PageData &p = *page.data;
    const bool table = p.iColumns > 0;
    if (table) {
        // With 3 columns, entries 1 to 3 fill a row; after the third the column goes from 4 back
        // to 1 and the row closes, so entry 4 opens a new row.
        if (page.column == 1)
            page.out.line(QStringLiteral("<TR>"));
        page.out.line(QStringLiteral("<TD>"));
        indexOpen(page);
    }
    // The text comes already escaped or replaced by its blank-group label from the body methods.
    page.out.line(QLatin1String("<LI> <A HREF=\"") + fileReference(name) + QLatin1String("\">") + text +
                  QLatin1String("</A>"));
    if (table) {
        indexClose(page);
        if (++page.column > p.iColumns) {
            page.column = 1;
            page.out.line(QStringLiteral("</TR>"));
        }
    }
}

void Generator::indexEnd(Page &page) {
    const PageData &p = *page.data;
    if (p.iColumns > 0) {
        // Pads the last row: with 3 columns and 4 entries the column is 2 here, so two empty cells
        // are written for columns 2 and 3; at column 1 the row is already closed.
        if (page.column > 1) {
            for (; page.column <= p.iColumns; ++page.column)
                page.out.line(QStringLiteral("<TD><BR></TD>"));
            page.out.line(QStringLiteral("</TR>"));
        }
        page.out.line(QStringLiteral("</TABLE>"));
    } else {
        indexClose(page);
    }
    if (p.iCentered)
        page.out.line(QStringLiteral("</CENTER>"));
}

// --- bodies

void Generator::recordDone() {
    // Counts every record walked, including those of group pages that were not ready for records,
    // then checks for cancellation.
    ++m_result.records;
    if (m_options.cancel && *m_options.cancel)
        throw Cancelled();
}

// Between two runs of rows, with no run held: the wait window may let events through here.
void Generator::breathe() {
    if (m_options.progress)
        m_options.progress(m_result.records);
    if (m_options.cancel && *m_options.cancel)
        throw Cancelled();
}

void Generator::oneLevelBody(Page &page) {
    // Nothing is written when the body is excluded or has no fields.
    if (!m_def.mainPage.includeBody || !m_body->hasFields())
        return;
    // Reset before the walk, so the first record's group values always differ from the tracked
    // ones.
    m_trackers.reset();
    // The walk calls breathe between runs of rows, which reports progress and may throw Cancelled.
    RecordWalk walk(m_source, [this] { breathe(); });
    walk.start();
    if (walk.atEnd())
        return;
    RecordBody &body = *m_body;
    // blockStart tells whether it opened something; that flag goes back to blockEnd, so every
    // block closes as it opened.
    bool opened = body.blockStart(page.out, *page.data);
    while (true) {
        body.record(page.out, ++m_recordNumber);
        recordDone();
        walk.next();
        if (walk.atEnd())
            break;
        // With no first group column every record stays in one block.
        if (body.groupColumn(1) < 0)
            continue;
        // A new block starts when group 1 differs from the tracked value, or when a second group
        // column exists and group 2 differs.
        if (body.groupValue(1) != m_trackers.lastGroup1 ||
            (body.groupColumn(2) >= 0 && body.groupValue(2) != m_trackers.lastGroup2)) {
            body.blockEnd(page.out, opened);
            opened = body.blockStart(page.out, *page.data);
        }
    }
    body.blockEnd(page.out, opened);
}

void Generator::twoLevelBody(Page &main) {
    // Records go only onto level-2 pages; the main page gets an index with one entry for each
    // group.
    if (!m_def.mainPage.includeBody)
        return;
    m_trackers.reset();
    RecordWalk walk(m_source, [this] { breathe(); });
    walk.start();
    if (walk.atEnd())
        return;
    RecordBody &body = *m_body;
    indexStart(main);
    Page level2;
    bool opened = false;
    while (!walk.atEnd()) {
        const QString v = body.groupValue(1);
        // Only the last value is compared, so a group value that comes back after another gets a
        // second page and entry.
        if (v != m_trackers.lastGroup1) {
            const QString name = pageName(m_def.l2FileLetter, m_trackers.counter1);
            // An empty group value is listed as kBlankGroup; others are escaped for HTML.
            indexEntry(main, name, v.isEmpty() ? kBlankGroup : escapeText(v));
            ++m_trackers.counter1;
            // The previous group's page is finished before the Page object is reused for the new
            // group.
            if (level2.ready) {
                body.blockEnd(level2.out, opened);
                finishGroupPage(level2);
            }
            openGroupPage(level2, m_def.l2Page, name);
            if (level2.ready)
                opened = body.blockStart(level2.out, *level2.data);
            m_trackers.lastGroup1 = v;
        }
        if (level2.ready) {
            body.record(level2.out, ++m_recordNumber);
        }
        recordDone();
        walk.next();
        // Within one group page a new block starts when the second group value changes while the
        // first stays the same.
        if (!walk.atEnd() && level2.ready && body.groupColumn(2) >= 0 &&
            body.groupValue(1) == m_trackers.lastGroup1 && body.groupValue(2) != m_trackers.lastGroup2) {
            body.blockEnd(level2.out, opened);
            opened = body.blockStart(level2.out, *level2.data);
        }
    }
    if (level2.ready) {
        body.blockEnd(level2.out, opened);
        finishGroupPage(level2);
    }
    indexEnd(main);
}

void Generator::threeLevelBody(Page &main) {
    // The main page indexes the level-2 pages, each level-2 page indexes its level-3 pages, and
    // records are written only on level-3 pages.
    if (!m_def.mainPage.includeBody)
        return;
    m_trackers.reset();
    RecordWalk walk(m_source, [this] { breathe(); });
    walk.start();
    if (walk.atEnd())
        return;
    RecordBody &body = *m_body;
    indexStart(main);
    Page level2;
    Page level3;
    bool level2TookBody = false;
    bool opened = false;
    while (!walk.atEnd()) {
        const QString v1 = body.groupValue(1);
        const QString v2 = body.groupValue(2);
        if (v1 != m_trackers.lastGroup1) {
            const QString name = pageName(m_def.l2FileLetter, m_trackers.counter1);
            indexEntry(main, name, v1.isEmpty() ? kBlankGroup : escapeText(v1));
            ++m_trackers.counter1;
            // The level-3 page of the group before ends with it.
            if (level3.ready) {
                body.blockEnd(level3.out, opened);
                finishGroupPage(level3);
            }
            if (level2TookBody) {
                indexEnd(level2);
                finishGroupPage(level2);
            }
            openGroupPage(level2, m_def.l2Page, name);
            // Records whether the level-2 index was started, so it is ended and the page finished
            // exactly once, here or after the loop.
            level2TookBody = level2.ready;
            if (level2.ready)
                indexStart(level2);
            m_trackers.lastGroup1 = v1;
            // Resetting the tracked group 2 forces a new level-3 page for the first record of each
            // group 1, even when its group 2 value equals the last one of the group before.
            m_trackers.lastGroup2 = GroupTrackers::kNoGroup;
        }
        if (v2 != m_trackers.lastGroup2) {
            // counter2 is not reset per group, so level-3 page names are unique across the whole
            // site.
            const QString name = pageName(m_def.l3FileLetter, m_trackers.counter2);
            // When the level-2 page took no body (a template without a B marker), the level-3 page
            // is still made but is not listed in any index.
            if (level2.ready)
                indexEntry(level2, name, v2.isEmpty() ? kBlankGroup : escapeText(v2));
            ++m_trackers.counter2;
            if (level3.ready) {
                body.blockEnd(level3.out, opened);
                finishGroupPage(level3);
            }
            openGroupPage(level3, m_def.l3Page, name);
            if (level3.ready)
                opened = body.blockStart(level3.out, *level3.data);
            m_trackers.lastGroup2 = v2;
        }
        if (level3.ready)
            body.record(level3.out, ++m_recordNumber);
        recordDone();
        walk.next();
    }
    if (level3.ready) {
        body.blockEnd(level3.out, opened);
        finishGroupPage(level3);
    }
    if (level2TookBody) {
        indexEnd(level2);
        finishGroupPage(level2);
    }
    indexEnd(main);
}

void Generator::run() {
    breathe(); // the wait window shows before the first page
    const QFileInfo mainInfo(m_result.mainPage);
    // The names are checked before any folder or file is made.
    const QString problem = pageNameProblem(m_def, mainInfo.fileName());
    if (!problem.isEmpty())
        throw SiteFailure{problem};
    // mkpath also succeeds when the folder exists and creates missing parent folders.
    if (!QDir().mkpath(m_folder))
        throw SiteFailure{QDir::toNativeSeparators(m_folder) + kFolderNotCreated};

    // Any report type other than two or three levels is written as one level.
    const int levels = m_def.reportType == HtmlData::ThreeLevels ? 3
                       : m_def.reportType == HtmlData::TwoLevels ? 2
                                                                 : 1;
    // Graphics of all levels come before any page; a failing one still lets the others be tried,
    // and then the site stops with kMissingGraphics.
    for (int level = 0; level < levels; ++level)
        if (!copyGraphics(m_def.page(level)))
            throw SiteFailure{kMissingGraphics};

    // The user's files are read before any page is made, so that one of them that is also a page
    // of the site (a template chosen as the main page) is read as it was.
    for (int level = 0; level < levels; ++level) {
        const PageData &p = m_def.page(level);
        if (!p.templatePage.isEmpty())
            userLines(p.templatePage);
        // The same test as in header, so only files that will be used are read early.
        for (const HeaderFooterData *hf : {&p.header, &p.footer})
            if (hf->source == HeaderFooterData::HtmlFileSource && !hf->htmlFile.isEmpty() &&
                QFileInfo::exists(userFile(hf->htmlFile)))
                userLines(hf->htmlFile);
    }

    // Made only after the checks, so the try block below is the first place that may read its
    // counts.
    m_body = std::make_unique<RecordBody>(m_def, m_source, m_folder, m_trackers);
    // The body is run from the first B marker of a template main page, or directly between header
    // and footer.
    std::function<void(Page &)> body;
    if (levels == 1)
        body = [this](Page &p) { oneLevelBody(p); };
    else if (levels == 2)
        body = [this](Page &p) { twoLevelBody(p); };
    else
        body = [this](Page &p) { threeLevelBody(p); };

    Page main;
    const PageData &p = m_def.mainPage;
    openPage(main, p, m_result.mainPage);
    // On any exception the error and picture counts are still copied into the result before it is
    // thrown on.
    try {
        if (!p.templatePage.isEmpty()) {
            // An unreadable template leaves the main page open but empty, and no records are
            // walked; it is then closed.
            if (main.templateLines)
                copyTemplate(main, false, [&] { body(main); });
            if (main.aHandled) {
                frameEnd(main);
                pageEnd(main);
            } else {
                closePage(main);
            }
        } else {
            pageStart(main);
            frameStart(main);
            if (p.includeHeader)
                header(main, p.header);
            body(main);
            if (p.includeFooter)
                header(main, p.footer);
            frameEnd(main);
            pageEnd(main);
        }
    } catch (...) {
        m_result.databaseErrors = m_body->errorCount();
        m_result.pictures = m_body->picturesWritten();
        throw;
    }
    m_result.databaseErrors = m_body->errorCount();
    m_result.pictures = m_body->picturesWritten();
}

bool clashes(uint8_t a, uint8_t b) {
    // Two missing letters give the same names for both levels.
    if (a == 0 && b == 0)
        return true;
    if (a == 0 || b == 0) {
        // A digit other than 0 before a counter reads as part of another counter: "1" and 12
        // make "112.htm", as 112 does alone.
        const uint8_t letter = a == 0 ? b : a;
        return letter >= '1' && letter <= '9';
    }
    // Letters compare ignoring case, so 'G' and 'g' clash, as do two equal letters.
    return QChar(char16_t(a)).toLower() == QChar(char16_t(b)).toLower();
}

// Whether a file name is one a group page of that letter could get.
bool isGroupPageName(const QString &name, uint8_t letter) {
    // "g12.htm" with letter 'g' is a group page name; "g012.htm", "g.htm" and "g12.html" are not.
    QString rest = name;
    if (!rest.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive))
        return false;
    rest.chop(4);
    const QString prefix = letterText(letter);
    if (!rest.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    rest = rest.mid(prefix.size());
    // A counter is never written with a leading zero, so such names cannot be group pages.
    if (rest.isEmpty() || rest[0] == QLatin1Char('0'))
        return false;
    for (QChar c : rest)
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    return true;
}

} // namespace

QString SiteResult::databaseErrorWarning() const {
    // Empty when no database errors were counted.
    if (databaseErrors <= 0)
        return QString();
    return QStringLiteral(
               "Warning! Database Errors were encountered (some records may be corrupted).\nNumber of "
               "Errors: %1")
        .arg(databaseErrors);
}

QString pageNameProblem(const HtmlData &d, const QString &mainPageName) {
    const bool two = d.reportType == HtmlData::TwoLevels || d.reportType == HtmlData::ThreeLevels;
    const bool three = d.reportType == HtmlData::ThreeLevels;
    // The letters can clash only in a three-level report, where both kinds of group page exist.
    if (three && clashes(d.l2FileLetter, d.l3FileLetter))
        return QStringLiteral(
                   "The names of level-2 pages (starting with \"%1\") and of level-3 pages (starting "
                   "with \"%2\") could be the same: choose other letters.")
            .arg(letterText(d.l2FileLetter), letterText(d.l3FileLetter));
    // The main page may not take a name that a level in use could give one of its group pages.
    if ((two && isGroupPageName(mainPageName, d.l2FileLetter)) ||
        (three && isGroupPageName(mainPageName, d.l3FileLetter)))
        return QStringLiteral("The main page %1 would have the name of a group page: choose another name.")
            .arg(mainPageName);
    return QString();
}

SiteResult generateSite(const HtmlData &definition, const RecordSource &source, const QString &mainPage,
                        const SiteOptions &options) {
    SiteResult result;
    // The result is filled as the site is written, so pages and messages made before a failure
    // stay in it.
    Generator g(definition, source, mainPage, options, result);
    try {
        g.run();
        // Set only when run returns normally; each caught exception instead leaves an error text,
        // and others propagate to the caller.
        result.ok = true;
    } catch (const SiteFailure &f) {
        result.error = f.message;
    } catch (const PageWriteError &e) {
        result.error = e.message();
    } catch (const Cancelled &) {
        result.cancelled = true;
        result.error = QStringLiteral("The report was cancelled.");
    } catch (const dbase::DbError &e) {
        // The table itself failed (not one value): what is written so far stays.
        result.error = e.message();
    }
    return result;
}

QString defaultReportFolder(const QString &dataFolder) {
    // The report folder is the "html" subfolder of the data folder.
    return QDir(dataFolder).filePath(QStringLiteral("html"));
}

} // namespace gb::html
