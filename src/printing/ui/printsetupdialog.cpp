/*
 * Base for the report and label setup dialogs. The constructor only creates the tab widget; the
 * subclass adds its tabs and then calls finishFrame, which lays out the tabs, the button column
 * and the step buttons and wires them. Print, Preview, Load and Save call the subclass's virtual
 * startJob, load and save. tabShown keeps the step buttons matching the current tab. The static
 * helpers move radio choices to and from numbers and ask for an unused name for a definition being
 * saved.
 */
#include "printing/ui/printsetupdialog.h"

#include "app/help.h"
#include "app/prompt.h"
#include "app/ui/dialogparts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace gb::printing {

PrintSetupDialog::PrintSetupDialog(const QString &objectName, const QString &caption, bool oneRecord,
                                   QWidget *parent)
    : QDialog(parent) {
    setObjectName(objectName);
    // For example "Print Labels - One Record" when one record is printed.
    const QString title = oneRecord ? caption + kOneRecordSuffix : caption;
    setWindowTitle(title);
    setAccessibleName(title);
    // Not yet in a layout; finishFrame puts it there, so the subclass adds its tabs before calling
    // finishFrame.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
}

void PrintSetupDialog::finishFrame(const QList<Button> &order, const Hints &hints, int helpTopic) {
    auto *right = new QVBoxLayout;
    // Buttons go top to bottom in the order given; a kind left out gets no button, and its stored
    // pointer, if it has one, stays null.
    for (const Button which : order) {
        QPushButton *b = nullptr;
        switch (which) {
        case Button::Close:
            b = pushButton(this, QStringLiteral("&Close"), QStringLiteral("B_Close"),
                           QStringLiteral("Close This Window"));
            connect(b, &QPushButton::clicked, this, &QDialog::accept);
            break;
        case Button::Help:
            b = pushButton(this, QStringLiteral("Help"), QStringLiteral("B_Help"),
                           QStringLiteral("Display Help Window"));
            // The topic is captured by value, so the lambda needs nothing from the dialog.
            connect(b, &QPushButton::clicked, this, [helpTopic] { app::showHelp(helpTopic); });
            break;
        case Button::Print:
            b = m_print = pushButton(this, QStringLiteral("&Print"), QStringLiteral("B_Print"), hints.print);
            connect(b, &QPushButton::clicked, this, [this] { startJob(false); });
            break;
        case Button::Select:
            b = pushButton(this, QStringLiteral("S&elect"), QStringLiteral("B_Select"),
                           QStringLiteral("Select Printer"));
            connect(b, &QPushButton::clicked, this, [this] {
                // selectRequested may be left unset; the click then does nothing.
                if (selectRequested)
                    selectRequested();
            });
            break;
        case Button::Preview:
            b = m_preview =
                pushButton(this, QStringLiteral("Pre&view"), QStringLiteral("B_Preview"), hints.preview);
            connect(b, &QPushButton::clicked, this, [this] { startJob(true); });
            break;
        case Button::Load:
            b = pushButton(this, QStringLiteral("&Load"), QStringLiteral("B_Load"), hints.load);
            connect(b, &QPushButton::clicked, this, &PrintSetupDialog::load);
            break;
        case Button::Save:
            b = m_save = pushButton(this, QStringLiteral("&Save"), QStringLiteral("B_Save"), hints.save);
            connect(b, &QPushButton::clicked, this, &PrintSetupDialog::save);
            break;
        }
        right->addWidget(b);
    }
    // The stretch keeps the buttons at the top of the column.
    right->addStretch();
    m_prev = pushButton(this, QStringLiteral("<< P&revious"), QStringLiteral("B_Previous"), QString());
    m_next = pushButton(this, QStringLiteral("&Next >>"), QStringLiteral("B_Next"), QString());
    auto *steps = new QHBoxLayout;
    steps->addWidget(m_prev);
    steps->addStretch();
    steps->addWidget(m_next);
    auto *left = new QVBoxLayout;
    left->addWidget(m_tabs);
    left->addLayout(steps);
    auto *layout = new QHBoxLayout(this);
    // Stretch factor 1 gives the tabs side all the spare width.
    layout->addLayout(left, 1);
    layout->addLayout(right);
    connect(m_prev, &QPushButton::clicked, this, [this] { stepTab(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { stepTab(1); });
    // A tab change by step buttons or tab clicks updates the step buttons; showFirstTab calls
    // tabShown itself because setting the index that is already current emits no currentChanged.
    connect(m_tabs, &QTabWidget::currentChanged, this, &PrintSetupDialog::tabShown);
}

void PrintSetupDialog::setJobButtonsEnabled(bool enabled) {
    // Buttons not in finishFrame's order are null and skipped.
    for (QPushButton *b : {m_print, m_preview, m_save})
        if (b)
            b->setEnabled(enabled);
}

void PrintSetupDialog::showFirstTab() {
    m_tabs->setCurrentIndex(0);
    tabShown();
}

void PrintSetupDialog::stepTab(int by) {
    // qBound keeps the index in range, so stepping past either end stays put: with 5 tabs, +1 from
    // index 4 gives 4.
    m_tabs->setCurrentIndex(qBound(0, m_tabs->currentIndex() + by, m_tabs->count() - 1));
}

void PrintSetupDialog::tabShown() {
    const int i = m_tabs->currentIndex();
    // Previous is hidden on the first tab and Next on the last; focus goes to the step button
    // still shown, since the one just pressed may have been hidden.
    m_prev->setVisible(i > 0);
    m_next->setVisible(i < m_tabs->count() - 1);
    if (i == 0)
        m_next->setFocus();
    else if (i == m_tabs->count() - 1)
        m_prev->setFocus();
}

bool PrintSetupDialog::askNewName(const QStringList &taken, QString &name) {
    for (;;) {
        // Cleared on each round, so the prompt opens empty after a refused name.
        name.clear();
        if (!prompt().askText(kSaveCaption, kSaveLabel, name))
            return false;
        // An empty or taken name is refused with a message and asked for again;
        // QStringList::contains compares case-sensitively by default.
        if (!name.isEmpty() && !taken.contains(name))
            return true;
        prompt().information(kNameInUse);
    }
}

QPushButton *PrintSetupDialog::pushButton(QWidget *parent, const QString &text, const QString &name,
                                          const QString &hint) {
    return app::dialogButton(parent, text, name, hint);
}

QGroupBox *PrintSetupDialog::radioGroup(const QString &title, const QString &name, const QStringList &choices,
                                        QButtonGroup *&group) {
    // No parent here; the group is parented when added to a tab's layout.
    return app::radioGroup(nullptr, title, name, choices, group);
}

int PrintSetupDialog::checkedOf(QButtonGroup *group) {
    // checkedId is -1 when nothing is checked; clamping makes that read as the first choice.
    return qMax(0, group->checkedId());
}

void PrintSetupDialog::check(QButtonGroup *group, int index) {
    // A stored value with no button, such as 5 in a two-choice group, checks the first choice
    // instead.
    if (QAbstractButton *b = group->button(index))
        b->setChecked(true);
    else if (QAbstractButton *first = group->button(0))
        first->setChecked(true);
}

void PrintSetupDialog::setFixed(QLineEdit *box, bool fixed) {
    box->setReadOnly(fixed);
    QPalette p = box->palette();
    // Read-only boxes take the window colour, editable ones white.
    p.setColor(QPalette::Base, fixed ? box->palette().color(QPalette::Window) : QColor(Qt::white));
    box->setPalette(p);
}

} // namespace gb::printing
