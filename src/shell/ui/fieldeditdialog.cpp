/*
 * Builds a modal editor around one value widget chosen by Kind. Only that widget's pointer is set,
 * so each setter and getter tests its pointer and does nothing for the other kinds. The Auto-Wrap
 * choice and the window size live in file-scope statics. The constructor reads them, toggling the
 * box writes the wrap choice, and the destructor writes the size. The next editor, of any kind,
 * therefore opens with the last values. forgetRememberedState puts both back to their defaults.
 */
#include "shell/ui/fieldeditdialog.h"

#include "app/ui/dialogparts.h"
#include "pictures/ui/picturecontrol.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gb::shell {

namespace {

// Kept from one editor to the next while the program runs.
bool g_autoWrap = true;
// An invalid QSize means no editor has closed yet, so the per-kind default sizes apply.
QSize g_size;

} // namespace

FieldEditDialog::FieldEditDialog(const QString &columnName, Kind kind, QWidget *parent)
    : QDialog(parent), m_kind(kind) {
    setObjectName(QStringLiteral("FieldDlg"));
    const QString caption = kCaptionPrefix + columnName;
    setWindowTitle(caption);
    setAccessibleName(caption);

    auto *layout = new QVBoxLayout(this);
    switch (kind) {
    case Kind::Line:
        m_line = new QLineEdit(this);
        m_line->setObjectName(QStringLiteral("E_Value"));
        m_line->setAccessibleName(columnName);
        layout->addWidget(m_line);
        layout->addStretch(1);
        // The per-kind default sizes are replaced below once any editor has stored a size. For
        // example, a memo closed at 600×400 makes the next line editor open at 600×400.
        resize(420, 100);
        break;
    case Kind::Memo:
        m_memo = new QPlainTextEdit(this);
        m_memo->setObjectName(QStringLiteral("M_Value"));
        m_memo->setAccessibleName(columnName);
        m_autoWrap = new QCheckBox(kAutoWrap, this);
        m_autoWrap->setObjectName(QStringLiteral("CB_AutoWrap"));
        m_autoWrap->setAccessibleName(kAutoWrap);
        m_autoWrap->setChecked(g_autoWrap);
        // The static is written as soon as the box is toggled, so the choice is kept even if the
        // dialog is cancelled.
        connect(m_autoWrap, &QCheckBox::toggled, this, [this](bool on) {
            g_autoWrap = on;
            applyWrap();
        });
        // setChecked ran before the connect, so its toggle never reached the handler. This call
        // applies the initial wrap state.
        applyWrap();
        layout->addWidget(m_memo, 1);
        layout->addWidget(m_autoWrap);
        resize(480, 360);
        break;
    case Kind::Picture:
        m_picture = new pictures::PictureControl(this);
        m_picture->setObjectName(QStringLiteral("P_Value"));
        m_picture->setAccessibleName(columnName);
        layout->addWidget(m_picture, 1);
        resize(420, 380);
        break;
    }

    QPushButton *ok = app::dialogButton(this, QStringLiteral("&OK"), QStringLiteral("B_OK"));
    ok->setDefault(kind != Kind::Memo);
    QPushButton *cancel = app::dialogButton(this, QStringLiteral("&Cancel"), QStringLiteral("B_Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The stored size applies to every kind, whichever kind set it.
    if (g_size.isValid())
        resize(g_size);
}

FieldEditDialog::~FieldEditDialog() {
    // Stored whether the dialog was accepted or cancelled.
    g_size = size();
}

void FieldEditDialog::forgetRememberedState() {
    g_autoWrap = true;
    g_size = QSize();
}

void FieldEditDialog::applyWrap() {
    const bool wrap = m_autoWrap->isChecked();
    // With wrap on, lines break at the widget's width and there is no horizontal bar. With wrap
    // off, the horizontal bar is always shown. The vertical bar is always shown in both cases.
    m_memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_memo->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

bool FieldEditDialog::autoWrap() const {
    // False for line and picture editors, which have no box.
    return m_autoWrap && m_autoWrap->isChecked();
}

void FieldEditDialog::setMaxLength(int length) {
    // Only line editors take a limit, and only a positive length is applied. A length of 0 or
    // below leaves the line edit's own limit.
    if (m_line && length > 0)
        m_line->setMaxLength(length);
}

// A picture editor ignores the text.
void FieldEditDialog::setText(const QString &text) {
    if (m_line)
        m_line->setText(text);
    else if (m_memo)
        m_memo->setPlainText(text);
}

QString FieldEditDialog::text() const {
    if (m_line)
        return m_line->text();
    if (m_memo)
        return m_memo->toPlainText();
    return QString();
}

void FieldEditDialog::setPicture(const QByteArray &bytes) {
    if (m_picture)
        m_picture->setPicture(bytes);
}

QByteArray FieldEditDialog::picture() const {
    return m_picture ? m_picture->picture() : QByteArray();
}

} // namespace gb::shell
