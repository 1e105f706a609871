#pragma once

#include <QMainWindow>

class QLabel;

namespace gb::shell {

// The program's main window. Until the book arrives, a frame that names the open database
// and how many records it holds.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    void setDatabaseCaption(const QString &databaseName, bool readOnly);
    void setStatusText(const QString &text);

Q_SIGNALS:
    // The user closed the window (close box, Alt+F4); the program body decides what follows.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_status = nullptr;
    bool m_closingForReal = false;
    friend class ProgramBody;
};

} // namespace gb::shell
