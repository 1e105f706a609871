#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QObject;

namespace gb::links {

// The one road from the program to the desktop's programs: a web address goes to the web
// browser, a mailto: address to the e-mail program, a file to the program registered for
// its kind. Tests put their own opener in place to see what would have been opened.
using UrlOpener = std::function<bool(const QUrl &url)>;

// Opens the address; false when the desktop could not hand it to a program.
bool openUrl(const QUrl &url);

// Replaces the opener and returns the one it replaced; an empty opener brings back the
// desktop's.
UrlOpener setUrlOpener(UrlOpener opener);

// "View in Browser" after a site is made: delayMs later the page (a file's path) is opened in
// the web browser as a file:// address, if the file is there then. Nothing happens when
// context is gone by then.
constexpr int kViewPageDelayMs = 3000;
void viewPageLater(const QString &path, QObject *context, int delayMs = kViewPageDelayMs);

} // namespace gb::links
