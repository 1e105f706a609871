#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace gb::app {

// The program's help: numbered topics, each an HTML page carried inside the program, shown in a
// browser with Contents, Back and Forward and a box that finds text in the page. An unknown
// number shows the contents. When a modal window asks for help, the help window becomes that
// window's own so that it takes clicks and keys while the modal window is open; when the modal
// window goes away the help window stays on its own.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentsTopic = 1;
    static inline const QString kNotFoundText = QStringLiteral("Text not found.");

    explicit HelpWindow(QWidget *parent = nullptr);
    ~HelpWindow() override;

    // Shows the topic (the contents when there is no such page) and brings the window forward.
    void showTopic(int topic);
    // The topic shown, 0 for a page that is not a numbered topic.
    int currentTopic() const;
    // The title of the page shown (its <title>).
    QString pageTitle() const;

    // Whether a page is there for the topic.
    static bool hasTopic(int topic);
    static QUrl topicUrl(int topic);
    // Every topic that has a page, in ascending order.
    static QList<int> topics();

    // Finds the text in the page after the selection, from the top again when it is not below;
    // false when the page does not hold it.
    bool find(const QString &text);

    QTextBrowser *browser() const { return m_browser; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followModalWindow();
    void leaveModalWindow();
    void pageChanged();
    void findNext();

    QTextBrowser *m_browser = nullptr;
    QPushButton *m_contents = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_forward = nullptr;
    QLineEdit *m_findText = nullptr;
    QPushButton *m_find = nullptr;
    QLabel *m_findStatus = nullptr;
    QWidget *m_modalOwner = nullptr;
};

} // namespace gb::app
