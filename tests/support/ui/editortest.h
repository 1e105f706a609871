#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QWidget;

namespace gb::test {

// Every field editor class, for tables of test rows that cover several of them.
enum class EditorKind { Button, Date, Currency, Phone, Email, Web, Attachment, Lookup, Notes, Picture };

// A new editor of that class.
QWidget *makeEditor(EditorKind kind, QWidget *parent = nullptr);

// Shows a widget in a window of its own and waits until it can take the focus.
bool showActive(QWidget &window);

// A small picture with four coloured quarters, 40 by 20: red and green above, blue and yellow
// below.
QImage sampleImage();
// The picture as the bytes of a PNG file.
QByteArray pngOf(const QImage &image);

// A program folder with the template tables in it and a data folder beside it, for editors
// that read lookup lists. The test makes both in initTestCase() and empties the data folder in
// init().
class ListFolders {
public:
    bool isValid() const { return m_dir.isValid(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QString program() const { return filePath(QStringLiteral("prog")); }
    QString data() const { return filePath(QStringLiteral("data")); }

    // A lookup list in the data folder, made from the template, with these items in this order.
    void makeList(const QString &fileName, const QStringList &items) const;

private:
    QTemporaryDir m_dir;
};

} // namespace gb::test
