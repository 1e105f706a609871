/*
 * Builds the options dialog for an export or import and reads its choices back. The dialog has
 * three parts: two field lists with include, exclude and move buttons; separator and delimiter
 * radio groups, shown only for text files; and a spreadsheet preview that setPreview swaps in for
 * the field lists. Every change to the lists or to a column combo reruns updateButtons. Until
 * setPreview sets m_preview, OK depends on the included list; after that it depends on the column
 * mappings. After acceptance the caller reads includedFields, separator, delimiter or
 * fieldOfColumn, depending on the kind of file.
 */
#include "exchange/ui/exchangeoptionsdialog.h"

#include "app/help.h"
#include "app/ui/dialogparts.h"
#include "exchange/exchangefields.h"
#include "exchange/textoptions.h"
#include "store/recordschema.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gb::exchange {

namespace {

QListWidget *fieldList(QWidget *parent, const QString &objectName, const QString &title,
                       const QString &hint) {
    auto *list = new QListWidget(parent);
    list->setObjectName(objectName);
    list->setAccessibleName(title);
    list->setToolTip(hint);
    list->setMinimumSize(150, 200);
    return list;
}

// A radio group whose last choice, "Other:", has a one-character edit beside it: typing selects
// it, the other choices empty it.
QGroupBox *choiceWithOther(QWidget *parent, const QString &title, const QString &objectName,
                           const QStringList &choices, const QString &editName, const QString &hint,
                           QButtonGroup *&group, QLineEdit *&edit) {
    // "Other:" is appended last, so its button id equals choices.size(), which is 2 for the two
    // choices used here. The code takes the group's ids to follow the order of the choices from 0.
    QGroupBox *box =
        app::radioGroup(parent, title, objectName, choices + QStringList{QStringLiteral("Other:")}, group);
    edit = new QLineEdit(box);
    edit->setObjectName(editName);
    edit->setAccessibleName(title + QStringLiteral(" Other"));
    edit->setToolTip(hint);
    // One character only, because the choice is a single byte.
    edit->setMaxLength(1);
    edit->setFixedWidth(32);
    // Moves the "Other:" button out of the box's vertical layout into a row beside the edit. The
    // cast takes radioGroup's layout to be a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    QAbstractButton *other = group->button(int(choices.size()));
    layout->removeWidget(other);
    auto *row = new QHBoxLayout;
    row->addWidget(other);
    row->addWidget(edit);
    row->addStretch();
    layout->addLayout(row);
    // The first choice, TABs or Nothing, starts checked.
    group->button(0)->setChecked(true);
    // The lambdas outlive this call, so they capture copies of the pointers rather than the
    // reference parameters.
    QLineEdit *e = edit;
    QButtonGroup *g = group;
    const int otherId = int(choices.size());
    // textEdited fires only for typing, not for clear(), so emptying the edit below does not
    // reselect "Other:".
    QObject::connect(edit, &QLineEdit::textEdited, box,
                     [g, otherId] { g->button(otherId)->setChecked(true); });
    // Picking a fixed choice empties the edit so no old character lingers. Picking "Other:" moves
    // focus into the edit.
    QObject::connect(group, &QButtonGroup::idClicked, box, [e, otherId](int id) {
        if (id != otherId)
            e->clear();
        else
            e->setFocus();
    });
    return box;
}

} // namespace

