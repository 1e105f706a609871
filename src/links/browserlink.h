#pragma once

#include <QUrl>
#include <functional>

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

} // namespace gb::links
