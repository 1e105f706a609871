#pragma once

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace gb::test {

// Saves a picture of the widget when GB_WIDGET_SHOTS names a folder, to look at by eye.
inline void shoot(QWidget &w, const QString &name) {
    const QString dir = qEnvironmentVariable("GB_WIDGET_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The widget as it draws itself, one RGB colour per pixel.
inline QImage picture(QWidget &w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The role the widget has for assistive tools.
inline QAccessible::Role roleOf(QWidget *w) {
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    return i ? i->role() : QAccessible::NoRole;
}

} // namespace gb::test
