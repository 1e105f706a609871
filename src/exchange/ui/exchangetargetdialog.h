#pragma once

#include <QDialog>

class QButtonGroup;

namespace gb::exchange {

// The first window of Export and Import: the kind of file the records go to or come from.
class ExchangeTargetDialog : public QDialog {
    Q_OBJECT
public:
    enum class Direction { Export, Import };
    enum class Kind { Text = 0, Dbf = 1, Csv = 2 };

    // Texts the user sees.
    static inline const QString kExportCaption = QStringLiteral("Export Target");
    static inline const QString kImportCaption = QStringLiteral("Import Source");
    static inline const QString kExportGroup = QStringLiteral("Export To:");
    static inline const QString kImportGroup = QStringLiteral("Import From:");
    static inline const QString kTextFile = QStringLiteral("Text File");
    static inline const QString kDbfFile = QStringLiteral("DBF File");

    explicit ExchangeTargetDialog(Direction direction, QWidget *parent = nullptr);

    Kind kind() const;
    void setKind(Kind kind);

private:
    QButtonGroup *m_kinds = nullptr;
};

} // namespace gb::exchange
