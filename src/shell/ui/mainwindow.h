#pragma once

#include <QMainWindow>

namespace gb::shell {

// The program's window. For now a plain frame that opens and closes; the book comes next.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace gb::shell
