#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace gb::store {

// The name and description of one database, with its file name shown. Opened without a file
// name it describes a database still to be made and says so in its caption.
class EditDatabaseDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kEditCaption = QStringLiteral("Edit Database Information");
    static inline const QString kNewCaption = QStringLiteral("Create New Database");
    static constexpr int kHelpTopic = 81;
    static constexpr int kNameLength = 80;

    EditDatabaseDialog(const QString &name, const QString &description, const QString &fileName,
                       QWidget *parent = nullptr);

    QString name() const;
    QString description() const;

private:
    QLineEdit *m_name = nullptr;
    QLineEdit *m_description = nullptr;
    QLineEdit *m_fileName = nullptr;
};

using TEditDbDlg = EditDatabaseDialog;

} // namespace gb::store
