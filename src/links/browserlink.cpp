/*
 * Sends URLs to the desktop through one switchable opener: a non-empty opener set by setUrlOpener
 * takes over, and otherwise QDesktopServices does the opening.
 */
#include "links/browserlink.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QTimer>

namespace gb::links {

namespace {

UrlOpener &currentOpener() {
    // A function-local static that starts empty, which means the desktop is used.
    static UrlOpener opener;
    return opener;
}

} // namespace

bool openUrl(const QUrl &url) {
    if (!url.isValid())
        return false;
    if (const UrlOpener &opener = currentOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

UrlOpener setUrlOpener(UrlOpener opener) {
    // The old opener is moved out before the new one is stored, so the caller gets back exactly
    // what was in place.
    UrlOpener previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}

void viewPageLater(const QString &path, QObject *context, int delayMs) {
    // The absolute path is taken now, so a later change of working directory does not matter.
    const QString full = QFileInfo(path).absoluteFilePath();
    // The timer is tied to context, so the call is dropped if context has been destroyed.
    QTimer::singleShot(delayMs, context, [full] {
        if (QFileInfo(full).isFile())
            openUrl(QUrl::fromLocalFile(full));
    });
}

} // namespace gb::links
