/*
 * Builds the reminder window: a warning icon, a fixed message, the "Do Not Display" box and three
 * buttons. The window keeps nothing itself. The caller learns the choice from the exec code
 * (Accepted for GoTo, Rejected for Close) and reads doNotDisplay() afterwards.
 */
#include "store/ui/reminderdialog.h"

#include "app/help.h"
#include "app/ui/dialogparts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace gb::store {

ReminderDialog::ReminderDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReminderDlg"));
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    // The current style's standard warning icon is drawn at 48 by 48 and kept at the top beside
    // the text.
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    top->addWidget(icon, 0, Qt::AlignTop);
    // The lines are joined with newlines; the empty strings give blank lines between the
    // paragraphs.
    const QStringList lines{QStringLiteral("Protect your Data!"),
                            QString(),
                            QStringLiteral("We recommend that you BACKUP, REINDEX "),
                            QStringLiteral("and PACK your database at least twice a month "),
                            QStringLiteral("and every time you enter new data."),
                            QString(),
                            QStringLiteral("If you want to do it now, just click on GoTo "),
                            QStringLiteral("Maintenance button.")};
    auto *text = new QLabel(lines.join(QLatin1Char('\n')), this);
    text->setObjectName(QStringLiteral("L_Text"));
    QFont f = text->font();
    // The text is 10 percent larger; for example, 9 pt becomes 9.9 pt.
    f.setPointSizeF(f.pointSizeF() * 1.1);
    text->setFont(f);
    top->addWidget(text, 1);
    layout->addLayout(top);
    auto *checkRow = new QHBoxLayout;
    m_doNotDisplay = new QCheckBox(QStringLiteral("Do Not Display"), this);
    m_doNotDisplay->setObjectName(QStringLiteral("CB_DoNotDisplay"));
    auto *checkLabel = new QLabel(
        QStringLiteral("Check this box if you do not want to see this Reminder Window anymore."), this);
    // The long explanation wraps and takes the row's spare width beside the check box.
    checkLabel->setWordWrap(true);
    checkRow->addWidget(m_doNotDisplay);
    checkRow->addWidget(checkLabel, 1);
    layout->addLayout(checkRow);
    auto *buttons = new QHBoxLayout;
    QPushButton *go = app::dialogButton(this, QStringLiteral("&GoTo Maintenance"), QStringLiteral("B_GoTo"),
                                        QStringLiteral("Backup or Pack your database Now"));
    QPushButton *close = app::dialogButton(this, QStringLiteral("&Close"), QStringLiteral("B_Close"),
                                           QStringLiteral("Close Reminder Window"));
    QPushButton *help = app::dialogButton(this, QStringLiteral("Help"), QStringLiteral("B_Help"),
                                          QStringLiteral("Display Help On Database Maintenance"));
    buttons->addStretch();
    for (QPushButton *b : {go, close, help})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // GoTo accepts; Close rejects, and so do Escape and the close box.
    connect(go, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { app::showHelp(kHelpTopic); });
    // GoTo is the default, so Enter leads to maintenance.
    go->setDefault(true);
}

bool ReminderDialog::doNotDisplay() const {
    // The box's state is read directly, so it is still valid after exec as long as the dialog
    // object lives.
    return m_doNotDisplay->isChecked();
}

} // namespace gb::store
