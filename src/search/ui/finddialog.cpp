/*
 * Builds and runs the non-modal, stay-on-top Search window. prepareQuery copies the controls into
 * a FindEngine, and each button runs one engine search between beginSearch and endSearch. The
 * engine's progress callback pumps the event loop, so Stop and Close are heard during a search.
 * One window exists at a time through s_instance, and showFor reuses it. Choices outlive the
 * window in findSettings and are written in done. The sort index's orderChanged hook and the main
 * window's destroyed signal are chained in, so a stale position or a vanished book is dropped.
 */
#include "search/ui/finddialog.h"

#include "search/findplacement.h"
#include "search/findsettings.h"
#include "store/recordschema.h"
#include "store/sortindex.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>

namespace gb::search {

namespace {

// A guarded pointer that turns null by itself when the window is deleted, so showFor never reuses
// a dead dialog.
QPointer<FindDialog> s_instance;

// A caption without its accelerator mark, as screen readers say it.
QString plain(const QString &caption) {
    QString out = caption;
    out.remove(QLatin1Char('&'));
    return out;
}

template <typename W> W *named(W *w, const char *objectName, const QString &caption, const QString &hint) {
    w->setObjectName(QLatin1String(objectName));
    w->setAccessibleName(plain(caption));
    if (!hint.isEmpty()) {
        w->setToolTip(hint);
        w->setAccessibleDescription(hint);
    }
    return w;
}

QPushButton *button(const QString &caption, const char *objectName, const QString &hint, QWidget *parent) {
    auto *b = named(new QPushButton(caption, parent), objectName, caption, hint);
    // Only Find is the default button, so Enter runs Find rather than one of the other buttons.
    b->setAutoDefault(false);
    return b;
}

} // namespace

FindDialog::FindDialog(store::Database &database, store::SortIndex &index, const QStringList &captions, Hooks hooks,
                   QWidget *parent)
    : QDialog(parent), m_index(index), m_hooks(std::move(hooks)), m_engine(database, index) {
    setObjectName(QStringLiteral("FindDlg"));
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The window deletes itself on close, and the destructor then clears s_instance.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls(captions);

    // The engine gets its own copy of the book hooks. showFor and done reset it to an empty
    // FindBook when the book may no longer be used.
    m_engine.book = m_hooks.book;
    m_engine.progress = [this](int64_t done, int64_t total) { return progress(done, total); };

    // A new order makes the last record found meaningless; the index tells whoever listens.
    auto self = std::make_shared<QPointer<FindDialog>>(this);
    std::function<void()> previous = m_index.orderChanged;
    m_index.orderChanged = [previous, self] {
        if (previous)
            previous();
        if (*self)
            (*self)->orderChanged();
    };
}

FindDialog::~FindDialog() {
    if (s_instance == this)
        s_instance = nullptr;
}

void FindDialog::buildControls(const QStringList &captions) {
    const FindSettings &remembered = findSettings();

    m_fieldsLabel = named(new QLabel(kFieldsLabel, this), "L_Fields", kFieldsLabel, QString());
    m_fields = named(new QComboBox(this), "CB_Fields", kFieldsLabel, kFieldsHint);
    m_fields->addItem(kAllFields, 0);
    for (const store::FieldDescriptor &f : store::recordFields()) {
        // Picture fields get no entry. Each item's data is the field number, and 0 stands for all
        // fields.
        if (f.kind == store::FieldKind::Picture)
            continue;
        // When captions has no entry for a field, the field's own caption is used.
        m_fields->addItem(captions.value(f.number - 1, f.caption), f.number);
    }
    m_fieldsLabel->setBuddy(m_fields);

    m_skipMultiline =
        named(new QCheckBox(kSkipMultiline, this), "CHK_SkipMultiline", kSkipMultiline, kSkipMultilineHint);
    m_nonStop = named(new QCheckBox(kNonStop, this), "CHK_NonStop", kNonStop, kNonStopHint);

    m_startFrom = named(new QGroupBox(kStartFrom, this), "RG_StartFrom", kStartFrom, kStartFromHint);
    m_beginning =
        named(new QRadioButton(kBeginning, m_startFrom), "RB_Beginning", kBeginning, kStartFromHint);
    m_end = named(new QRadioButton(kEnd, m_startFrom), "RB_End", kEnd, kStartFromHint);
    auto *directions = new QHBoxLayout(m_startFrom);
    directions->addWidget(m_beginning);
    directions->addWidget(m_end);
    directions->addStretch(1);

    m_textLabel = named(new QLabel(kTextLabel, this), "L_Text", kTextLabel, QString());
    m_text = named(new QComboBox(this), "CB_Text", kTextLabel, kTextHint);
    m_text->setEditable(true);
    // The combo does not add typed texts by itself; the history comes only from findSettings,
    // through fillHistory.
    m_text->setInsertPolicy(QComboBox::NoInsert);
    m_text->setDuplicatesEnabled(false);
    m_text->lineEdit()->setMaxLength(kMaxTextLength);
    m_text->setMinimumContentsLength(24);
    m_textLabel->setBuddy(m_text);

    m_find = button(kFind, "B_Find", kFindHint, this);
    m_find->setDefault(true);
    m_find->setAutoDefault(true);
    m_findNext = button(kFindNext, "B_FindNext", kFindNextHint, this);
    m_findPrevious = button(kFindPrevious, "B_FindPrevious", kFindPreviousHint, this);
    m_stop = button(kStop, "B_Stop", kStopHint, this);
    m_close = button(kClose, "B_Close", kCloseHint, this);
    m_help = button(kHelp, "B_Help", kHelpHint, this);

    m_currentRecord = named(new QLabel(kCurrentRecord, this), "L_CurrentRecord", kCurrentRecord, QString());
    m_position = named(new QLabel(this), "L_Position", kCurrentRecord, QString());
    m_position->setMinimumWidth(80);

    auto *left = new QVBoxLayout;
    left->addWidget(m_fieldsLabel);
    left->addWidget(m_fields);
    left->addWidget(m_skipMultiline);
    left->addWidget(m_nonStop);
    left->addWidget(m_startFrom);
    left->addWidget(m_textLabel);
    left->addWidget(m_text);
    auto *record = new QHBoxLayout;
    record->addWidget(m_currentRecord);
    record->addWidget(m_position, 1);
    left->addLayout(record);
    left->addStretch(1);

    auto *right = new QVBoxLayout;
    for (QPushButton *b : {m_find, m_findNext, m_findPrevious, m_stop, m_close, m_help})
        right->addWidget(b);
    right->addStretch(1);

    auto *all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(right);

    // The state kept from the last opening.
    fillHistory();
    m_text->setEditText(remembered.lastText);
    const int fieldIndex = m_fields->findData(remembered.field);
    m_fields->setCurrentIndex(fieldIndex < 0 ? 0 : fieldIndex);
    (remembered.startFromEnd ? m_end : m_beginning)->setChecked(true);
    m_skipMultiline->setChecked(remembered.skipMultiline);
    // This runs before the handlers are connected, so restoring the values does not fire them.
    // fieldChosen is therefore called by hand to apply the field rule to the multiline box.
    fieldChosen();
    // Non-stop mode always starts off, whatever it was at the last closing.
    m_nonStop->setChecked(false);
    m_findNext->setEnabled(false);
    m_findPrevious->setEnabled(false);
    m_stop->setEnabled(false);

    connect(m_fields, &QComboBox::currentIndexChanged, this, [this] { fieldChosen(); });
    // The multiline choice is saved as soon as it changes, so fieldChosen can restore it when the
    // user switches back to all fields.
    connect(m_skipMultiline, &QCheckBox::toggled, this, [](bool on) { findSettings().skipMultiline = on; });
    connect(m_nonStop, &QCheckBox::toggled, this, &FindDialog::nonStopToggled);
    connect(m_text, &QComboBox::editTextChanged, this, [this] { textChanged(); });
    connect(m_find, &QPushButton::clicked, this, &FindDialog::find);
    connect(m_findNext, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(m_findPrevious, &QPushButton::clicked, this, &FindDialog::findPrevious);
    connect(m_stop, &QPushButton::clicked, this, &FindDialog::stop);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_help, &QPushButton::clicked, this, [this] {
        if (m_hooks.showHelp)
            m_hooks.showHelp(kHelpTopic);
    });
    m_help->setEnabled(bool(m_hooks.showHelp)); // until there is a help viewer
    m_text->setFocus(Qt::OtherFocusReason);
}

FindDialog *FindDialog::instance() {
    return s_instance;
}

FindDialog *FindDialog::showFor(QWidget *mainWindow, store::Database &database, store::SortIndex &index,
                            const QStringList &captions, Hooks hooks) {
    // A second call brings the open window forward instead of building another.
    if (FindDialog *open = s_instance) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *dlg = new FindDialog(database, index, captions, std::move(hooks));
    s_instance = dlg;
    dlg->adjustSize();
    if (mainWindow) {
        const QScreen *screen =
            mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
        // With no screen, the placement uses a 1024 by 768 area at the origin.
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        dlg->move(findWindowPlace(mainWindow->frameGeometry(), dlg->frameGeometry().size(), available));
        // dlg is the context, so the connection goes away if the window is deleted first.
        connect(mainWindow, &QObject::destroyed, dlg, [dlg] {
            // The book is gone: nothing may be asked of it any more.
            dlg->m_hooks = Hooks();
            dlg->m_engine.book = FindBook();
            // The stop request lets a running search end; closeEvent then defers closing until
            // endSearch.
            dlg->m_engine.requestStop();
            dlg->close();
        });
    }
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    return dlg;
}

int FindDialog::chosenField() const {
    return m_fields->currentData().toInt();
}

// ---------------------------------------------------------------- control rules

void FindDialog::fieldChosen() {
    // With all fields, the box shows the remembered choice. With one field it is cleared and
    // disabled, since skipping memos applies only when all fields are searched.
    if (chosenField() == 0) {
        m_skipMultiline->setEnabled(true);
        m_skipMultiline->setChecked(findSettings().skipMultiline);
    } else {
        m_skipMultiline->setChecked(false);
        m_skipMultiline->setEnabled(false);
    }
}

void FindDialog::nonStopToggled(bool on) {
    // Non-stop always runs from the beginning, so the direction is forced and greyed out.
    if (on)
        m_beginning->setChecked(true);
    m_startFrom->setEnabled(!on);
    m_engine.disableSteps();
    showState();
}

void FindDialog::textChanged() {
    m_engine.disableSteps();
    showState();
}

void FindDialog::orderChanged() {
    m_engine.orderChanged();
    showState();
}

void FindDialog::fillHistory() {
    // Signals are blocked so that clearing and refilling the list does not reach textChanged and
    // withdraw the steps. The text being typed is put back afterwards.
    const QSignalBlocker block(m_text);
    const QString text = m_text->currentText();
    m_text->clear();
    m_text->addItems(findSettings().history);
    m_text->setEditText(text);
}

void FindDialog::showState() {
    // The steps stay off during a search even when the engine allows them.
    m_findNext->setEnabled(!m_searching && m_engine.canFindNext());
    m_findPrevious->setEnabled(!m_searching && m_engine.canFindPrevious());
    m_position->setText(m_engine.positionText());
}

// ---------------------------------------------------------------- searching

void FindDialog::prepareQuery() {
    FindMatcher::Query &q = m_engine.query;
    q.text = m_text->currentText();
    const int field = chosenField();
    // A field number becomes its table column, and 0 stays 0 for all fields.
    q.column = field == 0 ? 0 : store::recordField(field).column();
    q.skipMemos = m_skipMultiline->isChecked();
    // Without a dateFormats hook, the formats are value-initialized.
    q.dateFormats = m_hooks.dateFormats ? m_hooks.dateFormats() : settings::DateFormats{};
}

void FindDialog::beginSearch() {
    m_searching = true;
    m_wereEnabled.clear();
    // Only the controls that were enabled are recorded, so endSearch re-enables exactly those and
    // leaves disabled steps disabled.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_fields, m_skipMultiline, m_nonStop, m_startFrom, m_text, m_find,
                                          m_findNext, m_findPrevious, m_close, m_help}) {
        if (w->isEnabled())
            m_wereEnabled << w;
        w->setEnabled(false);
    }
    m_stop->setEnabled(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The invalid timer makes the first progress call repaint the position at once.
    m_repaint.invalidate();
}

