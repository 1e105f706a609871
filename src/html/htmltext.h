#pragma once

#include "html/attributeset.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace gb::html {

// --- what the pages say

// Text taken from a record (a field value, a memo line, a group's name) as page text: &, <, >
// and " become entity references, so that nothing in a record is read as markup.
QString escapeText(const QString &text);

// A value put between the double quotes of an attribute. Anything from a record goes through
// escapeText(); what the user wrote on purpose (a menu link, a hint, a font name, keywords) keeps
// its markup and has only its double quotes made into &quot;, which would otherwise end the
// value.
QString quoteAttribute(QStringView value);

// A colour as pages write it: "#" and six upper-case hexadecimal digits, red, green, blue. A
// system colour (0x80 in the high byte) is taken as the standard desktop scheme gives it.
QString colorText(Color color);

// The name a page uses for one of its graphics (a background, a header, footer or menu
// picture): the file's name without its folder; a GIF or JPG file keeps its name, any other has
// everything from its first full stop on replaced by ".gif" (imgFormat 0) or ".jpg" (1).
QString pictureName(const QString &path, uint8_t imgFormat);

// A local file's name as a reference in an attribute: characters that would end or change the
// reference (%, #, ?, a blank) are percent-encoded, the rest as quoteAttribute() gives it.
QString fileReference(const QString &name);

// The address a link target value makes: the value unchanged when it holds ":", "mailto:" and
// the value when it holds "@", "http://" and the value when it holds more than one full stop,
// else the value unchanged.
QString linkAddress(const QString &value);

// Whether an address may be a link: http, https, ftp, mailto and file addresses, in any letter
// case. Anything else (javascript:, data:, a name without a scheme) is written as text.
bool isLinkableAddress(QStringView address);

// --- writing pages

// One page file, written front to back. Every write is a line (the text and CR LF) or text (no
// line end). Text goes out in Windows-1252; a character it does not hold becomes a character
// reference (&#8364; style, by its code point). Writes are gathered and handed to the file in
// large pieces.
class PageWriter {
public:
    PageWriter() = default;
    ~PageWriter();
    PageWriter(const PageWriter &) = delete;
    PageWriter &operator=(const PageWriter &) = delete;

    // Creates (or truncates) the file; false when it cannot be made.
    bool open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }

    void text(QStringView s);
    void line(QStringView s = {});
    // Text already in the page's encoding (encodePageText), such as markup made once per site.
    void bytes(QByteArrayView encoded);
    // Writes what is gathered and closes the file. Throws PageWriteError when the file could not
    // take it.
    void close();
    // Closes without caring for what is gathered (after another failure).
    void abandon() noexcept;

private:
    void flush();
    char *room(qsizetype n);

    QFile m_file;
    std::vector<char> m_buffer; // what is gathered for the file: its first m_used bytes
    qsizetype m_used = 0;
};

// A page file that could not be written to.
class PageWriteError {
public:
    explicit PageWriteError(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The bytes a page holds for a piece of text: Windows-1252 and character references.
QByteArray encodePageText(QStringView text);

// The open sequence of a look: the line <FONT COLOR="#rrggbb" FACE="name" SIZE="n"> (face and
// size only when set), the line <Hn> for a heading style, and a line of <B>, <I>, <U> and
// <CENTER> for the attributes set. Lines that would be empty are left out.
void openLook(PageWriter &out, const AttributeSet &look);
// The close sequence: the closing tags of the attributes in the opposite order, </Hn> and
// </FONT>.
void closeLook(PageWriter &out, const AttributeSet &look);
// Both sequences of a look as their lines, for a look written many times.
struct LookLines {
    QStringList open;
    QStringList close;
    QByteArray openText;  // the open lines with their line ends, encoded for the page
    QByteArray closeText; // the close lines with their line ends, encoded for the page
    static LookLines of(const AttributeSet &look);
    void writeOpen(PageWriter &out) const;
    void writeClose(PageWriter &out) const;
};
// The font tag of a look alone: <FONT COLOR="#rrggbb" FACE="name" SIZE="n">.
QString fontTag(const AttributeSet &look);

} // namespace gb::html
