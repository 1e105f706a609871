#pragma once

#include "printing/reportlist.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace gb::printing {

// "Load Report Template": the saved report definitions by name, to load one into the current
// definition or delete some. Deletions are written to report.dat only on OK, and only when
// something was deleted, so that a file whose end could not be read is not cut short.
class ReportLoadDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Load Report Template");
    static inline const QString kDeleteQuestion = QStringLiteral("Delete Selected Item?");
    static constexpr int kHelpTopic = 100;

    // path: report.dat of the data folder; current: the definition a loaded one replaces.
    ReportLoadDialog(const QString &path, ReportRec &current, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    void deleteSelected();
    void acceptChoice();

private:
    QString m_path;
    ReportRec &m_current;
    ReportList m_reports;
    bool m_deleted = false;
    QListWidget *m_list = nullptr;
};

} // namespace gb::printing
