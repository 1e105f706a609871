#pragma once

#include <QByteArray>
#include <QDialog>
#include <QSize>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace gb::pictures {
class PictureControl;
}

namespace gb::shell {

// The editor of one cell of the table viewer: a line for a text, number or date column, a
// page of text for a memo (lines wrapped at the window's edge while "Auto-Wrap" is checked) and
// the picture control for a picture column. The wrap choice and the window's size are kept for
// the rest of the run.
class FieldEditDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Line, Memo, Picture };
    static inline const QString kCaptionPrefix = QStringLiteral("Edit Field - ");
    static inline const QString kAutoWrap = QStringLiteral("Auto-Wrap");

    FieldEditDialog(const QString &columnName, Kind kind, QWidget *parent = nullptr);
    ~FieldEditDialog() override;

    Kind kind() const { return m_kind; }
    // The line's longest text (a text column's width).
    void setMaxLength(int length);
    void setText(const QString &text);
    QString text() const;
    void setPicture(const QByteArray &bytes);
    QByteArray picture() const;

    QCheckBox *autoWrapBox() const { return m_autoWrap; }
    bool autoWrap() const;

    // For tests: the run's remembered wrap choice and size, back to their defaults.
    static void forgetRememberedState();

private:
    void applyWrap();

    Kind m_kind;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QCheckBox *m_autoWrap = nullptr;
    pictures::PictureControl *m_picture = nullptr;
};

using TFieldDlg = FieldEditDialog;

} // namespace gb::shell
