#pragma once

#include <QWidget>

namespace gb::shell {

// The program's root window: never shown; closing it ends the program.
class TrayWindow : public QWidget {
    Q_OBJECT
public:
    explicit TrayWindow(QWidget *parent = nullptr);

Q_SIGNALS:
    void terminated();

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace gb::shell
