/*
 * Helpers for editor tests. makeEditor builds one editor for each EditorKind, and showActive shows
 * a window and waits until it is exposed and active. sampleImage and pngOf give a known picture
 * and its PNG bytes. ListFolders::makeList writes a lookup-list table into the data folder.
 */
#include "support/ui/editortest.h"

#include "app/folders.h"
#include "editors/lookuplist.h"
#include "editors/ui/attachmentedit.h"
#include "editors/ui/buttonedit.h"
#include "editors/ui/currencyedit.h"
#include "editors/ui/dateedit.h"
#include "editors/ui/linkedits.h"
#include "editors/ui/lookupedit.h"
#include "editors/ui/notesedit.h"
#include "pictures/ui/picturecontrol.h"
#include "platform/dbase/table.h"
#include "store/tableschema.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace gb::test {

QWidget *makeEditor(EditorKind kind, QWidget *parent) {
    switch (kind) {
    case EditorKind::Button: return new editors::ButtonEdit(parent);
    case EditorKind::Date: return new editors::DateEdit(parent);
    case EditorKind::Currency: return new editors::CurrencyEdit(parent);
    case EditorKind::Phone: return new editors::PhoneEdit(parent);
    case EditorKind::Email: return new editors::EmailEdit(parent);
    case EditorKind::Web: return new editors::WebEdit(parent);
    case EditorKind::Attachment: return new editors::AttachmentEdit(parent);
    case EditorKind::Lookup: return new editors::LookupEdit(parent);
    case EditorKind::Notes: return new editors::NotesEdit(parent);
    // Picture leaves the switch and reaches the return after it, as any value outside the enum
    // would.
    case EditorKind::Picture: break;
    }
    return new pictures::PictureControl(parent);
}

bool showActive(QWidget &window) {
    window.show();
    // False when the window is not exposed in time, without trying to activate it; both waits use
    // QTest's default timeout.
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QImage sampleImage() {
    QImage image(40, 20, QImage::Format_RGB32);
    QPainter p(&image);
    // The four fills cover all 40 by 20 pixels, so no pixel keeps the image's uninitialised
    // contents.
    p.fillRect(0, 0, 20, 10, Qt::red);
    p.fillRect(20, 0, 20, 10, Qt::green);
    p.fillRect(0, 10, 20, 10, Qt::blue);
    p.fillRect(20, 10, 20, 10, Qt::yellow);
    return image;
}

QByteArray pngOf(const QImage &image) {
    QByteArray out;
    QBuffer buffer(&out);
    // The bytes are written into out through the buffer; out comes back empty when saving fails.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

void ListFolders::makeList(const QString &fileName, const QStringList &items) const {
    // A failed copy of the template ends the helper here, before the table is opened.
    QVERIFY(editors::createLookupList(app::Folders::join(program(), store::kListTemplate), data(), fileName));
    dbase::DbfTable t;
    t.setFolder(data());
    t.setFileName(fileName);
    t.open();
    // One appended and posted record per item, in the given order; the changes are written once,
    // after the last item.
    for (const QString &item : items) {
        t.append();
        t.setString(editors::kListItemColumn, item);
        t.post();
    }
    t.saveChanges();
}

} // namespace gb::test
