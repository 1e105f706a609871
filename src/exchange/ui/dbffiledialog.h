#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;

namespace gb::exchange {

// The choice of a DBF file in the exchange folder: a name typed into "File Name:" or taken from
// the list of the tables there.
class DbfFileDialog : public QDialog {
    Q_OBJECT
public:
    // Texts the user sees.
    static inline const QString kExportTitle = QStringLiteral("Enter/Select Export File Name");
    static inline const QString kImportTitle = QStringLiteral("Enter/Select Import File Name");
    static inline const QString kFileName = QStringLiteral("File Name:");

    // helpTopic: the topic of the Help button.
    DbfFileDialog(const QString &title, const QString &folder, int helpTopic, QWidget *parent = nullptr);

    // The edit's text as it stands.
    QString fileName() const;
    QStringList listedFiles() const;

private:
    QLineEdit *m_name = nullptr;
    QListWidget *m_files = nullptr;
};

} // namespace gb::exchange