ExchangeOptionsDialog::ExchangeOptionsDialog(Direction direction, Kind kind,
                                             const store::RecordSchema &schema, QWidget *parent)
    : QDialog(parent), m_schema(schema) {
    const bool exporting = direction == Direction::Export;
    setObjectName(QStringLiteral("ExpImpDlg"));
    setWindowTitle(exporting ? kExportCaption : kImportCaption);
    setAccessibleName(windowTitle());

    // The field lists
    m_fieldLists = new QWidget(this);
    m_all = fieldList(m_fieldLists, QStringLiteral("LB_AllFields"), kAllFields,
                      QStringLiteral("List Of All Data Fields"));
    m_included = fieldList(m_fieldLists, QStringLiteral("LB_Included"), kIncluded,
                           QStringLiteral("Data Fields Selected For Export/Import"));
    // The first field is made current so ">" works without a click in the list.
    m_all->addItems(fieldLabels(schema, exchangeableFields()));
    if (m_all->count() > 0)
        m_all->setCurrentRow(0);
    m_include = app::dialogButton(m_fieldLists, QStringLiteral(">"), QStringLiteral("B_Include"),
                                  QStringLiteral("Click to include selected"));
    m_includeAll = app::dialogButton(m_fieldLists, QStringLiteral(">>"), QStringLiteral("B_IncludeAll"),
                                     QStringLiteral("Click to include all"));
    m_exclude = app::dialogButton(m_fieldLists, QStringLiteral("<"), QStringLiteral("B_Exclude"),
                                  QStringLiteral("Click to exclude selected"));
    m_excludeAll = app::dialogButton(m_fieldLists, QStringLiteral("<<"), QStringLiteral("B_ExcludeAll"),
                                     QStringLiteral("Click to exclude all"));
    m_up = app::dialogButton(m_fieldLists, QStringLiteral("Up"), QStringLiteral("B_Up"),
                             QStringLiteral("Move Up"));
    m_down = app::dialogButton(m_fieldLists, QStringLiteral("Down"), QStringLiteral("B_Down"),
                               QStringLiteral("Move Down"));
    // These buttons show only arrow symbols, so their tooltips serve as accessible names.
    for (QPushButton *b : {m_include, m_includeAll, m_exclude, m_excludeAll})
        b->setAccessibleName(b->toolTip());
    connect(m_include, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *item = m_all->currentItem())
            include({item->text()});
    });
    connect(m_all, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { include({item->text()}); });
    connect(m_includeAll, &QPushButton::clicked, this, [this] {
        QStringList labels;
        for (int i = 0; i < m_all->count(); ++i)
            labels << m_all->item(i)->text();
        include(labels);
    });
    connect(m_exclude, &QPushButton::clicked, this, [this] {
        const int row = m_included->currentRow();
        if (row < 0)
            return;
        // takeItem only detaches the item, so it is deleted here. The selection then stays on the
        // same row or moves to the new last one: removing row 4 of 5 selects row 3.
        delete m_included->takeItem(row);
        if (m_included->count() > 0)
            m_included->setCurrentRow(qMin(row, m_included->count() - 1));
        updateButtons();
    });
    connect(m_excludeAll, &QPushButton::clicked, this, [this] {
        m_included->clear();
        updateButtons();
    });
    connect(m_up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { move(1); });

    auto *allLabel = new QLabel(kAllFields, m_fieldLists);
    allLabel->setBuddy(m_all);
    auto *includedLabel = new QLabel(kIncluded, m_fieldLists);
    includedLabel->setBuddy(m_included);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton *b : {m_include, m_includeAll, m_exclude, m_excludeAll})
        middle->addWidget(b);
    middle->addStretch();
    auto *right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(m_up);
    right->addWidget(m_down);
    right->addStretch();
    auto *lists = new QGridLayout(m_fieldLists);
    lists->setContentsMargins(0, 0, 0, 0);
    lists->addWidget(allLabel, 0, 0);
    lists->addWidget(includedLabel, 0, 2);
    lists->addWidget(m_all, 1, 0);
    lists->addLayout(middle, 1, 1);
    lists->addWidget(m_included, 1, 2);
    lists->addLayout(right, 1, 3);

    // Separator and delimiter, for text files
    m_separatorBox =
        choiceWithOther(this, kSeparatedBy, QStringLiteral("RG_Separator"),
                        {QStringLiteral("TABs"), QStringLiteral("Commas")}, QStringLiteral("E_Separator"),
                        QStringLiteral("Enter field separator"), m_separators, m_otherSeparator);
    m_delimiterBox =
        choiceWithOther(this, kDelimitedBy, QStringLiteral("RG_Delimiter"),
                        {QStringLiteral("Nothing"), QStringLiteral("Quotes")}, QStringLiteral("E_Delimiter"),
                        QStringLiteral("Enter field delimiter"), m_delimiters, m_otherDelimiter);
    auto *characters = new QHBoxLayout;
    characters->addWidget(m_separatorBox);
    characters->addWidget(m_delimiterBox);
    // The separator and delimiter boxes apply only to text files; they are hidden for other kinds.
    m_separatorBox->setVisible(kind == Kind::Text);
    m_delimiterBox->setVisible(kind == Kind::Text);

    // The look at a spreadsheet file
    m_previewPart = new QWidget(this);
    m_previewPart->setObjectName(QStringLiteral("CsvPreview"));
    auto *previewLabel = new QLabel(kFirstRows, m_previewPart);
    m_table = new QTableWidget(m_previewPart);
    m_table->setObjectName(QStringLiteral("TW_Preview"));
    m_table->setAccessibleName(kFirstRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setMinimumSize(520, 200);
    previewLabel->setBuddy(m_table);
    m_previewNotes = new QLabel(m_previewPart);
    m_previewNotes->setObjectName(QStringLiteral("L_PreviewNotes"));
    m_previewNotes->setWordWrap(true);
    auto *previewLayout = new QVBoxLayout(m_previewPart);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(previewLabel);
    previewLayout->addWidget(m_table);
    previewLayout->addWidget(m_previewNotes);
    // The preview stays hidden until setPreview replaces the field lists with it.
    m_previewPart->hide();

    // Buttons
    m_ok = app::dialogButton(this, QStringLiteral("&OK"), QStringLiteral("B_OK"));
    QPushButton *cancel = app::dialogButton(this, QStringLiteral("&Cancel"), QStringLiteral("B_Cancel"));
    QPushButton *help = app::dialogButton(this, QStringLiteral("Help"), QStringLiteral("B_Help"));
    m_ok->setDefault(true);
    help->setEnabled(app::helpAvailable());
    // The topic follows the caption: only the export caption contains "Export", giving 26;
    // otherwise it is 25.
    const int topic = windowTitle().contains(QLatin1String("Export")) ? kExportHelpTopic : kImportHelpTopic;
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [topic] { app::showHelp(topic); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_fieldLists);
    layout->addWidget(m_previewPart);
    layout->addLayout(characters);
    layout->addLayout(buttons);
    // Sets the starting enable state: the lists start with nothing included, so OK starts
    // disabled.
    updateButtons();
}

