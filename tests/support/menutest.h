#pragma once

#include <QAction>
#include <QDebug>
#include <QMenu>
#include <QStringList>

namespace gb::test {

// A menu as text: each item's text, with ">" for a submenu, "*" when checked and "-" when
// disabled; "|" for a separator.
inline QStringList describe(const QMenu *menu) {
    QStringList out;
    for (const QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            out << QStringLiteral("|");
            continue;
        }
        QString s = a->text();
        if (a->menu())
            s += QLatin1Char('>');
        if (a->isChecked())
            s += QLatin1Char('*');
        if (!a->isEnabled())
            s += QLatin1Char('-');
        out << s;
    }
    return out;
}

// The item of a menu with this text; null (and a warning listing the menu) when there is none.
inline QAction *item(const QMenu *menu, const QString &text) {
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    qWarning() << "no menu item" << text << describe(menu);
    return nullptr;
}

// The submenu of the item with this text; null when there is none.
inline QMenu *submenu(const QMenu *menu, const QString &text) {
    QAction *a = item(menu, text);
    return a ? a->menu() : nullptr;
}

// A menu as describe() gives it, written as one string with "," between the items.
inline QStringList split(const char *items) {
    return QString::fromLatin1(items).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace gb::test
