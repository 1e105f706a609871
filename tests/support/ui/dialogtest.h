#pragma once

#include <QAbstractButton>
#include <QDir>
#include <QTest>
#include <QWidget>

namespace gb::test {

// Clicks the window's button of that object name, as a user does, and fails the test when
// there is none or it is greyed. The click lands near the left edge: a radio button or a check
// box takes clicks on its mark and its text only.
inline void clickButton(QWidget *window, const char *objectName) {
    auto *b = window->findChild<QAbstractButton *>(QLatin1String(objectName));
    QVERIFY2(b, objectName);
    QVERIFY2(b->isEnabled(), objectName);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(qMin(8, b->width() / 2), b->height() / 2));
}

// A picture of the window for people to look at, when GB_SCREENSHOTS names a folder.
inline void screenshot(QWidget *window, const char *name) {
    const QString dir = qEnvironmentVariable("GB_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    window->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace gb::test