// Labels are matched against the included list ignoring case, so a field is never listed twice,
// and its existing row is still taken as the last one. For example, including "Name" while "NAME"
// is row 2 adds nothing and selects row 2. Including all on a partly filled list appends only the
// missing labels.
void ExchangeOptionsDialog::include(const QStringList &labels) {
    int last = -1;
    for (const QString &label : labels) {
        int row = -1;
        for (int i = 0; i < m_included->count() && row < 0; ++i)
            if (m_included->item(i)->text().compare(label, Qt::CaseInsensitive) == 0)
                row = i;
        if (row < 0) {
            m_included->addItem(label);
            row = m_included->count() - 1;
        }
        last = row;
    }
    // the field just included is the one the move buttons take
    if (last >= 0)
        m_included->setCurrentRow(last);
    updateButtons();
}

// Takes the item out and reinserts it one row away. A move past either end does nothing: Up on row
// 0 gives -1. The selection follows the item, so repeated clicks keep moving it.
void ExchangeOptionsDialog::move(int by) {
    const int row = m_included->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= m_included->count())
        return;
    QListWidgetItem *item = m_included->takeItem(row);
    m_included->insertItem(to, item);
    m_included->setCurrentRow(to);
}

// Include needs fields to offer, while exclude and move need included ones. In preview mode, OK
// needs at least one combo set to a field, because the "(not imported)" entry carries 0.
void ExchangeOptionsDialog::updateButtons() {
    const bool some = m_included->count() > 0;
    const bool any = m_all->count() > 0;
    m_include->setEnabled(any);
    m_includeAll->setEnabled(any);
    for (QPushButton *b : {m_exclude, m_excludeAll, m_up, m_down})
        b->setEnabled(some);
    if (m_preview) {
        bool mapped = false;
        for (QComboBox *c : std::as_const(m_columnFields))
            mapped = mapped || c->currentData().toInt() > 0;
        m_ok->setEnabled(mapped);
    } else {
        m_ok->setEnabled(some);
    }
}