void FindDialog::endSearch() {
    for (QWidget *w : std::as_const(m_wereEnabled))
        w->setEnabled(true);
    m_wereEnabled.clear();
    m_stop->setEnabled(false);
    QApplication::restoreOverrideCursor();
    m_searching = false;
    showState();
    if (m_closeWhenDone)
        close();
}

bool FindDialog::progress(int64_t, int64_t) {
    // The record display is repainted now and then; messages are let through every time, so
    // that "&Stop" is heard.
    if (!m_repaint.isValid() || m_repaint.elapsed() >= kRepaintMilliseconds) {
        m_position->setText(m_engine.positionText());
        m_repaint.start();
    }
    // Events are processed on every call, not only on a repaint, so a click on Stop is seen within
    // one progress interval.
    QCoreApplication::processEvents();
    // This turns false once Stop was requested, which ends the engine's search.
    return !m_engine.stopRequested();
}

void FindDialog::find() {
    if (m_searching)
        return;
    const QString text = m_text->currentText();
    // Only a non-empty text enters the history; fillHistory then shows it at the top.
    if (!text.isEmpty()) {
        findSettings().rememberText(text);
        fillHistory();
    }
    prepareQuery();
    // An empty text goes to the engine without beginSearch, so no control is disabled and no wait
    // cursor is set.
    if (text.isEmpty()) {
        m_engine.find(FindDirection::Forward); // asks for a text
        return;
    }
    beginSearch();
    if (m_nonStop->isChecked())
        m_engine.findNonStop();
    else
        m_engine.find(m_end->isChecked() ? FindDirection::Backward : FindDirection::Forward);
    // endSearch restores the controls and closes the window if Close was pressed during the
    // search.
    endSearch();
}

