#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace gb::settings {

class TemplateList;

// The template picker: the names of a template list, with OK, Cancel, Help and Delete. OK
// gives the payload file name of the chosen template; Delete takes a template out of the list
// for good, also when the picker is then cancelled. As it stands it picks caption templates;
// the other families give their own caption and label.
class TemplatePickerDialog : public QDialog {
    Q_OBJECT
public:
    // Texts the user sees.
    static inline const QString kCaption = QStringLiteral("Load Labels From Template");
    static inline const QString kListLabel = QStringLiteral("Label Templates:");
    static inline const QString kDeleteQuestion = QStringLiteral("Delete Selected Template?");
    static constexpr int kHelpContext = 100;

    explicit TemplatePickerDialog(TemplateList &list, QWidget *parent = nullptr);
    TemplatePickerDialog(TemplateList &list, const QString &caption, const QString &listLabel,
                   QWidget *parent = nullptr);

    // Shows the picker modally: the chosen template's payload file name, or empty when it was
    // cancelled or nothing was selected.
    static QString choose(TemplateList &list, QWidget *parent = nullptr);

    // The payload file name of the selected template; empty when none is selected.
    QString fileName() const;
    // Asks, then deletes the selected template; nothing when none is selected.
    void deleteSelected();

    QListWidget *listBox() const { return m_names; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *helpButton() const { return m_help; }
    QPushButton *deleteButton() const { return m_delete; }

private:
    TemplateList &m_list;
    QLabel *m_label = nullptr;
    QListWidget *m_names = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace gb::settings