void ExchangeOptionsDialog::setPreview(const CsvPreview &preview) {
    // Set first so the final updateButtons switches to the preview rule for OK.
    m_preview = true;
    m_fieldLists->hide();
    m_previewPart->show();
    const int columns = int(preview.header.size());
    m_table->setColumnCount(columns);
    // Row 0 holds the combos and the file's rows follow, titled "Field", then 1, 2 and so on.
    m_table->setRowCount(1 + int(preview.rows.size()));
    m_table->setHorizontalHeaderLabels(preview.header);
    QStringList rowTitles{QStringLiteral("Field")};
    for (int r = 0; r < preview.rows.size(); ++r)
        rowTitles << QString::number(r + 1);
    m_table->setVerticalHeaderLabels(rowTitles);
    const QVector<int> fields = exchangeableFields();
    const QStringList labels = fieldLabels(m_schema, fields);
    m_columnFields.clear();
    for (int c = 0; c < columns; ++c) {
        auto *combo = new QComboBox(m_table);
        combo->setObjectName(QStringLiteral("CB_Column_%1").arg(c));
        combo->setAccessibleName(QStringLiteral("Field of column %1").arg(preview.header.value(c)));
        combo->addItem(kNotImported, 0);
        for (int i = 0; i < fields.size(); ++i)
            combo->addItem(labels.value(i), fields[i]);
        // A column without an entry gives 0 and so "(not imported)". A field that is not in the
        // combo gives -1, which qMax turns into index 0.
        const int index = combo->findData(preview.fieldOfColumn.value(c));
        combo->setCurrentIndex(qMax(0, index));
        connect(combo, &QComboBox::currentIndexChanged, this, &ExchangeOptionsDialog::updateButtons);
        m_table->setCellWidget(0, c, combo);
        m_columnFields << combo;
        // A row shorter than the header leaves its last cells empty, because value() gives an
        // empty string past the end.
        for (int r = 0; r < preview.rows.size(); ++r)
            m_table->setItem(r + 1, c, new QTableWidgetItem(preview.rows[r].value(c)));
    }
    m_table->resizeColumnsToContents();
    // wide enough for every column, up to a size that still fits a screen
    int width = m_table->verticalHeader()->sizeHint().width() + 2 * m_table->frameWidth() + 4;
    for (int c = 0; c < columns; ++c)
        width += m_table->columnWidth(c);
    m_table->setMinimumWidth(qBound(520, width, 860));
    adjustSize();
    QStringList notes;
    notes << (preview.encoding == CsvEncoding::Windows1252
                  ? QStringLiteral("Characters: Windows-1252.")
                  : (preview.byteOrderMark ? QStringLiteral("Characters: UTF-8 with byte-order mark.")
                                           : QStringLiteral("Characters: UTF-8.")));
    if (!preview.unmatched.isEmpty())
        notes << QStringLiteral("Columns that name no field: %1.")
                     .arg(preview.unmatched.join(QStringLiteral(", ")));
    // At most the first five of the preview's own notes are shown.
    notes << preview.notes.mid(0, 5);
    m_previewNotes->setText(notes.join(QLatin1Char('\n')));
    updateButtons();
}

QStringList ExchangeOptionsDialog::includedLabels() const {
    QStringList out;
    for (int i = 0; i < m_included->count(); ++i)
        out << m_included->item(i)->text();
    return out;
}

QVector<int> ExchangeOptionsDialog::includedFields() const {
    return fieldsOfLabels(m_schema, includedLabels());
}

// Ids 0 and 1 are fixed bytes. "Other:" or no checked button falls through to the edit's
// character, and an empty edit gives 0, which TextOptions::check rejects as no separator chosen.
char ExchangeOptionsDialog::separator() const {
    switch (m_separators->checkedId()) {
    case 0: return TextOptions::kTab;
    case 1: return TextOptions::kComma;
    default: return TextOptions::byteOf(m_otherSeparator->text().left(1));
    }
}

char ExchangeOptionsDialog::delimiter() const {
    switch (m_delimiters->checkedId()) {
    case 0: return 0;
    case 1: return TextOptions::kQuote;
    // For "Other:", an empty edit or a character outside Windows-1252 gives 0, the same as
    // Nothing.
    default: return TextOptions::byteOf(m_otherDelimiter->text().left(1));
    }
}

// One entry per combo, in column order; the list is empty before setPreview.
QVector<int> ExchangeOptionsDialog::fieldOfColumn() const {
    QVector<int> out;
    for (QComboBox *c : m_columnFields)
        out << c->currentData().toInt();
    return out;
}

} // namespace gb::exchange
