/*
 * Turns record text and report settings into page markup and writes pages. The free functions
 * escape text for content and attributes, and format colours, picture names and link addresses.
 * They also encode text as Windows-1252 with character references. LookLines builds a look's tags
 * once and keeps them encoded. PageWriter gathers bytes in one buffer and hands them to an
 * unbuffered file in large writes; a failed write abandons the file and throws PageWriteError.
 */
#include "html/htmltext.h"

#include "platform/text/codepage.h"

#include <QFileInfo>
#include <array>
#include <cstring>

namespace gb::html {

namespace {

// Gathered bytes go to the file once 1 MiB (1 << 20) would be passed; a single write larger than
// that grows the buffer.
constexpr qsizetype kFlushSize = 1 << 20;

// The standard desktop scheme's system colours, by their index (0x00BBGGRR).
constexpr std::array<Color, 31> kSystemColors = {
    0x00C8D0D4, // scroll bar
    0x00A56E3A, // desktop
    0x006A240A, // active caption
    0x00808080, // inactive caption
    0x00C8D0D4, // menu
    0x00FFFFFF, // window
    0x00000000, // window frame
    0x00000000, // menu text
    0x00000000, // window text
    0x00FFFFFF, // caption text
    0x00C8D0D4, // active border
    0x00C8D0D4, // inactive border
    0x00808080, // application workspace
    0x006A240A, // highlight
    0x00FFFFFF, // highlight text
    0x00C8D0D4, // button face
    0x00808080, // button shadow
    0x00808080, // grey text
    0x00000000, // button text
    0x00C8D0D4, // inactive caption text
    0x00FFFFFF, // button highlight
    0x00404040, // 3D dark shadow
    0x00C8D0D4, // 3D light
    0x00000000, // tooltip text
    0x00E1FFFF, // tooltip background
    0x00B5B5B5, // (unused)
    0x00800000, // hot light
    0x00F0CAA6, // gradient active caption
    0x00C0C0C0, // gradient inactive caption
    0x006A240A, // menu highlight
    0x00C8D0D4, // menu bar
};

bool isGifOrJpg(const QString &fileName) {
    return fileName.endsWith(QLatin1String(".GIF"), Qt::CaseInsensitive) ||
           fileName.endsWith(QLatin1String(".JPG"), Qt::CaseInsensitive);
}

void appendReference(QByteArray &out, uint code) {
    out += "&#";
    out += QByteArray::number(code);
    out += ';';
}

} // namespace

QString escapeText(const QString &text) {
    // Most values hold nothing to escape: they are handed back as they are, shared.
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == '&' || u == '<' || u == '>' || u == '"')
            break;
    }
    // The scan reached the end, so there is nothing to escape: "a+b" comes back unchanged, while
    // "a<b" becomes "a&lt;b".
    if (i == text.size())
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString quoteAttribute(QStringView value) {
    if (!value.contains(QLatin1Char('"')))
        return value.toString();
    QString out = value.toString();
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

QString colorText(Color color) {
    // A system colour has 0x80 in the high byte and its index in the low byte. For example,
    // 0x80000005 gives entry 5 of the table, "#FFFFFF", while an index past the table's 31 entries
    // gives black.
    if ((color & 0xFF000000u) == 0x80000000u) {
        const uint index = color & 0xFFu;
        color = index < kSystemColors.size() ? kSystemColors[index] : 0;
    }
    // The value is 0x00BBGGRR, so red is the lowest byte: 0x00123456 gives "#563412".
    const uint red = color & 0xFF;
    const uint green = (color >> 8) & 0xFF;
    const uint blue = (color >> 16) & 0xFF;
    return QStringLiteral("#%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString pictureName(const QString &path, uint8_t imgFormat) {
    // Names chosen on another system may carry backslashes.
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Drops the folder, which works for "C:\pics\logo.bmp" once its backslashes are slashes,
    // giving "logo.bmp".
    name = QFileInfo(name).fileName();
    if (isGifOrJpg(name))
        return name;
    // Cuts from the first full stop, not the last: "a.b.png" with imgFormat 0 gives "a.gif". Any
    // imgFormat other than 1 gives ".gif".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name + (imgFormat == 1 ? QLatin1String(".jpg") : QLatin1String(".gif"));
}

QString fileReference(const QString &name) {
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        // Percent codes stop the reference from being cut or read as a query or fragment, and the
        // entities keep the attribute's quotes whole: "my file#1.gif" becomes "my%20file%231.gif".
        switch (c.unicode()) {
        case '%': out += QLatin1String("%25"); break;
        case '#': out += QLatin1String("%23"); break;
        case '?': out += QLatin1String("%3F"); break;
        case ' ': out += QLatin1String("%20"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

QString linkAddress(const QString &value) {
    if (value.contains(QLatin1Char(':')))
        return value;
    if (value.contains(QLatin1Char('@')))
        return QLatin1String("mailto:") + value;
    if (value.count(QLatin1Char('.')) > 1)
        return QLatin1String("http://") + value;
    return value;
}

bool isLinkableAddress(QStringView address) {
    // Browsers pass over leading blanks and control characters before the scheme.
    qsizetype start = 0;
    // Every code at or below 0x20 is skipped, so "  mailto:x" is tested from "mailto".
    while (start < address.size() && address[start].unicode() <= 0x20)
        ++start;
    const QStringView a = address.mid(start);
    const qsizetype colon = a.indexOf(QLatin1Char(':'));
    // No colon, or a colon at the front with an empty scheme, gives false.
    if (colon <= 0)
        return false;
    const QStringView scheme = a.left(colon);
    // The scheme must equal one of these whole: "https" passes, but "httpx" and "javascript" do
    // not.
    for (const char *allowed : {"http", "https", "ftp", "mailto", "file"})
        if (scheme.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray encodePageText(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            out += char(u);
            continue;
        }
        // A surrogate pair is one character beyond the 16-bit range, and it becomes one reference
        // by its full code point: U+1F600 gives "&#128512;". A lone surrogate falls through to the
        // single-character path below.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            appendReference(out, QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
            continue;
        }
        const QChar one(u);
        const QByteArray b = text::toCp1252(QStringView(&one, 1));
        // A "?" result is taken as a character the code page lacks and is written as a reference
        // instead. A real "?" is ASCII and never reaches this test.
        if (b.at(0) == '?')
            appendReference(out, u);
        else
            out += b;
    }
    return out;
}

QString fontTag(const AttributeSet &look) {
    QString tag = QLatin1String("<FONT COLOR=\"") + colorText(look.color) + QLatin1Char('"');
    if (!look.fontName.isEmpty())
        tag += QLatin1String(" FACE=\"") + quoteAttribute(look.fontName) + QLatin1Char('"');
    if (look.size > 0)
        tag += QStringLiteral(" SIZE=\"%1\"").arg(look.size);
    return tag + QLatin1Char('>');
}

LookLines LookLines::of(const AttributeSet &look) {
    LookLines l;
    l.open << fontTag(look);
    if (look.style > 0)
        l.open << QStringLiteral("<H%1>").arg(look.style);
    QString tags;
    if (look.bold)
        tags += QLatin1String("<B>");
    if (look.italic)
        tags += QLatin1String("<I>");
    if (look.underline)
        tags += QLatin1String("<U>");
    // CENTER opens last and closes first below, so the tags nest. For example, bold, centred,
    // style 2 opens with "<FONT ...>", "<H2>", "<B><CENTER>" and closes with "</CENTER></B>",
    // "</H2>", "</FONT>".
    if (look.centered)
        tags += QLatin1String("<CENTER>");
    if (!tags.isEmpty())
        l.open << tags;
    tags.clear();
    if (look.centered)
        tags += QLatin1String("</CENTER>");
    if (look.underline)
        tags += QLatin1String("</U>");
    if (look.italic)
        tags += QLatin1String("</I>");
    if (look.bold)
        tags += QLatin1String("</B>");
    if (!tags.isEmpty())
        l.close << tags;
    if (look.style > 0)
        l.close << QStringLiteral("</H%1>").arg(look.style);
    l.close << QStringLiteral("</FONT>");
    // Each line gets CR LF and the whole sequence is encoded once, so writeOpen() and writeClose()
    // only copy bytes.
    QString text;
    for (const QString &line : l.open)
        text += line + QLatin1String("\r\n");
    l.openText = encodePageText(text);
    text.clear();
    for (const QString &line : l.close)
        text += line + QLatin1String("\r\n");
    l.closeText = encodePageText(text);
    return l;
}

void LookLines::writeOpen(PageWriter &out) const {
    out.bytes(openText);
}

void LookLines::writeClose(PageWriter &out) const {
    out.bytes(closeText);
}

void openLook(PageWriter &out, const AttributeSet &look) {
    LookLines::of(look).writeOpen(out);
}

void closeLook(PageWriter &out, const AttributeSet &look) {
    LookLines::of(look).writeClose(out);
}

// --- PageWriter

PageWriter::~PageWriter() {
    // Calls only abandon(), so a writer destroyed before close() drops what it has gathered and
    // never throws.
    abandon();
}

bool PageWriter::open(const QString &path) {
    // Drops any file still open together with its gathered bytes. The buffer is only ever grown,
    // never shrunk, so a reused writer keeps its size.
    abandon();
    m_file.setFileName(path);
    if (m_buffer.size() < size_t(kFlushSize))
        m_buffer.resize(size_t(kFlushSize));
    m_used = 0;
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

// Room for n more bytes at the end of what is gathered; what is gathered is written first when
// they would not fit.
char *PageWriter::room(qsizetype n) {
    // A successful flush empties the buffer, so the n bytes then start at offset 0. A request
    // larger than the whole buffer grows it to n.
    if (m_used + n > qsizetype(m_buffer.size())) {
        flush();
        if (n > qsizetype(m_buffer.size()))
            m_buffer.resize(size_t(n));
    }
    return m_buffer.data() + m_used;
}

void PageWriter::text(QStringView s) {
    // Plain ASCII, nearly everything a page holds, goes straight in: the ASCII front is found
    // eight characters at a time, then narrowed in a loop without exits.
    const char16_t *in = s.utf16();
    const qsizetype n = s.size();
    qsizetype ascii = 0;
    // ORing eight code units shows at once whether any of them is 0x80 or above. With 20
    // characters and the first non-ASCII one at index 10, this loop stops at 8 and the loop below
    // advances to 10.
    for (; ascii + 8 <= n; ascii += 8) {
        char16_t any = 0;
        for (int j = 0; j < 8; ++j)
            any |= in[ascii + j];
        if (any >= 0x80)
            break;
    }
    while (ascii < n && in[ascii] < 0x80)
        ++ascii;
    char *out = room(ascii);
    for (qsizetype i = 0; i < ascii; ++i)
        out[i] = char(in[i]);
    m_used += ascii;
    // The rest, from the first non-ASCII character on, goes through encodePageText(), which still
    // passes any later ASCII through unchanged.
    if (ascii < n)
        bytes(encodePageText(s.mid(ascii)));
}

void PageWriter::bytes(QByteArrayView encoded) {
    std::memcpy(room(encoded.size()), encoded.data(), size_t(encoded.size()));
    m_used += encoded.size();
}

void PageWriter::line(QStringView s) {
    text(s);
    bytes("\r\n");
}

void PageWriter::flush() {
    if (m_used == 0 || !m_file.isOpen())
        return;
    // A short write drops the file and the gathered bytes, then throws with the file's full path
    // and the error text.
    if (m_file.write(m_buffer.data(), m_used) != m_used) {
        const QString message = QStringLiteral("%1: %2").arg(QFileInfo(m_file.fileName()).absoluteFilePath(),
                                                             m_file.errorString());
        abandon();
        throw PageWriteError(message);
    }
    m_used = 0;
}

void PageWriter::close() {
    if (!m_file.isOpen())
        return;
    flush();
    // Also checks QFile's own flush before closing, so a failure there is reported rather than
    // lost.
    if (!m_file.flush()) {
        const QString message = QStringLiteral("%1: %2").arg(QFileInfo(m_file.fileName()).absoluteFilePath(),
                                                             m_file.errorString());
        abandon();
        throw PageWriteError(message);
    }
    m_file.close();
}

void PageWriter::abandon() noexcept {
    m_used = 0;
    if (m_file.isOpen())
        m_file.close();
}

} // namespace gb::html