void FindDialog::findNext() {
    if (m_searching)
        return;
    prepareQuery();
    beginSearch();
    m_engine.findNext();
    endSearch();
}

void FindDialog::findPrevious() {
    if (m_searching)
        return;
    prepareQuery();
    beginSearch();
    m_engine.findPrevious();
    endSearch();
}

void FindDialog::stop() {
    // Only a flag is set here; the running search sees it at its next progress call.
    m_engine.requestStop();
}

// ---------------------------------------------------------------- closing

void FindDialog::rememberSettings() {
    FindSettings &s = findSettings();
    s.skipMultiline = m_skipMultiline->isChecked();
    s.lastText = m_text->currentText();
    s.field = chosenField();
    s.startFromEnd = m_end->isChecked();
}

void FindDialog::closeEvent(QCloseEvent *event) {
    if (m_searching) {
        // The search ends first; the window closes after it.
        m_engine.requestStop();
        // endSearch checks this flag and calls close again once the search has returned.
        m_closeWhenDone = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event); // on to done()
}

void FindDialog::done(int result) {
    // This is the same deferral as in closeEvent, for paths that reach done directly, such as
    // Escape.
    if (m_searching) {
        m_engine.requestStop();
        m_closeWhenDone = true;
        return;
    }
    // The settings are written here, so every way of closing that gets this far keeps them.
    rememberSettings();
    // The book and the hooks are dropped before closing, so nothing is asked of the book once the
    // window is gone.
    m_engine.book = FindBook();
    m_hooks = Hooks();
    // s_instance is cleared now rather than on deletion, so a showFor call during the delayed
    // delete builds a new window.
    if (s_instance == this)
        s_instance = nullptr;
    QDialog::done(result);
}

} // namespace gb::search
