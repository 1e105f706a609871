#pragma once

#include "printing/labellist.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace gb::printing {

// "Load Label Template": the saved label definitions by name, to load one into the current
// definition or delete some. Deletions are written to label.dat only on OK, and only when
// something was deleted, so that a file whose end could not be read is not cut short.
class LabelLoadDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Load Label Template");
    static inline const QString kDeleteQuestion = QStringLiteral("Delete Selected Item?");
    static constexpr int kHelpTopic = 100;

    // path: label.dat of the data folder; current: the definition a loaded one replaces.
    LabelLoadDialog(const QString &path, LabelRec &current, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    void deleteSelected();
    void acceptChoice();

private:
    QString m_path;
    LabelRec &m_current;
    LabelList m_labels;
    bool m_deleted = false;
    QListWidget *m_list = nullptr;
};

} // namespace gb::printing
