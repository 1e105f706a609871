#pragma once

#include <QDialog>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace gb::printing {

// What the report and label dialogs share: tabs stepped through with "<< P&revious" and
// "&Next >>", the column of buttons on the right (Close, Help, Print, Select, Preview, Load,
// Save), radio groups that map to a definition's numbers by position, and the naming of a
// definition to save.
class PrintSetupDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kOneRecordSuffix = QStringLiteral(" - One Record");
    static inline const QString kSaveCaption = QStringLiteral("Save Report Template");
    static inline const QString kSaveLabel = QStringLiteral("Enter Report Name:");
    static inline const QString kNameInUse = QStringLiteral("This Name Is Already In Use. Please Try Again.");

    // "S&elect": the printer chooser.
    std::function<void()> selectRequested;

    QTabWidget *tabs() const { return m_tabs; }

protected:
    enum class Button { Close, Help, Print, Select, Preview, Load, Save };
    // The hints of the buttons that name what is printed.
    struct Hints {
        QString print, preview, load, save;
    };

    PrintSetupDialog(const QString &objectName, const QString &caption, bool oneRecord, QWidget *parent);

    // Once the tabs are in place: the buttons in the given order, the steps below the tabs and
    // their connections.
    void finishFrame(const QList<Button> &order, const Hints &hints, int helpTopic);
    virtual void startJob(bool preview) = 0;
    virtual void load() = 0;
    virtual void save() = 0;
    // Print, Preview and Save can be used only with something to print.
    void setJobButtonsEnabled(bool enabled);
    void showFirstTab();

    // Asks for the name of a definition to save until it is new and not empty; false when the
    // user cancels.
    static bool askNewName(const QStringList &taken, QString &name);

    static QPushButton *pushButton(QWidget *parent, const QString &text, const QString &name,
                                   const QString &hint);
    static QGroupBox *radioGroup(const QString &title, const QString &name, const QStringList &choices,
                                 QButtonGroup *&group);
    static int checkedOf(QButtonGroup *group);
    // Checks the choice at index; the first when there is none at index.
    static void check(QButtonGroup *group, int index);
    // A size box the paper fixes is read-only and grey; a custom one white.
    static void setFixed(QLineEdit *box, bool fixed);

    QTabWidget *m_tabs = nullptr;

private:
    void stepTab(int by);
    void tabShown();

    QPushButton *m_print = nullptr, *m_preview = nullptr, *m_save = nullptr, *m_prev = nullptr,
                *m_next = nullptr;
};

} // namespace gb::printing
