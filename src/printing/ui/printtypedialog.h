#pragma once

#include <QDialog>

class QRadioButton;

namespace gb::printing {

// "Print" / "Print Record": a standard report or labels.
class PrintTypeDialog : public QDialog {
    Q_OBJECT
public:
    enum Choice { StandardReport = 0, Labels = 1 };

    explicit PrintTypeDialog(bool oneRecord, QWidget *parent = nullptr);
    Choice choice() const;
    QRadioButton *option(Choice c) const { return c == Labels ? m_labels : m_report; }

private:
    QRadioButton *m_report = nullptr;
    QRadioButton *m_labels = nullptr;
};

} // namespace gb::printing
