#pragma once

#include "exchange/csvimporter.h"
#include "exchange/ui/exchangetargetdialog.h"

#include <QDialog>
#include <QVector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace gb::store {
struct RecordSchema;
}

namespace gb::exchange {

// The choices of an export or import: the fields and their order; for a text file the character
// between the fields and the one around them; for a spreadsheet file to import, a look at its
// first rows with the field each column goes into.
class ExchangeOptionsDialog : public QDialog {
    Q_OBJECT
public:
    using Direction = ExchangeTargetDialog::Direction;
    using Kind = ExchangeTargetDialog::Kind;

    // Texts the user sees.
    static inline const QString kExportCaption = QStringLiteral("Export Options");
    static inline const QString kImportCaption = QStringLiteral("Import Options");
    static inline const QString kAllFields = QStringLiteral("All Fields:");
    static inline const QString kIncluded = QStringLiteral("Fields Included:");
    static inline const QString kSeparatedBy = QStringLiteral("Fields Separated By:");
    static inline const QString kDelimitedBy = QStringLiteral("Fields Delimited By:");
    static inline const QString kNotImported = QStringLiteral("(not imported)");
    static inline const QString kFirstRows =
        QStringLiteral("First rows of the file and the field of each column:");
    static constexpr int kExportHelpTopic = 26;
    static constexpr int kImportHelpTopic = 25;

    ExchangeOptionsDialog(Direction direction, Kind kind, const store::RecordSchema &schema,
                          QWidget *parent = nullptr);

    // A spreadsheet file to import: its first rows and the field of each column, which the user
    // may change. The field lists give way to it.
    void setPreview(const CsvPreview &preview);

    QStringList includedLabels() const;
    QVector<int> includedFields() const;
    // The byte between fields: TAB, comma or the edit's character; 0 for none.
    char separator() const;
    // The byte around values: 0 for none, the double quote or the edit's character.
    char delimiter() const;
    // Per column of the previewed file, the field it goes into (0: none).
    QVector<int> fieldOfColumn() const;

private:
    void include(const QStringList &labels);
    void updateButtons();
    void move(int by);

    const store::RecordSchema &m_schema;
    bool m_preview = false;
    QListWidget *m_all = nullptr;
    QListWidget *m_included = nullptr;
    QPushButton *m_include = nullptr;
    QPushButton *m_includeAll = nullptr;
    QPushButton *m_exclude = nullptr;
    QPushButton *m_excludeAll = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QPushButton *m_ok = nullptr;
    QWidget *m_fieldLists = nullptr;
    QGroupBox *m_separatorBox = nullptr;
    QGroupBox *m_delimiterBox = nullptr;
    QButtonGroup *m_separators = nullptr;
    QButtonGroup *m_delimiters = nullptr;
    QLineEdit *m_otherSeparator = nullptr;
    QLineEdit *m_otherDelimiter = nullptr;
    QWidget *m_previewPart = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_previewNotes = nullptr;
    QVector<QComboBox *> m_columnFields;
};

} // namespace gb::exchange
